// Display text read back as braille code.
#ifndef BRAILLE_TOOLS_CLI_DISPLAYCODE_H
#define BRAILLE_TOOLS_CLI_DISPLAYCODE_H

#include <string>

// How a line without an English start sign is read: by the vote below, as Korean or as English.
enum class Language { kAuto, kKorean, kEnglish };

// The braille code of one line of display text (braille-ASCII bytes 0x20-0x7E, one per cell, as
// Braille_TransForwardReadDisplay writes them; letters in either case, `@ [ \ ] ^` the same as
// `` ` { | } ~ ``; control bytes are kept), so that Braille_TransBackward reads it as the text the
// display shows. No terminator is added. Needs an open library (Braille_Open): the choice of a
// line's language reads through it at the grade in force.
//
// Display text is lossy; each ambiguity is decided for the reading most often right in Korean
// text:
// - A line is Korean when a word begins with the English start sign `0`; otherwise it is what
//   language says, and with Language::kAuto its words vote: a word whose cells read as Hangul that
//   forward translation writes as those very cells counts for Korean, a word with capitals (display
//   reading writes Hangul cells in small letters), or other cells, for English; numbers count by
//   the mark between their digits.
// - Korean cells become Hangul cells (0x80 + cell), `-` before the cell of ㅖ or ㅐ after a vowel
//   the vowel separator. An English passage runs from the start sign to the end sign `4` (before
//   a blank or a Korean word), to the separator 0x7F that takes its place after a digit before
//   Hangul (read as the separator code 0x7F), to a closing mark followed by Korean, or across
//   blanks as long as a letter, not a mark, ended the word before; its cells are kept, `4`
//   between letters is a full stop, `-` after a letter a hyphen, and word-final marks take their
//   punctuation codes.
// - A number is `#` and a-j, read as digit codes, with the marks between digits in the number
//   forms of the symbol table (`1` comma, `'` full stop, `"1` colon, `-`, `/` …) and `%` after
//   it. A blank after a number before a cell that reads as a digit is the separator (3년, not
//   3 년).
// - Korean marks by place in the word: at its end `4` full stop, `"` comma, `"1` colon, `8`
//   question mark (before Hangul `8` is the final ㅌ), `6` exclamation mark, `,,,` ellipsis;
//   at its start `8` and `,8` open quotations, `4` a full stop, `0` the start sign; `0`, `0'`
//   close an open quotation; `-` opens and then closes brackets, `--` is a tilde, `_x` the
//   symbol of the table.
// Not recovered: KS C 5601 symbols and Hanja (they read as the ASCII mark or the Hangul of
// their cells), the choice between brackets, hyphens and dashes where they share cells,
// standalone jamo, capitals of contracted English and spaces the display cannot show.
std::string DisplayToCode(const std::string& display, Language language = Language::kAuto);

#endif

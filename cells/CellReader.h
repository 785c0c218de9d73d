// Braille cells read back into text: the cells of a display (Unicode braille or braille ASCII)
// turned into braille code and that code into text, with the language of each line decided.
#ifndef BRAILLE_CELLS_CELLREADER_H
#define BRAILLE_CELLS_CELLREADER_H

#include <cstddef>
#include <string>

class CBrailleTransMain;

// How a line that no English sign marks is read.
enum class CellLanguage { kAuto, kKorean, kEnglish };

// The outcome of reading cells.
enum class CellResult { kRead, kNoCell, kStopped };

// Reads cells on a front end, at the grade in force there. The front end must be open; its
// translators do the work, so it is used by one thread at a time.
class CCellReader {
public:
    explicit CCellReader(CBrailleTransMain& front) : m_front(front) {}

    // UTF-8 cells (n bytes, well-formed, no zero byte) -> UTF-8 text. A cell is a pattern
    // U+2800-U+283F, the separator U+28C0 or a braille-ASCII byte 0x20-0x7F in either case;
    // control bytes stay as they are, and each line ("\n", "\r\n") is read on its own.
    // kNoCell (text then unchanged) when a character is none of these; kStopped when the front
    // end's stop signal ended the work.
    CellResult Read(const char* cells, size_t n, CellLanguage language, std::string& text);

    // The braille code of one line of display bytes (0x20-0x7F, either case; control bytes
    // kept), read as language says. No terminator is added.
    std::string LineCode(const std::string& display, CellLanguage language);

    // True when cells, read as Hangul, are Korean syllables that forward translation writes as
    // these very cells.
    bool IsKoreanWord(const std::string& cells);

private:
    // The Korean reading of a line against its English reading, by the evidence of its words:
    // positive for Korean.
    int KoreanScore(const std::string& display);
    // The UTF-8 text of braille code.
    std::string Text(const std::string& code);
    // True when text, written again, gives these display cells (letters in either case).
    bool Gives(const std::string& text, const std::string& display);

    CBrailleTransMain& m_front;
    std::string m_ksc;
    std::string m_code;
    std::string m_display;
};

#endif  // BRAILLE_CELLS_CELLREADER_H

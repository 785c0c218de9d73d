// Braille cells read back into text: the cells of a display (Unicode braille or braille ASCII)
// turned into braille code and that code into text, with the language of each line decided.
#ifndef BRAILLE_CELLS_CELLREADER_H
#define BRAILLE_CELLS_CELLREADER_H

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CBrailleTransMain;

// The cells of a mark in one context of the symbol table, its punctuation code and its row.
struct Form {
    std::string cells;
    unsigned char code;
    int row;
};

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

    // The braille code of the cells of one English word (no blank): of the readings its marks
    // allow, the likeliest that gives these cells again.
    // inKorean: a word of an English passage in Korean text, whose marks may take Korean forms.
    std::string EnglishToken(const std::string& cells, bool inKorean);

    // True when the text of braille code has no flaw of Unlikely.
    bool LooksLikeText(const std::string& code);
    // True when the front end's stop signal asks the call to end.
    bool Stopped() const;

private:
    // Where text, written again, first differs from these display cells; npos where it does
    // not.
    size_t FirstDifference(const std::string& text, const std::string& display);
    // True when text after a Korean word and a blank gives these cells after the start sign.
    bool GivesAfterKorean(const std::string& text, const std::string& cells);
    // The codes of cells read as marks alone (of the Korean and English forms), a few at most.
    std::vector<std::string> MarkReadings(const std::string& cells);
    // The readings to try for the cells of a word (no blank).
    std::vector<std::string> WordReadings(const std::string& cells);
    // The code of a line with its words replaced, from the first on, by other readings that
    // show more of its cells when written again.
    std::string Repaired(const std::string& code, const std::string& display);
    // The cells of the marks of English words, each with its code, longest first: those of
    // the symbol table and those display reading shows between, after and before letters.
    const std::vector<Form>& EnglishForms(bool inKorean);
    // How many letter triples of the words of text (edges included) no English word holds.
    static int UnseenTriples(const std::string& text);
    // The code of a line whose cells it shows, with each word whose English looks unlike
    // English words replaced by a reading that looks more like them and still shows the cells.
    std::string Improved(const std::string& code, const std::string& display);
    // How unlike real text text is: UnseenTriples, and for Korean each pair of neighbouring
    // syllables (a word's edges included) that Korean text does not hold and two for each jamo
    // standing alone.
    static int Unlikely(const std::string& text);
    // The code of a line whose words each take the reading whose text is likeliest (korean: the
    // Korean reading of the line, whose words come first when it has as many).
    std::string Likeliest(const std::string& display, const std::string& korean);
    // The cells of a line read as English, word by word.
    std::string EnglishLine(const std::string& display);

    // The evidence of the cell model (CellModel.h) for Korean: positive for Korean.
    static int ModelScore(const std::string& display);
    // The UTF-8 text of braille code.
    std::string Text(const std::string& code);
    // True when text, written again, gives these display cells (letters in either case).
    bool Gives(const std::string& text, const std::string& display);

    static constexpr size_t kTokenCache = 4096;
    // The search for a word's reading: the readings of each prefix kept, and the longest word
    // searched (a longer one is read cell by cell).
    static constexpr size_t kBeam = 6;
    static constexpr size_t kSearchedWord = 64;
    // Longer lines are not mended word by word (mending costs a translation per reading tried).
    static constexpr size_t kMendedLine = 512;
    // The work of reading a line: bytes translated while searching, per cell of the line and
    // for any line. Past it a search takes its first answers, so no line costs more than some
    // thousand translations of itself.
    static constexpr size_t kWorkPerCell = 1024;
    static constexpr size_t kWorkPerLine = 1 << 16;
    // Where English in a word may give way to Korean: the places tried at most.
    static constexpr int kSplits = 6;
    bool Spent() const { return m_spent > m_budget || Stopped(); }
    // The words after a word read otherwise that may change with it.
    static constexpr size_t kMendedRun = 3;

    CBrailleTransMain& m_front;
    std::vector<Form> m_englishForms[2];  // EnglishForms(false), (true), made on first use
    // cells -> code, and the work it took
    std::unordered_map<std::string, std::pair<std::string, size_t>> m_englishTokens[2];
    size_t m_spent = 0;   // bytes translated for the line so far
    size_t m_budget = 0;  // the most for the line
    std::string m_ksc;
    std::string m_code;
    std::string m_display;
};

#endif  // BRAILLE_CELLS_CELLREADER_H

#include "CellReader.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "BrailleCode.h"
#include "BrailleTransBuho.h"
#include "BrailleTransMain.h"
#include "StringUtils.h"

namespace {

constexpr BYTE kFullStop = PunctCode('.');
constexpr BYTE kComma = PunctCode(',');
constexpr BYTE kHyphen = PunctCode('-');
constexpr BYTE kSlash = PunctCode('/');
constexpr BYTE kDoubleQuote = PunctCode('"');
constexpr BYTE kSingleQuote = PunctCode('\'');
constexpr BYTE kLeftParen = PunctCode('(');
constexpr BYTE kRightParen = PunctCode(')');
constexpr BYTE kTilde = PunctCode('~');

// Columns of the symbol table.
enum Column { kKorean, kKoreanNumber, kEnglish, kEnglishNumber, kColumns };

// A symbol's cells in one column of the table, and its punctuation code.
struct Form {
    std::string cells;
    BYTE code;
};

// The first 32 rows of the symbol table hold the punctuation codes 0x80-0x9F in order; rows 32-35
// the opening and closing forms of the double and the single quotation mark.
constexpr int kCodeRows = 32;
constexpr BYTE kQuoteRowCodes[] = {kDoubleQuote, kDoubleQuote, kSingleQuote, kSingleQuote};

// The forms of every row in one column, longest first, read from the display's own table.
std::vector<Form> ReadColumn(Column column) {
    CBrailleTransBuho buho;
    buho.SetDisplayGradeofBrl(1);
    std::vector<Form> forms;
    const int rows = kCodeRows + static_cast<int>(sizeof kQuoteRowCodes);
    for (int row = 0; row < rows; ++row) {
        buho.m_nIdx = static_cast<UINT>(row);
        const bool english = column == kEnglish || column == kEnglishNumber;
        const bool number = column == kKoreanNumber || column == kEnglishNumber;
        const std::wstring w = buho.ExtensionSymbol_Defualt(english ? 1 : 0, number, false);
        Form form{std::string(), row < kCodeRows ? static_cast<BYTE>(BRL_PUNCT_FIRST + row)
                                                 : kQuoteRowCodes[row - kCodeRows]};
        for (wchar_t c : w) form.cells += static_cast<char>(c);
        if (!form.cells.empty()) forms.push_back(form);
    }
    // Where marks share their cells, the more frequent one is read.
    const auto rank = [](BYTE code) {
        static const char kFrequent[] = ".,-?!:;'\"/()";
        for (size_t k = 0; kFrequent[k] != 0; ++k) {
            if (PunctCode(static_cast<unsigned char>(kFrequent[k])) == code) return k;
        }
        return sizeof kFrequent;
    };
    std::stable_sort(forms.begin(), forms.end(), [&rank](const Form& a, const Form& b) {
        if (a.cells.size() != b.cells.size()) return a.cells.size() > b.cells.size();
        return rank(a.code) < rank(b.code);
    });
    return forms;
}

const std::vector<Form>& Forms(Column column) {
    static const std::vector<Form> table[kColumns] = {
        ReadColumn(kKorean), ReadColumn(kKoreanNumber), ReadColumn(kEnglish),
        ReadColumn(kEnglishNumber)};
    return table[column];
}

// A display cell in the case display reading writes Hangul cells in: letters and 0x40, 0x5B-0x5E
// as 0x60-0x7E.
char Fold(char c) {
    return c >= 0x40 && c <= 0x5E ? static_cast<char>(c + 0x20) : c;
}

// A blank or a control byte: what separates words.
bool IsGap(char c) {
    return c == ' ' || IsControlByte(static_cast<unsigned char>(c));
}

bool IsDigitCell(char c) {
    return c >= 'a' && c <= 'j';
}

BYTE DigitOf(char c) {
    return c == 'j' ? BRL_DIGIT_ZERO : static_cast<BYTE>(BRL_DIGIT_FIRST + (c - 'a'));
}

// The Hangul cell of a folded display cell; 0 when the cell is none.
BYTE HangulCellOf(char c) {
    if (c == '-') return BRL_VOWEL_SEPARATOR;
    const BYTE b = static_cast<BYTE>(0x80 + static_cast<unsigned char>(c));
    if (c == '|') return BRL_YEOL;
    return IsHangulCell(b) ? b : 0;
}

class Reader {
public:
    Reader(CCellReader& reader, const std::string& display) : reader_(reader), raw_(display) {
        for (char c : display) cells_ += Fold(c);
    }

    std::string Korean();
    std::string English();

private:
    char At(size_t i) const { return i < cells_.size() ? cells_[i] : '\0'; }
    bool Upper(size_t i) const { return i < raw_.size() && raw_[i] >= 'A' && raw_[i] <= 'Z'; }
    bool StartsWith(size_t i, const std::string& s) const {
        return cells_.compare(i, s.size(), s) == 0;
    }
    bool WordEnd(size_t i) const { return i >= cells_.size() || IsGap(cells_[i]); }
    size_t WordStartOf(size_t i) const {
        while (i > 0 && !IsGap(cells_[i - 1])) --i;
        return i;
    }
    size_t WordEndFrom(size_t i) const {
        while (i < cells_.size() && !IsGap(cells_[i])) ++i;
        return i;
    }
    // The row of the column whose cells stand at i, or null.
    const Form* FormAt(size_t i, Column column) const {
        for (const Form& f : Forms(column)) {
            if (StartsWith(i, f.cells)) return &f;
        }
        return nullptr;
    }
    // True when the cells from i to the end of the word read as a Korean word, marks after it
    // aside.
    bool KoreanFollows(size_t i);

    void Emit(BYTE b) { out_ += static_cast<char>(b); }
    // A number at i (the number sign read), digits and the marks between them.
    void Number(size_t& i, Column column);
    void EnglishPassage(size_t& i);
    void KoreanWord(size_t& i);

    bool IsKoreanWord(const std::string& cells) { return reader_.IsKoreanWord(cells); }

    CCellReader& reader_;
    std::string raw_;
    std::string cells_;
    std::string out_;
    bool englishLine_ = false;  // a line without Korean: no start and end signs
    bool doubleOpen_ = false;
    int parens_ = 0;
};

bool Reader::KoreanFollows(size_t i) {
    size_t end = WordEndFrom(i);
    // A word with an end sign before a Korean word is English.
    if (end > i && cells_[end - 1] == '4' && end + 1 < cells_.size() &&
        IsKoreanWord(cells_.substr(end + 1, WordEndFrom(end + 1) - end - 1))) {
        return false;
    }
    for (size_t k = i; k < end; ++k) {
        if (Upper(k)) return false;
    }
    while (end > i && (cells_[end - 1] == '4' || cells_[end - 1] == '"' || cells_[end - 1] == '8' ||
                       cells_[end - 1] == '6')) {
        --end;
    }
    return IsKoreanWord(cells_.substr(i, end - i));
}

void Reader::Number(size_t& i, Column column) {
    while (IsDigitCell(At(i))) {
        Emit(DigitOf(At(i)));
        ++i;
        if (IsDigitCell(At(i))) continue;
        const Form* percent = FormAt(i, column);
        if (percent != nullptr && percent->code == PunctCode('%')) {
            Emit(percent->code);
            i += percent->cells.size();
            break;
        }
        // A mark between two digits, the number sign after it or not.
        const Form* f = FormAt(i, column);
        std::string cells = f ? f->cells : std::string();
        BYTE code = f ? f->code : 0;
        if (At(i) == '/') {
            cells = "/";
            code = kSlash;
        }
        if (cells.empty()) break;
        size_t next = i + cells.size();
        if (At(next) == '#') ++next;
        if (!IsDigitCell(At(next))) break;
        Emit(code);
        i = next;
    }
}

void Reader::EnglishPassage(size_t& i) {
    const size_t wordStart = i;
    while (i < cells_.size()) {
        const char c = At(i);
        if (c == ' ') {
            // After a letter the passage goes on into the next word (Korean after it would have
            // taken the end sign); after a mark, unless the next word is Korean.
            size_t k = i;
            while (At(k) == ' ') ++k;
            const bool afterMark = !out_.empty() && IsPunctCode(static_cast<BYTE>(out_.back()));
            if (k >= cells_.size() || (afterMark && KoreanFollows(k))) return;
            while (i < k) {
                Emit(BRL_BLANK);
                ++i;
            }
            continue;
        }
        if (c == '#' && IsDigitCell(At(i + 1))) {
            ++i;
            Number(i, kEnglishNumber);
            continue;
        }
        if (c == static_cast<char>(BRL_SEPARATOR)) {
            // The separator in place of the end sign (after a digit, before Hangul).
            Emit(BRL_SEPARATOR);
            ++i;
            return;
        }
        if (c == '4' && WordEnd(i + 1) && englishLine_) {
            Emit(kFullStop);
            ++i;
            continue;
        }
        if (c == '4' && WordEnd(i + 1)) {
            // The end sign, or a full stop at the end of a passage of several words.
            if (i + 1 >= cells_.size() && WordEndFrom(wordStart) < i) Emit(kFullStop);
            ++i;
            return;
        }
        if (c == '4' && KoreanFollows(i + 1)) {
            ++i;
            return;
        }
        if (c == '4' && i > wordStart && IsAsciiLetter(At(i - 1)) &&
            (IsAsciiLetter(At(i + 1)) || At(i + 1) == ',')) {
            Emit(kFullStop);
            ++i;
            continue;
        }
        if (c == '0' && doubleOpen_ && (WordEnd(i + 1) || KoreanFollows(i + 1))) {
            Emit(kDoubleQuote);
            doubleOpen_ = false;
            ++i;
            return;
        }
        if (c == '-' && parens_ > 0 && (WordEnd(i + 1) || KoreanFollows(i + 1))) {
            Emit(kRightParen);
            --parens_;
            ++i;
            return;
        }
        if (c == '-' && i > WordStartOf(i) && IsAsciiLetter(At(i - 1))) {
            Emit(kHyphen);
            ++i;
            continue;
        }
        if (StartsWith(i, ",8") || StartsWith(i, "0'")) {
            Emit(kSingleQuote);
            i += 2;
            continue;
        }
        if (c == '7' && (i == WordStartOf(i) || WordEnd(i + 1) || KoreanFollows(i + 1))) {
            // English brackets: the closing one may end the passage.
            const bool closing = i > WordStartOf(i);
            Emit(closing ? kRightParen : kLeftParen);
            ++i;
            if (closing && !WordEnd(i)) return;
            continue;
        }
        if (WordEnd(i + 1) && i > WordStartOf(i)) {
            // A mark closing an English word.
            const Form* f = nullptr;
            for (const Form& form : Forms(kEnglish)) {
                if (form.cells.size() == 1 && form.cells[0] == c && c != '0' &&
                    (c != '4' || englishLine_)) {
                    f = &form;
                    break;
                }
            }
            if (c == '"') f = nullptr;
            if (f != nullptr || c == '"') {
                Emit(c == '"' ? kComma : f->code);
                ++i;
                continue;
            }
        }
        if ((c == '_' || c == '`') && At(i + 1) == '/') {
            Emit(kSlash);
            i += 2;
            continue;
        }
        Emit(static_cast<BYTE>(raw_[i]));
        ++i;
    }
}

void Reader::KoreanWord(size_t& i) {
    const size_t end = WordEndFrom(i);
    // Marks at the end of the word, read from its end.
    std::string tail;
    size_t last = end;
    for (;;) {
        const size_t n = last - i;
        if (n >= 2 && cells_.compare(last - 2, 2, "0'") == 0) {
            tail.insert(tail.begin(), static_cast<char>(kSingleQuote));
            last -= 2;
        } else if (n >= 2 && cells_.compare(last - 2, 2, "\"1") == 0) {
            tail.insert(tail.begin(), static_cast<char>(0x8F));
            last -= 2;
        } else if (n >= 3 && cells_.compare(last - 3, 3, ",,,") == 0) {
            tail.insert(0, 3, static_cast<char>(kFullStop));
            last -= 3;
        } else if (n >= 2 && cells_[last - 1] == '4') {
            tail.insert(tail.begin(), static_cast<char>(kFullStop));
            --last;
        } else if (n >= 2 && cells_[last - 1] == '"') {
            tail.insert(tail.begin(), static_cast<char>(kComma));
            --last;
        } else if (n >= 2 && cells_[last - 1] == '8') {
            tail.insert(tail.begin(), static_cast<char>(0x94));
            --last;
        } else if (n >= 2 && cells_[last - 1] == '6') {
            tail.insert(tail.begin(), static_cast<char>(0x80));
            --last;
        } else if (n >= 2 && cells_[last - 1] == '0' && doubleOpen_) {
            tail.insert(tail.begin(), static_cast<char>(kDoubleQuote));
            doubleOpen_ = false;
            --last;
        } else if (n >= 2 && cells_[last - 1] == '-' && parens_ > 0) {
            tail.insert(tail.begin(), static_cast<char>(kRightParen));
            --parens_;
            --last;
        } else {
            break;
        }
    }
    while (i < last) {
        const char c = At(i);
        if (c == '#' && IsDigitCell(At(i + 1))) {
            ++i;
            Number(i, kKoreanNumber);
            if (At(i) == ' ' && (HangulCellOf(At(i + 1)) != 0 && IsDigitCell(At(i + 1)))) {
                Emit(BRL_SEPARATOR);
                ++i;
                return;
            }
            continue;
        }
        if (c == '0' && doubleOpen_ && i > 0 && (i + 1 >= last || KoreanFollows(i + 1))) {
            Emit(kDoubleQuote);
            doubleOpen_ = false;
            ++i;
            continue;
        }
        if (c == '0' && (out_.empty() || !IsHangulCell(static_cast<BYTE>(out_.back())))) {
            ++i;
            EnglishPassage(i);
            return;
        }
        const bool wordStart =
            out_.empty() || out_.back() == ' ' || IsPunctCode(static_cast<BYTE>(out_.back()));
        if (c == '4' && wordStart) {
            // No Hangul cell of this shape begins a word: a full stop.
            Emit(kFullStop);
            ++i;
            continue;
        }
        if (c == '8' && i + 1 < last && (out_.empty() || out_.back() == ' ')) {
            Emit(kDoubleQuote);
            doubleOpen_ = true;
            ++i;
            continue;
        }
        if (StartsWith(i, ",8") && (out_.empty() || out_.back() == ' ')) {
            Emit(kSingleQuote);
            i += 2;
            continue;
        }
        if (StartsWith(i, "--")) {
            Emit(kTilde);
            i += 2;
            continue;
        }
        if (c == '-') {
            const bool afterVowel = !out_.empty() && IsHangulCell(static_cast<BYTE>(out_.back()));
            if (afterVowel && (At(i + 1) == '/' || At(i + 1) == 'r')) {
                Emit(BRL_VOWEL_SEPARATOR);
            } else if (parens_ > 0) {
                Emit(kRightParen);
                --parens_;
            } else {
                Emit(kLeftParen);
                ++parens_;
            }
            ++i;
            continue;
        }
        if (c == '_' || c == '`') {
            const Form* f = FormAt(i, kKorean);
            if (f != nullptr && c == '_') {
                Emit(f->code);
                i += f->cells.size();
                continue;
            }
        }
        const BYTE b = HangulCellOf(c);
        Emit(b != 0 ? b : static_cast<BYTE>(raw_[i]));
        ++i;
    }
    out_ += tail;
    i = end;
}

std::string Reader::Korean() {
    for (size_t i = 0; i < cells_.size();) {
        const char c = cells_[i];
        if (c == ' ' || IsControlByte(static_cast<unsigned char>(c))) {
            Emit(static_cast<BYTE>(c));
            ++i;
        } else {
            KoreanWord(i);
        }
    }
    return out_;
}

std::string Reader::English() {
    englishLine_ = true;
    for (size_t i = 0; i < cells_.size();) {
        if (At(i) == ' ' || IsControlByte(static_cast<unsigned char>(At(i)))) {
            Emit(static_cast<BYTE>(At(i)));
            ++i;
            continue;
        }
        EnglishPassage(i);
    }
    return out_;
}

// Of the words of a line, how many read as Korean and how many as not.
}  // namespace

int CCellReader::KoreanScore(const std::string& display) {
    int score = 0;
    size_t i = 0;
    while (i < display.size()) {
        while (i < display.size() && IsGap(display[i])) ++i;
        size_t end = i;
        bool upper = false;
        while (end < display.size() && !IsGap(display[end])) {
            upper = upper || (display[end] >= 'A' && display[end] <= 'Z');
            ++end;
        }
        std::string word;
        // The word without the Korean forms of quotation marks and brackets.
        for (size_t k = i; k < end; ++k) {
            if (display[k] != '-') word += Fold(display[k]);
        }
        if (word.size() > 2 && word.compare(0, 2, ",8") == 0) word.erase(0, 2);
        if (word.size() > 1 && word[0] == '8') word.erase(0, 1);
        if (word.size() > 2 && word.compare(word.size() - 2, 2, "0'") == 0) word.pop_back();
        for (bool more = true; more && word.size() > 1;) {
            more = std::string("4\"86").find(word.back()) != std::string::npos;
            if (more) word.pop_back();
            if (word.size() > 2 && word.compare(word.size() - 2, 2, "\"1") == 0) {
                word.resize(word.size() - 2);
                more = true;
            }
        }
        if (upper) {
            score -= 2;
        } else if (word[0] == '#') {
            // The mark between the digits of a number tells the language around it.
            const size_t mark = word.find_first_not_of("abcdefghij", 1);
            if (mark != std::string::npos && (word[mark] == '.' || word[mark] == '\'')) {
                score += word[mark] == '.' ? -2 : 2;
            }
        } else if (!word.empty()) {
            score += IsKoreanWord(word) ? 1 : -1;
        }
        i = end;
    }
    return score;
}

bool CCellReader::IsKoreanWord(const std::string& cells) {
    if (cells.empty()) return false;
    std::string code;
    for (char c : cells) {
        const BYTE b = HangulCellOf(c);
        if (b == 0) return false;
        code += static_cast<char>(b);
    }
    std::vector<char> text(10 * code.size() + 1, 0);
    m_front.m_cRevTrans.RevTrans(reinterpret_cast<const BYTE*>(code.data()), code.size(),
                                 text.data(), text.size());
    const std::string ksc(text.data());
    for (size_t i = 0; i < ksc.size(); i += 2) {
        const unsigned lead = static_cast<unsigned char>(ksc[i]);
        if (lead < 0xB0 || lead > 0xC8 || i + 1 >= ksc.size()) return false;
    }
    std::vector<BYTE> again(16 * ksc.size() + 1, 0);
    m_front.m_cTranslate.Translate(ksc.c_str(), again.data(), again.size());
    return code == reinterpret_cast<const char*>(again.data());
}

std::string CCellReader::Text(const std::string& code) {
    std::string text;
    m_front.BackwardUtf8(reinterpret_cast<const BYTE*>(code.data()), code.size(), text);
    return text;
}

bool CCellReader::Gives(const std::string& text, const std::string& display) {
    m_front.Utf8ToKsc(text.data(), text.size(), m_ksc, nullptr);
    size_t chars = 0;
    WellFormedUtf8(text.data(), text.size(), &chars);
    if (!m_front.ForwardKsc(m_ksc, chars, m_code, nullptr)) return false;
    m_front.ReadDisplay(reinterpret_cast<const BYTE*>(m_code.data()), m_code.size(), m_display,
                        nullptr);
    if (m_display.size() != display.size()) return false;
    for (size_t i = 0; i < display.size(); ++i) {
        if (Fold(m_display[i]) != Fold(display[i])) return false;
    }
    return true;
}

std::string CCellReader::LineCode(const std::string& display, CellLanguage language) {
    const std::string korean = Reader(*this, display).Korean();
    if (language == CellLanguage::kKorean) return korean;
    const std::string english = Reader(*this, display).English();
    if (language == CellLanguage::kEnglish) return english;
    // The reading that, written again, shows these cells; where both or neither do, the
    // evidence of the words.
    const bool koreanFits = Gives(Text(korean), display);
    const bool englishFits = Gives(Text(english), display);
    if (koreanFits != englishFits) return koreanFits ? korean : english;
    // A start sign at the start of a word: English in a Korean line.
    for (size_t i = 0; i + 1 < display.size(); ++i) {
        if (display[i] == '0' && (i == 0 || display[i - 1] == ' ') && display[i + 1] != ' ') {
            return korean;
        }
    }
    return KoreanScore(display) >= 0 ? korean : english;
}

namespace {

// The display byte of a character of cell text; 0 for a character that is no cell.
char DisplayByte(uint32_t u) {
    if (u >= 0x2800 && u <= 0x283F) {
        static const std::string kByDots = [] {
            std::string t(64, ' ');
            for (unsigned c = 0x20; c < 0x60; ++c) {
                const bool lower = c >= 0x40 && c <= 0x5E;
                t[static_cast<size_t>(BrailleAsciiDots(c))] =
                    static_cast<char>(lower ? c + 0x20 : c);
            }
            return t;
        }();
        return kByDots[u - 0x2800];
    }
    if (u == BRL_SEPARATOR_PATTERN || u == 0x7F) return static_cast<char>(BRL_SEPARATOR);
    if (u >= 0x20 && u < 0x7F) return Fold(static_cast<char>(u));
    if (u >= 0x01 && u < 0x20) return static_cast<char>(u);
    return 0;
}

}  // namespace

CellResult CCellReader::Read(const char* cells, size_t n, CellLanguage language,
                             std::string& text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(cells);
    std::string result;
    std::string line;
    const CStopSignal& stop = m_front.StopSignal();
    for (size_t i = 0; i <= n;) {
        uint32_t u = '\n';
        size_t len = 1;
        if (i < n) {
            len = DecodeUtf8Char(s + i, n - i, u);
            if (len == 0) return CellResult::kNoCell;
        }
        if (u == '\n' || i == n) {
            const bool cr = !line.empty() && line.back() == '\r';
            if (cr) line.pop_back();
            if (stop.Requested()) return CellResult::kStopped;
            if (!line.empty()) result += Text(LineCode(line, language));
            if (cr) result += '\r';
            if (i < n) result += '\n';
            line.clear();
        } else {
            const char c = DisplayByte(u);
            if (c == 0) return CellResult::kNoCell;
            line += c;
        }
        i += len;
    }
    if (stop.Requested()) return CellResult::kStopped;
    text.swap(result);
    return CellResult::kRead;
}

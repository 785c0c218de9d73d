#include "CellReader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "BrailleCode.h"
#include "BrailleTransBuho.h"
#include "BrailleTransMain.h"
#include "CellModel.h"
#include "StopSignal.h"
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

// A display cell in the case display reading writes Hangul cells in: letters and 0x40, 0x5B-0x5E
// as 0x60-0x7E.
char Fold(char c) {
    return c >= 0x40 && c <= 0x5E ? static_cast<char>(c + 0x20) : c;
}

// The cells a reading of a line goes through between two looks at the stop signal (reading a
// word can cost some translations of it).
constexpr size_t kReaderPoll = 1024;

// The most cells of a Korean word (with its marks) that KoreanFollows weighs.
constexpr size_t kLongestKoreanWord = 48;

// Columns of the symbol table.
enum Column { kKorean, kKoreanNumber, kEnglish, kEnglishNumber, kColumns };

// A symbol's cells in one column of the table, and its punctuation code.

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
        Form form{std::string(),
                  row < kCodeRows ? static_cast<BYTE>(BRL_PUNCT_FIRST + row)
                                  : kQuoteRowCodes[row - kCodeRows],
                  row};
        for (wchar_t c : w) form.cells += Fold(static_cast<char>(c));
        if (!form.cells.empty()) forms.push_back(form);
    }
    // Where marks share their cells, the more frequent one is read.
    const auto rank = [](BYTE code) {
        static const char kFrequent[] = ".,-?!:;'\"/()`";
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
    // open: a double quotation mark (1) and a bracket (2) are open before the cells; with 4,
    // the marks of more than one cell are read wherever they stand in a Korean word.
    Reader(CCellReader& reader, const std::string& display, int open = 0)
        : reader_(reader),
          raw_(display),
          marks_((open & 4) != 0),
          doubleOpen_((open & 1) != 0),
          parens_(open >> 1 & 1) {
        for (char c : display) cells_ += Fold(c);
    }

    std::string Korean();
    std::string English();
    // The digit codes and marks of a number whose number sign stands before i.
    std::string NumberAt(size_t& i, bool inKorean) {
        out_.clear();
        Number(i, inKorean ? kKoreanNumber : kEnglishNumber);
        return out_;
    }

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
    // True when the Hangul that the cells from i to the end of the word read as looks like
    // Korean text (CCellReader::Unlikely).
    bool LooksKorean(size_t i);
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
    bool marks_ = false;
    bool doubleOpen_ = false;
    int parens_ = 0;
};

bool Reader::KoreanFollows(size_t i) {
    size_t end = WordEndFrom(i);
    // No Korean word is this long: the cells go on as English (and the test stays linear).
    if (end - i > kLongestKoreanWord) return false;
    // A word with an end sign before a Korean word is English.
    if (end > i && cells_[end - 1] == '4' && end + 1 < cells_.size() &&
        IsKoreanWord(cells_.substr(end + 1, WordEndFrom(end + 1) - end - 1))) {
        return false;
    }
    for (size_t k = i; k < end; ++k) {
        if (Upper(k)) return false;
    }
    // Marks that close a Korean word.
    for (bool more = true; more && end > i + 1;) {
        more = false;
        for (const char* mark : {"\"1", "0'", ",,,", "4", "\"", "8", "6", "0", "-"}) {
            const size_t m = std::char_traits<char>::length(mark);
            if (end >= i + 1 + m && cells_.compare(end - m, m, mark) == 0) {
                end -= m;
                more = true;
                break;
            }
        }
    }
    return IsKoreanWord(cells_.substr(i, end - i));
}

bool Reader::LooksKorean(size_t i) {
    std::string code;
    for (size_t k = i; k < cells_.size() && !IsGap(cells_[k]); ++k) {
        const BYTE b = HangulCellOf(cells_[k]);
        if (b == 0) break;
        code += static_cast<char>(b);
    }
    return reader_.LooksLikeText(code);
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
        // A mark between two digits, the number sign after it or not; in either language's
        // form (a number of an English passage in Korean text takes the Korean ones).
        const Form* f = FormAt(i, column);
        if (f == nullptr) f = FormAt(i, column == kEnglishNumber ? kKoreanNumber : kEnglishNumber);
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
    // Each word of the passage, its signs aside, is read again by the English word search.
    size_t wordCell = i, wordOut = out_.size();
    const auto flush = [&](size_t endCell) {
        if (!englishLine_ && endCell > wordCell && out_.size() >= wordOut) {
            const std::string cells = cells_.substr(wordCell, endCell - wordCell);
            if (cells.find_first_of(" \x7f") == std::string::npos) {
                out_.resize(wordOut);
                out_ += reader_.EnglishToken(cells, true);
            }
        }
        wordCell = endCell;
        wordOut = out_.size();
    };
    while (i < cells_.size()) {
        const char c = At(i);
        if (c == ' ') {
            // After a letter the passage goes on into the next word (Korean after it would have
            // taken the end sign); after a mark, unless the next word is Korean.
            size_t k = i;
            while (At(k) == ' ') ++k;
            const bool afterMark = !out_.empty() && IsPunctCode(static_cast<BYTE>(out_.back()));
            flush(i);
            if (k >= cells_.size() || (afterMark && KoreanFollows(k))) return;
            while (i < k) {
                Emit(BRL_BLANK);
                ++i;
            }
            wordCell = i;
            wordOut = out_.size();
            continue;
        }
        if (c == '#' && IsDigitCell(At(i + 1))) {
            ++i;
            // In Korean text a number takes the Korean forms, in an English passage too.
            Number(i, englishLine_ ? kEnglishNumber : kKoreanNumber);
            // Korean straight after the number ends the passage.
            if (!englishLine_ && !WordEnd(i) && !IsDigitCell(At(i)) && KoreanFollows(i)) {
                flush(i);
                return;
            }
            continue;
        }
        if (c == static_cast<char>(BRL_SEPARATOR)) {
            // The separator in place of the end sign (after a digit, before Hangul).
            flush(i);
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
            const bool stop = i + 1 >= cells_.size() && WordEndFrom(wordStart) < i;
            flush(stop ? i + 1 : i);
            if (stop && (out_.empty() || static_cast<BYTE>(out_.back()) != kFullStop))
                Emit(kFullStop);
            ++i;
            return;
        }
        if (c == '4' && KoreanFollows(i + 1)) {
            flush(i);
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
            flush(i);
            return;
        }
        // A hyphen joins Korean to the English before it, where no bracket is open.
        if (c == '-' && parens_ == 0 && !englishLine_ && i > WordStartOf(i) && !WordEnd(i + 1) &&
            KoreanFollows(i + 1) && LooksKorean(i + 1)) {
            flush(i);
            Emit(kHyphen);
            ++i;
            return;
        }
        // A bracket closes at the end of a word, opened in this line or before it.
        if (c == '-' && (WordEnd(i + 1) || KoreanFollows(i + 1)) &&
            (parens_ > 0 || (!englishLine_ && WordEnd(i + 1) && i > WordStartOf(i)))) {
            Emit(kRightParen);
            if (parens_ > 0) --parens_;
            ++i;
            flush(i);
            return;
        }
        if (c == '-' && i > WordStartOf(i) && IsAsciiLetter(At(i - 1))) {
            Emit(kHyphen);
            ++i;
            continue;
        }
        if (StartsWith(i, ",8") || StartsWith(i, "0'")) {
            const bool closing = StartsWith(i, "0'");
            Emit(kSingleQuote);
            i += 2;
            // A closing quotation mark before Korean ends the passage.
            if (closing && !englishLine_ && !WordEnd(i) && KoreanFollows(i)) {
                flush(i);
                return;
            }
            continue;
        }
        if (c == '7' && (i == WordStartOf(i) || WordEnd(i + 1) || KoreanFollows(i + 1))) {
            // English brackets: the closing one may end the passage.
            const bool closing = i > WordStartOf(i);
            Emit(closing ? kRightParen : kLeftParen);
            ++i;
            if (closing && !WordEnd(i)) {
                flush(i);
                return;
            }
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
    flush(i);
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
        } else if (n >= 2 && cells_[last - 1] == '-') {
            // A bracket closes at the end of a word, opened in this line or before it.
            tail.insert(tail.begin(), static_cast<char>(kRightParen));
            if (parens_ > 0) --parens_;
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
            } else if (parens_ > 0 && i > WordStartOf(i)) {
                Emit(kRightParen);
                --parens_;
            } else {
                Emit(kLeftParen);
                ++parens_;
            }
            ++i;
            continue;
        }
        if (marks_ && c == '4' && i > 0 &&
            IsHangulCell(static_cast<BYTE>(HangulCellOf(At(i + 1))))) {
            // A full stop between two sentences written without a blank.
            Emit(kFullStop);
            ++i;
            continue;
        }
        if (marks_) {
            // Brackets take the forms of braces where their content needs it: read as brackets,
            // the likelier.
            const Form* f = FormAt(i, kKorean);
            if (f != nullptr && f->cells.size() >= 2 && f->cells[0] != '#') {
                Emit(f->code == PunctCode('{')   ? kLeftParen
                     : f->code == PunctCode('}') ? kRightParen
                                                 : f->code);
                i += f->cells.size();
                continue;
            }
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
    for (size_t i = 0, polled = 0; i < cells_.size();) {
        // A stop ends the reading (its result is then not used).
        if (i >= polled + kReaderPoll) {
            if (reader_.Stopped()) break;
            polled = i;
        }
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
    for (size_t i = 0, polled = 0; i < cells_.size();) {
        if (i >= polled + kReaderPoll) {
            if (reader_.Stopped()) break;
            polled = i;
        }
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

bool CCellReader::LooksLikeText(const std::string& code) {
    return Unlikely(Text(code)) == 0;
}

bool CCellReader::Stopped() const {
    return m_front.StopSignal().Requested();
}

std::string CCellReader::Text(const std::string& code) {
    m_spent += code.size() + 1;
    std::string text;
    m_front.BackwardUtf8(reinterpret_cast<const BYTE*>(code.data()), code.size(), text);
    return text;
}

bool CCellReader::Gives(const std::string& text, const std::string& display) {
    return FirstDifference(text, display) == std::string::npos;
}

namespace {

// Where a mark stands in the words of English text.
enum class Role { kOpening, kClosing, kInner, kOther };

Role RoleOf(const Form& f) {
    if (f.row >= kCodeRows) return (f.row - kCodeRows) % 2 == 0 ? Role::kOpening : Role::kClosing;
    for (unsigned char c : {'(', '[', '{', '<'}) {
        if (f.code == PunctCode(c)) return Role::kOpening;
    }
    for (unsigned char c : {')', ']', '}', '>', '.', ',', ';', ':', '!', '?'}) {
        if (f.code == PunctCode(c)) return Role::kClosing;
    }
    for (unsigned char c : {'-', '/', '\''}) {
        if (f.code == PunctCode(c)) return Role::kInner;
    }
    return Role::kOther;
}

// A partial reading of a word: its cost so far, the cells it has read and its code.
struct Path {
    int cost;
    size_t pos;
    std::string code;
    int unseen;  // letter triples of its text that no English word holds
    bool done;   // a whole reading that fits
    bool operator<(const Path& o) const { return cost > o.cost; }
};

}  // namespace

const std::vector<Form>& CCellReader::EnglishForms(bool inKorean) {
    std::vector<Form>& made = m_englishForms[inKorean ? 1 : 0];
    if (!made.empty()) return made;
    // The English forms first; an English passage in Korean text may close with Korean ones.
    std::vector<Form> forms = Forms(kEnglish);
    for (Column column : {kEnglishNumber, kKorean, kKoreanNumber}) {
        if (column != kEnglishNumber && !inKorean) continue;
        for (const Form& f : Forms(column)) {
            const bool known = std::any_of(forms.begin(), forms.end(), [&f](const Form& g) {
                return g.cells == f.cells && g.code == f.code;
            });
            if (!known) forms.push_back(f);
        }
    }
    // The cells display reading gives each mark between letters, after a word and before one.
    const auto shown = [this](const std::string& code) {
        std::string display;
        m_front.ReadDisplay(reinterpret_cast<const BYTE*>(code.data()), code.size(), display,
                            nullptr);
        for (char& c : display) c = Fold(c);
        return display;
    };
    for (int row = 0; row < kCodeRows; ++row) {
        const char mark = static_cast<char>(BRL_PUNCT_FIRST + row);
        for (const auto& [before, after] : {std::pair<const char*, const char*>{"ab", "cd"},
                                            {"ab", ""},
                                            {"", "ab"},
                                            {"ab", " cd"}}) {
            const std::string b = shown(before), a = shown(after);
            const std::string all = shown(std::string(before) + mark + after);
            if (all.size() <= b.size() + a.size() || all.compare(0, b.size(), b) != 0 ||
                all.compare(all.size() - a.size(), a.size(), a) != 0)
                continue;
            Form f{all.substr(b.size(), all.size() - b.size() - a.size()), static_cast<BYTE>(mark),
                   row};
            if (f.cells.find(' ') != std::string::npos) continue;
            const bool known = std::any_of(forms.begin(), forms.end(), [&f](const Form& g) {
                return g.cells == f.cells && g.code == f.code;
            });
            if (!known) forms.push_back(f);
        }
    }
    std::stable_sort(forms.begin(), forms.end(),
                     [](const Form& a, const Form& b) { return a.cells.size() > b.cells.size(); });
    made = forms;
    return made;
}

int CCellReader::UnseenTriples(const std::string& text) {
    int unseen = 0;
    int a = 26, b = 26, c = 26;  // the last three letters (26: a word's edge)
    bool inWord = false;
    for (size_t i = 0; i <= text.size(); ++i) {
        const unsigned char ch = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        const bool letter = (ch | 0x20) >= 'a' && (ch | 0x20) <= 'z';
        if (!letter && !inWord) continue;
        const int d = letter ? (ch | 0x20) - 'a' : 26;
        if (!inWord) {
            // The word's first letter after its edge.
            a = 26, b = 26, c = d, inWord = true;
            continue;
        }
        const int t = (b * 27 + c) * 27 + d;
        if ((kEnglishTriples[t >> 3] >> (t & 7) & 1) == 0) ++unseen;
        if (b != 26 || a == 26) {
            const int q = ((a * 27 + b) * 27 + c) * 27 + d;
            if (b != 26 && (kEnglishQuads[q >> 3] >> (q & 7) & 1) == 0) ++unseen;
        }
        a = b, b = c, c = d;
        if (!letter) inWord = false;
    }
    return unseen;
}

namespace {

// The syllables that begin the particles written after a word (을 를 은 는 이 가 에 의 로 와
// 과 도 만).
bool IsParticle(uint32_t u) {
    static const char32_t kParticles[] = U"을를은는이가에의로와과도만";
    for (char32_t p : kParticles) {
        if (p != 0 && u == p) return true;
    }
    return false;
}

}  // namespace

int CCellReader::Unlikely(const std::string& text) {
    int unlikely = UnseenTriples(text);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    constexpr uint32_t kEdge = 11172;
    uint32_t prev = kEdge;
    bool prevSyllable = false, markAfterSyllable = false;
    for (size_t i = 0; i <= text.size();) {
        uint32_t u = ' ';
        size_t len = 1;
        if (i < text.size()) {
            len = DecodeUtf8Char(s + i, text.size() - i, u);
            if (len == 0) len = 1;
        }
        const bool syllable = u >= 0xAC00 && u <= 0xD7A3;
        // A quotation mark or a mark that ends a clause between two syllables is rare too.
        const bool mark =
            u != 0 && u < 0x80 && std::strchr("\",.!?:;'", static_cast<int>(u)) != nullptr;
        if (syllable && markAfterSyllable) ++unlikely;
        markAfterSyllable = mark && prevSyllable;
        prevSyllable = syllable;
        // A jamo standing alone is rare in text.
        if (u >= 0x3131 && u <= 0x318E) unlikely += 2;
        const uint32_t cur = syllable ? u - 0xAC00 : kEdge;
        if (syllable || prev != kEdge) {
            const uint32_t k = ((prev * 11173u + cur) * 2654435761u) >> (32 - kKoreanPairBits);
            if ((kKoreanPairs[k >> 3] >> (k & 7) & 1) == 0) ++unlikely;
        }
        // A closing quotation mark after a hyphen after a blank: an arrow (->).
        if (u == '\'' && i >= 1 && s[i - 1] == '-' && (i == 1 || s[i - 2] == ' ') &&
            (i + 1 >= text.size() || s[i + 1] == ' '))
            ++unlikely;
        // A particle straight after an opening bracket or a hyphen (it ends a word), or a blank
        // after an opening bracket.
        if ((u == '(' || u == '-') && i + 3 < text.size() + 1) {
            uint32_t next = 0;
            if (i + 1 < text.size() && DecodeUtf8Char(s + i + 1, text.size() - i - 1, next) > 0 &&
                IsParticle(next))
                ++unlikely;
            if (u == '(' && i + 1 < text.size() && s[i + 1] == ' ') ++unlikely;
        }
        // A quotation mark between blanks: rarer than the mark that shares its cells (< >).
        if ((u == '\'' || u == '"') && (i == 0 || s[i - 1] == ' ') &&
            (i + 1 >= text.size() || s[i + 1] == ' '))
            ++unlikely;
        // A full stop after English before a Korean word: rarer than the end of the passage.
        if (u == ' ' && i >= 2 && s[i - 1] == '.' && IsAsciiLetter(s[i - 2]) &&
            i + 3 < text.size() && s[i + 1] >= 0xEA && s[i + 1] <= 0xED)
            ++unlikely;
        prev = cur;
        i += len;
    }
    return unlikely;
}

std::string CCellReader::EnglishToken(const std::string& cells, bool inKorean) {
    auto& cache = m_englishTokens[inKorean ? 1 : 0];
    const auto known = cache.find(cells);
    if (known != cache.end()) {
        // A word read before costs what it cost then, so that a line reads the same alone.
        m_spent += known->second.second;
        return known->second.first;
    }
    const size_t spentBefore = m_spent;
    const size_t n = cells.size();
    if (n > kSearchedWord) return Reader(*this, cells).English();
    const std::vector<Form>& forms = EnglishForms(inKorean);
    const auto matches = [&](const Form& f, size_t i) {
        return cells.compare(i, f.cells.size(), f.cells) == 0;
    };
    // The marks that may open the word and close it, read greedily.
    size_t lead = 0;
    for (bool more = true; more && lead < n;) {
        more = false;
        for (const Form& f : forms) {
            if (matches(f, lead)) {
                lead += f.cells.size();
                more = true;
                break;
            }
        }
    }
    size_t trail = n;
    for (bool more = true; more && trail > 0;) {
        more = false;
        for (const Form& f : forms) {
            if (f.cells.size() <= trail && matches(f, trail - f.cells.size())) {
                trail -= f.cells.size();
                more = true;
                break;
            }
        }
    }
    const auto formCost = [&](const Form& f, size_t i) {
        const size_t j = i + f.cells.size();
        switch (RoleOf(f)) {
            case Role::kOpening:
                return i < lead ? 0 : 3;
            case Role::kClosing:
                // Inside a word of English in Korean text a mark is likelier: a name, a file.
                if (j > trail) return 0;
                return inKorean && i > 0 && (f.code == kFullStop || f.code == PunctCode(':')) ? 1
                                                                                              : 3;
            case Role::kInner:
                return i > 0 && j < n ? 0 : inKorean ? 1 : 2;
            case Role::kOther:
                break;
        }
        return 3;
    };
    // A beam of the kBeam cheapest readings of each prefix. A reading's cost prices the marks'
    // places, and kUnlikely each letter triple of its text that no English word holds.
    constexpr int kUnlikely = 4;
    std::vector<std::vector<Path>> beams(n + 1);
    // The same code by two ways keeps the cheaper.
    const auto add = [&beams](Path p) {
        std::vector<Path>& beam = beams[p.pos];
        for (Path& q : beam) {
            if (q.code == p.code) {
                if (p.cost < q.cost) q = std::move(p);
                return;
            }
        }
        beam.push_back(std::move(p));
    };
    beams[0].push_back(Path{0, 0, std::string(), 0, false});
    std::string best;
    for (size_t i = 0; i < n; ++i) {
        std::vector<Path>& beam = beams[i];
        std::sort(beam.begin(), beam.end(),
                  [](const Path& a, const Path& b) { return a.cost < b.cost; });
        if (beam.size() > kBeam) beam.resize(kBeam);
        // Out of work for the line: the cheapest reading of the rest, cell by cell.
        if (Spent() && beam.size() > 1) beam.resize(1);
        const char c = cells[i];
        for (const Path& p : beam) {
            if (c == '#' && i + 1 < n && IsDigitCell(cells[i + 1])) {
                size_t j = i + 1;
                const std::string digits = Reader(*this, cells).NumberAt(j, inKorean);
                add(Path{p.cost, j, p.code + digits, p.unseen, false});
            }
            bool markCell = false;
            // Braille contracts no letters across a mark: the cells before one must come back
            // from the code before it, or no reading of the rest helps.
            int prefix = -1;  // unknown, 0 no, 1 yes
            int cost = p.cost;
            int unseen = p.unseen;
            for (const Form& f : forms) {
                if (!matches(f, i)) continue;
                markCell = true;
                if (prefix < 0) {
                    prefix = 1;
                    if (i > 0 && !IsPunctCode(static_cast<BYTE>(p.code.back()))) {
                        const std::string text = Text(p.code);
                        prefix = FirstDifference(text, cells.substr(0, i)) == std::string::npos;
                        unseen = UnseenTriples(text);
                        cost += kUnlikely * (unseen - p.unseen);
                    }
                }
                if (prefix == 0) break;
                add(Path{cost + formCost(f, i), i + f.cells.size(),
                         p.code + static_cast<char>(f.code), unseen, false});
            }
            if (!markCell) {
                add(Path{p.cost, i + 1, p.code + c, p.unseen, false});
                continue;
            }
            // A mark's cell read as a cell of letters: priced by the words it makes.
            // (A cell standing alone between marks or the word's edges would be a wordsign or a
            // part of a word by itself: rarer still.)
            const bool alone =
                (p.code.empty() || IsPunctCode(static_cast<BYTE>(p.code.back()))) && i + 1 >= trail;
            const int rawCost = (i < lead || i >= trail || inKorean ? 1 : 0) + (alone ? 2 : 0);
            std::string code = p.code + c;
            const int rawUnseen = UnseenTriples(Text(code));
            add(Path{p.cost + rawCost + kUnlikely * (rawUnseen - p.unseen), i + 1, std::move(code),
                     rawUnseen, false});
        }
        std::vector<Path>().swap(beam);
    }
    // Of the whole readings, the cheapest that fits.
    std::vector<Path>& done = beams[n];
    for (Path& p : done) {
        const std::string text = Text(p.code);
        p.done = Gives(text, cells) || (inKorean && GivesAfterKorean(text, cells));
        p.cost += kUnlikely * (Unlikely(text) - p.unseen);
    }
    std::stable_sort(done.begin(), done.end(), [](const Path& a, const Path& b) {
        return a.done != b.done ? a.done : a.cost < b.cost;
    });
    if (!done.empty()) best = done.front().code;
    if (Spent()) return best;  // cut short: not kept
    if (cache.size() >= kTokenCache) cache.clear();
    cache.emplace(cells, std::make_pair(best, m_spent - spentBefore));
    return best;
}

std::string CCellReader::EnglishLine(const std::string& display) {
    std::string code;
    for (size_t i = 0; i < display.size();) {
        if (IsGap(display[i])) {
            code += display[i++];
            continue;
        }
        size_t end = i;
        while (end < display.size() && !IsGap(display[end])) ++end;
        code += EnglishToken(display.substr(i, end - i), false);
        i = end;
        if (Stopped()) break;
    }
    return code;
}

int CCellReader::ModelScore(const std::string& display) {
    int score = 0;
    int prev = kCellModelBoundary;
    for (char c : display) {
        const int cell = BrailleAsciiDots(static_cast<unsigned char>(c));
        score += kCellPairScore[prev][cell];
        prev = cell;
    }
    return score + kCellPairScore[prev][kCellModelBoundary];
}

namespace {

// The words of a line and the gaps between them: [start, end) of each word.
std::vector<std::pair<size_t, size_t>> Words(const std::string& s) {
    std::vector<std::pair<size_t, size_t>> words;
    for (size_t i = 0; i < s.size();) {
        if (IsGap(s[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && !IsGap(s[end])) ++end;
        words.emplace_back(i, end);
        i = end;
    }
    return words;
}

// Code cut at its words: gap, word, gap ... word, gap (word k at 1 + 2k); empty when the code
// has not count words.
std::vector<std::string> CutAtWords(const std::string& code, size_t count) {
    const auto words = Words(code);
    std::vector<std::string> parts;
    if (words.size() != count) return parts;
    size_t from = 0;
    for (const auto& w : words) {
        parts.push_back(code.substr(from, w.first - from));
        parts.push_back(code.substr(w.first, w.second - w.first));
        from = w.second;
    }
    parts.push_back(code.substr(from));
    return parts;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string all;
    for (const std::string& p : parts) all += p;
    return all;
}

}  // namespace

size_t CCellReader::FirstDifference(const std::string& text, const std::string& display) {
    m_spent += 4 * (text.size() + 1);
    m_front.Utf8ToKsc(text.data(), text.size(), m_ksc, nullptr);
    size_t chars = 0;
    WellFormedUtf8(text.data(), text.size(), &chars);
    if (!m_front.ForwardKsc(m_ksc, chars, m_code, nullptr)) return 0;
    m_front.ReadDisplay(reinterpret_cast<const BYTE*>(m_code.data()), m_code.size(), m_display,
                        nullptr);
    size_t i = 0;
    while (i < display.size() && i < m_display.size() && Fold(m_display[i]) == Fold(display[i]))
        ++i;
    if (i == display.size() && i == m_display.size()) return std::string::npos;
    return i;
}

std::vector<std::string> CCellReader::WordReadings(const std::string& cells) {
    std::vector<std::string> readings;
    const auto add = [&readings](const std::string& code) {
        if (std::find(readings.begin(), readings.end(), code) == readings.end())
            readings.push_back(code);
    };
    for (int open = 0; open < 8; ++open) add(Reader(*this, cells, open).Korean());
    // English after its start sign (after the marks that open the word), to the end sign or
    // the marks that close the word, and Korean after.
    for (size_t s = 0; s < cells.size() && s < 4; ++s) {
        // s == 0 without a start sign: a word of a passage that began before it.
        const bool sign = cells[s] == '0';
        if ((!sign && s > 0) || s + 1 >= cells.size()) continue;
        std::vector<std::string> leads = {std::string()};
        if (s > 0) {
            leads = MarkReadings(cells.substr(0, s));
            leads.insert(leads.begin(), Reader(*this, cells.substr(0, s)).Korean());
        }
        const std::string rest = cells.substr(sign ? s + 1 : 0);
        for (const std::string& lead : leads) {
            if (sign) add(lead + EnglishToken(rest, true));
            int splits = 0;
            for (size_t q = 1; q < rest.size() && splits < kSplits && !Spent(); ++q) {
                const bool endSign = rest[q - 1] == '4';
                // Korean straight after a mark that may end the passage, or in the last cells.
                const bool afterMark = std::string("/-')70").find(rest[q - 1]) != std::string::npos;
                if (!endSign && !afterMark && q + 2 < rest.size()) continue;
                ++splits;
                const std::string english = EnglishToken(rest.substr(0, endSign ? q - 1 : q), true);
                for (int open = 0; open < 4; ++open)
                    add(lead + english + Reader(*this, rest.substr(q), open).Korean());
            }
        }
    }
    add(EnglishToken(cells, true));
    // English to its end sign, at the end of the word.
    if (cells.size() > 1 && cells.back() == '4')
        add(EnglishToken(cells.substr(0, cells.size() - 1), true));
    return readings;
}

std::string CCellReader::Repaired(const std::string& code, const std::string& display) {
    const auto cellWords = Words(display);
    if (cellWords.empty()) return code;
    std::vector<std::string> parts = CutAtWords(code, cellWords.size());
    if (parts.empty()) return code;
    const auto wordAt = [&cellWords](size_t pos) {
        size_t k = 0;
        while (k + 1 < cellWords.size() && cellWords[k + 1].first <= pos) ++k;
        return k;
    };
    size_t diff = FirstDifference(Text(Joined(parts)), display);
    for (size_t rounds = 0; diff != std::string::npos && rounds < cellWords.size() && !Spent();
         ++rounds) {
        const size_t k0 = wordAt(diff);
        bool moved = false;
        for (size_t k : {k0, k0 > 0 ? k0 - 1 : k0}) {
            const std::pair<size_t, size_t> w = cellWords[k];
            const std::string kept = parts[1 + 2 * k];
            std::string best = kept;
            size_t bestDiff = diff;
            for (const std::string& reading :
                 WordReadings(display.substr(w.first, w.second - w.first))) {
                if (reading == kept) continue;
                parts[1 + 2 * k] = reading;
                const size_t d = FirstDifference(Text(Joined(parts)), display);
                if (d == std::string::npos || (bestDiff != std::string::npos && d > bestDiff)) {
                    best = reading;
                    bestDiff = d;
                    if (d == std::string::npos) break;
                }
            }
            parts[1 + 2 * k] = best;
            if (bestDiff != diff) {
                diff = bestDiff;
                moved = true;
                break;
            }
        }
        if (!moved) break;
    }
    return Joined(parts);
}

std::string CCellReader::Improved(const std::string& code, const std::string& display) {
    const auto cellWords = Words(display);
    std::vector<std::string> parts = CutAtWords(code, cellWords.size());
    if (parts.empty()) return code;
    const size_t n = cellWords.size();
    const auto cellsOf = [&](size_t k) {
        return display.substr(cellWords[k].first, cellWords[k].second - cellWords[k].first);
    };
    // The likeliest reading of each word, made when first wanted.
    std::vector<std::string> likeliest(n);
    const auto likeliestOf = [&](size_t k) -> const std::string& {
        if (likeliest[k].empty()) {
            int least = 0;
            for (const std::string& r : WordReadings(cellsOf(k))) {
                const int u = Unlikely(Text(r));
                if (likeliest[k].empty() || u < least) likeliest[k] = r, least = u;
            }
        }
        return likeliest[k];
    };
    const auto fits = [&] {
        return FirstDifference(Text(Joined(parts)), display) == std::string::npos;
    };
    for (size_t k = 0; k < n && !Spent(); ++k) {
        std::string& part = parts[1 + 2 * k];
        int unseen = Unlikely(Text(part));
        if (unseen == 0) continue;
        for (const std::string& reading : WordReadings(cellsOf(k))) {
            const int u = Unlikely(Text(reading));
            if (u >= unseen) continue;
            const std::vector<std::string> kept = parts;
            // A word read otherwise may change how the words after it must be read (a passage
            // of English that ends sooner): up to kMendedRun of them take their likeliest.
            int before = unseen, after = u;
            parts[1 + 2 * k] = reading;
            bool ok = fits();
            for (size_t m = k + 1; !ok && m < n && m <= k + kMendedRun; ++m) {
                before += Unlikely(Text(parts[1 + 2 * m]));
                parts[1 + 2 * m] = likeliestOf(m);
                after += Unlikely(Text(parts[1 + 2 * m]));
                ok = after < before && fits();
            }
            if (ok) {
                unseen = u;
                continue;
            }
            parts = kept;
        }
    }
    return Joined(parts);
}

bool CCellReader::GivesAfterKorean(const std::string& text, const std::string& cells) {
    const std::string shown = "$ 0" + cells;
    // At the end of the line, and before a Korean word; the display may go on past the cells
    // with the end sign.
    for (const char* after : {"", " \xEA\xB0\x80"}) {
        const std::string tail = *after != 0 ? " $" : "";
        const size_t d = FirstDifference("\xEA\xB0\x80 " + text + after, shown + tail);
        if (d == std::string::npos) return true;
        if (d == shown.size() && m_display.compare(d, std::string::npos, "4" + tail) == 0)
            return true;
    }
    return false;
}

std::vector<std::string> CCellReader::MarkReadings(const std::string& cells) {
    std::vector<std::string> readings;
    std::vector<std::pair<size_t, std::string>> stack = {{0, std::string()}};
    while (!stack.empty() && readings.size() < 8) {
        const auto [i, code] = stack.back();
        stack.pop_back();
        if (i == cells.size()) {
            readings.push_back(code);
            continue;
        }
        for (Column column : {kKorean, kEnglish}) {
            for (const Form& f : Forms(column)) {
                if (cells.compare(i, f.cells.size(), f.cells) == 0)
                    stack.emplace_back(i + f.cells.size(), code + static_cast<char>(f.code));
            }
        }
    }
    return readings;
}

std::string CCellReader::Likeliest(const std::string& display, const std::string& korean) {
    const auto cellWords = Words(display);
    const auto codeWords = Words(korean);
    const bool aligned = codeWords.size() == cellWords.size();
    std::string code;
    size_t from = 0;
    for (size_t k = 0; k < cellWords.size(); ++k) {
        const auto w = cellWords[k];
        code.append(display, from, w.first - from);
        const std::string cells = display.substr(w.first, w.second - w.first);
        std::vector<std::string> readings = WordReadings(cells);
        if (aligned)
            readings.insert(
                readings.begin(),
                korean.substr(codeWords[k].first, codeWords[k].second - codeWords[k].first));
        readings.push_back(EnglishToken(cells, false));
        const std::string* best = nullptr;
        int least = 0;
        for (const std::string& r : readings) {
            const int u = Unlikely(Text(r));
            if (best == nullptr || u < least) best = &r, least = u;
        }
        code += *best;
        from = w.second;
    }
    code.append(display, from, std::string::npos);
    return code;
}

std::string CCellReader::LineCode(const std::string& display, CellLanguage language) {
    // The work of a line is bounded by its length: past it, searches take their first answers.
    m_spent = 0;
    m_budget = kWorkPerCell * display.size() + kWorkPerLine;
    const std::string korean = Reader(*this, display).Korean();
    if (Stopped()) return korean;
    const std::string english = language == CellLanguage::kKorean ? korean : EnglishLine(display);
    if (Stopped()) return english;
    const bool modelKorean = language == CellLanguage::kKorean ||
                             (language == CellLanguage::kAuto && ModelScore(display) >= 0);
    if (display.size() > kMendedLine) {
        // A long line: the reading that, written again, shows these cells, or the model's.
        if (language == CellLanguage::kKorean) return korean;
        if (language == CellLanguage::kEnglish) return english;
        const bool koreanFits = Gives(Text(korean), display);
        if (koreanFits != Gives(Text(english), display)) return koreanFits ? korean : english;
        return modelKorean ? korean : english;
    }
    // The readings weighed, in the order that wins a tie: Korean (its English passages marked),
    // English, and the likeliest reading of each word.
    std::vector<std::string> readings;
    if (language != CellLanguage::kEnglish) readings.push_back(korean);
    if (language != CellLanguage::kKorean) {
        readings.insert(modelKorean ? readings.end() : readings.begin(), english);
    }
    // Of those that show these cells when written again (mended word by word where none does),
    // the one whose text looks most like real text.
    std::vector<std::string> fitting;
    for (const std::string& r : readings) {
        if (!Gives(Text(r), display)) continue;
        // No reading looks more like real text than one without a flaw.
        if (Unlikely(Text(r)) == 0) return r;
        fitting.push_back(r);
    }
    if (language != CellLanguage::kEnglish) {
        readings.push_back(Likeliest(display, korean));
        if (Gives(Text(readings.back()), display)) fitting.push_back(readings.back());
    }
    if (fitting.empty()) {
        for (std::string& r : readings) {
            r = Repaired(r, display);
            if (Gives(Text(r), display)) fitting.push_back(r);
        }
    }
    if (fitting.empty()) return readings.front();
    for (size_t k = 0, n = fitting.size(); k < n; ++k) {
        if (language != CellLanguage::kEnglish) fitting.push_back(Improved(fitting[k], display));
    }
    const std::string* best = nullptr;
    int least = 0;
    for (const std::string& r : fitting) {
        const int u = Unlikely(Text(r));
        if (best == nullptr || u < least) best = &r, least = u;
    }
    return *best;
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
            if (!line.empty()) {
                const std::string code = LineCode(line, language);
                if (stop.Requested()) return CellResult::kStopped;
                result += Text(code);
            }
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

#include "libbraille.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrailleCode.h"
#include "BrailleDisplay.h"
#include "BrailleHandle.h"
#include "BrailleTransMain.h"
#include "CellReader.h"
#include "Decompositions.h"
#include "KscText.h"
#include "PlatformLog.h"
#include "RevTransMain.h"
#include "StopSignal.h"
#include "StringUtils.h"

#ifndef BRAILLE_VERSION
#error "BRAILLE_VERSION names the library's version (the build defines it)"
#endif

namespace {

// The largest input the display reader takes in one piece.
constexpr size_t kMaxCode = static_cast<size_t>(CBrailleDisplay::kMaxLine);
// The most characters of a text: the forward buffer holds 16 bytes per character and must stay
// addressable. A text of more bytes than kMaxText holds more characters than that.
constexpr size_t kMaxChars = (static_cast<size_t>(INT_MAX) - 1) / 16;
constexpr size_t kMaxText = 4 * kMaxChars;

CStopSignal& Stop(braille& b) {
    return b.front.StopSignal();
}

// Whether the n bytes at p hold a zero byte; false as soon as a stop is requested.
bool HoldsZero(const void* p, size_t n, const CStopSignal& stop) {
    const char* s = static_cast<const char*>(p);
    for (size_t i = 0; i < n; i += kStopPollStride) {
        if (stop.Requested()) return false;
        if (std::memchr(s + i, 0, std::min(n - i, kStopPollStride)) != nullptr) return true;
    }
    return false;
}

// snprintf's contract: at most size - 1 bytes and a zero; the whole length is returned.
template <class Char>
int Deliver(const std::string& result, Char* out, size_t size) {
    if (result.size() > static_cast<size_t>(INT_MAX)) return BRAILLE_ETOOBIG;
    if (size > 0) {
        const size_t n = std::min(result.size(), size - 1);
        std::memcpy(out, result.data(), n);
        out[n] = 0;
    }
    return static_cast<int>(result.size());
}

// BRAILLE_NUL_TERMINATED becomes the length up to the first zero byte.
int CheckInput(const void* in, size_t& len) {
    if (in == nullptr) {
        if (len != 0 && len != BRAILLE_NUL_TERMINATED) return BRAILLE_EINVAL;
        len = 0;
    } else if (len == BRAILLE_NUL_TERMINATED) {
        len = std::strlen(static_cast<const char*>(in));
    }
    return 0;
}

// Checks the arguments shared by every translating call; the input length becomes a count.
int CheckCall(const braille* b, const void* in, size_t& len, const void* out, size_t size) {
    if (b == nullptr || (out == nullptr && size > 0)) return BRAILLE_EINVAL;
    return CheckInput(in, len);
}

// The length is checked before a byte is read. A zero byte is the error zero.
int CheckText(const char* text, size_t len, size_t* chars, const CStopSignal& stop,
              int zero = BRAILLE_ETEXT) {
    if (len > kMaxText) return BRAILLE_ETOOBIG;
    const bool wellFormed = WellFormedUtf8(text, len, chars, &stop) == len;
    if (stop.Requested()) return BRAILLE_ESTOPPED;
    if (!wellFormed) return BRAILLE_ETEXT;
    if (HoldsZero(text, len, stop)) return zero;
    if (stop.Requested()) return BRAILLE_ESTOPPED;
    if (*chars > kMaxChars) return BRAILLE_ETOOBIG;
    return 0;
}

int CheckCode(const unsigned char* code, size_t len, const CStopSignal& stop) {
    if (len > kMaxCode) return BRAILLE_ETOOBIG;
    if (HoldsZero(code, len, stop)) return BRAILLE_ECODE;
    if (stop.Requested()) return BRAILLE_ESTOPPED;
    return 0;
}

// The input of a call without a handle: a null pointer stands for empty input, and

// Writes the UTF-8 of a character of the Basic Multilingual Plane at out; its length (1-3).
size_t PutBmpUtf8(uint16_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

// Runs f, turning exceptions (allocation failures) into BRAILLE_ENOMEM.
template <class F>
int Guarded(F&& f) {
    try {
        return f();
    } catch (const std::exception&) {
        return BRAILLE_ENOMEM;
    }
}

// The index of the last entry of a sequence, non-decreasing in key(entry), whose key lies at or
// below value, or -1.
template <class Seq, class Key>
ptrdiff_t LastAtOrBelow(const Seq& seq, size_t value, Key key) {
    ptrdiff_t lo = -1;
    ptrdiff_t hi = static_cast<ptrdiff_t>(seq.size());
    while (hi - lo > 1) {
        const ptrdiff_t mid = lo + (hi - lo) / 2;
        if (key(seq[static_cast<size_t>(mid)]) <= value)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// An operation from braille code to text: the arguments checked, op(front, code, len, result)
// run and its result delivered, unless a stop came first.
template <class Op>
int FromCode(braille* b, const unsigned char* code, size_t len, char* out, size_t size, Op op) {
    if (b == nullptr) return BRAILLE_EINVAL;
    CStopScope call(Stop(*b));
    if (const int e = CheckCall(b, code, len, out, size)) return e;
    if (const int e = CheckCode(code, len, Stop(*b))) return e;
    return Guarded([&] {
        std::invoke(op, b->front, code, len, b->text);
        if (call.Finish()) return BRAILLE_ESTOPPED;
        return Deliver(b->text, out, size);
    });
}

int Forward(braille& b, const char* text, size_t len, size_t chars, bool logSteps) {
    b.front.Utf8ToKsc(text, len, b.ksc, logSteps ? &b.charOfByte : nullptr);
    if (Stop(b).Requested()) return BRAILLE_ESTOPPED;
    return b.front.ForwardKsc(b.ksc, chars, b.code, logSteps ? &b.steps : nullptr)
               ? 0
               : BRAILLE_ESTOPPED;
}

}  // namespace

extern "C" {

const char* braille_version(void) {
    return BRAILLE_VERSION;
}

static_assert(BRAILLE_LOG_INFO == kLogInfo, "priorities follow the platform log");

int braille_set_log_level(int level) {
    if (level < BRAILLE_LOG_VERBOSE || level > BRAILLE_LOG_SILENT) return BRAILLE_EINVAL;
    return PlatformLogSetThreshold(level);
}

braille_t* braille_new(void) {
    std::unique_ptr<braille> b;
    try {
        b = std::make_unique<braille>();
        b->front.OpenTranslator();
    } catch (const std::exception&) {
        return nullptr;
    }
    return b.release();
}

void braille_free(braille_t* b) {
    delete b;
}

int braille_set_grade(braille_t* b, int grade) {
    if (b == nullptr || grade < 0 || grade > 2) return BRAILLE_EINVAL;
    b->front.SetDisplayGradeofBrl(static_cast<UINT>(grade));
    return 0;
}

int braille_set_cells(braille_t* b, int cells) {
    if (b == nullptr || cells < 1) return BRAILLE_EINVAL;
    b->front.SetCellCount(cells);
    return 0;
}

int braille_set_formatter(braille_t* b, int on) {
    if (b == nullptr || (on != 0 && on != 1)) return BRAILLE_EINVAL;
    b->front.SetFormatter(on != 0);
    return 0;
}

void braille_stop(braille_t* b) {
    if (b != nullptr) Stop(*b).Request();
}

int braille_forward(braille_t* b, const char* text, size_t len, unsigned char* out, size_t size) {
    if (b == nullptr) return BRAILLE_EINVAL;
    CStopScope call(Stop(*b));
    if (const int e = CheckCall(b, text, len, out, size)) return e;
    size_t chars = 0;
    if (const int e = CheckText(text, len, &chars, Stop(*b))) return e;
    return Guarded([&] {
        if (const int e = Forward(*b, text, len, chars, false)) return e;
        if (call.Finish()) return BRAILLE_ESTOPPED;
        return Deliver(b->code, out, size);
    });
}

int braille_backward(braille_t* b, const unsigned char* code, size_t len, char* out, size_t size) {
    return FromCode(b, code, len, out, size, &CBrailleTransMain::BackwardUtf8);
}

int braille_display(braille_t* b, const unsigned char* code, size_t len, char* out, size_t size) {
    return FromCode(b, code, len, out, size,
                    [](CBrailleTransMain& front, const BYTE* c, size_t n, std::string& result) {
                        front.ReadDisplay(c, n, result, nullptr);
                    });
}

int braille_wrap(braille_t* b, const unsigned char* code, size_t len, char* out, size_t size) {
    return FromCode(b, code, len, out, size,
                    [](CBrailleTransMain& front, const BYTE* c, size_t n, std::string& result) {
                        front.WrapCode(c, n, result, nullptr);
                    });
}

int braille_to_unicode(const char* display, size_t len, char* out, size_t size) {
    if (out == nullptr && size > 0) return BRAILLE_EINVAL;
    if (display == nullptr) {
        if (len != 0 && len != BRAILLE_NUL_TERMINATED) return BRAILLE_EINVAL;
        len = 0;
    } else if (len == BRAILLE_NUL_TERMINATED) {
        len = std::strlen(display);
    }
    if (len > static_cast<size_t>(INT_MAX) / 3) return BRAILLE_ETOOBIG;
    return Guarded([&] {
        std::string text;
        text.reserve(len * 3);
        for (size_t i = 0; i < len; ++i) {
            const unsigned char c = static_cast<unsigned char>(display[i]);
            if (c < 0x20) {
                text += static_cast<char>(c);
                continue;
            }
            const wchar_t cell = c < 0x7F    ? static_cast<wchar_t>(0x2800 + BrailleAsciiDots(c))
                                 : c == 0x7F ? static_cast<wchar_t>(BRL_SEPARATOR_PATTERN)
                                             : L'\uFFFD';
            AppendUtf8(&cell, 1, text);
        }
        return Deliver(text, out, size);
    });
}

int braille_read_cells(braille_t* b, const char* cells, size_t len, int language, char* out,
                       size_t size) {
    if (b == nullptr || language < BRAILLE_LANG_AUTO || language > BRAILLE_LANG_ENGLISH)
        return BRAILLE_EINVAL;
    CStopScope call(Stop(*b));
    if (const int e = CheckCall(b, cells, len, out, size)) return e;
    size_t chars = 0;
    // A zero byte is no cell.
    if (const int e = CheckText(cells, len, &chars, Stop(*b), BRAILLE_ECELLS)) return e;
    return Guarded([&] {
        static constexpr CellLanguage kLanguages[] = {CellLanguage::kAuto, CellLanguage::kKorean,
                                                      CellLanguage::kEnglish};
        CCellReader reader(b->front);
        switch (reader.Read(cells, len, kLanguages[language], b->text)) {
            case CellResult::kNoCell:
                return BRAILLE_ECELLS;
            case CellResult::kStopped:
                return BRAILLE_ESTOPPED;
            case CellResult::kRead:
                break;
        }
        if (call.Finish()) return BRAILLE_ESTOPPED;
        return Deliver(b->text, out, size);
    });
}

static_assert(kLongestDecomposition * 3 < BRAILLE_NOTE_WRITTEN_SIZE,
              "a note holds the UTF-8 of the longest decomposition (characters of the BMP)");

int braille_forward_notes(const char* text, size_t len, braille_note_t* notes, size_t count) {
    if (notes == nullptr && count > 0) return BRAILLE_EINVAL;
    if (const int e = CheckInput(text, len)) return e;
    const CStopSignal noStop;
    size_t chars = 0;
    if (const int e = CheckText(text, len, &chars, noStop)) return e;
    return Guarded([&] {
        // The conversion of forward translation, a character at a time. A note stands for the
        // character just put, or for the jamo or syllable before it that waited for a partner
        // (at most two back); its buffers are kept small, so that once notes are written
        // nothing more is allocated.
        std::string ksc;
        ksc.reserve(64);
        std::vector<size_t> blanks, decomposed;
        blanks.reserve(4);
        decomposed.reserve(4);
        CKscText kscText(ksc, nullptr, &blanks, &decomposed);
        uint32_t recent[4] = {};  // the last characters, by index % 4
        size_t found = 0;
        const auto note = [&](size_t index, int kind) {
            if (found < count) {
                braille_note_t& n = notes[found];
                n.index = index;
                n.character = recent[index % 4];
                n.kind = kind;
                static const uint16_t kBlank = ' ';
                const uint16_t* parts = &kBlank;
                size_t k = 1;
                if (kind == BRAILLE_NOTE_DECOMPOSED) k = Decomposition(n.character, &parts);
                char* w = n.written;
                for (size_t j = 0; j < k; ++j) w += PutBmpUtf8(parts[j], w);
                *w = 0;
            }
            ++found;
        };
        const auto take = [&] {
            // One list is empty: a character is blank or decomposed, and a call emits at most
            // the waiting character and the one put, in that order.
            size_t k = 0, d = 0;
            while (k < blanks.size() || d < decomposed.size()) {
                if (d == decomposed.size() || (k < blanks.size() && blanks[k] < decomposed[d]))
                    note(blanks[k++], BRAILLE_NOTE_BLANK);
                else
                    note(decomposed[d++], BRAILLE_NOTE_DECOMPOSED);
            }
            blanks.clear();
            decomposed.clear();
            ksc.clear();
        };
        const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
        uint32_t u = 0;
        for (size_t at = 0, index = 0; at < len; ++index) {
            at += DecodeUtf8Char(s + at, len - at, u);
            recent[index % 4] = u;
            kscText.Put(u, index);
            take();
        }
        kscText.Finish();
        take();
        return static_cast<int>(found);
    });
}

int braille_unread_bytes(const unsigned char* code, size_t len, braille_unread_t* found,
                         size_t count) {
    if (found == nullptr && count > 0) return BRAILLE_EINVAL;
    if (const int e = CheckInput(code, len)) return e;
    const CStopSignal noStop;
    if (const int e = CheckCode(code, len, noStop)) return e;
    static_assert(BRAILLE_UNREAD_NO_CODE == UnreadCode::kNoCode &&
                      BRAILLE_UNREAD_NO_BLOCK == UnreadCode::kNoBlock &&
                      BRAILLE_UNREAD_IN_BLOCK == UnreadCode::kInBlock &&
                      BRAILLE_UNREAD_CUT_SHORT == UnreadCode::kCutShort &&
                      BRAILLE_UNREAD_STEPPED_OVER == UnreadCode::kSteppedOver &&
                      BRAILLE_UNREAD_NO_CHARACTER == UnreadCode::kNoCharacter,
                  "the kinds are the backward driver's");
    return Guarded([&] {
        std::vector<UnreadCode> unread;
        CRevTransMain::FindUnread(CByteReader(code, len), unread);
        if (unread.size() > static_cast<size_t>(INT_MAX)) return BRAILLE_ETOOBIG;
        for (size_t k = 0; k < std::min(count, unread.size()); ++k)
            found[k] = {unread[k].pos, unread[k].kind, unread[k].skipped};
        return static_cast<int>(unread.size());
    });
}

int braille_positions(braille_t* b, const char* text, size_t len, int flags, int* cell_of_char,
                      size_t chars, int* char_of_cell, size_t cells) {
    if (b == nullptr || (flags & ~BRAILLE_POSITIONS_WRAPPED) != 0 ||
        (cell_of_char == nullptr && chars > 0) || (char_of_cell == nullptr && cells > 0))
        return BRAILLE_EINVAL;
    CStopScope call(Stop(*b));
    const CStopSignal& stop = Stop(*b);
    if (const int e = CheckCall(b, text, len, nullptr, 0)) return e;
    size_t nChars = 0;
    if (const int e = CheckText(text, len, &nChars, stop)) return e;
    return Guarded([&]() -> int {
        if (const int e = Forward(*b, text, len, nChars, true)) return e;
        const std::string& code = b->code;
        // The logs keep 32-bit positions; the display reader takes no more code than this.
        if (code.size() > kMaxCode) return BRAILLE_ETOOBIG;
        const BYTE* bytes = reinterpret_cast<const BYTE*>(code.data());
        std::string& display = b->text;
        if (flags & BRAILLE_POSITIONS_WRAPPED)
            b->front.WrapCode(bytes, code.size(), display, &b->units);
        else
            b->front.ReadDisplay(bytes, code.size(), display, &b->units);
        if (stop.Requested()) return BRAILLE_ESTOPPED;
        if (display.size() > static_cast<size_t>(INT_MAX)) return BRAILLE_ETOOBIG;
        const size_t m = display.size();

        // The loops below look at the stop every kStopPollStride rounds.
        const auto stopped = [&](size_t k) { return k % kStopPollStride == 0 && stop.Requested(); };

        // The steps' code starts, made non-decreasing in place: a step may take back output of
        // the steps before it.
        CBrailleTransMain::StepLog& steps = b->steps;
        uint32_t low = static_cast<uint32_t>(code.size());
        for (size_t k = steps.size(); k-- > 0;) {
            if (stopped(k)) return BRAILLE_ESTOPPED;
            low = std::min(low, steps[k].second);
            steps[k].second = low;
        }
        // The units that read code, moved up in order, and where each "\r\n" starts.
        CBrailleTransMain::UnitLog& units = b->units;
        std::vector<uint32_t> breaks;
        size_t nUnits = 0;
        for (size_t k = 0; k < units.size(); ++k) {
            if (stopped(k)) return BRAILLE_ESTOPPED;
            if (units[k].first < 0)
                breaks.push_back(units[k].second);
            else
                units[nUnits++] = units[k];
        }
        units.resize(nUnits);
        using Step = CBrailleTransMain::StepLog::value_type;
        using Unit = CBrailleTransMain::UnitLog::value_type;
        const auto stepSrc = [](const Step& s) { return size_t{s.first}; };
        const auto unitCode = [](const Unit& u) { return static_cast<size_t>(u.first); };
        // The character of a code byte: that of the step that wrote it.
        auto charOfCode = [&](size_t pos) -> size_t {
            const ptrdiff_t k =
                LastAtOrBelow(steps, pos, [](const Step& s) { return size_t{s.second}; });
            const size_t src = k < 0 ? 0 : steps[static_cast<size_t>(k)].first;
            return src < b->charOfByte.size() ? b->charOfByte[src] : nChars - 1;
        };

        // Cells: the character of the unit that wrote each one.
        size_t u = 0, br = 0;
        for (size_t j = 0; j < std::min(cells, m); ++j) {
            if (stopped(j)) return BRAILLE_ESTOPPED;
            while (u + 1 < units.size() && units[u + 1].second <= j) ++u;
            while (br < breaks.size() && breaks[br] + 2 <= j) ++br;
            const bool lineBreak = br < breaks.size() && breaks[br] <= j;
            char_of_cell[j] =
                lineBreak || units.empty() ? -1 : static_cast<int>(charOfCode(unitCode(units[u])));
        }
        if (chars == 0) return call.Finish() ? BRAILLE_ESTOPPED : static_cast<int>(m);

        // Characters: the first cell of the unit holding their step's first code byte.
        // Each character's first KS C 5601 byte. A character without bytes of its own is a jamo
        // composed into the syllable before it, or a dropped byte-order mark at the start.
        constexpr uint32_t kNone = UINT32_MAX;
        const size_t n = std::min(chars, nChars);
        std::vector<uint32_t> firstByte;
        firstByte.reserve(n);
        while (firstByte.size() < n) {  // filled a stretch at a time, so that a stop gets in
            if (stop.Requested()) return BRAILLE_ESTOPPED;
            firstByte.resize(std::min(n, firstByte.size() + kStopPollStride), kNone);
        }
        for (size_t i = 0; i < b->charOfByte.size(); ++i) {
            if (stopped(i)) return BRAILLE_ESTOPPED;
            const size_t c = b->charOfByte[i];
            if (c < n && firstByte[c] == kNone) firstByte[c] = static_cast<uint32_t>(i);
        }
        for (size_t i = 0; i < n; ++i) {
            if (firstByte[i] == kNone) firstByte[i] = i > 0 ? firstByte[i - 1] : 0;
        }
        // What the display read of the code: word wrap leaves out line breaks at its end.
        size_t readEnd = code.size();
        if (flags & BRAILLE_POSITIONS_WRAPPED) {
            for (int k = 0; k < 2 && readEnd > 0 && IsLineBreak(bytes[readEnd - 1]); ++k) --readEnd;
        }
        for (size_t i = 0; i < n; ++i) {
            if (stopped(i)) return BRAILLE_ESTOPPED;
            const size_t src = std::min(size_t{firstByte[i]}, b->ksc.size());
            const ptrdiff_t k = LastAtOrBelow(steps, src, stepSrc);
            const size_t pos = k < 0 ? 0 : steps[static_cast<size_t>(k)].second;
            size_t cell = m;
            if (pos < readEnd) {
                const ptrdiff_t v = LastAtOrBelow(units, pos, unitCode);
                cell = v < 0 ? 0 : units[static_cast<size_t>(v)].second;
            }
            cell_of_char[i] = static_cast<int>(cell);
        }
        if (call.Finish()) return BRAILLE_ESTOPPED;
        return static_cast<int>(m);
    });
}

}  // extern "C"

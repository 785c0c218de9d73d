// The reentrant interface: the same bytes as the plain functions, snprintf-style sizes, errors,
// position maps, and handles and plain functions used from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BrailleTransMain.h"
#include "TestFaq.h"
#include "TestWordList.h"
#include "brailleWrapper.h"
#include "libbraille.h"
#include "utf8Decoder.h"

namespace {

using Handle = std::unique_ptr<braille_t, decltype(&braille_free)>;
// Each call makes a separate handle with options of its own, and braille_free runs when the Handle
// goes out of scope.
Handle NewHandle() {
    return Handle(braille_new(), &braille_free);
}

// The whole result of a sizing function, by the two-call pattern.
template <class Char, class F>
std::string Whole(F&& f) {
    // The null buffer with size 0 asks for the length alone. A negative result is an error code
    // and becomes a readable string, so a comparison that fails shows it.
    const int n = f(static_cast<Char*>(nullptr), size_t{0});
    if (n < 0) return "error " + std::to_string(n);
    // One element more than the length for the terminator. The filler is not zero, so the check of
    // the last element proves that the call wrote it.
    std::vector<Char> buf(static_cast<size_t>(n) + 1, Char(0x55));
    // The second call repeats the work with a real buffer and must report the same length.
    EXPECT_EQ(f(buf.data(), buf.size()), n);
    EXPECT_EQ(buf[static_cast<size_t>(n)], Char(0));
    // Built from the length, not from the terminator, so a zero inside the result would not hide
    // what follows it.
    return std::string(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
}

// A view without a copy: the pointer is good only while s lives. For a temporary that is the end
// of the full expression, long enough for a call it is passed to.
const unsigned char* Code(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The four outputs for one text. The plain and the reentrant functions each fill one, and ==
// compares them all.
struct Results {
    std::string code, text, display, lines;
    bool operator==(const Results& o) const {
        return code == o.code && text == o.text && display == o.display && lines == o.lines;
    }
};

// Translates the text forward once and feeds that code to backward, display and wrap. The grade
// and cell count are whatever the caller has set on b.
Results RunAll(braille_t* b, const std::string& text) {
    Results r;
    r.code = Whole<unsigned char>([&](unsigned char* out, size_t size) {
        return braille_forward(b, text.data(), text.size(), out, size);
    });
    r.text = Whole<char>([&](char* out, size_t size) {
        return braille_backward(b, Code(r.code), r.code.size(), out, size);
    });
    r.display = Whole<char>([&](char* out, size_t size) {
        return braille_display(b, Code(r.code), r.code.size(), out, size);
    });
    r.lines = Whole<char>([&](char* out, size_t size) {
        return braille_wrap(b, Code(r.code), r.code.size(), out, size);
    });
    return r;
}

// The same through the plain functions on the global front end.
Results RunLegacy(const std::string& text, int cells) {
    Results r;
    const std::wstring wide = WideOfUtf8(text);
    // Sixteen bytes per character, the factor by which Braille_TransForward counts its result, and
    // one for a terminator. The zero fill lets the code be read as a C string.
    std::vector<unsigned char> code(16 * wide.size() + 1, 0);
    Braille_TransForward(wide.c_str(), code.data(), static_cast<int>(code.size()));
    r.code = reinterpret_cast<const char*>(code.data());
    // Without codes the other three results stay empty, which is also what the reentrant functions
    // give for empty code.
    if (r.code.empty()) return r;

    std::vector<char> ksc(10 * r.code.size() + 1, 0);
    // The last byte is withheld from the function, so the buffer stays zero-terminated for strlen
    // below.
    Braille_TransBackward(Code(r.code), ksc.data(), static_cast<int>(ksc.size()) - 1);
    unsigned char* utf8 = nullptr;
    int len = 0;
    // The plain function gives KS C text while braille_backward gives UTF-8, so it is converted
    // before the two can be compared.
    if (encode_UTF8(reinterpret_cast<const unsigned char*>(ksc.data()),
                    static_cast<int>(std::strlen(ksc.data())), &utf8, &len) == 0)
        r.text.assign(reinterpret_cast<char*>(utf8), static_cast<size_t>(len));
    // Also correct after a failed conversion that left the pointer null, since free accepts null.
    std::free(utf8);

    // The global front end remembers an open mathematics passage or undefined-cell block from the
    // call before. Handles start each call without one, so both flags are cleared here and again
    // before the wrap; otherwise the results could differ by what was translated earlier.
    m_pTransMain.m_bMath = m_pTransMain.m_bUndefined = false;
    std::vector<unsigned char> display(64 * r.code.size() + 64, 0);
    const int n = Braille_TransForwardReadDisplay(Code(r.code), display.data(),
                                                  static_cast<int>(display.size()) - 1);
    r.display.assign(reinterpret_cast<char*>(display.data()), static_cast<size_t>(n));

    m_pTransMain.m_bMath = m_pTransMain.m_bUndefined = false;
    // The cell count is global too, and must be set before the wrap that uses it.
    Braille_SetCellCount(cells);
    // Word wrap may zero a final line break in its input, so it works on a copy, and r.code stays
    // as it was for the comparison.
    std::vector<unsigned char> input(r.code.begin(), r.code.end());
    input.push_back(0);
    // The buffer still holds the display text. A shorter wrapped result would otherwise be read on
    // into the old bytes, because the line below looks for a zero.
    std::fill(display.begin(), display.end(), 0);
    Braille_TransForwardReadWordwrap(input.data(), display.data(),
                                     static_cast<int>(display.size()) - 1);
    r.lines = reinterpret_cast<char*>(display.data());
    return r;
}

std::vector<std::string> FaqAndWords() {
    std::vector<std::string> texts = FaqParagraphs();
    const WordList& words = Words();
    // Takes entries 0, 7, 14 and so on, a sample spread over the whole word list.
    for (size_t i = 0; i < words.words.size(); i += 7) texts.push_back(words.words[i]);
    return texts;
}

// Opens the global front end that the plain functions need, and gives each test a new handle, so
// options set on h do not reach the next test. Options set on the front end do, and have to be put
// back by the test.
class Reentrant : public ::testing::Test {
protected:
    void SetUp() override { Braille_Open(); }
    Handle h = NewHandle();
};

TEST_F(Reentrant, SameBytesAsThePlainFunctions) {
    const std::vector<std::string> texts = FaqAndWords();
    if (FaqText().empty() || !Words().found) GTEST_SKIP() << "the FAQ or the word list is missing";
    // Four combinations of grade and line width. The grade is set on both sides here; the width is
    // set on the handle here and on the front end inside RunLegacy.
    for (int grade : {1, 0}) {
        for (int cells : {32, 20}) {
            Braille_SetGrade(grade);
            ASSERT_EQ(braille_set_grade(h.get(), grade), 0);
            ASSERT_EQ(braille_set_cells(h.get(), cells), 0);
            size_t differ = 0;
            for (const std::string& text : texts) {
                const Results legacy = RunLegacy(text, cells);
                const Results ours = RunAll(h.get(), text);
                if (ours == legacy) continue;
                // Prints the first three differing texts of each combination, with 1 for a result
                // that agrees and 0 for one that differs. The rest are only counted.
                if (++differ <= 3) {
                    ADD_FAILURE() << "grade " << grade << ", " << cells << " cells: " << text
                                  << "\ncode " << (ours.code == legacy.code) << " text "
                                  << (ours.text == legacy.text) << " display "
                                  << (ours.display == legacy.display) << " lines "
                                  << (ours.lines == legacy.lines);
                }
            }
            EXPECT_EQ(differ, 0u) << "of " << texts.size() << " texts";
        }
    }
    // The front end is shared with the tests that follow, so it gets back grade 1 and 32 cells.
    Braille_SetGrade(1);
    Braille_SetCellCount(32);
}

TEST_F(Reentrant, GradeTwoCopiesLetters) {
    ASSERT_EQ(braille_set_grade(h.get(), 2), 0);
    // The same words would be contracted in grade 1, where \"and\" alone becomes '&'.
    EXPECT_EQ(RunAll(h.get(), "and the").code, "and the");
}

// Every function, with buffers of every size around the one the result needs.
TEST_F(Reentrant, BufferSizesAroundTheNeededOne) {
    // Mixes Hangul, English, digits, quotation marks and Hanja, so the cut falls among different
    // kinds of output.
    const std::string text = "점자 braille 123, \"인용\" 漢字.";
    const Results r = RunAll(h.get(), text);
    ASSERT_FALSE(r.code.empty());
    using Call = std::function<int(char*, size_t)>;
    // Gives the functions one signature so that a single loop can test them. The lambdas refer to
    // text and r, which must outlive the vector.
    const std::vector<std::pair<std::string, Call>> calls = {
        {"forward",
         [&](char* o, size_t s) {
             return braille_forward(h.get(), text.data(), text.size(),
                                    reinterpret_cast<unsigned char*>(o), s);
         }},
        {"backward",
         [&](char* o, size_t s) {
             return braille_backward(h.get(), Code(r.code), r.code.size(), o, s);
         }},
        {"display",
         [&](char* o, size_t s) {
             return braille_display(h.get(), Code(r.code), r.code.size(), o, s);
         }},
        {"wrap",
         [&](char* o, size_t s) {
             return braille_wrap(h.get(), Code(r.code), r.code.size(), o, s);
         }},
        {"unicode",
         [&](char* o, size_t s) {
             // Needs no handle and starts from the display text, not from the code.
             return braille_to_unicode(r.display.data(), r.display.size(), o, s);
         }},
    };
    for (const auto& [name, call] : calls) {
        const std::string whole = Whole<char>(call);
        const size_t n = whole.size();
        // For a result of n = 10 these are 0, 1, 9, 10, 11 and 18. Size 10 still loses the last
        // byte to the terminator; 11 is the first that holds everything. The result must not be
        // empty, or n - 1 would wrap around.
        for (size_t size : {size_t{0}, size_t{1}, n - 1, n, n + 1, n + 8}) {
            // Larger than the biggest size passed, so at least eight filler bytes follow the part
            // that may be written.
            std::vector<char> buf(n + 16, '\x55');
            // As with snprintf, the result is the full length even when the output was cut. A
            // caller detects a cut by a result that is not less than size.
            ASSERT_EQ(call(buf.data(), size), static_cast<int>(n)) << name << " size " << size;
            // With n = 10 and size 9 this is 8 bytes, followed by the zero. With size 0 nothing is
            // kept and there is no terminator either.
            const size_t kept = size == 0 ? 0 : std::min(n, size - 1);
            EXPECT_EQ(std::string(buf.data(), kept), whole.substr(0, kept)) << name;
            if (size > 0) {
                EXPECT_EQ(buf[kept], 0) << name << " size " << size;
            }
            for (size_t k = size; k < buf.size(); ++k)
                ASSERT_EQ(buf[k], '\x55')
                    << name << ": byte " << k << " written with size " << size;
        }
    }
}

TEST_F(Reentrant, ErrorsLeaveTheBufferAlone) {
    unsigned char out[8];
    char text[8];
    // Refills both buffers before each case, so a write is blamed on the call that made it.
    const auto fresh = [&] {
        std::memset(out, 0x55, sizeof out);
        std::memset(text, 0x55, sizeof text);
    };
    struct Case {
        const char* what;
        std::function<int()> call;
        int error;
    };
    // A null output is an error only together with a size other than 0; with size 0 it is the
    // normal request for the length. In the same way null text fails here because its length is 3,
    // while null with length 0 is accepted as empty.
    const std::vector<Case> cases = {
        {"no handle", [&] { return braille_forward(nullptr, "a", 1, out, sizeof out); },
         BRAILLE_EINVAL},
        {"null text", [&] { return braille_forward(h.get(), nullptr, 3, out, sizeof out); },
         BRAILLE_EINVAL},
        {"null output", [&] { return braille_forward(h.get(), "a", 1, nullptr, 4); },
         BRAILLE_EINVAL},
        {"stray byte", [&] { return braille_forward(h.get(), "\xFF", 1, out, sizeof out); },
         BRAILLE_ETEXT},
        {"overlong /", [&] { return braille_forward(h.get(), "\xC0\xAF", 2, out, sizeof out); },
         BRAILLE_ETEXT},
        {"surrogate", [&] { return braille_forward(h.get(), "\xED\xA0\x80", 3, out, sizeof out); },
         BRAILLE_ETEXT},
        {"past U+10FFFF",
         [&] { return braille_forward(h.get(), "\xF4\x90\x80\x80", 4, out, sizeof out); },
         BRAILLE_ETEXT},
        {"cut sequence", [&] { return braille_forward(h.get(), "\xEA\xB0", 2, out, sizeof out); },
         BRAILLE_ETEXT},
        {"NUL in text", [&] { return braille_forward(h.get(), "a\0b", 3, out, sizeof out); },
         BRAILLE_ETEXT},
        {"zero in code",
         [&] {
             // The temporary string lives until the call has returned, so the pointer from Code is
             // still good. The length is explicit in order to get past the zero.
             return braille_backward(h.get(), Code(std::string("a\0b", 3)), 3, text, sizeof text);
         },
         BRAILLE_ECODE},
        {"zero in display code",
         [&] {
             // A zero is refused in the last place too: a counted length must not include a
             // terminator.
             return braille_display(h.get(), Code(std::string("a\0", 2)), 2, text, sizeof text);
         },
         BRAILLE_ECODE},
        {"zero in wrapped code",
         [&] { return braille_wrap(h.get(), Code(std::string("\0", 1)), 1, text, sizeof text); },
         BRAILLE_ECODE},
        {"grade 3", [&] { return braille_set_grade(h.get(), 3); }, BRAILLE_EINVAL},
        {"grade -1", [&] { return braille_set_grade(h.get(), -1); }, BRAILLE_EINVAL},
        {"0 cells", [&] { return braille_set_cells(h.get(), 0); }, BRAILLE_EINVAL},
        {"formatter 2", [&] { return braille_set_formatter(h.get(), 2); }, BRAILLE_EINVAL},
        {"unknown flag",
         [&] { return braille_positions(h.get(), "a", 1, 4, nullptr, 0, nullptr, 0); },
         BRAILLE_EINVAL},
        {"null map", [&] { return braille_positions(h.get(), "a", 1, 0, nullptr, 1, nullptr, 0); },
         BRAILLE_EINVAL},
        {"map of bad text",
         [&] { return braille_positions(h.get(), "\xFF", 1, 0, nullptr, 0, nullptr, 0); },
         BRAILLE_ETEXT},
        {"null display", [&] { return braille_to_unicode(nullptr, 2, text, sizeof text); },
         BRAILLE_EINVAL},
    };
    for (const Case& c : cases) {
        fresh();
        EXPECT_EQ(c.call(), c.error) << c.what;
        // Neither a terminator nor part of a result may appear after an error, unlike a cut
        // result, which is always terminated when size is not 0.
        for (unsigned char b : out) ASSERT_EQ(b, 0x55) << c.what;
        for (char b : text) ASSERT_EQ(b, '\x55') << c.what;
    }
    // The options kept their values: grade 1, 32 cells.
    EXPECT_EQ(RunAll(h.get(), "and").code, "&");
}

TEST_F(Reentrant, HugeLengthsAreRefusedBeforeAByteIsRead) {
    // Four bytes on the heap, given with lengths far beyond them: a read past them is a fault
    // under the address sanitizer.
    const std::vector<char> small = {'a', 'b', 'c', 'd'};
    const char* text = small.data();
    const unsigned char* code = reinterpret_cast<const unsigned char*>(small.data());
    std::vector<size_t> huge = {static_cast<size_t>(INT_MAX) + 1, SIZE_MAX - 1};
    if (sizeof(size_t) > 4) huge.push_back(static_cast<size_t>(1) << (sizeof(size_t) * 4 + 1));
    char out[8];
    int map[4];
    for (const size_t len : huge) {
        SCOPED_TRACE(len);
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(
            braille_forward(h.get(), text, len, reinterpret_cast<unsigned char*>(out), sizeof out),
            BRAILLE_ETOOBIG);
        EXPECT_EQ(braille_positions(h.get(), text, len, 0, map, 4, map, 4), BRAILLE_ETOOBIG);
        EXPECT_EQ(braille_positions(h.get(), text, len, BRAILLE_POSITIONS_WRAPPED, map, 4, map, 4),
                  BRAILLE_ETOOBIG);
        EXPECT_EQ(braille_backward(h.get(), code, len, out, sizeof out), BRAILLE_ETOOBIG);
        EXPECT_EQ(braille_display(h.get(), code, len, out, sizeof out), BRAILLE_ETOOBIG);
        EXPECT_EQ(braille_wrap(h.get(), code, len, out, sizeof out), BRAILLE_ETOOBIG);
        EXPECT_EQ(braille_to_unicode(text, len, out, sizeof out), BRAILLE_ETOOBIG);
        for (char c : out) ASSERT_EQ(c, '\x55');
    }
    EXPECT_EQ(RunAll(h.get(), "and").code, "&");
}

TEST_F(Reentrant, EmptyAndTerminatedInputs) {
    char out[4] = {'x', 'x', 'x', 'x'};
    // Null text is allowed when its length is 0. The terminator is still written, which the x
    // filler makes visible.
    EXPECT_EQ(braille_forward(h.get(), nullptr, 0, reinterpret_cast<unsigned char*>(out), 4), 0);
    EXPECT_EQ(out[0], 0);
    // Null also counts as empty when the length is given as zero-terminated.
    EXPECT_EQ(braille_backward(h.get(), nullptr, BRAILLE_NUL_TERMINATED, out, 4), 0);
    EXPECT_EQ(braille_wrap(h.get(), Code(""), 0, out, 4), 0);
    // BRAILLE_NUL_TERMINATED reads up to the zero byte.
    EXPECT_EQ(Whole<unsigned char>([&](unsigned char* o, size_t s) {
                  // Had the text behind the zero been read, a second word would follow the '&'.
                  // With an explicit length the same zero would be an error.
                  return braille_forward(h.get(), "and\0the", BRAILLE_NUL_TERMINATED, o, s);
              }),
              "&");
    // A line break at the end of the code gives no empty line.
    EXPECT_EQ(Whole<char>(
                  [&](char* o, size_t s) { return braille_wrap(h.get(), Code("abc\n"), 4, o, s); }),
              Whole<char>(
                  [&](char* o, size_t s) { return braille_wrap(h.get(), Code("abc"), 3, o, s); }));
    // Codes without a Unicode form read back as U+FFFD, never as nothing.
    const std::string back = Whole<char>([&](char* o, size_t s) {
        // Looks for the replacement character in UTF-8, EF BF BD, so that unknown codes leave a
        // visible mark in the text.
        return braille_backward(h.get(), Code("\xD6\xA2\xFF"), 3, o, s);
    });
    EXPECT_NE(back.find("\xEF\xBF\xBD"), std::string::npos) << back;
}

TEST_F(Reentrant, UnicodeBraille) {
    // Each display character becomes a braille pattern of three UTF-8 bytes, so the result is
    // longer than the input; Whole asks for the size first.
    const auto unicode = [](const std::string& display) {
        return Whole<char>([&](char* o, size_t s) {
            return braille_to_unicode(display.data(), display.size(), o, s);
        });
    };
    EXPECT_EQ(unicode(".s5."), "⠨⠎⠢⠨");
    // Capital and small letters give the same pattern, and a blank gives the empty pattern U+2800,
    // not a space.
    EXPECT_EQ(unicode("ABC abc"), "⠁⠃⠉⠀⠁⠃⠉");
    // The first six characters and the five after them lie 32 apart in ASCII and share their
    // patterns: @ gives the same as `, and [ the same as {.
    EXPECT_EQ(unicode("@[\\]^_`{|}~"), "⠈⠪⠳⠻⠘⠸⠈⠪⠳⠻⠘");
    // Line breaks pass through unchanged, so wrapped text keeps its lines.
    EXPECT_EQ(unicode("a\r\nb\x7F"), "⠁\r\n⠃⣀");  // the separator: dots 7 and 8
    // A byte beyond ASCII is no display character and becomes U+FFFD instead of failing the call.
    EXPECT_EQ(unicode("a\x80"), "⠁\xEF\xBF\xBD");
    const Results r = RunAll(h.get(), "점자");
    EXPECT_EQ(unicode(r.display), "⠨⠎⠢⠨");
}

TEST_F(Reentrant, DisplayStateDoesNotCarryOver) {
    // A mathematics passage or undefined-cell block left open by one call (the plain functions
    // keep it open) does not reach the next: English by Hangul keeps its start and end signs.
    const auto display = [&](const std::string& code) {
        return Whole<char>([&](char* o, size_t s) {
            return braille_display(h.get(), Code(code), code.size(), o, s);
        });
    };
    for (const char* open : {"\xD7\x82", "\xD8\x84"}) {
        // Run only for the state it might leave behind in the handle; the text it gives is
        // ignored.
        display(open);
        // 0 and 4 enclose the English letter and $ is 가. If the block were still open, these signs
        // would be the part to change.
        EXPECT_EQ(display("a\xA4"), "0a4$") << open;
        EXPECT_EQ(Whole<char>([&](char* o, size_t s) {
                      return braille_wrap(h.get(), Code("a\xA4"), 2, o, s);
                  }),
                  "0a4$\r\n")
            << open;
    }
}

// --- Position maps -------------------------------------------------------------------------

struct Maps {
    // The length of the braille in cells, or a negative error code. In that case both maps stay
    // empty.
    int cells = 0;
    // Indexed the opposite way round: cellOfChar has one entry per code point and gives a cell,
    // charOfCell has one per cell and gives a code point, or -1 for a line break that wrapping
    // added.
    std::vector<int> cellOfChar, charOfCell;
};

Maps Positions(braille_t* b, const std::string& text, int flags) {
    Maps m;
    // With null maps of size 0 the call reports just the number of cells, which sizes charOfCell.
    m.cells = braille_positions(b, text.data(), text.size(), flags, nullptr, 0, nullptr, 0);
    if (m.cells < 0) return m;
    size_t chars = 0;
    // Counts code points by skipping UTF-8 continuation bytes, those of the form 10xxxxxx. 가 is EA
    // B0 80 and counts once.
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    // -7 is neither an index nor the -1 used for added line breaks, so an entry that was not
    // filled stands out.
    m.cellOfChar.assign(chars, -7);
    m.charOfCell.assign(static_cast<size_t>(m.cells), -7);
    EXPECT_EQ(braille_positions(b, text.data(), text.size(), flags, m.cellOfChar.data(), chars,
                                m.charOfCell.data(), m.charOfCell.size()),
              m.cells);
    return m;
}

TEST_F(Reentrant, PositionsOfSmallTexts) {
    struct Case {
        const char* text;
        int grade;
        std::vector<int> cellOfChar;
        std::vector<int> charOfCell;
    };
    // Display text in the comments.
    const std::vector<Case> cases = {
        {"점자", 1, {0, 3}, {0, 0, 0, 1}},                // .s5.
        {"가 and", 1, {0, 1, 2, 2, 2}, {0, 1, 2, 2, 2}},  // $ 0&4: a contraction
        {"123", 1, {0, 2, 3}, {0, 0, 1, 2}},              // #abc: the sign goes with 1
        {"hi", 0, {0, 1}, {0, 1}},                        // hi
        {"a😀b", 1, {0, 1, 2}, {0, 1, 2, 2}},              // a ;b: the emoji as one blank
        {"aﬃb", 0, {0, 1, 4}, {0, 1, 1, 1, 2}},           // affib: ﬃ as ffi, its three cells
        {"a㌘b", 0, {0, 1, 10}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},  // ㌘ as three kana
        {"\xEF\xBB\xBF가나", 1, {0, 0, 1}, {1, 2}},  // $c: the byte-order mark dropped
        // 한글 in conjoining jamo, composed: j3@!
        {"\u1112\u1161\u11AB\u1100\u1173\u11AF", 1, {0, 0, 0, 2, 2, 2}, {0, 0, 3, 3}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(braille_set_grade(h.get(), c.grade), 0);
        const Maps m = Positions(h.get(), c.text, 0);
        const Results r = RunAll(h.get(), c.text);
        EXPECT_EQ(m.cells, static_cast<int>(r.display.size())) << c.text << ": " << r.display;
        EXPECT_EQ(m.cellOfChar, c.cellOfChar) << c.text << ": " << r.display;
        EXPECT_EQ(m.charOfCell, c.charOfCell) << c.text << ": " << r.display;
    }
}

// Non-decreasing, covering, and each leads back: the cell of a character that has cells belongs
// to it or to a character before it (a contraction), the character of a cell starts at or
// before the cell.
void CheckMaps(const Maps& m, const std::string& text, const std::string& display, bool wrapped,
               size_t& faults) {
    const int n = static_cast<int>(m.cellOfChar.size());
    // faults belongs to the caller and runs on over many texts, so five messages are printed for
    // the whole run, not for each text.
    const auto fail = [&](const std::string& what) {
        if (++faults <= 5) ADD_FAILURE() << what << " in: " << text;
    };
    // Marks the characters that some cell names as its source. Those without cells are exempt from
    // the check that their cell leads back to them.
    std::vector<bool> owns(static_cast<size_t>(n), false);
    for (int ch : m.charOfCell) {
        // Line breaks carry -1 and must not be used as an index.
        if (ch >= 0 && ch < n) owns[static_cast<size_t>(ch)] = true;
    }
    int prev = 0;
    for (int i = 0; i < n; ++i) {
        const int c = m.cellOfChar[static_cast<size_t>(i)];
        // A value equal to m.cells is valid: it belongs to a character at the end that has no
        // cells and no braille after it.
        if (c < prev || c > m.cells) return fail("cell of char " + std::to_string(i));
        prev = c;
        // A character that gives no cells has the cell of the braille after it.
        if (c < m.cells && m.charOfCell[static_cast<size_t>(c)] > i && owns[static_cast<size_t>(i)])
            return fail("the cell of char " + std::to_string(i) + " belongs to a later char");
    }
    prev = 0;
    for (int j = 0; j < m.cells; ++j) {
        const int ch = m.charOfCell[static_cast<size_t>(j)];
        // Only in wrapped text may a cell lack a character, and only if it is a CR or LF. prev is
        // left alone, so the order is still checked across the line break.
        if (wrapped &&
            (display[static_cast<size_t>(j)] == '\r' || display[static_cast<size_t>(j)] == '\n') &&
            ch == -1)
            continue;
        // Any other cell needs a valid character, so this also refuses -1 in text that is not
        // wrapped.
        if (ch < prev || ch >= n) return fail("char of cell " + std::to_string(j));
        prev = ch;
        // Follows the cell to its character and back. The character may start in an earlier cell,
        // as with the second cell of a syllable, but never in a later one.
        if (m.cellOfChar[static_cast<size_t>(ch)] > j)
            return fail("the char of cell " + std::to_string(j) + " starts after it");
    }
}

TEST_F(Reentrant, PositionMapsOnTheFaq) {
    if (FaqText().empty()) GTEST_SKIP() << "the FAQ is missing";
    size_t faults = 0, checked = 0;
    for (int grade : {1, 0}) {
        ASSERT_EQ(braille_set_grade(h.get(), grade), 0);
        for (const std::string& text : FaqParagraphs()) {
            const Results r = RunAll(h.get(), text);
            const Maps flat = Positions(h.get(), text, 0);
            ASSERT_EQ(flat.cells, static_cast<int>(r.display.size())) << text;
            CheckMaps(flat, text, r.display, false, faults);
            // With this flag the cells are those of the wrapped lines, added line breaks included,
            // so the count is compared with r.lines instead of r.display.
            const Maps wrapped = Positions(h.get(), text, BRAILLE_POSITIONS_WRAPPED);
            ASSERT_EQ(wrapped.cells, static_cast<int>(r.lines.size())) << text;
            CheckMaps(wrapped, text, r.lines, true, faults);
            ++checked;
        }
    }
    EXPECT_EQ(faults, 0u) << "of " << checked << " paragraphs";
}

TEST_F(Reentrant, PositionMapsFillOnlyTheirCounts) {
    const std::string text = "점자 braille";
    const Maps whole = Positions(h.get(), text, 0);
    // Each vector is longer than the count of 2 passed for it, and the entries behind that must
    // keep their -7.
    std::vector<int> chars(4, -7), cells(3, -7);
    // The result is the full number of cells even though the maps were cut, so it can be used to
    // size them.
    ASSERT_EQ(
        braille_positions(h.get(), text.data(), text.size(), 0, chars.data(), 2, cells.data(), 2),
        whole.cells);
    EXPECT_EQ(std::vector<int>(chars.begin(), chars.begin() + 2),
              std::vector<int>(whole.cellOfChar.begin(), whole.cellOfChar.begin() + 2));
    EXPECT_EQ(chars[2], -7);
    EXPECT_EQ(cells[2], -7);
}

// --- Threads ---------------------------------------------------------------------------------

std::vector<std::string> ThreadTexts() {
    std::vector<std::string> texts = FaqParagraphs();
    // Keeps the thread tests running when the FAQ is missing, with a few texts in different
    // scripts.
    if (texts.empty()) texts = {"점자 braille 123", "\"인용\" 漢字 and the", "가나다 hello."};
    return texts;
}

TEST(ReentrantThreads, EightHandlesOnEightThreadsMatchOne) {
    const std::vector<std::string> texts = ThreadTexts();
    Handle one = NewHandle();
    std::vector<Results> reference;
    // Done on one thread before the others start. From then on the reference is only read, so it
    // needs no lock.
    for (const std::string& t : texts) reference.push_back(RunAll(one.get(), t));

    constexpr int kThreads = 8;
    // One counter per thread in a vector that is not resized, so the threads write to separate
    // elements and need no atomics.
    std::vector<size_t> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
        // k is copied because the loop goes on changing it. The rest is taken by reference, which
        // holds because all threads are joined before these locals go away.
        threads.emplace_back([&, k] {
            // A handle of its own for each thread: the test shows that handles share no state that
            // matters, not that one handle can translate on two threads.
            Handle h = NewHandle();
            // Each thread goes through every text, starting at a different place.
            for (size_t i = 0; i < texts.size(); ++i) {
                // With 80 texts, thread 3 starts at 0 + 3 * 80 / 8 = 30 and wraps around after 79,
                // so at any moment the threads tend to work on different texts.
                const size_t at =
                    (i + static_cast<size_t>(k) * texts.size() / kThreads) % texts.size();
                if (!(RunAll(h.get(), texts[at]) == reference[at])) ++wrong[static_cast<size_t>(k)];
            }
        });
    }
    // The counters may be read only after the joins, which make the threads' writes visible here.
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < kThreads; ++k)
        EXPECT_EQ(wrong[static_cast<size_t>(k)], 0u) << "thread " << k;
}

// Forward, backward and display through the plain functions, without touching the front end.
Results RunPlain(const std::string& text) {
    // Differs from RunLegacy in that it neither clears the front end's flags nor sets the cell
    // count, as either would interfere with other threads. lines stays empty, and text is left in
    // KS C bytes; both are fine because results are compared only with others from this function.
    Results r;
    const std::wstring wide = WideOfUtf8(text);
    std::vector<unsigned char> code(16 * wide.size() + 1, 0);
    Braille_TransForward(wide.c_str(), code.data(), static_cast<int>(code.size()));
    r.code = reinterpret_cast<const char*>(code.data());
    std::vector<char> ksc(10 * r.code.size() + 1, 0);
    Braille_TransBackward(Code(r.code), ksc.data(), static_cast<int>(ksc.size()) - 1);
    r.text = ksc.data();
    std::vector<unsigned char> display(64 * r.code.size() + 64, 0);
    const int n = Braille_TransForwardReadDisplay(Code(r.code), display.data(),
                                                  static_cast<int>(display.size()) - 1);
    r.display.assign(reinterpret_cast<char*>(display.data()), static_cast<size_t>(n));
    return r;
}

TEST(ReentrantThreads, PlainFunctionsFromFourThreads) {
    Braille_Open();
    // Set before the threads start and not changed while they run, as the grade is shared by all
    // plain calls.
    Braille_SetGrade(1);
    const std::vector<std::string> texts = ThreadTexts();
    std::vector<Results> reference;
    for (const std::string& t : texts) reference.push_back(RunPlain(t));

    constexpr int kThreads = 4;
    std::vector<size_t> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            for (size_t i = 0; i < texts.size(); ++i) {
                const size_t at =
                    (i + static_cast<size_t>(k) * texts.size() / kThreads) % texts.size();
                // Other threads' calls may fall between the three calls in RunPlain. The results
                // must match all the same, as each call works on buffers of its own thread.
                if (!(RunPlain(texts[at]) == reference[at])) ++wrong[static_cast<size_t>(k)];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < kThreads; ++k)
        EXPECT_EQ(wrong[static_cast<size_t>(k)], 0u) << "thread " << k;
}

// A long text: stopping has time to arrive.
std::string LongText() {
    std::string text;
    // 2u << 20 is 2,097,152 bytes. The last sentence is added whole, so the text ends a little
    // above that.
    while (text.size() < (2u << 20))
        text += "점자는 \"손끝으로\" 읽는 글자입니다. Braille has 63 cells; 1/2 칸. ";
    return text;
}

TEST(ReentrantThreads, StopAHandleFromAnotherThread) {
    const std::string text = LongText();
    Handle h = NewHandle();
    // Starts at a value that is not the expected error code, so a worker that stored nothing would
    // fail the check.
    std::atomic<int> result{1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Even a request for the length alone goes through the translation, so it can be stopped
        // without an output buffer.
        result = braille_forward(h.get(), text.data(), text.size(), nullptr, 0);
        done = true;
    });
    // Stops again and again because the first may come before the worker has begun to translate.
    // The last may come after the call has returned but before done is set; the translation at the
    // end shows that such a late stop does not spoil the next call.
    while (!done) {
        braille_stop(h.get());
        std::this_thread::yield();
    }
    worker.join();
    // Read after the join, when the worker can no longer change it.
    EXPECT_EQ(result, BRAILLE_ESTOPPED);
    // The handle translates to the end again.
    EXPECT_EQ(RunAll(h.get(), "and").code, "&");
}

TEST(ReentrantThreads, StopReachesAPlainCallThatHoldsTheLock) {
    Braille_Open();
    const std::string text = LongText();
    const std::wstring wide = WideOfUtf8(text);
    // Sized for the complete translation, so the buffer is not what ends it early. The zero fill
    // gives strlen below an end wherever the translation stopped.
    std::vector<unsigned char> code(16 * wide.size() + 1, 0);
    // -1 means that the call is still running; the loop below ends once a result of 0 or more is
    // stored.
    std::atomic<int> result{-1};
    std::thread worker([&] {
        result = Braille_TransForward(wide.c_str(), code.data(), static_cast<int>(code.size()));
    });
    // StopTranslate takes no lock, so it gets through while the worker holds it.
    while (result < 0) {
        // Goes directly to the translator inside the global front end, the one that the plain
        // functions use. Repeated for the same reason as with the handle: a stop before the start
        // may have no effect.
        m_pTransMain.m_cTranslate.StopTranslate();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_LT(std::strlen(reinterpret_cast<char*>(code.data())), text.size())
        << "the translation stopped early";
}

}  // namespace

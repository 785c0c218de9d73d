// Allocations of the plain C interface on the host's hot path: once a call has sized the
// library's scratch buffers, the same call again allocates nothing, and a large call leaves no
// large buffer behind. The global operator new and delete of this program count them.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "TestFaq.h"
#include "brailleWrapper.h"

namespace {

bool g_counting = false;
long g_allocations = 0;
long long g_liveBytes = 0;

}  // namespace

// The replacements take their memory from malloc and give it back to free; g++ would warn of the
// free in a delete once the two are inlined into one caller.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    g_liveBytes += static_cast<long long>(malloc_usable_size(p));
    if (g_counting) ++g_allocations;
    return p;
}

void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    g_liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

// Texts of every kind the translators handle, Hanja left out: reading a Hanja translates its
// reading into buffers of its own, which the host asks for seldom.
const wchar_t* const kTexts[] = {
    L"안녕하세요",
    L"그래서 그러나 그러면 그리고 그리하여 것이 억 언 얼 연 열 영",
    L"The children went to the market with their mother and father.",
    L"McDonald's WHO e-mail http://www.debian.org/ 12abc b.",
    L"3년 2,000원 3.14 10:30 1/2 -5 +7 100%",
    L"「인용」 “따옴표” ‘작은따옴표’ (괄호) [대괄호] {중괄호} <꺾쇠> ... ~ !?",
    L"① ㈜ ㎏ ＡＢＣ ａｂ ± × ÷ ≠ ≤ ≥ ∞ ※ ☆ ○ → ← ↑ ↓ √ ∫ ∈ ⊂ ∪ ∩ ™ € ®",
    L"ㄱ ㄴ ㅏ ㅑ 깎 값 뷁 힣 가ㄱ",
    L"데비안 GNU/리눅스 FAQ 1.2.3 (2024년 판) \"quoted\" text, with punctuation!",
};

struct Calls {
    long forward = 0, backward = 0, display = 0, wrap = 0;
};

// Allocations of each operation on text when it runs a second time.
Calls SecondCallAllocations(const std::wstring& text) {
    std::wstring input = text;
    std::vector<unsigned char> code(16 * input.size() + 1);
    const auto forward = [&] {
        Braille_TransForward(input.data(), code.data(), static_cast<int>(code.size()));
    };
    forward();
    const size_t codeLen = std::strlen(reinterpret_cast<const char*>(code.data()));
    std::vector<char> back(10 * codeLen + 1);
    std::vector<unsigned char> display(10 * codeLen + 1), wrapped(12 * codeLen + 3);
    std::vector<unsigned char> copy;
    const auto backward = [&] {
        Braille_TransBackward(code.data(), back.data(), static_cast<int>(back.size()));
    };
    const auto read = [&] {
        Braille_TransForwardReadDisplay(code.data(), display.data(),
                                        static_cast<int>(display.size()));
    };
    // Word wrap may cut line breaks off the end of its input: it gets a copy, made beforehand.
    const auto wrap = [&] {
        Braille_TransForwardReadWordwrap(copy.data(), wrapped.data(),
                                         static_cast<int>(wrapped.size()));
    };
    const auto count = [&](const auto& call) {
        call();
        g_allocations = 0;
        g_counting = true;
        call();
        g_counting = false;
        return g_allocations;
    };
    Calls calls;
    calls.forward = count(forward);
    calls.backward = count(backward);
    calls.display = count(read);
    copy.assign(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(codeLen) + 1);
    wrap();
    copy.assign(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(codeLen) + 1);
    g_allocations = 0;
    g_counting = true;
    wrap();
    g_counting = false;
    calls.wrap = g_allocations;
    return calls;
}

class Allocations : public ::testing::Test {
protected:
    void SetUp() override {
        Braille_Open();
        Braille_SetCellCount(32);
    }
    void TearDown() override {
        Braille_SetGrade(1);
        Braille_Close();
    }
};

TEST_F(Allocations, WarmCallsAllocateNothing) {
    for (int grade : {0, 1}) {
        Braille_SetGrade(grade);
        for (const wchar_t* text : kTexts) {
            const Calls c = SecondCallAllocations(text);
            EXPECT_EQ(c.forward, 0) << "grade " << grade << ": " << testing::PrintToString(text);
            EXPECT_EQ(c.backward, 0) << "grade " << grade << ": " << testing::PrintToString(text);
            EXPECT_EQ(c.display, 0) << "grade " << grade << ": " << testing::PrintToString(text);
            EXPECT_EQ(c.wrap, 0) << "grade " << grade << ": " << testing::PrintToString(text);
        }
    }
}

// The paragraphs of a real text, each as the host would pass it (Hanja-free ones only). The
// scratch kept between calls holds 64 KB per buffer: a text whose translation buffers are larger
// allocates them afresh, one allocation per buffer, and nothing more however long it is.
TEST_F(Allocations, WarmCallsOnRealTextAllocateNothing) {
    if (FaqParagraphs().empty()) GTEST_SKIP() << "needs " << kFaqGzPath;
    Braille_SetGrade(1);
    size_t checked = 0, large = 0;
    for (const std::string& paragraph : FaqParagraphs()) {
        const std::wstring text = WideOfUtf8(paragraph);
        bool hanja = false;
        for (wchar_t c : text) hanja = hanja || (c >= 0x4E00 && c <= 0x9FFF);
        if (hanja) continue;
        const Calls c = SecondCallAllocations(text);
        const long total = c.forward + c.backward + c.display + c.wrap;
        const bool fits = 16 * text.size() <= 64 * 1024;
        ASSERT_LE(total, fits ? 0 : 8) << c.forward << " " << c.backward << " " << c.display << " "
                                       << c.wrap << ": " << paragraph.substr(0, 80);
        ++checked;
        large += fits ? 0 : 1;
    }
    EXPECT_GT(checked, 100u);
    EXPECT_GT(large, 0u);
}

// After a call on a megabyte of text the library keeps no more than its small scratch.
TEST_F(Allocations, LargeCallsLeaveNoLargeBuffers) {
    Braille_SetGrade(1);
    std::wstring small = L"가나다 abc";
    std::vector<unsigned char> code(16 * small.size() + 1);
    Braille_TransForward(small.data(), code.data(), static_cast<int>(code.size()));
    std::vector<unsigned char> out(1024);
    Braille_TransForwardReadWordwrap(code.data(), out.data(), static_cast<int>(out.size()));
    const long long before = g_liveBytes;

    std::wstring large;
    while (large.size() < 1000000)
        large += L"데비안 GNU/리눅스는 자유 운영체제입니다. Debian is free. ";
    std::vector<unsigned char> bigCode(16 * large.size() + 1);
    Braille_TransForward(large.data(), bigCode.data(), static_cast<int>(bigCode.size()));
    const size_t codeLen = std::strlen(reinterpret_cast<const char*>(bigCode.data()));
    std::vector<char> back(10 * codeLen + 1);
    Braille_TransBackward(bigCode.data(), back.data(), static_cast<int>(back.size()));
    std::vector<unsigned char> display(10 * codeLen + 1);
    Braille_TransForwardReadDisplay(bigCode.data(), display.data(),
                                    static_cast<int>(display.size()));
    std::vector<unsigned char> wrapped(12 * codeLen + 3);
    Braille_TransForwardReadWordwrap(bigCode.data(), wrapped.data(),
                                     static_cast<int>(wrapped.size()));
    const long long buffers =
        static_cast<long long>(bigCode.capacity() + back.capacity() + display.capacity() +
                               wrapped.capacity() + large.capacity() * sizeof(wchar_t));
    EXPECT_LT(g_liveBytes - before - buffers, 1024 * 1024)
        << "live bytes grew by " << g_liveBytes - before - buffers;
}

// Closing frees the scratch that the calls since opening kept, with the tables.
TEST(AllocationsClose, CloseFreesTheScratch) {
    Braille_Open();
    Braille_SetCellCount(32);
    const long long open = g_liveBytes;
    {
        std::wstring text;
        while (text.size() < 2000) text += L"“데비안” GNU/리눅스는 (자유) 운영체제입니다. ";
        const Calls c = SecondCallAllocations(text);
        EXPECT_EQ(c.forward + c.backward + c.display + c.wrap, 0);
    }
    const long long kept = g_liveBytes - open;
    // Its text, code and display buffers alone take more than 10 KB.
    EXPECT_GT(kept, 10000) << "the scratch of a 2,000-character text stays for the next call";
    Braille_Close();
    EXPECT_LT(g_liveBytes - open, 4096) << "the scratch is freed";
}

}  // namespace

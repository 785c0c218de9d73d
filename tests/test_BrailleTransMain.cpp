// The front end on instances of its own: defaults, open and close, options, the buffer counts
// of both directions and where the text given to forward translation ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrailleTransMain.h"
#include "TestBytes.h"
#include "TestTranslate.h"

namespace {

// Reads the option the forward translator holds, not the grade the front end stores. The two can
// differ, so the tests check both.
int ForwardOption(CBrailleTransMain& tm) {
    return tm.m_cTranslate.m_pTransmain->m_info.grade;
}
int BackwardOption(CBrailleTransMain& tm) {
    return tm.m_cRevTrans.m_pRevTransMain->info.grade;
}

// Translation pads its output with zeros, so the fill has to be a non-zero value to tell an
// untouched byte from a written one.
constexpr BYTE kFill = 0x55;

// Forward translation into a buffer of size bytes prefilled with kFill.
std::vector<BYTE> Forward(CBrailleTransMain& tm, const std::wstring& text, int size, int* result) {
    // Eight spare bytes lie behind the size passed on, so an overrun shows up as a lost fill: size
    // 10 gives 18 bytes. A negative size counts as 0 here but still reaches TransForward
    // unchanged.
    std::vector<BYTE> out(static_cast<size_t>(size > 0 ? size : 0) + 8, kFill);
    *result = tm.TransForward(text, out.data(), size);
    return out;
}

TEST(BrailleTransMain, Defaults) {
    CBrailleTransMain tm;
    EXPECT_EQ(tm.m_ptNull, CPoint(-1, -1));
    EXPECT_EQ(tm.m_ptCursorPos, CPoint(0, 0));
    EXPECT_EQ(tm.GetDisplayGradeofBrl(), 1u);
    EXPECT_EQ(tm.m_cTransBuho.GetDisplayGradeofBrl(), 1u);
    EXPECT_EQ(tm.m_nCellCount, 32u);
    EXPECT_EQ(tm.GetFileType(), 601u);
    EXPECT_FALSE(tm.m_bShowCmd || tm.m_bCursor || tm.m_bMath || tm.m_bUndefined || tm.m_bAsciiOnly);
    EXPECT_EQ(tm.g_EngIdxPt, nullptr);
    EXPECT_EQ(tm.g_RevEngIdxPt, nullptr);
    EXPECT_EQ(tm.g_RevPunIdxPt, nullptr);
    EXPECT_FALSE(tm.IsOpen());
}

TEST(BrailleTransMain, OpenBuildsAndHandsOverTheIndexesOnce) {
    CBrailleTransMain tm;
    // Both flags are false by default, so they are set first; otherwise the check that opening
    // clears them would prove nothing.
    tm.m_bMath = tm.m_bUndefined = true;
    tm.OpenTranslator();
    ASSERT_NE(tm.g_EngIdxPt, nullptr);
    ASSERT_NE(tm.g_RevEngIdxPt, nullptr);
    ASSERT_NE(tm.g_RevPunIdxPt, nullptr);
    EXPECT_FALSE(tm.m_bMath || tm.m_bUndefined);
    // The same addresses are held in several places at once, in the front end and in its
    // translators. Whoever frees an index must therefore clear each of these pointers too.
    EXPECT_EQ(tm.m_EngIdxPt, tm.g_EngIdxPt);
    EXPECT_EQ(tm.m_RevEngIdxPt, tm.g_RevEngIdxPt);
    EXPECT_EQ(tm.m_RevPunIdxPt, tm.g_RevPunIdxPt);
    EXPECT_EQ(tm.m_cTranslate.m_pTransmain->NewTransEng.engtabindex, tm.g_EngIdxPt);
    EXPECT_EQ(tm.m_cRevTrans.m_pRevTransMain->m_cRevTransEng.GetRevEngInit(), tm.g_RevEngIdxPt);
    EXPECT_EQ(tm.m_cRevTrans.m_pRevTransMain->m_cRevTransPun.GetRevPunInit(), tm.g_RevPunIdxPt);

    // Open, open: the same indexes, nothing built again (a second build would leak).
    int** eng = tm.g_EngIdxPt;
    // Only the address matters here, hence void*. An index built while the first is still
    // allocated would have another address.
    void* revEng = tm.g_RevEngIdxPt;
    void* pun = tm.g_RevPunIdxPt;
    tm.OpenTranslator();
    EXPECT_EQ(tm.g_EngIdxPt, eng);
    EXPECT_EQ(tm.g_RevEngIdxPt, revEng);
    EXPECT_EQ(tm.g_RevPunIdxPt, pun);

    // Open, close, open: freed, then built again.
    tm.CloseTranslator();
    EXPECT_EQ(tm.g_EngIdxPt, nullptr);
    EXPECT_EQ(tm.g_RevEngIdxPt, nullptr);
    EXPECT_EQ(tm.g_RevPunIdxPt, nullptr);
    // The translators must lose their pointers along with the front end, or a later call would
    // read freed memory.
    EXPECT_EQ(tm.m_cTranslate.m_pTransmain->NewTransEng.engtabindex, nullptr);
    EXPECT_EQ(tm.m_cRevTrans.m_pRevTransMain->m_cRevTransEng.GetRevEngInit(), nullptr);
    EXPECT_EQ(tm.m_cRevTrans.m_pRevTransMain->m_cRevTransPun.GetRevPunInit(), nullptr);
    tm.OpenTranslator();
    // The new addresses are not compared with the old ones, because the allocator may hand out the
    // same memory again.
    EXPECT_NE(tm.g_EngIdxPt, nullptr);
    EXPECT_NE(tm.g_RevEngIdxPt, nullptr);
    EXPECT_NE(tm.g_RevPunIdxPt, nullptr);
    tm.CloseTranslator();
}

TEST(BrailleTransMain, DestructionFreesTheIndexesOfAnOpenFrontEnd) {
    // Under the leak checker this fails if the open indexes are lost.
    CBrailleTransMain tm;
    // There is deliberately no CloseTranslator call: the destructor has to free what opening
    // built.
    tm.OpenTranslator();
}

TEST(BrailleTransMain, DisplayGradeAndTranslatorOptions) {
    struct Case {
        UINT grade;
        int option;
    };
    // Grades 1 and 2 reach the translators as they are and the other values tried become option 0.
    // Grade 7, for example, is stored as 7 while both translators get 0.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{7, 0}}) {
        CBrailleTransMain tm;
        tm.SetDisplayGradeofBrl(c.grade);
        EXPECT_EQ(tm.GetDisplayGradeofBrl(), c.grade);
        EXPECT_EQ(tm.m_cTransBuho.GetDisplayGradeofBrl(), c.grade);
        EXPECT_EQ(ForwardOption(tm), c.option) << c.grade;
        EXPECT_EQ(BackwardOption(tm), c.option) << c.grade;
        // Opening resets the translators to option 1 and keeps the stored grade.
        tm.OpenTranslator();
        EXPECT_EQ(tm.GetDisplayGradeofBrl(), c.grade);
        EXPECT_EQ(tm.m_cTransBuho.GetDisplayGradeofBrl(), c.grade);
        // After SetDisplayGradeofBrl(2) and an open, the stored grade is 2 but the option is 1. A
        // grade meant for the translators has to be set after opening.
        EXPECT_EQ(ForwardOption(tm), 1);
        EXPECT_EQ(BackwardOption(tm), 1);
        tm.CloseTranslator();
    }
}

TEST(BrailleTransMain, OtherOptions) {
    CBrailleTransMain tm;
    tm.SetFormatter(true);
    EXPECT_EQ(tm.m_cTranslate.m_pTransmain->m_nFormatter, 1u);
    tm.SetFormatter(false);
    EXPECT_EQ(tm.m_cTranslate.m_pTransmain->m_nFormatter, 0u);
    tm.SetCellCount(40);
    EXPECT_EQ(tm.m_nCellCount, 40u);
    tm.SetFileType(605);
    EXPECT_EQ(tm.GetFileType(), 605u);
    // Options survive a close and a reopen.
    tm.OpenTranslator();
    tm.CloseTranslator();
    tm.OpenTranslator();
    EXPECT_EQ(tm.m_nCellCount, 40u);
    EXPECT_EQ(tm.GetFileType(), 605u);
    tm.CloseTranslator();
}

TEST(BrailleTransMain, GetIndex) {
    CBrailleTransMain tm;
    EXPECT_EQ(tm.getindex('a'), 1);
    EXPECT_EQ(tm.getindex('z'), 26);
    EXPECT_EQ(tm.getindex('\''), 27);
    // The backquote and the brace are the ASCII neighbours of 'a' and 'z', so they catch a range
    // check that is off by one. The last two values are negative where char is signed and must not
    // turn into a negative index.
    for (const char c : {'A', 'Z', '0', ' ', '\0', '`', '{', '\x80', '\xFF'}) {
        EXPECT_EQ(tm.getindex(c), 0) << static_cast<int>(c);
    }
}

TEST(BrailleTransMain, ForwardCountIsSixteenPerCharacterUpToTheOutputSize) {
    CBrailleTransMain tm;
    tm.OpenTranslator();
    // The expected count is the smaller of 16 times the text length and the size, and 0 for a size
    // of 0 or less. "abc" needs 48 bytes: size 49 gives 48, size 10 gives 10.
    struct Case {
        std::wstring text;
        int size;
        int expected;
    };
    const Case cases[] = {
        {L"a", 100, 16},  {L"abc", 100, 48}, {L"abc", 10, 10},         {L"abc", 48, 48},
        {L"abc", 49, 48}, {L"abc", 1, 1},    {L"\uAC00 and", 100, 80}, {L"", 100, 0},
        {L"abc", 0, 0},   {L"abc", -5, 0},
    };
    for (const Case& c : cases) {
        int n = 0;
        const std::vector<BYTE> out = Forward(tm, c.text, c.size, &n);
        EXPECT_EQ(n, c.expected) << c.size;
        // Exactly the counted bytes are written; the rest keeps its fill.
        for (size_t i = static_cast<size_t>(n); i < out.size(); ++i) ASSERT_EQ(out[i], kFill) << i;
    }
    int n = 0;
    EXPECT_EQ(tm.TransForward(L"abc", nullptr, 100), 0);
    const std::vector<BYTE> out = Forward(tm, L"\uAC00 and", 100, &n);
    EXPECT_EQ(Hex(std::string(out.begin(), out.begin() + 4)), "A4 20 26 00 ");
    // Five characters count as 80 bytes but yield only three bytes of code, so bytes 3 to 79 are
    // zero. The code ends at the first zero, not at the returned count.
    for (int i = 3; i < 80; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0) << i;
    tm.CloseTranslator();
}

// Nothing ends a text: each character without a KS C 5601 form (a surrogate pair as one, a lone
// surrogate, a value past U+10FFFF, U+0000, a two- or four-byte character) is one blank, unless
// it decomposes into KS C 5601 text (é, the no-break space).
TEST(BrailleTransMain, ForwardTextGoesOnAfterACharacterWithoutKscForm) {
    CBrailleTransMain tm;
    tm.OpenTranslator();
    struct Case {
        std::wstring text;
        const char* kept;  // UTF-8 of the text that is translated
    };
    const Case cases[] = {
        {std::wstring(L"\uAC00") + wchar_t(0xD83D) + wchar_t(0xDE00) + L"\uB098", "가 나"},
        {std::wstring(L"\uAC00") + wchar_t(0xDE00) + wchar_t(0xD83D) + L"\uB098", "가  나"},
        {std::wstring(L"\uAC00") + wchar_t(0xDC00), "가 "},
        {std::wstring(L"\uAC00") + wchar_t(0xDFFF) + L"a", "가 a"},
        {std::wstring(L"\uAC00") + wchar_t(0x110000) + L"a", "가 a"},
        {std::wstring(L"\uAC00") + static_cast<wchar_t>(-1) + L"a", "가 a"},
        {std::wstring(L"\uAC00") + wchar_t(0) + L"a", "가 a"},
        {std::wstring(L"\uAC00") + wchar_t(0xD7FF) + L"a", "가 a"},
        {std::wstring(L"\uAC00") + wchar_t(0x10FFFF) + L"a", "가 a"},
        {std::wstring(L"\uAC00") + wchar_t(0x1F600) + L"a", "가 a"},
        {std::wstring(L"\uAC00") + wchar_t(0x180) + L"a", "가 a"},
        {std::wstring(L"\uAC00") + wchar_t(0xE9) + wchar_t(0xA0) + L"a", "가e a"},
        {std::wstring(1, wchar_t(0xD800)) + L"a", " a"},
    };
    for (const Case& c : cases) {
        int n = 0;
        const std::vector<BYTE> out = Forward(tm, c.text, 1000, &n);
        EXPECT_EQ(n, static_cast<int>(16 * c.text.size()));
        const std::string got(reinterpret_cast<const char*>(out.data()));
        EXPECT_EQ(Hex(got), Hex(TranslateText(tm.m_cTranslate, Ksc(c.kept)))) << c.kept;
    }
    tm.CloseTranslator();
}

TEST(BrailleTransMain, BackwardCopiesTheTextUpToItsEndOrTheOutputSize) {
    CBrailleTransMain tm;
    tm.OpenTranslator();
    const std::string text = Ksc("가나다 and");
    const std::string code = TranslateText(tm.m_cTranslate, text);
    std::vector<BYTE> in(code.begin(), code.end());
    // TransBackward is given no input length, so the code needs a zero at its end.
    in.push_back(0);

    std::vector<char> out(64, static_cast<char>(kFill));
    EXPECT_EQ(tm.TransBackward(in.data(), out.data(), 64), static_cast<int>(text.size()));
    EXPECT_EQ(std::string(out.data(), text.size()), text);
    EXPECT_EQ(out[text.size()], static_cast<char>(kFill)) << "no terminator is added";

    std::fill(out.begin(), out.end(), static_cast<char>(kFill));
    // The limit counts bytes, not characters. A Hangul syllable takes two bytes in KS C 5601, so 3
    // keeps the first syllable and half of the second.
    EXPECT_EQ(tm.TransBackward(in.data(), out.data(), 3), 3);
    EXPECT_EQ(std::string(out.data(), 3), text.substr(0, 3));
    EXPECT_EQ(out[3], static_cast<char>(kFill));

    // The byte behind the leading zero would come out as text if reading went past the end.
    BYTE empty[] = {0, 0x41, 0};
    EXPECT_EQ(tm.TransBackward(empty, out.data(), 64), 0);
    EXPECT_EQ(tm.TransBackward(nullptr, out.data(), 64), 0);
    EXPECT_EQ(tm.TransBackward(in.data(), nullptr, 64), 0);
    EXPECT_EQ(tm.TransBackward(in.data(), out.data(), 0), 0);
    EXPECT_EQ(tm.TransBackward(in.data(), out.data(), -1), 0);
    tm.CloseTranslator();
}

TEST(BrailleTransMain, TranslatingIsRefusedUnlessOpen) {
    CBrailleTransMain tm;
    // This one-byte code stands for the whole word "and", so reading it back gives three
    // characters.
    BYTE code[] = {0x26, 0};
    std::vector<BYTE> out(100, kFill);
    std::vector<char> text(100, static_cast<char>(kFill));
    // Before the first open and after a close: 0, nothing written.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(tm.TransForward(L"and", out.data(), 100), 0);
        EXPECT_EQ(tm.TransBackward(code, text.data(), 100), 0);
        EXPECT_EQ(out[0], kFill);
        EXPECT_EQ(text[0], static_cast<char>(kFill));
        tm.OpenTranslator();
        EXPECT_EQ(tm.TransForward(L"and", out.data(), 100), 48);
        EXPECT_EQ(out[0], 0x26);
        EXPECT_EQ(tm.TransBackward(code, text.data(), 100), 3);
        EXPECT_EQ(std::string(text.data(), 3), "and");
        tm.CloseTranslator();
        // The fill is restored so that the second round can show that a closed front end writes
        // nothing, rather than finding the first round's output.
        std::fill(out.begin(), out.end(), kFill);
        std::fill(text.begin(), text.end(), static_cast<char>(kFill));
    }
}

TEST(BrailleTransMain, LongTextKeepsItsCount) {
    CBrailleTransMain tm;
    tm.OpenTranslator();
    const std::wstring text(20000, L'\uD55C');
    std::string ksc;
    for (size_t i = 0; i < text.size(); ++i) ksc += Ksc("한");
    // The buffer holds exactly 16 * 20000 = 320000 bytes, a count that would not survive in 16
    // bits. The code is shorter than that, and the zeros after it end the string compared below.
    std::vector<BYTE> out(16 * text.size());
    EXPECT_EQ(tm.TransForward(text, out.data(), static_cast<int>(out.size())),
              static_cast<int>(out.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data())),
              TranslateText(tm.m_cTranslate, ksc));
    tm.CloseTranslator();
}

}  // namespace

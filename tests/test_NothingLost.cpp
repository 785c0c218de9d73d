// Real-world text through the library's entry points: forward translation read back gives the
// text again, with each character that code page 949 lacks as its decomposition (é e) or one
// blank, decomposed Hangul
// composed and a leading byte-order mark dropped; nothing else changes and nothing ends a text.
// The expected text comes from iconv's CP949, not from the library's own tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Decompositions.h"
#include "RevTranslate.h"
#include "TestFaq.h"
#include "TestIconv.h"
#include "TestRevTranslate.h"
#include "TestTranslate.h"
#include "TestWordList.h"
#include "Translate.h"
#include "brailleWrapper.h"
#include "libbraille.h"

namespace {

using Handle = std::unique_ptr<braille_t, decltype(&braille_free)>;

// The text as it should come back: the leading byte-order mark dropped, and each character that
// iconv cannot write in CP949 (a malformed byte counts as one) its decomposition where iconv can
// write that, else a blank.
std::string Expected(const std::string& utf8) {
    static Iconv toKsc("CP949", "UTF-8");
    std::wstring wide = WideOfUtf8(utf8);
    if (!wide.empty() && wide[0] == 0xFEFF) wide.erase(0, 1);
    std::string out;
    std::string ksc;
    for (wchar_t c : wide) {
        const std::string ch = Utf8Of(static_cast<unsigned>(c));
        if (c != 0 && c != 0xFFFD && toKsc.convert(ch, &ksc)) {
            out += ch;
            continue;
        }
        const uint16_t* chars = nullptr;
        std::string decomposed;
        for (size_t k = 0, n = Decomposition(static_cast<uint32_t>(c), &chars); k < n; ++k)
            decomposed += Utf8Of(chars[k]);
        out += !decomposed.empty() && toKsc.convert(decomposed, &ksc) ? decomposed : " ";
    }
    return out;
}

// UTF-16 units, one per wchar_t, as a host with 16-bit strings hands them over.
std::wstring Utf16Units(const std::wstring& text) {
    std::wstring units;
    for (wchar_t c : text) {
        const auto u = static_cast<unsigned>(c);
        if (u >= 0x10000) {
            units += static_cast<wchar_t>(0xD800 + ((u - 0x10000) >> 10));
            units += static_cast<wchar_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            units += c;
        }
    }
    return units;
}

class NothingLost : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_toUtf8.ok()) GTEST_SKIP() << "iconv lacks CP949";
        ASSERT_NE(h, nullptr);
        Braille_Open();
    }
    void TearDown() override { Braille_Close(); }

    // Forward then backward through a handle: UTF-8 in, UTF-8 out.
    std::string HandleRoundTrip(const std::string& text) {
        std::string code(16 * text.size() + 16, '\0');
        int n = braille_forward(h.get(), text.data(), text.size(),
                                reinterpret_cast<unsigned char*>(&code[0]), code.size());
        if (n < 0 || static_cast<size_t>(n) >= code.size()) return "forward error";
        code.resize(static_cast<size_t>(n));
        std::string back(10 * code.size() + 16, '\0');
        n = braille_backward(h.get(), reinterpret_cast<const unsigned char*>(code.data()),
                             code.size(), &back[0], back.size());
        if (n < 0 || static_cast<size_t>(n) >= back.size()) return "backward error";
        back.resize(static_cast<size_t>(n));
        return back;
    }

    // Forward then backward through the plain functions: wide text in, KS C 5601 out, read as
    // UTF-8 by iconv.
    std::string PlainRoundTrip(std::wstring wide) {
        std::vector<unsigned char> code(16 * wide.size() + 1, 0);
        Braille_TransForward(wide.c_str(), code.data(), static_cast<int>(code.size()) - 1);
        const size_t len = std::strlen(reinterpret_cast<const char*>(code.data()));
        std::vector<char> back(10 * len + 1, 0);
        Braille_TransBackward(code.data(), back.data(), static_cast<int>(back.size()) - 1);
        std::string utf8;
        if (!m_toUtf8.convert(back.data(), &utf8)) return "not CP949";
        return utf8;
    }

    Handle h{braille_new(), &braille_free};
    Iconv m_toUtf8{"UTF-8", "CP949"};
};

TEST_F(NothingLost, RealWorldText) {
    struct Case {
        const char* text;
        const char* back;  // null: Expected(text)
    };
    const Case cases[] = {
        {"앞 😀 뒤 text", "앞   뒤 text"},        // one blank for the emoji
        {"👍🏽 좋아요", nullptr},         // emoji and skin tone: two blanks
        {"👨‍👩‍👧 가족", nullptr},  // joined by U+200D: five blanks
        {"🇰🇷 한국", nullptr},
        {"café naïve, Dvořák", nullptr},
        // Decomposed where that gives code page 949 text; a character of code page 949 stays
        // itself (the angstrom sign, ², full-width letters); ƀ and ⅕ (its fraction slash) have no
        // such decomposition.
        {"café naïve Ångström ﬁle 𝐀𝐁", "cafe naive Angstrom file AB"},
        {"\u212B ² ａｂ ƀ ⅕", "\u212B ² ａｂ    "},
        {"a\u00A0b\u2003c", "a b c"},  // the spaces of Unicode
        {"Привет, мир! Ёж", nullptr},
        {"ひらがな・カタカナ", nullptr},
        {"ß ø æ Æ ð þ ł ŋ œ ı ª º", nullptr},  // symbols without braille of their own
        {"┌─┐│└─┘", nullptr},
        {"100 °C, ±5, ×2 ≠ 3", nullptr},
        {"聯도 聯合 國聯이", nullptr},  // 聯 before Hangul
        {"ㅤ ㅥ ㆀ", nullptr},       // the Hangul filler and archaic jamo
        {"I18n은 UTF-8과 EUC-KR", nullptr},
        {"「인용」 『책』 ― 끝", nullptr},
        {"\u1112\u1161\u11AB\u1100\u1173\u11AF 점자", "한글 점자"},  // conjoining jamo
        {"\u110C\u1165\u11B7\u110C\u1161", "점자"},
        {"\xEF\xBB\xBF첫 줄", "첫 줄"},  // a byte-order mark at the start
        {"끝\xEF\xBB\xBF", "끝 "},       // elsewhere it is a character without braille
    };
    for (const Case& c : cases) {
        const std::string want = c.back != nullptr ? c.back : Expected(c.text);
        EXPECT_EQ(HandleRoundTrip(c.text), want) << c.text;
        const std::wstring wide = WideOfUtf8(c.text);
        EXPECT_EQ(PlainRoundTrip(wide), want) << c.text;
        EXPECT_EQ(PlainRoundTrip(Utf16Units(wide)), want) << c.text << " as UTF-16 units";
    }
}

// The braille of a decomposed character fits the forward factor of 16 bytes per character (per
// UTF-16 unit, as Java counts), the plain functions' contract; the longest, ㌕ (five kana),
// takes 15.
TEST_F(NothingLost, EveryDecompositionFitsTheForwardFactor) {
    size_t worst = 0;
    for (int grade = 0; grade <= 2; ++grade) {
        ASSERT_EQ(braille_set_grade(h.get(), grade), 0);
        for (uint32_t u : kDecomposedChars) {
            const std::string text = Utf8Of(u);
            const int n = braille_forward(h.get(), text.data(), text.size(), nullptr, 0);
            ASSERT_GT(n, 0) << std::hex << u;
            worst = std::max(worst, static_cast<size_t>(n));
            EXPECT_LE(static_cast<size_t>(n), 16u * (u > 0xFFFF ? 2 : 1)) << std::hex << u;
        }
    }
    EXPECT_EQ(worst, 15u);
}

// Values no code point has, and surrogates that pair with nothing, are one blank each.
TEST_F(NothingLost, WideCharactersWithoutUtf8Form) {
    const std::wstring text = std::wstring(L"가") + wchar_t(0xD800) + L"나" + wchar_t(0xDC00) +
                              wchar_t(0xD800) + L"다" + static_cast<wchar_t>(-1) +
                              wchar_t(0x110000) + L" end";
    EXPECT_EQ(PlainRoundTrip(text), "가 나  다   end");
}

// Every character of code page 949 comes back, alone and among Hangul and English, except 156
// syllables whose braille Korean braille itself reads otherwise: ㅖ after the initials whose
// syllable with ㅏ has an abbreviation (ㄴ ㄸ ㅃ ㅈ ㅉ ㅌ) is written 0xAF, which after that
// abbreviation can read as the final ㅆ (녝 reads 났ㄱ, 녠 났ㄴ).
TEST_F(NothingLost, EveryCharacterOfCodePage949) {
    std::set<std::string> failing;
    int characters = 0;
    for (unsigned code = 0x8141; code <= 0xFEFE; ++code) {
        const std::string ksc{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        std::string ch;
        if (!m_toUtf8.convert(ksc, &ch)) continue;
        ++characters;
        for (const std::string& text : {ch, "가" + ch + "나", "a " + ch + " b"}) {
            if (HandleRoundTrip(text) != text) failing.insert(ch);
        }
    }
    EXPECT_EQ(characters, 12160 + 4888);
    EXPECT_EQ(failing.size(), 156u);
    for (const std::string& ch : failing) {
        const unsigned s = static_cast<unsigned>(WideOfUtf8(ch)[0]) - 0xAC00;
        const unsigned initial = s / 588, vowel = s % 588 / 28;
        const std::set<unsigned> abbreviated = {2, 4, 8, 12, 13, 16};
        EXPECT_TRUE(s < 11172 && abbreviated.count(initial) && vowel == 7) << ch;
    }
}

// Every line of the Korean FAQ: the entry points read back what the engines read back from the
// expected KS C 5601 text, so they lose nothing of their own, and that is the text.
TEST_F(NothingLost, DebianFaqLines) {
    const std::string& text = FaqText();
    if (text.empty()) GTEST_SKIP() << kFaqGzPath << " is missing (package debian-faq-ko)";
    Iconv toKsc("CP949", "UTF-8");
    CTranslate fwd;
    CRevTranslate rev;
    fwd.SetTransOption(1);
    rev.SetRevTransOption(1);
    size_t lines = 0, withoutBraille = 0, differing = 0, faults = 0;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        ++lines;
        const std::string want = Expected(line);
        if (want != line) ++withoutBraille;
        std::string ksc, engineBack;
        ASSERT_TRUE(toKsc.convert(want, &ksc)) << want;
        ASSERT_TRUE(m_toUtf8.convert(RevTransText(rev, TranslateText(fwd, ksc)), &engineBack));
        const std::string back = HandleRoundTrip(line);
        if (back != want) ++differing;
        if ((back != engineBack || PlainRoundTrip(WideOfUtf8(line)) != engineBack) &&
            ++faults <= 5) {
            ADD_FAILURE() << line << "\n  reads " << back << "\n  engine " << engineBack;
        }
    }
    EXPECT_GE(lines, 3800u);
    EXPECT_GE(withoutBraille, 4u);  // ©, ö and Hangul fillers
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(faults, 0u);
}

// Every word of the word list, the words with accented letters too, every line of the Korean
// FAQ and of the licence prose, uncontracted and contracted: each comes back as it was.
TEST_F(NothingLost, CorporaComeBackWhole) {
    std::vector<std::pair<std::string, std::vector<std::string>>> corpora;
    const auto addLines = [&](const std::string& name, const std::string& text) {
        std::vector<std::string> lines;
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) lines.push_back(text.substr(start, end - start));
        }
        if (!lines.empty()) corpora.emplace_back(name, std::move(lines));
    };
    const auto readFile = [](const char* path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    addLines(kWordFile, readFile(kWordFile));
    addLines(kFaqGzPath, FaqText());
    std::string licences;
    for (const char* name : {"GPL-3", "LGPL-2.1", "Apache-2.0", "Artistic", "MPL-2.0"})
        licences += readFile((std::string("/usr/share/common-licenses/") + name).c_str());
    addLines("/usr/share/common-licenses", licences);
    if (corpora.empty()) GTEST_SKIP() << "no corpus (wamerican, debian-faq-ko, base-files)";
    for (int grade = 0; grade <= 1; ++grade) {
        ASSERT_EQ(braille_set_grade(h.get(), grade), 0);
        for (const auto& corpus : corpora) {
            size_t faults = 0;
            for (const std::string& line : corpus.second) {
                const std::string want = Expected(line);
                const std::string back = HandleRoundTrip(line);
                if (back != want && ++faults <= 5) {
                    ADD_FAILURE() << "grade " << grade << ", " << corpus.first << ": " << line
                                  << "\n  reads " << back;
                }
            }
            std::printf("grade %d, %s: %zu of %zu lines come back\n", grade, corpus.first.c_str(),
                        corpus.second.size() - faults, corpus.second.size());
            EXPECT_EQ(faults, 0u) << corpus.first;
        }
    }
}

}  // namespace

// Forward translation read back: every KS X 1001 syllable and jamo alone, and the Hangul words
// and the lines of a real Korean text with English in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BrailleCode.h"
#include "RevTranslate.h"
#include "TestFaq.h"
#include "TestRevTranslate.h"
#include "TestTranslate.h"
#include "Translate.h"
#include "utf8Decoder.h"

namespace {

// The maximal runs of precomposed Hangul syllables of a UTF-8 text, with their counts.
std::map<std::string, int> HangulWords(const std::string& text) {
    std::map<std::string, int> words;
    std::string word;
    for (size_t i = 0; i < text.size();) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        if (i + 2 < text.size() && (b(i) & 0xF0) == 0xE0 && (b(i + 1) & 0xC0) == 0x80 &&
            (b(i + 2) & 0xC0) == 0x80) {
            const unsigned u = (b(i) & 0x0Fu) << 12 | (b(i + 1) & 0x3Fu) << 6 | (b(i + 2) & 0x3Fu);
            if (u >= 0xAC00 && u <= 0xD7A3) {
                word.append(text, i, 3);
                i += 3;
                continue;
            }
        }
        if (!word.empty()) ++words[word];
        word.clear();
        ++i;
    }
    if (!word.empty()) ++words[word];
    return words;
}

class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        fwd.SetTransOption(1);
        rev.SetRevTransOption(1);
    }
    void QwertyGrade2() {
        fwd.SetDeviceQWERTY(true);
        fwd.SetTransOption(2);
        rev.SetDeviceQWERTY(true);
        rev.SetRevTransOption(2);
    }
    // KS C 5601 text forward-translated and read back.
    std::string Back(const std::string& ksc) { return RevTransText(rev, TranslateText(fwd, ksc)); }
    // The two-byte characters lead x trail (both ranges inclusive) that do not come back, in
    // UTF-8.
    std::vector<std::string> Failing(int leadFirst, int leadLast, int trailFirst, int trailLast) {
        std::vector<std::string> failing;
        for (int lead = leadFirst; lead <= leadLast; ++lead) {
            for (int trail = trailFirst; trail <= trailLast; ++trail) {
                const std::string ksc{char(lead), char(trail)};
                if (Back(ksc) != ksc) failing.push_back(Utf8(ksc));
            }
        }
        return failing;
    }

    CTranslate fwd;
    CRevTranslate rev;
};

using Words = std::vector<std::string>;

}  // namespace

// 2349 of the 2350 syllables come back. 녠 (ㄴ ㅖ ㄴ) is written E3 AF B3: after the cell of ㄴ,
// which stands for 나 as well, 0xAF followed by ㄴ is read as the final ㅆ of 나 (났, then the
// letter ㄴ). 톈, written the same way after ㅌ, is read back as a fixed syllable; 녠 is not.
TEST_F(RoundTrip, EverySyllable) {
    EXPECT_EQ(Failing(0xB0, 0xC8, 0xA1, 0xFE), Words{"녠"});
}

// Without abbreviations (QWERTY device, grade 2) all 2350 come back.
TEST_F(RoundTrip, EverySyllableQwertyGrade2) {
    QwertyGrade2();
    EXPECT_EQ(Failing(0xB0, 0xC8, 0xA1, 0xFE), Words{});
}

// The 51 jamo of row 0xA4 alone. All come back, except on a QWERTY device in grade 2: ㅖ is
// written there DD AF, and after the standalone-jamo indicator a final is tried first: ㅆ.
TEST_F(RoundTrip, Jamo) {
    EXPECT_EQ(Failing(0xA4, 0xA4, 0xA1, 0xD3), Words{});
    QwertyGrade2();
    EXPECT_EQ(Failing(0xA4, 0xA4, 0xA1, 0xD3), Words{"ㅖ"});
}

// Every distinct Hangul word of the Korean Debian FAQ (3760 words, 12478 occurrences, in
// debian-faq-ko 11.1) comes back: 100%. The words that would not need syllables this text does
// not have: 녠 (above); 잤 짰 탔 땄 빴 before a syllable of ㅇ ㅖ (탔예 reads 톘: after those the
// doubled 0xAF is ㅖ and then ㅆ); 났 before 얼 or 예 (녜얼, 녰: 0xAF before them is ㅖ).
TEST_F(RoundTrip, DebianFaqWords) {
    const std::string& text = FaqText();
    if (text.empty()) GTEST_SKIP() << kFaqGzPath << " is missing (package debian-faq-ko)";
    const std::map<std::string, int> words = HangulWords(text);
    ASSERT_GE(words.size(), 3000u) << "the text was not read whole";

    Words failing;
    for (const auto& entry : words) {
        const std::string ksc = Ksc(entry.first.c_str());
        ASSERT_FALSE(ksc.empty()) << entry.first;
        if (Back(ksc) != ksc) failing.push_back(entry.first + " -> " + Utf8(Back(ksc)));
    }
    EXPECT_EQ(failing, Words{});
}

// Whole lines of the FAQ with Hangul and no Latin letter (Hangul with spaces, digits, marks,
// symbols and line structure) come back unchanged: all of them (1058 in debian-faq-ko 11.1).
TEST_F(RoundTrip, DebianFaqLinesWithoutLatin) {
    const std::string& text = FaqText();
    if (text.empty()) GTEST_SKIP() << kFaqGzPath << " is missing (package debian-faq-ko)";
    size_t lines = 0;
    Words failing;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        bool latin = false, hangul = false;
        for (unsigned char c : line) {
            latin = latin || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
            hangul = hangul || c >= 0xE0;
        }
        if (latin || !hangul) continue;
        const std::string ksc = Ksc(line.c_str());
        ASSERT_FALSE(ksc.empty()) << line;
        ++lines;
        if (Back(ksc) != ksc) failing.push_back(line + " -> " + Utf8(Back(ksc)));
    }
    EXPECT_GE(lines, 1000u);
    EXPECT_EQ(failing, Words{});
}

namespace {

// The differing middle of two strings: what a has where b has something else.
std::pair<std::string, std::string> Difference(const std::string& a, const std::string& b) {
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        ++tail;
    }
    return {a.substr(head, a.size() - head - tail), b.substr(head, b.size() - head - tail)};
}

}  // namespace

// Lines of the FAQ with Latin letters, English among Korean or alone: all come back
// (debian-faq-ko 11.1, 1813 lines).
TEST_F(RoundTrip, DebianFaqLinesWithLatin) {
    const std::string& text = FaqText();
    if (text.empty()) GTEST_SKIP() << kFaqGzPath << " is missing (package debian-faq-ko)";
    size_t lines = 0;
    std::vector<std::pair<std::string, std::string>> differences;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (std::none_of(line.begin(), line.end(),
                         [](char c) { return IsAsciiLetter(static_cast<unsigned char>(c)); })) {
            continue;
        }
        const std::string ksc = Ksc(line.c_str());
        if (ksc.empty()) continue;  // a character KS X 1001 does not have
        ++lines;
        const std::string back = Back(ksc);
        if (back != ksc) {
            const auto d = Difference(ksc, back);
            differences.emplace_back(Utf8(d.first), Utf8(d.second));
        }
    }
    std::sort(differences.begin(), differences.end());
    EXPECT_GE(lines, 1800u);
    for (const auto& d : differences) ADD_FAILURE() << d.first << " reads back as " << d.second;
}

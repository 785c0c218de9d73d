// Every word of the system word list translated forward and read back, in grade 0 and grade 1:
// every word comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BrailleCode.h"
#include "EngTable.h"
#include "RevEngTable.h"
#include "RevTranslate.h"
#include "TestWordList.h"
#include "Translate.h"

namespace {

// Braille code as printable text: bytes outside printable ASCII as \xNN.
std::string Printable(const std::string& brl) {
    // The result holds no blank, tab or line break: 0x20 and below fall outside the kept range and
    // are escaped, so the code can stand as one tab-separated field of the expected file.
    std::string out;
    for (const char c : brl) {
        // Go through BYTE first: where char is signed, a byte such as 0xB0 would be negative and
        // would print sign-extended instead of as \xB0.
        const BYTE b = BYTE(c);
        if (b >= 0x21 && b <= 0x7E && b != '\\') {
            out += c;
        } else if (b == '\\') {
            // A backslash is doubled so that one in the code can't be taken for the start of a
            // \xNN escape.
            out += "\\\\";
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

struct Outcome {
    std::string brl;
    std::string back;
};

class EnglishRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once and the test body doesn't run, but gtest still calls
        // TearDown.
        if (!Words().found)
            GTEST_SKIP() << kWordFile << " is missing (tools/setup.sh installs wamerican)";
        index = initeng();
        ASSERT_NE(index, nullptr);
        forward.SetEngInit(index);
        revIndex = MakeEngIndex();
        ASSERT_NE(revIndex, nullptr);
        backward.SetRevEngInit(revIndex);
    }
    void TearDown() override {
        freeeng(index);
        FreeEngIndex(revIndex);
    }

    // The words that do not come back unchanged at grade, with what they give.
    std::map<std::string, Outcome> Differences(int grade) {
        forward.SetTransOption(DWORD(grade));
        backward.SetRevTransOption(DWORD(grade));
        std::map<std::string, Outcome> diff;
        std::vector<BYTE> brl;
        std::vector<char> text;
        for (const std::string& w : words) {
            // Sixteen bytes for each letter and one for the terminator, so a five-letter word gets
            // 81. Refilling with zeros for each word keeps the tail of a longer previous code out
            // of this one.
            brl.assign(w.size() * 16 + 1, 0);
            forward.Translate(w.c_str(), brl.data(), brl.size());
            // The code is taken up to its first zero byte, and that length is what the backward
            // translator is given.
            const std::string code(reinterpret_cast<const char*>(brl.data()));
            text.assign(code.size() * 10 + 1, 0);
            backward.RevTrans(reinterpret_cast<const BYTE*>(code.data()), code.size(), text.data(),
                              text.size());
            const std::string back(text.data());
            if (back != w) diff[w] = Outcome{code, back};
        }
        return diff;
    }

    const std::vector<std::string>& words = Words().words;
    CTranslate forward;
    CRevTranslate backward;
    // Both start null because TearDown passes them on even when SetUp stopped before it set them.
    int** index = nullptr;
    IdxEngTable* revIndex = nullptr;
};

}  // namespace

TEST_F(EnglishRoundTrip, UncontractedComesBackWhole) {
    const auto diff = Differences(0);
    int shown = 0;
    for (const auto& d : diff) {
        // Only the first 20 differences are printed one by one; the final check still gives the
        // full count.
        if (++shown > 20) break;
        ADD_FAILURE() << d.first << " -> " << Printable(d.second.brl) << " -> " << d.second.back;
    }
    std::printf("grade 0: %zu words, %zu come back unchanged\n", words.size(),
                words.size() - diff.size());
    EXPECT_TRUE(diff.empty()) << diff.size() << " words differ";
}

TEST_F(EnglishRoundTrip, ContractedComesBackWhole) {
    const auto diff = Differences(1);
    int shown = 0;
    for (const auto& d : diff) {
        if (++shown > 20) break;
        ADD_FAILURE() << d.first << " -> " << Printable(d.second.brl) << " -> " << d.second.back;
    }
    std::printf("grade 1: %zu words, %zu come back unchanged\n", words.size(),
                words.size() - diff.size());
    EXPECT_TRUE(diff.empty()) << diff.size() << " words differ";
}

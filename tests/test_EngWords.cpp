// Every word of the system word list, translated on its own at each grade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BrailleCode.h"
#include "EngTable.h"
#include "TestBytes.h"
#include "TestWordList.h"
#include "Translate.h"

namespace {

constexpr size_t kBudget = 16;  // output bytes per source byte
constexpr size_t kGuard = 32;   // bytes past the buffer that must stay untouched
constexpr BYTE kFill = 0xEE;
const BYTE kApostropheCode = PunctCode('\'');

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(BYTE(c)));
    return s;
}

// Uncontracted form of a word of letters only: a capital sign before a capital followed by
// some lower-case letter (or ending the word), a double capital sign before a run of capitals
// to the end, which is then written in lower case; a word of two or more letters whose output
// ends in its own letters is written letter for letter, in upper case.
std::string Uncontracted(const std::string& w) {
    if (w == "WHO") return ",,who";
    std::string out;
    bool folded = false;
    for (size_t i = 0; i < w.size(); ++i) {
        const char c = w[i];
        if (!folded && std::isupper(BYTE(c))) {
            const bool lowerLater = std::any_of(w.begin() + static_cast<ptrdiff_t>(i) + 1, w.end(),
                                                [](char d) { return std::islower(BYTE(d)); });
            if (i + 1 == w.size() || lowerLater) {
                out += ',';
            } else {
                out += ",,";
                folded = true;
            }
        }
        out += char(std::tolower(BYTE(c)));
    }
    const size_t n = w.size();
    if (n != 1 && out.compare(out.size() - n, n, Lower(w)) == 0) {
        for (size_t i = out.size() - n; i < out.size(); ++i)
            out[i] = char(std::toupper(BYTE(out[i])));
    }
    return out;
}

// Letters and apostrophes of an uncontracted output, in lower case: capital signs dropped and
// the apostrophe's punctuation code read as an apostrophe.
std::string LettersOf(const std::string& out) {
    std::string s;
    for (char c : out) {
        if (c == ',') continue;
        s += BYTE(c) == kApostropheCode ? '\'' : char(std::tolower(BYTE(c)));
    }
    return s;
}

class EnglishWords : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Words().found) {
            GTEST_SKIP() << kWordFile << " is missing (tools/setup.sh installs wamerican)";
        }
        index = initeng();
        ASSERT_NE(index, nullptr);
        tr.SetEngInit(index);
    }
    void TearDown() override { freeeng(index); }

    // Translates w as the whole text; checks what holds at every grade and returns the output.
    std::string Run(const std::string& w) {
        const size_t size = w.size() * kBudget + 1;
        buf.assign(size + kGuard, kFill);
        const int consumed = tr.Translate(w.c_str(), buf.data(), size);
        if (consumed != static_cast<int>(w.size())) {
            Fault(w, "consumed " + std::to_string(consumed));
        }
        if (std::any_of(buf.begin() + static_cast<ptrdiff_t>(size), buf.end(),
                        [](BYTE b) { return b != kFill; })) {
            Fault(w, "written past the buffer");
        }
        const BYTE* end = static_cast<const BYTE*>(std::memchr(buf.data(), 0, size));
        if (!end) {
            Fault(w, "output not terminated within the budget");
            return std::string();
        }
        return std::string(reinterpret_cast<const char*>(buf.data()),
                           static_cast<size_t>(end - buf.data()));
    }

    void Fault(const std::string& w, const std::string& what) {
        if (++faults <= 20) {
            ADD_FAILURE() << "grade " << grade << ", word \"" << w << "\": " << what;
        }
    }
    void Mismatch(const std::string& w, const std::string& out, const std::string& want) {
        Fault(w, "gives " + Hex(out) + "(" + out + "), expected " + Hex(want) + "(" + want + ")");
    }

    void Summary() {
        const WordList& l = Words();
        RecordProperty("words", static_cast<int>(l.words.size()));
        RecordProperty("with_apostrophe", static_cast<int>(l.withApostrophe));
        RecordProperty("skipped_not_ascii", static_cast<int>(l.skipped));
        std::printf(
            "grade %d: %zu words (%zu with apostrophes, %zu not ASCII skipped), %d faults\n", grade,
            l.words.size(), l.withApostrophe, l.skipped, faults);
        EXPECT_EQ(faults, 0) << "faults beyond the first 20 are counted only";
    }

    void UseGrade(int g) {
        grade = g;
        tr.SetTransOption(DWORD(g));
    }

    CTranslate tr;
    int** index = nullptr;
    std::vector<BYTE> buf;
    int grade = 0;
    int faults = 0;
};

}  // namespace

TEST_F(EnglishWords, CopiedUnchanged) {
    UseGrade(2);
    for (const std::string& w : Words().words) {
        const std::string out = Run(w);
        if (out != w) Mismatch(w, out, w);
    }
    Summary();
}

TEST_F(EnglishWords, Uncontracted) {
    UseGrade(0);
    for (const std::string& w : Words().words) {
        const std::string out = Run(w);
        for (char c : out) {
            if (!IsAsciiLetter(BYTE(c)) && c != ',' && c != '\'' && BYTE(c) != kApostropheCode) {
                Fault(w, "unexpected byte in " + Hex(out));
                break;
            }
        }
        if (w.find('\'') == std::string::npos) {
            const std::string want = Uncontracted(w);
            if (out != want) Mismatch(w, out, want);
        } else if (LettersOf(out) != Lower(w)) {
            Fault(w, "letters of " + Hex(out) + "do not give back the word");
        }
    }
    Summary();
}

TEST_F(EnglishWords, Contracted) {
    UseGrade(1);
    std::map<std::string, std::string> spot = {
        {"and", "&"},
        {"the", "!"},
        {"about", "ab"},
        {"after", "af"},
        {"afternoon", "afn"},
        {"nation", "n,n"},
        {"cat", "CAT"},
        {"to", "TO"},
        {"be", "2"},
        {"his", "8"},
        {"benefit", "b5efit"},
        {"AB", ";,,AB"},
        {"McDonald", ",mc,donald"},
        {"WHO", ",,who"},
    };
    for (const std::string& w : Words().words) {
        const std::string out = Run(w);
        size_t apostrophes = 0;
        for (char c : out) {
            const BYTE b = BYTE(c);
            if (!(b > 0x20 && b < 0x7F) && b != kApostropheCode) {
                Fault(w, "unexpected byte in " + Hex(out));
                break;
            }
            apostrophes += c == '\'' || b == kApostropheCode;
        }
        if (apostrophes != size_t(std::count(w.begin(), w.end(), '\''))) {
            Fault(w, "apostrophes lost or added in " + Hex(out));
        }
        const auto it = spot.find(w);
        if (it == spot.end()) continue;
        if (out != it->second) Mismatch(w, out, it->second);
        spot.erase(it);
    }
    for (const auto& s : spot) ADD_FAILURE() << "\"" << s.first << "\" is not in the word list";
    Summary();
}

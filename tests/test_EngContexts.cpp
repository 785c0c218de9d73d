// English words next to marks, capitals, digits and Hangul, translated forward and read back:
// every word of the contraction table that stands as a word, every single letter and the
// joined word pairs, in lower case, capitalised and in capitals, in each context of a table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngTable.h"
#include "RevTranslate.h"
#include "TestRevTranslate.h"
#include "TestTranslate.h"
#include "TransEng.h"
#include "Translate.h"

namespace {

// Where a word stands: the text before and after it (UTF-8).
struct Context {
    const char* before;
    const char* after;
};
const Context kContexts[] = {
    {"", ""},           {"", "."},     {"", ","},        {"", "?"},         {"", "!"},
    {"", ":"},          {"", ";"},     {"", "-"},        {"", "/"},         {"", "'s"},
    {"\"", "\""},       {"\"", "\"."}, {"\"", "\","},    {"\"", ".\""},     {"(", ")"},
    {"(", ")."},        {"(", "),"},   {"(\"", "\")"},   {"'", "'"},        {"[", "]"},
    {"<", ">"},         {"{", "}"},    {"*", "*"},       {"_", "_"},        {"-", "-"},
    {".", "."},         {"/", "/"},    {"/", "."},       {"x.", ".y"},      {"x-", "-y"},
    {"x/", "/y"},       {"x.", ""},    {"x-", ""},       {"x/", ""},        {"", ".y"},
    {"", "-y"},         {"", "/y"},    {"pick ", " up"}, {"pick ", ". Up"}, {"pick \"", "\" up"},
    {"1 ", " 2"},       {"1", ""},     {"", "1"},        {"1.", ""},        {"", ".1"},
    {"가 ", " 나"},     {"가 ", ""},   {"", " 나"},      {"가(", ")"},      {"(", ") 나"},
    {"가 \"", "\" 나"}, {"@", ""},     {"", "@"},        {"~", "~"},        {"", "~"},
    {"가", ""},         {"", "가"},    {"가", "나"},     {"'", ""},         {"", "'"},
    {"x'", ""},         {"", "'t"},    {"--", "--"},     {"", "..."},       {"#", ""},
    {"", "α"},          {"", "Ｂ"},    {"<", "υ"},
};

// The words of the forward table that stand as words, and the single letters.
std::vector<std::string> Words() {
    std::vector<std::string> words;
    for (const engtablet& r : engtablebuf) {
        const char* m = r.match;
        const size_t n = std::strlen(m);
        bool letters = n > 0;
        for (size_t k = 0; k < n; ++k) letters = letters && m[k] >= 'a' && m[k] <= 'z';
        if (!letters) continue;
        const int t = r.type;
        // Short forms (the letter groups of YakTB) and the initial-letter contractions.
        const bool shortForm =
            t == ENG_ANYWHERE && n >= 2 &&
            (CTransEng::IsYak(r.replace) || std::strchr("\"_~", r.replace[0]) != nullptr);
        if (n == 1 || t == ENG_WORD || t == ENG_ARTICLE || t == ENG_JOINING ||
            t == ENG_LOWER_WORD || t == ENG_BE || shortForm) {
            if (words.empty() || words.back() != m) words.push_back(m);
        }
    }
    return words;
}

std::string Capitalised(std::string w) {
    w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}
std::string Capitals(std::string w) {
    for (char& c : w) c = static_cast<char>(c - 'a' + 'A');
    return w;
}

class EnglishContexts : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        forward.SetTransOption(DWORD(GetParam()));
        backward.SetRevTransOption(DWORD(GetParam()));
    }
    // The texts that do not come back, with what they give.
    std::vector<std::string> Failures(const std::vector<std::string>& texts) {
        std::vector<std::string> failed;
        for (const std::string& t : texts) {
            const std::string ksc = Ksc(t.c_str());
            const std::string back = RevTransText(backward, TranslateText(forward, ksc));
            if (back != ksc) failed.push_back(t + "  ->  " + Utf8(back));
        }
        return failed;
    }
    static void Report(const std::vector<std::string>& failed, size_t total) {
        const bool all = std::getenv("BRAILLE_SHOW_ALL") != nullptr;
        size_t shown = 0;
        for (const std::string& f : failed) {
            if (all) {
                std::printf("%s\n", f.c_str());
            } else if (++shown <= 200) {
                ADD_FAILURE() << f;
            }
        }
        std::printf("%zu of %zu texts do not come back\n", failed.size(), total);
    }
    CTranslate forward;
    CRevTranslate backward;
};

TEST_P(EnglishContexts, WordsNextToMarks) {
    std::vector<std::string> texts;
    for (const std::string& w : Words()) {
        for (const std::string& form : {w, Capitalised(w), Capitals(w)}) {
            for (const Context& c : kContexts) texts.push_back(c.before + form + c.after);
        }
    }
    const auto failed = Failures(texts);
    Report(failed, texts.size());
}

TEST_P(EnglishContexts, JoinedWords) {
    const char* first[] = {"and", "for", "of", "with", "by", "to", "into"};
    std::vector<std::string> texts;
    for (const char* a : first) {
        for (const std::string& b : Words()) {
            for (const char* f : {"%s %s", "%s %s.", "x %s %s y", "\"%s %s\""}) {
                char buf[64];
                std::snprintf(buf, sizeof buf, f, a, b.c_str());
                texts.push_back(buf);
            }
        }
    }
    const auto failed = Failures(texts);
    Report(failed, texts.size());
}

// Lines of real text that lost a word: a wordsign between marks or capitalised, words joined
// without a blank, a capital inside a mixed-case word, letters before an apostrophe.
TEST_P(EnglishContexts, LinesOfRealText) {
    const std::vector<std::string> texts = {
        "Each licensee is addressed as \"you\".",
        "IS WITH YOU.  SHOULD THE PROGRAM PROVE DEFECTIVE",
        "\"You\" (or \"Your\") shall mean",
        "for and in connection with specific products",
        "<https://www.gnu.org/licenses/why-not-lgpl.html>.",
        "from the get-go.",
        "deb http://ftp.us.debian.org/debian/ unstable main",
        "libfoo.so.xyz",
        "/usr/share/man/it/",
        "/etc/rcN.d/",
        "SPARCStations에서",
        "<foo>_<VersionNumber>-<DebianRevisionNumber>_",
        "POSIX.1(IEEE 표준 1003.1-1990)",
        "20140211193904.GX24404@rzlab.ucr.edu)",
        "Armagnac Caribbean L'Oreal Bisquick d'Arezzo y'all",
        "Thank you. you, and me",
        "scripts beginning with 'K' or 'S' are",
        "rock 'n' roll, the 'but' and 'you'",
        "RN's UN's McNamara fora into",
    };
    Report(Failures(texts), texts.size());
}

INSTANTIATE_TEST_SUITE_P(Grades, EnglishContexts, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Grade" + std::to_string(p.param);
                         });

}  // namespace

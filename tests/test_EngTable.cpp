/*
 * Checks the English contraction table, its word lists, the two-character index over the table and
 * the searches that use them. Rows are grouped by the first two characters of their match; the
 * index gives the first row of each group, and a search goes on from there in table order. The
 * order of the rows therefore matters as much as their contents, and inserting or removing one
 * shifts the row numbers written out here. The data tests establish the order and grouping that
 * the index and search tests rely on. Each test stands alone and only reads the tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EngTable.h"
#include "TransEng.h"

namespace {

// The length is bounded by the array, so a field that lacks its terminator can still be shown in a
// failure message instead of being read past its end.
std::string Field(const char (&f)[16]) {
    return std::string(f, strnlen(f, sizeof f));
}

// "row 191 {8, "be", "2"}", for failure messages.
std::string Describe(int row) {
    const engtablet& r = engtablebuf[row];
    return "row " + std::to_string(row) + " {" + std::to_string(int(r.type)) + ", \"" +
           Field(r.match) + "\", \"" + Field(r.replace) + "\"}";
}

std::string Match(int row) {
    return Field(engtablebuf[row].match);
}

// Gives 1 to 26 for a to z, 27 for the apostrophe and 0 for everything else, including the
// terminator and the hyphen. A one-letter match therefore has 0 as its second number: "a" is (1,
// 0) and "be" is (2, 5).
int CharRow(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    return c == '\'' ? 27 : 0;
}

// The (first, second) group of a row, computed independently of EngRowPair.
std::pair<int, int> Group(int row) {
    const char* m = engtablebuf[row].match;
    // Rows before ENG_ROW_FIRST_LETTER get 27 without a look at their match;
    // LettersInOrderAndGroupsContiguous checks that they do begin with an apostrophe. The second
    // character is read only when there is a first one.
    const int f = row < ENG_ROW_FIRST_LETTER ? 27 : CharRow(m[0]);
    return {f, m[0] ? CharRow(m[1]) : 0};
}

bool IsFirstOfGroup(int row) {
    // Row 0 is decided before the comparison, so the row before it is never asked for.
    return row == 0 || Group(row - 1) != Group(row);
}

// Index helper that frees what initeng allocated.
struct OwnedIndex {
    // Frees the index also when a failed ASSERT leaves the test early. It must not be copied,
    // since both copies would free the same pointer.
    OwnedIndex() : p(initeng()) {}
    ~OwnedIndex() { freeeng(p); }
    int** p;
};

}  // namespace

TEST(EngTable, RowCountPerType) {
    // The counts add up to the 904 rows, so changing the type of one row alters two of them.
    const std::map<int, int> expected = {{1, 513}, {2, 161}, {3, 145}, {4, 9}, {5, 6},
                                         {6, 3},   {7, 45},  {8, 1},   {9, 5}, {10, 1},
                                         {11, 7},  {12, 1},  {13, 7}};
    ASSERT_EQ(ENG_TABLE_ROWS, 904);
    std::map<int, int> counts;
    for (int r = 0; r < ENG_TABLE_ROWS; ++r) {
        const int t = engtablebuf[r].type;
        EXPECT_TRUE(t >= 1 && t <= 13) << Describe(r);
        ++counts[t];
    }
    EXPECT_EQ(counts, expected);
}

TEST(EngTable, RowsReferredToByNumber) {
    struct Case {
        int row;
        int type;
        const char* match;
        const char* replace;
    };
    // Several of these rows share a match and differ only in type, such as "com" at 257 and 258 or
    // "in" at 508 to 511. Swapping two of them would leave the counts per type unchanged but fail
    // here.
    const Case cases[] = {
        {0, ENG_ENDING, "'d", "'d"},
        {1, ENG_ENDING, "'ll", "'ll"},
        {2, ENG_ENDING, "'m", "'m"},
        {3, ENG_ENDING, "'re", "'re"},
        {4, ENG_ENDING, "'s", "'s"},
        {5, ENG_ENDING, "'t", "'t"},
        {6, ENG_ENDING, "'ve", "'ve"},
        {ENG_ROW_FIRST_LETTER, ENG_ARTICLE, "a", "a"},
        {ENG_ROW_BE, ENG_BE, "be", "2"},
        {ENG_ROW_COM, ENG_COM_LETTERS, "com", "com"},
        {ENG_ROW_COM + 1, ENG_START_PREFIX, "com", "-"},
        {508, ENG_INSIDE, "in", "9"},
        {509, ENG_NOT_START, "in", "9"},
        {510, ENG_START, "in", "9"},
        {511, ENG_LOWER_WORD, "in", "9"},
        {ENG_ROW_REA, ENG_REA, "rea", "rea"},
        {ENG_ROW_REA + 1, ENG_ANYWHERE, "rea", "r1"},
        {903, ENG_ANYWHERE, "zz", "zz"},
    };
    EXPECT_EQ(ENG_ROW_BE, 191);
    EXPECT_EQ(ENG_ROW_COM, 257);
    EXPECT_EQ(ENG_ROW_REA, 697);
    for (const Case& c : cases) {
        EXPECT_EQ(engtablebuf[c.row].type, c.type) << Describe(c.row);
        EXPECT_EQ(Match(c.row), c.match) << Describe(c.row);
        EXPECT_EQ(Field(engtablebuf[c.row].replace), c.replace) << Describe(c.row);
    }
    // The rows of type 8, 10 and 12 are exactly the ones referred to by number.
    for (int r = 0; r < ENG_TABLE_ROWS; ++r) {
        const int t = engtablebuf[r].type;
        EXPECT_EQ(t == ENG_BE, r == ENG_ROW_BE) << Describe(r);
        EXPECT_EQ(t == ENG_REA, r == ENG_ROW_REA) << Describe(r);
        EXPECT_EQ(t == ENG_COM_LETTERS, r == ENG_ROW_COM) << Describe(r);
        // This holds in both directions: the ending rows fill the table up to the first letter
        // row, and none comes later.
        EXPECT_EQ(t == ENG_ENDING, r < ENG_ROW_FIRST_LETTER) << Describe(r);
    }
}

TEST(EngTable, MatchAndReplaceFields) {
    for (int r = 0; r < ENG_TABLE_ROWS; ++r) {
        const engtablet& row = engtablebuf[r];
        // The terminator has to lie inside the array; a field filled to its last byte stops the
        // test here.
        ASSERT_NE(std::memchr(row.match, 0, sizeof row.match), nullptr) << "row " << r;
        ASSERT_NE(std::memchr(row.replace, 0, sizeof row.replace), nullptr) << "row " << r;
        const std::string m = Match(r);
        const std::string rep = Field(row.replace);
        EXPECT_GE(m.size(), 1u) << Describe(r);
        EXPECT_LE(m.size(), 11u) << Describe(r);
        for (char c : m) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '\'' || c == '-')
                << Describe(r) << ": character '" << c << "' in the match";
        }
        EXPECT_FALSE(rep.empty()) << Describe(r);
        for (char c : rep) {
            // Blanks, control characters, capitals and bytes from 0x7F up are refused. Where char
            // is signed, the high bytes are negative and fail the first comparison.
            EXPECT_TRUE(c > 0x20 && c < 0x7F && !(c >= 'A' && c <= 'Z'))
                << Describe(r) << ": character " << int(c) << " in the replacement";
        }
    }
}

TEST(EngTable, LettersInOrderAndGroupsContiguous) {
    for (int r = 0; r < ENG_ROW_FIRST_LETTER; ++r) EXPECT_EQ(Match(r)[0], '\'') << Describe(r);
    char prev = 'a';
    for (int r = ENG_ROW_FIRST_LETTER; r < ENG_TABLE_ROWS; ++r) {
        const char c = Match(r)[0];
        // The first letter may stay or move on by one. Starting at 'a' and ending at 'z' below,
        // this also proves that no letter is left out.
        EXPECT_TRUE(c == prev || c == prev + 1) << Describe(r) << " after first letter " << prev;
        prev = c;
    }
    EXPECT_EQ(prev, 'z');

    std::set<std::pair<int, int>> closed;
    for (int r = 0; r < ENG_TABLE_ROWS; ++r) {
        if (!IsFirstOfGroup(r)) continue;
        // insert reports false for a group already seen. The index has one entry for each group,
        // so if the rows of a group lay in two runs, the second would have no entry of its own.
        EXPECT_TRUE(closed.insert(Group(r)).second)
            << Describe(r) << " re-opens a group that ended before it";
    }

    // EngRowPair agrees with the grouping above; out-of-range rows have no pair.
    for (int r = 0; r < ENG_TABLE_ROWS; ++r) {
        int f = 0, s = 0;
        EngRowPair(r, &f, &s);
        EXPECT_EQ(std::make_pair(f, s), Group(r)) << Describe(r);
    }
    // Both outputs start at 0, which is a valid group number, so the -1 must have been written by
    // the call.
    int f = 0, s = 0;
    EngRowPair(ENG_TABLE_ROWS, &f, &s);
    EXPECT_EQ(f, -1);
    EngRowPair(-1, &f, &s);
    EXPECT_EQ(s, -1);
}

// Every letter has a one-letter row: the fallback of a segment no other row covers.
TEST(EngTable, OneLetterRows) {
    for (char c = 'a'; c <= 'z'; ++c) {
        int found = -1;
        for (int r = 0; r < ENG_TABLE_ROWS; ++r) {
            if (Match(r) == std::string(1, c)) {
                // The loop runs on after the first hit so that a second row for the same letter is
                // noticed.
                EXPECT_EQ(found, -1) << "second one-letter row: " << Describe(r);
                found = r;
            }
        }
        ASSERT_NE(found, -1) << "no row for the letter " << c;
        EXPECT_EQ(engtablebuf[found].type, c == 'a' ? ENG_ARTICLE : ENG_ANYWHERE)
            << Describe(found);
        EXPECT_EQ(Field(engtablebuf[found].replace), std::string(1, c)) << Describe(found);
        // Index column 0 belongs to matches with no letter or apostrophe in second place, and the
        // one-letter row has to be the first of that group.
        EXPECT_EQ(DefaultEngIndex()[CharRow(c)][0], found) << "letter " << c;
    }
}

// The search takes the first row of a group that fits, so a longer match must come before
// the shorter one it extends. The table breaks this only where the shorter row could never be
// taken for the longer word anyway: a whole-word row (type 2) met inside a word, or a longer
// match with a hyphen, which a word never contains.
TEST(EngTable, ExtensionsBeforeTheirPrefixes) {
    for (int later = 0; later < ENG_TABLE_ROWS; ++later) {
        const std::string m = Match(later);
        for (int earlier = 0; earlier < later; ++earlier) {
            const std::string p = Match(earlier);
            // Only strictly shorter matches are compared, so rows with the same match and
            // different types may stand in any order here. For "afternoon" at row 28 and "after"
            // at row 31 the longer one comes first, as the search needs.
            if (Group(earlier) != Group(later) || p.size() >= m.size()) continue;
            if (m.compare(0, p.size(), p) != 0) continue;
            EXPECT_TRUE(engtablebuf[earlier].type == ENG_WORD || m.find('-') != std::string::npos)
                << Describe(later) << " is shadowed by its prefix " << Describe(earlier);
        }
    }
}

TEST(EngTable, ProductWordOfTheHGroup) {
    // This row closes its group: the row before it begins with the same two letters, while "he'd"
    // after it opens the next group. Its replacement equals its match, so the word keeps its
    // letters.
    const int row = 464;
    EXPECT_EQ(Match(row - 1), "have");
    EXPECT_EQ(Match(row + 1), "he'd");
    EXPECT_EQ(Match(row), "hanmail");
    EXPECT_EQ(engtablebuf[row].type, ENG_ANYWHERE) << Describe(row);
    EXPECT_EQ(Field(engtablebuf[row].replace), Match(row)) << Describe(row);
    EXPECT_EQ(Match(row).size(), 7u) << Describe(row);
    EXPECT_EQ(Group(row), Group(row - 1)) << Describe(row);
}

TEST(EngTable, BeTable) {
    ASSERT_EQ(ENG_BETABLE_ROWS, 156);
    for (int i = 0; i < ENG_BETABLE_ROWS; ++i) {
        const char* w = betable[i];
        ASSERT_NE(std::memchr(w, 0, sizeof betable[i]), nullptr) << "slot " << i;
        EXPECT_LE(std::strlen(w), 13u) << w;
        EXPECT_EQ(std::strncmp(w, "be", 2), 0) << w;
        EXPECT_GT(std::strlen(w), 2u) << w;
        if (i > 0) {
            // Strictly ascending byte order, which also rules out the same word twice.
            EXPECT_LT(std::strcmp(betable[i - 1], w), 0) << betable[i - 1] << " / " << w;
        }
    }
    EXPECT_STREQ(betable[0], "beatchick");
    EXPECT_STREQ(betable[ENG_BETABLE_ROWS - 1], "bezique");
}

TEST(EngTable, WordLists) {
    ASSERT_EQ(ENG_YAKTB_ROWS, 72);
    std::set<std::string> yak;
    for (int i = 0; i < ENG_YAKTB_ROWS; ++i) {
        const std::string w(YakTB[i], strnlen(YakTB[i], sizeof YakTB[i]));
        // A length below the array size proves that the slot has its terminator.
        ASSERT_LT(w.size(), sizeof YakTB[i]) << "slot " << i;
        EXPECT_GE(w.size(), 2u) << "slot " << i;
        for (char c : w) EXPECT_TRUE(c >= 'a' && c <= 'z') << "slot " << i << ": " << w;
        EXPECT_TRUE(yak.insert(w).second) << "twice: " << w;
    }
    EXPECT_STREQ(YakTB[0], "ab");
    EXPECT_STREQ(YakTB[ENG_YAKTB_ROWS - 1], "en");

    // The order counts as well as the words, because ShortFormsAndWordsigns refers to slots by
    // number. The last slot is an empty string, so 23 of the 24 hold a word.
    const std::vector<std::string> defend = {"but",    "can",   "do",        "every", "from", "go",
                                             "have",   "just",  "knowledge", "like",  "more", "not",
                                             "people", "quite", "rather",    "so",    "that", "us",
                                             "very",   "will",  "it",        "you",   "as",   ""};
    ASSERT_EQ(ENG_DEFENDYAKTB_ROWS, 24);
    for (int i = 0; i < ENG_DEFENDYAKTB_ROWS; ++i) EXPECT_EQ(DefendYakTB[i], defend[i]) << i;

    const std::vector<std::string> low = {"was", "were", "by", "his", "in", "enough"};
    ASSERT_EQ(ENG_DEFENDLOWYAKTB_ROWS, 6);
    for (int i = 0; i < ENG_DEFENDLOWYAKTB_ROWS; ++i) EXPECT_EQ(DefendlowYakTB[i], low[i]) << i;

    // The lists name table rows: every DefendYakTB word is a whole-word row, and every lower
    // wordsign row is listed in DefendlowYakTB.
    for (int i = 0; i + 1 < ENG_DEFENDYAKTB_ROWS; ++i) {
        bool found = false;
        for (int r = 0; r < ENG_TABLE_ROWS; ++r) {
            found |= engtablebuf[r].type == ENG_WORD && Match(r) == DefendYakTB[i];
        }
        EXPECT_TRUE(found) << "no whole-word row for " << DefendYakTB[i];
    }
    // Checked from the rows to the list only: there are five rows of this type for six words, so
    // at least one word has no such row.
    for (int r = 0; r < ENG_TABLE_ROWS; ++r) {
        if (engtablebuf[r].type != ENG_LOWER_WORD) continue;
        EXPECT_NE(std::find(low.begin(), low.end(), Match(r)), low.end()) << Describe(r);
    }
}

TEST(EngIndex, BuiltIndexMatchesTheTable) {
    OwnedIndex built;
    ASSERT_NE(built.p, nullptr);
    int** def = DefaultEngIndex();
    ASSERT_NE(def, nullptr);
    for (int f = 0; f < ENG_INDEX_SIZE; ++f) {
        for (int s = 0; s < ENG_INDEX_SIZE; ++s) {
            // The index built at run time and the default one must agree in every cell, including
            // those with no rows.
            EXPECT_EQ(built.p[f][s], def[f][s]) << "index[" << f << "][" << s << "]";
        }
    }
    EXPECT_EQ(def[1][2], 8);    // ab: abalone
    // Entry 0 has two meanings: here it is the real row 0, while for "mc" below it says that the
    // group has no rows.
    EXPECT_EQ(def[27][4], 0);   // 'd
    EXPECT_EQ(def[27][19], 4);  // 's
    EXPECT_EQ(def[2][0], 75);   // b
    EXPECT_EQ(def[13][3], 0);   // mc: no rows

    // Each nonzero entry is the first row of its own group, and each group has its entry.
    for (int f = 0; f < ENG_INDEX_SIZE; ++f) {
        for (int s = 0; s < ENG_INDEX_SIZE; ++s) {
            const int r = def[f][s];
            // A zero can't be told apart from an empty group here, so it is passed over. The loop
            // over the rows below covers row 0, whose group must have 0 as its entry.
            if (r == 0) continue;
            ASSERT_TRUE(r > 0 && r < ENG_TABLE_ROWS) << "index[" << f << "][" << s << "]";
            EXPECT_EQ(Group(r), std::make_pair(f, s)) << Describe(r);
            EXPECT_TRUE(IsFirstOfGroup(r)) << Describe(r);
        }
    }
    for (int r = 0; r < ENG_TABLE_ROWS; ++r) {
        if (!IsFirstOfGroup(r)) continue;
        EXPECT_EQ(def[Group(r).first][Group(r).second], r) << Describe(r);
    }
    // Freeing a null index has to be harmless; the test passes by getting past this call.
    freeeng(nullptr);
}

TEST(EngIndex, EngCharRow) {
    EXPECT_EQ(EngCharRow('a'), 1);
    EXPECT_EQ(EngCharRow('z'), 26);
    EXPECT_EQ(EngCharRow('\''), 27);
    // The backquote and the opening brace stand just before 'a' and just after 'z' in ASCII, so
    // they test both ends of the range. Capitals are not folded to small letters.
    for (char c : {'A', 'Z', '`', '{', '-', '0', '\0', ' '}) EXPECT_EQ(EngCharRow(c), 0) << int(c);
    EXPECT_EQ(EngCharRow(char(0xB0)), 0);
}

TEST(EngSearch, WalksOneGroupInTableOrder) {
    OwnedIndex idx;
    CTransEng eng;
    eng.SetEngInit(idx.p);
    // The row is passed in and out: the search starts at it and, on a hit, leaves the matching row
    // in it. The result is the length of the match, or -1 when the rest of the group has none.
    int row = idx.p[1][6];
    EXPECT_EQ(eng.engsearch("afternoon", 1, 6, &row), 9);
    EXPECT_EQ(row, 28);
    ++row;  // the caller refused row 28: continue after it
    EXPECT_EQ(eng.engsearch("afternoon", 1, 6, &row), 5);
    EXPECT_EQ(row, 31);
    ++row;
    EXPECT_EQ(eng.engsearch("afternoon", 1, 6, &row), -1);

    row = idx.p[1][6];
    EXPECT_EQ(eng.engsearch("afz", 1, 6, &row), -1);
    // The entry for "mc" is 0, which is a row of another group. The search has to see that and
    // fail instead of going on through the apostrophe rows.
    row = idx.p[13][3];
    EXPECT_EQ(eng.engsearch("mcdonald", 13, 3, &row), -1);
    row = idx.p[27][19];
    EXPECT_EQ(eng.engsearch("'s", 27, 19, &row), 2);
    EXPECT_EQ(row, 4);

    // Rows with the same match are met in table order: in of types 4, 7, 3, 9.
    row = idx.p[9][14];
    // Each step moves one past the hit, as a caller does when it refuses a row. After the fourth
    // hit the row is 512 and the group has no further match for "in".
    for (int want = 508; want <= 511; ++want, ++row) {
        EXPECT_EQ(eng.engsearch("in", 9, 14, &row), 2);
        EXPECT_EQ(row, want);
    }
    EXPECT_EQ(eng.engsearch("in", 9, 14, &row), -1);

    // Without a handed-over index the translator's own serves the same search.
    CTransEng plain;
    row = DefaultEngIndex()[1][6];
    EXPECT_EQ(plain.engsearch("afternoon", 1, 6, &row), 9);
    EXPECT_EQ(row, 28);

    // A word of 200 characters: a row need only match its beginning, so the result is still 9.
    const std::string longWord = "afternoon" + std::string(191, 'x');
    row = idx.p[1][6];
    EXPECT_EQ(eng.engsearch(longWord.c_str(), 1, 6, &row), 9);
}

TEST(WordLists, FindIndex) {
    for (int i = 0; i < ENG_BETABLE_ROWS; ++i) EXPECT_EQ(CTransEng::FindIndex(betable[i]), i);
    EXPECT_EQ(CTransEng::FindIndex("became"), 9);
    // Only whole words in small letters are found: "becam" and "becamex" are one letter away from
    // "became", and "Became" differs by its capital. "ba" sorts before the first entry and "bezz"
    // after the last.
    for (const char* w : {"bell", "be", "becam", "becamex", "", "Became", "bezz", "ba"}) {
        EXPECT_EQ(CTransEng::FindIndex(w), -1) << '"' << w << '"';
    }
    EXPECT_EQ(CTransEng::FindIndex(("be" + std::string(198, 'z')).c_str()), -1);
}

TEST(WordLists, ShortFormsAndWordsigns) {
    // The comparison is between pointers: the result must be the table's own slot, whatever the
    // case of the word, and not merely an equal text.
    for (const char* w : {"ab", "AB", "aB", "Ab"}) EXPECT_EQ(CTransEng::IsYak(w), YakTB[0]) << w;
    EXPECT_EQ(CTransEng::IsYak("EN"), YakTB[ENG_YAKTB_ROWS - 1]);
    for (const char* w : {"abc", "a", "", "b l"}) EXPECT_EQ(CTransEng::IsYak(w), nullptr) << w;

    EXPECT_EQ(CTransEng::IsDefendYak("YOU"), DefendYakTB[21]);
    EXPECT_EQ(CTransEng::IsDefendYak("but"), DefendYakTB[0]);
    EXPECT_EQ(CTransEng::IsDefendYak("As"), DefendYakTB[22]);
    // The empty word must give null although DefendYakTB ends with an empty slot that equals it.
    for (const char* w : {"", "yo", "yous", "was"}) {
        EXPECT_EQ(CTransEng::IsDefendYak(w), nullptr) << '"' << w << '"';
    }

    EXPECT_EQ(CTransEng::IsDefendLowYak("Enough"), DefendlowYakTB[5]);
    EXPECT_EQ(CTransEng::IsDefendLowYak("WAS"), DefendlowYakTB[0]);
    for (const char* w : {"enoughs", "", "you"}) {
        EXPECT_EQ(CTransEng::IsDefendLowYak(w), nullptr) << '"' << w << '"';
    }

    const std::string longWord(200, 'A');
    // Begins with the listed word "ab" and runs on to 200 characters, so a comparison of the
    // beginning alone would wrongly accept it.
    const std::string longAb = "ab" + std::string(198, 'b');
    for (const std::string& w : {longWord, longAb}) {
        EXPECT_EQ(CTransEng::IsYak(w.c_str()), nullptr);
        EXPECT_EQ(CTransEng::IsDefendYak(w.c_str()), nullptr);
        EXPECT_EQ(CTransEng::IsDefendLowYak(w.c_str()), nullptr);
    }
}

// The backward English table, its one-cell wordsign lists and its first-cell index.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "RevEngTable.h"

namespace {

// Field() and the memchr check below apply this one width to comm and repl as well, so it holds
// only while those fields are no narrower than comp.
constexpr size_t kField = sizeof(RevEngTable::comp);

// strnlen stops at the field's width, so a field that fills it without a terminator yields just
// its own bytes instead of running on into the next field.
std::string Field(const char* f) {
    return std::string(f, strnlen(f, kField));
}

// "row 35 {"#", "an", "number start"}", for failure messages.
std::string Describe(int row) {
    // FindRow's -1 may be passed straight in: it gives "no row" instead of an index before the
    // table.
    if (row < 0 || row >= REV_ENG_ROWS) return "no row";
    const RevEngTable& r = engtblbuf[row];
    return "row " + std::to_string(row) + " {\"" + Field(r.comp) + "\", \"" + Field(r.comm) +
           "\", \"" + Field(r.repl) + "\"}";
}

// The cast makes the cell unsigned, so comparisons and the subtraction of 0x21 do not depend on
// whether char is signed.
BYTE FirstCell(int row) {
    return BYTE(engtblbuf[row].comp[0]);
}

// The first cells of the groups, in table order.
const char kGroupOrder[] = "!\"#$%&'()*+,-./0123456789:;<=>?@abcdefghijklmnopqrstuvwxyz[\\]^_";

// Both ends are inclusive: '!' owns rows 0 and 1, and a group of one row, such as '$', has first
// equal to last (38, 38).
struct Range {
    char cell;
    int first, last;
};

// clang-format off
const Range kRanges[] = {
    {'!', 0, 1},      {'"', 2, 33},     {'#', 34, 37},    {'$', 38, 38},    {'%', 39, 42},
    {'&', 43, 53},    {'\'', 54, 61},   {'(', 62, 65},    {')', 66, 68},    {'*', 69, 72},
    {'+', 73, 75},    {',', 76, 82},    {'-', 83, 88},    {'.', 89, 95},    {'/', 96, 99},
    {'0', 100, 105},  {'1', 106, 107},  {'2', 108, 134},  {'3', 135, 140},  {'4', 141, 155},
    {'5', 156, 157},  {'6', 158, 161},  {'7', 162, 166},  {'8', 167, 169},  {'9', 170, 174},
    {':', 175, 176},  {';', 177, 186},  {'<', 187, 187},  {'=', 188, 191},  {'>', 192, 193},
    {'?', 194, 197},  {'@', 198, 203},  {'a', 204, 244},  {'b', 245, 255},  {'c', 256, 262},
    {'d', 263, 274},  {'e', 275, 277},  {'f', 278, 289},  {'g', 290, 296},  {'h', 297, 302},
    {'i', 303, 305},  {'j', 306, 307},  {'k', 308, 309},  {'l', 310, 323},  {'m', 324, 333},
    {'n', 334, 339},  {'o', 340, 343},  {'p', 344, 352},  {'q', 353, 355},  {'r', 356, 367},
    {'s', 368, 375},  {'t', 376, 389},  {'u', 390, 392},  {'v', 393, 395},  {'w', 396, 399},
    {'x', 400, 407},  {'y', 408, 418},  {'z', 419, 420},  {'[', 421, 421},  {'\\', 422, 425},
    {']', 426, 426},  {'^', 427, 432},  {'_', 433, 482},
};
// clang-format on

struct FreeIndex {
    // As the deleter of OwnedIndex this returns the table through FreeEngIndex even when a failed
    // ASSERT leaves the test early.
    void operator()(IdxEngTable* p) const { FreeEngIndex(p); }
};
using OwnedIndex = std::unique_ptr<IdxEngTable, FreeIndex>;

// The row whose three fields are these, or -1.
int FindRow(const char* comp, const char* comm, const char* repl) {
    // Scans from row 0 and compares all three fields exactly, so the condition takes part: "b"
    // with "xce" and "but" is row 254, "b" with "aa" and "b" is row 255. Of identical rows the
    // lowest is returned.
    for (int r = 0; r < REV_ENG_ROWS; ++r) {
        const RevEngTable& row = engtblbuf[r];
        if (Field(row.comp) == comp && Field(row.comm) == comm && Field(row.repl) == repl) {
            return r;
        }
    }
    return -1;
}

}  // namespace

TEST(RevEngTable, RowsAndConditionCounts) {
    ASSERT_EQ(REV_ENG_ROWS, 483);
    // The constant and the real array size are checked separately, because the loops in this file
    // run to REV_ENG_ROWS and would leave the array if it were the larger.
    ASSERT_EQ(sizeof(engtblbuf) / sizeof(engtblbuf[0]), 483u);
    // The counts add up to 483, one condition per row, so giving a row another condition makes two
    // counts wrong. A condition not listed here becomes an extra key and fails the comparison too.
    const std::map<std::string, int> expected = {
        {"aa", 181}, {"xce", 125}, {"xca", 89}, {"ca", 19}, {"xcb", 18}, {"cd", 17},  {"xcn", 7},
        {"cm", 6},   {"ss", 5},    {"xc#", 4},  {"sxs", 2}, {"an", 1},   {".a", 1},   {"pa", 1},
        {"axs", 1},  {"-a", 1},    {"nn", 1},   {"xc~", 1}, {"na", 1},   {"xcxd", 1}, {"xcd", 1},
    };
    std::map<std::string, int> counts;
    for (int r = 0; r < REV_ENG_ROWS; ++r) ++counts[Field(engtblbuf[r].comm)];
    EXPECT_EQ(counts, expected);
}

TEST(RevEngTable, FieldsAreTerminatedLowerCaseCells) {
    for (int r = 0; r < REV_ENG_ROWS; ++r) {
        const RevEngTable& row = engtblbuf[r];
        for (const char* f : {row.comp, row.comm, row.repl}) {
            // The zero must lie inside the field itself. Field() would hide its absence, since it
            // cuts at the width anyway.
            ASSERT_NE(std::memchr(f, 0, kField), nullptr) << "row " << r << " unterminated";
        }
        const std::string comp = Field(row.comp);
        EXPECT_FALSE(comp.empty()) << Describe(r);
        EXPECT_FALSE(Field(row.comm).empty()) << Describe(r);
        EXPECT_FALSE(Field(row.repl).empty()) << Describe(r);
        for (const char c : comp) {
            // Printable ASCII without the space. The lower bound is also the base of the
            // first-cell index, where entry e stands for cell e + 0x21, so a lower cell at the
            // start of a row would have no entry.
            EXPECT_TRUE(BYTE(c) >= 0x21 && BYTE(c) <= 0x7E) << Describe(r);
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << Describe(r);
        }
    }
}

TEST(RevEngTable, GroupsAreContiguousInOrder) {
    // A cell is added each time the first cell changes from one row to the next. A group split in
    // two would put its cell in the string twice, so the one comparison checks both order and
    // contiguity.
    std::string order;
    for (int r = 0; r < REV_ENG_ROWS; ++r) {
        if (r == 0 || FirstCell(r) != FirstCell(r - 1)) order += char(FirstCell(r));
    }
    EXPECT_EQ(order, kGroupOrder);

    // Carries the row at which the next group must start. '!' ends at row 1, so '"' must start at
    // 2; after '_' ends at 482 the value must be 483. Gaps, overlaps and rows left over all show
    // up this way.
    int next = 0;
    for (const Range& g : kRanges) {
        EXPECT_EQ(g.first, next) << g.cell;
        for (int r = g.first; r <= g.last; ++r)
            EXPECT_EQ(FirstCell(r), BYTE(g.cell)) << Describe(r);
        next = g.last + 1;
    }
    EXPECT_EQ(next, REV_ENG_ROWS);
}

TEST(RevEngTable, IndicatorRows) {
    const struct {
        const char* comp;
        const char* comm;
        const char* repl;
    } rows[] = {
        {"#", "an", "number start"},          {",,", "aa", "capital start"},
        {",", "aa", "capital next"},          {";", "aa", "letter next"},
        {";,", "aa", "letter next capital"},  {";,,", "aa", "letter capital start"},
        {"_+", "aa", "ASCII start"},          {"_:", "aa", "termination"},
        {"b#", "xcn", "plus number start"},   {"com#", "xcn", "plus number start"},
        {"f#", "xcn", "plus number start"},   {"l#", "xcn", "plus number start"},
        {"lpt#", "xcn", "plus number start"}, {"m#", "xcn", "plus number start"},
        {"t#", "xcn", "plus number start"},
    };
    // The condition is matched along with the cells, so an indicator that kept its meaning but
    // changed its condition fails here.
    for (const auto& i : rows) EXPECT_GE(FindRow(i.comp, i.comm, i.repl), 0) << i.comp;

    // No other row names a state, and none produces "ASCII next".
    const std::string states[] = {
        "number start",        "capital start",        "capital next", "letter next",
        "letter next capital", "letter capital start", "ASCII start",  "termination",
        "plus number start",   "ASCII next",
    };
    // The 15 rows listed above have each been looked up, so a total of 15 leaves no room for
    // another. "ASCII next" is among the states but not among the listed rows, so a row producing
    // it would raise the total to 16.
    int named = 0;
    for (int r = 0; r < REV_ENG_ROWS; ++r) {
        for (const std::string& s : states) named += Field(engtblbuf[r].repl) == s;
    }
    EXPECT_EQ(named, int(sizeof rows / sizeof rows[0]));
}

TEST(RevEngTable, NamedRows) {
    const struct {
        int row;
        const char* comp;
        const char* comm;
        const char* repl;
    } rows[] = {
        {0, "!mvs", "xca", "themselves"}, {1, "!", "aa", "the"},
        {35, "#", "an", "number start"},  {115, "2g\"o", "xce", "begone"},
        {116, "2got", "xce", "begot"},    {117, "2gott5", "xce", "begotten"},
        {254, "b", "xce", "but"},         {255, "b", "aa", "b"},
        {469, "_:", "aa", "termination"}, {482, "_`", "aa", "@"},
    };
    for (const auto& e : rows) {
        // Both descriptions contain the row number, so equality fixes the position as well as the
        // content, and a failure prints the two rows in full. An identical row placed earlier
        // fails too, because FindRow returns the first.
        EXPECT_EQ(Describe(e.row), Describe(FindRow(e.comp, e.comm, e.repl))) << e.repl;
    }
}

TEST(RevEngTable, OneCellWordsigns) {
    // The alphabet without a, i and o, which leaves 23 letters.
    const char letters[] = "bcdefghjklmnpqrstuvwxyz";
    ASSERT_EQ(RevEngTrans::DEFEND_YAK_ROWS, 24);
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(std::string(RevEngTrans::DefendYakTB[i]), std::string(1, letters[i])) << i;
    }
    // The 24th entry is an empty string after the 23 letters. The second list has no such entry:
    // its 11 rows are all cells.
    EXPECT_STREQ(RevEngTrans::DefendYakTB[23], "");

    const char cells[] = "=()&/\\*!?%:";
    ASSERT_EQ(RevEngTrans::DEFEND_YAK2_ROWS, 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(std::string(RevEngTrans::DefendYakTB2[i]), std::string(1, cells[i])) << i;
    }

    // The first one-cell row of each listed cell reads its word.
    const char* words[] = {
        "but",   "can",  "do",    "every",  "from",  "go",     "have",  "just", "knowledge",
        "like",  "more", "not",   "people", "quite", "rather", "so",    "that", "us",
        "very",  "will", "it",    "you",    "as",    "for",    "of",    "with", "and",
        "still", "out",  "child", "the",    "this",  "shall",  "which",
    };
    const std::string all = std::string(letters) + cells;
    // The words follow the 23 letters and then the 11 cells, 34 in all. They are paired by
    // position, so a word added or dropped would shift the pairs after it.
    ASSERT_EQ(all.size(), sizeof words / sizeof words[0]);
    for (size_t i = 0; i < all.size(); ++i) {
        int found = -1;
        // The search stops at the first row made of this one cell, because order decides: for b,
        // "but" in row 254 stands ahead of the plain letter in row 255.
        for (int r = 0; r < REV_ENG_ROWS && found < 0; ++r) {
            if (Field(engtblbuf[r].comp) == std::string(1, all[i])) found = r;
        }
        ASSERT_GE(found, 0) << all[i];
        EXPECT_EQ(Field(engtblbuf[found].repl), words[i]) << Describe(found);
        // A letter's wordsign holds only as a whole word; the plain letter comes after it.
        if (i < 23) {
            const std::string letter(1, all[i]);
            EXPECT_EQ(Field(engtblbuf[found].comm), "xce") << Describe(found);
            // This also fails when the plain letter has no row at all, since FindRow then returns
            // -1, which is below any found row.
            EXPECT_GT(FindRow(letter.c_str(), "aa", letter.c_str()), found) << letter;
        }
    }
}

TEST(RevEngIndex, CoversEveryGroup) {
    const OwnedIndex made(MakeEngIndex());
    ASSERT_NE(made, nullptr);
    const IdxEngTable* builtIn = DefaultRevEngIndex();
    ASSERT_NE(builtIn, nullptr);

    // Keyed by index entry rather than by cell: '!' (0x21) is entry 0 and 'a' (0x61) is entry 64.
    // Entries without a key here are the ones that must be empty.
    std::map<int, Range> groups;
    for (const Range& g : kRanges) groups[BYTE(g.cell) - 0x21] = g;
    for (int e = 0; e < ENG_INDEX_ENTRIES; ++e) {
        // The index made on request and the built-in one are held to the same expectations, so
        // they cannot drift apart.
        for (const IdxEngTable* index : {static_cast<const IdxEngTable*>(made.get()), builtIn}) {
            const IdxEngTable& entry = index[e];
            ASSERT_NE(std::memchr(entry.ch, 0, sizeof entry.ch), nullptr) << e;
            const auto g = groups.find(e);
            if (g == groups.end()) {
                // A byte that begins no row (capitals, `{|}~`, 0x7F on): all zero.
                EXPECT_EQ(entry.ch[0], 0) << std::hex << e + 0x21;
                // Since the ends are inclusive, a start and end of 0 could by themselves mean row
                // 0. The empty ch checked before is what marks an entry without rows.
                EXPECT_EQ(entry.iStart, 0) << std::hex << e + 0x21;
                EXPECT_EQ(entry.iEnd, 0) << std::hex << e + 0x21;
                continue;
            }
            EXPECT_EQ(std::string(entry.ch), std::string(1, g->second.cell));
            EXPECT_EQ(entry.iStart, g->second.first) << g->second.cell;
            EXPECT_EQ(entry.iEnd, g->second.last) << g->second.cell;
        }
    }
    EXPECT_EQ(DefaultRevEngIndex(), builtIn);  // built once
}

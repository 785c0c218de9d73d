// The forward English contraction table, its two-letter index and the word lists the English
// translator consults.
#ifndef BRAILLE_ENGINE_HB_ENGTABLE_H
#define BRAILLE_ENGINE_HB_ENGTABLE_H

constexpr int ENG_TABLE_ROWS = 904;
constexpr int ENG_INDEX_SIZE = 28;  // row numbers: 0 other, 1-26 a-z, 27 apostrophe
constexpr int ENG_BETABLE_ROWS = 156;
constexpr int ENG_YAKTB_ROWS = 72;
constexpr int ENG_DEFENDYAKTB_ROWS = 24;
constexpr int ENG_DEFENDLOWYAKTB_ROWS = 6;

// Rows the English translator refers to by number.
constexpr int ENG_ROW_BE = 191;          // "be" as a whole word
constexpr int ENG_ROW_COM = 257;         // "com" written as letters next to a hyphen
constexpr int ENG_ROW_REA = 697;         // "rea" before a non-letter
constexpr int ENG_ROW_FIRST_LETTER = 7;  // rows 0-6 are the apostrophe endings

// Where a row may be used in a word (the type field).
// clang-format off
enum EngRowType : char {
    ENG_ANYWHERE = 1,      // anywhere; includes the one-letter rows
    ENG_WORD = 2,          // as a whole word only
    ENG_START = 3,         // at the start of a word (and as a whole word, except "in")
    ENG_INSIDE = 4,        // neither first nor last
    ENG_ARTICLE = 5,       // a, and, for, of, the, with: anywhere
    ENG_JOINING = 6,       // by, into, to: as a whole word followed by another word
    ENG_NOT_START = 7,     // anywhere but the start
    ENG_BE = 8,            // row 191
    ENG_LOWER_WORD = 9,    // lower wordsigns standing alone
    ENG_REA = 10,          // row 697
    ENG_START_PREFIX = 11, // at the start, never ending the word
    ENG_COM_LETTERS = 12,  // row 257
    ENG_ENDING = 13,       // the apostrophe endings
};
// clang-format on

// One table row: the source text it stands for and the cells it writes when contracted.
struct engtablet {
    char type;
    char match[16];
    char replace[16];
};

// Rows 0-6 are the apostrophe endings, then the rows of each first letter a-z; within a first
// letter the rows of each second character form one contiguous group, searched in table order.
extern const engtablet engtablebuf[ENG_TABLE_ROWS];
// Words whose leading "be" takes the be contraction, strictly ascending.
extern const char betable[ENG_BETABLE_ROWS][14];
// Letter groups that, standing as a word, would read as a short form.
extern const char YakTB[ENG_YAKTB_ROWS][20];
// Words written as one-letter wordsigns (the last slot is empty).
extern const char DefendYakTB[ENG_DEFENDYAKTB_ROWS][20];
// Words written as lower wordsigns.
extern const char DefendlowYakTB[ENG_DEFENDLOWYAKTB_ROWS][20];

// Row number of a character in the index: 1-26 for a-z, 27 for the apostrophe, 0 for anything
// else (upper-case letters included).
inline int EngCharRow(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    return c == '\'' ? 27 : 0;
}
// The index pair of a table row: the row numbers of its first two characters (27 first for the
// apostrophe endings; the second is 0 for a one-letter match). -1 and -1 outside the table.
inline void EngRowPair(int row, int* first, int* second) {
    if (row < 0 || row >= ENG_TABLE_ROWS) {
        *first = *second = -1;
        return;
    }
    const char* m = engtablebuf[row].match;
    *first = row < ENG_ROW_FIRST_LETTER ? 27 : EngCharRow(m[0]);
    *second = m[0] != 0 ? EngCharRow(m[1]) : 0;
}

// Builds the 28 x 28 index: index[f][s] is the first row of the group (f, s), 0 where no row
// has that pair. The rows and the array come from malloc; release them with freeeng. Returns
// a null pointer when memory runs out.
int** initeng();
void freeeng(int** index);
// The same index, built once and kept for the life of the process (never freed).
int** DefaultEngIndex();

#endif  // BRAILLE_ENGINE_HB_ENGTABLE_H

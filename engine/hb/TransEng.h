// English forward translation: one word at a time, uncontracted, contracted or copied.
#ifndef BRAILLE_ENGINE_HB_TRANSENG_H
#define BRAILLE_ENGINE_HB_TRANSENG_H

#include <cstddef>
#include <initializer_list>

#include "BrailleCode.h"
#include "ByteIO.h"
#include "EngTable.h"
#include "Types.h"

class CTransmain;

// Bits of passinfo::flags owned by the English translator.
constexpr int ENG_FLAG_JOINED = 0x08;      // a joining word (by, into, to) was contracted
constexpr int ENG_FLAG_ARTICLE = 0x10;     // an article-like wordsign stood before a word
constexpr int ENG_FLAG_SPACE = 0x20;       // cleared by the translator and by spaces
constexpr int ENG_FLAG_CAPS_BREAK = 0x40;  // an all-capital word ended at ' or - and a letter

class CTransEng {
public:
    static constexpr int kMaxWord = 80;  // letters taken by one call

    CTransEng() = default;
    virtual ~CTransEng() = default;

    void SetTransmain(CTransmain* pTransmain) { NewTransmain = pTransmain; }
    // Hands over the two-letter index of the contraction table (initeng). Without one the
    // translator uses an index of its own.
    void SetEngInit(int** pPt) {
        engtabindex = pPt;
        engtabentry = ENG_TABLE_ROWS;
    }

    // Translates the word at the start of src, appending to des (the whole output);
    // prevDesIndex is the driver's output index at the start of the call. Sets the driver's
    // srccount/descount and returns the bytes written; 0 when no word starts at src.
    unsigned long transenglish(const CByteReader& src, CByteWriter& des, passinfo* info,
                               int prevDesIndex);

    // Copies the word at src (letters, apostrophes, grave accents stored as apostrophes) into
    // des, at most kMaxWord characters and always within desSize; a trailing apostrophe of a
    // longer word is dropped. Returns the word's length.
    static int getwordstr(const CByteReader& src, char* des, size_t desSize, int grade);
    // 0: str[0] is no capital; 1: a capital followed by a lower-case letter somewhere (or
    // alone); 2: two or more characters, the first a capital and no later one lower case.
    static char checkcapstatus(const char* str);
    unsigned long TransMode(const CByteReader& src, CByteWriter& des, passinfo* info);

    // Table search from row *index within the group (first, second): the length of the first
    // row whose match is a prefix of str (*index left at it), or -1.
    int engsearch(const char* str, int first, int second, int* index) const;
    // Position of pWord in betable, or -1.
    static int FindIndex(const char* pWord);
    // The slot of YakTB, DefendYakTB or DefendlowYakTB equal to the word in any case, or null.
    static const char* IsYak(const char* wordstr);
    static const char* IsDefendYak(const char* wordstr);
    static const char* IsDefendLowYak(const char* wordstr);
    static int getindex(char c) { return EngCharRow(c); }

    CTransmain* NewTransmain = nullptr;
    int engtabentry = 0;
    int** engtabindex = nullptr;

private:
    struct WordState;
    // transenglish for one word; with letterSign the word starts with a letter sign.
    // *needsSign tells that the word stopped at an apostrophe after letters that need one.
    unsigned long TranslateWord(const CByteReader& src, CByteWriter& des, passinfo* info,
                                bool letterSign, bool* needsSign);
    // The index in use: the one handed over, or the built-in one.
    int** Index() const { return engtabindex ? engtabindex : DefaultEngIndex(); }
    int FirstRow(int first, int second) const;
    bool Accept(WordState& w, int row, int m) const;
    bool DefendedWordsign(const WordState& w, BYTE c, size_t e, bool lowerSign) const;
    bool SingleLetterSign(const WordState& w, int row, BYTE c, size_t e) const;
    // Whether the character before the word is an apostrophe.
    bool AfterApostrophe() const;
};

#endif  // BRAILLE_ENGINE_HB_TRANSENG_H

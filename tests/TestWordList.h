// The system English word list, shared by the English test suites.
#ifndef BRAILLE_TESTS_TESTWORDLIST_H
#define BRAILLE_TESTS_TESTWORDLIST_H

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "BrailleCode.h"

constexpr char kWordFile[] = "/usr/share/dict/words";

struct WordList {
    bool found = false;
    std::vector<std::string> words;  // ASCII letters and apostrophes only
    size_t withApostrophe = 0;
    size_t skipped = 0;  // words with other bytes (accented letters in UTF-8)
};

// The list, read once.
inline const WordList& Words() {
    static const WordList list = [] {
        WordList l;
        std::ifstream in(kWordFile);
        l.found = bool(in);
        std::string w;
        while (std::getline(in, w)) {
            if (!w.empty() && w.back() == '\r') w.pop_back();
            if (w.empty()) continue;
            const bool plain = std::all_of(
                w.begin(), w.end(), [](char c) { return IsAsciiLetter(BYTE(c)) || c == '\''; });
            if (!plain) {
                ++l.skipped;
                continue;
            }
            if (w.find('\'') != std::string::npos) ++l.withApostrophe;
            l.words.push_back(w);
        }
        return l;
    }();
    return list;
}

#endif  // BRAILLE_TESTS_TESTWORDLIST_H

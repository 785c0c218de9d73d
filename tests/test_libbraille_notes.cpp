// The reentrant interface's accounts of what translation does not keep: braille_forward_notes
// (characters written as something else) and braille_unread_bytes (code that backward
// translation skips), checked against what braille_forward and braille_backward really do.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "libbraille.h"

namespace {

using Handle = std::unique_ptr<braille_t, decltype(&braille_free)>;

Handle NewHandle() {
    return Handle(braille_new(), &braille_free);
}

const unsigned char* Code(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string Forward(braille_t* h, const std::string& text) {
    std::string code(16 * text.size() + 16, '\0');
    const int n = braille_forward(h, text.data(), text.size(),
                                  reinterpret_cast<unsigned char*>(&code[0]), code.size());
    EXPECT_GE(n, 0);
    code.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return code;
}

std::string Backward(braille_t* h, const std::string& code) {
    std::string text(12 * code.size() + 16, '\0');
    const int n = braille_backward(h, Code(code), code.size(), &text[0], text.size());
    EXPECT_GE(n, 0);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

std::vector<braille_note_t> Notes(const std::string& text) {
    const int n = braille_forward_notes(text.data(), text.size(), nullptr, 0);
    EXPECT_GE(n, 0) << text;
    std::vector<braille_note_t> notes(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(braille_forward_notes(text.data(), text.size(), notes.data(), notes.size()), n);
    return notes;
}

// The bytes of the UTF-8 character that starts with b.
size_t CharLength(char b) {
    const unsigned char u = static_cast<unsigned char>(b);
    return u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
}

// The text with each character that a note names replaced by what the note says is written.
std::string Substituted(const std::string& text, const std::vector<braille_note_t>& notes) {
    std::string out;
    size_t index = 0, k = 0;
    for (size_t at = 0; at < text.size(); ++index) {
        const size_t len = CharLength(text[at]);
        if (k < notes.size() && notes[k].index == index) {
            out += notes[k++].written;
        } else {
            out.append(text, at, len);
        }
        at += len;
    }
    return out;
}

struct NoteCase {
    const char* text;
    std::vector<std::pair<size_t, unsigned long>> notes;  // index and character, in order
    std::vector<int> kinds;
    std::vector<std::string> written;
};

// Each note says what forward translation writes: the text with the notes applied translates
// to the same code.
TEST(ForwardNotes, NameWhatForwardTranslationWrites) {
    const NoteCase cases[] = {
        {"점자 and 123", {}, {}, {}},
        {"", {}, {}, {}},
        {"caf\u00e9", {{3, 0xE9}}, {BRAILLE_NOTE_DECOMPOSED}, {"e"}},
        {"\ufb01ne \u00c5",
         {{0, 0xFB01}, {4, 0xC5}},
         {BRAILLE_NOTE_DECOMPOSED, BRAILLE_NOTE_DECOMPOSED},
         {"fi", "A"}},
        {"\u3318", {{0, 0x3318}}, {BRAILLE_NOTE_DECOMPOSED}, {"\u30b0\u30e9\u30e0"}},
        {"a\u00a0b", {{1, 0xA0}}, {BRAILLE_NOTE_DECOMPOSED}, {" "}},
        {"\U0001F600\uc810", {{0, 0x1F600}}, {BRAILLE_NOTE_BLANK}, {" "}},
        {"x\ufffd", {{1, 0xFFFD}}, {BRAILLE_NOTE_BLANK}, {" "}},
        // A byte-order mark is dropped at the start only; elsewhere it has no braille.
        {"\ufeff\u00e9\ufeff",
         {{1, 0xE9}, {2, 0xFEFF}},
         {BRAILLE_NOTE_DECOMPOSED, BRAILLE_NOTE_BLANK},
         {"e", " "}},
        // Conjoining jamo are composed; a leading jamo without its vowel is a blank, noted
        // where it stands although its blank is written only once the next character comes.
        {"\u1100\u1161\u11a8", {}, {}, {}},
        {"\uac00\u11a8\u1100\u1161 \u1112\U0001F600",
         {{5, 0x1112}, {6, 0x1F600}},
         {BRAILLE_NOTE_BLANK, BRAILLE_NOTE_BLANK},
         {" ", " "}},
        {"\u1100x\u0301",
         {{0, 0x1100}, {2, 0x301}},
         {BRAILLE_NOTE_BLANK, BRAILLE_NOTE_BLANK},
         {" ", " "}},
    };
    Handle h = NewHandle();
    ASSERT_TRUE(h);
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<braille_note_t> notes = Notes(c.text);
        ASSERT_EQ(notes.size(), c.notes.size());
        for (size_t k = 0; k < notes.size(); ++k) {
            EXPECT_EQ(notes[k].index, c.notes[k].first);
            EXPECT_EQ(notes[k].character, c.notes[k].second);
            EXPECT_EQ(notes[k].kind, c.kinds[k]);
            EXPECT_STREQ(notes[k].written, c.written[k].c_str());
        }
        EXPECT_EQ(Forward(h.get(), Substituted(c.text, notes)), Forward(h.get(), c.text));
        // Split before a character that joins nothing before it, the pieces give the same
        // notes.
        const std::string text = c.text;
        size_t index = 0;
        for (size_t at = 0; at < text.size(); ++index) {
            const size_t len = CharLength(text[at]);
            const std::string next = text.substr(at, len);
            const bool joins = next >= "\u1100" && next <= "\u11ff";
            if (at > 0 && !joins && next != "\ufeff") {
                std::vector<braille_note_t> pieces = Notes(text.substr(0, at));
                for (braille_note_t n : Notes(text.substr(at))) {
                    n.index += index;
                    pieces.push_back(n);
                }
                ASSERT_EQ(pieces.size(), notes.size()) << at;
                for (size_t k = 0; k < notes.size(); ++k) {
                    EXPECT_EQ(pieces[k].index, notes[k].index);
                    EXPECT_EQ(pieces[k].kind, notes[k].kind);
                }
            }
            at += len;
        }
    }
}

TEST(ForwardNotes, FillOnlyTheirCountAndRefuseBadInput) {
    const char text[] = "\u00e9\U0001F600\u00e8";  // three notes
    braille_note_t notes[4];
    std::memset(notes, 0x55, sizeof notes);
    EXPECT_EQ(braille_forward_notes(text, BRAILLE_NUL_TERMINATED, notes, 2), 3);
    EXPECT_EQ(notes[1].kind, BRAILLE_NOTE_BLANK);
    EXPECT_EQ(notes[2].kind, 0x55555555);  // beyond the count: untouched
    EXPECT_EQ(braille_forward_notes(nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(braille_forward_notes(nullptr, BRAILLE_NUL_TERMINATED, nullptr, 0), 0);

    std::memset(notes, 0x55, sizeof notes);
    EXPECT_EQ(braille_forward_notes(text, sizeof text - 1, nullptr, 1), BRAILLE_EINVAL);
    EXPECT_EQ(braille_forward_notes(nullptr, 3, notes, 4), BRAILLE_EINVAL);
    EXPECT_EQ(braille_forward_notes("a\xC3", 2, notes, 4), BRAILLE_ETEXT);
    EXPECT_EQ(braille_forward_notes("\xC3\xA9\0b", 4, notes, 4), BRAILLE_ETEXT);
    // A length past the limits is refused before a byte is read (four bytes on the heap).
    const std::vector<char> small = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(braille_forward_notes(small.data(), SIZE_MAX - 1, notes, 4), BRAILLE_ETOOBIG);
    for (const braille_note_t& n : notes) EXPECT_EQ(n.kind, 0x55555555);
}

struct UnreadCase {
    const char* code;
    std::vector<braille_unread_t> unread;
};

// The places named are those backward translation skips: the code read without the bytes
// they leave out gives the same text, and a 0x01 stepped over is missing from the text.
TEST(UnreadBytes, NameWhatBackwardTranslationSkips) {
    const UnreadCase cases[] = {
        {"\xE0\xC0 &", {}},
        {"", {}},
        {"\xA0\x41\xE0", {{0, BRAILLE_UNREAD_NO_CODE, 2}}},
        {"\xE0\xFF", {{1, BRAILLE_UNREAD_NO_CODE, 1}}},
        {"\xD8\x41\xE0", {{0, BRAILLE_UNREAD_NO_BLOCK, 1}}},
        {"\xD8\x84\x41\x0D\x42\xD8\x85\xE0", {{3, BRAILLE_UNREAD_IN_BLOCK, 1}}},
        {"\x01\xE0\x01\x01\xE0",
         {{0, BRAILLE_UNREAD_STEPPED_OVER, 1}, {2, BRAILLE_UNREAD_STEPPED_OVER, 1}}},
        {"\xE0\xD6\xB0", {{1, BRAILLE_UNREAD_CUT_SHORT, 0}}},
        {"\xD6\xA2\xE6\xD6\xA2\xFF", {{3, BRAILLE_UNREAD_NO_CHARACTER, 0}}},
    };
    Handle h = NewHandle();
    ASSERT_TRUE(h);
    for (const UnreadCase& c : cases) {
        const std::string code = c.code;
        SCOPED_TRACE(::testing::PrintToString(code));
        std::vector<braille_unread_t> found(8);
        const int n = braille_unread_bytes(Code(code), code.size(), found.data(), found.size());
        ASSERT_EQ(n, static_cast<int>(c.unread.size()));
        std::string read = code;
        bool stepped = false, noCharacter = false;
        for (size_t k = static_cast<size_t>(n); k-- > 0;) {
            EXPECT_EQ(found[k].pos, c.unread[k].pos);
            EXPECT_EQ(found[k].kind, c.unread[k].kind);
            EXPECT_EQ(found[k].skipped, c.unread[k].skipped);
            stepped = stepped || found[k].kind == BRAILLE_UNREAD_STEPPED_OVER;
            noCharacter = noCharacter || found[k].kind == BRAILLE_UNREAD_NO_CHARACTER ||
                          found[k].kind == BRAILLE_UNREAD_CUT_SHORT;
            read.erase(found[k].pos, static_cast<size_t>(found[k].skipped));
        }
        if (!stepped) {
            EXPECT_EQ(Backward(h.get(), read), Backward(h.get(), code));
        }
        EXPECT_EQ(Backward(h.get(), code).find("\xEF\xBF\xBD") != std::string::npos, noCharacter);
    }
}

TEST(UnreadBytes, FillOnlyTheirCountAndRefuseBadInput) {
    const std::string code = "\xA0\x41\xD8\x41\xFF";
    braille_unread_t found[4];
    std::memset(found, 0x55, sizeof found);
    EXPECT_EQ(braille_unread_bytes(Code(code), code.size(), found, 1), 3);
    EXPECT_EQ(found[0].kind, BRAILLE_UNREAD_NO_CODE);
    EXPECT_EQ(found[1].kind, 0x55555555);
    EXPECT_EQ(braille_unread_bytes(Code(code), BRAILLE_NUL_TERMINATED, nullptr, 0), 3);
    EXPECT_EQ(braille_unread_bytes(nullptr, 0, nullptr, 0), 0);

    std::memset(found, 0x55, sizeof found);
    EXPECT_EQ(braille_unread_bytes(Code(code), code.size(), nullptr, 2), BRAILLE_EINVAL);
    EXPECT_EQ(braille_unread_bytes(nullptr, 2, found, 4), BRAILLE_EINVAL);
    EXPECT_EQ(braille_unread_bytes(Code(std::string("\xE0\0\xA0", 3)), 3, found, 4), BRAILLE_ECODE);
    const std::vector<unsigned char> small = {0xE0, 0xE0, 0xE0, 0xE0};
    EXPECT_EQ(braille_unread_bytes(small.data(), SIZE_MAX - 1, found, 4), BRAILLE_ETOOBIG);
    EXPECT_EQ(braille_unread_bytes(small.data(), static_cast<size_t>(INT_MAX) + 1, found, 4),
              BRAILLE_ETOOBIG);
    for (const braille_unread_t& f : found) EXPECT_EQ(f.kind, 0x55555555);
}

}  // namespace

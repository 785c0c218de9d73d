// The library's stages on strings, through a translation handle (libbraille.h): each result
// sized by the library itself, into buffers that are kept from call to call.
#ifndef BRAILLE_TOOLS_CLI_PIPELINE_H
#define BRAILLE_TOOLS_CLI_PIPELINE_H

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

struct braille;

// A stage the library refused: its error (BRAILLE_E*).
class StageError : public std::runtime_error {
public:
    explicit StageError(int error);
    int error() const { return m_error; }

private:
    int m_error;
};

// A translation handle and the calls of the tool on it. Each call replaces out with the whole
// result, or throws StageError (std::bad_alloc when the tool itself runs out of memory).
class Stages {
public:
    Stages();  // throws std::bad_alloc when the library cannot make a handle
    ~Stages();
    Stages(const Stages&) = delete;
    Stages& operator=(const Stages&) = delete;

    void SetGrade(int grade);
    void SetCells(int cells);

    // Well-formed UTF-8 text without a zero byte -> braille code.
    void Forward(const std::string& text, std::string& code);
    // Braille code (no zero byte) -> display text.
    void Display(const std::string& code, std::string& display);
    // Braille code -> UTF-8 text; a byte pair that is no KS C 5601 character gives U+FFFD.
    void Backward(const std::string& code, std::string& text);
    // Display cells (braille ASCII or Unicode braille, one line) -> UTF-8 text, read in the
    // language given (BRAILLE_LANG_*).
    void ReadCells(const std::string& cells, int language, std::string& text);
    // Braille code -> display lines, each ended by "\r\n".
    void Wrap(const std::string& code, std::string& lines);

private:
    braille* m_handle;
    size_t m_cells = 32;
};

// The stages on one handle shared by the calls below (and by the tool): the grade and the cell
// count set on it hold for all of them.
Stages& SharedStages();

// Buffers up to this many bytes are kept for the next line; larger ones are given back.
constexpr size_t kKeptBuffer = size_t(1) << 20;
// Gives back the memory of a buffer that grew past kKeptBuffer.
void ReleaseIfLarge(std::string& buffer);

// The stages on SharedStages() as values.
std::string ForwardCode(const std::string& text);
std::string DisplayText(const std::string& code);
std::string BackwardText(const std::string& code);
// The display lines without their "\r\n".
std::vector<std::string> WrapLines(const std::string& code);

// A byte of braille code that backward translation does not read as it stands (the kinds of
// braille_unread_bytes, BRAILLE_UNREAD_*).
struct UnreadByte {
    enum Kind {
        kNoCode = 1,   // of no byte class: skipped, a byte of 0x80 or more with the next byte
        kNoBlock,      // 0xD8 not followed by 0x84: skipped alone
        kInBlock,      // a byte of an undefined-cell block that is no cell and no marker
        kCutShort,     // an extension code 0xD6 with fewer than two bytes after it
        kSteppedOver,  // a 0x01 where an item would start
        kNoCharacter,  // an extension code whose two bytes are no KS C 5601 character: U+FFFD
    };
    size_t pos;
    Kind kind;
    bool withNext;  // the skip takes the byte after it too
};

// The bytes of code (no zero byte) that backward translation leaves unread or reads as U+FFFD,
// in the order of the code, as the library finds them (braille_unread_bytes). Throws as the
// stages do.
std::vector<UnreadByte> UnreadBytes(const std::string& code);

#endif

// The braille command: its modes and forms, its errors and exit codes, and the program itself
// in a pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BrailleTool.h"
#include "Brf.h"
#include "CellText.h"
#include "InputSample.h"
#include "Pipeline.h"
#include "StringUtils.h"
#include "TestFaq.h"
#include "TestProcess.h"
#include "TextCodec.h"
#include "brailleWrapper.h"

namespace {

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun Tool(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = RunBrailleTool(args, in, out, err);
    return {status, out.str(), err.str()};
}

std::string Hex(unsigned b) {
    return RenderHex(std::string(1, static_cast<char>(b)));
}

std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct ModeCase {
    std::vector<std::string> args;
    std::string input, out;
};

// Names a case by its command line in messages (GoogleTest would dump the object's bytes).
void PrintArgs(const std::vector<std::string>& args, std::ostream* os) {
    *os << "braille";
    for (const std::string& a : args) *os << ' ' << a;
}

void PrintTo(const ModeCase& c, std::ostream* os) {
    PrintArgs(c.args, os);
}

class ToolModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ToolModes, WriteEachLineInTheChosenForm) {
    const ModeCase& c = GetParam();
    const ToolRun r = Tool(c.args, c.input);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolModes,
    ::testing::Values(
        // forward: the cells of the braille (blanks are U+2800), or the code itself.
        ModeCase{{"forward", "점자", "braille", "123"}, "", "⠨⠎⠢⠨⠀⠴⠃⠗⠇⠀⠼⠁⠃⠉\n"},
        ModeCase{{}, "점자\n", "⠨⠎⠢⠨\n"},  // forward is the default mode
        ModeCase{{"-f", "hex", "forward", "점자"}, "", "AE F3 B5 AE\n"},
        ModeCase{{"--format=ascii", "forward", "점자"}, "", ".s5.\n"},
        ModeCase{{"forward", "the"}, "", "⠮\n"},
        ModeCase{{"-g", "0", "forward", "the"}, "", "⠞⠓⠑\n"},
        ModeCase{{"--grade=0", "forward", "the"}, "", "⠞⠓⠑\n"},
        // display: the display bytes in every form.
        ModeCase{{"-f", "ascii", "display", "한글 점자 (Braille) 1/2"},
                 "",
                 "j3`! .s5. -0,brl- #a_/#b\n"},
        ModeCase{{"-fhex", "display", "점자"}, "", "2E 73 35 2E\n"},
        // Lines one by one: CR LF and a last line without its line break; an empty line
        // gives an empty line.
        ModeCase{{"-f", "hex", "forward"}, "점자\r\n\n점자", "AE F3 B5 AE\n\nAE F3 B5 AE\n"},
        // wrap: as many lines as the cells need.
        ModeCase{{"-c", "20", "-f", "ascii", "wrap", "한국어 점자 Braille 123 테스트입니다."},
                 "",
                 "j3`mas .s5. 0,brl4 \n#abc hn,{h{obcoi4\n"},
        ModeCase{{"--cells", "3", "wrap", "점자 점자"}, "", "⠨⠎⠢\n⠨⠀\n⠨⠎⠢\n⠨\n"},
        // back: braille code in hex (any case, blanks optional), display text in braille
        // ASCII or Unicode braille.
        ModeCase{{"-f", "hex", "back"}, "AE F3 B5 AE\naef3b5ae\n\n", "점자\n점자\n\n"},
        ModeCase{{"-f", "hex", "back", "D6 B0 A1"}, "", "가\n"},
        ModeCase{{"-f", "ascii", "back", ".s5."}, "", "점자\n"},
        ModeCase{{"back", "⠨⠎⠢⠨"}, "", "점자\n"},
        // stages: every stage of a line.
        ModeCase{{"stages", "점자"},
                 "",
                 "text:     점자\ncode:     AE F3 B5 AE\ndisplay:  ⠨⠎⠢⠨\nback:     점자\n"
                 "wrap:     ⠨⠎⠢⠨\n\n"},
        // Blanks of Unicode that KS C 5601 lacks are blanks.
        ModeCase{{"-f", "hex", "forward", "가\u00A0나\u2009다"}, "", "A4 20 E3 20 E9\n"},
        // "--" ends the options.
        ModeCase{{"-f", "hex", "forward", "--", "-g"}, "", "8C 3B 67\n"}));

struct ErrorCase {
    ErrorCase(std::vector<std::string> a, std::string i, int s, std::string e, std::string o = "")
        : args(std::move(a)),
          input(std::move(i)),
          status(s),
          err(std::move(e)),
          out(std::move(o)) {}
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;  // a part of the message
    std::string out;  // what is still written
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    PrintArgs(c.args, os);
}

class ToolErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ToolErrors, AreReportedWithTheirExitCode) {
    const ErrorCase& c = GetParam();
    const ToolRun r = Tool(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Usage, ToolErrors,
    ::testing::Values(
        ErrorCase{{"--colour"}, "", kExitUsage, "unknown option '--colour'\nTry 'braille --help'."},
        ErrorCase{{"-g", "2"}, "", kExitUsage, "--grade must be 0 or 1, not '2'"},
        ErrorCase{{"-g"}, "", kExitUsage, "option '-g' needs a value"},
        ErrorCase{{"--cells=0", "wrap"}, "", kExitUsage, "--cells must be a number from 1 to 1000"},
        ErrorCase{{"-c", "12x"}, "", kExitUsage, "not '12x'"},
        ErrorCase{{"-f", "dots"}, "", kExitUsage, "--format must be unicode, ascii, brf or hex"},
        ErrorCase{{"점자"}, "", kExitUsage, "unknown mode '점자'"},
        ErrorCase{
            {"-i", "x.txt", "forward", "text"}, "", kExitUsage, "give TEXT or --input, not both"},
        ErrorCase{{"-i", "/nonexistent/x.txt"},
                  "",
                  kExitNoInput,
                  "cannot open '/nonexistent/x.txt': No such file or directory"},
        ErrorCase{{"-i", "/"}, "", kExitNoInput, "cannot read '/': it is a directory"}));

// A run over lines with faults: every line still gives its output, each fault is reported
// once with its line and column, and the run exits with 65.
struct LineCase {
    std::vector<std::string> args;
    std::string input, out;
    std::string err;  // all of standard error
};

void PrintTo(const LineCase& c, std::ostream* os) {
    PrintArgs(c.args, os);
}

class ToolLineFaults : public ::testing::TestWithParam<LineCase> {};

TEST_P(ToolLineFaults, AreReportedAndTheLinesStillTranslated) {
    const LineCase& c = GetParam();
    const ToolRun r = Tool(c.args, c.input);
    EXPECT_EQ(r.status, kExitData);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

// The messages of lines of standard input, each {line number, message}.
std::string InputErrors(std::initializer_list<std::pair<int, std::string>> messages) {
    std::string err;
    for (const auto& m : messages)
        err += "braille: standard input:" + std::to_string(m.first) + ": " + m.second + "\n";
    return err;
}

// The message of a line given as arguments.
std::string ArgumentError(const std::string& message) {
    return "braille: argument:1: " + message + "\n";
}

// A character written as its decomposition gets a note, which leaves the exit status alone;
// Unicode's spaces, written as spaces, get none.
TEST(ToolNotes, DecomposedCharactersAreNotedNotFaults) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {{"-f", "hex", "forward", "café"},
         kExitOk,
         "43 41 46 45\n",
         ArgumentError("U+00E9 'é' at column 4 is not in KS C 5601: written as 'e'")},
        {{"-f", "hex", "forward", "\u00A0a\u2003"}, kExitOk, "20 61 20\n", ""},
        // One note for the line; a blank beside it is still bad input.
        {{"-f", "hex", "forward", "ﬁ가ñ😀"},
         kExitData,
         "46 49 A4 3B 6E 20\n",
         ArgumentError("2 characters not in KS C 5601 are written as their decompositions, the "
                       "first U+FB01 'ﬁ' at column 1 as 'fi'") +
             ArgumentError("U+1F600 at column 4 has no braille (not in KS C 5601): translated "
                           "as a blank")},
    };
    for (const Case& c : cases) {
        const ToolRun r = Tool(c.args, "");
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_EQ(r.out, c.out) << c.args.back();
        EXPECT_EQ(r.err, c.err) << c.args.back();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Text, ToolLineFaults,
    ::testing::Values(
        // Invalid UTF-8 and a NUL inside a line (read as text, a NUL makes it binary): U+FFFD,
        // a blank each; the rest translated and the lines around it too.
        LineCase{{"--text", "-f", "hex"},
                 std::string("가\n가\xC3(나") + '\0' + "다\xFF\n가\n",
                 "A4\nA4 20 87 E3 20 E9 20\nA4\n",
                 InputErrors({{2, "invalid UTF-8 byte C3 at column 2: read as U+FFFD, a blank"},
                              {2, "NUL character at column 5: read as U+FFFD, a blank"},
                              {2, "invalid UTF-8 byte FF at column 7: read as U+FFFD, a blank"}})},
        // Each byte of an encoded surrogate begins no character; an invalid byte is not
        // counted again among the characters without braille.
        LineCase{{"-f", "hex"},
                 "\xED\xA0\x80\n\xFF\xF0\x9F\x98\x80\n",
                 "20 20 20\n20 20\n",
                 InputErrors({{1, "invalid UTF-8 byte ED at column 1: read as U+FFFD, a blank"},
                              {1, "invalid UTF-8 byte A0 at column 2: read as U+FFFD, a blank"},
                              {1, "invalid UTF-8 byte 80 at column 3: read as U+FFFD, a blank"},
                              {2, "invalid UTF-8 byte FF at column 1: read as U+FFFD, a blank"},
                              {2,
                               "U+1F600 at column 2 has no braille (not in KS C 5601): "
                               "translated as a blank"}})},
        // A line's messages in the order of their columns.
        LineCase{{"-f", "hex"},
                 "\xF0\x9F\x98\x80\xFF\n",
                 "20 20\n",
                 InputErrors({{1,
                               "U+1F600 at column 1 has no braille (not in KS C 5601): "
                               "translated as a blank"},
                              {1, "invalid UTF-8 byte FF at column 2: read as U+FFFD, a blank"}})},
        // A character without braille is one blank, whatever its length in UTF-8.
        LineCase{{"-f", "hex", "forward", "가😀나"},
                 "",
                 "A4 20 E3\n",
                 ArgumentError("U+1F600 at column 2 has no braille (not in KS C 5601): "
                               "translated as a blank")},
        LineCase{{"-f", "hex", "forward", "©가😀"},
                 "",
                 "20 A4 20\n",
                 ArgumentError("2 characters have no braille (not in KS C 5601), the first "
                               "U+00A9 at column 1: translated as blanks")}));

INSTANTIATE_TEST_SUITE_P(
    Back, ToolLineFaults,
    ::testing::Values(
        // Unicode braille: what is no cell is read as a blank cell.
        LineCase{{"back"},
                 "⠨⠎⠢⠨가⠨⠎⠢⠨\n⠨⠎⠢⠨⣿⠨⠎⠢⠨\n⠨⠎⠢⠨\xFF⠨⠎⠢⠨\n",
                 "점자 점자\n점자 점자\n점자 점자\n",
                 InputErrors({{1, "U+AC00 at column 5 is not a cell: read as a blank cell"},
                              {2, "U+28FF at column 5 is an eight-dot cell: read as a blank cell"},
                              {3, "invalid UTF-8 byte FF at column 5: read as a blank cell"}})},
        LineCase{{"-f", "ascii", "back"},
                 ".s5.\xC3\xA9.s5.\n.s5.\xFF.s5.\n",
                 "점자 점자\n점자 점자\n",
                 InputErrors({{1, "U+00E9 at column 5 is not braille ASCII: read as a blank cell"},
                              {2,
                               "byte FF at column 5 is not braille ASCII: read as a blank "
                               "cell"}})},
        // Hex: a bad pair, a lone digit and bytes 00 and 0A are left out.
        LineCase{{"-f", "hex", "back"},
                 "AE G3\nAE F\n00\nAE 00 F3 B5 AE\nE0 0A E0\n",
                 "자\n자\n\n점자\nㄱㄱ\n",
                 InputErrors({{1, "not a hex digit at column 4: the pair left out"},
                              {2, "odd number of hex digits: the digit at column 4 left out"},
                              {3, "byte 00 at column 1 would end the braille code: left out"},
                              {4, "byte 00 at column 4 would end the braille code: left out"},
                              {5,
                               "byte 0A at column 4 is a line break, which would split the "
                               "line: left out"}})},
        // Bytes that backward translation skips: of no class (from 80 on with the byte after
        // it), 0xD8 without its block, a non-cell inside a block, a lone 0x01, a cut extension
        // code.
        LineCase{{"-f", "hex", "back"},
                 "E0 FF E0\nE0 A0 E0 D3 E0\nD8 E0\nD8 84 41 80 D8 85\nE0 01 E0\nE0 D6 B0\n",
                 "ㄱ\nㄱ\nㄱ\n^1^\nㄱㄱ\nㄱ\xEF\xBF\xBD\n",
                 InputErrors(
                     {{1,
                       "byte FF at column 4 is no braille code: not read (with the byte after "
                       "it)"},
                      {2,
                       "byte A0 at column 4 is no braille code: not read (with the byte after "
                       "it)"},
                      {2,
                       "byte D3 at column 10 is no braille code: not read (with the byte "
                       "after it)"},
                      {3, "byte D8 at column 1 opens no undefined-cell block: not read"},
                      {4, "byte 80 at column 10 is no cell of its undefined-cell block: not read"},
                      {5, "byte 01 at column 4 is stepped over: not read"},
                      {6, "the extension code at column 4 is cut short: not read whole"},
                      {6,
                       "the extension code at column 4 reads as a byte pair that is no KS C "
                       "5601 character: written as U+FFFD"}})},
        // A byte the reading skips before a pair that is no hex: in column order.
        LineCase{{"-f", "hex", "back", "FF E0 G3"},
                 "",
                 "\n",
                 ArgumentError("byte FF at column 1 is no braille code: not read (with the byte "
                               "after it)") +
                     ArgumentError("not a hex digit at column 7: the pair left out")},
        // Bytes of no class inside an extension code are its character: only the pair is
        // reported.
        LineCase{{"-f", "hex", "back", "D6 FF FF"},
                 "",
                 "\xEF\xBF\xBD\n",
                 ArgumentError("the extension code at column 1 reads as a byte pair that is no "
                               "KS C 5601 character: written as U+FFFD")}));

// Text of the real world through the tool.
INSTANTIATE_TEST_SUITE_P(
    RealText, ToolModes,
    ::testing::Values(
        // Cyrillic and kana have extension codes; the display shows the undefined mark.
        ModeCase{{"forward"}, "Привет\n", "⠸⠑⠸⠸⠑⠸⠸⠑⠸⠸⠑⠸⠸⠑⠸⠸⠑⠸\n"},
        ModeCase{{"-f", "hex", "forward", "ひらがな カタカナ"},
                 "",
                 "D6 AA D2 D6 AA E9 D6 AA AC D6 AA CA 20 D6 AB AB D6 AB BF D6 AB AB D6 AB CA\n"},
        // Conjoining jamo are composed: the braille of 한글.
        ModeCase{{"forward"}, "\u1112\u1161\u11ab\u1100\u1173\u11af\n", "⠚⠒⠈⠮\n"},
        // A byte-order mark that starts the input is no character.
        ModeCase{{"forward"}, "\xEF\xBB\xBF점자\n점자\n", "⠨⠎⠢⠨\n⠨⠎⠢⠨\n"},
        ModeCase{{"back"}, "\xEF\xBB\xBF⠨⠎⠢⠨\n", "점자\n"},
        // The separator after a digit before Hangul: U+28C0, 7F in braille ASCII, and back.
        ModeCase{{"forward", "I18n은"}, "", "⠴⠠⠊⠼⠁⠓⠝⣀⠵\n"},
        ModeCase{{"-f", "ascii", "forward", "I18n은"}, "", "0,i#ahn\x7Fz\n"},
        ModeCase{{"back", "⠴⠠⠊⠼⠁⠓⠝⣀⠵"}, "", "I18n은\n"},
        ModeCase{{"-f", "ascii", "back"}, "0,i#ahn\x7Fz\n", "I18n은\n"},
        // Bytes of no class as the operands of codes are read.
        ModeCase{{"-f", "hex", "back", "D6 B0 D3 D8 84 41 D8 85 D5 80 41"}, "", "겋^1^a\n"}));

// Braille code brings back the text of scripts without cells of their own.
TEST(Tool, HexBringsBackCyrillicKanaAndComposedJamo) {
    const std::pair<std::string, std::string> cases[] = {
        {"Привет", "Привет"},
        {"ひらがな カタカナ", "ひらがな カタカナ"},
        {"\u1112\u1161\u11ab\u1100\u1173\u11af", "한글"}};
    for (const auto& c : cases) {
        const ToolRun code = Tool({"-f", "hex", "forward", c.first});
        const ToolRun back = Tool({"-f", "hex", "back"}, code.out);
        EXPECT_EQ(back.out, c.second + "\n") << code.out;
        EXPECT_EQ(code.err + back.err, "");
    }
}

// The bytes the scan names as skipped are those backward translation skips: the code read
// without them gives the same text, and a 0x01 named as stepped over (which still keeps its
// neighbours apart) is missing from the text. Every byte in a few places: between Hangul cells,
// letters, digits and marks, after a run of control bytes, inside an undefined-cell block.
TEST(Tool, TheBytesNamedAsSkippedAreSkippedByTheReading) {
    const std::string contexts[][2] = {{"\xE0", "\xE0\xE0"}, {"A", "A"},
                                       {"\xC0", "\xC0"},     {"\x80", "\x80"},
                                       {"\x02\x01", "\xE0"}, {"\xD8\x84", "\xD8\x85\xE0"}};
    const std::string noClass = "\xA0\xD3\xD4\xD9\xDA\xDB\xFF";
    const auto ones = [](const std::string& s) { return std::count(s.begin(), s.end(), '\x01'); };
    Braille_Open();
    for (unsigned x = 1; x <= 0xFF; ++x) {
        for (const auto& context : contexts) {
            const std::string code = context[0] + static_cast<char>(x) + context[1];
            std::string read = code;
            bool stepped = false;
            const std::vector<UnreadByte> unread = UnreadBytes(code);
            for (auto u = unread.rbegin(); u != unread.rend(); ++u) {
                stepped = stepped || u->kind == UnreadByte::kSteppedOver;
                if (u->kind != UnreadByte::kCutShort && u->kind != UnreadByte::kNoCharacter)
                    read.erase(u->pos, u->withNext ? 2 : 1);
            }
            SCOPED_TRACE(RenderHex(code));
            const std::string text = BackwardText(code);
            if (!stepped) {
                EXPECT_EQ(BackwardText(read), text);
            }
            // Control bytes are written as they are: only the unread 0x01 are missing.
            EXPECT_EQ(ones(text), ones(read));
            if (&context == &contexts[0] &&
                noClass.find(static_cast<char>(x)) != std::string::npos) {
                EXPECT_EQ(unread.size(), 1u);
            }
        }
    }
    Braille_Close();
}

TEST(Tool, HelpShowsUsageAndExamples) {
    const ToolRun r = Tool({"--help"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out.rfind("Usage: braille [OPTION]... [MODE] [TEXT]...\n", 0), 0u);
    EXPECT_NE(r.out.find("Examples:\n"), std::string::npos);
    EXPECT_NE(r.out.find("Exit status:"), std::string::npos);
    EXPECT_EQ(Tool({"forward", "-h"}).status, kExitOk);
}

TEST(Tool, VersionIsTheProjects) {
    const ToolRun r = Tool({"--version"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "braille (libbraille) " BRAILLE_EXPECTED_VERSION "\n");
    EXPECT_EQ(r.err, "");
}

TEST(Tool, AWriteErrorEndsTheRun) {
    std::istringstream in("점자\n점자\n");
    std::ostringstream out, err;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(RunBrailleTool({}, in, out, err), kExitIo);
    EXPECT_EQ(err.str(), "braille: write error\n");
}

// An extension code is named by its column exactly when the text read back holds U+FFFD.
TEST(Tool, ExtensionCodesThatAreNoCharacterAreNamed) {
    const unsigned bytes[] = {0x41, 0x7E, 0x80, 0xA1, 0xB0, 0xC8, 0xC9, 0xFE, 0xFF};
    for (unsigned lead : bytes) {
        for (unsigned trail : bytes) {
            const std::string code = "E0 D6 " + Hex(lead) + " " + Hex(trail) + " E0";
            const ToolRun r = Tool({"-f", "hex", "back", code});
            const bool replaced = r.out.find("\xEF\xBF\xBD") != std::string::npos;
            EXPECT_EQ(r.err.find("the extension code at column 4 reads as a byte pair") !=
                          std::string::npos,
                      replaced)
                << code << ": " << r.err;
            EXPECT_EQ(r.status, replaced ? kExitData : kExitOk) << code;
        }
    }
}

// Lines are read against their limit: a longer line is reported when it passes it, skipped to
// its end and written as an empty line, and the lines after it are translated. Lines across
// the reader's pieces (16 KB) and at the limit itself are whole.
TEST(Tool, ALineOverTheLimitIsReportedAndSkipped) {
    ToolSetting setting;
    setting.maxLineBytes = 40000;
    const std::string atLimit(40000, 'a'), over(100000, 'z'), piece(16383, 'a');
    std::istringstream in("a\n" + over + "\n" + atLimit + "\n" + piece + "\n" + over);
    std::ostringstream out, err;
    EXPECT_EQ(RunBrailleTool({"-f", "ascii", "forward"}, in, out, err, setting), kExitData);
    const auto alone = [](const std::string& line) {
        return Tool({"-f", "ascii", "forward"}, line + "\n").out;
    };
    EXPECT_TRUE(out.str() == alone("a") + "\n" + alone(atLimit) + alone(piece) + "\n");
    const std::string message =
        ": the line is longer than 40,000 bytes: not translated, skipped to its end, written as "
        "an empty line\n";
    EXPECT_EQ(err.str(),
              "braille: standard input:2" + message + "braille: standard input:5" + message);
}

// A long line is translated whole, in every mode: each stage is sized by the library (words
// whose braille reads back five times as long, a line of display text wider than a piece of
// output).
TEST(Tool, ALongLineIsTranslatedWhole) {
    const std::string unit = "knowledge 점자 1,234 ", cells = "0\"kl$ge4 .s5. #a1bcd ";
    std::string line, display;
    for (int k = 0; k < 10000; ++k) line += unit, display += cells;
    const ToolRun code = Tool({"-f", "hex", "forward"}, line + "\n");
    ASSERT_EQ(code.status, kExitOk) << code.err;
    const ToolRun back = Tool({"-f", "hex", "back"}, code.out);
    EXPECT_EQ(back.status, kExitOk) << back.err;
    EXPECT_EQ(back.out, line + "\n");
    EXPECT_EQ(Tool({"-f", "ascii", "display"}, line + "\n").out, display + "\n");
    // The lines of wrap, put together again, are the display text here.
    const ToolRun wrap = Tool({"-f", "ascii", "-c", "40", "wrap"}, line + "\n");
    std::string joined;
    std::istringstream lines(wrap.out);
    for (std::string l; std::getline(lines, l);) joined += l;
    EXPECT_EQ(joined, display);
}

TEST(Tool, ReadsTheLinesOfAFile) {
    const std::string path = TempPath("braille-lines");
    // A file that starts with a byte-order mark.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF점자\n\xFF\n";
    const ToolRun r = Tool({"-f", "hex", "-i", path});
    EXPECT_EQ(r.status, kExitData);
    EXPECT_EQ(r.out, "AE F3 B5 AE\n20\n");
    EXPECT_EQ(r.err, "braille: " + path +
                         ":2: invalid UTF-8 byte FF at column 1: read as U+FFFD, a blank\n");
    EXPECT_EQ(Tool({"-f", "hex", "-i", "-"}, "점자\n").out, "AE F3 B5 AE\n");
    unlink(path.c_str());
}

// Text as UTF-16 bytes in either byte order.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string out;
    for (char16_t u : text) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

// Bytes of a fixed pseudo-random sequence without NUL.
std::string NoiseWithoutNul(size_t n) {
    std::string out;
    uint32_t x = 12345;
    while (out.size() < n) {
        x = x * 1103515245u + 12345u;
        const char b = static_cast<char>(x >> 24);
        if (b != 0) out += b;
    }
    return out;
}

// What the leading bytes of an input look like: text in UTF-8 or CP949 (braille ASCII's
// separator 7F, form feeds, escapes, Latin letters of another code page and a few stray
// controls among it), binary (a NUL, or many control bytes), or UTF-16.
TEST(InputSample, TellsTextFromBinaryAndUtf16) {
    struct Case {
        const char* what;
        std::string sample;
        Encoding encoding;
        InputLook::Kind kind;
    };
    std::string controls;
    for (int k = 0; k < 3000; ++k) controls += static_cast<char>(k % 2 == 0 ? 0x01 + k % 6 : 0x1C);
    std::string words;  // 32-bit integers: zero bytes in every unit
    for (uint32_t k = 1; k <= 200; ++k) words += std::string(reinterpret_cast<char*>(&k), 4);
    const Case cases[] = {
        {"empty", "", Encoding::kUtf8, InputLook::kText},
        {"UTF-8", "점자 braille 123\n한글\n", Encoding::kUtf8, InputLook::kText},
        {"CP949 read as UTF-8", "\xC1\xA1\xC0\xDA \xC1\xA4\xBA\xB8\n", Encoding::kUtf8,
         InputLook::kText},
        {"UTF-8 read as CP949", "점자 한글\n", Encoding::kCp949, InputLook::kText},
        {"braille ASCII separators", "0,i#ahn\x7Fz\n\x7F\x7F\x7F\x7F\x7F\x7F\n", Encoding::kUtf8,
         InputLook::kText},
        {"BRF", "\f.S5.\r\n#A\r\n\f", Encoding::kUtf8, InputLook::kText},
        {"escapes, tabs, BEL, BS", "\x1B[1mbold\x1B[0m\tx\b\a\v\n", Encoding::kUtf8,
         InputLook::kText},
        {"Latin-1",
         "\xC7"
         "a a \xE9t\xE9 tr\xE8s \xE9l\xE9gant, \xE0 c\xF4t\xE9 de la for\xEAt\n",
         Encoding::kUtf8, InputLook::kText},
        {"three stray controls",
         "a\x01"
         "b\x02"
         "c\x03\n",
         Encoding::kUtf8, InputLook::kText},
        {"a character cut at the end", "점자\xEC\xA0", Encoding::kUtf8, InputLook::kText},
        {"control bytes", controls, Encoding::kUtf8, InputLook::kControl},
        {"noise without NUL", NoiseWithoutNul(65536), Encoding::kUtf8, InputLook::kControl},
        {"a NUL", std::string("abc\0def", 7), Encoding::kUtf8, InputLook::kNul},
        {"integers", words, Encoding::kUtf8, InputLook::kNul},
        {"UTF-16LE with its mark", Utf16(u"\uFEFF점자", false), Encoding::kUtf8, InputLook::kUtf16},
        {"UTF-16BE with its mark", Utf16(u"\uFEFF점자", true), Encoding::kUtf8, InputLook::kUtf16},
        {"UTF-16LE", Utf16(u"점자 abc\n한글\n", false), Encoding::kUtf8, InputLook::kUtf16},
        {"UTF-16BE", Utf16(u"점자 abc\n한글\n", true), Encoding::kCp949, InputLook::kUtf16},
    };
    for (const Case& c : cases) {
        const InputLook look = LookAtSample(c.sample, c.encoding);
        EXPECT_EQ(look.kind, c.kind) << c.what << ": " << look.odd << " of " << look.looked;
    }
    EXPECT_TRUE(LookAtSample(Utf16(u"점자 abc\n", true), Encoding::kUtf8).bigEndian);
    EXPECT_FALSE(LookAtSample(Utf16(u"점자 abc\n", false), Encoding::kUtf8).bigEndian);
    const InputLook counted = LookAtSample(controls, Encoding::kUtf8);
    EXPECT_EQ(counted.odd, 3000u);
    EXPECT_EQ(counted.looked, 3000u);
    // The first NUL, its column in characters of the encoding.
    for (const auto& at : {std::make_pair(std::string("one\ntwo\n가나다abc"), Encoding::kUtf8),
                           std::make_pair(std::string("one\ntwo\n\xB0\xA1\xB3\xAA\xB4\xD9"
                                                      "abc"),
                                          Encoding::kCp949)}) {
        const InputLook look = LookAtSample(at.first + '\0' + "\n\n" + '\0', at.second);
        EXPECT_EQ(look.kind, InputLook::kNul);
        EXPECT_EQ(look.line, 3u);
        EXPECT_EQ(look.column, 7u);
    }
}

// An input that looks binary gives one message naming it, is not translated, and sets exit
// status 65; the next input is translated. --text reads it as text.
TEST(ToolBinary, IsReportedOnceAndNotTranslated) {
    const std::string text = TempPath("braille-text"), binary = TempPath("braille-binary");
    std::ofstream(text, std::ios::binary) << "점자\n";
    std::string controls;
    for (int k = 0; k < 3000; ++k) controls += static_cast<char>(0x01 + k % 6);
    const std::pair<std::string, std::string> cases[] = {
        {std::string("가\n나\nabc점자d") + '\0' + "\xFF\n" + NoiseWithoutNul(3000),
         "looks like a binary file (a NUL byte at line 3, column 7): not translated (--text "
         "reads it as text)"},
        {controls,
         "looks like a binary file (3,000 of its first 3,000 bytes are control bytes): not "
         "translated (--text reads it as text)"},
        {Utf16(u"\uFEFF점자 braille\n", false),
         "looks like UTF-16LE text, which braille does not read: not translated (iconv -f "
         "UTF-16LE -t UTF-8 converts it)"},
        {Utf16(u"점자 braille\n한글\n", true),
         "looks like UTF-16BE text, which braille does not read: not translated (iconv -f "
         "UTF-16BE -t UTF-8 converts it)"},
    };
    for (const auto& c : cases) {
        std::ofstream(binary, std::ios::binary | std::ios::trunc) << c.first;
        const ToolRun file = Tool({"-f", "hex", "-i", binary, "-i", text});
        EXPECT_EQ(file.status, kExitData);
        EXPECT_EQ(file.out, "AE F3 B5 AE\n");
        EXPECT_EQ(file.err, "braille: " + binary + ": " + c.second + "\n");
        const ToolRun input = Tool({"-f", "ascii", "back"}, c.first);
        EXPECT_EQ(input.status, kExitData);
        EXPECT_EQ(input.out, "");
        EXPECT_EQ(input.err, "braille: standard input: " + c.second + "\n");

        // As text: every line translated, the messages bounded.
        const ToolRun read = Tool({"-a", "-f", "hex", "-i", binary});
        EXPECT_EQ(read.status, c.first == controls ? kExitOk : kExitData) << read.err;
        EXPECT_EQ(Lines(read.out).size(), Lines(c.first).size());
        EXPECT_LE(Lines(read.err).size(), kMaxMessages + 1) << read.err;
        EXPECT_EQ(read.err.find("looks like"), std::string::npos);
    }

    // Braille ASCII, a fifth of it the separator 7F, is text.
    std::string ascii, back;
    for (int k = 0; k < 40; ++k) ascii += "0,i#ahn\x7Fz\n\x7F\x7F\n", back += "I18n은\n\n";
    std::ofstream(binary, std::ios::binary | std::ios::trunc) << ascii;
    const ToolRun separators = Tool({"-f", "ascii", "back", "-i", binary});
    EXPECT_EQ(separators.status, kExitOk) << separators.err;
    EXPECT_EQ(separators.out, back);
    unlink(text.c_str());
    unlink(binary.c_str());
}

// Each input shows at most kMaxMessages messages, then their count; the hints said once are
// shown besides, and the output is what each line gives alone.
TEST(ToolMessages, AreBoundedForEachInput) {
    const std::string bad = TempPath("braille-bad"), cp949 = TempPath("braille-cp949");
    std::string lines, alone;
    for (int k = 0; k < 300; ++k) {
        const std::string line = k % 3 == 0 ? "가\xFF" : k % 3 == 1 ? "😀나" : "é";
        lines += line + "\n";
        alone += Tool({"-f", "hex"}, line + "\n").out;
    }
    std::ofstream(bad, std::ios::binary) << lines;
    std::ofstream f(cp949, std::ios::binary);
    for (int k = 0; k < 30; ++k) f << "\xC1\xA1\xC0\xDA\n";
    f.close();
    const ToolRun r = Tool({"-f", "hex", "-i", bad, "-i", bad, "-i", cp949});
    EXPECT_EQ(r.status, kExitData);
    std::string cp949Out;
    for (int k = 0; k < 30; ++k) cp949Out += Tool({"-f", "hex"}, "\xC1\xA1\xC0\xDA\n").out;
    EXPECT_EQ(r.out, alone + alone + cp949Out);
    std::string want;
    for (int input = 0; input < 2; ++input) {
        for (size_t k = 0; k < kMaxMessages; ++k) {
            want += "braille: " + bad + ":" + std::to_string(k + 1) + ": " +
                    (k % 3 == 0   ? "invalid UTF-8 byte FF at column 2: read as U+FFFD, a blank"
                     : k % 3 == 1 ? "U+1F600 at column 1 has no braille (not in KS C 5601): "
                                    "translated as a blank"
                                  : "U+00E9 'é' at column 1 is not in KS C 5601: written as 'e'") +
                    "\n";
        }
        want += "braille: " + bad + ": 280 more messages not shown\n";
    }
    want += "braille: " + cp949 +
            ":1: the text is not UTF-8 but reads as CP949 (EUC-KR); to read it so, write: "
            "braille -e cp949 -f hex -i " +
            bad + " -i " + bad + " -i " + cp949 + "\n";
    for (size_t k = 0; k < kMaxMessages; ++k) {
        want += "braille: " + cp949 + ":" + std::to_string(k + 1) +
                ": the line is not UTF-8: 4 bytes read as U+FFFD, blanks, the first at column 1\n";
    }
    want += "braille: " + cp949 + ": 10 more messages not shown\n";
    EXPECT_EQ(r.err, want);

    // The words of TEXT are one input; one message more than the bound is counted too.
    const ToolRun words = Tool({"-f", "hex", "forward", std::string(kMaxMessages + 1, '\xFF')});
    EXPECT_EQ(words.status, kExitData);
    EXPECT_EQ(Lines(words.err).size(), kMaxMessages + 1);
    EXPECT_EQ(Lines(words.err).back(), "braille: argument: 1 more message not shown");
    unlink(bad.c_str());
    unlink(cp949.c_str());
}

// The program itself: exit codes, and forward then back through a pipe.
std::string Shell(const std::string& script, int* status = nullptr) {
    const ProcessResult r = RunProcess({"/bin/sh", "-c", script}, "", {"BRAILLE=" BRAILLE_TOOL});
    if (status != nullptr) *status = r.status;
    EXPECT_EQ(r.err, "") << script;
    return r.out;
}

TEST(ToolProgram, ExitCodes) {
    EXPECT_EQ(RunProcess({BRAILLE_TOOL, "--help"}, "").status, kExitOk);
    EXPECT_EQ(RunProcess({BRAILLE_TOOL, "--grade", "7"}, "").status, kExitUsage);
    EXPECT_EQ(RunProcess({BRAILLE_TOOL, "-i", "/nonexistent"}, "").status, kExitNoInput);
    EXPECT_EQ(RunProcess({BRAILLE_TOOL}, "\xFF\n").status, kExitData);
    const ProcessResult ok = RunProcess({BRAILLE_TOOL, "-f", "hex"}, "점자\n");
    EXPECT_EQ(ok.status, kExitOk);
    EXPECT_EQ(ok.out, "AE F3 B5 AE\n");
}

// An endless line (here 70 MB of zeros, read as text) is stopped at the limit, with a message
// and exit 65, not read whole into memory.
TEST(ToolProgram, ALineOverTheLimitIsStoppedWhileRead) {
    const ProcessResult r =
        RunProcess({"/bin/sh", "-c", "head -c 70000000 /dev/zero | \"$BRAILLE\" -a -f hex"}, "",
                   {"BRAILLE=" BRAILLE_TOOL});
    EXPECT_EQ(r.status, kExitData);
    EXPECT_EQ(r.out, "\n");
    EXPECT_EQ(r.err,
              "braille: standard input:1: the line is longer than 67,108,864 bytes: not "
              "translated, skipped to its end, written as an empty line\n");
}

// Binary standard input, through a pipe: one message at once, nothing read beyond the sample.
TEST(ToolProgram, BinaryStandardInputIsRefusedAtOnce) {
    const ProcessResult r =
        RunProcess({"/bin/sh", "-c", "head -c 70000000 /dev/zero | \"$BRAILLE\" -f hex -"}, "",
                   {"BRAILLE=" BRAILLE_TOOL});
    EXPECT_EQ(r.status, kExitData);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "braille: standard input: looks like a binary file (a NUL byte at line 1, column "
              "1): not translated (--text reads it as text)\n");
}

TEST(ToolProgram, ForwardThenBackGivesTheSampleAgain) {
    const std::string sample = ReadWholeFile(BRAILLE_SAMPLE);
    for (const char* grade : {"0", "1"}) {
        SCOPED_TRACE(grade);
        const std::string tool = std::string("\"$BRAILLE\" -g ") + grade;
        const std::string in = " -i " BRAILLE_SAMPLE;
        // Braille code: the exact round trip.
        EXPECT_EQ(Shell(tool + " -f hex forward" + in + " | " + tool + " -f hex back"), sample);
        // Display text, read back through its cells, which carry no case in either form: every
        // line comes back in automatic mode, lines wholly of English also with --lang en.
        for (const char* form : {"ascii", "unicode"}) {
            SCOPED_TRACE(form);
            const std::string cells =
                tool + " -f " + form + " forward" + in + " | " + tool + " -f " + form + " back";
            const std::vector<std::string> want = Lines(sample), automatic = Lines(Shell(cells)),
                                           english = Lines(Shell(cells + " --lang en"));
            ASSERT_EQ(automatic.size(), want.size());
            ASSERT_EQ(english.size(), want.size());
            for (size_t k = 0; k < want.size(); ++k) {
                EXPECT_EQ(automatic[k], want[k]);
                const bool hangul = want[k].find_first_of("\xEA\xEB\xEC\xED") != std::string::npos;
                if (!hangul) {
                    EXPECT_EQ(english[k], want[k]);
                }
            }
        }
    }
}

// A line translated forward and back by the library itself.
std::string LibraryRoundTrip(const std::string& line) {
    const std::wstring text = WideOfUtf8(line);
    const size_t size = 16 * text.size();
    std::vector<unsigned char> code(size + 1, 0);
    if (size > 0) Braille_TransForward(text.c_str(), code.data(), static_cast<int>(size));
    std::vector<char> back(12 * size + 16, 0);
    Braille_TransBackward(code.data(), back.data(), static_cast<int>(back.size() - 1));
    std::string utf8;
    AppendKscAsUtf8(back.data(), std::strlen(back.data()), utf8);
    return utf8;
}

// Every line of the FAQ comes back as a line, in braille code as the library reads it.
TEST(ToolFaq, ForwardThenBackKeepsEveryLine) {
    const std::string& faq = FaqText();
    if (faq.empty()) GTEST_SKIP() << "the Korean FAQ is not installed";
    const std::vector<std::string> lines = Lines(faq);

    const ToolRun code = Tool({"-f", "hex", "forward"}, faq);
    const ToolRun back = Tool({"-f", "hex", "back"}, code.out);
    EXPECT_EQ(Lines(code.out).size(), lines.size());
    EXPECT_EQ(back.err, "");
    const std::vector<std::string> got = Lines(back.out);
    ASSERT_EQ(got.size(), lines.size());
    Braille_Open();
    Braille_SetGrade(1);
    for (size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(got[k], LibraryRoundTrip(lines[k])) << k + 1;
    Braille_Close();

    // Unicode braille: every cell that forward writes is read.
    const ToolRun cells = Tool({"forward"}, faq);
    const ToolRun text = Tool({"back"}, cells.out);
    EXPECT_EQ(Lines(cells.out).size(), lines.size());
    EXPECT_EQ(Lines(text.out).size(), lines.size());
    EXPECT_EQ(text.err, "");
}

// The command as a Unix filter: files, standard input, output, encodings, braille ASCII's case,
// options a mode does not use, and hints. Each case is a command line with its standard input,
// and all of its exit status, output and standard error. In the arguments and in err, {A} and
// {B} stand for two UTF-8 files, {K} for a CP949 file and {O} for the output file.
struct FilterCase {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out, err;
    std::string file = "";  // what {O} holds afterwards
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    PrintArgs(c.args, os);
}

class ToolFilter : public ::testing::TestWithParam<FilterCase> {
protected:
    static void SetUpTestSuite() {
        files_ = {{"{A}", TempPath("braille-a")},
                  {"{B}", TempPath("braille-b")},
                  {"{K}", TempPath("braille-k")},
                  {"{O}", TempPath("braille-o")}};
        std::ofstream(files_[0].second, std::ios::binary) << "점자\n";
        std::ofstream(files_[1].second, std::ios::binary) << "가\n\xFF\n";
        // 점자 정보 in code page 949.
        std::ofstream(files_[2].second, std::ios::binary) << "\xC1\xA1\xC0\xDA \xC1\xA4\xBA\xB8\n";
    }
    static void TearDownTestSuite() {
        for (const auto& f : files_) unlink(f.second.c_str());
    }
    static std::string Fill(std::string s) {
        for (const auto& f : files_) {
            for (size_t at; (at = s.find(f.first)) != std::string::npos;)
                s.replace(at, f.first.size(), f.second);
        }
        return s;
    }
    static std::vector<std::pair<std::string, std::string>> files_;
};

std::vector<std::pair<std::string, std::string>> ToolFilter::files_;

TEST_P(ToolFilter, BehavesAsAFilter) {
    const FilterCase& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(Fill(a));
    const std::string output = Fill("{O}");
    std::ofstream(output, std::ios::binary) << "old";
    const ToolRun r = Tool(args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, Fill(c.err));
    EXPECT_EQ(ReadWholeFile(output), c.file.empty() ? "old" : c.file);
}

// A command line refused: exit 64, nothing written, the message and the pointer to --help.
FilterCase Refused(std::vector<std::string> args, const std::string& message) {
    return FilterCase{std::move(args), "", kExitUsage, "",
                      "braille: " + message + "\nTry 'braille --help'.\n"};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolFilter,
    ::testing::Values(
        // Several inputs in turn, each named in its messages; "-" is standard input, also as
        // the TEXT "-".
        FilterCase{{"-f", "hex", "-i", "{A}", "-i", "-", "--input={B}"},
                   "나\n",
                   kExitData,
                   "AE F3 B5 AE\nE3\nA4\n20\n",
                   "braille: {B}:2: invalid UTF-8 byte FF at column 1: read as U+FFFD, a blank\n"},
        FilterCase{{"-f", "hex", "forward", "-"}, "나\n", kExitOk, "E3\n", ""},
        FilterCase{{"-f", "hex", "-o", "-", "-"}, "나\n", kExitOk, "E3\n", ""},
        FilterCase{{"-f", "hex", "forward", "-", "-"}, "", kExitOk, "8C 20 8C\n", ""},
        // -o writes the file and nothing else.
        FilterCase{
            {"-f", "hex", "-o", "{O}", "forward", "점자"}, "", kExitOk, "", "", "AE F3 B5 AE\n"},
        FilterCase{{"-f", "hex", "-i", "{A}", "-o", "{A}"},
                   "",
                   kExitUsage,
                   "",
                   "braille: '{A}' is an input too: writing it would destroy it\n"},
        FilterCase{{"-o", "/nonexistent/x.brf", "forward", "가"},
                   "",
                   kExitCantCreate,
                   "",
                   "braille: cannot create '/nonexistent/x.brf': No such file or directory\n"},
        // CP949 read and written; a CP949 file read as UTF-8 gets a hint that works.
        FilterCase{{"-e", "cp949", "-f", "hex", "-i", "{K}"},
                   "",
                   kExitOk,
                   "AE F3 B5 AE 20 AE FD FE F5\n",
                   ""},
        FilterCase{{"-f", "hex", "-i", "{K}"},
                   "",
                   kExitData,
                   "20 20 20 20 20 20 20 20 20\n",
                   "braille: {K}:1: the text is not UTF-8 but reads as CP949 (EUC-KR); to read it "
                   "so, write: braille -e cp949 -f hex -i {K}\n"
                   "braille: {K}:1: the line is not UTF-8: 8 bytes read as U+FFFD, blanks, the "
                   "first at column 1\n"},
        FilterCase{{"--encoding=euc-kr", "-f", "hex", "back", "AE F3 B5 AE"},
                   "",
                   kExitOk,
                   "\xC1\xA1\xC0\xDA\n",
                   ""},
        FilterCase{{"-e", "cp949", "-f", "hex", "forward"},
                   "\xC1\xA1\xFF\xC0\n",
                   kExitData,
                   "AE F3 B5 20 20\n",
                   "braille: standard input:1: byte FF (no CP949 character) at column 2: read as "
                   "U+FFFD, a blank\n"
                   "braille: standard input:1: byte C0 (no CP949 character) at column 3: read as "
                   "U+FFFD, a blank\n"},
        FilterCase{{"-e", "cp949", "-f", "hex", "forward", "가"},
                   "",
                   kExitData,
                   "D6 EA B0 20\n",
                   "braille: argument:1: the text reads as UTF-8, not CP949; to read it so, "
                   "write: braille -f hex forward 가\n"
                   "braille: argument:1: byte 80 (no CP949 character) at column 2: read as "
                   "U+FFFD, a blank\n"},
        Refused({"-e", "latin1"}, "--encoding must be utf-8 or cp949 (euc-kr), not 'latin1'"),
        // Braille ASCII is read in either case and written in one.
        FilterCase{{"-f", "ascii", "back", "J3`MAS", "j3@mas"}, "", kExitOk, "한국어 한국어\n", ""},
        FilterCase{{"-f", "ascii", "-g", "0", "forward", "the Braille 가"},
                   "",
                   kExitOk,
                   "0the ,braille4 $\n",
                   ""},
        FilterCase{{"-f", "ascii", "--upper", "-g", "0", "forward", "the Braille 가"},
                   "",
                   kExitOk,
                   "0THE ,BRAILLE4 $\n",
                   ""},
        // Unicode braille expected: letters are no cells, and the hint reads them as braille
        // ASCII.
        FilterCase{
            {"back", "j3`"},
            "",
            kExitData,
            "   \n",
            "braille: argument:1: the line is braille ASCII, not Unicode braille; to read it "
            "so, write: braille -f ascii back 'j3`'\n"
            "braille: argument:1: 'j' at column 1 is not a cell: read as a blank cell\n"
            "braille: argument:1: '3' at column 2 is not a cell: read as a blank cell\n"
            "braille: argument:1: '`' at column 3 is not a cell: read as a blank cell\n"},
        // --lang decides cells that no English sign marks.
        FilterCase{{"-f", "ascii", "back", "! cat sat"}, "", kExitOk, "the cat sat\n", ""},
        FilterCase{{"-f", "ascii", "--lang", "ko", "back", "! cat sat"},
                   "",
                   kExitOk,
                   "을 낙얼 억얼\n",
                   ""},
        FilterCase{
            {"-f", "ascii", "--lang", "en", "back", "! cat sat"}, "", kExitOk, "the cat sat\n", ""},
        FilterCase{{"--lang=ko", "back", "⠮⠀⠉⠁⠞"}, "", kExitOk, "을 낙얼\n", ""},
        // A word that is no mode: the hint, copied, translates it.
        Refused({"--", "-g"},
                "unknown mode '-g' (forward, display, wrap, back or stages)\nTo translate it, "
                "write: braille forward -- -g"),
        Refused({"-g0", "it's", "a test"},
                "unknown mode 'it's' (forward, display, wrap, back or stages)\nTo translate it, "
                "write: braille -g0 forward 'it'\\''s' 'a test'"),
        // Options that the mode does not use.
        Refused(
            {"-c", "20", "forward", "가"},
            "--cells is not used by forward: it sets the line width of wrap, stages and -f brf"),
        Refused({"--lines", "20", "wrap", "가"}, "--lines is used only by the pages of -f brf"),
        Refused({"-f", "brf", "--page-numbers", "back", "$"},
                "--page-numbers is used only by the pages of -f brf (back reads a BRF file line by "
                "line)"),
        Refused({"--upper", "forward", "가"},
                "--upper is used only when braille ASCII is written (-f ascii)"),
        Refused({"-f", "ascii", "--upper", "back", "$"},
                "--upper is not used by back: it reads braille ASCII in either case"),
        Refused({"--lang", "en", "forward", "가"}, "--lang is used only by back, reading cells"),
        Refused({"-f", "hex", "--lang", "en", "back", "A4"},
                "--lang is not used with -f hex: braille code tells its language"),
        Refused({"-f", "brf", "stages", "가"},
                "stages does not write -f brf; write pages with forward -f brf"),
        Refused({"-f", "brf", "-c", "9", "forward", "가"},
                "-f brf needs lines of at least 10 cells, not 9"),
        Refused({"-v1", "forward", "가"}, "option '-v' takes no value"),
        Refused({"--text", "forward", "가"},
                "--text is used only when reading files or standard input: the words of TEXT "
                "are read as text"),
        // Braille-ready pages: upper-case cells, CR LF, a form feed after each page, page
        // numbers on a line of their own; a number cut at a line end keeps its sign.
        FilterCase{{"-f", "brf", "-c", "10", "-l", "3", "--page-numbers", "forward",
                    "점자 정보 단말기 1234567890123"},
                   "",
                   kExitOk,
                   ".S5. .]^U\r\nI3E1@O\r\n        #A\r\n\f#ABCDEFGHI\r\n#JABC\r\n        "
                   "#B\r\n\f",
                   ""},
        FilterCase{{"-f", "brf", "-c", "10", "-l", "2", "--page-numbers=top"},
                   "점자\n\n정보\n",
                   kExitOk,
                   "        #A\r\n.S5.\r\n\f        #B\r\n\r\n\f        #C\r\n.]^U\r\n\f",
                   ""},
        FilterCase{
            {"-f", "brf", "-l", "2", "wrap"}, "가\n나\n다\n", kExitOk, "$\r\nC\r\n\fI\r\n\f", ""},
        FilterCase{{"-f", "brf", "back"}, "\f.S5.\r\n", kExitOk, "점자\n", ""}));

// The library's log lines reach standard error only with -v.
TEST(ToolProgram, QuietUnlessVerbose) {
    const ProcessResult quiet = RunProcess({BRAILLE_TOOL, "forward", "漢字"}, "");
    EXPECT_EQ(quiet.status, kExitOk);
    EXPECT_EQ(quiet.out, "⠚⠒⠨\n");
    EXPECT_EQ(quiet.err, "");
    const ProcessResult verbose = RunProcess({BRAILLE_TOOL, "-v", "forward", "漢字"}, "");
    EXPECT_EQ(verbose.out, quiet.out);
    EXPECT_EQ(Lines(verbose.err).size(), 6u) << verbose.err;
    EXPECT_NE(verbose.err.find("iHanjaCode"), std::string::npos);
}

// The program run with args exits with status and gives a hint after tag on standard error: the
// hint's command line, for the shell, with the program as $BRAILLE. Empty when there is none.
std::string HintOf(const std::vector<std::string>& args, const std::string& tag, int status) {
    std::vector<std::string> argv = {BRAILLE_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult r = RunProcess(argv, "");
    EXPECT_EQ(r.status, status);
    const std::string hint = tag + "braille ";
    const size_t at = r.err.find(hint);
    EXPECT_NE(at, std::string::npos) << r.err;
    if (at == std::string::npos) return "";
    const size_t from = at + hint.size();
    return "\"$BRAILLE\" " + r.err.substr(from, r.err.find('\n', from) - from);
}

// The hint of an unknown mode, run by the shell, translates the words.
TEST(ToolProgram, TheHintOfAnUnknownModeRuns) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--", "-g"}, {"-f", "hex", "it's", "$HOME"}, {"점자", "a b"}}) {
        const std::string command = HintOf(args, "To translate it, write: ", kExitUsage);
        ASSERT_FALSE(command.empty());
        int status = -1;
        std::string words;
        for (const std::string& a : args) {
            if (a != "--" && a != "-f" && a != "hex") words += (words.empty() ? "" : " ") + a;
        }
        std::vector<std::string> forward = {"forward", "--", words};
        if (args[0] == "-f") forward.insert(forward.begin(), {"-f", "hex"});
        EXPECT_EQ(Shell(command, &status), Tool(forward).out) << command;
        EXPECT_EQ(status, kExitOk);
    }
}

// The hints of a file in the other encoding and of braille ASCII read as Unicode braille, run
// by the shell, read the input right.
TEST(ToolProgram, TheHintsOfAnotherFormRun) {
    const std::string file = TempPath("braille-cp949");
    std::ofstream(file, std::ios::binary) << "\xC1\xA1\xC0\xDA \xC7\xD1\xB1\xDB\n";  // 점자 한글
    // Each command line, and what the command of its hint writes.
    const std::pair<std::vector<std::string>, std::string> runs[] = {
        {{"-f", "hex", "forward", "-i", file}, Tool({"-f", "hex", "forward", "점자 한글"}).out},
        {{"-e", "cp949", "-f", "hex", "forward", "점자"},
         Tool({"-f", "hex", "forward", "점자"}).out},
        {{"back", "j3`! .s5."}, "한글 점자\n"},
        {{"--format=unicode", "back", "-g1", "j3`! .s5."}, "한글 점자\n"},
        {{"--encoding", "utf-8", "-f", "hex", "forward", "-i", file},
         Tool({"-f", "hex", "forward", "점자 한글"}).out}};
    for (const auto& run : runs) {
        const std::string command = HintOf(run.first, "to read it so, write: ", kExitData);
        ASSERT_FALSE(command.empty());
        int status = -1;
        EXPECT_EQ(Shell(command, &status), run.second) << command;
        EXPECT_EQ(status, kExitOk) << command;
    }
    unlink(file.c_str());
}

// With -o, a big input on a terminal shows its progress on standard error; not otherwise.
TEST(Tool, ProgressOnATerminal) {
    const std::string in = TempPath("braille-big"), out = TempPath("braille-big-out");
    {
        std::ofstream f(in, std::ios::binary);
        for (int k = 0; k < 200; ++k) f << "점자 정보 단말기 " << k << "\n";
    }
    ToolSetting terminal;
    terminal.errIsTerminal = true;
    terminal.progressFrom = 1000;
    std::istringstream none;
    std::ostringstream sink, err;
    EXPECT_EQ(RunBrailleTool({"-i", in, "-o", out}, none, sink, err, terminal), kExitOk);
    const std::string progress = err.str();
    EXPECT_EQ(progress.rfind("\rbraille: 0% of 0.0 MB", 0), 0u) << progress;
    EXPECT_NE(progress.find("\rbraille: 50% of 0.0 MB"), std::string::npos);
    const std::string end = "\rbraille: 100% of 0.0 MB, done.\n";
    EXPECT_EQ(progress.substr(progress.size() - end.size()), end);
    EXPECT_EQ(Lines(ReadWholeFile(out)).size(), 200u);
    EXPECT_EQ(sink.str(), "");
    // Without -o, on no terminal, or below the size: nothing.
    for (const auto& run :
         {std::make_pair(std::vector<std::string>{"-i", in}, terminal),
          std::make_pair(std::vector<std::string>{"-i", in, "-o", out}, ToolSetting{false, 1000}),
          std::make_pair(std::vector<std::string>{"-i", in, "-o", out},
                         ToolSetting{true, 1u << 30})}) {
        std::ostringstream quietOut, quietErr;
        EXPECT_EQ(RunBrailleTool(run.first, none, quietOut, quietErr, run.second), kExitOk);
        EXPECT_EQ(quietErr.str(), "");
    }
    unlink(in.c_str());
    unlink(out.c_str());
}

// The sample as a braille-ready file: 40 cells, pages of 25 lines, the page number at the
// bottom right, only the characters of BRF; the golden file holds it.
TEST(ToolProgram, TheSampleAsABrailleReadyFile) {
    const ProcessResult r =
        RunProcess({BRAILLE_TOOL, "-f", "brf", "--page-numbers", "-i", BRAILLE_SAMPLE}, "");
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(IsBrf(r.out));
    EXPECT_EQ(r.out, ReadWholeFile(BRAILLE_TEST_DATA "/modern.brf"));
    size_t pages = 0;
    for (size_t from = 0; from < r.out.size(); ++pages) {
        const size_t end = r.out.find('\f', from);
        ASSERT_NE(end, std::string::npos);
        const std::string page = r.out.substr(from, end - from);
        std::vector<std::string> lines;
        for (size_t at = 0; at < page.size();) {
            const size_t crlf = page.find("\r\n", at);
            ASSERT_NE(crlf, std::string::npos);
            lines.push_back(page.substr(at, crlf - at));
            at = crlf + 2;
        }
        EXPECT_EQ(lines.size(), 25u);
        for (const std::string& l : lines) EXPECT_LE(l.size(), 40u) << l;
        EXPECT_EQ(lines.back(), std::string(38, ' ') + "#" + static_cast<char>('A' + pages));
        from = end + 1;
    }
    EXPECT_GE(pages, 1u);
}

}  // namespace

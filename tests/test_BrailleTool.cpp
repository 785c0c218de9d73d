// The braille command: its modes and forms, its errors and exit codes, and the program itself
// in a pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BrailleTool.h"
#include "TestProcess.h"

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
        ErrorCase{{"-f", "dots"}, "", kExitUsage, "--format must be unicode, ascii or hex"},
        ErrorCase{{"점자"}, "", kExitUsage, "unknown mode '점자'"},
        ErrorCase{
            {"-i", "x.txt", "forward", "text"}, "", kExitUsage, "give TEXT or --input, not both"},
        ErrorCase{{"-i", "/nonexistent/x.txt"},
                  "",
                  kExitNoInput,
                  "cannot open '/nonexistent/x.txt': No such file or directory"},
        ErrorCase{{"-i", "/"}, "", kExitNoInput, "cannot read '/': it is a directory"}));

INSTANTIATE_TEST_SUITE_P(
    Lines, ToolErrors,
    ::testing::Values(
        // The line is skipped, reported with its number; the others are translated.
        ErrorCase{{"-f", "hex"},
                  "가\na\xC3(\n가\n",
                  kExitData,
                  "braille: standard input:2: invalid UTF-8 at byte 2: line skipped",
                  "A4\nA4\n"},
        ErrorCase{{"-f", "hex"}, "\xED\xA0\x80\n", kExitData, "invalid UTF-8 at byte 1"},
        ErrorCase{{"-f", "hex"}, "\xC0\xAF\n", kExitData, "invalid UTF-8 at byte 1"},
        ErrorCase{{"-f", "hex"},
                  std::string("a\0b\n", 4),
                  kExitData,
                  "standard input:1: NUL character at byte 2: line skipped"},
        // A character without braille is reported and becomes one blank.
        ErrorCase{{"-f", "hex", "forward", "가😀나"},
                  "",
                  kExitData,
                  "argument:1: U+1F600 at column 2 has no braille (not in KS C 5601): "
                  "translated as a blank",
                  "A4 20 E3\n"},
        ErrorCase{{"-f", "hex", "forward", "©가😀"},
                  "",
                  kExitData,
                  "argument:1: 2 characters have no braille (not in KS C 5601), the first U+00A9 "
                  "at column 1: translated as blanks",
                  "20 A4 20\n"},
        ErrorCase{{"-f", "hex", "back"},
                  "AE G3\nAE F\n00\n",
                  kExitData,
                  "standard input:1: not a hex digit at column 4",
                  ""},
        ErrorCase{{"-f", "hex", "back"}, "AE F\n", kExitData, "odd number of hex digits"},
        ErrorCase{{"-f", "hex", "back"},
                  "AE 00 F3\n",
                  kExitData,
                  "byte 00 at column 4 (braille code ends at 00)"},
        ErrorCase{{"back"}, "⠨⣿\n", kExitData, "U+28FF at column 2 is an eight-dot cell"},
        ErrorCase{{"back"}, "⠨가\n", kExitData, "U+AC00 at column 2 is not a cell"},
        ErrorCase{
            {"-f", "ascii", "back"}, ".s\xC3\xA9\n", kExitData, "byte 3 is not braille ASCII"},
        // An extension code that carries no KS C 5601 character.
        ErrorCase{{"-f", "hex", "back", "D6 FF FF"},
                  "",
                  kExitData,
                  "no KS C 5601 character: written as U+FFFD",
                  "\xEF\xBF\xBD\n"}));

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

TEST(Tool, ReadsTheLinesOfAFile) {
    const std::string path = TempPath("braille-lines");
    std::ofstream(path, std::ios::binary) << "점자\n\xFF\n";
    const ToolRun r = Tool({"-f", "hex", "-i", path});
    EXPECT_EQ(r.status, kExitData);
    EXPECT_EQ(r.out, "AE F3 B5 AE\n");
    EXPECT_EQ(r.err, "braille: " + path + ":2: invalid UTF-8 at byte 1: line skipped\n");
    EXPECT_EQ(Tool({"-f", "hex", "-i", "-"}, "점자\n").out, "AE F3 B5 AE\n");
    unlink(path.c_str());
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

std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ToolProgram, ForwardThenBackGivesTheSampleAgain) {
    const std::string sample = ReadWholeFile(BRAILLE_SAMPLE);
    for (const char* grade : {"0", "1"}) {
        SCOPED_TRACE(grade);
        const std::string tool = std::string("\"$BRAILLE\" -g ") + grade;
        const std::string in = " -i " BRAILLE_SAMPLE;
        // Braille code: the exact round trip.
        EXPECT_EQ(Shell(tool + " -f hex forward" + in + " | " + tool + " -f hex back"), sample);
        // Display text in braille ASCII, read back through its cells.
        EXPECT_EQ(Shell(tool + " -f ascii forward" + in + " | " + tool + " -f ascii back"), sample);
        // Unicode braille carries no capitals, which tell a line wholly of English from Korean.
        // Its lines with Hangul come back.
        const std::vector<std::string> want = Lines(sample),
                                       got = Lines(
                                           Shell(tool + " forward" + in + " | " + tool + " back"));
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < want.size(); ++k) {
            if (want[k].find_first_of("\xEA\xEB\xEC\xED") != std::string::npos) {
                EXPECT_EQ(got[k], want[k]);
            }
        }
    }
}

}  // namespace

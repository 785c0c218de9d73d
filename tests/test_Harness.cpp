// The developer harness run as a program: every stage of each line, printed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <fstream>
#include <regex>
#include <string>

#include "TestProcess.h"

namespace {

const std::string kData = BRAILLE_TEST_DATA;

class Harness : public ::testing::Test {
protected:
    void SetUp() override {
        // Where the system has a "korean" locale the harness reads and prints in its code set.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        const bool korean = std::setlocale(LC_ALL, "korean") != nullptr;
        std::setlocale(LC_ALL, saved.c_str());
        if (korean) GTEST_SKIP() << "a \"korean\" locale is installed; the golden output is UTF-8";
        dir_ = TempPath("harness-dir");
        unlink(dir_.c_str());
        mkdir(dir_.c_str(), 0700);
    }
    void TearDown() override {
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    // Runs the harness in an empty directory, where its default file does not exist.
    ProcessResult Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv{BRAILLE_HARNESS};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, "", {"LC_ALL=C.UTF-8"}, dir_);
    }
    std::string dir_;
};

// The output after its first line, which holds the file's descriptor.
std::string AfterFirstLine(const std::string& s) {
    return s.substr(s.find('\n') + 1);
}

TEST_F(Harness, PrintsEveryStageOfTheSampleText) {
    const ProcessResult r = Run({BRAILLE_SAMPLE});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_search(r.out, std::regex("^cData = [1-9][0-9]* \n"))) << r.out;
    EXPECT_EQ(AfterFirstLine(r.out),
              AfterFirstLine(ReadWholeFile(kData + "/harness_modern.golden")));
    EXPECT_EQ(r.err, "");
}

TEST_F(Harness, WithoutItsFileTranslatesTheFixedSampleLine) {
    const ProcessResult r = Run({});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, ReadWholeFile(kData + "/harness_sample.golden"));
}

TEST_F(Harness, LinesThatAreNoTextOrTooLongStillGoThroughEveryStage) {
    // A byte that begins no character, an empty line, and a line longer than the line buffer,
    // which is read in two pieces.
    const std::string path = dir_ + "/odd.txt";
    std::ofstream(path, std::ios::binary) << "a\xFF"
                                             "b\n\n"
                                          << std::string(1500, 'x') << "\n";
    const ProcessResult r = Run({path});
    unlink(path.c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("pszTemp = a\xEF\xBF\xBD"
                         "b\n \n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("pszTemp nSize = 1 \n"), std::string::npos);
    EXPECT_NE(r.out.find("pszTemp nSize = 1023 \n"), std::string::npos);
    EXPECT_NE(r.out.find("pszTemp nSize = 478 \n"), std::string::npos);
    const std::string end = "\npszTemp nSize = 0 \n";
    ASSERT_GT(r.out.size(), end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
}

}  // namespace

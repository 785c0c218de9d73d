// The braille command's peak memory on one long line: the built tool run as a child process on
// a generated line of Korean and of English in each mode, its peak resident set read from
// wait4, less that of a run on an empty input, per byte of the line.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchReport.h"

#ifndef BRAILLE_BENCH_TOOL
#error "BRAILLE_BENCH_TOOL names the built braille command (the build defines it)"
#endif

namespace bench {
namespace {

// The line's length: long enough that the process's own few megabytes do not count.
constexpr size_t kLineBytes = size_t(4) << 20;

// Words with blanks: word wrap and display reading stay quick on them.
std::string LongLine(const std::string& words) {
    std::string line;
    line.reserve(kLineBytes + words.size());
    while (line.size() < kLineBytes) line += words;
    return line + "\n";
}

// Runs the tool with args on the file in, its output to out; the child's peak resident set in
// bytes, or -1 when it could not run or failed.
int64_t PeakOfRun(const std::vector<std::string>& args, const std::string& in,
                  const std::string& out) {
    std::vector<std::string> words = {BRAILLE_BENCH_TOOL};
    words.insert(words.end(), args.begin(), args.end());
    words.insert(words.end(), {"-i", in});
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_WRONLY);
        if (fd < 0 || null < 0) _exit(127);
        dup2(fd, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    // Exit 65 reports bad input (back reading cells), which still gives every line.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 65)) return -1;
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

struct Case {
    const char* mode;  // as the row names it
    std::vector<std::string> args;
    const char* backForm;  // back: the form its input is written in by forward; else null
};

}  // namespace

std::vector<ToolMemoryRow> ToolMemory() {
    std::vector<ToolMemoryRow> rows;
    struct stat st {};
    if (stat(BRAILLE_BENCH_TOOL, &st) != 0) {
        std::fprintf(stderr, "braille_bench: %s is not built: no tool memory rows\n",
                     BRAILLE_BENCH_TOOL);
        return rows;
    }
    const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string d =
            std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/braille-bench-XXXXXX";
        return mkdtemp(&d[0]) != nullptr ? d : std::string();
    }();
    if (dir.empty()) return rows;
    const std::string empty = dir + "/empty.txt", text = dir + "/line.txt",
                      braille = dir + "/braille.txt", out = dir + "/out.txt";
    std::ofstream(empty, std::ios::binary).flush();
    const int64_t base = PeakOfRun({"-f", "hex", "forward"}, empty, out);

    const Case cases[] = {
        {"forward (cells)", {"forward"}, nullptr},
        {"forward -f hex", {"-f", "hex", "forward"}, nullptr},
        {"display", {"display"}, nullptr},
        {"wrap", {"wrap"}, nullptr},
        {"-f brf", {"-f", "brf", "forward"}, nullptr},
        {"stages", {"stages"}, nullptr},
        {"back -f hex", {"-f", "hex", "back"}, "hex"},
        {"back -f ascii", {"-f", "ascii", "back"}, "ascii"},
        {"back (Unicode braille)", {"back"}, "unicode"},
    };
    const std::pair<const char*, std::string> languages[] = {
        {"Korean", "점자 한국어 번역은 시각 장애인을 위한 것입니다 안녕하세요 대한민국 "},
        {"English", "the quick brown fox jumps over a lazy dog and braille translation works "},
    };
    for (const auto& language : languages) {
        std::ofstream(text, std::ios::binary) << LongLine(language.second);
        for (const Case& c : cases) {
            ToolMemoryRow row;
            row.mode = c.mode;
            row.language = language.first;
            std::string in = text;
            if (c.backForm != nullptr) {
                // The braille of the line, as forward writes it in that form.
                if (PeakOfRun({"-f", c.backForm, "forward"}, text, braille) < 0) continue;
                in = braille;
            }
            struct stat is {};
            stat(in.c_str(), &is);
            row.inputBytes = static_cast<size_t>(is.st_size);
            row.peak = PeakOfRun(c.args, in, out);
            row.base = base;
            rows.push_back(row);
        }
    }
    for (const std::string& f : {empty, text, braille, out}) unlink(f.c_str());
    rmdir(dir.c_str());
    return rows;
}

}  // namespace bench

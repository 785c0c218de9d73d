// v28rt-recover: restores the system of the notetaker over USB with the fastboot tool, running
// the flashing plan of the recovery dialog in a terminal.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FlashController.h"
#include "PosixPlatform.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitNoDevice = 2;
constexpr int kExitBadImages = 3;
constexpr int kExitNoTool = 4;
constexpr int kExitUsage = 64;        // EX_USAGE
constexpr int kExitNoDirectory = 66;  // EX_NOINPUT
constexpr int kParsed = -1;           // options read, go on

constexpr char kName[] = "v28rt-recover";
constexpr char kDefaultTool[] = "fastboot/fastboot";
constexpr auto kPollInterval = std::chrono::milliseconds(25);
constexpr unsigned kThreadsEndMs = 10000;
constexpr std::size_t kFailedOutputLines = 10;  // of a failed flash, printed to standard error

void PrintUsage() {
    std::printf(
        "Usage: %s [-C DIR] [--tool PATH]\n"
        "\n"
        "Restores the system of the notetaker over USB. Put the device into the fastboot\n"
        "mode of its boot loader and connect it; the command checks that it answers,\n"
        "writes seven images from the folder files/ to it with the fastboot tool,\n"
        "reboots it and tells the outcome. Nothing is written unless all seven images\n"
        "are there, readable and not empty. A device check or the reboot still running\n"
        "after 15 s, or a flash after 60 s plus 1 s for every 2 MiB of its image, is\n"
        "ended and fails its step.\n"
        "\n"
        "Options:\n"
        "  -C, --directory DIR  work in DIR, the folder that holds files/\n"
        "      --tool PATH      the fastboot tool (default: %s),\n"
        "                       relative to the working directory; a name without '/'\n"
        "                       is searched on PATH\n"
        "  -h, --help           show this help and exit\n"
        "\n"
        "Exit status: 0 done, 1 a step failed or timed out, 2 no device answered (or\n"
        "the device check timed out), 3 an image is missing, empty or unreadable\n"
        "(nothing was flashed), 4 the tool cannot be started (not found or not\n"
        "executable), 64 wrong usage, 66 the directory cannot be entered.\n"
        "\n"
        "Example:\n"
        "  %s -C ~/v28rt-recovery --tool /usr/bin/fastboot\n",
        kName, kDefaultTool, kName);
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kName, message.c_str(),
                 kName);
    return kExitUsage;
}

struct Options {
    std::string tool = kDefaultTool;
    std::vector<std::string> directories;  // entered in order, each from the one before
};

// The value of an option "--name VALUE", "--name=VALUE" or, for a short option, "-xVALUE".
// Returns false when the argument is not that option; missing is set when it has no value.
bool OptionValue(int argc, char** argv, int& i, const char* name, bool isShort, std::string& value,
                 bool& missing) {
    const std::size_t length = std::strlen(name);
    const char* arg = argv[i];
    if (std::strncmp(arg, name, length) != 0) return false;
    const char* rest = arg + length;
    if (*rest != '\0') {
        if (isShort) {
            value = rest;
            return true;
        }
        if (*rest != '=') return false;
        value = rest + 1;
        return true;
    }
    if (i + 1 >= argc) {
        missing = true;
        return true;
    }
    value = argv[++i];
    return true;
}

int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            PrintUsage();
            return kExitDone;
        }
        if (arg == "--") {
            if (i + 1 < argc)
                return UsageError("unexpected argument '" + std::string(argv[i + 1]) + "'");
            break;
        }
        std::string value;
        bool missing = false;
        if (OptionValue(argc, argv, i, "--tool", false, value, missing)) {
            if (missing) return UsageError("option '--tool' needs an argument");
            options.tool = value;
        } else if (OptionValue(argc, argv, i, "--directory", false, value, missing) ||
                   OptionValue(argc, argv, i, "-C", true, value, missing)) {
            if (missing) return UsageError("option '" + arg + "' needs an argument");
            options.directories.push_back(value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option '" + arg + "'");
        } else {
            return UsageError("unexpected argument '" + arg + "'");
        }
    }
    return kParsed;
}

// The tool path as the command lines hold it; false when the locale cannot read it.
bool WidePath(const std::string& path, std::wstring& wide) {
    std::mbstate_t state{};
    const char* p = path.c_str();
    std::size_t left = path.size();
    while (left > 0) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, p, left, &state);
        if (n == 0 || n > left) return false;  // a null byte, an invalid or a cut-off sequence
        wide += c;
        p += n;
        left -= n;
    }
    return true;
}

// The last count lines of a tool's output, without carriage returns and trailing blank lines.
std::vector<std::wstring> LastLines(const std::wstring& output, std::size_t count) {
    std::vector<std::wstring> lines;
    std::size_t begin = 0;
    while (begin < output.size()) {
        std::size_t end = output.find(L'\n', begin);
        if (end == std::wstring::npos) end = output.size();
        std::wstring line = output.substr(begin, end - begin);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(std::move(line));
        begin = end + 1;
    }
    while (!lines.empty() && lines.back().find_first_not_of(L" \t") == std::wstring::npos) {
        lines.pop_back();
    }
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - count);
    return lines;
}

const char* StartErrorText(recover::StartError error) {
    switch (error) {
        case recover::StartError::NotFound:
            return " (not found)";
        case recover::StartError::NotExecutable:
            return " (not executable)";
        case recover::StartError::None:
        case recover::StartError::Other:
            break;
    }
    return "";
}

// The tool's last lines of output after a headline, or the headline and that it printed nothing.
void PrintLastOutput(const std::string& headline, const std::wstring& output) {
    const std::vector<std::wstring> lines = LastLines(output, kFailedOutputLines);
    if (lines.empty()) {
        std::fprintf(stderr, "%s: %s; the tool printed nothing\n", kName, headline.c_str());
        return;
    }
    std::fprintf(stderr, "%s: %s; the tool's last output:\n", kName, headline.c_str());
    for (const std::wstring& line : lines) {
        std::fprintf(stderr, "  %s\n", recover::PrintableText(line).c_str());
    }
}

// Why the pass failed, on standard error: the step, and what the tool did and last printed.
void ReportFailure(const recover::StepFailure& failure, const std::string& tool) {
    if (failure.command == recover::StepCommand::None) {
        std::fprintf(stderr, "%s: the flashing thread could not be started\n", kName);
        return;
    }
    const recover::CommandResult& command = failure.output;
    const std::string timeout = recover::PrintableText(recover::DurationText(failure.timeoutMs));
    if (failure.command == recover::StepCommand::Reboot) {
        PrintLastOutput("the reboot timed out after " + timeout + " and was ended", command.output);
        return;
    }
    const std::string partition =
        failure.step != nullptr ? recover::PrintableText(failure.step->partition) : "?";
    const bool check = failure.command == recover::StepCommand::DeviceCheck;
    const std::string what =
        check ? "the device check before flashing " + partition : "flashing " + partition;
    if (!command.started) {
        std::fprintf(stderr, "%s: %s failed: the tool '%s' could not be started%s\n", kName,
                     what.c_str(), tool.c_str(), StartErrorText(command.startError));
        return;
    }
    if (command.timedOut) {
        PrintLastOutput(what + " timed out after " + timeout + " and was ended", command.output);
        return;
    }
    if (check) {
        std::fprintf(stderr, "%s: the device no longer answered before flashing %s\n", kName,
                     partition.c_str());
        return;
    }
    std::string how;
    if (command.exitCode > 0) how = " (exit code " + std::to_string(command.exitCode) + ")";
    if (command.exitCode < 0) how = " (the tool's end was not seen)";
    PrintLastOutput(what + " failed" + how, command.output);
}

// A signal that ends the command ends the tool it runs too: the tool leads a process group of
// its own, which the terminal's signals do not reach.
void EndWithSignal(int signal) {
    recover::CPosixPlatform::SignalRunningCommands(signal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    Options options;
    const int parsed = ParseOptions(argc, argv, options);
    if (parsed != kParsed) return parsed;

    std::wstring tool;
    if (options.tool.empty()) return UsageError("the tool path is empty");
    if (!WidePath(options.tool, tool)) {
        return UsageError("the tool path is not valid text in this locale");
    }
    // The command lines quote a path with a blank; a quote cannot be written inside one.
    if (tool.find(L'"') != std::wstring::npos) {
        return UsageError("the tool path cannot hold a double quote");
    }
    for (const std::string& directory : options.directories) {
        if (::chdir(directory.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot enter directory '%s': %s\n", kName, directory.c_str(),
                         std::strerror(errno));
            return kExitNoDirectory;
        }
    }

    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, &EndWithSignal);
    recover::CPosixPlatform platform(stdout);
    recover::CFlashController controller(platform, recover::ToolConfig{tool, L'/'});
    controller.Initialize();
    const recover::StartOutcome outcome = controller.OnBnClickedStart();
    if (outcome == recover::StartOutcome::NoTool) return kExitNoTool;
    if (outcome == recover::StartOutcome::BadImages) {
        std::error_code error;
        const std::filesystem::path directory = std::filesystem::current_path(error);
        std::fprintf(stderr, "%s: nothing was flashed; the seven images belong in '%s/files'\n",
                     kName, error ? "." : directory.c_str());
        return kExitBadImages;
    }
    recover::RecoveryState state = controller.State();
    while (state == recover::RecoveryState::Checking || state == recover::RecoveryState::Flashing) {
        std::this_thread::sleep_for(kPollInterval);
        state = controller.State();
    }

    int code = kExitNoDevice;
    if (state == recover::RecoveryState::Done) code = kExitDone;
    if (state == recover::RecoveryState::Failed) {
        code = kExitFailed;
        std::fflush(stdout);
        ReportFailure(controller.LastFailure(), options.tool);
    }
    // The worker shows its last changes after its state: let it return before the platform
    // and the controller go. Should it not, leave without destroying them.
    if (!platform.WaitForThreads(kThreadsEndMs)) {
        std::fflush(stdout);
        std::_Exit(code);
    }
    return code;
}

// The POSIX platform for real: child processes, the whole plan against stand-in fastboot
// scripts (copied from stand-in/ into a temporary working directory), and the Linux command.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FlashController.h"
#include "PosixPlatform.h"
#include "RecoveryPlan.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace recover;

// The time-out of commands that end at once: far past their time, short of the test's.
constexpr unsigned kLongMs = 30000;

// A fresh temporary directory, the working directory while it lives.
class CWorkDir {
public:
    CWorkDir() : m_previous(fs::current_path()) {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string; afterwards it holds the real name.
        std::string pattern = (fs::temp_directory_path() / "v28rt-recover-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        fs::current_path(m_path);
    }
    // Goes back first and deletes second, so the process never stands in a removed directory. The
    // error_code overloads keep the destructor from throwing. Platforms and controllers declared
    // after the guard are destroyed before it, while their directory still exists.
    ~CWorkDir() {
        std::error_code ignored;
        fs::current_path(m_previous, ignored);
        fs::remove_all(m_path, ignored);
    }
    // A copy would restore the directory and delete the tree a second time.
    CWorkDir(const CWorkDir&) = delete;
    CWorkDir& operator=(const CWorkDir&) = delete;

private:
    fs::path m_previous;
    fs::path m_path;
};

// Copies the stand-in script name to target, executable.
void InstallStandIn(const char* name, const fs::path& target) {
    // A bare name such as "out" has an empty parent path, so there is nothing to create.
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    fs::copy_file(fs::path(RECOVER_STAND_IN_DIR) / name, target,
                  fs::copy_options::overwrite_existing);
    // Replaces the mode with 0755 whatever the source file had, because a child can only be
    // started from a file with the execute bit.
    fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
}

// The stream is a temporary that closes at the end of the statement, so the text is on file before
// the caller starts a child that reads it. Existing content is replaced; the parent directory must
// exist.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The seven images of the plan under dir/files, a few bytes each.
void WriteImages(const fs::path& dir = ".") {
    fs::create_directories(dir / "files");
    for (const FlashStep& step : kFlashPlan) {
        WriteFile(dir / PlatformPath(step.image, ToolConfig::Posix()), "image");
    }
}

// A file that does not exist gives an empty list, which the tests use to show that no command was
// logged. The newline at the end of the last line adds no empty entry.
std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Sets the whole locale for the guard's lifetime.
class CLocale {
public:
    // The null argument only asks for the current locale. The answer is copied into a string
    // because a later setlocale call may overwrite the buffer it points to. An unknown name
    // changes nothing and leaves Ok() false.
    explicit CLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr)) {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~CLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool Ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok;
};

// Listing the directory opens a descriptor of its own, which shows up in the list and is taken out
// again. That has to happen before closedir, since dirfd needs the open stream.
std::set<int> OpenDescriptors() {
    std::set<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return fds;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') fds.insert(std::atoi(entry->d_name));
    }
    fds.erase(::dirfd(dir));
    ::closedir(dir);
    return fds;
}

// ---------------------------------------------------------------- the child process

TEST(PosixCommandLine, SplitsAtBlanksAndGroupsInQuotesOnly) {
    // Quotes group but do not end a word, so x"y  z"w is one word, and an empty pair gives an
    // empty word. A backslash is an ordinary character: in "c\" the second quote still closes the
    // group and the word is c\. A quote left open runs to the end of the line and keeps the
    // trailing blank.
    const struct {
        const wchar_t* line;
        std::vector<std::wstring> words;
    } cases[] = {
        {L"", {}},
        {L" \t ", {}},
        {L"  fastboot/fastboot\tflash  bl2 ", {L"fastboot/fastboot", L"flash", L"bl2"}},
        {L"\"tool dir/fastboot\" devices", {L"tool dir/fastboot", L"devices"}},
        {L"a \"\" b", {L"a", L"", L"b"}},
        {L"x\"y  z\"w", {L"xy  zw"}},
        {L"\"open to the end ", {L"open to the end "}},
        {L"a\\b \"c\\\" $HOME;'q' *", {L"a\\b", L"c\\", L"$HOME;'q'", L"*"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(PosixRunCommand, CollectsBothStreamsOfAnyLengthAndTheExitStatus) {
    CWorkDir dir;
    InstallStandIn("output", "out");
    CPosixPlatform platform(nullptr);
    const CommandResult both = platform.RunCommand(L"./out both", kLongMs);
    EXPECT_EQ(both.output, L"to standard output\nto standard error\n");
    EXPECT_TRUE(both.started);
    EXPECT_EQ(both.exitCode, 3);
    EXPECT_FALSE(both.Succeeded());
    for (const auto& [line, code] : std::vector<std::pair<const wchar_t*, int>>{
             {L"./out status 0", 0}, {L"./out status 255", 255}, {L"./out killed", 128 + 9}}) {
        const CommandResult result = platform.RunCommand(line, kLongMs);
        EXPECT_TRUE(result.started) << line;
        EXPECT_EQ(result.exitCode, code) << line;
        EXPECT_EQ(result.Succeeded(), code == 0) << line;
    }

    std::wstring lines;
    for (int i = 1; i <= 500; ++i) {
        wchar_t line[32];
        std::swprintf(line, 32, L"line %04d of the output\n", i);
        lines += line;
    }
    EXPECT_EQ(platform.RunCommand(L"./out lines 500", kLongMs).output, lines)
        << "120 reads of 100 bytes";
}

TEST(PosixRunCommand, JoinsCharactersSplitBetweenReads) {
    CLocale utf8("C.UTF-8");
    if (!utf8.Ok()) GTEST_SKIP() << "no C.UTF-8 locale";
    CWorkDir dir;
    InstallStandIn("output", "out");
    CPosixPlatform platform(nullptr);
    // U+D55C at bytes 99-101 and U+AE00 at 198-200; then an invalid byte and a cut-off end.
    EXPECT_EQ(
        platform.RunCommand(L"./out split", kLongMs).output,
        std::wstring(99, L'x') + L"\uD55C" + std::wstring(96, L'x') + L"\uAE00\n\uFFFDz\uFFFD");
}

// Under a user-mode emulator (qemu-user) the spawned child is a copy of the emulator, which
// reports a program it cannot start as exit code 127 instead of failing the spawn.
#ifdef RECOVER_EMULATED
constexpr bool kEmulated = true;
#else
constexpr bool kEmulated = false;
#endif

bool CouldNotStart(const CommandResult& result) {
    return !result.started || (kEmulated && result.exitCode == 127);
}

TEST(PosixRunCommand, ProgramThatCannotStartIsToldApart) {
    CWorkDir dir;
    fs::create_directory("folder");
    InstallStandIn("output", "not-executable");
    fs::permissions("not-executable", fs::perms::owner_read | fs::perms::owner_write);
    CPosixPlatform platform(nullptr);
    const std::pair<const wchar_t*, StartError> cases[] = {
        {L"./missing/fastboot devices", StartError::NotFound},
        {L"no-such-program-v28rt devices", StartError::NotFound},
        {L"", StartError::NotFound},
        {L"\"\" devices", StartError::NotFound},
        {L"./folder", StartError::NotExecutable},
        {L"./not-executable both", StartError::NotExecutable},
    };
    for (const auto& [line, error] : cases) {
        const CommandResult result = platform.RunCommand(line, kLongMs);
        EXPECT_TRUE(CouldNotStart(result)) << line;
        if (!kEmulated) {
            EXPECT_EQ(result.startError, error) << line;
        }
        EXPECT_EQ(result.output, L"") << line;
        EXPECT_FALSE(result.Succeeded()) << line;
    }
}

// Whether the process whose number the file holds has ended (gone, or a zombie that no one
// reaps), waiting at most five seconds.
bool ProcessEnds(const fs::path& pidFile) {
    const std::string pid = ReadFile(pidFile);
    if (pid.empty() || pid.find_first_not_of("0123456789\n") != std::string::npos) {
        ADD_FAILURE() << "no process number in " << pidFile;
        return false;
    }
    const fs::path stat = fs::path("/proc") / pid.substr(0, pid.find('\n')) / "stat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const std::string text = ReadFile(stat);
        const std::size_t paren = text.rfind(')');
        if (text.empty() || (paren != std::string::npos && text.compare(paren, 3, ") Z") == 0)) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

TEST(PosixRunCommand, TheChildsEndEndsTheCommandAndItsTimeoutEndsItsGroup) {
    if (!fs::exists("/proc/self/stat")) GTEST_SKIP() << "no /proc";
    CWorkDir dir;
    InstallStandIn("output", "out");
    CPosixPlatform platform(nullptr);
    const struct {
        const wchar_t* line;
        unsigned timeoutMs;
        bool timedOut;
        int exitCode;
        const wchar_t* output;  // null: too much to compare
        bool child;             // it starts one (child.pid), which must be ended with it
    } cases[] = {
        // Hangs with a child: both are ended at the time-out; what it printed is kept.
        {L"./out hang", 300, true, 128 + 9, L"waiting\n", true},
        // The pipe's end is not the child's.
        {L"./out closed", 300, true, 128 + 9, L"", false},
        // Output without end does not keep the time-out from being seen.
        {L"./out flood", 300, true, 128 + 9, nullptr, false},
        // Ends, but a child holds the pipe for ten minutes: the command ends with it.
        {L"./out linger", kLongMs, false, 4, L"done\n", true},
        {L"./out status 5", 300, false, 5, L"", false},
        {L"./out lines 3", kNoTimeout, false, 0,
         L"line 0001 of the output\nline 0002 of the output\nline 0003 of the output\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PrintableText(c.line));
        fs::remove("child.pid");
        const auto start = std::chrono::steady_clock::now();
        const CommandResult result = platform.RunCommand(c.line, c.timeoutMs);
        const long long elapsed = MillisecondsSince(start);
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.timedOut, c.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (c.output != nullptr) {
            EXPECT_EQ(result.output, c.output);
        } else {
            EXPECT_LT(result.output.size(), CBoundedOutput::kDefaultLimit + 200);
        }
        if (c.timedOut) {
            EXPECT_GE(elapsed, static_cast<long long>(c.timeoutMs));
        }
        EXPECT_LT(elapsed, (c.timedOut ? c.timeoutMs : 0) + 5000LL);
        if (c.child) {
            EXPECT_TRUE(ProcessEnds("child.pid"));
        }
    }
}

TEST(PosixRunCommand, QuotedProgramPathWithBlanksAndItsArguments) {
    CWorkDir dir;
    InstallStandIn("output", "tool dir/out put");
    CPosixPlatform platform(nullptr);
    EXPECT_EQ(platform
                  .RunCommand(L"\"tool dir/out put\" args one \"two  words\" \"\" 3\"x y\"z "
                              L"$HOME;*",
                              kLongMs)
                  .output,
              L"[one]\n[two  words]\n[]\n[3x yz]\n[$HOME;*]\n");
}

TEST(PosixRunCommand, NoDescriptorLeaksIntoChildrenOrStaysOpen) {
    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd";
    CWorkDir dir;
    InstallStandIn("output", "out");
    const std::set<int> before = OpenDescriptors();
    {
        CPosixPlatform platform(nullptr);
        // Another thread creates pipes and children all the while.
        std::atomic<int> wrong{0};
        std::thread other([&] {
            for (int i = 0; i < 40; ++i) {
                if (platform.RunCommand(L"./out both", kLongMs).output !=
                    L"to standard output\nto standard error\n") {
                    ++wrong;
                }
                if (!CouldNotStart(platform.RunCommand(L"./missing", kLongMs))) ++wrong;
            }
        });
        for (int i = 0; i < 40; ++i) {
            // ls lists its own: the standard three, the one it reads the list through and
            // what this process had open before; a pipe end would be one more.
            const std::wstring listing = platform.RunCommand(L"ls /proc/self/fd", kLongMs).output;
            std::wistringstream in(listing);
            int extra = 0;
            for (int fd; in >> fd;) extra += fd > 2 && before.count(fd) == 0;
            EXPECT_LE(extra, 1) << listing;
        }
        other.join();
        EXPECT_EQ(wrong.load(), 0);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(PosixRunCommand, HugeOutputIsBoundedButItsLastMarkerCounts) {
    CWorkDir dir;
    InstallStandIn("output", "out");
    CPosixPlatform platform(nullptr);
    const std::wstring text = platform.RunCommand(L"./out huge 4000000 FAILED", kLongMs).output;
    EXPECT_LT(text.size(), CBoundedOutput::kDefaultLimit + 200);
    EXPECT_TRUE(recover::HasFailure(text));
    EXPECT_FALSE(recover::HasDevice(text));
}

// ---------------------------------------------------------------- image files

TEST(PosixProbeImage, TellsWhyAFileCannotBeFlashed) {
    CWorkDir dir;
    WriteFile("good", "image");
    WriteFile("empty", "");
    WriteFile("file", "image");
    fs::create_directory("folder");
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    fs::create_symlink("good", "link-good");
    fs::create_symlink("absent", "link-dangling");
    fs::create_symlink("link-loop", "link-loop");
    WriteFile("locked", "image");
    fs::permissions("locked", fs::perms::none);
    const struct {
        const wchar_t* path;
        ImageStatus status;
    } cases[] = {
        {L"good", ImageStatus::Ok},
        {L"link-good", ImageStatus::Ok},
        {L"empty", ImageStatus::Empty},
        {L"absent", ImageStatus::Missing},
        {L"file/inside", ImageStatus::Missing},
        {L"link-dangling", ImageStatus::Missing},
        {L"", ImageStatus::Missing},
        {L"folder", ImageStatus::NotAFile},
        {L"fifo", ImageStatus::NotAFile},  // and no wait for a writer
        {L"/dev/null", ImageStatus::NotAFile},
        {L"link-loop", ImageStatus::Unreadable},
        {L"locked", ImageStatus::Unreadable},
    };
    CPosixPlatform platform(nullptr);
    for (const auto& c : cases) {
        if (std::wstring(c.path) == L"locked" && ::access("locked", R_OK) == 0) {
            continue;  // permissions do not bind this user (root)
        }
        EXPECT_EQ(platform.ProbeImage(c.path), c.status) << PrintableText(c.path);
    }
}

// ---------------------------------------------------------------- the plan with the real platform

// The real platform, recording the calls on the dialog's controls.
class CRecordingPlatform : public CPosixPlatform {
public:
    CRecordingPlatform() : CPosixPlatform(nullptr) {}

    void SetStatusText(const std::wstring& text) override {
        Record(L"status " + text);
        CPosixPlatform::SetStatusText(text);
    }
    // Percent texts and bar values go to lists of their own because the number of climb steps
    // depends on timing. Kept out of m_calls, they leave a sequence that tests can compare
    // exactly. The lock covers only the recording and is released before the base class is called.
    void SetPercentText(const std::wstring& text) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_percents.push_back(text);
        }
        CPosixPlatform::SetPercentText(text);
    }
    void SetProgress(int value) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_progress.push_back(value);
        }
        CPosixPlatform::SetProgress(value);
    }
    void EnableStart(bool enable) override {
        Record(enable ? L"start on" : L"start off");
        CPosixPlatform::EnableStart(enable);
    }
    void EnableClose(bool enable) override {
        Record(enable ? L"close on" : L"close off");
        CPosixPlatform::EnableClose(enable);
    }
    void FocusPercent() override {
        Record(L"focus");
        CPosixPlatform::FocusPercent();
    }
    void MessageBox(const std::wstring& text, MessageKind kind) override {
        // A kind other than Error or Information is recorded as plain.
        const wchar_t* name = kind == MessageKind::Error         ? L"box error "
                              : kind == MessageKind::Information ? L"box information "
                                                                 : L"box plain ";
        Record(name + text);
        CPosixPlatform::MessageBox(text, kind);
    }

    // Called after Initialize, so that the lists hold only what pressing Start causes.
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
        m_percents.clear();
        m_progress.clear();
    }
    // Returns a copy made under the lock, since the worker thread may still be adding calls.
    std::vector<std::wstring> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Changes of the percentage text; the climb repeats the same text.
    std::vector<std::wstring> PercentChanges() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::wstring> changes;
        // Only neighbours are merged: 36%, 36%, 100% becomes 36%, 100%, while a text that came
        // back later would be listed again.
        for (const std::wstring& text : m_percents) {
            if (changes.empty() || changes.back() != text) changes.push_back(text);
        }
        return changes;
    }
    std::vector<int> ProgressValues() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }

private:
    void Record(const std::wstring& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }

    std::mutex m_mutex;
    std::vector<std::wstring> m_calls;
    std::vector<std::wstring> m_percents;
    std::vector<int> m_progress;
};

// Presses Start and waits until the worker, if any, has returned.
RecoveryState RunPlan(CRecordingPlatform& platform, CFlashController& controller) {
    // Without an answering device the state is Idle when this returns, and the loop below is
    // skipped.
    controller.OnBnClickedStart();
    // A plan that hangs ends the wait after 60 seconds. The state returned is then still Checking
    // or Flashing, which fails the caller's comparison.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    RecoveryState state = controller.State();
    while ((state == RecoveryState::Checking || state == RecoveryState::Flashing) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state = controller.State();
    }
    // A final state alone does not show that the threads have ended. They must be gone before the
    // caller destroys the controller and the platform they use.
    EXPECT_TRUE(platform.WaitForThreads(10000));
    return state;
}

// One check when Start is pressed, then a check and a flash for each of seven partitions, then the
// reboot: 1 + 7 * 2 + 1 = 16. A plan that stops early logs a prefix of this list, so other tests
// compare only its first entries.
const std::vector<std::string> kSixteenCommands = {
    "devices",
    "devices",
    "flash bl2 files/bl2",
    "devices",
    "flash bootloader files/u-boot.bin",
    "devices",
    "flash dtb files/dtb-v28rt",
    "devices",
    "flash kernel files/kernel-v28rt",
    "devices",
    "flash recovery files/recovery-v28rt.img",
    "devices",
    "flash ramdisk files/ramdisk-uboot-v28rt.img",
    "devices",
    "flash system files/system-v28rt.img",
    "reboot",
};

const std::vector<std::wstring> kPercentChanges = {L"5%",  L"10%", L"15%", L"25%",
                                                   L"31%", L"36%", L"100%"};

// Checks the bar of a successful run: the six steps, the animation's start and its climb by 26,
// then 10000. Returns the number of climb steps.
std::size_t ExpectProgressOfSuccess(const std::vector<int>& values) {
    // The last two entries are equal: 3600 is set once by the sixth step and once more as the
    // animation's start.
    const std::vector<int> steps = {500, 1000, 1500, 2500, 3100, 3600, 3600};
    // Seven steps and the final 10000 make at least eight values. With fewer, the iterator range
    // below could run past the end.
    if (values.size() < steps.size() + 1) {
        ADD_FAILURE() << "only " << values.size() << " bar values";
        return 0;
    }
    EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + steps.size()), steps);
    // The last value is left out because it jumps to 10000. The first climb value is compared with
    // the animation's start, so 3600 must be followed by 3626.
    for (std::size_t i = steps.size(); i + 1 < values.size(); ++i) {
        EXPECT_EQ(values[i], values[i - 1] + 26) << "bar value " << i;
    }
    EXPECT_EQ(values.back(), 10000);
    // With ten values, 10 - 7 - 1 gives two climb steps.
    return values.size() - steps.size() - 1;
}

TEST(PosixRecovery, DevicePresentRunsSixteenCommandsToDone) {
    CWorkDir dir;
    InstallStandIn("device", "fastboot/fastboot");
    WriteImages();
    CRecordingPlatform platform;
    CFlashController controller(platform, ToolConfig::Posix());
    controller.Initialize();
    platform.Clear();

    ASSERT_EQ(RunPlan(platform, controller), RecoveryState::Done);
    EXPECT_EQ(ReadLines("fastboot.log"), kSixteenCommands);
    EXPECT_EQ(platform.Calls(), (std::vector<std::wstring>{
                                    L"start off",
                                    L"close off",
                                    L"focus",
                                    L"status Flashing bl2",
                                    L"status Flashing bootloader",
                                    L"status Flashing dtb",
                                    L"status Flashing kernel",
                                    L"status Flashing recovery",
                                    L"status Flashing ramdisk",
                                    L"status Flashing system",
                                    L"status Reboot",
                                    L"status Rebooted",
                                    L"box information Finished",
                                    L"close on",
                                }));
    EXPECT_EQ(platform.PercentChanges(), kPercentChanges);
    ExpectProgressOfSuccess(platform.ProgressValues());
    EXPECT_EQ(platform.GetProgress(), 10000);
    EXPECT_EQ(platform.Percent(), L"100%");
    EXPECT_FALSE(platform.StartEnabled());
    EXPECT_TRUE(platform.CloseEnabled());
}

TEST(PosixRecovery, WithoutAnAnsweringDeviceOrToolOnlyTellsWhich) {
    const std::wstring connect = L"box plain Connect device first";
    const struct {
        const char* name;
        void (*prepare)();
        std::wstring box;
    } cases[] = {
        {"no device answers",
         [] {
             InstallStandIn("device", "fastboot/fastboot");
             WriteFile("device-answers", "0");
         },
         connect},
        {"no tool", [] {}, L"box error fastboot not found: fastboot/fastboot"},
        {"a folder", [] { fs::create_directories("fastboot/fastboot"); },
         L"box error fastboot is not executable: fastboot/fastboot"},
        {"no execute bits",
         [] {
             InstallStandIn("device", "fastboot/fastboot");
             fs::permissions("fastboot/fastboot", fs::perms::owner_read | fs::perms::owner_write);
         },
         L"box error fastboot is not executable: fastboot/fastboot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWorkDir dir;
        c.prepare();
        CRecordingPlatform platform;
        CFlashController controller(platform, ToolConfig::Posix());
        controller.Initialize();
        platform.Clear();

        EXPECT_EQ(RunPlan(platform, controller), RecoveryState::Idle);
        // Under an emulator a tool that cannot start shows as one that ends with 127.
        EXPECT_EQ(platform.Calls(), std::vector<std::wstring>{kEmulated ? connect : c.box});
        EXPECT_TRUE(platform.ProgressValues().empty());
        EXPECT_TRUE(platform.PercentChanges().empty());
        const bool answered = c.box == connect;
        EXPECT_EQ(ReadLines("fastboot.log"),
                  answered ? std::vector<std::string>{"devices"} : std::vector<std::string>{});
        EXPECT_TRUE(platform.StartEnabled());
        EXPECT_TRUE(platform.CloseEnabled());
    }
}

TEST(PosixRecovery, FailedStepsStopThePlanAndOtherCasesDoNotCount) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // in the working directory
        RecoveryState state;
        int bar;
        std::size_t commands;
        const wchar_t* status;  // the status line at the end
    } cases[] = {
        {"FAILED",
         {{"out-dtb", "Sending 'dtb' OKAY\nFAILED (remote: 'flash write failure')\n"}},
         RecoveryState::Failed,
         1000,
         7,
         L"Flashing dtb"},
        {"error:",
         {{"out-kernel", "error: cannot load 'files/kernel-v28rt': No such file\n"}},
         RecoveryState::Failed,
         1500,
         9,
         L"Flashing kernel"},
        {"FAILED in the last step",
         {{"out-system", "Writing 'system' FAILED (no link)\n"}},
         RecoveryState::Failed,
         3600,
         15,
         L"Flashing system"},
        {"exit code without a marker",
         {{"exit-dtb", "4"}},
         RecoveryState::Failed,
         1000,
         7,
         L"Flashing dtb"},
        {"the tool cannot start for step 3",
         {{"break-after", "4"}},
         RecoveryState::Failed,
         1000,
         6,
         L"Flashing dtb"},
        {"device gone after step 4",
         {{"device-answers", "5"}},
         RecoveryState::Failed,
         2500,
         10,
         L"Flashing recovery"},
        {"other letter cases",
         {{"out-bl2", "Writing 'bl2' failed once, retried\nOKAY\n"},
          {"out-kernel", "Error: none\nERROR: none\nerror : none\n"},
          {"out-system", "Failed: 0\n"}},
         RecoveryState::Done,
         10000,
         16,
         L"Rebooted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWorkDir dir;
        InstallStandIn("device", "fastboot/fastboot");
        WriteImages();
        for (const auto& file : c.files) WriteFile(file.first, file.second);
        CRecordingPlatform platform;
        CFlashController controller(platform, ToolConfig::Posix());
        controller.Initialize();

        EXPECT_EQ(RunPlan(platform, controller), c.state);
        if (c.bar == kAnimationStart) {
            // A slow machine may let the animation move the bar during the last step.
            EXPECT_GE(platform.GetProgress(), c.bar);
            EXPECT_LT(platform.GetProgress(), c.bar + 100);
        } else {
            EXPECT_EQ(platform.GetProgress(), c.bar);
        }
        EXPECT_EQ(platform.Status(), c.status);
        const std::vector<std::string> log = ReadLines("fastboot.log");
        EXPECT_EQ(log, std::vector<std::string>(kSixteenCommands.begin(),
                                                kSixteenCommands.begin() + c.commands));
        std::vector<std::wstring> calls = platform.Calls();
        const std::vector<std::wstring> end =
            c.state == RecoveryState::Failed
                ? std::vector<std::wstring>{L"box error Error", L"start on", L"close on"}
                : std::vector<std::wstring>{L"box information Finished", L"close on"};
        ASSERT_GE(calls.size(), end.size());
        EXPECT_EQ(std::vector<std::wstring>(calls.end() - end.size(), calls.end()), end);
        EXPECT_EQ(platform.StartEnabled(), c.state == RecoveryState::Failed);
        EXPECT_TRUE(platform.CloseEnabled());
    }
}

TEST(PosixRecovery, SlowSystemStepClimbsOnTheClockThenShowsTheEnd) {
    CWorkDir dir;
    InstallStandIn("device", "fastboot/fastboot");
    WriteImages();
    WriteFile("sleep-system", "2.5");
    CRecordingPlatform platform;
    CFlashController controller(platform, ToolConfig::Posix());
    controller.Initialize();
    platform.Clear();

    ASSERT_EQ(RunPlan(platform, controller), RecoveryState::Done);
    const std::size_t climbs = ExpectProgressOfSuccess(platform.ProgressValues());
    EXPECT_GE(climbs, 1u);
    EXPECT_LE(climbs, 3u) << "one a second for about 2.5 s, then the animation stops";
    EXPECT_EQ(platform.PercentChanges(), kPercentChanges);
    EXPECT_EQ(platform.GetProgress(), 10000);
    EXPECT_EQ(platform.Percent(), L"100%");
}

// Short time-outs for the stand-in that hangs: 2 s for every command (a flash's time-out does not
// grow with the image).
const StepTimeouts kHangTimeouts{2000, 2000, 2000, 0};

struct HangCase {
    std::string name;
    std::string file;  // in the working directory: makes the stand-in hang (or linger)
    std::string content;
    RecoveryState state;
    std::wstring box;  // the message box, "" for the success box
    std::size_t commands;
    std::wstring status;
    int bar;  // -1: where the animation stood
};

std::vector<HangCase> HangCases() {
    std::vector<HangCase> cases = {
        {"CheckAtStart", "hang-devices", "1", RecoveryState::Idle,
         L"Device check timed out after 2 s", 1, L" ", 0},
        {"CheckBeforeBl2", "hang-devices", "2", RecoveryState::Failed,
         L"Device check before flashing bl2 timed out after 2 s", 2, L"Flashing bl2", 0},
        {"CheckBeforeSystem", "hang-devices", "8", RecoveryState::Failed,
         L"Device check before flashing system timed out after 2 s", 14, L"Flashing system", -1},
    };
    int bar = 0;
    for (std::size_t i = 0; i < kFlashStepCount; ++i) {
        const FlashStep& step = kFlashPlan[i];
        cases.push_back(HangCase{std::string("Flash_") + PrintableText(step.partition),
                                 "hang-" + PrintableText(step.partition), "", RecoveryState::Failed,
                                 std::wstring(step.status) + L" timed out after 2 s", 3 + 2 * i,
                                 step.status, i + 1 < kFlashStepCount ? bar : -1});
        bar = step.progress;
    }
    cases.push_back({"Reboot", "hang-reboot", "", RecoveryState::Failed,
                     L"Reboot timed out after 2 s", 16, L"Reboot", 10000});
    // A flash that ends but leaves a process holding the pipe for ten minutes holds nothing up.
    cases.push_back({"Linger", "linger-dtb", "", RecoveryState::Done, L"", 16, L"Rebooted", 10000});
    return cases;
}

void PrintTo(const HangCase& c, std::ostream* out) {
    *out << c.name;
}

class PosixHang : public ::testing::TestWithParam<HangCase> {};

TEST_P(PosixHang, TheHangingCommandIsEndedAtItsTimeoutAndTheDialogIsIdle) {
    const HangCase& c = GetParam();
    CWorkDir dir;
    InstallStandIn("device", "fastboot/fastboot");
    WriteImages();
    WriteFile(c.file, c.content);
    CRecordingPlatform platform;
    CFlashController controller(platform, ToolConfig::Posix(), kHangTimeouts);
    controller.Initialize();
    platform.Clear();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunPlan(platform, controller), c.state);
    const long long elapsed = MillisecondsSince(start);
    const bool hangs = c.file.compare(0, 5, "hang-") == 0;
    if (hangs) {
        EXPECT_GE(elapsed, 2000);
    }
    EXPECT_LT(elapsed, 10000) << "the ten minutes were waited for";
    EXPECT_TRUE(ProcessEnds(hangs ? "hung.pid" : "linger.pid"));

    EXPECT_EQ(
        ReadLines("fastboot.log"),
        std::vector<std::string>(kSixteenCommands.begin(), kSixteenCommands.begin() + c.commands));
    std::vector<std::wstring> end;
    if (c.state == RecoveryState::Idle) end = {L"box error " + c.box};
    if (c.state == RecoveryState::Failed) end = {L"box error " + c.box, L"start on", L"close on"};
    if (c.state == RecoveryState::Done) end = {L"box information Finished", L"close on"};
    const std::vector<std::wstring> calls = platform.Calls();
    ASSERT_GE(calls.size(), end.size());
    EXPECT_EQ(std::vector<std::wstring>(calls.end() - end.size(), calls.end()), end);
    EXPECT_EQ(platform.Status(), c.status);
    if (c.bar >= 0) {
        EXPECT_EQ(platform.GetProgress(), c.bar);
    } else {
        EXPECT_GE(platform.GetProgress(), kAnimationStart);
        EXPECT_LT(platform.GetProgress(), kAnimationStart + 26 * 8);
    }
    EXPECT_EQ(platform.StartEnabled(), c.state != RecoveryState::Done);
    EXPECT_TRUE(platform.CloseEnabled());
}

INSTANTIATE_TEST_SUITE_P(EachStep, PosixHang, ::testing::ValuesIn(HangCases()),
                         [](const ::testing::TestParamInfo<HangCase>& info) {
                             return info.param.name;
                         });

TEST(PosixRecovery, AnUnfitImageAtAnyPlaceOfThePlanFlashesNothing) {
    const struct {
        const char* name;
        const wchar_t* text;
        void (*spoil)(const fs::path& image);
    } kinds[] = {
        {"missing", L"Missing image: ", [](const fs::path& image) { fs::remove(image); }},
        {"empty", L"Empty image: ", [](const fs::path& image) { WriteFile(image, ""); }},
        {"a loop of links", L"Unreadable image: ",
         [](const fs::path& image) {
             fs::remove(image);
             fs::create_symlink(image.filename(), image);
         }},
        {"a folder", L"Image is not a file: ",
         [](const fs::path& image) {
             fs::remove(image);
             fs::create_directory(image);
         }},
    };
    for (const auto& kind : kinds) {
        for (const FlashStep& step : kFlashPlan) {
            const std::wstring image = PlatformPath(step.image, ToolConfig::Posix());
            SCOPED_TRACE(std::string(kind.name) + " " + PrintableText(image));
            CWorkDir dir;
            InstallStandIn("device", "fastboot/fastboot");
            WriteImages();
            kind.spoil(image);
            CRecordingPlatform platform;
            CFlashController controller(platform, ToolConfig::Posix());

            EXPECT_EQ(RunPlan(platform, controller), RecoveryState::Idle);
            EXPECT_EQ(ReadLines("fastboot.log"), std::vector<std::string>{"devices"});
            EXPECT_EQ(platform.Calls(),
                      std::vector<std::wstring>{L"box error " + std::wstring(kind.text) + image});
            EXPECT_TRUE(platform.ProgressValues().empty());
            EXPECT_TRUE(platform.StartEnabled());
            EXPECT_TRUE(platform.CloseEnabled());
        }
    }
}

// ---------------------------------------------------------------- the Linux command

struct CliResult {
    // Stays -1 when the program cannot be started, and is -1 as well when a signal ended it, so it
    // never equals an expected exit code.
    int code = -1;
    std::string out;
    std::string err;
};

// Starts v28rt-recover with args in the C locale; its output goes to files in the working
// directory. -1 when it could not start.
pid_t StartCli(const std::vector<std::string>& args) {
    std::vector<std::string> words = {RECOVER_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"LC_ALL=C"};
    for (char** v = environ; *v != nullptr; ++v) {
        if (std::strncmp(*v, "LC_ALL=", 7) != 0) variables.push_back(*v);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "cli-out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "cli-err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << RECOVER_CLI << ": " << std::strerror(rc);
        return -1;
    }
    return pid;
}

// Waits for the command started by StartCli; its exit code, or 128 + N when signal N ended it.
CliResult FinishCli(pid_t pid) {
    CliResult result;
    if (pid < 0) return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.code = WIFEXITED(status)     ? WEXITSTATUS(status)
                  : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                        : -1;
    result.out = ReadFile("cli-out");
    result.err = ReadFile("cli-err");
    return result;
}

CliResult RunCli(const std::vector<std::string>& args) {
    return FinishCli(StartCli(args));
}

TEST(PosixRecoverCli, RunsThePlanInAnotherDirectoryWithAToolPathWithBlanks) {
    CWorkDir dir;
    InstallStandIn("device", "work dir/tool dir/fastboot");
    WriteImages("work dir");
    const CliResult result = RunCli({"-C", "work dir", "--tool", "tool dir/fastboot"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out,
              "Flashing bl2\n5%\nFlashing bootloader\n10%\nFlashing dtb\n15%\n"
              "Flashing kernel\n25%\nFlashing recovery\n31%\nFlashing ramdisk\n36%\n"
              "Flashing system\n100%\nReboot\nRebooted\n[info] Finished\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadLines("work dir/fastboot.log"), kSixteenCommands);
}

TEST(PosixRecoverCli, FailureAndMissingDeviceHaveTheirExitCodes) {
    CWorkDir dir;
    InstallStandIn("device", "work/fastboot/fastboot");
    WriteImages("work");
    WriteFile("work/out-kernel", "FAILED (remote: 'unknown partition')\n");
    CliResult result = RunCli({"--directory", "work"});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out,
              "Flashing bl2\n5%\nFlashing bootloader\n10%\nFlashing dtb\n15%\n"
              "Flashing kernel\n[error] Error\n");

    WriteFile("work/device-answers", "0");
    result = RunCli({"-Cwork"});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.out, "[message] Connect device first\n");

    result = RunCli({"--directory=work", "--tool", "no/such/fastboot"});
    EXPECT_EQ(result.code, kEmulated ? 2 : 4);
    EXPECT_EQ(result.out, kEmulated ? "[message] Connect device first\n"
                                    : "[error] fastboot not found: no/such/fastboot\n");
    result = RunCli({"--directory=work", "--tool", "./files"});
    EXPECT_EQ(result.code, kEmulated ? 2 : 4);
    EXPECT_EQ(result.out, kEmulated ? "[message] Connect device first\n"
                                    : "[error] fastboot is not executable: ./files\n");
}

TEST(PosixRecoverCli, ASignalThatEndsTheCommandEndsTheToolItRuns) {
    if (!fs::exists("/proc/self/stat")) GTEST_SKIP() << "no /proc";
    CWorkDir dir;
    InstallStandIn("device", "fastboot/fastboot");
    WriteImages();
    WriteFile("hang-kernel", "");
    // The tool leads a group of its own, out of reach of the terminal's signals.
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove("hung.pid");
        const pid_t cli = StartCli({});
        ASSERT_GT(cli, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists("hung.pid") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the pid is written
        ::kill(cli, signal);
        const CliResult result = FinishCli(cli);
        EXPECT_EQ(result.code, 128 + signal);
        EXPECT_TRUE(ProcessEnds("hung.pid"));
        fs::remove("device-checks");
    }
}

TEST(PosixRecoverCli, UnfitImagesAreNamedAndNothingIsFlashed) {
    CWorkDir dir;
    InstallStandIn("device", "work/fastboot/fastboot");
    WriteImages("work");
    fs::remove("work/files/system-v28rt.img");
    WriteFile("work/files/bl2", "");
    const CliResult result = RunCli({"-C", "work"});
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(result.out,
              "[error] Empty image: files/bl2\n[error] Missing image: files/system-v28rt.img\n");
    EXPECT_EQ(result.err, "v28rt-recover: nothing was flashed; the seven images belong in '" +
                              (fs::current_path() / "work").string() + "/files'\n");
    EXPECT_EQ(ReadLines("work/fastboot.log"), std::vector<std::string>{"devices"});
}

TEST(PosixRecoverCli, AFailedStepTellsWhatTheToolDidAndItsLastLines) {
    std::string twelve;
    for (int i = 1; i <= 11; ++i) twelve += "line " + std::to_string(i) + "\r\n";
    twelve += "FAILED (remote: 'unknown partition')\n\n";
    const std::string name = "v28rt-recover: ";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // in the working directory
        std::string err;
    } cases[] = {
        {"a marker and an exit code: the last ten lines",
         {{"out-kernel", twelve}, {"exit-kernel", "1"}},
         name + "flashing kernel failed (exit code 1); the tool's last output:\n" +
             "  line 3\n  line 4\n  line 5\n  line 6\n  line 7\n  line 8\n  line 9\n" +
             "  line 10\n  line 11\n  FAILED (remote: 'unknown partition')\n"},
        {"a marker only",
         {{"out-system", "error: no link\n"}},
         name + "flashing system failed; the tool's last output:\n  error: no link\n"},
        {"an exit code only",
         {{"exit-dtb", "4"}},
         name + "flashing dtb failed (exit code 4); the tool's last output:\n" +
             "  Sending 'dtb' (4 KB)    OKAY [  0.001s]\n" +
             "  Writing 'dtb'           OKAY [  0.001s]\n" + "  Finished. Total time: 0.002s\n"},
        {"nothing printed",
         {{"out-bl2", ""}, {"exit-bl2", "1"}},
         name + "flashing bl2 failed (exit code 1); the tool printed nothing\n"},
        {"no start",
         {{"break-after", "2"}},
         name + (kEmulated
                     ? "flashing bl2 failed (exit code 127); the tool printed nothing\n"
                     : "flashing bl2 failed: the tool 'fastboot/fastboot' could not be started "
                       "(not executable)\n")},
        {"device gone",
         {{"device-answers", "5"}},
         name + "the device no longer answered before flashing recovery\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWorkDir dir;
        InstallStandIn("device", "fastboot/fastboot");
        WriteImages();
        for (const auto& file : c.files) WriteFile(file.first, file.second);
        const CliResult result = RunCli({});
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.err, c.err);
        const std::string end = "[error] Error\n";
        EXPECT_EQ(result.out.substr(result.out.size() - std::min(result.out.size(), end.size())),
                  end);
    }
}

TEST(PosixRecoverCli, UsageErrorsRunNothing) {
    const std::string hint = "Try 'v28rt-recover --help' for more information.\n";
    // Wrong arguments exit with 64 and the hint; a directory that cannot be entered exits with 66
    // and the system's error text instead. A double quote in the tool path is refused because
    // command lines use it for grouping and have no escape for it.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{"--bogus"}, 64, "v28rt-recover: unknown option '--bogus'\n" + hint},
        {{"-x", "--tool", "t"}, 64, "v28rt-recover: unknown option '-x'\n" + hint},
        {{"--tool"}, 64, "v28rt-recover: option '--tool' needs an argument\n" + hint},
        {{"-C"}, 64, "v28rt-recover: option '-C' needs an argument\n" + hint},
        {{"--directory"}, 64, "v28rt-recover: option '--directory' needs an argument\n" + hint},
        {{"now"}, 64, "v28rt-recover: unexpected argument 'now'\n" + hint},
        {{"--tool="}, 64, "v28rt-recover: the tool path is empty\n" + hint},
        {{"--tool", "a\"b"},
         64,
         "v28rt-recover: the tool path cannot hold a double quote\n" + hint},
        {{"-C", "no such dir"},
         66,
         "v28rt-recover: cannot enter directory 'no such dir': No such file or directory\n"},
    };
    CWorkDir dir;
    // A working tool waits at the default path, so a plan started by mistake would leave a
    // fastboot.log behind.
    InstallStandIn("device", "fastboot/fastboot");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(fs::exists("fastboot.log"));

    const CliResult help = RunCli({"--tool", "t", "-h"});
    EXPECT_EQ(help.code, 0);
    // rfind with position 0 matches only at the very start, so nothing may be printed before the
    // usage line.
    EXPECT_EQ(help.out.rfind("Usage: v28rt-recover [-C DIR] [--tool PATH]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("Example:\n  v28rt-recover -C "), std::string::npos);
    EXPECT_FALSE(fs::exists("fastboot.log"));
}

}  // namespace

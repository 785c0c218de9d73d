// The Win32 services for real: RunCommand against the stand-in fastboot, placed as
// fastboot\fastboot.exe in a temporary working directory as on the device (its time-outs, a
// child it leaves behind, a tool that cannot start), the look at image files, the threads, and
// the plan run with them against a stand-in that hangs at each command.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Check.h"
#include "FlashController.h"
#include "RecoveryPlan.h"
#include "TestPaths.h"
#include "WinPlatform.h"

namespace {

using recover::WinRunCommand;

// The time-out of commands that end at once.
constexpr unsigned kLongMs = 30000;

// "abc...z" repeated, as the stand-in's fill=N writes it.
std::wstring Fill(std::size_t count) {
    std::wstring text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<wchar_t>(L'a' + i % 26);
    return text;
}

// A temporary working directory holding fastboot\fastboot.exe, the current directory while it
// lives.
// Removes a folder and everything in it; a file still held by a process that is ending is
// tried again for a while.
void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = path + L"\\" + name;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveTree(full);
            } else {
                for (int i = 0; i < 100 && !::DeleteFileW(full.c_str()); ++i) ::Sleep(20);
            }
        } while (::FindNextFileW(find, &entry));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(path.c_str());
}

class ToolDirectory {
public:
    ToolDirectory() {
        wchar_t temp[MAX_PATH + 1];
        DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        wchar_t previous[MAX_PATH + 1];
        DWORD previousLength = ::GetCurrentDirectoryW(MAX_PATH + 1, previous);
        if (previousLength > 0 && previousLength <= MAX_PATH) m_previous = previous;
        if (length == 0 || length > MAX_PATH) return;
        m_root =
            std::wstring(temp, length) + L"recover-win-" + std::to_wstring(::GetCurrentProcessId());
        std::wstring tool = m_root + L"\\fastboot";
        ::CreateDirectoryW(m_root.c_str(), nullptr);
        ::CreateDirectoryW(tool.c_str(), nullptr);
        std::wstring stand = wintest::ProgramDirectory() + L"fake_fastboot.exe";
        m_ok = ::CopyFileW(stand.c_str(), (tool + L"\\fastboot.exe").c_str(), FALSE) &&
               ::SetCurrentDirectoryW(m_root.c_str());
    }
    ~ToolDirectory() {
        if (!m_previous.empty()) ::SetCurrentDirectoryW(m_previous.c_str());
        if (!m_root.empty()) RemoveTree(m_root);
    }
    bool Ok() const { return m_ok; }

private:
    std::wstring m_root;
    std::wstring m_previous;
    bool m_ok = false;
};

TEST(RunCommandCollectsTheChildsOutputAndExitCode) {
    ToolDirectory directory;
    if (!CHECK(directory.Ok())) return;
    struct Case {
        const char* name;
        const wchar_t* command;
        std::wstring expected;
        bool started;
        int exitCode;
    };
    const Case cases[] = {
        {"standard output then standard error", L"fastboot\\fastboot out=alpha err=beta",
         L"alphabeta", true, 0},
        {"an exit code", L"fastboot\\fastboot out=done exit=7", L"done", true, 7},
        {"an exit code past int", L"fastboot\\fastboot exit=3221225781", L"", true,
         static_cast<int>(3221225781u)},
        {"silent tool", L"fastboot\\fastboot", L"", true, 0},
        {"output over many reads, in order", L"fastboot\\fastboot fill=2550", Fill(2550), true, 0},
        {"output after a pause", L"fastboot\\fastboot out=a sleep=300 err=b exit=2", L"ab", true,
         2},
        {"missing tool", L"fastboot\\absent devices", L"", false, -1},
        {"missing folder", L"absent\\fastboot devices", L"", false, -1},
    };
    for (const Case& c : cases) {
        wintest::Context context(c.name);
        recover::CommandResult result = WinRunCommand(c.command, kLongMs);
        CHECK_EQ(result.output, c.expected);
        CHECK_EQ(result.started, c.started);
        CHECK_EQ(result.exitCode, c.exitCode);
    }
}

TEST(RunCommandRunsOnlyALineThatFitsItsBuffer) {
    ToolDirectory directory;
    if (!CHECK(directory.Ok())) return;
    const std::wstring prefix = L"fastboot\\fastboot out=";
    for (std::size_t length : {recover::kMaxCommandLine, recover::kMaxCommandLine + 1}) {
        wintest::Context context("command line of " + std::to_string(length) + " characters");
        std::wstring text(length - prefix.size(), L'x');
        recover::CommandResult result = WinRunCommand(prefix + text, kLongMs);
        CHECK_EQ(result.started, length <= recover::kMaxCommandLine);
        CHECK_EQ(result.output, result.started ? text : std::wstring());
    }
}

TEST(RunCommandBoundsLargeOutputButKeepsItsMarkers) {
    ToolDirectory directory;
    if (!CHECK(directory.Ok())) return;
    std::wstring plain = WinRunCommand(L"fastboot\\fastboot fill=300000", kLongMs).output;
    CHECK(plain.size() < 70000);
    CHECK_EQ(plain.compare(0, 1000, Fill(1000)), 0);
    CHECK(!recover::HasDevice(plain) && !recover::HasFailure(plain));

    std::wstring failed =
        WinRunCommand(L"fastboot\\fastboot fill=300000 err=FAILED", kLongMs).output;
    CHECK(failed.size() < 70000);
    CHECK(recover::HasFailure(failed));
    CHECK(recover::HasDevice(
        WinRunCommand(L"fastboot\\fastboot fill=300000 out=Android", kLongMs).output));
}

// The highest of 100 new handles: handles still open take slots among the free ones, so it
// grows with every handle leaked.
std::uintptr_t HandleSpan() {
    HANDLE probes[100];
    std::uintptr_t highest = 0;
    for (HANDLE& probe : probes) {
        probe = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        highest = std::max(highest, reinterpret_cast<std::uintptr_t>(probe));
    }
    // Closed only after all are open; closing each one at once could hand out the same slot again
    // and again.
    for (HANDLE probe : probes) ::CloseHandle(probe);
    return highest;
}

TEST(RunCommandClosesTheChildsHandles) {
    ToolDirectory directory;
    if (!CHECK(directory.Ok())) return;
    WinRunCommand(L"fastboot\\fastboot out=warm", kLongMs);
    DWORD before = 0;
    DWORD after = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &before);
    std::uintptr_t span = HandleSpan();
    for (int i = 0; i < 30; ++i) WinRunCommand(L"fastboot\\fastboot out=x", kLongMs);
    ::GetProcessHandleCount(::GetCurrentProcess(), &after);
    // Leaking the process and thread handles would add 60 (wine counts none, hence the span).
    CHECK(after <= before + 5);
    CHECK(HandleSpan() <= span + 10 * sizeof(HANDLE));
}

bool WriteBytes(const std::wstring& path, const char* bytes) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    DWORD length = static_cast<DWORD>(std::strlen(bytes));
    bool ok =
        length == 0 || (::WriteFile(file, bytes, length, &written, nullptr) && written == length);
    ::CloseHandle(file);
    return ok;
}

TEST(ProbeImageTellsWhyAFileCannotBeFlashed) {
    ToolDirectory directory;
    if (!CHECK(directory.Ok())) return;
    CHECK(WriteBytes(L"good", "image"));
    CHECK(WriteBytes(L"empty", ""));
    CHECK(WriteBytes(L"held", "image"));
    CHECK(::CreateDirectoryW(L"folder", nullptr));
    // Opened elsewhere without sharing, as by a program still writing it.
    HANDLE held = ::CreateFileW(L"held", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(held != INVALID_HANDLE_VALUE);
    struct Case {
        const wchar_t* path;
        recover::ImageStatus status;
    };
    const Case cases[] = {
        {L"good", recover::ImageStatus::Ok},
        {L"empty", recover::ImageStatus::Empty},
        {L"absent", recover::ImageStatus::Missing},
        {L"absent\\image", recover::ImageStatus::Missing},
        {L"", recover::ImageStatus::Missing},
        {L"folder", recover::ImageStatus::NotAFile},
        {L"held", recover::ImageStatus::Unreadable},
    };
    for (const Case& c : cases) {
        wintest::Context context(wintest::Describe(c.path));
        CHECK_EQ(static_cast<int>(recover::WinProbeImage(c.path)), static_cast<int>(c.status));
    }
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    CHECK(recover::WinProbeImage(L"held") == recover::ImageStatus::Ok);
    for (const wchar_t* file : {L"good", L"empty", L"held"}) ::DeleteFileW(file);
    ::RemoveDirectoryW(L"folder");
}

struct Gate {
    HANDLE open = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> passed{false};
    ~Gate() { ::CloseHandle(open); }
};

unsigned PassGate(void* argument) {
    Gate* gate = static_cast<Gate*>(argument);
    ::WaitForSingleObject(gate->open, 10000);
    // The thread's last use of the gate, so once a test sees it true the Gate may be destroyed.
    gate->passed = true;
    return 0;
}

TEST(ThreadsRunTheirProcedureAndWaitWithATimeOut) {
    Gate gate;
    auto thread = recover::WinStartThread(&PassGate, &gate);
    if (!CHECK(thread != nullptr)) return;
    CHECK(!thread->Wait(50));
    CHECK(!gate.passed.load());
    ::SetEvent(gate.open);
    CHECK(thread->Wait(5000));
    CHECK(gate.passed.load());

    // Released without a wait, the thread runs on.
    Gate released;
    // The object is dropped while the thread still waits at the gate, so passing it later proves
    // that the thread outlives its object.
    recover::WinStartThread(&PassGate, &released).reset();
    ::SetEvent(released.open);
    for (int i = 0; i < 500 && !released.passed.load(); ++i) ::Sleep(10);
    CHECK(released.passed.load());

    ULONGLONG start = ::GetTickCount64();
    recover::WinSleep(200);
    // The 20 ms of slack allow for the coarse steps of the tick count, commonly 10 to 16 ms.
    CHECK(::GetTickCount64() - start >= 180);
}

}  // namespace

namespace {

// Whether the process of that number has ended (or is gone), waiting at most five seconds.
bool ProcessEnds(DWORD pid) {
    if (pid == 0) return false;
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) return true;
    bool ended = ::WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

// The number a file of the working directory holds; 0 when there is none.
DWORD NumberIn(const wchar_t* path) {
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char text[32] = {};
    DWORD read = 0;
    ::ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
    ::CloseHandle(file);
    return static_cast<DWORD>(std::strtoul(text, nullptr, 10));
}

TEST(RunCommandTellsWhyAToolCannotStart) {
    ToolDirectory directory;
    if (!CHECK(directory.Ok())) return;
    CHECK(::CreateDirectoryW(L"fastboot\\folder.exe", nullptr));
    CHECK(::CreateDirectoryW(L"fastboot\\bare", nullptr));
    CHECK(WriteBytes(L"fastboot\\text.exe", "not a program\r\n"));
    struct Case {
        const wchar_t* command;
        recover::StartError error;
    };
    const Case cases[] = {
        {L"fastboot\\absent devices", recover::StartError::NotFound},
        {L"absent\\fastboot devices", recover::StartError::NotFound},
        {L"fastboot\\folder.exe devices", recover::StartError::NotExecutable},
        {L"fastboot\\bare devices", recover::StartError::NotExecutable},
        {L"\"fastboot\\bare\" devices", recover::StartError::NotExecutable},
        {L"fastboot\\text.exe devices", recover::StartError::NotExecutable},
    };
    for (const Case& c : cases) {
        wintest::Context context(wintest::Describe(c.command));
        recover::CommandResult result = WinRunCommand(c.command, kLongMs);
        CHECK(!result.started);
        CHECK_EQ(static_cast<int>(result.startError), static_cast<int>(c.error));
    }
    std::wstring tooLong =
        L"fastboot\\fastboot out=" + std::wstring(recover::kMaxCommandLine, L'x');
    CHECK(WinRunCommand(tooLong, kLongMs).startError == recover::StartError::Other);
}

TEST(RunCommandEndsAtTheChildsEndOrAtItsTimeoutWithItsJob) {
    ToolDirectory directory;
    if (!CHECK(directory.Ok())) return;
    struct Case {
        const char* name;
        const wchar_t* command;
        unsigned timeoutMs;
        bool timedOut;
        int exitCode;
        const wchar_t* output;  // after the "child=N\r\n" line of linger=; null: not compared
        bool child;             // it starts a lingering copy (linger.pid), ended with it
    };
    const Case cases[] = {
        {"hangs: ended at the time-out, what it wrote kept",
         L"fastboot\\fastboot out=waiting sleep=600000", 500, true, recover::kTimedOutExitCode,
         L"waiting", false},
        {"hangs with a child: both ended", L"fastboot\\fastboot linger=600000 sleep=600000", 500,
         true, recover::kTimedOutExitCode, L"", true},
        {"ends, a child holds the pipe ten minutes",
         L"fastboot\\fastboot linger=600000 out=done exit=4", kLongMs, false, 4, L"done", true},
        {"writes without pause", L"fastboot\\fastboot fill=4000000000", 500, true,
         recover::kTimedOutExitCode, nullptr, false},
        {"ends within a short time-out", L"fastboot\\fastboot out=quick exit=5", 500, false, 5,
         L"quick", false},
    };
    for (const Case& c : cases) {
        wintest::Context context(c.name);
        ::DeleteFileW(L"linger.pid");
        ULONGLONG start = ::GetTickCount64();
        recover::CommandResult result = WinRunCommand(c.command, c.timeoutMs);
        ULONGLONG elapsed = ::GetTickCount64() - start;
        CHECK(result.started);
        CHECK_EQ(result.timedOut, c.timedOut);
        CHECK_EQ(result.exitCode, c.exitCode);
        std::wstring output = result.output;
        if (c.child && output.compare(0, 6, L"child=") == 0) {
            output.erase(0, output.find(L'\n') + 1);
        }
        if (c.output != nullptr) {
            CHECK_EQ(output, std::wstring(c.output));
        } else {
            CHECK(output.size() < 70000);
        }
        if (c.timedOut) CHECK(elapsed >= c.timeoutMs);
        CHECK(elapsed < (c.timedOut ? c.timeoutMs : 0) + 5000);
        if (c.child) CHECK(ProcessEnds(NumberIn(L"linger.pid")));
    }
}

// The platform of the plan with the Win32 services, the controls recorded.
class WinPlanPlatform : public recover::IRecoveryPlatform {
public:
    recover::CommandResult RunCommand(const std::wstring& commandLine,
                                      unsigned timeoutMs) override {
        return WinRunCommand(commandLine, timeoutMs);
    }
    recover::ImageStatus ProbeImage(const std::wstring& path) override {
        return recover::WinProbeImage(path);
    }
    std::uint64_t ImageSize(const std::wstring& path) override {
        return recover::WinImageSize(path);
    }
    void SetStatusText(const std::wstring& text) override { Set(m_status, text); }
    void SetPercentText(const std::wstring&) override {}
    void SetProgress(int value) override { m_progress = value; }
    int GetProgress() override { return m_progress; }
    void EnableStart(bool enable) override { m_start = enable; }
    void EnableClose(bool enable) override { m_close = enable; }
    void FocusPercent() override {}
    void MessageBox(const std::wstring& text, recover::MessageKind) override {
        std::wstring boxes = Get(m_boxes);
        Set(m_boxes, boxes.empty() ? text : boxes + L" | " + text);
    }
    std::unique_ptr<recover::IRecoveryThread> StartThread(recover::ThreadProc proc,
                                                          void* argument) override {
        return recover::WinStartThread(proc, argument);
    }
    void Sleep(unsigned milliseconds) override { recover::WinSleep(milliseconds); }

    std::wstring Status() { return Get(m_status); }
    std::wstring Boxes() { return Get(m_boxes); }
    bool StartEnabled() const { return m_start; }
    bool CloseEnabled() const { return m_close; }

private:
    void Set(std::wstring& field, const std::wstring& text) {
        ::EnterCriticalSection(&m_lock);
        field = text;
        ::LeaveCriticalSection(&m_lock);
    }
    std::wstring Get(const std::wstring& field) {
        ::EnterCriticalSection(&m_lock);
        std::wstring copy = field;
        ::LeaveCriticalSection(&m_lock);
        return copy;
    }
    struct Lock {
        Lock() { ::InitializeCriticalSection(&section); }
        ~Lock() { ::DeleteCriticalSection(&section); }
        CRITICAL_SECTION section;
    };
    Lock m_lockHolder;
    CRITICAL_SECTION& m_lock = m_lockHolder.section;
    std::wstring m_status;
    std::wstring m_boxes;
    std::atomic<int> m_progress{0};
    std::atomic<bool> m_start{true};
    std::atomic<bool> m_close{true};
};

unsigned LogLines() {
    HANDLE file = ::CreateFileW(L"fastboot.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    unsigned lines = 0;
    char chunk[4096];
    DWORD read = 0;
    while (::ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) {
        for (DWORD k = 0; k < read; ++k) lines += chunk[k] == '\n';
    }
    ::CloseHandle(file);
    return lines;
}

TEST(ThePlanEndsACommandThatHangsAtItsTimeoutAndIsIdleAgain) {
    // Every command may take one second here.
    const recover::StepTimeouts timeouts{1000, 1000, 1000, 0};
    struct Case {
        unsigned run;  // the command of that number hangs (or lingers)
        bool linger;
        const wchar_t* box;
        recover::RecoveryState state;
        const wchar_t* status;
    };
    using recover::RecoveryState;
    const Case cases[] = {
        {1, false, L"Device check timed out after 1 s", RecoveryState::Idle, L" "},
        {2, false, L"Device check before flashing bl2 timed out after 1 s", RecoveryState::Failed,
         L"Flashing bl2"},
        {3, false, L"Flashing bl2 timed out after 1 s", RecoveryState::Failed, L"Flashing bl2"},
        {5, false, L"Flashing bootloader timed out after 1 s", RecoveryState::Failed,
         L"Flashing bootloader"},
        {7, false, L"Flashing dtb timed out after 1 s", RecoveryState::Failed, L"Flashing dtb"},
        {9, false, L"Flashing kernel timed out after 1 s", RecoveryState::Failed,
         L"Flashing kernel"},
        {11, false, L"Flashing recovery timed out after 1 s", RecoveryState::Failed,
         L"Flashing recovery"},
        {13, false, L"Flashing ramdisk timed out after 1 s", RecoveryState::Failed,
         L"Flashing ramdisk"},
        {14, false, L"Device check before flashing system timed out after 1 s",
         RecoveryState::Failed, L"Flashing system"},
        {15, false, L"Flashing system timed out after 1 s", RecoveryState::Failed,
         L"Flashing system"},
        {16, false, L"Reboot timed out after 1 s", RecoveryState::Failed, L"Reboot"},
        // A flash that leaves a copy holding the pipe for ten minutes holds nothing up.
        {7, true, L"Finished", RecoveryState::Done, L"Rebooted"},
    };
    for (const Case& c : cases) {
        wintest::Context context(wintest::Narrow(c.box) + " (run " + std::to_string(c.run) + ")");
        ToolDirectory directory;
        if (!CHECK(directory.Ok())) return;
        CHECK(::CreateDirectoryW(L"files", nullptr));
        for (const recover::FlashStep& step : recover::kFlashPlan) {
            CHECK(WriteBytes(step.image, "image"));
        }
        wchar_t log[MAX_PATH + 1];
        DWORD length = ::GetFullPathNameW(L"fastboot.log", MAX_PATH + 1, log, nullptr);
        if (!CHECK(length > 0 && length <= MAX_PATH)) return;
        ::SetEnvironmentVariableW(L"FAKE_FASTBOOT_LOG", log);
        ::SetEnvironmentVariableW(L"FAKE_FASTBOOT_DEVICE", L"Android0123456789");
        const std::wstring run = std::to_wstring(c.run);
        ::SetEnvironmentVariableW(L"FAKE_FASTBOOT_HANG_AT", c.linger ? nullptr : run.c_str());
        ::SetEnvironmentVariableW(L"FAKE_FASTBOOT_LINGER_AT", c.linger ? run.c_str() : nullptr);

        WinPlanPlatform platform;
        recover::CFlashController controller(platform, recover::ToolConfig::Windows(), timeouts);
        controller.Initialize();
        ULONGLONG start = ::GetTickCount64();
        controller.OnBnClickedStart();
        while ((controller.State() == RecoveryState::Checking ||
                controller.State() == RecoveryState::Flashing) &&
               ::GetTickCount64() - start < 30000) {
            ::Sleep(10);
        }
        ULONGLONG elapsed = ::GetTickCount64() - start;
        ::Sleep(50);  // the worker returns from its last call
        CHECK(controller.State() == c.state);
        CHECK_EQ(platform.Boxes(), std::wstring(c.box));
        CHECK_EQ(platform.Status(), std::wstring(c.status));
        CHECK_EQ(LogLines(), c.linger ? 16u : c.run);
        CHECK_EQ(platform.StartEnabled(), c.state != RecoveryState::Done);
        CHECK(platform.CloseEnabled());
        CHECK(elapsed < 15000);  // not the ten minutes
        if (!c.linger) CHECK(ProcessEnds(NumberIn(L"hung.pid")));
        CHECK(ProcessEnds(NumberIn(L"linger.pid")));
    }
    for (const wchar_t* name : {L"FAKE_FASTBOOT_LOG", L"FAKE_FASTBOOT_DEVICE",
                                L"FAKE_FASTBOOT_HANG_AT", L"FAKE_FASTBOOT_LINGER_AT"}) {
        ::SetEnvironmentVariableW(name, nullptr);
    }
}

}  // namespace

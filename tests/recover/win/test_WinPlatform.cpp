// The Win32 services for real: RunCommand against the stand-in fastboot, placed as
// fastboot\fastboot.exe in a temporary working directory as on the device, the look at image
// files, and the threads.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "Check.h"
#include "RecoveryPlan.h"
#include "TestPaths.h"
#include "WinPlatform.h"

namespace {

using recover::WinRunCommand;

// "abc...z" repeated, as the stand-in's fill=N writes it.
std::wstring Fill(std::size_t count) {
    std::wstring text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<wchar_t>(L'a' + i % 26);
    return text;
}

// A temporary working directory holding fastboot\fastboot.exe, the current directory while it
// lives.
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
        if (m_root.empty()) return;
        ::DeleteFileW((m_root + L"\\fastboot\\fastboot.exe").c_str());
        ::RemoveDirectoryW((m_root + L"\\fastboot").c_str());
        ::RemoveDirectoryW(m_root.c_str());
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
        recover::CommandResult result = WinRunCommand(c.command);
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
        recover::CommandResult result = WinRunCommand(prefix + text);
        CHECK_EQ(result.started, length <= recover::kMaxCommandLine);
        CHECK_EQ(result.output, result.started ? text : std::wstring());
    }
}

TEST(RunCommandBoundsLargeOutputButKeepsItsMarkers) {
    ToolDirectory directory;
    if (!CHECK(directory.Ok())) return;
    std::wstring plain = WinRunCommand(L"fastboot\\fastboot fill=300000").output;
    CHECK(plain.size() < 70000);
    CHECK_EQ(plain.compare(0, 1000, Fill(1000)), 0);
    CHECK(!recover::HasDevice(plain) && !recover::HasFailure(plain));

    std::wstring failed = WinRunCommand(L"fastboot\\fastboot fill=300000 err=FAILED").output;
    CHECK(failed.size() < 70000);
    CHECK(recover::HasFailure(failed));
    CHECK(recover::HasDevice(WinRunCommand(L"fastboot\\fastboot fill=300000 out=Android").output));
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
    for (HANDLE probe : probes) ::CloseHandle(probe);
    return highest;
}

TEST(RunCommandClosesTheChildsHandles) {
    ToolDirectory directory;
    if (!CHECK(directory.Ok())) return;
    WinRunCommand(L"fastboot\\fastboot out=warm");
    DWORD before = 0;
    DWORD after = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &before);
    std::uintptr_t span = HandleSpan();
    for (int i = 0; i < 30; ++i) WinRunCommand(L"fastboot\\fastboot out=x");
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
    recover::WinStartThread(&PassGate, &released).reset();
    ::SetEvent(released.open);
    for (int i = 0; i < 500 && !released.passed.load(); ++i) ::Sleep(10);
    CHECK(released.passed.load());

    ULONGLONG start = ::GetTickCount64();
    recover::WinSleep(200);
    CHECK(::GetTickCount64() - start >= 180);
}

}  // namespace

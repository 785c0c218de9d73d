#include "WinPlatform.h"

#include <windows.h>
#undef MessageBox

#include <process.h>

#include <cwchar>

#include "RecoveryPlan.h"

namespace recover {

namespace {

constexpr DWORD kReadSize = 100;  // bytes per read of the pipe
constexpr DWORD kPollMs = 10;     // how often the pipe is looked at while the child runs
// Read before the child's end is looked at again, so that a child that writes without pause
// cannot keep the time-out from being seen.
constexpr std::size_t kReadBurst = 64 * 1024;
// What is taken from the pipe once the child has ended.
constexpr std::size_t kDrainLimit = 1024 * 1024;
constexpr DWORD kTerminateWaitMs = 5000;  // for a child ended at its time-out

StartError StartErrorOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE:
            return StartError::NotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        case ERROR_INVALID_EXE_SIGNATURE:
        case ERROR_EXE_MARKED_INVALID:
        case ERROR_BAD_FORMAT:
        case ERROR_DIRECTORY:
        case ERROR_SHARING_VIOLATION:
            return StartError::NotExecutable;
        default:
            return StartError::Other;
    }
}

// Whether the program of a command line, its first word (with ".exe" added when it has no
// extension), names a folder: wine reports such a program as not found.
bool ProgramIsFolder(const std::wstring& commandLine) {
    std::wstring program;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        program = commandLine.substr(1, commandLine.find(L'"', 1) - 1);
    } else {
        program = commandLine.substr(0, commandLine.find_first_of(L" \t"));
    }
    if (program.empty()) return false;
    std::wstring candidates[2] = {program, program};
    const std::size_t name = program.find_last_of(L"\\/");
    if (program.find(L'.', name == std::wstring::npos ? 0 : name) == std::wstring::npos) {
        candidates[0] += L".exe";
    }
    for (const std::wstring& candidate : candidates) {
        const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return true;
        }
    }
    return false;
}

// A job whose processes all end when its last handle is closed; null when there is none.
HANDLE CreateKillOnCloseJob() {
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                   sizeof(limits))) {
        ::CloseHandle(job);
        return nullptr;
    }
    return job;
}

}  // namespace

CommandResult WinRunCommand(const std::wstring& commandLine, unsigned timeoutMs) {
    const ULONGLONG startedAt = ::GetTickCount64();
    CommandResult result;
    // CreateProcessW may write to the command line, so it gets a copy. A longer line is not
    // run: cut short, it would name another command.
    if (commandLine.size() > kMaxCommandLine) return result;
    wchar_t buffer[kMaxCommandLine + 1];
    std::wmemcpy(buffer, commandLine.data(), commandLine.size());
    buffer[commandLine.size()] = L'\0';

    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &attributes, 0)) return result;

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    // Suspended until it is in its job, so that nothing it starts escapes the job.
    BOOL started = ::CreateProcessW(nullptr, buffer, nullptr, nullptr, TRUE,
                                    CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED,
                                    nullptr, nullptr, &startup, &process);
    const DWORD startError = started ? ERROR_SUCCESS : ::GetLastError();
    // Only the child holds the write end now.
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        result.startError = StartErrorOf(startError);
        if (result.startError == StartError::NotFound && ProgramIsFolder(commandLine)) {
            result.startError = StartError::NotExecutable;
        }
        return result;
    }
    result.started = true;
    result.startError = StartError::None;
    HANDLE job = CreateKillOnCloseJob();
    // Where jobs do not nest (before Windows 8, inside a job of the caller's), the child runs
    // without one and only it is ended.
    if (job != nullptr && !::AssignProcessToJobObject(job, process.hProcess)) {
        ::CloseHandle(job);
        job = nullptr;
    }
    ::ResumeThread(process.hThread);

    CBoundedOutput output(OutputMarkers());
    char bytes[kReadSize];
    wchar_t text[kReadSize];  // a byte gives at most one character
    // Reads what the pipe holds now, at most limit bytes; false once the pipe has ended.
    std::size_t taken = 0;
    auto readAvailable = [&](std::size_t limit) {
        for (taken = 0; taken < limit;) {
            DWORD available = 0;
            if (!::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) return false;
            if (available == 0) return true;
            DWORD read = 0;
            if (!::ReadFile(readEnd, bytes, available < kReadSize ? available : kReadSize, &read,
                            nullptr)) {
                return false;
            }
            int converted = ::MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(read),
                                                  text, static_cast<int>(kReadSize));
            if (converted > 0) output.Append(text, static_cast<std::size_t>(converted));
            taken += read;
        }
        return true;
    };

    // The child's end, not the pipe's, ends the command: a process it started may hold the
    // pipe long after.
    bool pipeOpen = true;
    bool ended = false;
    for (;;) {
        if (pipeOpen) pipeOpen = readAvailable(kReadBurst);
        DWORD waitMs = !pipeOpen ? INFINITE : taken > 0 ? 0 : kPollMs;
        if (timeoutMs != kNoTimeout) {
            const ULONGLONG elapsed = ::GetTickCount64() - startedAt;
            if (elapsed >= timeoutMs) {
                result.timedOut = true;
                break;
            }
            const ULONGLONG left = timeoutMs - elapsed;
            if (waitMs == INFINITE || left < waitMs) waitMs = static_cast<DWORD>(left);
        }
        const DWORD waited = ::WaitForSingleObject(process.hProcess, waitMs);
        if (waited == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        if (waited == WAIT_FAILED) break;
    }
    if (result.timedOut) {
        if (job != nullptr) ::TerminateJobObject(job, static_cast<UINT>(kTimedOutExitCode));
        ::TerminateProcess(process.hProcess, static_cast<UINT>(kTimedOutExitCode));
        ended = ::WaitForSingleObject(process.hProcess, kTerminateWaitMs) == WAIT_OBJECT_0;
    } else if (job != nullptr) {
        ::TerminateJobObject(job, static_cast<UINT>(kTimedOutExitCode));  // what it left
    }
    if (pipeOpen) readAvailable(kDrainLimit);
    ::CloseHandle(readEnd);
    if (job != nullptr) ::CloseHandle(job);
    result.output = output.Text();

    DWORD code = 0;
    if (ended && ::GetExitCodeProcess(process.hProcess, &code)) {
        result.exitCode = static_cast<int>(code);
    }
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return result;
}

ImageStatus WinProbeImage(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (path.empty() || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        DWORD error = path.empty() ? ERROR_FILE_NOT_FOUND : ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? ImageStatus::Missing
                   : ImageStatus::Unreadable;
    }
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return ImageStatus::NotAFile;
    }
    // Any sharing, so that only a holder that denies reading makes the file unreadable.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ImageStatus::Unreadable;
    LARGE_INTEGER size = {};
    BOOL sized = ::GetFileSizeEx(file, &size);
    ::CloseHandle(file);
    if (!sized) return ImageStatus::Unreadable;
    return size.QuadPart > 0 ? ImageStatus::Ok : ImageStatus::Empty;
}

std::uint64_t WinImageSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (path.empty() || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return 0;
    }
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

namespace {

class CWinThread : public IRecoveryThread {
public:
    explicit CWinThread(HANDLE handle) : m_handle(handle) {}
    ~CWinThread() override { ::CloseHandle(m_handle); }
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    bool Wait(unsigned timeoutMs) override {
        return ::WaitForSingleObject(m_handle, timeoutMs) == WAIT_OBJECT_0;
    }

private:
    HANDLE m_handle;
};

struct ThreadStart {
    ThreadProc proc;
    void* argument;
};

unsigned __stdcall ThreadEntry(void* start) {
    ThreadStart copy = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    return copy.proc(copy.argument);
}

}  // namespace

std::unique_ptr<IRecoveryThread> WinStartThread(ThreadProc proc, void* argument) {
    auto* start = new ThreadStart{proc, argument};
    // Threads start at normal priority.
    uintptr_t handle = ::_beginthreadex(nullptr, 0, &ThreadEntry, start, 0, nullptr);
    if (handle == 0) {
        delete start;
        return nullptr;
    }
    return std::make_unique<CWinThread>(reinterpret_cast<HANDLE>(handle));
}

void WinSleep(unsigned milliseconds) {
    ::Sleep(milliseconds);
}

}  // namespace recover

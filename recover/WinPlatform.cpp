#include "WinPlatform.h"

#include <windows.h>
#undef MessageBox

#include <process.h>

#include <cwchar>

#include "RecoveryPlan.h"

namespace recover {

namespace {

constexpr DWORD kReadSize = 100;  // bytes per read of the pipe

}  // namespace

CommandResult WinRunCommand(const std::wstring& commandLine) {
    CommandResult result;
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &attributes, 0)) return result;

    // CreateProcessW may write to the command line, so it gets a copy. A longer line is not
    // run: cut short, it would name another command.
    wchar_t buffer[kMaxCommandLine + 1];
    bool fits = commandLine.size() <= kMaxCommandLine;
    if (fits) {
        std::wmemcpy(buffer, commandLine.data(), commandLine.size());
        buffer[commandLine.size()] = L'\0';
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    BOOL started = fits && ::CreateProcessW(nullptr, buffer, nullptr, nullptr, TRUE,
                                            CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS, nullptr,
                                            nullptr, &startup, &process);
    // Only the child holds the write end now, so the reads end when it has finished; without a
    // child the first read fails.
    ::CloseHandle(writeEnd);

    CBoundedOutput output(OutputMarkers());
    char bytes[kReadSize];
    wchar_t text[kReadSize];  // a byte gives at most one character
    DWORD read = 0;
    while (::ReadFile(readEnd, bytes, kReadSize, &read, nullptr)) {
        if (read == 0) continue;
        int converted = ::MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(read), text,
                                              static_cast<int>(kReadSize));
        if (converted > 0) output.Append(text, static_cast<std::size_t>(converted));
    }
    ::CloseHandle(readEnd);
    result.output = output.Text();
    if (started) {
        // The pipe ends when the child closes its output, which is mostly when it ends; its exit
        // code is there once it has.
        DWORD code = 0;
        result.started = true;
        if (::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
            ::GetExitCodeProcess(process.hProcess, &code)) {
            result.exitCode = static_cast<int>(code);
        }
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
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

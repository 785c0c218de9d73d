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

std::wstring WinRunCommand(const std::wstring& commandLine) {
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &attributes, 0)) return std::wstring();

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
    if (started) {
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    return output.Text();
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

// A stand-in for the fastboot tool. Each argument is an operation, run in order:
//   out=TEXT   write TEXT to standard output      err=TEXT  write TEXT to standard error
//   fill=N     write N bytes "abc...z" repeated     sleep=MS  wait
//   exit=N     end with exit code N
//   linger=MS  start a copy of this program that waits MS holding the output open (the copy's
//              process number in linger.pid of the working directory, and "child=PID" written)
// The tool's own commands answer as a device would, set by the environment:
//   devices            "<FAKE_FASTBOOT_DEVICE>\tfastboot" when that variable is set, else nothing
//   flash PART IMAGE   "OKAY", or "FAILED (remote: 'flash write failure')" when PART equals
//                      FAKE_FASTBOOT_FAIL; waits FAKE_FASTBOOT_FLASH_MS first; ends with exit
//                      code 1 when PART equals FAKE_FASTBOOT_EXIT_FAIL
//   reboot             "Rebooting"
// With FAKE_FASTBOOT_LOG set, each run first appends its command line and "\r\n" to that file,
// and counts itself by the lines there. The run of number FAKE_FASTBOOT_HANG_AT hangs, as
// fastboot does waiting for an unplugged device: it starts a lingering copy as linger= does,
// writes its own process number to hung.pid and waits ten minutes. The run of number
// FAKE_FASTBOOT_LINGER_AT starts a lingering copy for ten minutes, then runs as usual.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void Write(DWORD which, const char* bytes, std::size_t length) {
    HANDLE handle = ::GetStdHandle(which);
    while (length > 0) {
        DWORD written = 0;
        DWORD chunk = length > 65536 ? 65536 : static_cast<DWORD>(length);
        if (!::WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) return;
        bytes += written;
        length -= written;
    }
}

void Write(DWORD which, const std::wstring& text) {
    int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                     0, nullptr, nullptr);
    if (size <= 0) return;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size,
                          nullptr, nullptr);
    Write(which, bytes.data(), bytes.size());
}

std::wstring Environment(const wchar_t* name) {
    wchar_t value[256];
    DWORD length = ::GetEnvironmentVariableW(name, value, 256);
    if (length == 0 || length >= 256) return std::wstring();
    return std::wstring(value, length);
}

unsigned long Number(const wchar_t* text) {
    return std::wcstoul(text, nullptr, 10);
}

constexpr DWORD kTenMinutesMs = 600000;

void WriteNumber(const wchar_t* path, unsigned long number) {
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string text = std::to_string(number);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

// Starts "<this program> sleep=MS" with this one's standard handles; its process number.
DWORD StartLingering(unsigned long ms) {
    wchar_t self[MAX_PATH + 1];
    DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return 0;
    std::wstring line = L"\"" + std::wstring(self, length) + L"\" sleep=" + std::to_wstring(ms);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    ::SetEnvironmentVariableW(L"FAKE_FASTBOOT_LOG", nullptr);  // the copy is no run of its own
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process)) {
        return 0;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    WriteNumber(L"linger.pid", process.dwProcessId);
    return process.dwProcessId;
}

// The number of this run: the lines of the log once its own is in; 0 without a log.
unsigned long LogCommandLine() {
    std::wstring log = Environment(L"FAKE_FASTBOOT_LOG");
    if (log.empty()) return 0;
    HANDLE file = ::CreateFileW(log.c_str(), FILE_APPEND_DATA | GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    std::wstring line = std::wstring(::GetCommandLineW()) + L"\r\n";
    int size = ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                     nullptr, 0, nullptr, nullptr);
    if (size > 0) {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &bytes[0],
                              size, nullptr, nullptr);
        DWORD written = 0;
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    unsigned long lines = 0;
    char chunk[4096];
    DWORD read = 0;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    while (::ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) {
        for (DWORD k = 0; k < read; ++k) lines += chunk[k] == '\n';
    }
    ::CloseHandle(file);
    return lines;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const unsigned long run = LogCommandLine();
    if (run != 0 && run == Number(Environment(L"FAKE_FASTBOOT_HANG_AT").c_str())) {
        StartLingering(kTenMinutesMs);
        WriteNumber(L"hung.pid", ::GetCurrentProcessId());
        Write(STD_ERROR_HANDLE, L"< waiting for any device >\r\n");
        ::Sleep(kTenMinutesMs);
        return 0;
    }
    if (run != 0 && run == Number(Environment(L"FAKE_FASTBOOT_LINGER_AT").c_str())) {
        StartLingering(kTenMinutesMs);
    }
    int exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        std::wstring op = argv[i];
        if (op.compare(0, 4, L"out=") == 0) {
            Write(STD_OUTPUT_HANDLE, op.substr(4));
        } else if (op.compare(0, 4, L"err=") == 0) {
            Write(STD_ERROR_HANDLE, op.substr(4));
        } else if (op.compare(0, 5, L"fill=") == 0) {
            std::string block(4096, '\0');
            unsigned long count = Number(op.c_str() + 5);
            for (unsigned long done = 0; done < count;) {
                std::size_t chunk = count - done < block.size() ? count - done : block.size();
                for (std::size_t k = 0; k < chunk; ++k) {
                    block[k] = static_cast<char>('a' + (done + k) % 26);
                }
                Write(STD_OUTPUT_HANDLE, block.data(), chunk);
                done += chunk;
            }
        } else if (op.compare(0, 6, L"sleep=") == 0) {
            ::Sleep(Number(op.c_str() + 6));
        } else if (op.compare(0, 7, L"linger=") == 0) {
            DWORD child = StartLingering(Number(op.c_str() + 7));
            Write(STD_OUTPUT_HANDLE, L"child=" + std::to_wstring(child) + L"\r\n");
        } else if (op.compare(0, 5, L"exit=") == 0) {
            return static_cast<int>(Number(op.c_str() + 5));
        } else if (op == L"devices") {
            std::wstring device = Environment(L"FAKE_FASTBOOT_DEVICE");
            if (!device.empty()) Write(STD_OUTPUT_HANDLE, device + L"\tfastboot\r\n");
        } else if (op == L"flash" && i + 2 < argc) {
            std::wstring partition = argv[i + 1];
            i += 2;
            ::Sleep(Number(Environment(L"FAKE_FASTBOOT_FLASH_MS").c_str()));
            if (partition == Environment(L"FAKE_FASTBOOT_FAIL")) {
                Write(STD_ERROR_HANDLE, L"FAILED (remote: 'flash write failure')\r\n");
            } else {
                Write(STD_ERROR_HANDLE, L"writing '" + partition + L"'...\r\nOKAY\r\n");
            }
            if (partition == Environment(L"FAKE_FASTBOOT_EXIT_FAIL")) exitCode = 1;
        } else if (op == L"reboot") {
            Write(STD_ERROR_HANDLE, L"Rebooting\r\n");
        }
    }
    return exitCode;
}

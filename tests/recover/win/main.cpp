// Runs every registered case and prints each failed check and the closing count.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "Check.h"

namespace wintest {

namespace {

struct Case {
    const char* name;
    TestFunction function;
};

// The vector is built on the first call, so a Registrar constructed during static initialisation
// can add its case whatever the order in which the files' globals are set up.
std::vector<Case>& Cases() {
    static std::vector<Case> cases;
    return cases;
}

std::vector<std::string>& Contexts() {
    static std::vector<std::string> contexts;
    return contexts;
}

// The limit covers the whole run: Watchdog sleeps once from the start of RunAll, and nothing
// restarts it between cases.
constexpr DWORD kTimeLimitMs = 100000;  // a hung case ends the run

// Atomic, like the two counts, because Watchdog reads them from its own thread while a case is
// running.
std::atomic<const char*> g_currentCase{""};
std::atomic<int> g_checks{0};
std::atomic<int> g_failed{0};

DWORD WINAPI Watchdog(void*) {
    ::Sleep(kTimeLimitMs);
    std::printf("FAILED %s: still running after %lu ms\n", g_currentCase.load(),
                static_cast<unsigned long>(kTimeLimitMs));
    // The hung case counts as one more check and one more failure: 40 checks without a failure
    // print as 41 checks, 1 failed.
    std::printf("%d checks, %d failed\n", g_checks.load() + 1, g_failed.load() + 1);
    std::fflush(stdout);
    ::ExitProcess(2);
}

}  // namespace

Registrar::Registrar(const char* name, TestFunction function) {
    Cases().push_back(Case{name, function});
}

Context::Context(std::string text) {
    Contexts().push_back(std::move(text));
}

Context::~Context() {
    Contexts().pop_back();
}

bool Check(bool ok, const char* file, int line, const std::string& what) {
    ++g_checks;
    if (ok) return true;
    ++g_failed;
    std::printf("FAILED %s (%s:%d): %s\n", g_currentCase.load(), file, line, what.c_str());
    for (const std::string& context : Contexts()) std::printf("    in %s\n", context.c_str());
    std::fflush(stdout);
    return false;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c == L'\n') {
            out += "\\n";
        } else if (c == L'\r') {
            out += "\\r";
        } else {
            char escaped[12];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out;
}

int RunAll() {
    HANDLE watchdog = ::CreateThread(nullptr, 0, &Watchdog, nullptr, 0, nullptr);
    // Closing the handle does not stop the thread, which runs until the process ends.
    if (watchdog != nullptr) ::CloseHandle(watchdog);
    for (const Case& test : Cases()) {
        g_currentCase = test.name;
        test.function();
    }
    std::printf("%d checks, %d failed\n", g_checks.load(), g_failed.load());
    std::fflush(stdout);
    // Exit code 1 means failed checks; Watchdog ends the process with 2.
    return g_failed == 0 ? 0 : 1;
}

}  // namespace wintest

int wmain() {
    return wintest::RunAll();
}

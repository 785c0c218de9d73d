// The platform operations on POSIX: a child process whose output comes back through a pipe,
// threads of the standard library, and a terminal in place of the dialog.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RecoveryPlatform.h"

namespace recover {

// The words of a command line. Blanks (space, tab) separate words; a pair of double quotes
// groups blanks into a word and is itself dropped ("" is an empty word); nothing else is
// interpreted. An unterminated quote runs to the end of the line.
std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine);

// The locale's multibyte form of text for a terminal; a character without one is written '?'.
std::string PrintableText(const std::wstring& text);

class CPosixPlatform : public IRecoveryPlatform {
public:
    // Status texts, percentages and message boxes are printed to out (nothing when null).
    explicit CPosixPlatform(std::FILE* out = stdout);
    ~CPosixPlatform() override;
    CPosixPlatform(const CPosixPlatform&) = delete;
    CPosixPlatform& operator=(const CPosixPlatform&) = delete;

    // The first word is the program: a path when it holds a '/', else searched on PATH. No
    // shell is involved. Standard input is /dev/null. The child leads a process group of its
    // own; at its end, or at the time-out, that group is sent SIGKILL, so that nothing it
    // started outlives the command.
    CommandResult RunCommand(const std::wstring& commandLine, unsigned timeoutMs) override;
    // Follows symbolic links; never blocks on a named pipe.
    ImageStatus ProbeImage(const std::wstring& path) override;
    // Follows symbolic links; 0 for anything but a regular file.
    std::uint64_t ImageSize(const std::wstring& path) override;

    void SetStatusText(const std::wstring& text) override;
    void SetPercentText(const std::wstring& text) override;
    void SetProgress(int value) override;
    int GetProgress() override;
    void EnableStart(bool enable) override;
    void EnableClose(bool enable) override;
    void FocusPercent() override;
    // Printed at once, each line after the kind's prefix; there is no one to dismiss it, so it
    // does not block.
    void MessageBox(const std::wstring& text, MessageKind kind) override;

    std::unique_ptr<IRecoveryThread> StartThread(ThreadProc proc, void* argument) override;
    void Sleep(unsigned milliseconds) override;

    // Waits at most timeoutMs until every thread started here has returned from its
    // procedure; true when none runs any more.
    bool WaitForThreads(unsigned timeoutMs);

    // Sends signal to the process group of every command RunCommand runs at the moment, of
    // every platform. Async-signal-safe: for a handler of SIGINT or SIGTERM, whose children
    // would otherwise outlive the program (they are not in the terminal's foreground group).
    static void SignalRunningCommands(int signal);

    std::wstring Status() const;
    std::wstring Percent() const;
    bool StartEnabled() const;
    bool CloseEnabled() const;

private:
    struct ThreadCount {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned running = 0;
    };

    // Callers hold m_mutex.
    void PrintLine(const std::wstring& text);
    void EndRedrawnLine();

    std::FILE* m_out;
    bool m_redraw;  // a terminal: the percentage is redrawn in place
    mutable std::mutex m_mutex;
    std::atomic<int> m_progress{0};
    std::wstring m_status;
    std::wstring m_percent;
    bool m_startEnabled = true;
    bool m_closeEnabled = true;
    std::size_t m_redrawnWidth = 0;  // characters of the open redrawn line, 0 when none
    std::shared_ptr<ThreadCount> m_threads = std::make_shared<ThreadCount>();
};

}  // namespace recover

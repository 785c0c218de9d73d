// Platform operations the flashing logic needs: a child process whose output is collected, the
// dialog's controls, message boxes, threads, sleeps and timed waits. Windows implements them
// with the dialog and the Win32 process services; POSIX with a child process, threads and a
// terminal; the tests with a scripted fake.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace recover {

enum class MessageKind {
    Plain,        // an OK button, no icon
    Error,        // error icon
    Information,  // information icon
};

// A started thread. Destroying the handle releases it without waiting (the thread runs on).
class IRecoveryThread {
public:
    virtual ~IRecoveryThread() = default;
    // Waits at most timeoutMs for the thread to end; true when it has ended.
    virtual bool Wait(unsigned timeoutMs) = 0;
};

using ThreadProc = unsigned (*)(void* argument);

class IRecoveryPlatform {
public:
    virtual ~IRecoveryPlatform() = default;

    // Runs the command line as a child process and returns what it wrote to standard output
    // and standard error once its output has ended; empty text when it could not start.
    virtual std::wstring RunCommand(const std::wstring& commandLine) = 0;

    virtual void SetStatusText(const std::wstring& text) = 0;
    virtual void SetPercentText(const std::wstring& text) = 0;
    virtual void SetProgress(int value) = 0;
    virtual int GetProgress() = 0;
    virtual void EnableStart(bool enable) = 0;
    virtual void EnableClose(bool enable) = 0;
    virtual void FocusPercent() = 0;
    // Blocks the calling thread until the user dismisses the box.
    virtual void MessageBox(const std::wstring& text, MessageKind kind) = 0;

    // Starts proc(argument) on a new thread at normal priority; null when it could not start.
    virtual std::unique_ptr<IRecoveryThread> StartThread(ThreadProc proc, void* argument) = 0;
    virtual void Sleep(unsigned milliseconds) = 0;
};

// Collects a child's output up to a bound. Text past the bound is not kept, but it is still
// searched for the given markers, and each marker found there is appended to the kept text, so
// that a marker anywhere in the output still counts.
class CBoundedOutput {
public:
    static constexpr std::size_t kDefaultLimit = 64 * 1024;  // characters kept

    explicit CBoundedOutput(std::vector<std::wstring> markers, std::size_t limit = kDefaultLimit);

    void Append(const wchar_t* text, std::size_t length);
    void Append(const std::wstring& text) { Append(text.data(), text.size()); }

    // The kept text, followed, when text was dropped, by a line telling how many characters
    // were dropped and one line per marker found only in them.
    std::wstring Text() const;
    std::size_t Dropped() const { return m_dropped; }

private:
    std::vector<std::wstring> m_markers;
    std::vector<bool> m_found;  // per marker: seen in the dropped text
    std::size_t m_limit;
    std::size_t m_dropped = 0;
    std::size_t m_overlap;  // longest marker length - 1
    std::wstring m_kept;
    std::wstring m_window;  // last m_overlap characters, to find markers across appends
};

}  // namespace recover

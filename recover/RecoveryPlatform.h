// Platform operations the flashing logic needs: a child process whose output and exit code are
// collected, a look at the image files, the dialog's controls, message boxes, threads, sleeps
// and timed waits. Windows implements them with the dialog and the Win32 process and file
// services; POSIX with a child process, the file system, threads and a terminal; the tests with
// a scripted fake.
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

// What a child process did.
struct CommandResult {
    std::wstring output;   // standard output and standard error, once the output has ended
    bool started = false;  // false: the child could not be started, and output is empty
    // The child's exit code once it has ended; on POSIX 128 + N when signal N ended it, and -1
    // when its end could not be learnt.
    int exitCode = -1;

    bool Succeeded() const { return started && exitCode == 0; }
};

// An image file as the tool would read it.
enum class ImageStatus {
    Ok,          // a regular file that can be opened for reading and is not empty
    Missing,     // no such file (nor folder on its path)
    NotAFile,    // a folder or another kind of file
    Unreadable,  // there, but it cannot be opened or looked at
    Empty,       // zero bytes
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

    // Runs the command line as a child process, collects what it writes to standard output and
    // standard error until its output has ended, then waits for it to end.
    virtual CommandResult RunCommand(const std::wstring& commandLine) = 0;
    // Looks at an image file, the path relative to the working directory.
    virtual ImageStatus ProbeImage(const std::wstring& path) = 0;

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

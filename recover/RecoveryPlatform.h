// Platform operations the flashing logic needs: a child process whose output and exit code are
// collected, a look at the image files, the dialog's controls, message boxes, threads, sleeps
// and timed waits. Windows implements them with the dialog and the Win32 process and file
// services; POSIX with a child process, the file system, threads and a terminal; the tests with
// a scripted fake.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace recover {

enum class MessageKind {
    Plain,        // an OK button, no icon
    Error,        // error icon
    Information,  // information icon
};

// Why a child process could not be started.
enum class StartError {
    None,           // it started
    NotFound,       // no such program (nor folder on its path)
    NotExecutable,  // there, but not a program that can be run: a folder, no execute
                    // permission, not an executable format
    Other,          // anything else: no pipe, no process, a command line that cannot be run
};

// A bound of RunCommand that never passes.
constexpr unsigned kNoTimeout = UINT_MAX;

// What a child process did.
struct CommandResult {
    std::wstring output;   // standard output and standard error up to the child's end
    bool started = false;  // false: the child could not be started, and output is empty
    StartError startError = StartError::Other;  // None when started
    bool timedOut = false;                      // the child still ran at the time-out and was ended
    // The child's exit code once it has ended; on POSIX 128 + N when signal N ended it, and -1
    // when its end could not be learnt.
    int exitCode = -1;

    bool Succeeded() const { return started && !timedOut && exitCode == 0; }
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

    // Runs the command line as a child process and collects what it writes to standard output
    // and standard error until it ends; then takes what is already in the pipe, without waiting
    // for processes it left behind holding the pipe, and ends them. A child still running
    // timeoutMs after its start is ended with everything it started (its process group or job)
    // and the result is timedOut. kNoTimeout waits as long as the child runs. A command line
    // that cannot be run as written (no program name, too long, not valid text) is not started.
    virtual CommandResult RunCommand(const std::wstring& commandLine, unsigned timeoutMs) = 0;
    // Looks at an image file, the path relative to the working directory.
    virtual ImageStatus ProbeImage(const std::wstring& path) = 0;
    // The size of an image file in bytes; 0 when it cannot be learnt.
    virtual std::uint64_t ImageSize(const std::wstring& path) = 0;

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

#include "PosixPlatform.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <thread>
#include <utility>

#include "RecoveryPlan.h"

extern char** environ;

namespace recover {

namespace {

constexpr std::size_t kReadSize = 100;  // bytes per read from the child's pipe
constexpr wchar_t kReplacement = 0xFFFD;
// How often the child's end is looked for when the system cannot signal it (no pidfd).
constexpr int kExitPollMs = 10;
// Read before the time-out is looked at again, so that a child that writes without pause cannot
// keep it from being seen.
constexpr std::size_t kReadBurst = 64 * 1024;
// What is taken from the pipe once the child has ended; a process outside its group that keeps
// writing cannot hold the command longer than this.
constexpr std::size_t kDrainLimit = 1024 * 1024;

// The process groups of the commands running now, for SignalRunningCommands; 0 is a free slot.
// Lock-free atomics, so that a signal handler may read them.
constexpr std::size_t kGroupSlots = 64;
std::atomic<pid_t> g_runningGroups[kGroupSlots];

// A running child's group in g_runningGroups while it lives.
class CRunningGroup {
public:
    explicit CRunningGroup(pid_t group) {
        for (std::atomic<pid_t>& slot : g_runningGroups) {
            pid_t free = 0;
            if (slot.compare_exchange_strong(free, group)) {
                m_slot = &slot;
                return;
            }
        }
    }
    ~CRunningGroup() {
        if (m_slot != nullptr) m_slot->store(0);
    }
    CRunningGroup(const CRunningGroup&) = delete;
    CRunningGroup& operator=(const CRunningGroup&) = delete;

private:
    std::atomic<pid_t>* m_slot = nullptr;
};

StartError StartErrorOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return StartError::NotFound;
        case EACCES:
        case EPERM:
        case ENOEXEC:
        case EISDIR:
        case ETXTBSY:
            return StartError::NotExecutable;
        default:
            return StartError::Other;
    }
}

// A descriptor that becomes readable when the process ends; -1 where the system has none.
int ProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));  // close-on-exec
#else
    (void)pid;
    return -1;
#endif
}

// Whether the child has ended, leaving it to be reaped (so that its process group cannot be
// taken by another process meanwhile).
bool HasEnded(pid_t pid) {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    int rc = 0;
    while ((rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    return rc < 0 || info.si_pid == pid;  // an error: there is nothing to wait for
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The locale's multibyte form of text; false when a character has none or is a null character.
bool ToMultibyte(const std::wstring& text, std::string& bytes) {
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (wchar_t c : text) {
        // The words become argv strings, which end at the first null byte, so a null character
        // would silently cut the word.
        if (c == L'\0') return false;
        const std::size_t n = std::wcrtomb(buffer, c, &state);
        if (n == static_cast<std::size_t>(-1)) return false;
        bytes.append(buffer, n);
    }
    // Back to the initial shift state; the terminating null byte is not kept.
    const std::size_t n = std::wcrtomb(buffer, L'\0', &state);
    if (n == static_cast<std::size_t>(-1)) return false;
    // n counts the null byte too: in UTF-8 it is 1 and nothing is added, while a shift encoding
    // puts its reset sequence first.
    if (n > 1) bytes.append(buffer, n - 1);
    return true;
}

// Decodes the child's bytes as they arrive. A character split between two reads is joined; an
// invalid byte, or a character cut off by the end of the output, becomes U+FFFD.
class COutputDecoder {
public:
    // Only a reference is kept: output has to outlive the decoder.
    explicit COutputDecoder(CBoundedOutput& output) : m_output(output) {}

    void Feed(const char* bytes, std::size_t length) {
        wchar_t wide[kReadSize];
        std::size_t count = 0;
        std::size_t i = 0;
        while (i < length) {
            // Taken before mbrtowc, which changes the state: it tells whether this character began
            // in an earlier read.
            const bool pending = !std::mbsinit(&m_state);
            wchar_t c = 0;
            const std::size_t n = std::mbrtowc(&c, bytes + i, length - i, &m_state);
            // The remaining bytes are already absorbed into m_state and need no copy. In UTF-8, E2
            // 82 at the end of one read and AC at the start of the next give n = 1 and U+20AC.
            if (n == static_cast<std::size_t>(-2)) break;  // the rest begins a character
            if (n == static_cast<std::size_t>(-1)) {
                // With E2 pending and 'A' arriving, U+FFFD is stored and i stays. The state is now
                // initial, so the next round decodes 'A' and the loop cannot stall.
                c = kReplacement;
                m_state = std::mbstate_t{};
                // A sequence begun in an earlier read ends here: the byte is read anew.
                if (!pending) ++i;
            } else {
                // mbrtowc reports a null character as length 0; without the 1 the loop would stay
                // on that byte forever.
                i += n == 0 ? 1 : n;  // 0: the null character
            }
            wide[count++] = c;
            // A read of 100 bytes can give 101 characters, when a broken sequence from the read
            // before adds a U+FFFD, so the full buffer is emptied inside the loop.
            if (count == kReadSize) {
                m_output.Append(wide, count);
                count = 0;
            }
        }
        m_output.Append(wide, count);
    }

    // To be called once after the last Feed; a state that is not initial means the output stopped
    // inside a character.
    void Finish() {
        if (std::mbsinit(&m_state)) return;
        const wchar_t c = kReplacement;
        m_output.Append(&c, 1);
        m_state = std::mbstate_t{};
    }

private:
    CBoundedOutput& m_output;
    std::mbstate_t m_state{};
};

// Sole owner of a descriptor, with -1 for none. Closing in the destructor covers the early returns
// of RunCommand, and copying is barred because two owners would close the same number twice.
class CDescriptor {
public:
    CDescriptor() = default;
    ~CDescriptor() { Close(); }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;

    int Get() const { return m_fd; }
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Moves a descriptor above the standard ones, so that the child's dup2 onto standard output
// and standard error never meets the descriptor itself (which would keep it close-on-exec).
int AboveStandard(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    // Picks the lowest free number from 3 up. This is needed when the process itself was started
    // with a standard stream closed, as pipe2 then hands out 0, 1 or 2. On failure the result is
    // -1, which OpenPipe checks for.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// Both ends close-on-exec, so that children started by other threads do not inherit them.
bool OpenPipe(CDescriptor& readEnd, CDescriptor& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd.Reset(AboveStandard(fds[0]));
    writeEnd.Reset(AboveStandard(fds[1]));
    // If one end could not be moved, the other stays with its CDescriptor and is closed by the
    // caller's cleanup.
    return readEnd.Get() >= 0 && writeEnd.Get() >= 0;
}

// Starts argv[0] as the leader of a new process group, with standard input from /dev/null and
// standard output and standard error on output; 0, or the error that kept it from starting.
int Spawn(char* const argv[], int output, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    int rc = posix_spawn_file_actions_init(&actions);
    if (rc != 0) return rc;
    posix_spawnattr_t attributes;
    rc = posix_spawnattr_init(&attributes);
    if (rc != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return rc;
    }
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);

    rc = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    // The child starts with no signal blocked and SIGPIPE at its default, whatever the
    // calling thread has set.
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A group of its own, so that whatever it starts can be ended with it.
    if (rc == 0) rc = posix_spawnattr_setpgroup(&attributes, 0);
    if (rc == 0) {
        rc = posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    if (rc == 0) {
        rc = std::strchr(argv[0], '/') != nullptr
                 ? posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ)
                 : posix_spawnp(&pid, argv[0], &actions, &attributes, argv, environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// Shared by the handle and the running thread, so the thread can still report its end after the
// handle has been destroyed.
struct ThreadEnd {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

// Handle to a started thread. Dropping it does not wait: a thread not yet joined is detached,
// because destroying a joinable std::thread ends the process.
class CPosixThread : public IRecoveryThread {
public:
    explicit CPosixThread(std::shared_ptr<ThreadEnd> end) : m_end(std::move(end)) {}
    ~CPosixThread() override {
        if (m_thread.joinable()) m_thread.detach();
    }

    // False on timeout, after which it may be called again. Once done is set, the join only waits
    // for the thread's last bookkeeping, and later calls return true at once.
    bool Wait(unsigned timeoutMs) override {
        {
            std::unique_lock<std::mutex> lock(m_end->mutex);
            if (!m_end->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [this] { return m_end->done; })) {
                return false;
            }
        }
        if (m_thread.joinable()) m_thread.join();
        return true;
    }

    std::thread& Thread() { return m_thread; }

private:
    std::shared_ptr<ThreadEnd> m_end;
    std::thread m_thread;
};

}  // namespace

std::string PrintableText(const std::wstring& text) {
    std::string bytes;
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (wchar_t c : text) {
        const std::size_t n = std::wcrtomb(buffer, c, &state);
        if (n == static_cast<std::size_t>(-1)) {
            state = std::mbstate_t{};
            bytes += '?';
        } else {
            bytes.append(buffer, n);
        }
    }
    return bytes;
}

// inWord is kept apart from word's length so that "" still yields an empty word. The line "my
// tool" devices, quoted as shown, gives the two words my tool and devices.
std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine) {
    std::vector<std::wstring> words;
    std::wstring word;
    bool inWord = false;
    bool quoted = false;
    for (wchar_t c : commandLine) {
        if (c == L'"') {
            quoted = !quoted;
            inWord = true;
        } else if (IsBlank(c) && !quoted) {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

CPosixPlatform::CPosixPlatform(std::FILE* out)
    : m_out(out), m_redraw(out != nullptr && ::isatty(::fileno(out)) == 1) {}

CPosixPlatform::~CPosixPlatform() {
    // Ends a percentage still open on the terminal, so that whatever prints next starts on its own
    // line.
    std::lock_guard<std::mutex> lock(m_mutex);
    EndRedrawnLine();
}

CommandResult CPosixPlatform::RunCommand(const std::wstring& commandLine, unsigned timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    CommandResult result;
    std::vector<std::string> words;
    for (const std::wstring& word : SplitCommandLine(commandLine)) {
        std::string bytes;
        if (!ToMultibyte(word, bytes)) return result;
        words.push_back(std::move(bytes));
    }
    if (words.empty() || words[0].empty()) {
        result.startError = StartError::NotFound;
        return result;
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    CDescriptor readEnd;
    CDescriptor writeEnd;
    if (!OpenPipe(readEnd, writeEnd)) return result;
    pid_t pid = -1;
    const int spawnError = Spawn(argv.data(), writeEnd.Get(), pid);
    writeEnd.Close();  // the child and what it starts hold the only writers
    if (spawnError != 0) {
        result.startError = StartErrorOf(spawnError);
        return result;
    }
    result.started = true;
    result.startError = StartError::None;
    CRunningGroup running(pid);

    CBoundedOutput output(OutputMarkers());
    COutputDecoder decoder(output);
    char bytes[kReadSize];
    // Reads what the pipe holds now; false at its end.
    auto readAvailable = [&](std::size_t limit) {
        for (std::size_t taken = 0; taken < limit;) {
            const ssize_t n = ::read(readEnd.Get(), bytes, sizeof bytes);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
            if (n == 0) return false;
            decoder.Feed(bytes, static_cast<std::size_t>(n));
            taken += static_cast<std::size_t>(n);
        }
        return true;
    };

    // The child's end, not the pipe's, ends the command: a process it left behind may hold the
    // pipe open for long.
    const int flags = ::fcntl(readEnd.Get(), F_GETFL);
    const bool nonBlocking = flags >= 0 && ::fcntl(readEnd.Get(), F_SETFL, flags | O_NONBLOCK) == 0;
    CDescriptor ended;
    ended.Reset(ProcessDescriptor(pid));
    bool pipeOpen = nonBlocking;
    while (nonBlocking && !HasEnded(pid)) {
        int waitMs = -1;
        if (timeoutMs != kNoTimeout) {
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
            if (elapsed.count() >= static_cast<long long>(timeoutMs)) {
                result.timedOut = true;
                break;
            }
            waitMs = static_cast<int>(std::min<long long>(timeoutMs - elapsed.count(), INT_MAX));
        }
        if (ended.Get() < 0 && (waitMs < 0 || waitMs > kExitPollMs)) waitMs = kExitPollMs;
        pollfd watched[2];
        nfds_t count = 0;
        if (pipeOpen) watched[count++] = pollfd{readEnd.Get(), POLLIN, 0};
        if (ended.Get() >= 0) watched[count++] = pollfd{ended.Get(), POLLIN, 0};
        const int ready = ::poll(watched, count, waitMs);
        if (ready < 0 && errno != EINTR) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kExitPollMs));
        }
        if (ready > 0 && pipeOpen && watched[0].revents != 0) {
            pipeOpen = readAvailable(kReadBurst);
        }
    }
    if (!nonBlocking) readAvailable(SIZE_MAX);  // a blocking pipe: read to its end
    // The group goes before its leader is reaped: until then no other process can take its
    // number.
    ::kill(-pid, SIGKILL);
    if (result.timedOut) ::kill(pid, SIGKILL);  // should it have left its group
    if (pipeOpen) readAvailable(kDrainLimit);
    decoder.Finish();
    readEnd.Close();
    result.output = output.Text();

    int status = 0;
    pid_t waited = -1;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (waited == pid && WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
    return result;
}

void CPosixPlatform::SignalRunningCommands(int signal) {
    for (std::atomic<pid_t>& slot : g_runningGroups) {
        const pid_t group = slot.load();
        if (group > 0) ::kill(-group, signal);
    }
}

std::uint64_t CPosixPlatform::ImageSize(const std::wstring& path) {
    std::string bytes;
    struct stat info;
    if (!ToMultibyte(path, bytes) || bytes.empty() || ::stat(bytes.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode) || info.st_size < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

ImageStatus CPosixPlatform::ProbeImage(const std::wstring& path) {
    std::string bytes;
    if (!ToMultibyte(path, bytes) || bytes.empty()) return ImageStatus::Missing;
    struct stat info;
    if (::stat(bytes.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ImageStatus::Missing : ImageStatus::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) return ImageStatus::NotAFile;
    // Non-blocking, so that a file swapped for a named pipe since the stat cannot hang here.
    CDescriptor file;
    file.Reset(::open(bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0) return ImageStatus::Unreadable;
    if (!S_ISREG(info.st_mode)) return ImageStatus::NotAFile;
    return info.st_size > 0 ? ImageStatus::Ok : ImageStatus::Empty;
}

void CPosixPlatform::SetStatusText(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = text;
    bool visible = false;
    for (wchar_t c : text) visible = visible || !IsBlank(c);
    if (visible) PrintLine(text);  // a blank status line only clears it
}

void CPosixPlatform::SetPercentText(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (text == m_percent) return;
    m_percent = text;
    if (!m_redraw) {
        PrintLine(text);
        return;
    }
    // Redrawn in place, blanking what is left of a longer previous text.
    std::wstring line = L"\r" + text;
    if (m_redrawnWidth > text.size()) line.append(m_redrawnWidth - text.size(), L' ');
    m_redrawnWidth = std::max<std::size_t>(text.size(), 1);
    if (m_out == nullptr) return;
    const std::string bytes = PrintableText(line);
    std::fwrite(bytes.data(), 1, bytes.size(), m_out);
    std::fflush(m_out);
}

void CPosixPlatform::SetProgress(int value) {
    m_progress.store(value);
}

int CPosixPlatform::GetProgress() {
    return m_progress.load();
}

void CPosixPlatform::EnableStart(bool enable) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_startEnabled = enable;
}

void CPosixPlatform::EnableClose(bool enable) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closeEnabled = enable;
}

void CPosixPlatform::FocusPercent() {}  // a terminal has no focus to move

void CPosixPlatform::MessageBox(const std::wstring& text, MessageKind kind) {
    const wchar_t* prefix = L"[message] ";
    if (kind == MessageKind::Error) prefix = L"[error] ";
    if (kind == MessageKind::Information) prefix = L"[info] ";
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', begin);
        PrintLine(prefix + text.substr(begin, end - begin));
        if (end == std::wstring::npos) break;
        begin = end + 1;
    }
}

std::unique_ptr<IRecoveryThread> CPosixPlatform::StartThread(ThreadProc proc, void* argument) {
    if (proc == nullptr) return nullptr;
    std::shared_ptr<ThreadCount> count = m_threads;
    {
        std::lock_guard<std::mutex> lock(count->mutex);
        // Counted before the thread exists; otherwise WaitForThreads could see 0 while it is
        // starting, and a quick thread could lower the count below zero.
        ++count->running;
    }
    try {
        auto end = std::make_shared<ThreadEnd>();
        auto handle = std::make_unique<CPosixThread>(end);
        // The thread holds its own references to end and count and touches no member of the
        // platform. proc must not throw, as an exception leaving a thread ends the process.
        handle->Thread() = std::thread([proc, argument, end, count] {
            proc(argument);
            {
                std::lock_guard<std::mutex> lock(end->mutex);
                end->done = true;
                end->ended.notify_all();
            }
            std::lock_guard<std::mutex> lock(count->mutex);
            --count->running;
            count->changed.notify_all();
        });
        return handle;
    } catch (...) {
        // An allocation or the thread's creation failed, so proc will not run and the count is
        // taken back.
        std::lock_guard<std::mutex> lock(count->mutex);
        --count->running;
        count->changed.notify_all();
        return nullptr;
    }
}

void CPosixPlatform::Sleep(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool CPosixPlatform::WaitForThreads(unsigned timeoutMs) {
    std::unique_lock<std::mutex> lock(m_threads->mutex);
    // True at once when nothing runs. Threads whose handle was dropped are counted too.
    return m_threads->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [this] { return m_threads->running == 0; });
}

std::wstring CPosixPlatform::Status() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

std::wstring CPosixPlatform::Percent() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_percent;
}

bool CPosixPlatform::StartEnabled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_startEnabled;
}

bool CPosixPlatform::CloseEnabled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closeEnabled;
}

void CPosixPlatform::PrintLine(const std::wstring& text) {
    EndRedrawnLine();
    if (m_out == nullptr) return;
    const std::string bytes = PrintableText(text) + '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), m_out);
    std::fflush(m_out);
}

void CPosixPlatform::EndRedrawnLine() {
    if (m_redrawnWidth == 0) return;
    // With the width at 0, the next percentage starts a fresh line and pads nothing.
    m_redrawnWidth = 0;
    if (m_out == nullptr) return;
    std::fputc('\n', m_out);
    std::fflush(m_out);
}

}  // namespace recover

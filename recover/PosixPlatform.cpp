#include "PosixPlatform.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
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

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The locale's multibyte form of text; false when a character has none or is a null character.
bool ToMultibyte(const std::wstring& text, std::string& bytes) {
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (wchar_t c : text) {
        if (c == L'\0') return false;
        const std::size_t n = std::wcrtomb(buffer, c, &state);
        if (n == static_cast<std::size_t>(-1)) return false;
        bytes.append(buffer, n);
    }
    // Back to the initial shift state; the terminating null byte is not kept.
    const std::size_t n = std::wcrtomb(buffer, L'\0', &state);
    if (n == static_cast<std::size_t>(-1)) return false;
    if (n > 1) bytes.append(buffer, n - 1);
    return true;
}

// Decodes the child's bytes as they arrive. A character split between two reads is joined; an
// invalid byte, or a character cut off by the end of the output, becomes U+FFFD.
class COutputDecoder {
public:
    explicit COutputDecoder(CBoundedOutput& output) : m_output(output) {}

    void Feed(const char* bytes, std::size_t length) {
        wchar_t wide[kReadSize];
        std::size_t count = 0;
        std::size_t i = 0;
        while (i < length) {
            const bool pending = !std::mbsinit(&m_state);
            wchar_t c = 0;
            const std::size_t n = std::mbrtowc(&c, bytes + i, length - i, &m_state);
            if (n == static_cast<std::size_t>(-2)) break;  // the rest begins a character
            if (n == static_cast<std::size_t>(-1)) {
                c = kReplacement;
                m_state = std::mbstate_t{};
                // A sequence begun in an earlier read ends here: the byte is read anew.
                if (!pending) ++i;
            } else {
                i += n == 0 ? 1 : n;  // 0: the null character
            }
            wide[count++] = c;
            if (count == kReadSize) {
                m_output.Append(wide, count);
                count = 0;
            }
        }
        m_output.Append(wide, count);
    }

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
    return readEnd.Get() >= 0 && writeEnd.Get() >= 0;
}

// Starts argv[0] with standard input from /dev/null and standard output and standard error on
// output; false when it could not be started.
bool Spawn(char* const argv[], int output, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);

    int rc = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    // The child starts with no signal blocked and SIGPIPE at its default, whatever the
    // calling thread has set.
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (rc == 0) {
        rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    if (rc == 0) {
        rc = std::strchr(argv[0], '/') != nullptr
                 ? posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ)
                 : posix_spawnp(&pid, argv[0], &actions, &attributes, argv, environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

struct ThreadEnd {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

class CPosixThread : public IRecoveryThread {
public:
    explicit CPosixThread(std::shared_ptr<ThreadEnd> end) : m_end(std::move(end)) {}
    ~CPosixThread() override {
        if (m_thread.joinable()) m_thread.detach();
    }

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
    std::lock_guard<std::mutex> lock(m_mutex);
    EndRedrawnLine();
}

CommandResult CPosixPlatform::RunCommand(const std::wstring& commandLine) {
    CommandResult result;
    std::vector<std::string> words;
    for (const std::wstring& word : SplitCommandLine(commandLine)) {
        std::string bytes;
        if (!ToMultibyte(word, bytes)) return result;
        words.push_back(std::move(bytes));
    }
    if (words.empty() || words[0].empty()) return result;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    CDescriptor readEnd;
    CDescriptor writeEnd;
    if (!OpenPipe(readEnd, writeEnd)) return result;
    pid_t pid = -1;
    result.started = Spawn(argv.data(), writeEnd.Get(), pid);
    writeEnd.Close();  // the child holds the only writer: its end closes the output
    if (!result.started) return result;

    CBoundedOutput output(OutputMarkers());
    COutputDecoder decoder(output);
    char bytes[kReadSize];
    for (;;) {
        const ssize_t n = ::read(readEnd.Get(), bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        decoder.Feed(bytes, static_cast<std::size_t>(n));
    }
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
        ++count->running;
    }
    try {
        auto end = std::make_shared<ThreadEnd>();
        auto handle = std::make_unique<CPosixThread>(end);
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
    m_redrawnWidth = 0;
    if (m_out == nullptr) return;
    std::fputc('\n', m_out);
    std::fflush(m_out);
}

}  // namespace recover

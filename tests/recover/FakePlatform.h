// A scripted platform for the recovery logic: every call is recorded, commands answer from a
// script, image files are as set (all fit unless told), and threads other than the worker run
// on a virtual clock.
//
// The worker runs on the calling thread, inside StartThread. Any other thread (the progress
// animation) is a real thread whose Sleep waits for virtual time, which moves only while the
// worker is inside a command with a duration or inside a wait for a thread. Virtual time moves
// from one wake-up to the next and only once every clocked thread is asleep or done, so a run
// is deterministic. Sleep on any other thread (a test calling the animation itself) passes its
// time at once.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FlashController.h"
#include "RecoveryPlatform.h"

namespace recover_test {

inline std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

inline const char* KindName(recover::MessageKind kind) {
    switch (kind) {
        case recover::MessageKind::Plain:
            return "plain";
        case recover::MessageKind::Error:
            return "error";
        case recover::MessageKind::Information:
            return "information";
    }
    return "?";
}

class FakePlatform : public recover::IRecoveryPlatform {
public:
    struct Reply {
        std::wstring output;
        // Virtual time the command takes; past the command's time-out it is ended there, timed
        // out (kHangs: it would never end).
        unsigned durationMs = 0;
        bool started = true;  // false: the command could not start (output is dropped)
        int exitCode = 0;
        recover::StartError startError = recover::StartError::NotFound;  // when not started
    };
    static constexpr unsigned kHangs = recover::kNoTimeout;
    // Answers a command; index counts the commands run so far.
    using Script = std::function<Reply(const std::wstring& command, int index)>;

    explicit FakePlatform(Script script = nullptr) : m_script(std::move(script)) {}

    ~FakePlatform() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shutdown = true;
        }
        m_cv.notify_all();
        for (auto& thread : m_threads) {
            if (thread->thread.joinable()) thread->thread.join();
        }
    }

    // --- what happened --------------------------------------------------------------
    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // Events of one kind ("run", "progress", ...), without their prefix.
    std::vector<std::string> Events(const std::string& kind) const {
        std::vector<std::string> out;
        for (const std::string& event : Events()) {
            if (event.compare(0, kind.size() + 2, kind + ": ") == 0) {
                out.push_back(event.substr(kind.size() + 2));
            }
        }
        return out;
    }
    std::vector<int> ProgressValues() const {
        std::vector<int> out;
        for (const std::string& value : Events("progress")) out.push_back(std::stoi(value));
        return out;
    }
    // The time-out of each command run, in order.
    std::vector<unsigned> Timeouts() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timeouts;
    }
    bool StartEnabled() const { return m_startEnabled; }
    bool CloseEnabled() const { return m_closeEnabled; }
    std::uint64_t Now() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    void Record(const std::string& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }

    // --- settings -------------------------------------------------------------------
    void SetScript(Script script) { m_script = std::move(script); }
    void FailThreads(bool fail) { m_failThreads = fail; }
    // What ProbeImage answers for path; Ok for every path not set.
    void SetImage(const std::wstring& path, recover::ImageStatus status) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_images[path] = status;
    }
    // What ImageSize answers for path; 0 for every path not set.
    void SetImageSize(const std::wstring& path, std::uint64_t bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sizes[path] = bytes;
    }
    // Called on a direct (not clocked) Sleep, after the time has passed.
    std::function<void(std::uint64_t now)> onSleep;
    // Called after every SetProgress.
    std::function<void(int value)> onSetProgress;

    // --- the platform ---------------------------------------------------------------
    recover::CommandResult RunCommand(const std::wstring& commandLine,
                                      unsigned timeoutMs) override {
        int index = m_commandCount++;
        Record("run: " + Narrow(commandLine));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_timeouts.push_back(timeoutMs);
        }
        Reply reply = m_script ? m_script(commandLine, index) : Reply{};
        recover::CommandResult result;
        result.started = reply.started;
        if (!reply.started) {
            result.startError = reply.startError;
            return result;
        }
        result.startError = recover::StartError::None;
        result.timedOut = reply.durationMs > timeoutMs;
        const unsigned duration = result.timedOut ? timeoutMs : reply.durationMs;
        if (duration > 0) Advance(duration, nullptr);
        result.output = reply.output;
        result.exitCode = result.timedOut ? 128 + 9 : reply.exitCode;
        return result;
    }
    recover::ImageStatus ProbeImage(const std::wstring& path) override {
        Record("probe: " + Narrow(path));
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_images.find(path);
        return it == m_images.end() ? recover::ImageStatus::Ok : it->second;
    }
    std::uint64_t ImageSize(const std::wstring& path) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sizes.find(path);
        return it == m_sizes.end() ? 0 : it->second;
    }
    void SetStatusText(const std::wstring& text) override { Record("status: " + Narrow(text)); }
    void SetPercentText(const std::wstring& text) override { Record("percent: " + Narrow(text)); }
    void SetProgress(int value) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_progress = value;
            m_events.push_back("progress: " + std::to_string(value) + "@" + std::to_string(m_now));
        }
        if (onSetProgress) onSetProgress(value);
    }
    int GetProgress() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }
    void EnableStart(bool enable) override {
        m_startEnabled = enable;
        Record(std::string("start: ") + (enable ? "on" : "off"));
    }
    void EnableClose(bool enable) override {
        m_closeEnabled = enable;
        Record(std::string("close: ") + (enable ? "on" : "off"));
    }
    void FocusPercent() override { Record("focus: percent"); }
    void MessageBox(const std::wstring& text, recover::MessageKind kind) override {
        Record(std::string("box: ") + KindName(kind) + " " + Narrow(text));
    }

    std::unique_ptr<recover::IRecoveryThread> StartThread(recover::ThreadProc proc,
                                                          void* argument) override {
        if (m_failThreads) return nullptr;
        if (proc == &recover::CFlashController::FlashWorkerThread) {
            Record("thread: worker");
            proc(argument);
            return std::make_unique<DoneThread>();
        }
        Record("thread: clocked");
        auto state = std::make_shared<Clocked>();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_active;
            m_threads.push_back(state);
        }
        state->thread = std::thread([this, state, proc, argument] {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_clockedIds.insert(std::this_thread::get_id());
            }
            proc(argument);
            std::lock_guard<std::mutex> lock(m_mutex);
            state->done = true;
            state->endedAt = m_now;
            --m_active;
            m_cv.notify_all();
        });
        return std::make_unique<Handle>(*this, state);
    }

    void Sleep(unsigned milliseconds) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_events.push_back("sleep: " + std::to_string(milliseconds));
        if (m_clockedIds.count(std::this_thread::get_id()) == 0) {
            m_now += milliseconds;
            std::uint64_t now = m_now;
            lock.unlock();
            if (onSleep) onSleep(now);
            return;
        }
        const std::uint64_t wake = m_now + milliseconds;
        auto it = m_sleepers.insert(wake);
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return m_now >= wake || m_shutdown; });
        m_sleepers.erase(it);
        m_cv.notify_all();
    }

    // Virtual time at which the last clocked thread ended.
    std::uint64_t LastThreadEnd() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads.empty() ? 0 : m_threads.back()->endedAt;
    }

private:
    struct Clocked {
        std::thread thread;
        bool done = false;
        std::uint64_t endedAt = 0;
    };
    struct DoneThread : recover::IRecoveryThread {
        bool Wait(unsigned) override { return true; }
    };
    struct Handle : recover::IRecoveryThread {
        Handle(FakePlatform& platform, std::shared_ptr<Clocked> state)
            : platform(platform), state(std::move(state)) {}
        bool Wait(unsigned timeoutMs) override {
            platform.Record("wait: " + std::to_string(timeoutMs));
            return platform.Advance(timeoutMs, state.get());
        }
        FakePlatform& platform;
        std::shared_ptr<Clocked> state;
    };

    // Every clocked thread is asleep with a wake-up still ahead, or done.
    bool QuiescentLocked() const {
        std::size_t waiting = 0;
        for (std::uint64_t wake : m_sleepers) waiting += wake > m_now;
        return waiting == m_active;
    }

    // Moves virtual time forward by at most duration, one wake-up at a time. With a thread,
    // stops as soon as it has ended; true when it has.
    bool Advance(unsigned duration, Clocked* until) {
        std::unique_lock<std::mutex> lock(m_mutex);
        const std::uint64_t target = m_now + duration;
        for (;;) {
            bool settled = m_cv.wait_for(lock, std::chrono::seconds(20),
                                         [&] { return QuiescentLocked() || m_shutdown; });
            if (!settled || m_shutdown) return until == nullptr || until->done;
            if (until != nullptr && until->done) return true;
            if (m_sleepers.empty() || *m_sleepers.begin() > target) break;
            m_now = *m_sleepers.begin();
            m_cv.notify_all();
        }
        m_now = target;
        m_cv.notify_all();
        return until == nullptr || until->done;
    }

    Script m_script;
    int m_commandCount = 0;
    bool m_failThreads = false;
    bool m_startEnabled = true;
    bool m_closeEnabled = true;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_events;
    std::map<std::wstring, recover::ImageStatus> m_images;
    std::map<std::wstring, std::uint64_t> m_sizes;
    std::vector<unsigned> m_timeouts;
    int m_progress = 0;
    std::uint64_t m_now = 0;
    std::multiset<std::uint64_t> m_sleepers;
    std::size_t m_active = 0;
    bool m_shutdown = false;
    std::set<std::thread::id> m_clockedIds;
    std::vector<std::shared_ptr<Clocked>> m_threads;
};

}  // namespace recover_test

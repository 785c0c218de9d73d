// A stop request for the call that runs on one translator, sent from any thread.
//
// The owner's thread brackets each call with a CStopScope; another thread calls Request. A
// request reaches only the call that runs when it is made: one made while no call runs, or
// that arrives after the call ended, does nothing, and a call never clears a request made
// during it. Scopes nest (a translation inside a call, such as a Hanja's reading inside display
// reading): only the outermost one begins and ends the call, the inner ones see its request.
//
// The running call polls Requested() in its long loops; a poll is one relaxed atomic load.
#ifndef BRAILLE_ENGINE_UTILS_STOPSIGNAL_H
#define BRAILLE_ENGINE_UTILS_STOPSIGNAL_H

#include <atomic>
#include <cstddef>

class CStopSignal {
public:
    CStopSignal() = default;
    CStopSignal(const CStopSignal&) = delete;
    CStopSignal& operator=(const CStopSignal&) = delete;

    // From any thread: asks the running call to stop. Does nothing when no call runs.
    void Request() {
        size_t s = m_state.load(std::memory_order_acquire);
        // The number in the word keeps a request that saw one call from landing on the next.
        while ((s & kRunning) != 0 && (s & kStop) == 0) {
            if (m_state.compare_exchange_weak(s, s | kStop, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                return;
        }
    }
    // A stop was requested during the running call.
    bool Requested() const { return (m_state.load(std::memory_order_relaxed) & kStop) != 0; }
    // A call runs (for tests that wait for one to start).
    bool Running() const { return (m_state.load(std::memory_order_acquire) & kRunning) != 0; }

private:
    friend class CStopScope;
    // Bit 0: stop requested; bit 1: a call runs; the bits above: the number of the call.
    static constexpr size_t kStop = 1;
    static constexpr size_t kRunning = 2;

    void Begin() {
        const size_t number = (m_state.load(std::memory_order_relaxed) >> 2) + 1;
        m_state.store(number << 2 | kRunning, std::memory_order_release);
    }
    // Ends the call; true when a stop was requested during it.
    bool End() {
        const size_t s = m_state.load(std::memory_order_relaxed);
        return (m_state.exchange(s >> 2 << 2, std::memory_order_acq_rel) & kStop) != 0;
    }

    std::atomic<size_t> m_state{0};
    int m_depth = 0;  // open scopes; only the owner's thread touches it
};

// One call on the owner's thread, from construction to Finish (or destruction).
class CStopScope {
public:
    explicit CStopScope(CStopSignal& signal) : m_signal(signal) {
        if (m_signal.m_depth++ == 0) m_signal.Begin();
    }
    ~CStopScope() { Finish(); }
    CStopScope(const CStopScope&) = delete;
    CStopScope& operator=(const CStopScope&) = delete;

    // Ends the scope (once; later calls repeat the answer): true when the call was stopped. A
    // request after the outermost scope finished reaches nothing.
    bool Finish() {
        if (!m_open) return m_stopped;
        m_open = false;
        m_stopped = --m_signal.m_depth == 0 ? m_signal.End() : m_signal.Requested();
        return m_stopped;
    }

private:
    CStopSignal& m_signal;
    bool m_open = true;
    bool m_stopped = false;
};

#endif  // BRAILLE_ENGINE_UTILS_STOPSIGNAL_H

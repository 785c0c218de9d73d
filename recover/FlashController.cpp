#include "FlashController.h"

#include <memory>
#include <utility>

namespace recover {

unsigned ProgressAnimation(const ProgressAnimationParams& params) {
    if (params.intervalMs == 0) return 1;  // no interval fits: nothing to divide by
    const int steps = static_cast<int>(params.totalMs / params.intervalMs);
    const unsigned remainder = params.totalMs % params.intervalMs;
    // A total shorter than one interval gives zero steps, which would make the division below
    // fail.
    if (steps <= 0) return 1;
    if (params.end - params.start <= 0) return 2;
    // With start 80, end 100, a total of 1000 ms and an interval of 300 ms there are 3 steps with
    // 100 ms left over, and the increment is 20 / 3 = 6.
    const int increment = (params.end - params.start) / steps;

    IRecoveryPlatform& platform = *params.platform;
    platform.SetProgress(params.start);
    int position = params.start;
    while (position < params.end && !params.stop.load()) {
        // Each pass continues from the bar's own value. In that example it is set to 86, 92 and
        // 98; then 104 passes the end, so it is cut to 100 after the shorter sleep.
        position = platform.GetProgress();
        int next = position + increment;
        if (next > params.end) {
            next = params.end;
            platform.Sleep(remainder);
        } else {
            platform.Sleep(params.intervalMs);
        }
        // The flag may have been set during the sleep; skipping the writes lets the loop condition
        // end the run without touching the bar again.
        if (params.stop.load()) continue;
        platform.SetProgress(next);
        platform.SetPercentText(PercentText(next));
    }
    return 0;
}

namespace {

// The animation's record and the stop flag, shared by the worker and the animation thread so
// that neither outlives them, even when the worker's wait for the thread times out.
struct AnimationRun {
    std::atomic<bool> stop{false};
    // Holds a reference to the flag above, so the record is usable only while this object lives.
    ProgressAnimationParams params;

    explicit AnimationRun(IRecoveryPlatform& platform)
        : params{&platform, kAnimationStart, kAnimationEnd, kAnimationIntervalMs, kAnimationTotalMs,
                 stop} {}
};

// Takes ownership of the heap-allocated shared pointer and deletes it on return, dropping the
// thread's share of the record.
unsigned AnimationRunThread(void* argument) {
    std::unique_ptr<std::shared_ptr<AnimationRun>> run(
        static_cast<std::shared_ptr<AnimationRun>*>(argument));
    return ProgressAnimation((*run)->params);
}

}  // namespace

unsigned ProgressAnimationThread(void* argument) {
    return ProgressAnimation(*static_cast<const ProgressAnimationParams*>(argument));
}

CFlashController::CFlashController(IRecoveryPlatform& platform, ToolConfig config,
                                   StepTimeouts timeouts)
    : m_platform(platform), m_config(std::move(config)), m_timeouts(timeouts) {}

void CFlashController::Initialize() {
    m_platform.SetStatusText(L" ");
    m_platform.SetProgress(kProgressMin);
}

StartOutcome CFlashController::OnBnClickedStart() {
    RecoveryState previous = m_state.load();
    if (previous == RecoveryState::Checking || previous == RecoveryState::Flashing) {
        return StartOutcome::Ignored;
    }
    m_state = RecoveryState::Checking;
    const CommandResult check =
        m_platform.RunCommand(DeviceCheckCommand(m_config), m_timeouts.deviceCheckMs);
    if (!check.started) {
        m_state = previous;
        m_platform.MessageBox(ToolProblemText(check.startError, m_config.tool), MessageKind::Error);
        return StartOutcome::NoTool;
    }
    if (check.timedOut) {
        m_state = previous;
        m_platform.MessageBox(TimedOutText(kTextDeviceCheck, m_timeouts.deviceCheckMs),
                              MessageKind::Error);
        return StartOutcome::TimedOut;
    }
    if (!HasDevice(check.output)) {
        m_state = previous;
        m_platform.MessageBox(kTextConnectDevice, MessageKind::Plain);
        return StartOutcome::NoDevice;
    }
    // Nothing is written unless every image can be: a device with a new boot loader and kernel
    // but its old system may not start.
    const std::wstring problems = CheckImages();
    if (!problems.empty()) {
        m_state = previous;
        m_platform.MessageBox(problems, MessageKind::Error);
        return StartOutcome::BadImages;
    }
    m_platform.EnableStart(false);
    m_platform.EnableClose(false);
    m_platform.FocusPercent();
    m_state = RecoveryState::Flashing;
    // Released at once: the worker ends on its own.
    if (!m_platform.StartThread(&CFlashController::FlashWorkerThread, this)) {
        // Without a worker nothing would enable the buttons again.
        m_platform.MessageBox(kTextError, MessageKind::Error);
        m_platform.EnableStart(true);
        m_platform.EnableClose(true);
        m_state = RecoveryState::Failed;
        return StartOutcome::NoWorker;
    }
    return StartOutcome::Started;
}

std::wstring CFlashController::CheckImages() {
    std::wstring problems;
    for (const FlashStep& step : kFlashPlan) {
        const std::wstring path = PlatformPath(step.image, m_config);
        const ImageStatus status = m_platform.ProbeImage(path);
        if (status == ImageStatus::Ok) continue;
        if (!problems.empty()) problems += L'\n';
        problems += ImageProblemText(status, path);
    }
    return problems;
}

unsigned CFlashController::FlashWorkerThread(void* controller) {
    return static_cast<CFlashController*>(controller)->FlashWorker();
}

unsigned CFlashController::FlashWorker() {
    m_failure = StepFailure{};
    int result = kStepOk;
    for (std::size_t i = 0; i + 1 < kFlashStepCount && result >= 0; ++i) {
        result = FlashImage(kFlashPlan[i]);
    }
    if (result >= 0) result = FlashSystemStep(kFlashPlan[kFlashStepCount - 1]);

    if (result < 0) return EndFailedPass();
    m_platform.SetStatusText(kTextReboot);
    // Only a reboot that hangs counts: the images are written whatever else it does.
    CommandResult reboot = m_platform.RunCommand(RebootCommand(m_config), m_timeouts.rebootMs);
    if (reboot.timedOut) {
        Fail(nullptr, StepCommand::Reboot, kStepTimedOut, std::move(reboot), m_timeouts.rebootMs);
        m_platform.MessageBox(FailureText(), MessageKind::Error);
        return EndFailedPass();
    }
    m_platform.SetStatusText(kTextRebooted);
    m_platform.MessageBox(kTextFinished, MessageKind::Information);
    m_platform.EnableClose(true);
    // The state changes last: whoever waits for it may tear the platform down.
    m_state = RecoveryState::Done;
    return 0;
}

unsigned CFlashController::EndFailedPass() {
    m_platform.EnableStart(true);
    m_platform.EnableClose(true);
    m_state = RecoveryState::Failed;
    return 1;
}

int CFlashController::FlashSystemStep(const FlashStep& step) {
    auto run = std::make_shared<AnimationRun>(m_platform);
    // The thread gets its own share through this copy; once started, the thread deletes it, so it
    // is deleted here only when no thread was created.
    auto* argument = new std::shared_ptr<AnimationRun>(run);
    std::unique_ptr<IRecoveryThread> animation =
        m_platform.StartThread(&AnimationRunThread, argument);
    if (!animation) delete argument;  // the step runs without the animation

    m_platform.SetStatusText(step.status);
    int result = FlashPartition(step);
    // The animation must have ended before the step's result is shown, or it could overwrite
    // the final value.
    run->stop = true;
    // The thread notices the flag only after its current sleep, so this can take about one
    // interval; kAnimationWaitMs bounds it.
    if (animation) animation->Wait(kAnimationWaitMs);
    return FinishStep(step, result);
}

int CFlashController::FlashImage(const FlashStep& step) {
    m_platform.SetStatusText(step.status);
    return FinishStep(step, FlashPartition(step));
}

int CFlashController::FinishStep(const FlashStep& step, int result) {
    if (result < 0) {
        m_platform.MessageBox(FailureText(), MessageKind::Error);
        return result;
    }
    m_platform.SetProgress(step.progress);
    m_platform.SetPercentText(PercentText(step.progress));
    return kStepOk;
}

int CFlashController::Fail(const FlashStep* step, StepCommand command, int result,
                           CommandResult output, unsigned timeoutMs) {
    m_failure = StepFailure{step, command, result, std::move(output), timeoutMs};
    return result;
}

std::wstring CFlashController::FailureText() const {
    if (m_failure.result != kStepTimedOut) return kTextError;
    std::wstring what = kTextReboot;
    if (m_failure.step != nullptr && m_failure.command == StepCommand::Flash) {
        what = m_failure.step->status;
    } else if (m_failure.step != nullptr) {
        what = std::wstring(kTextDeviceCheck) + L" before flashing " + m_failure.step->partition;
    }
    return TimedOutText(what, m_failure.timeoutMs);
}

int CFlashController::FlashPartition(const FlashStep& step) {
    const unsigned checkMs = m_timeouts.deviceCheckMs;
    CommandResult check = m_platform.RunCommand(DeviceCheckCommand(m_config), checkMs);
    if (check.timedOut) {
        return Fail(&step, StepCommand::DeviceCheck, kStepTimedOut, std::move(check), checkMs);
    }
    if (!HasDevice(check.output)) {
        return Fail(&step, StepCommand::DeviceCheck, kStepNoDevice, std::move(check), checkMs);
    }
    const std::wstring image = PlatformPath(step.image, m_config);
    const unsigned flashMs = FlashTimeoutMs(m_timeouts, m_platform.ImageSize(image));
    CommandResult flash = m_platform.RunCommand(FlashCommand(m_config, step), flashMs);
    if (flash.timedOut) {
        return Fail(&step, StepCommand::Flash, kStepTimedOut, std::move(flash), flashMs);
    }
    // A tool that did not start, or did not end well, has not written the image, whatever it
    // printed.
    if (!flash.Succeeded() || HasFailure(flash.output)) {
        return Fail(&step, StepCommand::Flash, kStepFailed, std::move(flash), flashMs);
    }
    return kStepOk;
}

}  // namespace recover

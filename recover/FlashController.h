// The flashing logic of the recovery dialog, written against the platform operations: the
// Start button, the worker thread that flashes the plan, and the clock-driven progress
// animation of the last step.
#pragma once

#include <atomic>
#include <string>

#include "RecoveryPlan.h"
#include "RecoveryPlatform.h"

namespace recover {

enum class RecoveryState {
    Idle,      // Start and Close enabled
    Checking,  // the device check of the Start button runs
    Flashing,  // the worker runs; Start and Close disabled
    Done,      // "Finished": only Close enabled
    Failed,    // "Error": both buttons enabled again, Start runs the plan anew
};

// What a press of Start did.
enum class StartOutcome {
    Ignored,    // a check or a worker already runs
    NoDevice,   // "Connect device first"; nothing changed
    BadImages,  // an image is missing, not a file, unreadable or empty; nothing was flashed
    Started,    // the worker was started
    NoWorker,   // the worker could not be started: "Error", Failed
    NoTool,     // the device check's tool could not be started: a box says why; nothing changed
    TimedOut,   // the device check timed out: a box says so; nothing changed
};

// The command of a pass that failed it.
enum class StepCommand {
    None,         // nothing failed, or the worker could not be started
    DeviceCheck,  // the check before a step
    Flash,
    Reboot,  // timed out (its other outcomes are ignored)
};

// The step that ended the last pass.
struct StepFailure {
    const FlashStep* step = nullptr;  // null while no step has failed, and for the reboot
    StepCommand command = StepCommand::None;
    int result = kStepOk;    // kStepNoDevice, kStepFailed or kStepTimedOut
    CommandResult output;    // what that command did
    unsigned timeoutMs = 0;  // that command's time-out
};

// The animation thread's argument. It must live until the thread has ended.
struct ProgressAnimationParams {
    IRecoveryPlatform* platform;  // the bar and the percentage field
    int start;
    int end;
    unsigned intervalMs;
    unsigned totalMs;
    const std::atomic<bool>& stop;  // set by the worker
};

// Advances the bar on a clock from start towards end. Returns 0 when it ends (end reached or
// stop set), 1 when the total holds no interval, 2 when end does not lie above start.
unsigned ProgressAnimation(const ProgressAnimationParams& params);
// The same as a thread procedure; argument is a ProgressAnimationParams.
unsigned ProgressAnimationThread(void* argument);

class CFlashController {
public:
    explicit CFlashController(IRecoveryPlatform& platform,
                              ToolConfig config = ToolConfig::Windows(),
                              StepTimeouts timeouts = StepTimeouts{});

    // Start-up of the dialog: a blank status line and the bar at 0.
    void Initialize();

    // The Start button. Checks for a device on the calling thread; without one shows
    // "Connect device first", when the tool could not be started an error box saying why
    // ("fastboot not found: ..."), when the check timed out "Device check timed out after
    // 15 s", and changes nothing. Then checks every image of the plan; when one
    // is not fit to flash, shows an error box naming each such image and changes nothing.
    // Else disables both buttons, moves the focus to the percentage field and starts the
    // worker without waiting for it. Ignored while a check or a worker runs.
    StartOutcome OnBnClickedStart();

    // One line per image of the plan that is not fit to flash, in the plan's order ("Missing
    // image: files\bl2"); empty when all are.
    std::wstring CheckImages();

    // The worker: flashes the plan, reboots and reports. 0 when done, 1 when a step failed.
    unsigned FlashWorker();
    static unsigned FlashWorkerThread(void* controller);

    // One step: status text, flash, then the bar and the percentage. A negative result shows
    // "Error", or for a time-out "Flashing bl2 timed out after 62 s" (or "Device check before
    // flashing bl2 ..."), and is returned.
    int FlashImage(const FlashStep& step);
    // Device check, then the flash: 0, kStepNoDevice, kStepFailed or kStepTimedOut. The flash
    // fails when its output holds a failure marker, when the tool could not be started or when
    // it ended with an exit code other than 0; its time-out follows from the image's size
    // (FlashTimeoutMs).
    int FlashPartition(const FlashStep& step);

    RecoveryState State() const { return m_state.load(); }
    // The step that failed the last pass; read it once State() is Failed.
    const StepFailure& LastFailure() const { return m_failure; }
    const ToolConfig& Config() const { return m_config; }
    const StepTimeouts& Timeouts() const { return m_timeouts; }

private:
    // The last step, with the progress animation running while the tool works.
    int FlashSystemStep(const FlashStep& step);
    // Shows a step's result: the failure's box, or the step's bar value and percentage.
    int FinishStep(const FlashStep& step, int result);
    // Records the failure of a pass and returns its result.
    int Fail(const FlashStep* step, StepCommand command, int result, CommandResult output,
             unsigned timeoutMs);
    // The box of the recorded failure: its time-out, or "Error".
    std::wstring FailureText() const;
    // Ends a failed pass: both buttons enabled, then Failed.
    unsigned EndFailedPass();

    IRecoveryPlatform& m_platform;
    ToolConfig m_config;
    StepTimeouts m_timeouts;
    std::atomic<RecoveryState> m_state{RecoveryState::Idle};
    StepFailure m_failure;  // written by the worker before it sets the state
};

}  // namespace recover

// The flashing plan: seven images in a fixed order, the command lines of the fastboot tool and
// the markers its output is searched for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "RecoveryPlatform.h"

namespace recover {

struct FlashStep {
    const wchar_t* status;  // status line while the step runs
    const wchar_t* partition;
    const wchar_t* image;  // relative to the working directory, with '\' separators
    int progress;          // bar value once the step has succeeded
};

constexpr std::size_t kFlashStepCount = 7;
extern const FlashStep kFlashPlan[kFlashStepCount];

// The bar runs from 0 to 10000, hundredths of a percent.
constexpr int kProgressMin = 0;
constexpr int kProgressMax = 10000;

// The clock-driven climb of the bar during the last (system) step.
constexpr int kAnimationStart = 3600;
constexpr int kAnimationEnd = 9900;
constexpr unsigned kAnimationIntervalMs = 1000;
constexpr unsigned kAnimationTotalMs = 240000;
constexpr unsigned kAnimationWaitMs = 300000;  // bound of the wait for the animation to end

// Step results. Callers only test for a negative value.
constexpr int kStepOk = 0;
constexpr int kStepNoDevice = -19;
constexpr int kStepFailed = -5;
constexpr int kStepTimedOut = -110;  // a command still ran at its time-out and was ended

// How long each command of the plan may run before it is ended and its step fails. A flash may
// take flashBaseMs (the tool's start, the device's answer, erasing) plus its image's size at
// flashBytesPerSecond, rounded up to a whole second: 2 MiB/s is a tenth of what fastboot
// moves over USB 2.0 and leaves room for a slow write to the device's storage, so a 1 GiB
// system image gets 572 s against the four minutes it usually takes.
struct StepTimeouts {
    unsigned deviceCheckMs = 15000;  // "devices" answers at once, device or not
    unsigned rebootMs = 15000;
    unsigned flashBaseMs = 60000;
    std::uint64_t flashBytesPerSecond = 2 * 1024 * 1024;
};

// An image whose size cannot be learnt is taken to be this large (fastboot's largest sparse
// image): 60 s + 2048 s with the default timeouts.
constexpr std::uint64_t kUnknownImageBytes = std::uint64_t{4} * 1024 * 1024 * 1024;

// The time-out of flashing an image of imageBytes (0: unknown, kUnknownImageBytes), bounded
// below kNoTimeout. A rate of 0 allows flashBaseMs alone.
unsigned FlashTimeoutMs(const StepTimeouts& timeouts, std::uint64_t imageBytes);

// A duration for a message: whole seconds as "15 s", others to the millisecond ("0.25 s").
std::wstring DurationText(unsigned milliseconds);

// Markers, case-sensitive substrings of a command's whole output.
extern const wchar_t kDeviceMarker[];            // "Android": the device check found a device
extern const wchar_t* const kFailureMarkers[2];  // "FAILED", "error:": a flash failed
// Every marker, for output collectors that must not lose one.
std::vector<std::wstring> OutputMarkers();

// Texts shown by the dialog.
extern const wchar_t kTextConnectDevice[];  // "Connect device first"
extern const wchar_t kTextError[];          // "Error"
extern const wchar_t kTextReboot[];         // "Reboot"
extern const wchar_t kTextRebooted[];       // "Rebooted"
extern const wchar_t kTextFinished[];       // "Finished"
extern const wchar_t kTextDeviceCheck[];    // "Device check"

// "<what> timed out after 15 s": what is "Device check", "Device check before flashing bl2",
// "Flashing bl2" (the step's status text) or "Reboot".
std::wstring TimedOutText(const std::wstring& what, unsigned timeoutMs);
// The box for a tool that could not be started: "fastboot not found: fastboot\fastboot",
// "fastboot is not executable: ...", "fastboot could not be started: ...". Empty for None.
std::wstring ToolProblemText(StartError error, const std::wstring& tool);

// One line of the box that stops a pass before its first flash: "Missing image: files\bl2",
// "Empty image: ...", "Unreadable image: ...", "Image is not a file: ...". Empty for Ok.
std::wstring ImageProblemText(ImageStatus status, const std::wstring& path);

// Where the tool is and how image paths are written. Windows uses the plan as it stands; POSIX
// writes '/' for '\' in both.
struct ToolConfig {
    std::wstring tool = L"fastboot\\fastboot";
    wchar_t separator = L'\\';

    static ToolConfig Windows() { return ToolConfig{}; }
    static ToolConfig Posix() { return ToolConfig{L"fastboot/fastboot", L'/'}; }
};

// A path of the plan with its separators written for the platform.
std::wstring PlatformPath(const wchar_t* planPath, const ToolConfig& config);

// "<tool> devices", "<tool> flash <partition> <image>", "<tool> reboot". A tool path holding a
// blank or a tab is put in double quotes.
std::wstring DeviceCheckCommand(const ToolConfig& config);
std::wstring FlashCommand(const ToolConfig& config, const FlashStep& step);
std::wstring RebootCommand(const ToolConfig& config);

bool HasDevice(const std::wstring& deviceCheckOutput);
bool HasFailure(const std::wstring& flashOutput);

// "%d%%" of value / 100 (integer division): 3100 gives "31%".
std::wstring PercentText(int value);

}  // namespace recover

#include "RecoveryPlan.h"

namespace recover {

// The progress values rise to kProgressMax. Partition and image names must stay free of blanks,
// because FlashCommand does not quote them.
const FlashStep kFlashPlan[kFlashStepCount] = {
    {L"Flashing bl2", L"bl2", L"files\\bl2", 500},
    {L"Flashing bootloader", L"bootloader", L"files\\u-boot.bin", 1000},
    {L"Flashing dtb", L"dtb", L"files\\dtb-v28rt", 1500},
    {L"Flashing kernel", L"kernel", L"files\\kernel-v28rt", 2500},
    {L"Flashing recovery", L"recovery", L"files\\recovery-v28rt.img", 3100},
    {L"Flashing ramdisk", L"ramdisk", L"files\\ramdisk-uboot-v28rt.img", 3600},
    {L"Flashing system", L"system", L"files\\system-v28rt.img", 10000},
};

const wchar_t kDeviceMarker[] = L"Android";
const wchar_t* const kFailureMarkers[2] = {L"FAILED", L"error:"};

const wchar_t kTextConnectDevice[] = L"Connect device first";
const wchar_t kTextError[] = L"Error";
const wchar_t kTextReboot[] = L"Reboot";
const wchar_t kTextRebooted[] = L"Rebooted";
const wchar_t kTextFinished[] = L"Finished";
const wchar_t kTextDeviceCheck[] = L"Device check";

std::vector<std::wstring> OutputMarkers() {
    // A marker added to the searches below belongs here too, or it may be lost from a long output.
    return {kDeviceMarker, kFailureMarkers[0], kFailureMarkers[1]};
}

std::wstring PlatformPath(const wchar_t* planPath, const ToolConfig& config) {
    std::wstring path = planPath;
    for (wchar_t& c : path) {
        if (c == L'\\') c = config.separator;
    }
    return path;
}

namespace {

std::wstring ToolWord(const ToolConfig& config) {
    // Space and tab are the blanks SplitCommandLine separates at. The tool path must hold no
    // double quote, which would end the grouping early.
    if (config.tool.find_first_of(L" \t") == std::wstring::npos) return config.tool;
    return L"\"" + config.tool + L"\"";
}

}  // namespace

std::wstring DeviceCheckCommand(const ToolConfig& config) {
    return ToolWord(config) + L" devices";
}

std::wstring FlashCommand(const ToolConfig& config, const FlashStep& step) {
    return ToolWord(config) + L" flash " + step.partition + L" " + PlatformPath(step.image, config);
}

std::wstring RebootCommand(const ToolConfig& config) {
    return ToolWord(config) + L" reboot";
}

bool HasDevice(const std::wstring& deviceCheckOutput) {
    // Empty output counts as no device.
    return deviceCheckOutput.find(kDeviceMarker) != std::wstring::npos;
}

bool HasFailure(const std::wstring& flashOutput) {
    for (const wchar_t* marker : kFailureMarkers) {
        if (flashOutput.find(marker) != std::wstring::npos) return true;
    }
    return false;
}

std::wstring ImageProblemText(ImageStatus status, const std::wstring& path) {
    switch (status) {
        case ImageStatus::Ok:
            break;
        case ImageStatus::Missing:
            return L"Missing image: " + path;
        case ImageStatus::NotAFile:
            return L"Image is not a file: " + path;
        case ImageStatus::Unreadable:
            return L"Unreadable image: " + path;
        case ImageStatus::Empty:
            return L"Empty image: " + path;
    }
    return std::wstring();
}

unsigned FlashTimeoutMs(const StepTimeouts& timeouts, std::uint64_t imageBytes) {
    constexpr std::uint64_t kBound = kNoTimeout - 1;
    if (imageBytes == 0) imageBytes = kUnknownImageBytes;
    std::uint64_t total = timeouts.flashBaseMs;
    if (timeouts.flashBytesPerSecond > 0) {
        const std::uint64_t rate = timeouts.flashBytesPerSecond;
        const std::uint64_t seconds = imageBytes / rate + (imageBytes % rate != 0 ? 1 : 0);
        total += seconds < kBound / 1000 ? seconds * 1000 : kBound;
    }
    return static_cast<unsigned>(total < kBound ? total : kBound);
}

std::wstring DurationText(unsigned milliseconds) {
    std::wstring text = std::to_wstring(milliseconds / 1000);
    if (unsigned fraction = milliseconds % 1000) {
        std::wstring digits = std::to_wstring(1000 + fraction).substr(1);
        digits.erase(digits.find_last_not_of(L'0') + 1);
        text += L"." + digits;
    }
    return text + L" s";
}

std::wstring TimedOutText(const std::wstring& what, unsigned timeoutMs) {
    return what + L" timed out after " + DurationText(timeoutMs);
}

std::wstring ToolProblemText(StartError error, const std::wstring& tool) {
    switch (error) {
        case StartError::None:
            break;
        case StartError::NotFound:
            return L"fastboot not found: " + tool;
        case StartError::NotExecutable:
            return L"fastboot is not executable: " + tool;
        case StartError::Other:
            return L"fastboot could not be started: " + tool;
    }
    return std::wstring();
}

std::wstring PercentText(int value) {
    return std::to_wstring(value / 100) + L"%";
}

}  // namespace recover

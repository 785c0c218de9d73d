// The recovery dialog end to end: TactivoMirenRecovery.exe runs in a temporary working directory
// with the stand-in fastboot as fastboot\fastboot.exe (which logs every command line it is
// started with) and the seven images in files\, and is driven with window messages only,
// as a user would with the mouse and the keyboard. Message boxes are found as the program's
// other top-level dialogs, read and dismissed. Every wait is bounded; a case that fails ends
// the program it started.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "Check.h"
#include "TestPaths.h"

namespace {

// Control identifiers of dialog 102.
constexpr int kStart = 1000;
constexpr int kClose = IDOK;
constexpr int kStatus = 1001;
constexpr int kProgress = 1002;
constexpr int kPercent = 1003;
constexpr int kTitle = 1004;
// The text of a message box.
constexpr int kBoxText = 0xFFFF;

const wchar_t kDialogCaption[] = L"Tactivo Miren Recovery";
const wchar_t kDialogClass[] = L"#32770";

constexpr DWORD kPollMs = 25;
constexpr DWORD kAnswerMs = 3000;   // a message to the program
constexpr DWORD kAppearMs = 15000;  // the program's dialog (a cold wine start is slow)
constexpr DWORD kWaitMs = 5000;     // a box, a control changing, the program ending
constexpr DWORD kRunMs = 20000;     // a pass over the whole plan
// All waits together: past it every wait gives up at once, so that a program that never
// answers fails the remaining cases quickly.
constexpr ULONGLONG kBudgetMs = 50000;

const ULONGLONG g_deadline = ::GetTickCount64() + kBudgetMs;

// Polls ready() until it holds or timeoutMs have passed; true when it held.
template <class Ready>
bool WaitFor(Ready ready, DWORD timeoutMs = kWaitMs) {
    ULONGLONG end = std::min(::GetTickCount64() + timeoutMs, g_deadline);
    for (;;) {
        if (ready()) return true;
        if (::GetTickCount64() >= end) return false;
        ::Sleep(kPollMs);
    }
}

std::wstring ClassName(HWND window) {
    wchar_t name[64];
    int length = ::GetClassNameW(window, name, 64);
    return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return process;
}

// A window's text through WM_GETTEXT; "<no answer>" when its thread does not answer in time.
std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    DWORD_PTR copied = 0;
    if (window == nullptr ||
        !::SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text),
                               SMTO_ABORTIFHUNG, kAnswerMs, &copied)) {
        return L"<no answer>";
    }
    return std::wstring(text, std::min<std::size_t>(copied, 255));
}

// A message's result; -1 when the window's thread does not answer in time.
LONG_PTR Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    if (window == nullptr || !::SendMessageTimeoutW(window, message, wParam, lParam,
                                                    SMTO_ABORTIFHUNG, kAnswerMs, &result)) {
        return -1;
    }
    return static_cast<LONG_PTR>(result);
}

bool WriteBytes(const std::wstring& path, const char* bytes) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD length = static_cast<DWORD>(std::strlen(bytes));
    DWORD written = 0;
    bool ok =
        length == 0 || (::WriteFile(file, bytes, length, &written, nullptr) && written == length);
    ::CloseHandle(file);
    return ok;
}

// The kind of a message box, told by its icon.
enum class Icon { None, Error, Information, Other };

const char* IconName(Icon icon) {
    switch (icon) {
        case Icon::None:
            return "none";
        case Icon::Error:
            return "error";
        case Icon::Information:
            return "information";
        case Icon::Other:
            break;
    }
    return "other";
}

struct Box {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring text;
    Icon icon = Icon::None;
};

// The icon control of a message box: a visible static control of the SS_ICON type.
HWND VisibleIconControl(HWND box) {
    struct Search {
        HWND found = nullptr;
    } search;
    ::EnumChildWindows(
        box,
        [](HWND child, LPARAM argument) -> BOOL {
            LONG style = ::GetWindowLongW(child, GWL_STYLE);
            if (_wcsicmp(ClassName(child).c_str(), L"Static") == 0 &&
                (style & SS_TYPEMASK) == SS_ICON && ::IsWindowVisible(child)) {
                reinterpret_cast<Search*>(argument)->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The system's error icon is mostly red, the information icon mostly blue: the shown icon is
// read back from the screen and its strong colours counted. Other when neither dominates, e.g.
// when the screen cannot be read.
Icon IconOnScreen(HWND control) {
    RECT rect;
    if (!::GetWindowRect(control, &rect)) return Icon::Other;
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0 || width > 256 || height > 256) return Icon::Other;

    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (bitmap != nullptr && bits != nullptr) {
        HGDIOBJ previous = ::SelectObject(memory, bitmap);
        copied = ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != 0;
        ::GdiFlush();
        if (copied) {
            const DWORD* source = static_cast<const DWORD*>(bits);
            std::copy(source, source + pixels.size(), pixels.begin());
        }
        ::SelectObject(memory, previous);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    if (!copied) return Icon::Other;

    std::size_t red = 0;
    std::size_t blue = 0;
    for (DWORD pixel : pixels) {
        int r = (pixel >> 16) & 0xFF;
        int g = (pixel >> 8) & 0xFF;
        int b = pixel & 0xFF;
        if (r > 128 && r > g + 64 && r > b + 64) ++red;
        if (b > 128 && b > r + 64 && b > g + 32) ++blue;
    }
    std::size_t enough = pixels.size() / 10;
    if (red >= enough && red > 2 * blue) return Icon::Error;
    if (blue >= enough && blue > 2 * red) return Icon::Information;
    return Icon::Other;
}

// The images of the plan, in its order, under files\.
const wchar_t* const kImages[] = {
    L"bl2",
    L"u-boot.bin",
    L"dtb-v28rt",
    L"kernel-v28rt",
    L"recovery-v28rt.img",
    L"ramdisk-uboot-v28rt.img",
    L"system-v28rt.img",
};

// The sixteen command lines of a successful pass, as the stand-in logs them.
const wchar_t kSixteenCommands[] =
    L"fastboot\\fastboot devices\r\n"
    L"fastboot\\fastboot devices\r\n"
    L"fastboot\\fastboot flash bl2 files\\bl2\r\n"
    L"fastboot\\fastboot devices\r\n"
    L"fastboot\\fastboot flash bootloader files\\u-boot.bin\r\n"
    L"fastboot\\fastboot devices\r\n"
    L"fastboot\\fastboot flash dtb files\\dtb-v28rt\r\n"
    L"fastboot\\fastboot devices\r\n"
    L"fastboot\\fastboot flash kernel files\\kernel-v28rt\r\n"
    L"fastboot\\fastboot devices\r\n"
    L"fastboot\\fastboot flash recovery files\\recovery-v28rt.img\r\n"
    L"fastboot\\fastboot devices\r\n"
    L"fastboot\\fastboot flash ramdisk files\\ramdisk-uboot-v28rt.img\r\n"
    L"fastboot\\fastboot devices\r\n"
    L"fastboot\\fastboot flash system files\\system-v28rt.img\r\n"
    L"fastboot\\fastboot reboot\r\n";

// The environment of the stand-in fastboot.
struct Device {
    bool attached = true;           // "devices" names a device
    bool tool = true;               // fastboot\fastboot.exe exists
    const wchar_t* fail = L"";      // the partition whose flash prints FAILED
    unsigned flashMs = 0;           // the time every flash takes
    const wchar_t* missing = L"";   // an image not written
    const wchar_t* empty = L"";     // an image written empty
    const wchar_t* exitFail = L"";  // the partition whose flash ends with exit code 1
};

// TactivoMirenRecovery.exe started in a fresh working directory, in a job so that it and the
// tool runs it started end with the case.
class RecoveryProgram {
public:
    explicit RecoveryProgram(const Device& device) {
        if (!MakeDirectory(device)) return;
        ::SetEnvironmentVariableW(L"FAKE_FASTBOOT_DEVICE",
                                  device.attached ? L"Android0123456789" : nullptr);
        ::SetEnvironmentVariableW(L"FAKE_FASTBOOT_FAIL", *device.fail != 0 ? device.fail : nullptr);
        ::SetEnvironmentVariableW(L"FAKE_FASTBOOT_FLASH_MS",
                                  std::to_wstring(device.flashMs).c_str());
        ::SetEnvironmentVariableW(L"FAKE_FASTBOOT_EXIT_FAIL",
                                  *device.exitFail != 0 ? device.exitFail : nullptr);
        ::SetEnvironmentVariableW(L"FAKE_FASTBOOT_LOG", LogPath().c_str());

        m_job = ::CreateJobObjectW(nullptr, nullptr);
        if (m_job != nullptr) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            ::SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits,
                                      sizeof(limits));
        }
        std::wstring program = wintest::ProgramDirectory() + L"TactivoMirenRecovery.exe";
        std::vector<wchar_t> commandLine(program.size() + 3, L'\0');
        std::swprintf(commandLine.data(), commandLine.size(), L"\"%ls\"", program.c_str());
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                              CREATE_SUSPENDED, nullptr, m_root.c_str(), &startup, &info)) {
            return;
        }
        m_process = info.hProcess;
        m_processId = info.dwProcessId;
        m_threadId = info.dwThreadId;
        if (m_job != nullptr) ::AssignProcessToJobObject(m_job, m_process);
        ::ResumeThread(info.hThread);
        ::CloseHandle(info.hThread);
        WaitFor([this] { return (m_dialog = FindDialog()) != nullptr; }, kAppearMs);
    }

    ~RecoveryProgram() {
        if (m_process != nullptr) {
            if (Running()) {
                if (m_job != nullptr) ::TerminateJobObject(m_job, 3);
                ::TerminateProcess(m_process, 3);
                ::WaitForSingleObject(m_process, kWaitMs);
            }
            ::CloseHandle(m_process);
        }
        if (m_job != nullptr) ::CloseHandle(m_job);
        RemoveDirectory();
    }

    RecoveryProgram(const RecoveryProgram&) = delete;
    RecoveryProgram& operator=(const RecoveryProgram&) = delete;

    // The program runs and shows its dialog.
    bool Ready() const { return m_dialog != nullptr; }
    HWND Dialog() const { return m_dialog; }
    HWND Item(int id) const { return ::GetDlgItem(m_dialog, id); }

    std::wstring ItemText(int id) const { return Text(Item(id)); }
    bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
    int Position() const { return static_cast<int>(Ask(Item(kProgress), PBM_GETPOS)); }
    int RangeLow() const { return static_cast<int>(Ask(Item(kProgress), PBM_GETRANGE, TRUE)); }
    int RangeHigh() const { return static_cast<int>(Ask(Item(kProgress), PBM_GETRANGE, FALSE)); }

    // The control with the keyboard focus on the dialog's thread.
    HWND Focus() const {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        if (!::GetGUIThreadInfo(m_threadId, &info)) return nullptr;
        return info.hwndFocus;
    }

    // A click on a button, queued as a mouse click would be: the button's handler may block
    // the dialog's thread (a box, the device check).
    void Click(int id) const { ::PostMessageW(Item(id), BM_CLICK, 0, 0); }

    // The Escape key, pressed on the focused control (or the dialog). The dialog's message loop
    // turns it into IDCANCEL.
    void PressEscape() const {
        HWND target = Focus();
        if (target == nullptr || (target != m_dialog && !::IsChild(m_dialog, target))) {
            target = m_dialog;
        }
        ::PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        ::PostMessageW(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    }

    // IDOK or IDCANCEL sent to the dialog, as the Close button or Escape would; false when the
    // dialog does not answer.
    bool Command(int id) const {
        DWORD_PTR result = 0;
        return ::SendMessageTimeoutW(m_dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                     reinterpret_cast<LPARAM>(Item(id)), SMTO_ABORTIFHUNG,
                                     kAnswerMs, &result) != 0;
    }

    bool Running() const { return ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }

    // Waits for the program to end; its exit code, or -1 when it still runs.
    long WaitForExit(DWORD timeoutMs = kWaitMs) const {
        if (!WaitFor([this] { return !Running(); }, timeoutMs)) return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(m_process, &code);
        return static_cast<long>(code);
    }

    // A visible message box of the program: a top-level dialog other than its own.
    bool FindBox(Box* box) const {
        struct Search {
            const RecoveryProgram* program;
            HWND found;
        } search{this, nullptr};
        ::EnumWindows(
            [](HWND window, LPARAM argument) -> BOOL {
                auto* s = reinterpret_cast<Search*>(argument);
                if (window != s->program->m_dialog &&
                    ProcessOf(window) == s->program->m_processId &&
                    ClassName(window) == kDialogClass && ::IsWindowVisible(window)) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) return false;
        box->window = search.found;
        box->caption = Text(search.found);
        box->text = Text(::GetDlgItem(search.found, kBoxText));
        // A box without an icon may still hold an empty icon control.
        HWND icon = VisibleIconControl(search.found);
        box->icon =
            icon == nullptr || Ask(icon, STM_GETICON) == 0 ? Icon::None : IconOnScreen(icon);
        return true;
    }

    bool WaitForBox(Box* box, DWORD timeoutMs = kWaitMs) const {
        // The icon is painted just after the box appears.
        return WaitFor([&] { return FindBox(box) && box->icon != Icon::Other; }, timeoutMs) ||
               FindBox(box);
    }

    // The command lines the stand-in was started with, each ended by "\r\n".
    std::wstring CommandLog() const {
        HANDLE file =
            ::CreateFileW(LogPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return std::wstring();
        std::string bytes;
        char buffer[4096];
        DWORD read = 0;
        while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
            bytes.append(buffer, read);
        }
        ::CloseHandle(file);
        std::wstring text;
        for (char c : bytes) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
        return text;
    }

    // Presses the box's OK button; true once the box has gone.
    static bool Dismiss(const Box& box) {
        ::PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(box.window, IDOK)));
        return WaitFor([&] { return !::IsWindow(box.window); });
    }

private:
    std::wstring LogPath() const { return m_root + L"\\fastboot.log"; }

    bool MakeDirectory(const Device& device) {
        static int s_count = 0;
        wchar_t temp[MAX_PATH + 1];
        DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0 || length > MAX_PATH) return false;
        m_root = std::wstring(temp, length) + L"recover-dialog-" +
                 std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++s_count);
        if (!::CreateDirectoryW(m_root.c_str(), nullptr) ||
            !::CreateDirectoryW((m_root + L"\\files").c_str(), nullptr) ||
            !::CreateDirectoryW((m_root + L"\\fastboot").c_str(), nullptr)) {
            return false;
        }
        for (const wchar_t* image : kImages) {
            if (std::wcscmp(image, device.missing) == 0) continue;
            const char* bytes = std::wcscmp(image, device.empty) == 0 ? "" : "image";
            if (!WriteBytes(m_root + L"\\files\\" + image, bytes)) return false;
        }
        if (!device.tool) return true;
        std::wstring stand = wintest::ProgramDirectory() + L"fake_fastboot.exe";
        return ::CopyFileW(stand.c_str(), (m_root + L"\\fastboot\\fastboot.exe").c_str(), TRUE) !=
               FALSE;
    }

    void RemoveDirectory() const {
        if (m_root.empty()) return;
        // A tool run ended with the program may hold its file a moment longer.
        WaitFor([this] {
            std::wstring tool = m_root + L"\\fastboot\\fastboot.exe";
            return ::DeleteFileW(tool.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND;
        });
        ::RemoveDirectoryW((m_root + L"\\fastboot").c_str());
        for (const wchar_t* image : kImages) ::DeleteFileW((m_root + L"\\files\\" + image).c_str());
        ::RemoveDirectoryW((m_root + L"\\files").c_str());
        ::DeleteFileW(LogPath().c_str());
        ::RemoveDirectoryW(m_root.c_str());
    }

    HWND FindDialog() const {
        struct Search {
            HWND found;
        } search{nullptr};
        ::EnumThreadWindows(
            m_threadId,
            [](HWND window, LPARAM argument) -> BOOL {
                wchar_t caption[64];
                int length = ::GetWindowTextW(window, caption, 64);
                if (ClassName(window) == kDialogClass && ::IsWindowVisible(window) &&
                    std::wstring(caption, length > 0 ? length : 0) == kDialogCaption) {
                    reinterpret_cast<Search*>(argument)->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    std::wstring m_root;
    HANDLE m_job = nullptr;
    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
    DWORD m_threadId = 0;
    HWND m_dialog = nullptr;
};

std::string Describe(const Box& box) {
    return "box " + wintest::Describe(box.caption) + ": " + wintest::Describe(box.text) +
           ", icon " + IconName(box.icon);
}

// What the dialog shows while a pass runs, as seen by polling: each new status text and
// percentage, until a message box appears.
struct Observed {
    std::vector<std::wstring> statuses;
    std::vector<std::wstring> percents;
    std::vector<int> positions;
    Box box;
    bool boxShown = false;
};

Observed WatchUntilBox(const RecoveryProgram& program, DWORD timeoutMs = kRunMs) {
    Observed seen;
    auto note = [](auto& list, const auto& value) {
        if (list.empty() || list.back() != value) list.push_back(value);
    };
    seen.boxShown = WaitFor(
        [&] {
            note(seen.statuses, program.ItemText(kStatus));
            note(seen.percents, program.ItemText(kPercent));
            note(seen.positions, program.Position());
            return program.FindBox(&seen.box);
        },
        timeoutMs);
    // Read again once the box has painted its icon.
    if (seen.boxShown) program.WaitForBox(&seen.box);
    return seen;
}

// The percentage's number, or -1 when the text is not "N%".
int PercentValue(const std::wstring& text) {
    if (text.size() < 2 || text.back() != L'%') return -1;
    int value = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return -1;
        value = value * 10 + (text[i] - L'0');
    }
    return value;
}

const wchar_t* const kStepStatuses[] = {
    L"Flashing bl2",      L"Flashing bootloader", L"Flashing dtb",    L"Flashing kernel",
    L"Flashing recovery", L"Flashing ramdisk",    L"Flashing system", L"Reboot",
    L"Rebooted",
};

int StatusIndex(const std::wstring& status) {
    for (int i = 0; i < static_cast<int>(std::size(kStepStatuses)); ++i) {
        if (status == kStepStatuses[i]) return i;
    }
    return -1;
}

void CheckIdleAt(const RecoveryProgram& program, const wchar_t* status, int position,
                 const wchar_t* percent) {
    CHECK(WaitFor([&] { return program.Enabled(kStart) && program.Enabled(kClose); }));
    CHECK_EQ(program.ItemText(kStatus), status);
    CHECK_EQ(program.Position(), position);
    CHECK_EQ(program.ItemText(kPercent), percent);
}

// Start on an idle dialog gives one box with text and icon, and once it is dismissed the dialog
// is idle as at start-up. False when no box came.
bool StartGivesBoxThenIdle(RecoveryProgram& program, const std::wstring& text, Icon icon) {
    program.Click(kStart);
    Box box;
    if (!CHECK(program.WaitForBox(&box))) return false;
    wintest::Context shown(Describe(box));
    CHECK_EQ(box.caption, L"TactivoMirenRecovery");
    CHECK_EQ(box.text, text);
    CHECK(box.icon == icon);
    CHECK(RecoveryProgram::Dismiss(box));
    CheckIdleAt(program, L" ", 0, L"");
    return true;
}

TEST(StartUpShowsTheIdleDialogAndEscapeEndsIt) {
    RecoveryProgram program(Device{});
    if (!CHECK(program.Ready())) return;
    CHECK_EQ(program.ItemText(kTitle), L"Tactivo Miren Recovery Program");
    CHECK_EQ(program.ItemText(kStart), L"Start");
    CHECK_EQ(program.ItemText(kClose), L"Close");
    CHECK_EQ(program.ItemText(kStatus), L" ");
    CHECK_EQ(program.ItemText(kPercent), L"");
    CHECK_EQ(program.RangeLow(), 0);
    CHECK_EQ(program.RangeHigh(), 10000);
    CHECK_EQ(program.Position(), 0);
    CHECK(program.Enabled(kStart));
    CHECK(program.Enabled(kClose));
    Box box;
    CHECK(!program.FindBox(&box));

    program.PressEscape();
    CHECK_EQ(program.WaitForExit(), 0L);
}

TEST(StartWithoutADeviceOrToolTellsWhichAndChangesNothing) {
    struct Case {
        const char* name;
        Device device;
        const wchar_t* text;
        Icon icon;
    };
    const Case cases[] = {
        {"no device answers", Device{/*attached=*/false}, L"Connect device first", Icon::None},
        {"no fastboot tool", Device{/*attached=*/true, /*tool=*/false},
         L"fastboot not found: fastboot\\fastboot", Icon::Error},
    };
    for (const Case& c : cases) {
        wintest::Context context(c.name);
        RecoveryProgram program(c.device);
        if (!CHECK(program.Ready())) continue;
        if (!StartGivesBoxThenIdle(program, c.text, c.icon)) continue;
        Box box;
        CHECK(!program.FindBox(&box));

        // Close in the idle state ends the program.
        program.Click(kClose);
        CHECK_EQ(program.WaitForExit(), 0L);
    }
}

TEST(ASuccessfulPassShowsEveryStepThenFinished) {
    Device device;
    device.flashMs = 100;
    RecoveryProgram program(device);
    if (!CHECK(program.Ready())) return;
    program.Click(kStart);
    Observed seen = WatchUntilBox(program);
    if (!CHECK(seen.boxShown)) return;
    {
        wintest::Context shown(Describe(seen.box));
        CHECK_EQ(seen.box.caption, L"TactivoMirenRecovery");
        CHECK_EQ(seen.box.text, L"Finished");
        CHECK(seen.box.icon == Icon::Information);
    }

    // Statuses in the plan's order; percentages of the plan's steps or the climb of the last
    // one, never going back.
    int lastStatus = -1;
    for (const std::wstring& status : seen.statuses) {
        if (status == L" ") continue;
        wintest::Context context("status " + wintest::Describe(status));
        int index = StatusIndex(status);
        CHECK(index >= 0);
        CHECK(index >= lastStatus);
        lastStatus = std::max(lastStatus, index);
    }
    CHECK_EQ(seen.statuses.back(), L"Rebooted");
    int lastPercent = 0;
    int stepPercents = 0;
    for (const std::wstring& percent : seen.percents) {
        if (percent.empty()) continue;
        wintest::Context context("percentage " + wintest::Describe(percent));
        int value = PercentValue(percent);
        CHECK((value >= 5 && value <= 15 && value % 5 == 0) || value == 25 ||
              (value >= 31 && value <= 100));
        CHECK(value >= lastPercent);
        lastPercent = std::max(lastPercent, value);
        if (value == 5 || value == 10 || value == 15 || value == 25 || value == 31 || value == 36) {
            ++stepPercents;
        }
    }
    CHECK(stepPercents >= 3);
    CHECK_EQ(seen.percents.back(), L"100%");
    CHECK(std::is_sorted(seen.positions.begin(), seen.positions.end()));
    CHECK_EQ(seen.positions.back(), 10000);
    // Each command line once, in the plan's order.
    CHECK_EQ(program.CommandLog(), std::wstring(kSixteenCommands));
    // The box comes before Close is enabled again.
    CHECK(!program.Enabled(kStart));
    CHECK(!program.Enabled(kClose));

    // Past the animation's interval: a climb still running would have moved the bar back.
    ::Sleep(1100);
    CHECK(RecoveryProgram::Dismiss(seen.box));
    CHECK(WaitFor([&] { return program.Enabled(kClose); }));
    CHECK_EQ(program.ItemText(kStatus), L"Rebooted");
    CHECK_EQ(program.Position(), 10000);
    CHECK_EQ(program.ItemText(kPercent), L"100%");
    CHECK(!program.Enabled(kStart));

    program.Click(kClose);
    CHECK_EQ(program.WaitForExit(), 0L);
}

TEST(AnImageUnfitToFlashIsNamedAndNothingIsFlashed) {
    struct Case {
        const char* name;
        Device device;
        const wchar_t* text;
    };
    Device missingSystem;
    missingSystem.missing = L"system-v28rt.img";
    Device twoUnfit;
    twoUnfit.empty = L"bl2";
    twoUnfit.missing = L"kernel-v28rt";
    const Case cases[] = {
        {"the system image missing", missingSystem, L"Missing image: files\\system-v28rt.img"},
        {"two images unfit", twoUnfit,
         L"Empty image: files\\bl2\nMissing image: files\\kernel-v28rt"},
    };
    for (const Case& c : cases) {
        wintest::Context context(c.name);
        RecoveryProgram program(c.device);
        if (!CHECK(program.Ready())) continue;
        if (!StartGivesBoxThenIdle(program, c.text, Icon::Error)) continue;
        Box box;
        // The device check only: no flash was started.
        CHECK_EQ(program.CommandLog(), std::wstring(L"fastboot\\fastboot devices\r\n"));
        CHECK(!program.FindBox(&box));

        program.Click(kClose);
        CHECK_EQ(program.WaitForExit(), 0L);
    }
}

TEST(AFlashThatEndsWithAnExitCodeIsAFailedStep) {
    // The tool prints OKAY but ends with exit code 1.
    Device device;
    device.exitFail = L"dtb";
    RecoveryProgram program(device);
    if (!CHECK(program.Ready())) return;
    program.Click(kStart);
    Box box;
    if (!CHECK(program.WaitForBox(&box, kRunMs))) return;
    {
        wintest::Context shown(Describe(box));
        CHECK_EQ(box.text, L"Error");
        CHECK(box.icon == Icon::Error);
    }
    CHECK(RecoveryProgram::Dismiss(box));
    CheckIdleAt(program, L"Flashing dtb", 1000, L"10%");
    const std::wstring log = program.CommandLog();
    const std::wstring upToDtb = L"fastboot\\fastboot flash dtb files\\dtb-v28rt\r\n";
    const std::wstring all = kSixteenCommands;
    CHECK_EQ(log, all.substr(0, all.find(upToDtb) + upToDtb.size()));

    program.Click(kClose);
    CHECK_EQ(program.WaitForExit(), 0L);
}

TEST(WhileFlashingTheDialogCannotBeLeft) {
    // One slow flash that fails: the worker runs for its length, then shows "Error".
    Device device;
    device.fail = L"bl2";
    device.flashMs = 2000;
    RecoveryProgram program(device);
    if (!CHECK(program.Ready())) return;
    program.Click(kStart);
    // The dialog disables the two buttons one after the other.
    if (!CHECK(WaitFor([&] { return !program.Enabled(kStart) && !program.Enabled(kClose); })))
        return;
    CHECK(WaitFor([&] { return program.Focus() == program.Item(kPercent); }, 1000));
    CHECK(WaitFor([&] { return program.ItemText(kStatus) == L"Flashing bl2"; }, 1000));

    struct Way {
        const char* name;
        void (*leave)(const RecoveryProgram& program);
    };
    const Way ways[] = {
        {"Escape", [](const RecoveryProgram& program) { program.PressEscape(); }},
        {"IDCANCEL", [](const RecoveryProgram& program) { program.Command(IDCANCEL); }},
        {"IDOK", [](const RecoveryProgram& program) { program.Command(IDOK); }},
        {"WM_CLOSE",
         [](const RecoveryProgram& program) { ::PostMessageW(program.Dialog(), WM_CLOSE, 0, 0); }},
    };
    for (const Way& way : ways) {
        wintest::Context context(way.name);
        way.leave(program);
        ::Sleep(100);  // posted messages have been handled
        if (!CHECK(::IsWindow(program.Dialog()) && ::IsWindowVisible(program.Dialog()))) return;
    }
    Box box;
    CHECK(!program.FindBox(&box));  // still flashing, or the checks above prove nothing
    CHECK(program.Running());
    CHECK(!program.Enabled(kStart));
    CHECK(!program.Enabled(kClose));
    CHECK_EQ(program.ItemText(kStatus), L"Flashing bl2");

    if (!CHECK(program.WaitForBox(&box))) return;
    CHECK_EQ(box.text, L"Error");
    CHECK(RecoveryProgram::Dismiss(box));
    CheckIdleAt(program, L"Flashing bl2", 0, L"");
    CHECK(program.Running());
}

TEST(AFailedFlashShowsErrorAndStartRunsThePlanAgain) {
    Device device;
    device.fail = L"kernel";
    device.flashMs = 150;
    RecoveryProgram program(device);
    if (!CHECK(program.Ready())) return;
    for (int pass = 1; pass <= 2; ++pass) {
        wintest::Context context("pass " + std::to_string(pass));
        program.Click(kStart);
        Observed seen = WatchUntilBox(program);
        if (!CHECK(seen.boxShown)) return;
        {
            wintest::Context shown(Describe(seen.box));
            CHECK_EQ(seen.box.caption, L"TactivoMirenRecovery");
            CHECK_EQ(seen.box.text, L"Error");
            CHECK(seen.box.icon == Icon::Error);
        }
        // The pass starts at step 1: the bar goes from where it stood to 500.
        CHECK(std::find(seen.statuses.begin(), seen.statuses.end(), L"Flashing bl2") !=
              seen.statuses.end());
        CHECK(std::find(seen.positions.begin(), seen.positions.end(), 500) != seen.positions.end());
        CHECK(std::find(seen.statuses.begin(), seen.statuses.end(), L"Flashing recovery") ==
              seen.statuses.end());
        CHECK(!program.Enabled(kStart));
        CHECK(RecoveryProgram::Dismiss(seen.box));
        CheckIdleAt(program, L"Flashing kernel", 1500, L"15%");
    }

    // Escape in the idle state after a failure ends the program.
    program.PressEscape();
    CHECK_EQ(program.WaitForExit(), 0L);
}

}  // namespace

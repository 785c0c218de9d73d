/*
 * Runs application start-up and a modal dialog directly on Win32. wWinMain hands over to
 * RunApplication, which takes the application object that registered itself in its constructor and
 * calls its InitInstance. DoModal passes the dialog object to the system, DialogProc ties it to
 * the window at WM_INITDIALOG, and HandleMessage turns the messages into virtual calls. The
 * dialog's handle is set from WM_INITDIALOG until WM_NCDESTROY.
 */
#include "WinFrame.h"

#include <vector>

namespace winframe {

std::wstring CWnd::GetWindowText() const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    if (length <= 0) return std::wstring();
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    // The length reported before can exceed the real one, so the result is sized by what was
    // copied.
    int copied = ::GetWindowTextW(m_hWnd, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    control.Attach(::GetDlgItem(dx->Dialog(), id));
}

INT_PTR CDialog::DoModal() {
    return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), m_owner,
                             &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

void CDialog::DoDataExchange(CDataExchange* /*dx*/) {}

BOOL CDialog::OnInitDialog() {
    CDataExchange dx(m_hWnd);
    DoDataExchange(&dx);
    return TRUE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    } else {
        dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    }
    // Messages before WM_INITDIALOG (WM_SETFONT) take the default handling.
    if (dialog == nullptr) return FALSE;
    INT_PTR result = dialog->HandleMessage(message, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets, so the link is cut only after the handler
    // has seen it.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hWnd, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
    }
    return result;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_PAINT:
            return OnPaint() ? TRUE : FALSE;
        case WM_QUERYDRAGICON:
            // One of the messages whose result the dialog procedure returns directly.
            return reinterpret_cast<INT_PTR>(OnQueryDragIcon());
        case WM_COMMAND:
            // Enter and Escape arrive as IDOK and IDCANCEL with a zero high word; BN_CLICKED is 0,
            // so they pass this test like real clicks.
            if (HIWORD(wParam) == BN_CLICKED) {
                int id = LOWORD(wParam);
                if (id == IDOK) {
                    OnOK();
                    return TRUE;
                }
                if (id == IDCANCEL) {
                    OnCancel();
                    return TRUE;
                }
                return OnClicked(id) ? TRUE : FALSE;
            }
            return FALSE;
        default: {
            // For these messages the return value only says whether they were handled; the result
            // itself travels in DWLP_MSGRESULT.
            INT_PTR result = 0;
            if (!OnMessage(message, wParam, lParam, result)) return FALSE;
            ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
            return TRUE;
        }
    }
}

// Initialised as a constant before any constructor runs, so it cannot wipe the pointer stored by a
// global application object in another file.
CWinApp* CWinApp::s_current = nullptr;

CWinApp::CWinApp() {
    s_current = this;
}

CWinApp::~CWinApp() {
    if (s_current == this) s_current = nullptr;
}

int CWinApp::Run() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

namespace {

std::wstring ModuleBaseName(HINSTANCE instance) {
    // Long paths grow the buffer; a name is cut only past 32,768 characters.
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    for (;;) {
        length = ::GetModuleFileNameW(instance, path.data(), static_cast<DWORD>(path.size()));
        // A path that was cut gives the buffer size as length, so a smaller value means it fitted.
        // The sizes run 260, 520, 1040 and so on, up to 33280.
        if (length < path.size() || path.size() >= 32768) break;
        path.resize(path.size() * 2);
    }
    std::wstring name(path.data(), length < path.size() ? length : path.size());
    std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    std::size_t dot = name.rfind(L'.');
    // Only the last extension goes: Tool.v2.exe gives Tool.v2. A name whose only dot comes first
    // is kept whole.
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

int RunApplication(HINSTANCE instance) {
    CWinApp* app = CWinApp::Current();
    if (app == nullptr) return 1;
    app->m_hInstance = instance;
    // Set before InitInstance, because a dialog run from there takes its message box captions from
    // this name.
    app->m_appName = ModuleBaseName(instance);
    if (!app->InitInstance()) return 0;
    return app->Run();
}

}  // namespace winframe

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
    return winframe::RunApplication(instance);
}

// A thin layer over the Win32 API for the recovery dialog: window wrappers for the controls, a
// modal dialog run from a resource template with control binding and a click dispatch, and the
// application object whose InitInstance the program's wWinMain runs.
#pragma once

#include <windows.h>
// The platform interface has a member of this name; boxes are shown with MessageBoxW.
#undef MessageBox

#include <commctrl.h>

#include <cstddef>
#include <string>

namespace winframe {

// A window handle; the wrapper neither creates nor destroys the window.
class CWnd {
public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    void Attach(HWND hWnd) { m_hWnd = hWnd; }

    void SetWindowText(const wchar_t* text) { ::SetWindowTextW(m_hWnd, text); }
    void SetWindowText(const std::wstring& text) { SetWindowText(text.c_str()); }
    std::wstring GetWindowText() const;
    BOOL EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    HICON SetIcon(HICON icon, BOOL bigIcon);
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL GetClientRect(RECT* rect) const { return ::GetClientRect(m_hWnd, rect); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

protected:
    HWND m_hWnd = nullptr;
};

class CButton : public CWnd {};
class CEdit : public CWnd {};
class CStatic : public CWnd {};

class CProgressCtrl : public CWnd {
public:
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, lower, upper); }
    int SetPos(int position) { return static_cast<int>(SendMessage(PBM_SETPOS, position)); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};

// The dialog whose controls DoDataExchange binds.
class CDataExchange {
public:
    explicit CDataExchange(HWND dialog) : m_dialog(dialog) {}
    HWND Dialog() const { return m_dialog; }

private:
    HWND m_dialog;
};

// Binds the wrapper to the dialog's control with that identifier.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Click handlers of a dialog class by control identifier, for its OnClicked.
template <class T>
struct ClickEntry {
    int id;
    void (T::*handler)();
};

template <class T, std::size_t N>
bool DispatchClick(T& dialog, const ClickEntry<T> (&map)[N], int id) {
    for (const ClickEntry<T>& entry : map) {
        if (entry.id == id) {
            (dialog.*entry.handler)();
            return true;
        }
    }
    return false;
}

// A modal dialog from a resource template of the program's module.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, HWND owner = nullptr)
        : m_templateId(templateId), m_owner(owner) {}

    // Runs the dialog until EndDialog; its result, or -1 when it could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }

protected:
    // Binds the members; the base binds nothing.
    virtual void DoDataExchange(CDataExchange* dx);
    // WM_INITDIALOG: the base runs DoDataExchange. TRUE lets the system set the focus.
    virtual BOOL OnInitDialog();
    // IDOK and IDCANCEL: the base ends the dialog with that result.
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // BN_CLICKED of a control other than IDOK and IDCANCEL; true when handled.
    virtual bool OnClicked(int /*id*/) { return false; }
    // WM_PAINT; true when painted, false for the default painting.
    virtual bool OnPaint() { return false; }
    // WM_QUERYDRAGICON: the cursor shown while the minimised window is dragged.
    virtual HCURSOR OnQueryDragIcon() { return nullptr; }
    // Any other message; true when handled, with its result.
    virtual bool OnMessage(UINT /*message*/, WPARAM, LPARAM, INT_PTR& /*result*/) { return false; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_templateId;
    HWND m_owner;
};

// The application object. The program defines one global instance of a derived class; the
// layer's wWinMain runs its InitInstance and ends the program when it returns FALSE.
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return FALSE; }
    // The message loop, run when InitInstance returns TRUE; the exit code.
    virtual int Run();

    // The program's name: the executable's file name without its extension.
    const std::wstring& AppName() const { return m_appName; }

    static CWinApp* Current() { return s_current; }

    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;

private:
    friend int RunApplication(HINSTANCE instance);
    std::wstring m_appName;
    static CWinApp* s_current;
};

// The body of the program's wWinMain.
int RunApplication(HINSTANCE instance);

}  // namespace winframe

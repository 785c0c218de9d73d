#include "V28RTRecoverDlg.h"

#include "RecoveryPlan.h"
#include "WinPlatform.h"

namespace {

// The private message of CallOnUiThread: wParam the call, lParam its flag.
constexpr UINT WM_APP_UI_CALL = WM_APP + 1;

constexpr unsigned kThreadEndWaitMs = 10000;

// A string of the program's resources; empty when it is missing.
std::wstring LoadResourceString(UINT id) {
    const wchar_t* text = nullptr;
    // With a zero length LoadStringW gives a pointer into the resource and its length.
    int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return std::wstring();
    // Strings in the resource carry no terminating null, so the length has to bound the copy.
    return std::wstring(text, static_cast<std::size_t>(length));
}

// Allocated by StartThread and freed by CountedThread, or by StartThread itself when no thread
// starts.
struct CountedStart {
    std::atomic<int>* running;
    recover::ThreadProc proc;
    void* argument;
};

}  // namespace

const winframe::ClickEntry<CV28RTRecoverDlg> CV28RTRecoverDlg::kClickMap[] = {
    {IDC_BUTTON_START, &CV28RTRecoverDlg::OnBnClickedStart},
};

// The controller receives the dialog while it is still being constructed. m_runningThreads is
// declared after m_controller and so not yet initialised, which means the controller's constructor
// must not start threads.
CV28RTRecoverDlg::CV28RTRecoverDlg(HWND owner)
    : winframe::CDialog(IDD, owner),
      m_hIcon(::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_controller(*this, recover::ToolConfig::Windows()) {}

// Polls every 10 ms for at most 1000 rounds (10000 / 10), then goes on even if a thread is still
// counted. The wait sits in the body because the members are destroyed right after it.
CV28RTRecoverDlg::~CV28RTRecoverDlg() {
    // The dialog can end while the worker still returns from its last call to it.
    for (unsigned waited = 0; m_runningThreads.load() > 0 && waited < kThreadEndWaitMs;
         waited += 10) {
        ::Sleep(10);
    }
}

void CV28RTRecoverDlg::DoDataExchange(winframe::CDataExchange* dx) {
    winframe::CDialog::DoDataExchange(dx);
    winframe::DDX_Control(dx, IDC_EDIT_STATUS, m_editStatus);
    winframe::DDX_Control(dx, IDC_PROGRESS, m_progress);
    winframe::DDX_Control(dx, IDC_BUTTON_START, m_btnStart);
    winframe::DDX_Control(dx, IDOK, m_btnClose);
    winframe::DDX_Control(dx, IDC_EDIT_PERCENT, m_editPercent);
    winframe::DDX_Control(dx, IDC_STATIC_TITLE, m_staticTitle);
}

BOOL CV28RTRecoverDlg::OnInitDialog() {
    // The base call binds the wrappers through DoDataExchange, so it has to come before the first
    // use of a control.
    winframe::CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    m_progress.SetRange32(recover::kProgressMin, recover::kProgressMax);
    m_controller.Initialize();  // status " ", bar 0
    m_staticTitle.SetWindowText(LoadResourceString(IDS_TITLE));
    m_btnStart.SetWindowText(LoadResourceString(IDS_START));
    m_btnClose.SetWindowText(LoadResourceString(IDS_CLOSE));
    return TRUE;
}

void CV28RTRecoverDlg::OnOK() {
    if (m_controller.State() == recover::RecoveryState::Flashing) return;
    winframe::CDialog::OnOK();
}

void CV28RTRecoverDlg::OnCancel() {
    // Escape and Alt+F4 would end the program under the running worker.
    if (m_controller.State() == recover::RecoveryState::Flashing) return;
    winframe::CDialog::OnCancel();
}

bool CV28RTRecoverDlg::OnClicked(int id) {
    return winframe::DispatchClick(*this, kClickMap, id);
}

bool CV28RTRecoverDlg::OnPaint() {
    // Returning before BeginPaint leaves the update region intact for the default painting.
    if (!IsIconic()) return false;
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT rect;
    GetClientRect(&rect);
    // Centres the icon, rounding an odd gap up: a width of 37 with a 32-pixel icon gives (37 - 32
    // + 1) / 2 = 3.
    int x = (rect.right - rect.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (rect.bottom - rect.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
    return true;
}

HCURSOR CV28RTRecoverDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

bool CV28RTRecoverDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    if (message != WM_APP_UI_CALL) return false;
    bool flag = lParam != 0;
    switch (static_cast<UiCall>(wParam)) {
        case UiCall::FocusPercent:
            m_editPercent.SetFocus();
            break;
        case UiCall::EnableStart:
            m_btnStart.EnableWindow(flag);
            break;
        case UiCall::EnableClose:
            m_btnClose.EnableWindow(flag);
            break;
    }
    result = 0;
    return true;
}

void CV28RTRecoverDlg::OnBnClickedStart() {
    m_controller.OnBnClickedStart();
}

// SetFocus works only for windows of the calling thread's message queue, hence the detour through
// OnMessage. SendMessage returns after the handler has run, so the change is made by then, but the
// caller blocks until the dialog's thread takes the message.
void CV28RTRecoverDlg::CallOnUiThread(UiCall call, bool flag) {
    // On the dialog's own thread the message is handled at once.
    SendMessage(WM_APP_UI_CALL, static_cast<WPARAM>(call), flag ? 1 : 0);
}

recover::CommandResult CV28RTRecoverDlg::RunCommand(const std::wstring& commandLine,
                                                    unsigned timeoutMs) {
    return recover::WinRunCommand(commandLine, timeoutMs);
}

recover::ImageStatus CV28RTRecoverDlg::ProbeImage(const std::wstring& path) {
    return recover::WinProbeImage(path);
}

std::uint64_t CV28RTRecoverDlg::ImageSize(const std::wstring& path) {
    return recover::WinImageSize(path);
}

void CV28RTRecoverDlg::SetStatusText(const std::wstring& text) {
    m_editStatus.SetWindowText(text);
}

void CV28RTRecoverDlg::SetPercentText(const std::wstring& text) {
    m_editPercent.SetWindowText(text);
}

void CV28RTRecoverDlg::SetProgress(int value) {
    m_progress.SetPos(value);
}

int CV28RTRecoverDlg::GetProgress() {
    return m_progress.GetPos();
}

void CV28RTRecoverDlg::EnableStart(bool enable) {
    CallOnUiThread(UiCall::EnableStart, enable);
}

void CV28RTRecoverDlg::EnableClose(bool enable) {
    CallOnUiThread(UiCall::EnableClose, enable);
}

void CV28RTRecoverDlg::FocusPercent() {
    CallOnUiThread(UiCall::FocusPercent, true);
}

void CV28RTRecoverDlg::MessageBox(const std::wstring& text, recover::MessageKind kind) {
    UINT type = MB_OK;
    if (kind == recover::MessageKind::Error) type |= MB_ICONERROR;
    if (kind == recover::MessageKind::Information) type |= MB_ICONINFORMATION;
    const winframe::CWinApp* app = winframe::CWinApp::Current();
    std::wstring caption = app != nullptr ? app->AppName() : std::wstring();
    ::MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), type);
}

unsigned CV28RTRecoverDlg::CountedThread(void* start) {
    CountedStart copy = *static_cast<CountedStart*>(start);
    delete static_cast<CountedStart*>(start);
    unsigned result = copy.proc(copy.argument);
    --*copy.running;  // the thread's last use of the dialog
    return result;
}

std::unique_ptr<recover::IRecoveryThread> CV28RTRecoverDlg::StartThread(recover::ThreadProc proc,
                                                                        void* argument) {
    // Counted before the thread exists: a quick thread could otherwise lower the count to -1
    // first, or the destructor could read 0 while one is starting.
    ++m_runningThreads;
    auto* start = new CountedStart{&m_runningThreads, proc, argument};
    std::unique_ptr<recover::IRecoveryThread> thread =
        recover::WinStartThread(&CV28RTRecoverDlg::CountedThread, start);
    // Without a thread CountedThread never runs, so freeing the block and lowering the count fall
    // to this branch.
    if (!thread) {
        delete start;
        --m_runningThreads;
    }
    return thread;
}

void CV28RTRecoverDlg::Sleep(unsigned milliseconds) {
    recover::WinSleep(milliseconds);
}

// The recovery dialog: its controls, the platform operations the flashing logic uses, and the
// flashing logic itself.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "FlashController.h"
#include "RecoveryPlatform.h"
#include "WinFrame.h"
#include "resource.h"

class CV28RTRecoverDlg : public winframe::CDialog, public recover::IRecoveryPlatform {
public:
    enum { IDD = IDD_V28RTRECOVER_DIALOG };

    explicit CV28RTRecoverDlg(HWND owner = nullptr);
    // Waits a short while for threads still finishing after the dialog has ended.
    ~CV28RTRecoverDlg() override;

    // recover::IRecoveryPlatform. The UI operations may be called from the worker and the
    // animation threads.
    recover::CommandResult RunCommand(const std::wstring& commandLine, unsigned timeoutMs) override;
    recover::ImageStatus ProbeImage(const std::wstring& path) override;
    std::uint64_t ImageSize(const std::wstring& path) override;
    void SetStatusText(const std::wstring& text) override;
    void SetPercentText(const std::wstring& text) override;
    void SetProgress(int value) override;
    int GetProgress() override;
    void EnableStart(bool enable) override;
    void EnableClose(bool enable) override;
    void FocusPercent() override;
    void MessageBox(const std::wstring& text, recover::MessageKind kind) override;
    std::unique_ptr<recover::IRecoveryThread> StartThread(recover::ThreadProc proc,
                                                          void* argument) override;
    void Sleep(unsigned milliseconds) override;

protected:
    void DoDataExchange(winframe::CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Close (IDOK) and Escape end the dialog, except while the worker runs.
    void OnOK() override;
    void OnCancel() override;
    bool OnClicked(int id) override;
    bool OnPaint() override;
    HCURSOR OnQueryDragIcon() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

    void OnBnClickedStart();

    HICON m_hIcon;
    winframe::CEdit m_editStatus;
    winframe::CProgressCtrl m_progress;
    winframe::CButton m_btnStart;
    winframe::CButton m_btnClose;
    winframe::CEdit m_editPercent;
    winframe::CStatic m_staticTitle;

private:
    // Operations bound to the dialog's thread (focus, enabling), sent to it from others.
    enum class UiCall : WPARAM { FocusPercent, EnableStart, EnableClose };
    void CallOnUiThread(UiCall call, bool flag);
    static unsigned CountedThread(void* start);

    static const winframe::ClickEntry<CV28RTRecoverDlg> kClickMap[];

    recover::CFlashController m_controller;
    std::atomic<int> m_runningThreads{0};
};

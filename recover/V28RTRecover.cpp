/*
 * Shows the recovery dialog once at start-up; control comes back to InitInstance only when the
 * dialog has ended.
 */
#include "V28RTRecover.h"

#include "V28RTRecoverDlg.h"

CV28RTRecoverApp theApp;

BOOL CV28RTRecoverApp::InitInstance() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    CV28RTRecoverDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

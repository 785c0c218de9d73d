// The application object of TactivoMirenRecovery.exe.
#pragma once

#include "WinFrame.h"

class CV28RTRecoverApp : public winframe::CWinApp {
public:
    // Runs the dialog and returns FALSE, so that the program ends with it.
    BOOL InitInstance() override;
};

extern CV28RTRecoverApp theApp;

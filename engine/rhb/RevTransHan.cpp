#include "RevTransHan.h"

#include "RevTransMain.h"

// Runs of Hangul cells are not read yet: every one is declined.
int CRevTransHan::TransHangle(const CByteReader&, CByteWriter&, passinfo*) {
    return 0;
}

#include "RevTransEng.h"

// Words are not read yet: every English cell is declined and read by the driver's chain.
int CRevTransEng::TransEnglish(const CByteReader&, CByteWriter&, passinfo*, char*, char*, int*) {
    return 0;
}

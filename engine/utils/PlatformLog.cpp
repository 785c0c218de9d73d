/*
 * Formats one message and sends it to the platform log or to standard error, as the build selects.
 */
#include "PlatformLog.h"

#include <cstdarg>
#include <cstdio>

#ifdef BRAILLE_HAVE_LIBLOG
#include <android/log.h>
static_assert(ANDROID_LOG_INFO == kLogInfo, "priorities follow the platform log");
#endif

void PlatformLogPrint(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
#ifdef BRAILLE_HAVE_LIBLOG
    __android_log_vprint(priority, tag, format, args);
#else
    static const char kLetters[] = "??VDIWEF";
    // Priority 4 gives 'I'; 0, 1 and values outside the table give '?'.
    const char letter = (priority >= 0 && priority < 8) ? kLetters[priority] : '?';
    char line[512];
    // A longer message is cut to 511 characters and still terminated.
    std::vsnprintf(line, sizeof line, format, args);
    std::fprintf(stderr, "%c/%s: %s\n", letter, tag ? tag : "", line);
#endif
    va_end(args);
}

// Diagnostic lines for the platform log: liblog's __android_log_print where the library was
// built with it (the NDK on Android, Debian's android-liblog-dev on Linux), otherwise one line
// per message on standard error ("I/tag: message").
#ifndef BRAILLE_ENGINE_UTILS_PLATFORMLOG_H
#define BRAILLE_ENGINE_UTILS_PLATFORMLOG_H

// Information and warning priorities, as the platform log numbers them.
constexpr int kLogInfo = 4;
constexpr int kLogWarn = 5;

#if defined(__GNUC__)
#define BRAILLE_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#else
#define BRAILLE_PRINTF_LIKE(f, a)
#endif

// Sets the least priority that is written (process-wide, any thread; at start
// kLogInfo where the library logs through liblog, kLogWarn where it writes to standard error) and
// returns the one before.
int PlatformLogSetThreshold(int priority);

// Writes one line, formatted as by printf, with the given priority and tag, unless the priority
// is below the threshold.
void PlatformLogPrint(int priority, const char* tag, const char* format, ...)
    BRAILLE_PRINTF_LIKE(3, 4);

#endif  // BRAILLE_ENGINE_UTILS_PLATFORMLOG_H

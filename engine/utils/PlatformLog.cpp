#include "PlatformLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#ifdef BRAILLE_HAVE_LIBLOG
#include <android/log.h>
static_assert(ANDROID_LOG_INFO == kLogInfo && ANDROID_LOG_SILENT == 8,
              "priorities follow the platform log");
#endif

namespace {
// Every line where the platform log takes them, as the device expects; warnings and above where
// they go to standard error, the terminal of whoever runs the host.
#ifdef BRAILLE_HAVE_LIBLOG
constexpr int kLogDefault = kLogInfo;
#else
constexpr int kLogDefault = kLogWarn;
#endif
std::atomic<int> g_threshold{kLogDefault};
}  // namespace

int PlatformLogSetThreshold(int priority) {
    return g_threshold.exchange(priority, std::memory_order_relaxed);
}

void PlatformLogPrint(int priority, const char* tag, const char* format, ...) {
    if (priority < g_threshold.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
#ifdef BRAILLE_HAVE_LIBLOG
    __android_log_vprint(priority, tag, format, args);
#else
    static const char kLetters[] = "??VDIWEF";
    const char letter = (priority >= 0 && priority < 8) ? kLetters[priority] : '?';
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::fprintf(stderr, "%c/%s: %s\n", letter, tag ? tag : "", line);
#endif
    va_end(args);
}

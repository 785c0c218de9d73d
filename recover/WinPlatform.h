// The Win32 process, file and thread services of the recovery program: a child process whose
// standard output and standard error are collected through a pipe, a look at an image file,
// threads with a timed wait, and sleeps.
#pragma once

#include <memory>
#include <string>

#include "RecoveryPlatform.h"

namespace recover {

// The longest command line RunCommand runs, in characters; a longer one gives empty text.
constexpr std::size_t kMaxCommandLine = 1023;

// Runs the command line without a console window, the program taken from its first word and
// resolved against the working directory. Collects what the child writes to standard output and
// standard error until every writer has closed the pipe, then waits for the child to end and
// reads its exit code. There is no time-out.
CommandResult WinRunCommand(const std::wstring& commandLine);

// Looks at an image file: its attributes, then whether it opens for reading, then its size.
ImageStatus WinProbeImage(const std::wstring& path);

// Starts proc(argument) on a new thread at normal priority; null when it could not start.
std::unique_ptr<IRecoveryThread> WinStartThread(ThreadProc proc, void* argument);

void WinSleep(unsigned milliseconds);

}  // namespace recover

// The Win32 process and thread services of the recovery program: a child process whose standard
// output and standard error are collected through a pipe, threads with a timed wait, and sleeps.
#pragma once

#include <memory>
#include <string>

#include "RecoveryPlatform.h"

namespace recover {

// The longest command line RunCommand runs, in characters; a longer one gives empty text.
constexpr std::size_t kMaxCommandLine = 1023;

// Runs the command line without a console window, the program taken from its first word and
// resolved against the working directory. Returns what the child wrote to standard output and
// standard error, read until every writer has closed the pipe; empty text when the child could
// not start. The exit code is not read and there is no time-out.
std::wstring WinRunCommand(const std::wstring& commandLine);

// Starts proc(argument) on a new thread at normal priority; null when it could not start.
std::unique_ptr<IRecoveryThread> WinStartThread(ThreadProc proc, void* argument);

void WinSleep(unsigned milliseconds);

}  // namespace recover

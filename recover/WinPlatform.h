// The Win32 process, file and thread services of the recovery program: a child process whose
// standard output and standard error are collected through a pipe, a look at an image file,
// threads with a timed wait, and sleeps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "RecoveryPlatform.h"

namespace recover {

// The longest command line RunCommand runs, in characters; a longer one is not started
// (StartError::Other).
constexpr std::size_t kMaxCommandLine = 1023;

// The exit code of a child ended at its time-out.
constexpr int kTimedOutExitCode = 1460;  // ERROR_TIMEOUT

// Runs the command line without a console window, the program taken from its first word and
// resolved against the working directory, in a job object of its own. Collects what the child
// writes to standard output and standard error until the child ends, then what is left in the
// pipe, and ends what it left running in its job (a process still holding the pipe does not
// hold the command up). A child still running timeoutMs after its start is ended with its job
// (or alone, where it cannot have a job) and the result is timedOut.
CommandResult WinRunCommand(const std::wstring& commandLine, unsigned timeoutMs);

// Looks at an image file: its attributes, then whether it opens for reading, then its size.
ImageStatus WinProbeImage(const std::wstring& path);
// The size of a file from its attributes; 0 for a folder or when it cannot be learnt.
std::uint64_t WinImageSize(const std::wstring& path);

// Starts proc(argument) on a new thread at normal priority; null when it could not start.
std::unique_ptr<IRecoveryThread> WinStartThread(ThreadProc proc, void* argument);

void WinSleep(unsigned milliseconds);

}  // namespace recover

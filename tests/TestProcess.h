// Runs a program with given standard input and collects its exit code and output.
#ifndef BRAILLE_TESTS_TESTPROCESS_H
#define BRAILLE_TESTS_TESTPROCESS_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs a child process to its end with its three standard streams redirected to temporary files,
// then reads the files back and deletes them. Using files instead of pipes means a child with much
// output cannot block while the parent sits in waitpid. The call is synchronous and has no
// timeout, so a child that never exits holds up the caller.
extern char** environ;

struct ProcessResult {
    int status = -1;  // the exit code, or -1 when the program did not exit normally
    std::string out, err;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string TempPath(const std::string& stem) {
    std::string path = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + ("/" + stem);
    path += "-XXXXXX";
    // mkstemp replaces the X's in place and creates the file, so the name is reserved and the
    // later opens need no O_CREAT.
    const int fd = mkstemp(&path[0]);
    if (fd >= 0) close(fd);
    return path;
}

// argv[0] is the program's path. env entries ("NAME=value") are added to the environment;
// cwd, when given, is the program's working directory.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                                const std::vector<std::string>& env = {},
                                const std::string& cwd = "") {
    const std::string in = TempPath("braille-in"), out = TempPath("braille-out"),
                      err = TempPath("braille-err");
    // The temporary stream is closed at the end of this statement, so the input is on disk before
    // the child opens it.
    std::ofstream(in, std::ios::binary) << input;

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_TRUNC, 0);
    // File actions run in the order added: the redirections are opened before the directory
    // changes, so a relative TMPDIR still resolves against the parent's directory.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStore(env);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        bool replaced = false;
        // Compares up to and including '=', so an entry "PATH=/x" replaces "PATH=..." but leaves
        // "PATHEXT=..." alone.
        for (const std::string& o : env)
            replaced =
                replaced || std::string(*e).compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
        if (!replaced) envp.push_back(*e);
    }
    for (std::string& e : envStore) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    ProcessResult r;
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data()) == 0) {
        int ws = 0;
        // A child ended by a signal fails WIFEXITED and leaves status at -1, as does a failed
        // spawn.
        if (waitpid(pid, &ws, 0) == pid && WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = ReadWholeFile(out);
    r.err = ReadWholeFile(err);
    unlink(in.c_str());
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

#endif

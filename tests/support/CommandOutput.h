#pragma once
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

// Runs a command to its end and collects what it writes (standard output and error together).
// The command gets its own time-out (an alarm that survives exec) and dies with the test.
struct CommandOutput {
    int exitCode = -1;  // -1 when it did not exit normally (killed, time-out, not started)
    std::string text;

    bool Run(const std::vector<std::string>& args, unsigned timeoutSeconds,
             const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        exitCode = -1;
        text.clear();
        if (args.empty()) return false;
        // Everything the child needs is made before the fork: other threads of the test may hold
        // the allocator's lock at that moment, so the child must not allocate (nor setenv).
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (char** e = environ; *e; ++e) {
            const std::string variable = *e;
            bool replaced = false;
            for (const auto& given : environment)
                replaced = replaced || variable.compare(0, given.first.size() + 1, given.first + "=") == 0;
            if (!replaced) variables.push_back(variable);
        }
        for (const auto& given : environment) variables.push_back(given.first + "=" + given.second);
        std::vector<char*> envp;
        for (const auto& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
        envp.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return false;
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            alarm(timeoutSeconds);
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(fds[1]);
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fds[0], buffer, sizeof(buffer));
            if (n > 0) {
                text.append(buffer, static_cast<size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        close(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
        return exitCode >= 0;
    }
};

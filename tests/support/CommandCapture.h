#pragma once
#include <sys/wait.h>
#include <cstdio>
#include <string>

// Runs a shell command under a time-out and captures its standard output. Returns the exit
// status (124 when the time-out struck, -1 when the command could not start).
inline int RunCommandCapture(const std::string& command, std::string& output, int timeoutSeconds = 20) {
    output.clear();
    const std::string line = "timeout -k 2 " + std::to_string(timeoutSeconds) + " " + command;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return -1;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    const int status = pclose(pipe);
    if (status == -1) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

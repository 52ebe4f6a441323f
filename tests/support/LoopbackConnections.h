#pragma once
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace zrntest {

// True while the kernel holds an established TCP connection with the port at one of its ends
// (/proc/net/tcp of the test's network namespace).
inline bool IsConnectionEstablished(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        if (!(fields >> slot >> local >> remote >> state)) continue;
        if (state != "01") continue;  // TCP_ESTABLISHED
        for (const std::string& end : {local, remote}) {
            const size_t colon = end.find(':');
            if (colon != std::string::npos && std::stoi(end.substr(colon + 1), nullptr, 16) == port) return true;
        }
    }
    return false;
}

// Waits, for at most the real seconds given, until no connection with the port at one of its
// ends is established: a close or reset of its far end has been taken by the kernel at both ends.
inline bool WaitUntilNoConnectionEstablished(int port, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (IsConnectionEstablished(port)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace zrntest

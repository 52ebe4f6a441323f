#pragma once
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include "support/PeerProcess.h"
#include "support/TempFolder.h"

// The far camera of tests/peers/zov_file_camera.py on loopback, with its journal of requests and
// its flash store, all in a private folder.
class FarFileCamera {
public:
    bool Start(std::vector<std::string> options) {
        std::vector<std::string> args = {"/usr/bin/python3",
                                         std::string(ZRN_SOURCE_DIR) + "/tests/peers/zov_file_camera.py",
                                         Path("ports"), Path("journal"), m_folder.Path()};
        args.insert(args.end(), options.begin(), options.end());
        if (!m_process.Start(args, 300)) return false;
        for (int i = 0; i < 1000; ++i) {
            std::ifstream in(Path("ports"));
            if (in >> m_udpPort >> m_tcpPort) return true;
            if (!m_process.IsRunning()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Ends the camera at once, as a camera that loses its power or its cable does.
    void Stop() { m_process.Stop(); }
    std::string Path(const std::string& name) const { return m_folder.Path() + "/" + name; }
    // A file in the camera's folder, for the --flash option.
    std::string WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    std::vector<std::string> Journal() const {
        std::vector<std::string> lines;
        std::ifstream in(Path("journal"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The answered requests of the journal.
    std::vector<std::string> Answered() const {
        std::vector<std::string> lines;
        for (const auto& l : Journal())
            if (l.find(" silent") == std::string::npos) lines.push_back(l);
        return lines;
    }
    bool Stored(const std::string& name, std::string& bytes) const {
        std::ifstream in(Path(name), std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        return true;
    }
    int m_udpPort = 0, m_tcpPort = 0;

private:
    TempFolder m_folder;
    PeerProcess m_process;
};

#pragma once
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "http/HttpTestSupport.h"

namespace onviftest {

// tests/peers/onvif_responder.py on loopback, with the folder where it keeps every request it
// received (request-N.bin), the requests it refused (errors.txt) and its HTTP 401 answers (401.txt).
class OnvifResponder {
public:
    bool Start(const std::vector<std::string>& options = {}) {
        const std::string portFile = m_folder.Path() + "/port";
        std::vector<std::string> args = {"/usr/bin/python3",
                                         std::string(ZRN_SOURCE_DIR) + "/tests/peers/onvif_responder.py", portFile,
                                         m_folder.Path()};
        args.insert(args.end(), options.begin(), options.end());
        if (!m_process.Start(args, 120)) return false;
        if (!httptest::WaitForFile(portFile)) return false;
        std::ifstream(portFile) >> m_port;
        return m_port > 0;
    }
    int Port() const { return m_port; }
    std::wstring Url(const std::string& path) const {
        return L"http://127.0.0.1:" + std::to_wstring(m_port) + httptest::Wide(path);
    }
    std::string Captured(int n) const { return File("request-" + std::to_string(n) + ".bin"); }
    int CountCaptured() const {
        int n = 0;
        while (!Captured(n + 1).empty()) ++n;
        return n;
    }
    // The requests received from the n-th on whose text holds the part (an operation's name).
    int CountCaptured(const std::string& part, int from) const {
        int found = 0;
        for (int n = from; n <= CountCaptured(); ++n) found += Captured(n).find(part) != std::string::npos;
        return found;
    }
    std::string Errors() const { return File("errors.txt"); }
    std::string File(const std::string& name) const { return httptest::ReadFile(m_folder.Path() + "/" + name); }
    // Makes an empty file of the name in the responder's folder (what --no-pantilt-while waits for).
    bool Touch(const std::string& name) const { return static_cast<bool>(std::ofstream(m_folder.Path() + "/" + name)); }
    // Removes that file again.
    bool Remove(const std::string& name) const { return std::remove((m_folder.Path() + "/" + name).c_str()) == 0; }
    // The lines of the timeline ("received N OPERATION connection C outstanding K", "answered N
    // OPERATION", "unheard N OPERATION") whose text starts with the part.
    std::vector<std::string> Timeline(const std::string& start = "") const {
        std::vector<std::string> lines;
        std::istringstream text(File("timeline.txt"));
        for (std::string line; std::getline(text, line);)
            if (line.rfind(start, 0) == 0) lines.push_back(line);
        return lines;
    }
    // The requests that came while the client still waited for the answer of another: none when
    // every request went out only once the one before it was answered or its connection closed.
    std::vector<std::string> SentWhileWaiting() const {
        std::vector<std::string> lines;
        for (const std::string& line : Timeline("received "))
            if (line.size() < 14 || line.compare(line.size() - 14, 14, " outstanding 0") != 0) lines.push_back(line);
        return lines;
    }

private:
    TempFolder m_folder;
    PeerProcess m_process;
    int m_port = 0;
};

}  // namespace onviftest

#pragma once
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include "core/TextUtf.h"
#include "core/UIThread.h"
#include "core/UIDispatcherPlain.h"
#include "display/ConfigDisplayView.h"

// Runs a command line under a time-out, its output thrown away; true when it succeeded.
inline bool RunQuiet(const std::string& command, unsigned timeoutSeconds = 60) {
    const std::string line = "timeout -k 2 " + std::to_string(timeoutSeconds) + " " + command + " </dev/null >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// A clip of one colour made by the ffmpeg tool (MPEG-4 part 2 in MP4, 4:2:0).
inline bool MakeColorClip(const std::string& path, const char* color, double seconds, int fps = 30,
                          const char* size = "64x48") {
    return RunQuiet("ffmpeg -nostdin -v error -y -f lavfi -i color=c=" + std::string(color) + ":size=" + size +
                    ":rate=" + std::to_string(fps) + " -t " + std::to_string(seconds) +
                    " -c:v mpeg4 -pix_fmt yuv420p -q:v 2 -f mp4 '" + path + "'");
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls until the condition holds or the real time runs out, running the UI thread's tasks.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds, ZRN_UIDispatcherPlain* ui = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
        if (ui) ui->RunPending();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The test's thread as the UI thread, with a plain dispatcher.
class UiThreadScope {
public:
    UiThreadScope() { ZRN_UIThread::GetInstance()->Create(&dispatcher); }
    ~UiThreadScope() {
        dispatcher.RunPending();
        ZRN_UIThread::GetInstance()->Destroy();
    }
    ZRN_UIDispatcherPlain dispatcher;
};

// The cells of a display as the document holds them, in its order: "column,row spanxspan URL"
// and the transport ("tcp" or "udp").
inline std::vector<std::string> DescribeCells(const ConfigDisplayView& view) {
    std::vector<std::string> cells;
    for (const auto& e : view.elements)
        cells.push_back(std::to_string(e->column) + "," + std::to_string(e->row) + " " + std::to_string(e->columnSpan) +
                        "x" + std::to_string(e->rowSpan) + " " + ZRN_WideToUtf8(e->url) +
                        (e->streamTcp ? " tcp" : " udp"));
    return cells;
}

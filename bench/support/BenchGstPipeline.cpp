/*
 * Runs a GStreamer pipeline in a Python child process and follows it through the text lines it
 * prints. Start must succeed first, because it stores the process ID with which CpuSeconds finds
 * the process in /proc. Poll reads the later lines and keeps the latest frame count and its time.
 */
#include "BenchGstPipeline.h"
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

bool BenchGstPipeline::Start(const std::string& pipeline, int lifetimeSeconds, std::string& error) {
    if (!m_process.Start({"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/bench/support/gst_pipeline.py",
                          "--timeout", std::to_string(lifetimeSeconds), pipeline})) {
        error = "the GStreamer pipeline could not be started";
        return false;
    }
    const std::string line = m_process.ReadLine(20000);
    if (line.compare(0, 4, "PID ") != 0) {
        error = "the GStreamer pipeline did not start: " + line;
        return false;
    }
    m_pid = std::atoi(line.c_str() + 4);
    return true;
}

bool BenchGstPipeline::Poll(int waitMs, std::string& error) {
    // Only the first read may wait; later ones use 0 and drain what is pending, so the newest
    // report wins.
    for (int wait = waitMs;; wait = 0) {
        const std::string line = m_process.ReadLine(wait);
        if (line.empty()) return true;
        if (line.compare(0, 9, "RENDERED ") == 0) {
            std::istringstream in(line.substr(9));
            in >> m_rendered >> m_renderedAt;
        } else if (line.compare(0, 6, "ERROR ") == 0) {
            error = "GStreamer: " + line.substr(6);
            return false;
        }
    }
}

double BenchGstPipeline::CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    // The fields after the command's name (which may hold spaces) end with ')'.
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    double user = 0, system = 0;
    // Field 3 is the first after the name. Fields 14 and 15 count clock ticks: 250 + 50 at 100 per
    // second make 3 s.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::atof(field.c_str());
        if (i == 15) system = std::atof(field.c_str());
    }
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

#pragma once
#include <string>
#include "rtsp/PipedPeerProcess.h"

// A GStreamer pipeline run as a benchmark's reference (bench/support/gst_pipeline.py under
// Debian's Python): its processor time from /proc and the frames its sink has shown.
class BenchGstPipeline {
public:
    // Starts the pipeline (gst-launch syntax, its sink an fpsdisplaysink named "fps"); false, with
    // the reason, when it does not start.
    bool Start(const std::string& pipeline, int lifetimeSeconds, std::string& error);
    // Reads the sink's reports until none is pending; false when the pipeline failed or ended.
    bool Poll(int waitMs, std::string& error);
    // Frames shown so far and the monotonic time of that count (seconds).
    long Rendered() const { return m_rendered; }
    double RenderedAt() const { return m_renderedAt; }
    // The pipeline process's processor time so far (user and system), in seconds.
    double CpuSeconds() const;
    void Stop() { m_process.Stop(); }

private:
    PipedPeerProcess m_process;
    int m_pid = 0;
    long m_rendered = 0;
    double m_renderedAt = 0;
};

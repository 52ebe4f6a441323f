#pragma once
#include "platform/rtsp/UsageEnvironment.h"

// Base of the client's objects that live in one environment and are closed (deleted) through close.
class Medium {
public:
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;

    // Deletes the medium; a null pointer does nothing.
    static void close(Medium* medium);

    UsageEnvironment& envir() const { return m_env; }

protected:
    explicit Medium(UsageEnvironment& env) : m_env(env) {}
    virtual ~Medium() = default;

private:
    UsageEnvironment& m_env;
};

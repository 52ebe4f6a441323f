#pragma once
#include <string>
#include "platform/rtsp/TaskScheduler.h"

// What every object of the streaming client reaches through: its scheduler, the result message of
// the latest failure, and console output operators (which the client itself never uses, so that
// nothing it handles, such as credentials, can reach a console).
class UsageEnvironment {
public:
    virtual ~UsageEnvironment() = default;
    UsageEnvironment(const UsageEnvironment&) = delete;
    UsageEnvironment& operator=(const UsageEnvironment&) = delete;

    TaskScheduler& taskScheduler() const { return m_scheduler; }

    // Result message of the latest failure; never carries a password or a digest response.
    const char* getResultMsg() const { return m_resultMsg.c_str(); }
    void setResultMsg(const char* msg) { m_resultMsg = msg != nullptr ? msg : ""; }
    void setResultMsg(const char* msg1, const char* msg2) { setResultMsg(msg1); appendToResultMsg(msg2); }
    void appendToResultMsg(const char* msg) { if (msg != nullptr) m_resultMsg += msg; }
    // Result message of an errno: the text followed by the error's own text.
    void setResultErrMsg(const char* msg, int err);

    virtual UsageEnvironment& operator<<(const char* str) = 0;
    virtual UsageEnvironment& operator<<(int i) = 0;
    virtual UsageEnvironment& operator<<(unsigned u) = 0;
    virtual UsageEnvironment& operator<<(double d) = 0;
    virtual UsageEnvironment& operator<<(void* p) = 0;

protected:
    explicit UsageEnvironment(TaskScheduler& scheduler) : m_scheduler(scheduler) {}

private:
    TaskScheduler& m_scheduler;
    std::string m_resultMsg;
};

#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/rtsp/Medium.h"

class MediaSubsession;

// A session description (SDP, RFC 4566) and its media, one subsession per "m=" line.
class MediaSession : public Medium {
public:
    // Parses the description; null (with a result message) when it is not a usable description.
    static MediaSession* createNew(UsageEnvironment& env, const char* sdpDescription);

    const char* sessionName() const { return m_sessionName.c_str(); }
    const char* controlPath() const { return m_controlPath.c_str(); }
    const char* connectionEndpointName() const { return m_connectionEndpointName.c_str(); }
    // Source address of "a=source-filter: incl" (network order), 0 without one.
    uint32_t sourceFilterAddr() const { return m_sourceFilterAddr; }
    // Session bandwidth of "b=AS" in kbit/s, 0 without one.
    unsigned bandwidth() const { return m_bandwidth; }
    double playStartTime() const { return m_playStartTime; }
    double playEndTime() const { return m_playEndTime; }
    float scale() const { return m_scale; }
    void setPlayRange(double start, double end) { m_playStartTime = start; m_playEndTime = end; }
    void setScale(float scale) { m_scale = scale; }
    bool hasSubsessions() const { return !m_subsessions.empty(); }
    size_t numSubsessions() const { return m_subsessions.size(); }
    MediaSubsession* subsession(size_t index) const { return index < m_subsessions.size() ? m_subsessions[index] : nullptr; }

protected:
    explicit MediaSession(UsageEnvironment& env) : Medium(env) {}
    ~MediaSession() override;
    bool initializeWithSDP(const char* sdpDescription);

private:
    std::string m_sessionName;
    std::string m_controlPath;
    std::string m_connectionEndpointName;
    uint32_t m_sourceFilterAddr = 0;
    unsigned m_bandwidth = 0;
    double m_playStartTime = 0.0;
    double m_playEndTime = 0.0;
    float m_scale = 1.0f;
    std::vector<MediaSubsession*> m_subsessions;
};

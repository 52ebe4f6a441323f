#pragma once
#include <cstdint>
#include <map>
#include <string>

class MediaSession;
class MediaSink;
class RTCPInstance;
class RTPSource;
class FramedSource;

// One medium of a session: what the description says of it, and once initiated its RTP source,
// its RTCP instance and the sockets they use.
class MediaSubsession {
public:
    MediaSubsession(MediaSession& parent);
    ~MediaSubsession();
    MediaSubsession(const MediaSubsession&) = delete;
    MediaSubsession& operator=(const MediaSubsession&) = delete;

    MediaSession& parentSession() const { return m_parent; }
    const char* mediumName() const { return m_mediumName.c_str(); }
    const char* protocolName() const { return m_protocolName.c_str(); }
    const char* codecName() const { return m_codecName.c_str(); }
    uint8_t rtpPayloadFormat() const { return m_rtpPayloadFormat; }
    unsigned rtpTimestampFrequency() const { return m_rtpTimestampFrequency; }
    unsigned numChannels() const { return m_numChannels; }
    const char* controlPath() const { return m_controlPath.c_str(); }
    // Connection address of the medium ("c=" of the medium, else of the session).
    const char* connectionEndpointName() const;
    // Its value (network order), 0 when missing or not an IPv4 address.
    uint32_t connectionEndpointAddress() const;
    // Bandwidth of "b=AS" in kbit/s, 0 without one.
    unsigned bandwidth() const { return m_bandwidth; }
    // Port of the "m=" line: the local RTP port to use, 0 for any free pair.
    uint16_t clientPortNum() const { return m_clientPortNum; }
    void setClientPortNum(uint16_t port) { m_clientPortNum = port; }
    uint16_t serverPortNum = 0;   // from the SETUP answer
    uint8_t rtpChannelId = 0;     // interleaved channels from the SETUP answer
    uint8_t rtcpChannelId = 1;
    unsigned videoWidth() const { return m_videoWidth; }
    unsigned videoHeight() const { return m_videoHeight; }
    double videoFPS() const { return m_videoFPS; }

    // A format parameter of "a=fmtp" by name (any case); empty when not given.
    const char* attrVal_str(const char* name) const;
    unsigned attrVal_unsigned(const char* name) const;
    bool attrVal_bool(const char* name) const { return attrVal_unsigned(name) != 0; }
    const char* fmtp_spropparametersets() const { return attrVal_str("sprop-parameter-sets"); }
    const char* fmtp_config() const { return attrVal_str("config"); }

    // Creates the sockets (bound to ReceivingInterfaceAddr), the RTP source of the payload format and
    // the RTCP instance. False, with the environment's result message, on failure.
    bool initiate();
    void deInitiate();
    RTPSource* rtpSource() const { return m_rtpSource; }
    RTCPInstance* rtcpInstance() const { return m_rtcpInstance; }
    FramedSource* readSource() const;

    // The session of this medium from the SETUP answer.
    const char* sessionId() const { return m_sessionId.c_str(); }
    void setSessionId(const std::string& id) { m_sessionId = id; }

    // Parsing of the description, line by line; false for a malformed line of this medium.
    bool parseMediaLine(const char* line);
    bool parseLine(const char* line);

    // The consumer of the medium's units.
    MediaSink* sink = nullptr;
    void* miscPtr = nullptr;

private:
    MediaSession& m_parent;
    std::string m_mediumName;
    std::string m_protocolName;
    std::string m_codecName;
    uint8_t m_rtpPayloadFormat = 0;
    unsigned m_rtpTimestampFrequency = 0;
    unsigned m_numChannels = 1;
    std::string m_controlPath;
    std::string m_connectionEndpointName;
    unsigned m_bandwidth = 0;
    uint16_t m_clientPortNum = 0;
    unsigned m_videoWidth = 0;
    unsigned m_videoHeight = 0;
    double m_videoFPS = 0.0;
    std::map<std::string, std::string> m_attributes;
    std::string m_sessionId;
    RTPSource* m_rtpSource = nullptr;
    RTCPInstance* m_rtcpInstance = nullptr;
};

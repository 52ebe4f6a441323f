/*
 * Holds what the description says of one medium and turns it into live receivers. parseMediaLine
 * must run first: it sets the payload format against which parseLine checks its "a=rtpmap" and
 * "a=fmtp" lines. From these values initiate opens a pair of sockets, joins a multicast group
 * where the address is one, and creates the RTP source and the RTCP instance that works with it.
 * deInitiate, which the destructor also runs, closes the two in reverse order.
 */
#include "platform/rtsp/MediaSubsession.h"
#include <arpa/inet.h>
#include <strings.h>
#include <unistd.h>
#include <cctype>
#include <charconv>
#include <cstring>
#include "core/LogSite.h"
#include "platform/rtsp/H264VideoRTPSource.h"
#include "platform/rtsp/JPEGVideoRTPSource.h"
#include "platform/rtsp/MPEG4ESVideoRTPSource.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/RTCPInstance.h"
#include "platform/rtsp/SocketHelper.h"

ZRN_SOURCE_FILE();

namespace {

// Reads the number at the start of a range after skipping spaces. Text behind it is ignored, so
// "25 fps" gives 25; without a number, or on overflow, it returns false and value is unchanged.
template <typename T>
bool parseNumber(const char* begin, const char* end, T& value) {
    while (begin < end && *begin == ' ') ++begin;
    auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr != begin;
}

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, so a char must pass through
    // unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Static payload types of RFC 3551 that a camera may send without "a=rtpmap".
void staticPayloadType(unsigned type, std::string& codec, unsigned& frequency) {
    switch (type) {
    case 0: codec = "PCMU"; frequency = 8000; break;
    case 8: codec = "PCMA"; frequency = 8000; break;
    case 14: codec = "MPA"; frequency = 90000; break;
    case 26: codec = "JPEG"; frequency = 90000; break;
    case 32: codec = "MPV"; frequency = 90000; break;
    case 33: codec = "MP2T"; frequency = 90000; break;
    default: break;
    }
}

}  // namespace

MediaSubsession::MediaSubsession(MediaSession& parent) : m_parent(parent) {}

MediaSubsession::~MediaSubsession() {
    deInitiate();
}

const char* MediaSubsession::connectionEndpointName() const {
    // The pointer refers to a string member, here or in the parent, and holds only until that
    // string changes.
    return !m_connectionEndpointName.empty() ? m_connectionEndpointName.c_str() : m_parent.connectionEndpointName();
}

uint32_t MediaSubsession::connectionEndpointAddress() const {
    in_addr address{};
    if (inet_pton(AF_INET, connectionEndpointName(), &address) != 1) return 0;
    return address.s_addr;
}

const char* MediaSubsession::attrVal_str(const char* name) const {
    // parseLine stores the names in lower case, so lowering the name here makes the lookup ignore
    // case.
    auto it = m_attributes.find(lower(name != nullptr ? name : ""));
    return it != m_attributes.end() ? it->second.c_str() : "";
}

unsigned MediaSubsession::attrVal_unsigned(const char* name) const {
    const char* text = attrVal_str(name);
    unsigned value = 0;
    // A missing parameter arrives as an empty text, so missing, non-numeric and 0 all read as 0.
    if (!parseNumber(text, text + std::strlen(text), value)) return 0;
    return value;
}

bool MediaSubsession::parseMediaLine(const char* line) {
    // "m=<medium> <port>[/<count>] <protocol> <format>"
    char medium[32], protocol[32];
    unsigned port = 0, format = 0;
    // The second pattern is for a port count. On "m=video 5000/2 RTP/AVP 96" the first one takes
    // "/2" as the protocol and then fails on "RTP/AVP" as a number. Only the first format of a
    // list is read.
    if (std::sscanf(line, "m=%31s %u %31s %u", medium, &port, protocol, &format) != 4 &&
        std::sscanf(line, "m=%31s %u/%*u %31s %u", medium, &port, protocol, &format) != 4)
        return false;
    // These limits keep the casts below lossless and the format within the 7 bits of an RTP
    // payload type.
    if (port > 65535 || format > 127) return false;
    m_mediumName = medium;
    // Each RTP profile, such as "RTP/AVP", is reduced to "RTP", the one value initiate accepts.
    m_protocolName = std::strncmp(protocol, "RTP/", 4) == 0 ? "RTP" : protocol;
    m_clientPortNum = static_cast<uint16_t>(port);
    m_rtpPayloadFormat = static_cast<uint8_t>(format);
    // A dynamic format such as 96 leaves the codec empty and the frequency 0 until an "a=rtpmap"
    // line fills them.
    staticPayloadType(format, m_codecName, m_rtpTimestampFrequency);
    return true;
}

bool MediaSubsession::parseLine(const char* line) {
    const char* end = line + std::strlen(line);
    if (line[0] == 'c') {
        char address[64];
        if (std::sscanf(line, "c=IN IP4 %63[^/ ]", address) == 1) m_connectionEndpointName = address;
        return true;
    }
    if (std::strncmp(line, "b=AS:", 5) == 0) return parseNumber(line + 5, end, m_bandwidth);
    if (std::strncmp(line, "a=control:", 10) == 0) {
        m_controlPath = line + 10;
        while (!m_controlPath.empty() && m_controlPath.front() == ' ') m_controlPath.erase(0, 1);
        return true;
    }
    if (std::strncmp(line, "a=rtpmap:", 9) == 0) {
        // "a=rtpmap:<format> <codec>/<frequency>[/<channels>]"
        unsigned format = 0;
        char codec[64];
        unsigned frequency = 0, channels = 1;
        // The result counts the fields read: "96 H264/90000" gives 3, and a channel count makes it
        // 4.
        int n = std::sscanf(line + 9, "%u %63[^/]/%u/%u", &format, codec, &frequency, &channels);
        // A well-formed mapping of another payload format is skipped but is not an error, so it
        // returns true.
        if (n < 3 || format != m_rtpPayloadFormat) return n >= 3;
        m_codecName = codec;
        for (char& c : m_codecName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        m_rtpTimestampFrequency = frequency;
        m_numChannels = n == 4 ? channels : 1;
        return true;
    }
    if (std::strncmp(line, "a=fmtp:", 7) == 0) {
        // "a=fmtp:<format> name=value; name=value"
        const char* p = line + 7;
        unsigned format = 0;
        auto result = std::from_chars(p, end, format);
        if (result.ec != std::errc() || format != m_rtpPayloadFormat) return result.ec == std::errc();
        p = result.ptr;
        while (p < end) {
            while (p < end && (*p == ' ' || *p == ';')) ++p;
            const char* nameStart = p;
            while (p < end && *p != '=' && *p != ';') ++p;
            std::string name(nameStart, p);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            std::string value;
            if (p < end && *p == '=') {
                ++p;
                const char* valueStart = p;
                while (p < end && *p != ';') ++p;
                // Only a semicolon ends a value, so the "=" padding of base64 text stays in it:
                // "a=b=;c" stores "b=" under "a" and an empty value under "c".
                value.assign(valueStart, p);
                while (!value.empty() && value.back() == ' ') value.pop_back();
            }
            // A repeated name replaces the earlier value.
            if (!name.empty()) m_attributes[lower(name)] = value;
        }
        return true;
    }
    if (std::strncmp(line, "a=framerate:", 12) == 0) {
        return parseNumber(line + 12, end, m_videoFPS);
    }
    if (std::strncmp(line, "a=x-dimensions:", 15) == 0) {
        return std::sscanf(line + 15, "%u,%u", &m_videoWidth, &m_videoHeight) == 2;
    }
    // Attributes that are not handled above do not count as malformed.
    return true;
}

bool MediaSubsession::initiate() {
    if (m_rtpSource != nullptr) return true;
    UsageEnvironment& env = m_parent.envir();
    if (m_protocolName != "RTP") {
        env.setResultMsg("Only RTP media are received");
        ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
        return false;
    }
    enum class Kind { H264, MP4V, JPEG } kind;
    // The codec is settled before a socket is opened, so an unsupported one needs no cleanup.
    if (strcasecmp(m_codecName.c_str(), "H264") == 0) kind = Kind::H264;
    else if (strcasecmp(m_codecName.c_str(), "MP4V-ES") == 0) kind = Kind::MP4V;
    else if (strcasecmp(m_codecName.c_str(), "JPEG") == 0) kind = Kind::JPEG;
    else {
        env.setResultMsg("RTP payload format unknown or not supported: ", m_codecName.c_str());
        ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
        return false;
    }

    // The RTP socket takes an even port and RTCP the odd one above it (RFC 3550 11).
    int rtpSocket = -1, rtcpSocket = -1;
    // A port that is already set gets a single attempt; only port 0 leads to the search below.
    if (m_clientPortNum != 0) {
        rtpSocket = setupDatagramSocket(env, m_clientPortNum);
        if (rtpSocket >= 0) rtcpSocket = setupDatagramSocket(env, static_cast<uint16_t>(m_clientPortNum + 1));
    } else {
        std::vector<int> odd;
        for (int attempt = 0; attempt < 20 && rtcpSocket < 0; ++attempt) {
            rtpSocket = setupDatagramSocket(env, 0);
            if (rtpSocket < 0) break;
            uint16_t port = getSourcePort(rtpSocket);
            // If the system hands out 50001, that socket is set aside and another is tried; 50000
            // is kept, and 50001 is then requested for RTCP.
            if (port % 2 != 0 || port == 65534) {
                odd.push_back(rtpSocket);  // kept open until the end, so that it is not handed out again
                rtpSocket = -1;
                continue;
            }
            rtcpSocket = setupDatagramSocket(env, static_cast<uint16_t>(port + 1));
            // The port above is taken, so this RTP socket is given up and the next attempt starts
            // with a new one.
            if (rtcpSocket < 0) {
                ::close(rtpSocket);
                rtpSocket = -1;
            }
        }
        for (int fd : odd) ::close(fd);
    }
    if (rtpSocket < 0 || rtcpSocket < 0) {
        // Only a port set beforehand can leave the RTP socket open here, because the search closes
        // its own on failure.
        if (rtpSocket >= 0) ::close(rtpSocket);
        if (rtcpSocket >= 0) ::close(rtcpSocket);
        // A message that is already present is kept in place of this general one.
        if (*env.getResultMsg() == 0) env.setResultMsg("No free pair of ports for RTP and RTCP");
        ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
        return false;
    }
    // Stores the port really bound, which for port 0 was chosen by the system. It outlasts
    // deInitiate, so a later initiate asks for the same port again.
    m_clientPortNum = getSourcePort(rtpSocket);

    uint32_t group = connectionEndpointAddress();
    if (isMulticastAddress(group) &&
        (!socketJoinGroup(env, rtpSocket, group, m_parent.sourceFilterAddr()) ||
         !socketJoinGroup(env, rtcpSocket, group, m_parent.sourceFilterAddr()))) {
        ::close(rtpSocket);
        ::close(rtcpSocket);
        ZRN_FAIL(ZRN_STATUS_SOCKET_ERROR);
        return false;
    }
    // Video arrives in bursts of whole pictures.
    if (getReceiveBufferSize(env, rtpSocket) < 262144) setReceiveBufferTo(env, rtpSocket, 262144);

    // The frequency is still 0 when neither the static table nor an "a=rtpmap" line gave one;
    // 90000 is the usual RTP clock of video.
    unsigned frequency = m_rtpTimestampFrequency != 0 ? m_rtpTimestampFrequency : 90000;
    switch (kind) {
    case Kind::H264: m_rtpSource = H264VideoRTPSource::createNew(env, rtpSocket, m_rtpPayloadFormat, frequency); break;
    case Kind::MP4V: m_rtpSource = MPEG4ESVideoRTPSource::createNew(env, rtpSocket, m_rtpPayloadFormat, frequency); break;
    case Kind::JPEG: m_rtpSource = JPEGVideoRTPSource::createNew(env, rtpSocket, m_rtpPayloadFormat, frequency); break;
    }
    // No object has taken over the sockets yet, so both are closed here.
    if (m_rtpSource == nullptr) {
        ::close(rtpSocket);
        ::close(rtcpSocket);
        env.setResultMsg("Out of memory");
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        return false;
    }
    char cname[256];
    if (gethostname(cname, sizeof cname) != 0) std::strcpy(cname, "localhost");
    // gethostname need not terminate a name that it had to cut.
    cname[sizeof cname - 1] = 0;
    // A twentieth is added to the bandwidth, so 1000 becomes 1050; the integer division adds
    // nothing below 20.
    m_rtcpInstance = RTCPInstance::createNew(env, rtcpSocket, m_bandwidth + m_bandwidth / 20, cname, m_rtpSource);
    if (m_rtcpInstance == nullptr) {
        ::close(rtcpSocket);
        // The RTP socket was handed to the source, so it is not closed directly like the RTCP one.
        Medium::close(m_rtpSource);
        m_rtpSource = nullptr;
        env.setResultMsg("Out of memory");
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        return false;
    }
    return true;
}

void MediaSubsession::deInitiate() {
    // The RTCP instance goes before the source, because its destructor sends a last report and
    // reads the statistics of a source it still points to. Both pointers are cleared, so a second
    // call does nothing.
    if (m_rtcpInstance != nullptr) m_rtcpInstance->detachSource();
    Medium::close(m_rtcpInstance);
    m_rtcpInstance = nullptr;
    Medium::close(m_rtpSource);
    m_rtpSource = nullptr;
}

FramedSource* MediaSubsession::readSource() const {
    return m_rtpSource;
}

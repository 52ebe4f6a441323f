/*
 * Turns an SDP text into a session that owns its subsessions. The text is walked once, line by
 * line: an "m=" line opens a subsession, and the lines after it go to that subsession, so
 * session-level values come only from before the first "m=". Source filters are the exception and
 * are kept for the session wherever they stand. When the walk fails, createNew deletes the session
 * together with the subsessions made so far.
 */
#include "platform/rtsp/MediaSession.h"
#include <arpa/inet.h>
#include <strings.h>
#include <charconv>
#include <cstring>
#include <new>
#include "core/LogSite.h"
#include "platform/rtsp/MediaSubsession.h"

ZRN_SOURCE_FILE();

namespace {

// "a=source-filter: incl IN IP4 <destination> <source>": the first source address.
bool parseSourceFilter(const char* line, uint32_t& address) {
    char dest[64], source[64];
    // The width 63 leaves room for the terminating zero in each array.
    if (std::sscanf(line, "a=source-filter: incl IN IP4 %63s %63s", dest, source) != 2 &&
        std::sscanf(line, "a=source-filter:incl IN IP4 %63s %63s", dest, source) != 2)
        return false;
    in_addr parsed{};
    // A host name in place of a dotted IPv4 address fails here, and the caller's address stays
    // unchanged.
    if (inet_pton(AF_INET, source, &parsed) != 1) return false;
    address = parsed.s_addr;
    return true;
}

bool parseUnsigned(const char* text, unsigned& value) {
    const char* end = text + std::strlen(text);
    while (text < end && *text == ' ') ++text;
    // Text after the digits is ignored, so "512 x" gives 512. A number too large for unsigned
    // fails and leaves value as it was.
    auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr != text;
}

}  // namespace

MediaSession* MediaSession::createNew(UsageEnvironment& env, const char* sdpDescription) {
    auto* session = new (std::nothrow) MediaSession(env);
    if (session == nullptr) return nullptr;
    if (!session->initializeWithSDP(sdpDescription)) {
        delete session;
        return nullptr;
    }
    return session;
}

MediaSession::~MediaSession() {
    for (MediaSubsession* subsession : m_subsessions) delete subsession;
}

bool MediaSession::initializeWithSDP(const char* sdpDescription) {
    if (sdpDescription == nullptr || std::strncmp(sdpDescription, "v=", 2) != 0) {
        envir().setResultMsg("The session description does not start with \"v=\"");
        ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
        return false;
    }
    MediaSubsession* current = nullptr;
    const char* p = sdpDescription;
    std::string line;
    while (*p != 0) {
        const char* end = p;
        while (*end != 0 && *end != '\r' && *end != '\n') ++end;
        // The copy gives each line its own terminating zero, which the C string functions below
        // rely on.
        line.assign(p, end);
        p = end;
        while (*p == '\r' || *p == '\n') ++p;
        if (line.size() < 2 || line[1] != '=') continue;  // tolerated: blank or foreign lines

        if (line[0] == 'm') {
            auto* subsession = new (std::nothrow) MediaSubsession(*this);
            if (subsession == nullptr) return false;
            if (!subsession->parseMediaLine(line.c_str())) {
                delete subsession;
                envir().setResultMsg("Malformed \"m=\" line in the session description");
                ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
                return false;
            }
            // Only a subsession whose "m=" line parsed enters the list; from here on the
            // destructor deletes it.
            m_subsessions.push_back(subsession);
            current = subsession;
            continue;
        }
        if (std::strncmp(line.c_str(), "a=source-filter:", 16) == 0) {
            uint32_t address = 0;
            // The first filter that parses wins, and later ones do not replace it.
            if (parseSourceFilter(line.c_str(), address) && m_sourceFilterAddr == 0) m_sourceFilterAddr = address;
            continue;
        }
        if (current != nullptr) {
            current->parseLine(line.c_str());
            continue;
        }
        // Session level.
        if (line[0] == 's') {
            m_sessionName = line.substr(2);
        } else if (line[0] == 'c') {
            char address[64];
            // The set stops at a slash, so a multicast address loses a TTL suffix such as "/127".
            if (std::sscanf(line.c_str(), "c=IN IP4 %63[^/ ]", address) == 1) m_connectionEndpointName = address;
        } else if (std::strncmp(line.c_str(), "b=AS:", 5) == 0) {
            parseUnsigned(line.c_str() + 5, m_bandwidth);
        } else if (std::strncmp(line.c_str(), "a=control:", 10) == 0) {
            m_controlPath = line.substr(10);
            while (!m_controlPath.empty() && m_controlPath.front() == ' ') m_controlPath.erase(0, 1);
        } else if (std::strncmp(line.c_str(), "a=range:npt=", 12) == 0) {
            // "a=range:npt=start-[end]": the end bounds PLAY.
            const char* range = line.c_str() + 12;
            const char* dash = std::strchr(range, '-');
            // An open range such as "0-" has nothing after the dash and leaves the end time at 0,
            // while "0-12.5" sets it to 12.5.
            if (dash != nullptr && dash[1] != 0) {
                double endTime = 0;
                auto result = std::from_chars(dash + 1, line.c_str() + line.size(), endTime);
                if (result.ec == std::errc()) m_playEndTime = endTime;
            }
        }
    }
    return true;
}

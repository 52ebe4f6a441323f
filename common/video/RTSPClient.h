#pragma once
#include <string>
#include "platform/rtsp/RTSPClient.h"

class ZRN_VideoSourceRTSP;

// The streaming client of one RTSP source. Its response handlers find the source and hand it the
// result code and result string.
class ZRN_RTSPClient : public RTSPClient {
public:
    // Null when the URL cannot be used or memory runs out.
    static ZRN_RTSPClient* createNew(UsageEnvironment& env, const char* rtspURL, int verbosityLevel,
                                     const char* applicationName, uint16_t tunnelOverHTTPPortNum, int socketNumToServer,
                                     ZRN_VideoSourceRTSP* source);

    ZRN_VideoSourceRTSP* GetSource() const { return m_source; }

    // Whether the client can use the URL; when it cannot, why, in words for the log ("the port
    // 65536 lies outside 1 to 65535").
    static bool CheckUrl(const char* url, std::wstring& reason);

    static void OnOptions(RTSPClient* client, int resultCode, const char* resultString);
    static void OnDescribe(RTSPClient* client, int resultCode, const char* resultString);
    static void OnSetup(RTSPClient* client, int resultCode, const char* resultString);
    static void OnPlay(RTSPClient* client, int resultCode, const char* resultString);
    static void OnTeardown(RTSPClient* client, int resultCode, const char* resultString);

protected:
    ZRN_RTSPClient(UsageEnvironment& env, const char* rtspURL, int verbosityLevel, const char* applicationName,
                   uint16_t tunnelOverHTTPPortNum, int socketNumToServer, ZRN_VideoSourceRTSP* source)
        : RTSPClient(env, rtspURL, verbosityLevel, applicationName, tunnelOverHTTPPortNum, socketNumToServer),
          m_source(source) {}
    ~ZRN_RTSPClient() override = default;

private:
    ZRN_VideoSourceRTSP* m_source;
};

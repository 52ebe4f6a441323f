/*
 * Creates the RTSP client of one video source and routes the server's responses back to that
 * source. Each static handler casts the client it is given to ZRN_RTSPClient without a check and
 * calls the source's matching method, so it may be registered only for clients of this class. The
 * source pointer is neither owned nor tested, so it must stay valid while a response can still
 * arrive.
 */
#include "video/RTSPClient.h"
#include <new>
#include <string>
#include "core/TextUtf.h"
#include "platform/rtsp/RTSPURL.h"
#include "video/VideoSourceRTSP.h"

bool ZRN_RTSPClient::CheckUrl(const char* url, std::wstring& reason) {
    const RTSPURL parsed(url);
    // The reason is overwritten in either case; the return value decides whether the URL can be
    // used.
    reason = ZRN_Utf8ToWide(parsed.reason());
    return parsed.usable();
}

ZRN_RTSPClient* ZRN_RTSPClient::createNew(UsageEnvironment& env, const char* rtspURL, int verbosityLevel,
                                          const char* applicationName, uint16_t tunnelOverHTTPPortNum,
                                          int socketNumToServer, ZRN_VideoSourceRTSP* source) {
    // Tunnelling over HTTP is not offered: a port other than 0 is refused with the same message as
    // a bad URL.
    if (tunnelOverHTTPPortNum != 0 || !RTSPURL(rtspURL).usable()) {
        env.setResultMsg("Invalid RTSP URL");
        return nullptr;
    }
    return new (std::nothrow) ZRN_RTSPClient(env, rtspURL, verbosityLevel, applicationName, tunnelOverHTTPPortNum,
                                             socketNumToServer, source);
}

void ZRN_RTSPClient::OnOptions(RTSPClient* client, int resultCode, const char* resultString) {
    static_cast<ZRN_RTSPClient*>(client)->m_source->OnOptionsResponse(resultCode, resultString);
}

void ZRN_RTSPClient::OnDescribe(RTSPClient* client, int resultCode, const char* resultString) {
    static_cast<ZRN_RTSPClient*>(client)->m_source->OnDescribeResponse(resultCode, resultString);
}

void ZRN_RTSPClient::OnSetup(RTSPClient* client, int resultCode, const char* resultString) {
    static_cast<ZRN_RTSPClient*>(client)->m_source->OnSetupResponse(resultCode, resultString);
}

void ZRN_RTSPClient::OnPlay(RTSPClient* client, int resultCode, const char* resultString) {
    static_cast<ZRN_RTSPClient*>(client)->m_source->OnPlayResponse(resultCode, resultString);
}

void ZRN_RTSPClient::OnTeardown(RTSPClient* client, int resultCode, const char* resultString) {
    static_cast<ZRN_RTSPClient*>(client)->m_source->OnTeardownResponse(resultCode, resultString);
}

#include "video/RTSPClient.h"
#include <new>
#include <string>
#include "video/VideoSourceRTSP.h"

ZRN_RTSPClient* ZRN_RTSPClient::createNew(UsageEnvironment& env, const char* rtspURL, int verbosityLevel,
                                          const char* applicationName, uint16_t tunnelOverHTTPPortNum,
                                          int socketNumToServer, ZRN_VideoSourceRTSP* source) {
    std::string user, password, host, path;
    uint16_t port = 0;
    const bool valid = rtspURL && tunnelOverHTTPPortNum == 0 && parseRTSPURL(rtspURL, user, password, host, port, path);
    if (!password.empty()) std::fill(password.begin(), password.end(), '\0');
    if (!valid) {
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

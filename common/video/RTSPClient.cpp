#include "video/RTSPClient.h"
#include <strings.h>
#include <algorithm>
#include <new>
#include <string>
#include "core/TextUtf.h"
#include "video/VideoSourceRTSP.h"

bool ZRN_RTSPClient::CheckUrl(const char* url, std::wstring& reason) {
    reason.clear();
    std::string user, password, host, path;
    uint16_t port = 0;
    const bool valid = url && parseRTSPURL(url, user, password, host, port, path);
    std::fill(password.begin(), password.end(), '\0');
    if (valid) return true;
    const std::string text = url ? url : "";
    if (strncasecmp(text.c_str(), "rtsp://", 7) != 0) {
        reason = L"it does not begin with rtsp://";
        return false;
    }
    // The authority, without user information: the host and the port.
    const size_t slash = text.find('/', 7);
    std::string authority = text.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    size_t colon = authority.find(':');
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos || (close + 1 < authority.size() && authority[close + 1] != ':')) {
            reason = L"its host address in brackets cannot be read";
            return false;
        }
        host = authority.substr(1, close - 1);
        colon = close + 1 < authority.size() ? close + 1 : std::string::npos;
    } else {
        host = authority.substr(0, colon);
    }
    if (host.empty()) {
        reason = L"it names no host";
        return false;
    }
    const std::string portText = colon == std::string::npos ? std::string() : authority.substr(colon + 1);
    if (!portText.empty()) {
        if (portText.find_first_not_of("0123456789") != std::string::npos) {
            reason = L"the port '" + ZRN_Utf8ToWide(portText) + L"' is not a number";
            return false;
        }
        const size_t digits = portText.find_first_not_of('0');
        if (digits == std::string::npos || portText.size() - digits > 5 || std::stoul(portText) > 65535) {
            reason = L"the port " + ZRN_Utf8ToWide(portText) + L" lies outside 1 to 65535";
            return false;
        }
    }
    reason = L"it holds a space or a control character";
    return false;
}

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

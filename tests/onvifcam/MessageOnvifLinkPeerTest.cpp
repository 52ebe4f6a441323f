// The codec through the TCP transport against real HTTP servers on loopback: the ONVIF responder
// (tests/peers/onvif_responder.py) that checks WS-Security UsernameTokens, and lighttpd with a
// static answer and a path behind HTTP Digest.
#include <gtest/gtest.h>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include "camera/MessageIds.h"
#include "OnvifResponder.h"
#include "http/HttpTestSupport.h"
#include "onvifcam/MessageOnvif.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"
#include "support/LogCapture.h"

using namespace httptest;
using onviftest::OnvifResponder;

namespace {

const char kGotoPresetAnswer[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\"><env:Body><tptz:GotoPresetResponse/></env:Body>"
    "</env:Envelope>\n";

// The text of the first element of that local name in an XML text ("" when there is none).
std::string ElementText(const std::string& xml, const std::string& localName) {
    size_t at = 0;
    while ((at = xml.find(localName, at)) != std::string::npos) {
        const bool named = at > 0 && (xml[at - 1] == ':' || xml[at - 1] == '<');
        const size_t close = xml.find('>', at);
        at += localName.size();
        if (!named || close == std::string::npos || (xml[at] != ' ' && xml[at] != '>')) continue;
        const size_t end = xml.find('<', close);
        if (end == std::string::npos) return "";
        return xml.substr(close + 1, end - close - 1);
    }
    return "";
}

// A link to a loopback port whose ONVIF requests go through the message factory and the TCP
// transport; GotoPreset through the raw PTZ service id.
class OnvifLink : public HttpLink {
public:
    explicit OnvifLink(int port) : HttpLink(port) { ZRN_MessageOnvif::RegisterFactoryRows(); }

    Answer GotoPreset(const std::wstring& url) {
        GetCommParams()->SetPtzServiceUrl(url);
        ZRN_Message* m = nullptr;
        if (CreateMessage(this, ZRN_MESSID_ONVIF_PTZ, m) != ZRN_STATUS_OK) return Answer();
        auto* request = static_cast<ZRN_MessageOnvif*>(m);
        request->SetMaxTries(1);
        ZRN_SoapBodyOnvifPTZMsg* body = request->GetSoapBodyOnvifPTZMsg();
        if (!body || body->CreateGotoPreset() != ZRN_STATUS_OK) {
            request->Release();
            return Answer();
        }
        // The responder's profile with PTZ and one of its presets.
        auto* recall = body->Get<ZRN_OnvifPTZMsgGotoPreset>();
        recall->m_ProfileToken = L"main";
        recall->m_PresetToken = L"20";
        recall->m_PresetNamePresent = false;
        return Exchange(request);
    }

    // A raw device message (id 0x20001) to the device service at the url, its body filled by fill.
    Answer Device(const std::wstring& url, const std::function<ZRN_Status(ZRN_SoapBodyOnvifDeviceMsg&)>& fill) {
        GetCommParams()->SetDeviceServiceUrl(url);
        ZRN_Message* m = nullptr;
        if (CreateMessage(this, ZRN_MESSID_ONVIF_DEVICE, m) != ZRN_STATUS_OK) return Answer();
        auto* request = static_cast<ZRN_MessageOnvif*>(m);
        request->SetMaxTries(1);
        ZRN_SoapBodyOnvifDeviceMsg* body = request->GetSoapBodyOnvifDeviceMsg();
        if (!body || fill(*body) != ZRN_STATUS_OK) {
            request->Release();
            return Answer();
        }
        return Exchange(request);
    }
};

TEST(MessageOnvifLinkPeer, UsernameTokenAgainstTheResponderAndNoSecretInTheLog) {
    const struct {
        const wchar_t* password;
        ZRN_Status expected;
    } cases[] = {
        {L"s3cret-Pa55", ZRN_STATUS_OK},
        {L"wrong", ZRN_STATUS_AUTHENTICATION_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.password));
        LogCapture log;
        log.Log().SetCategoryMask(0x3FFFF);
        OnvifResponder responder;
        ASSERT_TRUE(responder.Start({"--user", "admin", "--password", "s3cret-Pa55"}));
        OnvifLink link(responder.Port());
        link.GetCommParams()->SetOnvifCredentials(L"admin", c.password);
        const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(responder.Port()) + L"/onvif/ptz";
        for (int i = 0; i < 2; ++i) EXPECT_EQ(c.expected, link.GotoPreset(url).status);

        const std::string sent = responder.Captured(2);
        const std::string digest = ElementText(sent, "Password");
        const std::string nonce = ElementText(sent, "Nonce");
        ASSERT_FALSE(digest.empty());
        ASSERT_FALSE(nonce.empty());
        EXPECT_NE(nonce, ElementText(responder.Captured(1), "Nonce"));
        EXPECT_NE(std::string::npos, sent.find("<wsse:Username>admin</wsse:Username>"));
        if (c.expected == ZRN_STATUS_OK) {
            EXPECT_EQ("", responder.Errors());
        }
        size_t dumps = 0;
        for (const std::wstring& line : log.Texts()) {
            const std::string text = Narrow(line);
            EXPECT_EQ(std::string::npos, text.find(Narrow(c.password))) << text;
            EXPECT_EQ(std::string::npos, text.find(digest)) << text;
            EXPECT_EQ(std::string::npos, text.find(nonce)) << text;
            if (text.find("wsse:Security") != std::string::npos) ++dumps;
        }
        EXPECT_GT(dumps, 0u);
    }
}

// Passwords and private keys that a caller puts in a device message reach the camera intact, while
// the log, with every category and the frame dumps on, shows none of them. The messages are long
// enough to go out in several buffers, so that buffers and dump pieces begin inside a password
// and inside the key.
TEST(MessageOnvifLinkPeer, DeviceSecretsReachTheResponderButNotTheLog) {
    const std::wstring wssePassword = L"s3cret-Pa55";
    std::vector<std::wstring> passwords;
    for (int n = 0; n < 60; ++n)
        passwords.push_back(L"Pw" + std::to_wstring(1000 + n * 7) + L"-secret-" + std::wstring(n % 9, L'x'));
    // A private key of a realistic length, as base64 text.
    static const wchar_t kBase64[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring key;
    for (uint32_t n = 0, x = 12345; n < 6000; ++n, x = x * 1103515245u + 12345u) key += kBase64[(x >> 16) % 64];
    const std::wstring certificate = L"Q2VydGlmaWNhdGUtcHVibGlj";

    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    OnvifResponder responder;
    ASSERT_TRUE(responder.Start({"--user", "admin", "--password", Narrow(wssePassword)}));
    OnvifLink link(responder.Port());
    link.GetCommParams()->SetOnvifCredentials(L"admin", wssePassword);
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(responder.Port()) + L"/onvif/device_service";

    std::string expected;
    const Answer users = link.Device(url, [&](ZRN_SoapBodyOnvifDeviceMsg& body) {
        ZRN_Status st = body.CreateCreateUsers();
        if (st != ZRN_STATUS_OK) return st;
        auto* request = body.Get<ZRN_OnvifDeviceMsgCreateUsers>();
        for (size_t n = 0; n < passwords.size(); ++n) {
            ZRN_OnvifUser* user = request->m_User.Add();
            user->m_Username = L"user-" + std::to_wstring(n);
            user->m_Password = passwords[n];
            user->m_UserLevel = static_cast<int32_t>(n % 3);
            static const char* const kLevels[] = {"Administrator", "Operator", "User"};
            expected +=
                "user\t" + Narrow(user->m_Username) + "\t" + Narrow(passwords[n]) + "\t" + kLevels[n % 3] + "\n";
        }
        return ZRN_STATUS_OK;
    });
    EXPECT_EQ(ZRN_STATUS_OK, users.status);

    const Answer certificates = link.Device(url, [&](ZRN_SoapBodyOnvifDeviceMsg& body) {
        ZRN_Status st = body.CreateLoadCertificateWithPrivateKey();
        if (st != ZRN_STATUS_OK) return st;
        ZRN_OnvifCertificateWithPrivateKey* item =
            body.Get<ZRN_OnvifDeviceMsgLoadCertificateWithPrivateKey>()->m_CertificateWithPrivateKey.Add();
        item->m_CertificateID = L"cert-1";
        if (CreateObject(item->m_Certificate) != ZRN_STATUS_OK || CreateObject(item->m_PrivateKey) != ZRN_STATUS_OK)
            return ZRN_STATUS_MALLOC_FAILED;
        item->m_Certificate->m_Data = certificate;
        item->m_Certificate->m_contentTypePresent = false;
        item->m_PrivateKey->m_Data = key;
        item->m_PrivateKey->m_contentTypePresent = false;
        expected += "key\tcert-1\t" + Narrow(certificate) + "\t" + Narrow(key) + "\n";
        return ZRN_STATUS_OK;
    });
    EXPECT_EQ(ZRN_STATUS_OK, certificates.status);

    // The responder read each secret from its place in the schema.
    EXPECT_EQ("", responder.Errors());
    EXPECT_EQ(expected, responder.File("received.txt"));

    const std::string digest = ElementText(responder.Captured(1), "Password");
    ASSERT_FALSE(digest.empty());
    std::vector<std::wstring> secrets = passwords;
    secrets.push_back(wssePassword);
    secrets.push_back(Wide(digest));
    // Any ten characters of the key in a row would give part of it away.
    for (size_t at = 0; at + 10 <= key.size(); at += 5) secrets.push_back(key.substr(at, 10));
    size_t maskedShown = 0;
    for (const std::wstring& line : log.Texts()) {
        for (const std::wstring& secret : secrets)
            EXPECT_EQ(std::wstring::npos, line.find(secret)) << Narrow(secret) << " in " << Narrow(line);
        if (line.find(L"****") != std::wstring::npos) ++maskedShown;
    }
    // The dumps did show the places of the secrets, as stars.
    EXPECT_GT(maskedShown, 2u);
}

TEST(MessageOnvifLinkPeer, NoCredentialsNoSecurityHeader) {
    OnvifResponder responder;
    ASSERT_TRUE(responder.Start({}));
    OnvifLink link(responder.Port());
    EXPECT_EQ(ZRN_STATUS_OK,
              link.GotoPreset(L"http://127.0.0.1:" + std::to_wstring(responder.Port()) + L"/onvif/ptz").status);
    EXPECT_EQ(std::string::npos, responder.Captured(1).find("Security"));
}

TEST(MessageOnvifLinkPeer, ResponderDigestChallengeTwiceGives250) {
    OnvifResponder responder;
    ASSERT_TRUE(responder.Start({"--http401"}));
    OnvifLink link(responder.Port());
    link.GetCommParams()->SetOnvifCredentials(L"admin", L"s3cret");
    EXPECT_EQ(ZRN_STATUS_AUTHENTICATION_FAILED,
              link.GotoPreset(L"http://127.0.0.1:" + std::to_wstring(responder.Port()) + L"/onvif/ptz").status);
    // The second try carried the Digest answer.
    EXPECT_NE(std::string::npos, responder.Captured(2).find("Authorization: Digest "));
    EXPECT_EQ(std::string::npos, responder.Captured(1).find("Authorization"));
}

// Once the server challenged, the link answers that challenge on every later request (with the
// next nonce count) instead of sending each request twice.
TEST(MessageOnvifLinkPeer, LighttpdChallengeIsAnsweredOnTheNextRequests) {
    Lighttpd server;
    ASSERT_TRUE(server.Start("admin:Camera:b50bb7ea959bc8f73eaa3cce94ebc326\n"));
    server.AddFile("config.xml", kGotoPresetAnswer);
    LogCapture log;
    OnvifLink link(server.Port());
    link.GetCommParams()->SetOnvifCredentials(L"admin", L"s3cret");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ZRN_STATUS_OK, link.GotoPreset(server.Url("/config.xml")).status) << i;
    EXPECT_EQ(1u, log.Count(L"the camera answered HTTP 401"));
}

TEST(MessageOnvifLinkPeer, LighttpdStaticAnswerDigestAndMissingPath) {
    // The digest-protected path of the helper is /config.xml; it holds the answer too.
    // The HA1 of admin, realm Camera and "s3cret" (md5sum of "admin:Camera:s3cret").
    Lighttpd server;
    ASSERT_TRUE(server.Start("admin:Camera:b50bb7ea959bc8f73eaa3cce94ebc326\n"));
    server.AddFile("ptz.xml", kGotoPresetAnswer);
    server.AddFile("config.xml", kGotoPresetAnswer);

    const struct {
        const char* path;
        const wchar_t* password;
        ZRN_Status expected;
    } cases[] = {
        {"/ptz.xml", L"", ZRN_STATUS_OK},
        {"/config.xml", L"s3cret", ZRN_STATUS_OK},
        {"/config.xml", L"wrong", ZRN_STATUS_AUTHENTICATION_FAILED},
        {"/config.xml", L"", ZRN_STATUS_AUTHENTICATION_FAILED},
        {"/missing.xml", L"", ZRN_STATUS_COM_CAMERA_RETURNED_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + Narrow(c.password));
        LogCapture log;
        log.Log().SetCategoryMask(0x3FFFF);
        OnvifLink link(server.Port());
        if (*c.password) link.GetCommParams()->SetOnvifCredentials(L"admin", c.password);
        EXPECT_EQ(c.expected, link.GotoPreset(server.Url(c.path)).status);
    }
}

}  // namespace

// A raw media service message through the message factory, the codec and the TCP transport to
// the ONVIF responder (tests/peers/onvif_responder.py) on loopback: the answer is read into the
// media body of the response.
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>
#include "camera/MessageIds.h"
#include "http/HttpTestSupport.h"
#include "onvifcam/MessageOnvif.h"
#include "onvifsoap/SoapBodyOnvifMediaMsg.h"

using namespace httptest;

namespace {

// What the response to a raw media request held.
struct MediaAnswer {
    // The defaults describe a failure, so an answer that was not filled in cannot pass for a good
    // one.
    ZRN_Status status = ZRN_STATUS_INTERNAL_ERROR;
    int32_t kind = -1;
    std::vector<std::wstring> tokens;
    bool firstHasEncoder = false;
    bool firstFixed = false;
};

// Sends a raw media request and keeps its result as plain values: OnChildDone fills m_media while
// the exchange runs, and GetProfiles returns it afterwards.
class MediaLink : public HttpLink {
public:
    explicit MediaLink(int port) : HttpLink(port) { ZRN_MessageOnvif::RegisterFactoryRows(); }

    MediaAnswer GetProfiles(const std::wstring& url) {
        GetCommParams()->SetMediaServiceUrl(url);
        ZRN_Message* m = nullptr;
        if (CreateMessage(this, ZRN_MESSID_ONVIF_MEDIA, m) != ZRN_STATUS_OK) return MediaAnswer();
        auto* request = static_cast<ZRN_MessageOnvif*>(m);
        request->SetMaxTries(1);
        ZRN_SoapBodyOnvifMediaMsg* body = request->GetSoapBodyOnvifMediaMsg();
        if (!body || body->CreateGetProfiles() != ZRN_STATUS_OK) {
            // The request has not been handed to Exchange yet, so it has to be released here;
            // after Exchange this method no longer touches it.
            request->Release();
            return MediaAnswer();
        }
        Exchange(request);
        return m_media;
    }

    // Copies what the test needs out of the message tree, so that nothing in MediaAnswer points
    // into a message, then lets the base class finish its own handling of the child.
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        MediaAnswer a;
        a.status = child->GetOwnStatus();
        // The response hangs below the request as its first child. The cast gives null for a
        // missing child as well as for one of another class, and then kind stays -1 and tokens
        // stays empty.
        if (auto* response = dynamic_cast<ZRN_MessageOnvif*>(child->GetFirstChild())) {
            if (ZRN_SoapBodyOnvifMediaMsg* body = response->GetSoapBodyOnvifMediaMsg()) {
                a.kind = body->GetKind();
                if (auto* profiles = body->Get<ZRN_OnvifMediaMsgGetProfilesResponse>()) {
                    for (size_t i = 0; i < profiles->m_Profiles.size(); ++i) {
                        a.tokens.push_back(profiles->m_Profiles[i]->m_token);
                    }
                    if (!profiles->m_Profiles.empty()) {
                        const ZRN_OnvifProfile& first = *profiles->m_Profiles[0];
                        // Each optional level is tested before the next is entered; the value 50
                        // shows that the innermost one was really read.
                        a.firstHasEncoder = first.m_VideoEncoderConfiguration &&
                                            first.m_VideoEncoderConfiguration->m_H264 &&
                                            first.m_VideoEncoderConfiguration->m_H264->m_GovLength == 50;
                        // The presence flag tells an attribute that was sent as true from one that
                        // was left out.
                        a.firstFixed = first.m_fixedPresent && first.m_fixed;
                    }
                }
            }
        }
        m_media = a;
        return HttpLink::OnChildDone(child);
    }

private:
    MediaAnswer m_media;
};

TEST(MessageOnvifMediaPeer, RawGetProfilesComesBackAsItsResponseWithTheProfiles) {
    TempFolder folder;
    const std::string portFile = folder.Path() + "/port";
    PeerProcess responder;
    ASSERT_TRUE(responder.Start({"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/peers/onvif_responder.py",
                                 portFile, folder.Path()},
                                120));
    ASSERT_TRUE(WaitForFile(portFile));
    int port = 0;
    // The port is not known beforehand: the responder gets the file's path as its first argument
    // and the number is read from there. Without a number in it, port stays 0 and the next check
    // stops the test.
    std::ifstream(portFile) >> port;
    ASSERT_GT(port, 0);

    MediaLink link(port);
    const MediaAnswer answer =
        link.GetProfiles(L"http://127.0.0.1:" + std::to_wstring(port) + L"/onvif/media_service");
    EXPECT_EQ(ZRN_STATUS_OK, answer.status);
    // The request was of kind GetProfiles, so this also shows that the body was taken from the
    // answer.
    EXPECT_EQ(ZRN_TokenOnvifMediaMsg::kGetProfilesResponse, answer.kind);
    EXPECT_EQ((std::vector<std::wstring>{L"main", L"sub"}), answer.tokens);
    EXPECT_TRUE(answer.firstHasEncoder);
    EXPECT_TRUE(answer.firstFixed);

    const std::string sent = ReadFile(folder.Path() + "/request-1.bin");
    // Position 0 means that the request line opens the captured bytes, with the path taken from
    // the service url.
    EXPECT_EQ(0u, sent.find("POST /onvif/media_service HTTP/1.1\r\n")) << sent;
    EXPECT_NE(std::string::npos, sent.find("GetProfiles xmlns:")) << sent;
    EXPECT_EQ("", ReadFile(folder.Path() + "/errors.txt"));
}

}  // namespace

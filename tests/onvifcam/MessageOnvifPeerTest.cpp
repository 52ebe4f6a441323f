// The codec against tests/peers/onvif_responder.py on loopback, over a plain socket: the
// responder checks the HTTP form of each request and answers from the service definitions.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/CameraCommParams.h"
#include "OnvifResponder.h"
#include "http/HttpTestSupport.h"
#include "onvifcam/MessageOnvif.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"
#include "support/LogCapture.h"

using namespace httptest;
using onviftest::OnvifResponder;

namespace {

// Holds just what the codec takes from a camera: the ranges for converting positions, the PTZ url
// and the profile token. It has no part in the transport, since Exchange opens its own socket.
class OnvifCamera : public ZRN_Camera {
public:
    explicit OnvifCamera(int port) : ZRN_Camera(6, ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF) {
        auto* parameters = new ZRN_CameraParametersCorvane;
        // The expected results further down depend on these limits: pan is spread over 0 to 35999,
        // and zoom ends at 3500.
        parameters->m_panMin = 0;
        parameters->m_panMax = 35999;
        parameters->m_zoomTeleMagnification = 3500;
        parameters->m_maxDigitalZoom.m_readValue = 100;
        SetCameraParameters(parameters);
        GetCommParams()->SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(port) + L"/onvif/ptz");
        // The profile with PTZ that the camera's open learns from the responder.
        GetCommParams()->SetOnvifProfileToken(L"main");
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

// Lets unique_ptr give a message up through Release instead of delete.
struct Released {
    void operator()(ZRN_Message* m) const {
        if (m) m->Release();
    }
};
using MessagePtr = std::unique_ptr<ZRN_MessageOnvif, Released>;

// Makes requests as well as the empty message that an answer is parsed into. Camera and id are set
// in both cases; the arguments are added in the given order, so a preset number becomes argument
// 0.
MessagePtr NewMessage(ZRN_Camera* camera, uint32_t id, const std::vector<uint32_t>& args = {}) {
    ZRN_Message* m = nullptr;
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_MessageOnvif::Create(id, m));
    auto* onvif = static_cast<ZRN_MessageOnvif*>(m);
    onvif->SetCamera(camera);
    onvif->SetMessageId(id);
    for (uint32_t a : args) onvif->AddArgUint(a);
    return MessagePtr(onvif);
}

// One request and its answer over a fresh connection; the status of the answer's parse, with
// the answer message in out.
ZRN_Status Exchange(int port, ZRN_MessageOnvif& request, MessagePtr& out) {
    // Works without a link, so nothing here repeats a request or answers a challenge: the caller
    // sees the outcome of exactly one round.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return ZRN_STATUS_INTERNAL_ERROR;
    timeval timeout{5, 0};
    // Bounds each wait for data to five seconds, so a silent responder fails the test instead of
    // hanging it.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return ZRN_STATUS_INTERNAL_ERROR;
    }
    // A long request comes in several buffers. Each one must be sent before the next is generated,
    // until the message reports that it is complete.
    do {
        const ZRN_Status st = request.GenerateRawSendBuffer();
        // When generating fails, send is not reached and the generator's own status is returned; a
        // failed send gives the internal error.
        if (st != ZRN_STATUS_OK || send(fd, request.GetRawBuffer(), request.GetByteCount(), 0) < 0) {
            close(fd);
            return st != ZRN_STATUS_OK ? st : ZRN_STATUS_INTERNAL_ERROR;
        }
    } while (!request.IsComplete());
    // The answer takes camera and id from the request, so that it is parsed as the reply to that
    // command. The assignment also releases the answer left in out by an earlier exchange.
    out = NewMessage(static_cast<ZRN_Camera*>(request.GetCamera()), request.GetMessageId());
    ZRN_Status st = ZRN_STATUS_OK;
    uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE];
    do {
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        // Zero means that the peer closed the connection, a negative value an error or the
        // timeout; both leave the answer incomplete and count as a timeout.
        if (n <= 0) {
            st = ZRN_STATUS_TIME_OUT;
            break;
        }
        // Bytes are passed on as they arrive, so the parser must cope with an answer cut at any
        // place. The loop ends when it is complete or at the first status other than OK.
        out->SetRawBuffer(buffer, static_cast<uint32_t>(n));
        st = out->ParseRawReadBufferForAResponse();
    } while (st == ZRN_STATUS_OK && !out->IsComplete());
    close(fd);
    return st;
}

TEST(MessageOnvifPeer, PositionAndPresetsAgainstTheResponder) {
    OnvifResponder responder;
    ASSERT_TRUE(responder.Start({"--position", "0.5,0,0.5", "--moving", "1", "--pieces"}));
    OnvifCamera camera(responder.Port());

    MessagePtr pan = NewMessage(&camera, ZRN_MESSID_PAN_GET);
    MessagePtr answer;
    ASSERT_EQ(ZRN_STATUS_OK, Exchange(responder.Port(), *pan, answer));
    uint32_t value = 0;
    ZRN_Status status = ZRN_STATUS_OK;
    ASSERT_EQ(ZRN_STATUS_OK, answer->GetResultUint(0, value));
    ASSERT_EQ(ZRN_STATUS_OK, answer->GetResultStatus(0, status));
    // Pan runs from -1 to 1, so 0.5 lies at (0.5 + 1) / 2 = 0.75 of the range: 0.75 * 35999 =
    // 26999.25, cut to 26999. The value is delivered although its status says not read.
    EXPECT_EQ(26999u, value);
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, status);

    MessagePtr zoom = NewMessage(&camera, ZRN_MESSID_ZOOM_GET);
    ASSERT_EQ(ZRN_STATUS_OK, Exchange(responder.Port(), *zoom, answer));
    ASSERT_EQ(ZRN_STATUS_OK, answer->GetResultUint(0, value));
    ASSERT_EQ(ZRN_STATUS_OK, answer->GetResultStatus(0, status));
    // Zoom runs from 0 to 1, and 0.5 is halfway between 100 and 3500: 100 + 0.5 * 3400 = 1800.
    EXPECT_EQ(1800u, value);
    EXPECT_EQ(ZRN_STATUS_OK, status);

    // A new preset takes the token that the camera gives it (its lowest free number: it holds
    // "1" and "20"), and is recalled by that token.
    camera.GetCommParams()->ClearOnvifPresetTokens(true);
    MessagePtr save = NewMessage(&camera, ZRN_MESSID_PRESET_SAVE, {5});
    ASSERT_EQ(ZRN_STATUS_OK, Exchange(responder.Port(), *save, answer));
    // The saved request takes over the answer as its child, because ValidateResponse works on the
    // request and its children. This step must come before the recall, which needs the token
    // learned here for preset 5. The emptied pointer is filled again by the next exchange.
    save->AddChild(answer.release());
    ASSERT_EQ(ZRN_STATUS_OK, save->ValidateResponse());
    MessagePtr recall = NewMessage(&camera, ZRN_MESSID_PRESET_GOTO, {5});
    EXPECT_EQ(ZRN_STATUS_OK, Exchange(responder.Port(), *recall, answer));
    // Captures are numbered in sending order: pan 1, zoom 2, save 3, recall 4. The save names no
    // token, as the camera is to choose it, and the recall then carries 2.
    EXPECT_EQ(std::string::npos, responder.Captured(3).find("PresetToken"));
    EXPECT_NE(std::string::npos, responder.Captured(4).find(">2</"));
    for (int n : {1, 2, 3, 4}) {
        EXPECT_NE(std::string::npos, responder.Captured(n).find("ProfileToken>main</")) << n;
        EXPECT_EQ(std::string::npos, responder.Captured(n).find("PresetName")) << n;
    }
    EXPECT_EQ("", responder.Errors());
}

// The answers as the service description names their elements: Preset and PTZConfiguration.
TEST(MessageOnvifPeer, PresetsAndConfigurationsUnderTheirStandardNames) {
    OnvifResponder responder;
    ASSERT_TRUE(responder.Start());
    OnvifCamera camera(responder.Port());
    // A raw PTZ request of the kind and its answer.
    auto ask = [&](int32_t kind, MessagePtr& answer) {
        MessagePtr request = NewMessage(&camera, ZRN_MESSID_ONVIF_PTZ);
        // The raw message id leaves the operation open; the kind given to the body selects it.
        EXPECT_EQ(ZRN_STATUS_OK, request->GetSoapBodyOnvifPTZMsg()->Create(kind));
        return Exchange(responder.Port(), *request, answer);
    };
    MessagePtr answer;
    ASSERT_EQ(ZRN_STATUS_OK, ask(ZRN_SoapBodyOnvifPTZMsg::Token::kGetPresets, answer));
    // The pointer leads into the answer's body, so it must not be used after the next ask, which
    // replaces that message.
    auto* list = answer->GetSoapBodyOnvifPTZMsg()->Get<ZRN_OnvifPTZMsgGetPresetsResponse>();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2u, list->m_Preset.size());
    EXPECT_EQ(L"1", list->m_Preset[0]->m_token);
    EXPECT_EQ(L"Home", list->m_Preset[0]->m_Name);
    EXPECT_EQ(L"20", list->m_Preset[1]->m_token);

    ASSERT_EQ(ZRN_STATUS_OK, ask(ZRN_SoapBodyOnvifPTZMsg::Token::kGetConfigurations, answer));
    auto* found = answer->GetSoapBodyOnvifPTZMsg()->Get<ZRN_OnvifPTZMsgGetConfigurationsResponse>();
    ASSERT_NE(nullptr, found);
    ASSERT_EQ(1u, found->m_PTZConfiguration.size());
    EXPECT_EQ(L"ptz0", found->m_PTZConfiguration[0]->m_token);
    EXPECT_EQ(L"node0", found->m_PTZConfiguration[0]->m_NodeToken);
    EXPECT_EQ("", responder.Errors());
}

TEST(MessageOnvifPeer, RefusalsAndFaults) {
    // Declared outside the loop, so the log of all cases is gathered and the count below covers
    // them together.
    LogCapture log;
    const struct {
        std::vector<std::string> options;
        ZRN_Status expected;
    } cases[] = {
        {{"--http401"}, ZRN_STATUS_AUTHENTICATION_FAILED},
        {{"--user", "admin", "--password", "secret"}, ZRN_STATUS_AUTHENTICATION_FAILED},
        {{"--fault", "GotoPreset"}, ZRN_STATUS_SOAP_INVALID_METHOD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[0]);
        OnvifResponder responder;
        ASSERT_TRUE(responder.Start(c.options));
        OnvifCamera camera(responder.Port());
        // Preset 5 gets a token that the responder does hold, so a refusal comes from the option
        // of the case and not from an unknown preset.
        camera.GetCommParams()->SetOnvifPresetToken(5, L"20");
        MessagePtr preset = NewMessage(&camera, ZRN_MESSID_PRESET_GOTO, {5});
        MessagePtr answer;
        EXPECT_EQ(c.expected, Exchange(responder.Port(), *preset, answer));
    }
    // The fault of a camera, with its node and role, is read: its code and reason are logged.
    EXPECT_EQ(1u, log.Count(L"SOAP - fault received: code Receiver, subcode {http://www.onvif.org/ver10/error}"
                            L"Action, reason \"GotoPreset failed\", node http://127.0.0.1:"));
    // A request that the camera refuses as the sender's fault: one without the camera's profile.
    OnvifResponder responder;
    ASSERT_TRUE(responder.Start());
    OnvifCamera camera(responder.Port());
    // Replaces the token "main" that the constructor set.
    camera.GetCommParams()->SetOnvifProfileToken(L"");
    MessagePtr status = NewMessage(&camera, ZRN_MESSID_PAN_GET);
    MessagePtr answer;
    // A fault of the sender ends in the same status as the receiver's fault above, so only the log
    // tells the two apart.
    EXPECT_EQ(ZRN_STATUS_SOAP_INVALID_METHOD, Exchange(responder.Port(), *status, answer));
    // Nested subcodes are logged from the outside in, and the empty quotes in the reason are the
    // empty token that was sent.
    EXPECT_EQ(1u, log.Count(L"code Sender, subcode {http://www.onvif.org/ver10/error}InvalidArgVal, subcode "
                            L"{http://www.onvif.org/ver10/error}NoProfile, reason \"no profile '' with PTZ\""));
}

}  // namespace

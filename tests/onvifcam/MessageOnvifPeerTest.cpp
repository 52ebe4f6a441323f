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
#include "camera/CameraParametersCorvane.h"
#include "camera/MessageIds.h"
#include "comm/CameraCommParams.h"
#include "http/HttpTestSupport.h"
#include "onvifcam/MessageOnvif.h"
#include "support/LogCapture.h"

using namespace httptest;

namespace {

class OnvifResponder {
public:
    bool Start(const std::vector<std::string>& options = {}) {
        const std::string portFile = m_folder.Path() + "/port";
        std::vector<std::string> args = {"/usr/bin/python3",
                                         std::string(ZRN_SOURCE_DIR) + "/tests/peers/onvif_responder.py", portFile,
                                         m_folder.Path()};
        args.insert(args.end(), options.begin(), options.end());
        if (!m_process.Start(args, 120)) return false;
        if (!WaitForFile(portFile)) return false;
        std::ifstream(portFile) >> m_port;
        return m_port > 0;
    }
    int Port() const { return m_port; }
    std::string Captured(int n) const { return ReadFile(m_folder.Path() + "/request-" + std::to_string(n) + ".bin"); }
    std::string Errors() const { return ReadFile(m_folder.Path() + "/errors.txt"); }

private:
    TempFolder m_folder;
    PeerProcess m_process;
    int m_port = 0;
};

class OnvifCamera : public ZRN_Camera {
public:
    explicit OnvifCamera(int port) : ZRN_Camera(6, ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF) {
        auto* parameters = new ZRN_CameraParametersCorvane;
        parameters->m_panMin = 0;
        parameters->m_panMax = 35999;
        parameters->m_zoomTeleMagnification = 3500;
        parameters->m_maxDigitalZoom.m_readValue = 100;
        SetCameraParameters(parameters);
        GetCommParams()->SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(port) + L"/onvif/ptz");
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

struct Released {
    void operator()(ZRN_Message* m) const {
        if (m) m->Release();
    }
};
using MessagePtr = std::unique_ptr<ZRN_MessageOnvif, Released>;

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
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return ZRN_STATUS_INTERNAL_ERROR;
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return ZRN_STATUS_INTERNAL_ERROR;
    }
    do {
        const ZRN_Status st = request.GenerateRawSendBuffer();
        if (st != ZRN_STATUS_OK || send(fd, request.GetRawBuffer(), request.GetByteCount(), 0) < 0) {
            close(fd);
            return st != ZRN_STATUS_OK ? st : ZRN_STATUS_INTERNAL_ERROR;
        }
    } while (!request.IsComplete());
    out = NewMessage(static_cast<ZRN_Camera*>(request.GetCamera()), request.GetMessageId());
    ZRN_Status st = ZRN_STATUS_OK;
    uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE];
    do {
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            st = ZRN_STATUS_TIME_OUT;
            break;
        }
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
    EXPECT_EQ(26999u, value);
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, status);

    MessagePtr zoom = NewMessage(&camera, ZRN_MESSID_ZOOM_GET);
    ASSERT_EQ(ZRN_STATUS_OK, Exchange(responder.Port(), *zoom, answer));
    ASSERT_EQ(ZRN_STATUS_OK, answer->GetResultUint(0, value));
    ASSERT_EQ(ZRN_STATUS_OK, answer->GetResultStatus(0, status));
    EXPECT_EQ(1800u, value);
    EXPECT_EQ(ZRN_STATUS_OK, status);

    for (uint32_t id : {ZRN_MESSID_PRESET_SAVE, ZRN_MESSID_PRESET_GOTO}) {
        MessagePtr preset = NewMessage(&camera, id, {5});
        EXPECT_EQ(ZRN_STATUS_OK, Exchange(responder.Port(), *preset, answer));
    }
    EXPECT_NE(std::string::npos, responder.Captured(3).find(">Preset_5</"));
    EXPECT_NE(std::string::npos, responder.Captured(4).find(">Preset_5</"));
    EXPECT_EQ(std::string::npos, responder.Captured(3).find("PresetName"));
    EXPECT_EQ("", responder.Errors());
}

TEST(MessageOnvifPeer, RefusalsAndFaults) {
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
        MessagePtr preset = NewMessage(&camera, ZRN_MESSID_PRESET_GOTO, {5});
        MessagePtr answer;
        EXPECT_EQ(c.expected, Exchange(responder.Port(), *preset, answer));
    }
}

}  // namespace

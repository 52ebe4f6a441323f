#pragma once
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "camera/Camera.h"
#include "camera/CameraCallback.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageCallback.h"
#include "comm/MessageFactory.h"
#include "comm/TransportEthernet.h"
#include "core/Clock.h"
#include "core/Condition.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "support/CameraCompletion.h"
#include "support/PeerProcess.h"
#include "support/TempFolder.h"
#include "zov/MessageZov.h"
#include "support/WorkerDrain.h"

namespace zovtest {

using Bytes = std::vector<uint8_t>;

inline Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The frames that tests/zov/make_frame_fixtures.py built from the frame layout.
inline const Bytes& Fixture(const std::string& name) {
    static const std::map<std::string, Bytes> fixtures = [] {
        std::map<std::string, Bytes> map;
        std::ifstream in(std::string(ZRN_SOURCE_DIR) + "/tests/zov/fixtures/frames.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string key, hex;
            fields >> key >> hex;
            map[key] = FromHex(hex);
        }
        return map;
    }();
    static const Bytes none;
    auto it = fixtures.find(name);
    return it == fixtures.end() ? none : it->second;
}

inline Bytes Frame(const ZRN_MessagePhysical& m) { return Bytes(m.GetRawBuffer(), m.GetRawBuffer() + m.GetByteCount()); }

// The context of codec messages that need no camera object: a link address, no scheduler.
class CodecContext : public ZRN_CameraContext {
public:
    CodecContext() {
        ZRN_Address address;
        address.Parse(L"127.0.0.1:53935");
        m_comm.SetAddress(address);
    }
    ZRN_CameraCommParams* GetCommParams() override { return &m_comm; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return 0; }
    bool IsFeatureSupported(int32_t feature) override { return feature == m_feature; }
    int32_t GetModelType() override { return 6; }

    ZRN_CameraCommParams m_comm;
    int32_t m_feature = -1;
};

// A camera object of protocol 0 (the maker's protocol) with the features a test gives it; it
// stands in for the maker's camera line.
class ZovCamera : public ZRN_Camera {
public:
    explicit ZovCamera(int32_t modelType = 6) : ZRN_Camera(modelType, ZRN_MessageZov::ZRN_PROTOCOL_ZOV) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
    void AddFeatures(std::initializer_list<int32_t> features) {
        for (int32_t f : features) {
            m_modelFeatures.push_back(f);
            SetFeature(f, true);
        }
    }
    ZRN_Status UpdateFeatureFlags() override {
        ZRN_Camera::UpdateFeatureFlags();
        for (int32_t f : m_modelFeatures) SetFeature(f, true);
        return ZRN_STATUS_OK;
    }

private:
    std::vector<int32_t> m_modelFeatures;
};

// A request that lets its adopted responses go with it.
struct ReleaseChildrenFirst {
    void operator()(ZRN_MessageZov* m) const {
        m->ReleaseChildren();
        delete m;
    }
};
using RequestPtr = std::unique_ptr<ZRN_MessageZov, ReleaseChildrenFirst>;

// A codec request with its id, unsigned arguments and a fixed sequence number (100, as in the
// fixtures).
inline RequestPtr Request(ZRN_CameraContext* context, uint32_t id, std::vector<uint32_t> args = {}) {
    RequestPtr m(new ZRN_MessageZov);
    m->SetCamera(context);
    m->SetMessageId(id);
    for (uint32_t a : args) m->AddArgUint(a);
    m->SetSequenceNumber(100);
    m->SetSequenceAssigned(true);
    return m;
}

// Waits for the end of one message (phase 1 at 100 percent for a codec message).
class Completion : public ZRN_MessageCallback {
public:
    void OnProgress(uintptr_t, ZRN_Status status, int32_t phase, uint32_t, uint32_t percent) override {
        if (percent != 100 || phase == 0) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_status = status;
        }
        m_done.Release(1);
    }
    bool Wait(uint32_t ms) { return m_done.Wait(ms) == ZRN_STATUS_OK; }
    ZRN_Status Status() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_status;
    }

private:
    std::mutex m_mutex;
    ZRN_Status m_status = ZRN_STATUS_INTERNAL_ERROR;
    ZRN_Semaphore m_done{0, 1000};
};

using zrntest::DrainWorker;

// The options that make the far camera a maker's camera the controller opens (its name, model, MAC
// address and software version), followed by the ones given.
inline std::vector<std::string> GateCameraOptions(const std::vector<std::string>& more = {}) {
    std::vector<std::string> options = {"--item", "16=s:Gate camera", "--item", "1=9", "--item", "114=s:00-11-22-33-44-55",
                                        "--item", "102=s:2.7.0.r 2014/09/24 00:00:00"};
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// The far camera of tests/peers/zov_camera.py on 127.0.0.1, with its journal of requests.
class FarZovCamera {
public:
    bool Start(const std::vector<std::string>& options = {}) {
        m_portFile = m_folder.Path() + "/port";
        m_journal = m_folder.Path() + "/journal";
        std::vector<std::string> args = {"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/peers/zov_camera.py",
                                         m_portFile, m_journal};
        args.insert(args.end(), options.begin(), options.end());
        if (!m_process.Start(args, 300)) return false;
        for (int i = 0; i < 1000; ++i) {
            std::ifstream in(m_portFile);
            if (in >> m_port) {
                in >> m_tcpPort;  // with "--tcp"
                return true;
            }
            if (!m_process.IsRunning()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int Port() const { return m_port; }
    // Ends the camera: the port then answers every datagram with "port unreachable".
    void Stop() { m_process.Stop(); }
    // Starts the ended camera again on its UDP port, with the options given, as the same device
    // coming back on the network; its journal goes on.
    bool Restart(const std::vector<std::string>& options = {}) {
        std::vector<std::string> again = options;
        again.push_back("--port");
        again.push_back(std::to_string(m_port));
        std::remove(m_portFile.c_str());
        return Start(again);
    }
    // The TCP port of the same camera, started with "--tcp" (else 0).
    int TcpPort() const { return m_tcpPort; }
    // One line per request received: "seq kind item,item|frame hex".
    std::vector<std::string> Journal() const {
        std::vector<std::string> lines;
        std::ifstream in(m_journal);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

private:
    TempFolder m_folder;
    PeerProcess m_process;
    std::string m_portFile, m_journal;
    int m_port = 0;
    int m_tcpPort = 0;
};

// A camera object of protocol 0 on a UDP link to a far camera.
class LinkedZovCamera {
public:
    static constexpr uint32_t RESPONSE_TIMEOUT_MS = 1000;

    explicit LinkedZovCamera(int32_t modelType = 6) : m_camera(new ZovCamera(modelType)) {
        ZRN_MessageZov::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
    }
    ~LinkedZovCamera() {
        m_camera->Close();
        DrainWorker();
        m_camera.reset();
        DrainWorker();
        ZRN_Clock::Reset();
    }
    bool Link(const FarZovCamera& far) { return LinkPort(far.Port()); }
    // A link to a far camera on this loopback UDP port.
    bool LinkPort(int port) {
        ZRN_Address address;
        if (address.Parse(L"127.0.0.1:" + std::to_wstring(port)) != ZRN_STATUS_OK) return false;
        auto* transport = new ZRN_TransportEthernet;
        m_camera->GetCommParams()->SetResponseTimeout(RESPONSE_TIMEOUT_MS);
        if (m_camera->SetAddressAndTransport(transport, address) != ZRN_STATUS_OK) return false;
        transport->Start();
        return true;
    }
    // Queues the message on the camera and waits for its end; the status it ended with.
    ZRN_Status Run(ZRN_Message* message, uint32_t waitMs = 60000) {
        Completion completion;
        message->SetCallback(&completion, 0, 0, 0, false);
        m_camera->QueueMessage(message);
        if (!completion.Wait(waitMs)) return ZRN_STATUS_INTERNAL_ERROR;
        zrntest::WaitForCameraCompletion(*m_camera, message);
        return completion.Status();
    }
    bool WaitIdle(uint32_t ms = 60000) {
        for (uint32_t waited = 0; waited < ms; waited += 10) {
            DrainWorker();
            if (!m_camera->IsBusy() && m_camera->GetChildCount() == 0) return true;
            usleep(10000);
        }
        return false;
    }
    ZovCamera& Camera() { return *m_camera; }

private:
    std::unique_ptr<ZovCamera> m_camera;
};

}  // namespace zovtest

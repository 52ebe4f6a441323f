#pragma once
// The far camera of tests/peers/zov_file_camera.py on loopback for the benchmarks of this folder,
// with the camera object and the message parent they drive it through.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include "camera/Camera.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageParent.h"
#include "comm/TransportEthernet.h"
#include "core/Condition.h"
#include "zov/MessageZov.h"

namespace zovbench {

// The script started in a scratch folder with the options given after its three fixed arguments;
// stopped and its folder removed when the object ends. Port() is 0 when it did not start.
class ZovFarCamera {
public:
    explicit ZovFarCamera(const std::vector<std::string>& options) {
        char folder[] = "/tmp/zrn-bench-XXXXXX";
        if (!mkdtemp(folder)) return;
        m_folder = folder;
        const std::string script = std::string(ZRN_SOURCE_DIR) + "/tests/peers/zov_file_camera.py";
        const std::string ports = m_folder + "/ports";
        std::vector<std::string> args = {"python3", script, ports, "/dev/null", m_folder};
        args.insert(args.end(), options.begin(), options.end());
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv("/usr/bin/python3", argv.data());
            _exit(127);
        }
        for (int i = 0; i < 1000 && m_port == 0; ++i) {
            std::ifstream in(ports);
            int tcp = 0;
            if (!(in >> m_port >> tcp)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ZovFarCamera() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    ZovFarCamera(const ZovFarCamera&) = delete;
    ZovFarCamera& operator=(const ZovFarCamera&) = delete;
    int Port() const { return m_port; }

private:
    std::string m_folder;
    pid_t m_pid = -1;
    int m_port = 0;
};

// A camera of the maker's line that takes any model reply.
class BenchCamera : public ZRN_Camera {
public:
    BenchCamera() : ZRN_Camera(6, ZRN_MessageZov::ZRN_PROTOCOL_ZOV) {}
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

// Links the camera to the far camera's port over a UDP transport of its own (owned by the
// camera's link parameters), started, with a response time-out of 2 s.
inline void LinkOverUdp(BenchCamera& camera, int port) {
    ZRN_Address address;
    address.Parse(L"127.0.0.1:" + std::to_wstring(port));
    auto* transport = new ZRN_TransportEthernet;
    camera.GetCommParams()->SetResponseTimeout(2000);
    camera.SetAddressAndTransport(transport, address);
    transport->Start();
}

// Takes one finished message and signals its end.
class Root : public ZRN_MessageParent {
public:
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        m_status = child->GetStatus();
        RemoveChild(child);
        child->Release();
        m_done.Set();
        return ZRN_STATUS_OK;
    }
    ZRN_Status m_status = ZRN_STATUS_INTERNAL_ERROR;
    ZRN_Condition m_done;
};

}  // namespace zovbench

// The Pelco-D device side, driven by a controller script written from the public frame format,
// over UDP on loopback and over a pty pair. The camera object that plays the device is linked to
// a far Pelco-D camera, so every change it is asked for really goes out.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "../support/CommandOutput.h"
#include "../support/LogCapture.h"
#include "../support/PeerProcess.h"
#include "PelcoDCameraHarness.h"
#include "camera/MessageCallbackRebootDevice.h"
#include "comm/DeviceSideFeed.h"
#include "pelcod/MessagePelcoD.h"

using namespace pelcodtest;

namespace {

std::string Script() { return std::string(ZRN_SOURCE_DIR) + "/tests/peers/pelcod_controller.py"; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int FreeUdpPort() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

std::string Hex(std::vector<int> bytes) {
    std::string s;
    char b[4];
    for (int v : bytes) {
        std::snprintf(b, sizeof(b), "%02X", v & 0xFF);
        s += b;
    }
    return s;
}

}  // namespace

class PelcoDDeviceSidePeer : public ::testing::Test {
protected:
    void SetUp() override {
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ASSERT_TRUE(m_camera.LinkUdp(m_far));
        m_camera.MarkOpened();
    }
    void TearDown() override { m_feed.reset(); }

    void OpenUdp(bool allowReset = false) {
        ZRN_DeviceSideFeed::Entry entry;
        entry.protocol = 3;
        entry.port = m_port = FreeUdpPort();
        entry.allowResetCommands = allowReset;
        m_feed = std::make_unique<ZRN_DeviceSideFeed>(&Camera(), entry);
        ASSERT_EQ(ZRN_STATUS_OK, m_feed->Open());
    }
    // Sends the requests and answers one reply line each.
    std::vector<std::string> Ask(std::vector<std::string> requests) {
        std::vector<std::string> args = {"/usr/bin/python3", Script(), "udp", "127.0.0.1", std::to_string(m_port)};
        args.insert(args.end(), requests.begin(), requests.end());
        CommandOutput out;
        out.Run(args, 60);
        EXPECT_EQ(0, out.exitCode) << out.text;
        m_camera.WaitIdle();
        return Lines(out.text);
    }
    ZRN_Camera& Camera() { return m_camera.Camera(); }

    LogCapture m_log;
    FarCamera m_far;
    LinkedCamera m_camera;
    std::unique_ptr<ZRN_DeviceSideFeed> m_feed;
    int m_port = 0;
};

TEST_F(PelcoDDeviceSidePeer, StandardCommandsAddressesAndChecksums) {
    OpenUdp();
    const auto lines = Ask({"01:00:04:20:00", "02:00:04:20:00", "02:00:45:00:00", "bad:01:00:04:20:00"});
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("FF010025", lines[0]);
    EXPECT_EQ("-", lines[1]);
    // The query to address 2 is answered as address 1: 18 bytes of model answer.
    EXPECT_EQ(36u, lines[2].size());
    EXPECT_EQ("FF01", lines[2].substr(0, 4));
    EXPECT_EQ("-", lines[3]);
    EXPECT_GE(m_log.Count(L"Ignoring non-broadcast message meant for device with ID 2"), 1u);
    // Pan left at speed 32 of 64 reached the far camera; tilt stopped.
    bool panned = false;
    for (const auto& r : m_far.Requests()) panned = panned || (r.command2 & 0x04);
    EXPECT_TRUE(panned);
    EXPECT_EQ(ScaleSpeed(-32, 64, 65535), Camera().GetAxisStates()[0].m_speed.load());
}

TEST_F(PelcoDDeviceSidePeer, PanQueryAnswersThePosition) {
    Camera().GetCameraParameters()->GetAxis(0).m_readPosition = 9000;
    OpenUdp();
    const auto lines = Ask({"01:00:51:00:00"});
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(Hex({0xFF, 1, 0, 0x59, 0x23, 0x28, (1 + 0x59 + 0x23 + 0x28) % 256}), lines[0]);
}

TEST_F(PelcoDDeviceSidePeer, ResetCommandsNeedTheSetting) {
    OpenUdp(false);
    auto lines = Ask({"01:00:0F:00:00", "01:00:29:00:00"});
    EXPECT_EQ((std::vector<std::string>{"-", "-"}), lines);
    EXPECT_GE(m_log.Count(L"allow reset commands"), 1u);
    EXPECT_FALSE(Camera().IsAcceptMotorBoardReset());

    OpenUdp(true);
    lines = Ask({"01:00:0F:00:00"});
    EXPECT_EQ((std::vector<std::string>{"FF010010"}), lines);
    // The reboot was posted once the answer was written: the camera scheduled its reset.
    DrainWorker();
    EXPECT_TRUE(Camera().IsAcceptMotorBoardReset());
}

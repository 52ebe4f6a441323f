#include <gtest/gtest.h>
#include "SerialInstallHarness.h"
#include "core/BufferRam.h"
#include "pelcod/PelcoDFarCamera.h"
#include "support/LogCapture.h"

using namespace serialtest;

namespace {

constexpr uint32_t kInstall = 0x8002;

ZRN_Status StartInstall(SerialRig& rig, const std::string& firmware) {
    return rig.Start(kInstall, [&](ZRN_Message& m) {
        auto* buffer = new ZRN_BufferRam;
        uint32_t length = static_cast<uint32_t>(firmware.size());
        buffer->Write(firmware.data(), length);
        m.AddArgObject(buffer);
    });
}

// The blocks the boot loader took ("N" per block) and the data of each.
struct Blocks {
    std::vector<std::string> numbers, data;
};
Blocks BlocksOf(const std::vector<std::string>& lines) {
    Blocks b;
    for (const auto& l : lines) {
        std::istringstream in(l);
        std::string kind, number, data, check;
        in >> kind >> number >> data >> check;
        if (kind != "block") continue;
        b.numbers.push_back(number);
        b.data.push_back(data);
        EXPECT_EQ("good", check) << l;  // packet number check and python's crc_hqx
    }
    return b;
}

// Runs the transfer at the camera's own pace once the boot loader has greeted the install: each
// block's reply has the whole response time-out in real time, as on a camera's line, however busy
// the machine (sped up, a reply that a loaded machine passes on late makes the block go again,
// and the boot loader's journal holds it twice). The clock runs at the scale again after the end
// of transmission. Before the first block the install flushes the line for a whole response
// time-out, in which the clock is slowed.
bool TransferAtTheCamerasPace(ScriptPeer& loader, uint32_t scale) {
    if (!loader.WaitLine("hello", 120000)) return false;
    ZRN_Clock::SetScale(1);
    if (!loader.WaitLine("eot", 120000)) return false;
    ZRN_Clock::SetScale(scale);
    return true;
}

size_t CountLines(const std::vector<std::string>& lines, const std::string& text) {
    size_t n = 0;
    for (const auto& l : lines)
        if (l == text) ++n;
    return n;
}

}  // namespace

// lrzsz's rx -c is the receiver: the file it writes is the firmware padded to whole blocks.
// The camera is then found again as a Pelco-D camera on the same line.
TEST(BrennSerialInstallPeer, TransfersToTheXmodemReceiverAndFindsTheCameraAgain) {
    LogCapture log;
    SerialRig rig(10);
    ASSERT_TRUE(rig.Link());
    TempFolder folder;
    const std::string received = folder.Path() + "/received.bin";
    PeerProcess rx;
    // rx takes a plain file name (no path) in its working folder.
    ASSERT_TRUE(rx.Start({"sh", "-c", "cd '" + folder.Path() + "' && exec rx -c received.bin < '" + rig.Far() + "' > '" +
                                          rig.Far() + "'"},
                         120));
    const std::string firmware = Counting(300, 7);
    ASSERT_EQ(ZRN_STATUS_OK, StartInstall(rig, firmware));
    for (int i = 0; i < 6000 && rx.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(rx.IsRunning());
    pelcodtest::FarCamera far;
    ASSERT_TRUE(far.StartSerial(rig.Far()));
    EXPECT_EQ(ZRN_STATUS_OK, rig.Wait());
    EXPECT_EQ(firmware + std::string(84, '\x1A'), TempFolder::ReadAll(ZRN_Utf8ToWide(received)));
    EXPECT_EQ(7, rig.Result());
    EXPECT_EQ(3, rig.Camera().GetProtocol());  // found as Pelco-D; the install protocol is not kept
    EXPECT_EQ(1u, log.Count(L"SerInst - Device found using Pelco-D"));
}

// A scripted boot loader (tests/peers/brenn_boot_loader.py) answers the blocks.
TEST(BrennSerialInstallPeer, BlockRepliesDecideTheTransferAndTheEnd) {
    const struct {
        const char* mode;
        std::vector<std::string> numbers;
        ZRN_Status status;
        int32_t protocol;  // the link protocol afterwards
    } cases[] = {
        {"nak-once", {"1", "2", "2", "3"}, ZRN_STATUS_OK, 3},
        {"can-once", {"1", "2", "3"}, ZRN_STATUS_OK, 3},
        {"can-can", {"1", "2"}, ZRN_STATUS_OPERATION_FAILED, 10},
        {"nak-always", std::vector<std::string>(128, "1"), ZRN_STATUS_OPERATION_FAILED, 10},
    };
    for (const auto& c : cases) {
        LogCapture log;
        SerialRig rig(10);
        ASSERT_TRUE(rig.Link());
        const bool succeeds = c.status == ZRN_STATUS_OK;
        ScriptPeer loader;
        std::vector<std::string> args = {rig.Far(), "JOURNAL", c.mode};
        if (!succeeds) args.push_back("--stay");
        ASSERT_TRUE(loader.Start("brenn_boot_loader.py", args));
        ASSERT_TRUE(loader.WaitLine("ready", 20000));
        const std::string firmware = Counting(300);
        // The camera is on the install protocol already: the transfer starts at the camera's own
        // pace (see TransferAtTheCamerasPace); the search for the camera after it waits out its
        // time-outs ten times faster.
        ASSERT_EQ(ZRN_STATUS_OK, StartInstall(rig, firmware));
        ASSERT_TRUE(loader.WaitLine("eot", 120000)) << c.mode;
        ZRN_Clock::SetScale(10);
        pelcodtest::FarCamera far;
        if (succeeds) {
            ASSERT_TRUE(loader.WaitExit(60000)) << c.mode;
            ASSERT_TRUE(far.StartSerial(rig.Far()));
        }
        EXPECT_EQ(c.status, rig.Wait()) << c.mode;
        const auto lines = loader.Lines();
        const Blocks blocks = BlocksOf(lines);
        EXPECT_EQ(c.numbers, blocks.numbers) << c.mode;
        // A resent block carries the same data; the last holds 44 bytes and 84 bytes 0x1A.
        for (size_t i = 0; i < blocks.numbers.size(); ++i) {
            const size_t n = std::stoul(blocks.numbers[i]) - 1;
            std::string expected = firmware.substr(n * 128, 128);
            expected.resize(128, '\x1A');
            EXPECT_EQ(Hex(expected), blocks.data[i]) << c.mode << " " << i;
        }
        EXPECT_EQ(1u, CountLines(lines, "eot")) << c.mode;
        if (!succeeds) {
            EXPECT_LE(1u, CountLines(lines, "search")) << c.mode;  // found as the boot loader
        }
        EXPECT_EQ(c.protocol, rig.Camera().GetProtocol()) << c.mode;
        if (succeeds) {
            EXPECT_EQ(7, rig.Result()) << c.mode;
        }
    }
}

// A Cohu camera gets "rs" first; the unanswered reset counts as its restart. Nobody answers
// afterwards: the search runs out with 203 and the camera is back on Cohu.
TEST(BrennSerialInstallPeer, CohuResetTimesOutAndAFruitlessSearchEndsWithTimeOut) {
    LogCapture log;
    ZRN_Clock::SetScale(20);
    SerialRig rig(6);
    ASSERT_TRUE(rig.Link());
    ScriptPeer loader;
    ASSERT_TRUE(loader.Start("brenn_boot_loader.py", {rig.Far(), "JOURNAL", "ack", "--stay"}));
    ASSERT_TRUE(loader.WaitLine("ready", 20000));
    ASSERT_EQ(ZRN_STATUS_OK, StartInstall(rig, Counting(128)));
    ASSERT_TRUE(TransferAtTheCamerasPace(loader, 20));
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, rig.Wait());
    const auto lines = loader.Lines();
    std::string before;
    for (const auto& l : lines)
        if (l.rfind("pre ", 0) == 0) before += l.substr(4);
    EXPECT_NE(std::string::npos, before.find("f801727380")) << before;  // F8, address 1, "rs", checksum
    EXPECT_EQ((std::vector<std::string>{"1"}), BlocksOf(lines).numbers);
    EXPECT_EQ(6, rig.Camera().GetProtocol());
    EXPECT_EQ(1u, log.Count(L"SerInst - Cancelling device search due to excessive retries: 10"));
    EXPECT_EQ(11u, log.Count(L"SerInst - Attempting to find the device using Pelco-D"));
}

// A Pelco-D camera (the far camera of tests/pelcod) is reset, hands the line to its boot
// loader and comes back as a Pelco-D camera.
TEST(BrennSerialInstallPeer, PelcoDCameraIsResetAndFoundAgain) {
    LogCapture log;
    ZRN_Clock::SetScale(10);
    SerialRig rig(3);
    ASSERT_TRUE(rig.Link());
    pelcodtest::FarCamera before;
    ASSERT_TRUE(before.StartSerial(rig.Far()));
    ASSERT_EQ(ZRN_STATUS_OK, StartInstall(rig, Counting(200)));
    ASSERT_TRUE(before.WaitFrames(1));
    before.Stop();
    EXPECT_EQ(1, before.Resets());
    ASSERT_EQ(1u, before.Extended().size());
    EXPECT_EQ(0x000F, before.Extended()[0].first);
    ScriptPeer loader;
    ASSERT_TRUE(loader.Start("brenn_boot_loader.py", {rig.Far(), "JOURNAL", "ack"}));
    ASSERT_TRUE(TransferAtTheCamerasPace(loader, 10));
    ASSERT_TRUE(loader.WaitExit(60000));
    pelcodtest::FarCamera after;
    ASSERT_TRUE(after.StartSerial(rig.Far()));
    EXPECT_EQ(ZRN_STATUS_OK, rig.Wait());
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), BlocksOf(loader.Lines()).numbers);
    EXPECT_EQ(3, rig.Camera().GetProtocol());
}

TEST(BrennSerialInstallPeer, OnlyVariantModelsAndFirmwareAreTaken) {
    LogCapture log;
    const struct {
        int32_t model;
        std::string firmware;
        ZRN_Status status;
    } cases[] = {
        {6, "abc", ZRN_STATUS_CAMERA_MODEL_INCORRECT},
        {13, "", ZRN_STATUS_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SerialRig rig(3, c.model);
        ASSERT_TRUE(rig.Link());
        ASSERT_EQ(ZRN_STATUS_OK, StartInstall(rig, c.firmware));
        EXPECT_EQ(c.status, rig.Wait());
        EXPECT_EQ(3, rig.Camera().GetProtocol());
        EXPECT_EQ("", Drain(rig.Far(), 200));
    }
}

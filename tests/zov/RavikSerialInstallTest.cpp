#include <gtest/gtest.h>
#include <algorithm>
#include "SerialInstallHarness.h"
#include "comm/CameraCommParams.h"
#include "comm/Transport.h"
#include "support/LogCapture.h"
#include "zov/MessageSequenceZovRavikSerialInstall.h"

using namespace serialtest;

namespace {

constexpr uint32_t kInstall = 0x8001;

// The events of the console's journal without their times.
std::vector<std::string> Events(const std::vector<std::string>& lines) {
    std::vector<std::string> events;
    for (const auto& l : lines) {
        std::istringstream in(l);
        std::string time, kind, number;
        in >> time >> kind >> number;
        if (kind == "ready" || kind == "image") continue;
        events.push_back(kind == "block" ? kind + " " + number : kind);
    }
    return events;
}

// The block numbers of the journal, and the data the console kept ("-" without an end of
// transmission).
std::vector<int> BlockNumbers(const std::vector<std::string>& lines) {
    std::vector<int> numbers;
    for (const auto& l : lines) {
        std::istringstream in(l);
        std::string time, kind;
        int number = 0;
        in >> time >> kind >> number;
        if (kind == "block") numbers.push_back(number);
    }
    return numbers;
}

std::string KeptImage(const std::vector<std::string>& lines) {
    for (const auto& l : lines) {
        std::istringstream in(l);
        std::string time, kind, hex;
        in >> time >> kind >> hex;
        if (kind == "image") return hex;
    }
    return "-";
}

double TimeOf(const std::vector<std::string>& lines, const std::string& kind) {
    for (const auto& l : lines) {
        std::istringstream in(l);
        double time = 0;
        std::string k;
        in >> time >> k;
        if (k == kind) return time;
    }
    return -1;
}

// Waits (real time, up to a minute) until the condition holds.
template <typename Condition>
bool WaitForRavik(Condition condition) {
    for (int i = 0; i < 60000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// A line that never goes quiet, through the install's hundred flushes. The console prints noise
// every 5 ms, but a loaded machine can hold it (or the pty pair's relay) back for longer than a
// flush's time-out, and the install then rightly takes the line for quiet. So the clock stands
// still once the first flush has begun, and each flush's time-out passes through the seam only
// after that flush has read noise. False when a flush or its noise did not come.
bool EndEachFlushOnItsOwnNoise(SerialRig& rig, LogCapture& log) {
    const auto flushes = [&log] { return log.Count(L"ZOV Ravik Serial Install step 10"); };
    if (!WaitForRavik([&] { return flushes() > 0 || rig.Done(); })) return false;
    ZRN_Clock::Freeze();
    ZRN_CameraCommParams& comm = *rig.Camera().GetCommParams();
    ZRN_Transport& link = *comm.GetTransport();
    const uint32_t timeout = comm.GetResponseTimeout() + comm.GetExtraTime();
    bool ok = true;
    while (ok && !rig.Done()) {
        const size_t flush = flushes();
        const uint32_t bytes = link.GetBytesReceived();
        // Only a flush reads the line here, and it logs its step before it reads: bytes read
        // while the count still names this flush are its own.
        ok = WaitForRavik([&] { return link.GetBytesReceived() != bytes || flushes() != flush || rig.Done(); });
        if (!ok || flushes() != flush || rig.Done()) continue;
        ZRN_Clock::AdvanceTick(timeout + 1);
        ok = WaitForRavik([&] { return flushes() != flush || rig.Done(); });
    }
    ZRN_Clock::SetScale(1);
    return ok;
}

}  // namespace

// The remote unit's console on the far pty (tests/peers/ravik_console.py).
TEST(RavikSerialInstallPeer, WalksTheMenuDrainsTheLineAndSendsTheBlocks) {
    const struct {
        std::vector<std::string> options;
        ZRN_Status status;
        std::vector<std::string> events;
        size_t minimumFlushes;
    } cases[] = {
        {{}, ZRN_STATUS_OK, {"menu", "download-menu", "prompt", "start", "block 1", "block 2", "eot"}, 1},
        {{"--noise", "0.6"}, ZRN_STATUS_OK, {"menu", "download-menu", "prompt", "start", "block 1", "block 2", "eot"}, 2},
        {{"--cancel-block", "1"}, ZRN_STATUS_OPERATION_FAILED, {"menu", "download-menu", "prompt", "start", "block 1", "eot"}, 1},
        {{"--noise", "-1"}, ZRN_STATUS_OPERATION_FAILED, {"menu", "download-menu", "prompt", "start"},
         ZRN_MessageSequenceZovRavikSerialInstall::MAX_FLUSHES},
    };
    using Install = ZRN_MessageSequenceZovRavikSerialInstall;
    for (const auto& c : cases) {
        LogCapture log;
        log.Log().SetCategoryMask(0x3FFFF);
        // The menu dialogue and the blocks run at the camera's own pace: each of the console's
        // answers has the whole response time-out (one try for each menu step) however busy the
        // machine. Sped up five times that was 200 ms, which a loaded machine took for passing
        // the menu on: the install ended with a time-out after the first step.
        SerialRig rig(9);
        ASSERT_TRUE(rig.Link());
        ScriptPeer console;
        std::vector<std::string> args = {rig.Far(), "JOURNAL"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_TRUE(console.Start("ravik_console.py", args));
        ASSERT_TRUE(console.WaitLine("ready", 20000));
        const std::string firmware = Counting(129);
        const std::wstring path = ZRN_Utf8ToWide(console.Folder() + "/ravik.bin");
        TempFolder::WriteAll(path, firmware);
        ZRN_SettingsQuorrel::GetInstance().m_ravikFirmwareImage.Set(path);
        const std::string label = c.options.empty() ? "plain" : c.options[0] + " " + c.options[1];

        ASSERT_EQ(ZRN_STATUS_OK, rig.Start(kInstall));
        if (c.minimumFlushes == Install::MAX_FLUSHES) {
            EXPECT_TRUE(EndEachFlushOnItsOwnNoise(rig, log)) << label;
        }
        EXPECT_EQ(c.status, rig.Wait()) << label;
        const auto lines = console.Lines();
        EXPECT_EQ(c.events, Events(lines)) << label;
        // The pause before "=" (the journal's times are rounded to the millisecond).
        EXPECT_GE(TimeOf(lines, "start") - TimeOf(lines, "prompt"), Install::DOWNLOAD_PAUSE_MS / 1000.0 - 0.002)
            << label;
        EXPECT_LE(c.minimumFlushes, log.Count(L"ZOV Ravik Serial Install step 10")) << label;
        if (c.status == ZRN_STATUS_OK) {
            // Block 2 is the last byte and 127 bytes 0x1A; one percent line, after block 1.
            std::string last = firmware.substr(128);
            last.resize(128, '\x1A');
            ASSERT_LE(7u, lines.size()) << label;
            EXPECT_NE(std::string::npos, lines[6].find(Hex(last))) << label;
            EXPECT_EQ(1u, log.Count(L"Downloading software ")) << label;
            EXPECT_EQ(1u, log.Count(L"Downloading software 100 percent (128/129 bytes)")) << label;
            EXPECT_EQ(1u, log.Count(L"ZOV Ravik Serial Install step 16. --- Success")) << label;
        }
        console.Stop();
    }
}

// The unit answers block 1 late (past the sender's one-second window), in order, and every other
// block at once. The late reply answers the first copy of block 1, never the copy sent again after
// the time-out nor a later block: block 2's refusal (NAK) has block 2 sent again and the unit keeps
// the whole firmware; its cancel (CAN CAN) stops the transfer at block 2.
TEST(RavikSerialInstallPeer, ALateBlockReplyIsNeverTakenForALaterBlock) {
    const struct {
        const char* option;
        ZRN_Status status;
    } cases[] = {
        {"--nak-block", ZRN_STATUS_OK},
        {"--cancel-block", ZRN_STATUS_OPERATION_FAILED},
    };
    for (const auto& c : cases) {
        LogCapture log;
        SerialRig rig(9);
        ASSERT_TRUE(rig.Link());
        ScriptPeer console;
        ASSERT_TRUE(console.Start("ravik_console.py", {rig.Far(), "JOURNAL", c.option, "2", "--late-block", "1"}));
        ASSERT_TRUE(console.WaitLine("ready", 20000));
        const std::string firmware = Counting(300, 5);
        const std::wstring path = ZRN_Utf8ToWide(console.Folder() + "/ravik.bin");
        TempFolder::WriteAll(path, firmware);
        ZRN_SettingsQuorrel::GetInstance().m_ravikFirmwareImage.Set(path);

        ASSERT_EQ(ZRN_STATUS_OK, rig.Start(kInstall));
        EXPECT_EQ(c.status, rig.Wait()) << c.option;
        const auto lines = console.Lines();
        const std::vector<int> blocks = BlockNumbers(lines);
        const std::string shown = c.option + std::string(" ") + ::testing::PrintToString(blocks);
        const auto has = [&lines](const std::string& part) {
            return std::any_of(lines.begin(), lines.end(),
                               [&part](const std::string& l) { return l.find(part) != std::string::npos; });
        };
        EXPECT_TRUE(has(" late 1")) << shown;
        EXPECT_FALSE(has(" sequence ")) << shown;
        // Each block is the one before it again or the next; block 1 went again after its time-out.
        for (size_t i = 1; i < blocks.size(); ++i)
            EXPECT_TRUE(blocks[i] == blocks[i - 1] || blocks[i] == blocks[i - 1] + 1) << shown;
        EXPECT_LE(2, std::count(blocks.begin(), blocks.end(), 1)) << shown;
        const auto firstTwo = std::find(blocks.begin(), blocks.end(), 2);
        ASSERT_NE(blocks.end(), firstTwo) << shown;
        if (c.status == ZRN_STATUS_OK) {
            // The refused copy of block 2 is followed by block 2 again.
            ASSERT_NE(blocks.end(), firstTwo + 1) << shown;
            EXPECT_EQ(2, *(firstTwo + 1)) << shown;
            std::string padded = firmware;
            padded.resize(384, '\x1A');
            EXPECT_EQ(Hex(padded), KeptImage(lines)) << shown;
        } else {
            EXPECT_EQ(2, blocks.back()) << shown;
            EXPECT_EQ(Hex(firmware.substr(0, 128)), KeptImage(lines)) << shown;
        }
        console.Stop();
    }
}

TEST(RavikSerialInstallPeer, FirmwareFileAndSilentConsoleEndEarly) {
    LogCapture log;
    const struct {
        const char* setting;  // "FILE": a file that exists; "MISSING": one that does not
        bool console;
        ZRN_Status status;
        const wchar_t* line;
    } cases[] = {
        {"", false, ZRN_STATUS_FILE_OPEN_FAILED, L"The setting RavikFirmwareImage names no firmware file"},
        {"MISSING", false, ZRN_STATUS_FILE_OPEN_FAILED, L"BufferDiskFile - Failed to open file"},
        {"FILE", true, ZRN_STATUS_TIME_OUT, L"ZOV Ravik Serial Install step 3"},  // no menu: one try
    };
    for (const auto& c : cases) {
        log.Clear();
        ZRN_Clock::SetScale(5);
        SerialRig rig(9);
        ASSERT_TRUE(rig.Link());
        ScriptPeer console;
        if (c.console) {
            ASSERT_TRUE(console.Start("ravik_console.py", {rig.Far(), "JOURNAL", "--mute-menu"}));
            ASSERT_TRUE(console.WaitLine("ready", 20000));
        }
        TempFolder folder;
        const std::string setting = c.setting;
        if (setting == "FILE") TempFolder::WriteAll(folder.File("ravik.bin"), "firmware");
        if (!setting.empty()) ZRN_SettingsQuorrel::GetInstance().m_ravikFirmwareImage.Set(folder.File("ravik.bin"));
        ASSERT_EQ(ZRN_STATUS_OK, rig.Start(kInstall));
        EXPECT_EQ(c.status, rig.Wait()) << c.setting;
        EXPECT_EQ(1u, log.Count(c.line)) << c.setting;
        if (!c.console) {
            EXPECT_EQ("", Drain(rig.Far(), 200));
        }
    }
}

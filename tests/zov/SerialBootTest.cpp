#include <gtest/gtest.h>
#include "SerialInstallHarness.h"
#include "support/LogCapture.h"
#include "zov/MessageSequenceTiSerialBoot.h"

using namespace serialtest;

namespace {

constexpr uint32_t kSerialBoot = 0x7001;

}  // namespace

// The processor's ROM on the far pty (tests/peers/ti_rom_boot.py) takes the handshake, the
// CRC table and the image; what it decoded is checked against the file and python's CRC-32.
TEST(SerialBootPeer, LoadsTheImageIntoTheRomInTheExchangeOrder) {
    for (const bool resync : {false, true}) {
        LogCapture log;
        log.Log().SetCategoryMask(0x3FFFF);
        SerialRig rig(8);
        ASSERT_TRUE(rig.Link());
        ScriptPeer rom;
        std::vector<std::string> args = {rig.Far(), "JOURNAL"};
        if (resync) args.push_back("--resync");
        ASSERT_TRUE(rom.Start("ti_rom_boot.py", args));
        const std::string image = Counting(130, 1);  // starts 01 02 03 04
        const std::wstring path = ZRN_Utf8ToWide(rom.Folder() + "/ubl.bin");
        TempFolder::WriteAll(path, image);
        ZRN_SettingsQuorrel::GetInstance().m_serialBootImage.Set(path);

        ASSERT_EQ(ZRN_STATUS_OK, rig.Start(kSerialBoot));
        EXPECT_EQ(ZRN_STATUS_OK, rig.Wait()) << resync;
        ASSERT_TRUE(rom.WaitExit(20000));
        auto f = rom.Fields();
        EXPECT_EQ(f["expected_crc"], f["crc"]);
        EXPECT_EQ("0082", f["length"]);
        EXPECT_EQ("0100", f["start"]);
        EXPECT_EQ("0000", f["begin_command"]);
        EXPECT_EQ("256", f["table_count"]);
        EXPECT_EQ("77073096", f["table_1"]);
        EXPECT_EQ(f["expected_table"], f["table"]);
        EXPECT_EQ("0000", f["done_command"]);
        EXPECT_EQ(Hex(image), f["data"]);
        // Three data texts: 64, 64 and 2 bytes.
        EXPECT_EQ(1u, log.Count(L"<Load UBL 0 percent done>"));
        EXPECT_EQ(1u, log.Count(L"<Load UBL 49 percent done>"));
        EXPECT_EQ(1u, log.Count(L"<Load UBL 98 percent done>"));
        EXPECT_EQ(1u, log.Count(L"04030201"));
        EXPECT_EQ(1u, log.Count(L"TISB Serial Boot step 28. --- Success"));
    }
}

// The ROM takes every byte it is sent as the next of what it waits for. It answers "  BEGIN" (or
// the "   DONE" after the CRC table) past the sender's one-second window: the exchange waits on for
// it without sending its "0000" again, which the ROM would read as the start of the CRC table (or
// of the image), and the ROM holds the image and the table as they are.
TEST(SerialBootPeer, ALateReplyHasNothingSentTwice) {
    for (const char* late : {"begin", "done"}) {
        LogCapture log;
        SerialRig rig(8);
        ASSERT_TRUE(rig.Link());
        ScriptPeer rom;
        ASSERT_TRUE(rom.Start("ti_rom_boot.py", {rig.Far(), "JOURNAL", "--late", late}));
        const std::string image = Counting(200, 9);
        const std::wstring path = ZRN_Utf8ToWide(rom.Folder() + "/ubl.bin");
        TempFolder::WriteAll(path, image);
        ZRN_SettingsQuorrel::GetInstance().m_serialBootImage.Set(path);

        ASSERT_EQ(ZRN_STATUS_OK, rig.Start(kSerialBoot));
        EXPECT_EQ(ZRN_STATUS_OK, rig.Wait()) << late;
        ASSERT_TRUE(rom.WaitExit(20000)) << late;
        auto f = rom.Fields();
        EXPECT_EQ(f["expected_crc"], f["crc"]) << late;
        EXPECT_EQ("0000", f["begin_command"]) << late;
        EXPECT_EQ(f["expected_table"], f["table"]) << late;
        EXPECT_EQ("0000", f["done_command"]) << late;
        EXPECT_EQ(Hex(image), f["data"]) << late;
    }
}

TEST(SerialBootPeer, RefusesImagesItCannotLoadBeforeSendingAnything) {
    LogCapture log;
    const struct {
        size_t size;
        bool setting;
        ZRN_Status status;
        const wchar_t* line;
    } cases[] = {
        {0, true, ZRN_STATUS_INVALID_PARAMETER, L"has 0 bytes; 1 to 65535 can be loaded"},
        {0x10000, true, ZRN_STATUS_INVALID_PARAMETER, L"has 65536 bytes; 1 to 65535 can be loaded"},
        {16, false, ZRN_STATUS_FILE_OPEN_FAILED, L"The setting SerialBootImage names no boot loader image"},
    };
    for (const auto& c : cases) {
        log.Clear();
        SerialRig rig(8);
        ASSERT_TRUE(rig.Link());
        TempFolder folder;
        const std::wstring path = folder.File("ubl.bin");
        TempFolder::WriteAll(path, std::string(c.size, 'x'));
        if (c.setting) ZRN_SettingsQuorrel::GetInstance().m_serialBootImage.Set(path);
        ASSERT_EQ(ZRN_STATUS_OK, rig.Start(kSerialBoot));
        EXPECT_EQ(c.status, rig.Wait());
        EXPECT_EQ(1u, log.Count(c.line));
        EXPECT_EQ("", Drain(rig.Far(), 200));
    }
}

/*
 * Checks the 4096-byte buffer of a physical message, then how a message ends when its link is
 * incomplete and where its timeouts come from. Writers append at the byte count, while readers
 * move an index of their own up to that count. The buffer tests go to the edges of both and check
 * the status together with what is left in the buffer or the output. The run tests hand a message
 * to a test camera and wait for its end with WaitDone before they look at the results.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include "MessageTestSupport.h"
#include "comm/MessageCallback.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "support/LogCapture.h"

using namespace commtest;

namespace {

// Copies only the bytes up to the byte count, not the whole buffer.
std::vector<uint8_t> Bytes(const ZRN_MessagePhysical& m) {
    return std::vector<uint8_t>(m.GetRawBuffer(), m.GetRawBuffer() + m.GetByteCount());
}

TEST(MessagePhysicalBuffer, VariableLengthNumbersBothWays) {
    // Values up to 247 take one byte. Above that, a lead byte of 249 to 252 announces one to four
    // bytes, high byte first, and 0xFFFFFFFF is the single byte 255. So 65536, which is 0x010000,
    // becomes 251, 1, 0, 0.
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, {0}},
        {247, {247}},
        {248, {249, 248}},
        {255, {249, 255}},
        {256, {250, 1, 0}},
        {65535, {250, 255, 255}},
        {65536, {251, 1, 0, 0}},
        {0xFFFFFF, {251, 255, 255, 255}},
        {0x01000000, {252, 1, 0, 0, 0}},
        {0xFFFFFFFE, {252, 255, 255, 255, 254}},
        {0xFFFFFFFF, {255}},
    };
    for (const auto& c : cases) {
        TestCodec m;
        ASSERT_EQ(ZRN_STATUS_OK, m.WriteVarUint(c.value));
        EXPECT_EQ(c.bytes, Bytes(m)) << c.value;
        // No value in the table is 1, so a read that leaves back untouched can't pass, not even
        // for 0.
        uint32_t back = 1;
        EXPECT_EQ(ZRN_STATUS_OK, m.ReadVarUint(back));
        EXPECT_EQ(c.value, back);
        EXPECT_EQ(0u, m.BytesLeftToRead());
    }
    LogCapture log;
    // Lead bytes 248, 253 and 254 stand for no length and are bad in themselves. 250 and 252 are
    // valid but run out of bytes: 252 needs four and gets three. The pair 249, 5 is accepted,
    // although the writer puts 5 into a single byte.
    const std::pair<std::vector<uint8_t>, ZRN_Status> reads[] = {
        {{253}, ZRN_STATUS_COM_MESSAGE_BAD},
        {{248, 1}, ZRN_STATUS_COM_MESSAGE_BAD},
        {{254}, ZRN_STATUS_COM_MESSAGE_BAD},
        {{250}, ZRN_STATUS_OPERATION_FAILED},  // second byte missing
        {{252, 1, 2, 3}, ZRN_STATUS_OPERATION_FAILED},
        {{249, 5}, ZRN_STATUS_OK},
    };
    for (const auto& r : reads) {
        TestCodec m;
        m.SetRawBuffer(r.first.data(), static_cast<uint32_t>(r.first.size()));
        uint32_t value = 0;
        EXPECT_EQ(r.second, m.ReadVarUint(value));
        if (r.second == ZRN_STATUS_OK) {
            EXPECT_EQ(5u, value);
        }
    }
}

TEST(MessagePhysicalBuffer, WritersStopAtTheBufferEnd) {
    LogCapture log;
    TestCodec m;
    // These 4094 bytes leave room for two, so of 0x01020304 only 0x01 and 0x02 are stored before
    // the write fails.
    std::vector<uint8_t> block(4094, 0xAA);
    ASSERT_EQ(ZRN_STATUS_OK, m.WriteBytes(block.data(), 4094));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.WriteUint32(0x01020304));
    EXPECT_EQ(4096u, m.GetByteCount());  // the bytes that fitted stay written
    EXPECT_EQ(0x01, m.GetRawBuffer()[4094]);
    EXPECT_EQ(0x02, m.GetRawBuffer()[4095]);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.WriteUint8(1));
    EXPECT_EQ(4096u, m.GetByteCount());
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.WriteBytes("x", 1));
    uint32_t position = 0;
    // A full buffer refuses an insertion at the front as well, since every byte would have to move
    // up by one.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m.InsertUint8(position, 1));

    TestCodec t;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, t.WriteBytes(nullptr, 1));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, t.WriteString(nullptr));
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, t.WriteWString(nullptr));
    EXPECT_EQ(ZRN_STATUS_OK, t.WriteWString(L""));
    // Each wide character becomes one byte, as 0xE9 does below. U+263A doesn't fit, so the call
    // fails there and keeps the A and B written before it.
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, t.WriteWString(L"AB\u263A"));
    EXPECT_EQ((std::vector<uint8_t>{0x41, 0x42}), Bytes(t));
    t.ClearRawBuffer();
    t.WriteUint16(0xBEEF);
    t.WriteString("hi");
    t.WriteWString(L"\u00e9");
    // Position 1 lies between the two bytes of 0xBEEF. The insertion moves 0xEF and all that
    // follows up by one, and leaves the position just behind the new byte.
    position = 1;
    ASSERT_EQ(ZRN_STATUS_OK, t.InsertUint8(position, 0x11));
    EXPECT_EQ(2u, position);
    EXPECT_EQ((std::vector<uint8_t>{0xBE, 0x11, 0xEF, 'h', 'i', 0xE9}), Bytes(t));
    // The buffer holds six bytes, so position 7 would leave a gap.
    position = 7;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, t.InsertUint8(position, 0));

    ZRN_BufferRam stream;
    uint32_t n = 3;
    stream.Write("xyz", n);
    n = 3;
    ASSERT_EQ(ZRN_STATUS_OK, t.WriteFromBuffer(&stream, n));
    EXPECT_EQ(3u, n);
    // Six bytes were there and three come from the stream, which puts the z at index 8.
    EXPECT_EQ(9u, t.GetByteCount());
    EXPECT_EQ('z', t.GetRawBuffer()[8]);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, t.WriteFromBuffer(nullptr, n));

    std::vector<uint8_t> big(4097, 1);
    // One byte over the limit is refused as a whole, and the nine bytes held before are given up
    // too, so the count is 0.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, t.SetRawBuffer(big.data(), 4097));
    EXPECT_EQ(0u, t.GetByteCount());
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, t.SetRawByteCount(4097));
}

// However the bytes came and the count shrank since, clearing leaves no byte of them behind.
TEST(MessagePhysicalBuffer, ClearingZeroesEveryByteHeld) {
    LogCapture log;
    const std::vector<uint8_t> block(3000, 0xAB);
    struct Case {
        const char* name;
        void (*fill)(TestCodec& m, const std::vector<uint8_t>& block);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case;
    // the block therefore comes in as a parameter.
    const Case cases[] = {
        {"written", [](TestCodec& m, const std::vector<uint8_t>& b) { m.WriteBytes(b.data(), 3000); }},
        {"wide text to the end",
         [](TestCodec& m, const std::vector<uint8_t>&) { m.WriteWString(std::wstring(5000, L'x')); }},
        {"set, then a shorter set",
         [](TestCodec& m, const std::vector<uint8_t>& b) {
             m.SetRawBuffer(b.data(), 3000);
             // The count is now 10 although 3000 bytes were set before. A clear that went by the
             // count alone could miss the other 2990.
             m.SetRawBuffer(b.data(), 10);
         }},
        {"count cut",
         [](TestCodec& m, const std::vector<uint8_t>& b) {
             m.SetRawBuffer(b.data(), 3000);
             m.SetRawByteCount(1);
         }},
        {"reset",
         [](TestCodec& m, const std::vector<uint8_t>& b) {
             m.WriteBytes(b.data(), 3000);
             m.Reset();
             m.WriteUint8(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCodec m;
        c.fill(m, block);
        m.ClearRawBuffer();
        EXPECT_EQ(0u, m.GetByteCount());
        const uint8_t* raw = m.GetRawBuffer();
        // Counts zeros over the whole buffer, since the byte count is already 0 and says nothing
        // about what lies behind it.
        EXPECT_EQ(ZRN_MessagePhysical::BUFFER_SIZE,
                  static_cast<uint32_t>(std::count(raw, raw + ZRN_MessagePhysical::BUFFER_SIZE, 0)));
    }
}

TEST(MessagePhysicalBuffer, ReadersStopAtTheByteCount) {
    LogCapture log;
    TestCodec m;
    // 0xFF reads as -1 in a signed byte, and the next four bytes form 0x80000001, whose top bit
    // shows that the sign is kept.
    const uint8_t frame[] = {0xFF, 0x80, 0x00, 0x00, 0x01, 'a', 'b'};
    ASSERT_EQ(ZRN_STATUS_OK, m.SetRawBuffer(frame, sizeof(frame)));
    int8_t s8 = 0;
    EXPECT_EQ(ZRN_STATUS_OK, m.ReadInt8(s8));
    EXPECT_EQ(-1, s8);
    int32_t s32 = 0;
    EXPECT_EQ(ZRN_STATUS_OK, m.ReadInt32(s32));
    EXPECT_EQ(static_cast<int32_t>(0x80000001u), s32);
    std::string text = "old";
    EXPECT_EQ(ZRN_STATUS_OK, m.ReadString(text, 2));
    EXPECT_EQ("ab", text);
    EXPECT_EQ(0u, m.BytesLeftToRead());
    uint8_t b = 9;
    // A read past the end zeroes its output and still moves the index, here from 7 to 8.
    // BytesLeftToRead must then answer 0, where an unsigned 7 - 8 would wrap to a huge number.
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, m.ReadUint8(b));
    EXPECT_EQ(0, b);
    EXPECT_EQ(1u, log.Count(L"ReadUint8 exceeds buffer Index(7) ByteCount(7)"));
    EXPECT_EQ(8u, m.GetReadIndex());
    EXPECT_EQ(0u, m.BytesLeftToRead());
    char c;
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, m.ReadChar(c));
    EXPECT_EQ(1u, log.Count(L"ReadUint8 exceeds"));  // ReadChar writes no such line

    m.SetRawBuffer(frame, 3);
    uint8_t target[4] = {7, 7, 7, 7};
    // Three bytes can't fill four, so the target is zeroed in full and keeps neither its old
    // sevens nor a part of the frame.
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, m.ReadBytes(target, 4));
    EXPECT_EQ(0, std::memcmp(target, "\0\0\0\0", 4));
    uint32_t u32 = 5;
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, m.ReadUint32(u32));  // every later read fails too
    EXPECT_EQ(0u, u32);
    m.SetRawByteCount(3);  // rewinds
    // A null target skips bytes: two of the three are passed over and one is left.
    EXPECT_EQ(ZRN_STATUS_OK, m.ReadBytes(nullptr, 2));
    EXPECT_EQ(1u, m.BytesLeftToRead());
}

TEST(MessagePhysicalBuffer, ThrowAwayAndDropBytes) {
    LogCapture log;
    TestCodec m;
    uint8_t data[70];
    for (int i = 0; i < 70; ++i) data[i] = static_cast<uint8_t>(i);
    uint32_t count = 70;
    ASSERT_EQ(ZRN_STATUS_OK, m.ThrowAwayBuffer(false, data, count, 70));
    EXPECT_EQ(0u, count);
    // Only the first 64 of the 70 bytes are shown, each as a space and two hex digits, with two
    // more spaces between groups of eight. The dots before the closing quote mark the cut.
    std::wstring expected = L"Throwing away buffer of 70 characters.  \"";
    const wchar_t* digits = L"0123456789ABCDEF";
    for (int i = 0; i < 64; ++i) {
        if (i && i % 8 == 0) expected += L"  ";
        expected += L' ';
        expected += digits[i >> 4];
        expected += digits[i & 15];
    }
    expected += L"...\"";
    ASSERT_EQ(1u, log.Texts(ZRN_LOG_RSPHEX).size());
    EXPECT_EQ(expected, log.Texts(ZRN_LOG_RSPHEX)[0]);

    log.Clear();
    uint8_t textData[] = {'O', 'K', '\r', '\n', 0x7F, 'x'};
    count = 6;
    // As text, CR, LF and 0x7F appear as hex in angle brackets. Five of the six bytes go, so x
    // moves to the front and the place behind it is zeroed.
    m.ThrowAwayBuffer(true, textData, count, 5);
    EXPECT_EQ(L"Throwing away buffer of 5 characters.  \"OK<0D><0A><7F>\"", log.Texts(ZRN_LOG_RSPHEX)[0]);
    EXPECT_EQ(1u, count);
    EXPECT_EQ('x', textData[0]);
    EXPECT_EQ(0, textData[1]);

    uint8_t small[4] = {1, 2, 3, 4};
    count = 4;
    // Asking for 10 bytes when 4 are held takes those 4, and the count stops at 0 instead of
    // wrapping.
    m.DropBytes(small, count, 10);
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0, std::memcmp(small, "\0\0\0\0", 4));
    uint8_t five[5] = {1, 2, 3, 4, 5};
    count = 5;
    // Two bytes go from the front, so 3, 4, 5 move down and the two places freed at the end become
    // zero.
    m.DiscardBytes(five, count, 2);
    EXPECT_EQ(3u, count);
    EXPECT_EQ(0, std::memcmp(five, "\x03\x04\x05\0\0", 5));
}

// Keeps the status, phase and percent of each report. The mutex guards the list while a report is
// added, and the test reads it only after WaitDone.
class RecordingCallback : public ZRN_MessageCallback {
public:
    void OnProgress(uintptr_t, ZRN_Status status, int32_t phase, uint32_t, uint32_t percent) override {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back({status, phase, static_cast<int32_t>(percent)});
    }
    std::mutex mutex;
    std::vector<std::array<int32_t, 3>> calls;
};

TEST(MessagePhysicalRun, EveryStartedMessageFinishes) {
    LogCapture log;
    // A link without a transport: finished with 100 and reported.
    TestCamera camera;
    RecordingCallback callback;
    ZRN_Message* m = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, TestCodec::Create(0x4001, m));
    m->SetMessageId(0x4001);
    m->SetCallback(&callback, 0, 0, 0, false);
    // From here on the test leaves this message alone and looks only at what the camera, the
    // callback and the log recorded.
    camera.Run(m);
    ASSERT_TRUE(camera.WaitDone());
    EXPECT_EQ(ZRN_STATUS_INTERNAL_ERROR, camera.Done()[0].second);
    ASSERT_EQ(1u, callback.calls.size());
    EXPECT_EQ((std::array<int32_t, 3>{ZRN_STATUS_INTERNAL_ERROR, 0, 100}), callback.calls[0]);
    EXPECT_EQ(1u, log.Count(L"No a_poTransport"));

    // No link at all: finished too, never left hanging.
    TestCamera bare(3, false);
    ASSERT_EQ(ZRN_STATUS_OK, TestCodec::Create(0x4001, m));
    m->SetMessageId(0x4001);
    bare.Run(m);
    ASSERT_TRUE(bare.WaitDone());
    EXPECT_EQ(ZRN_STATUS_INTERNAL_ERROR, bare.Done()[0].second);
    EXPECT_EQ(1u, log.Count(L"No a_poCommParams"));
}

TEST(MessagePhysicalRun, TimeoutsAndGap) {
    TestCamera camera;
    camera.m_params.SetResponseTimeout(500);
    camera.m_params.SetExtraTime(250);
    camera.m_params.SetSendGap(40);
    TestCodec m;
    m.SetCamera(&camera);
    // The timeout is the response time plus the extra time, 500 + 250 = 750, until an override
    // replaces the sum.
    EXPECT_EQ(750u, m.GetTimeout());
    EXPECT_EQ(40u, m.GetSendGap());
    m.SetTimeoutOverride(100);
    EXPECT_EQ(100u, m.GetTimeout());
    m.SetGapTimeout(20);
    m.Reset();
    EXPECT_EQ(0u, m.GetGapTimeout());
    // The camera is set again after Reset, and the sum of 750 shows that the override of 100 is
    // gone.
    m.SetCamera(&camera);
    EXPECT_EQ(750u, m.GetTimeout());
    // Without a camera there are no link parameters to ask, so the times are 0 and the address is
    // empty.
    TestCodec alone;
    EXPECT_EQ(0u, alone.GetTimeout());
    EXPECT_EQ(0u, alone.GetSendGap());
    EXPECT_TRUE(alone.GetAddress().GetRawText().empty());
}

}  // namespace

/*
 * Runs the same four bytes through each dump form of a message and checks the text that DumpBytes
 * and ThrowAwayBuffer log for them, then checks that Reset restores the default form.
 */
#include <gtest/gtest.h>
#include "MessageTestSupport.h"
#include "core/LogSite.h"
#include "support/LogCapture.h"

ZRN_SOURCE_FILE();

namespace {

// A codec whose masked dumps hide every byte after the first two.
class MaskingCodec : public commtest::TestCodec {
public:
    // Masks a copy, so the caller's bytes stay as they were. The loop starts at 2, so data of one
    // or two bytes comes through unmasked; abcd becomes ab**.
    void MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const override {
        masked.assign(data, data + length);
        for (uint32_t i = 2; i < length; ++i) masked[i] = '*';
    }
};

TEST(MessageDumpForm, EveryDumpFollowsTheMessagesForm) {
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);
    const uint8_t frame[] = {'a', 'b', 'c', 'd'};
    const struct {
        ZRN_MessagePhysical::ZRN_eDumpForm form;
        const wchar_t* dump;
        const wchar_t* thrown;
    } cases[] = {
        {ZRN_MessagePhysical::ZRN_DUMP_AS_SENT, L"Ascii[4] ---> abcd", L"Throwing away buffer of 4 characters.  \"abcd\""},
        {ZRN_MessagePhysical::ZRN_DUMP_NONE, L"Ascii[4] ---> <not shown>",
         L"Throwing away buffer of 4 characters.  \"<not shown>\""},
        {ZRN_MessagePhysical::ZRN_DUMP_MASKED, L"Ascii[4] ---> ab**", L"Throwing away buffer of 4 characters.  \"ab**\""},
    };
    for (const auto& c : cases) {
        // Without this, the counts of 1 below could take in lines from an earlier row.
        log.Clear();
        MaskingCodec codec;
        codec.SetTextProtocol(true);
        codec.SetDumpForm(c.form);
        codec.DumpBytes(ZRN_SITE, ZRN_LOG_MSGHEX2, frame, sizeof(frame));
        // ThrowAwayBuffer empties the buffer and sets its count to 0, so each row needs a fresh
        // copy of both.
        uint8_t held[4] = {'a', 'b', 'c', 'd'};
        uint32_t count = 4;
        codec.ThrowAwayBuffer(true, held, count, 4);
        EXPECT_EQ(0u, count);
        EXPECT_EQ(1u, log.Count(c.dump)) << int(c.form);
        EXPECT_EQ(1u, log.Count(c.thrown)) << int(c.form);
        // Reset puts the default form back.
        codec.Reset();
        EXPECT_EQ(ZRN_MessagePhysical::ZRN_DUMP_AS_SENT, codec.GetDumpForm());
    }
}

}  // namespace

// Frame-rate statistics over two-second slots of the tick.
#include <gtest/gtest.h>
#include <string>
#include "core/Clock.h"
#include "video/VideoStatistics.h"

namespace {

struct Statistics : ::testing::Test {
    Statistics() {
        ZRN_VideoStatistics::ResetAll();
        ZRN_Clock::SetTickCount(1200000);  // the start of slot 0
    }
    ~Statistics() override {
        ZRN_Clock::Reset();
        ZRN_VideoStatistics::ResetAll();
    }
    static uint32_t Rendered() {
        uint32_t v = 0;
        EXPECT_EQ(ZRN_VideoStatistics::GetRenderedFps(v), ZRN_STATUS_OK);
        return v;
    }
};

TEST_F(Statistics, TwentyFivePerSecondReadsTwentyFive) {
    for (int i = 0; i < 250; ++i) {
        ZRN_VideoStatistics::CountRenderedFrame();
        ZRN_Clock::AdvanceTick(40);
    }
    EXPECT_EQ(Rendered(), 2500u);
}

TEST_F(Statistics, AverageChangesOnlyWhenTheSlotChanges) {
    // The first event of a rate always rolls the record: nothing before it.
    ZRN_VideoStatistics::CountSourceFrame();
    uint32_t v = 1;
    ZRN_VideoStatistics::GetSourceFps(v);
    EXPECT_EQ(v, 0u);
    for (int i = 0; i < 59; ++i) ZRN_VideoStatistics::CountSourceFrame();  // 60 in slot 0
    ZRN_Clock::AdvanceTick(6000);                                         // slot 3
    ZRN_VideoStatistics::GetSourceFps(v);
    EXPECT_EQ(v, 0u);  // no event yet: the average stands
    ZRN_VideoStatistics::CountSourceFrame();
    ZRN_VideoStatistics::GetSourceFps(v);
    EXPECT_EQ(v, 6000u / 3 / 2);  // 60 events in the six seconds before slot 3: 10 per second
    ZRN_Clock::AdvanceTick(500);  // same slot
    ZRN_VideoStatistics::CountSourceFrame();
    ZRN_VideoStatistics::GetSourceFps(v);
    EXPECT_EQ(v, 1000u);
}

TEST_F(Statistics, DropsAndMissesFeedOneRate) {
    for (int i = 0; i < 30; ++i) ZRN_VideoStatistics::CountDecoderDrop();
    for (int i = 0; i < 30; ++i) ZRN_VideoStatistics::CountDecoderMiss();
    ZRN_Clock::AdvanceTick(2000);
    ZRN_VideoStatistics::CountDecoderMiss();
    uint32_t v = 0;
    ZRN_VideoStatistics::GetDecoderDropFps(v);
    EXPECT_EQ(v, 6000u / 3 / 2);
    ZRN_VideoStatistics::GetDecodedFps(v);
    EXPECT_EQ(v, 0u);
    ZRN_VideoStatistics::GetReservedRate(v);
    EXPECT_EQ(v, 0u);
    ZRN_VideoStatistics::GetReservedRatio(v);
    EXPECT_EQ(v, 0u);
    std::wstring name;
    ZRN_VideoStatistics::GetStatisticsName(name);
    EXPECT_EQ(name, L"Statistics");
}

}  // namespace

// The Exposure panel on the real model: placeholders for values a list does not hold, the lists
// of a model without exposure modes and the maximum-AGC scale.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QSlider>
#include <atomic>
#include <chrono>
#include <memory>
#include "ExposureDialog.h"
#include "OperateTestSupport.h"
#include "camera/MessageIds.h"

using namespace operatetest;

namespace {

enum : int32_t { kMode = 1144, kShutter = 1142, kSlow = 1146, kAgc = 1232 };
const std::initializer_list<int32_t> kAll = {
    ZRN_Camera::ZRN_FEATURE_EXPOSURE_MODE, ZRN_Camera::ZRN_FEATURE_SHUTTER_SPEED, ZRN_Camera::ZRN_FEATURE_SLOW_SHUTTER,
    ZRN_Camera::ZRN_FEATURE_MAX_AGC, ZRN_Camera::ZRN_FEATURE_BRIGHTNESS};

enum : int32_t { kBright = 1041 };

class ExposureDialogGui : public PanelFixture<ZRN_ExposureDialog> {};
// The same panel with its camera opened on the recording codec.
class ExposureDialogCodecGui : public CodecPanelFixture<ZRN_ExposureDialog> {};

}  // namespace

TEST_F(ExposureDialogGui, AValueTheListLacksShowsUnknownUntilTheUserChooses) {
    Attach(kAll);
    auto* shutter = Item<QComboBox>(kShutter);
    ASSERT_EQ(0, shutter->currentIndex());
    EXPECT_EQ(QString("Unknown"), shutter->currentText());
    EXPECT_EQ(-1, shutter->currentData().toInt());
    const int sixtieth = shutter->findData(60);
    ASSERT_GT(sixtieth, 0);
    ZRN_Status before = ZRN_STATUS_OK, after = ZRN_STATUS_OK;
    m_camera->GetWriteStateOf(ZRN_MESSID_SHUTTER_SPEED_SET, before);
    shutter->setCurrentIndex(sixtieth);
    emit shutter->activated(sixtieth);
    EXPECT_EQ(-1, shutter->findData(-1)) << "the placeholder went";
    EXPECT_EQ(QString("1/60"), shutter->currentText());
    m_camera->GetWriteStateOf(ZRN_MESSID_SHUTTER_SPEED_SET, after);
    EXPECT_NE(before, after) << "the shutter speed went to the camera";
}

TEST_F(ExposureDialogGui, AModelWithoutExposureModesGetsEmptyLists) {
    Attach(kAll);  // model 8
    auto* modes = Item<QComboBox>(kMode);
    ASSERT_EQ(1, modes->count());
    EXPECT_EQ(-1, modes->itemData(0).toInt());
    EXPECT_EQ(QString("Unknown"), modes->itemText(0));
    auto* slow = Item<QComboBox>(kSlow);
    EXPECT_EQ(-1, slow->findData(0)) << "no slow-shutter values";
}

TEST_F(ExposureDialogGui, MaximumAgcRangeGivesItsSteps) {
    Attach(kAll);
    auto* agc = Item<QSlider>(kAgc);
    EXPECT_EQ(0, agc->minimum());
    EXPECT_EQ(255, agc->maximum());
    EXPECT_EQ(51, agc->pageStep());
    EXPECT_EQ(25, agc->singleStep());
}

TEST_F(ExposureDialogCodecGui, ChoosingASixtiethSendsSixty) {
    AttachOpened(kAll);
    auto* shutter = Item<QComboBox>(kShutter);
    const int sixtieth = shutter->findData(60);
    ASSERT_GE(sixtieth, 0);
    shutter->setCurrentIndex(sixtieth);
    emit shutter->activated(sixtieth);
    ASSERT_TRUE(Settle());
    const auto sent = SentWithId(ZRN_MESSID_SHUTTER_SPEED_SET);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::vector<uint32_t>{60}, sent[0].args);
}

// The user drags the brightness slider and the write's read-back reports another value: the report
// moves the slider only once the user has let go of it.
TEST_F(ExposureDialogCodecGui, ReportsLeaveASliderTheUserIsDragging) {
    cameratest::ScopedClockScale fast(50);  // the read-back comes a (scaled) second after the write
    AttachOpened(kAll);
    auto reported = std::make_shared<std::atomic<uint32_t>>(0);
    cameratest::Recorder::Get().SetAnswer([reported](cameratest::RecordingMessage& m) {
        if (m.GetMessageId() != ZRN_MESSID_BRIGHTNESS_GET) return;
        m.ClearResults();
        m.AddResultUint(reported->load());
    });
    auto* slider = Item<QSlider>(kBright);
    struct Case {
        bool held;
        int drag;
        uint32_t report;
        int expected;
    } cases[] = {{true, 40, 7, 40}, {false, 50, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        *reported = c.report;
        cameratest::Recorder::Get().ClearSends();
        slider->setSliderDown(true);
        slider->setSliderPosition(c.drag);  // a drag step: the panel writes it
        slider->setSliderDown(c.held);
        // The camera stores the report before it posts it to the panel: a slider that is let go
        // is waited for, a held one is given a few more passes to move wrongly.
        const bool settled = Settle([&] {
            return !SentWithId(ZRN_MESSID_BRIGHTNESS_GET).empty() &&
                   m_camera->GetBrightness() == static_cast<int32_t>(c.report) &&
                   (c.held || slider->value() == c.expected);
        });
        EXPECT_TRUE(settled) << "the camera took the report";
        if (c.held) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            Settle([&] { return std::chrono::steady_clock::now() >= end; });
        }
        ASSERT_EQ(1u, SentWithId(ZRN_MESSID_BRIGHTNESS_SET).size());
        EXPECT_EQ(static_cast<int32_t>(c.report), m_camera->GetBrightness());
        EXPECT_EQ(c.expected, slider->value());
        slider->setSliderDown(false);
    }
}

// A level of the Exposure panel that the camera did not take: the write goes unanswered while the
// reads that it asked for still wait their turn. The slider goes back to the camera's value at
// once, beside the same number, and does not wait for those reads.
#include <gtest/gtest.h>
#include <QSlider>
#include <string>
#include "ExposureDialog.h"
#include "OperateTestSupport.h"
#include "camera/MessageIds.h"

using namespace operatetest;

namespace {

// A level: its slider and number, its read and write, and its read state.
struct FailedWriteLevel {
    const char* name;
    int32_t slider;
    int32_t number;
    uint32_t read;
    uint32_t write;
    ZRN_Status (*state)(ZRN_Camera&);
};
const FailedWriteLevel kFailedWriteLevels[] = {
    {"brightness", 1041, 1039, ZRN_MESSID_BRIGHTNESS_GET, ZRN_MESSID_BRIGHTNESS_SET,
     [](ZRN_Camera& c) { return c.GetBrightnessStatus(); }},
    {"maximum AGC", 1232, 1233, ZRN_MESSID_MAX_AGC_GET, ZRN_MESSID_MAX_AGC_SET,
     [](ZRN_Camera& c) { return c.GetMaxAgcStatus(); }},
};
constexpr uint32_t kFailedWriteCameraValue = 40;

class ExposureFailedWriteGui : public CodecPanelFixture<ZRN_ExposureDialog> {};

TEST_F(ExposureFailedWriteGui, TheSliderGoesBackToTheCamerasValueBesideItsNumber) {
    // The camera reports 40 for both; it answers no write of them.
    cameratest::Recorder::Get().SetAnswer([](cameratest::RecordingMessage& m) {
        for (const FailedWriteLevel& row : kFailedWriteLevels) {
            if (m.GetMessageId() == row.read) {
                m.ClearResults();
                m.AddResultUint(kFailedWriteCameraValue);
            }
            if (m.GetMessageId() == row.write) m.SetStatus(ZRN_STATUS_TIME_OUT);
        }
    });
    // The iris position is read first of what a level's write asks to read again.
    AttachOpened({ZRN_Camera::ZRN_FEATURE_BRIGHTNESS, ZRN_Camera::ZRN_FEATURE_MAX_AGC,
                  ZRN_Camera::ZRN_FEATURE_IRIS_POSITION});
    for (const FailedWriteLevel& row : kFailedWriteLevels) {
        SCOPED_TRACE(row.name);
        auto* slider = Item<QSlider>(row.slider);
        const auto shown = [&] {
            return "slider " + std::to_string(slider->value()) + ", number \"" +
                   QString::fromStdWString(m_panel->GetDlgItemText(row.number)).toStdString() + "\"";
        };
        const auto showsCameraValue = [&] {
            return slider->value() == static_cast<int>(kFailedWriteCameraValue) &&
                   m_panel->GetDlgItemText(row.number) == std::to_wstring(kFailedWriteCameraValue);
        };
        ASSERT_TRUE(showsCameraValue()) << shown();

        cameratest::Recorder::Get().SetHold(true);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Home);
        ASSERT_EQ(0, slider->value());
        ASSERT_TRUE(cameratest::Recorder::Get().ReleaseNext()) << "the write did not go out";
        // The write ended unanswered; the iris read it asked for is held, so the level's own
        // read waits behind it.
        const bool back = cameratest::WaitUntil([&] {
            m_dispatcher.RunPending();
            return cameratest::Recorder::Get().HeldCount() == 1 && showsCameraValue();
        });
        EXPECT_TRUE(back) << shown();
        EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, row.state(*m_camera)) << "the level was read again already";
        cameratest::Recorder::Get().ReleaseAll();
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(showsCameraValue()) << shown();
    }
}

}  // namespace

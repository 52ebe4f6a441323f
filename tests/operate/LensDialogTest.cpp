// The Lens panel on the real model: held buttons, the zoom-speed slider, digital zoom and the
// iris row that the developer flag shows.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QSlider>
#include "LensDialog.h"
#include "OperateTestSupport.h"
#include "widgets/ZoomButton.h"

using namespace operatetest;

namespace {

enum : int32_t { kDigital = 1007, kZoomLabel = 1025, kZoomOut = 1029, kZoomIn = 1028, kSpeed = 1320,
                 kZoomSlider = 1001, kZoomText = 1034, kAutoFocus = 1017, kFocusNear = 1030, kFocusFar = 1033,
                 kAutoIris = 1089, kIrisOpen = 1031, kIrisClose = 1090, kWiper = 1244 };
const std::initializer_list<int32_t> kAll = {0, 1, 2, 3, 4, 5, 38};

class LensDialogGui : public PanelFixture<ZRN_LensDialog> {
protected:
    // The cameras' developer flags start with the iris controls shown; these tests start without.
    void SetUp() override {
        ZRN_Camera::SetDeveloperFlag(ZRN_LensDialog::ZRN_IRIS_CONTROLS_FLAG, false);
        PanelFixture<ZRN_LensDialog>::SetUp();
    }
    void TearDown() override {
        ZRN_Camera::SetDeveloperFlag(ZRN_LensDialog::ZRN_IRIS_CONTROLS_FLAG, false);
        PanelFixture<ZRN_LensDialog>::TearDown();
    }
    void Report(int32_t setting) {
        m_camera->GetCallback()->OnSettingChanged(m_camera, setting);
        m_dispatcher.RunPending();
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST_F(LensDialogGui, HeldButtonsMoveWhileHeldAndStopOnRelease) {
    Attach(kAll);
    const int32_t zoomSpeed = m_camera->GetZoomSpeed();
    ASSERT_GT(zoomSpeed, 0);
    struct Case {
        int32_t id, axis, speed;
    } cases[] = {
        {kZoomIn, kZoom, zoomSpeed},      {kZoomOut, kZoom, -zoomSpeed}, {kFocusNear, kFocus, -65535},
        {kFocusFar, kFocus, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* button = Item<ZRN_ZoomButton>(c.id);
        ASSERT_TRUE(button && button->isEnabled());
        QTest::mousePress(button, Qt::LeftButton);
        EXPECT_EQ(4, m_camera->Axis(c.axis).m_mode.load());
        EXPECT_EQ(c.speed, m_camera->Axis(c.axis).m_speed.load());
        EXPECT_EQ(0, m_camera->Axis(c.axis).m_position.load());
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ(1, m_camera->Axis(c.axis).m_mode.load());
        EXPECT_EQ(0, m_camera->Axis(c.axis).m_speed.load());
    }
}

TEST_F(LensDialogGui, SpeedSliderMapsOntoTheCameraRange) {
    Attach(kAll);
    auto* slider = Item<QSlider>(kSpeed);
    ASSERT_TRUE(slider);
    struct Case {
        int32_t position, speed;
    } cases[] = {{1, 1}, {5, 32768}, {9, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        slider->setSliderPosition(c.position);  // as a drag does
        EXPECT_EQ(c.speed, m_camera->GetZoomSpeed());
    }
    // Without a camera it stays enabled and sends nothing.
    Attach(kAll, false);
    EXPECT_TRUE(slider->isEnabled());
    slider->setSliderPosition(1);
    EXPECT_EQ(65535, m_camera->GetZoomSpeed());
}

TEST_F(LensDialogGui, DigitalZoomSendsItsChoicesAndTheSliderFollowsTheReport) {
    Attach(kAll);
    auto* box = Item<QCheckBox>(kDigital);
    auto* slider = Item<QSlider>(kZoomSlider);
    ASSERT_TRUE(box && slider && box->isVisible());
    EXPECT_FALSE(Item(kZoomLabel)->isVisible());
    const int32_t optical = m_camera->GetMaxOpticalZoomSliderPosition();
    EXPECT_EQ(optical, slider->maximum());
    m_camera->Axis(kZoom).m_readState = ZRN_STATUS_OK;  // the zoom has been read

    struct Case {
        bool ticked;
        int32_t sent;
    } cases[] = {{true, 1200}, {false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(c.sent, m_camera->GetCameraParameters()->m_maxDigitalZoom.m_writeValue.load());
        m_camera->GetCameraParameters()->m_maxDigitalZoom.m_readValue = c.sent;  // the camera reports it
        Report(ZRN_Camera::ZRN_SETTING_MAX_DIGITAL_ZOOM);
        EXPECT_EQ(c.ticked, box->isChecked());
        EXPECT_EQ(m_camera->GetMaxZoomSliderPosition(), slider->maximum());
        EXPECT_EQ(c.ticked, slider->maximum() > optical);
    }

    // A camera without digital zoom shows the plain label instead of the box.
    Attach({0});
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(Item(kZoomLabel)->isVisible());
}

TEST_F(LensDialogGui, IrisRowShowsOnlyWithTheDeveloperFlag) {
    Attach(kAll);
    const int32_t irisTop = Item(kAutoIris)->y();
    EXPECT_FALSE(Item(kAutoIris)->isVisible());
    EXPECT_EQ(irisTop, Item(kWiper)->y()) << "the wiper row sits in the iris row's place";

    ZRN_Camera::SetDeveloperFlag(ZRN_LensDialog::ZRN_IRIS_CONTROLS_FLAG, true);
    Report(ZRN_Camera::ZRN_SETTING_AUTO_IRIS);
    Report(ZRN_Camera::ZRN_SETTING_WIPER);
    EXPECT_TRUE(Item(kAutoIris)->isVisible());
    EXPECT_TRUE(Item(kIrisOpen)->isEnabled());
    EXPECT_GT(Item(kWiper)->y(), Item(kAutoIris)->y());

    struct Case {
        int32_t id, axis, speed;
    } cases[] = {{kIrisOpen, kIris, -65535}, {kIrisClose, kIris, 65535}};
    for (const Case& c : cases) {
        QTest::mousePress(Item(c.id), Qt::LeftButton);
        EXPECT_EQ(c.speed, m_camera->Axis(c.axis).m_speed.load()) << c.id;
        QTest::mouseRelease(Item(c.id), Qt::LeftButton);
        EXPECT_EQ(1, m_camera->Axis(c.axis).m_mode.load()) << c.id;
    }
}

// Auto focus and auto iris show what the camera reported, and only that: a value no answer gave
// (never reported, or an answer that carried a failure) is unknown, never "off". A failed read
// keeps the value the camera reported before it; a read on its way keeps what the box shows. A
// click on the unknown box turns the setting on.
TEST_F(LensDialogGui, AutoFocusAndIrisShowOnlyWhatTheCameraReported) {
    ZRN_Camera::SetDeveloperFlag(ZRN_LensDialog::ZRN_IRIS_CONTROLS_FLAG, true);
    Attach(kAll);
    ZRN_CameraParameters* p = m_camera->GetCameraParameters();
    // As the camera is before any answer.
    EXPECT_EQ(ZRN_Camera::VALUE_UNSET, m_camera->GetAutoFocusEnabled());
    EXPECT_EQ(ZRN_Camera::VALUE_UNSET, m_camera->GetAutoIrisEnabled());
    EXPECT_EQ(Qt::PartiallyChecked, Item<QCheckBox>(kAutoFocus)->checkState());
    EXPECT_EQ(Qt::PartiallyChecked, Item<QCheckBox>(kAutoIris)->checkState());
    const struct {
        const char* name;
        int32_t value;
        ZRN_Status state;
        Qt::CheckState shown;
    } cases[] = {
        {"reported on", 1, ZRN_STATUS_OK, Qt::Checked},
        {"read again, failed", 1, ZRN_STATUS_COM_READ_STATUS_READ_ERROR, Qt::Checked},
        {"reported off", 0, ZRN_STATUS_OK, Qt::Unchecked},
        {"being read again", 0, ZRN_STATUS_COM_READ_STATUS_IN_PROGRESS, Qt::Unchecked},
        {"never reported, read failed", ZRN_Camera::VALUE_UNSET, ZRN_STATUS_COM_READ_STATUS_READ_ERROR,
         Qt::PartiallyChecked},
        {"an answer that failed", 0, ZRN_STATUS_COM_CAMERA_RETURNED_ERROR, Qt::PartiallyChecked},
        {"never reported, to be read", ZRN_Camera::VALUE_UNSET, ZRN_STATUS_COM_READ_STATUS_NOT_READ,
         Qt::PartiallyChecked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p->m_autoFocus.m_readValue = c.value;
        p->m_autoFocus.m_readState = c.state;
        p->m_autoIris.m_readValue = c.value;
        p->m_autoIris.m_readState = c.state;
        Report(ZRN_Camera::ZRN_SETTING_AUTO_FOCUS);
        Report(ZRN_Camera::ZRN_SETTING_AUTO_IRIS);
        EXPECT_EQ(c.shown, Item<QCheckBox>(kAutoFocus)->checkState());
        EXPECT_EQ(c.shown, Item<QCheckBox>(kAutoIris)->checkState());
    }
    // The unknown box clicked: on, and a second click off.
    for (int32_t id : {kAutoFocus, kAutoIris}) {
        SCOPED_TRACE(id);
        auto* box = Item<QCheckBox>(id);
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(Qt::Checked, box->checkState());
        EXPECT_EQ(1, id == kAutoFocus ? m_camera->GetAutoFocusWriteValue() : m_camera->GetAutoIrisWriteValue());
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(Qt::Unchecked, box->checkState());
        EXPECT_EQ(0, id == kAutoFocus ? m_camera->GetAutoFocusWriteValue() : m_camera->GetAutoIrisWriteValue());
    }
}

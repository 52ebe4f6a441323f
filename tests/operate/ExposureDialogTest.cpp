// The Exposure panel on the real model: placeholders for values a list does not hold, the lists
// of a model without exposure modes and the maximum-AGC scale.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QSlider>
#include "ExposureDialog.h"
#include "OperateTestSupport.h"
#include "camera/MessageIds.h"

using namespace operatetest;

namespace {

enum : int32_t { kMode = 1144, kShutter = 1142, kSlow = 1146, kAgc = 1232 };
const std::initializer_list<int32_t> kAll = {
    ZRN_Camera::ZRN_FEATURE_EXPOSURE_MODE, ZRN_Camera::ZRN_FEATURE_SHUTTER_SPEED, ZRN_Camera::ZRN_FEATURE_SLOW_SHUTTER,
    ZRN_Camera::ZRN_FEATURE_MAX_AGC, ZRN_Camera::ZRN_FEATURE_BRIGHTNESS};

class ExposureDialogGui : public PanelFixture<ZRN_ExposureDialog> {};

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

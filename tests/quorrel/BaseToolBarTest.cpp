// The base toolbar: text buttons, the gripper and drop-down buttons.
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QToolButton>
#include "BaseToolBar.h"
#include "QuorrelModel.h"
#include "support/LogCapture.h"
#include "ShellTestSupport.h"
#include "platform/ui/CommandBinder.h"

namespace {

// Checks a toolbar holding two command buttons that share one menu. The fixture adds the actions
// and tags each with its command id, which the tests then use to find the button again and inspect
// the Qt widget behind it. One test follows the toolbar's attachment to a model's event sources,
// and the parameterised ones cover the gripper's line geometry and the mapping of drop-down flags
// to Qt popup modes.
class BaseToolBarGui : public ::testing::Test {
protected:
    BaseToolBarGui() {
        for (int32_t id : {33267, 32781}) {
            QAction* action = bar.addAction(QIcon(QPixmap(16, 16)), QStringLiteral("x"));
            ZRN_CommandBinder::SetCommandId(action, id);
            action->setMenu(&menu);
        }
    }
    // Members are destroyed in reverse order: the bar goes first, then the menu its actions point
    // to (setMenu takes no ownership), and the environment last.
    ShellTestEnvironment env;
    QMenu menu;
    ZRN_BaseToolBar bar;
};

TEST_F(BaseToolBarGui, ShowButtonTextTakesTheTooltipPart) {
    bar.ShowButtonText(33267, false);
    QAction* action = bar.FindButton(33267);
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(QStringLiteral("Device Log (Recent)"), action->text());
    EXPECT_TRUE(action->icon().isNull());
    EXPECT_EQ(Qt::ToolButtonTextOnly, qobject_cast<QToolButton*>(bar.widgetForAction(action))->toolButtonStyle());
}

TEST_F(BaseToolBarGui, SetModelSubscribesToFiveSources) {
    LogCapture log;  // the model writes to the program log
    ZRN_QuorrelModel model;
    ZRN_QuorrelModel::Source* const sources[] = {model.GetCameraEventSource(), model.GetSettingEventSource(),
                                                 model.GetVideoStateEventSource(), model.GetLearnEventSource(),
                                                 model.GetApplicationEventSource()};
    bar.SetModel(&model, nullptr);
    for (ZRN_QuorrelModel::Source* source : sources) EXPECT_TRUE(source->Contains(&bar.GetAttachment()));
    EXPECT_FALSE(model.GetLogEventSource()->Contains(&bar.GetAttachment()));
    // A null model must take the bar off every source it joined. The model is a local and dies
    // before the fixture's bar, so this also ends the link while both still exist.
    bar.SetModel(nullptr, nullptr);
    for (ZRN_QuorrelModel::Source* source : sources) EXPECT_FALSE(source->Contains(&bar.GetAttachment()));
}

struct GripperCase {
    QRect rect;
    bool horizontal;
    size_t lines;
    QLine first;
};

class BaseToolBarGripper : public ::testing::TestWithParam<GripperCase> {};

// The lines run across the bar's long side, so the count is half that side less 4: height 26 gives
// 13 - 4 = 9, height 9 gives 4 - 4 = 0 and an empty list, and the non-horizontal width 30 gives 15
// - 4 = 11. The first line sits 5 in along that side and stops 2 short of the edges across it,
// hence x = 10 + 5 and y from 3 + 2 to 3 + 8 - 2.
TEST_P(BaseToolBarGripper, DrawsHalfTheHeightLessFourLines) {
    const GripperCase& c = GetParam();
    const std::vector<QLine> lines = ZRN_BaseToolBar::GripperLines(c.rect, c.horizontal);
    ASSERT_EQ(c.lines, lines.size());
    if (!lines.empty()) {
        EXPECT_EQ(c.first, lines.front());
    }
}

INSTANTIATE_TEST_SUITE_P(Rects, BaseToolBarGripper,
                         ::testing::Values(GripperCase{QRect(0, 0, 8, 26), true, 9, QLine(2, 5, 6, 5)},
                                           GripperCase{QRect(0, 0, 8, 9), true, 0, {}},
                                           GripperCase{QRect(10, 3, 30, 8), false, 11, QLine(15, 5, 15, 9)}));

struct DropDownCase {
    const char* name;
    bool dropDown, whole;
    QToolButton::ToolButtonPopupMode mode;
};

// WithParamInterface is used because the fixture already derives from Test; TestWithParam would
// bring in a second Test base.
class BaseToolBarDropDownGui : public BaseToolBarGui, public ::testing::WithParamInterface<DropDownCase> {};

TEST_P(BaseToolBarDropDownGui, SetsThePopupMode) {
    bar.SetButtonDropDown(32781, GetParam().dropDown, GetParam().whole);
    EXPECT_EQ(GetParam().mode, qobject_cast<QToolButton*>(bar.widgetForAction(bar.FindButton(32781)))->popupMode());
}

INSTANTIATE_TEST_SUITE_P(Modes, BaseToolBarDropDownGui,
                         ::testing::Values(DropDownCase{"Whole", true, true, QToolButton::InstantPopup},
                                           DropDownCase{"Split", true, false, QToolButton::MenuButtonPopup},
                                           DropDownCase{"None", false, false, QToolButton::DelayedPopup}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

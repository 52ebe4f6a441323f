#pragma once
#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <functional>
#include "platform/ui/Resources.h"
#include "support/TestApplication.h"

// The display program's resources installed for one test.
class VistaneResources {
public:
    VistaneResources() {
        ZrnTestApp();
        loaded = resources.Load(QStringLiteral(":/display/Vistane.rc"));
        ZRN_Resources::Install(&resources);
    }
    ~VistaneResources() { ZRN_Resources::Install(nullptr); }
    ZRN_Resources resources;
    ZRN_Status loaded = ZRN_STATUS_INTERNAL_ERROR;
};

// The bound of a wait for a video window's next present. The first one compiles llvmpipe's
// shaders on the drawing thread (LP_NUM_THREADS=0), which under the sanitizers on a busy machine
// takes several seconds (over 8 s at a load of 40 on 8 cores).
constexpr int kPresentWaitMs = 60000;

// Runs the event loop until the condition holds or the real time runs out.
inline bool Until(const std::function<bool()>& condition, int milliseconds = 5000) {
    return QTest::qWaitFor(condition, milliseconds);
}

// A click on a check box's square, where the user clicks it.
inline void ClickCheckBox(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, square.center());
}

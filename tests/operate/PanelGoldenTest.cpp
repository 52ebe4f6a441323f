// Each panel with a camera attached, grabbed and compared with its reference picture.
#include <gtest/gtest.h>
#include <QApplication>
#include <functional>
#include "AdvancedDialog.h"
#include "ExposureDialog.h"
#include "LensDialog.h"
#include "OperateTestSupport.h"
#include "PanTiltDialog.h"
#include "SetupDialog.h"
#include "TourDialog.h"
#include "platform/ui/CommandBinder.h"
#include "support/GoldenImage.h"

using namespace operatetest;

namespace {

struct Panel {
    const char* name;
    std::function<ZRN_ModelViewDialog*(QWidget*)> make;
};

template <class T>
ZRN_ModelViewDialog* Make(QWidget* parent) {
    return new Geometry::CGeometryWnd<T>(parent);
}

class PanelGoldenGui : public ModelFixture {};

}  // namespace

TEST_F(PanelGoldenGui, EachPanelMatchesItsReference) {
    if (!ZrnOnX11()) GTEST_SKIP() << "reference pictures are taken on the X11 display";
    ZRN_Camera::SetDeveloperFlag(ZRN_LensDialog::ZRN_IRIS_CONTROLS_FLAG, false);  // the usual look: no iris row
    auto* camera = new RecordingCamera();
    camera->GetCameraParameters()->m_zoomTeleMagnification = 2300;
    camera->SetPresetCount(4);
    for (int32_t f = 0; f < ZRN_Camera::ZRN_FEATURE_COUNT; ++f) camera->SetFeature(f, true);
    ASSERT_EQ(ZRN_STATUS_OK, m_model->AddCamera(camera));
    ASSERT_EQ(ZRN_STATUS_OK, m_model->SetCurrentCamera(camera));
    const Panel panels[] = {
        {"pantilt", &Make<ZRN_PanTiltDialog>}, {"lens", &Make<ZRN_LensDialog>},
        {"setup", &Make<ZRN_SetupDialog>},     {"tours", &Make<ZRN_TourDialog>},
        {"exposure", &Make<ZRN_ExposureDialog>}, {"advanced", &Make<ZRN_AdvancedDialog>},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.name);
        QWidget window;
        ZRN_ModelViewDialog* panel = p.make(&window);
        ASSERT_EQ(ZRN_STATUS_OK, panel->Create(&window));
        panel->SetModel(m_model.get(), &m_controller);
        // No narrower than the panel allows: below its least width its labels would be cut.
        const QSize size = QSize(360, 380).expandedTo(QSize(panel->GetMinSize().width(), 0));
        window.resize(size);
        panel->setGeometry(0, 0, size.width(), size.height());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Without the input focus: whether the window got it, and the blink of a text cursor,
        // are no part of how the panel looks.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        // The toolbars take their commands' enabled states from a timed update pass, which skips a
        // toolbar that is not shown yet: the first picture is taken after a pass over the shown
        // panel, and on a loaded machine the event loop may still owe the panel some of its work.
        QTest::qWait(3 * ZRN_CommandBinder::ZRN_TOOLBAR_UPDATE_MS);
        const std::string golden = std::string("tests/operate/golden/") + p.name + ".png";
        ::testing::AssertionResult matches = ::testing::AssertionFailure();
        for (int i = 0; i < 30; ++i) {
            QCoreApplication::processEvents();
            if ((matches = MatchesGolden(panel->grab().toImage(), golden))) break;
            QTest::qWait(100);
        }
        EXPECT_TRUE(matches);
        panel->SetModel(nullptr, nullptr);
        delete panel;
    }
}

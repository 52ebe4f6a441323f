// Each panel's registration puts it into a component host under its name and caption.
#include <gtest/gtest.h>
#include "AdvancedDialog.h"
#include "ComponentHost.h"
#include "ComponentModelViewDialog.h"
#include "ExposureDialog.h"
#include "LensDialog.h"
#include "OperateTestSupport.h"
#include "PanTiltDialog.h"
#include "SetupDialog.h"
#include "TourDialog.h"

using namespace operatetest;

namespace {
// Registers six panel classes, lets a component host create each one by its name, and checks the
// caption and the class of the panel inside. Registration has to come before AddComponent, because
// the host is given nothing but the name to create the panel from.
class PanelRegistrationGui : public ModelFixture {};
}  // namespace

TEST_F(PanelRegistrationGui, EachPanelIsMadeByItsName) {
    struct Case {
        ZRN_Status (*reg)();
        const wchar_t* name;
        const wchar_t* caption;
        // The cast tests the real class of the panel, which a matching name and caption would not
        // prove.
        std::function<bool(ZRN_ModelViewDialog*)> isPanel;
    } cases[] = {
        {&ZRN_PanTiltDialog::Register, L"Dialog_PanTiltJoystick", L"Pan/Tilt Joystick",
         [](ZRN_ModelViewDialog* p) { return dynamic_cast<ZRN_PanTiltDialog*>(p) != nullptr; }},
        {&ZRN_LensDialog::Register, L"Dialog_Lens", L"Lens",
         [](ZRN_ModelViewDialog* p) { return dynamic_cast<ZRN_LensDialog*>(p) != nullptr; }},
        {&ZRN_ExposureDialog::Register, L"Dialog_Exposure", L"Exposure",
         [](ZRN_ModelViewDialog* p) { return dynamic_cast<ZRN_ExposureDialog*>(p) != nullptr; }},
        {&ZRN_AdvancedDialog::Register, L"Dialog_Advanced", L"Advanced",
         [](ZRN_ModelViewDialog* p) { return dynamic_cast<ZRN_AdvancedDialog*>(p) != nullptr; }},
        {&ZRN_SetupDialog::Register, L"Dialog_Setup", L"Position Setup",
         [](ZRN_ModelViewDialog* p) { return dynamic_cast<ZRN_SetupDialog*>(p) != nullptr; }},
        {&ZRN_TourDialog::Register, L"Dialog_Tour", L"Tours",
         [](ZRN_ModelViewDialog* p) { return dynamic_cast<ZRN_TourDialog*>(p) != nullptr; }},
    };
    QWidget window;
    // The window is the host's parent and deletes it, also when an ASSERT leaves the test early.
    auto* host = new ZRN_ComponentHost(&window);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString());
        c.reg();
        ASSERT_EQ(ZRN_STATUS_OK, host->AddComponent(c.name, 0, 0, 100, 100, 1));
        // The static_cast checks nothing at run time and passes a null pointer on as null, so the
        // ASSERT below still catches a name that was not found.
        auto* component = static_cast<ZRN_ComponentModelViewDialog*>(host->FindComponent(c.name));
        ASSERT_NE(nullptr, component);
        EXPECT_EQ(std::wstring(c.caption), component->GetCaption());
        EXPECT_TRUE(c.isPanel(component->GetPanel()));
        // Removed again, so the host holds one of these panels at a time.
        host->RemoveComponentByName(c.name);
    }
}

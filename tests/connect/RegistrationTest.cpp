// Both panels register under their component names and are built inside a component host.
#include <gtest/gtest.h>
#include <QMainWindow>
#include "quorrel/ShellTestSupport.h"
#include "ComponentModelViewDialog.h"
#include "ConnectionDialog.h"
#include "LogDialog.h"

namespace {

TEST(PanelRegistrationGui, PanelsAreBuiltInAHostUnderTheirNames) {
    ShellTestEnvironment env;
    // Clearing has to come before both Register calls, since it would wipe their entries too.
    ZRN_ComponentHost::ClearRegistry();  // the environment's stand-in "Dialog_Log" goes
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_ConnectionDialog::Register());
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_LogDialog::Register());
    QMainWindow frame;
    // There is no matching delete because setCentralWidget hands the host to the frame, which
    // deletes it.
    auto* host = new ZRN_ComponentHost();
    frame.setCentralWidget(host);
    const struct {
        const wchar_t* name;
        const wchar_t* caption;
        int32_t templateId;
    } cases[] = {{L"Dialog_Connect", L"Connection", 132}, {L"Dialog_Log", L"Device Log", 156}};
    int column = 0;
    for (const auto& c : cases) {
        // column++ passes 0 for the first panel and 1 for the second.
        ASSERT_EQ(ZRN_STATUS_OK, host->AddComponent(c.name, column++, 0, 50, 100, 1));
        // static_cast does not check the component's real type, but it keeps a null result null,
        // so the assertion below still catches a failed lookup.
        auto* component = static_cast<ZRN_ComponentModelViewDialog*>(host->FindComponent(c.name));
        ASSERT_NE(nullptr, component);
        EXPECT_EQ(c.caption, component->GetCaption());
        ASSERT_NE(nullptr, component->GetPanel());
        EXPECT_EQ(c.templateId, component->GetPanel()->GetTemplateId());
    }
}

}  // namespace

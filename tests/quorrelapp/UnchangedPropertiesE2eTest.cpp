// A camera of the maker's protocol just opened, nothing changed by the user: the commands that
// would drop unsaved changes (Disconnect, Read Configuration) ask no question about saving them.
#include <gtest/gtest.h>
#include <string>
#include "QuorrelE2eSupport.h"
#include "core/TextHelpers.h"
#include "properties/DeviceProperties.h"
#include "zov/ZovTestSupport.h"

namespace {

// Which part of the camera's properties counts as modified, for the failure message.
std::string ModifiedParts(ZRN_Camera* camera) {
    auto* properties = camera ? dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties()) : nullptr;
    if (!properties) return "no properties";
    std::string parts;
    if (properties->IsModified(false)) parts += " record";
    if (properties->GetVideo() && properties->GetVideo()->IsModified(true)) parts += " video";
    if (properties->GetAccessControl() && properties->GetAccessControl()->IsModified(true)) parts += " users";
    if (properties->GetTimeZones() && properties->GetTimeZones()->IsModified(true)) parts += " time zones";
    return parts.empty() ? " none" : parts;
}

struct Command {
    const char* name;
    int32_t id;        // the frame's command
    int32_t question;  // the question it asks while the properties hold changes
};

class UnchangedPropertiesE2e : public QuorrelE2eFixture, public ::testing::WithParamInterface<Command> {};

TEST_P(UnchangedPropertiesE2e, TheCommandAsksNothingAfterTheOpen) {
    // A camera with the analog output and two encoders, the first one streaming.
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start(zovtest::GateCameraOptions(
        {"--item", "131=3", "--item", "133=1", "--item", "134=0", "--item", "135=0", "--item", "142=1"})));
    StartProgram();
    ConnectOnLoopback(1, far.Port(), L"ZOV/UDP");
    ASSERT_FALSE(HasFailure());
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_NE(nullptr, camera->GetDeviceProperties());
    EXPECT_FALSE(camera->GetDeviceProperties()->IsModified(true)) << "modified:" << ModifiedParts(camera);

    // A question would be answered No (its default), which leaves the camera connected.
    m_boxes->Clear();
    ASSERT_TRUE(Frame()->ExecuteCommand(GetParam().id));
    QTest::qWait(300);
    std::wstring question;
    LoadStringResource(GetParam().question, question);
    for (const std::wstring& text : m_boxes->Texts())
        EXPECT_NE(question, text) << "asked to save changes nobody made";
    if (GetParam().id == 32772) {
        EXPECT_TRUE(Until([&] { return StatusText() == L"Not Connected"; }, 10000));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, UnchangedPropertiesE2e,
                         ::testing::Values(Command{"Disconnect", 32772, 325}, Command{"ReadConfiguration", 33294, 432}),
                         [](const ::testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

}  // namespace

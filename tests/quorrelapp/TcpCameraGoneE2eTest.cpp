// A setting given to the maker's camera over TCP once the camera has ended, as a technician meets
// it through the program's own start-up: nothing takes the connection any more, and the box says
// that nothing listens on the camera's port (check that the camera is on), not that a port is
// held here nor that the camera was slow to answer. Each slider of the
// Exposure panel then goes back to the camera's last known value, the one its number shows.
#include <gtest/gtest.h>
#include <QSlider>
#include <string>
#include <vector>
#include "ExposureDialog.h"
#include "QuorrelE2eSupport.h"
#include "core/TextHelpers.h"
#include "zov/ZovTestSupport.h"

namespace {

// A level of the Exposure panel: its slider and number, the far camera's item and value for it,
// the text that a failed command of it begins with, and the camera's read state of it.
struct TcpGoneLevel {
    const char* name;
    int32_t slider;
    int32_t number;
    const char* item;
    int32_t value;
    int32_t failedText;
    ZRN_Status (*readState)(ZRN_Camera&);
};
const TcpGoneLevel kTcpGoneLevels[] = {
    {"brightness", 1041, 1039, "66", 40, 603, [](ZRN_Camera& c) { return c.GetBrightnessStatus(); }},
    {"maximum AGC", 1232, 1233, "82", 60, 603, [](ZRN_Camera& c) { return c.GetMaxAgcStatus(); }},
    {"iris", 1235, 1236, "58", 70, 602,
     [](ZRN_Camera& c) {
         int32_t position = 0;
         return c.GetIrisPosition(position);
     }},
    {"gain", 1238, 1239, "285", 80, 602,
     [](ZRN_Camera& c) {
         int32_t position = 0;
         return c.GetGainPosition(position);
     }},
};

bool TcpGoneReadPending(ZRN_Status state) {
    return state == ZRN_STATUS_COM_READ_STATUS_NOT_READ || state == ZRN_STATUS_COM_READ_STATUS_IN_PROGRESS ||
           state == ZRN_STATUS_COM_READ_STATUS_DELAYED;
}

class TcpCameraGoneE2e : public QuorrelE2eFixture {
protected:
    static std::wstring ResourceText(int32_t id) {
        std::wstring text;
        LoadStringResource(id, text);
        return text;
    }
    static std::string Narrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }
    std::string Boxes() const {
        std::string all;
        for (const std::wstring& text : m_boxes->Texts()) all += "[" + Narrow(text) + "] ";
        return all;
    }
};

TEST_F(TcpCameraGoneE2e, AFailedSettingSaysTheCameraDoesNotAnswerAndEachSliderShowsTheCamerasValue) {
    std::vector<std::string> items = {"--tcp"};
    for (const TcpGoneLevel& level : kTcpGoneLevels) {
        items.push_back("--item");
        items.push_back(std::string(level.item) + "=" + std::to_string(level.value));
    }
    zovtest::FarZovCamera far;
    ASSERT_TRUE(far.Start(zovtest::GateCameraOptions(items)));
    ASSERT_GT(far.TcpPort(), 0);
    StartProgram();
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(far.TcpPort());
    ConnectOnPanel(1, L"Ethernet", address, 2);
    ExpectOpen(address + L" ZOV/TCP");
    ASSERT_FALSE(HasFailure());
    auto* panel = FindPanel<ZRN_ExposureDialog>();
    ASSERT_NE(nullptr, panel) << "no Exposure panel shows";

    // What the user sees of a level: the slider's position and the number beside it.
    const auto shown = [&](const TcpGoneLevel& level) {
        const auto* slider = panel->GetDlgItemAs<QSlider>(level.slider);
        return "slider " + std::to_string(slider->value()) + ", number \"" + Narrow(panel->GetDlgItemText(level.number)) +
               "\"";
    };
    const auto showsCameraValue = [&](const TcpGoneLevel& level) {
        const auto* slider = panel->GetDlgItemAs<QSlider>(level.slider);
        return slider->value() == level.value && panel->GetDlgItemText(level.number) == std::to_wstring(level.value);
    };
    for (const TcpGoneLevel& level : kTcpGoneLevels) {
        SCOPED_TRACE(level.name);
        auto* slider = panel->GetDlgItemAs<QSlider>(level.slider);
        ASSERT_NE(nullptr, slider);
        EXPECT_TRUE(Until([&] { return slider->isEnabled() && showsCameraValue(level); }, 10000)) << shown(level);
    }
    ASSERT_FALSE(HasFailure());

    far.Stop();
    for (const TcpGoneLevel& level : kTcpGoneLevels) {
        SCOPED_TRACE(level.name);
        auto* slider = panel->GetDlgItemAs<QSlider>(level.slider);
        m_boxes->Clear();
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Home);
        ASSERT_TRUE(Until([&] { return !m_boxes->Texts().empty(); }, 20000)) << "no box for the failed setting";
        const std::wstring box = m_boxes->Texts().front();
        EXPECT_EQ(0u, box.rfind(ResourceText(level.failedText) + L":\n\nZRN_STATUS_TIME_OUT\n\n", 0)) << Boxes();
        EXPECT_NE(std::wstring::npos, box.find(L"Nothing at 127.0.0.1 listens on TCP port " +
                                               std::to_wstring(far.TcpPort()) + L" (the connection was refused)"))
            << Boxes();
        EXPECT_NE(std::wstring::npos, box.find(L"check that the camera is on")) << Boxes();
        EXPECT_EQ(L"Camera not answering", StatusText());
        // The camera took nothing: once its reads of the level have failed too, the slider shows
        // the camera's last known value, beside the same number.
        ZRN_Camera* camera = Model()->GetCurrentCamera();
        ASSERT_NE(nullptr, camera);
        EXPECT_TRUE(Until([&] { return !TcpGoneReadPending(level.readState(*camera)) && showsCameraValue(level); }, 15000))
            << shown(level) << ", read state " << Narrow(GetStatusName(level.readState(*camera)));
    }
}

}  // namespace

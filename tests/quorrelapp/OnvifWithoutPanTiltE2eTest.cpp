// An ONVIF camera whose status answers hold no pan/tilt position (tests/peers/onvif_responder.py
// --no-pantilt), through the program's own start-up: the boxes and the log say what is true of
// it. The protocol is right and the reading of its state ends; what it lacks is its pan and tilt
// position, so a step of the pan/tilt pad cannot be worked out.
#include <gtest/gtest.h>
#include <string>
#include "QuorrelE2eSupport.h"
#include "camera/Camera.h"
#include "onvifcam/OnvifResponder.h"

namespace {

class OnvifWithoutPanTiltE2e : public QuorrelE2eFixture {
protected:
    std::wstring BoxWith(const wchar_t* text) const {
        for (const std::wstring& box : m_boxes->Texts())
            if (box.find(text) != std::wstring::npos) return box;
        return std::wstring();
    }
    static std::string Narrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

    onviftest::OnvifResponder m_responder;
};

TEST_F(OnvifWithoutPanTiltE2e, TheOpenBoxThePadBoxAndTheLogTellWhatTheCameraLacks) {
    ASSERT_TRUE(m_responder.Start({"--position", "0.51,0.2,0.3", "--no-pantilt", "1-1000000"}));
    StartProgram();
    // Log > Enable Diagnostic Log: the log records on while the camera is connected.
    ASSERT_TRUE(Frame()->ExecuteCommand(33188));
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(m_responder.Port());
    ASSERT_EQ("", CallError(ProcessBusAddress(), SelectArguments(12, address, 1)));

    // The open: the box names what the camera's answers lack, not a protocol that is right.
    ASSERT_TRUE(Until([&] { return !BoxWith(L"An error occurred while connecting").empty(); }, 60000))
        << "no box; status \"" << Narrow(StatusText()) << "\"";
    const std::wstring open = BoxWith(L"An error occurred while connecting");
    EXPECT_NE(std::wstring::npos, open.find(L"The camera's status answers hold no pan and tilt position")) << Narrow(open);
    EXPECT_EQ(std::wstring::npos, open.find(L"check that the protocol chosen")) << Narrow(open);

    // The log: the open failed in the reading, which then ended with the camera connected with errors.
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    ASSERT_TRUE(Until([&] { return camera->IsReadingFinished(); }, 60000));
    EXPECT_TRUE(Until([&] { return StatusText() == L"Connected (with errors)"; }, 10000)) << Narrow(StatusText());
    // The camera marks the reading finished just before it logs its end.
    EXPECT_TRUE(Until([&] { return LogCount(L"Finished reading camera state; the camera is connected with errors.") == 1; },
                      10000));
    EXPECT_EQ(0u, LogCount(L"Open camera succeeded.  Finished reading camera state."));
    EXPECT_EQ(0u, LogCount(L"Check the camera connection"));
    EXPECT_EQ(1u, LogCount(L"Open camera failed while reading the camera state"));

    // A step of the pad: the box says that the camera has not reported its position, not that a
    // reading that has ended is still to come.
    m_boxes->Clear();
    ShowPanel(130);
    auto* panTilt = FindPanel<ZRN_PanTiltDialog>();
    ASSERT_NE(nullptr, panTilt);
    QWidget* right = panTilt->GetDlgItem(1238);
    ASSERT_NE(nullptr, right);
    ASSERT_TRUE(Until([&] { return right->isVisible() && right->isEnabled(); }, 5000));
    QTest::mouseClick(right, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return !BoxWith(L"An error occurred while moving the device").empty(); }, 15000))
        << "the step's failure was not told";
    const std::wstring step = BoxWith(L"An error occurred while moving the device");
    EXPECT_NE(std::wstring::npos,
              step.find(L"The camera has not reported its pan and tilt position, so the step cannot be worked out"))
        << Narrow(step);
    EXPECT_EQ(std::wstring::npos, step.find(L"wait for the reading to finish")) << Narrow(step);
    EXPECT_EQ(0, m_responder.CountCaptured("AbsoluteMove", 1));
}

}  // namespace

// File > Read Configuration against a camera of the maker's protocol whose configuration file is
// empty (tests/peers/zov_file_camera.py): the user is told, and the transfer commands come back.
#include <gtest/gtest.h>
#include <fstream>
#include <thread>
#include "ModelController.h"
#include "QuorrelE2eSupport.h"
#include "core/TextHelpers.h"
#include "platform/ui/CmdUI.h"
#include "support/PeerProcess.h"

namespace {

// The far camera that keeps files; its configuration file has nothing in it.
class FileCamera {
public:
    // Gives the script a port file, a journal path and the folder to work in, then learns the port
    // from the port file. False means the process did not start or no port turned up in time.
    bool Start() {
        const std::string portFile = m_folder.Path() + "/port";
        if (!m_process.Start({"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/peers/zov_file_camera.py",
                              portFile, m_folder.Path() + "/journal", m_folder.Path(), "--item", "16=s:Gate camera",
                              "--item", "1=9", "--item", "114=s:00-11-22-33-44-55", "--item",
                              "102=s:2.7.0.r 2014/09/24 00:00:00"},
                             120))
            return false;
        // Up to 1000 tries 10 ms apart, about ten seconds. The file is opened anew each time, as
        // it may not exist yet or hold no number.
        for (int i = 0; i < 1000; ++i) {
            std::ifstream in(portFile);
            if (in >> m_port) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int Port() const { return m_port; }
    // The requests the camera took, a line each.
    std::string Journal() const {
        std::ifstream in(m_folder.Path() + "/journal");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // Declared before the process, so it is destroyed after it: the folder outlives the process
    // object that was given paths in it.
    TempFolder m_folder;
    PeerProcess m_process;
    int m_port = 0;
};

class ReadConfigurationE2e : public QuorrelE2eFixture {
protected:
    // What the frame's update handler says of the command.
    bool Enabled(int32_t command) {
        // The handler writes its answer into ui; the command itself is not run.
        ZRN_CmdUI ui(command);
        Frame()->OnCmdMsg(command, ZRN_CommandTarget::ZRN_CMD_UPDATE, &ui);
        return ui.IsEnabled();
    }
};

TEST_F(ReadConfigurationE2e, AnEmptyFileIsToldAndTheTransferCommandsComeBack) {
    FileCamera far;
    ASSERT_TRUE(far.Start());
    StartProgram();
    ConnectOnLoopback(1, far.Port(), L"ZOV/UDP");
    // Without this check, a command that was off all along would look like one that never came
    // back.
    ASSERT_TRUE(Enabled(33294)) << "Read Configuration is off before any transfer";
    m_boxes->Clear();

    ASSERT_TRUE(Frame()->ExecuteCommand(33294));
    std::wstring told;
    LoadStringResource(429, told);
    // Only the text before the placeholder is known here, so the boxes are compared by that
    // prefix. With no placeholder, find gives npos and the whole text stays.
    told = told.substr(0, told.find(L"%s"));
    EXPECT_TRUE(Until([&] {
        for (const std::wstring& text : m_boxes->Texts())
            if (text.rfind(told, 0) == 0) return true;
        return false;
    }, 20000)) << "the failed read was not reported; boxes: " << m_boxes->Texts().size()
                << (m_boxes->Texts().empty() ? std::string() : QString::fromStdWString(m_boxes->Texts().back()).toStdString())
                << "\n" << far.Journal().substr(far.Journal().size() > 2000 ? far.Journal().size() - 2000 : 0);
    ZRN_Camera* camera = Model()->GetCurrentCamera();
    ASSERT_NE(nullptr, camera);
    // The box alone does not prove that the transfer has ended, so the commands are checked only
    // after the controller holds none for this camera.
    EXPECT_TRUE(Until([&] { return !m_program->GetModelController()->HasFileTransfer(camera, false); }, 5000));
    for (int32_t command : {33294, 33184})
        EXPECT_TRUE(Enabled(command)) << "command " << command << " stays off after the failed transfer";
}

}  // namespace

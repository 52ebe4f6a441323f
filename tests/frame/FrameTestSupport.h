#pragma once
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <memory>
#include "BasePane.h"
#include "ComponentHost.h"
#include "LayoutList.h"
#include "LayoutManager.h"
#include "MainFrame.h"
#include "PanelManager.h"
#include "quorrel/ModelTestSupport.h"
#include "quorrel/ShellTestSupport.h"
#include "xml/SettingsQuorrel.h"

// The real model with a main frame attached, the panels of both code layouts registered as small
// test components, and the user's and the program's layout folders in a private folder.
class FrameFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ZRN_ComponentHost::ClearRegistry();
        const std::pair<const wchar_t*, int32_t> components[] = {
            {L"Dialog_Connect", 131},  {L"Dialog_Log", 129},      {L"Dialog_Lens", 139},
            {L"Dialog_Properties", 155}, {L"Dialog_Install", 157}, {L"Dialog_Video", 153},
            {L"Dialog_Advanced", 145}, {L"Dialog_PanTiltJoystick", 130}, {L"Dialog_Setup", 212},
            {L"Dialog_Tour", 277},     {L"Dialog_Exposure", 184}, {L"Dialog_Status", 354},
        };
        for (const auto& [name, caption] : components)
            ZRN_ComponentHost::RegisterComponent({name, caption, &ShellTestComponent::Factory});
        m_userFolder = m_home.WidePath() + L"/user";
        m_programFolder = m_home.WidePath() + L"/program";
        std::filesystem::create_directories(m_home.Path() + "/program");
        ZRN_LayoutList::SetFolders(m_userFolder, m_programFolder);
        ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
        settings.m_layoutFile.Set(L"");
        settings.m_showDefaultUISelector.Set(0);
        settings.m_logEnableDiagnosticLog.Set(0);
        settings.m_mainWnd.Value() = {-1, -1, -1, -1};
        settings.m_mainWndMax.Set(0);
        m_frame = std::make_unique<ZRN_MainFrame>();
        ASSERT_EQ(m_frame->Create(m_model.get(), &m_controller), ZRN_STATUS_OK);
        m_frame->resize(1000, 700);
    }
    void TearDown() override {
        m_frame.reset();
        ZRN_LayoutList::SetFolders(L"", L"");
        ZRN_ComponentHost::ClearRegistry();
        ModelFixture::TearDown();
    }
    ZRN_LayoutManager* Layouts() { return m_frame->GetLayoutManager(); }
    ZRN_PanelManager* Panels() { return Layouts()->GetPanelManager(); }
    // The component names of the panels, in the panel manager's order.
    std::vector<std::wstring> PanelComponents() {
        std::vector<std::wstring> names;
        for (size_t i = 0; i < Panels()->GetPanelCount(); ++i) {
            const auto& components = Panels()->GetPanel(i).pane->GetHost()->GetComponents();
            names.push_back(components.empty() ? L"" : components.front()->GetName());
        }
        return names;
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // A camera made current in the model (a setting event of kind 0 reaches the frame).
    ZRN_Camera* Connect() {
        ZRN_Camera* camera = MakeModelCamera();
        m_cameras.push_back(camera);
        EXPECT_EQ(m_model->AddCamera(camera), ZRN_STATUS_OK);
        EXPECT_EQ(m_model->SetCurrentCamera(camera), ZRN_STATUS_OK);
        return camera;
    }
    // An open event of the camera, delivered through the model's camera source.
    void Open(ZRN_Camera* camera, int32_t stage, int32_t status) {
        ZRN_ModelCameraOpenEvent event;
        event.m_camera = camera;
        event.m_stage = stage;
        event.m_status = status;
        m_model->GetCameraEventSource()->Fire(event, nullptr);
        Settle();
    }
    // Connected as the frame sees it: current camera, open events up to "connected".
    ZRN_Camera* ConnectFully() {
        ZRN_Camera* camera = Connect();
        Settle();
        Open(camera, 2, 0);
        Open(camera, 3, 0);
        return camera;
    }
    void Disconnect() {
        m_model->SetCurrentCamera(nullptr);
        Settle();
    }
    std::wstring ConnectionText() const { return m_frame->GetConnectionText()->text().toStdWString(); }

    std::wstring m_userFolder;
    std::wstring m_programFolder;
    std::unique_ptr<ZRN_MainFrame> m_frame;
    // Cameras handed to the model, which deletes them.
    std::vector<ZRN_Camera*> m_cameras;
};

/*
 * Puts the panel under test on a camera: SetUp clears the component registry, registers the panel
 * and gives the main window a fresh host, and Open adds a camera and attaches the host to the
 * model. The remaining helpers find a column by output kind, read its cells and choices, and
 * commit edits. Open also fills m_camera and m_video, which are null until it has run.
 */
#pragma once
#include <QMainWindow>
#include "ComponentHost.h"
#include "ComponentModelViewDialog.h"
#include "VideoOutputsDialog.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoStreaming.h"
#include "quorrel/ModelTestSupport.h"
#include "widgets/ListCtrlEdit.h"

// A Video Outputs panel in a component host of a main window, on a camera of the maker's line.

using Panel = ZRN_VideoOutputsDialog;
using Encoder = ZRN_DevicePropertiesVideoStreaming;

class VideoOutputsGui : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ZRN_ComponentHost::ClearRegistry();
        ASSERT_EQ(ZRN_STATUS_OK, Panel::Register());
        m_host = new ZRN_ComponentHost();
        m_frame.setCentralWidget(m_host);
        m_frame.resize(600, 700);
    }
    void TearDown() override {
        if (m_host) m_host->AttachModel(nullptr, nullptr);
        // The frame took ownership in setCentralWidget. Deleting the host here also takes it out
        // of its parent, so the frame's destructor does not delete it again.
        delete m_host;
        ZRN_ComponentHost::ClearRegistry();
        ModelFixture::TearDown();
    }
    // A camera of the model; encoder 0 gets the codec given.
    Panel* Open(int32_t model, int32_t firstCodec) {
        auto* camera = static_cast<ZRN_CameraCorvane*>(MakeModelCamera("00:11:22:33:44:55"));
        EXPECT_EQ(ZRN_STATUS_OK, camera->SetModelType(model));
        camera->SetFeature(Panel::FEATURE_VIDEO, true);
        camera->SetFeature(Panel::FEATURE_MAKER_PROTOCOL, true);
        m_video = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties())->GetVideo();
        m_video->GetEncoder(0)->SetVideoCodec(firstCodec);
        EXPECT_EQ(ZRN_STATUS_OK, m_model->AddCamera(camera));
        EXPECT_EQ(ZRN_STATUS_OK, m_model->SetCurrentCamera(camera));
        m_camera = camera;
        EXPECT_EQ(ZRN_STATUS_OK, m_host->AddComponent(L"Dialog_VideoOutputs", 0, 0, 100, 100, 1));
        m_host->AttachModel(m_model.get(), &m_controller);
        m_frame.show();
        // The host must hold no component before Open, or front() may return an older one; tests
        // that open several panels empty the host in between.
        auto* component = static_cast<ZRN_ComponentModelViewDialog*>(m_host->GetComponents().front());
        return static_cast<Panel*>(component->GetPanel());
    }
    // The column of encoder n (kind 1) or of the display (kind 2).
    static int32_t Column(Panel* panel, int32_t kind, int32_t nth = 0) {
        const auto& records = panel->GetRecords();
        // The search starts at record 1, so a column found is at least 1 and -1 means no match.
        // The countdown moves only on records of the right kind: with nth 1, the first match
        // lowers it to 0 and the second is returned.
        for (size_t i = 1; i < records.size(); ++i)
            if (records[i].kind == kind && nth-- == 0) return int32_t(i);
        return -1;
    }
    static std::vector<std::wstring> ColumnTexts(Panel* panel, int32_t column) {
        std::vector<std::wstring> texts;
        for (int32_t row = 0; row < Panel::ROW_COUNT; ++row) texts.push_back(panel->GetCellText(column, row));
        return texts;
    }
    static std::vector<std::wstring> ChoiceTexts(Panel* panel, int32_t column, int32_t row) {
        std::vector<std::wstring> texts;
        for (const auto& choice : panel->GetChoices(column, row)) texts.push_back(choice.m_text);
        return texts;
    }
    int Commit(Panel* panel, int32_t column, int32_t row, const std::wstring& text) {
        return panel->Commit(column, row, 0, &text);
    }

    QApplication* m_app = ZrnTestApp();  // before the first widget
    QMainWindow m_frame;
    ZRN_ComponentHost* m_host = nullptr;
    ZRN_Camera* m_camera = nullptr;
    ZRN_DevicePropertiesVideo* m_video = nullptr;
};


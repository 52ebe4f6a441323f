/*
 * Runs the live video panel: it owns the display and its device, and borrows a scene and a
 * pipeline that the model creates and destroys. OnInitDialog opens the display, AttachModel and
 * camera changes give the window a scene through SetCamera, and StartVideo builds the pipeline on
 * that scene and device. Teardown goes the other way: pipeline, scene, device, display.
 * m_playWanted remembers whether the user wants video, so that hiding the panel can stop the
 * stream and showing it can start it again.
 */
#include "VideoDialog.h"
#include <QAction>
#include <QMenu>
#include <QToolButton>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "ModelViewDialogToolBar.h"
#include "QuorrelModel.h"
#include "VideoSceneEdit.h"
#include "app/ModelCameraPropertyEvent.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelCameraVideoStateEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "comm/CameraCommParams.h"
#include "core/LogSite.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Controls.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PrivateMessage.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ToolBarBuilder.h"
#include "platform/ui/WaitCursor.h"
#include "video/VideoPipeline.h"
#include "xml/SettingsQuorrel.h"

ZRN_SOURCE_FILE();

namespace {

// The camera setting ids of the pan and tilt positions, and the property ids of the video
// display resolution and of a text overlay the camera added.
constexpr int32_t kSettingPan = 9;
constexpr int32_t kSettingTilt = 10;
constexpr int32_t kPropertyDisplayResolution = 16;
constexpr int32_t kPropertyTextOverlayAdded = 62;
// The model setting event of a new current camera.
constexpr int32_t kCurrentCameraChanged = 0;

ZRN_SettingsQuorrel& Settings() { return ZRN_SettingsQuorrel::GetInstance(); }

}  // namespace

ZRN_VideoDialog::ZRN_VideoDialog() : ZRN_ModelViewDialog(IDD) {
    // The video handlers look up scene, pipeline and camera when they run, so they can be added
    // before any of these exist.
    AddVideoCommands();
    AddOverlayCommands();
}

ZRN_VideoDialog::~ZRN_VideoDialog() {
    // A panel still attached tears down here what DetachModel would.
    if (ZRN_QuorrelModel* model = GetModel()) DetachModel(model);
    // Does nothing if DetachModel has already released the display; otherwise it covers a panel
    // that was never attached to a model.
    ReleaseDisplay();
}

ZRN_Status ZRN_VideoDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Video", CAPTION_STRING, &ZRN_ComponentModelViewDialogT<ZRN_VideoDialog>::CreateComponent});
}

// Must run before a model is attached if the panel is to show anything, because SetCamera creates
// a scene only when the device exists.
bool ZRN_VideoDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    const QRect client = rect();
    QWidget* video = GetDlgItem(IDC_VIDEO);
    QRect videoRect = video ? video->geometry() : client;

    m_toolBar = new ZRN_ModelViewDialogToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("VideoToolBar"));
    m_toolBar->RemoveBarStyle(ZRN_BaseToolBar::ZRN_CBRS_BORDER_BOTTOM | ZRN_BaseToolBar::ZRN_CBRS_GRIPPER);
    m_toolBar->setIconSize(QSize(16, 16));
    ZRN_ToolBarBuilder::Build(TOOLBAR_ID, m_toolBar);
    for (QAction* action : m_toolBar->actions()) {
        const int32_t id = ZRN_CommandBinder::GetCommandId(action);
        // A whole button just opens its menu; a split button also has a command of its own on its
        // main part.
        const bool whole = id == ID_SET_DYNAMIC_TEXT || id == ID_APPEND_DYNAMIC_TEXT;
        const bool split = id == ID_EDIT_TEXT_COLOR || id == ID_EDIT_BACKGROUND_COLOR ||
                           id == ID_EDIT_BORDER_COLOR || id == ID_EDIT_BITMAP || id == ID_GRID;
        if (!whole && !split) continue;
        // The drop-down menu is made afresh from menu 165 each time it opens.
        auto* holder = new QMenu(this);
        QObject::connect(holder, &QMenu::aboutToShow, this, [this, holder, id] {
            // Items from the previous opening belong to the holder, so clear deletes them.
            holder->clear();
            if (QMenu* made = MakeDropDownMenu(id)) {
                // Works on a copy of the list, since removeAction changes the menu's own.
                const QList<QAction*> items = made->actions();
                for (QAction* item : items) {
                    made->removeAction(item);
                    // The new parent keeps the item alive when the emptied menu is deleted below.
                    item->setParent(holder);
                    holder->addAction(item);
                }
                delete made;
            }
            PrepareOverlayMenu(holder);
        });
        QObject::connect(holder, &QMenu::triggered, this, [this](QAction* item) {
            // The command is checked against its enabled state again at the moment it is picked.
            // Items with id 0 do nothing.
            if (const int32_t command = ZRN_CommandBinder::GetCommandId(item)) ExecuteIfEnabled(command, true);
        });
        action->setMenu(holder);
        m_toolBar->SetButtonDropDown(id, true, whole);
    }
    const int32_t h = m_toolBar->GetButtonsSize().height();
    // QRect::bottom is the last row inside the rectangle, hence the + 1. With a client 300 high
    // and buttons 26 high, bottom is 299 and the bar starts at 274, filling rows 274 to 299.
    m_toolBar->setGeometry(videoRect.left(), client.bottom() + 1 - h, videoRect.width(), h);
    m_toolBar->raise();
    m_toolBar->show();
    // Gives up the bar's height, so that a video area reaching the bottom edge ends where the bar
    // begins; never below zero.
    videoRect.setHeight(std::max(0, videoRect.height() - h));
    if (video) {
        video->setGeometry(videoRect);
        BindConstraintText(IDC_VIDEO, "CX+CY", this);
    }
    m_toolBar->BindToPanel();
    ZRN_Controls::SetId(m_toolBar, IDC_TOOLBAR);
    BindConstraintText(IDC_TOOLBAR, "CX+Y", this);

    if (video) {
        // The native window must exist before a device can be made for it.
        m_videoWindow.Create(video);
        m_videoWindow.SetCommandHandler([this](int32_t command) { ExecuteIfEnabled(command, true); });
        m_videoWindow.SetMenuHandler([this](QMenu* menu) { PrepareOverlayMenu(menu); });
        auto* display = new ZRN_VideoDisplayGL();
        ZRN_VideoDevice* device = nullptr;
        // The display is kept only if opening it and making the device both succeed. Otherwise it
        // is undone here and the panel still opens, with m_device unset and therefore without a
        // scene.
        if (display->Open() == ZRN_STATUS_OK && display->CreateDevice(m_videoWindow.GetNativeWindow(), device) == ZRN_STATUS_OK &&
            device) {
            m_display = display;
            m_device = device;
        } else {
            if (device) display->ReleaseDevice(device);
            display->Close();
            delete display;
        }
        // There is no scene yet; SetCamera supplies one once a model is attached.
        m_videoWindow.AttachScene(nullptr, m_device);
    }
    return true;
}

ZRN_Camera* ZRN_VideoDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

void ZRN_VideoDialog::InvalidateVideo() {
    if (QWidget* video = GetDlgItem(IDC_VIDEO)) video->update();
    m_videoWindow.Invalidate(nullptr);
}

void ZRN_VideoDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    if (!model) return;
    // Video state events have a source of their own, which DetachModel has to leave again.
    model->GetVideoStateEventSource()->Add(&GetAttachment());
    SetCamera(model->GetCurrentCamera());
}

// Replaces the scene with one for the given camera; null leaves the panel empty. The running video
// is dropped and not restarted here.
ZRN_Status ZRN_VideoDialog::SetCamera(ZRN_Camera* camera) {
    ZRN_QuorrelModel* model = GetModel();
    if (!model) return ZRN_STATUS_OK;
    // Keeps the scene and a running pipeline when the current camera is announced again without a
    // change.
    if (m_scene && m_scene->GetCamera() == camera) return ZRN_STATUS_OK;
    // The pipeline was created on the old scene, so it has to go before the scene does.
    if (m_pipeline) {
        ZRN_WaitCursor wait;
        model->DestroyVideoPipeline(&m_pipeline);
    }
    // Takes the old scene away from the window before it is destroyed, so the window cannot draw
    // from a dead pointer.
    m_videoWindow.AttachScene(nullptr, m_device);
    if (m_scene && m_scene->GetCamera()) model->DestroyCameraScene(m_scene->GetCamera(), &m_scene);
    m_scene = nullptr;
    ZRN_Status st = ZRN_STATUS_OK;
    if (camera && m_device) {
        st = model->CreateCameraScene(camera, m_scene);
        // A failed creation leaves the window without a scene, and the status goes back to the
        // caller.
        if (st != ZRN_STATUS_OK) m_scene = nullptr;
        m_videoWindow.AttachScene(m_scene, m_device);
    }
    InvalidateVideo();
    return st;
}

// Builds the pipeline but does not run it; StartVideo does that. A second call while one exists is
// refused, as it would overwrite the pointer to the first.
ZRN_Status ZRN_VideoDialog::CreatePipeline() {
    if (m_pipeline) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_QuorrelModel* model = GetModel();
    if (!model) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Status st = model->CreateVideoPipeline(model->GetCurrentCamera(), m_device, m_scene, m_pipeline);
    if (st != ZRN_STATUS_OK) {
        m_pipeline = nullptr;
        return ZRN_FAIL(st);
    }
    ZRN_SettingsQuorrel& settings = Settings();
    // The stored grid and statistics settings are read afresh for each new pipeline. Video can be
    // created without a scene, so only low power is set unconditionally.
    if (m_scene) {
        m_scene->SetGridVisible(settings.m_videoGrid.Value() != 0, false);
        m_scene->SetGridLines(settings.m_videoGridCX.Value(), settings.m_videoGridCY.Value(), false);
        m_scene->SetSafeAreas(settings.m_videoGridActionSafeCX.Value(), settings.m_videoGridActionSafeCY.Value(),
                              settings.m_videoGridTitleSafeCX.Value(), settings.m_videoGridTitleSafeCY.Value(), false);
        m_scene->SetGridBorderMode(settings.m_videoGridBorder.Value(), false);
        m_scene->SetShowStatistics(settings.m_videoShowStats.Value() != 0);
    }
    m_pipeline->SetLowPower(settings.m_videoLowPower.Value() != 0);
    return ZRN_STATUS_OK;
}

void ZRN_VideoDialog::StartVideo() {
    // A posted start can arrive after the panel has been hidden again.
    if (!isVisible()) return;
    ZRN_WaitCursor wait;
    if (!m_pipeline) {
        const ZRN_Status st = CreatePipeline();
        if (st != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            // Told once: the panel tries again when Play is pressed, not by itself (a start on its
            // way while the box shows included).
            m_playWanted = false;
            ShowStatusErrorBox(STRING_START_FAILED, st);
            return;
        }
    }
    // The model is not null here: CreatePipeline fails without one, and DetachModel gives up the
    // pipeline.
    GetModel()->SetVideoPipelineRunning(m_pipeline, 1);
}

// Leaves m_playWanted alone, so that a stop caused by hiding the panel does not cancel the user's
// wish; the Stop command clears it itself.
void ZRN_VideoDialog::StopVideo() {
    ZRN_WaitCursor wait;
    ZRN_QuorrelModel* model = GetModel();
    if (m_pipeline && model) {
        model->SetVideoPipelineRunning(m_pipeline, 0);
        model->DestroyVideoPipeline(&m_pipeline);
    }
}

void ZRN_VideoDialog::OnVideoCommand(intptr_t command) {
    switch (command) {
    case 0:
        StopVideo();
        break;
    case 1:
        // Asked again on delivery, because the user may have pressed Stop after the start was
        // posted.
        if (m_playWanted) StartVideo();
        break;
    default:
        ZRN_LOG(ZRN_LOG_ERROR, L"VideoDialog - Unhandled video command: %d", static_cast<int>(command));
        break;
    }
}

// Receives the starts and stops that OnVisibilityChanged posts; everything else goes to the base
// class.
bool ZRN_VideoDialog::event(QEvent* event) {
    if (const ZRN_PrivateMessage* message = ZRN_PrivateMessage::From(event)) {
        if (message->GetMessage() == WM_VIDEO_COMMAND) {
            OnVideoCommand(message->GetWParam());
            return true;
        }
    }
    return ZRN_ModelViewDialog::event(event);
}

// Posts the start or stop instead of doing it here, so it runs once the show or hide has been
// handled. After Play, hiding the panel posts 0 and removes the pipeline; showing it finds
// m_playWanted still set and posts 1.
void ZRN_VideoDialog::OnVisibilityChanged(bool shown) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera || !m_scene) return;
    if (!shown) {
        ZRN_PrivateMessage::Post(this, WM_VIDEO_COMMAND, 0, 0);
        return;
    }
    // Starts at -1 so that a query which leaves it untouched is not taken for mode 0, the one mode
    // that allows the start.
    int32_t mode = -1;
    camera->GetDeviceMode(mode);
    if (!m_pipeline && camera->IsFeatureSupported(FEATURE_VIDEO) && mode == 0 && m_playWanted)
        ZRN_PrivateMessage::Post(this, WM_VIDEO_COMMAND, 1, 0);
}

int32_t ZRN_VideoDialog::OnCameraVideoState(ZRN_ModelCameraVideoStateEvent& event) {
    if (event.m_kind != 0) return 0;
    ZRN_WaitCursor wait;
    if (event.m_state == ZRN_VideoComponent::ZRN_STATE_STOPPING ||
        event.m_state == ZRN_VideoComponent::ZRN_STATE_STOPPED) {
        // The event may concern the pipeline of another panel, which must not end this one.
        if (event.m_pipeline != m_pipeline) {
            ZRN_LOG(ZRN_LOG_DEV, L"Video window already exists. Video not found for window 0x%016llx",
                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
            return 0;
        }
        // The pipeline is given up as soon as it begins stopping; the later stopped state needs no
        // further work here.
        if (event.m_state == ZRN_VideoComponent::ZRN_STATE_STOPPING && m_pipeline && GetModel())
            GetModel()->DestroyVideoPipeline(&m_pipeline);
    }
    return 0;
}

int32_t ZRN_VideoDialog::OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) {
    // Only a text on the camera shown here matters, as other cameras report through the same
    // event.
    if (event.m_propertyId == kPropertyTextOverlayAdded) {
        // A text the camera made (the device side writes one) shows at once, video or not.
        if (m_scene && event.m_camera && m_scene->GetCamera() == event.m_camera) m_scene->AddNewObjectElements();
        return 0;
    }
    if (event.m_propertyId != kPropertyDisplayResolution) return 0;
    // A pipeline that is preparing or paused keeps the scene as it is; in other states, or with no
    // pipeline, the scene takes the event's camera again.
    if (m_pipeline) {
        const int32_t state = m_pipeline->GetState();
        if (state == ZRN_VideoComponent::ZRN_STATE_PREPARING || state == ZRN_VideoComponent::ZRN_STATE_PAUSED) return 0;
    }
    if (m_scene) m_scene->SetCamera(event.m_camera);
    return 0;
}

int32_t ZRN_VideoDialog::OnCameraSetting(ZRN_ModelCameraSettingEvent& event) {
    // Redraws when the camera moves.
    if (event.m_settingId == kSettingPan || event.m_settingId == kSettingTilt) InvalidateVideo();
    return 0;
}

int32_t ZRN_VideoDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    if (event.m_kind == kCurrentCameraChanged) SetCamera(CurrentCamera());
    return 0;
}

// Undoes AttachModel and also releases the display. The pipeline goes first, then the window lets
// go of scene and device, and only then are those two released.
void ZRN_VideoDialog::DetachModel(ZRN_QuorrelModel* model) {
    // The base class detaches first, so the code below uses the parameter and does not rely on
    // GetModel.
    ZRN_ModelViewDialog::DetachModel(model);
    if (!model) return;
    model->GetVideoStateEventSource()->Remove(&GetAttachment());
    if (m_pipeline) model->DestroyVideoPipeline(&m_pipeline);
    m_videoWindow.AttachScene(nullptr, nullptr);
    ZRN_Camera* camera = model->GetCurrentCamera();
    if (camera && m_scene && m_scene->GetCamera() == camera) model->DestroyCameraScene(camera, &m_scene);
    m_scene = nullptr;
    ReleaseDisplay();
}

// Can be called repeatedly: the null display pointer marks that nothing is left to do. The window
// drops the device before it is released, and the device goes before the display that made it.
void ZRN_VideoDialog::ReleaseDisplay() {
    if (!m_display) return;
    m_videoWindow.AttachScene(nullptr, nullptr);
    if (m_device) m_display->ReleaseDevice(m_device);
    m_device = nullptr;
    m_display->Close();
    delete m_display;
    m_display = nullptr;
}

void ZRN_VideoDialog::AddVideoCommands() {
    AddCommand(ID_PLAY, [this] {
        // Set before the start, so that a failed start can clear it again.
        m_playWanted = true;
        StartVideo();
    });
    AddUpdate(ID_PLAY, [this](ZRN_CmdUI& ui) {
        ZRN_Camera* camera = CurrentCamera();
        const int32_t state = m_pipeline ? m_pipeline->GetState() : -1;
        ui.Enable(m_scene && camera && camera->IsFeatureSupported(FEATURE_VIDEO) &&
                  (!m_pipeline || state == ZRN_VideoComponent::ZRN_STATE_STOPPED ||
                   state == ZRN_VideoComponent::ZRN_STATE_RUNNING));
    });
    AddCommand(ID_STOP, [this] {
        // Cleared first, so that a start already posted is dropped when it arrives.
        m_playWanted = false;
        StopVideo();
    });
    AddUpdate(ID_STOP, [this](ZRN_CmdUI& ui) {
        ui.Enable(m_scene && m_pipeline && m_pipeline->GetState() != ZRN_VideoComponent::ZRN_STATE_STOPPED);
    });
    // Flips the stored setting (0 becomes 1, any other value 0) and hands the result to the
    // current camera's connection only. Without a camera nothing changes.
    AddCommand(ID_STREAM_OVER_TCP, [this] {
        ZRN_Camera* camera = CurrentCamera();
        if (!camera) return;
        ZRN_SettingInt32& setting = Settings().m_streamOverTCP;
        setting.Set(setting.Value() == 0 ? 1 : 0);
        if (ZRN_CameraCommParams* comm = camera->GetCommParams()) comm->SetStreamOverTcp(setting.Value() != 0);
    });
    AddUpdate(ID_STREAM_OVER_TCP, [this](ZRN_CmdUI& ui) {
        ui.Enable(CurrentCamera() != nullptr);
        ui.SetCheck(Settings().m_streamOverTCP.Value() != 0 ? 1 : 0);
    });
    // Edit mode is kept by the model for each camera, not by the panel. It cannot be switched in
    // full screen, and the update handler below greys it out on the same condition.
    AddCommand(ID_EDIT_MODE, [this] {
        ZRN_Camera* camera = m_scene ? m_scene->GetCamera() : nullptr;
        ZRN_QuorrelModel* model = GetModel();
        if (!camera || !model || m_videoWindow.IsFullScreen()) return;
        model->SetEditMode(camera, !model->GetEditMode(camera));
        InvalidateVideo();
    });
    AddUpdate(ID_EDIT_MODE, [this](ZRN_CmdUI& ui) {
        ui.Enable(m_scene && !m_videoWindow.IsFullScreen());
        ZRN_Camera* camera = m_scene ? m_scene->GetCamera() : nullptr;
        ui.SetCheck(camera && GetModel() && GetModel()->GetEditMode(camera) ? 1 : 0);
    });
    AddCommand(ID_GRID, [this] {
        if (!m_scene) return;
        m_scene->SetGridVisible(!m_scene->GetGrid().IsVisible(), true);
        // Stores what the scene reports after the switch, so setting and picture agree.
        Settings().m_videoGrid.Set(m_scene->GetGrid().IsVisible() ? 1 : 0);
    });
    AddUpdate(ID_GRID, [this](ZRN_CmdUI& ui) {
        ui.Enable(m_scene != nullptr);
        ui.SetCheck(m_scene && m_scene->GetGrid().IsVisible() ? 1 : 0);
    });
    AddCommand(ID_STATISTICS, [this] {
        if (!m_scene) return;
        m_scene->SetShowStatistics(!m_scene->IsShowStatistics());
        Settings().m_videoShowStats.Set(m_scene->IsShowStatistics() ? 1 : 0);
    });
    AddUpdate(ID_STATISTICS, [this](ZRN_CmdUI& ui) {
        ui.Enable(m_scene != nullptr);
        ui.SetCheck(m_scene && m_scene->IsShowStatistics() ? 1 : 0);
    });
    AddCommand(ID_LOW_POWER, [this] {
        ZRN_SettingInt32& setting = Settings().m_videoLowPower;
        // With a pipeline, its own state is switched and then stored; without one, only the
        // setting flips and CreatePipeline applies it later. The check mark below reads from the
        // same two places.
        if (m_pipeline) {
            m_pipeline->SetLowPower(!m_pipeline->GetLowPower());
            setting.Set(m_pipeline->GetLowPower() ? 1 : 0);
        } else {
            setting.Set(setting.Value() == 0 ? 1 : 0);
        }
    });
    AddUpdate(ID_LOW_POWER, [this](ZRN_CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck((m_pipeline ? m_pipeline->GetLowPower() : Settings().m_videoLowPower.Value() != 0) ? 1 : 0);
    });
    AddCommand(ID_FULL_SCREEN, [this] { m_videoWindow.SetFullScreen(true); });
    // Only the menus of the whole drop-down buttons act.
    AddCommand(ID_SET_DYNAMIC_TEXT, [] {});
    // These empty handlers give the two buttons a command, while their menu items run through the
    // holder's triggered signal.
    AddCommand(ID_APPEND_DYNAMIC_TEXT, [] {});
}

// Builds the whole context menu and moves the part that belongs to one button into a new menu. The
// caller deletes the result; null means that the button has no entry or that the menu or its
// submenu was not found.
QMenu* ZRN_VideoDialog::MakeDropDownMenu(int32_t button) {
    struct Pick {
        int32_t button;
        int32_t popup;
        int32_t item;
    };
    // Each entry names a popup of the context menu and the item in it whose submenu is wanted; -1
    // takes the popup itself. ID_EDIT_BITMAP gets the submenu of item 1 in popup 2, and ID_GRID
    // all of popup 3.
    static constexpr Pick kPicks[] = {
        {ID_EDIT_TEXT_COLOR, 1, 1},     {ID_EDIT_BACKGROUND_COLOR, 1, 2}, {ID_EDIT_BORDER_COLOR, 1, 3},
        {ID_EDIT_BITMAP, 2, 1},         {ID_SET_DYNAMIC_TEXT, 1, 5},      {ID_APPEND_DYNAMIC_TEXT, 1, 6},
        {ID_GRID, 3, -1},
    };
    const ZRN_Resources* resources = ZRN_Resources::Get();
    const ZRN_MenuTemplate* menu = resources ? resources->FindMenu(ZRN_VideoWindow::CONTEXT_MENU_ID) : nullptr;
    if (!menu) {
        ZRN_LOG(ZRN_LOG_ERROR, L"VideoDialog - Menu %d is missing", ZRN_VideoWindow::CONTEXT_MENU_ID);
        return nullptr;
    }
    for (const Pick& pick : kPicks) {
        if (pick.button != button) continue;
        // This menu dies at the end of the block, so whatever is returned has to be moved out of
        // it.
        QMenu all;
        ZRN_MenuBuilder::BuildMenu(*menu, &all);
        QMenu* popup = ZRN_MenuBuilder::GetSubMenu(&all, pick.popup);
        if (popup && pick.item >= 0) popup = ZRN_MenuBuilder::GetSubMenu(popup, pick.item);
        if (!popup) return nullptr;
        auto* result = new QMenu(this);
        const QList<QAction*> items = popup->actions();
        for (QAction* item : items) {
            popup->removeAction(item);
            item->setParent(result);
            // A submenu needs a new owner as well. Passing its window flags keeps it a popup,
            // since the plain setParent would reset them and make it an embedded child.
            if (item->menu()) item->menu()->setParent(result, item->menu()->windowFlags());
            result->addAction(item);
        }
        return result;
    }
    return nullptr;
}

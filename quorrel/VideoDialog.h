#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include "ModelViewDialog.h"
#include "VideoWindow.h"
#include "core/Status.h"

class QEvent;
class QFont;
class ZRN_Bitmap;
class QMenu;
class ZRN_Camera;
class ZRN_ModelViewDialogToolBar;
class ZRN_VideoDevice;
class ZRN_VideoDisplayGL;
class ZRN_VideoPipeline;
class ZRN_VideoSceneEdit;

// The Video panel ("Dialog_Video"): the current camera's live video in a video window with a
// toolbar to play and stop it, stream over TCP, switch between pan/tilt/zoom and overlay editing,
// show the alignment grid and the streaming statistics and decode in low power. The panel owns
// the OpenGL display and device of its window; the model makes the pipeline on the panel's
// request and lends it the camera's overlay scene. The overlay commands live in
// VideoDialogOverlay.cpp.
class ZRN_VideoDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t IDD = 135;
    static constexpr int32_t CAPTION_STRING = 153;
    static constexpr int32_t IDC_VIDEO = 1046;
    static constexpr int32_t IDC_TOOLBAR = 59392;
    static constexpr int32_t TOOLBAR_ID = 150;
    // The panel's own message: wParam 0 stops the video, 1 starts it.
    static constexpr uint32_t WM_VIDEO_COMMAND = 0x8001;

    enum : int32_t {
        ID_PLAY = 32821,
        ID_STOP = 32822,
        ID_STREAM_OVER_TCP = 33292,
        ID_EDIT_MODE = 32829,
        ID_GRID = 33299,
        ID_NEW_TEXT = 32835,
        ID_SET_DYNAMIC_TEXT = 33270,
        ID_APPEND_DYNAMIC_TEXT = 33271,
        ID_NEW_BITMAP = 32961,
        ID_EDIT_TEXT_COLOR = 32910,
        ID_EDIT_BACKGROUND_COLOR = 32960,
        ID_EDIT_BORDER_COLOR = 33222,
        ID_EDIT_BITMAP = 33224,
        ID_STATISTICS = 33295,
        ID_LOW_POWER = 33307,
        ID_FULL_SCREEN = 33309,
    };
    // The camera feature that says the camera streams video.
    static constexpr int32_t FEATURE_VIDEO = 9;
    static constexpr int32_t STRING_START_FAILED = 199;

    ZRN_VideoDialog();
    ~ZRN_VideoDialog() override;

    // Adds "Dialog_Video" to the component registry.
    static ZRN_Status Register();

    bool OnInitDialog() override;
    void AttachModel(ZRN_QuorrelModel* model) override;
    void DetachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraVideoState(ZRN_ModelCameraVideoStateEvent& event) override;
    int32_t OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) override;
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;
    void OnVisibilityChanged(bool shown) override;
    bool GetStatusText(int32_t id, std::wstring& text) override;

    ZRN_Status SetCamera(ZRN_Camera* camera);
    ZRN_Status CreatePipeline();
    void StartVideo();
    void StopVideo();

    ZRN_VideoPipeline* GetPipeline() const { return m_pipeline; }
    ZRN_VideoSceneEdit* GetScene() const { return m_scene; }
    ZRN_VideoDevice* GetDevice() const { return m_device; }
    ZRN_VideoWindow& GetVideoWindow() { return m_videoWindow; }
    ZRN_ModelViewDialogToolBar* GetToolBar() const { return m_toolBar; }
    bool IsPlayWanted() const { return m_playWanted; }
    // The pop-up of menu 165 that a toolbar drop-down button opens (a new menu owned by the
    // panel); null for other buttons.
    QMenu* MakeDropDownMenu(int32_t button);
    // Fills and updates a menu of the panel's overlay commands (public for the video window's
    // context menu).
    void PrepareMenu(QMenu* menu) { PrepareOverlayMenu(menu); }
    const std::deque<std::wstring>& GetImageNames() const { return m_imageNames; }

protected:
    bool event(QEvent* event) override;

private:
    void AddVideoCommands();
    void AddOverlayCommands();
    void OnVideoCommand(intptr_t command);
    void ReleaseDisplay();
    ZRN_Camera* CurrentCamera() const;
    void InvalidateVideo();
    // Fills the colour, font, image and dynamic-text entries of a pop-up of menu 165 and binds
    // its commands to the panel.
    void PrepareOverlayMenu(QMenu* menu);
    // The file dialog and the bitmap it names; false (after any box) when nothing was imported.
    bool ImportBitmap(ZRN_Bitmap& bitmap, std::wstring& name);
    bool ChooseFont(QFont& font, bool editing);

    ZRN_VideoPipeline* m_pipeline = nullptr;
    ZRN_VideoSceneEdit* m_scene = nullptr;
    ZRN_VideoDisplayGL* m_display = nullptr;
    ZRN_VideoDevice* m_device = nullptr;
    ZRN_ModelViewDialogToolBar* m_toolBar = nullptr;
    ZRN_VideoWindow m_videoWindow;
    bool m_playWanted = true;
    std::deque<std::wstring> m_imageNames;
};

#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include <QPointer>
#include "LayoutList.h"
#include "core/Status.h"

class ZRN_BarNameTable;
class ZRN_BasePane;
class ZRN_ConfigUI;
class ZRN_MainFrame;
class ZRN_ModelController;
class ZRN_PanelManager;
class ZRN_QuorrelModel;
class ZRN_QuorrelView;
class ZRN_UIState;
class ZRN_VideoDialog;
class QWidget;

// Arranges the controller's user interface: the docking panels, the main view's components and
// the places of all bars. It lists the named layouts of the user's and the program's layout
// folders, loads and saves them, and builds the two layouts that exist in code: the
// disconnected layout and the factory layout. The current layout is the setting LayoutFile.
class ZRN_LayoutManager {
public:
    struct PanelSpec {
        const wchar_t* component;
        int32_t captionId;
        int32_t dockBar;
        bool visible;
        bool fixed;
    };
    static const std::deque<PanelSpec>& DisconnectedLayout();
    static const std::deque<PanelSpec>& FactoryLayout();

    ZRN_LayoutManager();
    ~ZRN_LayoutManager();
    ZRN_LayoutManager(const ZRN_LayoutManager&) = delete;
    ZRN_LayoutManager& operator=(const ZRN_LayoutManager&) = delete;

    ZRN_Status Init(ZRN_MainFrame* frame, int32_t firstId, int32_t lastId);
    ZRN_Status AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller);
    ZRN_Status SetMainView(ZRN_QuorrelView* view);
    ZRN_Status RemoveMainView(ZRN_QuorrelView* view);
    ZRN_QuorrelView* GetMainView() const { return m_view; }
    ZRN_PanelManager* GetPanelManager() const { return m_panels; }
    ZRN_ConfigUI* GetConfig() const { return m_config.get(); }
    ZRN_UIState* GetUIState() const { return m_uiState; }
    ZRN_BarNameTable* GetBarNames() const { return m_barNames.get(); }
    bool IsConnected() const;

    // Writes the layout on the screen into LayoutFile when that is the file it came from;
    // otherwise only captures the bars' places. No command of the user's asked for this save: its
    // failure is told by the program's save notice (and logged), never as the reason of the box of
    // the command it runs in.
    ZRN_Status SaveCurrentLayout();
    ZRN_Status LoadLayout(const std::wstring& path);
    ZRN_Status SelectLayout(int32_t index);
    ZRN_Status CreateLayout(const std::wstring& name, bool copyCurrent);
    ZRN_Status ImportLayout(const std::wstring& path);
    ZRN_Status ExportLayout(const std::wstring& path);
    ZRN_Status RevertCurrentLayout();
    bool CanRevert();
    const std::deque<ZRN_LayoutRecord>& GetLayouts();
    bool IsLayoutIndexValid(int32_t index);
    bool IsCurrentLayout(int32_t index);

    ZRN_Status CreateDisconnectedLayout();
    ZRN_Status CreateFactoryLayout();
    ZRN_Status RevertToDefault();
    ZRN_Status OnConnected();
    ZRN_Status OnDisconnected();
    ZRN_Status ShowLayoutSelector();

    ZRN_Status ShowComponent(const std::wstring& name, int32_t captionId, int32_t dockBar, bool fixed);
    ZRN_Status CreatePanel(ZRN_BasePane*& pane, int32_t dockBar, bool visible);
    ZRN_Status CreateComponentPanel(const std::wstring& name, int32_t captionId, int32_t dockBar, bool visible,
                                    bool fixed, bool activate);
    ZRN_Status DeletePanel(ZRN_BasePane* pane);
    ZRN_Status DeleteActivePanel();
    ZRN_Status HideActivePanel();
    ZRN_Status ActivateNextPanel(bool forward);
    ZRN_Status CopyActivePanel();
    ZRN_Status PasteActivePanel();
    // The box for a paste that failed: an empty clipboard or another program's text
    // (ZRN_STATUS_FILE_INVALID_FORMAT) is told as such, any other status as a read failure.
    static void ShowPasteFailure(ZRN_Status status);
    ZRN_BasePane* GetActivePanel() const;
    bool CanCopyPanel(ZRN_BasePane* pane) const;
    bool CanPastePanel() const;

    ZRN_Status CaptureDockState();
    ZRN_Status RestoreDockState();
    void RegisterPanelNames();
    void UnregisterPanelNames();

    void BeginUpdate();
    void EndUpdate();
    int32_t GetUpdateDepth() const { return m_updateDepth; }

private:
    ZRN_Status BuildLayout(const std::deque<PanelSpec>& panels);
    // Reads a layout file into a new configuration and takes it on success only.
    ZRN_Status ReadConfig(const std::wstring& path);
    // Reads a layout file as a load does: into a configuration of its own (panels that have not
    // joined the model, a scratch view for the main view's part); null and the reason logged when
    // the file is refused.
    ZRN_Status ReadNewConfig(const std::wstring& path, std::unique_ptr<ZRN_ConfigUI>& config, ZRN_UIState*& state,
                             ZRN_PanelManager*& panels);
    // Whether a load would take the layout file that is to be copied to the path (kind names the
    // copy in the log line of a refusal).
    ZRN_Status CheckLayoutFile(const std::wstring& path, const std::wstring& to, const wchar_t* kind);
    // Copies a layout file into the layout folder only when a load would take it, through a
    // temporary file renamed into place: a refused file neither adds a layout nor replaces one.
    // The system's reason for a copy that could not be written is given in systemError (when
    // given; 0 for any other outcome).
    ZRN_Status CopyLayoutFile(const std::wstring& from, const std::wstring& to, const wchar_t* kind,
                              int* systemError = nullptr);
    // The Video panel that holds the current camera's scene (null: none).
    ZRN_VideoDialog* FindCameraVideoPanel() const;
    // Whether the panel's video plays or is starting.
    static bool IsVideoPlaying(const ZRN_VideoDialog* panel);
    void ApplyDefaultPanel();
    void FocusMainView();
    std::unique_ptr<ZRN_ConfigUI> NewConfig(ZRN_UIState*& state, ZRN_PanelManager*& panels);

    ZRN_QuorrelModel* m_model = nullptr;
    ZRN_ModelController* m_controller = nullptr;
    ZRN_MainFrame* m_frame = nullptr;
    ZRN_QuorrelView* m_view = nullptr;
    std::unique_ptr<ZRN_LayoutList> m_list;
    std::unique_ptr<ZRN_ConfigUI> m_config;
    std::unique_ptr<ZRN_BarNameTable> m_barNames;
    ZRN_PanelManager* m_panels = nullptr;
    ZRN_UIState* m_uiState = nullptr;
    int32_t m_firstId = 0;
    int32_t m_lastId = 0;
    int32_t m_updateDepth = 0;
    // The layout file whose panels the screen shows (LoadLayout, the factory layout's
    // "Default.xml"); empty while the disconnected layout shows. Only this file is ever saved.
    std::wstring m_shownFile;
    // The main view and the panes whose drawing is held while the depth is below zero.
    std::vector<QPointer<QWidget>> m_suspended;
};

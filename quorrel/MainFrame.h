#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <vector>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <cstdint>
#include <string>
#include <utility>
#include "FrameModelView.h"
#include "app/ModelEventHandlers.h"
#include "core/Status.h"
#include "platform/ui/CommandTarget.h"
#include "xml/DockStateFrame.h"

class QAction;
class QLabel;
class QMenu;
class QSessionManager;
class ZRN_BasePane;
class ZRN_BaseToolBar;
class ZRN_Camera;
class ZRN_CommandBinder;
class ZRN_LayoutManager;
class ZRN_ModelController;
class ZRN_PaneScrollArea;
class ZRN_QuorrelModel;
class ZRN_QuorrelView;
class ZRN_TourPresetBar;
struct ZRN_DockState;

// The controller's main window: the standard toolbar, the tour/preset bar and the status bar
// around the main view and the docking panels of the layout manager. It follows the model: the
// connection state in the status bar, the device in the title, the disconnected layout while no
// device is connected and the user's layout while one is, the per-camera traffic counters, and
// the end of the file transfers it started. Closing asks before interrupting a connected device
// and saves the layout and the window placement.
class ZRN_MainFrame : public QMainWindow, public ZRN_CommandTarget, public ZRN_ModelEventHandlers,
                      public ZRN_DockStateFrame {
public:
    // Control ids of the frame's bars and dock sites.
    enum : int32_t {
        ZRN_ID_TOOLBAR = 59392,
        ZRN_ID_STATUSBAR = 59393,
        ZRN_ID_TOURPRESETBAR = 59394,
        ZRN_ID_DOCKBAR_TOP = 59419,
        ZRN_ID_DOCKBAR_LEFT = 59420,
        ZRN_ID_DOCKBAR_RIGHT = 59421,
        ZRN_ID_DOCKBAR_BOTTOM = 59422,
        ZRN_ID_DOCKBAR_FLOAT = 59423,
        ZRN_ID_FIRST_PANEL = 59456,
        ZRN_ID_LAST_PANEL = 59488,
        ZRN_ID_MAIN_VIEW = 0xE900,
    };
    // The connection-state message and the dot timer.
    static constexpr uint32_t ZRN_WM_CONNECTION_STATE = 0x8001;
    static constexpr int32_t ZRN_DOT_PERIOD_MS = 500;
    // Resource 128: menu, toolbar and accelerators of the frame.
    static constexpr int32_t ZRN_IDR_MAINFRAME = 128;

    explicit ZRN_MainFrame(QWidget* parent = nullptr);
    ~ZRN_MainFrame() override;

    // Builds the bars and the layout manager around the main view (a view of its own, attached to
    // the model, when none is given) and attaches to the model; a failure leaves a frame that
    // must not be shown.
    ZRN_Status Create(ZRN_QuorrelModel* model, ZRN_ModelController* controller, ZRN_QuorrelView* view = nullptr);
    // Start-up: the saved placement, the layout chooser while asked for, the disconnected layout.
    ZRN_Status RestorePlacementAndLayout(const std::function<void()>& whenShown = {});

    void UpdateTitle(ZRN_Camera* camera);
    void SetConnectionStatePane(int32_t state);
    void DockToolBars();

    // The title of a connected device: "<app> -- <name> (<address> <protocol>/<transport>[ Broadcast])",
    // the name being "Unnamed Device" (with " '<model>'" when the device reports a model) when empty.
    static std::wstring BuildTitle(const std::wstring& appTitle, const std::wstring& deviceName,
                                   const std::wstring& modelText, const std::wstring& address,
                                   const std::wstring& protocol, const std::wstring& transport, bool broadcast);

    // The docking layout as records, and back.
    void GetDockState(ZRN_DockState& state) const;
    void SetDockState(const ZRN_DockState& state);
    void GetFrameSize(int32_t& width, int32_t& height) const override;
    ZRN_eBarKind GetBarKind(uint32_t id) const override;
    QWidget* FindBar(uint32_t id) const;

    // Model events.
    int32_t OnCameraCommData(ZRN_ModelCameraCommDataEvent& event) override;
    int32_t OnCameraVideoState(ZRN_ModelCameraVideoStateEvent& event) override;
    int32_t OnCameraOpen(ZRN_ModelCameraOpenEvent& event) override;
    int32_t OnCameraFileState(ZRN_ModelCameraFileStateEvent& event) override;
    int32_t OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) override;
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;
    // A command the current camera did not carry out: a box tells it, after the event's delivery.
    // One box at a time: failures that come while one shows wait for it, and one that says the
    // same as a box shown or waiting is not shown again.
    int32_t OnCameraCommand(ZRN_ModelCameraCommandEvent& event) override;
    // The text of the box for a failed command (operation id, with what the camera refused
    // when known) before the status's own lines.
    static std::wstring CommandFailureText(uint32_t operation, const std::wstring& detail);
    // True while the connected camera's link reports that it does not answer (the status bar
    // says so until the camera's next answer).
    bool IsNotAnswering() const { return m_notAnswering; }

    // Session end: cancelled while a file transfer runs.
    void OnCommitDataRequest(QSessionManager& manager);
    // True (and logged) while the current camera has a file transfer running.
    bool RefuseSessionEnd();
    // Timer 1: the next dot count while the state is "reading".
    void OnDotTimer();
    const QTimer& GetDotTimer() const { return m_dotTimer; }
    // The checks and saves of closing; false keeps the program open.
    bool CanCloseFrame();

    bool OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) override;

    // ----- the frame's commands -----
    // Asks for one line of text with the caption and prompt string ids (the text entry dialog
    // unless replaced); false when cancelled.
    using TextPrompt = std::function<bool(int32_t captionId, int32_t promptId, std::wstring& text)>;
    void SetTextPrompt(TextPrompt prompt) { m_textPrompt = std::move(prompt); }
    // Connects to the entry of the setting RecentDevice at the index; the box 532 reports a failure.
    ZRN_Status ConnectRecentDevice(int32_t index);
    // The file dialogs and model calls of opening and saving a configuration.
    // The file's system error number, when it could not be read or written, in systemError.
    ZRN_Status OpenConfiguration(int* systemError = nullptr);
    ZRN_Status SaveConfiguration(int* systemError = nullptr);
    // Validates the current camera's properties and sends them unless errors or a declined
    // warning stop it.
    ZRN_Status SendConfiguration();
    void ToggleLogCategory(uint32_t category);
    // True when the panel manager can take no further panel.
    bool IsPanelManagerFull() const;
    // The menu text of a recent device URL ("<address> - <name> - <protocol>/<transport>").
    static std::wstring RecentDeviceText(const std::wstring& url);

    // ----- menus filled when they open -----
    void OnMenuOpening(QMenu* menu);
    // The items that stand for panels, layouts and recent devices in the menu as last built.
    static std::vector<QAction*> RunTimeItems(const QMenu* menu);
    ZRN_CommandBinder* GetCommandBinder() const { return m_binder; }

    ZRN_LayoutManager* GetLayoutManager() const { return m_layoutManager; }
    ZRN_QuorrelView* GetMainView() const { return m_view; }
    ZRN_BaseToolBar* GetToolBar() const { return m_toolBar; }
    ZRN_TourPresetBar* GetTourPresetBar() const { return m_tourPresetBar; }
    QLabel* GetConnectionText() const { return m_stateText; }
    QLabel* GetConnectionIcon() const { return m_stateIcon; }
    QWidget* GetConnectionPane() const { return m_statePane; }
    int32_t GetConnectionState() const { return m_connectionState; }
    int32_t GetDotCount() const { return m_dotCount; }
    ZRN_FrameModelView& GetAttachment() { return m_attachment; }
    // The handle of the file transfer the frame started itself.
    void SetCurrentTransfer(uint32_t token) { m_currentTransfer = token; }
    uint32_t GetCurrentTransfer() const { return m_currentTransfer; }

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnConnectionState(int32_t state);
    // The status bar tells whether the connected camera answers (its connection state again) or not.
    void SetAnswering(bool answering);
    void ShowStatePane(int32_t iconIndex, const QString& text);
    // The box of a command the camera did not carry out: the text, the status and the reason the
    // failure carries (in place of the status's general sentence, where there is one).
    void ShowCommandFailure(const std::wstring& text, int32_t status, const std::wstring& reason);
    // The failed open of the connected camera told in the box of a failed connection (unless
    // another camera became the current one meanwhile).
    void TellFailedOpen(ZRN_Camera* camera, ZRN_Status status);
    // When the window with the focus is hidden, the main view's host takes the focus (its first
    // component, or its focus catcher); true when it did.
    bool KeepFocusOnAShownWindow();
    // The window's least size: that of its bars and panels, but no more than the work area of its
    // screen holds; where the docked panes' least sizes need more, they claim less and scroll. A
    // window grown to its least size is moved back onto the work area.
    void KeepLeastSizeOnScreen();
    QString StateText(int32_t state, int32_t dots) const;
    void DetachAll();
    void AddFrameCommands();
    void AddFileCommands();
    void AddLogCommands();
    void AddDeviceCommands();
    void AddViewCommands();
    void AddLayoutCommands();
    void AddPanelCommands();
    ZRN_Camera* CurrentCamera() const;
    bool IsConnected() const { return CurrentCamera() != nullptr; }
    bool CanTransferFiles() const;
    void Disconnect();
    void NewConfiguration();
    void ReadConfiguration();
    void EraseDevice(int32_t id);
    void TogglePanel(ZRN_BasePane* pane);
    void CreatePanel();
    void PastePanel();
    void RenamePanel();
    void CreateLayout();
    void ImportLayout();
    void ExportLayout();
    void ResetUserInterface();
    void SelectLayout(const std::wstring& userPath);
    // Yes when the layout file at the path is new or the user agrees to replace it.
    bool ConfirmLayoutOverwrite(const std::wstring& fileName);
    void BuildPanelItems(QMenu* menu);
    void BuildLayoutItems(QMenu* menu);
    void BuildRecentItems(QMenu* menu);

    ZRN_QuorrelModel* m_model = nullptr;
    ZRN_ModelController* m_controller = nullptr;
    ZRN_FrameModelView m_attachment{this};
    ZRN_LayoutManager* m_layoutManager = nullptr;
    ZRN_QuorrelView* m_view = nullptr;
    ZRN_BaseToolBar* m_toolBar = nullptr;
    ZRN_TourPresetBar* m_tourPresetBar = nullptr;
    ZRN_CommandBinder* m_binder = nullptr;
    QWidget* m_statePane = nullptr;
    QLabel* m_stateIcon = nullptr;
    QLabel* m_stateText = nullptr;
    QLabel* m_lockPanes[3] = {nullptr, nullptr, nullptr};
    QImage m_icons[4];
    QTimer m_dotTimer;
    QPointer<QWidget> m_rememberedFocus;
    int32_t m_dotCount = 0;
    uint32_t m_currentTransfer = 0;
    int32_t m_connectionState = 1;
    bool m_notAnswering = false;
    // The camera whose answers m_notAnswering follows (the current camera).
    ZRN_Camera* m_answeringCamera = nullptr;
    bool m_commandBoxShown = false;
    // The current camera whose open failed, until it reads its state again or another camera
    // becomes the current one: the end of its reading leaves it connected with errors.
    ZRN_Camera* m_failedOpen = nullptr;
    // The texts and statuses of the box shown and of those waiting for it.
    struct CommandBox {
        std::wstring text;
        int32_t status = 0;
        std::wstring reason;
        bool operator==(const CommandBox& o) const { return text == o.text && status == o.status && reason == o.reason; }
    };
    std::deque<CommandBox> m_commandBoxes;
    bool m_closed = false;
    // The docked panes and the room on the screen when the panes last claimed their full least size.
    std::vector<ZRN_PaneScrollArea*> m_dockedPanes;
    QSize m_paneRoom;
    TextPrompt m_textPrompt;
    // The state of "Revert to Default" worked out from the listing the Layout menu was built
    // from, used by the update pass that follows the building.
    std::optional<bool> m_revertFromListing;
    // The user files of the Layout menu's items as last built, and the current layout then.
    std::vector<std::wstring> m_layoutItemPaths;
};

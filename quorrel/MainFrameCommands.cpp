// The main frame's command handlers: what each menu item, accelerator and frame-level toolbar
// button does and when it is enabled.
#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include "BasePane.h"
#include "ComponentHost.h"
#include "ConnectionDialog.h"
#include "DeveloperDialog.h"
#include "LayoutList.h"
#include "LayoutManager.h"
#include "MainFrame.h"
#include "ModelController.h"
#include "PanelManager.h"
#include "QuorrelModel.h"
#include "TourPresetBar.h"
#include "app/AppBaseUI.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "cameras/ConfigSavedDevice.h"
#include "cameras/LearnDevice.h"
#include "cameras/LearnDeviceList.h"
#include "comm/Address.h"
#include "comm/UrlDevice.h"
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "core/Log.h"
#include "core/LogReasonCapture.h"
#include "core/LogSite.h"
#include "core/StringTable.h"
#include "core/TextHelpers.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/SerialPort.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FileDialogRequest.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UIHooks.h"
#include "platform/ui/WaitCursor.h"
#include "properties/ConfigValidator.h"
#include "widgets/EnterTextDialog.h"
#include "xml/SettingsQuorrel.h"

// Binds numeric command ids to actions on the main frame and, for many of them, to an update
// function that greys, checks or marks the item. AddFrameCommands runs the Add...Commands groups.
// Short actions sit in their lambdas, while longer ones call a handler further down that works
// through the model, the controller or the layout manager. Handlers fetch the current camera at
// the moment they run and test it themselves instead of trusting the greyed state. A user's cancel
// counts as ZRN_STATUS_OK, so only real failures carry an error status to the error boxes.
ZRN_SOURCE_FILE();

namespace {
// Works inversely to the diagnostic log setting: switching the setting on clears this flag,
// switching it off sets it.
constexpr uint32_t kLogSuspended = 0x10;
constexpr uint32_t kLogFileLine = 0x08;
constexpr int32_t kFeatureConfiguration = ZRN_Camera::ZRN_FEATURE_DEVICE_CONFIGURATION;
constexpr int32_t kFeatureInstall = ZRN_Camera::ZRN_FEATURE_SOFTWARE_INSTALL;
// In the ranges below, the id minus the first id of its range is a zero-based index. Id 33315 is
// recent device 2, 32968 is panel 0 and 32995 is layout 2. The ids must therefore stay
// consecutive.
constexpr int32_t kFirstRecent = 33313;
constexpr int32_t kLastRecent = 33322;
constexpr int32_t kFirstPanelToggle = 32968;
constexpr int32_t kLastPanelToggle = 32990;
constexpr int32_t kFirstLayout = 32993;
constexpr int32_t kLastLayout = 33057;
// The question before a layout file of the same name is replaced.
constexpr int32_t kLayoutExists = 5201;
constexpr int32_t kAppExit = 57665;

// Ties a menu command to the category whose state it shows, plus the siblings switched with it.
// Only the first linkedCount entries of linked are read, so the count may not exceed the array's
// three.
struct LogToggle {
    int32_t command;
    uint32_t category;
    uint32_t linked[3];
    int32_t linkedCount;
};
// The Log menu's category toggles; parsed and hex messages carry their sibling categories along.
const LogToggle kLogToggles[] = {
    {32813, ZRN_LOG_INFO, {}, 0},
    {32812, ZRN_LOG_ABORT, {}, 0},
    {32800, ZRN_LOG_CMD, {}, 0},
    {32801, ZRN_LOG_RAWCMD, {}, 0},
    {32802, ZRN_LOG_RAWCMDWRAP, {}, 0},
    {32810, ZRN_LOG_MSGSEQ, {}, 0},
    {32828, ZRN_LOG_MSGPARSED2, {ZRN_LOG_RSPPARSED2, ZRN_LOG_MSGPARSED, ZRN_LOG_RSPPARSED}, 3},
    {32827, ZRN_LOG_MSGHEX2, {ZRN_LOG_RSPHEX2, ZRN_LOG_MSGHEX, ZRN_LOG_RSPHEX}, 3},
    {33154, ZRN_LOG_DEV, {}, 0},
};

std::wstring LoadText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

// Works on its own copy and returns it unchanged when the mark is not found. Only the first match
// is replaced, so a text with two "%s" needs two nested calls. The inserted text is not read as a
// format, so percent signs in it do no harm.
std::wstring ReplaceFirst(std::wstring format, const std::wstring& what, const std::wstring& with) {
    const size_t at = format.find(what);
    if (at != std::wstring::npos) format.replace(at, what.size(), with);
    return format;
}

// A file of this extension holds an overlay only.
bool IsOverlayFile(const std::wstring& path) {
    // Only a dot after the last slash starts an extension. In "/a.b/site" the dot is at 2 and the
    // slash at 4, so the dot belongs to the folder and the file is no overlay.
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L'/');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
    // Case is ignored, so "site.ZovOverlay" counts as an overlay too.
    return QString::fromStdWString(path.substr(dot + 1)).compare(QStringLiteral("zovoverlay"), Qt::CaseInsensitive) == 0;
}

// No camera, or a camera without properties, counts as unmodified, so callers then go on without a
// question.
bool DevicePropertiesModified(ZRN_Camera* camera) {
    ZRN_IDeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    return properties && properties->IsModified(true);
}

// The second button, No, is the default, so a stray Enter does not confirm. Whatever else the box
// returns counts as No as well.
bool AskYesNo(const std::wstring& text, uint32_t icon) {
    return ZRN_AppMessageBox(text, ZRN_UIHooks::ZRN_MB_YESNO | icon | ZRN_UIHooks::ZRN_MB_DEFBUTTON2) ==
           ZRN_UIHooks::ZRN_IDYES;
}
}  // namespace

// Null when there is no model or no current camera, so callers test the result before they use it.
ZRN_Camera* ZRN_MainFrame::CurrentCamera() const { return m_model ? m_model->GetCurrentCamera() : nullptr; }

// True only with a camera, a controller, support for device configuration and no transfer reported
// for that camera. A true result also proves that camera and m_controller are not null, which
// ReadConfiguration relies on.
bool ZRN_MainFrame::CanTransferFiles() const {
    ZRN_Camera* camera = CurrentCamera();
    return camera && m_controller && camera->IsFeatureSupported(kFeatureConfiguration) &&
           !m_controller->HasFileTransfer(camera, false);
}

bool ZRN_MainFrame::IsPanelManagerFull() const {
    // Without a panel manager the answer is "full", which makes CreatePanel and PastePanel stop
    // before they try to create anything.
    ZRN_PanelManager* panels = m_layoutManager ? m_layoutManager->GetPanelManager() : nullptr;
    // If the last id minus the first were 10, nine panels would already be full, since 9 + 1 >=
    // 10, while eight would leave room for one more.
    if (!panels) return true;
    // The panel manager keeps one id of its range in hand.
    return static_cast<int32_t>(panels->GetPanelCount()) + 1 >= ZRN_ID_LAST_PANEL - ZRN_ID_FIRST_PANEL;
}

void ZRN_MainFrame::AddFrameCommands() {
    // The name prompt is a replaceable function, called by CreatePanel, RenamePanel and
    // CreateLayout without a test, so it must be set before one of those commands can run. It
    // returns false on cancel, and text both seeds the field and receives the answer.
    m_textPrompt = [this](int32_t caption, int32_t prompt, std::wstring& text) {
        return ZRN_EnterTextDialog::PromptForText(caption, prompt, text, this);
    };
    AddFileCommands();
    AddLogCommands();
    AddDeviceCommands();
    AddViewCommands();
    AddLayoutCommands();
    AddPanelCommands();
}

void ZRN_MainFrame::AddFileCommands() {
    // These lambdas hold only the frame pointer and ask for the state on each update, so an item
    // follows connects and transfers without being registered again.
    const auto connected = [this](ZRN_CmdUI& ui) { ui.Enable(IsConnected()); };
    const auto transfers = [this](ZRN_CmdUI& ui) { ui.Enable(CanTransferFiles()); };
    AddCommand(32771, [this] {
        ShowStatusErrorBox(232, m_layoutManager->ShowComponent(L"Dialog_Connect", 131, ZRN_ID_DOCKBAR_TOP, false));
    });
    AddCommand(32772, [this] { Disconnect(); });
    AddUpdate(32772, connected);
    AddCommand(33323, [this] { NewConfiguration(); });
    AddUpdate(33323, connected);
    AddCommand(32966, [this] {
        // Starts at 0 and is passed down to the file read, so the box can show the system's own
        // error beside the status. Saving works the same way with its file write.
        int error = 0;
        const ZRN_Status st = OpenConfiguration(&error);
        ShowFileErrorBox(195, st, error);
    });
    AddUpdate(32966, connected);
    AddCommand(32965, [this] {
        int error = 0;
        const ZRN_Status st = SaveConfiguration(&error);
        ShowFileErrorBox(196, st, error);
    });
    AddUpdate(32965, connected);
    AddCommand(33294, [this] { ReadConfiguration(); });
    AddUpdate(33294, transfers);
    AddCommand(33184, [this] { ShowStatusErrorBox(197, SendConfiguration()); });
    AddUpdate(33184, transfers);
    // Three erase commands share one handler. The id is captured by value because EraseDevice
    // chooses its question and its erase kind from it.
    for (const int32_t id : {33185, 437, 438}) {
        AddCommand(id, [this, id] { EraseDevice(id); });
        AddUpdate(id, transfers);
    }
    AddCommand(32824, [this] {
        ShowStatusErrorBox(324, m_layoutManager->ShowComponent(L"Dialog_Install", 157, ZRN_ID_DOCKBAR_TOP, false));
    });
    AddUpdate(32824, [this](ZRN_CmdUI& ui) {
        ZRN_Camera* camera = CurrentCamera();
        ui.Enable(camera && camera->IsFeatureSupported(kFeatureInstall));
    });
    AddCommandRange(kFirstRecent, kLastRecent, [this](int32_t id) {
        // The connect runs first and the log state is read afterwards, so the choice between the
        // two texts reflects how the attempt left the log.
        const ZRN_Status st = ConnectRecentDevice(id - kFirstRecent);
        // A suspended log (a camera was connected) holds nothing of why: the box says how to have it.
        ShowStatusErrorBox(ZRN_IsLogSuspended() ? ZRN_IDS(5203) : ZRN_IDS(532), st);
    });
    AddUpdateRange(kFirstRecent, kLastRecent, [this](ZRN_CmdUI& ui) {
        const size_t index = static_cast<size_t>(ui.GetId() - kFirstRecent);
        // The item is off while a connect is pending, so a second one is not started over it. It
        // is also off for ids beyond the stored list: with four entries, indexes 0 to 3 are
        // enabled.
        ui.Enable(m_model && !m_model->IsConnectPending() &&
                  index < ZRN_SettingsQuorrel::GetInstance().m_recentDevice.Value().size());
    });
    AddCommand(kAppExit, [this] { close(); });
}

void ZRN_MainFrame::AddLogCommands() {
    AddCommand(32781, [] {
        if (ZRN_Log* log = ZRN_Log::GetInstance()) log->Clear();
    });
    AddCommand(32814, [this] {
        ShowStatusErrorBox(233, m_layoutManager->ShowComponent(L"Dialog_Log", 129, ZRN_ID_DOCKBAR_BOTTOM, false));
    });
    AddCommand(33188, [this] {
        ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
        // The new state is the opposite of the stored one: a stored 0 gives enable = true, stores
        // 1 and, when connected, clears kLogSuspended.
        const bool enable = settings.m_logEnableDiagnosticLog.Value() == 0;
        settings.m_logEnableDiagnosticLog.Set(enable ? 1 : 0);
        ZRN_Log* log = ZRN_Log::GetInstance();
        // The setting is already changed at this point. Without a connected camera that is all
        // that happens, and the running log's flags are left alone.
        if (!log || !IsConnected()) return;
        if (enable)
            log->ClearFlags(kLogSuspended, false);
        else
            log->SetFlags(kLogSuspended, false);
    });
    AddUpdate(33188, [](ZRN_CmdUI& ui) {
        ui.SetCheck(ZRN_SettingsQuorrel::GetInstance().m_logEnableDiagnosticLog.Value() != 0 ? 1 : 0);
    });
    for (const LogToggle& toggle : kLogToggles) {
        // The category is copied into both lambdas. The check mark follows the main category
        // alone, so a linked sibling changed elsewhere does not show in the menu.
        AddCommand(toggle.command, [this, category = toggle.category] { ToggleLogCategory(category); });
        AddUpdate(toggle.command, [category = toggle.category](ZRN_CmdUI& ui) {
            const ZRN_Log* log = ZRN_Log::GetInstance();
            ui.SetCheck(log && log->IsCategoryEnabled(category) ? 1 : 0);
        });
    }
    AddCommand(32818, [] {
        ZRN_Log* log = ZRN_Log::GetInstance();
        if (!log) return;
        // The log's own flag word holds this state, so the action and the check mark below both
        // read it there and no setting is involved.
        if (log->GetFlags() & kLogFileLine)
            log->ClearFlags(kLogFileLine, true);
        else
            log->SetFlags(kLogFileLine, true);
    });
    AddUpdate(32818, [](ZRN_CmdUI& ui) {
        const ZRN_Log* log = ZRN_Log::GetInstance();
        ui.SetCheck(log && (log->GetFlags() & kLogFileLine) ? 1 : 0);
    });
}

void ZRN_MainFrame::ToggleLogCategory(uint32_t category) {
    ZRN_Log* log = ZRN_Log::GetInstance();
    if (!log) return;
    // The main category alone decides the new state, which is then forced on its siblings. If
    // ZRN_LOG_MSGPARSED2 is off while ZRN_LOG_RSPPARSED is on, the click turns all four on, which
    // brings drifted siblings back into step.
    const bool enable = !log->IsCategoryEnabled(category);
    for (const LogToggle& toggle : kLogToggles) {
        if (toggle.category != category) continue;
        for (int32_t i = 0; i < toggle.linkedCount; ++i) log->SetCategoryEnabled(toggle.linked[i], enable, false);
    }
    // The main category follows its siblings and is the only call made with true as the last
    // argument.
    log->SetCategoryEnabled(category, enable, true);
}

void ZRN_MainFrame::AddDeviceCommands() {
    const auto connected = [this](ZRN_CmdUI& ui) { ui.Enable(IsConnected()); };
    // No update is registered for this id here, and the dialog is handed a null camera when none
    // is current, so the decision to open rests with RunIfAllowed.
    AddCommand(32825, [this] { ZRN_DeveloperDialog::RunIfAllowed(CurrentCamera(), this); });
    AddCommand(32805, [this] {
        // The camera is looked up again at the click and tested, since it may have gone after the
        // item was last enabled.
        if (ZRN_Camera* camera = CurrentCamera()) camera->SavePowerOnDefault();
    });
    AddUpdate(32805, connected);
    AddCommand(32806, [this] {
        if (ZRN_Camera* camera = CurrentCamera()) camera->RecallPowerOnDefault();
    });
    AddUpdate(32806, connected);
    AddCommand(32807, [this] {
        if (ZRN_Camera* camera = CurrentCamera()) camera->Refresh();
    });
    AddUpdate(32807, connected);
    AddCommand(33138, [this] {
        if (m_controller) m_controller->StartTour();
    });
    AddCommand(33139, [this] {
        if (m_controller) m_controller->StopTour();
    });
    AddCommand(33127, [this] {
        if (m_controller) m_controller->GotoSelectedPreset();
    });
    AddCommand(33128, [this] {
        if (m_controller) m_controller->SaveSelectedPreset();
    });
    // Starting and stopping a tour share one condition, as do going to a preset and saving one in
    // the loop after this.
    for (const int32_t id : {33138, 33139})
        AddUpdate(id, [this](ZRN_CmdUI& ui) { ui.Enable(m_controller && m_controller->CanRunTour()); });
    for (const int32_t id : {33127, 33128})
        AddUpdate(id, [this](ZRN_CmdUI& ui) { ui.Enable(m_controller && m_controller->CanGotoPreset()); });
    AddCommand(33298, [] { ZRN_UIHooks::Get()->ShowHelp(L"index.htm"); });
}

void ZRN_MainFrame::AddViewCommands() {
    // In Qt isVisible is true only when the parents are visible too, so these toggles and their
    // check marks presume that the frame itself is shown.
    AddCommand(33187, [this] { m_tourPresetBar->setVisible(!m_tourPresetBar->isVisible()); });
    AddUpdate(33187, [this](ZRN_CmdUI& ui) { ui.SetCheck(m_tourPresetBar->isVisible() ? 1 : 0); });
    AddCommand(ZRN_ID_TOOLBAR, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); });
    AddUpdate(ZRN_ID_TOOLBAR, [this](ZRN_CmdUI& ui) { ui.SetCheck(m_toolBar->isVisible() ? 1 : 0); });
    AddCommand(ZRN_ID_STATUSBAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    AddUpdate(ZRN_ID_STATUSBAR, [this](ZRN_CmdUI& ui) { ui.SetCheck(statusBar()->isVisible() ? 1 : 0); });
    AddCommandRange(kFirstPanelToggle, kLastPanelToggle, [this](int32_t id) {
        ZRN_PanelManager* panels = m_layoutManager->GetPanelManager();
        // The index is the panel's position in the manager at the moment of the click, and the
        // update below counts the same way. Id 32970 toggles panel 2, and an id past the last
        // panel does nothing.
        const size_t index = static_cast<size_t>(id - kFirstPanelToggle);
        if (panels && index < panels->GetPanelCount()) TogglePanel(panels->GetPanel(index).pane);
    });
    AddUpdateRange(kFirstPanelToggle, kLastPanelToggle, [this](ZRN_CmdUI& ui) {
        ZRN_PanelManager* panels = m_layoutManager->GetPanelManager();
        const size_t index = static_cast<size_t>(ui.GetId() - kFirstPanelToggle);
        // The range is tested before GetPanel is called, and the check below depends on it through
        // the short circuit.
        const bool exists = panels && index < panels->GetPanelCount();
        ui.Enable(exists);
        ui.SetCheck(exists && panels->GetPanel(index).pane->isVisible() ? 1 : 0);
    });
    // Two ids lead to each direction, so a change to one of a pair belongs in the other as well.
    // The pairs differ only in the flag passed.
    for (const int32_t id : {33169, 57680})
        AddCommand(id, [this] { m_layoutManager->ActivateNextPanel(true); });
    for (const int32_t id : {33170, 57681})
        AddCommand(id, [this] { m_layoutManager->ActivateNextPanel(false); });
}

void ZRN_MainFrame::TogglePanel(ZRN_BasePane* pane) {
    if (!pane) return;
    if (pane->isVisible()) {
        pane->hide();
        return;
    }
    // The pane is shown before it is raised and given the focus, because Qt gives keyboard focus
    // to visible widgets.
    pane->show();
    pane->raise();
    pane->SetFocusToFirstComponent();
}

void ZRN_MainFrame::AddLayoutCommands() {
    const auto connected = [this](ZRN_CmdUI& ui) { ui.Enable(IsConnected()); };
    AddCommand(33059, [this] {
        // The box names what kept the factory copy from the disk (a full disk, a folder that takes
        // no file): the log may record nothing while a camera is connected.
        ZRN_LogReasonCapture reason;
        // The capture is declared ahead of this call so that it is in place when the reason
        // arises, and it is read before it goes out of scope. The other layout commands keep the
        // same order.
        const ZRN_Status st = m_layoutManager->RevertCurrentLayout();
        ShowStatusErrorText(LoadText(327), st, reason.GetReason());
    });
    AddUpdate(33059, [this](ZRN_CmdUI& ui) {
        // Right after the Layout menu was built its listing answers; otherwise the list is read.
        const bool canRevert = m_revertFromListing ? *m_revertFromListing : m_layoutManager->CanRevert();
        // The listing's answer serves one update only. After the reset the next update asks
        // CanRevert, so an old answer cannot outlive the menu it was made for.
        m_revertFromListing.reset();
        ui.Enable(IsConnected() && canRevert);
    });
    AddCommandRange(kFirstLayout, kLastLayout, [this](int32_t id) {
        ZRN_WaitCursor wait;
        ZRN_LogReasonCapture reason;
        const ZRN_Status st = m_layoutManager->SelectLayout(id - kFirstLayout);
        ShowStatusErrorText(LoadText(235), st, reason.GetReason());
    });
    AddUpdateRange(kFirstLayout, kLastLayout, [this](ZRN_CmdUI& ui) {
        const int32_t index = ui.GetId() - kFirstLayout;
        // An index past the layouts is greyed here, while the command above hands its index on and
        // reports whatever status SelectLayout returns.
        ui.Enable(IsConnected() && m_layoutManager->IsLayoutIndexValid(index));
        ui.SetRadio(m_layoutManager->IsCurrentLayout(index));
    });
    AddCommand(33168, [this] { CreateLayout(); });
    AddUpdate(33168, connected);
    AddCommand(33175, [this] { ImportLayout(); });
    AddUpdate(33175, connected);
    AddCommand(33176, [this] { ExportLayout(); });
    AddUpdate(33176, connected);
    // Unlike its neighbours this one has no update here, so its enabling is not tied to a
    // connected camera.
    AddCommand(33150, [this] { ResetUserInterface(); });
}

void ZRN_MainFrame::AddPanelCommands() {
    const auto connected = [this](ZRN_CmdUI& ui) { ui.Enable(IsConnected()); };
    AddCommand(33141, [this] { CreatePanel(); });
    AddUpdate(33141, connected);
    AddCommand(33151, [this] { PastePanel(); });
    AddUpdate(33151, connected);
    AddCommand(33147, [this] { m_layoutManager->CopyActivePanel(); });
    AddUpdate(33147, [this](ZRN_CmdUI& ui) {
        ZRN_BasePane* pane = m_layoutManager->GetActivePanel();
        // The tests run left to right: the pane must exist before it is passed on or asked for its
        // host. An empty panel offers nothing to copy, so at least one component is needed.
        ui.Enable(pane && m_layoutManager->CanCopyPanel(pane) && !pane->GetHost()->GetComponents().empty());
    });
    AddCommand(33149, [this] { m_layoutManager->PasteActivePanel(); });
    AddCommand(33153, [this] { RenamePanel(); });
    // Pasting into a panel and renaming it follow the same rule as copying, but without the need
    // for components, so an empty panel can still be filled or named.
    for (const int32_t id : {33149, 33153}) {
        AddUpdate(id, [this](ZRN_CmdUI& ui) {
            ZRN_BasePane* pane = m_layoutManager->GetActivePanel();
            ui.Enable(pane && m_layoutManager->CanCopyPanel(pane));
        });
    }
    AddCommand(33145, [this] { m_layoutManager->HideActivePanel(); });
    // Hiding needs only an active panel, whereas deleting one also needs a connection.
    AddUpdate(33145, [this](ZRN_CmdUI& ui) { ui.Enable(m_layoutManager->GetActivePanel() != nullptr); });
    AddCommand(33144, [this] { m_layoutManager->DeleteActivePanel(); });
    AddUpdate(33144, [this](ZRN_CmdUI& ui) {
        ui.Enable(IsConnected() && m_layoutManager->GetActivePanel() != nullptr);
    });
}

// ----- file commands -----

void ZRN_MainFrame::Disconnect() {
    // The pointer is kept in a local because CurrentCamera no longer returns this camera once it
    // is deselected, and RemoveCamera still needs it.
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return;
    if (m_controller && !m_controller->ConfirmInterrupt(camera, 325)) return;
    // The camera is deselected before it is removed, so the model does not have a removed camera
    // as its current one.
    m_model->SetCurrentCamera(nullptr);
    m_model->RemoveCamera(camera);
}

void ZRN_MainFrame::NewConfiguration() {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return;
    // Unsaved changes are asked about before the reset, and answering No leaves the properties as
    // they are. With nothing modified no question appears.
    if (DevicePropertiesModified(camera) && !AskYesNo(LoadText(194), ZRN_UIHooks::ZRN_MB_ICONQUESTION)) return;
    m_model->ResetDeviceProperties(camera, &m_attachment);
}

ZRN_Status ZRN_MainFrame::OpenConfiguration(int* systemError) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return ZRN_STATUS_OK;
    // The question about unsaved changes comes before the file dialog, so a user who wants to keep
    // them is not made to pick a file first.
    if (DevicePropertiesModified(camera) && !AskYesNo(LoadText(194), ZRN_UIHooks::ZRN_MB_ICONQUESTION))
        return ZRN_STATUS_OK;
    ZRN_FileDialogRequest request;
    request.m_defaultExtension = LoadText(191);
    request.m_filter = LoadText(190);
    // The dialog proposes the file last tied to this camera. A null name leaves the request's own
    // file name in place.
    if (const wchar_t* name = m_model->GetConfigFileName(camera)) request.m_fileName = name;
    request.m_overwritePrompt = false;
    if (!ZRN_UIHooks::Get()->GetOpenFileName(this, request)) return ZRN_STATUS_OK;

    // Set only after the dialog has closed, so the wait cursor covers the reading and loading but
    // not the user's choice.
    ZRN_WaitCursor wait;
    const std::wstring path = request.m_fileName;
    const bool overlay = IsOverlayFile(path);
    ZRN_BufferRam buffer;
    // The whole file, limited to MAX_FILE_SIZE, is in memory before the model is touched, so a
    // read failure leaves the camera's configuration as it was.
    ZRN_Status st = ZRN_BufferDiskFile::ReadWhole(path.c_str(), ZRN_ConfigSavedDevice::MAX_FILE_SIZE, buffer, systemError);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = buffer.RewindRead();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = m_model->LoadDeviceConfiguration(
        camera, buffer, overlay ? ZRN_ConfigSavedDevice::KIND_OVERLAY : ZRN_ConfigSavedDevice::KIND_DEVICE,
        &m_attachment);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // An overlay is only part of a configuration, so it does not become the camera's file name.
    // After opening "site.zovoverlay" the next save still proposes the earlier name.
    if (!overlay) m_model->SetConfigFileName(camera, path);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MainFrame::SaveConfiguration(int* systemError) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return ZRN_STATUS_OK;
    ZRN_FileDialogRequest request;
    request.m_defaultExtension = LoadText(191);
    request.m_filter = LoadText(190);
    if (const wchar_t* name = m_model->GetConfigFileName(camera)) request.m_fileName = name;
    request.m_overwritePrompt = true;
    if (!ZRN_UIHooks::Get()->GetSaveFileName(this, request)) return ZRN_STATUS_OK;

    ZRN_WaitCursor wait;
    const std::wstring path = request.m_fileName;
    // The extension the user chose decides what is written: an overlay alone or the device's
    // configuration.
    const bool overlay = IsOverlayFile(path);
    ZRN_BufferRam buffer;
    // The configuration is built in memory first, so a failure here returns before the file on
    // disk is touched.
    ZRN_Status st = m_model->SaveDeviceConfiguration(
        camera, buffer, overlay ? ZRN_ConfigSavedDevice::KIND_OVERLAY : ZRN_ConfigSavedDevice::KIND_DEVICE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = buffer.RewindRead();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The size is asked for after the rewind, when the readable part starts at the beginning of
    // the buffer, and so matches the data written from GetData.
    uint32_t size = 0;
    st = buffer.GetReadableSize(size);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A configuration may hold the device's accounts: only the user reads it. Only a complete
    // file replaces the one there, so a full disk or a folder that takes no file keeps it.
    st = OsWriteFileAtomic(path, buffer.GetData(), size, 0600, false, systemError);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The backup follows the configuration the user saved, once it is saved.
    m_model->RefreshBackup(camera);
    // Reached only after a successful write, so a failed save does not change the name the next
    // dialog proposes.
    if (!overlay) m_model->SetConfigFileName(camera, path);
    return ZRN_STATUS_OK;
}

void ZRN_MainFrame::ReadConfiguration() {
    // Checked again although the menu item has the same condition. Past this line neither the
    // camera nor the controller needs a null test.
    if (!CanTransferFiles()) return;
    ZRN_Camera* camera = CurrentCamera();
    if (!m_controller->ConfirmInterrupt(camera, 432)) return;
    ShowStatusErrorBox(428, m_controller->ReadConfiguration(camera, &m_attachment, m_currentTransfer));
}

// Validates before anything is sent. Errors stop the send, warnings leave the choice to the user,
// and with both present only the errors are shown. Having told the user itself, it returns
// ZRN_STATUS_OK for a stopped send; another status comes only from WriteConfiguration.
ZRN_Status ZRN_MainFrame::SendConfiguration() {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera || !m_controller) return ZRN_STATUS_OK;
    ZRN_ConfigValidator validator;
    validator.Validate(*camera, 0);
    if (validator.HasErrors()) {
        std::wstring items;
        validator.GetErrorText(items, L" - ");
        std::wstring line = items;
        // The log gets a copy with the line breaks turned into spaces, so the list stays one
        // entry. The message box keeps the breaks.
        std::replace(line.begin(), line.end(), L'\n', L' ');
        ZRN_LOG(ZRN_LOG_ERROR, L"Send configuration - Nothing sent; items to fix:%s", line.c_str());
        ZRN_AppMessageBox(ReplaceFirst(LoadText(198), L"%s", items), ZRN_UIHooks::ZRN_MB_OK);
        return ZRN_STATUS_OK;
    }
    if (validator.HasWarnings()) {
        std::wstring items;
        validator.GetWarningText(items, L" - ");
        if (!AskYesNo(ReplaceFirst(LoadText(421), L"%s", items), ZRN_UIHooks::ZRN_MB_ICONQUESTION))
            return ZRN_STATUS_OK;
    }
    return m_controller->WriteConfiguration(camera, &m_attachment, m_currentTransfer);
}

void ZRN_MainFrame::EraseDevice(int32_t id) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera || !m_controller) return;
    std::wstring question;
    // Kind 5 belongs to the erase of all properties and is what an id other than 437 or 438 gets.
    // A further erase id therefore needs its own branch, or it would wipe the properties and the
    // networking parameters.
    int32_t kind = 5;
    if (id == 437) {
        question = L"This will erase the application software on the device, which means it will not support video "
                   L"or PTZ until the application software is re-installed.  Are you sure you want to do this?";
        kind = 3;
    } else if (id == 438) {
        question = L"This will erase the kernel software on the device, which means it will not support video or "
                   L"PTZ until the kernel software is re-installed.  Are you sure you want to do this?";
        kind = 2;
    } else {
        question = L"This will erase all the properties on the device, including its networking parameters.  Are "
                   L"you sure you want to do this?";
    }
    // The controller is reached only after an explicit Yes, as No is the default button.
    if (!AskYesNo(question, ZRN_UIHooks::ZRN_MB_ICONWARNING)) return;
    ShowStatusErrorBox(197, m_controller->EraseOnDevice(camera, kind, &m_attachment, m_currentTransfer));
}

// Turns a stored entry into a one-device list, drops the current camera, connects, and then keeps
// the connection's parts as the defaults. Parsing comes first, so an unusable entry fails while
// the current camera is still connected.
ZRN_Status ZRN_MainFrame::ConnectRecentDevice(int32_t index) {
    ZRN_WaitCursor wait;
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    const std::deque<std::wstring>& recent = settings.m_recentDevice.Value();
    // The update may have enabled the item for a list that has since become shorter, so the index
    // is checked again before it is used.
    if (index < 0 || static_cast<size_t>(index) >= recent.size()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Invalid recent device index %d", index);
        return ZRN_STATUS_INTERNAL_ERROR;
    }
    const std::wstring entry = recent[static_cast<size_t>(index)];
    ZRN_LOG(ZRN_LOG_EVENT, L"Begin connect to recent device '%S'", entry.c_str());
    ZRN_UrlDevice url;
    ZRN_Status st = url.SetText(entry);
    int32_t protocol = 0, transport = 0;
    uint32_t timeout = 0;
    std::wstring link;
    ZRN_Address address;
    // From here to AddDevice a step runs only if the one before it succeeded, so st holds the
    // first failure. The last two parts of the entry are not needed and are passed as null.
    if (st == ZRN_STATUS_OK) st = url.GetParts(&protocol, &transport, &link, &address, &timeout, nullptr, nullptr);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_LearnDevice record;
    st = record.Set(address, protocol, transport, link, 0, 1, 0);
    if (st == ZRN_STATUS_OK) st = record.SetTimeout(static_cast<int32_t>(timeout));
    ZRN_LearnDeviceList list;
    if (st == ZRN_STATUS_OK) st = list.AddDevice(record);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The current camera goes only when the user agrees, as with Disconnect.
    if (ZRN_Camera* camera = CurrentCamera()) {
        // Declining returns ZRN_STATUS_OK with the current camera untouched and nothing connected.
        if (m_controller && !m_controller->ConfirmInterrupt(camera, 325)) return ZRN_STATUS_OK;
        m_model->SetCurrentCamera(nullptr);
        m_model->RemoveCamera(camera);
    }
    // The earlier camera is already gone here, so a failed connect leaves none in its place. The
    // stored defaults are still unchanged in that case.
    st = m_model->Connect(list, nullptr);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    // Value() gives access to the setting itself, so these lines change the settings in memory,
    // and the single Save at the end writes them together.
    settings.m_defaultCommLink.Value() = link;
    const bool ipv4 = address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4;
    // An IPv4 address is kept as its text. Other address types are kept by their device id as a
    // number, so id 3 is stored as "3".
    settings.m_defaultAddress.Value() = ipv4 ? address.GetText() : std::to_wstring(address.GetDeviceId());
    settings.m_defaultProtocolBase.Value() = ZRN_ConnectionDialog::ProtocolChoiceFromMessageProtocol(protocol);
    // The panel's transport, as its own Connect keeps it (UDP broadcast is kept as UDP).
    if (ipv4) settings.m_transport.Value() = ZRN_ConnectionDialog::TransportChoiceFromTransportType(transport, false);
    // The port settings are touched for a serial address only, so connecting over a network keeps
    // the serial values used before.
    if (address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL) {
        address.GetBaudRate(settings.m_defaultBaudRate.Value());
        // A byte size no port takes (0: the entry leaves it to the link) keeps the one stored.
        int32_t byteSize = 0;
        address.GetByteSize(byteSize);
        if (byteSize >= ZRN_SerialPort::BYTE_SIZE_MIN && byteSize <= ZRN_SerialPort::BYTE_SIZE_MAX)
            settings.m_defaultByteSize.Value() = byteSize;
        address.GetParity(settings.m_defaultParity.Value());
        address.GetStopBits(settings.m_defaultStopBits.Value());
    }
    settings.m_defaultTimeout.Value() = static_cast<int32_t>(timeout);
    settings.Save();
    return ZRN_STATUS_OK;
}

// ----- layout and panel commands -----

void ZRN_MainFrame::CreatePanel() {
    if (IsPanelManagerFull()) {
        ZRN_AppMessageBox(243, ZRN_UIHooks::ZRN_MB_OK);
        return;
    }
    std::wstring name;
    // The name is asked for before the panel is created, so a cancel leaves no unnamed panel to
    // clean up.
    if (!m_textPrompt(230, 231, name)) return;
    ZRN_BasePane* pane = nullptr;
    const ZRN_Status st = m_layoutManager->CreatePanel(pane, ZRN_ID_DOCKBAR_FLOAT, true);
    if (st != ZRN_STATUS_OK || !pane) {
        // A success status without a pane is turned into ZRN_STATUS_OPERATION_FAILED, because an
        // OK status would not tell the box that something failed.
        ShowStatusErrorBox(242, st != ZRN_STATUS_OK ? st : ZRN_STATUS_OPERATION_FAILED);
        return;
    }
    pane->SetName(name);
}

void ZRN_MainFrame::PastePanel() {
    if (IsPanelManagerFull()) {
        ZRN_AppMessageBox(243, ZRN_UIHooks::ZRN_MB_OK);
        return;
    }
    ZRN_BasePane* pane = nullptr;
    const ZRN_Status st = m_layoutManager->CreatePanel(pane, ZRN_ID_DOCKBAR_FLOAT, false);
    if (st != ZRN_STATUS_OK || !pane) {
        ShowStatusErrorBox(242, st != ZRN_STATUS_OK ? st : ZRN_STATUS_OPERATION_FAILED);
        return;
    }
    if (const ZRN_Status pasted = pane->PasteFromClipboard(); pasted != ZRN_STATUS_OK) {
        // The new panel existed only to receive the paste, so it is deleted again on failure and
        // no empty panel stays behind.
        m_layoutManager->DeletePanel(pane);
        ZRN_LayoutManager::ShowPasteFailure(pasted);
        return;
    }
    // The copy shows as one: under a name of its own, off the floating panels it would cover.
    ZRN_PanelManager* panels = m_layoutManager->GetPanelManager();
    panels->NameAsCopy(pane);
    panels->PlaceApart(pane);
    // Showing comes last, once content, name and place are settled.
    pane->show();
}

void ZRN_MainFrame::RenamePanel() {
    ZRN_BasePane* pane = m_layoutManager->GetActivePanel();
    if (!pane) return;
    // The prompt starts with the present name and edits a copy, so a cancel leaves the panel's
    // name alone.
    std::wstring name = pane->GetName();
    if (m_textPrompt(247, 248, name)) pane->SetName(name);
}

// True means go on. If no path can be formed it also returns true, which leaves the failure to the
// create or import that follows, where it is reported with a status.
bool ZRN_MainFrame::ConfirmLayoutOverwrite(const std::wstring& fileName) {
    std::wstring path;
    if (ZRN_LayoutList::GetUserLayoutPath(fileName, path) != ZRN_STATUS_OK) return true;
    if (!QFileInfo::exists(QString::fromStdWString(path))) return true;
    return AskYesNo(LoadText(kLayoutExists), ZRN_UIHooks::ZRN_MB_ICONQUESTION);
}

void ZRN_MainFrame::CreateLayout() {
    std::wstring name;
    ZRN_Status st = ZRN_STATUS_OK;
    std::wstring why;
    // A cancelled name skips the overwrite question, and a No to either skips the creation. Both
    // then reach the error call below with ZRN_STATUS_OK and an empty reason.
    if (m_textPrompt(284, 285, name) && ConfirmLayoutOverwrite(name + ZRN_LayoutList::GetExtension())) {
        // This is not AskYesNo because No is no refusal: the layout is created either way, and the
        // answer only decides whether it starts as a copy.
        const bool copy = ZRN_AppMessageBox(L"Would you like to copy the existing interface layout as a starting point?",
                                            ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONQUESTION) ==
                          ZRN_UIHooks::ZRN_IDYES;
        ZRN_LogReasonCapture reason;
        st = m_layoutManager->CreateLayout(name, copy);
        // The reason is copied out because the capture ends with this block, while the error text
        // is shown after it.
        why = reason.GetReason();
    }
    ShowStatusErrorText(L"An error occurred while creating the new user interface layout", st, why);
}

void ZRN_MainFrame::ImportLayout() {
    const std::wstring extension = ZRN_LayoutList::GetExtension();
    ZRN_FileDialogRequest request;
    request.m_defaultExtension = extension;
    // The filter text takes the extension twice: the inner call fills the first "%s" and the outer
    // call the one that is then left.
    request.m_filter = ReplaceFirst(ReplaceFirst(LoadText(320), L"%s", extension), L"%s", extension);
    request.m_overwritePrompt = false;
    if (!ZRN_UIHooks::Get()->GetOpenFileName(this, request)) return;
    std::wstring name = ZRN_LayoutList::FileNameOf(request.m_fileName);
    const size_t dot = name.find_last_of(L'.');
    // Only the last extension is cut, so "desk.v2.xyz" gives "desk.v2". The layout extension is
    // added back for the overwrite check, which looks for the name among the user's layouts and
    // not at the chosen file.
    if (dot != std::wstring::npos) name.resize(dot);
    if (!ConfirmLayoutOverwrite(name + extension)) return;
    // The box carries the reason the file was refused: the log may record nothing while a camera
    // is connected.
    ZRN_LogReasonCapture reason;
    const ZRN_Status st = m_layoutManager->ImportLayout(request.m_fileName);
    ShowStatusErrorText(L"An error occurred while importing the layout file", st, reason.GetReason());
}

void ZRN_MainFrame::ExportLayout() {
    const std::wstring extension = ZRN_LayoutList::GetExtension();
    ZRN_FileDialogRequest request;
    request.m_defaultExtension = extension;
    request.m_filter = ReplaceFirst(ReplaceFirst(LoadText(320), L"%s", extension), L"%s", extension);
    request.m_fileName = L"ExportedQuorrelUI";
    // The user picks the destination here, so the dialog asks about replacing a file.
    // ConfirmLayoutOverwrite looks only at the user's layout path and would not cover it.
    request.m_overwritePrompt = true;
    if (!ZRN_UIHooks::Get()->GetSaveFileName(this, request)) return;
    ZRN_LogReasonCapture reason;
    const ZRN_Status st = m_layoutManager->ExportLayout(request.m_fileName);
    ShowStatusErrorText(L"An error occurred while exporting the layout file", st, reason.GetReason());
}

void ZRN_MainFrame::ResetUserInterface() {
    // The question carries the warning icon and defaults to No, since a Yes goes straight on to
    // RevertToDefault.
    if (!AskYesNo(LoadText(246), ZRN_UIHooks::ZRN_MB_ICONWARNING)) return;
    ShowStatusErrorBox(234, m_layoutManager->RevertToDefault());
}

// Selects by path where the menu command selects by index. The path is looked up in the current
// list, so a layout whose position has changed is still found.
void ZRN_MainFrame::SelectLayout(const std::wstring& userPath) {
    ZRN_WaitCursor wait;
    const std::deque<ZRN_LayoutRecord>& layouts = m_layoutManager->GetLayouts();
    for (size_t i = 0; i < layouts.size(); ++i) {
        // The comparison is exact, case included. The first match is selected and ends the search,
        // whether or not selecting it succeeds.
        if (layouts[i].userPath == userPath) {
            ZRN_LogReasonCapture reason;
            const ZRN_Status st = m_layoutManager->SelectLayout(static_cast<int32_t>(i));
            ShowStatusErrorText(LoadText(235), st, reason.GetReason());
            return;
        }
    }
    // Reached when the list has changed since the caller got the path. The path goes to the log,
    // while the box shows only the general text with ZRN_STATUS_NOT_FOUND.
    ZRN_LOG(ZRN_LOG_ERROR, L"Frame - The layout '%S' is no longer listed", userPath.c_str());
    ShowStatusErrorBox(235, ZRN_STATUS_NOT_FOUND);
}

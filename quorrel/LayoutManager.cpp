/*
 * Switches the main window between panel layouts and keeps the layout files in step with the
 * screen. Init builds the first configuration and has to come before the calls that use panels.
 * LoadLayout reads a file into a fresh configuration, swaps it in, registers the pane names,
 * restores the docking and then sets the focus; the built-in layouts go through BuildLayout
 * instead. LayoutFile names the chosen file in the settings and m_shownFile the one on the screen,
 * and SaveCurrentLayout writes only while the two agree. m_panels and m_uiState belong to the
 * present m_config and have to change with it.
 */
#include "LayoutManager.h"
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include "BasePane.h"
#include "Component.h"
#include "ComponentHost.h"
#include "MainFrame.h"
#include "PanelManager.h"
#include "QuorrelModel.h"
#include "QuorrelView.h"
#include "SaveFailureNotice.h"
#include "SelectUIDialog.h"
#include "VideoDialog.h"
#include "core/LogReasonCapture.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PrivateMessage.h"
#include "platform/ui/UIHooks.h"
#include "platform/ui/WaitCursor.h"
#include "video/VideoComponent.h"
#include "video/VideoPipeline.h"
#include "xml/BarNameTable.h"
#include "xml/ConfigUI.h"
#include "xml/DockState.h"
#include "xml/LayoutPartXml.h"
#include "xml/SettingsQuorrel.h"
#include "xml/UIState.h"

ZRN_SOURCE_FILE();

namespace {
enum : int32_t { ZRN_STATE_EXPANDED = 1 };

// A reference into the program settings: assigning to it changes the remembered layout. Callers
// that go on to load or save take a copy first.
std::wstring& LayoutFile() {
    return ZRN_SettingsQuorrel::GetInstance().m_layoutFile.Value();
}

bool FileExists(const std::wstring& path) {
    return !path.empty() && QFileInfo::exists(QString::fromStdWString(path));
}

// Copies a layout file that was read as a load reads it (through a temporary file renamed into
// place); the failure is logged, and the system's reason for it given in systemError.
ZRN_Status CopyCheckedLayoutFile(const std::wstring& from, const std::wstring& to, const wchar_t* kind,
                                 int* systemError = nullptr) {
    std::wstring error;
    if (ZRN_LayoutList::CopyFile(from, to, error, systemError) != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"LayoutMan - Failed to copy %s layout file '%S' to dest '%S' (%S)", kind, from.c_str(),
                to.c_str(), error.c_str());
        // The copy's own status ends here; callers tell causes apart by the system's error number,
        // when they ask for it.
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}
}  // namespace

// A row holds component, caption string, dock bar, visible and fixed. Both panels are fixed, which
// makes CanCopyPanel refuse them.
const std::deque<ZRN_LayoutManager::PanelSpec>& ZRN_LayoutManager::DisconnectedLayout() {
    static const std::deque<PanelSpec> panels = {
        {L"Dialog_Connect", 131, ZRN_MainFrame::ZRN_ID_DOCKBAR_TOP, true, true},
        {L"Dialog_Log", 129, ZRN_MainFrame::ZRN_ID_DOCKBAR_BOTTOM, true, true},
    };
    return panels;
}

// All ten panels are created, but only Lens, Log and Exposure start visible; the others exist
// hidden, so ShowComponent finds them and shows them instead of making new ones.
const std::deque<ZRN_LayoutManager::PanelSpec>& ZRN_LayoutManager::FactoryLayout() {
    static const std::deque<PanelSpec> panels = {
        {L"Dialog_Lens", 139, ZRN_MainFrame::ZRN_ID_DOCKBAR_TOP, true, false},
        {L"Dialog_Properties", 155, ZRN_MainFrame::ZRN_ID_DOCKBAR_LEFT, false, false},
        {L"Dialog_Install", 157, ZRN_MainFrame::ZRN_ID_DOCKBAR_TOP, false, false},
        {L"Dialog_Video", 153, ZRN_MainFrame::ZRN_ID_DOCKBAR_RIGHT, false, false},
        {L"Dialog_Advanced", 145, ZRN_MainFrame::ZRN_ID_DOCKBAR_TOP, false, false},
        {L"Dialog_PanTiltJoystick", 130, ZRN_MainFrame::ZRN_ID_DOCKBAR_LEFT, false, false},
        {L"Dialog_Log", 129, ZRN_MainFrame::ZRN_ID_DOCKBAR_BOTTOM, true, false},
        {L"Dialog_Setup", 212, ZRN_MainFrame::ZRN_ID_DOCKBAR_LEFT, false, false},
        {L"Dialog_Tour", 277, ZRN_MainFrame::ZRN_ID_DOCKBAR_LEFT, false, false},
        {L"Dialog_Exposure", 184, ZRN_MainFrame::ZRN_ID_DOCKBAR_TOP, true, false},
    };
    return panels;
}

ZRN_LayoutManager::ZRN_LayoutManager() = default;

// The view can outlive this object, so the configuration lets go of it first. After RemoveMainView
// m_view is null and there is nothing to do.
ZRN_LayoutManager::~ZRN_LayoutManager() {
    if (m_config && m_view) m_config->ClearMainView(m_view);
}

// Gives raw pointers to the two parts handed to the configuration; they are good only as long as
// the configuration is. The frame and the id range must be set before, since the panel manager is
// initialised with them.
std::unique_ptr<ZRN_ConfigUI> ZRN_LayoutManager::NewConfig(ZRN_UIState*& state, ZRN_PanelManager*& panels) {
    panels = new ZRN_PanelManager();
    state = new ZRN_UIState();
    auto config = std::make_unique<ZRN_ConfigUI>(panels, state);
    panels->Init(m_frame, m_firstId, m_lastId);
    return config;
}

ZRN_Status ZRN_LayoutManager::Init(ZRN_MainFrame* frame, int32_t firstId, int32_t lastId) {
    m_list.reset();
    m_frame = frame;
    m_firstId = firstId;
    m_lastId = lastId;
    m_list = std::make_unique<ZRN_LayoutList>();
    m_barNames = std::make_unique<ZRN_BarNameTable>();
    m_config = NewConfig(m_uiState, m_panels);
    // Hands over a model that was attached before Init; AttachModel could only store it then, as
    // there was no panel manager yet.
    m_panels->AttachModel(m_model, m_controller);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LayoutManager::AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) {
    m_model = model;
    m_controller = controller;
    if (m_panels) m_panels->AttachModel(model, controller);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LayoutManager::SetMainView(ZRN_QuorrelView* view) {
    if (!m_config) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_view = view;
    return m_config->SetMainView(view);
}

ZRN_Status ZRN_LayoutManager::RemoveMainView(ZRN_QuorrelView* view) {
    if (!m_config) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_view = nullptr;
    return m_config->ClearMainView(view);
}

// A model alone is not enough: it has to have a current camera.
bool ZRN_LayoutManager::IsConnected() const {
    return m_model && m_model->GetCurrentCamera();
}

// Calls nest by counting down: the outermost takes the depth from 0 to -1 and suspends drawing, an
// inner one goes to -2 and does nothing more. The depth changes even without a frame, so every
// call needs its EndUpdate, on failure paths too.
void ZRN_LayoutManager::BeginUpdate() {
    // Drawing is held in the main view and the panes only: the menu, the bars and the status bar
    // keep their place through a change of layout, and holding the whole frame would repaint them
    // all when it ends.
    if (m_updateDepth-- != 0 || !m_frame) return;
    m_suspended.clear();
    if (QWidget* central = m_frame->centralWidget()) m_suspended.emplace_back(central);
    for (QDockWidget* pane : m_frame->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        m_suspended.emplace_back(pane);
    for (const QPointer<QWidget>& widget : m_suspended) widget->setUpdatesEnabled(false);
}

// Counts back up, and only the step from -1 to 0 resumes drawing. Panes deleted in between, as a
// change of layout does, have turned into null pointers in the list.
void ZRN_LayoutManager::EndUpdate() {
    if (++m_updateDepth != 0) return;
    // Re-enabling repaints each widget that is still there; panes made in between draw when shown.
    for (const QPointer<QWidget>& widget : m_suspended) {
        if (widget) widget->setUpdatesEnabled(true);
    }
    m_suspended.clear();
}

// Ties each pane's control id to its host's unique id in the table that CaptureDockState and
// RestoreDockState pass on. A pane missing from it has no name there, so this runs after the panes
// exist and before the docking is restored.
void ZRN_LayoutManager::RegisterPanelNames() {
    for (size_t i = 0; i < m_panels->GetPanelCount(); ++i) {
        ZRN_BasePane* pane = m_panels->GetPanel(i).pane;
        m_barNames->Add(static_cast<uint32_t>(ZRN_Controls::GetId(pane)), pane->GetHost()->GetUniqueId());
    }
}

// Reads the ids from the panes themselves, so it has to run before they are deleted. Panes without
// an entry are passed over, which makes a second call harmless.
void ZRN_LayoutManager::UnregisterPanelNames() {
    for (size_t i = 0; i < m_panels->GetPanelCount(); ++i) {
        ZRN_BasePane* pane = m_panels->GetPanel(i).pane;
        if (m_barNames->FindName(static_cast<uint32_t>(ZRN_Controls::GetId(pane))))
            m_barNames->Remove(pane->GetHost()->GetUniqueId());
    }
}

ZRN_Status ZRN_LayoutManager::CaptureDockState() {
    if (!m_frame) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_DockState state;
    m_frame->GetDockState(state);
    const ZRN_Status st = m_uiState->Capture(state, *m_frame, *m_barNames);
    if (st != ZRN_STATUS_OK) {
        // Drops whatever was captured before the failure, so no partial docking state stays
        // behind.
        m_uiState->Clear();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Apply works on a copy of the frame's present docking state, and the frame receives the result
// only on success; a failure leaves the bars where they are.
ZRN_Status ZRN_LayoutManager::RestoreDockState() {
    if (!m_frame) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_DockState state;
    m_frame->GetDockState(state);
    const ZRN_Status st = m_uiState->Apply(state, *m_frame, *m_barNames);
    if (st == ZRN_STATUS_OK) m_frame->SetDockState(state);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Captures the docking state in every case, even when no file is written; ExportLayout relies on
// that. Without a write the result is that of the capture. After CreateDisconnectedLayout, for
// example, m_shownFile is empty while LayoutFile still names the user's layout, so that file stays
// untouched.
ZRN_Status ZRN_LayoutManager::SaveCurrentLayout() {
    ZRN_Status st = CaptureDockState();
    // Only the layout on the screen is written, and only into its own file: neither the
    // disconnected layout nor a layout that LayoutFile names but that has not been shown yet (the
    // first-start choice, a connection still being made) ever replaces a file.
    if (LayoutFile().empty() || m_shownFile != LayoutFile()) return st;
    const std::wstring file = LayoutFile();
    int systemError = 0;
    {
        // The block ends this capture before the notice below is reported.
        ZRN_LogReasonCapture own;
        st = m_config->Write(file, &systemError);
    }
    ZRN_SaveFailureNotice::Report(ZRN_SaveFailureNotice::ZRN_KIND_LAYOUT, file, st, systemError);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

void ZRN_LayoutManager::FocusMainView() {
    if (m_view) m_view->GetComponentHost()->SetFocusToFirstComponent();
}

// Reads a file without touching the current layout. On success state and panels point to parts of
// config; on failure config is null and the two must not be used.
ZRN_Status ZRN_LayoutManager::ReadNewConfig(const std::wstring& path, std::unique_ptr<ZRN_ConfigUI>& config,
                                             ZRN_UIState*& state, ZRN_PanelManager*& panels) {
    config = NewConfig(state, panels);
    ZRN_QuorrelView scratch;
    config->SetMainView(&scratch);
    const ZRN_Status st = config->Read(path);
    // The scratch view is a local that ends with this function, while the configuration lives on,
    // so it must be detached whatever the read gave.
    config->ClearMainView(&scratch);
    if (st != ZRN_STATUS_OK) {
        // The first error line is the reason the import box shows: a file that is no layout says so.
        if (st == ZRN_STATUS_FILE_INVALID_FORMAT)
            ZRN_LOG(ZRN_LOG_ERROR, L"LayoutMan - The file '%S' is not in the format expected of a layout file",
                    path.c_str());
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"LayoutMan - Failed to read layout file '%S'", path.c_str());
        config.reset();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Writes nothing; the target path and the kind appear in the log line alone.
ZRN_Status ZRN_LayoutManager::CheckLayoutFile(const std::wstring& path, const std::wstring& to, const wchar_t* kind) {
    // Read as a load reads it, into panels that are thrown away.
    std::unique_ptr<ZRN_ConfigUI> trial;
    ZRN_UIState* state = nullptr;
    ZRN_PanelManager* panels = nullptr;
    const ZRN_Status st = ReadNewConfig(path, trial, state, panels);
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"LayoutMan - Refused %s layout file '%S' is not copied to '%S'", kind, path.c_str(),
                to.c_str());
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LayoutManager::CopyLayoutFile(const std::wstring& from, const std::wstring& to, const wchar_t* kind,
                                              int* systemError) {
    // The check can refuse the file before any copy starts, and the caller must then find 0
    // instead of an old number.
    if (systemError) *systemError = 0;
    const ZRN_Status st = CheckLayoutFile(from, to, kind);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return CopyCheckedLayoutFile(from, to, kind, systemError);
}

// Searches all widgets below the frame and takes the first Video panel that has a scene; Video
// panels without one are passed over. ReadConfig asks twice, for the old panels and then for the
// new ones.
ZRN_VideoDialog* ZRN_LayoutManager::FindCameraVideoPanel() const {
    if (!m_frame) return nullptr;
    for (QWidget* widget : m_frame->findChildren<QWidget*>()) {
        auto* panel = dynamic_cast<ZRN_VideoDialog*>(widget);
        if (panel && panel->GetScene()) return panel;
    }
    return nullptr;
}

// A paused video counts as playing, and so does one still starting or preparing, so each of them
// is started again after a change of layout. No panel or no pipeline means not playing.
bool ZRN_LayoutManager::IsVideoPlaying(const ZRN_VideoDialog* panel) {
    ZRN_VideoPipeline* pipeline = panel ? panel->GetPipeline() : nullptr;
    if (!pipeline) return false;
    const int32_t state = pipeline->GetState();
    return state == ZRN_VideoComponent::ZRN_STATE_STARTING || state == ZRN_VideoComponent::ZRN_STATE_RUNNING ||
           state == ZRN_VideoComponent::ZRN_STATE_PREPARING || state == ZRN_VideoComponent::ZRN_STATE_PAUSED;
}

ZRN_Status ZRN_LayoutManager::ReadConfig(const std::wstring& path) {
    // The file is read into a configuration of its own, with a scratch view in place of the
    // main view; the current panels, view and LayoutFile change only when that succeeds. Its
    // panels meet the model once the panels they replace have left it: what one panel alone may
    // hold of a camera (the scene of its video) is free by then.
    std::unique_ptr<ZRN_ConfigUI> fresh;
    ZRN_UIState* state = nullptr;
    ZRN_PanelManager* panels = nullptr;
    ZRN_Status st = ReadNewConfig(path, fresh, state, panels);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The video that plays in a Video panel of this layout plays on in the Video panel of the
    // next: a new panel starts by itself only for a camera in its normal mode.
    const bool videoPlayed = IsVideoPlaying(FindCameraVideoPanel());
    UnregisterPanelNames();
    m_config->ClearMainView(m_view);
    // This ends the old configuration and its panels, so m_panels and m_uiState are stale until
    // they are set below. Attaching the model before this line would let old and new panels
    // compete for the camera's scene.
    m_config = std::move(fresh);
    m_panels = panels;
    m_panels->AttachModel(m_model, m_controller);
    m_uiState = state;
    if (m_view) {
        m_view->ClearComponents();
        m_config->SetMainView(m_view);
        // The main view takes its part of the file that has just been read.
        ZRN_ConfigUI viewOnly(new ZRN_LayoutPartXml(L"panelmanager"), nullptr);
        viewOnly.SetMainView(m_view);
        st = viewOnly.Read(path);
        viewOnly.ClearMainView(m_view);
        // The old panels are gone by now, so a failure in the view's part no longer fails the
        // load; the new panels stay.
        if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    }
    // The panel's own start, as the automatic start on showing it: it runs once the layout shows,
    // and a panel that the layout keeps hidden stays stopped.
    ZRN_VideoDialog* panel = videoPlayed ? FindCameraVideoPanel() : nullptr;
    // A panel that already has a pipeline is left alone, so the start is not asked for twice.
    if (panel && !panel->GetPipeline()) ZRN_PrivateMessage::Post(panel, ZRN_VideoDialog::WM_VIDEO_COMMAND, 1, 0);
    return ZRN_STATUS_OK;
}

// The file's default can lie in the main view or in a panel. Whenever it is not set or its
// component cannot be activated, the focus goes to the main view.
void ZRN_LayoutManager::ApplyDefaultPanel() {
    if (!m_config->HasDefaultPanel()) {
        FocusMainView();
        return;
    }
    const std::wstring& panel = m_config->GetDefaultPanelUniqueId();
    const std::wstring& component = m_config->GetDefaultPanelComponent();
    if (m_view && panel == ZRN_QuorrelView::ZRN_UNIQUE_ID) {
        if (m_view->GetComponentHost()->HasComponent(component))
            m_view->GetComponentHost()->ActivateComponent(component);
        else
            FocusMainView();
        return;
    }
    if (m_panels->ActivateComponent(panel, component) != ZRN_STATUS_OK) FocusMainView();
}

// Shows a layout file. The remembered file and m_shownFile change only after ReadConfig succeeds,
// so a refused file leaves the screen, the setting and the saving as they were. Nothing is saved
// here: a caller that wants to keep the present layout calls SaveCurrentLayout first.
ZRN_Status ZRN_LayoutManager::LoadLayout(const std::wstring& path) {
    ZRN_WaitCursor wait;
    BeginUpdate();
    const ZRN_Status st = ReadConfig(path);
    if (st == ZRN_STATUS_OK) {
        LayoutFile() = path;
        m_shownFile = path;
        RegisterPanelNames();
        // Needs the names registered just above to find the panes. Its failure does not fail the
        // load.
        RestoreDockState();
        if (m_view) {
            m_view->LayoutComponentHost();
            m_view->ShowComponents();
        }
        // Comes last, when the panes are docked and the view shows its components, since it
        // activates one of them.
        ApplyDefaultPanel();
    }
    EndUpdate();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Scans the folders on every call, so the records a caller got before are replaced. Copy a record
// that has to last longer.
const std::deque<ZRN_LayoutRecord>& ZRN_LayoutManager::GetLayouts() {
    m_list->Rescan();
    return m_list->GetRecords();
}

bool ZRN_LayoutManager::IsLayoutIndexValid(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < GetLayouts().size();
}

bool ZRN_LayoutManager::IsCurrentLayout(int32_t index) {
    if (!IsLayoutIndexValid(index)) return false;
    // The validity check has just scanned the folders, so the records are current here. The paths
    // are compared exactly, with regard to case.
    return m_list->GetRecords()[static_cast<size_t>(index)].userPath == LayoutFile();
}

// True when the program's folder has a layout of the same file name. Default.xml gets no record in
// Rescan, so it cannot be reverted this way.
bool ZRN_LayoutManager::CanRevert() {
    m_list->Rescan();
    const ZRN_LayoutRecord* record = m_list->FindByFileName(ZRN_LayoutList::FileNameOf(LayoutFile()));
    return record && record->factory;
}

ZRN_Status ZRN_LayoutManager::SelectLayout(int32_t index) {
    m_list->Rescan();
    if (index < 0 || static_cast<size_t>(index) >= m_list->GetCount()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Copied, so the paths stay good even if the list is scanned again before the load ends.
    const ZRN_LayoutRecord record = m_list->GetRecords()[static_cast<size_t>(index)];
    SaveCurrentLayout();
    // A factory layout chosen for the first time has no user file yet. It is copied to the user's
    // folder, so later saves go to the copy and the factory file stays as it was.
    if (!FileExists(record.userPath) && record.factory) {
        const ZRN_Status st = CopyLayoutFile(record.factoryPath, record.userPath, L"activated");
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return LoadLayout(record.userPath);
}

// Finds a layout for the new connection in three steps: keep the chosen one if it is on the screen
// already, else load the remembered file, else build the factory layout. The factory layout thus
// also covers a first start without a remembered file and a file that cannot be read.
ZRN_Status ZRN_LayoutManager::OnConnected() {
    BeginUpdate();
    m_list->Rescan();
    const std::wstring file = LayoutFile();
    if (!file.empty() && file == m_shownFile) {
        // Chosen while the connection was still being made: it is on the screen already, with
        // whatever the user changed since.
        if (m_view) m_view->ShowComponents();
        EndUpdate();
        return ZRN_STATUS_OK;
    }
    const ZRN_LayoutRecord* record = m_list->FindByFileName(ZRN_LayoutList::FileNameOf(file));
    if (!file.empty() && !FileExists(file) && record && record->factory) {
        // The factory layout still shows (built in) when its copy cannot be written; the user
        // is told that it is not kept.
        int systemError = 0;
        const ZRN_Status copied = CopyLayoutFile(record->factoryPath, file, L"default", &systemError);
        if (copied != ZRN_STATUS_OK)
            ZRN_SaveFailureNotice::Report(ZRN_SaveFailureNotice::ZRN_KIND_LAYOUT, file, copied, systemError);
    }
    // The status for an empty name serves only to lead into the fallback on the next line.
    ZRN_Status st = file.empty() ? ZRN_STATUS_FILE_OPEN_FAILED : LoadLayout(file);
    if (st != ZRN_STATUS_OK) st = CreateFactoryLayout();
    if (m_view) m_view->ShowComponents();
    EndUpdate();
    return st;
}

ZRN_Status ZRN_LayoutManager::OnDisconnected() {
    return m_config->UpdateDefaultPanel();
}

// All or nothing: when one panel fails, the ones made before it are removed too, and the screen is
// left without panels. CreateComponentPanel registers the names one by one and is told not to
// activate, so the callers set the focus once at the end.
ZRN_Status ZRN_LayoutManager::BuildLayout(const std::deque<PanelSpec>& panels) {
    UnregisterPanelNames();
    m_panels->DeleteAllPanels();
    if (m_view) m_view->ClearComponents();
    for (const PanelSpec& spec : panels) {
        const ZRN_Status st =
            CreateComponentPanel(spec.component, spec.captionId, spec.dockBar, spec.visible, spec.fixed, false);
        if (st != ZRN_STATUS_OK) {
            UnregisterPanelNames();
            m_panels->DeleteAllPanels();
            if (m_view) m_view->ClearComponents();
            return ZRN_FAIL(st);
        }
    }
    return ZRN_STATUS_OK;
}

// LayoutFile keeps its value, so the next OnConnected can load the user's layout again. Clearing
// m_shownFile stops saving, so changes worth keeping must be saved before this call.
ZRN_Status ZRN_LayoutManager::CreateDisconnectedLayout() {
    BeginUpdate();
    // Whatever happens, no layout file holds what the screen shows from here on.
    m_shownFile.clear();
    const ZRN_Status st = BuildLayout(DisconnectedLayout());
    if (st == ZRN_STATUS_OK) m_panels->FocusFirstVisiblePanel();
    EndUpdate();
    if (m_view) m_view->ClearComponents();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// m_shownFile is empty while the panels are being built, so a failure leaves nothing that could be
// saved over a file. On success the layout takes the user's Default.xml as its own file, and later
// saves go there.
ZRN_Status ZRN_LayoutManager::CreateFactoryLayout() {
    BeginUpdate();
    m_shownFile.clear();
    const ZRN_Status st = BuildLayout(FactoryLayout());
    EndUpdate();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_LayoutList::GetDefaultPath(LayoutFile());
    m_shownFile = LayoutFile();
    m_panels->FocusFirstVisiblePanel();
    return ZRN_STATUS_OK;
}

// Connected, this moves on to the factory layout and its Default.xml; the file of the layout left
// behind is not written. Unlike RevertCurrentLayout, it reads no layout file.
ZRN_Status ZRN_LayoutManager::RevertToDefault() {
    BeginUpdate();
    const bool connected = IsConnected();
    const ZRN_Status st = connected ? CreateFactoryLayout() : CreateDisconnectedLayout();
    if (m_view) m_view->ShowDefaultComponents();
    if (m_frame) m_frame->DockToolBars();
    EndUpdate();
    return st;
}

// Copies the factory file over the user's and loads it. The screen is not saved first, because its
// changes are what the user gives up. The record points into the list, so no scan may come between
// finding and using it.
ZRN_Status ZRN_LayoutManager::RevertCurrentLayout() {
    m_list->Rescan();
    const std::wstring file = LayoutFile();
    const ZRN_LayoutRecord* record = m_list->FindByFileName(ZRN_LayoutList::FileNameOf(file));
    if (!record || !record->factory) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const ZRN_Status st = CopyLayoutFile(record->factoryPath, file, L"default");
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return LoadLayout(file);
}

ZRN_Status ZRN_LayoutManager::CreateLayout(const std::wstring& name, bool copyCurrent) {
    std::wstring path;
    ZRN_Status st = ZRN_LayoutList::GetUserLayoutPath(name + ZRN_LayoutList::GetExtension(), path);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (copyCurrent) {
        // Brings the file up to date first, so the copy holds the changes made on the screen since
        // the last save.
        SaveCurrentLayout();
        const std::wstring file = LayoutFile();
        if (file.empty()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        st = CopyLayoutFile(file, path, L"template");
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    } else {
        // A configuration without panels or a view gives the file of an empty layout.
        ZRN_ConfigUI empty;
        st = empty.Write(path);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    m_list->Rescan();
    return LoadLayout(path);
}

// The extension is cut at the last dot and replaced: "/tmp/Studio.v2.xml" arrives as
// "Studio.v2.xml" and "Studio.txt" as "Studio.xml".
ZRN_Status ZRN_LayoutManager::ImportLayout(const std::wstring& source) {
    std::wstring name = ZRN_LayoutList::FileNameOf(source);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    std::wstring path;
    ZRN_Status st = ZRN_LayoutList::GetUserLayoutPath(name + ZRN_LayoutList::GetExtension(), path);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A file that a load would refuse writes nothing: no copy, and the layout on the screen is
    // saved only before a file that is taken replaces it.
    st = CheckLayoutFile(source, path, L"imported");
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    SaveCurrentLayout();
    // The file was checked above, so this copies without reading it as a layout a second time.
    st = CopyCheckedLayoutFile(source, path, L"imported");
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_list->Rescan();
    return LoadLayout(path);
}

ZRN_Status ZRN_LayoutManager::ExportLayout(const std::wstring& path) {
    // Besides updating the layout's own file, this captures the present docking, which the write
    // below puts into the exported file.
    SaveCurrentLayout();
    const ZRN_Status st = m_config->Write(path);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LayoutManager::ShowLayoutSelector() {
    // Without a layout to offer there is nothing to choose: the question waits for a start that
    // finds layouts.
    if (GetLayouts().empty()) return ZRN_STATUS_OK;
    ZRN_SelectUIDialog dialog(m_frame);
    dialog.SetLayoutManager(this);
    // Both the manager and the model are set before DoModal, which runs until the dialog closes.
    // Results of zero or more count as success, whatever was chosen.
    dialog.SetModel(m_model);
    // DoModal builds the dialog from its template first; a bare exec would show an empty window.
    if (dialog.DoModal() < 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LayoutManager::CreatePanel(ZRN_BasePane*& pane, int32_t dockBar, bool visible) {
    const ZRN_Status st = m_panels->CreatePanel(pane, dockBar, visible);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Registered at once, so a panel added after a load is part of the next docking capture.
    m_barNames->Add(static_cast<uint32_t>(ZRN_Controls::GetId(pane)), pane->GetHost()->GetUniqueId());
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LayoutManager::CreateComponentPanel(const std::wstring& name, int32_t captionId, int32_t dockBar,
                                                   bool visible, bool fixed, bool activate) {
    ZRN_BasePane* pane = nullptr;
    const ZRN_Status st = CreatePanel(pane, dockBar, visible);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A floating pane is centred on the main window: a 300 by 200 pane over a 1000 by 800 frame at
    // (100, 50) goes to (450, 350).
    if (dockBar == ZRN_MainFrame::ZRN_ID_DOCKBAR_FLOAT && m_frame) {
        const QRect frame = m_frame->geometry();
        QRect place = pane->geometry();
        place.moveCenter(frame.center());
        pane->move(place.topLeft());
    }
    if (fixed) m_panels->SetFixed(pane, true);
    std::wstring caption;
    LoadStringResource(captionId, caption);
    pane->SetName(caption);
    pane->GetHost()->AddComponent(name, 0, 0, 100, 100, ZRN_STATE_EXPANDED);
    // Comes after AddComponent, because the size is taken from the component.
    pane->SizeToComponent();
    pane->GetHost()->Relayout();
    pane->GetHost()->ShowComponents(true);
    if (activate) {
        pane->show();
        pane->SetFocusToFirstComponent();
    }
    return ZRN_STATUS_OK;
}

// Brings a component forward where it already is, first looking in the main view and then in the
// panels, hidden ones included. Only when it is nowhere does it make a panel, so caption, dock bar
// and fixed have no effect on an existing one.
ZRN_Status ZRN_LayoutManager::ShowComponent(const std::wstring& name, int32_t captionId, int32_t dockBar,
                                            bool fixed) {
    if (m_view && m_view->GetComponentHost()->HasComponent(name)) {
        m_view->GetComponentHost()->ActivateComponent(name);
        return ZRN_STATUS_OK;
    }
    for (size_t i = 0; i < m_panels->GetPanelCount(); ++i) {
        ZRN_BasePane* pane = m_panels->GetPanel(i).pane;
        if (pane->GetHost()->HasComponent(name)) {
            pane->show();
            pane->GetHost()->ActivateComponent(name);
            return ZRN_STATUS_OK;
        }
    }
    ZRN_Status st;
    // Keeps the panels within the id range. With ids 100 to 110 the difference is 10, so from nine
    // panels on a new component joins the first panel instead of getting its own.
    if (m_panels->GetPanelCount() + 1 >= static_cast<size_t>(m_lastId - m_firstId)) {
        if (m_panels->GetPanelCount() == 0) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        st = m_panels->GetPanel(0).pane->GetHost()->AddComponent(name, 0, 0, 100, 100, ZRN_STATE_EXPANDED);
    } else {
        st = CreateComponentPanel(name, captionId, dockBar, true, fixed, true);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Null before Init as well as when no panel is active, so callers need just one test.
ZRN_BasePane* ZRN_LayoutManager::GetActivePanel() const {
    ZRN_BasePane* pane = nullptr;
    if (!m_panels || m_panels->GetActivePanel(pane) != ZRN_STATUS_OK) return nullptr;
    return pane;
}

// All names are removed while the panes still exist and registered again for those that remain,
// even when the deletion fails.
ZRN_Status ZRN_LayoutManager::DeletePanel(ZRN_BasePane* pane) {
    UnregisterPanelNames();
    ZRN_BasePane* next = pane;
    // The neighbour is looked up before the deletion, while the pane still has a place in the
    // order. Getting the same pane back means there is no other, and the focus then goes to the
    // main view.
    if (m_panels->GetNeighbourPanel(next, true, true) != ZRN_STATUS_OK || next == pane) next = nullptr;
    const ZRN_Status st = m_panels->DeletePanel(pane);
    if (st == ZRN_STATUS_OK) {
        if (next)
            next->SetFocusToFirstComponent();
        else
            FocusMainView();
    }
    RegisterPanelNames();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LayoutManager::DeleteActivePanel() {
    ZRN_BasePane* pane = GetActivePanel();
    if (!pane) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // Logged before the deletion, as the name goes with the pane.
    ZRN_LOG(ZRN_LOG_INFO, L"Deleting panel \"%S\"", pane->GetName().c_str());
    return DeletePanel(pane);
}

// The pane is hidden, not deleted: it keeps its component and its registered name, and
// ShowComponent can bring it back.
ZRN_Status ZRN_LayoutManager::HideActivePanel() {
    ZRN_BasePane* pane = GetActivePanel();
    if (!pane) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    ZRN_BasePane* next = pane;
    if (m_panels->GetNeighbourPanel(next, true, true) != ZRN_STATUS_OK || next == pane) next = nullptr;
    pane->hide();
    if (next)
        next->SetFocusToFirstComponent();
    else
        FocusMainView();
    return ZRN_STATUS_OK;
}

// Finding no panel to activate is no error: the main view takes the focus and the call succeeds.
ZRN_Status ZRN_LayoutManager::ActivateNextPanel(bool forward) {
    if (m_panels->ActivateNextPanel(true, forward) != ZRN_STATUS_OK) FocusMainView();
    return ZRN_STATUS_OK;
}

// Needs a connected camera and a panel that this manager holds and that is not fixed. A pane not
// in the list gives false.
bool ZRN_LayoutManager::CanCopyPanel(ZRN_BasePane* pane) const {
    if (!IsConnected() || !pane) return false;
    for (size_t i = 0; i < m_panels->GetPanelCount(); ++i) {
        if (m_panels->GetPanel(i).pane == pane) return !m_panels->GetPanel(i).fixed;
    }
    return false;
}

bool ZRN_LayoutManager::CanPastePanel() const {
    ZRN_BasePane* pane = GetActivePanel();
    return pane && CanCopyPanel(pane);
}

// Without an active panel there is nothing to copy, and that counts as success without a box.
ZRN_Status ZRN_LayoutManager::CopyActivePanel() {
    ZRN_BasePane* pane = GetActivePanel();
    if (!pane) return ZRN_STATUS_OK;
    const ZRN_Status st = pane->GetHost()->CopyToClipboard();
    if (st != ZRN_STATUS_OK) ShowStatusErrorBox(236, st);
    return st;
}

void ZRN_LayoutManager::ShowPasteFailure(ZRN_Status status) {
    // An empty clipboard, or another program's text, holds no panel layout: the box says so and
    // what to do; any other failure shows its status.
    if (status == ZRN_STATUS_FILE_INVALID_FORMAT)
        ZRN_AppMessageBox(600, ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONWARNING);
    else
        ShowStatusErrorBox(237, status);
}

// The status comes back after the box was shown, so a caller should not report the failure again.
ZRN_Status ZRN_LayoutManager::PasteActivePanel() {
    ZRN_BasePane* pane = GetActivePanel();
    if (!pane) return ZRN_STATUS_OK;
    const ZRN_Status st = pane->PasteFromClipboard();
    if (st != ZRN_STATUS_OK) ShowPasteFailure(st);
    pane->update();
    return st;
}

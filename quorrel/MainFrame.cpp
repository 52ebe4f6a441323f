#include "MainFrame.h"
#include <QApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <algorithm>
#include "BasePane.h"
#include "ComponentHost.h"
#include "BaseToolBar.h"
#include "ConnectionDialog.h"
#include "LayoutManager.h"
#include "ModelController.h"
#include "PaneScrollArea.h"
#include "PanelManager.h"
#include "QuorrelModel.h"
#include "QuorrelView.h"
#include "TourPresetBar.h"
#include "app/AppBaseUI.h"
#include "app/ModelCameraCommDataEvent.h"
#include "app/ModelCameraCommandEvent.h"
#include "app/ModelCameraFileStateEvent.h"
#include "app/ModelCameraOpenEvent.h"
#include "app/ModelCameraPropertyEvent.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelCameraVideoStateEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/CameraCommParams.h"
#include "core/Log.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/ui/AcceleratorBuilder.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PrivateMessage.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ToolBarBuilder.h"
#include "platform/ui/UIHooks.h"
#include "camera/IDeviceProperties.h"
#include "xml/BarNameTable.h"
#include "widgets/MenuMnemonicForwarder.h"
#include "xml/SettingsQuorrel.h"

ZRN_SOURCE_FILE();

namespace {
// Icons of the connection states 1 to 4.
const int32_t kStateIcons[4] = {251, 250, 252, 249};
const int32_t kStateTexts[4] = {332, 334, 401, 333};
// The status bar while the connected camera does not answer: the icon of "with errors".
constexpr int32_t kNotAnsweringText = 601;
constexpr int32_t kNotAnsweringIcon = 2;
constexpr int32_t kMoveFailedText = 602;
constexpr int32_t kSettingFailedText = 603;
constexpr int32_t kRebootFailedText = 604;
constexpr uint32_t kLogSuspended = 0x10;
constexpr int32_t kUdpTestPort = 53935;

std::wstring LoadText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

std::wstring FormatText(int32_t id, const std::wstring& argument) {
    const std::wstring format = LoadText(id);
    std::wstring out;
    const size_t at = format.find(L"%s");
    if (at == std::wstring::npos) return format;
    out = format.substr(0, at) + argument + format.substr(at + 2);
    return out;
}

std::wstring FormatNumber(int32_t id, int32_t number) {
    const std::wstring format = LoadText(id);
    const size_t at = format.find(L"%d");
    if (at == std::wstring::npos) return format;
    return format.substr(0, at) + std::to_wstring(number) + format.substr(at + 2);
}

// A status as a box shows it: its name and what it means.
std::wstring StatusName(int32_t status) { return ZRN_StatusBoxText(status); }
}  // namespace

ZRN_MainFrame::ZRN_MainFrame(QWidget* parent) : QMainWindow(parent) {
    for (int i = 0; i < 4; ++i) {
        if (ZRN_Resources* resources = ZRN_Resources::Get()) m_icons[i] = resources->LoadIcon(kStateIcons[i], ZRN_Resources::DisplayScale());
    }
    m_dotTimer.setInterval(ZRN_DOT_PERIOD_MS);
    connect(&m_dotTimer, &QTimer::timeout, this, [this] { OnDotTimer(); });
}

ZRN_MainFrame::~ZRN_MainFrame() {
    DetachAll();
    delete m_layoutManager;
    m_layoutManager = nullptr;
}

void ZRN_MainFrame::DetachAll() {
    if (m_layoutManager) {
        m_layoutManager->RemoveMainView(m_view);
        m_layoutManager->AttachModel(nullptr, nullptr);
    }
    if (m_tourPresetBar) m_tourPresetBar->SetModel(nullptr, nullptr);
    if (m_toolBar) m_toolBar->SetModel(nullptr, nullptr);
    m_attachment.Attach(nullptr, 0);
}

ZRN_Status ZRN_MainFrame::Create(ZRN_QuorrelModel* model, ZRN_ModelController* controller, ZRN_QuorrelView* view) {
    m_model = model;
    m_controller = controller;
    m_layoutManager = new ZRN_LayoutManager();
    m_layoutManager->Init(this, ZRN_ID_FIRST_PANEL, ZRN_ID_LAST_PANEL);
    m_layoutManager->AttachModel(model, controller);
    m_view = view;
    if (!m_view) {
        m_view = new ZRN_QuorrelView(this);
        m_view->AttachModel(model, controller);
    }
    ZRN_Controls::SetId(m_view, ZRN_ID_MAIN_VIEW);
    setCentralWidget(m_view);
    m_layoutManager->SetMainView(m_view);

    m_binder = new ZRN_CommandBinder(this, this);
    m_binder->SetMenuOpeningHandler([this](QMenu* menu) { OnMenuOpening(menu); });
    AddFrameCommands();
    const ZRN_Resources* resources = ZRN_Resources::Get();
    if (resources) {
        if (const ZRN_MenuTemplate* menu = resources->FindMenu(ZRN_IDR_MAINFRAME)) {
            ZRN_MenuBuilder::BuildMenuBar(*menu, menuBar());
            m_binder->BindMenuBar(menuBar());
        }
        if (const ZRN_AcceleratorTable* keys = resources->FindAccelerators(ZRN_IDR_MAINFRAME))
            ZRN_AcceleratorBuilder::Install(*keys, this, this);
    }
    // Alt and a menu letter pressed inside a panel open the frame's menu.
    ZRN_MenuMnemonicForwarder::Instance().SetOwner(this);

    m_toolBar = new ZRN_BaseToolBar(this);
    ZRN_Controls::SetId(m_toolBar, ZRN_ID_TOOLBAR);
    m_toolBar->setObjectName(QStringLiteral("StandardToolBar"));
    if (ZRN_ToolBarBuilder::Build(ZRN_IDR_MAINFRAME, m_toolBar) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    m_binder->BindToolBar(m_toolBar);

    QStatusBar* bar = statusBar();
    ZRN_Controls::SetId(bar, ZRN_ID_STATUSBAR);
    m_statePane = new QWidget(bar);
    auto* layout = new QHBoxLayout(m_statePane);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    m_stateIcon = new QLabel(m_statePane);
    m_stateIcon->setFixedSize(16, 16);
    m_stateText = new QLabel(m_statePane);
    // The width is that of the longest text, so the dots never resize the pane.
    const QString widest = QString::fromStdWString(LoadText(334)) + QStringLiteral("...");
    m_stateText->setFixedWidth(QFontMetrics(bar->font()).horizontalAdvance(widest) + 4 * 1 + 16);
    layout->addWidget(m_stateIcon);
    layout->addWidget(m_stateText);
    bar->addPermanentWidget(m_statePane);
    const int32_t lockIds[3] = {59137, 59138, 59139};
    for (int i = 0; i < 3; ++i) {
        // Qt reports no lock-key state: the panes keep their place and stay empty.
        m_lockPanes[i] = new QLabel(bar);
        ZRN_Controls::SetId(m_lockPanes[i], lockIds[i]);
        m_lockPanes[i]->setFixedWidth(QFontMetrics(bar->font()).horizontalAdvance(QStringLiteral("SCRL")) + 8);
        bar->addPermanentWidget(m_lockPanes[i]);
    }
    bar->setMinimumHeight(22);

    m_tourPresetBar = new ZRN_TourPresetBar(this);
    if (!m_tourPresetBar->Create(this, ZRN_ID_TOURPRESETBAR)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    m_binder->BindToolBar(m_tourPresetBar);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_tourPresetBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    setDockNestingEnabled(true);
    DockToolBars();

    m_tourPresetBar->SetModel(model, controller);
    m_attachment.Attach(model, 0);

    m_toolBar->setWindowTitle(QString::fromStdWString(LoadText(322)));
    m_tourPresetBar->setWindowTitle(QString::fromStdWString(LoadText(323)));

    ZRN_BarNameTable* names = m_layoutManager->GetBarNames();
    names->Add(ZRN_ID_TOOLBAR, L"StandardToolBar");
    names->Add(ZRN_ID_TOURPRESETBAR, L"TourPresetToolBar");
    names->Add(ZRN_ID_STATUSBAR, L"StatusBar");
    names->Add(ZRN_ID_DOCKBAR_LEFT, L"DockSiteLeft");
    names->Add(ZRN_ID_DOCKBAR_TOP, L"DockSiteTop");
    names->Add(ZRN_ID_DOCKBAR_RIGHT, L"DockSiteRight");
    names->Add(ZRN_ID_DOCKBAR_BOTTOM, L"DockSiteBottom");

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager& manager) { OnCommitDataRequest(manager); });
    }
    SetConnectionStatePane(1);
    UpdateTitle(nullptr);
    // The least size is the frame's own (KeepLeastSizeOnScreen), not the one its layout would
    // give it: a panel's least size then never makes the window larger than the screen.
    setMinimumSize(1, 1);
    return ZRN_STATUS_OK;
}

void ZRN_MainFrame::DockToolBars() {
    m_toolBar->show();
    m_tourPresetBar->show();
    removeToolBar(m_toolBar);
    removeToolBar(m_tourPresetBar);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    addToolBar(Qt::TopToolBarArea, m_tourPresetBar);
    m_toolBar->show();
    m_tourPresetBar->show();
}

ZRN_Status ZRN_MainFrame::RestorePlacementAndLayout(const std::function<void()>& whenShown) {
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    const auto& r = settings.m_mainWnd.Value();
    if (ZRN_AppBaseUI* app = ZRN_AppBaseUI::GetApp()) {
        app->RestoreWindowPlacement(settings, this);
    } else if (!(r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1)) {
        QRect place(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (QScreen* screen = QGuiApplication::screenAt(place.center())) {
            place = place.intersected(screen->availableGeometry());
        } else if (QScreen* primary = QGuiApplication::primaryScreen()) {
            place.moveCenter(primary->availableGeometry().center());
        }
        if (place.isValid()) setGeometry(place);
        if (settings.m_mainWndMax.Value())
            showMaximized();
        else
            show();
    } else {
        show();
    }
    // Before the layout selector waits for the user: clients calling meanwhile get an answer.
    if (whenShown) whenShown();
    if (settings.m_showDefaultUISelector.Value()) m_layoutManager->ShowLayoutSelector();
    const ZRN_Status st = m_layoutManager->CreateDisconnectedLayout();
    // The buttons show their state from the first picture on.
    m_binder->UpdateToolBars();
    return st;
}

std::wstring ZRN_MainFrame::BuildTitle(const std::wstring& appTitle, const std::wstring& deviceName,
                                       const std::wstring& modelText, const std::wstring& address,
                                       const std::wstring& protocol, const std::wstring& transport, bool broadcast) {
    std::wstring name = deviceName;
    if (name.empty()) {
        name = LoadText(156);
        if (!modelText.empty()) name += L" '" + modelText + L"'";
    }
    std::wstring title = appTitle + L" -- " + name + L" (" + address + L" " + protocol + L"/" + transport;
    if (broadcast) title += L" " + LoadText(410);
    return title + L")";
}

void ZRN_MainFrame::UpdateTitle(ZRN_Camera* camera) {
    const std::wstring app = LoadText(0xE000);
    if (!camera) {
        setWindowTitle(QString::fromStdWString(app));
        return;
    }
    std::wstring name, protocol, transport, address;
    bool broadcast = false;
    if (ZRN_IDeviceProperties* properties = camera->GetDeviceProperties()) name = properties->GetDeviceName();
    if (ZRN_CameraCommParams* params = camera->GetCommParams()) {
        address = params->GetAddress().GetText();
        broadcast = params->GetAddress().GetProtocolBroadcast();
        EthernetTransportText(transport, params->GetTransportType());
    }
    MessageProtocolText(protocol, camera->GetProtocol());
    setWindowTitle(QString::fromStdWString(
        BuildTitle(app, name, camera->GetDeviceText(), address, protocol, transport, broadcast)));
}

QString ZRN_MainFrame::StateText(int32_t state, int32_t dots) const {
    QString text = QString::fromStdWString(LoadText(kStateTexts[state - 1]));
    if (state == 2) text += QString(dots, QLatin1Char('.'));
    return text;
}

void ZRN_MainFrame::SetConnectionStatePane(int32_t state) {
    if (state < 1 || state > 4 || !m_stateText) return;
    // A connected camera that does not answer is shown so, whatever its state read came to.
    if (m_notAnswering && (state == 3 || state == 4)) {
        ShowStatePane(kNotAnsweringIcon, QString::fromStdWString(LoadText(kNotAnsweringText)));
        return;
    }
    ShowStatePane(state - 1, StateText(state, m_dotCount));
}

void ZRN_MainFrame::ShowStatePane(int32_t iconIndex, const QString& text) {
    const QImage& icon = m_icons[iconIndex];
    QPixmap pixmap;
    if (!icon.isNull()) {
        // 16 x 16 on the screen, in as many pixels as its density has.
        pixmap = QPixmap::fromImage(icon);
        if (pixmap.deviceIndependentSize() != QSizeF(16, 16)) {
            const qreal scale = pixmap.devicePixelRatio();
            pixmap = pixmap.scaled((QSizeF(16, 16) * scale).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(scale);
        }
    }
    m_stateIcon->setPixmap(pixmap);
    m_stateText->setText(text);
}

void ZRN_MainFrame::SetAnswering(bool answering) {
    if (m_notAnswering == !answering || !m_stateText) return;
    m_notAnswering = !answering;
    // While the camera's state is read the pane shows the reading (a camera may leave a few
    // items unanswered then); its end shows whether the camera answers.
    if (m_connectionState != 3 && m_connectionState != 4) return;
    ZRN_LOG(ZRN_LOG_EVENT, answering ? L"Frame - The camera answers again" : L"Frame - The camera does not answer");
    SetConnectionStatePane(m_connectionState);
}

void ZRN_MainFrame::OnDotTimer() {
    m_dotCount = m_dotCount >= 3 ? 0 : m_dotCount + 1;
    SetConnectionStatePane(2);
}

void ZRN_MainFrame::OnConnectionState(int32_t state) {
    m_dotTimer.stop();
    const int32_t previous = m_connectionState;
    if (state == 1) {
        if (previous != 1) {
            m_layoutManager->SaveCurrentLayout();
            m_layoutManager->CreateDisconnectedLayout();
        }
    }
    if (state == 2) {
        m_dotCount = 1;
        m_dotTimer.start();
    }
    if ((state == 2 || state == 3) && previous == 1) m_layoutManager->OnConnected();
    if (state == 4 && m_model) m_model->SetCurrentCamera(m_model->GetCurrentCamera());
    if ((state == 3 || state == 4) && previous == 2 && m_notAnswering)
        ZRN_LOG(ZRN_LOG_EVENT, L"Frame - The camera does not answer");
    m_connectionState = state;
    SetConnectionStatePane(state);
    if (ZRN_Log* log = ZRN_Log::GetInstance()) {
        const bool connected = state == 3 || state == 4;
        if (connected && !ZRN_SettingsQuorrel::GetInstance().m_logEnableDiagnosticLog.Value())
            log->SetFlags(kLogSuspended, false);
        else
            log->ClearFlags(kLogSuspended, false);
    }
}

bool ZRN_MainFrame::event(QEvent* event) {
    if (const ZRN_PrivateMessage* message = ZRN_PrivateMessage::From(event)) {
        if (message->GetMessage() == ZRN_WM_CONNECTION_STATE) {
            OnConnectionState(static_cast<int32_t>(message->GetWParam()));
            return true;
        }
    }
    // The frame lays out its bars and panels again: the focus first leaves a window that is gone,
    // and the window takes the least size they need as far as the screen has room.
    if (event->type() == QEvent::LayoutRequest) {
        KeepFocusOnAShownWindow();
        KeepLeastSizeOnScreen();
    }
    // F1 that no panel took (the focus on a bar, the start picture, or a panel without a component
    // in focus): the help's index.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            ZRN_UIHooks::Get()->ShowHelp(L"index.htm");
            return true;
        }
    }
    return QMainWindow::event(event);
}

bool ZRN_MainFrame::KeepFocusOnAShownWindow() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->isVisible() || !isAncestorOf(focus) || !m_layoutManager || !m_layoutManager->GetMainView())
        return false;
    ZRN_ComponentHost* host = m_layoutManager->GetMainView()->GetComponentHost();
    // A main view without its panels (no device connected) cannot hold the focus.
    if (!host || !host->isVisible()) return false;
    host->SetFocusToFirstComponent();
    QWidget* now = QApplication::focusWidget();
    return now && now->isVisible();
}

void ZRN_MainFrame::KeepLeastSizeOnScreen() {
    QLayout* frameLayout = layout();
    const QScreen* screen = this->screen();
    if (!frameLayout || !screen) return;
    const QRect area = screen->availableGeometry();
    // The window manager's edges and title bar around the window.
    const QSize room = area.size() - (frameGeometry().size() - size());
    const QList<ZRN_BasePane*> panes = findChildren<ZRN_BasePane*>(Qt::FindDirectChildrenOnly);
    std::vector<ZRN_PaneScrollArea*> docked;
    for (ZRN_BasePane* pane : panes) {
        if (!pane->isHidden() && !pane->isFloating()) docked.push_back(pane->GetScrollArea());
    }
    const QSize least = frameLayout->totalMinimumSize();
    if (docked != m_dockedPanes || room != m_paneRoom) {
        // Panes shown, hidden, docked or floated, or another screen: each pane claims its panels'
        // least size again (the least size read here is still the one before).
        m_dockedPanes = docked;
        m_paneRoom = room;
        for (ZRN_BasePane* pane : panes) pane->GetScrollArea()->SetMostLeast(QSize(-1, -1));
    } else if (least.width() > room.width() || least.height() > room.height()) {
        // More than the screen holds: every docked pane claims that much less (as little as
        // shows its scroll bars), until the panes fit or claim no less.
        const int overWidth = least.width() - room.width(), overHeight = least.height() - room.height();
        for (ZRN_PaneScrollArea* scroll : docked) {
            const QSize claimed = scroll->minimumSizeHint();
            const QSize most = scroll->GetMostLeast();
            scroll->SetMostLeast(QSize(overWidth > 0 ? std::max(0, claimed.width() - overWidth) : most.width(),
                                       overHeight > 0 ? std::max(0, claimed.height() - overHeight) : most.height()));
        }
    }
    const QSize before = size();
    setMinimumSize(least.boundedTo(room).expandedTo(QSize(1, 1)));
    if (size() == before) return;
    // Grown to that size: the whole frame stays on the work area.
    const QRect frame = frameGeometry();
    const int x = std::max(area.left(), std::min(area.left() + area.width() - frame.width(), frame.left()));
    const int y = std::max(area.top(), std::min(area.top() + area.height() - frame.height(), frame.top()));
    if (x != frame.left() || y != frame.top()) move(x, y);
}

bool ZRN_MainFrame::focusNextPrevChild(bool next) {
    // A docked panel that hides with the focus inside asks its way up to here for the next
    // window: the main view takes it, not whatever follows the panel in the tab order.
    if (KeepFocusOnAShownWindow()) return true;
    return QMainWindow::focusNextPrevChild(next);
}

int32_t ZRN_MainFrame::OnCameraOpen(ZRN_ModelCameraOpenEvent& event) {
    int32_t state = 0;
    switch (event.m_stage) {
    case 2:
        // A new reading of the camera's state: its outcome is told anew.
        if (event.m_camera && event.m_camera == m_failedOpen) m_failedOpen = nullptr;
        state = 2;
        break;
    case 3:
        // The end of the reading of a camera whose open failed leaves it connected with errors.
        state = event.m_camera && event.m_camera == m_failedOpen ? 3 : 4;
        break;
    case 0:
        if (event.m_status == ZRN_STATUS_ABORT) break;
        state = 3;
        // The connected camera did not open: the user is told why, once the event has gone to
        // every sink, in the box of a connection that failed. The camera stays connected (with
        // errors), so that what it can still do stays at hand.
        if (m_model && event.m_camera && event.m_camera == m_model->GetCurrentCamera() &&
            event.m_status != ZRN_STATUS_SHUTTING_DOWN && event.m_camera != m_failedOpen) {
            m_failedOpen = event.m_camera;
            ZRN_Camera* camera = event.m_camera;
            const ZRN_Status status = static_cast<ZRN_Status>(event.m_status);
            QMetaObject::invokeMethod(this, [this, camera, status] { TellFailedOpen(camera, status); },
                                      Qt::QueuedConnection);
        }
        break;
    default: break;
    }
    if (state) ZRN_PrivateMessage::Post(this, ZRN_WM_CONNECTION_STATE, state);
    return 0;
}

void ZRN_MainFrame::TellFailedOpen(ZRN_Camera* camera, ZRN_Status status) {
    // Another camera became the current one meanwhile (and cleared the note): nothing to tell.
    if (!camera || camera != m_failedOpen || !m_model || camera != m_model->GetCurrentCamera()) return;
    const std::wstring reason = camera->GetOpenFailureReason();
    ZRN_LOG(ZRN_LOG_ERROR, L"Frame - The camera did not open (%S%s%s); it is connected with errors",
            GetStatusName(status), reason.empty() ? L"" : L": ", reason.c_str());
    ZRN_ConnectionDialog::ShowConnectError(status, reason);
}

int32_t ZRN_MainFrame::OnSetting(ZRN_ModelSettingEvent& event) {
    if (event.m_kind != 0 && event.m_kind != 3) return 0;
    ZRN_Camera* camera = m_model ? m_model->GetCurrentCamera() : nullptr;
    if (m_failedOpen && m_failedOpen != camera) m_failedOpen = nullptr;
    UpdateTitle(camera);
    // Another current camera answers until its link says otherwise. Whether it answers carries
    // over from the reading of its state into its open states: a link lost while its state was
    // read is not shown as connected once the reading ends.
    if (event.m_kind == 0 && camera != m_answeringCamera) {
        m_answeringCamera = camera;
        m_notAnswering = false;
    }
    if (!camera) {
        m_layoutManager->OnDisconnected();
        ZRN_PrivateMessage::Post(this, ZRN_WM_CONNECTION_STATE, 1);
    }
    return 0;
}

int32_t ZRN_MainFrame::OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) {
    if (event.m_propertyId == -1 || event.m_propertyId == 3) UpdateTitle(event.m_camera);
    return 0;
}

int32_t ZRN_MainFrame::OnCameraSetting(ZRN_ModelCameraSettingEvent& event) {
    if (!m_model || !event.m_camera) return 0;
    const int32_t id = event.m_settingId;
    if (id == 22 || id == 23 || id == 27) {
        ZRN_ModelCameraRecord* record = nullptr;
        if (m_model->GetCameraRecord(event.m_camera, record) == ZRN_STATUS_OK && record) record->Fill(event.m_camera);
        if (id == 27) UpdateTitle(event.m_camera);
    } else if (id == 29 && m_controller) {
        int32_t mode = 0;
        event.m_camera->GetDeviceMode(mode);
        m_controller->SetVideoAfterTransfer(event.m_camera, mode);
    }
    return 0;
}

int32_t ZRN_MainFrame::OnCameraCommData(ZRN_ModelCameraCommDataEvent& event) {
    // The current camera's link, from the reading of its state on (its events come after the
    // camera became the current one, before the state that the frame posts itself shows it): an
    // answer read, or a send that failed or a read that found no answer (a time-out, the port
    // unreachable, the connection or the serial port lost). Other read failures are answers the
    // codec refused.
    if (m_model && event.m_camera && event.m_camera == m_model->GetCurrentCamera()) {
        const int32_t status = event.m_value2;
        if (event.m_kind == 3)
            SetAnswering(true);
        else if (event.m_kind == 4 ||
                 (event.m_kind == 5 && (status == ZRN_STATUS_TIME_OUT || status == ZRN_STATUS_SOCKET_ERROR ||
                                        status == ZRN_STATUS_SOCKET_CLOSED || status == ZRN_STATUS_COM_OPEN_FAILED)))
            SetAnswering(false);
    }
    if (!m_model || event.m_kind < 0 || event.m_kind > 3) return 0;
    ZRN_ModelCameraRecord::TrafficCounters* counters = m_model->GetTrafficCounters(event.m_camera);
    if (!counters) return 0;
    uint32_t* targets[4] = {&counters->m_bytesSent, &counters->m_bytesReceived, &counters->m_messagesSent,
                          &counters->m_messagesReceived};
    *targets[event.m_kind] += event.m_value;
    return 0;
}

int32_t ZRN_MainFrame::OnCameraVideoState(ZRN_ModelCameraVideoStateEvent& event) {
    if (!m_model || event.m_kind != 1) return 0;
    ZRN_ModelCameraRecord::TrafficCounters* counters = m_model->GetTrafficCounters(event.m_camera);
    if (counters) counters->m_videoBytes += static_cast<uint32_t>(event.m_byteCount);
    return 0;
}

int32_t ZRN_MainFrame::OnCameraFileState(ZRN_ModelCameraFileStateEvent& event) {
    if (!m_controller || !m_model) return 0;
    ZRN_Camera* camera = event.m_camera;
    ZRN_ModelCameraRecord* record = nullptr;
    if (m_controller->IsCurrentFileTransfer(camera, m_currentTransfer) &&
        m_model->GetCameraRecord(camera, record) == ZRN_STATUS_OK && record) {
        const bool download = record->GetTransferState().m_direction == ZRN_ModelController::ZRN_DIRECTION_TO_DEVICE;
        const int32_t status = event.m_status;
        if (status != 0) {
            std::wstring text;
            if (event.m_state == 1)
                text = FormatText(download ? 413 : 429, FormatNumber(412, kUdpTestPort));
            else if (status == 1003)
                text = LoadText(450);
            else if (status >= 1000 && status <= 1010)
                text = FormatText(427, StatusName(status));
            else
                text = FormatText(download ? 413 : 429, StatusName(status));
            // What the camera holds now that the transfer stopped, as the transfer tells it.
            if (!event.m_detail.empty()) text += L"\n\n" + event.m_detail;
            ZRN_AppMessageBox(text, ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONERROR);
        }
        if (event.m_state == ZRN_ModelController::ZRN_STATE_FINISHED || status != 0) {
            m_controller->EndFileTransfer(camera, static_cast<ZRN_Status>(status), &m_attachment, m_currentTransfer);
            if (status == 0)
                ZRN_AppMessageBox(download ? 425 : 430, ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONINFORMATION);
        }
    }
    m_controller->UpdateFileTransfer(camera, static_cast<ZRN_Status>(event.m_status), event.m_state, event.m_elapsedMs,
                                     event.m_percent);
    return 0;
}

std::wstring ZRN_MainFrame::CommandFailureText(uint32_t operation, const std::wstring& detail) {
    int32_t id = kSettingFailedText;
    switch (operation) {
        case ZRN_MESSID_POSITION_LIST_SET: case ZRN_MESSID_PAN_SET: case ZRN_MESSID_PAN_SPEED_SET:
        case ZRN_MESSID_TILT_SET: case ZRN_MESSID_TILT_SPEED_SET: case ZRN_MESSID_ZOOM_SET:
        case ZRN_MESSID_ZOOM_SPEED_SET: case ZRN_MESSID_ZOOM_TELE: case ZRN_MESSID_ZOOM_WIDE:
        case ZRN_MESSID_ZOOM_STOP: case ZRN_MESSID_IRIS_MOVE_OPEN: case ZRN_MESSID_IRIS_MOVE_CLOSE:
        case ZRN_MESSID_IRIS_STOP: case ZRN_MESSID_FOCUS_FAR: case ZRN_MESSID_FOCUS_NEAR: case ZRN_MESSID_FOCUS_STOP:
            id = kMoveFailedText;
            break;
        case ZRN_MESSID_PRESET_SAVE: id = 213; break;
        case ZRN_MESSID_PRESET_GOTO: id = 214; break;
        case ZRN_MESSID_TOUR_SET: id = 238; break;
        case ZRN_MESSID_TOUR_START: id = 239; break;
        case ZRN_MESSID_TOUR_STOP: id = 240; break;
        case ZRN_MESSID_RESET: id = kRebootFailedText; break;
        default: break;
    }
    std::wstring text = LoadText(id);
    if (!detail.empty()) text += L" (" + detail + L")";
    return text;
}

int32_t ZRN_MainFrame::OnCameraCommand(ZRN_ModelCameraCommandEvent& event) {
    if (!m_model || !event.m_camera || event.m_camera != m_model->GetCurrentCamera() || event.m_status == 0) return 0;
    const std::wstring text = CommandFailureText(event.m_operation, event.m_detail);
    ZRN_LOG(ZRN_LOG_ERROR, L"Frame - The camera did not carry out operation %u: %S%s%s%s%s", event.m_operation,
            GetStatusName(static_cast<ZRN_Status>(event.m_status)), event.m_detail.empty() ? L"" : L"; ",
            event.m_detail.c_str(), event.m_reason.empty() ? L"" : L"; ", event.m_reason.c_str());
    // The box waits until the event has gone to every sink.
    const int32_t status = event.m_status;
    const std::wstring reason = event.m_reason;
    QMetaObject::invokeMethod(this, [this, text, status, reason] { ShowCommandFailure(text, status, reason); },
                              Qt::QueuedConnection);
    return 0;
}

void ZRN_MainFrame::ShowCommandFailure(const std::wstring& text, int32_t status, const std::wstring& reason) {
    const CommandBox box{text, status, reason};
    if (std::find(m_commandBoxes.begin(), m_commandBoxes.end(), box) != m_commandBoxes.end()) return;
    m_commandBoxes.push_back(box);
    // The box shown (from a loop further out) takes the others in turn once the user closes it.
    if (m_commandBoxShown) return;
    m_commandBoxShown = true;
    while (!m_commandBoxes.empty()) {
        const CommandBox shown = m_commandBoxes.front();
        ShowStatusErrorText(shown.text, shown.status, shown.reason);
        m_commandBoxes.pop_front();
    }
    m_commandBoxShown = false;
}

bool ZRN_MainFrame::RefuseSessionEnd() {
    ZRN_Camera* camera = m_model ? m_model->GetCurrentCamera() : nullptr;
    if (!camera || !m_controller || !m_controller->HasFileTransfer(camera, true)) return false;
    ZRN_LOG(ZRN_LOG_INFO, L"Frame - Denying PC session end operation due to in-progress file transfer");
    return true;
}

void ZRN_MainFrame::OnCommitDataRequest(QSessionManager& manager) {
    if (RefuseSessionEnd()) manager.cancel();
}

bool ZRN_MainFrame::CanCloseFrame() {
    ZRN_Camera* camera = m_model ? m_model->GetCurrentCamera() : nullptr;
    if (camera && m_controller && !m_controller->ConfirmInterrupt(camera, 181)) return false;
    if (m_model) {
        if (!m_model->CanClose(true)) return false;
        m_model->CanClose(false);
    }
    if (camera) m_layoutManager->SaveCurrentLayout();
    DetachAll();
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    if (ZRN_AppBaseUI* app = ZRN_AppBaseUI::GetApp()) {
        app->SaveWindowPlacement(settings, this);
    } else {
        const QRect place = normalGeometry();
        settings.m_mainWnd.Value() = {place.left(), place.top(), place.left() + place.width(),
                                      place.top() + place.height()};
        settings.m_mainWndMax.Set(isMaximized() ? 1 : 0);
    }
    return true;
}

void ZRN_MainFrame::closeEvent(QCloseEvent* event) {
    if (m_closed || CanCloseFrame()) {
        m_closed = true;
        event->accept();
        return;
    }
    event->ignore();
}

void ZRN_MainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (!isActiveWindow()) {
        QWidget* focus = QApplication::focusWidget();
        while (focus && (focus->isHidden() || focus->rect().isEmpty())) focus = focus->parentWidget();
        if (focus && isAncestorOf(focus)) m_rememberedFocus = focus;
    } else {
        QWidget* focus = m_rememberedFocus.data();
        while (focus && (!focus->isVisible() || focus->rect().isEmpty())) focus = focus->parentWidget();
        if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool ZRN_MainFrame::OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) {
    QWidget* focus = QApplication::focusWidget();
    if (m_tourPresetBar && focus && (focus == m_tourPresetBar || m_tourPresetBar->isAncestorOf(focus))) {
        if (auto* target = dynamic_cast<ZRN_CommandTarget*>(m_tourPresetBar); target && target->OnCmdMsg(id, code, ui))
            return true;
    }
    ZRN_BasePane* active = m_layoutManager ? m_layoutManager->GetActivePanel() : nullptr;
    if (active && active->OnCmdMsg(id, code, ui)) return true;
    if (m_view && m_view->GetComponentHost()->OnCmdMsg(id, code, ui)) return true;
    if (m_layoutManager && m_layoutManager->GetPanelManager()) {
        ZRN_PanelManager* panels = m_layoutManager->GetPanelManager();
        for (size_t i = 0; i < panels->GetPanelCount(); ++i) {
            ZRN_BasePane* pane = panels->GetPanel(i).pane;
            if (pane != active && pane->OnCmdMsg(id, code, ui)) return true;
        }
    }
    if (ZRN_CommandTarget::OnCmdMsg(id, code, ui)) return true;
    // Last the application's own commands (the about box).
    auto* app = dynamic_cast<ZRN_CommandTarget*>(ZRN_AppBaseUI::GetApp());
    return app && app->OnCmdMsg(id, code, ui);
}

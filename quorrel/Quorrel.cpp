#include "Quorrel.h"
#include <unistd.h>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <deque>
#include "ModelController.h"
#include "QuorrelApp.h"
#include "QuorrelModel.h"
#include "app/QuorrelAutomation.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "cameras/LearnDevice.h"
#include "cameras/LearnDeviceList.h"
#include "comm/Address.h"
#include "comm/SerialLinkNames.h"
#include "core/LogSite.h"
#include "core/SourceFile.h"
#include "core/StringTable.h"
#include "platform/ui/MessageBoxes.h"

ZRN_SOURCE_FILE();

namespace {
constexpr int32_t PROTOCOL_LAST = 14;
constexpr int32_t TRANSPORT_LAST = 2;

// The decimal value of the leading digits; 0 when the text does not begin with one.
int32_t LeadingNumber(const QString& text) {
    int64_t value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = value * 10 + (c.unicode() - '0');
        if (value > INT32_MAX) return -1;
    }
    return static_cast<int32_t>(value);
}
}  // namespace

struct ZRN_Quorrel::PendingSelect {
    ZRN_LearnDeviceList list;
    std::wstring link;
};

ZRN_Quorrel::ZRN_Quorrel(ZRN_QuorrelModel* model, QObject* parent) : QObject(parent), m_model(model) {}

ZRN_Quorrel::~ZRN_Quorrel() = default;

ZRN_QuorrelModel* ZRN_Quorrel::Model() const {
    if (m_model) return m_model;
    ZRN_QuorrelApp* app = ZRN_QuorrelApp::GetQuorrelApp();
    return app ? app->GetModel() : nullptr;
}

ZRN_ModelController* ZRN_Quorrel::Controller() {
    ZRN_QuorrelApp* app = ZRN_QuorrelApp::GetQuorrelApp();
    return app ? app->GetModelController() : nullptr;
}

bool ZRN_Quorrel::HoldsUnsentWork(ZRN_Camera* camera) {
    ZRN_IDeviceProperties* properties = camera->GetDeviceProperties();
    if (properties && properties->IsModified(true)) return true;
    ZRN_ModelController* controller = Controller();
    return controller && controller->HasFileTransfer(camera, true);
}

ZRN_Quorrel::ZRN_eResult ZRN_Quorrel::FromStatus(ZRN_Status status) {
    if (status == ZRN_STATUS_OK) return ZRN_RESULT_OK;
    return status == ZRN_STATUS_INVALID_PARAMETER ? ZRN_RESULT_INVALID_ARGS : ZRN_RESULT_FAILED;
}

ZRN_Quorrel::ZRN_eResult ZRN_Quorrel::DoSelectDevice(int32_t protocol, int32_t transport, const QString& link,
                                                     const QString& address) {
    ZRN_QuorrelModel* model = Model();
    if (!model) {
        ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        return ZRN_RESULT_FAILED;
    }
    if (model->IsConnectPending() || m_pending) return ZRN_RESULT_BUSY;
    if (QApplication::activeModalWidget()) return ZRN_RESULT_BUSY;

    // Everything is checked before the current camera is dropped.
    if (protocol < 0 || protocol > PROTOCOL_LAST || transport < 0 || transport > TRANSPORT_LAST) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Automation - SelectDevice: protocol %d or transport %d out of range", protocol, transport);
        return ZRN_RESULT_INVALID_ARGS;
    }
    const std::wstring linkName = link.toStdWString();
    ZRN_Address deviceAddress;
    ZRN_Status st;
    if (link.compare(QLatin1String("Ethernet"), Qt::CaseInsensitive) == 0) {
        st = deviceAddress.SetText(address.toStdWString());
        if (st != ZRN_STATUS_OK) return FromStatus(ZRN_FAIL(st));
        if (deviceAddress.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4)
            return FromStatus(ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
    } else {
        st = deviceAddress.SetText(linkName);
        if (st != ZRN_STATUS_OK) return FromStatus(ZRN_FAIL(st));
        if (deviceAddress.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL)
            return FromStatus(ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
        // A serial link the controller knows: a device path it lists, or a COMn name the link map
        // resolves.
        std::wstring devicePath;
        if (ZRN_SerialLinkNames::Resolve(deviceAddress, devicePath) != ZRN_STATUS_OK)
            return FromStatus(ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
        if (devicePath == linkName) {
            model->RefreshLinks();
            std::deque<std::wstring> links;
            model->GetLinks(links);
            if (std::find(links.begin(), links.end(), linkName) == links.end()) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Automation - SelectDevice: %s is not a serial link of this computer",
                        linkName.c_str());
                return FromStatus(ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
            }
        }
        const int32_t deviceId = LeadingNumber(address);
        if (deviceId < 0) return FromStatus(ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
        st = deviceAddress.SetDeviceId(deviceId);
        if (st != ZRN_STATUS_OK) return FromStatus(ZRN_FAIL(st));
    }
    ZRN_LearnDevice device;
    st = device.Set(deviceAddress, protocol, transport, linkName, 0, 1, 0);
    if (st != ZRN_STATUS_OK) return FromStatus(ZRN_FAIL(st));
    ZRN_LearnDeviceList list;
    st = list.AddDevice(device);
    if (st != ZRN_STATUS_OK) return FromStatus(ZRN_FAIL(st));

    // Valid: the controller leaves the camera it shows and connects to the one asked for. A camera
    // whose properties were edited and not sent, or which takes a file, goes only when the user
    // agrees, as with Disconnect. The caller (the display program's launch) waits for this answer
    // with its own window held, and brings the controller forward only then: it is answered now,
    // and the question comes once it has its answer, in front.
    ZRN_Camera* current = model->GetCurrentCamera();
    if (current && HoldsUnsentWork(current)) {
        m_pending = std::make_unique<PendingSelect>(PendingSelect{list, linkName});
        ZRN_LOG(ZRN_LOG_EVENT, L"Automation - SelectDevice %s on %s: the camera shown holds unsent changes; asking first",
                address.toStdWString().c_str(), linkName.c_str());
        QMetaObject::invokeMethod(this, [this] { AskAndConnect(); }, Qt::QueuedConnection);
        return ZRN_RESULT_OK;
    }
    return FromStatus(ConnectTo(model, list, linkName));
}

ZRN_Status ZRN_Quorrel::ConnectTo(ZRN_QuorrelModel* model, const ZRN_LearnDeviceList& list, const std::wstring& link) {
    // A search of Find Devices still running takes no connection: the camera stays.
    if (model->GetLearnParent().IsRunning()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (ZRN_Camera* current = model->GetCurrentCamera()) model->RemoveCamera(current);
    model->AddLink(link);
    const ZRN_Status st = model->Connect(list, nullptr);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

void ZRN_Quorrel::AskAndConnect() {
    if (!m_pending) return;
    ZRN_QuorrelModel* model = Model();
    ZRN_Camera* current = model ? model->GetCurrentCamera() : nullptr;
    if (current && HoldsUnsentWork(current)) {
        DoActivateWindow(0);
        ZRN_ModelController* controller = Controller();
        // Without the controller nobody can be asked: the camera keeps what it holds.
        if (!controller) ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        if (!controller || !controller->ConfirmInterrupt(current, 325)) {
            ZRN_LOG(ZRN_LOG_EVENT, L"Automation - SelectDevice not carried out: the camera shown keeps its unsent changes");
            m_pending.reset();
            return;
        }
    }
    const std::unique_ptr<PendingSelect> pending = std::move(m_pending);
    // While the user read the question, another connection may have begun (the Connection panel).
    if (!model || model->IsConnectPending()) {
        ZRN_LOG(ZRN_LOG_EVENT, L"Automation - SelectDevice not carried out: another connection began meanwhile");
        return;
    }
    // The caller was answered already: a connection that cannot begin is told here, as the
    // recent-device command tells it.
    const ZRN_Status st = ConnectTo(model, pending->list, pending->link);
    if (st != ZRN_STATUS_OK) ShowStatusErrorBox(ZRN_IsLogSuspended() ? ZRN_IDS(5203) : ZRN_IDS(532), st);
}

ZRN_Quorrel::ZRN_eResult ZRN_Quorrel::DoActivateWindow(int32_t) {
    // The caller's thread id has no use here: the window manager decides on focus.
    ZRN_AppBaseUI* app = ZRN_AppBaseUI::GetApp();
    QWidget* main = app ? app->GetMainWnd() : nullptr;
    if (!main) return ZRN_RESULT_OK;
    QWidget* target = QApplication::activeModalWidget();
    if (!target) {
        target = main;
        if (main->isMinimized()) main->setWindowState((main->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        main->show();
    }
    target->raise();
    target->activateWindow();
    return ZRN_RESULT_OK;
}

bool ZRN_Quorrel::CheckCaller() {
    if (!calledFromDBus()) return true;
    QDBusConnectionInterface* bus = connection().interface();
    const QDBusReply<uint> uid = bus ? bus->serviceUid(message().service()) : QDBusReply<uint>();
    if (uid.isValid() && uid.value() == static_cast<uint>(getuid())) return true;
    ZRN_LOG(ZRN_LOG_ERROR, L"Automation - Call from another user refused");
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the user running the controller may call it."));
    return false;
}

void ZRN_Quorrel::Reply(ZRN_eResult result) {
    if (!calledFromDBus()) return;
    switch (result) {
    case ZRN_RESULT_OK: break;
    case ZRN_RESULT_BUSY:
        sendErrorReply(QString::fromLatin1(ZRN_QUORREL_ERROR_BUSY), QStringLiteral("The controller is busy."));
        break;
    case ZRN_RESULT_INVALID_ARGS:
        sendErrorReply(QString::fromLatin1(ZRN_QUORREL_ERROR_INVALID_ARGS),
                       QStringLiteral("The arguments do not describe a device on that link."));
        break;
    default:
        sendErrorReply(QString::fromLatin1(ZRN_QUORREL_ERROR_FAILED), QStringLiteral("The controller cannot connect."));
        break;
    }
}

void ZRN_Quorrel::SelectDevice(int p_lProtocol, int p_lTransport, const QString& p_bsCommLink,
                               const QString& p_bsAddress) {
    if (!CheckCaller()) return;
    Reply(DoSelectDevice(p_lProtocol, p_lTransport, p_bsCommLink, p_bsAddress));
}

void ZRN_Quorrel::ActivateWindow(int p_lCallingThreadId) {
    if (!CheckCaller()) return;
    Reply(DoActivateWindow(p_lCallingThreadId));
}

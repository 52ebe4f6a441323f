#pragma once
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include "core/Status.h"

class ZRN_Camera;
class ZRN_LearnDeviceList;
class ZRN_ModelController;
class ZRN_QuorrelModel;

// The controller's automation object on the session bus (interface ZOV.IQuorrel, see
// app/QuorrelAutomation.h): other programs make the running controller connect to a device and
// bring its window to the front. It holds nothing; every call works on the application's model
// and main window, on the main thread. Only callers of the same user are answered.
class ZRN_Quorrel : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ZOV.IQuorrel")

public:
    // The outcome of a call, as the bus reports it.
    enum ZRN_eResult : int32_t {
        ZRN_RESULT_OK = 0,
        ZRN_RESULT_BUSY = 1,          // a connection is pending or a modal dialog is open
        ZRN_RESULT_INVALID_ARGS = 2,  // the arguments do not describe a device the link reaches
        ZRN_RESULT_FAILED = 3,        // the model refused the connection for another reason
    };

    // Without a model the application's is used.
    explicit ZRN_Quorrel(ZRN_QuorrelModel* model = nullptr, QObject* parent = nullptr);
    ~ZRN_Quorrel() override;

    // The work of the two methods, without the bus.
    ZRN_eResult DoSelectDevice(int32_t protocol, int32_t transport, const QString& link, const QString& address);
    ZRN_eResult DoActivateWindow(int32_t callingThreadId);

public slots:
    void SelectDevice(int p_lProtocol, int p_lTransport, const QString& p_bsCommLink, const QString& p_bsAddress);
    void ActivateWindow(int p_lCallingThreadId);

private:
    // A device asked for while the camera shown holds what Disconnect asks about.
    struct PendingSelect;

    ZRN_QuorrelModel* Model() const;
    static ZRN_ModelController* Controller();
    // Whether leaving the camera drops something of the user's: property edits not sent to it,
    // or a file transfer on its way.
    static bool HoldsUnsentWork(ZRN_Camera* camera);
    // Leaves the camera shown (when there is one) and connects to the device of the list; while
    // a search runs, nothing changes (ZRN_STATUS_INVALID_CALL).
    ZRN_Status ConnectTo(ZRN_QuorrelModel* model, const ZRN_LearnDeviceList& list, const std::wstring& link);
    // The question Disconnect asks, once the caller has its answer; the device of the pending
    // call is connected only when the user agrees, otherwise the camera keeps everything.
    void AskAndConnect();
    // False (with an access error sent) for a caller of another user.
    bool CheckCaller();
    void Reply(ZRN_eResult result);
    static ZRN_eResult FromStatus(ZRN_Status status);

    ZRN_QuorrelModel* m_model;
    std::unique_ptr<PendingSelect> m_pending;
};

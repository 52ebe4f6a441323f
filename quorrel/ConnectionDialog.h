#pragma once
#include <QTimer>
#include <cstdint>
#include <string>
#include "ModelViewDialog.h"
#include "app/ModelEventSink.h"
#include "core/Status.h"

class QComboBox;
class ZRN_Camera;
class ZRN_LearnOptions;
class ZRN_LearnOptionsDialog;

// The Connection panel: protocol, communications link, transport, serial parameters, time-out
// and address of the camera to reach. Its default button connects, cancels a pending connection
// or stops a device search; "&..." opens Find Devices. It fills one connection record for the
// model and follows the model's learn, open and setting events. UI thread only.
class ZRN_ConnectionDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 132;
    enum : int32_t {
        ZRN_ID_PROTOCOL = 1190, ZRN_ID_LINK = 1006, ZRN_ID_RESCAN = 1022, ZRN_ID_TRANSPORT_LABEL = 1187,
        ZRN_ID_TRANSPORT = 1188, ZRN_ID_BAUD_LABEL = 1118, ZRN_ID_BAUD = 1127, ZRN_ID_BYTE_SIZE = 1121,
        ZRN_ID_PARITY = 1124, ZRN_ID_STOP_BITS = 1126, ZRN_ID_TWO_WIRE = 1317, ZRN_ID_TIMEOUT = 1119,
        ZRN_ID_NAME = 1008, ZRN_ID_ADDRESS_LABEL = 1004, ZRN_ID_ADDRESS = 1003, ZRN_ID_FIND = 1023,
    };
    // The main frame's command that shows the "Dialog_Log" panel.
    static constexpr int32_t ZRN_CMD_SHOW_LOG = 32814;

    explicit ZRN_ConnectionDialog(QWidget* parent = nullptr);

    // Registers the panel as "Dialog_Connect".
    static ZRN_Status Register();

    // The message protocol number a protocol choice sends (-1 for none) and back.
    static int32_t MessageProtocolFromChoice(int32_t choice, bool serial);
    static int32_t ProtocolChoiceFromMessageProtocol(int32_t messageProtocol);
    // The transport choice (0 UDP, 1 UDP broadcast, 2 TCP) of a connection over IPv4 by its
    // transport type (0 UDP, 1 TCP) and whether its address is a broadcast.
    static int32_t TransportChoiceFromTransportType(int32_t transportType, bool broadcast);
    // The texts a device has in the name and address lists.
    static std::wstring DeviceNameEntry(ZRN_Camera* camera);
    static std::wstring DeviceAddressEntry(ZRN_Camera* camera);
    // The box of a connection that failed, with the status that ended it.
    // The box of a connection that failed: the status with what it means, or with the reason the
    // failure carries (ZRN_StatusBoxText) where there is one.
    static void ShowConnectError(ZRN_Status status, const std::wstring& reason = std::wstring());

    // Runs the Find Devices dialog; tests replace it (answer IDOK and fill the options, or not).
    using FindDevicesRunner = std::function<int(ZRN_LearnOptionsDialog& dialog, ZRN_LearnOptions& options)>;
    static void SetFindDevicesRunner(FindDevicesRunner runner);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}
    void AttachModel(ZRN_QuorrelModel* model) override;
    int32_t OnLearnStatus(ZRN_ModelLearnStatusEvent& event) override;
    int32_t OnCameraOpen(ZRN_ModelCameraOpenEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;
    QSize GetMinSize() override { return QSize(GetInitialSize().width(), m_fixedHeight); }
    QSize GetMaxSize() override { return QSize(ZRN_NO_LIMIT, m_fixedHeight); }

    void Connect();
    void FindDevices();
    void RescanLinks(bool dropDown);
    void UpdateControls(bool fromEditText);
    // Shows the model's connection record (protocol, link, transport, address, time-out).
    void ShowConnectionRecord();
    // The end of a connection attempt with the learn's result, and why it failed where that is
    // known (shown in place of the status's own sentence).
    void HandleConnectionResult(ZRN_Status result, const std::wstring& reason = std::wstring());
    bool IsResultShown() const { return m_resultShown; }

private:
    QComboBox* Combo(int32_t id) const;
    void FirstTick();
    void FillLinks();
    void SelectOrEdit(QComboBox* box, const std::wstring& text, bool prefix);
    void OnAddressSelected(int index);
    void OnNameSelected(int index);
    void SelectDeviceProtocolAndLink(int index);
    void OnAddressEdited();
    void AddDevice(ZRN_Camera* camera, bool select);
    int FindDevice(ZRN_Camera* camera) const;
    void BackToIdle();
    void SetButtonText(int32_t stringOrText);
    void SetDefaultText(const wchar_t* text);
    void ReportFailure(ZRN_Status status);
    // A time-out the setting cannot hold: logged, a box that gives the range, the focus to the box.
    void RefuseTimeout(const std::wstring& text);
    // The byte size that goes to the port of the link: the box's, or the stored one while the link
    // does not use the box (Ethernet, or the default baud rate). False for a byte size no serial port
    // takes (5 to 8 bits) in a box the link uses: refused as RefuseTimeout refuses.
    bool ReadByteSizeFor(const std::wstring& link, int32_t& byteSize);
    // The stored byte size, or the setting's default for one no serial port takes (logged).
    static int32_t StoredByteSize();
    void FailAt(ZRN_Status status, int line);
    ZRN_ModelEventSink* OwnSink();

    QTimer m_attachTimer;
    bool m_resultShown = false;
    bool m_knownDevice = false;
    int32_t m_fixedHeight = 0;
};

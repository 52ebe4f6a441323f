#pragma once
#include <cstdint>
#include "platform/ui/Dialog.h"

// The modal dialog "Configure Ethernet Protocols": for each network service of the device
// whether it is on, its port and, for five protocols, its transport. The opener fills the
// exchange fields and reads them after OK; OK refuses a port outside 1 to 65535 of an enabled
// service whose port the user can edit, and two enabled protocols on one port and transport
// (naming both), unless one server answers both.
class ZRN_ConfigureEthernetProtocolsDialog : public ZRN_Dialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 252;
    // Indexes of the enabled flags.
    enum : int32_t {
        ZRN_FLAG_ZOV = 0,
        ZRN_FLAG_NTCIP = 1,
        ZRN_FLAG_PELCO_D = 2,
        ZRN_FLAG_COHU = 3,
        ZRN_FLAG_PASS_THROUGH = 4,
        ZRN_FLAG_PASS_THROUGH_EXPECT_RESPONSE = 5,
        ZRN_FLAG_WEB = 6,
        ZRN_FLAG_ONVIF = 7,
        ZRN_FLAG_WS_DISCOVERY = 8,
        ZRN_FLAG_RTSP = 9,
        ZRN_FLAG_COUNT = 10,
    };
    // Indexes of the ports; the first five are also those of the transports.
    enum : int32_t {
        ZRN_PORT_ZOV = 0,
        ZRN_PORT_NTCIP = 1,
        ZRN_PORT_PELCO_D = 2,
        ZRN_PORT_COHU = 3,
        ZRN_PORT_PASS_THROUGH = 4,
        ZRN_PORT_ONVIF = 5,
        ZRN_PORT_WEB = 6,
        ZRN_PORT_WS_DISCOVERY = 7,
        ZRN_PORT_RTSP = 8,
        ZRN_PORT_COUNT = 9,
        ZRN_TRANSPORT_COUNT = 5,
    };
    static constexpr int32_t ZRN_ID_EXPECT_RESPONSE = 1184;

    // One service row of the template.
    struct Row {
        int32_t flag;
        int32_t port;
        int32_t checkId;
        int32_t labelId;
        int32_t editId;
        int32_t transportId;  // the combo of a transport row, the static of the others
        int32_t defaultPort;
        bool hasCombo;
        bool portEditable;
    };
    static const Row kRows[ZRN_PORT_COUNT];

    explicit ZRN_ConfigureEthernetProtocolsDialog(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // Exchange fields.
    bool m_enabled[ZRN_FLAG_COUNT] = {};
    int32_t m_ports[ZRN_PORT_COUNT] = {};
    int32_t m_transports[ZRN_TRANSPORT_COUNT] = {-1, -1, -1, -1, -1};

private:
    void EnableRow(const Row& row, bool on);
    void OnToggle(const Row& row);
    uint32_t ReadPort(int32_t editId) const;
};

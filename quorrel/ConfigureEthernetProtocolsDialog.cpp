/*
 * Drives every service row from the table kRows, which ties a service's flag and port index to its
 * control ids, default port and abilities. Opening fills the controls from the exchange fields; a
 * click on a row's box updates its enabled flag at once, while ports and transports are collected
 * on OK. OnOK then checks the single ports before it looks for clashes between services, and
 * either failure shows a message, moves the focus to the field and keeps the dialog open. Ports
 * and transports are stored before these checks, so a refused OK has already changed them.
 */
#include "ConfigureEthernetProtocolsDialog.h"
#include <QCheckBox>
#include <QLineEdit>
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/ui/Controls.h"
#include "properties/ConfigValidator.h"
#include "platform/ui/UIHooks.h"
#include "widgets/ComboBoxEnum.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kPortInvalid = 351;
constexpr uint32_t kPortMax = 65535;
const ZRN_ComboBoxEnumItem kTransports[] = {{0, 404}, {1, 405}};

// Digits up to the first other character as an unsigned number; 0 when none.
uint32_t ParseUnsigned(const std::wstring& text) {
    // The sum has 64 bits so that an excess is seen before narrowing: "4294967296" gives
    // 0xFFFFFFFF and doesn't wrap to 0, which would look like an empty field. "80x" gives 80.
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

// The servers that answer more than one service: the maker's protocol on its main and additional
// ports, and the web server that also answers ONVIF.
constexpr int32_t kServerMaker = 1;
constexpr int32_t kServerWeb = 2;

}  // namespace

using D = ZRN_ConfigureEthernetProtocolsDialog;

namespace {
// The transport of a row without a combo: the static beside it names it.
int32_t FixedTransport(const D::Row& row) {
    return row.flag == D::ZRN_FLAG_WS_DISCOVERY ? ZRN_ConfigValidator::ZRN_SERVICE_UDP : ZRN_ConfigValidator::ZRN_SERVICE_TCP;
}
}  // namespace

// In the order the ports are checked on OK (WS-Discovery is never checked).
const D::Row D::kRows[D::ZRN_PORT_COUNT] = {
    {ZRN_FLAG_ZOV, ZRN_PORT_ZOV, 1157, 1159, 1158, 1225, 53935, true, true},
    {ZRN_FLAG_NTCIP, ZRN_PORT_NTCIP, 1160, 1166, 1161, 1226, 55000, true, true},
    {ZRN_FLAG_PELCO_D, ZRN_PORT_PELCO_D, 1162, 1167, 1163, 1227, 55001, true, true},
    {ZRN_FLAG_COHU, ZRN_PORT_COHU, 1164, 1168, 1165, 1228, 55002, true, true},
    {ZRN_FLAG_PASS_THROUGH, ZRN_PORT_PASS_THROUGH, 1181, 1182, 1183, 1233, 55004, true, true},
    {ZRN_FLAG_ONVIF, ZRN_PORT_ONVIF, 1172, 1173, 1174, 1229, 55003, false, true},
    {ZRN_FLAG_WEB, ZRN_PORT_WEB, 1169, 1170, 1171, 1230, 55003, false, true},
    {ZRN_FLAG_RTSP, ZRN_PORT_RTSP, 1178, 1179, 1180, 1232, 8554, false, true},
    {ZRN_FLAG_WS_DISCOVERY, ZRN_PORT_WS_DISCOVERY, 1175, 1176, 1177, 1231, 3702, false, false},
};

ZRN_ConfigureEthernetProtocolsDialog::ZRN_ConfigureEthernetProtocolsDialog(QWidget* parent)
    : ZRN_Dialog(ZRN_TEMPLATE, parent) {
    SetHelpPage(L"ethernet_protocols.htm");
    // Only rows with a transport choice get a combo; OnInitDialog and OnOK reach it by a cast to
    // ZRN_ComboBoxEnum.
    for (const Row& row : kRows)
        if (row.hasCombo)
            SetControlCreator(row.transportId,
                              [](const ZRN_DialogControl&, QWidget* p) -> QWidget* { return new ZRN_ComboBoxEnum(p); });
}

// An empty field and a text such as "-5" both read as 0, which the range check in OnOK refuses.
uint32_t ZRN_ConfigureEthernetProtocolsDialog::ReadPort(int32_t editId) const {
    return ParseUnsigned(GetDlgItemText(editId));
}

// A port that can't be edited stays disabled even when its service is on. The expect-response box
// has no row of its own and follows the pass-through row.
void ZRN_ConfigureEthernetProtocolsDialog::EnableRow(const Row& row, bool on) {
    if (QWidget* w = GetDlgItem(row.labelId)) w->setEnabled(on);
    if (QWidget* w = GetDlgItem(row.editId)) w->setEnabled(on && row.portEditable);
    if (QWidget* w = GetDlgItem(row.transportId)) w->setEnabled(on);
    if (row.flag == ZRN_FLAG_PASS_THROUGH)
        if (QWidget* w = GetDlgItem(ZRN_ID_EXPECT_RESPONSE)) w->setEnabled(on);
}

bool ZRN_ConfigureEthernetProtocolsDialog::OnInitDialog() {
    ZRN_Dialog::OnInitDialog();
    for (const Row& row : kRows) {
        const bool on = m_enabled[row.flag];
        if (auto* check = GetDlgItemAs<QCheckBox>(row.checkId)) check->setChecked(on);
        SetDlgItemText(row.editId, std::to_wstring(static_cast<uint32_t>(m_ports[row.port])));
        if (row.hasCombo) {
            if (auto* combo = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(row.transportId))) {
                combo->AddItems(kTransports, 2);
                // A Qt combo box makes the first item added to it current; this clears that choice
                // before the stored transport is looked up.
                combo->setCurrentIndex(-1);
                // The rows with a combo are those with port indexes 0 to 4, so the port index also
                // fits the five-entry m_transports. A new combo row must keep to that range.
                combo->SelectItemData(m_transports[row.port], -1, 0);
            }
        }
        EnableRow(row, on);
        // Capturing the row by reference is sound because kRows is static and outlives the dialog.
        AddCommand(row.checkId, [this, &row] { OnToggle(row); });
    }
    if (auto* check = GetDlgItemAs<QCheckBox>(ZRN_ID_EXPECT_RESPONSE))
        check->setChecked(m_enabled[ZRN_FLAG_PASS_THROUGH_EXPECT_RESPONSE]);
    return true;
}

void ZRN_ConfigureEthernetProtocolsDialog::OnToggle(const Row& row) {
    auto* check = GetDlgItemAs<QCheckBox>(row.checkId);
    const bool on = check && check->isChecked();
    // The flag is stored here at the click, and OnOK relies on it without reading the row's box
    // again.
    m_enabled[row.flag] = on;
    EnableRow(row, on);
    // The default is filled in only when the field reads 0: switching RTSP on with an empty port
    // gives 8554, while a port already entered stays.
    if (on && ReadPort(row.editId) == 0) SetDlgItemText(row.editId, std::to_wstring(row.defaultPort));
}

void ZRN_ConfigureEthernetProtocolsDialog::OnOK() {
    for (const Row& row : kRows) m_ports[row.port] = static_cast<int32_t>(ReadPort(row.editId));
    if (auto* check = GetDlgItemAs<QCheckBox>(ZRN_ID_EXPECT_RESPONSE))
        m_enabled[ZRN_FLAG_PASS_THROUGH_EXPECT_RESPONSE] = check->isChecked();
    for (const Row& row : kRows) {
        if (!row.hasCombo) continue;
        auto* combo = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(row.transportId));
        m_transports[row.port] = combo ? combo->GetSelectedItemData() : -1;
    }
    for (const Row& row : kRows) {
        if (!row.portEditable || !m_enabled[row.flag]) continue;
        // Read again as unsigned and not taken from m_ports, where a saturated 4294967295 would
        // have been cast to a signed value. Disabled services are skipped, so their ports may be
        // out of range.
        const uint32_t port = ReadPort(row.editId);
        if (port < 1 || port > kPortMax) {
            std::wstring text;
            LoadStringResource(kPortInvalid, text);
            ZRN_UIHooks::Get()->MessageBox(this, text, ZRN_Controls::FromQString(windowTitle()), ZRN_UIHooks::ZRN_MB_OK);
            if (QWidget* w = GetDlgItem(row.editId)) w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Two protocols on one port and transport: the device could answer only one of them there.
    std::vector<ZRN_ConfigValidator::Service> services;
    // Runs parallel to services, so an index returned by FindPortClash also finds the row to
    // focus. The null keeps the two aligned for the first service, which has no row.
    std::vector<const Row*> rows;
    // This port is listed as enabled whatever the user chose, so another protocol on UDP 53935 can
    // be found to clash with it. It shares its server number with the ZOV row, which may therefore
    // use the same port.
    services.push_back({L"ZOV Protocol", true, 53935, ZRN_ConfigValidator::ZRN_SERVICE_UDP, kServerMaker});
    rows.push_back(nullptr);
    for (const Row& row : kRows) {
        ZRN_ConfigValidator::Service service;
        // The name shown in a clash message is the caption of the row's box, without its mnemonic
        // mark.
        service.m_name = ZRN_Controls::StripMnemonics(ZRN_Controls::ToQString(GetDlgItemText(row.checkId))).toStdWString();
        service.m_enabled = m_enabled[row.flag];
        service.m_port = static_cast<int32_t>(ReadPort(row.editId));
        service.m_transport = row.hasCombo ? m_transports[row.port] : FixedTransport(row);
        // Rows with the same nonzero number are answered by one server, so ONVIF and the web
        // server can both stay on 55003. 0 stands for no shared server.
        service.m_server = row.flag == ZRN_FLAG_ZOV ? kServerMaker
                           : (row.flag == ZRN_FLAG_ONVIF || row.flag == ZRN_FLAG_WEB) ? kServerWeb
                                                                                       : 0;
        services.push_back(service);
        rows.push_back(&row);
    }
    size_t first = 0, second = 0;
    if (ZRN_ConfigValidator::FindPortClash(services, first, second)) {
        const std::wstring text = ZRN_ConfigValidator::PortClashText(services[first], services[second]);
        ZRN_LOG(ZRN_LOG_ERROR, L"Ethernet protocols - %s", text.c_str());
        ZRN_UIHooks::Get()->MessageBox(this, text, ZRN_Controls::FromQString(windowTitle()), ZRN_UIHooks::ZRN_MB_OK);
        if (QWidget* w = GetDlgItem(rows[second]->editId)) w->setFocus(Qt::OtherFocusReason);
        return;
    }
    EndDialog(ZRN_IDOK);
}

/*
 * Fills the controls from the exchange fields when the dialog opens and, on OK, reads them back
 * one group after another with a check on each entry. The two DHCP boxes steer both halves: they
 * grey out the entries DHCP would supply, and OnOK then drops a wrong entry of that group where it
 * would otherwise refuse it. A refusal goes through Refuse and leaves the dialog open. The fields
 * are written while the checks run, so after a refusal they hold a mix of new and old values until
 * an OK succeeds.
 */
#include "ConfigureAdvancedNetworkSettingsDialog.h"
#include <QCheckBox>
#include <QLineEdit>
#include <vector>
#include "comm/Address.h"
#include "comm/UrlParser.h"
#include "core/StringHelpers.h"
#include "core/TextHelpers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UIHooks.h"
#include "widgets/IPAddressCtrl.h"

namespace {

constexpr int32_t kHostNameInvalid = 486;
constexpr int32_t kSearchDomainInvalid = 487;
constexpr int32_t kDomainInvalid = 488;
constexpr int32_t kDnsServerInvalid = 484;
constexpr int32_t kNtpServerInvalid = 485;

// The position in these tables is the server's index in the lists. The NTP ids have a gap (1291,
// 1294, 1295), so they can't be computed from the first one.
const int32_t kDnsIds[3] = {1288, 1289, 1290};
const int32_t kNtpIds[3] = {1291, 1294, 1295};

bool IsHostName(const std::wstring& text) { return ValidateHostName(text, false) == ZRN_STATUS_OK; }
bool IsDomainName(const std::wstring& text) { return ValidateHostName(text, true) == ZRN_STATUS_OK; }
bool IsIPv4(const std::wstring& text) { return ValidateIPv4Text(text, false) == ZRN_STATUS_OK; }

}  // namespace

ZRN_ConfigureAdvancedNetworkSettingsDialog::ZRN_ConfigureAdvancedNetworkSettingsDialog(QWidget* parent)
    : ZRN_Dialog(ZRN_TEMPLATE, parent) {
    SetHelpPage(L"advanced_network_settings.htm");
    // OnInitDialog and OnOK find the DNS fields by a cast to ZRN_IPAddressCtrl and skip them when
    // it fails, so these creators must be set before the controls are made. The NTP fields stay
    // plain edits because they also take names.
    for (int32_t id : kDnsIds)
        SetControlCreator(id, [](const ZRN_DialogControl&, QWidget* p) -> QWidget* { return new ZRN_IPAddressCtrl(p); });
}

bool ZRN_ConfigureAdvancedNetworkSettingsDialog::IsChecked(int32_t id) const {
    auto* check = GetDlgItemAs<QCheckBox>(id);
    return check && check->isChecked();
}

bool ZRN_ConfigureAdvancedNetworkSettingsDialog::OnInitDialog() {
    ZRN_Dialog::OnInitDialog();
    SetDlgItemText(ZRN_ID_HOST_NAME, m_hostName);
    if (auto* check = GetDlgItemAs<QCheckBox>(ZRN_ID_DNS_FROM_DHCP)) check->setChecked(m_dnsFromDhcp);
    SetDlgItemText(ZRN_ID_DOMAIN, m_domain);
    std::wstring joined;
    JoinText(std::vector<std::wstring>(m_searchDomains.begin(), m_searchDomains.end()), joined, L',', true);
    SetDlgItemText(ZRN_ID_SEARCH, joined);
    for (size_t i = 0; i < ZRN_MAX_SERVERS; ++i) {
        auto* control = dynamic_cast<ZRN_IPAddressCtrl*>(GetDlgItem(kDnsIds[i]));
        if (!control) continue;
        ZRN_Address address;
        // The size test comes first and keeps the index inside a list shorter than three. An entry
        // that isn't an IPv4 address shows as a blank field, which OnOK then skips.
        if (i < m_dnsServers.size() && address.Parse(m_dnsServers[i]) == ZRN_STATUS_OK &&
            address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) {
            // The first octet is in the highest byte: 0xC0A80102 is shown as 192.168.1.2.
            const uint32_t v = address.GetIPv4();
            control->SetAddress(static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                                static_cast<uint8_t>(v));
        } else {
            control->ClearAddress();
        }
    }
    if (auto* check = GetDlgItemAs<QCheckBox>(ZRN_ID_NTP_ENABLED)) check->setChecked(m_ntpEnabled);
    if (auto* check = GetDlgItemAs<QCheckBox>(ZRN_ID_NTP_FROM_DHCP)) check->setChecked(m_ntpFromDhcp);
    for (size_t i = 0; i < ZRN_MAX_SERVERS; ++i)
        SetDlgItemText(kNtpIds[i], i < m_ntpServers.size() ? m_ntpServers[i] : std::wstring());
    AddCommand(ZRN_ID_DNS_FROM_DHCP, [this] { UpdateDnsControls(); });
    AddCommand(ZRN_ID_NTP_ENABLED, [this] { UpdateNtpControls(); });
    AddCommand(ZRN_ID_NTP_FROM_DHCP, [this] { UpdateNtpControls(); });
    // The boxes were set before their commands were added, so the initial enabling is done by hand
    // here.
    UpdateDnsControls();
    UpdateNtpControls();
    return true;
}

// Disabling leaves the texts in place: OnOK still reads them and keeps those that are valid.
void ZRN_ConfigureAdvancedNetworkSettingsDialog::UpdateDnsControls() {
    const bool enable = !IsChecked(ZRN_ID_DNS_FROM_DHCP);
    for (int32_t id : {ZRN_ID_DOMAIN_LABEL, ZRN_ID_DOMAIN, ZRN_ID_SEARCH_LABEL, ZRN_ID_SEARCH, ZRN_ID_DNS_GROUP,
                       ZRN_ID_DNS1_LABEL, ZRN_ID_DNS1, ZRN_ID_DNS2_LABEL, ZRN_ID_DNS2, ZRN_ID_DNS3_LABEL, ZRN_ID_DNS3})
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

void ZRN_ConfigureAdvancedNetworkSettingsDialog::UpdateNtpControls() {
    const bool ntp = IsChecked(ZRN_ID_NTP_ENABLED);
    if (QWidget* w = GetDlgItem(ZRN_ID_NTP_FROM_DHCP)) w->setEnabled(ntp);
    // The server fields need NTP on and its DHCP box off, while the DHCP box itself depends on NTP
    // alone.
    const bool servers = ntp && !IsChecked(ZRN_ID_NTP_FROM_DHCP);
    for (int32_t id : {ZRN_ID_NTP_GROUP, ZRN_ID_NTP1_LABEL, ZRN_ID_NTP1, ZRN_ID_NTP2_LABEL, ZRN_ID_NTP2,
                       ZRN_ID_NTP3_LABEL, ZRN_ID_NTP3})
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(servers);
}

void ZRN_ConfigureAdvancedNetworkSettingsDialog::Refuse(int32_t messageId, const std::wstring& argument, uint32_t icon,
                                                         int32_t focusId) {
    std::wstring text;
    LoadStringResource(messageId, text);
    if (!argument.empty()) {
        // Only the first %s is replaced, and a message without one is shown unchanged. The 2 is
        // the length of the placeholder.
        const size_t at = text.find(L"%s");
        if (at != std::wstring::npos) text.replace(at, 2, argument);
    }
    ZRN_UIHooks::Get()->MessageBox(this, text, ZRN_Controls::FromQString(windowTitle()), ZRN_UIHooks::ZRN_MB_OK | icon);
    if (QWidget* w = GetDlgItem(focusId)) w->setFocus(Qt::OtherFocusReason);
}

void ZRN_ConfigureAdvancedNetworkSettingsDialog::OnOK() {
    m_hostName = GetDlgItemText(ZRN_ID_HOST_NAME);
    if (!m_hostName.empty() && !IsHostName(m_hostName)) {
        Refuse(kHostNameInvalid, std::wstring(), 0, ZRN_ID_HOST_NAME);
        return;
    }
    // Must be read before the domain, search and DNS checks below, which use it to choose between
    // dropping and refusing.
    m_dnsFromDhcp = IsChecked(ZRN_ID_DNS_FROM_DHCP);
    m_domain = GetDlgItemText(ZRN_ID_DOMAIN);
    if (!m_domain.empty() && !IsDomainName(m_domain)) {
        if (!m_dnsFromDhcp) {
            Refuse(kDomainInvalid, std::wstring(), 0, ZRN_ID_DOMAIN);
            return;
        }
        m_domain.clear();
    }
    m_searchDomains.clear();
    std::vector<std::wstring> pieces;
    SplitText(pieces, GetDlgItemText(ZRN_ID_SEARCH), L", ");
    // Under DHCP a wrong piece is skipped and the valid ones around it are kept. Without DHCP the
    // first wrong piece is named in the message.
    for (const std::wstring& piece : pieces) {
        if (IsDomainName(piece)) {
            m_searchDomains.push_back(piece);
        } else if (!m_dnsFromDhcp) {
            Refuse(kSearchDomainInvalid, piece, ZRN_UIHooks::ZRN_MB_ICONWARNING, ZRN_ID_SEARCH);
            return;
        }
    }
    m_dnsServers.clear();
    for (int32_t id : kDnsIds) {
        auto* control = dynamic_cast<ZRN_IPAddressCtrl*>(GetDlgItem(id));
        // Blank fields leave no gap in the list: with fields 1 and 3 filled it gets two entries,
        // which appear in fields 1 and 2 at the next opening.
        if (!control || control->IsBlank()) continue;
        const std::wstring text = control->GetText();
        if (IsIPv4(text)) {
            m_dnsServers.push_back(text);
        } else if (!m_dnsFromDhcp) {
            Refuse(kDnsServerInvalid, std::wstring(), 0, id);
            return;
        }
    }
    m_ntpEnabled = IsChecked(ZRN_ID_NTP_ENABLED);
    m_ntpFromDhcp = IsChecked(ZRN_ID_NTP_FROM_DHCP);
    m_ntpServers.clear();
    for (int32_t id : kNtpIds) {
        const std::wstring text = GetDlgItemText(id);
        if (text.empty()) continue;
        if (IsIPv4(text) || IsDomainName(text)) {
            m_ntpServers.push_back(text);
        } else if (!m_ntpFromDhcp) {
            Refuse(kNtpServerInvalid, std::wstring(), 0, id);
            return;
        }
    }
    EndDialog(ZRN_IDOK);
}

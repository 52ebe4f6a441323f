#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include "platform/ui/Dialog.h"

// The modal dialog "Advanced Network Settings": the device's DNS host name, domain, search
// domains and servers, and its NTP settings and servers. The opener fills the exchange fields
// before DoModal and reads them after OK; the dialog touches no device data. OK checks every
// entry and refuses the first wrong one, except that entries DHCP would supply are dropped.
class ZRN_ConfigureAdvancedNetworkSettingsDialog : public ZRN_Dialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 477;
    static constexpr size_t ZRN_MAX_SERVERS = 3;
    enum : int32_t {
        ZRN_ID_HOST_NAME = 1300,
        ZRN_ID_DNS_FROM_DHCP = 1310,
        ZRN_ID_DOMAIN_LABEL = 1304,
        ZRN_ID_DOMAIN = 1305,
        ZRN_ID_SEARCH_LABEL = 1303,
        ZRN_ID_SEARCH = 1302,
        ZRN_ID_DNS_GROUP = 1312,
        ZRN_ID_DNS1_LABEL = 1292,
        ZRN_ID_DNS1 = 1288,
        ZRN_ID_DNS2_LABEL = 1293,
        ZRN_ID_DNS2 = 1289,
        ZRN_ID_DNS3_LABEL = 1296,
        ZRN_ID_DNS3 = 1290,
        ZRN_ID_NTP_ENABLED = 1287,
        ZRN_ID_NTP_FROM_DHCP = 1301,
        ZRN_ID_NTP_GROUP = 1311,
        ZRN_ID_NTP1_LABEL = 1297,
        ZRN_ID_NTP1 = 1291,
        ZRN_ID_NTP2_LABEL = 1298,
        ZRN_ID_NTP2 = 1294,
        ZRN_ID_NTP3_LABEL = 1299,
        ZRN_ID_NTP3 = 1295,
    };
    using TextList = std::deque<std::wstring>;

    explicit ZRN_ConfigureAdvancedNetworkSettingsDialog(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // Exchange fields.
    std::wstring m_hostName;
    bool m_dnsFromDhcp = false;
    std::wstring m_domain;
    TextList m_searchDomains;
    TextList m_dnsServers;
    bool m_ntpEnabled = false;
    bool m_ntpFromDhcp = false;
    TextList m_ntpServers;

private:
    void UpdateDnsControls();
    void UpdateNtpControls();
    bool IsChecked(int32_t id) const;
    void Refuse(int32_t messageId, const std::wstring& argument, uint32_t icon, int32_t focusId);
};

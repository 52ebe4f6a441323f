/*
 * Shows the current camera's name, network and time zone settings and writes edits to the camera
 * as they are made, with modal dialogs for the remaining groups. Values come in through
 * RefreshFromCamera as a whole or OnCameraProperty one at a time, and go out through the control
 * handlers and ZRN_CameraPropertyEdits. Both directions set m_updating, so that filling a control
 * is not taken for an edit and an edit does not refill its own control. Validation only colours
 * labels and fills tooltip texts; it holds no value back. The modal dialogs work on copies, which
 * are written back only after an OK that changed something.
 */
#include "PropertiesDialog.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <array>
#include <cstdlib>
#include <tuple>
#include <vector>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "ConfigureAccessControlDialog.h"
#include "ConfigureAdvancedNetworkSettingsDialog.h"
#include "ConfigureEthernetProtocolsDialog.h"
#include "ConfigureSerialProtocolsDialog.h"
#include "QuorrelModel.h"
#include "app/ModelApplicationEvent.h"
#include "app/ModelCameraPropertyEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "comm/Address.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/TextHelpers.h"
#include "http/User.h"
#include "platform/ui/Controls.h"
#include "properties/CameraPropertyEdits.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesAccessControl.h"
#include "properties/DevicePropertiesTimeZones.h"
#include "properties/DevicePropertiesUsers.h"
#include "widgets/ColorStatic.h"
#include "widgets/IPAddressCtrl.h"
#include "xml/SettingsQuorrel.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kStringCustomZone = 548;
// Both limits are themselves valid: 262 and 1500 pass, 261 and 1501 turn the label red.
constexpr int32_t kMtuMin = 262;
constexpr int32_t kMtuMax = 1500;
// Item data that tells the custom entry from the table's entries. Those are added without data,
// which toInt() reads as 0, so this value must not be 0.
constexpr int32_t kCustomZoneData = -2;
// A camera without this feature gets empty, disabled controls even when it has device properties.
constexpr int32_t kFeatureDeviceConfiguration = 10;

uint32_t WindowTextColor() { return ZRN_Controls::ToColorRef(QApplication::palette().color(QPalette::WindowText)); }

// The text as an unsigned number (digits up to the first other character; 0 when none).
uint32_t ReadUnsigned(const QString& text) {
    // The sum is 64 bits wide so that passing the 32-bit limit is seen before anything wraps:
    // 4294967296 returns 0xFFFFFFFF. Reading stops at the first non-digit, so "15x0" gives 15,
    // while "-5" and " 5" give 0.
    uint64_t value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = value * 10 + static_cast<uint64_t>(c.unicode() - '0');
        if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

// The text as a signed number, an optional sign and digits; 0 when it has none.
int64_t ReadSigned(const QString& text) {
    // strtoll stops at the first character that does not fit and clamps a number too large for it,
    // so "1400x" gives 1400 and a run of thirty nines gives the largest value, which still fails a
    // range check.
    const std::string narrow = text.trimmed().toStdString();
    char* end = nullptr;
    const long long value = std::strtoll(narrow.c_str(), &end, 10);
    return end == narrow.c_str() ? 0 : static_cast<int64_t>(value);
}

// An address that parses but is of another type counts as a failure too, so callers may use
// GetIPv4 after a true result.
bool ParseIPv4(const std::wstring& text, ZRN_Address& address) {
    if (text.empty()) return false;
    return address.Parse(text) == ZRN_STATUS_OK && address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4;
}

}  // namespace

// The address fields and their labels need widget classes of their own. The creators are set here,
// ahead of OnInitDialog, whose dynamic_casts give null for a control of any other class.
ZRN_PropertiesDialog::ZRN_PropertiesDialog() : ZRN_ModelViewDialog(ZRN_TEMPLATE) {
    auto makeIp = [](const ZRN_DialogControl&, QWidget* parent) -> QWidget* { return new ZRN_IPAddressCtrl(parent); };
    auto makeLabel = [](const ZRN_DialogControl&, QWidget* parent) -> QWidget* { return new ZRN_ColorStatic(parent); };
    for (int32_t id : {ZRN_ID_ADDRESS, ZRN_ID_NETMASK, ZRN_ID_GATEWAY}) SetControlCreator(id, makeIp);
    for (int32_t id : {ZRN_ID_ADDRESS_LABEL, ZRN_ID_NETMASK_LABEL, ZRN_ID_GATEWAY_LABEL, ZRN_ID_MTU_LABEL})
        SetControlCreator(id, makeLabel);
}

ZRN_PropertiesDialog::~ZRN_PropertiesDialog() = default;

// The component name is the key under which the host is given the factory; the host's status goes
// back to the caller unchanged.
ZRN_Status ZRN_PropertiesDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Properties", ZRN_IDS_CAPTION, &ZRN_ComponentModelViewDialogT<ZRN_PropertiesDialog>::CreateComponent});
}

bool ZRN_PropertiesDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    m_name = GetDlgItemAs<QLineEdit>(ZRN_ID_NAME);
    m_dhcp = GetDlgItemAs<QCheckBox>(ZRN_ID_DHCP);
    m_address[0] = dynamic_cast<ZRN_IPAddressCtrl*>(GetDlgItem(ZRN_ID_ADDRESS));
    m_address[1] = dynamic_cast<ZRN_IPAddressCtrl*>(GetDlgItem(ZRN_ID_NETMASK));
    m_address[2] = dynamic_cast<ZRN_IPAddressCtrl*>(GetDlgItem(ZRN_ID_GATEWAY));
    m_mtu = GetDlgItemAs<QLineEdit>(ZRN_ID_MTU);
    const int32_t labelIds[FIELD_COUNT] = {ZRN_ID_ADDRESS_LABEL, ZRN_ID_NETMASK_LABEL, ZRN_ID_GATEWAY_LABEL,
                                           ZRN_ID_MTU_LABEL};
    for (int32_t i = 0; i < FIELD_COUNT; ++i) m_labels[i] = dynamic_cast<ZRN_ColorStatic*>(GetDlgItem(labelIds[i]));
    m_timeZone = GetDlgItemAs<QComboBox>(ZRN_ID_TIME_ZONE);
    m_autoDst = GetDlgItemAs<QCheckBox>(ZRN_ID_AUTO_DST);
    // A control that is missing and one of the wrong class both end up as null here. Leaving now
    // means that no handler is connected and no later line of this method dereferences a null
    // control.
    if (!m_name || !m_dhcp || !m_address[0] || !m_address[1] || !m_address[2] || !m_mtu || !m_labels[0] ||
        !m_labels[1] || !m_labels[2] || !m_labels[3] || !m_timeZone || !m_autoDst) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Properties panel: template %d lacks a control", ZRN_TEMPLATE);
        return true;
    }

    for (int32_t id : {1047, 1208, 1049, 1050, 1051, 1261, 1304, 1156, 1247}) BindConstraintText(id, "CX[.1]", this);
    for (int32_t id : {1048, 1206, 1222, 1055, 1056, 1057, 1262, 1285, 1305, 1306})
        BindConstraintText(id, "X[.1]+CX[.9]", this);
    for (int32_t id : {1155, 1248}) BindConstraintText(id, "X[.1]+CX[.45]", this);
    BindConstraintText(1157, "X[.55]+CX[.45]", this);

    // textChanged also fires when the program sets the text, which is why OnNameChanged and
    // OnMtuChanged look at m_updating first.
    connect(m_name, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
    AddCommand(ZRN_ID_DHCP, [this] { OnDhcpClicked(); });
    for (int32_t i = 0; i < 3; ++i) m_address[i]->SetChangeHandler([this, i] { OnAddressChanged(i); });
    connect(m_mtu, &QLineEdit::textChanged, this, [this] { OnMtuChanged(); });
    // activated is sent only for a choice by the user, so the setCurrentIndex call in
    // SelectTimeZone does not come back through this connection. It is also sent when the same row
    // is chosen again, which OnTimeZoneChanged sorts out with m_shownZone.
    connect(m_timeZone, qOverload<int>(&QComboBox::activated), this, [this] { OnTimeZoneChanged(); });
    AddCommand(ZRN_ID_AUTO_DST, [this] { OnAutoDstClicked(); });
    AddCommand(ZRN_ID_ADVANCED, [this] { OnAdvancedNetwork(); });
    AddCommand(ZRN_ID_ETHERNET, [this] { OnEthernetProtocols(); });
    AddCommand(ZRN_ID_SERIAL, [this] { OnSerialProtocols(); });
    AddCommand(ZRN_ID_ACCESS_CONTROL, [this] { OnAccessControl(); });
    if (auto* link = qobject_cast<QLabel*>(GetDlgItem(ZRN_ID_LOAD_PREVIOUS)))
        connect(link, &QLabel::linkActivated, this, [this] { LoadPreviousSettings(); });

    for (ZRN_ColorStatic* label : m_labels) AddToolTip(label);
    for (ZRN_IPAddressCtrl* address : m_address) AddToolTip(address);
    AddToolTip(m_mtu);
    // Starts with empty, disabled controls; a camera's values arrive with AttachModel or a model
    // event.
    RefreshFromCamera(nullptr);
    return true;
}

QSize ZRN_PropertiesDialog::GetMinSize() { return ZRN_ModelViewDialog::GetMinSize(); }

// The panel may grow in width without limit, but its height is held at the minimum.
QSize ZRN_PropertiesDialog::GetMaxSize() { return QSize(ZRN_NO_LIMIT, ZRN_ModelViewDialog::GetMinSize().height()); }

ZRN_Camera* ZRN_PropertiesDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

// Null for no camera and for properties of another class, so callers need one test for both. The
// modal handlers call it again after DoModal instead of keeping the first pointer.
ZRN_DeviceProperties* ZRN_PropertiesDialog::PropertiesOf(ZRN_Camera* camera) {
    return camera ? dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties()) : nullptr;
}

const std::wstring& ZRN_PropertiesDialog::GetFieldMessage(int32_t labelId) const {
    // Static, because the method returns a reference that must outlive the call for an unknown id
    // as well.
    static const std::wstring kNone;
    switch (labelId) {
        case ZRN_ID_ADDRESS_LABEL: return m_messages[FIELD_ADDRESS];
        case ZRN_ID_NETMASK_LABEL: return m_messages[FIELD_NETMASK];
        case ZRN_ID_GATEWAY_LABEL: return m_messages[FIELD_GATEWAY];
        case ZRN_ID_MTU_LABEL: return m_messages[FIELD_MTU];
        default: return kNone;
    }
}

bool ZRN_PropertiesDialog::GetToolTipText(int32_t id, std::wstring& text) {
    // A label and its control share one message, so the same tooltip shows over either of them.
    int32_t field = -1;
    switch (id) {
        case ZRN_ID_ADDRESS_LABEL: case ZRN_ID_ADDRESS: field = FIELD_ADDRESS; break;
        case ZRN_ID_NETMASK_LABEL: case ZRN_ID_NETMASK: field = FIELD_NETMASK; break;
        case ZRN_ID_GATEWAY_LABEL: case ZRN_ID_GATEWAY: field = FIELD_GATEWAY; break;
        case ZRN_ID_MTU_LABEL: case ZRN_ID_MTU: field = FIELD_MTU; break;
        default: return false;
    }
    text = m_messages[field];
    // A field without an error has an empty message and so reports no tooltip, just as an unknown
    // id does.
    return !text.empty();
}

// ---------------------------------------------------------------- model events

void ZRN_PropertiesDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    // A null model, or one without a current camera, empties and disables the controls.
    RefreshFromCamera(model ? model->GetCurrentCamera() : nullptr);
}

int32_t ZRN_PropertiesDialog::OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) {
    // An event raised while one of this dialog's own edits is being written ends here. Without
    // this test the control would be filled again under the user's cursor.
    if (m_updating || !m_name) return 0;
    ZRN_Camera* camera = event.m_camera;
    if (!camera || camera != CurrentCamera()) return 0;
    // Id -1 names no single property, so everything is read again. RefreshFromCamera handles
    // m_updating itself, which is why this comes before the flag is set.
    if (event.m_propertyId == -1) {
        RefreshFromCamera(camera);
        return 0;
    }
    ZRN_DeviceProperties* props = PropertiesOf(camera);
    if (!props) return 0;
    m_updating = true;
    // Stays true only for the properties that ValidateNetworkFields looks at; the name and the
    // time zone have no bearing on its result.
    bool validate = true;
    switch (event.m_propertyId) {
        case ZRN_Camera::ZRN_PROPERTY_DEVICE_NAME:
            m_name->setText(ZRN_Controls::ToQString(props->GetDeviceName()));
            validate = false;
            break;
        case ZRN_Camera::ZRN_PROPERTY_IP_CONFIG_MODE: {
            // Mode 1 is DHCP, the same value OnDhcpClicked writes. The address fields are open
            // only while the DHCP box itself is enabled and not ticked.
            const bool dhcp = props->GetIpConfigMode() == 1;
            m_dhcp->setChecked(dhcp);
            const bool enabled = m_dhcp->isEnabled();
            for (int32_t i = 0; i < 3; ++i) EnableControl(m_address[i], enabled && !dhcp);
            break;
        }
        case ZRN_Camera::ZRN_PROPERTY_IP_ADDRESS: m_address[0]->SetText(props->GetAddress().GetText()); break;
        case ZRN_Camera::ZRN_PROPERTY_NET_MASK: m_address[1]->SetText(props->GetNetmask().GetText()); break;
        case ZRN_Camera::ZRN_PROPERTY_GATEWAY: m_address[2]->SetText(props->GetGateway().GetText()); break;
        case ZRN_Camera::ZRN_PROPERTY_ETHERNET_MTU: m_mtu->setText(QString::number(props->GetEthernetMtu())); break;
        case ZRN_Camera::ZRN_PROPERTY_TIME_ZONE: {
            validate = false;
            ZRN_DevicePropertiesTimeZones* group = props->GetTimeZones();
            // May add or remove the custom row, so the selection is left to SelectTimeZone and not
            // set here by index.
            if (group) SelectTimeZone(&group->GetTimeZone());
            break;
        }
        case ZRN_Camera::ZRN_PROPERTY_TIME_ZONE_AUTO_DST: {
            validate = false;
            ZRN_DevicePropertiesTimeZones* group = props->GetTimeZones();
            m_autoDst->setChecked(group && group->GetAutoDst());
            break;
        }
        default:
            validate = false;
            break;
    }
    m_updating = false;
    if (validate) ValidateNetworkFields();
    return 0;
}

int32_t ZRN_PropertiesDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    if (!m_name) return 0;
    if (event.m_kind != ZRN_ModelSettingEvent::ZRN_KIND_CURRENT_CAMERA &&
        event.m_kind != ZRN_ModelSettingEvent::ZRN_KIND_DEVICE_PROPERTIES)
        return 0;
    ZRN_Camera* camera = CurrentCamera();
    // With the camera gone, the controls still show its last values. They must be saved before the
    // refresh below, which empties them.
    if (!camera) SaveLastNetworkSettings();
    RefreshFromCamera(camera);
    return 0;
}

int32_t ZRN_PropertiesDialog::OnApplication(ZRN_ModelApplicationEvent& event) {
    if (!m_name || event.m_code != ZRN_ModelApplicationEvent::ZRN_CODE_CLOSE_QUERY) return 0;
    // The settings are saved even when the close has been vetoed; the focus is moved only when it
    // has not.
    SaveLastNetworkSettings();
    if (!event.m_veto) MoveFocusOutOfAddresses();
    return 0;
}

void ZRN_PropertiesDialog::OnVisibilityChanged(bool shown) {
    if (!shown && m_name) MoveFocusOutOfAddresses();
}

void ZRN_PropertiesDialog::MoveFocusOutOfAddresses() {
    // The focus can sit on a widget inside an address control, so descendants are tested as well
    // as the control itself. The name field takes the focus, and a focus anywhere else is left
    // alone.
    QWidget* focus = QApplication::focusWidget();
    for (ZRN_IPAddressCtrl* address : m_address) {
        if (focus && (focus == address || address->isAncestorOf(focus))) {
            m_name->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// ---------------------------------------------------------------- refresh

void ZRN_PropertiesDialog::EnableControls(bool enable, bool dhcp) {
    for (int32_t id : {1047, 1048, 1208, 1206, 1222, 1049, 1050, 1051, 1261, 1262, 1285, 1304, 1305, 1306, 1156, 1155,
                       1157, 1247, 1248})
        EnableDlgItem(id, enable);
    // The address fields are kept out of the list above because DHCP closes them too: with enable
    // and dhcp both true the other controls open and these stay closed.
    for (ZRN_IPAddressCtrl* address : m_address) EnableControl(address, enable && !dhcp);
}

void ZRN_PropertiesDialog::RefreshFromCamera(ZRN_Camera* camera) {
    if (!m_name) return;
    // From here until the list is refilled below, the rows on show no longer match the table, so
    // nothing in between may call SelectedZone.
    m_timeZones.Clear();
    m_customZone = ZRN_TimeZone();
    bool enable = false;
    bool dhcp = false;
    std::wstring name, address, netmask, gateway;
    uint32_t mtu = 0;
    bool hasZone = false;
    ZRN_TimeZone zone;
    bool autoDst = false;
    ZRN_DeviceProperties* props = PropertiesOf(camera);
    if (camera && props && camera->IsFeatureSupported(kFeatureDeviceConfiguration)) {
        enable = true;
        name = props->GetDeviceName();
        dhcp = props->GetIpConfigMode() == 1;
        address = props->GetAddress().GetText();
        netmask = props->GetNetmask().GetText();
        gateway = props->GetGateway().GetText();
        mtu = props->GetEthernetMtu();
        ZRN_DevicePropertiesTimeZones* group = props->GetTimeZones();
        if (group) {
            // The camera's own zone table is preferred; an empty one leaves m_timeZones empty and
            // leads to the registry table below.
            if (group->GetTimeZoneTable().GetCount() > 0) m_timeZones = group->GetTimeZoneTable();
            zone = group->GetTimeZone();
            hasZone = true;
            autoDst = group->GetAutoDst();
        }
        if (m_timeZones.GetCount() == 0) {
            m_timeZones.LoadFromRegistry();
            if (group) {
                // The group is given the loaded table so that a later refresh can take it from
                // there. Clearing the modified mark keeps this filling-in from counting as an edit
                // by the user.
                group->SetTimeZoneTable(m_timeZones);
                group->SetModified(false);
            }
        }
    }
    // Must come before SelectTimeZone, which reads the enabled state of the zone list to decide
    // whether the daylight saving box opens.
    EnableControls(enable, dhcp);

    // The setText calls below fire textChanged. Without the flag, OnNameChanged and OnMtuChanged
    // would write the values just read back to the camera.
    m_updating = true;
    m_name->setText(ZRN_Controls::ToQString(name));
    m_dhcp->setChecked(dhcp);
    m_address[0]->SetText(address);
    m_address[1]->SetText(netmask);
    m_address[2]->SetText(gateway);
    m_mtu->setText(enable ? QString::number(mtu) : QString());
    // The list is filled in one go: item i is record i of the table, a custom entry comes last.
    QStringList names;
    names.reserve(static_cast<qsizetype>(m_timeZones.GetCount()));
    for (const ZRN_TimeZone& entry : m_timeZones) names.append(ZRN_Controls::ToQString(entry.GetDisplayName()));
    // Repainting is held back while the rows are replaced, and the earlier state is put back
    // instead of a plain true, in case updates were already off.
    const bool updates = m_timeZone->updatesEnabled();
    m_timeZone->setUpdatesEnabled(false);
    m_timeZone->clear();
    m_timeZone->addItems(names);
    m_timeZone->setUpdatesEnabled(updates);
    SelectTimeZone(hasZone ? &zone : nullptr);
    // SelectTimeZone has just set the enabled state. For a zone without daylight rules the box is
    // shown unticked, whatever the camera holds.
    if (m_autoDst->isEnabled()) {
        m_autoDst->setChecked(autoDst);
    } else {
        m_autoDst->setChecked(false);
    }
    if (!enable) EnableControl(m_autoDst, false);
    m_updating = false;
    // The handlers returned early while the flag was set and so checked nothing; one pass now
    // covers all the new values together.
    ValidateNetworkFields();
}

// Selects the row of an equal zone in the table, or appends a custom row for a zone the table
// lacks. Null clears the selection and closes the daylight saving box.
void ZRN_PropertiesDialog::SelectTimeZone(const ZRN_TimeZone* zone) {
    // Saved and restored, not simply cleared at the end, because RefreshFromCamera and
    // OnCameraProperty call this with the flag already set and rely on it afterwards.
    const bool wasUpdating = m_updating;
    m_updating = true;
    // A custom entry left from an earlier zone goes first.
    const int last = m_timeZone->count() - 1;
    // The custom row is always appended, so only the last row can be one. Removing it makes the
    // row count equal the table's size again.
    if (last >= 0 && m_timeZone->itemData(last).toInt() == kCustomZoneData) m_timeZone->removeItem(last);
    int selected = -1;
    if (zone) {
        auto found = m_timeZones.Find(*zone);
        if (found != m_timeZones.end()) {
            // Row and record numbers are the same, so the distance from the start of the table is
            // the row to select. In a table of 100 zones a match gives 0 to 99, and a custom row
            // gets 100.
            selected = static_cast<int>(found - m_timeZones.begin());
        } else {
            std::wstring text = zone->GetDisplayName();
            // A zone without a display name is shown by its POSIX string, so that the row does not
            // consist of the custom suffix alone.
            if (text.empty()) zone->GetPosixString(text, 0);
            std::wstring custom;
            LoadStringResource(kStringCustomZone, custom);
            text += L" " + custom;
            // The row holds only text and a marker; the zone itself is kept here, where
            // SelectedZone finds it.
            m_customZone = *zone;
            m_timeZone->addItem(ZRN_Controls::ToQString(text), kCustomZoneData);
            selected = m_timeZone->count() - 1;
        }
    }
    m_timeZone->setCurrentIndex(selected);
    // Remembers the row that stands for the camera's zone, or -1 for none, for the comparison in
    // OnTimeZoneChanged.
    m_shownZone = selected;
    const bool enabled = m_timeZone->isEnabled();
    EnableControl(m_autoDst, enabled && zone && zone->HasDaylightRules());
    m_updating = wasUpdating;
}

// The result points into m_timeZones or at m_customZone, so it holds only until the next refresh
// or SelectTimeZone call. Copy the zone before doing anything that may cause either.
const ZRN_TimeZone* ZRN_PropertiesDialog::SelectedZone() const {
    const int index = m_timeZone->currentIndex();
    if (index < 0) return nullptr;
    // Tested before the range, because the custom row's index equals the table's count and would
    // be turned away by the check below.
    if (m_timeZone->itemData(index).toInt() == kCustomZoneData) return &m_customZone;
    if (static_cast<size_t>(index) >= m_timeZones.GetCount()) return nullptr;
    return &*(m_timeZones.begin() + index);
}

// ---------------------------------------------------------------- validation

void ZRN_PropertiesDialog::ValidateNetworkFields() {
    if (!m_name) return;
    // Marks are collected first and every label is coloured once at the end, so a field that has
    // become valid also gets its normal colour back.
    bool marked[FIELD_COUNT] = {};
    for (std::wstring& message : m_messages) message.clear();
    // Under DHCP the address fields are not checked, and their messages stay empty.
    if (!m_dhcp->isChecked()) {
        ZRN_Address parsed[3];
        bool ok[3];
        for (int32_t i = 0; i < 3; ++i) {
            // Each field is checked by itself, so several can be marked at once. The index serves
            // both as the field number and as the number of the error text.
            ok[i] = ParseIPv4(m_address[i]->GetText(), parsed[i]);
            if (!ok[i]) {
                marked[i] = true;
                ConfigurationErrorText(m_messages[i], i);
            }
        }
        // The three addresses are compared with one another only when each of them parses;
        // otherwise the single-field messages stand alone.
        if (ok[FIELD_ADDRESS] && ok[FIELD_NETMASK] && ok[FIELD_GATEWAY]) {
            // The gateway goes in before the netmask here, unlike the order of the fields.
            const int32_t code =
                ClassifyIPv4Settings(parsed[FIELD_ADDRESS], parsed[FIELD_GATEWAY], parsed[FIELD_NETMASK]);
            // Turns the one result code into the fields it concerns. Code 4, for example, marks
            // the address and the gateway, and both get the same text; a code not listed marks
            // nothing.
            bool fields[3] = {};
            switch (code) {
                case 1: case 2: fields[FIELD_ADDRESS] = fields[FIELD_NETMASK] = true; break;
                case 3: fields[FIELD_ADDRESS] = true; break;
                case 4: fields[FIELD_ADDRESS] = fields[FIELD_GATEWAY] = true; break;
                case 5: fields[FIELD_ADDRESS] = fields[FIELD_NETMASK] = fields[FIELD_GATEWAY] = true; break;
                case 6: case 7: fields[FIELD_NETMASK] = true; break;
                default: break;
            }
            for (int32_t i = 0; i < 3; ++i) {
                if (!fields[i]) continue;
                marked[i] = true;
                if (m_messages[i].empty()) AddressValidationErrorText(m_messages[i], code);
            }
        }
    }
    // Checked under DHCP as well. An empty or non-numeric text reads as 0 and so falls below the
    // minimum.
    const int64_t mtu = ReadSigned(m_mtu->text());
    if (mtu < kMtuMin || mtu > kMtuMax) {
        marked[FIELD_MTU] = true;
        ConfigurationErrorText(m_messages[FIELD_MTU], 12);
    }
    const uint32_t normal = WindowTextColor();
    for (int32_t i = 0; i < FIELD_COUNT; ++i) m_labels[i]->SetTextColor(marked[i] ? ZRN_COLOR_RED : normal, true);
}

// ---------------------------------------------------------------- control notifications

void ZRN_PropertiesDialog::OnNameChanged() {
    ZRN_Camera* camera = CurrentCamera();
    if (m_updating || !camera) return;
    m_updating = true;
    // Runs for each change of the text, so the camera follows the typing and not just the finished
    // name.
    ZRN_CameraPropertyEdits(*camera).SetDeviceName(ZRN_Controls::FromQString(m_name->text()));
    m_updating = false;
}

void ZRN_PropertiesDialog::OnDhcpClicked() {
    ZRN_Camera* camera = CurrentCamera();
    if (m_updating || !camera) return;
    const bool dhcp = m_dhcp->isChecked();
    m_updating = true;
    ZRN_CameraPropertyEdits(*camera).SetIpConfigMode(dhcp ? 1 : 0);
    m_updating = false;
    // Done here because OnCameraProperty, which does the same for changes from elsewhere, ignores
    // events while m_updating is set.
    for (ZRN_IPAddressCtrl* address : m_address) EnableControl(address, m_dhcp->isEnabled() && !dhcp);
    ValidateNetworkFields();
}

void ZRN_PropertiesDialog::OnAddressChanged(int32_t field) {
    ZRN_Camera* camera = CurrentCamera();
    if (m_updating || !camera) return;
    // The text is passed on as it stands, even if it is not a complete address; the validation
    // below only marks the field.
    const std::wstring text = m_address[field]->GetText();
    m_updating = true;
    if (field == FIELD_ADDRESS) ZRN_CameraPropertyEdits(*camera).SetIpAddress(text);
    if (field == FIELD_NETMASK) ZRN_CameraPropertyEdits(*camera).SetNetMask(text);
    if (field == FIELD_GATEWAY) ZRN_CameraPropertyEdits(*camera).SetGateway(text);
    m_updating = false;
    ValidateNetworkFields();
}

void ZRN_PropertiesDialog::OnMtuChanged() {
    ZRN_Camera* camera = CurrentCamera();
    if (m_updating || !camera) return;
    m_updating = true;
    // Values out of range are passed on too. Typing 1400 into an empty field sends 1, 14, 140 and
    // then 1400, and the label is red until the last digit.
    ZRN_CameraPropertyEdits(*camera).SetEthernetMtu(ReadUnsigned(m_mtu->text()));
    m_updating = false;
    ValidateNetworkFields();
}

void ZRN_PropertiesDialog::OnTimeZoneChanged() {
    ZRN_Camera* camera = CurrentCamera();
    if (m_updating || !camera) return;
    // The entry that already shows the camera's zone: the zone stays as the camera has it (a zone
    // matched by its rules keeps its own name).
    if (m_timeZone->currentIndex() == m_shownZone) return;
    const ZRN_TimeZone* selected = SelectedZone();
    // Without a zone there is nothing to write, so the camera keeps the one it has.
    if (!selected) {
        EnableControl(m_autoDst, false);
        return;
    }
    // A copy, because the pointer leads into this dialog's own table. OnSetting does not look at
    // m_updating, so a model event during the write could refresh the dialog and replace that
    // table.
    const ZRN_TimeZone zone = *selected;
    m_updating = true;
    ZRN_CameraPropertyEdits(*camera).SetTimeZone(zone);
    m_updating = false;
    // The chosen row now stands for the camera's zone, so choosing it again writes nothing.
    m_shownZone = m_timeZone->currentIndex();
    EnableControl(m_autoDst, zone.HasDaylightRules());
}

void ZRN_PropertiesDialog::OnAutoDstClicked() {
    ZRN_Camera* camera = CurrentCamera();
    if (m_updating || !camera) return;
    m_updating = true;
    ZRN_CameraPropertyEdits(*camera).SetTimeZoneAutoDst(m_autoDst->isChecked());
    m_updating = false;
}

// ---------------------------------------------------------------- last network settings

void ZRN_PropertiesDialog::SaveLastNetworkSettings() {
    // A disabled DHCP box means that the fields do not show a camera's values; saving them would
    // replace the last useful settings with blanks.
    if (!m_dhcp || !m_dhcp->isEnabled()) return;
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    settings.m_lastIPUseDHCP.Value() = m_dhcp->isChecked() ? 1 : 0;
    settings.m_lastIPAddress.Value() = m_address[0]->GetText();
    settings.m_lastIPNetMask.Value() = m_address[1]->GetText();
    settings.m_lastIPGateway.Value() = m_address[2]->GetText();
    settings.m_lastEthernetMTU.Value() = static_cast<int32_t>(ReadUnsigned(m_mtu->text()));
    settings.Save();
}

// Puts the saved network settings into the controls. m_updating is deliberately left clear on this
// path, so that change handlers can pass the values on to the current camera.
void ZRN_PropertiesDialog::LoadPreviousSettings() {
    if (!m_name) return;
    const ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    for (ZRN_IPAddressCtrl* address : m_address) address->ClearAddress();
    const bool dhcp = settings.m_lastIPUseDHCP.Value() != 0;
    m_dhcp->setChecked(dhcp);
    if (dhcp) {
        // Called directly so that the mode reaches the camera and the fields are validated again.
        OnDhcpClicked();
        m_dhcp->setFocus(Qt::OtherFocusReason);
        for (ZRN_IPAddressCtrl* address : m_address) EnableControl(address, false);
    } else {
        auto octets = [](const std::wstring& text) {
            ZRN_Address parsed;
            // A saved text that is not an IPv4 address becomes 0, and so four zero octets in the
            // field.
            return ParseIPv4(text, parsed) ? parsed.GetIPv4() : 0u;
        };
        const uint32_t address = octets(settings.m_lastIPAddress.Value());
        const uint32_t netmask = octets(settings.m_lastIPNetMask.Value());
        const uint32_t gateway = octets(settings.m_lastIPGateway.Value());
        auto put = [](ZRN_IPAddressCtrl* control, uint32_t value) {
            // The highest byte comes first: 0x0A010239 is shown as the octets 10, 1, 2 and 57.
            control->SetAddress(static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value));
        };
        // The last octet is dropped so that one camera's address is not given to the next: a saved
        // last octet of 57 comes back as 0. The focus then goes to that part of the field for the
        // user to fill in.
        put(m_address[0], address & 0xFFFFFF00u);
        put(m_address[1], netmask);
        put(m_address[2], gateway);
        m_address[0]->SetFieldFocus(3);
    }
    // If this changes the text, textChanged runs OnMtuChanged, which writes the value to the
    // camera and validates the fields again.
    m_mtu->setText(QString::number(settings.m_lastEthernetMTU.Value()));
}

// ---------------------------------------------------------------- modal dialogs

void ZRN_PropertiesDialog::OnAdvancedNetwork() {
    ZRN_Camera* camera = CurrentCamera();
    ZRN_DeviceProperties* props = PropertiesOf(camera);
    if (!props) return;
    ZRN_ConfigureAdvancedNetworkSettingsDialog dialog(this);
    dialog.m_hostName = props->GetDnsHostName();
    dialog.m_domain = props->GetDnsDomain();
    dialog.m_searchDomains = props->GetDnsSearchDomains();
    dialog.m_dnsFromDhcp = props->GetDnsFromDhcp();
    dialog.m_dnsServers = props->GetDnsServers();
    dialog.m_ntpEnabled = props->GetNtpEnabled();
    dialog.m_ntpFromDhcp = props->GetNtpFromDhcp();
    dialog.m_ntpServers = props->GetNtpServers();
    // What the dialog was given, to tell an OK that changed nothing.
    const auto fields = [](const ZRN_ConfigureAdvancedNetworkSettingsDialog& d) {
        return std::tie(d.m_hostName, d.m_domain, d.m_searchDomains, d.m_dnsFromDhcp, d.m_dnsServers, d.m_ntpEnabled,
                        d.m_ntpFromDhcp, d.m_ntpServers);
    };
    // Holds copies, whereas the lambda above returns references into the dialog. Built with
    // std::tie, this tuple would follow the dialog's edits and always compare equal.
    const auto given = std::make_tuple(dialog.m_hostName, dialog.m_domain, dialog.m_searchDomains, dialog.m_dnsFromDhcp,
                                       dialog.m_dnsServers, dialog.m_ntpEnabled, dialog.m_ntpFromDhcp,
                                       dialog.m_ntpServers);
    if (dialog.DoModal() != ZRN_IDOK || fields(dialog) == given) return;
    // Events are handled while the dialog is open, and the properties may have been replaced
    // meanwhile, so the earlier pointer is not used again.
    props = PropertiesOf(camera);
    if (!props) return;
    props->SetDnsHostName(dialog.m_hostName.c_str());
    props->SetDnsDomain(dialog.m_domain.c_str());
    props->SetDnsSearchDomains(dialog.m_searchDomains);
    props->SetDnsFromDhcp(dialog.m_dnsFromDhcp);
    props->SetDnsServers(dialog.m_dnsServers);
    props->SetNtpEnabled(dialog.m_ntpEnabled);
    props->SetNtpFromDhcp(dialog.m_ntpFromDhcp);
    props->SetNtpServers(dialog.m_ntpServers);
}

void ZRN_PropertiesDialog::OnEthernetProtocols() {
    ZRN_Camera* camera = CurrentCamera();
    ZRN_DeviceProperties* props = PropertiesOf(camera);
    if (!props) return;
    using D = ZRN_ConfigureEthernetProtocolsDialog;
    D dialog(this);
    const ZRN_DevicePort zov = props->GetPortZov();
    // The order must follow the dialog's ZRN_PORT_ constants, because the entries are picked out
    // by those indices below.
    const ZRN_DevicePort ports[D::ZRN_PORT_COUNT] = {
        zov,
        props->GetPortNtcip(),
        props->GetPortPelcoD(),
        props->GetPortCohu(),
        props->GetPortPassThrough(),
        props->GetPortOnvif(),
        props->GetPortWeb(),
        props->GetPortWsDiscovery(),
        props->GetPortRtsp(),
    };
    for (int32_t i = 0; i < D::ZRN_PORT_COUNT; ++i) dialog.m_ports[i] = ports[i].port;
    // Shown as enabled only with a port other than 0, and on port 53935 only with a transport
    // other than 0 as well. Port 53935 with transport 0 therefore appears unticked even if its
    // flag is set.
    dialog.m_enabled[D::ZRN_FLAG_ZOV] =
        zov.port != 0 && zov.enabled && (zov.port != 53935 || props->GetTransportZov() != 0);
    dialog.m_enabled[D::ZRN_FLAG_NTCIP] = ports[D::ZRN_PORT_NTCIP].enabled;
    dialog.m_enabled[D::ZRN_FLAG_PELCO_D] = ports[D::ZRN_PORT_PELCO_D].enabled;
    dialog.m_enabled[D::ZRN_FLAG_COHU] = ports[D::ZRN_PORT_COHU].enabled;
    dialog.m_enabled[D::ZRN_FLAG_PASS_THROUGH] = ports[D::ZRN_PORT_PASS_THROUGH].enabled;
    dialog.m_enabled[D::ZRN_FLAG_PASS_THROUGH_EXPECT_RESPONSE] = props->GetPassThroughExpectResponse();
    dialog.m_enabled[D::ZRN_FLAG_ONVIF] = ports[D::ZRN_PORT_ONVIF].enabled;
    dialog.m_enabled[D::ZRN_FLAG_WEB] = ports[D::ZRN_PORT_WEB].enabled;
    dialog.m_enabled[D::ZRN_FLAG_WS_DISCOVERY] = ports[D::ZRN_PORT_WS_DISCOVERY].enabled;
    dialog.m_enabled[D::ZRN_FLAG_RTSP] = ports[D::ZRN_PORT_RTSP].enabled;
    dialog.m_transports[D::ZRN_PORT_ZOV] = props->GetTransportZov();
    dialog.m_transports[D::ZRN_PORT_NTCIP] = props->GetTransportNtcip();
    dialog.m_transports[D::ZRN_PORT_PELCO_D] = props->GetTransportPelcoD();
    dialog.m_transports[D::ZRN_PORT_COHU] = props->GetTransportCohu();
    // The pass-through transport is kept in the communications element "transportrtsp".
    dialog.m_transports[D::ZRN_PORT_PASS_THROUGH] = props->GetTransportRtsp();
    // What the dialog was given, to tell an OK that changed nothing.
    const auto fields = [](const D& d) {
        // std::to_array copies the elements. A plain array given to make_tuple would decay to a
        // pointer, and the comparison would then look at addresses, not at contents.
        return std::make_tuple(std::to_array(d.m_ports), std::to_array(d.m_enabled), std::to_array(d.m_transports));
    };
    const auto given = fields(dialog);
    if (dialog.DoModal() != ZRN_IDOK || fields(dialog) == given) return;
    props = PropertiesOf(camera);
    if (!props) return;
    // Ports and flags are numbered separately, since the pass-through port has a second flag for
    // expecting a response. Each call must therefore name a matching pair.
    auto port = [&dialog](int32_t index, int32_t flag) { return ZRN_DevicePort{dialog.m_ports[index], dialog.m_enabled[flag]}; };
    props->SetPortZov(port(D::ZRN_PORT_ZOV, D::ZRN_FLAG_ZOV));
    props->SetPortNtcip(port(D::ZRN_PORT_NTCIP, D::ZRN_FLAG_NTCIP));
    props->SetPortPelcoD(port(D::ZRN_PORT_PELCO_D, D::ZRN_FLAG_PELCO_D));
    props->SetPortCohu(port(D::ZRN_PORT_COHU, D::ZRN_FLAG_COHU));
    props->SetPortPassThrough(port(D::ZRN_PORT_PASS_THROUGH, D::ZRN_FLAG_PASS_THROUGH));
    props->SetPortOnvif(port(D::ZRN_PORT_ONVIF, D::ZRN_FLAG_ONVIF));
    props->SetPortWeb(port(D::ZRN_PORT_WEB, D::ZRN_FLAG_WEB));
    props->SetPortWsDiscovery(port(D::ZRN_PORT_WS_DISCOVERY, D::ZRN_FLAG_WS_DISCOVERY));
    props->SetPortRtsp(port(D::ZRN_PORT_RTSP, D::ZRN_FLAG_RTSP));
    props->SetPassThroughExpectResponse(dialog.m_enabled[D::ZRN_FLAG_PASS_THROUGH_EXPECT_RESPONSE]);
    props->SetTransportZov(dialog.m_transports[D::ZRN_PORT_ZOV]);
    props->SetTransportNtcip(dialog.m_transports[D::ZRN_PORT_NTCIP]);
    props->SetTransportPelcoD(dialog.m_transports[D::ZRN_PORT_PELCO_D]);
    props->SetTransportCohu(dialog.m_transports[D::ZRN_PORT_COHU]);
    props->SetTransportRtsp(dialog.m_transports[D::ZRN_PORT_PASS_THROUGH]);
}

void ZRN_PropertiesDialog::OnSerialProtocols() {
    ZRN_Camera* camera = CurrentCamera();
    ZRN_DeviceProperties* props = PropertiesOf(camera);
    if (!props) return;
    ZRN_ConfigureSerialProtocolsDialog dialog(this);
    // The camera needs no test of its own: PropertiesOf returns null for a null camera, and that
    // case has already left.
    dialog.m_modelType = camera->GetModelType();
    dialog.m_serialProtocol = props->GetSerialProtocol();
    dialog.m_baudRate = static_cast<int32_t>(props->GetSerialBaudRate());
    dialog.m_serialMode = props->GetSerialMode();
    dialog.m_rxTerm = props->GetSerialRxTerm();
    dialog.m_txTerm = props->GetSerialTxTerm();
    dialog.m_expectResponse = props->GetSerialExpectResponse();
    dialog.m_cameraAddress = props->GetMultidropId();
    // The address also applies to these over Ethernet, where they carry it in one byte.
    dialog.m_pelcoDOverEthernet = props->GetPortPelcoD().enabled;
    dialog.m_cohuOverEthernet = props->GetPortCohu().enabled;
    // What the dialog was given, to tell an OK that changed nothing.
    const auto fields = [](const ZRN_ConfigureSerialProtocolsDialog& d) {
        // The model type and the two Ethernet flags are left out because they only inform the
        // dialog and are not written back.
        return std::make_tuple(d.m_serialProtocol, d.m_baudRate, d.m_serialMode, d.m_rxTerm, d.m_txTerm,
                               d.m_expectResponse, d.m_cameraAddress);
    };
    const auto given = fields(dialog);
    if (dialog.DoModal() != ZRN_IDOK || fields(dialog) == given) return;
    // These two go through the camera's edit interface. The flag keeps OnCameraProperty from
    // acting on events they raise, and the properties are fetched afresh afterwards for the direct
    // setters.
    m_updating = true;
    ZRN_CameraPropertyEdits(*camera).SetSerialProtocol(dialog.m_serialProtocol);
    ZRN_CameraPropertyEdits(*camera).SetSerialBaudRate(static_cast<uint32_t>(dialog.m_baudRate));
    m_updating = false;
    props = PropertiesOf(camera);
    if (!props) return;
    props->SetSerialMode(dialog.m_serialMode);
    props->SetSerialRxTerm(dialog.m_rxTerm);
    props->SetSerialTxTerm(dialog.m_txTerm);
    props->SetSerialExpectResponse(dialog.m_expectResponse);
    props->SetMultidropId(dialog.m_cameraAddress);
}

void ZRN_PropertiesDialog::OnAccessControl() {
    ZRN_Camera* camera = CurrentCamera();
    ZRN_DeviceProperties* props = PropertiesOf(camera);
    if (!props) return;
    ZRN_DevicePropertiesAccessControl* group = props->GetAccessControl();
    if (!group) {
        // A camera without an access control group is given one before the dialog opens, and the
        // group is then read again; if it is still null, the dialog is not shown.
        props->ResetAccessControl();
        group = props->GetAccessControl();
        if (!group) {
            ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            return;
        }
    }
    if (!group->GetUsers()) {
        // The same approach for a group without a user list: clear it, then look again.
        group->ClearUsers();
        if (!group->GetUsers()) {
            ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            return;
        }
    }
    ZRN_DevicePropertiesUsers* users = group->GetUsers();
    ZRN_ConfigureAccessControlDialog dialog(this);
    dialog.SetCamera(camera);
    dialog.SetEnabled(group->GetEnabled());
    dialog.SetRealm(group->GetAuthRealm());
    // Borrowed pointers; the users still belong to the group. An entry that cannot be read is left
    // out of the list.
    std::vector<const ZRN_User*> list;
    for (uint32_t i = 0; i < users->GetUserCount(); ++i) {
        ZRN_User* user = nullptr;
        if (users->GetUser(i, &user) == ZRN_STATUS_OK && user) list.push_back(user);
    }
    if (dialog.SetUsers(list) != ZRN_STATUS_OK) return;
    // What the dialog was given (copies: the group may be read again while the dialog is open),
    // to tell an OK that changed nothing.
    const bool givenEnabled = dialog.GetEnabled();
    const std::string givenRealm = dialog.GetRealm();
    std::vector<ZRN_User> givenUsers;
    givenUsers.reserve(list.size());
    for (const ZRN_User* user : list) givenUsers.push_back(*user);
    if (dialog.DoModal() != ZRN_IDOK) return;
    // An OK that changed nothing leaves the group as it is: the users keep what the dialog does
    // not edit, and the properties count as unchanged.
    bool same = dialog.GetEnabled() == givenEnabled && dialog.GetRealm() == givenRealm &&
                dialog.GetUsers().size() == givenUsers.size();
    // The size comparison above keeps the index within both lists, since differing sizes make the
    // loop end before its first step. Users are compared by position, so a changed order counts as
    // a change.
    for (size_t i = 0; same && i < givenUsers.size(); ++i) {
        const ZRN_User& edited = *dialog.GetUsers()[i];
        same = edited.GetName() == givenUsers[i].GetName() && edited.GetAccessLevel() == givenUsers[i].GetAccessLevel() &&
               edited.GetPasswords() == givenUsers[i].GetPasswords();
    }
    if (same) return;
    props = PropertiesOf(camera);
    // Each step passes a null on, so one test of users covers missing properties, a missing group
    // and a missing list.
    group = props ? props->GetAccessControl() : nullptr;
    users = group ? group->GetUsers() : nullptr;
    if (!users) {
        ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        return;
    }
    group->SetEnabled(dialog.GetEnabled());
    group->SetAuthRealm(dialog.GetRealm());
    // The device id is taken from the camera's MAC address each time, not from the dialog.
    group->SetAuthDeviceId(camera->GetMacAddress().ToString());
    // The list is rebuilt as a whole, so users deleted in the dialog need no separate handling.
    users->RemoveAllUsers();
    for (const auto& user : dialog.GetUsers()) {
        // The dialog keeps its own users, so the list is given clones. A clone passes to the list
        // once AddUser succeeds; until then it belongs to this loop, which deletes it on failure.
        ZRN_User* clone = ZRN_User::Clone(*user);
        if (!clone) {
            ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            break;
        }
        const ZRN_Status status = users->AddUser(clone);
        if (status != ZRN_STATUS_OK) {
            delete clone;
            break;
        }
    }
}

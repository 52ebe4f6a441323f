// The Connection panel.
#include "ConnectionDialog.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <cwctype>
#include <deque>
#include <limits>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "LearnOptions.h"
#include "LearnOptionsDialog.h"
#include "ModelController.h"
#include "QuorrelModel.h"
#include "app/ModelCameraOpenEvent.h"
#include "app/ModelLearnStatusEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "cameras/LearnDevice.h"
#include "cameras/LearnDeviceList.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/os/SerialPort.h"
#include "platform/ui/BoxNumbers.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"
#include "platform/ui/WaitCursor.h"
#include "properties/DeviceProperties.h"
#include "xml/SettingsQuorrel.h"

// Lets the user pick a link, protocol, address and line settings, then starts, cancels or reports
// a connection through the model. Connect turns the controls into one learn record, remembers the
// input in the shared settings and hands the record to the model with the panel's own sink. The
// answers come back through OnLearnStatus: a pending connect passes on the camera found and ends
// in HandleConnectionResult, while a device search adds what it finds to the lists. The name and
// address lists share their row numbers, which also index the model's device list. Attaching a
// model starts a short timer, and FirstTick fills the lists when it fires.
ZRN_SOURCE_FILE();

namespace {

struct Choice {
    int32_t value;
    int32_t stringId;
};

// Protocol choices in list order, with the message protocol each sends over IPv4 and serial.
struct ProtocolRow {
    int32_t choice;
    int32_t stringId;
    int32_t ipv4;
    int32_t serial;
};
// Choices 1 and 2 have separate numbers for IPv4 and serial: choice 2 is sent as 4 over IPv4 and
// as 5 over serial. The other rows send one number on both. The choice, not the row position, is
// kept in the settings, so rows may change places but a choice value must stay what it is.
constexpr ProtocolRow kProtocols[] = {
    {1, 373, 0, 1}, {0, 343, 2, 2}, {2, 374, 4, 5}, {3, 344, 3, 3}, {5, 341, 6, 6}, {10, 551, 14, 14}, {8, 378, 10, 10},
};
constexpr Choice kTransports[] = {{0, 367}, {1, 368}, {2, 406}};
// The row with -1 has to stay first. UpdateControls opens the byte size, parity and stop bits for
// a row index above 0, and Connect takes -1 to mean that no serial parameters are set on the
// address.
constexpr Choice kBaudRates[] = {{-1, 276},    {110, 258},   {300, 259},   {600, 260},    {1200, 261},   {2400, 262},
                                 {4800, 263},  {9600, 264},  {14400, 265}, {19200, 266},  {38400, 267},  {56000, 268},
                                 {57600, 269}, {115200, 270}, {128000, 271}, {256000, 272}};
constexpr Choice kParities[] = {{0, 255}, {1, 256}, {2, 257}};
constexpr Choice kStopBits[] = {{1, 273}, {2, 274}, {3, 275}};

// These have to equal the item values in kTransports, since they are compared with the selected
// item's data and used to select a row.
constexpr int32_t kUdpBroadcast = 1;
constexpr int32_t kTcp = 2;

// One runner serves all panels of the process. The function-local static is built on first use, so
// it does not depend on the order in which source files are initialised. While it is empty,
// FindDevices runs its dialog modally.
ZRN_ConnectionDialog::FindDevicesRunner& Runner() {
    static ZRN_ConnectionDialog::FindDevicesRunner runner;
    return runner;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) { return Lower(a) == Lower(b); }
// With a start position of 0, rfind can match only at the beginning and does not search the rest
// of the text. An empty prefix matches any text.
bool StartsNoCase(const std::wstring& text, const std::wstring& prefix) {
    return Lower(text).rfind(Lower(prefix), 0) == 0;
}

std::wstring Text(const QString& s) { return s.toStdWString(); }
QString QText(const std::wstring& s) { return QString::fromStdWString(s); }

std::wstring StringText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

// The value travels as item data, so callers read and select by value and not by row. The array
// reference lets the compiler take the row count from the table.
template <size_t N>
void Fill(QComboBox* box, const Choice (&rows)[N]) {
    if (!box) return;
    for (const Choice& row : rows) box->addItem(QText(StringText(row.stringId)), row.value);
}

// findData gives -1 for a value that has no row, and that clears the selection. A stored setting
// that is no longer offered therefore leaves the box without a choice, not on a wrong one.
void SelectData(QComboBox* box, int32_t value) {
    if (box) box->setCurrentIndex(box->findData(value));
}

// The result is -1 for a missing box and for a box without a selection. In the baud list the first
// row also holds -1, so there the two cases are treated alike.
int32_t SelectedData(QComboBox* box) {
    if (!box || box->currentIndex() < 0) return -1;
    return box->currentData().toInt();
}

// The longest time-out the DefaultTimeout setting holds (milliseconds, a signed 32-bit number),
// and the string that gives the range.
constexpr int64_t kTimeoutMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIdsTimeoutRange = 5202;
// The byte sizes a serial port takes, and the string that gives them.
constexpr int32_t kByteSizeMin = ZRN_SerialPort::BYTE_SIZE_MIN;
constexpr int32_t kByteSizeMax = ZRN_SerialPort::BYTE_SIZE_MAX;
constexpr int32_t kIdsByteSizeRange = 5231;

// Zero is accepted. The upper limit is held in 64 bits, but it equals the largest 32-bit signed
// number, so the cast loses nothing.
bool ReadTimeout(const std::wstring& text, int32_t& ms) {
    return ZRN_ReadInRange(text, 0, static_cast<int32_t>(kTimeoutMax), ms);
}

bool ReadByteSize(const std::wstring& text, int32_t& bits) { return ZRN_ReadInRange(text, kByteSizeMin, kByteSizeMax, bits); }

// The link box takes free text, so case is ignored. This test decides whether the address box is
// read as an IP address or as a device id.
bool IsEthernetText(const std::wstring& link) { return EqualNoCase(link, L"Ethernet"); }

// The device id of a serial link's address: a decimal number from 0 to 255, blanks around it
// allowed; nothing else (an IP address left over from Ethernet is not a device id).
bool ReadDeviceId(const std::wstring& text, int32_t& deviceId) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(text[begin])) ++begin;
    while (end > begin && std::iswspace(text[end - 1])) --end;
    // Three characters at most keep the sum below at 999 or less, so it cannot overflow. Leading
    // zeros count as characters: \"017\" reads as 17, while \"0017\" is refused.
    if (begin == end || end - begin > 3) return false;
    int32_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        value = value * 10 + (text[i] - L'0');
    }
    // The output is written only after this check, so a refused text such as \"256\" leaves the
    // caller's value as it was.
    if (value > 255) return false;
    deviceId = value;
    return true;
}

}  // namespace

ZRN_ConnectionDialog::ZRN_ConnectionDialog(QWidget* parent) : ZRN_ModelViewDialog(ZRN_TEMPLATE, parent) {
    // Single shot, so each AttachModel with a model leads to one FirstTick, about 100 ms later.
    // Attaching again within that time restarts the wait.
    m_attachTimer.setSingleShot(true);
    m_attachTimer.setInterval(100);
    QObject::connect(&m_attachTimer, &QTimer::timeout, this, [this] { FirstTick(); });
}

ZRN_Status ZRN_ConnectionDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Connect", 131, &ZRN_ComponentModelViewDialogT<ZRN_ConnectionDialog>::CreateComponent});
}

// Replaces the way FindDevices gets its answer for all panels at once. An empty runner brings back
// the modal dialog.
void ZRN_ConnectionDialog::SetFindDevicesRunner(FindDevicesRunner runner) { Runner() = std::move(runner); }

// Connect passes true for an address that is not IPv4. Choice 1 gives 0 over IPv4 and 1 over
// serial; a choice without a row gives -1.
int32_t ZRN_ConnectionDialog::MessageProtocolFromChoice(int32_t choice, bool serial) {
    for (const ProtocolRow& row : kProtocols) {
        if (row.choice == choice) return serial ? row.serial : row.ipv4;
    }
    return -1;
}

// The reverse of kProtocols, but wider: 7, 8, 11 and 12 give choices that have no row in the list,
// and SelectData then clears the protocol box. The IPv4 and serial numbers of one protocol fall
// together, as 4 and 5 both do to choice 2, so the link kind has to be taken from the address.
int32_t ZRN_ConnectionDialog::ProtocolChoiceFromMessageProtocol(int32_t p) {
    switch (p) {
    case 0: case 1: return 1;
    case 2: return 0;
    case 3: return 3;
    case 4: case 5: return 2;
    case 6: return 5;
    case 7: return 6;
    case 8: return 7;
    case 10: return 8;
    case 11: return 4;
    case 12: return 9;
    case 14: return 10;
    default: return -1;
    }
}

// Transport type 1 wins over the broadcast flag. For other types the flag decides: type 0 with
// broadcast gives 1, without it 0.
int32_t ZRN_ConnectionDialog::TransportChoiceFromTransportType(int32_t transportType, bool broadcast) {
    if (transportType == 1) return kTcp;
    return broadcast ? kUdpBroadcast : 0;
}

// FindDevice compares this text to recognise a serial camera, so a change of format affects
// matching as well as display. A camera without device properties, or with an empty name, is
// listed as <Unnamed>; one without communication parameters passes -1 as its transport.
std::wstring ZRN_ConnectionDialog::DeviceNameEntry(ZRN_Camera* camera) {
    std::wstring name;
    if (ZRN_IDeviceProperties* properties = camera->GetDeviceProperties()) name = properties->GetDeviceName();
    if (name.empty()) name = L"<Unnamed>";
    std::wstring model, protocol, transport;
    ZRN_CameraCommParams* params = camera->GetCommParams();
    CameraModelText(model, camera->GetModelType());
    MessageProtocolText(protocol, camera->GetProtocol());
    EthernetTransportText(transport, params ? params->GetTransportType() : -1);
    return name + L" - " + model + L" (" + protocol + L"/" + transport + L")";
}

// A serial camera is listed by its device id alone, such as \"17\", so cameras on different ports
// can have the same entry. That is why FindDevice also compares the name for them.
std::wstring ZRN_ConnectionDialog::DeviceAddressEntry(ZRN_Camera* camera) {
    ZRN_CameraCommParams* params = camera->GetCommParams();
    if (!params) return std::wstring();
    const ZRN_Address& address = params->GetAddress();
    if (address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) return address.GetText();
    return std::to_wstring(address.GetDeviceId());
}

QComboBox* ZRN_ConnectionDialog::Combo(int32_t id) const { return GetDlgItemAs<QComboBox>(id); }

ZRN_ModelEventSink* ZRN_ConnectionDialog::OwnSink() { return &GetAttachment(); }

bool ZRN_ConnectionDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    m_fixedHeight = height();
    // The panel grows in width only: the controls stretch and move with it.
    const std::pair<int32_t, const char*> constraints[] = {
        {1005, "CX"}, {1019, "CX[.1]"}, {1118, "CX[.1]"}, {1128, "CX[.1]"}, {1007, "CX[.1]"}, {1004, "CX[.1]"},
        {1189, "CX[.1]"}, {ZRN_ID_LINK, "X[.1]+CX[.5]"}, {ZRN_ID_RESCAN, "X[.6]"}, {ZRN_ID_TRANSPORT_LABEL, "X[.6]+CX[.05]"},
        {ZRN_ID_TRANSPORT, "X[.65]+CX[.35]"}, {ZRN_ID_BAUD, "X[.1]+CX[.20]"}, {ZRN_ID_BYTE_SIZE, "X[.3]+CX[.10]"},
        {ZRN_ID_PARITY, "X[.40]+CX[.20]"}, {ZRN_ID_STOP_BITS, "X[.60]+CX[.20]"}, {ZRN_ID_TWO_WIRE, "X[.80]+CX[.20]"},
        {ZRN_ID_TIMEOUT, "X[.1]+CX[.9]"}, {ZRN_ID_NAME, "X[.1]+CX[.9]"}, {ZRN_ID_ADDRESS, "X[.1]+CX[.9]"},
        {ZRN_ID_PROTOCOL, "X[.1]+CX[.9]"}, {ZRN_ID_FIND, "X"}, {ZRN_IDOK, "X"}};
    // The fractions along one row have to chain: a control's X share equals the X and CX shares of
    // its left neighbour added up. Baud rate with .1 and .20 puts byte size at .3, and its .10
    // puts parity at .40. Otherwise the controls drift apart or overlap as the panel widens.
    for (const auto& [id, text] : constraints) BindConstraintText(id, text, this);
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    // Both boxes take typed text. NoInsert keeps Enter from adding that text as a row, which in
    // the address list would break the pairing with the name list. Without a completer, Qt does
    // not extend the text while the user types.
    for (int32_t id : {ZRN_ID_LINK, ZRN_ID_ADDRESS}) {
        if (QComboBox* box = Combo(id)) {
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setCompleter(nullptr);
        }
    }
    // The validator lets through digits and an empty box, not a range. The limits are checked when
    // the values are read, in Connect and FindDevices.
    for (int32_t id : {ZRN_ID_TIMEOUT, ZRN_ID_BYTE_SIZE}) {
        if (auto* edit = GetDlgItemAs<QLineEdit>(id))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    if (QComboBox* protocols = Combo(ZRN_ID_PROTOCOL)) {
        for (const ProtocolRow& row : kProtocols) protocols->addItem(QText(StringText(row.stringId)), row.choice);
    }
    SelectData(Combo(ZRN_ID_PROTOCOL), settings.m_defaultProtocolBase.Value());
    Fill(Combo(ZRN_ID_TRANSPORT), kTransports);
    SelectData(Combo(ZRN_ID_TRANSPORT), settings.m_transport.Value());
    // A stored transport that has no row would leave the box empty, so the choice with value 0 is
    // taken.
    if (Combo(ZRN_ID_TRANSPORT) && Combo(ZRN_ID_TRANSPORT)->currentIndex() < 0) SelectData(Combo(ZRN_ID_TRANSPORT), 0);
    Fill(Combo(ZRN_ID_BAUD), kBaudRates);
    SelectData(Combo(ZRN_ID_BAUD), settings.m_defaultBaudRate.Value());
    UpdateControls(true);
    SetDlgItemText(ZRN_ID_BYTE_SIZE, std::to_wstring(StoredByteSize()));
    Fill(Combo(ZRN_ID_PARITY), kParities);
    SelectData(Combo(ZRN_ID_PARITY), settings.m_defaultParity.Value());
    Fill(Combo(ZRN_ID_STOP_BITS), kStopBits);
    SelectData(Combo(ZRN_ID_STOP_BITS), settings.m_defaultStopBits.Value());
    if (auto* twoWire = GetDlgItemAs<QAbstractButton>(ZRN_ID_TWO_WIRE)) twoWire->setChecked(settings.m_twoWire.Value() != 0);
    SetDlgItemText(ZRN_ID_TIMEOUT, std::to_wstring(settings.m_defaultTimeout.Value()));
    UpdateControls(true);
    for (int32_t id : {ZRN_ID_BYTE_SIZE, ZRN_ID_PARITY, ZRN_ID_STOP_BITS, ZRN_ID_RESCAN, ZRN_ID_FIND}) {
        if (QWidget* control = GetDlgItem(id)) AddToolTip(control);
    }

    // The handlers are connected after the lists are filled and the stored values selected, so
    // that filling does not set them off. The activated signal comes from a choice by the user,
    // not from setCurrentIndex.
    if (QComboBox* box = Combo(ZRN_ID_PROTOCOL))
        QObject::connect(box, &QComboBox::activated, this, [this] { UpdateControls(true); });
    if (QComboBox* box = Combo(ZRN_ID_BAUD))
        QObject::connect(box, &QComboBox::activated, this, [this] { UpdateControls(true); });
    if (QComboBox* box = Combo(ZRN_ID_LINK)) {
        // Unlike activated, editTextChanged also comes when code changes the box. Code that must
        // not run UpdateControls half way through a change has to block the box's signals.
        QObject::connect(box, &QComboBox::editTextChanged, this, [this] { UpdateControls(true); });
        QObject::connect(box, &QComboBox::activated, this, [this] { UpdateControls(false); });
    }
    if (QComboBox* box = Combo(ZRN_ID_NAME))
        QObject::connect(box, &QComboBox::activated, this, [this](int index) { OnNameSelected(index); });
    if (QComboBox* box = Combo(ZRN_ID_ADDRESS)) {
        QObject::connect(box, &QComboBox::activated, this, [this](int index) { OnAddressSelected(index); });
        // textEdited comes from typing and not from setEditText, so OnAddressEdited can write the
        // text back without calling itself.
        if (box->lineEdit())
            QObject::connect(box->lineEdit(), &QLineEdit::textEdited, this, [this] { OnAddressEdited(); });
    }
    AddCommand(ZRN_ID_RESCAN, [this] { RescanLinks(true); });
    AddCommand(ZRN_ID_FIND, [this] { FindDevices(); });
    return true;
}

void ZRN_ConnectionDialog::SetDefaultText(const wchar_t* text) { SetDlgItemText(ZRN_IDOK, text); }

// The lists are not filled here. The button stays disabled until FirstTick has run, so nobody can
// connect from empty lists. A model that already has a connection under way gives the button its
// Cancel role at once.
void ZRN_ConnectionDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    if (!model) return;
    m_attachTimer.start();
    EnableDlgItem(ZRN_IDOK, false);
    if (model->IsConnectPending() && model->IsConnecting()) {
        SetDefaultText(L"Ca&ncel");
    } else {
        model->AcknowledgeConnect();
        SetDefaultText(L"C&onnect");
    }
}

void ZRN_ConnectionDialog::FirstTick() {
    ZRN_QuorrelModel* model = GetModel();
    // The model may have been detached while the timer was running.
    if (!model) return;
    EnableDlgItem(ZRN_IDOK, true);
    // The links come first because FillLinks clears the box, and AddDevice then adds the links of
    // known cameras that are missing from it. The stored link and address are selected last, when
    // their rows exist.
    FillLinks();
    // The cameras go in with the model's own order, because SelectDeviceProtocolAndLink uses a row
    // number as an index into that same list.
    for (ZRN_Camera* device : model->GetDeviceList()) AddDevice(device, false);
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    // An empty text is a prefix of anything, so SelectOrEdit would simply take the first link in
    // the list.
    if (settings.m_defaultCommLink.Value().empty()) settings.m_defaultCommLink.Value() = L"Ethernet";
    SelectOrEdit(Combo(ZRN_ID_LINK), settings.m_defaultCommLink.Value(), true);
    QComboBox* addresses = Combo(ZRN_ID_ADDRESS);
    if (addresses) {
        SelectOrEdit(addresses, settings.m_defaultAddress.Value(), false);
        // A remembered address that belongs to a listed camera also brings that camera's name,
        // protocol and link, which replace the stored ones selected above.
        if (addresses->currentIndex() >= 0) OnAddressSelected(addresses->currentIndex());
    }
    if (model->GetConnectionDevice().GetAddress().IsValid()) {
        // A connection made or started before the panel came (over the bus, from the recent
        // devices, on the panel of another layout): the user sees that connection, what is being
        // connected or what failed, not the last one typed here.
        ShowConnectionRecord();
    }
    UpdateControls(true);
}

// Selects the first entry equal to (or, with prefix, beginning with) the text ignoring case;
// without one the text becomes the edit text.
void ZRN_ConnectionDialog::SelectOrEdit(QComboBox* box, const std::wstring& text, bool prefix) {
    if (!box) return;
    // Changing the row or the edit text would otherwise run UpdateControls through
    // editTextChanged. A caller that needs the controls brought up to date calls it afterwards.
    const QSignalBlocker block(box);
    for (int i = 0; i < box->count(); ++i) {
        const std::wstring entry = Text(box->itemText(i));
        if (prefix ? StartsNoCase(entry, text) : EqualNoCase(entry, text)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    // The row has to be cleared first: changing the current row of an editable box also replaces
    // its edit text, so the reverse order would lose the text.
    box->setCurrentIndex(-1);
    box->setEditText(QText(text));
}

// With fromEditText the link is what stands in the edit field, listed or not. Without it the link
// is the selected row, and no selection means an empty link, which counts as not Ethernet and
// keeps Connect disabled.
void ZRN_ConnectionDialog::UpdateControls(bool fromEditText) {
    QComboBox* links = Combo(ZRN_ID_LINK);
    std::wstring link;
    if (links) {
        const std::wstring edit = Text(links->currentText());
        if (fromEditText) link = edit;
        else if (links->currentIndex() >= 0) link = Text(links->itemText(links->currentIndex()));
    }
    const bool ethernet = IsEthernetText(link);
    // While a connection is pending the button is the Cancel button, so it must not be disabled
    // for a missing link or protocol.
    const bool pending = GetModel() && GetModel()->IsConnectPending();
    if (!pending) EnableDlgItem(ZRN_IDOK, !link.empty() && Combo(ZRN_ID_PROTOCOL) && Combo(ZRN_ID_PROTOCOL)->currentIndex() >= 0);
    SetDlgItemText(ZRN_ID_ADDRESS_LABEL, StringText(ethernet ? 408 : 407));
    EnableDlgItem(ZRN_ID_TRANSPORT_LABEL, ethernet);
    EnableDlgItem(ZRN_ID_TRANSPORT, ethernet);
    EnableDlgItem(ZRN_ID_BAUD_LABEL, !ethernet);
    EnableDlgItem(ZRN_ID_BAUD, !ethernet);
    EnableDlgItem(ZRN_ID_TWO_WIRE, !ethernet);
    // Row 0 of the baud list holds -1, meaning no rate is set, and then the other serial
    // parameters are not used either.
    const bool serialParams = !ethernet && Combo(ZRN_ID_BAUD) && Combo(ZRN_ID_BAUD)->currentIndex() > 0;
    EnableDlgItem(ZRN_ID_BYTE_SIZE, serialParams);
    EnableDlgItem(ZRN_ID_PARITY, serialParams);
    EnableDlgItem(ZRN_ID_STOP_BITS, serialParams);
}

void ZRN_ConnectionDialog::SelectDeviceProtocolAndLink(int index) {
    ZRN_QuorrelModel* model = GetModel();
    QComboBox* protocols = Combo(ZRN_ID_PROTOCOL);
    // Clearing first means that a row without a camera does not keep the protocol of the one
    // chosen before. In that case the link stays untouched.
    if (protocols) protocols->setCurrentIndex(-1);
    if (!model || index < 0 || index >= static_cast<int>(model->GetDeviceList().size())) return;
    ZRN_Camera* camera = model->GetDeviceList()[static_cast<size_t>(index)];
    SelectData(protocols, ProtocolChoiceFromMessageProtocol(camera->GetProtocol()));
    ZRN_CameraCommParams* params = camera->GetCommParams();
    std::wstring link = L"Ethernet";
    // For a serial camera the raw address text is the port's name as it stands in the link list.
    // AddDevice adds that name if it is missing, so the lookup below can find it.
    if (params && params->GetAddress().GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) link = params->GetAddress().GetRawText();
    if (QComboBox* links = Combo(ZRN_ID_LINK)) {
        const QSignalBlocker block(links);
        links->setCurrentIndex(links->findText(QText(link), Qt::MatchFixedString));
    }
    UpdateControls(false);
}

void ZRN_ConnectionDialog::OnAddressSelected(int index) {
    // The row number is the link between the two lists. If the name list has no such row, no name
    // is shown.
    if (QComboBox* names = Combo(ZRN_ID_NAME)) names->setCurrentIndex(index < names->count() ? index : -1);
    SelectDeviceProtocolAndLink(index);
}

void ZRN_ConnectionDialog::OnNameSelected(int index) {
    if (QComboBox* addresses = Combo(ZRN_ID_ADDRESS)) {
        const QSignalBlocker block(addresses);
        addresses->setCurrentIndex(index < addresses->count() ? index : -1);
    }
    SelectDeviceProtocolAndLink(index);
}

// Follows the typing and picks a listed camera as soon as the text equals its address. With device
// id 1 listed, typing \"17\" first selects camera 1, with its name, protocol and link; the second
// digit then clears the name, while the protocol and link stay as they were set.
void ZRN_ConnectionDialog::OnAddressEdited() {
    UpdateControls(true);
    QComboBox* addresses = Combo(ZRN_ID_ADDRESS);
    QComboBox* names = Combo(ZRN_ID_NAME);
    if (!addresses || !names) return;
    const std::wstring typed = Text(addresses->currentText());
    for (int i = 0; i < addresses->count(); ++i) {
        if (EqualNoCase(Text(addresses->itemText(i)), typed) && i < names->count()) {
            QLineEdit* edit = addresses->lineEdit();
            const int cursor = edit ? edit->cursorPosition() : 0;
            {
                const QSignalBlocker block(addresses);
                // Selecting the row puts the entry's own text into the edit field and moves the
                // cursor. The typed text and the cursor position are put back, so the user can go
                // on typing in the middle of an address.
                addresses->setCurrentIndex(i);
                addresses->setEditText(QText(typed));
            }
            if (edit) edit->setCursorPosition(cursor);
            names->setCurrentIndex(i);
            SelectDeviceProtocolAndLink(i);
            return;
        }
    }
    names->setCurrentIndex(-1);
}

void ZRN_ConnectionDialog::FailAt(ZRN_Status status, int line) {
    ZRN_LOG(ZRN_LOG_ABORT, L"%S at %S(%d)", GetStatusName(status), L"ConnectionDialog", line);
}

// Stays silent when HandleConnectionResult has already shown a box for this attempt, which can
// happen while model->Connect is still running. One failure then gives one message.
void ZRN_ConnectionDialog::ReportFailure(ZRN_Status status) {
    if (status == ZRN_STATUS_OK || m_resultShown) return;
    ShowConnectError(status);
}

void ZRN_ConnectionDialog::ShowConnectError(ZRN_Status status, const std::wstring& reason) {
    // The status name and what it means, or why it failed where that is known.
    const std::wstring name = ZRN_StatusBoxText(status, reason);
    ZRN_AppMessageBox(ZRN_FillPlaceholders(StringText(143), {name}), ZRN_UIHooks::ZRN_MB_OK);
}

// One button has three roles: it cancels a pending connection, stops a running device search, or
// starts a connection. The model's state decides, not the caption, and pending is tested before
// connecting.
void ZRN_ConnectionDialog::OnOK() {
    QWidget* button = GetDlgItem(ZRN_IDOK);
    // OnOK is also called without a click, as by the queued call in HandleConnectionResult, so a
    // disabled button has to be respected here.
    if (button && !button->isEnabled()) return;
    ZRN_QuorrelModel* model = GetModel();
    if (model && model->IsConnectPending()) {
        EnableDlgItem(ZRN_IDOK, false);
        {
            ZRN_WaitCursor wait;
            model->StopLearn();
            model->ClearConnecting();
        }
        SetDefaultText(L"C&onnect");
        EnableDlgItem(ZRN_IDOK, true);
        UpdateControls(true);
        return;
    }
    // The button stays disabled after the stop request. The finished event of the search enables
    // it again in OnLearnStatus.
    if (model && model->IsConnecting()) {
        ZRN_WaitCursor wait;
        EnableDlgItem(ZRN_IDOK, false);
        model->StopLearn();
        return;
    }
    Connect();
}

// The input checks and the question about the current camera come before the settings are written,
// so a refused input or a No from the user leaves the stored values alone. The test whether the
// link can carry the protocol comes after the save.
void ZRN_ConnectionDialog::Connect() {
    ZRN_QuorrelModel* model = GetModel();
    if (!model) return;
    ZRN_WaitCursor wait;
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    QComboBox* links = Combo(ZRN_ID_LINK);
    QComboBox* addresses = Combo(ZRN_ID_ADDRESS);
    const int32_t choice = SelectedData(Combo(ZRN_ID_PROTOCOL));
    const std::wstring link = links ? Text(links->currentText()) : std::wstring();
    const std::wstring addressText = addresses ? Text(addresses->currentText()) : std::wstring();
    const std::wstring timeoutText = GetDlgItemText(ZRN_ID_TIMEOUT);
    auto* twoWireBox = GetDlgItemAs<QAbstractButton>(ZRN_ID_TWO_WIRE);
    bool twoWire = twoWireBox && twoWireBox->isChecked();

    if (choice < 0) {
        FailAt(ZRN_STATUS_INTERNAL_ERROR, __LINE__);
        ReportFailure(ZRN_STATUS_INTERNAL_ERROR);
        return;
    }
    int32_t timeout = 0;
    if (!ReadTimeout(timeoutText, timeout)) {
        RefuseTimeout(timeoutText);
        return;
    }
    int32_t byteSize = 0;
    // ReadByteSizeFor has already shown its message and moved the focus when it returns false.
    if (!ReadByteSizeFor(link, byteSize)) return;
    const bool ethernet = IsEthernetText(link);
    const int32_t baud = SelectedData(Combo(ZRN_ID_BAUD));
    ZRN_Address address;
    if (ethernet) {
        address.SetText(addressText);
        // An address without a port takes the protocol's; port 0 typed names none a camera answers on.
        const bool portZero = addressText.find(L':') != std::wstring::npos && address.GetPort() == 0;
        if (address.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4 || portZero) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Connection panel - \"%s\" is not IP:port on Ethernet", addressText.c_str());
            ZRN_AppMessageBox(375, ZRN_UIHooks::ZRN_MB_OK);
            GotoControl(addresses);
            return;
        }
        // The box is disabled on Ethernet but may still be ticked, so the setting is stored as 0
        // whatever it shows.
        twoWire = false;
    } else {
        int32_t deviceId = 0;
        if (!ReadDeviceId(addressText, deviceId)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Connection panel - \"%s\" is not a device id from 0 to 255 on serial link %s",
                    addressText.c_str(), link.c_str());
            ZRN_AppMessageBox(375, ZRN_UIHooks::ZRN_MB_OK);
            GotoControl(addresses);
            return;
        }
        address.SetText(link);
        address.SetDeviceId(deviceId);
        // The link box takes any text, so the parsed type has to confirm that it names a serial
        // port.
        if (address.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL) {
            ZRN_AppMessageBox(377, ZRN_UIHooks::ZRN_MB_OK);
            GotoControl(links);
            return;
        }
    }
    const bool ipv4 = address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4;
    const int32_t messageProtocol = MessageProtocolFromChoice(choice, !ipv4);
    // The device found takes the place of the camera shown: one that holds property edits not
    // sent to it, or takes a file, goes only when the user agrees, as with Disconnect.
    if (ZRN_Camera* current = model->GetCurrentCamera()) {
        if (GetController() && !GetController()->ConfirmInterrupt(current, 325)) return;
    }

    settings.m_defaultCommLink.Value() = link;
    settings.m_defaultAddress.Value() = addressText;
    settings.m_defaultProtocolBase.Value() = choice;
    settings.m_defaultBaudRate.Value() = baud;
    settings.m_defaultParity.Value() = SelectedData(Combo(ZRN_ID_PARITY));
    settings.m_defaultStopBits.Value() = SelectedData(Combo(ZRN_ID_STOP_BITS));
    settings.m_defaultByteSize.Value() = byteSize;
    settings.m_defaultTimeout.Value() = timeout;
    settings.m_twoWire.Value() = twoWire ? 1 : 0;
    settings.Save();

    if (links) {
        bool found = false;
        // The comparison is by prefix, so a shortened form of a listed link is not added as a
        // second entry. A link that is really new goes to the top and is selected.
        for (int i = 0; i < links->count() && !found; ++i) found = StartsNoCase(Text(links->itemText(i)), link);
        if (!found) {
            const QSignalBlocker block(links);
            links->insertItem(0, QText(link));
            links->setCurrentIndex(0);
            settings.m_defaultAddress.Value() = addressText;
        }
    }

    // The lookup uses the typed text, because a broadcast replaces the IPv4 address below. The
    // result gives the MAC filter and decides whether a broadcast may be offered after a failure.
    ZRN_Camera* known = model->FindDeviceByAddress(addressText);
    int32_t transportType = -1;
    if (ipv4) {
        const int32_t transport = SelectedData(Combo(ZRN_ID_TRANSPORT));
        if (transport == 0 || transport == kUdpBroadcast) {
            transportType = 0;
            // Broadcast is stored as 0 as well, so a panel opened later starts with the plain
            // choice and not with broadcast.
            settings.m_transport.Value() = 0;
            if (transport == kUdpBroadcast) {
                // The all-ones address set next no longer tells which camera is meant, so the
                // known camera's MAC address is kept with it as a filter. Without a known camera
                // no filter is set.
                if (known) address.SetMacFilter(known->GetMacAddress());
                address.SetIPv4(0xFFFFFFFFu);
                address.SetBroadcast(true);
                address.SetProtocolBroadcast(true);
            }
        } else if (transport == kTcp) {
            transportType = 1;
            settings.m_transport.Value() = kTcp;
        }
    } else {
        transportType = 2;
    }
    m_knownDevice = known != nullptr;
    // A baud of -1, from the first row or from an empty selection, leaves the serial parameters of
    // the address as they are.
    if (baud != -1) {
        address.SetBaudRate(baud);
        address.SetByteSize(byteSize);
        address.SetParity(SelectedData(Combo(ZRN_ID_PARITY)));
        address.SetStopBits(SelectedData(Combo(ZRN_ID_STOP_BITS)));
    }
    ZRN_LearnDevice record;
    ZRN_Status st = record.Set(address, messageProtocol, transportType, link, 0, 1, 0);
    // Set can fail for several reasons. CanCarry singles out a protocol that does not fit the
    // link, which gets its own message; other failures go on to ReportFailure.
    if (st != ZRN_STATUS_OK && !ZRN_LearnDevice::CanCarry(address, messageProtocol)) {
        // The link cannot carry the protocol chosen: the box names both, as the user chose them,
        // and the protocol list takes the focus.
        QComboBox* protocols = Combo(ZRN_ID_PROTOCOL);
        ZRN_AppMessageBox(ZRN_FillPlaceholders(StringText(552), {protocols ? Text(protocols->currentText()) : std::wstring(), link}),
                          ZRN_UIHooks::ZRN_MB_OK);
        GotoControl(protocols);
        return;
    }
    if (st == ZRN_STATUS_OK) st = record.SetTimeout(timeout);
    if (st == ZRN_STATUS_OK) {
        ZRN_LearnDeviceList list;
        list.AddDevice(record);
        // This has to be reset before the call, since a result can arrive while Connect is still
        // running and sets the flag again.
        m_resultShown = false;
        st = model->Connect(list, OwnSink());
    }
    if (st != ZRN_STATUS_OK) {
        ReportFailure(st);
        return;
    }
    // With a connection pending, UpdateControls leaves the button enabled for its Cancel role.
    // Find stays off until BackToIdle or the end of a search turns it on.
    UpdateControls(true);
    SetDefaultText(L"Ca&ncel");
    EnableDlgItem(ZRN_ID_FIND, false);
}

void ZRN_ConnectionDialog::BackToIdle() {
    SetDefaultText(L"C&onnect");
    EnableDlgItem(ZRN_IDOK, true);
    EnableDlgItem(ZRN_ID_FIND, true);
    // The model may still report a pending connection here, and then UpdateControls does not touch
    // the button enabled above. The model's state is cleared after the controls are set.
    UpdateControls(true);
    if (ZRN_QuorrelModel* model = GetModel()) {
        model->ClearConnecting();
        model->AcknowledgeConnect();
    }
}

// The same events serve two jobs. While a connection is pending, the camera found is connected and
// the finished event gives the result; otherwise a search is running, and cameras are only added
// to the lists.
int32_t ZRN_ConnectionDialog::OnLearnStatus(ZRN_ModelLearnStatusEvent& event) {
    ZRN_QuorrelModel* model = GetModel();
    if (!model) return 0;
    if (model->IsConnectPending()) {
        if (event.m_kind == ZRN_ModelLearnStatusEvent::ZRN_KIND_DEVICE_FOUND && event.m_device) {
            // The event gives up the camera before it is passed on, because from here it belongs
            // to the receiver and must not go away with the event.
            event.m_ownsDevice = false;
            if (GetController()) GetController()->ConnectDevice(event.m_device);
            else model->ConnectDevice(event.m_device);
            return 0;
        }
        if (event.m_kind != ZRN_ModelLearnStatusEvent::ZRN_KIND_FINISHED) return 0;
        // The user has already seen the result of this attempt, so the finished event only resets
        // the panel.
        if (m_resultShown) {
            BackToIdle();
            return 0;
        }
        HandleConnectionResult(event.m_sequence ? event.m_sequence->GetStatus() : ZRN_STATUS_OK,
                               event.m_sequence ? event.m_sequence->GetFailureReason() : std::wstring());
        return 0;
    }
    if (event.m_kind == ZRN_ModelLearnStatusEvent::ZRN_KIND_DEVICE_FOUND && event.m_device) {
        // Only a camera not yet in the lists is handed to the model. One already listed stays with
        // the event, and AddDevice below merely refreshes its name.
        if (FindDevice(event.m_device) < 0) {
            event.m_ownsDevice = false;
            if (GetController()) GetController()->AddDevice(event.m_device);
            else model->AddDevice(event.m_device);
        }
        // The model gets the camera first: selecting the new row looks it up in the model's device
        // list by row number.
        AddDevice(event.m_device, true);
    } else if (event.m_kind == ZRN_ModelLearnStatusEvent::ZRN_KIND_FINISHED) {
        model->ClearConnecting();
        SetDefaultText(L"C&onnect");
        EnableDlgItem(ZRN_IDOK, true);
        EnableDlgItem(ZRN_ID_FIND, true);
    }
    return 0;
}

void ZRN_ConnectionDialog::HandleConnectionResult(ZRN_Status result, const std::wstring& reason) {
    ZRN_QuorrelModel* model = GetModel();
    if (!model) return;
    // Set before a box opens. A modal box lets events through, and OnLearnStatus must not show a
    // second box for the same attempt.
    m_resultShown = true;
    {
        ZRN_WaitCursor wait;
        switch (result) {
        case ZRN_STATUS_OK:
            // Success returns with the button disabled and skips BackToIdle. The failures below
            // fall through to it once their box is closed.
            EnableDlgItem(ZRN_IDOK, false);
            model->ClearConnecting();
            model->AcknowledgeConnect();
            return;
        case 203: {
            const ZRN_Address& address = model->GetConnectionDevice().GetAddress();
            // A retry by broadcast is offered only when a single IPv4 address was tried and the
            // camera is known, because Connect then has its MAC address to use as a filter. After
            // a broadcast that failed the plain error is shown, so the question does not repeat.
            if (address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4 && !address.IsBroadcast() && m_knownDevice) {
                const int answer = ZRN_AppMessageBox(
                    366, ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONWARNING | ZRN_UIHooks::ZRN_MB_DEFBUTTON2);
                if (answer == ZRN_UIHooks::ZRN_IDYES) {
                    SelectData(Combo(ZRN_ID_TRANSPORT), kUdpBroadcast);
                    // The call is queued so that BackToIdle at the end of this method runs first.
                    // Called directly, OnOK would still find the connection pending and cancel it
                    // instead of starting the new one.
                    QMetaObject::invokeMethod(this, [this] { OnOK(); }, Qt::QueuedConnection);
                }
            } else {
                ShowConnectError(result, reason);
            }
            break;
        }
        case 103:
            ZRN_AppMessageBox(144, ZRN_UIHooks::ZRN_MB_OK);
            break;
        case 304:
            // The log opens before the box, so it is already there when the user reads the
            // message. A window that takes no commands just skips this.
            if (auto* target = dynamic_cast<ZRN_CommandTarget*>(window())) target->ExecuteCommand(ZRN_CMD_SHOW_LOG);
            ZRN_AppMessageBox(206, ZRN_UIHooks::ZRN_MB_OK);
            GotoControl(Combo(ZRN_ID_ADDRESS));
            break;
        default:
            ShowConnectError(result, reason);
            break;
        }
    }
    BackToIdle();
}

int32_t ZRN_ConnectionDialog::OnCameraOpen(ZRN_ModelCameraOpenEvent& event) {
    (void)event;
    // Only the button changes here. The pending state stays in the model until the finished event
    // is handled.
    if (GetModel() && GetModel()->IsConnectPending()) {
        SetDefaultText(L"C&onnect");
        EnableDlgItem(ZRN_IDOK, true);
        UpdateControls(true);
    }
    return 0;
}

// Shows a connection as it starts, wherever it was started from. Clearing m_resultShown lets the
// result of this new attempt be reported.
int32_t ZRN_ConnectionDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    ZRN_QuorrelModel* model = GetModel();
    if (!model || event.m_kind != ZRN_ModelSettingEvent::ZRN_KIND_CONNECTION_STARTED) return 0;
    ShowConnectionRecord();
    m_resultShown = false;
    UpdateControls(true);
    SetDefaultText(model->IsConnectPending() ? L"Ca&ncel" : L"C&onnect");
    return 0;
}

void ZRN_ConnectionDialog::ShowConnectionRecord() {
    ZRN_QuorrelModel* model = GetModel();
    if (!model) return;
    const ZRN_LearnDevice& record = model->GetConnectionDevice();
    const ZRN_Address& address = record.GetAddress();
    const bool ipv4 = address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4;
    SelectData(Combo(ZRN_ID_PROTOCOL), ProtocolChoiceFromMessageProtocol(record.GetProtocol()));
    SelectOrEdit(Combo(ZRN_ID_LINK), ipv4 ? L"Ethernet" : address.GetRawText(), true);
    // The transport box does not apply to a serial link, so it keeps its selection for the next
    // Ethernet connection.
    if (ipv4)
        SelectData(Combo(ZRN_ID_TRANSPORT), TransportChoiceFromTransportType(record.GetTransportType(), address.IsBroadcast()));
    SelectOrEdit(Combo(ZRN_ID_ADDRESS), ipv4 ? address.GetText() : std::to_wstring(address.GetDeviceId()), false);
    SetDlgItemText(ZRN_ID_TIMEOUT, std::to_wstring(record.GetTimeout()));
    if (QComboBox* names = Combo(ZRN_ID_NAME)) {
        // SelectOrEdit has just set the address row, and the name follows by row number. An
        // address that is not listed gives -1 and clears the name.
        const int index = Combo(ZRN_ID_ADDRESS) ? Combo(ZRN_ID_ADDRESS)->currentIndex() : -1;
        names->setCurrentIndex(index < names->count() ? index : -1);
    }
}

void ZRN_ConnectionDialog::FillLinks() {
    QComboBox* links = Combo(ZRN_ID_LINK);
    ZRN_QuorrelModel* model = GetModel();
    if (!links || !model) return;
    // Read before the box is cleared, because clearing also empties the edit text. Links that the
    // model does not return, such as one typed by the user, lose their row here but stay as edit
    // text if they were the current one.
    const std::wstring remembered = Text(links->currentText());
    std::deque<std::wstring> names;
    model->GetLinks(names);
    {
        const QSignalBlocker block(links);
        links->clear();
        for (const std::wstring& name : names) links->addItem(QText(name));
    }
    SelectOrEdit(links, remembered, true);
}

void ZRN_ConnectionDialog::RescanLinks(bool dropDown) {
    QComboBox* links = Combo(ZRN_ID_LINK);
    ZRN_QuorrelModel* model = GetModel();
    if (!links || !model) return;
    ZRN_WaitCursor wait;
    const std::wstring remembered = Text(links->currentText());
    model->RefreshLinks();
    FillLinks();
    bool found = false;
    // FillLinks has already tried to select the remembered link. If it is still not listed, the
    // text is kept and the list can drop down to show what there is. FindDevices passes false, so
    // no list opens ahead of its dialog.
    for (int i = 0; i < links->count() && !found; ++i) found = StartsNoCase(Text(links->itemText(i)), remembered);
    if (!found) {
        links->setEditText(QText(remembered));
        if (dropDown && links->isVisible()) links->showPopup();
    }
    if (QComboBox* addresses = Combo(ZRN_ID_ADDRESS))
        ZRN_SettingsQuorrel::GetInstance().m_defaultAddress.Value() = Text(addresses->currentText());
}

void ZRN_ConnectionDialog::RefuseTimeout(const std::wstring& text) {
    ZRN_LOG(ZRN_LOG_ERROR, L"Connection panel - time-out \"%s\" is not a number from 0 to %d", text.c_str(),
            static_cast<int>(kTimeoutMax));
    ZRN_AppMessageBox(ZRN_FillPlaceholders(StringText(kIdsTimeoutRange), {std::to_wstring(kTimeoutMax)}), ZRN_UIHooks::ZRN_MB_OK);
    GotoControl(GetDlgItem(ZRN_ID_TIMEOUT));
}

// A stored size outside the port's range is logged and the setting's default is used. The stored
// value itself is not changed here.
int32_t ZRN_ConnectionDialog::StoredByteSize() {
    const ZRN_SettingInt32& stored = ZRN_SettingsQuorrel::GetInstance().m_defaultByteSize;
    if (stored.Value() >= kByteSizeMin && stored.Value() <= kByteSizeMax) return stored.Value();
    ZRN_LOG(ZRN_LOG_ERROR, L"Connection panel - the stored byte size of %d bits is no byte size a serial port takes; %d stands",
            static_cast<int>(stored.Value()), static_cast<int>(stored.GetDefault()));
    return stored.GetDefault();
}

bool ZRN_ConnectionDialog::ReadByteSizeFor(const std::wstring& link, int32_t& byteSize) {
    const std::wstring text = GetDlgItemText(ZRN_ID_BYTE_SIZE);
    if (ReadByteSize(text, byteSize)) return true;
    // The box goes to the port with a baud rate on a serial link, where it is open; a box the link
    // does not use refuses nothing.
    if (IsEthernetText(link) || SelectedData(Combo(ZRN_ID_BAUD)) == -1) {
        byteSize = StoredByteSize();
        return true;
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"Connection panel - byte size \"%s\" is not a number from %d to %d", text.c_str(),
            static_cast<int>(kByteSizeMin), static_cast<int>(kByteSizeMax));
    ZRN_AppMessageBox(
        ZRN_FillPlaceholders(StringText(kIdsByteSizeRange), {std::to_wstring(kByteSizeMin), std::to_wstring(kByteSizeMax)}),
        ZRN_UIHooks::ZRN_MB_OK);
    GotoControl(GetDlgItem(ZRN_ID_BYTE_SIZE));
    return false;
}

void ZRN_ConnectionDialog::FindDevices() {
    ZRN_QuorrelModel* model = GetModel();
    QComboBox* links = Combo(ZRN_ID_LINK);
    if (!model || !links) return;
    const std::wstring timeoutText = GetDlgItemText(ZRN_ID_TIMEOUT);
    int32_t timeout = 0;
    if (!ReadTimeout(timeoutText, timeout)) {
        RefuseTimeout(timeoutText);
        return;
    }
    int32_t byteSize = 0;
    if (!ReadByteSizeFor(Text(links->currentText()), byteSize)) return;
    ZRN_WaitCursor wait;
    // A search needs at least one link to offer, so an empty list is filled from a fresh scan
    // first.
    if (links->count() == 0) RescanLinks(false);
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    ZRN_LearnOptions options;
    for (int i = 0; i < links->count(); ++i) {
        const std::wstring text = Text(links->itemText(i));
        options.links.push_back({text, ZRN_LearnOptions::LinkValue(text), text == settings.m_learnLink.Value()});
    }
    const int32_t selectedChoice = SelectedData(Combo(ZRN_ID_PROTOCOL));
    // These are message protocols, not choices. With choice 2 selected in the panel both 4 and 5
    // start checked, since both map back to it; the protocol used in the last search is checked
    // too.
    for (int32_t p : {0, 2, 3, 4, 5, 6, 10, 14}) {
        std::wstring text;
        MessageProtocolText(text, p);
        if (p == 0 || p == 4) text += L" " + StringText(367);
        const bool checked = p == settings.m_learnProtocol.Value() ||
                             (selectedChoice >= 0 && ProtocolChoiceFromMessageProtocol(p) == selectedChoice);
        options.protocols.push_back({text, p, checked});
    }
    ZRN_LearnOptionsDialog dialog(model, this);
    dialog.SetOptions(options);
    const int answer = Runner() ? Runner()(dialog, options) : dialog.DoModal();
    if (answer == ZRN_IDOK) {
        // A runner works directly on the options it is given, while the dialog holds its own and
        // has to be asked for them.
        if (!Runner()) dialog.GetOptions(options);
        ZRN_LearnDeviceList list;
        options.MakeDeviceList(list);
        list.SetTimeout(timeout);
        ZRN_LearnDevice first;
        // The first device of the list stands for the whole search: its link and protocol are
        // checked when the dialog is opened next. An empty list leaves the remembered ones alone.
        if (list.GetDevice(0, first) == ZRN_STATUS_OK) {
            const ZRN_Address& a = first.GetAddress();
            settings.m_learnLink.Value() = a.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4 ? L"Ethernet" : a.GetRawText();
            settings.m_learnProtocol.Value() = first.GetProtocol();
        }
        if (model->StartLearn(list) == ZRN_STATUS_OK) {
            // From here OnOK takes its search branch and stops the search instead of connecting.
            SetDefaultText(L"&Stop Learn");
            EnableDlgItem(ZRN_ID_FIND, false);
        }
    }
    FillLinks();
}

int ZRN_ConnectionDialog::FindDevice(ZRN_Camera* camera) const {
    QComboBox* names = Combo(ZRN_ID_NAME);
    QComboBox* addresses = Combo(ZRN_ID_ADDRESS);
    if (!names || !addresses) return -1;
    const QString address = QText(DeviceAddressEntry(camera));
    const QString name = QText(DeviceNameEntry(camera));
    const int a = addresses->findText(address, Qt::MatchFixedString);
    ZRN_CameraCommParams* params = camera->GetCommParams();
    // An IPv4 address is enough to identify a camera, so one that was renamed keeps its row. A
    // device id can occur on several ports, so a serial camera must match by address and name in
    // the same row.
    if (params && params->GetAddress().GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) return a;
    const int n = names->findText(name, Qt::MatchFixedString);
    return a >= 0 && a == n ? a : -1;
}

// Adds a row to both lists together or renames the existing one, so that row numbers stay paired.
// Both boxes and the link box are blocked, so no handler sees the lists while they differ.
void ZRN_ConnectionDialog::AddDevice(ZRN_Camera* camera, bool select) {
    QComboBox* names = Combo(ZRN_ID_NAME);
    QComboBox* addresses = Combo(ZRN_ID_ADDRESS);
    QComboBox* links = Combo(ZRN_ID_LINK);
    if (!camera || !names || !addresses || !links) return;
    const QSignalBlocker b1(names), b2(addresses), b3(links);
    int index = FindDevice(camera);
    const QString name = QText(DeviceNameEntry(camera));
    if (index < 0) {
        names->addItem(name);
        addresses->addItem(QText(DeviceAddressEntry(camera)));
        index = addresses->count() - 1;
        ZRN_CameraCommParams* params = camera->GetCommParams();
        QString link = QStringLiteral("Ethernet");
        if (params && params->GetAddress().GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4)
            link = QText(params->GetAddress().GetRawText());
        // The link has to be in the list before this camera can be selected, or
        // SelectDeviceProtocolAndLink would find no row for it and clear the link.
        if (links->findText(link, Qt::MatchFixedString) < 0) links->addItem(link);
    } else {
        const int current = names->currentIndex();
        // Inserting before removing puts the new text in the old row and leaves the rows below
        // where they were. Both steps can move the current row, so it is put back afterwards.
        names->insertItem(index, name);
        names->removeItem(index + 1);
        names->setCurrentIndex(current);
    }
    if (select) {
        addresses->setCurrentIndex(index);
        // setCurrentIndex does not send activated, so the handler is called directly to bring the
        // name, protocol and link along.
        OnAddressSelected(index);
    }
}

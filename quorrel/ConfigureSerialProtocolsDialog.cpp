/*
 * Lets the user set a serial port's protocol, line settings, camera address and terminators, with
 * the choices depending on the model type. Opening fills and selects the combos before their
 * signals are connected, then calls OnProtocolChange once to set the dependent controls. While the
 * dialog is open, the OK button follows the three combos alone; the address is checked only when
 * OK is pressed. The exchange fields for the user's choices are written after that check has
 * passed, so a refused address leaves them as they were when the dialog finished opening.
 */
#include "ConfigureSerialProtocolsDialog.h"
#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/ui/BoxNumbers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UIHooks.h"
#include "properties/ConfigValidator.h"
#include "widgets/ComboBoxEnum.h"

ZRN_SOURCE_FILE();

namespace {

const ZRN_ComboBoxEnumItem kProtocols[] = {{-1, 350}, {3, 344}, {5, 340}, {6, 341}, {14, 551}, {13, 489}};
// The encoder's list lacks the entries -1 and 14 of the general list.
const ZRN_ComboBoxEnumItem kEncoderProtocols[] = {{3, 344}, {5, 340}, {6, 341}, {13, 489}};
const ZRN_ComboBoxEnumItem kBaudRates[] = {
    {0, 276},      {110, 258},    {300, 259},    {600, 260},     {1200, 261},    {2400, 262},
    {4800, 263},   {9600, 264},   {14400, 265},  {19200, 266},   {38400, 267},   {56000, 268},
    {57600, 269},  {115200, 270}, {128000, 271}, {256000, 272},
};
const ZRN_ComboBoxEnumItem kModes[] = {{0, 364}, {1, 363}};
constexpr int32_t kIdsAddressRange = 5270;

// Digits up to the first other character as an unsigned number (0 when none), saturated.
uint32_t ParseUnsigned(const QString& text) {
    // Capping at each step keeps the value within 32 bits, so the next multiplication can't
    // overflow the 64-bit sum however long the text is.
    uint64_t value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c.unicode() - '0'), 0xFFFFFFFFull);
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

ZRN_ConfigureSerialProtocolsDialog::ZRN_ConfigureSerialProtocolsDialog(QWidget* parent)
    : ZRN_Dialog(ZRN_TEMPLATE, parent) {
    SetHelpPage(L"serial_protocols.htm");
    // OnInitDialog gives up when one of these ids isn't a ZRN_ComboBoxEnum, so the creators have
    // to be in place before the controls are made.
    for (int32_t id : {ZRN_ID_PROTOCOL, ZRN_ID_BAUD_RATE, ZRN_ID_MODE})
        SetControlCreator(id, [](const ZRN_DialogControl&, QWidget* p) -> QWidget* { return new ZRN_ComboBoxEnum(p); });
}

bool ZRN_ConfigureSerialProtocolsDialog::OnInitDialog() {
    ZRN_Dialog::OnInitDialog();
    auto* protocol = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(ZRN_ID_PROTOCOL));
    auto* baud = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(ZRN_ID_BAUD_RATE));
    auto* mode = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(ZRN_ID_MODE));
    auto* address = GetDlgItemAs<QLineEdit>(ZRN_ID_ADDRESS);
    auto* terminator = GetDlgItemAs<QCheckBox>(ZRN_ID_TERMINATOR);
    // All five controls are needed from here on. If one is missing, nothing is filled or
    // connected, though the dialog still opens.
    if (!protocol || !baud || !mode || !address || !terminator) return true;
    const bool encoder = m_modelType == ZRN_MODEL_ENCODER;
    if (encoder) {
        protocol->AddItems(kEncoderProtocols, std::size(kEncoderProtocols));
        address->setEnabled(false);
        if (QWidget* w = GetDlgItem(ZRN_ID_ADDRESS_LABEL)) w->setEnabled(false);
    } else {
        protocol->AddItems(kProtocols, std::size(kProtocols));
        mode->setEnabled(false);
        if (QWidget* w = GetDlgItem(ZRN_ID_MODE_LABEL)) w->setEnabled(false);
        // Only the encoder chooses its line mode; the others always work on RS-485.
        m_serialMode = 1;
    }
    baud->AddItems(kBaudRates, std::size(kBaudRates));
    mode->AddItems(kModes, std::size(kModes));
    // Drops the first item, which Qt makes current on its own, so that the selections below start
    // from none.
    for (ZRN_ComboBoxEnum* combo : {protocol, baud, mode}) combo->setCurrentIndex(-1);
    protocol->SelectItemData(m_serialProtocol, -1, 0);
    baud->SelectItemData(m_baudRate, -1, 0);
    mode->SelectItemData(m_serialMode, -1, 0);
    if (auto* check = GetDlgItemAs<QCheckBox>(ZRN_ID_EXPECT_RESPONSE)) check->setChecked(m_expectResponse);
    // An address outside the range is pulled to its nearest end, so a stored 0 is shown as 1.
    m_cameraAddress = std::clamp<uint32_t>(m_cameraAddress, 1, ZRN_MAX_ADDRESS);
    address->setText(QString::number(m_cameraAddress));
    terminator->setTristate(true);
    // One box stands for two flags: the mixed state shows that the receive and transmit values
    // differ.
    if (m_rxTerm == m_txTerm) {
        terminator->setCheckState(m_rxTerm ? Qt::Checked : Qt::Unchecked);
    } else {
        terminator->setCheckState(Qt::PartiallyChecked);
    }
    // A click moves between on and off; the mixed state is only the start.
    connect(terminator, &QCheckBox::clicked, this, [terminator] {
        // With three states Qt goes from unchecked to mixed on a click, so that step is carried on
        // to checked. From mixed a click already gives checked. Once the third state is off, the
        // box has two states for the rest of the dialog's life. The handler uses clicked, which
        // setCheckState doesn't emit, so it can't call itself.
        if (terminator->checkState() == Qt::PartiallyChecked) terminator->setCheckState(Qt::Checked);
        terminator->setTristate(false);
    });
    connect(protocol, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnProtocolChange(); });
    connect(baud, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateOkButton(); });
    connect(mode, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateOkButton(); });
    connect(address, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    // The selections above were made before the signals were connected, so the OK button and the
    // expect-response box get their first state here.
    OnProtocolChange();
    return true;
}

// Tests the index and not the item's data, because -1 is the data of a real entry in kProtocols
// and would look like no selection.
bool ZRN_ConfigureSerialProtocolsDialog::CombosSelected() const {
    for (int32_t id : {ZRN_ID_PROTOCOL, ZRN_ID_BAUD_RATE, ZRN_ID_MODE}) {
        auto* combo = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(id));
        if (!combo || combo->currentIndex() < 0) return false;
    }
    return true;
}

void ZRN_ConfigureSerialProtocolsDialog::OnProtocolChange() {
    if (QWidget* ok = GetDlgItem(ZRN_IDOK)) ok->setEnabled(CombosSelected());
    auto* protocol = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(ZRN_ID_PROTOCOL));
    const bool passThrough = protocol && protocol->GetSelectedItemData() == ZRN_PROTOCOL_PASS_THROUGH;
    // The box is usable only for pass-through on a model other than the encoder. Its check mark is
    // kept while disabled, and OnOK stores it all the same.
    if (QWidget* w = GetDlgItem(ZRN_ID_EXPECT_RESPONSE)) w->setEnabled(m_modelType != ZRN_MODEL_ENCODER && passThrough);
}

void ZRN_ConfigureSerialProtocolsDialog::UpdateOkButton() {
    // The address is checked by OK, which says its range.
    if (QWidget* w = GetDlgItem(ZRN_IDOK)) w->setEnabled(CombosSelected());
}

void ZRN_ConfigureSerialProtocolsDialog::OnOK() {
    auto* address = GetDlgItemAs<QLineEdit>(ZRN_ID_ADDRESS);
    uint32_t cameraAddress = 0;
    // OnInitDialog disables the address for the encoder, so the enabled state decides here whether
    // the user's text must be checked.
    if (address && address->isEnabled()) {
        // One byte, as Pelco-D and Cohu carry it (also over Ethernet) and as the Connection panel
        // reaches a device on a serial link: a larger number would answer at another address.
        const int32_t low = static_cast<int32_t>(ZRN_ConfigValidator::ZRN_MULTIDROP_MIN);
        // The limits are signed to match ZRN_ReadInRange, and the same two values go into the log
        // and the message.
        const int32_t high = static_cast<int32_t>(ZRN_ConfigValidator::ZRN_MULTIDROP_MAX);
        const std::wstring text = ZRN_Controls::FromQString(address->text());
        int32_t value = 0;
        if (!ZRN_ReadInRange(text, low, high, value)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Serial protocols - camera address \"%s\" is not from %d to %d", text.c_str(), low,
                    high);
            std::wstring format;
            LoadStringResource(kIdsAddressRange, format);
            ZRN_UIHooks::Get()->MessageBox(this, ZRN_FillPlaceholders(format, {std::to_wstring(low), std::to_wstring(high)}),
                                           ZRN_Controls::FromQString(windowTitle()), ZRN_UIHooks::ZRN_MB_OK);
            address->setFocus(Qt::OtherFocusReason);
            // With the whole text selected, typing replaces the refused address.
            address->selectAll();
            return;
        }
        cameraAddress = static_cast<uint32_t>(value);
    } else {
        // The encoder's address is fixed: it goes back as it came.
        cameraAddress = std::clamp<uint32_t>(address ? ParseUnsigned(address->text()) : 0, 1, ZRN_MAX_ADDRESS);
    }
    // Reads disabled combos too: for a model other than the encoder the mode combo holds the 1
    // that OnInitDialog selected.
    auto selected = [this](int32_t id) {
        auto* combo = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(id));
        return combo ? combo->GetSelectedItemData() : -1;
    };
    m_serialProtocol = selected(ZRN_ID_PROTOCOL);
    m_baudRate = selected(ZRN_ID_BAUD_RATE);
    m_serialMode = selected(ZRN_ID_MODE);
    m_cameraAddress = cameraAddress;
    if (auto* check = GetDlgItemAs<QCheckBox>(ZRN_ID_EXPECT_RESPONSE)) m_expectResponse = check->isChecked();
    if (auto* terminator = GetDlgItemAs<QCheckBox>(ZRN_ID_TERMINATOR)) {
        const Qt::CheckState state = terminator->checkState();
        // If the box is still mixed, neither flag is touched, so a receive terminator on with a
        // transmit terminator off survives OK. Otherwise both take the state of the box.
        if (state != Qt::PartiallyChecked) m_rxTerm = m_txTerm = state == Qt::Checked;
    }
    EndDialog(ZRN_IDOK);
}

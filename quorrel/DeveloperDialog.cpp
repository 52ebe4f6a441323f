// The developer dialog.
#include "DeveloperDialog.h"
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <cwctype>
#include "camera/Camera.h"
#include "comm/Message.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "core/Version.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"
#include "properties/CameraPropertyEdits.h"
#include "xml/SettingsQuorrel.h"

// Gives this source file its identity for the logging done further down, so it stands before the
// first ZRN_LOG.
ZRN_SOURCE_FILE();

namespace {

// Both flags are set together when SendCommand accepts the unlock word. The first lets later
// command text through to the camera, the second opens SendRegisters. They live outside the dialog
// object, so a reopened dialog starts unlocked.
bool g_commandUnlocked = false;
bool g_registersUnlocked = false;

constexpr uint32_t kSetMessage = 0x2004;  // the maker's set of (item id, value) pairs
// Single-bit values in the same order as the box arrays in OnInitDialog and OnOK, which pair the
// two by index. Reordering one without the others would tie a check box to another flag.
constexpr int32_t kDeveloperFlags[] = {1, 2, 4};

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

ZRN_DeveloperDialog::ZRN_DeveloperDialog(ZRN_Camera* camera, QWidget* parent)
    : ZRN_Dialog(ZRN_TEMPLATE, parent), m_camera(camera) { SetHelpPage(L"developer.htm"); }

int ZRN_DeveloperDialog::RunIfAllowed(ZRN_Camera* camera, QWidget* parent,
                                      const std::function<int(ZRN_DeveloperDialog&)>& runner) {
    // The setting is checked before the dialog is constructed, so a refused call builds nothing
    // and never invokes the runner. Otherwise the result is whatever the runner or DoModal
    // returns.
    if (ZRN_SettingsQuorrel::GetInstance().m_developerMode.Value() == 0) return -1;
    ZRN_DeveloperDialog dialog(camera, parent);
    return runner ? runner(dialog) : dialog.DoModal();
}

bool ZRN_DeveloperDialog::IsCommandUnlocked() { return g_commandUnlocked; }

void ZRN_DeveloperDialog::ResetUnlockForTest() {
    g_commandUnlocked = false;
    g_registersUnlocked = false;
}

bool ZRN_DeveloperDialog::ParseRegister(const std::wstring& text, uint32_t& value) {
    value = 0;
    std::wstring digits = text;
    // Only the prefix is cut here. Wholly empty text is accepted as 0 just below, but a bare "0x"
    // leaves no digits and is refused by the length check.
    if (digits.size() >= 2 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X')) digits = digits.substr(2);
    else if (digits.empty()) return true;
    // Eight hexadecimal digits fill 32 bits exactly, so the shift below can't push out a
    // significant digit. Leading zeros count towards the eight.
    if (digits.empty() || digits.size() > 8) return false;
    for (wchar_t c : digits) {
        if (!std::iswxdigit(c)) return false;
        const uint32_t d = c <= L'9' ? static_cast<uint32_t>(c - L'0') : static_cast<uint32_t>(std::towlower(c) - L'a' + 10);
        // Each digit moves the earlier ones up four bits: "0x1F" gives 1, then 1 << 4 | 15 = 31. A
        // bad character returns false with value holding the digits read so far, so callers must
        // check the result.
        value = value << 4 | d;
    }
    return true;
}

// A control missing from the template reads as unchecked, and OnOK would then clear its flag.
bool ZRN_DeveloperDialog::Checked(int32_t id) const {
    auto* box = GetDlgItemAs<QAbstractButton>(id);
    return box && box->isChecked();
}

bool ZRN_DeveloperDialog::OnInitDialog() {
    const wchar_t* texts[] = {L"Do not download boot arguments or boot command", L"Enable iris controls",
                              L"Enable video output format controls"};
    const int32_t boxes[] = {ZRN_ID_FLAG_1, ZRN_ID_FLAG_2, ZRN_ID_FLAG_4};
    for (int i = 0; i < 3; ++i) {
        SetDlgItemText(boxes[i], texts[i]);
        if (auto* box = GetDlgItemAs<QAbstractButton>(boxes[i]))
            box->setChecked(ZRN_Camera::IsDeveloperFlagSet(static_cast<uint32_t>(kDeveloperFlags[i])));
    }
    // These controls need a camera and are greyed without one. The handlers test m_camera again
    // before using it.
    for (int32_t id : {ZRN_ID_TEST_LABEL, ZRN_ID_TEST, ZRN_ID_RUN, ZRN_ID_SERIAL_LABEL, ZRN_ID_SERIAL, ZRN_ID_GO, ZRN_ID_RZA,
                       ZRN_ID_RZB, ZRN_ID_MSTPR0, ZRN_ID_MSTPR1, ZRN_ID_SEND_REGISTERS}) {
        if (QWidget* control = GetDlgItem(id)) control->setEnabled(m_camera != nullptr);
    }
    if (auto* serial = GetDlgItemAs<QLineEdit>(ZRN_ID_SERIAL)) serial->setMaxLength(32);
    if (auto* test = GetDlgItemAs<QLineEdit>(ZRN_ID_TEST)) {
        // The validator is parented to the edit, which deletes it. The pattern also accepts empty
        // text, which the Run command reads as test 0.
        test->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), test));
        test->setText(QString::number(ZRN_SettingsQuorrel::GetInstance().m_deviceTest.Value()));
        test->setFocus();
    }
    if (m_camera) {
        std::wstring serial;
        m_camera->GetSerialNumber(serial);
        SetDlgItemText(ZRN_ID_SERIAL, serial);
        SetDlgItemText(ZRN_ID_MAC, m_camera->GetMacAddress().ToString());
        std::wstring version;
        m_camera->GetVersion(ZRN_Camera::ZRN_VERSION_INDEX_MAIN).ToString(version);
        SetDlgItemText(ZRN_ID_FIRMWARE, version);
    }
    // The edits make their own button the default while they have the focus.
    const std::pair<int32_t, int32_t> defaults[] = {{ZRN_ID_TEST, ZRN_ID_RUN}, {ZRN_ID_SERIAL, ZRN_ID_GO},
                                                    {ZRN_ID_COMMAND, ZRN_ID_SEND_COMMAND}, {ZRN_ID_RZA, ZRN_ID_SEND_REGISTERS},
                                                    {ZRN_ID_RZB, ZRN_ID_SEND_REGISTERS}, {ZRN_ID_MSTPR0, ZRN_ID_SEND_REGISTERS},
                                                    {ZRN_ID_MSTPR1, ZRN_ID_SEND_REGISTERS}};
    for (const auto& [edit, button] : defaults) {
        QWidget* control = GetDlgItem(edit);
        if (!control) continue;
        const int32_t target = button;
        // focusChanged reports for the whole application, so the lambda compares both widgets with
        // its own edit. Passing the edit as context ends the connection when the edit is
        // destroyed. The button id is copied to target because a structured binding can't be
        // captured portably before C++20.
        QObject::connect(qApp, &QApplication::focusChanged, control, [this, control, target](QWidget* old, QWidget* now) {
            if (now == control) SetDefaultButton(target);
            else if (old == control) SetDefaultButton(ZRN_IDOK);
        });
    }

    AddCommand(ZRN_ID_RUN, [this] {
        const uint32_t id = GetDlgItemText(ZRN_ID_TEST).empty() ? 0u : static_cast<uint32_t>(std::wcstoul(GetDlgItemText(ZRN_ID_TEST).c_str(), nullptr, 10));
        // Stored even without a camera, so the next opening of the dialog shows the same number.
        ZRN_SettingsQuorrel::GetInstance().m_deviceTest.Value() = static_cast<int32_t>(id);
        if (m_camera) m_camera->RunDeveloperTest(id);
        // With a test started, Enter now aborts it.
        SetDefaultButton(ZRN_ID_ABORT);
    });
    AddCommand(ZRN_ID_ABORT, [this] {
        if (!m_camera) return;
        // Aborting is sent as a run of test 0.
        m_camera->RunDeveloperTest(0);
        QWidget* test = GetDlgItem(ZRN_ID_TEST);
        SetDefaultButton(test && test->hasFocus() ? ZRN_ID_RUN : ZRN_IDOK);
    });
    AddCommand(ZRN_ID_GO, [this] {
        if (m_camera) m_camera->SetSerialNumber(GetDlgItemText(ZRN_ID_SERIAL));
    });
    AddCommand(ZRN_ID_SEND_COMMAND, [this] { SendCommand(); });
    AddCommand(ZRN_ID_SEND_REGISTERS, [this] { SendRegisters(); });
    AddCommand(ZRN_ID_ERASE_CONFIG, [this] { Post(ZRN_CMD_ERASE_CONFIG); });
    AddCommand(ZRN_ID_ERASE_APP, [this] { Post(ZRN_CMD_ERASE_APP); });
    AddCommand(ZRN_ID_ERASE_KERNEL, [this] { Post(ZRN_CMD_ERASE_KERNEL); });
    AddCommand(ZRN_ID_APPLY, [this] {
        if (m_camera) ZRN_CameraPropertyEdits(*m_camera).SendVideoProperties();
    });
    AddCommand(ZRN_ID_RESET, [this] {
        // The second button, No, is the default, so pressing Enter by reflex erases nothing.
        const int answer = ZRN_AppMessageBox(
            L"This will erase the camera settings, including the video mode, saved preset, tour and ID line data.\n\n"
            L"Are you sure you want to continue?",
            ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONWARNING | ZRN_UIHooks::ZRN_MB_DEFBUTTON2);
        if (answer == ZRN_UIHooks::ZRN_IDYES && m_camera) m_camera->ResetCameraSettings(0);
    });
    return true;
}

// Finds the command target in the top-level window of the dialog's parent and does nothing without
// a camera, a parent or a target. The command is queued, so it runs from the event loop after the
// button's handler has returned, and Qt drops it if that window is destroyed first.
void ZRN_DeveloperDialog::Post(int32_t command) {
    if (!m_camera) return;
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    auto* target = dynamic_cast<ZRN_CommandTarget*>(main);
    if (!target) return;
    QMetaObject::invokeMethod(main, [target, command] { target->ExecuteCommand(command); }, Qt::QueuedConnection);
}

// Once unlocked, text goes to the camera as typed. Before that it is only compared with the unlock
// word, ignoring case, and is never sent. An empty word matches nothing, which keeps the lock
// closed.
void ZRN_DeveloperDialog::SendCommand() {
    const std::wstring text = GetDlgItemText(ZRN_ID_COMMAND);
    if (m_camera && g_commandUnlocked) {
        m_camera->SendConsoleCommand(text);
        return;
    }
    const std::wstring& word = ZRN_SettingsQuorrel::GetInstance().m_developerUnlockWord.Value();
    if (!word.empty() && Lower(text) == Lower(word)) {
        g_commandUnlocked = true;
        g_registersUnlocked = true;
        SetDlgItemText(ZRN_ID_COMMAND, L"");
        if (QWidget* button = GetDlgItem(ZRN_ID_SEND_COMMAND)) button->setEnabled(true);
    }
}

void ZRN_DeveloperDialog::SendRegisters() {
    if (!g_registersUnlocked || !m_camera || m_camera->GetProtocol() != 0) return;
    const std::pair<uint32_t, int32_t> fields[] = {{253, ZRN_ID_RZA}, {254, ZRN_ID_RZB}, {251, ZRN_ID_MSTPR0}, {252, ZRN_ID_MSTPR1}};
    uint32_t values[4] = {};
    // All four fields are read before a message exists, so one bad entry sends none of them and
    // puts the focus on that field.
    for (int i = 0; i < 4; ++i) {
        if (!ParseRegister(GetDlgItemText(fields[i].second), values[i])) {
            ZRN_AppMessageBox(L"The register value must be a hexadecimal number.", ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONERROR);
            if (QWidget* edit = GetDlgItem(fields[i].second)) edit->setFocus();
            return;
        }
    }
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(m_camera, kSetMessage, message);
    // Arguments alternate item id and value: "10" in the first field adds 253, then 16. The first
    // failure ends the loop and its status skips the sending below.
    for (int i = 0; i < 4 && st == ZRN_STATUS_OK; ++i) {
        st = message->AddArgUint(fields[i].first);
        if (st == ZRN_STATUS_OK) st = message->AddArgUint(values[i]);
    }
    if (st == ZRN_STATUS_OK) {
        // Until AddChild succeeds the message belongs to this function, which must release it on
        // failure. Afterwards it is the camera's child and isn't released here, even if Start
        // fails.
        st = m_camera->AddChild(message);
        if (st == ZRN_STATUS_OK) st = message->Start(0);
        else if (message) message->Release();
    } else if (message) {
        message->Release();
    }
    if (st != ZRN_STATUS_OK) ZRN_LOG(ZRN_LOG_ERROR, L"Developer - Register write failed: %S", GetStatusName(st));
}

void ZRN_DeveloperDialog::OnOK() {
    const int32_t boxes[] = {ZRN_ID_FLAG_1, ZRN_ID_FLAG_2, ZRN_ID_FLAG_4};
    // The flags are written only here, on OK, whereas the dialog's other commands act as soon as
    // they are used.
    for (int i = 0; i < 3; ++i) ZRN_Camera::SetDeveloperFlag(static_cast<uint32_t>(kDeveloperFlags[i]), Checked(boxes[i]));
    EndDialog(ZRN_IDOK);
}

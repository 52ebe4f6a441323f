/*
 * Edits a realm and a private copy of the user list in a two-column table of names and masked
 * passwords. Row i shows m_users[i], and one extra last row without a user serves to add the next;
 * this match must survive each insertion and removal. Clicks and keys open cells through
 * BeginEditCell, and the list hands finished edits to OnCellCommit, which passes them to
 * CommitName or CommitPassword. Validate then recomputes the error flags, colours and tooltip
 * messages, and OnOK relies on the flag it left for the users.
 */
#include "ConfigureAccessControlDialog.h"
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/StringHelpers.h"
#include "core/TextHelpers.h"
#include "http/AuthRealm.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UIHooks.h"
#include "properties/DeviceProperties.h"
#include "widgets/ListCtrlEdit.h"
#include "widgets/ListCtrlEditNotify.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kRealmInvalid = 452;
constexpr int32_t kUserNameColumn = 453;
constexpr int32_t kPasswordColumn = 454;
constexpr int32_t kAddUserRow = 455;
constexpr int32_t kPasswordsInvalid = 456;
constexpr wchar_t kMask = 0x25CF;
// A fixed length, so the mask shows nothing of the real password's length.
constexpr size_t kMaskLength = 8;
constexpr int kMaxTipLength = 1023;

const std::wstring& MaskText() {
    static const std::wstring text(kMaskLength, kMask);
    return text;
}

// Recognises a password cell that was left untouched. Any number of mask characters counts, for
// instance seven after one was deleted; an empty text does not, so it is handled as a new
// password.
bool IsMaskOnly(const std::wstring& text) {
    if (text.empty()) return false;
    for (wchar_t c : text)
        if (c != kMask) return false;
    return true;
}

bool ToAscii(const std::wstring& text, std::string& out) {
    return WideToAscii(text.c_str(), out, ZRN_CONVERT_STRICT) == ZRN_STATUS_OK;
}

// Overwrites a text's characters before it is released.
void Wipe(std::string& text) {
    // The volatile access keeps the compiler from dropping writes to a buffer that is not read
    // again.
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

// Starts from the application's palette for this widget, not the widget's current one, so passing
// false takes an earlier red away.
void SetRed(QWidget* widget, bool red) {
    if (!widget) return;
    QPalette palette = QApplication::palette(widget);
    if (red) {
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
        palette.setColor(QPalette::Text, QColor(255, 0, 0));
    }
    widget->setPalette(palette);
}

}  // namespace

ZRN_ConfigureAccessControlDialog::ZRN_ConfigureAccessControlDialog(QWidget* parent) : ZRN_Dialog(ZRN_TEMPLATE, parent) {
    SetHelpPage(L"access_control.htm");
    // OnInitDialog casts this control to ZRN_ListCtrlEdit, so the creator has to be registered
    // before the controls are built.
    SetControlCreator(ZRN_ID_USERS, [](const ZRN_DialogControl&, QWidget* p) -> QWidget* { return new ZRN_ListCtrlEdit(p); });
}

ZRN_ConfigureAccessControlDialog::~ZRN_ConfigureAccessControlDialog() = default;

void ZRN_ConfigureAccessControlDialog::SetRealm(const std::string& realm) {
    AsciiToWide(realm.c_str(), m_realm, ZRN_CONVERT_REPLACE_FAIL);
    // Existing users are taken as having their passwords made for this realm. SetUsers stamps its
    // copies in the same way, so the two may be called in either order.
    for (auto& user : m_users) user->m_realmAtPassword = m_realm;
}

std::string ZRN_ConfigureAccessControlDialog::GetRealm() const {
    std::string realm;
    WideToAscii(m_realm.c_str(), realm, ZRN_CONVERT_REPLACE_FAIL);
    return realm;
}

// Replaces the list with copies, so edits do not reach the caller's users. Null entries are
// skipped.
ZRN_Status ZRN_ConfigureAccessControlDialog::SetUsers(const std::vector<const ZRN_User*>& users) {
    m_users.clear();
    for (const ZRN_User* user : users) {
        if (!user) continue;
        auto copy = std::make_unique<ZRN_EditUser>(*user);
        copy->m_realmAtPassword = m_realm;
        m_users.push_back(std::move(copy));
    }
    return ZRN_STATUS_OK;
}

// Reads the live field once the dialog has its controls and the stored realm before that. The text
// is trimmed, so a field of blanks counts as empty.
std::wstring ZRN_ConfigureAccessControlDialog::RealmText() const {
    std::wstring text = m_realmEdit ? ZRN_Controls::FromQString(m_realmEdit->text()) : m_realm;
    TrimWhitespace(text, true);
    return text;
}

bool ZRN_ConfigureAccessControlDialog::OnInitDialog() {
    ZRN_Dialog::OnInitDialog();
    m_enableCheck = GetDlgItemAs<QCheckBox>(ZRN_ID_ENABLE);
    m_realmEdit = GetDlgItemAs<QLineEdit>(ZRN_ID_REALM);
    m_realmLabel = GetDlgItemAs<QLabel>(ZRN_ID_REALM_LABEL);
    m_list = dynamic_cast<ZRN_ListCtrlEdit*>(GetDlgItem(ZRN_ID_USERS));
    m_usersLabel = GetDlgItemAs<QLabel>(ZRN_ID_USERS_LABEL);
    if (!m_enableCheck || !m_realmEdit || !m_realmLabel || !m_list || !m_usersLabel) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Access control: template %d lacks a control", ZRN_TEMPLATE);
        return true;
    }
    m_enableCheck->setChecked(m_enabled);
    EnableControls(m_enabled);
    m_realmEdit->setText(ZRN_Controls::ToQString(m_realm));

    m_list->setColumnCount(2);
    std::wstring name, password;
    LoadStringResource(kUserNameColumn, name);
    LoadStringResource(kPasswordColumn, password);
    m_list->setHorizontalHeaderLabels({ZRN_Controls::ToQString(name), ZRN_Controls::ToQString(password)});
    const int half = m_list->viewport()->width() / 2;
    m_list->setColumnWidth(0, half);
    m_list->setColumnWidth(1, half);
    m_list->verticalHeader()->setDefaultSectionSize(16);
    m_list->SetColumnType(0, ZRN_ListCtrlEdit::ZRN_EDITTYPE_TEXT);
    m_list->SetColumnType(1, ZRN_ListCtrlEdit::ZRN_EDITTYPE_PASSWORD);
    // Rows are added in the order of m_users and the extra row last, which sets up the match
    // between row and index.
    for (size_t i = 0; i < m_users.size(); ++i) AddUserRow(static_cast<int32_t>(i), *m_users[i]);
    AddNewUserRow();
    m_list->setCurrentCell(0, 0);
    m_list->selectRow(0);
    // The handler's result decides the edit: 0 lets it through, 1 from Reject refuses it.
    m_list->SetCommitHandler([this](const ZRN_ListCtrlEditNotify& notify) { return OnCellCommit(notify); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (m_list->GetColumnType(column) != ZRN_ListCtrlEdit::ZRN_EDITTYPE_NONE) BeginEditCell(column, row, nullptr);
    });

    AddCommand(ZRN_ID_ENABLE, [this] {
        EnableControls(m_enableCheck->isChecked());
        Validate();
    });
    // Connected after the initial setText above, so filling the field does not start a validation;
    // the call at the end of this method does the first one.
    connect(m_realmEdit, &QLineEdit::textChanged, this, [this] { Validate(); });
    AddCommand(ZRN_ID_REALM_FROM_NAME, [this] {
        auto* props = m_camera ? dynamic_cast<ZRN_DeviceProperties*>(m_camera->GetDeviceProperties()) : nullptr;
        if (!props) return;
        std::wstring deviceName = props->GetDeviceName();
        TrimWhitespace(deviceName, true);
        // Setting the text fires textChanged, which runs Validate.
        m_realmEdit->setText(ZRN_Controls::ToQString(deviceName));
    });
    for (QWidget* tool : {static_cast<QWidget*>(m_usersLabel), static_cast<QWidget*>(m_list),
                          static_cast<QWidget*>(m_realmLabel), static_cast<QWidget*>(m_realmEdit)})
        tool->installEventFilter(this);
    // A table's cell area is its viewport, which receives the tooltip events for the cells, so a
    // filter on the list alone would miss them.
    m_list->viewport()->installEventFilter(this);
    Validate();
    return true;
}

// The check box is not in the list, as it must stay usable to switch the rest on again. It also
// takes the focus, which would otherwise be lost if the focused control is disabled.
void ZRN_ConfigureAccessControlDialog::EnableControls(bool on) {
    for (int32_t id : {ZRN_ID_REALM_LABEL, ZRN_ID_REALM, ZRN_ID_REALM_FROM_NAME, ZRN_ID_USERS_LABEL, ZRN_ID_USERS})
        if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
    if (m_enableCheck) m_enableCheck->setFocus(Qt::OtherFocusReason);
}

void ZRN_ConfigureAccessControlDialog::AddUserRow(int32_t row, const ZRN_EditUser& user) {
    m_list->insertRow(row);
    std::wstring name;
    AsciiToWide(user.GetName().c_str(), name, ZRN_CONVERT_REPLACE);
    m_list->setItem(row, 0, new QTableWidgetItem(ZRN_Controls::ToQString(name)));
    m_list->setItem(row, 1, new QTableWidgetItem(ZRN_Controls::ToQString(MaskText())));
}

// The new row's index equals m_users.size(), so UserOfRow returns null for it; that is how the
// other methods recognise it.
void ZRN_ConfigureAccessControlDialog::AddNewUserRow() {
    const int32_t row = m_list->rowCount();
    m_list->insertRow(row);
    std::wstring text;
    LoadStringResource(kAddUserRow, text);
    m_list->setItem(row, 0, new QTableWidgetItem(ZRN_Controls::ToQString(text)));
    m_list->setItem(row, 1, new QTableWidgetItem());
}

// The pointer is borrowed. It stays valid when m_users grows, because the vector holds owning
// pointers, but not after the user is erased.
ZRN_EditUser* ZRN_ConfigureAccessControlDialog::UserOfRow(int32_t row) const {
    return row >= 0 && static_cast<size_t>(row) < m_users.size() ? m_users[static_cast<size_t>(row)].get() : nullptr;
}

// Decides whether a cell may be opened and with which text. Nothing opens while the realm is empty
// or not ASCII, because CommitPassword needs the realm to set a password. An empty realm still
// returns ZRN_STATUS_OK, so success does not prove that an editor is open.
ZRN_Status ZRN_ConfigureAccessControlDialog::BeginEditCell(int32_t column, int32_t row, const std::wstring* text) {
    if (!m_list) return ZRN_STATUS_OK;
    const std::wstring realm = RealmText();
    if (realm.empty()) return ZRN_STATUS_OK;
    std::string ascii;
    if (!ToAscii(realm, ascii)) return ZRN_STATUS_OPERATION_FAILED;
    ZRN_EditUser* user = UserOfRow(row);
    const std::wstring empty;
    if (!user) {
        // In the extra row only the name can be edited, and it starts empty so that the prompt
        // text does not become part of a name.
        if (column != 0) return ZRN_STATUS_OK;
        return m_list->BeginEdit(0, row, &empty);
    }
    if (column == 1) {
        if (user->GetPasswords().empty()) return m_list->BeginEdit(1, row, &empty);
        // The stored password is not shown; the editor starts with the mask, which CommitPassword
        // takes as unchanged.
        const std::wstring& start = text ? *text : MaskText();
        return m_list->BeginEdit(1, row, &start);
    }
    return m_list->BeginEdit(column, row, text);
}

void ZRN_ConfigureAccessControlDialog::BeginEditSelected() {
    if (!m_list) return;
    const QList<QTableWidgetItem*> selected = m_list->selectedItems();
    const int32_t row = selected.isEmpty() ? 0 : selected.front()->row();
    BeginEditCell(0, row, nullptr);
}

int ZRN_ConfigureAccessControlDialog::Reject() {
    QApplication::beep();
    return 1;
}

int ZRN_ConfigureAccessControlDialog::OnCellCommit(const ZRN_ListCtrlEditNotify& notify) {
    // The realm can be emptied while a cell is open, so it is tested again at commit.
    if (RealmText().empty()) return Reject();
    static const std::wstring kEmpty;
    const std::wstring& text = notify.m_text ? *notify.m_text : kEmpty;
    if (notify.m_column == 1) return CommitPassword(notify.m_row, text);
    if (notify.m_column == 0) return CommitName(notify.m_row, text);
    return Reject();
}

// Sets a new password for the user of this row, together with the current realm and the data
// GetAuthNonce puts into realm.m_deviceId. Without a camera, or when that call fails, the edit is
// refused. Each path that has converted the text wipes the copy before it returns.
int ZRN_ConfigureAccessControlDialog::CommitPassword(int32_t row, const std::wstring& text) {
    // Comes first so that leaving an untouched cell succeeds even without a camera.
    if (IsMaskOnly(text)) return 0;
    ZRN_EditUser* user = UserOfRow(row);
    std::string password;
    if (!ToAscii(text, password)) {
        Wipe(password);
        return Reject();
    }
    ZRN_AuthRealm realm;
    const std::wstring realmText = RealmText();
    if (!ToAscii(realmText, realm.m_realm) || !m_camera || m_camera->GetAuthNonce(realm.m_deviceId) != ZRN_STATUS_OK) {
        Wipe(password);
        return Reject();
    }
    if (!user) {
        Wipe(password);
        ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        return 0;
    }
    const ZRN_Status status = user->SetPassword(password.c_str(), realm);
    // Wiped before the status is looked at, so success and failure are both covered.
    Wipe(password);
    if (status != ZRN_STATUS_OK) return Reject();
    // Records the realm and name that belong to this password, before Validate checks the user
    // against the realm.
    user->m_realmAtPassword = realmText;
    user->m_nameAtPassword = user->GetName();
    m_list->SetCellText(1, row, MaskText());
    Validate();
    return 0;
}

// Adds, renames or removes a user, depending on the row and the text. A name in the extra row adds
// a user, an empty name in a user's row removes that user, and an empty name in the extra row
// changes nothing.
int ZRN_ConfigureAccessControlDialog::CommitName(int32_t row, const std::wstring& text) {
    std::string name;
    if (!ToAscii(text, name)) return Reject();
    ZRN_EditUser* user = UserOfRow(row);
    for (const auto& other : m_users)
        if (other.get() != user && other->HasName(name)) return Reject();
    if (!name.empty()) {
        if (!user) {
            // Only the last row may create a user, since push_back must give it the index of its
            // row. With two users the extra row is 2: the new user becomes m_users[2] and the
            // extra row moves to 3.
            if (row != m_list->rowCount() - 1) {
                ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
                return 0;
            }
            auto created = std::make_unique<ZRN_EditUser>();
            created->Reset(name);
            created->m_realmAtPassword = RealmText();
            created->m_nameAtPassword = name;
            user = created.get();
            m_users.push_back(std::move(created));
            m_list->SetCellText(1, row, MaskText());
            // Red until Validate accepts a password for the new user.
            m_list->SetCellTextColor(1, row, ZRN_COLOR_RED);
            AddNewUserRow();
        }
        // Reset runs only for a name that differs, so committing the same name again leaves the
        // user as it was.
        if (!user->HasName(name)) user->Reset(name);
        m_list->SetCellText(0, row, text);
    } else if (user) {
        // The editor is closed while its row still exists. The row and the user are then removed
        // at the same index, which keeps the later ones matched.
        m_list->EndEdit();
        m_list->removeRow(row);
        m_users.erase(m_users.begin() + row);
        const int current = m_list->currentRow();
        if (current >= 0) m_list->selectRow(current);
    }
    Validate();
    return 0;
}

// Rebuilds both error flags from scratch. The previous values are kept so that labels and messages
// are also refreshed on the change from invalid to valid; while a flag stays clear, its part is
// skipped.
void ZRN_ConfigureAccessControlDialog::Validate() {
    if (!m_list) return;
    const bool usersWere = m_usersInvalid;
    const bool realmWas = m_realmInvalid;
    m_usersInvalid = false;
    m_realmInvalid = false;
    const std::wstring realm = RealmText();
    std::string ascii;
    const bool isAscii = ToAscii(realm, ascii);
    // An empty realm is an error only while access control is on; a realm that is not ASCII is one
    // either way.
    if (m_enableCheck->isChecked() && realm.empty()) m_realmInvalid = true;
    if (!realm.empty() && !isAscii) m_realmInvalid = true;
    const bool usable = !realm.empty() && isAscii;
    for (size_t i = 0; i < m_users.size(); ++i) {
        const int32_t row = static_cast<int32_t>(i);
        // Without a usable realm all users are marked, whatever the state of the check box.
        if (usable && m_users[i]->ArePasswordsValid(realm)) {
            m_list->RemoveCellTextColor(1, row);
        } else {
            m_list->SetCellTextColor(1, row, ZRN_COLOR_RED);
            m_usersInvalid = true;
        }
    }
    if (m_usersInvalid || usersWere) {
        m_usersMessage.clear();
        if (m_usersInvalid) LoadStringResource(kPasswordsInvalid, m_usersMessage);
        SetRed(m_usersLabel, m_usersInvalid);
        m_list->viewport()->update();
    }
    if (m_realmInvalid || realmWas) {
        m_realmMessage.clear();
        if (m_realmInvalid) LoadStringResource(kRealmInvalid, m_realmMessage);
        SetRed(m_realmLabel, m_realmInvalid);
        SetRed(m_realmEdit, m_realmInvalid);
    }
}

bool ZRN_ConfigureAccessControlDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && m_list) {
        const std::wstring* message = nullptr;
        if (watched == m_list || watched == m_list->viewport() || watched == m_usersLabel) message = &m_usersMessage;
        if (watched == m_realmLabel || watched == m_realmEdit) message = &m_realmMessage;
        if (message) {
            auto* help = static_cast<QHelpEvent*>(event);
            // With no message the event is still consumed, so a stale tip disappears and no
            // default one replaces it.
            if (message->empty()) {
                QToolTip::hideText();
            } else {
                QToolTip::showText(help->globalPos(), ZRN_Controls::ToQString(*message).left(kMaxTipLength),
                                   static_cast<QWidget*>(watched));
            }
            return true;
        }
    }
    return ZRN_Dialog::eventFilter(watched, event);
}

bool ZRN_ConfigureAccessControlDialog::PreTranslateMessage(QObject* receiver, QEvent* event) {
    if (!m_list || event->type() != QEvent::KeyPress) return ZRN_Dialog::PreTranslateMessage(receiver, event);
    auto* widget = qobject_cast<QWidget*>(receiver);
    // The editor is asked for separately, so keys typed into it count even if it is not a child of
    // the list.
    const bool inList = widget && (widget == m_list || m_list->isAncestorOf(widget) || m_list->IsEditWindow(widget));
    if (!inList) return ZRN_Dialog::PreTranslateMessage(receiver, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool editing = m_list->GetEditedRow() >= 0;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (editing) {
                const int32_t column = m_list->GetEditedColumn();
                const int32_t row = m_list->GetEditedRow();
                int32_t nextColumn = 0;
                int32_t nextRow = row + 1;
                // Worked out before the commit, which ends the edit. Enter moves from the name to
                // the password in the same row, then to the name in the next: from column 0 of row
                // 3 to column 1 of row 3, then to column 0 of row 4.
                if (column + 1 < m_list->columnCount() &&
                    m_list->GetColumnType(column + 1) != ZRN_ListCtrlEdit::ZRN_EDITTYPE_NONE) {
                    nextColumn = column + 1;
                    nextRow = row;
                }
                const int rows = m_list->rowCount();
                // Committing an empty name removes a row and lowers the count, and then no further
                // cell is opened. A refused commit opens none either, but the key is consumed in
                // both cases and does not reach the dialog.
                if (m_list->CommitEdit(true) == ZRN_STATUS_OK && m_list->rowCount() >= rows)
                    BeginEditCell(nextColumn, nextRow, nullptr);
                return true;
            }
            if (m_list->hasFocus()) {
                BeginEditSelected();
                return true;
            }
            break;
        case Qt::Key_Escape:
            // During an edit Escape cancels just that edit; otherwise it goes on to the base
            // class.
            if (editing) {
                m_list->CancelEdit();
                return true;
            }
            break;
        case Qt::Key_F2:
            BeginEditSelected();
            break;
        default:
            break;
    }
    return ZRN_Dialog::PreTranslateMessage(receiver, event);
}

void ZRN_ConfigureAccessControlDialog::OnOK() {
    if (!m_list) return;
    m_enabled = m_enableCheck->isChecked();
    const std::wstring realm = RealmText();
    std::string ascii;
    // Shows the message and puts the focus on the control to correct; the dialog stays open
    // because EndDialog is not reached.
    auto refuse = [this](int32_t messageId, QWidget* focus) {
        std::wstring text;
        LoadStringResource(messageId, text);
        ZRN_UIHooks::Get()->MessageBox(this, text, ZRN_Controls::FromQString(windowTitle()), ZRN_UIHooks::ZRN_MB_OK);
        if (focus) focus->setFocus(Qt::OtherFocusReason);
    };
    if (!ToAscii(realm, ascii) || (m_enabled && realm.empty())) {
        refuse(kRealmInvalid, m_realmEdit);
        return;
    }
    // The flag is current because Validate runs after each commit, realm change and click on the
    // check box.
    if (m_usersInvalid) {
        refuse(kPasswordsInvalid, m_list);
        return;
    }
    // Stored only after the checks have passed, and in trimmed form. The users need no such step,
    // since the commits have already changed m_users.
    m_realm = realm;
    EndDialog(ZRN_IDOK);
}

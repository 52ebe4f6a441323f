// The access-control dialog: cells editable only under a realm, passwords turned at once into
// the stored forms of the real user class, red cells and refusals, and what OK hands back.
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>
#include "ConfigureAccessControlDialog.h"
#include "DevConfigTestSupport.h"
#include "core/TextHelpers.h"
#include "http/AuthRealm.h"
#include "support/StringText.h"
#include "widgets/ListCtrlEdit.h"

namespace {

using C = ZRN_ConfigureAccessControlDialog;
// Red is the low byte here, unlike Qt's QRgb, in which 0x0000FF is blue.
constexpr uint32_t kRed = 0x0000FF;

// Widens char by char without decoding, so it suits ASCII text only.
std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// Holds a model camera, a realm tied to that camera, and the dialog under test. The tests call
// Open first, then edit cells through Commit and read the outcome back from the list and from the
// dialog's users.
class AccessControlGui : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        m_camera.reset(MakeModelCamera("00-1A-2B-3C-4D-5E"));
        m_realm.m_realm = "lobby";
        // The device id comes from the same camera the dialog is given, so stored forms made here
        // and in the dialog can be compared.
        ASSERT_EQ(ZRN_STATUS_OK, m_camera->GetAuthNonce(m_realm.m_deviceId));
    }
    void TearDown() override {
        // Runs after each test of this fixture, so whatever the dialog logged while passwords were
        // typed is searched for the clear password.
        for (const std::wstring& line : m_log.Texts()) {
            const std::string narrow(line.begin(), line.end());
            EXPECT_EQ(std::string::npos, narrow.find(kTestPassword)) << "a log line holds the password";
        }
        // The dialog goes before the camera because it was given a plain pointer to it.
        m_dialog.reset();
        m_camera.reset();
        ModelFixture::TearDown();
    }
    // The dialog on users with passwords made under "lobby" (access levels 3, 2, 1).
    void Open(bool enabled, const char* realm) {
        // These users end with Open, while the tests go on to read the users through the dialog.
        std::vector<ZRN_User> users(3);
        const char* names[] = {"admin", "operator", "viewer"};
        std::vector<const ZRN_User*> list;
        for (size_t i = 0; i < users.size(); ++i) {
            users[i].Reset(names[i]);
            users[i].SetAccessLevel(3 - static_cast<int32_t>(i));
            ASSERT_EQ(ZRN_STATUS_OK, users[i].SetPassword(kTestPassword, m_realm));
            list.push_back(&users[i]);
        }
        // Replaces the dialog of an earlier Open in the same test; m_list points into the dialog
        // and is therefore fetched again below.
        m_dialog = std::make_unique<C>();
        m_dialog->SetCamera(m_camera.get());
        m_dialog->SetEnabled(enabled);
        m_dialog->SetRealm(realm);
        ASSERT_EQ(ZRN_STATUS_OK, m_dialog->SetUsers(list));
        ASSERT_EQ(ZRN_STATUS_OK, m_dialog->Create());
        m_dialog->show();
        m_list = m_dialog->GetList();
        ASSERT_NE(nullptr, m_list);
    }
    QLineEdit* Realm() { return m_dialog->GetDlgItemAs<QLineEdit>(C::ZRN_ID_REALM); }
    // Looks at column 1, the password cell. A cell for which no colour is reported counts as not
    // red.
    bool IsRed(int32_t row) {
        uint32_t color = 0;
        return m_list->GetCellTextColor(1, row, color) && color == kRed;
    }
    // Opens a cell, types the text over the editor's start and commits it as Return does.
    ZRN_Status Commit(int32_t column, int32_t row, const std::wstring& text) {
        const ZRN_Status opened = m_dialog->BeginEditCell(column, row, nullptr);
        // BeginEditCell returns OK even when it opens nothing, as without a realm, so the editor
        // itself has to be checked as well.
        if (opened != ZRN_STATUS_OK || !m_list->GetTextEditor()) return ZRN_STATUS_OPERATION_FAILED;
        // A single bullet as text means: leave the editor as it opened and commit it untouched.
        if (text != L"\x25CF") m_list->GetTextEditor()->setText(QString::fromStdWString(text));
        return m_list->CommitEdit(true);
    }
    // Reads the stored form of type 0. The index is that of the user in the dialog's list, which
    // matches the row.
    std::string StoredDigest(size_t user) {
        std::string text;
        m_dialog->GetUsers()[user]->GetPasswordByType(0, text);
        return text;
    }

    std::unique_ptr<ZRN_Camera> m_camera;
    ZRN_AuthRealm m_realm;
    std::unique_ptr<C> m_dialog;
    ZRN_ListCtrlEdit* m_list = nullptr;
};

}  // namespace

TEST_F(AccessControlGui, WithoutRealmNoCellOpens) {
    Open(false, "");
    EXPECT_EQ(ZRN_STATUS_OK, m_dialog->BeginEditCell(0, 0, nullptr));
    EXPECT_EQ(-1, m_list->GetEditedRow());
    // Typing a realm is enough to open the cells, although the dialog was opened with
    // SetEnabled(false).
    Realm()->setText(QStringLiteral("lobby"));
    EXPECT_EQ(ZRN_STATUS_OK, m_dialog->BeginEditCell(0, 0, nullptr));
    EXPECT_EQ(0, m_list->GetEditedRow());
}

TEST_F(AccessControlGui, ARealmChangeInvalidatesEveryPasswordUntilItIsEnteredAgain) {
    Open(true, "lobby");
    EXPECT_FALSE(m_dialog->AreUsersInvalid());
    EXPECT_FALSE(IsRed(0));
    // The stored forms were made with the realm "lobby" and do not fit another one, so the three
    // password cells turn red at once, before OK.
    Realm()->setText(QStringLiteral("other"));
    for (int32_t row = 0; row < 3; ++row) EXPECT_TRUE(IsRed(row)) << row;
    EXPECT_EQ(StringText(456), m_dialog->GetUsersMessage());
    // The event is sent directly, which avoids waiting for the mouse to rest over the list.
    QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), m_list->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(m_list, &tip);
    EXPECT_EQ(QString::fromStdWString(StringText(456)), QToolTip::text());
    // Entering the first user's password again gives the forms the user class derives.
    ASSERT_EQ(ZRN_STATUS_OK, Commit(1, 0, Wide(kTestPassword)));
    EXPECT_FALSE(IsRed(0));
    EXPECT_TRUE(IsRed(1));
    ZRN_User reference;
    reference.Reset("admin");
    // The expected form comes from the user class itself, with the new realm name and the same
    // device id, so the test needs no digest calculation of its own.
    ZRN_AuthRealm other{"other", m_realm.m_deviceId};
    ASSERT_EQ(ZRN_STATUS_OK, reference.SetPassword(kTestPassword, other));
    std::string expected;
    reference.GetPasswordByType(0, expected);
    EXPECT_EQ(expected, StoredDigest(0));
    EXPECT_EQ(std::wstring(8, L'\x25CF'), m_list->GetCellText(1, 0));
}

TEST_F(AccessControlGui, NameEditsRenameRefuseDuplicatesAddAndDelete) {
    Open(true, "lobby");
    const std::string digest = StoredDigest(1);
    // Opened and committed untouched, a password cell keeps the stored forms.
    ASSERT_EQ(ZRN_STATUS_OK, Commit(1, 1, L"\x25CF"));
    EXPECT_EQ(digest, StoredDigest(1));
    EXPECT_FALSE(IsRed(1));
    // A duplicate in the same case is refused; in another case it is a new name.
    EXPECT_NE(ZRN_STATUS_OK, Commit(0, 1, L"admin"));
    // Drops the refused edit before another one is opened.
    m_list->CancelEdit();
    ASSERT_EQ(ZRN_STATUS_OK, Commit(0, 1, L"Admin"));
    EXPECT_TRUE(IsRed(1)) << "a rename drops the passwords";
    EXPECT_TRUE(m_dialog->GetUsers()[1]->GetPasswords().empty());
    // The add row makes a user with a red password cell and a new add row.
    ASSERT_EQ(ZRN_STATUS_OK, Commit(0, 3, L"guest"));
    // Three users and the new one make four; with the add row after them the list has five rows.
    ASSERT_EQ(4u, m_dialog->GetUsers().size());
    EXPECT_EQ(5, m_list->rowCount());
    EXPECT_TRUE(IsRed(3));
    EXPECT_EQ(StringText(455), m_list->GetCellText(0, 4));
    // Clearing a name deletes the user.
    ASSERT_EQ(ZRN_STATUS_OK, Commit(0, 2, L""));
    ASSERT_EQ(3u, m_dialog->GetUsers().size());
    // The viewer in row 2 is gone, so guest has moved up from index 3 to 2.
    EXPECT_EQ("guest", m_dialog->GetUsers()[2]->GetName());
    // Return on the add row's name moves on to the new user's password.
    const int32_t row = m_list->rowCount() - 1;
    ASSERT_EQ(ZRN_STATUS_OK, m_dialog->BeginEditCell(0, row, nullptr));
    ASSERT_NE(nullptr, m_list->GetTextEditor());
    m_list->GetTextEditor()->setText(QStringLiteral("visitor"));
    // A real key press is needed here, because the step to the next cell belongs to Return and is
    // not covered by Commit.
    QTest::keyClick(m_list->GetTextEditor(), Qt::Key_Return);
    EXPECT_EQ(4u, m_dialog->GetUsers().size());
    EXPECT_EQ(1, m_list->GetEditedColumn());
    // The new user takes over the row that was the add row, so the row number stays and only the
    // column moves on.
    EXPECT_EQ(row, m_list->GetEditedRow());
    EXPECT_TRUE(m_dialog->isVisible()) << "Return did not press OK";
}

TEST_F(AccessControlGui, OkRefusesBadRealmsAndInvalidPasswordsAndKeepsAccessLevels) {
    // A refusal of 0 stands for acceptance. An empty realm gives 452 while access control is on;
    // while it is off the realm may be empty, but the passwords made under "lobby" no longer fit,
    // which gives 456. Blanks around the realm are trimmed, so "  lobby " still matches the stored
    // passwords.
    struct Case {
        bool enabled;
        const char* realm;
        const wchar_t* typedRealm;
        int32_t refusal;
    } cases[] = {
        {true, "lobby", L"", 452},
        {true, "lobby", L"lobb\x00E9", 452},
        {false, "lobby", L"", 456},
        {true, "lobby", L"other", 456},
        {false, "lobby", L"  lobby ", 0},
    };
    for (const Case& c : cases) {
        Open(c.enabled, c.realm);
        Realm()->setText(QString::fromStdWString(c.typedRealm));
        // The boxes of earlier cases would otherwise add to the count of one expected below.
        m_hooks.boxes.clear();
        m_dialog->OnOK();
        if (c.refusal) {
            EXPECT_EQ(0, m_dialog->result()) << c.refusal;
            ASSERT_EQ(1u, m_hooks.boxes.size());
            EXPECT_EQ(StringText(c.refusal), m_hooks.boxes[0].text);
            continue;
        }
        ASSERT_EQ(ZRN_Dialog::ZRN_IDOK, m_dialog->result());
        EXPECT_EQ("lobby", m_dialog->GetRealm());
        ASSERT_EQ(3u, m_dialog->GetUsers().size());
        // Open gave the levels 3, 2 and 1, which the dialog must hand back unchanged.
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(3 - i, m_dialog->GetUsers()[i]->GetAccessLevel());
    }
}

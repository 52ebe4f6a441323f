#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "EditUser.h"
#include "platform/ui/Dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class ZRN_Camera;
class ZRN_ListCtrlEdit;
class ZRN_ListCtrlEditNotify;
class ZRN_User;

// The modal dialog "Access Control": access control on or off, the authorization realm and the
// users, edited in place in a list with a user-name and a masked password column (the last row
// adds a user). It keeps no plain password: a password entered is turned at once into the stored
// forms (ZRN_User::SetPassword, under the realm and the camera's device nonce) and its text is
// wiped. A user whose stored passwords no longer fit its name or the realm is shown in red and
// must have its password entered again before OK is taken.
class ZRN_ConfigureAccessControlDialog : public ZRN_Dialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 429;
    enum : int32_t {
        ZRN_ID_ENABLE = 1249,
        ZRN_ID_REALM = 1250,
        ZRN_ID_USERS = 1251,
        ZRN_ID_REALM_LABEL = 1253,
        ZRN_ID_USERS_LABEL = 1254,
        ZRN_ID_REALM_FROM_NAME = 1255,
    };
    static constexpr uint32_t ZRN_COLOR_RED = 0x0000FF;

    explicit ZRN_ConfigureAccessControlDialog(QWidget* parent = nullptr);
    ~ZRN_ConfigureAccessControlDialog() override;

    // Exchange operations.
    void SetCamera(ZRN_Camera* camera) { m_camera = camera; }
    void SetEnabled(bool on) { m_enabled = on; }
    bool GetEnabled() const { return m_enabled; }
    // The device's ASCII realm; every user's realm at password becomes it too.
    void SetRealm(const std::string& realm);
    std::string GetRealm() const;
    // Copies of the users, whose passwords count as made under the dialog's realm.
    ZRN_Status SetUsers(const std::vector<const ZRN_User*>& users);
    const std::vector<std::unique_ptr<ZRN_EditUser>>& GetUsers() const { return m_users; }

    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;

    const std::wstring& GetUsersMessage() const { return m_usersMessage; }
    const std::wstring& GetRealmMessage() const { return m_realmMessage; }
    bool AreUsersInvalid() const { return m_usersInvalid; }
    bool IsRealmInvalid() const { return m_realmInvalid; }
    ZRN_ListCtrlEdit* GetList() const { return m_list; }

    // Opens a cell's editor (text: the editor's start, null for the cell's own); 0 when it
    // opened or nothing was to open, 105 for a realm that is not ASCII.
    ZRN_Status BeginEditCell(int32_t column, int32_t row, const std::wstring* text);
    void BeginEditSelected();

protected:
    // Tooltips that carry the dialog's current messages.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::wstring RealmText() const;
    void EnableControls(bool on);
    int OnCellCommit(const ZRN_ListCtrlEditNotify& notify);
    int CommitPassword(int32_t row, const std::wstring& text);
    int CommitName(int32_t row, const std::wstring& text);
    int Reject();
    void AddUserRow(int32_t row, const ZRN_EditUser& user);
    void AddNewUserRow();
    ZRN_EditUser* UserOfRow(int32_t row) const;
    void Validate();
    void UpdateColors();

    QCheckBox* m_enableCheck = nullptr;
    QLineEdit* m_realmEdit = nullptr;
    QLabel* m_realmLabel = nullptr;
    ZRN_ListCtrlEdit* m_list = nullptr;
    QLabel* m_usersLabel = nullptr;
    ZRN_Camera* m_camera = nullptr;
    bool m_enabled = false;
    std::wstring m_realm;
    std::vector<std::unique_ptr<ZRN_EditUser>> m_users;
    std::wstring m_usersMessage;
    bool m_usersInvalid = false;
    std::wstring m_realmMessage;
    bool m_realmInvalid = false;
};

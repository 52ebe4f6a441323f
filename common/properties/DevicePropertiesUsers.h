#pragma once
#include <deque>
#include <string>
#include "properties/DevicePropertiesBase.h"

class ZRN_User;

// A camera's user list, element "users": the users in insertion order, each written and read as
// its own "user" element. User names are ASCII and compared exactly. The "user" elements carry
// password-equivalent stored forms; they stay in the XML and reach no log line.
class ZRN_DevicePropertiesUsers : public ZRN_DevicePropertiesBase {
public:
    ZRN_DevicePropertiesUsers() = default;
    ZRN_DevicePropertiesUsers(const ZRN_DevicePropertiesUsers& other);
    ~ZRN_DevicePropertiesUsers() override;
    // Base members, then clones of the other list's users; a failed clone ends the copy (logged).
    ZRN_DevicePropertiesUsers& operator=(const ZRN_DevicePropertiesUsers& other);

    ZRN_DevicePropertiesBase* Clone() const override;
    // Replaces the users by those of the element; a failure keeps the users read so far.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) override;
    // The first failure is returned and leaves the modified flag set.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const override;

    // Takes the user; marks modified.
    ZRN_Status AddUser(ZRN_User* user);
    size_t GetUserCount() const { return m_users.size(); }
    // 200 and null for an index not below the count.
    ZRN_Status GetUser(uint32_t index, ZRN_User** out) const;
    // 105 for a name that is not ASCII, 108 (no log line) when no user has the name.
    ZRN_Status FindUser(const std::wstring& name, ZRN_User** out) const;
    // As FindUser; a missing name is appended as a new administrator (marks modified).
    ZRN_Status FindOrAddUser(const std::wstring& name, ZRN_User** out);
    ZRN_Status RemoveAllUsers();
    // Gives every user without a realm the realm.
    void InheritRealm(const std::string& realm);

private:
    void DeleteUsers();

    std::deque<ZRN_User*> m_users;
};

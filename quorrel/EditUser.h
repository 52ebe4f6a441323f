#pragma once
#include <string>
#include "http/User.h"

// A user being edited in the access-control dialog: the user with the realm and the name its
// stored passwords were made under. Its passwords are valid while both still hold and it has
// stored passwords.
class ZRN_EditUser : public ZRN_User {
public:
    ZRN_EditUser() = default;
    // The user's name, access level and stored passwords; the name at password is its name.
    explicit ZRN_EditUser(const ZRN_User& user);

    bool ArePasswordsValid(const std::wstring& realm) const;

    std::wstring m_realmAtPassword;
    std::string m_nameAtPassword;
};

#include "EditUser.h"

ZRN_EditUser::ZRN_EditUser(const ZRN_User& user) {
    Reset(user.GetName());
    // An existing account keeps its own level; only a new user gets the default.
    SetAccessLevel(user.GetAccessLevel());
    m_nameAtPassword = user.GetName();
    CopyPasswords(user.GetPasswords());
}

bool ZRN_EditUser::ArePasswordsValid(const std::wstring& realm) const {
    return m_realmAtPassword == realm && m_nameAtPassword == GetName() && !GetPasswords().empty();
}

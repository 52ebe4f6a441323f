/*
 * Keeps a camera's user list as raw pointers that the list owns: they are deleted on destruction,
 * assignment, removal and a new read. Lookups hand out the stored pointers, which become invalid
 * with any of these. Names arrive as wide strings and are converted to ASCII before they are
 * compared or stored. Read and Write handle the enclosing element and leave the content of each
 * user to ZRN_User.
 */
#include "properties/DevicePropertiesUsers.h"
#include <new>
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "http/User.h"
#include "properties/DevicePropertiesKeys.h"
#include "xml/TokenUsers.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "users" table.
enum : int32_t {
    ID_USERS = 0,
    ID_USER = 1,
};
}  // namespace

// The base is default-constructed because the assignment copies its fields as well. The list is
// still empty then, so DeleteUsers has nothing to free.
ZRN_DevicePropertiesUsers::ZRN_DevicePropertiesUsers(const ZRN_DevicePropertiesUsers& other)
    : ZRN_DevicePropertiesBase() {
    *this = other;
}

ZRN_DevicePropertiesUsers::~ZRN_DevicePropertiesUsers() { DeleteUsers(); }

void ZRN_DevicePropertiesUsers::DeleteUsers() {
    for (ZRN_User* user : m_users) delete user;
    m_users.clear();
}

ZRN_DevicePropertiesUsers& ZRN_DevicePropertiesUsers::operator=(const ZRN_DevicePropertiesUsers& other) {
    if (this == &other) return *this;
    ZRN_DevicePropertiesBase::operator=(other);
    DeleteUsers();
    for (const ZRN_User* user : other.m_users) {
        // Users are cloned, since sharing pointers would delete them twice. An assignment cannot
        // return a status, so a failed clone is reported and ends the loop; the copy then holds
        // the users before it, in order.
        ZRN_User* copy = user ? ZRN_User::Clone(*user) : nullptr;
        if (!copy) {
            ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            break;
        }
        m_users.push_back(copy);
    }
    return *this;
}

ZRN_DevicePropertiesBase* ZRN_DevicePropertiesUsers::Clone() const {
    auto* copy = new (std::nothrow) ZRN_DevicePropertiesUsers(*this);
    if (!copy) ZRN_LOG(ZRN_LOG_ERROR, L"Out of memory copying the user list");
    return copy;
}

std::pair<const wchar_t*, const wchar_t*> ZRN_DevicePropertiesUsers::GetKeyAndCaption() const {
    return {ZRN_KEY_USERS.m_key, ZRN_KEY_USERS.m_caption};
}

// On success the list takes ownership and the caller must not delete the user. Names are not
// compared, so a second user of the same name is accepted.
ZRN_Status ZRN_DevicePropertiesUsers::AddUser(ZRN_User* user) {
    if (!user) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    m_users.push_back(user);
    SetModified(true);
    return ZRN_STATUS_OK;
}

// A null out is allowed and turns the call into a check of the index. The returned user still
// belongs to the list.
ZRN_Status ZRN_DevicePropertiesUsers::GetUser(uint32_t index, ZRN_User** out) const {
    if (index >= m_users.size()) {
        if (out) *out = nullptr;
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (out) *out = m_users[index];
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesUsers::FindUser(const std::wstring& name, ZRN_User** out) const {
    if (out) *out = nullptr;
    std::string ascii;
    // A name that cannot be converted returns the conversion's status, not "not found", so
    // FindOrAddUser does not go on to create a user for it.
    ZRN_Status status = WideToAscii(name.c_str(), ascii, ZRN_CONVERT_STRICT);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    for (ZRN_User* user : m_users) {
        // The first match wins when names occur twice.
        if (user && user->HasName(ascii)) {
            if (out) *out = user;
            return ZRN_STATUS_OK;
        }
    }
    // Returned without ZRN_FAIL because it is an ordinary answer, the one on which FindOrAddUser
    // goes on to add.
    return ZRN_STATUS_NOT_FOUND;
}

ZRN_Status ZRN_DevicePropertiesUsers::FindOrAddUser(const std::wstring& name, ZRN_User** out) {
    ZRN_Status status = FindUser(name, out);
    // Leaves both when the user was found, with out already set, and when the search failed.
    if (status != ZRN_STATUS_NOT_FOUND) return status;
    std::string ascii;
    status = WideToAscii(name.c_str(), ascii, ZRN_CONVERT_STRICT);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    auto* user = new (std::nothrow) ZRN_User();
    if (!user) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    status = user->Reset(ascii);
    // The new user is not in the list yet, so it has to be freed here.
    if (status != ZRN_STATUS_OK) {
        delete user;
        return ZRN_FAIL(status);
    }
    m_users.push_back(user);
    SetModified(true);
    if (out) *out = user;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesUsers::RemoveAllUsers() {
    DeleteUsers();
    SetModified(true);
    return ZRN_STATUS_OK;
}

void ZRN_DevicePropertiesUsers::InheritRealm(const std::string& realm) {
    for (ZRN_User* user : m_users) {
        // Fills in only users without a realm of their own. The modified flag is left alone.
        if (user && !user->IsAuthRealmSet()) user->SetAuthRealm(realm);
    }
}

ZRN_Status ZRN_DevicePropertiesUsers::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenUsers token;
    ZRN_Status status = StartElement(token, ID_USERS, writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    for (const ZRN_User* user : m_users) {
        if (!user) continue;
        status = user->WriteXml(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Cleared only once the end tag is out, so a failed write does not change the flag.
    SetModified(false);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesUsers::Read(ZRN_XmlReader& reader, ZRN_Token* parent) {
    // The old users go before anything is read, so a failed read leaves just the users completed
    // up to that point.
    DeleteUsers();
    ZRN_Status status = ReadAttributes(parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    ZRN_TokenUsers token;
    const bool empty = parent && parent->IsEmptyElement();
    while (!empty) {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (id == ID_USERS && kind == ZRN_XmlElement::ZRN_KIND_END) break;
        // Only the start of a "user" is accepted here. A nested "users" start tag fails, as does a
        // stray end tag.
        if (id != ID_USER || kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        auto* user = new (std::nothrow) ZRN_User();
        if (!user) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        // An empty-element "user" has no children to read.
        if (!token.IsEmptyElement()) {
            // Reads on through the end tag of "user", so the next round starts at the following
            // sibling.
            status = user->ReadXml(reader);
            if (status != ZRN_STATUS_OK) {
                delete user;
                return ZRN_FAIL(status);
            }
        }
        // Added only after its content was read, so a user that failed halfway does not enter the
        // list. An empty element adds a user as constructed.
        m_users.push_back(user);
    }
    SetModified(false);
    return ZRN_STATUS_OK;
}

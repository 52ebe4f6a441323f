/*
 * Holds the access-control group of a camera's configuration: an enable flag, a realm, a device id
 * and an owned users group, with its XML form. Read takes the element apart through ReadChildren,
 * which hands the nested users element to the users group, and Write puts the same parts out in a
 * fixed order. The users pointer may be null, after a failed allocation or a read of an element
 * without users, so code here tests it before use. Both directions clear the modified flag as
 * their last step, so a failure leaves it uncleared.
 */
#include "properties/DevicePropertiesAccessControl.h"
#include <new>
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "properties/DevicePropertiesKeys.h"
#include "xml/TokenAccessControl.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "accesscontrol" table.
enum : int32_t {
    // These values are row indexes, so they have to change together with the table's order.
    ID_ACCESSCONTROL = 0,
    ID_ENABLED = 1,
    ID_AUTHREALM = 2,
    ID_AUTHDEVICEID = 3,
    ID_USERS = 4,
};
}  // namespace

ZRN_DevicePropertiesAccessControl::ZRN_DevicePropertiesAccessControl()
    : m_users(new (std::nothrow) ZRN_DevicePropertiesUsers()) {
    if (!m_users) ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
}

// Starts with no users group; the assignment then allocates one if the source has one.
ZRN_DevicePropertiesAccessControl::ZRN_DevicePropertiesAccessControl(const ZRN_DevicePropertiesAccessControl& other)
    : ZRN_DevicePropertiesBase() {
    *this = other;
}

ZRN_DevicePropertiesAccessControl::~ZRN_DevicePropertiesAccessControl() = default;

ZRN_DevicePropertiesAccessControl& ZRN_DevicePropertiesAccessControl::operator=(
    const ZRN_DevicePropertiesAccessControl& other) {
    if (this == &other) return *this;
    ZRN_DevicePropertiesBase::operator=(other);
    m_enabled = other.m_enabled;
    m_authRealm = other.m_authRealm;
    m_authDeviceId = other.m_authDeviceId;
    // A missing users group is copied as missing, not replaced by an empty one.
    if (!other.m_users) {
        m_users.reset();
        return *this;
    }
    // An existing users object is kept and assigned into, so its address survives. If a new one
    // can't be allocated, the plain members are already copied and the group is left without
    // users.
    if (!m_users) m_users.reset(new (std::nothrow) ZRN_DevicePropertiesUsers());
    if (!m_users) {
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        return *this;
    }
    *m_users = *other.m_users;
    return *this;
}

// The caller owns the result, which is null when memory runs out. If just the users allocation
// fails, the copy is still returned, without users.
ZRN_DevicePropertiesBase* ZRN_DevicePropertiesAccessControl::Clone() const {
    auto* copy = new (std::nothrow) ZRN_DevicePropertiesAccessControl(*this);
    if (!copy) ZRN_LOG(ZRN_LOG_ERROR, L"Out of memory copying the access control");
    return copy;
}

std::pair<const wchar_t*, const wchar_t*> ZRN_DevicePropertiesAccessControl::GetKeyAndCaption() const {
    return {ZRN_KEY_ACCESS_CONTROL.m_key, ZRN_KEY_ACCESS_CONTROL.m_caption};
}

// The group's own flag answers first; the users are asked only for a deep check.
bool ZRN_DevicePropertiesAccessControl::IsModified(bool deep) const {
    if (ZRN_DevicePropertiesBase::IsModified(false)) return true;
    return deep && m_users && m_users->IsModified(true);
}

void ZRN_DevicePropertiesAccessControl::SetModelType(int32_t modelType) {
    ZRN_DevicePropertiesBase::SetModelType(modelType);
    if (m_users) m_users->SetModelType(modelType);
}

ZRN_Status ZRN_DevicePropertiesAccessControl::SetEnabled(bool enabled) {
    m_enabled = enabled;
    SetModified(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesAccessControl::SetAuthRealm(const std::string& realm) {
    m_authRealm = realm;
    SetModified(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesAccessControl::SetAuthDeviceId(const std::wstring& deviceId) {
    m_authDeviceId = deviceId;
    SetModified(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesAccessControl::ClearUsers() {
    // The old users are destroyed even when the allocation fails, which leaves the pointer null.
    m_users.reset(new (std::nothrow) ZRN_DevicePropertiesUsers());
    if (!m_users) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesAccessControl::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenAccessControl token;
    ZRN_Status status = StartElement(token, ID_ACCESSCONTROL, writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValueBool(ID_ENABLED, m_enabled).Write(writer);
    // An empty realm or device id is left out of the XML, while the enable flag is written even
    // when false. Each step runs only if the one before succeeded, so the first failure is the
    // status returned.
    if (status == ZRN_STATUS_OK && !m_authRealm.empty())
        status = token.SetValueAscii(ID_AUTHREALM, m_authRealm.c_str()).Write(writer);
    if (status == ZRN_STATUS_OK && !m_authDeviceId.empty())
        status = token.SetValue(ID_AUTHDEVICEID, m_authDeviceId).Write(writer);
    if (status == ZRN_STATUS_OK && m_users) status = m_users->Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    SetModified(false);
    return ZRN_STATUS_OK;
}

// Users are dropped first, so an element without them leaves none. The other members keep their
// earlier values when their elements are absent, and a failure midway leaves what was read so far.
ZRN_Status ZRN_DevicePropertiesAccessControl::Read(ZRN_XmlReader& reader, ZRN_Token* parent) {
    m_users.reset();
    ZRN_Status status = ReadAttributes(parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // An empty element has no children or end tag; looking for them would consume what follows it.
    // A null parent counts as not empty.
    if (!(parent && parent->IsEmptyElement())) {
        status = ReadChildren(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // Waits until all children are read, because the realm element may come after the users.
    if (m_users) m_users->InheritRealm(m_authRealm);
    SetModified(false);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesAccessControl::ReadChildren(ZRN_XmlReader& reader) {
    ZRN_TokenAccessControl token;
    for (;;) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (id == ID_ACCESSCONTROL && kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_STATUS_OK;
        // Children consume their own end tags, so an end tag met here other than the group's own
        // means broken nesting: id 0 with kind END finishes the loop, id 4 with kind END fails.
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        switch (id) {
        case ID_ENABLED:
            m_enabled = token.GetBool();
            break;
        case ID_AUTHREALM:
            // Characters outside ASCII become "?"; the read goes on.
            WideToAscii(token.GetElement().GetValue().c_str(), m_authRealm, ZRN_CONVERT_REPLACE);
            break;
        case ID_AUTHDEVICEID:
            m_authDeviceId = token.GetElement().GetValue();
            break;
        case ID_USERS:
            // A repeated users element replaces the earlier group rather than adding to it.
            m_users.reset(new (std::nothrow) ZRN_DevicePropertiesUsers());
            if (!m_users) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            status = m_users->Read(reader, &token);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            // Skips the end-tag step below, which is for the plain value elements; the users group
            // has read its element itself.
            continue;
        default:
            // A second "accesscontrol" or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        status = token.ReadEndIfNotEmpty(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}

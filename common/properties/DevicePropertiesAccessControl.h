#pragma once
#include <memory>
#include <string>
#include "properties/DevicePropertiesBase.h"
#include "properties/DevicePropertiesUsers.h"

// Whether a camera requires its clients to authenticate, element "accesscontrol": the flag, the
// authentication realm (ASCII), the device id used in authentication and the user list. Users
// read without a realm of their own take the group's.
class ZRN_DevicePropertiesAccessControl : public ZRN_DevicePropertiesBase {
public:
    // Not enabled, no realm, no device id, an empty user list.
    ZRN_DevicePropertiesAccessControl();
    ZRN_DevicePropertiesAccessControl(const ZRN_DevicePropertiesAccessControl& other);
    ~ZRN_DevicePropertiesAccessControl() override;
    ZRN_DevicePropertiesAccessControl& operator=(const ZRN_DevicePropertiesAccessControl& other);

    ZRN_DevicePropertiesBase* Clone() const override;
    // An element without "users" leaves no user list. A failure keeps what was read so far.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) override;
    // The first failure is returned and leaves the modified flag set.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    bool IsModified(bool deep) const override;
    void SetModelType(int32_t modelType) override;
    std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const override;

    bool GetEnabled() const { return m_enabled; }
    ZRN_Status SetEnabled(bool enabled);
    const std::string& GetAuthRealm() const { return m_authRealm; }
    ZRN_Status SetAuthRealm(const std::string& realm);
    const std::wstring& GetAuthDeviceId() const { return m_authDeviceId; }
    ZRN_Status SetAuthDeviceId(const std::wstring& deviceId);
    ZRN_DevicePropertiesUsers* GetUsers() const { return m_users.get(); }
    // A new empty user list in place of the old one.
    ZRN_Status ClearUsers();

private:
    ZRN_Status ReadChildren(ZRN_XmlReader& reader);

    bool m_enabled = false;
    std::wstring m_authDeviceId;
    std::string m_authRealm;
    std::unique_ptr<ZRN_DevicePropertiesUsers> m_users;
};

#pragma once
#include <string>
#include "properties/DevicePropertiesBase.h"

// A stream profile, element "profile": binds an encoder output to a video source and a PTZ
// configuration by their ids. An empty source turns the profile off.
class ZRN_DevicePropertiesVideoProfile : public ZRN_DevicePropertiesBase {
public:
    ZRN_DevicePropertiesVideoProfile() = default;
    ZRN_DevicePropertiesVideoProfile(const ZRN_DevicePropertiesVideoProfile& other) = default;
    ZRN_DevicePropertiesVideoProfile& operator=(const ZRN_DevicePropertiesVideoProfile& other) = default;
    ~ZRN_DevicePropertiesVideoProfile() override;

    ZRN_DevicePropertiesBase* Clone() const override;
    // The three ids are emptied first; the modified flag is cleared at the end tag.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) override;
    // "source", "encoder" and "ptz", each always; the first failure is returned.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const override;

    // Store and mark modified.
    void SetSource(const std::wstring& id);
    void SetEncoder(const std::wstring& id);
    void SetPtz(const std::wstring& id);
    const std::wstring& GetSource() const { return m_source; }
    const std::wstring& GetEncoder() const { return m_encoder; }
    const std::wstring& GetPtz() const { return m_ptz; }

private:
    std::wstring m_source;
    std::wstring m_encoder;
    std::wstring m_ptz;
};

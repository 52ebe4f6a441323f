#pragma once
#include "properties/DevicePropertiesVideoOutput.h"

// The camera's analog output, element "display": enabled, resolution, frame rate (written as
// "n,m" in "frameratenofm"; the older "framerate" is read only) and overlay mode.
class ZRN_DevicePropertiesVideoDisplay : public ZRN_DevicePropertiesVideoOutput {
public:
    ZRN_DevicePropertiesVideoDisplay() = default;
    ZRN_DevicePropertiesVideoDisplay(const ZRN_DevicePropertiesVideoDisplay& other) = default;
    ZRN_DevicePropertiesVideoDisplay& operator=(const ZRN_DevicePropertiesVideoDisplay& other) = default;
    ~ZRN_DevicePropertiesVideoDisplay() override;

    ZRN_DevicePropertiesBase* Clone() const override;
    // Members without an element keep their values; a failed read keeps what was read so far
    // (callers read into a fresh display). The modified flag is cleared at the end tag.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) override;
    // The first failure is returned; the modified flag is cleared after a complete write.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const override;
    int32_t GetOutputType() const override { return ZRN_OUTPUT_DISPLAY; }

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_enabled = true;
};

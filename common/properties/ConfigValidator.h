#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/Version.h"

class ZRN_Camera;
class ZRN_DeviceProperties;
class ZRN_DevicePropertiesVideo;

// The check of a camera's configuration before it is sent: errors the user must fix and warnings
// the user may accept. It shows nothing and changes nothing; items accumulate over runs, so one
// validator serves one run. The snapshot-upload URL it parses may carry a user and password: it
// never reaches a log line.
class ZRN_ConfigValidator {
public:
    // Item kinds: an address check code, a configuration error, a configuration warning. The
    // texts are those of EnumValueText.
    enum : int32_t { ZRN_ITEM_ADDRESS = 1, ZRN_ITEM_ERROR = 2, ZRN_ITEM_WARNING = 3 };
    // Where the camera keeps its main and boot-loader software versions.
    enum : int32_t { ZRN_VERSION_BOOT_LOADER = 0, ZRN_VERSION_MAIN = 1 };

    struct Item {
        int32_t m_kind;
        int32_t m_value;
        bool operator==(const Item&) const = default;
    };

    // What the version check and the video check take from the camera.
    struct Device {
        ZRN_Version m_bootLoader;
        ZRN_Version m_main;
        // 0 normal, 1 boot loader, 2 diagnostics, -1 not yet read.
        int32_t m_deviceMode = -1;
        int32_t m_modelType = 6;
    };

    // Mode 0: versions, then the properties; mode 1: the video group only; another mode is
    // logged and runs as mode 0. The record is the camera's when it has a configuration model.
    void Validate(ZRN_Camera& camera, int32_t mode);
    void Validate(const Device& device, ZRN_DeviceProperties* record, int32_t mode);

    void CheckVersions(const Device& device);
    void CheckProperties(ZRN_DeviceProperties& record, int32_t modelType);
    void CheckVideo(ZRN_DevicePropertiesVideo& video, int32_t modelType);

    bool HasErrors() const { return !m_errors.empty(); }
    bool HasWarnings() const { return !m_warnings.empty(); }
    const std::vector<Item>& GetErrors() const { return m_errors; }
    const std::vector<Item>& GetWarnings() const { return m_warnings; }
    // For each item: the prefix (when not null), the item's text and "\n".
    const std::wstring& GetErrorText(std::wstring& out, const wchar_t* prefix) const;
    const std::wstring& GetWarningText(std::wstring& out, const wchar_t* prefix) const;

private:
    void AddError(int32_t kind, int32_t value) { m_errors.push_back({kind, value}); }
    void AddWarning(int32_t value) { m_warnings.push_back({ZRN_ITEM_WARNING, value}); }
    void CheckAddress(ZRN_DeviceProperties& record);
    void CheckSnapshotUpload(ZRN_DevicePropertiesVideo& video);

    std::vector<Item> m_errors;
    std::vector<Item> m_warnings;
};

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

    // The range of the camera address (the multidrop id): one byte, as Pelco-D and Cohu carry it
    // (also over Ethernet), and as the Connection panel reaches a device on a serial link.
    static constexpr uint32_t ZRN_MULTIDROP_MIN = 1;
    static constexpr uint32_t ZRN_MULTIDROP_MAX = 255;
    static constexpr int32_t ZRN_PORT_MAX = 65535;
    enum : int32_t { ZRN_SERVICE_TCP = 1, ZRN_SERVICE_UDP = 0, ZRN_SERVICE_NO_TRANSPORT = -1 };

    // One network service of the device for the port checks: its name as the Ethernet protocols
    // dialog shows it, whether it is on, its port and transport (0 UDP, 1 TCP, -1 none chosen),
    // and the server that answers it: services of one server (the maker's protocol on its main
    // and additional ports; ONVIF and the web server) may share a port, 0 is a server of its own.
    struct Service {
        std::wstring m_name;
        bool m_enabled = false;
        int32_t m_port = 0;
        int32_t m_transport = ZRN_SERVICE_NO_TRANSPORT;
        int32_t m_server = 0;
    };
    // The services of a record: the maker's protocol on its main port (53935 over UDP, always on),
    // then the rows of the Ethernet protocols dialog in its order.
    static std::vector<Service> Services(ZRN_DeviceProperties& record);
    // The first two services that are on with one port and one transport and that no one server
    // answers both (first < second); false when each has a port of its own.
    static bool FindPortClash(const std::vector<Service>& services, size_t& first, size_t& second);
    // The sentence that names both, their transport and port.
    static std::wstring PortClashText(const Service& first, const Service& second);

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
    void AddError(int32_t kind, int32_t value) {
        m_errors.push_back({kind, value});
        m_errorTexts.emplace_back();
    }
    // An error whose text names what it found (a port, a protocol).
    void AddError(int32_t value, std::wstring text) {
        m_errors.push_back({ZRN_ITEM_ERROR, value});
        m_errorTexts.push_back(std::move(text));
    }
    void AddWarning(int32_t value) { m_warnings.push_back({ZRN_ITEM_WARNING, value}); }
    void CheckAddress(ZRN_DeviceProperties& record);
    // The camera address, the ports of the services that are on, and no two on one port.
    void CheckServices(ZRN_DeviceProperties& record);
    void CheckSnapshotUpload(ZRN_DevicePropertiesVideo& video);

    std::vector<Item> m_errors;
    // Beside each error: its own text, or empty for the text of its kind and value.
    std::vector<std::wstring> m_errorTexts;
    std::vector<Item> m_warnings;
};

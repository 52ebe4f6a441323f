#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

class ZRN_BufferRam;
class ZRN_Camera;
class ZRN_DevicePropertiesVideoOverlay;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// The body of a saved-device configuration document, in one of three kinds:
//   0  the whole device ("zovconfiguration" holding "device" with the camera's own element),
//      files ending in "zovcfg";
//   1  the overlay group only ("zovconfiguration" holding "overlay"), files ending in
//      "zovoverlay";
//   2  the configuration a camera of the maker's line reports ("corvane" directly under "zov").
// The documents carry users' stored passwords and the snapshot-upload URL: Save builds the
// document in memory and replaces the file in one rename with mode 0600, and nothing of their
// content reaches a log line. Load reads the document and leaves the camera or overlay as it was
// when any part of it fails.
class ZRN_ConfigSavedDevice {
public:
    enum : int32_t { KIND_DEVICE = 0, KIND_OVERLAY = 1, KIND_CORVANE = 2 };
    // A file larger than this is no configuration (it could never go to a camera) and is not read:
    // far above what the overlay images and fonts of a camera fill.
    static constexpr uint32_t MAX_FILE_SIZE = 1u << 30;

    ZRN_ConfigSavedDevice() = default;
    ZRN_ConfigSavedDevice(ZRN_Camera* camera, int32_t kind);
    virtual ~ZRN_ConfigSavedDevice();

    // Camera and kind; the explicit overlay is cleared.
    void Init(ZRN_Camera* camera, int32_t kind);
    // An explicit overlay group, no camera, kind 1.
    ZRN_Status InitOverlay(ZRN_DevicePropertiesVideoOverlay* overlay);
    // The explicit overlay, else the camera's video overlay group; null when there is none.
    ZRN_DevicePropertiesVideoOverlay* GetOverlay();

    // Kinds 0 and 1: the caller has read the start tag of "zovconfiguration"; kind 2: called right
    // after the reader's Begin. Reads up to the end of the document's body.
    virtual ZRN_Status Read(ZRN_XmlReader& reader);
    // Kinds 0 and 1: the whole "zovconfiguration" element.
    virtual ZRN_Status Write(ZRN_XmlWriter& writer);

    // The one save and the one load of these documents.
    ZRN_Status Save(const std::wstring& path);
    ZRN_Status Load(const std::wstring& path);
    // A document already in memory (kind 2: the configuration read back from the device).
    ZRN_Status LoadDocument(ZRN_BufferRam& document);

    // True when the text after the path's last "." is exactly "zovoverlay".
    static bool IsOverlayConfigFile(const std::wstring& path);

    // ----- documents without the access-control group -----
    // The whole document of Write in a buffer (from its start), with or without the
    // "accesscontrol" element of the device properties (which holds users' password hashes);
    // for copies that are never read back whole, such as a per-device backup.
    ZRN_Status WriteDocument(ZRN_BufferRam& document, bool withAccessControl);
    // ----- end of documents without the access-control group -----

    int32_t GetKind() const { return m_kind; }
    ZRN_Camera* GetCamera() const { return m_camera; }

private:
    ZRN_Status ReadDevice(ZRN_XmlReader& reader);
    ZRN_Status ReadCorvane(ZRN_XmlReader& reader, bool empty);
    ZRN_Status ReadDocument(ZRN_BufferRam& document);

    ZRN_Camera* m_camera = nullptr;
    ZRN_DevicePropertiesVideoOverlay* m_overlay = nullptr;
    int32_t m_kind = KIND_DEVICE;
};

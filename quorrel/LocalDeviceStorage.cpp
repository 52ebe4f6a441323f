/*
 * Keeps one backup of a camera's configuration on the local disk, in a folder named after the
 * camera's MAC address. SaveBackup writes a configuration document there, and LoadOverlayBackup
 * later reads only the overlay section back into the camera's properties. Both find the file
 * through GetBackupPath. A camera without a MAC address has no backup, which save and load treat
 * as success. Disk trouble in writing or opening the file is logged but not returned as an error,
 * whereas a document that can't be built or parsed is.
 */
#include "LocalDeviceStorage.h"
#include "SaveFailureNotice.h"
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include "camera/Camera.h"
#include "cameras/ConfigSavedDevice.h"
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/ProgramFolders.h"
#include "core/TextUtf.h"
#include "platform/os/AtomicFile.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "xml/TokenConfig.h"
#include "xml/TokenVideo.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"

ZRN_SOURCE_FILE();

// The path is emptied first, so it stays empty on failure. An unset MAC address gives NOT_FOUND,
// which both callers avoid by testing the address beforehand. The folder must end in a separator,
// because "Devices/" is appended directly.
ZRN_Status ZRN_LocalDeviceStorage::GetBackupPath(ZRN_Camera* camera, std::wstring& path) {
    path.clear();
    if (!camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const ZRN_MacAddress mac = camera->GetMacAddress();
    if (!mac.IsSet()) return ZRN_STATUS_NOT_FOUND;
    std::wstring folder;
    ZRN_Status st = OsGetApplicationDataFolder(folder);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    path = folder + L"Devices/" + mac.ToString() + L"/LastConfig.zovcfg";
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LocalDeviceStorage::SaveBackup(ZRN_Camera* camera) {
    if (!camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const ZRN_MacAddress mac = camera->GetMacAddress();
    ZRN_LOG(ZRN_LOG_DEV, L"DevCfg - Saving backup configuration for device '%S'",
            mac.IsSet() ? mac.ToString().c_str() : L"");
    if (!mac.IsSet()) return ZRN_STATUS_OK;
    std::wstring path;
    ZRN_Status st = GetBackupPath(camera, path);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The document is completed in memory before the disk is touched, so a failure while building
    // it leaves the previous backup as it was.
    ZRN_BufferRam document;
    ZRN_ConfigSavedDevice config(camera, ZRN_ConfigSavedDevice::KIND_DEVICE);
    st = config.WriteDocument(document, false);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t size = 0;
    document.GetReadableSize(size);
    // Folders 0700 and the file 0600; the old backup stays until the new one is complete. The
    // write logs its reason; the user is told of it through the save notice.
    int systemError = 0;
    st = OsWriteFileAtomic(path, document.GetData(), size, 0600, false, &systemError);
    // Called after success as well as failure, with the status telling which it was.
    ZRN_SaveFailureNotice::Report(ZRN_SaveFailureNotice::ZRN_KIND_BACKUP, path, st, systemError);
    if (st != ZRN_STATUS_OK) {
        std::wstring reason;
        // Prefers the system's error text, then the name of the status, then "?", so the log line
        // always has a reason.
        if (systemError == 0 || GetSystemErrorText(systemError, reason) != ZRN_STATUS_OK) {
            const wchar_t* name = GetStatusName(st);
            reason = name ? name : L"?";
        }
        ZRN_LOG(ZRN_LOG_INFO, L"DevCfg - Cannot create backup config at '%S': %S", path.c_str(), reason.c_str());
        return ZRN_STATUS_OK;
    }
    ZRN_LOG(ZRN_LOG_DEV, L"DevCfg - Done saving backup configuration");
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LocalDeviceStorage::LoadOverlayBackup(ZRN_Camera* camera) {
    if (!camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const ZRN_MacAddress mac = camera->GetMacAddress();
    if (!mac.IsSet()) return ZRN_STATUS_OK;
    std::wstring path;
    ZRN_Status st = GetBackupPath(camera, path);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    struct stat info;
    // No file simply means nothing to restore. Any other stat error falls through to the open
    // below, which logs its own reason.
    if (stat(ZRN_WideToUtf8(path).c_str(), &info) != 0 && errno == ENOENT) return ZRN_STATUS_OK;
    ZRN_LOG(ZRN_LOG_DEV, L"DevCfg - Loading backup configuration for device '%S'", mac.ToString().c_str());
    ZRN_BufferRam document;
    {
        // The inner scope destroys the file object before parsing starts; the reader works on the
        // copy in memory.
        ZRN_BufferDiskFile file;
        if (file.Open(path.c_str(), ZRN_BufferDiskFile::ZRN_ACCESS_READ,
                      ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_EXISTING) != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_INFO, L"DevCfg - Cannot open backup config at '%S': %S", path.c_str(),
                    ZRN_Utf8ToWide(std::strerror(file.GetOpenError())).c_str());
            return ZRN_STATUS_OK;
        }
        st = document.CopyFrom(file);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    ZRN_XmlReader reader;
    st = reader.Begin(&document, ZRN_XmlReader::ZRN_FORMAT_NONE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_TokenConfig root;
    st = root.Read(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The root must be an opening tag, so an empty root element is refused as a bad format.
    if (root.GetElement().GetName() != L"zovconfiguration" ||
        root.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_START)
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    auto* properties = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties());
    // A gap anywhere in this chain ends in the single test of overlay.
    ZRN_DevicePropertiesVideo* video = properties ? properties->GetVideo() : nullptr;
    ZRN_DevicePropertiesVideoOverlay* overlay = video ? video->GetOverlay() : nullptr;
    if (!overlay) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    ZRN_TokenVideo token;
    // Reads on until the first overlay element, the closing root tag or a read error. The match is
    // by name at any depth, and whatever follows that overlay section is left unread.
    for (;;) {
        st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const ZRN_XmlElement& element = token.GetElement();
        const int32_t kind = element.GetKind();
        if (element.GetName() == L"overlay" &&
            (kind == ZRN_XmlElement::ZRN_KIND_START || kind == ZRN_XmlElement::ZRN_KIND_EMPTY)) {
            // The group reads into a fresh copy and keeps what it has when the section is damaged.
            st = overlay->Read(reader, &token);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            ZRN_LOG(ZRN_LOG_DEV, L"DevCfg - Done loading backup configuration");
            return ZRN_STATUS_OK;
        }
        // Unlike a missing file, a backup without an overlay section is reported as a failure.
        if (element.GetName() == L"zovconfiguration" && kind == ZRN_XmlElement::ZRN_KIND_END) {
            ZRN_LOG(ZRN_LOG_ERROR, L"DevCfg - The backup configuration for the device does not contain an overlay section");
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
}

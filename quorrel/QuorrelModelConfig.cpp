// The device configuration of the maker's cameras: loading it from a file or from what the camera
// sent, resetting it, writing it into a buffer, and the per-device backup.
#include <memory>
#include <new>
#include "QuorrelModel.h"
#include "VideoSceneEdit.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "cameras/ConfigSavedDevice.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/StringTable.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesAccessControl.h"
#include "video/VideoPipeline.h"
#include "xml/XmlWriter.h"

// Replaces, resets, writes out and backs up the configuration held in a camera object. Loading and
// resetting follow one path: look up the camera's record, detach its editing scene, change the
// properties, fire the device-properties setting event, then attach the scene again and let its
// pipeline propagate the format. Loading and saving both go through a ZRN_ConfigSavedDevice made
// for the camera and a kind, and the kind also decides whose boot-loader texts survive a load.
ZRN_SOURCE_FILE();

namespace {

// Gives null for a null camera and also when the camera's properties are of another class, so
// callers test this one result.
ZRN_DeviceProperties* PropertiesOf(ZRN_Camera* camera) {
    return camera ? dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties()) : nullptr;
}

// The five boot-loader texts of a record.
struct BootTexts {
    // The index is the only link between Take and Put: slot 3 is the DHCP console text in both. A
    // new text needs a larger array and a line in each method.
    std::wstring m_texts[5];
    void Take(ZRN_DeviceProperties& p) {
        m_texts[0] = p.EditUbootCommand(false);
        m_texts[1] = p.EditUbootArgsConsole(false);
        m_texts[2] = p.EditUbootArgsNoConsole(false);
        m_texts[3] = p.EditUbootArgsDhcpConsole(false);
        m_texts[4] = p.EditUbootArgsDhcpNoConsole(false);
    }
    void Put(ZRN_DeviceProperties& p) const {
        p.EditUbootCommand(false) = m_texts[0];
        p.EditUbootArgsConsole(false) = m_texts[1];
        p.EditUbootArgsNoConsole(false) = m_texts[2];
        p.EditUbootArgsDhcpConsole(false) = m_texts[3];
        p.EditUbootArgsDhcpNoConsole(false) = m_texts[4];
    }
};

}  // namespace

ZRN_Status ZRN_QuorrelModel::LoadDeviceConfiguration(ZRN_Camera* camera, ZRN_BufferRam& source, int32_t kind,
                                                     ZRN_ModelEventSink* skip) {
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = GetCameraRecord(camera, record);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_VideoSceneEdit* scene = record->GetScene();
    // The scene lets go of the camera before the properties change under it. From here to the
    // reattachment below there must be no early return.
    if (scene) scene->SetCamera(nullptr);

    ZRN_DeviceProperties* properties = PropertiesOf(camera);
    // A copy, because the load overwrites the original. It stays null when the camera has no
    // access control, and the restore below is then skipped.
    std::unique_ptr<ZRN_DevicePropertiesAccessControl> keptAccess;
    if (properties && properties->GetAccessControl())
        keptAccess.reset(new (std::nothrow) ZRN_DevicePropertiesAccessControl(*properties->GetAccessControl()));
    // Boot-loader commands are later written to the camera: a file does not bring its own.
    BootTexts boot;
    if (properties && kind != ZRN_ConfigSavedDevice::KIND_CORVANE) boot.Take(*properties);

    // The document is read whole into the camera, which gets its old record back when any part
    // of it fails.
    ZRN_ConfigSavedDevice config(camera, kind);
    // The status is kept in st rather than returned at once, because the scene has to be attached
    // again after a failed load too.
    st = config.LoadDocument(source);
    if (st == ZRN_STATUS_OK && properties) {
        // Put back before the event and the backup below, so both see the camera's own texts and
        // not those of the document.
        if (kind != ZRN_ConfigSavedDevice::KIND_CORVANE) boot.Put(*properties);
        ZRN_DevicePropertiesAccessControl* access = properties->GetAccessControl();
        const std::wstring mac = camera->GetMacAddress().ToString();
        // Access control belongs to one device. If the loaded id is not this camera's MAC address,
        // as when a file saved from camera A is loaded into camera B, B's earlier access control
        // returns and the user is told.
        if (access && keptAccess && access->GetAuthDeviceId() != mac) {
            *access = *keptAccess;
            ZRN_AppMessageBox(ZRN_IDS(457), ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONINFORMATION);
        }
    }
    if (st == ZRN_STATUS_OK) {
        FireSetting(ZRN_ModelSettingEvent::ZRN_KIND_DEVICE_PROPERTIES, skip);
        if (camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_DEVICE_CONFIGURATION)) m_storage.SaveBackup(camera);
    }
    if (scene) {
        scene->SetCamera(camera);
        // The new configuration may bring another overlay size, which the pipeline's output reads
        // when the format changes. A scene that no pipeline shows needs nothing here.
        if (ZRN_VideoPipeline* pipeline = FindPipelineOfScene(scene)) pipeline->PropagateFormat(nullptr);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::ResetDeviceProperties(ZRN_Camera* camera, ZRN_ModelEventSink* skip) {
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = GetCameraRecord(camera, record);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_DeviceProperties* properties = PropertiesOf(camera);
    if (!properties) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // Allocated before the scene is detached, so running out of memory leaves scene, record and
    // properties untouched.
    std::unique_ptr<ZRN_DeviceProperties> fresh(new (std::nothrow) ZRN_DeviceProperties());
    if (!fresh) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_VideoSceneEdit* scene = record->GetScene();
    if (scene) scene->SetCamera(nullptr);
    record->SetConfigFileName(std::wstring());
    // The assignment below replaces the whole object, so the model type and the loaded state are
    // first carried over to the fresh one. Everything else takes its constructor's default.
    fresh->SetModelType(camera->GetModelType());
    fresh->SetLoaded(properties->GetLoaded());
    *properties = *fresh;
    FireSetting(ZRN_ModelSettingEvent::ZRN_KIND_DEVICE_PROPERTIES, skip);
    if (scene) {
        scene->SetCamera(camera);
        if (ZRN_VideoPipeline* pipeline = FindPipelineOfScene(scene)) pipeline->PropagateFormat(nullptr);
    }
    return ZRN_STATUS_OK;
}

// Needs only a camera, not a record in the model. The configuration must be written between Begin
// and End, and the buffer's content counts only when the result is OK.
ZRN_Status ZRN_QuorrelModel::SaveDeviceConfiguration(ZRN_Camera* camera, ZRN_BufferRam& buffer, int32_t kind) {
    if (!camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_XmlWriter writer;
    ZRN_Status st = writer.Begin(&buffer, 0);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_ConfigSavedDevice config(camera, kind);
    st = config.Write(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = writer.End();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::RefreshBackup(ZRN_Camera* camera) {
    // A null camera or one without the device configuration feature is passed over, and the call
    // still returns OK.
    if (camera && camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_DEVICE_CONFIGURATION)) m_storage.SaveBackup(camera);
    return ZRN_STATUS_OK;
}

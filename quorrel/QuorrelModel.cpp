/*
 * Keeps the connected camera, its record and the found devices, and passes changes on to the
 * windows through event sources. AddCamera takes a camera over and hands it the model's callback,
 * SetCurrentCamera then selects it and fires a setting event, and RemoveCamera takes all of this
 * back before it deletes the camera. Records are made on the first request for a held camera.
 * Shutdown ends the learn, the pipelines and the cameras in that order; the destructor then frees
 * what is still held, the found devices among it.
 */
#include "QuorrelModel.h"
#include <new>
#include "VideoSceneEdit.h"
#include "app/ModelApplicationEvent.h"
#include "app/ModelEventTaskBase.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "comm/CameraCommParams.h"
#include "core/Log.h"
#include "core/LogSite.h"
#include "core/StringTable.h"
#include "video/VideoPipeline.h"
#include "xml/SettingsQuorrel.h"

ZRN_SOURCE_FILE();

namespace {

// The fallback serves both when no table is installed and when the table lacks the id; it must not
// be null, since a std::wstring is built from it.
std::wstring StringOf(int32_t id, const wchar_t* fallback) {
    const ZRN_StringTable* table = ZRN_StringTable::GetInstalled();
    const std::wstring* text = table ? table->Find(id) : nullptr;
    return text ? *text : std::wstring(fallback);
}

}  // namespace

ZRN_QuorrelModel::ZRN_QuorrelModel() {
    m_startTime.SetLocalNow();
    std::wstring when;
    m_startTime.Format(when, 19);
    m_logCallback.GetLogFile().SetBaseName(L"_ZOVQuorrelLog");
    m_logCallback.GetLogFile().SetTitle(L"ZOV Quorrel running since " + when);
    m_logCallback.SetOwner(this);
    // The log now holds a pointer to a member of this model, which the destructor has to take back
    // before the members go.
    ZRN_Log::GetInstance()->SetCallback(&m_logCallback);
    m_learnParent.SetOwner(this);
    m_learnParent.GetEventSource()->SetFollower(&m_connectFollower);
    m_cameraCallback.SetOwner(this);
    m_videoStateCallback.SetOwner(this);
    m_fileCallback.SetOwner(this);
    m_transportCallback.SetOwner(this);
}

ZRN_QuorrelModel::~ZRN_QuorrelModel() {
    // The log and the learn source are detached first, so that stopping the learn and deleting
    // cameras below no longer report through this object's callback and follower.
    ZRN_Log::GetInstance()->SetCallback(nullptr);
    m_learnParent.GetEventSource()->SetFollower(nullptr);
    if (m_learnParent.IsRunning()) StopLearn();
    for (ZRN_Camera* camera : m_cameras) {
        ZRN_ModelEventTaskBase::PurgeCamera(camera);
        m_transportCallback.Unregister(camera);
        delete camera;
    }
    m_cameras.clear();
    for (auto& [camera, record] : m_records) {
        (void)camera;
        delete record;
    }
    m_records.clear();
    // Found devices belong to the model as well. A device that becomes the connected camera must
    // leave this list, or it would be deleted twice.
    for (ZRN_Camera* device : m_devices) delete device;
    m_devices.clear();
    // Reports still queued for the windows name this model's sources.
    ZRN_ModelEventTaskBase::PurgeModel(this);
}

void ZRN_QuorrelModel::RemoveSinkEverywhere(ZRN_ModelEventSink* sink) {
    // A source added to the model has to be listed here too, or a window that has gone would stay
    // registered in it.
    for (Source* source : {GetCameraEventSource(), GetVideoStateEventSource(), GetLearnEventSource(),
                           GetApplicationEventSource(), GetSettingEventSource(), GetLogEventSource(),
                           GetFileEventSource(), GetTransportEventSource()}) {
        if (source->Contains(sink)) source->Remove(sink);
    }
}

bool ZRN_QuorrelModel::HasCamera(ZRN_Camera* camera) const {
    if (!camera) return false;
    // Only addresses are compared and the camera is not dereferenced; the methods that take a
    // camera rely on this to refuse one the model does not hold.
    for (ZRN_Camera* c : m_cameras)
        if (c == camera) return true;
    return false;
}

void ZRN_QuorrelModel::FireSetting(int32_t kind, ZRN_ModelEventSink* skip) {
    ZRN_ModelSettingEvent event;
    event.m_model = this;
    event.m_kind = kind;
    m_settingSource.Fire(event, skip);
}

// ================================================================================ records

ZRN_Status ZRN_QuorrelModel::GetCameraRecord(ZRN_Camera* camera, ZRN_ModelCameraRecord*& record) {
    // Cleared first, so that the caller sees null after any failure.
    record = nullptr;
    if (!HasCamera(camera)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    auto it = m_records.find(camera);
    if (it != m_records.end()) {
        record = it->second;
        return ZRN_STATUS_OK;
    }
    auto* made = new (std::nothrow) ZRN_ModelCameraRecord(StringOf(192, L"DeviceConfiguration.zovcfg"));
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // The record enters the map only once it is filled; after a failure nothing is kept and the
    // next request starts afresh.
    ZRN_Status st = made->Fill(camera);
    if (st != ZRN_STATUS_OK) {
        delete made;
        return ZRN_FAIL(st);
    }
    m_records[camera] = made;
    record = made;
    return ZRN_STATUS_OK;
}

const wchar_t* ZRN_QuorrelModel::GetConfigFileName(ZRN_Camera* camera) {
    ZRN_ModelCameraRecord* record = nullptr;
    if (GetCameraRecord(camera, record) != ZRN_STATUS_OK) {
        // GetCameraRecord has already passed the real reason to ZRN_FAIL; callers here learn of
        // the failure only by the null.
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return nullptr;
    }
    return record->GetConfigFileName().c_str();
}

ZRN_Status ZRN_QuorrelModel::SetConfigFileName(ZRN_Camera* camera, const std::wstring& name) {
    ZRN_ModelCameraRecord* record = nullptr;
    ZRN_Status st = GetCameraRecord(camera, record);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    record->SetConfigFileName(name);
    return ZRN_STATUS_OK;
}

ZRN_ModelCameraRecord::TrafficCounters* ZRN_QuorrelModel::GetTrafficCounters(ZRN_Camera* camera) {
    ZRN_ModelCameraRecord* record = nullptr;
    if (GetCameraRecord(camera, record) != ZRN_STATUS_OK) {
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return nullptr;
    }
    return record->GetTrafficCounters();
}

// ================================================================================ cameras

ZRN_Status ZRN_QuorrelModel::AddCamera(ZRN_Camera* camera) {
    if (!camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // At most one camera is held: with A connected, adding B removes and deletes A first, so the
    // list ends as B alone. The new camera must therefore be a different object from the held one.
    // It does not become current until SetCurrentCamera is called.
    if (!m_cameras.empty()) RemoveCamera(m_cameras.front());
    if (ZRN_CameraCommParams* params = camera->GetCommParams())
        params->SetStreamOverTcp(ZRN_SettingsQuorrel::GetInstance().m_streamOverTCP.Value() != 0);
    m_cameras.push_back(camera);
    camera->SetCallback(&m_cameraCallback);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::RemoveCamera(ZRN_Camera* camera) {
    if (!HasCamera(camera)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // A developer test drives the camera from its own thread: it ends before the camera closes
    // and before any part of the camera is destroyed.
    camera->StopDeveloperTests();
    // The windows are told while the camera still exists, so that they can let go of it before its
    // parts are taken down.
    if (camera == m_currentCamera) {
        m_currentCamera = nullptr;
        FireSetting(ZRN_ModelSettingEvent::ZRN_KIND_CURRENT_CAMERA, nullptr);
    }
    auto it = m_records.find(camera);
    if (it != m_records.end()) {
        // The scene is reached through the record, so it goes first. DestroyCameraScene must leave
        // the map entry in place, because the iterator is used again below.
        if (it->second->GetScene()) DestroyCameraScene(camera, nullptr);
        delete it->second;
        m_records.erase(it);
    }
    ReleaseCameraPipelines(camera);
    // Once the camera is out of the list, HasCamera refuses it, so a call made while it closes
    // gets ZRN_STATUS_INVALID_PARAMETER.
    for (auto c = m_cameras.begin(); c != m_cameras.end(); ++c) {
        if (*c == camera) {
            m_cameras.erase(c);
            break;
        }
    }
    m_transportCallback.Unregister(camera);
    // The callback stays set during Close, so reports made while closing still go through it; the
    // purge below then drops those left in the queue.
    camera->Close();
    camera->SetCallback(nullptr);
    // Only this camera's queued reports go: another camera's, the learn's and the log's stay.
    ZRN_ModelEventTaskBase::PurgeCamera(camera);
    delete camera;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelModel::SetCurrentCamera(ZRN_Camera* camera) {
    // Null is accepted and means that no camera is current. The event fires even when the same
    // camera is set again.
    if (camera && !HasCamera(camera)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_currentCamera = camera;
    FireSetting(ZRN_ModelSettingEvent::ZRN_KIND_CURRENT_CAMERA, nullptr);
    return ZRN_STATUS_OK;
}

ZRN_Camera* ZRN_QuorrelModel::FindCameraByTransport(ZRN_Transport* transport) {
    // Without this test, null would match the first camera whose parameters have no transport yet.
    if (!transport) return nullptr;
    for (ZRN_Camera* camera : m_cameras) {
        ZRN_CameraCommParams* params = camera->GetCommParams();
        if (params && params->GetTransport() == transport) return camera;
    }
    return nullptr;
}

ZRN_Status ZRN_QuorrelModel::AddDevice(ZRN_Camera* camera) {
    if (!camera) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Duplicates are found by object, not by address, so two objects with the same address can
    // both be listed and FindDeviceByAddress returns the earlier one. On success the model owns
    // the device.
    for (ZRN_Camera* d : m_devices)
        if (d == camera) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_devices.push_back(camera);
    return ZRN_STATUS_OK;
}

ZRN_Camera* ZRN_QuorrelModel::FindDeviceByAddress(const std::wstring& text) {
    for (ZRN_Camera* device : m_devices) {
        ZRN_CameraCommParams* params = device->GetCommParams();
        if (params && params->GetAddress().GetText() == text) return device;
    }
    return nullptr;
}

// ============================================================================ application

bool ZRN_QuorrelModel::CanClose(bool query) {
    ZRN_ModelApplicationEvent event;
    event.m_model = this;
    event.m_code = query ? ZRN_ModelApplicationEvent::ZRN_CODE_CLOSE_QUERY : ZRN_ModelApplicationEvent::ZRN_CODE_CLOSING;
    // A listener answers by setting m_veto during this call, and the result is read from the same
    // event right after. Both the query and the closing notice return it.
    m_applicationSource.Fire(event, nullptr);
    return !event.m_veto;
}

ZRN_Status ZRN_QuorrelModel::Shutdown() {
    if (m_learnParent.IsRunning()) StopLearn();
    // Every pipeline is reset before the first one is deleted.
    for (ZRN_VideoPipeline* pipeline : m_pipelines) pipeline->Reset();
    while (!m_pipelines.empty()) {
        ZRN_VideoPipeline* pipeline = m_pipelines.front();
        // Taken off the list before it is stopped and deleted, so that nothing finds a dying
        // pipeline through m_pipelines.
        m_pipelines.pop_front();
        pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
        delete pipeline;
    }
    while (!m_cameras.empty()) RemoveCamera(m_cameras.front());
    // The loop above ends because RemoveCamera erases the camera it is given. The found devices
    // stay until the destructor, and a second Shutdown finds no pipelines or cameras left to end.
    m_cameras.clear();
    return ZRN_STATUS_OK;
}

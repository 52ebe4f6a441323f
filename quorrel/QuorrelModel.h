#pragma once
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>
#include "LocalDeviceStorage.h"
#include "ModelConnectFollower.h"
#include "ModelCameraRecord.h"
#include "app/EventSource.h"
#include "app/ModelEventCameraCallback.h"
#include "app/ModelEventFileCallback.h"
#include "app/ModelEventLogCallback.h"
#include "app/ModelEventTransportCallback.h"
#include "app/ModelEventVideoStateCallback.h"
#include "app/ModelLearnParent.h"
#include "cameras/LearnDevice.h"
#include "core/Timestamp.h"

class ZRN_BufferRam;
class ZRN_Camera;
class ZRN_LearnDeviceList;
class ZRN_ModelLearnStatusEvent;
class ZRN_VideoDevice;
class ZRN_VideoPipeline;
class ZRN_VideoScene;
class ZRN_VideoSceneEdit;

// The controller's application model: the connected camera with its user-interface record, the
// devices found by learning, the video pipelines, the link names, the learn parent and the event
// sources through which every report reaches the windows. UI thread only.
class ZRN_QuorrelModel {
public:
    using Source = ZRN_EventSourceT<ZRN_ModelEventSink>;
    static constexpr size_t MAX_RECENT_DEVICES = 64;

    ZRN_QuorrelModel();
    ~ZRN_QuorrelModel();
    ZRN_QuorrelModel(const ZRN_QuorrelModel&) = delete;
    ZRN_QuorrelModel& operator=(const ZRN_QuorrelModel&) = delete;

    // ----- accessors -----
    ZRN_Camera* GetCurrentCamera() const { return m_currentCamera; }
    Source* GetCameraEventSource() { return m_cameraCallback.GetEventSource(); }
    Source* GetVideoStateEventSource() { return m_videoStateCallback.GetEventSource(); }
    Source* GetLearnEventSource() { return m_learnParent.GetEventSource(); }
    Source* GetApplicationEventSource() { return &m_applicationSource; }
    Source* GetSettingEventSource() { return &m_settingSource; }
    Source* GetLogEventSource() { return m_logCallback.GetEventSource(); }
    Source* GetFileEventSource() { return m_fileCallback.GetEventSource(); }
    Source* GetTransportEventSource() { return m_transportCallback.GetEventSource(); }
    // Takes the sink out of every event source, for a window that goes while it listens.
    void RemoveSinkEverywhere(ZRN_ModelEventSink* sink);
    ZRN_MessageCallback* GetFileCallback() { return &m_fileCallback; }
    ZRN_ModelEventTransportCallback* GetTransportCallback() { return &m_transportCallback; }
    ZRN_ModelEventLogCallback* GetLogCallback() { return &m_logCallback; }
    std::deque<ZRN_Camera*>& GetDeviceList() { return m_devices; }
    const std::deque<ZRN_Camera*>& GetCameraList() const { return m_cameras; }
    const std::list<ZRN_VideoPipeline*>& GetPipelineList() const { return m_pipelines; }
    ZRN_LearnDevice& GetConnectionDevice() { return m_connectionDevice; }
    ZRN_LocalDeviceStorage& GetLocalDeviceStorage() { return m_storage; }
    ZRN_ModelLearnParent& GetLearnParent() { return m_learnParent; }
    bool IsConnecting() const { return m_connecting; }
    void ClearConnecting() { m_connecting = false; }
    bool IsConnectPending() const { return m_connectPending; }

    // ----- camera records -----
    ZRN_Status GetCameraRecord(ZRN_Camera* camera, ZRN_ModelCameraRecord*& record);
    const wchar_t* GetConfigFileName(ZRN_Camera* camera);
    ZRN_Status SetConfigFileName(ZRN_Camera* camera, const std::wstring& name);
    ZRN_ModelCameraRecord::TrafficCounters* GetTrafficCounters(ZRN_Camera* camera);
    ZRN_ModelCameraRecord::TrafficCounters* GetStatusTrafficCounters(ZRN_Camera* camera) {
        return GetTrafficCounters(camera);
    }

    // ----- cameras -----
    ZRN_Status AddCamera(ZRN_Camera* camera);
    ZRN_Status RemoveCamera(ZRN_Camera* camera);
    ZRN_Status SetCurrentCamera(ZRN_Camera* camera);
    ZRN_Camera* FindCameraByTransport(ZRN_Transport* transport);
    ZRN_Status AddDevice(ZRN_Camera* camera);
    ZRN_Camera* FindDeviceByAddress(const std::wstring& text);

    // ----- application -----
    bool CanClose(bool query);
    ZRN_Status Shutdown();

    // ----- connecting and learning -----
    ZRN_Status Connect(const ZRN_LearnDeviceList& request, ZRN_ModelEventSink* skip);
    ZRN_Status StartLearn(const ZRN_LearnDeviceList& request);
    ZRN_Status StopLearn();
    ZRN_Status FinishLearn(int32_t waitMs);
    ZRN_Status AcknowledgeConnect();
    void ConnectDevice(ZRN_Camera* camera);
    // After the windows have seen a learn-status event: a found device that no window took for a
    // pending connection is connected, and the end of a learn ends the connect state (both flags),
    // so that no connection outlives its learn whatever panels show. A learn started meanwhile is
    // left alone.
    void FollowLearnStatus(ZRN_ModelLearnStatusEvent& event);
    ZRN_Status RefreshLinks();
    ZRN_Status AddLink(const std::wstring& name);
    ZRN_Status GetLinks(std::deque<std::wstring>& links);
    // The recent-device URL of a connected camera (its link, the connection record, its MAC
    // address and name).
    std::wstring BuildRecentDeviceUrl(ZRN_Camera* camera);
    // Puts the URL at the front of the list, dropping an older entry of the same device and
    // anything past 64 entries.
    static void AddRecentDevice(std::deque<std::wstring>& list, const std::wstring& url);
    static bool IsSameRecentDevice(const std::wstring& a, const std::wstring& b);
    // Where serial links are looked for: a folder of tty entries (those with a "device" entry
    // inside have hardware behind them) and the folder of their device nodes.
    void SetSerialSearchFolders(const std::wstring& ttyClassFolder, const std::wstring& deviceFolder);

    // ----- pipelines and scenes -----
    ZRN_Status CreateVideoPipeline(ZRN_Camera* camera, ZRN_VideoDevice* device, ZRN_VideoScene* scene,
                                   ZRN_VideoPipeline*& pipeline);
    ZRN_Status DestroyVideoPipeline(ZRN_VideoPipeline** pipeline);
    ZRN_Status SetVideoPipelineRunning(ZRN_VideoPipeline* pipeline, int32_t run);
    ZRN_Status CreateCameraScene(ZRN_Camera* camera, ZRN_VideoSceneEdit*& scene);
    ZRN_Status DestroyCameraScene(ZRN_Camera* camera, ZRN_VideoSceneEdit** scene);
    ZRN_Status SetEditMode(ZRN_Camera* camera, bool on);
    bool GetEditMode(ZRN_Camera* camera);
    ZRN_Status GetCameraVideoState(ZRN_Camera* camera, int32_t& state);
    ZRN_Status SetCameraVideoRunning(ZRN_Camera* camera, int32_t run);

    // ----- device configuration -----
    ZRN_Status LoadDeviceConfiguration(ZRN_Camera* camera, ZRN_BufferRam& source, int32_t kind,
                                       ZRN_ModelEventSink* skip);
    ZRN_Status ResetDeviceProperties(ZRN_Camera* camera, ZRN_ModelEventSink* skip);
    // The configuration of the kind into the buffer; the caller that writes it to a file refreshes
    // the backup (RefreshBackup) once the file is written, so that a save that fails changes
    // nothing on disk.
    ZRN_Status SaveDeviceConfiguration(ZRN_Camera* camera, ZRN_BufferRam& buffer, int32_t kind);
    ZRN_Status RefreshBackup(ZRN_Camera* camera);

    // Fires a setting event on the setting source.
    void FireSetting(int32_t kind, ZRN_ModelEventSink* skip);

private:
    bool HasCamera(ZRN_Camera* camera) const;
    ZRN_VideoPipeline* FindPipelineOfScene(ZRN_VideoScene* scene);
    // Stops the camera's pipelines and lets their outputs keep the overlay size they read last,
    // before the camera goes.
    void ReleaseCameraPipelines(ZRN_Camera* camera);
    ZRN_Status StartLearnSequence(const ZRN_LearnDeviceList& request);
    // The device-side feeds of the setting "DeviceSide" that name the camera's link.
    void StartFeeds(ZRN_Camera* camera);

    std::deque<ZRN_Camera*> m_cameras;
    ZRN_Camera* m_currentCamera = nullptr;
    ZRN_ModelEventCameraCallback m_cameraCallback;
    std::list<ZRN_VideoPipeline*> m_pipelines;
    ZRN_ModelEventVideoStateCallback m_videoStateCallback;
    std::map<ZRN_Camera*, ZRN_ModelCameraRecord*> m_records;
    std::deque<ZRN_Camera*> m_devices;
    ZRN_LocalDeviceStorage m_storage;
    ZRN_ModelConnectFollower m_connectFollower{this};
    ZRN_ModelLearnParent m_learnParent;
    bool m_connecting = false;
    bool m_connectPending = false;
    ZRN_LearnDevice m_connectionDevice;
    std::deque<std::wstring> m_links;
    Source m_applicationSource;
    Source m_settingSource;
    ZRN_ModelEventLogCallback m_logCallback;
    ZRN_ModelEventFileCallback m_fileCallback;
    ZRN_ModelEventTransportCallback m_transportCallback;
    ZRN_Timestamp m_startTime;
    std::wstring m_ttyClassFolder = L"/sys/class/tty";
    std::wstring m_deviceFolder = L"/dev";
};

#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "camera/Camera.h"
#include "core/Status.h"

class ZRN_VideoSceneEdit;

// The model's user-interface state of one connected camera: its configuration file name, its
// editing scene, the selected tour and preset with a copy of the tours, the file transfer that
// runs on it and its traffic counters.
class ZRN_ModelCameraRecord {
public:
    using TourStep = ZRN_Camera::ZRN_stTourStep;

    // Transfer state: status, kind, direction, state (phase), elapsed ms, percent.
    struct TransferState {
        int32_t m_status = 0;
        int32_t m_kind = 0;
        int32_t m_direction = 0;
        int32_t m_state = 0;
        uint32_t m_elapsedMs = 0;
        uint32_t m_percent = 0;
    };
    struct TrafficCounters {
        uint32_t m_bytesSent = 0;
        uint32_t m_bytesReceived = 0;
        uint32_t m_messagesSent = 0;
        uint32_t m_messagesReceived = 0;
        uint64_t m_videoBytes = 0;
    };
    static constexpr uint32_t TOKEN_RELEASED = 0x80000000u;

    explicit ZRN_ModelCameraRecord(const std::wstring& configFileName);
    ~ZRN_ModelCameraRecord();
    ZRN_ModelCameraRecord(const ZRN_ModelCameraRecord&) = delete;
    ZRN_ModelCameraRecord& operator=(const ZRN_ModelCameraRecord&) = delete;

    // Selections and the tours from the camera: tour 0 and preset 0 selected when it has them.
    ZRN_Status Fill(ZRN_Camera* camera);

    int32_t GetSelectedTour() const { return m_selectedTour; }
    void SetSelectedTour(int32_t tour) { m_selectedTour = tour; }
    int32_t GetSelectedPreset() const { return m_selectedPreset; }
    void SetSelectedPreset(int32_t preset) { m_selectedPreset = preset; }
    int32_t GetStepsPerTour() const { return m_stepsPerTour; }
    int32_t GetTourCount() const { return static_cast<int32_t>(m_tours.size()); }
    // The steps of a tour (steps-per-tour pairs); null for a tour the record has not.
    TourStep* GetTourSteps(int32_t tour);
    // One past the last step whose preset or dwell is not -1; 0 when all are empty.
    int32_t GetUsedStepCount(int32_t tour);

    // A new token (kind in the upper 16 bits, a tick-derived number 5..32767 below); 0 when a
    // transfer is held already.
    uint32_t BeginTransfer(int32_t kind, int32_t direction);
    // Ends the transfer whose token the reference holds (the reference becomes 0); 201 otherwise.
    ZRN_Status EndTransfer(uint32_t& token);
    // release: the window that holds the token lets it go (the reference becomes 0); !release: a
    // window takes a released transfer back (the token is given through the reference). 201
    // when the transfer is not in the state needed.
    ZRN_Status ReleaseTransfer(bool release, uint32_t& token);
    void SetTransferState(int32_t status, int32_t state, uint32_t elapsedMs, uint32_t percent);
    TransferState GetTransferState() const { return m_transfer; }
    bool HasTransfer() const { return m_token != 0; }
    bool IsTransferReleased() const { return (m_token & TOKEN_RELEASED) != 0; }
    uint32_t GetToken() const { return m_token; }
    void SetVideoSuspended(bool on) { m_videoSuspended = on; }
    bool IsVideoSuspended() const { return m_videoSuspended; }

    const std::wstring& GetConfigFileName() const { return m_configFileName; }
    void SetConfigFileName(const std::wstring& name) { m_configFileName = name; }
    ZRN_VideoSceneEdit* GetScene() const { return m_scene; }
    void SetScene(ZRN_VideoSceneEdit* scene) { m_scene = scene; }
    bool GetEditMode() const { return m_editMode; }
    void SetEditMode(bool on) { m_editMode = on; }
    TrafficCounters* GetTrafficCounters() { return &m_traffic; }

private:
    std::wstring m_configFileName;
    ZRN_VideoSceneEdit* m_scene = nullptr;
    bool m_editMode = true;
    int32_t m_selectedTour = -1;
    int32_t m_selectedPreset = -1;
    int32_t m_stepsPerTour = 0;
    std::vector<std::vector<TourStep>> m_tours;
    uint32_t m_token = 0;
    TransferState m_transfer;
    bool m_videoSuspended = false;
    TrafficCounters m_traffic;
};

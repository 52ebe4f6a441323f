#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "ModelCameraRecord.h"
#include "core/Status.h"

class ZRN_BufferDiskFile;
class ZRN_Camera;
class ZRN_ModelEventSink;
class ZRN_QuorrelModel;

// Turns the user's commands into operations on the model and on the current camera: the
// selected tour and preset, the preset and tour commands with their error boxes, the camera's
// file transfers, and the power block that keeps the machine awake and holds off shutdown while
// a transfer to the device runs. UI thread only.
//
// The power block asks the login manager (org.freedesktop.login1 on the system bus) for a
// "sleep:idle" inhibitor while the system must stay up and a "shutdown" inhibitor with the text
// of string 549 for the main window, and the desktop's screen saver
// (org.freedesktop.ScreenSaver on the session bus) to stay off; each is let go by closing its
// descriptor or by UnInhibit. A service that is absent gives one log line and nothing is held.
class ZRN_ModelController {
public:
    enum : int32_t {
        ZRN_TRANSFER_CONFIGURATION = 5,
        ZRN_TRANSFER_OPERATIONS_LOG = 6,
        ZRN_DIRECTION_FROM_DEVICE = 0,
        ZRN_DIRECTION_TO_DEVICE = 1,
        ZRN_STATE_STARTED = 2,
        ZRN_STATE_STOP_VIDEO = 8,
        ZRN_STATE_FINISHED = 10,
    };
    enum : uint32_t { ZRN_HELD_SYSTEM = 1, ZRN_HELD_DISPLAY = 2 };

    ZRN_ModelController();
    ~ZRN_ModelController();
    ZRN_ModelController(const ZRN_ModelController&) = delete;
    ZRN_ModelController& operator=(const ZRN_ModelController&) = delete;

    void SetModel(ZRN_QuorrelModel* model) { m_model = model; }
    ZRN_QuorrelModel* GetModel() const { return m_model; }
    // The window the shutdown block is asked for (the main window).
    void SetMainWindow(void* window) { m_mainWindow = window; }

    // ----- power and shutdown -----
    void BeginPowerBlock();
    void EndPowerBlock();
    ZRN_Status KeepSystemAwake();
    ZRN_Status KeepDisplayOn();
    ZRN_Status ReleaseSystemAwake();
    ZRN_Status ReleaseDisplayOn();
    ZRN_Status SetShutdownBlock(void* window, int32_t stringId);
    ZRN_Status ReleaseShutdownBlock();
    uint32_t GetHeldFlags() const { return m_held; }
    void* GetShutdownBlockWindow() const { return m_shutdownWindow; }

    // ----- selections -----
    ZRN_Status GetSelectedPreset(ZRN_Camera* camera, int32_t& index);
    ZRN_Status GetSelectedTour(ZRN_Camera* camera, int32_t& index);
    ZRN_Status SelectPreset(ZRN_Camera* camera, int32_t index, ZRN_ModelEventSink* skip);
    ZRN_Status SelectTour(ZRN_Camera* camera, int32_t index, ZRN_ModelEventSink* skip);
    ZRN_Status GetTourSteps(ZRN_Camera* camera, int32_t tour, ZRN_ModelCameraRecord::TourStep*& steps);
    ZRN_Status GetTourStepCount(ZRN_Camera* camera, int32_t tour, int32_t& count);
    bool CanGotoPreset();
    bool CanRunTour();

    // ----- preset and tour commands on the current camera -----
    ZRN_Status GotoSelectedPreset();
    ZRN_Status SaveSelectedPreset();
    ZRN_Status SaveTour();
    ZRN_Status StartTour();
    ZRN_Status StopTour();
    // Sends the selected tour without steps (the camera writes it empty) and empties the
    // record's copy; string 241 when that fails.
    ZRN_Status DeleteTour();
    // 0 save, 1 start, 2 stop; any other command does nothing and gives 0.
    ZRN_Status TourCommand(int32_t command);

    // ----- file transfers -----
    ZRN_Status ReadConfiguration(ZRN_Camera* camera, ZRN_ModelEventSink* skip, uint32_t& token);
    ZRN_Status ReadOperationsLog(ZRN_Camera* camera, int32_t logType, ZRN_ModelEventSink* skip, uint32_t& token);
    ZRN_Status InstallFile(ZRN_Camera* camera, int32_t installType, const std::wstring& file, ZRN_ModelEventSink* skip,
                           uint32_t& token);
    // Installs the software of the type (1 boot loader, 2 kernel, 3 application, 4, 7 main-board
    // firmware) from a file the caller opened for reading; the file is taken in every case (a
    // transfer that cannot start closes it). Keeps the machine awake while it runs.
    ZRN_Status InstallSoftware(ZRN_Camera* camera, int32_t type, ZRN_BufferDiskFile* file, ZRN_ModelEventSink* skip,
                               uint32_t& token);
    ZRN_Status WriteConfiguration(ZRN_Camera* camera, ZRN_ModelEventSink* skip, uint32_t& token);
    ZRN_Status EraseOnDevice(ZRN_Camera* camera, int32_t eraseType, ZRN_ModelEventSink* skip, uint32_t& token);
    ZRN_Status EndFileTransfer(ZRN_Camera* camera, ZRN_Status status, ZRN_ModelEventSink* skip, uint32_t& token);
    void UpdateFileTransfer(ZRN_Camera* camera, ZRN_Status status, int32_t state, uint32_t elapsedMs, uint32_t percent);
    bool HasFileTransfer(ZRN_Camera* camera, bool activeOnly);
    uint32_t GetTransferToken(ZRN_Camera* camera);
    bool IsCurrentFileTransfer(ZRN_Camera* camera, uint32_t token);
    ZRN_Status GetFileTransferState(ZRN_Camera* camera, ZRN_ModelCameraRecord::TransferState& state);
    ZRN_Status ReleaseFileTransfer(ZRN_Camera* camera, uint32_t& token);
    ZRN_Status AdoptFileTransfer(ZRN_Camera* camera, int32_t kind, uint32_t& token);
    bool ConfirmInterrupt(ZRN_Camera* camera, int32_t questionId);
    ZRN_Status ResetDevice(ZRN_Camera* camera);
    void SetVideoAfterTransfer(ZRN_Camera* camera, int32_t mode);
    ZRN_Status AddDevice(ZRN_Camera* camera);
    void ConnectDevice(ZRN_Camera* camera);

private:
    ZRN_Status StartTransfer(ZRN_Camera* camera, bool powerBlock, int32_t kind, int32_t direction,
                             ZRN_ModelEventSink* skip, uint32_t& token, const std::function<ZRN_Status()>& operation,
                             bool endOnEarlyFailure);
    ZRN_Status CurrentRecord(ZRN_Camera*& camera, ZRN_ModelCameraRecord*& record);
    void StopVideoForTransfer(ZRN_Camera* camera, ZRN_ModelCameraRecord* record);
    // After a failed transfer: the properties of a configuration send that failed count as unsent again.
    void KeepUnsentConfiguration(ZRN_Camera* camera, const ZRN_ModelCameraRecord::TransferState& failed);
    void RestartVideoAfterTransfer(ZRN_Camera* camera, ZRN_ModelCameraRecord* record);

    ZRN_QuorrelModel* m_model = nullptr;
    void* m_shutdownWindow = nullptr;
    uint32_t m_held = 0;
    void* m_mainWindow = nullptr;
    int m_sleepFd = -1;      // the login manager's "sleep:idle" inhibitor
    int m_shutdownFd = -1;   // its "shutdown" inhibitor
    uint32_t m_screenSaverCookie = 0;
};

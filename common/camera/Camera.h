#pragma once
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "camera/CameraAxisState.h"
#include "camera/CameraSetting.h"
#include "camera/MessageIds.h"
#include "comm/CameraContext.h"
#include "comm/MacAddress.h"
#include "comm/MessageParent.h"
#include "core/CollectionSafeWaitable.h"
#include "core/CriticalSection.h"
#include "core/Guid.h"
#include "core/Semaphore.h"
#include "core/Status.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "camera/ITextOverlays.h"

class ZRN_Address;
class ZRN_BufferRam;
class ZRN_CameraCallback;
class ZRN_CameraCommParams;
class ZRN_CameraParameters;
class ZRN_CameraResponder;
class ZRN_IDeviceProperties;
class ZRN_IDeviceOperationsLog;
class ZRN_Message;
class ZRN_ThreadDelayQueue;
class ZRN_Transport;
class ZRN_VideoComponent;
// Camera XML and file transfers.
class ZRN_MessageCallback;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// The controller's model of one device on one link. It holds the last known value of every
// camera setting with a read state and a write state, turns every change a caller asks for into
// a pending write, and runs pending writes and reads one message at a time on the link (the
// scheduler). Each message it starts is its child; when a child finishes, the response
// dispatcher (OnChildDone) stores the result, updates the states, tells the owner through the
// callback and runs the scheduler again.
//
// Threads: setters and getters run on the UI thread (or the device side of a codec),
// completions on the Worker or the thread of the link that completed the message, delayed
// re-reads on the camera's delay-queue thread. Every change
// that spans fields happens under the camera lock; single values are atomic, so getters of a
// number read without the lock; getters of a text or a pair take the lock.
class ZRN_Camera : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    // Feature ids: one flag per id; a set flag means the device supports the operation.
    enum ZRN_eCameraFeature : int32_t {
        ZRN_FEATURE_ZOOM = 0,
        ZRN_FEATURE_DIGITAL_ZOOM_SWITCH = 1,
        ZRN_FEATURE_FOCUS = 2,
        ZRN_FEATURE_AUTO_FOCUS = 3,
        ZRN_FEATURE_IRIS = 4,
        ZRN_FEATURE_AUTO_IRIS = 5,
        ZRN_FEATURE_PAN = 6,
        ZRN_FEATURE_TILT = 7,
        ZRN_FEATURE_IR_TYPE = 8,
        ZRN_FEATURE_VIDEO = 9,
        ZRN_FEATURE_DEVICE_CONFIGURATION = 10,
        ZRN_FEATURE_SOFTWARE_INSTALL = 11,
        ZRN_FEATURE_PRESETS = 12,
        ZRN_FEATURE_TOURS = 13,
        ZRN_FEATURE_SERIAL_PROTOCOL = 14,
        ZRN_FEATURE_DEVICE_MODE = 15,
        ZRN_FEATURE_CAMERA_POWER = 16,
        ZRN_FEATURE_WHITE_BALANCE = 17,
        ZRN_FEATURE_WHITE_BALANCE_GAIN = 18,
        ZRN_FEATURE_VIDEO_OUTPUT = 19,
        ZRN_FEATURE_VIDEO_OUTPUT_FORMAT = 20,
        ZRN_FEATURE_IMAGE_STABILIZATION = 21,
        ZRN_FEATURE_EIS_PAN_TILT = 22,
        ZRN_FEATURE_MAX_AGC = 23,
        ZRN_FEATURE_SHUTTER_SPEED = 24,
        ZRN_FEATURE_DAY_SHUTTER = 25,
        ZRN_FEATURE_NIGHT_SHUTTER = 26,
        ZRN_FEATURE_SLOW_SHUTTER = 27,
        ZRN_FEATURE_DAY_NIGHT_MODE = 28,
        ZRN_FEATURE_LIGHT_LEVEL = 29,
        ZRN_FEATURE_DIGITAL_ZOOM = 30,
        ZRN_FEATURE_ZONES = 31,
        ZRN_FEATURE_ID_DISPLAY = 32,
        ZRN_FEATURE_AZIMUTH_ELEVATION_DISPLAY = 33,
        ZRN_FEATURE_DIRECTION_DISPLAY = 34,
        ZRN_FEATURE_SINGLE_DIRECTION_DISPLAY = 35,
        ZRN_FEATURE_DEVICE_LOG_RECENT = 36,
        ZRN_FEATURE_DEVICE_LOG_PERSISTENT = 37,
        ZRN_FEATURE_WIPER = 38,
        ZRN_FEATURE_ON_SCREEN_MENU = 39,
        ZRN_FEATURE_EXPOSURE_MODE = 40,
        ZRN_FEATURE_DEFOG = 41,
        ZRN_FEATURE_WIDE_DYNAMIC_RANGE = 42,
        ZRN_FEATURE_BRIGHTNESS = 43,
        ZRN_FEATURE_IRIS_POSITION = 44,
        ZRN_FEATURE_GAIN_POSITION = 45,
        ZRN_FEATURE_MAINTENANCE_MODE = 46,
        ZRN_FEATURE_BLOCK_CAMERA_TYPE = 47,
        ZRN_FEATURE_STATUS_WHITE_BALANCE = 48,
        ZRN_FEATURE_STATUS_VIDEO_OUTPUT = 49,
        ZRN_FEATURE_MAX_DIGITAL_ZOOM = 50,
        ZRN_FEATURE_ZOOM_SPEED = 51,
        ZRN_FEATURE_PASS_THROUGH = 52,
        ZRN_FEATURE_BLOCK_CAMERA_PRESETS = 53,
        ZRN_FEATURE_CURRENT_PRESET = 54,
        ZRN_FEATURE_COUNT = 55,
    };

    // Setting ids fired through ZRN_CameraCallback::OnSettingChanged.
    enum ZRN_eCameraSetting : int32_t {
        ZRN_SETTING_MODEL_TYPE = 0,
        ZRN_SETTING_ZOOM_POSITION = 1,
        ZRN_SETTING_MAX_DIGITAL_ZOOM = 3,
        ZRN_SETTING_ZOOM_SPEED = 4,
        ZRN_SETTING_AUTO_FOCUS = 5,
        ZRN_SETTING_BRIGHTNESS = 6,
        ZRN_SETTING_AUTO_IRIS = 7,
        ZRN_SETTING_IR_TYPE = 8,
        ZRN_SETTING_PAN = 9,
        ZRN_SETTING_TILT = 10,
        ZRN_SETTING_CAMERA_POWER = 11,
        ZRN_SETTING_VIDEO_OUTPUT = 12,
        ZRN_SETTING_VIDEO_OUTPUT_FORMAT = 13,
        ZRN_SETTING_WHITE_BALANCE = 14,
        ZRN_SETTING_WHITE_BALANCE_GAIN = 15,
        ZRN_SETTING_IMAGE_STABILIZATION = 16,
        ZRN_SETTING_MAX_AGC = 17,
        ZRN_SETTING_SHUTTER_SPEED = 18,
        ZRN_SETTING_SLOW_SHUTTER = 19,
        ZRN_SETTING_DAY_SHUTTER_SPEED = 20,
        ZRN_SETTING_NIGHT_SHUTTER_SPEED = 21,
        ZRN_SETTING_TOUR = 22,
        ZRN_SETTING_PRESET_NAMES = 23,
        ZRN_SETTING_CURRENT_PRESET = 24,
        ZRN_SETTING_PRESSURE = 25,
        ZRN_SETTING_TEMPERATURE = 26,
        ZRN_SETTING_REFRESH_ALL = 27,
        ZRN_SETTING_DEVICE_TIME = 28,
        ZRN_SETTING_DEFAULTS = 29,
        ZRN_SETTING_WIPER = 30,
        ZRN_SETTING_ON_SCREEN_MENU = 31,
        ZRN_SETTING_EXPOSURE_MODE = 32,
        ZRN_SETTING_DEFOG = 33,
        ZRN_SETTING_WIDE_DYNAMIC_RANGE = 34,
        ZRN_SETTING_DAY_NIGHT_MODE = 35,
        ZRN_SETTING_IRIS_POSITION = 36,
        ZRN_SETTING_GAIN_POSITION = 37,
        ZRN_SETTING_MAINTENANCE_MODE = 38,
        ZRN_SETTING_ID_LINES = 39,
        ZRN_SETTING_EIS_PAN_TILT = 40,
        ZRN_SETTING_BLOCK_CAMERA_TYPE = 41,
        ZRN_SETTING_PASS_THROUGH = 42,
        ZRN_SETTING_CAMERA_PRESET_COUNT = 43,
    };

    // Property id fired with OnPropertyChanged (no object) when the serial number was read.
    static constexpr int32_t ZRN_PROPERTY_SERIAL_NUMBER = 25;

    static constexpr int32_t MAX_PRESETS = 64;
    static constexpr int32_t MAX_CAMERA_PRESETS = 64;
    static constexpr int32_t MAX_ID_LINES = 5;
    static constexpr int32_t MAX_TOURS = 8;
    static constexpr int32_t MAX_TOUR_STEPS = 32;
    static constexpr int32_t MAX_TOUR_DWELL = 60;
    static constexpr int32_t MAX_ZONES = 24;
    static constexpr uint32_t READ_DELAY_MS = 1000;
    static constexpr uint32_t CLOSE_WAIT_MS = 30000;
    static constexpr int32_t POSITION_LIST_ATTEMPTS = 10;
    // The motion axes (ZRN_CameraParameters::ZRN_AXIS_COUNT), and the most commands of one axis
    // that wait behind a list in flight before its newest one: past that, a newer command takes
    // the place of the newest as it did before (with a log line), so that a user who presses far
    // faster than a slow camera answers does not queue minutes of moves.
    static constexpr int32_t MOTION_AXES = 7;
    static constexpr size_t MAX_EARLIER_MOVES = 16;
    // The read value of a setting that no answer has set yet (and of one the device reports it
    // does not know); unsigned, 0xFFFFFFFF.
    static constexpr int32_t VALUE_UNSET = -1;
    // Whether a read value is one the device reported: not the unset value, and not stored with a
    // failure status of the device's answer in its read state. A read error (a read that got no
    // value) stores nothing, so a value the device reported before it is still known.
    static bool IsValueKnown(int32_t value, ZRN_Status readState);
    // Failed answers in a row after which the pan, tilt and zoom positions that are being polled
    // (a move ended, or the camera said it still moves) are no longer read again at the next poll:
    // the axis stays at read error and the camera is idle again.
    static constexpr int32_t POSITION_POLL_RETRIES = 3;
    // While a pan, tilt or zoom position stays at read error and nothing else is to be read, the
    // camera reads one such axis again (in turn) each time it has stood idle this long, so that
    // the positions come back by themselves after an outage of any length. An answer that carries
    // the other axes (CARRIED_POSITIONS_FIRST) brings those back with it.
    static constexpr uint32_t POSITION_READ_AGAIN_IDLE_MS = 20000;
    // A pan, tilt or zoom position query (33, 49, 71) whose answer is one reading of all three
    // axes may carry them after the asked position (result 0): pan, tilt and zoom as the results
    // CARRIED_POSITIONS_FIRST + axis, each with the result status 0, 310 (the axis still moves)
    // or 312 (the answer holds no position of it). An axis whose last read failed takes its
    // carried position as if it had been asked.
    static constexpr uint32_t CARRIED_POSITIONS_FIRST = 1;
    // The longest serial number and device text a device's answer sets (what the panels show and
    // the serial number field takes); longer ones are cut, with a log line.
    static constexpr size_t MAX_SERIAL_NUMBER_LENGTH = 32;
    static constexpr size_t MAX_DEVICE_TEXT_LENGTH = 64;

    // One motion command: axis 0..6, mode 0..5 (0 none; 1 stop; 4 continuous with a signed
    // speed; 2 relative; 3 absolute; 5 a relative step, none at 0), speed, position. While a
    // command of the axis has not gone out, a newer one takes its place where it stands for the
    // same thing (a held control's newer speed, a newer target, another stop; relative moves add
    // up); otherwise both go out, the older first (a move and its stop, each step).
    struct ZRN_stMotionCommand {
        int32_t m_axis;
        int32_t m_mode;
        int32_t m_speed;
        int32_t m_position;
    };
    // One tour step: a preset and its dwell 0..60 s; {-1, 0} beyond the step count.
    struct ZRN_stTourStep {
        int32_t m_preset;
        int32_t m_dwell;
    };
    // One ID line as GetIdLine gives it (the line number is the input).
    struct ZRN_stIdLineInfo {
        int32_t m_line = 0;
        int32_t m_mode = 0;
        std::wstring m_text;
        int32_t m_alarmBlink = 0;
        bool m_extra = false;  // not set by the camera
    };
    // Mode lists for the user interface.
    struct ZRN_stExposureMode {
        int32_t m_mode;
        int32_t m_controlMask;
    };
    struct ZRN_stWhiteBalanceMode {
        int32_t m_mode;
        bool m_flags[3];
    };

    ZRN_Camera(int32_t modelType, int32_t protocol);
    // Stops and joins the developer tests that drive this camera first.
    ~ZRN_Camera() override;

    // ----- Virtual operations (subclasses override) -----
    // The response dispatcher.
    ZRN_Status OnChildDone(ZRN_Message* message) override;
    // True: the dispatcher works under the camera lock, does not wait for other threads, and
    // never stops or deletes the link (the owner closes the camera on its own thread), so a
    // completion may run on the link's thread and a child start on the starter's.
    bool RunsChildrenOffTheWorker() const override { return true; }
    // Fires setting 27 (refresh all).
    virtual ZRN_Status NotifyRefreshAll();
    // Stores the model type in the communication parameters and the camera parameters (clearing
    // the model-to-read flag) and, when they are not modified, in the device properties; fires 0.
    virtual ZRN_Status SetModelType(int32_t modelType);
    // 400 here; camera lines with live video build their source.
    virtual ZRN_Status CreateVideoSource(ZRN_VideoComponent*& source);
    virtual ZRN_Status RequestRespondersStop();
    virtual ZRN_Status StopResponders();
    // Creates operation 18, adopts and starts it.
    virtual ZRN_Status SendPropertiesGet();
    // Checks a model-get reply: 0, or 103 for another model.
    virtual ZRN_Status VerifyModelReply(ZRN_Message* reply) = 0;
    virtual ZRN_Status ResetReadStates();
    // Resets every setting: values to their reset values, write states 0, read states s.
    virtual ZRN_Status ResetState(ZRN_Status readState);
    // Clears every feature flag; subclasses set theirs.
    virtual ZRN_Status UpdateFeatureFlags();

    // ----- ZRN_CameraContext -----
    ZRN_CameraCommParams* GetCommParams() override { return m_commParams; }
    ZRN_CameraParameters* GetCameraParameters() override { return m_parameters; }
    int32_t GetProtocol() override { return m_protocol.load(); }
    bool IsFeatureSupported(int32_t feature) override;
    int32_t GetModelType() override;

    // ----- Accessors -----
    ZRN_IDeviceProperties* GetDeviceProperties() { return m_deviceProperties; }
    // The last operations log fetched from the camera; null while no log model is installed.
    ZRN_IDeviceOperationsLog* GetOperationsLog() { return m_operationsLog; }
    // Replaces the operations log (the camera owns and deletes what it is given); for a camera
    // made before the log model was installed.
    void SetOperationsLog(ZRN_IDeviceOperationsLog* log);
    ZRN_BufferRam* GetReadConfigurationBuffer() { return m_readConfiguration; }
    // Takes over the configuration read back from the device (a buffer held before is deleted).
    void SetReadConfigurationBuffer(ZRN_BufferRam* buffer);
    void GetModelRecord(bool& modelToRead, int32_t& modelType);
    ZRN_CameraAxisState* GetAxisStates();
    ZRN_Status GetDeviceMode(int32_t& mode);
    int32_t GetMode() const { return m_mode.load(); }
    uint32_t GetModeTick() const { return m_modeTick.load(); }
    ZRN_Timestamp GetModeTime();
    ZRN_Timestamp GetDeviceTime();
    ZRN_CriticalSection& GetLock() { return m_lock; }
    ZRN_CameraCallback* GetCallback() const { return m_callback.load(); }
    void SetCallback(ZRN_CameraCallback* callback) { m_callback.store(callback); }
    // Versions (index 0 to 4; 1 is the device software version) and the device text.
    ZRN_Version GetVersion(int32_t index);
    ZRN_Status SetVersion(int32_t index, const ZRN_Version& version);
    std::wstring GetDeviceText();
    void SetDeviceText(const std::wstring& text);
    ZRN_MacAddress GetMacAddress();
    void SetMacAddress(const ZRN_MacAddress& mac);
    ZRN_Status GetDeviceGuid(ZRN_Guid& guid);
    // The device nonce that a user's stored passwords are derived under: a fixed value of the
    // program whose first four bytes are the last four bytes of the MAC address, most significant
    // first; the same for a camera every time. Always 0.
    ZRN_Status GetAuthNonce(ZRN_Guid& nonce);

    // Link.
    ZRN_Status SetProtocol(int32_t protocol);
    ZRN_Status SetAddressAndTransport(ZRN_Transport* transport, const ZRN_Address& address);
    ZRN_Status ClearAddressAndTransport();

    // Features.
    ZRN_Status SetFeatures(int32_t count, ...);
    ZRN_Status SetFeature(int32_t feature, bool on);
    ZRN_Status ClearFeatures();
    // The value becomes 0 when the device is not responding or the feature is not supported.
    void MaskUnsupportedFeature(int32_t feature, int32_t& value);
    void NotifyPropertyChanged(void* object, int32_t propertyId);
    bool IsVideoOutputEnabled(int32_t output);

    // Process-wide developer flags (initially 2).
    static void SetDeveloperFlag(uint32_t mask, bool on);
    static bool IsDeveloperFlagSet(uint32_t mask);
    // Runs developer self-test testId on its own thread; 0 stops the running tests.
    ZRN_Status RunDeveloperTest(uint32_t testId);
    // Stops and joins the developer tests of this camera. The owner of a camera calls it before
    // deleting it, while the whole camera still stands; the destructor calls it again.
    ZRN_Status StopDeveloperTests();

    // ----- Scheduler -----
    // Takes the busy permit without waiting and runs one scheduler pass; busy is 0.
    ZRN_Status ProcessPending();
    // One scheduler pass (with the permit held).
    ZRN_Status StartNextOperation();
    // Queues a ready-made message; it runs before any pending setting.
    ZRN_Status QueueMessage(ZRN_Message* message);
    // Starts a ready-made message at once as the camera's child, under the camera lock; the
    // camera's own operations and those made beside it (the video-properties set) start so. In a
    // pass of ProcessPending the message is started once that pass has left the lock.
    ZRN_Status StartChild(ZRN_Message* message);
    // Re-reads the setting of this read state after the delay (one entry per read state).
    ZRN_Status ScheduleSettingRead(std::atomic<ZRN_Status>& readState, uint32_t delayMs);
    // 0 when the device is not responding; 310 with the feature; else a state other than 310 0.
    void MarkReadIfSupported(int32_t feature, std::atomic<ZRN_Status>& readState);
    // Runs a delayed read of this state (from ZRN_TaskSettingRead): 313 becomes 310.
    ZRN_Status RunDelayedRead(std::atomic<ZRN_Status>* readState);
    // The read of a position at read error while the camera is idle (from
    // ZRN_TaskPositionReadAgain): the next such axis becomes 310 and the scheduler runs; while the
    // camera has anything in flight or to read, it waits POSITION_READ_AGAIN_IDLE_MS more.
    ZRN_Status RunPositionReadAgain();
    // Test seam: whether the busy permit is taken.
    bool IsBusy();
    // The settings, rows and axes that still wait for a message or for its answer: writes not
    // yet written or on their way, reads to come, on their way or delayed. 0 when the camera
    // has nothing left to do.
    // With a text, names each of them.
    int32_t CountPendingStates(std::wstring* description = nullptr);

    // ----- Open, reset, delayed tasks and responders -----
    ZRN_Status Reopen(bool reverify);
    ZRN_Status ResetCameraSettings(uint32_t argument);
    // The defaults of a Pelco-D camera: the limits that Pelco-D cannot read, every setting the
    // connected camera cannot report marked as read, and the in-camera preset count from the
    // block camera type. 102 without camera parameters.
    ZRN_Status SetPelcoDCameraDefaults();
    // The defaults of a Javelin camera: no lens or picture settings but auto iris, auto focus
    // and camera power, which stay to be read; every other setting counts as read, the ranges
    // are empty (zoom 100..100) and no tour waits. 102 without camera parameters.
    ZRN_Status SetJavelinCameraDefaults();
    // The defaults of an NTCIP camera: the zoom span of the model, full-range white balance
    // gains, the pan and tilt limits to be read from the camera, and every setting an NTCIP
    // camera cannot report marked as read. 102 without camera parameters.
    ZRN_Status ApplyNtcipCameraDefaults();
    // The defaults of a Cohu camera: the limits that Cohu cannot read, every setting the camera
    // cannot report marked as read, the preset names the analog models cannot give, the
    // in-camera preset count from the block camera type and the ID lines' default texts. 102
    // without camera parameters.
    ZRN_Status SetCohuCameraDefaults();
    // The defaults of a block camera of protocol 2 that sits on no positioner: no pan and tilt,
    // one preset, no tours, ID lines or digital zoom maximum, and every setting that its register
    // protocol cannot read marked as read. 102 without camera parameters.
    ZRN_Status SetHitachiCameraDefaults();
    // The defaults of an ONVIF camera: the device service address on the link's host at
    // "/onvif/device_service", the limits that ONVIF cannot read, white balance gains 0 to 100,
    // every setting the camera cannot report marked as read, normal device mode, no in-camera
    // presets and no ID lines. 102 without camera or link parameters.
    ZRN_Status SetOnvifCameraDefaults();
    // The defaults of a camera the controller only relays bytes to: nothing is ever read from
    // it, every setting counts as read, the ranges are empty (zoom 100..100), auto focus and
    // auto iris on, no tour running. 102 without camera parameters.
    ZRN_Status SetPassThroughCameraDefaults();
    ZRN_Status SendReset(bool flag);
    ZRN_Status ScheduleReboot(uint32_t delayMs);
    ZRN_Status Refresh();
    ZRN_Status SendProtocolChange(int32_t protocol);
    ZRN_Status SetDeviceTime(const ZRN_Timestamp& time);
    ZRN_Status SendConsoleCommand(const std::wstring& text);
    ZRN_Status SetMode(int32_t mode);
    // Takes ownership of a responder.
    ZRN_Status AddResponder(ZRN_CameraResponder* responder);
    size_t GetResponderCount();
    // The camera's shutdown on its link: responders, delay queue, transport, children.
    ZRN_Status Close();
    // Lets the next reset of the motor board count as success when it fails (set by a scheduled
    // reboot, cleared when that reset ends).
    void SetAcceptMotorBoardReset(bool accept) { m_acceptMotorBoardReset.store(accept); }
    bool IsAcceptMotorBoardReset() const { return m_acceptMotorBoardReset.load(); }
    bool IsReadingAnnounced() const { return m_readingAnnounced.load(); }
    bool IsReadingFinished() const { return m_readingFinished.load(); }
    bool IsOpening() const { return m_opening.load(); }
    // Why the open last failed, as a sentence for the user, where the failing message knew it
    // (ZRN_Message::GetFailureReason); empty otherwise.
    std::wstring GetOpenFailureReason();
    // Whether a defaults read of the protocol completed since the state was last reset.
    bool HasReadDefaults() const { return m_defaultsReadDone.load(); }
    int32_t GetOpenAttempts() const { return m_openAttempts.load(); }

    // ----- Motion -----
    ZRN_Status MoveAxes(const ZRN_stMotionCommand* commands, int32_t count);
    ZRN_Status MoveAxis(int32_t axis, int32_t mode, int32_t speed, int32_t position);
    // count, then count commands of four ints each (axis, mode, speed, position).
    ZRN_Status MoveAxesV(int32_t count, ...);
    ZRN_Status MoveAxesList(const std::vector<ZRN_stMotionCommand>& commands);
    ZRN_Status ZoomToSliderPosition(int32_t slider);
    ZRN_Status ClampPan(int32_t& value);
    ZRN_Status ClampTilt(int32_t& value);

    // ----- Presets -----
    ZRN_Status SavePreset(int32_t preset);
    ZRN_Status GotoPreset(int32_t preset);
    ZRN_Status SetPresetName(int32_t preset, const std::wstring& name);
    ZRN_Status RequestPresetName(int32_t preset);
    // The name as read; returns the row's name read state (200 for a bad index).
    ZRN_Status GetPresetName(int32_t preset, std::wstring& name);
    int32_t GetPresetCount() const { return m_presetCount.load(); }
    ZRN_Status SetPresetCount(int32_t count);
    // 105 and -1 when the camera is at no preset (or one not below the count).
    ZRN_Status GetCurrentPreset(int32_t& preset);
    int32_t GetLastSavedPreset() const { return m_lastSavedPreset.load(); }
    int32_t GetLastGotoPreset() const { return m_lastGotoPreset.load(); }
    ZRN_Status SavePowerOnDefault();
    ZRN_Status RecallPowerOnDefault();
    // In-camera presets.
    ZRN_Status SaveCameraPreset(int32_t slot);
    ZRN_Status LoadCameraPreset(int32_t slot);
    ZRN_Status ResetCameraPreset(int32_t slot);
    ZRN_Status GetCameraPresetName(int32_t slot, std::wstring& name);
    int32_t GetCameraPresetCount() const;

    // ----- Tours -----
    ZRN_Status SetTour(int32_t tour, int32_t count, const ZRN_stTourStep* steps);
    // count: the caller's room in, the step count out.
    ZRN_Status GetTour(int32_t tour, int32_t& count, ZRN_stTourStep* steps);
    ZRN_Status StartTour(int32_t tour);
    ZRN_Status StopTour(int32_t tour);
    ZRN_Status BeginTourEdit(int32_t tour);
    ZRN_Status AddTourStep(int32_t preset, int32_t dwell);
    ZRN_Status CommitTourEdit(int32_t tour);
    // The tour being recorded (BeginTourEdit), -1 when none.
    int32_t GetTourEditIndex();
    int32_t GetTourCount() const { return m_tourCount.load(); }
    int32_t GetMaxTourSteps() const { return m_maxTourSteps.load(); }
    ZRN_Status GetTourStates(int32_t tour, ZRN_Status& writeState, ZRN_Status& readState);

    // ----- Zones -----
    ZRN_Status DeleteZone(int32_t zone);
    ZRN_Status SetZoneLeftEdge(int32_t zone);
    ZRN_Status SetZoneRightEdge(int32_t zone);
    ZRN_Status SetPrivacyZoneVideoEnabled(int32_t zone, bool shown);
    ZRN_Status SetSectorIdEnabled(int32_t zone, bool shown);
    ZRN_Status SetSectorIdText(int32_t zone, const std::wstring& text);
    ZRN_Status DeleteAllSectors();
    ZRN_Status DeleteAllPrivacyZones();
    ZRN_Status GetSectorIdEnabled(int32_t zone, bool& shown);
    ZRN_Status GetPrivacyZoneVideoEnabled(int32_t zone, bool& shown);
    ZRN_Status GetSectorIdText(int32_t zone, std::wstring& text);
    // Index ranges (first, last) of sectors and privacy zones.
    void GetSectorRange(int32_t& first, int32_t& last);
    void GetPrivacyZoneRange(int32_t& first, int32_t& last);
    ZRN_Status SetNorthOffsetPosition(int32_t position);
    int32_t GetNorthOffsetPosition() const { return m_northOffsetPosition.load(); }

    // ----- Zoom and speed scales -----
    int32_t GetZoom();
    int32_t GetMinZoomMagnification() const { return 100; }
    int32_t GetOpticalZoomMagnification();
    int32_t GetMaxZoomMagnification();
    ZRN_Status ClampZoomMagnification(int32_t& magnification);
    int32_t MagnificationToSlider(int32_t magnification, bool clamp);
    int32_t SliderToMagnification(int32_t slider, bool clamp);
    int32_t GetZoomSliderPosition();
    int32_t GetMinZoomSliderPosition() const { return 0; }
    int32_t GetMaxZoomSliderPosition();
    int32_t GetMaxOpticalZoomSliderPosition();
    int32_t GetZoomSliderStepsPerDoubling();
    int32_t NormalizeZoomSpeed(int32_t value, int32_t minimum, int32_t maximum);
    ZRN_Status SetZoomSpeed(int32_t value, int32_t minimum, int32_t maximum);
    ZRN_Status SetZoomSpeedNormalized(int32_t value);
    int32_t GetZoomSpeed();
    int32_t GetZoomSpeedScaled(int32_t minimum, int32_t maximum);

    // ----- Settings -----
    ZRN_Status SetAutoFocusEnabled(bool on);
    ZRN_Status SetAutoIrisEnabled(bool on);
    ZRN_Status SetIrType(int32_t irType);
    ZRN_Status SetBrightness(int32_t value);
    ZRN_Status SetCameraPower(int32_t value);
    ZRN_Status SetWiper(int32_t value);
    ZRN_Status SetPressureLimits(int32_t low, int32_t high);
    ZRN_Status SetVideoOutput(int32_t value);
    ZRN_Status SetVideoOutputFormat(int32_t format);
    ZRN_Status SetWhiteBalance(int32_t mode);
    ZRN_Status SetWhiteBalanceGain(int32_t gainMode, int32_t value);
    ZRN_Status SetExposureMode(int32_t mode);
    ZRN_Status SetDefogMode(int32_t mode);
    ZRN_Status SetWideDynamicRangeMode(int32_t mode);
    ZRN_Status SetNorthOffset(int32_t value);
    ZRN_Status SetDirectionLabel(int32_t mode);
    ZRN_Status SetPositionLabel(int32_t mode);
    ZRN_Status SetImageStabilization(int32_t mode);
    ZRN_Status SetEisPanTilt(bool on);
    ZRN_Status SetMaxDigitalZoom(int32_t percent);
    ZRN_Status SetMaxAgc(int32_t value);
    ZRN_Status SetShutterSpeed(int32_t speed);
    ZRN_Status SetSlowShutterMode(int32_t mode);
    ZRN_Status SetDayShutterSpeed(int32_t speed);
    ZRN_Status SetNightShutterSpeed(int32_t speed);
    ZRN_Status SetDayNightMode(int32_t mode);
    ZRN_Status SetLightLevel(int32_t level);
    ZRN_Status SetOnScreenMenu(int32_t shown);
    ZRN_Status SendOnScreenMenuCommand(int32_t command);
    ZRN_Status SetMaintenanceMode(int32_t mode);
    ZRN_Status SetPassThrough(bool on);
    ZRN_Status SetSerialNumber(const std::wstring& text);
    ZRN_Status MarkPassThroughOff();
    // Stores the serial number the device reported (at most MAX_SERIAL_NUMBER_LENGTH characters):
    // read state 0, property 25 fired.
    ZRN_Status StoreSerialNumber(const std::wstring& text);
    // Stores the device's date and time as read from the camera and reports the change.
    ZRN_Status StoreDeviceTime(const ZRN_Timestamp& time);
    // ID lines.
    ZRN_Status SetIdLineText(int32_t line, const std::wstring& text);
    ZRN_Status SetIdLineMode(int32_t line, int32_t mode);
    ZRN_Status SetIdLineAlarmBlink(int32_t line, bool on);
    ZRN_Status SetIdLinePosition(int32_t position);
    ZRN_Status SetIdLineGrouping(int32_t grouping);
    ZRN_Status SetIdLineCount(int32_t count);
    // Values for the NTCIP agent side (no operation).
    ZRN_Status SetTemperatureLimits(int32_t low, int32_t high);
    ZRN_Status SetAgentLimits(int32_t low, int32_t high);
    ZRN_Status SetAgentValue1(int32_t value);
    ZRN_Status SetAgentValue2(int32_t value);
    ZRN_Status SetAgentValue3(int32_t value);
    ZRN_Status SetAgentValue4(int32_t value);
    ZRN_Status SetAgentValue5(int32_t value);
    ZRN_Status SetAgentValue6(int32_t value);
    ZRN_Status SetAgentValue7(int32_t value);

    // Getters.
    int32_t GetAutoFocusEnabled();
    int32_t GetAutoIrisEnabled();
    int32_t GetAutoFocusWriteValue();
    int32_t GetAutoIrisWriteValue();
    ZRN_Status GetAutoFocusStatus();
    ZRN_Status GetAutoIrisStatus();
    ZRN_Status GetIrisPosition(int32_t& position);
    int32_t GetIrisPositionMin();
    int32_t GetIrisPositionMax();
    int32_t GetGainPositionMin();
    int32_t GetGainPositionMax();
    ZRN_Status GetGainPosition(int32_t& position);
    int32_t GetPan();
    int32_t GetTilt();
    // Whether the position of the pan, tilt or zoom axis is one the camera reported: a read gave
    // it since the states were last reset, and the axis's last read did not fail. A move is never
    // worked out from a position that is not known.
    bool IsPositionKnown(int32_t axis);
    int32_t GetPanMin();
    int32_t GetPanMax();
    int32_t GetTiltMin();
    int32_t GetTiltMax();
    ZRN_Status GetPanLimits(int32_t& minimum, int32_t& maximum);
    ZRN_Status GetTiltLimits(int32_t& minimum, int32_t& maximum);
    int32_t GetIrType();
    ZRN_Status GetIrTypeStatus();
    int32_t GetBrightness();
    int32_t GetBrightnessMin();
    int32_t GetBrightnessMax();
    ZRN_Status GetBrightnessStatus();
    ZRN_Status GetCameraPower(int32_t& value);
    ZRN_Status GetCameraPowerWriteValue(int32_t& value);
    ZRN_Status GetCameraPowerStatus();
    ZRN_Status GetWiper(int32_t& value);
    ZRN_Status GetTemperature(int32_t& value);
    ZRN_Status GetPressure(int32_t& value);
    ZRN_Status GetTemperatureLimits(int32_t& low, int32_t& high);
    ZRN_Status GetAgentLimits(int32_t& low, int32_t& high);
    ZRN_Status GetPressureLimits(int32_t& low, int32_t& high);
    ZRN_Status GetAgentValue0(int32_t& value);
    ZRN_Status GetAgentValue1(int32_t& value);
    ZRN_Status GetAgentValue2(int32_t& value);
    ZRN_Status GetAgentValue3(int32_t& value);
    ZRN_Status GetAgentValue4(int32_t& value);
    ZRN_Status GetAgentValue5(int32_t& value);
    ZRN_Status GetAgentValue6(int32_t& value);
    ZRN_Status GetAgentValue7(int32_t& value);
    ZRN_Status GetVideoOutput(int32_t& value);
    ZRN_Status GetVideoOutputFormat(int32_t& format);
    ZRN_Status GetWhiteBalance(int32_t& mode);
    ZRN_Status GetWhiteBalanceStatus();
    ZRN_Status GetWhiteBalanceGain(int32_t& red, int32_t& blue);
    int32_t GetWhiteBalanceGainRedMin();
    int32_t GetWhiteBalanceGainRedMax();
    int32_t GetWhiteBalanceGainBlueMin();
    int32_t GetWhiteBalanceGainBlueMax();
    ZRN_Status GetExposureMode(int32_t& mode);
    ZRN_Status GetExposureModeStatus();
    ZRN_Status GetDefogMode(int32_t& mode);
    ZRN_Status GetWideDynamicRangeMode(int32_t& mode);
    ZRN_Status GetDirectionLabel(int32_t& mode);
    ZRN_Status GetPositionLabel(int32_t& mode);
    ZRN_Status GetNorthOffset(int32_t& value);
    ZRN_Status GetIdLineCount(int32_t& count);
    ZRN_Status GetIdLinePosition(int32_t& position);
    ZRN_Status GetIdLineGrouping(int32_t& grouping);
    ZRN_Status GetIdLine(ZRN_stIdLineInfo& info);
    // The ID line text as read with the row's text read state (200 for a bad line).
    ZRN_Status GetIdLineText(int32_t line, std::wstring& text);
    ZRN_Status GetImageStabilization(int32_t& mode);
    ZRN_Status GetEisPanTilt(int32_t& on);
    ZRN_Status GetMaxDigitalZoom(int32_t& percent);
    ZRN_Status GetMaxDigitalZoomChoices(int32_t& off, int32_t& on);
    ZRN_Status GetMaxAgc(int32_t& value);
    ZRN_Status GetMaxAgcRange(int32_t& minimum, int32_t& maximum);
    ZRN_Status SetMaxAgcRange(int32_t minimum, int32_t maximum);
    ZRN_Status GetMaxAgcStatus();
    ZRN_Status GetShutterSpeed(int32_t& speed);
    ZRN_Status GetShutterSpeedStatus();
    ZRN_Status GetSlowShutterMode(int32_t& mode);
    ZRN_Status GetDayShutterSpeed(int32_t& speed);
    ZRN_Status GetNightShutterSpeed(int32_t& speed);
    ZRN_Status GetLightLevel(int32_t& level);
    ZRN_Status GetDayNightMode(int32_t& mode);
    ZRN_Status GetDayNightModeStatus();
    ZRN_Status GetOnScreenMenu(int32_t& shown);
    ZRN_Status GetOnScreenMenuCommand(int32_t& command);
    ZRN_Status GetMaintenanceMode(int32_t& mode);
    ZRN_Status GetMaintenanceModeWriteValue(int32_t& mode);
    ZRN_Status GetBlockCameraType(int32_t& type);
    ZRN_Status GetPassThrough(int32_t& on);
    ZRN_Status GetSerialNumber(std::wstring& text);
    ZRN_Status GetSerialNumberWriteValue(std::wstring& text);
    // The write state of the setting that a write operation carries, and the read state of the
    // setting that a read operation fills; 200 for an id that carries no single setting.
    ZRN_Status GetWriteStateOf(uint32_t writeId, ZRN_Status& state);
    ZRN_Status GetReadStateOf(uint32_t readId, ZRN_Status& state);
    // Write values that the unsupported-operation sequence echoes.
    int32_t GetWriteValueOf(uint32_t messageId);
    ZRN_Status GetPressureLimitsWriteValues(int32_t& low, int32_t& high);
    ZRN_Status GetTemperatureLimitsWriteValues(int32_t& low, int32_t& high);
    ZRN_Status GetPresetNameWriteValue(int32_t preset, std::wstring& name);
    ZRN_Status GetIdLineTextWriteValue(int32_t line, std::wstring& text);
    int32_t GetLastOnScreenMenuCommand() const { return m_lastOnScreenMenuCommand.load(); }
    // Mode lists by model type.
    ZRN_Status GetExposureModeList(std::vector<ZRN_stExposureMode>& modes, std::vector<int32_t>& numbers);
    ZRN_Status GetWhiteBalanceModeList(std::vector<ZRN_stWhiteBalanceMode>& modes);

    // ----- Device properties -----
    // The property ids that the local edits of the device properties (ZRN_CameraPropertyEdits)
    // tell the owner through OnPropertyChanged, with the object that changed.
    enum ZRN_eCameraProperty : int32_t {
        ZRN_PROPERTY_DEVICE = 0,
        ZRN_PROPERTY_OVERLAY_EDIT_DONE = 2,
        ZRN_PROPERTY_DEVICE_NAME = 3,
        ZRN_PROPERTY_IP_CONFIG_MODE = 4,
        ZRN_PROPERTY_IP_ADDRESS = 5,
        ZRN_PROPERTY_NET_MASK = 6,
        ZRN_PROPERTY_GATEWAY = 7,
        ZRN_PROPERTY_SERIAL_PROTOCOL = 8,
        ZRN_PROPERTY_SERIAL_BAUD_RATE = 9,
        ZRN_PROPERTY_SERIAL_MODE = 10,
        ZRN_PROPERTY_SERIAL_RX_TERM = 11,
        ZRN_PROPERTY_SERIAL_TX_TERM = 12,
        ZRN_PROPERTY_SERIAL_EXPECT_RESPONSE = 13,
        ZRN_PROPERTY_DISPLAY_RESOLUTION = 16,
        ZRN_PROPERTY_FRAME_RATE = 17,
        ZRN_PROPERTY_BIT_RATE = 18,
        ZRN_PROPERTY_BIT_RATE_MODE = 19,
        ZRN_PROPERTY_IDR_INTERVAL = 20,
        ZRN_PROPERTY_TRANSMIT_MODE = 21,
        ZRN_PROPERTY_ANALOG_OUTPUT_ENABLED = 22,
        ZRN_PROPERTY_OVERLAY_MODE = 23,
        ZRN_PROPERTY_QUALITY = 24,
        ZRN_PROPERTY_DESTINATION = 26,
        ZRN_PROPERTY_CONTAINER = 27,
        ZRN_PROPERTY_VIDEO_CODEC = 28,
        ZRN_PROPERTY_VIDEO_CODEC_PROFILE = 29,
        ZRN_PROPERTY_ETHERNET_MTU = 46,
        ZRN_PROPERTY_SNAPSHOT_UPLOAD_ENABLED = 47,
        ZRN_PROPERTY_SNAPSHOT_UPLOAD_URL = 48,
        ZRN_PROPERTY_DNS_HOST_NAME = 49,
        ZRN_PROPERTY_DNS_DOMAIN = 50,
        ZRN_PROPERTY_DNS_SEARCH_DOMAINS = 51,
        ZRN_PROPERTY_DNS_FROM_DHCP = 52,
        ZRN_PROPERTY_DNS_SERVERS = 53,
        ZRN_PROPERTY_NTP_ENABLED = 54,
        ZRN_PROPERTY_NTP_FROM_DHCP = 55,
        ZRN_PROPERTY_NTP_SERVERS = 56,
        ZRN_PROPERTY_TIME_ZONE = 57,
        ZRN_PROPERTY_TIME_ZONE_AUTO_DST = 58,
        ZRN_PROPERTY_TEXT_OVERLAY_CHANGED = 60,
        ZRN_PROPERTY_TEXT_OVERLAY_ADDED = 62,
        ZRN_PROPERTY_VIDEO_OUTPUTS = 68,
        ZRN_PROPERTY_PROFILE_ADDED = 69,
        ZRN_PROPERTY_PROFILE_SOURCE = 70,
        ZRN_PROPERTY_MULTIDROP_ID = 73,
    };
    // The slots of GetVersion and SetVersion.
    enum : int32_t {
        ZRN_VERSION_INDEX_BOOT_LOADER = 0,
        ZRN_VERSION_INDEX_MAIN = 1,  // the device software version
        ZRN_VERSION_INDEX_KERNEL = 2,
        ZRN_VERSION_INDEX_CONFIG = 3,
        ZRN_VERSION_INDEX_CORVANE = 4,
    };
    // The choices the user interface offers, by model and block camera type (the list is
    // emptied first); 102 without camera parameters.
    ZRN_Status GetVideoOutputFormatList(std::vector<int32_t>& formats);
    ZRN_Status GetImageStabilizationModeList(std::vector<int32_t>& modes);
    // ----- end of device properties -----

    // ----- Text overlays of the maker's cameras: the text objects of the device properties'
    // overlay, addressed by index (the object's public index). Without an overlay every one of
    // them answers 105 and changes nothing; an object that cannot be made answers 101. With
    // notify the owner hears 0 (the device properties), 60 (the object) and 2 (the device
    // properties), in that order; "the device properties" is the camera's
    // ZRN_IDeviceProperties pointer.
    // The text object with that index; a new one (framed by the model type: models 6, 10 and
    // 12 720 x 480, model 9 1920 x 1080) is added when there is none, and 62 fires with the
    // overlay.
    ZRN_Status GetTextOverlay(int32_t index, ZRN_ITextOverlays::Handle& object);
    ZRN_Status SetTextOverlayColor(int32_t index, const ZRN_Color& color, bool notify);
    ZRN_Status SetTextOverlayText(int32_t index, const std::wstring& text, bool notify);
    ZRN_Status SetTextOverlayShown(int32_t index, bool shown, bool notify);
    // The rectangle comes in a display of the given size: it is scaled to the object's frame,
    // clipped to it, stored, and given back scaled into the display. A display without area
    // gives 200. An object without a frame takes the rectangle as it comes, clipped to the display.
    ZRN_Status SetTextOverlayRect(int32_t index, const ZRN_Size& display, ZRN_Rect& rect, bool notify);
    // 255: the text objects the NTCIP device side addresses (its labels 1 to 255).
    int32_t GetMaxTextOverlayCount() const { return 255; }
    ZRN_Status GetTextOverlayColor(int32_t index, ZRN_Color& color);
    ZRN_Status GetTextOverlayText(int32_t index, std::wstring& text);
    // has: 1 when the text is not empty.
    ZRN_Status HasTextOverlayText(int32_t index, int32_t& has);
    ZRN_Status IsTextOverlayShown(int32_t index, int32_t& shown);
    // The rectangle scaled into a display of the given size; zero when it is unset.
    ZRN_Status GetTextOverlayRect(int32_t index, const ZRN_Size& display, ZRN_Rect& rect);
    // ----- Camera XML, boot settings and file transfers -----
    // The caller's file types for installs and reads (1 boot loader, 2 kernel, 3 application or
    // RAM disk, 4 the fourth image, 5 the configuration, 7 the child application).
    // Reads the children of "camera" after its start tag, up to and including its end tag:
    // "properties" by the device properties (which take the element only when it was read whole);
    // afterwards the overlay is sized for output 0. Another element is 602.
    virtual ZRN_Status ReadXml(ZRN_XmlReader& reader);
    // Writes the whole "camera" element. Unless developer flag 1 is set, the boot command and
    // the four kernel command lines are first rebuilt from the device properties and written
    // with them; a failure there writes nothing.
    virtual ZRN_Status WriteXml(ZRN_XmlWriter& writer);
    // The kernel command line for the console and ip choices. The "ip=" fields come from the
    // device properties' IPv4 address, gateway and netmask; one that is not an IPv4 address is
    // 200 and leaves text empty.
    ZRN_Status BuildBootArguments(std::wstring& text, bool console, bool ipOff);
    // Installs a file on the device; the camera takes the buffer in every case (deleted when the
    // install cannot start). 200 for a type the model does not take, 201 for a model outside the
    // maker's line.
    ZRN_Status InstallFile(int32_t type, ZRN_BufferRam* buffer, ZRN_MessageCallback* callback, uintptr_t cookie);
    // Types 1 to 4 and 7 as InstallFile; any other 200 (the buffer deleted).
    ZRN_Status InstallFileByType(int32_t type, ZRN_BufferRam* buffer, ZRN_MessageCallback* callback, uintptr_t cookie);
    // The maker's erase-and-read request of a device file (types 2, 3 and 5).
    ZRN_Status ReadDeviceFile(int32_t type, ZRN_MessageCallback* callback, uintptr_t cookie);
    // Kind 5: the configuration (no item); kind 6: device data (exactly one item); else 200.
    ZRN_Status ReadBuffer(int32_t kind, const std::vector<uint32_t>& items, ZRN_MessageCallback* callback,
                          uintptr_t cookie);
    ZRN_Status ReadConfigurationFromDevice(ZRN_MessageCallback* callback, uintptr_t cookie);
    // which 1 or 2; else 200.
    ZRN_Status ReadDeviceData(int32_t which, ZRN_MessageCallback* callback, uintptr_t cookie);

protected:
    // Subclasses create the camera parameters (the camera owns and deletes them).
    void SetCameraParameters(ZRN_CameraParameters* parameters);

private:
    // Table rows: every field is used under the camera lock; the states are atomic so that the
    // status getters of the user interface may read them without it.
    using State = std::atomic<ZRN_Status>;
    struct PresetRow {
        State m_saveState{ZRN_STATUS_OK};
        State m_gotoState{ZRN_STATUS_OK};
        State m_nameWriteState{ZRN_STATUS_OK};
        State m_nameReadState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
        std::wstring m_nameToWrite;
        std::wstring m_nameRead;
    };
    struct CameraPresetRow {
        State m_saveState{ZRN_STATUS_OK};
        State m_loadState{ZRN_STATUS_OK};
        State m_resetState{ZRN_STATUS_OK};
        std::wstring m_name;
    };
    struct IdLineRow {
        State m_textWriteState{ZRN_STATUS_OK};
        State m_textReadState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
        std::wstring m_textToWrite;
        std::wstring m_textRead;
        int32_t m_mode = 0;
        State m_modeWriteState{ZRN_STATUS_OK};
        int32_t m_alarmBlink = 0;
        State m_alarmBlinkWriteState{ZRN_STATUS_OK};
    };
    struct TourRow {
        State m_writeState{ZRN_STATUS_OK};
        State m_readState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
        bool m_startPending = false;
        bool m_stopPending = false;
        int32_t m_stepCount = 0;
        ZRN_stTourStep m_steps[MAX_TOUR_STEPS];
    };
    struct ZoneRow {
        bool m_deletePending = false;
        bool m_leftPending = false;
        bool m_rightPending = false;
        bool m_privacyShown = true;
        bool m_privacyPending = false;
        bool m_labelShown = false;
        bool m_labelShownPending = false;
        std::wstring m_labelText;
        State m_labelWriteState{ZRN_STATUS_OK};
        State m_labelReadState{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
        std::wstring m_labelTextRead;
    };

    // Settings the camera itself holds (the lens and axis values live in the parameters).
    enum SettingIndex : int32_t {
        S_BRIGHTNESS,
        S_CAMERA_POWER,
        S_VIDEO_OUTPUT,
        S_VIDEO_OUTPUT_FORMAT,
        S_WHITE_BALANCE,
        S_GAIN_RED,
        S_GAIN_BLUE,
        S_EXPOSURE_MODE,
        S_NORTH_OFFSET,
        S_DIRECTION_LABEL,
        S_POSITION_LABEL,
        S_DAY_NIGHT,
        S_LIGHT_LEVEL,
        S_MAX_AGC,
        S_SHUTTER_SPEED,
        S_SLOW_SHUTTER,
        S_DAY_SHUTTER,
        S_NIGHT_SHUTTER,
        S_IMAGE_STABILIZATION,
        S_EIS_PAN_TILT,
        S_ON_SCREEN_MENU,
        S_ON_SCREEN_MENU_COMMAND,
        S_MAINTENANCE_MODE,
        S_DEFOG,
        S_WDR,
        S_PASS_THROUGH,
        S_SERIAL_NUMBER,
        S_PRESSURE_LIMITS,
        S_PRESSURE,
        S_TEMPERATURE_LIMITS,
        S_TEMPERATURE,
        S_WIPER,
        S_BLOCK_CAMERA_TYPE,
        S_DEVICE_MODE,
        S_DEVICE_VALUE,
        S_CURRENT_PRESET,
        S_CAMERA_PRESET_COUNT,
        S_LOCAL_COUNT,
        // Settings in the camera parameters.
        S_AUTO_FOCUS = S_LOCAL_COUNT,
        S_AUTO_IRIS,
        S_IR_TYPE,
        S_MAX_DIGITAL_ZOOM,
        S_COUNT,
    };

    // A setting by index; null for a parameters setting on a camera without parameters.
    ZRN_CameraSetting* Setting(int32_t index);
    // The read state of an axis position; null without parameters.
    std::atomic<ZRN_Status>* AxisReadState(int32_t axis);

    // Scheduler helpers (under the lock, permit held).
    ZRN_Status CreateAndStart(uint32_t id, ZRN_Message** started = nullptr);
    ZRN_Status StartRead(uint32_t id, std::atomic<ZRN_Status>& readState, int32_t settingId, bool& started);
    ZRN_Status StartRecordWrite(uint32_t id, ZRN_CameraSetting& setting, int32_t settingId, bool& started);
    ZRN_Status StartDirectWrite(uint32_t id, ZRN_CameraSetting& setting, int32_t settingId, bool& started);
    ZRN_Status StartWhiteBalanceWrite(bool& started);
    ZRN_Status StartWhiteBalanceGainWrite(bool& started);
    ZRN_Status StartSerialNumberWrite(bool& started);
    ZRN_Status StartPressureLimitsWrite(bool& started);
    ZRN_Status StartPositionList(bool& started);
    ZRN_Status StartPresetWork(bool& started);
    ZRN_Status StartCameraPresetWork(bool& started);
    ZRN_Status StartIdLineWork(bool& started);
    ZRN_Status StartPresetNameRead(bool& started);
    ZRN_Status StartIdLineRead(bool& started);
    // Starts the read of the first row of a table that is not read yet; the table's flag stays
    // "not read" while later rows wait.
    ZRN_Status StartRowRead(int32_t rowCount, const std::function<State&(int32_t)>& stateOf, State& tableToRead,
                            uint32_t messageId, int32_t settingId, bool& started);
    // Starts the next tour message: a tour's write, start or stop, and with commandsOnly false
    // also a tour's read (the user's commands go out before the reads that wait).
    ZRN_Status StartTourWork(bool& started, bool commandsOnly);
    ZRN_Status StartZoneWork(bool& started);
    ZRN_Status RunPendingWrites(bool& started);
    ZRN_Status RunPendingReads(bool& started);
    bool TakePermit();
    void ReleasePermit();
    ZRN_Status EndPassWithFailure(ZRN_Status status);
    void OpenFailure(ZRN_Status status, const std::wstring& reason);
    void FireSetting(int32_t settingId);
    void FireOpenState(int32_t state, ZRN_Status status);
    void FireCommandFailed(uint32_t operation, ZRN_Status status, const std::wstring& detail,
                           const std::wstring& reason);
    // A start that could not be made: the setting takes its failed state and is reported.
    void FailedToStart(std::atomic<ZRN_Status>& state, bool isRead, int32_t settingId);
    // Puts a state in progress (311 or 316) for the message about to start, and notes it with the
    // setting it is reported under (-1: none).
    void MarkInFlight(std::atomic<ZRN_Status>& state, ZRN_Status inProgress, int32_t settingId = -1);
    // Once no message is in flight: after a failure, the noted states still in progress become
    // failed (312, 316 becomes 317), so that none stays in progress for good or goes out again at
    // once, and their settings are reported, so that what shows them leaves a value the camera did
    // not take; the notes are dropped.
    void SettleStatesInFlight(bool failed);
    // A pan, tilt or zoom position being polled whose read of the finished message failed is read
    // again at the next poll, as long as the axis has retries left; one left at read error is read
    // again once the camera has stood idle for POSITION_READ_AGAIN_IDLE_MS (under the lock).
    void PollAgainAfterFailedRead(uint32_t op);
    // (Re)starts the wait of POSITION_READ_AGAIN_IDLE_MS before a position at read error is read
    // again (under the lock).
    ZRN_Status SchedulePositionReadAgain();

    // Dispatcher helpers (under the lock).
    // Stores the results of a finished operation. A failure is a store failure: with
    // endsAsFailure set the completion ends at once, else the scheduler still runs.
    ZRN_Status Dispatch(ZRN_Message* message, uint32_t op, bool& endsAsFailure);
    ZRN_Status ReadRule(ZRN_Message* message, uint32_t index, std::atomic<int32_t>& value,
                        std::atomic<ZRN_Status>& readState, int32_t settingId, bool scheduleDelayed = true);
    ZRN_Status RangeRule(ZRN_Message* message, std::atomic<int32_t>& minimum, std::atomic<int32_t>& maximum,
                         std::atomic<ZRN_Status>& readState, int32_t settingId);
    ZRN_Status WriteRule(ZRN_Message* message, std::atomic<ZRN_Status>& writeState, std::atomic<ZRN_Status>* readBack);
    void ReadBack(std::atomic<ZRN_Status>& readState);
    struct ExposureMember {
        std::atomic<ZRN_Status>* m_read;
        std::atomic<ZRN_Status>* m_write;
        int32_t m_feature;
    };
    // The settings whose values depend on each other (auto iris, iris and gain positions,
    // maximum AGC, brightness, shutter, slow shutter, day/night, exposure mode, defog, WDR).
    int32_t GetExposureGroup(ExposureMember (&members)[11]);
    void CompleteExposureGroup(ZRN_Message* message);
    void MarkExposureReads();
    void CompleteAxisWrite(int32_t axis, ZRN_Status status);
    void CompleteAutoFocusWrite(ZRN_Status status);
    // The end of a position list whose axes in progress took the status (every axis that went
    // out, once the moves the list refused are dropped).
    ZRN_Status CompletePositionList(ZRN_Message* message, ZRN_Status status);
    void PositionListTimeout(bool giveUp);
    // A newer command of the axis that may not take the place of the unsent newest one: that one
    // is kept to go out first; false when MAX_EARLIER_MOVES wait already (under the lock).
    bool KeepEarlierMove(int32_t axis);
    // The earlier command that the list in flight carried for the axis is done with (gone out, or
    // dropped with the list): the next one, or the axis's newest command, goes out with the next
    // list (under the lock).
    void EndEarlierMoveInFlight(int32_t axis);
    // The axis's earlier commands are dropped with its newest one (under the lock).
    void DropEarlierMoves(int32_t axis);
    // The moves a position list refused (ZRN_CameraAxisState::m_moveRefused) are dropped: mode 0,
    // no speed, a write error; they do not go out with a later list.
    void DropRefusedMoves();
    // The moves of a position list that failed (every axis still in progress) are dropped as
    // the refused ones are.
    void DropMovesInFlight();
    // A position list that ended refused (310 or 312): its refused moves are dropped, the moves
    // that went out end with their answers' state.
    void PositionListRefused(ZRN_Message* message);
    // A pan, tilt or zoom position whose last read failed is no longer known (IsPositionKnown):
    // a move marks it to be read again, but only an answer makes it known.
    void ForgetFailedPositions();
    // The camera stands at no preset an answer named (a recall failed): the current preset is
    // unset, at read error.
    void ForgetCurrentPreset();
    void ApplyMenuRule();
    ZRN_Status CompleteTextRead(ZRN_Message* message, bool presets);
    ZRN_Status CompleteTourRead(ZRN_Message* message);
    ZRN_Status CompleteModelGet(ZRN_Message* message);
    ZRN_Status CompleteStatusList(ZRN_Message* message);
    ZRN_Status CompleteCohuStatus(ZRN_Message* message, bool dsp);
    ZRN_Status CompletePropertiesList(ZRN_Message* message);
    void LogBanner(const wchar_t* text);
    // A store failure of an exchange that itself succeeded (the reply held no usable value)
    // stays with its setting (read error) and the open goes on; other store failures pass.
    static ZRN_Status KeepStoreFailure(ZRN_Message* message, ZRN_Status status, bool staysSuccess);

    // Setter helpers.
    ZRN_Status SetRecord(int32_t index, int32_t value, bool readBack, int32_t gate, bool exposure);
    ZRN_Status CheckPreset(int32_t preset);
    ZRN_Status CheckZone(int32_t zone, int32_t kind);
    ZRN_Status CheckIdLine(int32_t line);
    ZRN_Status MarkZone(int32_t zone, int32_t kind, bool value, const std::wstring* text);
    void MarkPositionReadAfterMove(int32_t axis);
    void MarkAutoFocusRead();

    // ----- Text overlays: the interface and the object of an index (GetTextOverlay).
    ZRN_Status FindTextOverlay(int32_t index, ZRN_ITextOverlays*& overlays, ZRN_ITextOverlays::Handle& object);
    void NotifyTextOverlayChanged(ZRN_ITextOverlays::Handle object, bool notify);

    // Delay queue.
    uint32_t KeyOf(const void* state);
    static void OnDelayQueueIdle(void* argument);
    ZRN_Status EnsureDelayQueue();

    // Ownership.
    ZRN_CameraCommParams* m_commParams = nullptr;
    ZRN_CameraParameters* m_parameters = nullptr;
    ZRN_IDeviceProperties* m_deviceProperties = nullptr;
    ZRN_IDeviceOperationsLog* m_operationsLog = nullptr;
    ZRN_BufferRam* m_readConfiguration = nullptr;
    ZRN_CriticalSection m_lock;
    std::atomic<ZRN_CameraCallback*> m_callback{nullptr};
    std::atomic<int32_t> m_protocol{-1};
    ZRN_Version m_versions[5];
    ZRN_Timestamp m_modeTime;
    ZRN_Timestamp m_deviceTime;
    ZRN_MacAddress m_macAddress;
    std::wstring m_deviceText;
    ZRN_Semaphore m_permit{1, 1};
    ZRN_CollectionSafeWaitable<ZRN_Message*> m_queue;
    std::vector<ZRN_CameraResponder*> m_responders;
    std::atomic<uint64_t> m_features{0};
    std::atomic<int32_t> m_mode{-1};
    std::atomic<uint32_t> m_modeTick{0};
    std::atomic<bool> m_modeSet{false};
    std::atomic<int32_t> m_openAttempts{5};
    std::atomic<int32_t> m_consecutiveTimeouts{0};
    // Per axis (pan, tilt, zoom): failed reads still read again at the next poll (under the lock).
    int32_t m_positionPollRetries[3] = {0, 0, 0};
    // Per motion axis, oldest first: the commands that had not gone out when a newer command of
    // the axis came that may not take their place (a stop after a move, the next move after a
    // stop). The axis's state holds the newest command; these go out before it, one list each
    // (under the lock).
    std::vector<ZRN_stMotionCommand> m_earlierMoves[MOTION_AXES];
    // Per motion axis: the list in flight carries the first of its earlier commands (under the lock).
    bool m_earlierMoveInFlight[MOTION_AXES] = {};
    // The axis (pan, tilt, zoom) whose position at read error is read again first when the camera
    // has stood idle; its address keys that wait in the delay queue (under the lock).
    int32_t m_positionReadAgainNext = 0;
    std::atomic<bool> m_readingAnnounced{false};
    std::atomic<bool> m_readingFinished{false};
    std::atomic<bool> m_opening{false};
    // The open failed while the camera's state was read: the reading ends with the camera
    // connected with errors. With the reason of that failure (under the lock).
    std::atomic<bool> m_openFailedWhileReading{false};
    std::wstring m_openFailureReason;
    std::atomic<bool> m_acceptMotorBoardReset{false};
    std::atomic<bool> m_defaultsReadDone{false};
    ZRN_ThreadDelayQueue* m_delayQueue = nullptr;
    bool m_delayQueueEnded = false;
    bool m_delayQueueUsedSinceIdle = false;
    std::map<const void*, uint32_t> m_readKeys;
    std::map<const ZRN_Message*, ZRN_BufferRam*> m_consoleBuffers;
    // The states that the scheduler put in progress for the message in flight, each with the
    // setting it is reported under (under the lock).
    struct StateInFlight {
        std::atomic<ZRN_Status>* state;
        int32_t settingId;
    };
    std::vector<StateInFlight> m_statesInFlight;
    // Under the lock: during a pass of ProcessPending, the children to start once it leaves the
    // lock (null otherwise).
    std::vector<ZRN_Message*>* m_startsAfterUnlock = nullptr;

    // Settings.
    ZRN_CameraSetting m_settings[S_LOCAL_COUNT];
    std::atomic<int32_t> m_gainModeRed{-1};
    std::atomic<int32_t> m_gainModeBlue{-1};
    std::wstring m_serialNumberToWrite;  // under the lock
    std::wstring m_serialNumberRead;     // under the lock
    int32_t m_pressureLimitsWrite[2] = {-1, -1};      // under the lock
    int32_t m_pressureLimitsRead[2] = {-1, -1};       // under the lock
    int32_t m_temperatureLimitsWrite[2] = {-1, -1};   // under the lock
    int32_t m_temperatureLimitsRead[2] = {-1, -1};    // under the lock
    int32_t m_agentLimits[2] = {0, 0};                // under the lock
    std::atomic<int32_t> m_agentValues[8] = {};
    std::atomic<int32_t> m_maxAgcMin{0};
    std::atomic<int32_t> m_maxAgcMax{255};
    std::atomic<int32_t> m_northOffsetPosition{0};
    std::atomic<int32_t> m_lastOnScreenMenuCommand{-1};

    // Presets, in-camera presets, ID lines, tours and zones (under the lock).
    PresetRow m_presets[MAX_PRESETS];
    std::atomic<int32_t> m_presetCount{MAX_PRESETS};
    std::atomic<int32_t> m_lastSavedPreset{-1};
    std::atomic<int32_t> m_lastGotoPreset{-1};
    bool m_presetsToWrite = false;
    std::atomic<ZRN_Status> m_presetNamesToRead{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    CameraPresetRow m_cameraPresets[MAX_CAMERA_PRESETS];
    bool m_cameraPresetsToWrite = false;
    IdLineRow m_idLines[MAX_ID_LINES];
    std::atomic<int32_t> m_idLineCount{MAX_ID_LINES};
    std::atomic<int32_t> m_idLinePosition{0};
    State m_idLinePositionWriteState{ZRN_STATUS_OK};
    std::atomic<int32_t> m_idLineGrouping{0};
    State m_idLineGroupingWriteState{ZRN_STATUS_OK};
    bool m_idLinesToWrite = false;
    std::atomic<ZRN_Status> m_idLinesToRead{ZRN_STATUS_COM_READ_STATUS_NOT_READ};
    TourRow m_tours[MAX_TOURS];
    std::atomic<int32_t> m_tourCount{MAX_TOURS};
    std::atomic<int32_t> m_maxTourSteps{MAX_TOUR_STEPS};
    int32_t m_tourEditIndex = -1;
    std::vector<ZRN_stTourStep> m_scratchTour;
    bool m_toursPending = false;
    ZoneRow m_zones[MAX_ZONES];
    int32_t m_sectorFirst = 0;
    int32_t m_sectorLast = 15;
    int32_t m_privacyFirst = 16;
    int32_t m_privacyLast = 23;
    bool m_zonesPending = false;

    static std::atomic<uint32_t> s_developerFlags;
};

// Speed and range helpers of the codecs.
int32_t ScaleSpeed(int32_t value, int32_t inMax, int32_t outMax);
int32_t MapRange(int32_t value, int32_t fromMin, int32_t fromMax, int32_t toMin, int32_t toMax);
float MapRangeToFloat(float value, float fromMin, float fromMax, float toMin, float toMax);
// A value of a float range onto an integer range, rounded to the nearest unit, so that a position
// sent as a float (six decimals on the wire) reads back as the position it was made from.
int32_t MapFloatRange(float value, float fromMin, float fromMax, int32_t toMin, int32_t toMax);
// The value limited to the range between the smaller and the larger bound (unsigned compare).
uint32_t ClampToRange(uint32_t value, uint32_t bound1, uint32_t bound2);

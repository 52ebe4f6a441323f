// ZRN_Camera: construction, destruction, accessors, the link and the feature flags.
#include "camera/Camera.h"
#include <new>
#include "camera/CameraCallback.h"
#include "camera/CameraInternal.h"
#include "camera/CameraParameters.h"
#include "camera/CameraResponder.h"
#include "camera/DeveloperTestThread.h"
#include "camera/IDeviceOperationsLog.h"
#include "camera/IDeviceProperties.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "comm/Transport.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/StringHelpers.h"
#include "core/ThreadDelayQueue.h"

ZRN_SOURCE_FILE();

std::atomic<uint32_t> ZRN_Camera::s_developerFlags{2};

using namespace ZRN_CameraInternal;

// ===================================================================================== life

ZRN_Camera::ZRN_Camera(int32_t modelType, int32_t protocol) {
    // A failed allocation leaves a null pointer instead of throwing, which is why the methods
    // below test m_commParams before they use it.
    m_commParams = new (std::nothrow) ZRN_CameraCommParams();
    m_deviceProperties = ZRN_IDeviceProperties::Create();
    m_operationsLog = ZRN_IDeviceOperationsLog::Create();
    m_protocol = protocol;
    if (m_commParams) m_commParams->SetModelType(modelType);
    ResetState(kNotRead);
    SetMode(3);
    for (ZRN_Version& v : m_versions) v.Clear();
    m_deviceTime.Clear();
}

ZRN_Camera::~ZRN_Camera() {
    // A test holds its camera without owning it: none may outlive it.
    StopDeveloperTests();
    ZRN_ThreadDelayQueue* queue = nullptr;
    {
        // The pointer is taken out under the lock, but the wait below runs without it, since a
        // queued task that needs the camera lock could otherwise never finish.
        ZRN_Lock lock(m_lock);
        queue = m_delayQueue;
        m_delayQueue = nullptr;
    }
    if (queue) {
        queue->Stop();
        if (queue->WaitForExit(CLOSE_WAIT_MS) == ZRN_STATUS_OK) {
            delete queue;
        } else {
            // The queue is not deleted in this case, because its thread may still be using it.
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Delay queue did not stop; left running");
        }
    }
    ZRN_Message* queued = nullptr;
    // Messages that were queued but never taken by the scheduler still hold a reference, which is
    // given back here. The wait time of 0 ends the loop once the queue is empty.
    while (m_queue.WaitPop(0, queued) == ZRN_STATUS_OK) {
        if (queued) queued->Release();
    }
    delete m_parameters;
    m_parameters = nullptr;
    delete m_commParams;
    m_commParams = nullptr;
    delete m_deviceProperties;
    m_deviceProperties = nullptr;
    delete m_operationsLog;
    m_operationsLog = nullptr;
    delete m_readConfiguration;
    m_readConfiguration = nullptr;
    for (ZRN_CameraResponder* responder : m_responders) delete responder;
    m_responders.clear();
}

// Takes ownership of the parameters and deletes the earlier ones. The notes in m_statesInFlight
// are raw pointers, some into the old object, so they must be dropped before the delete.
// ResetState takes m_lock again on the same thread, so this relies on the lock being recursive.
void ZRN_Camera::SetCameraParameters(ZRN_CameraParameters* parameters) {
    ZRN_Lock lock(m_lock);
    m_statesInFlight.clear();  // some of them belong to the parameters
    delete m_parameters;
    m_parameters = parameters;
    if (m_parameters) {
        // The settings the parameters hold start unread like every other setting.
        ResetState(kNotRead);
    }
}

// ================================================================================ accessors

bool ZRN_Camera::IsFeatureSupported(int32_t feature) {
    // The range check also keeps the shift valid: ids run from 0 to 54 and fit the 64-bit mask.
    if (feature < 0 || feature >= ZRN_FEATURE_COUNT) return false;
    return (m_features.load() >> feature) & 1u;
}

int32_t ZRN_Camera::GetModelType() { return m_commParams ? m_commParams->GetModelType() : -1; }

// Without camera parameters the flag reads false, and without communication parameters the model
// type is -1.
void ZRN_Camera::GetModelRecord(bool& modelToRead, int32_t& modelType) {
    modelToRead = m_parameters ? m_parameters->m_modelToRead.load() : false;
    modelType = GetModelType();
}

ZRN_CameraAxisState* ZRN_Camera::GetAxisStates() { return m_parameters ? m_parameters->GetAxisStates() : nullptr; }

ZRN_Status ZRN_Camera::GetDeviceMode(int32_t& mode) {
    // The value is handed out whatever the state; it is VALUE_UNSET until the device has answered,
    // so the returned status must be checked before mode is used.
    mode = m_settings[S_DEVICE_MODE].m_readValue;
    return m_settings[S_DEVICE_MODE].m_readState;
}

ZRN_Timestamp ZRN_Camera::GetModeTime() {
    ZRN_Lock lock(m_lock);
    return m_modeTime;
}

ZRN_Timestamp ZRN_Camera::GetDeviceTime() {
    ZRN_Lock lock(m_lock);
    return m_deviceTime;
}

void ZRN_Camera::SetReadConfigurationBuffer(ZRN_BufferRam* buffer) {
    ZRN_Lock lock(m_lock);
    // Setting the buffer already held must change nothing, as the delete below would free the very
    // buffer being stored. A pointer obtained earlier from GetReadConfigurationBuffer is invalid
    // once another buffer comes in.
    if (buffer == m_readConfiguration) return;
    delete m_readConfiguration;
    m_readConfiguration = buffer;
}

void ZRN_Camera::SetOperationsLog(ZRN_IDeviceOperationsLog* log) {
    ZRN_Lock lock(m_lock);
    // The same guard as for the configuration buffer: the camera owns the log, and passing in the
    // current one must not delete it.
    if (log == m_operationsLog) return;
    delete m_operationsLog;
    m_operationsLog = log;
}

// A bad index gives a cleared version rather than an error, unlike SetVersion, which refuses it.
ZRN_Version ZRN_Camera::GetVersion(int32_t index) {
    ZRN_Version version;
    version.Clear();
    ZRN_Lock lock(m_lock);
    if (index >= 0 && index < 5) version.CopyFrom(m_versions[index]);
    return version;
}

ZRN_Status ZRN_Camera::SetVersion(int32_t index, const ZRN_Version& version) {
    if (index < 0 || index >= 5) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    return m_versions[index].CopyFrom(version);
}

std::wstring ZRN_Camera::GetDeviceText() {
    ZRN_Lock lock(m_lock);
    return m_deviceText;
}

void ZRN_Camera::SetDeviceText(const std::wstring& text) {
    std::wstring kept = text;
    // The text comes from the device, so its length is limited before it is stored. This works on
    // a local copy, and the lock is held only for the move.
    CapPeerText(kept, MAX_DEVICE_TEXT_LENGTH, L"model text");
    ZRN_Lock lock(m_lock);
    m_deviceText = std::move(kept);
}

ZRN_MacAddress ZRN_Camera::GetMacAddress() {
    ZRN_Lock lock(m_lock);
    return m_macAddress;
}

void ZRN_Camera::SetMacAddress(const ZRN_MacAddress& mac) {
    ZRN_Lock lock(m_lock);
    m_macAddress = mac;
}

ZRN_Status ZRN_Camera::GetDeviceGuid(ZRN_Guid& guid) {
    // {00000000-4425-4B88-A3FB-1F15757105CD} with bytes 2 to 5 of the MAC address as its first
    // 32 bits (the GUID structure keeps that word little-endian).
    static const uint8_t kTemplate[16] = {0x00, 0x00, 0x00, 0x00, 0x25, 0x44, 0x88, 0x4B,
                                          0xA3, 0xFB, 0x1F, 0x15, 0x75, 0x71, 0x05, 0xCD};
    const ZRN_MacAddress mac = GetMacAddress();
    const uint8_t* m = mac.GetBytes();
    for (int i = 0; i < 16; ++i) guid.m_bytes[i] = kTemplate[i];
    // The four bytes go in backwards because of the little-endian word. A MAC address of
    // 00:11:22:33:44:55 gives the bytes 55 44 33 22, so the GUID's text begins with 22334455.
    guid.m_bytes[0] = m[5];
    guid.m_bytes[1] = m[4];
    guid.m_bytes[2] = m[3];
    guid.m_bytes[3] = m[2];
    return ZRN_STATUS_OK;
}

// Works like GetDeviceGuid but copies the MAC bytes in their own order: 00:11:22:33:44:55 gives 22
// 33 44 55 at the front. Stored passwords are derived under this value, so a change to the
// constant or to the byte order would give every camera another nonce.
ZRN_Status ZRN_Camera::GetAuthNonce(ZRN_Guid& nonce) {
    static const uint8_t kFixed[16] = {0x00, 0x00, 0x00, 0x00, 0x6B, 0x1D, 0xC2, 0x37,
                                       0x90, 0x4E, 0xA5, 0x18, 0xF3, 0x62, 0x0C, 0xD9};
    const ZRN_MacAddress mac = GetMacAddress();
    const uint8_t* m = mac.GetBytes();
    for (int i = 0; i < 16; ++i) nonce.m_bytes[i] = kFixed[i];
    for (int i = 0; i < 4; ++i) nonce.m_bytes[i] = m[2 + i];
    return ZRN_STATUS_OK;
}

// ============================================================================ virtual hooks

ZRN_Status ZRN_Camera::NotifyRefreshAll() {
    FireSetting(ZRN_SETTING_REFRESH_ALL);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetModelType(int32_t modelType) {
    ZRN_Lock lock(m_lock);
    if (m_commParams) m_commParams->SetModelType(modelType);
    if (m_parameters) {
        m_parameters->m_modelType = modelType;
        // The model is known from here on, so it no longer has to be asked for.
        m_parameters->m_modelToRead = false;
    }
    // Device properties with changes in them keep their own model type, so that the edits are not
    // put under another model.
    if (m_deviceProperties && !m_deviceProperties->IsModified(true)) m_deviceProperties->SetModelType(modelType);
    // The callback runs while the camera lock is held, so a listener must not wait for another
    // thread that needs this lock.
    FireSetting(ZRN_SETTING_MODEL_TYPE);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CreateVideoSource(ZRN_VideoComponent*& source) {
    // Cleared first, so that the caller holds no stale pointer after the failure.
    source = nullptr;
    return ZRN_FAIL(ZRN_STATUS_VIDEO_NOT_AVAILABLE);
}

ZRN_Status ZRN_Camera::SendPropertiesGet() {
    // CreateAndStart is one of the scheduler helpers that expect the camera lock to be held.
    ZRN_Lock lock(m_lock);
    ZRN_Status st = CreateAndStart(ZRN_MESSID_PROPERTIES_GET);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Goes through the virtual ResetState, so a subclass's extra states are reset with it.
ZRN_Status ZRN_Camera::ResetReadStates() { return ResetState(kNotRead); }

ZRN_Status ZRN_Camera::UpdateFeatureFlags() {
    m_features = 0;
    return ZRN_STATUS_OK;
}

// Brings the tables and settings back to their start. The argument is the read state they take:
// kNotRead makes the scheduler ask the device for them again, while ZRN_STATUS_OK marks them as
// read. Write states become ZRN_STATUS_OK in either case, so changes not sent yet are dropped.
// Fields not named here, such as the feature flags, the maximum AGC range and the agent values,
// survive a reset.
ZRN_Status ZRN_Camera::ResetState(ZRN_Status s) {
    ZRN_Lock lock(m_lock);
    m_defaultsReadDone = false;

    // Presets.
    m_presetCount = MAX_PRESETS;
    // -1 stands for no known preset.
    m_settings[S_CURRENT_PRESET].Reset(-1, s);
    m_presetsToWrite = false;
    m_presetNamesToRead = s;
    for (int32_t i = 0; i < MAX_PRESETS; ++i) {
        PresetRow& row = m_presets[i];
        row.m_saveState = ZRN_STATUS_OK;
        row.m_gotoState = ZRN_STATUS_OK;
        row.m_nameWriteState = ZRN_STATUS_OK;
        row.m_nameReadState = s;
        // Rows count from 0 and names from 1, so row 0 becomes "Preset 1" and row 63 "Preset 64".
        // The read name gets the same text, so a name can be shown before the device has answered.
        row.m_nameToWrite = L"Preset " + std::to_wstring(i + 1);
        row.m_nameRead = row.m_nameToWrite;
    }
    // In-camera presets.
    for (int32_t i = 0; i < MAX_CAMERA_PRESETS; ++i) {
        CameraPresetRow& row = m_cameraPresets[i];
        row.m_saveState = ZRN_STATUS_OK;
        row.m_loadState = ZRN_STATUS_OK;
        row.m_resetState = ZRN_STATUS_OK;
        row.m_name = L"Cam Preset " + std::to_wstring(i + 1);
    }
    m_cameraPresetsToWrite = false;
    m_settings[S_CAMERA_PRESET_COUNT].Reset(-1, s);
    // Tours.
    m_tourCount = MAX_TOURS;
    m_maxTourSteps = MAX_TOUR_STEPS;
    m_tourEditIndex = -1;
    m_scratchTour.clear();
    // Tours wait for the scheduler only when they still have to be read.
    m_toursPending = s != ZRN_STATUS_OK;
    for (TourRow& tour : m_tours) {
        tour.m_readState = s;
        tour.m_writeState = ZRN_STATUS_OK;
        tour.m_startPending = false;
        tour.m_stopPending = false;
        tour.m_stepCount = 0;
        // {-1, 0} marks a step beyond the step count, and with a count of 0 that is the whole row.
        for (ZRN_stTourStep& step : tour.m_steps) step = {-1, 0};
    }
    // Zones.
    m_zonesPending = false;
    // Sectors and privacy zones share one table: 0 to 15 are 16 sectors and 16 to 23 are 8 privacy
    // zones, together the 24 rows of MAX_ZONES.
    m_sectorFirst = 0;
    m_sectorLast = 15;
    m_privacyFirst = 16;
    m_privacyLast = 23;
    for (ZoneRow& zone : m_zones) {
        zone.m_deletePending = false;
        zone.m_leftPending = false;
        zone.m_rightPending = false;
        zone.m_privacyShown = true;
        zone.m_privacyPending = false;
        zone.m_labelShown = false;
        zone.m_labelShownPending = false;
        zone.m_labelText.clear();
        zone.m_labelWriteState = ZRN_STATUS_OK;
        zone.m_labelReadState = s;
        zone.m_labelTextRead.clear();
    }
    // ID lines.
    m_idLinesToRead = s;
    m_idLinesToWrite = false;
    m_idLineCount = MAX_ID_LINES;
    m_idLinePosition = 0;
    m_idLinePositionWriteState = ZRN_STATUS_OK;
    m_idLineGrouping = 0;
    m_idLineGroupingWriteState = ZRN_STATUS_OK;
    for (IdLineRow& line : m_idLines) {
        line.m_textWriteState = ZRN_STATUS_OK;
        line.m_textReadState = s;
        line.m_textToWrite.clear();
        line.m_textRead.clear();
        line.m_mode = 0;
        line.m_modeWriteState = ZRN_STATUS_OK;
        line.m_alarmBlink = 0;
        line.m_alarmBlinkWriteState = ZRN_STATUS_OK;
    }
    // Every other setting.
    for (int32_t i = 0; i < S_LOCAL_COUNT; ++i) {
        // These two were already reset together with their tables above.
        if (i == S_CURRENT_PRESET || i == S_CAMERA_PRESET_COUNT) continue;
        int32_t value = VALUE_UNSET;
        if (i == S_BLOCK_CAMERA_TYPE) value = 0xFF;
        // Both are on/off settings and start at 0 instead of the unset value.
        if (i == S_EIS_PAN_TILT || i == S_PASS_THROUGH) value = 0;
        m_settings[i].Reset(value, s);
    }
    // -1 means that no gain mode is held for the colour.
    m_gainModeRed = -1;
    m_gainModeBlue = -1;
    for (int32_t& retries : m_positionPollRetries) retries = 0;
    m_serialNumberToWrite.clear();
    // The serial number read last stays until the device reports another: a reset of the states
    // (a connect, another model) asks for it again, and a device that cannot tell keeps it.
    m_pressureLimitsWrite[0] = m_pressureLimitsWrite[1] = -1;
    m_pressureLimitsRead[0] = m_pressureLimitsRead[1] = -1;
    m_temperatureLimitsRead[0] = m_temperatureLimitsRead[1] = -1;
    m_lastOnScreenMenuCommand = -1;
    // Null while the constructor runs and for a camera whose subclass created no parameters.
    if (ZRN_CameraParameters* p = m_parameters) {
        // Auto focus and auto iris hold no value until the device reports one.
        p->m_autoFocus.Reset(VALUE_UNSET, s);
        p->m_autoIris.Reset(VALUE_UNSET, s);
        p->m_irType.Reset(-1, s);
        // The maximum digital zoom keeps a usable factor (100, none) until it is read.
        p->m_maxDigitalZoom.Reset(100, s);
        // Only the states of the ranges are reset; the limits themselves keep their last numbers
        // until new ones are read.
        p->m_zoomRangeState = s;
        p->m_panLimitsState = s;
        p->m_tiltLimitsState = s;
        p->m_redGainRangeState = s;
        p->m_blueGainRangeState = s;
        p->m_brightnessRangeState = s;
        for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                             ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_CameraParameters::ZRN_AXIS_IRIS,
                             ZRN_CameraParameters::ZRN_AXIS_GAIN}) {
            p->GetAxis(axis).m_readState = s;
            // Without this, a position from before the reset would still count as known and a move
            // could be worked out from it.
            p->GetAxis(axis).m_positionRead = false;
        }
    }
    return ZRN_STATUS_OK;
}

// ==================================================================================== link

ZRN_Status ZRN_Camera::SetProtocol(int32_t protocol) {
    // Stored before the reset and the callback, so that whoever reacts to the refresh already
    // finds the new protocol.
    m_protocol = protocol;
    ResetReadStates();
    FireSetting(ZRN_SETTING_REFRESH_ALL);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetAddressAndTransport(ZRN_Transport* transport, const ZRN_Address& address) {
    {
        ZRN_Lock lock(m_lock);
        if (!m_commParams) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        // The address goes first: when it is refused, the transport in use stays as it was.
        ZRN_Status st = m_commParams->SetAddress(address);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_commParams->SetTransport(transport);
    }
    // Called after the block has released the lock, so the listener does not run under a lock
    // taken here.
    return NotifyRefreshAll();
}

ZRN_Status ZRN_Camera::ClearAddressAndTransport() {
    {
        ZRN_Lock lock(m_lock);
        if (!m_commParams) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        // A default address and a null transport leave the camera without a link, while its
        // settings and read states stay as they are.
        m_commParams->SetAddress(ZRN_Address());
        m_commParams->SetTransport(nullptr);
    }
    return NotifyRefreshAll();
}

// ================================================================================ features

ZRN_Status ZRN_Camera::SetFeatures(int32_t count, ...) {
    // The arguments after count are read as int32_t, so there must be at least count of them and
    // each must have that type. A bad id does not stop the loop: with 3, 0, 99, 6 the features 0
    // and 6 are set, and the failure for 99 is returned. After several failures the first one is
    // reported.
    va_list args;
    va_start(args, count);
    ZRN_Status result = ZRN_STATUS_OK;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t feature = va_arg(args, int32_t);
        const ZRN_Status st = SetFeature(feature, true);
        if (st != ZRN_STATUS_OK && result == ZRN_STATUS_OK) result = st;
    }
    va_end(args);
    return result;
}

ZRN_Status ZRN_Camera::SetFeature(int32_t feature, bool on) {
    if (feature < 0 || feature >= ZRN_FEATURE_COUNT) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // The 1 must be 64 bits wide, as ids reach 54: feature 32 gives 0x100000000, which a 32-bit
    // shift could not hold.
    const uint64_t bit = uint64_t{1} << feature;
    if (on)
        m_features.fetch_or(bit);
    else
        m_features.fetch_and(~bit);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::ClearFeatures() {
    m_features = 0;
    return ZRN_STATUS_OK;
}

void ZRN_Camera::MaskUnsupportedFeature(int32_t feature, int32_t& value) {
    // Both conditions have to hold for the value to stay: a supported feature still gives 0 while
    // the device is not responding.
    const bool responding = m_commParams && m_commParams->IsResponding();
    if (!responding || !IsFeatureSupported(feature)) value = 0;
}

void ZRN_Camera::NotifyPropertyChanged(void* object, int32_t propertyId) {
    // The pointer is loaded once, so a SetCallback(nullptr) on another thread between the test and
    // the call cannot make it null. The callback object itself has to live until such a call has
    // returned. The Fire methods below work in the same way.
    if (ZRN_CameraCallback* callback = m_callback.load()) callback->OnPropertyChanged(this, object, propertyId);
}

bool ZRN_Camera::IsVideoOutputEnabled(int32_t output) {
    return m_deviceProperties && m_deviceProperties->IsOutputEnabled(output);
}

// Takes a bit mask, not a bit number as SetFeature does, and acts on all cameras of the process.
void ZRN_Camera::SetDeveloperFlag(uint32_t mask, bool on) {
    if (on)
        s_developerFlags.fetch_or(mask);
    else
        s_developerFlags.fetch_and(~mask);
}

// Every bit of the mask must be set: with the initial flags of 2, mask 2 gives true and mask 3
// gives false.
bool ZRN_Camera::IsDeveloperFlagSet(uint32_t mask) { return (s_developerFlags.load() & mask) == mask; }

void ZRN_Camera::FireSetting(int32_t settingId) {
    // A negative id means that there is no setting to report, as with the default of MarkInFlight.
    if (settingId < 0) return;
    if (ZRN_CameraCallback* callback = m_callback.load()) callback->OnSettingChanged(this, settingId);
}

void ZRN_Camera::FireOpenState(int32_t state, ZRN_Status status) {
    if (ZRN_CameraCallback* callback = m_callback.load()) callback->OnOpenState(this, state, status);
}

void ZRN_Camera::FireCommandFailed(uint32_t operation, ZRN_Status status, const std::wstring& detail,
                                   const std::wstring& reason) {
    if (ZRN_CameraCallback* callback = m_callback.load())
        callback->OnCommandFailed(this, operation, status, detail, reason);
}

ZRN_CameraSetting* ZRN_Camera::Setting(int32_t index) {
    // One index covers two homes: values below S_LOCAL_COUNT lie in the camera's own array, the
    // next four in the camera parameters. S_AUTO_FOCUS equals S_LOCAL_COUNT, so it is the first
    // index to pass this test and reach the switch.
    if (index >= 0 && index < S_LOCAL_COUNT) return &m_settings[index];
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return nullptr;
    switch (index) {
        case S_AUTO_FOCUS: return &p->m_autoFocus;
        case S_AUTO_IRIS: return &p->m_autoIris;
        case S_IR_TYPE: return &p->m_irType;
        case S_MAX_DIGITAL_ZOOM: return &p->m_maxDigitalZoom;
        default: return nullptr;
    }
}

// The returned pointer leads into the camera parameters and is valid only until
// SetCameraParameters replaces them or the camera goes.
std::atomic<ZRN_Status>* ZRN_Camera::AxisReadState(int32_t axis) {
    if (!m_parameters || axis < 0 || axis >= ZRN_CameraParameters::ZRN_AXIS_COUNT) return nullptr;
    return &m_parameters->GetAxis(axis).m_readState;
}

// ===================================================================================== developer tests

ZRN_Status ZRN_Camera::RunDeveloperTest(uint32_t testId) { return DeveloperTestThread::Launch(this, testId); }

ZRN_Status ZRN_Camera::StopDeveloperTests() { return DeveloperTestThread::StopTests(this); }

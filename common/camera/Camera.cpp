#include "camera/Camera.h"
#include <cmath>
#include <cstdlib>
#include <new>
#include "camera/CameraCallback.h"
#include "camera/CameraParameters.h"
#include "camera/CameraResponder.h"
#include "camera/IDeviceProperties.h"
#include "camera/TaskResetChildThenRebootMyself.h"
#include "camera/TaskSettingRead.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "comm/MessageFactory.h"
#include "core/BufferRam.h"
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/TaskWorkerThreadForwarder.h"
#include "core/ThreadDelayQueue.h"
#include "comm/Transport.h"

ZRN_SOURCE_FILE();

std::atomic<uint32_t> ZRN_Camera::s_developerFlags{2};

namespace {

constexpr ZRN_Status kNotRead = ZRN_STATUS_COM_READ_STATUS_NOT_READ;
constexpr ZRN_Status kReadInProgress = ZRN_STATUS_COM_READ_STATUS_IN_PROGRESS;
constexpr ZRN_Status kReadError = ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
constexpr ZRN_Status kReadDelayed = ZRN_STATUS_COM_READ_STATUS_DELAYED;
constexpr ZRN_Status kNotWritten = ZRN_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
constexpr ZRN_Status kWriteInProgress = ZRN_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
constexpr ZRN_Status kWriteError = ZRN_STATUS_COM_WRITE_STATUS_WRITE_ERROR;

bool IsPendingRead(ZRN_Status s) {
    return s == kNotRead || s == kReadInProgress || s == kReadDelayed;
}

bool IsAxisModeIdle(int32_t mode) { return mode == 0 || mode == 1; }

// The feature that gates re-reading an axis position after a move.
constexpr int32_t kAxisFeature[ZRN_CameraParameters::ZRN_AXIS_COUNT] = {
    ZRN_Camera::ZRN_FEATURE_PAN,           ZRN_Camera::ZRN_FEATURE_TILT,
    ZRN_Camera::ZRN_FEATURE_ZOOM,          ZRN_Camera::ZRN_FEATURE_FOCUS,
    ZRN_Camera::ZRN_FEATURE_IRIS,          ZRN_Camera::ZRN_FEATURE_SHUTTER_SPEED,
    ZRN_Camera::ZRN_FEATURE_GAIN_POSITION,
};

}  // namespace

// ===================================================================================== life

ZRN_Camera::ZRN_Camera(int32_t modelType, int32_t protocol) {
    m_commParams = new (std::nothrow) ZRN_CameraCommParams();
    m_deviceProperties = ZRN_IDeviceProperties::Create();
    m_protocol = protocol;
    if (m_commParams) m_commParams->SetModelType(modelType);
    ResetState(kNotRead);
    SetMode(3);
    for (ZRN_Version& v : m_versions) v.Clear();
    m_deviceTime.Clear();
}

ZRN_Camera::~ZRN_Camera() {
    ZRN_ThreadDelayQueue* queue = nullptr;
    {
        ZRN_Lock lock(m_lock);
        queue = m_delayQueue;
        m_delayQueue = nullptr;
    }
    if (queue) {
        queue->Stop();
        if (queue->WaitForExit(CLOSE_WAIT_MS) == ZRN_STATUS_OK) {
            delete queue;
        } else {
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Delay queue did not stop; left running");
        }
    }
    ZRN_Message* queued = nullptr;
    while (m_queue.WaitPop(0, queued) == ZRN_STATUS_OK) {
        if (queued) queued->Release();
    }
    delete m_parameters;
    m_parameters = nullptr;
    delete m_commParams;
    m_commParams = nullptr;
    delete m_deviceProperties;
    m_deviceProperties = nullptr;
    delete m_readConfiguration;
    m_readConfiguration = nullptr;
    for (ZRN_CameraResponder* responder : m_responders) delete responder;
    m_responders.clear();
}

void ZRN_Camera::SetCameraParameters(ZRN_CameraParameters* parameters) {
    ZRN_Lock lock(m_lock);
    delete m_parameters;
    m_parameters = parameters;
    if (m_parameters) {
        // The settings the parameters hold start unread like every other setting.
        ResetState(kNotRead);
    }
}

// ================================================================================ accessors

bool ZRN_Camera::IsFeatureSupported(int32_t feature) {
    if (feature < 0 || feature >= ZRN_FEATURE_COUNT) return false;
    return (m_features.load() >> feature) & 1u;
}

int32_t ZRN_Camera::GetModelType() { return m_commParams ? m_commParams->GetModelType() : -1; }

void ZRN_Camera::GetModelRecord(bool& modelToRead, int32_t& modelType) {
    modelToRead = m_parameters ? m_parameters->m_modelToRead.load() : false;
    modelType = GetModelType();
}

ZRN_CameraAxisState* ZRN_Camera::GetAxisStates() { return m_parameters ? m_parameters->GetAxisStates() : nullptr; }

ZRN_Status ZRN_Camera::GetDeviceMode(int32_t& mode) {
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
    ZRN_Lock lock(m_lock);
    m_deviceText = text;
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
    guid.m_bytes[0] = m[5];
    guid.m_bytes[1] = m[4];
    guid.m_bytes[2] = m[3];
    guid.m_bytes[3] = m[2];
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
        m_parameters->m_modelToRead = false;
    }
    if (m_deviceProperties && !m_deviceProperties->IsModified(true)) m_deviceProperties->SetModelType(modelType);
    FireSetting(ZRN_SETTING_MODEL_TYPE);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CreateVideoSource(ZRN_VideoComponent*& source) {
    source = nullptr;
    return ZRN_FAIL(ZRN_STATUS_VIDEO_NOT_AVAILABLE);
}

ZRN_Status ZRN_Camera::SendPropertiesGet() {
    ZRN_Lock lock(m_lock);
    ZRN_Status st = CreateAndStart(ZRN_MESSID_PROPERTIES_GET);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::ResetReadStates() { return ResetState(kNotRead); }

ZRN_Status ZRN_Camera::UpdateFeatureFlags() {
    m_features = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::ResetState(ZRN_Status s) {
    ZRN_Lock lock(m_lock);
    m_defaultsReadDone = false;

    // Presets.
    m_presetCount = MAX_PRESETS;
    m_settings[S_CURRENT_PRESET].Reset(-1, s);
    m_presetsToWrite = false;
    m_presetNamesToRead = s;
    for (int32_t i = 0; i < MAX_PRESETS; ++i) {
        PresetRow& row = m_presets[i];
        row.m_saveState = ZRN_STATUS_OK;
        row.m_gotoState = ZRN_STATUS_OK;
        row.m_nameWriteState = ZRN_STATUS_OK;
        row.m_nameReadState = s;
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
    m_toursPending = s != ZRN_STATUS_OK;
    for (TourRow& tour : m_tours) {
        tour.m_readState = s;
        tour.m_writeState = ZRN_STATUS_OK;
        tour.m_startPending = false;
        tour.m_stopPending = false;
        tour.m_stepCount = 0;
        for (ZRN_stTourStep& step : tour.m_steps) step = {-1, 0};
    }
    // Zones.
    m_zonesPending = false;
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
        if (i == S_CURRENT_PRESET || i == S_CAMERA_PRESET_COUNT) continue;
        int32_t value = -1;
        if (i == S_BLOCK_CAMERA_TYPE) value = 0xFF;
        if (i == S_EIS_PAN_TILT || i == S_PASS_THROUGH) value = 0;
        m_settings[i].Reset(value, s);
    }
    m_gainModeRed = -1;
    m_gainModeBlue = -1;
    m_serialNumberToWrite.clear();
    m_serialNumberRead.clear();
    m_pressureLimitsWrite[0] = m_pressureLimitsWrite[1] = -1;
    m_pressureLimitsRead[0] = m_pressureLimitsRead[1] = -1;
    m_temperatureLimitsRead[0] = m_temperatureLimitsRead[1] = -1;
    m_lastOnScreenMenuCommand = -1;
    if (ZRN_CameraParameters* p = m_parameters) {
        p->m_autoFocus.Reset(0, s);
        p->m_autoIris.Reset(0, s);
        p->m_irType.Reset(-1, s);
        // The maximum digital zoom keeps a usable factor (100, none) until it is read.
        p->m_maxDigitalZoom.Reset(100, s);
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
        }
    }
    return ZRN_STATUS_OK;
}

// ==================================================================================== link

ZRN_Status ZRN_Camera::SetProtocol(int32_t protocol) {
    m_protocol = protocol;
    ResetReadStates();
    FireSetting(ZRN_SETTING_REFRESH_ALL);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetAddressAndTransport(ZRN_Transport* transport, const ZRN_Address& address) {
    {
        ZRN_Lock lock(m_lock);
        if (!m_commParams) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        ZRN_Status st = m_commParams->SetAddress(address);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_commParams->SetTransport(transport);
    }
    return NotifyRefreshAll();
}

ZRN_Status ZRN_Camera::ClearAddressAndTransport() {
    {
        ZRN_Lock lock(m_lock);
        if (!m_commParams) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        m_commParams->SetAddress(ZRN_Address());
        m_commParams->SetTransport(nullptr);
    }
    return NotifyRefreshAll();
}

// ================================================================================ features

ZRN_Status ZRN_Camera::SetFeatures(int32_t count, ...) {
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
    const bool responding = m_commParams && m_commParams->IsResponding();
    if (!responding || !IsFeatureSupported(feature)) value = 0;
}

void ZRN_Camera::NotifyPropertyChanged(void* object, int32_t propertyId) {
    if (ZRN_CameraCallback* callback = m_callback.load()) callback->OnPropertyChanged(this, object, propertyId);
}

bool ZRN_Camera::IsVideoOutputEnabled(int32_t output) {
    return m_deviceProperties && m_deviceProperties->IsOutputEnabled(output);
}

void ZRN_Camera::SetDeveloperFlag(uint32_t mask, bool on) {
    if (on)
        s_developerFlags.fetch_or(mask);
    else
        s_developerFlags.fetch_and(~mask);
}

bool ZRN_Camera::IsDeveloperFlagSet(uint32_t mask) { return (s_developerFlags.load() & mask) == mask; }

void ZRN_Camera::FireSetting(int32_t settingId) {
    if (settingId < 0) return;
    if (ZRN_CameraCallback* callback = m_callback.load()) callback->OnSettingChanged(this, settingId);
}

void ZRN_Camera::FireOpenState(int32_t state, ZRN_Status status) {
    if (ZRN_CameraCallback* callback = m_callback.load()) callback->OnOpenState(this, state, status);
}

ZRN_CameraSetting* ZRN_Camera::Setting(int32_t index) {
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

std::atomic<ZRN_Status>* ZRN_Camera::AxisReadState(int32_t axis) {
    if (!m_parameters || axis < 0 || axis >= ZRN_CameraParameters::ZRN_AXIS_COUNT) return nullptr;
    return &m_parameters->GetAxis(axis).m_readState;
}

// =============================================================================== scheduler

bool ZRN_Camera::TakePermit() { return m_permit.Wait(0) == ZRN_STATUS_OK; }

void ZRN_Camera::ReleasePermit() {
    if (m_permit.GetCount() == 0) m_permit.Release();
}

bool ZRN_Camera::IsBusy() {
    ZRN_Lock lock(m_lock);
    return m_permit.GetCount() == 0;
}

ZRN_Status ZRN_Camera::ProcessPending() {
    // The permit changes hands only under the camera lock, so that a completion always knows
    // whether a scheduler chain is running.
    ZRN_Lock lock(m_lock);
    if (!TakePermit()) return ZRN_STATUS_OK;  // a chain runs: it reaches the pending states
    ZRN_Status st = StartNextOperation();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::EndPassWithFailure(ZRN_Status status) {
    ReleasePermit();
    m_opening = false;
    return ZRN_FAIL(status);
}

void ZRN_Camera::FailedToStart(std::atomic<ZRN_Status>& state, bool isRead, int32_t settingId) {
    state = isRead ? kReadError : kWriteError;
    FireSetting(settingId);
}

ZRN_Status ZRN_Camera::StartChild(ZRN_Message* message) {
    if (!message) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = AddChild(message);
    if (st != ZRN_STATUS_OK) {
        message->Release();
        return ZRN_FAIL(st);
    }
    message->Start(0);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CreateAndStart(uint32_t id, ZRN_Message** started) {
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(this, id, message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (started) *started = message;
    st = StartChild(message);
    if (st != ZRN_STATUS_OK) {
        if (started) *started = nullptr;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartRead(uint32_t id, std::atomic<ZRN_Status>& readState, int32_t settingId, bool& started) {
    readState = kReadInProgress;
    ZRN_Status st = CreateAndStart(id);
    if (st != ZRN_STATUS_OK) {
        FailedToStart(readState, true, settingId);
        return ZRN_FAIL(st);
    }
    started = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartRecordWrite(uint32_t id, ZRN_CameraSetting& setting, int32_t settingId, bool& started) {
    setting.m_writeState = kWriteInProgress;
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, id, static_cast<uint32_t>(setting.m_writeValue.load()), message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) {
        // The pass goes on with the next setting; this one is reported as failed.
        ZRN_SITE.Error(st);
        FailedToStart(setting.m_writeState, false, settingId);
        return ZRN_STATUS_OK;
    }
    started = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartDirectWrite(uint32_t id, ZRN_CameraSetting& setting, int32_t settingId, bool& started) {
    setting.m_writeState = kWriteInProgress;
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, id, static_cast<uint32_t>(setting.m_writeValue.load()), message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) {
        FailedToStart(setting.m_writeState, false, settingId);
        return ZRN_FAIL(st);
    }
    started = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartWhiteBalanceWrite(bool& started) {
    ZRN_CameraSetting& wb = m_settings[S_WHITE_BALANCE];
    wb.m_writeState = kWriteInProgress;
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_WHITE_BALANCE_SET, static_cast<uint32_t>(wb.m_writeValue.load()),
                                   message);
    if (st == ZRN_STATUS_OK) st = AddChild(message);
    if (st != ZRN_STATUS_OK) {
        if (message) message->Release();
        FailedToStart(wb.m_writeState, false, ZRN_SETTING_WHITE_BALANCE);
        return ZRN_FAIL(st);
    }
    if (wb.m_writeValue.load() != wb.m_readValue.load()) {
        MarkReadIfSupported(ZRN_FEATURE_WHITE_BALANCE, wb.m_readState);
        MarkReadIfSupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_RED].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_BLUE].m_readState);
    }
    message->Start(0);
    started = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartWhiteBalanceGainWrite(bool& started) {
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(this, ZRN_MESSID_WHITE_BALANCE_GAIN_SET, message);
    if (st == ZRN_STATUS_OK) st = AddChild(message);
    if (st != ZRN_STATUS_OK) {
        if (message) message->Release();
        for (int32_t index : {S_GAIN_RED, S_GAIN_BLUE}) {
            if (m_settings[index].m_writeState == kNotWritten)
                FailedToStart(m_settings[index].m_writeState, false, ZRN_SETTING_WHITE_BALANCE_GAIN);
        }
        return ZRN_FAIL(st);
    }
    const bool gainFeature = IsFeatureSupported(ZRN_FEATURE_WHITE_BALANCE_GAIN);
    struct Colour {
        ZRN_CameraSetting& setting;
        std::atomic<int32_t>& mode;
    } colours[2] = {{m_settings[S_GAIN_RED], m_gainModeRed}, {m_settings[S_GAIN_BLUE], m_gainModeBlue}};
    for (Colour& c : colours) {
        const int32_t mode = c.mode.load();
        if (mode == -1) continue;
        message->AddArgUint(static_cast<uint32_t>(mode));
        message->AddArgUint(static_cast<uint32_t>(c.setting.m_writeValue.load()));
        c.setting.m_writeState = kWriteInProgress;
        if (gainFeature && mode == 4) c.setting.m_readState = kNotRead;
    }
    message->Start(0);
    started = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartSerialNumberWrite(bool& started) {
    ZRN_CameraSetting& serial = m_settings[S_SERIAL_NUMBER];
    serial.m_writeState = kWriteInProgress;
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(this, ZRN_MESSID_SERIAL_NUMBER_SET, message);
    if (st == ZRN_STATUS_OK) st = message->AddArgWString(m_serialNumberToWrite);
    if (st == ZRN_STATUS_OK) {
        st = StartChild(message);
        message = nullptr;
    }
    if (st != ZRN_STATUS_OK) {
        if (message) message->Release();
        FailedToStart(serial.m_writeState, false, -1);
        return ZRN_FAIL(st);
    }
    started = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartPressureLimitsWrite(bool& started) {
    ZRN_CameraSetting& limits = m_settings[S_PRESSURE_LIMITS];
    limits.m_writeState = kWriteInProgress;
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage2(this, ZRN_MESSID_PRESSURE_LIMITS_SET, static_cast<uint32_t>(m_pressureLimitsWrite[0]),
                                   static_cast<uint32_t>(m_pressureLimitsWrite[1]), message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) {
        FailedToStart(limits.m_writeState, false, ZRN_SETTING_PRESSURE);
        return ZRN_FAIL(st);
    }
    started = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartNextOperation() {
    ZRN_Lock lock(m_lock);
    ZRN_Status st = ZRN_STATUS_OK;

    // 1. A ready-made message queued on the camera.
    if (m_queue.GetCount() > 0) {
        ZRN_Message* message = nullptr;
        if (m_queue.WaitPop(0, message) == ZRN_STATUS_OK && message) {
            st = StartChild(message);
            if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
            return ZRN_STATUS_OK;
        }
    }

    ZRN_CameraParameters* p = m_parameters;
    // 2. The model.
    if (p && p->m_modelToRead) {
        ZRN_CameraSetting& menu = m_settings[S_ON_SCREEN_MENU];
        const int32_t menuValue = menu.m_writeValue;
        if (menu.m_writeState == kNotWritten && (menuValue == 0 || menuValue == 1)) {
            bool started = false;
            st = StartRecordWrite(ZRN_MESSID_ON_SCREEN_MENU_SET, menu, ZRN_SETTING_ON_SCREEN_MENU, started);
            if (started) return ZRN_STATUS_OK;
        }
        st = CreateAndStart(ZRN_MESSID_MODEL_GET);
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        return ZRN_STATUS_OK;
    }
    // 3. The protocol's defaults.
    if (p && p->m_defaultsToRead) {
        st = CreateAndStart(ZRN_MESSID_DEFAULTS_GET);
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        return ZRN_STATUS_OK;
    }
    // 4. The device properties.
    if (m_deviceProperties && m_deviceProperties->GetLoaded() == 0) {
        st = SendPropertiesGet();
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        return ZRN_STATUS_OK;
    }
    // 5. The reads of the open.
    struct OpenRead {
        uint32_t id;
        std::atomic<ZRN_Status>* state;
        int32_t settingId;
    } openReads[] = {
        {ZRN_MESSID_DEVICE_MODE_GET, &m_settings[S_DEVICE_MODE].m_readState, ZRN_SETTING_DEFAULTS},
        {ZRN_MESSID_PAN_LIMITS_GET, p ? &p->m_panLimitsState : nullptr, ZRN_SETTING_PAN},
        {ZRN_MESSID_TILT_LIMITS_GET, p ? &p->m_tiltLimitsState : nullptr, ZRN_SETTING_TILT},
        {ZRN_MESSID_ZOOM_RANGE_GET, p ? &p->m_zoomRangeState : nullptr, -1},
        {ZRN_MESSID_RED_GAIN_RANGE_GET, p ? &p->m_redGainRangeState : nullptr, ZRN_SETTING_WHITE_BALANCE_GAIN},
        {ZRN_MESSID_BLUE_GAIN_RANGE_GET, p ? &p->m_blueGainRangeState : nullptr, ZRN_SETTING_WHITE_BALANCE_GAIN},
        {ZRN_MESSID_BRIGHTNESS_RANGE_GET, p ? &p->m_brightnessRangeState : nullptr, ZRN_SETTING_BRIGHTNESS},
    };
    for (const OpenRead& read : openReads) {
        if (!read.state || read.state->load() != kNotRead) continue;
        *read.state = kReadInProgress;
        st = CreateAndStart(read.id);
        if (st == ZRN_STATUS_OK) return ZRN_STATUS_OK;
        // Logged at its site; the setting is reported as not readable and the pass goes on.
        FailedToStart(*read.state, true, read.settingId);
    }
    // 6. The announcement, once per camera.
    if (!m_readingAnnounced) {
        m_readingAnnounced = true;
        ZRN_LOG(ZRN_LOG_EVENT, L"Open camera succeeded.  Reading camera state.");
        FireOpenState(2, ZRN_STATUS_OK);
        return StartNextOperation();
    }
    // 7. Pending writes, 8. pending reads, 9. tours, 10. zones.
    bool started = false;
    st = RunPendingWrites(started);
    if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
    if (started) return ZRN_STATUS_OK;
    st = RunPendingReads(started);
    if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
    if (started) return ZRN_STATUS_OK;
    if (m_toursPending) {
        st = StartTourWork(started);
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        if (started) return ZRN_STATUS_OK;
    }
    if (m_zonesPending) {
        st = StartZoneWork(started);
        if (st != ZRN_STATUS_OK) return EndPassWithFailure(st);
        if (started) return ZRN_STATUS_OK;
    }
    // 11. Nothing pending.
    if (!m_readingFinished) {
        m_readingFinished = true;
        ZRN_LOG(ZRN_LOG_EVENT, L"Open camera succeeded.  Finished reading camera state.");
        FireOpenState(3, ZRN_STATUS_OK);
    }
    m_opening = false;
    ReleasePermit();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::RunPendingWrites(bool& started) {
    ZRN_CameraParameters* p = m_parameters;
    ZRN_Status st = ZRN_STATUS_OK;
    enum Kind { DIRECT, RECORD, POSITION_LIST, ZOOM_SPEED, PRESETS, CAMERA_PRESETS, WHITE_BALANCE, GAINS, SERIAL,
                PRESSURE_LIMITS, ID_LINES };
    struct Write {
        Kind kind;
        uint32_t id;
        int32_t index;
        int32_t settingId;
    };
    static const Write kWrites[] = {
        {DIRECT, ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, S_AUTO_FOCUS, ZRN_SETTING_AUTO_FOCUS},
        {DIRECT, ZRN_MESSID_IRIS_ENABLED_SET, S_AUTO_IRIS, ZRN_SETTING_AUTO_IRIS},
        {POSITION_LIST, ZRN_MESSID_POSITION_LIST_SET, -1, -1},
        {ZOOM_SPEED, ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED, -1, ZRN_SETTING_ZOOM_SPEED},
        {DIRECT, ZRN_MESSID_BRIGHTNESS_SET, S_BRIGHTNESS, ZRN_SETTING_BRIGHTNESS},
        {DIRECT, ZRN_MESSID_IR_TYPE_SET, S_IR_TYPE, ZRN_SETTING_IR_TYPE},
        {PRESETS, 0, -1, -1},
        {CAMERA_PRESETS, 0, -1, -1},
        {RECORD, ZRN_MESSID_CAMERA_POWER_SET, S_CAMERA_POWER, ZRN_SETTING_CAMERA_POWER},
        {RECORD, ZRN_MESSID_WIPER_SET, S_WIPER, ZRN_SETTING_WIPER},
        {RECORD, ZRN_MESSID_VIDEO_OUTPUT_SET, S_VIDEO_OUTPUT, ZRN_SETTING_VIDEO_OUTPUT},
        {RECORD, ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, S_VIDEO_OUTPUT_FORMAT, ZRN_SETTING_VIDEO_OUTPUT_FORMAT},
        {WHITE_BALANCE, ZRN_MESSID_WHITE_BALANCE_SET, S_WHITE_BALANCE, ZRN_SETTING_WHITE_BALANCE},
        {GAINS, ZRN_MESSID_WHITE_BALANCE_GAIN_SET, -1, ZRN_SETTING_WHITE_BALANCE_GAIN},
        {RECORD, ZRN_MESSID_EXPOSURE_MODE_SET, S_EXPOSURE_MODE, ZRN_SETTING_EXPOSURE_MODE},
        {RECORD, ZRN_MESSID_NORTH_OFFSET_SET, S_NORTH_OFFSET, -1},
        {DIRECT, ZRN_MESSID_DIRECTION_LABEL_SET, S_DIRECTION_LABEL, -1},
        {DIRECT, ZRN_MESSID_POSITION_LABEL_SET, S_POSITION_LABEL, -1},
        {RECORD, ZRN_MESSID_DAY_NIGHT_MODE_SET, S_DAY_NIGHT, ZRN_SETTING_DAY_NIGHT_MODE},
        {RECORD, ZRN_MESSID_LIGHT_LEVEL_SET, S_LIGHT_LEVEL, -1},
        {DIRECT, ZRN_MESSID_MAX_AGC_SET, S_MAX_AGC, ZRN_SETTING_MAX_AGC},
        {RECORD, ZRN_MESSID_SHUTTER_SPEED_SET, S_SHUTTER_SPEED, ZRN_SETTING_SHUTTER_SPEED},
        {RECORD, ZRN_MESSID_SLOW_SHUTTER_MODE_SET, S_SLOW_SHUTTER, ZRN_SETTING_SLOW_SHUTTER},
        {RECORD, ZRN_MESSID_DAY_SHUTTER_SPEED_SET, S_DAY_SHUTTER, ZRN_SETTING_DAY_SHUTTER_SPEED},
        {RECORD, ZRN_MESSID_NIGHT_SHUTTER_SPEED_SET, S_NIGHT_SHUTTER, ZRN_SETTING_NIGHT_SHUTTER_SPEED},
        {RECORD, ZRN_MESSID_IMAGE_STABILIZATION_SET, S_IMAGE_STABILIZATION, ZRN_SETTING_IMAGE_STABILIZATION},
        {DIRECT, ZRN_MESSID_EIS_PAN_TILT_SET, S_EIS_PAN_TILT, ZRN_SETTING_EIS_PAN_TILT},
        {RECORD, ZRN_MESSID_ON_SCREEN_MENU_SET, S_ON_SCREEN_MENU, ZRN_SETTING_ON_SCREEN_MENU},
        {RECORD, ZRN_MESSID_ON_SCREEN_MENU_COMMAND, S_ON_SCREEN_MENU_COMMAND, ZRN_SETTING_ON_SCREEN_MENU},
        {RECORD, ZRN_MESSID_MAINTENANCE_MODE_SET, S_MAINTENANCE_MODE, ZRN_SETTING_MAINTENANCE_MODE},
        {RECORD, ZRN_MESSID_DEFOG_MODE_SET, S_DEFOG, ZRN_SETTING_DEFOG},
        {RECORD, ZRN_MESSID_WDR_MODE_SET, S_WDR, ZRN_SETTING_WIDE_DYNAMIC_RANGE},
        {DIRECT, ZRN_MESSID_PASS_THROUGH_SET, S_PASS_THROUGH, ZRN_SETTING_PASS_THROUGH},
        {SERIAL, ZRN_MESSID_SERIAL_NUMBER_SET, S_SERIAL_NUMBER, -1},
        {DIRECT, ZRN_MESSID_MAX_DIGITAL_ZOOM_SET, S_MAX_DIGITAL_ZOOM, ZRN_SETTING_MAX_DIGITAL_ZOOM},
        {PRESSURE_LIMITS, ZRN_MESSID_PRESSURE_LIMITS_SET, S_PRESSURE_LIMITS, ZRN_SETTING_PRESSURE},
        {ID_LINES, 0, -1, ZRN_SETTING_ID_LINES},
    };
    for (const Write& w : kWrites) {
        switch (w.kind) {
            case DIRECT:
            case RECORD: {
                ZRN_CameraSetting* setting = Setting(w.index);
                if (!setting || setting->m_writeState != kNotWritten) continue;
                if (w.kind == DIRECT)
                    st = StartDirectWrite(w.id, *setting, w.settingId, started);
                else
                    st = StartRecordWrite(w.id, *setting, w.settingId, started);
                break;
            }
            case POSITION_LIST: {
                if (!p) continue;
                // Every axis counts, the shutter too: a shutter command alone would wait for good.
                bool pending = false;
                for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis)
                    if (p->GetAxis(axis).m_writeState == kNotWritten) pending = true;
                if (!pending) continue;
                st = StartPositionList(started);
                break;
            }
            case ZOOM_SPEED: {
                if (!p) continue;
                ZRN_CameraAxisState& zoom = p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM);
                if (zoom.m_speedWriteState != kNotWritten) continue;
                zoom.m_speedWriteState = kWriteInProgress;
                ZRN_Message* message = nullptr;
                st = CreateMessage1(this, w.id, static_cast<uint32_t>(zoom.m_speedSetting.load()), message);
                if (st == ZRN_STATUS_OK) st = StartChild(message);
                if (st != ZRN_STATUS_OK) {
                    FailedToStart(zoom.m_speedWriteState, false, w.settingId);
                    return ZRN_FAIL(st);
                }
                started = true;
                break;
            }
            case PRESETS:
                if (!m_presetsToWrite) continue;
                st = StartPresetWork(started);
                break;
            case CAMERA_PRESETS:
                if (!m_cameraPresetsToWrite) continue;
                st = StartCameraPresetWork(started);
                break;
            case WHITE_BALANCE:
                if (m_settings[S_WHITE_BALANCE].m_writeState != kNotWritten) continue;
                st = StartWhiteBalanceWrite(started);
                break;
            case GAINS:
                if (m_settings[S_GAIN_RED].m_writeState != kNotWritten &&
                    m_settings[S_GAIN_BLUE].m_writeState != kNotWritten)
                    continue;
                st = StartWhiteBalanceGainWrite(started);
                break;
            case SERIAL:
                if (m_settings[S_SERIAL_NUMBER].m_writeState != kNotWritten) continue;
                st = StartSerialNumberWrite(started);
                break;
            case PRESSURE_LIMITS:
                if (m_settings[S_PRESSURE_LIMITS].m_writeState != kNotWritten) continue;
                st = StartPressureLimitsWrite(started);
                break;
            case ID_LINES:
                if (!m_idLinesToWrite) continue;
                st = StartIdLineWork(started);
                break;
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (started) return ZRN_STATUS_OK;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::RunPendingReads(bool& started) {
    ZRN_CameraParameters* p = m_parameters;
    ZRN_Status st = ZRN_STATUS_OK;
    enum Kind { PLAIN, AXIS, GAIN_RED, GAIN_BLUE, PRESET_NAMES, ID_LINES };
    struct Read {
        Kind kind;
        uint32_t id;
        int32_t index;  // setting index, or axis
        int32_t settingId;
    };
    static const Read kReads[] = {
        {PLAIN, ZRN_MESSID_BLOCK_CAMERA_TYPE_GET, S_BLOCK_CAMERA_TYPE, ZRN_SETTING_BLOCK_CAMERA_TYPE},
        {PLAIN, ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, S_AUTO_FOCUS, ZRN_SETTING_AUTO_FOCUS},
        {PLAIN, ZRN_MESSID_IRIS_ENABLED_GET, S_AUTO_IRIS, ZRN_SETTING_AUTO_IRIS},
        {AXIS, ZRN_MESSID_PAN_GET, ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_SETTING_PAN},
        {AXIS, ZRN_MESSID_TILT_GET, ZRN_CameraParameters::ZRN_AXIS_TILT, ZRN_SETTING_TILT},
        {AXIS, ZRN_MESSID_ZOOM_GET, ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_SETTING_ZOOM_POSITION},
        {AXIS, ZRN_MESSID_IRIS_POSITION_GET, ZRN_CameraParameters::ZRN_AXIS_IRIS, ZRN_SETTING_IRIS_POSITION},
        {AXIS, ZRN_MESSID_GAIN_POSITION_GET, ZRN_CameraParameters::ZRN_AXIS_GAIN, ZRN_SETTING_GAIN_POSITION},
        {PLAIN, ZRN_MESSID_BRIGHTNESS_GET, S_BRIGHTNESS, ZRN_SETTING_BRIGHTNESS},
        {PLAIN, ZRN_MESSID_IR_TYPE_GET, S_IR_TYPE, ZRN_SETTING_IR_TYPE},
        {PLAIN, ZRN_MESSID_CAMERA_POWER_GET, S_CAMERA_POWER, ZRN_SETTING_CAMERA_POWER},
        {PLAIN, ZRN_MESSID_VIDEO_OUTPUT_GET, S_VIDEO_OUTPUT, ZRN_SETTING_VIDEO_OUTPUT},
        {PLAIN, ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET, S_VIDEO_OUTPUT_FORMAT, ZRN_SETTING_VIDEO_OUTPUT_FORMAT},
        {PLAIN, ZRN_MESSID_WHITE_BALANCE_GET, S_WHITE_BALANCE, ZRN_SETTING_WHITE_BALANCE},
        {GAIN_RED, ZRN_MESSID_WHITE_BALANCE_GAIN_GET, S_GAIN_RED, ZRN_SETTING_WHITE_BALANCE_GAIN},
        {GAIN_BLUE, ZRN_MESSID_WHITE_BALANCE_GAIN_GET, S_GAIN_BLUE, ZRN_SETTING_WHITE_BALANCE_GAIN},
        {PLAIN, ZRN_MESSID_EXPOSURE_MODE_GET, S_EXPOSURE_MODE, ZRN_SETTING_EXPOSURE_MODE},
        {PLAIN, ZRN_MESSID_DEFOG_MODE_GET, S_DEFOG, ZRN_SETTING_DEFOG},
        {PLAIN, ZRN_MESSID_WDR_MODE_GET, S_WDR, ZRN_SETTING_WIDE_DYNAMIC_RANGE},
        {PLAIN, ZRN_MESSID_MAX_AGC_GET, S_MAX_AGC, ZRN_SETTING_MAX_AGC},
        {PLAIN, ZRN_MESSID_MAX_DIGITAL_ZOOM_GET, S_MAX_DIGITAL_ZOOM, ZRN_SETTING_MAX_DIGITAL_ZOOM},
        {PLAIN, ZRN_MESSID_IMAGE_STABILIZATION_GET, S_IMAGE_STABILIZATION, ZRN_SETTING_IMAGE_STABILIZATION},
        {PLAIN, ZRN_MESSID_EIS_PAN_TILT_GET, S_EIS_PAN_TILT, ZRN_SETTING_EIS_PAN_TILT},
        {PLAIN, ZRN_MESSID_SHUTTER_SPEED_GET, S_SHUTTER_SPEED, ZRN_SETTING_SHUTTER_SPEED},
        {PLAIN, ZRN_MESSID_SLOW_SHUTTER_MODE_GET, S_SLOW_SHUTTER, ZRN_SETTING_SLOW_SHUTTER},
        {PLAIN, ZRN_MESSID_DAY_SHUTTER_SPEED_GET, S_DAY_SHUTTER, ZRN_SETTING_DAY_SHUTTER_SPEED},
        {PLAIN, ZRN_MESSID_NIGHT_SHUTTER_SPEED_GET, S_NIGHT_SHUTTER, ZRN_SETTING_NIGHT_SHUTTER_SPEED},
        {PLAIN, ZRN_MESSID_DAY_NIGHT_MODE_GET, S_DAY_NIGHT, ZRN_SETTING_DAY_NIGHT_MODE},
        {PLAIN, ZRN_MESSID_LIGHT_LEVEL_GET, S_LIGHT_LEVEL, -1},
        {PLAIN, ZRN_MESSID_PRESSURE_LIMITS_GET, S_PRESSURE_LIMITS, ZRN_SETTING_PRESSURE},
        {PLAIN, ZRN_MESSID_PRESSURE_GET, S_PRESSURE, ZRN_SETTING_PRESSURE},
        {PLAIN, ZRN_MESSID_TEMPERATURE_LIMITS_GET, S_TEMPERATURE_LIMITS, ZRN_SETTING_TEMPERATURE},
        {PLAIN, ZRN_MESSID_TEMPERATURE_GET, S_TEMPERATURE, ZRN_SETTING_TEMPERATURE},
        {PLAIN, ZRN_MESSID_WIPER_GET, S_WIPER, ZRN_SETTING_WIPER},
        {PLAIN, ZRN_MESSID_ON_SCREEN_MENU_GET, S_ON_SCREEN_MENU, ZRN_SETTING_ON_SCREEN_MENU},
        {PLAIN, ZRN_MESSID_MAINTENANCE_MODE_GET, S_MAINTENANCE_MODE, ZRN_SETTING_MAINTENANCE_MODE},
        {PLAIN, ZRN_MESSID_PASS_THROUGH_GET, S_PASS_THROUGH, ZRN_SETTING_PASS_THROUGH},
        {PLAIN, ZRN_MESSID_SERIAL_NUMBER_GET, S_SERIAL_NUMBER, -1},
        {PRESET_NAMES, ZRN_MESSID_PRESET_NAME_GET, -1, ZRN_SETTING_PRESET_NAMES},
        {PLAIN, ZRN_MESSID_CURRENT_PRESET_GET, S_CURRENT_PRESET, ZRN_SETTING_CURRENT_PRESET},
        {PLAIN, ZRN_MESSID_CAMERA_PRESET_COUNT_GET, S_CAMERA_PRESET_COUNT, ZRN_SETTING_CAMERA_PRESET_COUNT},
        {ID_LINES, ZRN_MESSID_ID_LINE_TEXT_GET, -1, ZRN_SETTING_ID_LINES},
    };
    for (const Read& r : kReads) {
        switch (r.kind) {
            case PLAIN:
            case GAIN_RED:
            case GAIN_BLUE: {
                if (r.index == S_BLOCK_CAMERA_TYPE && !IsFeatureSupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE)) continue;
                ZRN_CameraSetting* setting = Setting(r.index);
                if (!setting || setting->m_readState != kNotRead) continue;
                // One gain read answers both colours.
                if (r.kind == GAIN_RED && m_settings[S_GAIN_BLUE].m_readState == kNotRead)
                    m_settings[S_GAIN_BLUE].m_readState = kReadInProgress;
                st = StartRead(r.id, setting->m_readState, r.settingId, started);
                if (st != ZRN_STATUS_OK && r.kind == GAIN_RED &&
                    m_settings[S_GAIN_BLUE].m_readState == kReadInProgress)
                    m_settings[S_GAIN_BLUE].m_readState = kReadError;
                break;
            }
            case AXIS: {
                if (!p) continue;
                std::atomic<ZRN_Status>& state = p->GetAxis(r.index).m_readState;
                if (state != kNotRead) continue;
                st = StartRead(r.id, state, r.settingId, started);
                break;
            }
            case PRESET_NAMES:
                if (m_presetNamesToRead != kNotRead) continue;
                st = StartPresetNameRead(started);
                break;
            case ID_LINES:
                if (m_idLinesToRead != kNotRead) continue;
                st = StartIdLineRead(started);
                break;
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (started) return ZRN_STATUS_OK;
    }
    return ZRN_STATUS_OK;
}

// ================================================================== tables in the scheduler

ZRN_Status ZRN_Camera::StartPresetWork(bool& started) {
    m_presetsToWrite = false;
    for (int32_t row = 0; row < MAX_PRESETS; ++row) {
        PresetRow& r = m_presets[row];
        std::atomic<ZRN_Status>* state = nullptr;
        uint32_t id = 0;
        if (r.m_saveState == kNotWritten) {
            state = &r.m_saveState;
            id = ZRN_MESSID_PRESET_SAVE;
        } else if (r.m_gotoState == kNotWritten) {
            state = &r.m_gotoState;
            id = ZRN_MESSID_PRESET_GOTO;
        } else if (r.m_nameWriteState == kNotWritten) {
            state = &r.m_nameWriteState;
            id = ZRN_MESSID_PRESET_NAME_SET;
        } else {
            continue;
        }
        *state = kWriteInProgress;
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage1(this, id, static_cast<uint32_t>(row), message);
        if (st == ZRN_STATUS_OK && id == ZRN_MESSID_PRESET_NAME_SET) st = message->AddArgWString(r.m_nameToWrite);
        if (st == ZRN_STATUS_OK) {
            st = StartChild(message);
            message = nullptr;
        }
        if (st != ZRN_STATUS_OK && message) message->Release();
        if (st != ZRN_STATUS_OK) *state = kWriteError;
        for (int32_t later = row; later < MAX_PRESETS && !m_presetsToWrite; ++later) {
            const PresetRow& l = m_presets[later];
            if (l.m_saveState == kNotWritten || l.m_gotoState == kNotWritten || l.m_nameWriteState == kNotWritten)
                m_presetsToWrite = true;
        }
        if (st != ZRN_STATUS_OK) {
            FireSetting(id == ZRN_MESSID_PRESET_NAME_SET ? ZRN_SETTING_PRESET_NAMES : ZRN_SETTING_CURRENT_PRESET);
            return ZRN_FAIL(st);
        }
        started = true;
        return ZRN_STATUS_OK;
    }
    ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartCameraPresetWork(bool& started) {
    m_cameraPresetsToWrite = false;
    for (int32_t row = 0; row < MAX_CAMERA_PRESETS; ++row) {
        CameraPresetRow& r = m_cameraPresets[row];
        std::atomic<ZRN_Status>* state = nullptr;
        uint32_t id = 0;
        if (r.m_saveState == kNotWritten) {
            state = &r.m_saveState;
            id = ZRN_MESSID_CAMERA_PRESET_SAVE;
        } else if (r.m_loadState == kNotWritten) {
            state = &r.m_loadState;
            id = ZRN_MESSID_CAMERA_PRESET_LOAD;
        } else if (r.m_resetState == kNotWritten) {
            state = &r.m_resetState;
            id = ZRN_MESSID_CAMERA_PRESET_RESET;
        } else {
            continue;
        }
        *state = kWriteInProgress;
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage1(this, id, static_cast<uint32_t>(row), message);
        if (st == ZRN_STATUS_OK) st = StartChild(message);
        if (st != ZRN_STATUS_OK) *state = kWriteError;
        for (int32_t later = row; later < MAX_CAMERA_PRESETS && !m_cameraPresetsToWrite; ++later) {
            const CameraPresetRow& l = m_cameraPresets[later];
            if (l.m_saveState == kNotWritten || l.m_loadState == kNotWritten || l.m_resetState == kNotWritten)
                m_cameraPresetsToWrite = true;
        }
        if (st != ZRN_STATUS_OK) {
            FireSetting(ZRN_SETTING_CAMERA_PRESET_COUNT);
            return ZRN_FAIL(st);
        }
        started = true;
        return ZRN_STATUS_OK;
    }
    ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartIdLineWork(bool& started) {
    m_idLinesToWrite = false;
    auto anyPending = [this](int32_t fromRow) {
        for (int32_t i = fromRow; i < MAX_ID_LINES; ++i) {
            const IdLineRow& l = m_idLines[i];
            if (l.m_textWriteState == kNotWritten || l.m_modeWriteState == kNotWritten ||
                l.m_alarmBlinkWriteState == kNotWritten)
                return true;
        }
        return m_idLinePositionWriteState == kNotWritten || m_idLineGroupingWriteState == kNotWritten;
    };
    std::atomic<ZRN_Status>* state = nullptr;
    ZRN_Message* message = nullptr;
    ZRN_Status st = ZRN_STATUS_OK;
    int32_t row = 0;
    for (; row < MAX_ID_LINES && !state; ++row) {
        IdLineRow& r = m_idLines[row];
        if (r.m_textWriteState == kNotWritten) {
            state = &r.m_textWriteState;
            st = CreateMessage1(this, ZRN_MESSID_ID_LINE_TEXT_SET, static_cast<uint32_t>(row), message);
            if (st == ZRN_STATUS_OK) st = message->AddArgWString(r.m_textToWrite);
        } else if (r.m_modeWriteState == kNotWritten) {
            state = &r.m_modeWriteState;
            st = CreateMessage2(this, ZRN_MESSID_ID_LINE_MODE_SET, static_cast<uint32_t>(row),
                                static_cast<uint32_t>(r.m_mode), message);
        } else if (r.m_alarmBlinkWriteState == kNotWritten) {
            state = &r.m_alarmBlinkWriteState;
            st = CreateMessage2(this, ZRN_MESSID_ID_LINE_ALARM_BLINK_SET, static_cast<uint32_t>(row),
                                static_cast<uint32_t>(r.m_alarmBlink), message);
        }
    }
    if (!state && m_idLinePositionWriteState == kNotWritten) {
        state = &m_idLinePositionWriteState;
        st = CreateMessage1(this, ZRN_MESSID_ID_LINE_POSITION_SET, static_cast<uint32_t>(m_idLinePosition.load()),
                            message);
    } else if (!state && m_idLineGroupingWriteState == kNotWritten) {
        state = &m_idLineGroupingWriteState;
        st = CreateMessage1(this, ZRN_MESSID_ID_LINE_GROUPING_SET, static_cast<uint32_t>(m_idLineGrouping.load()),
                            message);
    }
    if (!state) {
        ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
        return ZRN_STATUS_OK;
    }
    *state = kWriteInProgress;
    if (st == ZRN_STATUS_OK) {
        st = StartChild(message);
        message = nullptr;
    }
    if (message) message->Release();
    if (st != ZRN_STATUS_OK) *state = kWriteError;
    m_idLinesToWrite = anyPending(row > 0 ? row - 1 : 0);
    if (st != ZRN_STATUS_OK) {
        FireSetting(ZRN_SETTING_ID_LINES);
        return ZRN_FAIL(st);
    }
    started = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartRowRead(int32_t rowCount, const std::function<State&(int32_t)>& stateOf,
                                    State& tableToRead, uint32_t messageId, int32_t settingId, bool& started) {
    tableToRead = ZRN_STATUS_OK;
    for (int32_t row = 0; row < rowCount; ++row) {
        State& state = stateOf(row);
        if (state != kNotRead) continue;
        state = kReadInProgress;
        for (int32_t later = row + 1; later < rowCount; ++later) {
            if (stateOf(later) == kNotRead) {
                tableToRead = kNotRead;
                break;
            }
        }
        ZRN_Message* message = nullptr;
        ZRN_Status st = CreateMessage1(this, messageId, static_cast<uint32_t>(row), message);
        if (st == ZRN_STATUS_OK) st = StartChild(message);
        if (st != ZRN_STATUS_OK) {
            FailedToStart(state, true, settingId);
            return ZRN_FAIL(st);
        }
        started = true;
        return ZRN_STATUS_OK;
    }
    ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartPresetNameRead(bool& started) {
    return StartRowRead(
        MAX_PRESETS, [this](int32_t row) -> State& { return m_presets[row].m_nameReadState; }, m_presetNamesToRead,
        ZRN_MESSID_PRESET_NAME_GET, ZRN_SETTING_PRESET_NAMES, started);
}

ZRN_Status ZRN_Camera::StartIdLineRead(bool& started) {
    return StartRowRead(
        MAX_ID_LINES, [this](int32_t row) -> State& { return m_idLines[row].m_textReadState; }, m_idLinesToRead,
        ZRN_MESSID_ID_LINE_TEXT_GET, ZRN_SETTING_ID_LINES, started);
}

ZRN_Status ZRN_Camera::StartTourWork(bool& started) {
    m_toursPending = false;
    auto rowPending = [](const TourRow& t) {
        return t.m_writeState == kNotWritten || t.m_readState == kNotRead || t.m_startPending || t.m_stopPending;
    };
    for (int32_t tour = 0; tour < MAX_TOURS; ++tour) {
        TourRow& t = m_tours[tour];
        if (!rowPending(t)) continue;
        ZRN_Message* message = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        std::atomic<ZRN_Status>* state = nullptr;
        bool isRead = false;
        if (t.m_writeState == kNotWritten) {
            state = &t.m_writeState;
            *state = kWriteInProgress;
            st = CreateMessage1(this, ZRN_MESSID_TOUR_SET, static_cast<uint32_t>(tour), message);
            for (int32_t i = 0; st == ZRN_STATUS_OK && i < t.m_stepCount; ++i) {
                st = message->AddArgUint(static_cast<uint32_t>(t.m_steps[i].m_preset));
                if (st == ZRN_STATUS_OK) st = message->AddArgUint(static_cast<uint32_t>(t.m_steps[i].m_dwell));
            }
        } else if (t.m_readState == kNotRead) {
            state = &t.m_readState;
            isRead = true;
            *state = kReadInProgress;
            st = CreateMessage1(this, ZRN_MESSID_TOUR_GET, static_cast<uint32_t>(tour), message);
        } else if (t.m_startPending) {
            t.m_startPending = false;
            st = CreateMessage1(this, ZRN_MESSID_TOUR_START, static_cast<uint32_t>(tour), message);
        } else {
            t.m_stopPending = false;
            st = CreateMessage1(this, ZRN_MESSID_TOUR_STOP, static_cast<uint32_t>(tour), message);
        }
        if (st == ZRN_STATUS_OK) {
            st = StartChild(message);
            message = nullptr;
        }
        if (message) message->Release();
        if (st != ZRN_STATUS_OK && state) *state = isRead ? kReadError : kWriteError;
        for (int32_t later = tour; later < MAX_TOURS && !m_toursPending; ++later)
            if (rowPending(m_tours[later])) m_toursPending = true;
        if (st != ZRN_STATUS_OK) {
            FireSetting(ZRN_SETTING_TOUR);
            return ZRN_FAIL(st);
        }
        started = true;
        return ZRN_STATUS_OK;
    }
    ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartZoneWork(bool& started) {
    m_zonesPending = false;
    auto rowPending = [](const ZoneRow& z) {
        return z.m_deletePending || z.m_leftPending || z.m_rightPending || z.m_privacyPending ||
               z.m_labelShownPending || z.m_labelWriteState == kNotWritten;
    };
    for (int32_t zone = 0; zone < MAX_ZONES; ++zone) {
        ZoneRow& z = m_zones[zone];
        if (!rowPending(z)) continue;
        ZRN_Message* message = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        const uint32_t index = static_cast<uint32_t>(zone);
        bool isText = false;
        if (z.m_deletePending) {
            z.m_deletePending = false;
            st = CreateMessage1(this, ZRN_MESSID_ZONE_DELETE, index, message);
        } else if (z.m_leftPending) {
            z.m_leftPending = false;
            st = CreateMessage1(this, ZRN_MESSID_ZONE_LEFT_EDGE_SET, index, message);
        } else if (z.m_rightPending) {
            z.m_rightPending = false;
            st = CreateMessage1(this, ZRN_MESSID_ZONE_RIGHT_EDGE_SET, index, message);
        } else if (z.m_privacyPending) {
            z.m_privacyPending = false;
            st = CreateMessage2(this, ZRN_MESSID_PRIVACY_ZONE_VIDEO_SET, index, z.m_privacyShown ? 1u : 0u, message);
        } else if (z.m_labelShownPending) {
            z.m_labelShownPending = false;
            st = CreateMessage2(this, ZRN_MESSID_SECTOR_ID_ENABLE_SET, index, z.m_labelShown ? 1u : 0u, message);
        } else {
            isText = true;
            z.m_labelWriteState = kWriteInProgress;
            st = CreateMessage1(this, ZRN_MESSID_SECTOR_ID_TEXT_SET, index, message);
            if (st == ZRN_STATUS_OK) st = message->AddArgWString(z.m_labelText);
        }
        if (st == ZRN_STATUS_OK) {
            st = StartChild(message);
            message = nullptr;
        }
        if (message) message->Release();
        if (st != ZRN_STATUS_OK && isText) z.m_labelWriteState = kWriteError;
        for (int32_t later = zone; later < MAX_ZONES && !m_zonesPending; ++later)
            if (rowPending(m_zones[later])) m_zonesPending = true;
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        started = true;
        return ZRN_STATUS_OK;
    }
    ZRN_SITE.Error(ZRN_STATUS_INTERNAL_ERROR);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartPositionList(bool& started) {
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(this, ZRN_MESSID_POSITION_LIST_SET, message);
    if (st == ZRN_STATUS_OK) {
        st = AddChild(message);
        if (st != ZRN_STATUS_OK) message->Release();
    }
    if (st != ZRN_STATUS_OK) {
        for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
            ZRN_CameraAxisState& a = p->GetAxis(axis);
            if (a.m_writeState == kNotWritten) a.m_writeState = kWriteError;
        }
        FireSetting(ZRN_SETTING_PAN);
        return ZRN_FAIL(st);
    }
    // The camera resends the list itself after a time-out.
    message->SetMaxTries(1);

    int32_t commands = 0;
    bool continuous = false;
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        const int32_t mode = a.m_mode;
        if (mode != 0) {
            message->AddArgUint(static_cast<uint32_t>(axis));
            message->AddArgUint(static_cast<uint32_t>(mode));
            message->AddArgUint(static_cast<uint32_t>(a.m_speed.load()));
            message->AddArgUint(static_cast<uint32_t>(a.m_position.load()));
            a.m_writeState = kWriteInProgress;
            ++commands;
            if (axis <= ZRN_CameraParameters::ZRN_AXIS_ZOOM) {
                m_settings[S_CURRENT_PRESET].m_readValue = -1;
                m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;
            }
            if (mode == 4)
                continuous = true;
            else
                MarkReadIfSupported(kAxisFeature[axis], a.m_readState);
        } else if (a.m_writeState != ZRN_STATUS_OK) {
            a.m_writeState = ZRN_STATUS_OK;
            ZRN_LOG(ZRN_LOG_DEV, L"Camera - Setting write status on position ID state %d to OK", axis);
        }
    }

    ExposureMember exposure[11];
    const int32_t exposureCount = GetExposureGroup(exposure);
    const bool responding = m_commParams && m_commParams->IsResponding();
    if (continuous) {
        // The reads wait while the continuous move runs.
        for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                             ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_CameraParameters::ZRN_AXIS_FOCUS})
            p->GetAxis(axis).m_readState = kReadInProgress;
        if (IsFeatureSupported(ZRN_FEATURE_IRIS_POSITION))
            p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState = kReadInProgress;
        if (IsFeatureSupported(ZRN_FEATURE_GAIN_POSITION))
            p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN).m_readState = kReadInProgress;
        for (int32_t i = 0; i < exposureCount; ++i)
            if (IsFeatureSupported(exposure[i].m_feature)) *exposure[i].m_read = kReadInProgress;
        if (responding && IsFeatureSupported(ZRN_FEATURE_AUTO_FOCUS) && p->m_autoFocus.m_readState == kNotRead)
            p->m_autoFocus.m_readState = kReadInProgress;
    } else {
        for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
            ZRN_CameraAxisState& a = p->GetAxis(axis);
            if (a.m_readState == kReadInProgress) a.m_readState = a.m_mode == 1 ? kNotRead : ZRN_STATUS_OK;
        }
        for (int32_t i = 0; i < exposureCount; ++i)
            if (*exposure[i].m_read == kReadInProgress) *exposure[i].m_read = kNotRead;
        if (p->m_autoFocus.m_readState == kReadInProgress) p->m_autoFocus.m_readState = kNotRead;
    }

    if (commands == 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Discarding empty PositionListSet message");
        if (RemoveChild(message)) message->Release();
        ReleasePermit();
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    message->Start(0);
    started = true;
    return ZRN_STATUS_OK;
}

// ========================================================================= exposure group

int32_t ZRN_Camera::GetExposureGroup(ExposureMember (&members)[11]) {
    int32_t n = 0;
    auto add = [&](std::atomic<ZRN_Status>* read, std::atomic<ZRN_Status>* write, int32_t feature) {
        if (read) members[n++] = {read, write, feature};
    };
    ZRN_CameraParameters* p = m_parameters;
    add(&m_settings[S_EXPOSURE_MODE].m_readState, &m_settings[S_EXPOSURE_MODE].m_writeState, ZRN_FEATURE_EXPOSURE_MODE);
    add(&m_settings[S_SHUTTER_SPEED].m_readState, &m_settings[S_SHUTTER_SPEED].m_writeState, ZRN_FEATURE_SHUTTER_SPEED);
    add(&m_settings[S_SLOW_SHUTTER].m_readState, &m_settings[S_SLOW_SHUTTER].m_writeState, ZRN_FEATURE_SLOW_SHUTTER);
    if (p) add(&p->m_autoIris.m_readState, &p->m_autoIris.m_writeState, ZRN_FEATURE_IRIS);
    if (p) add(AxisReadState(ZRN_CameraParameters::ZRN_AXIS_IRIS), nullptr, ZRN_FEATURE_IRIS_POSITION);
    add(&m_settings[S_MAX_AGC].m_readState, &m_settings[S_MAX_AGC].m_writeState, ZRN_FEATURE_MAX_AGC);
    add(&m_settings[S_BRIGHTNESS].m_readState, &m_settings[S_BRIGHTNESS].m_writeState, ZRN_FEATURE_BRIGHTNESS);
    add(&m_settings[S_DAY_NIGHT].m_readState, &m_settings[S_DAY_NIGHT].m_writeState, ZRN_FEATURE_DAY_NIGHT_MODE);
    if (p) add(AxisReadState(ZRN_CameraParameters::ZRN_AXIS_GAIN), nullptr, ZRN_FEATURE_GAIN_POSITION);
    add(&m_settings[S_DEFOG].m_readState, &m_settings[S_DEFOG].m_writeState, ZRN_FEATURE_DEFOG);
    add(&m_settings[S_WDR].m_readState, &m_settings[S_WDR].m_writeState, ZRN_FEATURE_WIDE_DYNAMIC_RANGE);
    return n;
}

void ZRN_Camera::MarkExposureReads() {
    ExposureMember members[11];
    const int32_t n = GetExposureGroup(members);
    for (int32_t i = 0; i < n; ++i) MarkReadIfSupported(members[i].m_feature, *members[i].m_read);
}

void ZRN_Camera::CompleteExposureGroup(ZRN_Message* message) {
    ExposureMember members[11];
    const int32_t n = GetExposureGroup(members);
    const ZRN_Status status = message ? message->GetStatus() : ZRN_STATUS_OK;
    for (int32_t i = 0; i < n; ++i) {
        if (message && members[i].m_write && *members[i].m_write == kWriteInProgress) *members[i].m_write = status;
        ReadBack(*members[i].m_read);
    }
}

void ZRN_Camera::ReadBack(std::atomic<ZRN_Status>& readState) {
    const ZRN_Status s = readState;
    if (s != kNotRead && s != kReadDelayed) return;
    readState = kReadDelayed;
    ScheduleSettingRead(readState, READ_DELAY_MS);
}

void ZRN_Camera::MarkReadIfSupported(int32_t feature, std::atomic<ZRN_Status>& readState) {
    const bool responding = m_commParams && m_commParams->IsResponding();
    if (!responding)
        readState = ZRN_STATUS_OK;
    else if (IsFeatureSupported(feature))
        readState = kNotRead;
    else if (readState != kNotRead)
        readState = ZRN_STATUS_OK;
}

// ============================================================================ delay queue

uint32_t ZRN_Camera::KeyOf(const void* state) {
    // Keys are 32 bits wide: each read state gets a small number of its own on first use.
    auto it = m_readKeys.find(state);
    if (it != m_readKeys.end()) return it->second;
    const uint32_t key = static_cast<uint32_t>(m_readKeys.size()) + 1;
    m_readKeys.emplace(state, key);
    return key;
}

void ZRN_Camera::OnDelayQueueIdle(void* argument) {
    ZRN_Camera* camera = static_cast<ZRN_Camera*>(argument);
    ZRN_Lock lock(camera->m_lock);
    if (!camera->m_delayQueue || camera->m_delayQueueEnded) return;
    // A task added while the queue was deciding that it was idle must still run: keep the queue
    // for one more idle period after any use.
    if (camera->m_delayQueueUsedSinceIdle) {
        camera->m_delayQueueUsedSinceIdle = false;
        return;
    }
    camera->m_delayQueue->Stop();
    camera->m_delayQueueEnded = true;
}

ZRN_Status ZRN_Camera::EnsureDelayQueue() {
    if (m_delayQueue && m_delayQueueEnded) {
        // It stopped itself after a quiet minute: nothing of it waits for this lock.
        if (m_delayQueue->WaitForExit(CLOSE_WAIT_MS) == ZRN_STATUS_OK) delete m_delayQueue;
        m_delayQueue = nullptr;
        m_delayQueueEnded = false;
    }
    if (!m_delayQueue) {
        ZRN_ThreadDelayQueue* queue = new (std::nothrow) ZRN_ThreadDelayQueue(&ZRN_Camera::OnDelayQueueIdle, this);
        if (!queue) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        ZRN_Status st = queue->Start();
        if (st != ZRN_STATUS_OK) {
            delete queue;
            return ZRN_FAIL(st);
        }
        m_delayQueue = queue;
    }
    m_delayQueueUsedSinceIdle = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::ScheduleSettingRead(std::atomic<ZRN_Status>& readState, uint32_t delayMs) {
    ZRN_Lock lock(m_lock);
    const uint32_t key = KeyOf(&readState);
    if (m_delayQueue && !m_delayQueueEnded && m_delayQueue->Reschedule(key, delayMs) == ZRN_STATUS_OK) {
        m_delayQueueUsedSinceIdle = true;
        return ZRN_STATUS_OK;
    }
    ZRN_TaskSettingRead* task = new (std::nothrow) ZRN_TaskSettingRead(this, &readState);
    if (!task) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = EnsureDelayQueue();
    if (st != ZRN_STATUS_OK) {
        delete task;
        return ZRN_FAIL(st);
    }
    if (m_delayQueue->Reschedule(key, delayMs) == ZRN_STATUS_OK) {
        delete task;
        return ZRN_STATUS_OK;
    }
    st = m_delayQueue->AddTask(task, key, delayMs);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::RunDelayedRead(std::atomic<ZRN_Status>* readState) {
    if (!readState) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    {
        ZRN_Lock lock(m_lock);
        ZRN_Status expected = kReadDelayed;
        if (!readState->compare_exchange_strong(expected, kNotRead)) return ZRN_STATUS_OK;
    }
    return ProcessPending();
}

// ============================================================================= the queue

ZRN_Status ZRN_Camera::QueueMessage(ZRN_Message* message) {
    if (!message) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (message->IsFlushQueues()) {
        if (m_commParams && m_commParams->GetTransport()) m_commParams->GetTransport()->AbortQueued();
        ZRN_Message* queued = nullptr;
        while (m_queue.WaitPop(0, queued) == ZRN_STATUS_OK) {
            if (!queued) continue;
            queued->SetStatus(ZRN_STATUS_ABORT);
            queued->NotifyCallback(1, 100, ZRN_STATUS_ABORT);
            queued->Release();
        }
    }
    m_queue.Push(message);
    ZRN_Status st = ProcessPending();
    if (st != ZRN_STATUS_OK) ZRN_SITE.Error(st);
    return ZRN_STATUS_OK;
}

// ===================================================================== response dispatcher

ZRN_Status ZRN_Camera::KeepStoreFailure(ZRN_Message* message, ZRN_Status status, bool staysSuccess) {
    if (status == ZRN_STATUS_OK) return ZRN_STATUS_OK;
    if (staysSuccess || message->GetStatus() == ZRN_STATUS_OK) return ZRN_STATUS_OK;
    return status;
}

ZRN_Status ZRN_Camera::OnChildDone(ZRN_Message* message) {
    if (!message) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);

    // 1. The message leaves the children.
    if (!RemoveChild(message)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"The camera received a response from a message that it did not send!!!");
        SleepMilliseconds(500);
    }
    // 2. Status and operation.
    ZRN_Status n = message->GetStatus();
    if (IsAborted()) n = ZRN_STATUS_ABORT;
    const uint32_t op = message->GetMessageId();

    enum Flow { STORE, SCHEDULE, END };
    Flow flow = STORE;
    // 3. and 4. Classify the status.
    if (op == ZRN_MESSID_RESET && n != ZRN_STATUS_OK && m_acceptMotorBoardReset) {
        ZRN_LOG(ZRN_LOG_SYSTEM, L"Reset motor board returned status of %S", GetStatusName(n));
        n = ZRN_STATUS_OK;
    } else {
        switch (n) {
            case ZRN_STATUS_OK:
                m_consecutiveTimeouts = 0;
                break;
            case ZRN_STATUS_ABORT:
                ZRN_LOG(ZRN_LOG_DEV, L"Camera received abort signal");
                ZRN_SITE.Error(n);
                flow = END;
                break;
            case ZRN_STATUS_CAMERA_INCORRECT_MODE:
                if (op == ZRN_MESSID_ZOV_FILE_INSTALL)
                    n = ZRN_STATUS_OK;
                else
                    flow = SCHEDULE;
                break;
            case ZRN_STATUS_NOT_IMPLEMENTED:
            case ZRN_STATUS_COM_CAMERA_RETURNED_ERROR:
                n = ZRN_STATUS_OK;
                break;
            case ZRN_STATUS_COM_MESSAGE_BAD:
                ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Ignoring bad comm message");
                n = ZRN_STATUS_OK;
                break;
            case ZRN_STATUS_TIME_OUT: {
                const int32_t timeouts = ++m_consecutiveTimeouts;
                if (!m_readingAnnounced) {
                    ZRN_SITE.Error(n);
                    flow = END;
                    break;
                }
                ZRN_CameraParameters* p = m_parameters;
                switch (op) {
                    case ZRN_MESSID_PAN_SET:
                        if (p) p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN).m_readState = kNotRead;
                        flow = SCHEDULE;
                        break;
                    case ZRN_MESSID_TILT_SET:
                        if (p) p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_TILT).m_readState = kNotRead;
                        flow = SCHEDULE;
                        break;
                    case ZRN_MESSID_ZOOM_SET:
                    case ZRN_MESSID_ZOOM_SPEED_SET:
                        if (p) p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_readState = kNotRead;
                        flow = SCHEDULE;
                        break;
                    case ZRN_MESSID_POSITION_LIST_SET:
                        if (p) {
                            for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
                                ZRN_CameraAxisState& a = p->GetAxis(axis);
                                if (a.m_writeState == kWriteInProgress) a.m_writeState = kNotWritten;
                            }
                        }
                        if (timeouts < POSITION_LIST_ATTEMPTS) {
                            ZRN_LOG(ZRN_LOG_DEV, L"SendPositionList failed - attempt %u / 10",
                                    static_cast<uint32_t>(timeouts + 1));
                            n = ZRN_STATUS_OK;
                        } else {
                            PositionListTimeout(true);
                            flow = SCHEDULE;
                        }
                        break;
                    case ZRN_MESSID_PRESET_NAME_GET:
                        ZRN_LOG(ZRN_LOG_DEV, L"TEMP HACK: The Corvane does not respond to GetPresetName Request if "
                                             L"the name has never been set.");
                        ZRN_LOG(ZRN_LOG_DEV, L"Ignoring timeout.");
                        n = ZRN_STATUS_OK;
                        break;
                    case ZRN_MESSID_PASS_THROUGH:
                        // A pass-through that waits for no reply cannot time out.
                        if (message->GetResponseCount() == 0)
                            n = ZRN_STATUS_OK;
                        else
                            flow = SCHEDULE;
                        break;
                    case ZRN_MESSID_COHU_LATCHED_STATUS:
                    case ZRN_MESSID_COHU_DSP_STATUS:
                        break;  // its handler counts the time-out as success
                    default:
                        flow = SCHEDULE;
                        break;
                }
                break;
            }
            case ZRN_STATUS_COM_MESSAGE_NOT_SENT:
                if (m_readingAnnounced) {
                    ZRN_LOG(ZRN_LOG_DEV, L"Ignoring message %d (0x%X) that was not sent.", static_cast<int32_t>(op), op);
                    flow = SCHEDULE;
                } else {
                    ZRN_SITE.Error(n);
                    flow = END;
                }
                break;
            default:
                ZRN_SITE.Error(n);
                flow = END;
                break;
        }
    }

    // 5. A device that does not respond: only the model, defaults and properties replies count.
    if (flow == STORE && m_commParams && !m_commParams->IsResponding() && op != ZRN_MESSID_MODEL_GET &&
        op != ZRN_MESSID_DEFAULTS_GET && op != ZRN_MESSID_PROPERTIES_GET) {
        ZRN_LOG(ZRN_LOG_DEV, L"Camera - Not processing empty response message");
        flow = SCHEDULE;
    }
    // 6. Store by operation.
    if (flow == STORE) {
        bool endsAsFailure = false;
        const ZRN_Status stored = Dispatch(message, op, endsAsFailure);
        if (stored != ZRN_STATUS_OK) {
            ZRN_SITE.Error(stored);
            n = stored;
        } else if (n == ZRN_STATUS_TIME_OUT) {
            n = ZRN_STATUS_OK;  // a time-out that its handler counted as success
        }
        flow = (stored != ZRN_STATUS_OK && endsAsFailure) ? END : SCHEDULE;
    }
    // 7. The next operation, when no other child is in flight.
    bool schedulerRan = false;
    if (flow == SCHEDULE && !GetFirstChild()) {
        // A completion continues the running chain; a message started beside the scheduler
        // (a reset, a refresh) starts a chain of its own when none runs.
        TakePermit();
        schedulerRan = true;
        const ZRN_Status st = StartNextOperation();
        if (st != ZRN_STATUS_OK) ZRN_SITE.Error(st);
    }
    // 8. The message goes; a failure stops the chain and reports an open in progress.
    message->Release();
    if (n != ZRN_STATUS_OK) {
        // The permit stays with a chain that still has a message in flight: one message at a
        // time, also after a failure. A chain that the scheduler continued or ended has set it.
        if (!schedulerRan && !GetFirstChild()) ReleasePermit();
        OpenFailure(n);
    }
    return ChildDone(nullptr);
}

void ZRN_Camera::OpenFailure(ZRN_Status status) {
    if (m_readingAnnounced) {
        if (m_opening && !m_readingFinished) {
            m_opening = false;
            ZRN_LOG(ZRN_LOG_ERROR, L"Open camera failed.    Check the camera connection and try again.");
            FireOpenState(0, status);
        }
        return;
    }
    if (status == ZRN_STATUS_CAMERA_MODEL_INCORRECT) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Open camera failed.  The wrong model number was reported by the camera.  Please "
                               L"select the correct model and try again.");
        FireOpenState(0, status);
        return;
    }
    if (m_openAttempts == 0 && m_commParams && m_commParams->NextBaudRateIndex() == ZRN_STATUS_OK) {
        Reopen(true);
        return;
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"Open camera failed.    Check the camera connection and try again.");
    FireOpenState(0, status);
    int32_t baud = 0;
    if (m_commParams) m_commParams->GetAddress().GetBaudRate(baud);
    if (m_openAttempts != 0) --m_openAttempts;
    if ((m_openAttempts != 0 || baud == 0) && m_commParams) m_commParams->NextBaudRateIndex();
}

void ZRN_Camera::LogBanner(const wchar_t* text) {
    static const wchar_t* kStars = L"     **********************************";
    static const wchar_t* kEdge = L"     ***                            ***";
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kStars);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kStars);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kEdge);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", text);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kEdge);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kStars);
    ZRN_LOG(ZRN_LOG_INFO, L"%s", kStars);
}

ZRN_Status ZRN_Camera::ReadRule(ZRN_Message* message, uint32_t index, std::atomic<int32_t>& value,
                                std::atomic<ZRN_Status>& readState, int32_t settingId, bool scheduleDelayed) {
    uint32_t result = 0;
    ZRN_Status st = message->GetResultUint(index, result);
    if (st != ZRN_STATUS_OK) {
        readState = kReadError;
        FireSetting(settingId);
        return st;
    }
    ZRN_Status resultStatus = ZRN_STATUS_OK;
    message->GetResultStatus(index, resultStatus);
    value = static_cast<int32_t>(result);
    if (IsPendingRead(resultStatus)) {
        // The device has no value yet.
        if (scheduleDelayed) {
            readState = kReadDelayed;
            ScheduleSettingRead(readState, READ_DELAY_MS);
        } else {
            readState = kNotRead;
        }
    } else {
        readState = resultStatus;
    }
    FireSetting(settingId);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::RangeRule(ZRN_Message* message, std::atomic<int32_t>& minimum, std::atomic<int32_t>& maximum,
                                 std::atomic<ZRN_Status>& readState, int32_t settingId) {
    uint32_t a = 0, b = 0;
    ZRN_Status st = message->GetResultUint(0, a);
    if (st == ZRN_STATUS_OK) st = message->GetResultUint(1, b);
    if (st != ZRN_STATUS_OK) {
        readState = kReadError;
        FireSetting(settingId);
        return st;
    }
    minimum = static_cast<int32_t>(a);
    maximum = static_cast<int32_t>(b);
    readState = ZRN_STATUS_OK;
    FireSetting(settingId);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::WriteRule(ZRN_Message* message, std::atomic<ZRN_Status>& writeState,
                                 std::atomic<ZRN_Status>* readBack) {
    const ZRN_Status status = message->GetStatus();
    ZRN_Status result = ZRN_STATUS_OK;
    if (status != ZRN_STATUS_OK) {
        // A newer value that waits to be written (315) is kept.
        if (writeState == kWriteInProgress) writeState = kWriteError;
        if (status != ZRN_STATUS_TIME_OUT)
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Invalid response was ignored: %S; continuing", GetStatusName(status));
        result = status;
    } else if (writeState == kWriteInProgress) {
        writeState = ZRN_STATUS_OK;
    }
    if (readBack) ReadBack(*readBack);
    return result;
}

void ZRN_Camera::CompleteAxisWrite(int32_t axis, ZRN_Status status) {
    if (!m_parameters) return;
    ZRN_CameraAxisState& a = m_parameters->GetAxis(axis);
    if (a.m_writeState == kWriteInProgress) a.m_writeState = status;
}

void ZRN_Camera::CompleteAutoFocusWrite(ZRN_Status status) {
    if (!m_parameters) return;
    if (m_parameters->m_autoFocus.m_writeState == kWriteInProgress) m_parameters->m_autoFocus.m_writeState = status;
    ReadBack(m_parameters->m_autoFocus.m_readState);
}

void ZRN_Camera::ApplyMenuRule() {
    if (!m_parameters || m_settings[S_ON_SCREEN_MENU].m_readValue != 1) return;
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        ZRN_CameraAxisState& a = m_parameters->GetAxis(axis);
        a.m_speed = 0;
        a.m_position = 0;
        if (a.m_mode != 1) {
            a.m_mode = 0;
            a.m_writeState = ZRN_STATUS_OK;
        }
        a.m_readState = ZRN_STATUS_OK;
    }
}

void ZRN_Camera::PositionListTimeout(bool /*giveUp*/) {
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return;
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        if (axis != ZRN_CameraParameters::ZRN_AXIS_SHUTTER && a.m_mode != 0) a.m_writeState = ZRN_STATUS_TIME_OUT;
        a.m_mode = 0;
    }
    for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                         ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_CameraParameters::ZRN_AXIS_FOCUS})
        p->GetAxis(axis).m_readState = kNotRead;
    MarkReadIfSupported(ZRN_FEATURE_IRIS_POSITION, p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState);
    MarkReadIfSupported(ZRN_FEATURE_GAIN_POSITION, p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN).m_readState);
}

ZRN_Status ZRN_Camera::CompletePositionList(ZRN_Message* message, ZRN_Status /*n*/) {
    ZRN_CameraParameters* p = m_parameters;
    if (!p) return ZRN_STATUS_OK;
    const ZRN_Status status = message->GetStatus();
    // Every axis that went out in the list is written, the gain and shutter axes included:
    // they would otherwise stay in progress for good.
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        if (a.m_writeState == kWriteInProgress) a.m_writeState = status;
        if (axis != ZRN_CameraParameters::ZRN_AXIS_SHUTTER) ReadBack(a.m_readState);
    }
    if (status == ZRN_STATUS_OK) {
        const bool idle = IsAxisModeIdle(p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN).m_mode) &&
                          IsAxisModeIdle(p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_TILT).m_mode) &&
                          IsAxisModeIdle(p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_mode);
        const bool manualExposure = (IsFeatureSupported(ZRN_FEATURE_AUTO_IRIS) && p->m_autoIris.m_readValue == 0) ||
                                    (IsFeatureSupported(ZRN_FEATURE_AUTO_FOCUS) && p->m_autoFocus.m_readValue == 0);
        if (idle && manualExposure) {
            CompleteExposureGroup(message);
            CompleteAutoFocusWrite(status);
        }
        for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                             ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_CameraParameters::ZRN_AXIS_FOCUS,
                             ZRN_CameraParameters::ZRN_AXIS_IRIS, ZRN_CameraParameters::ZRN_AXIS_GAIN}) {
            ZRN_CameraAxisState& a = p->GetAxis(axis);
            const int32_t mode = a.m_mode;
            if ((mode == 1 || mode == 2 || mode == 3 || mode == 5) && a.m_writeState == ZRN_STATUS_OK) {
                a.m_mode = 0;
                if (axis == ZRN_CameraParameters::ZRN_AXIS_FOCUS) CompleteAutoFocusWrite(status);
                if (axis == ZRN_CameraParameters::ZRN_AXIS_IRIS) CompleteExposureGroup(message);
            }
        }
    }
    ApplyMenuRule();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::Dispatch(ZRN_Message* message, uint32_t op, bool& endsAsFailure) {
    ZRN_CameraParameters* p = m_parameters;
    endsAsFailure = false;

    // Plain reads: the read rule into one setting.
    struct PlainRead {
        uint32_t id;
        int32_t index;
        int32_t settingId;
        bool staysSuccess;
    };
    static const PlainRead kReads[] = {
        {ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, S_AUTO_FOCUS, ZRN_SETTING_AUTO_FOCUS, false},
        {ZRN_MESSID_IRIS_ENABLED_GET, S_AUTO_IRIS, ZRN_SETTING_AUTO_IRIS, false},
        {ZRN_MESSID_IR_TYPE_GET, S_IR_TYPE, ZRN_SETTING_IR_TYPE, true},
        {ZRN_MESSID_BRIGHTNESS_GET, S_BRIGHTNESS, ZRN_SETTING_BRIGHTNESS, true},
        {ZRN_MESSID_CAMERA_POWER_GET, S_CAMERA_POWER, ZRN_SETTING_CAMERA_POWER, false},
        {ZRN_MESSID_VIDEO_OUTPUT_GET, S_VIDEO_OUTPUT, ZRN_SETTING_VIDEO_OUTPUT, false},
        {ZRN_MESSID_WHITE_BALANCE_GET, S_WHITE_BALANCE, ZRN_SETTING_WHITE_BALANCE, false},
        {ZRN_MESSID_IMAGE_STABILIZATION_GET, S_IMAGE_STABILIZATION, ZRN_SETTING_IMAGE_STABILIZATION, false},
        {ZRN_MESSID_MAX_AGC_GET, S_MAX_AGC, ZRN_SETTING_MAX_AGC, true},
        {ZRN_MESSID_SHUTTER_SPEED_GET, S_SHUTTER_SPEED, ZRN_SETTING_SHUTTER_SPEED, false},
        {ZRN_MESSID_DAY_SHUTTER_SPEED_GET, S_DAY_SHUTTER, ZRN_SETTING_DAY_SHUTTER_SPEED, false},
        {ZRN_MESSID_NIGHT_SHUTTER_SPEED_GET, S_NIGHT_SHUTTER, ZRN_SETTING_NIGHT_SHUTTER_SPEED, false},
        {ZRN_MESSID_DAY_NIGHT_MODE_GET, S_DAY_NIGHT, ZRN_SETTING_DAY_NIGHT_MODE, false},
        {ZRN_MESSID_LIGHT_LEVEL_GET, S_LIGHT_LEVEL, -1, false},
        {ZRN_MESSID_PRESSURE_GET, S_PRESSURE, ZRN_SETTING_PRESSURE, true},
        {ZRN_MESSID_TEMPERATURE_GET, S_TEMPERATURE, ZRN_SETTING_TEMPERATURE, true},
        {ZRN_MESSID_DEVICE_MODE_GET, S_DEVICE_MODE, ZRN_SETTING_DEFAULTS, true},
        {ZRN_MESSID_WIPER_GET, S_WIPER, ZRN_SETTING_WIPER, false},
        {ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET, S_VIDEO_OUTPUT_FORMAT, ZRN_SETTING_VIDEO_OUTPUT_FORMAT, false},
        {ZRN_MESSID_ON_SCREEN_MENU_GET, S_ON_SCREEN_MENU, ZRN_SETTING_ON_SCREEN_MENU, false},
        {ZRN_MESSID_EXPOSURE_MODE_GET, S_EXPOSURE_MODE, ZRN_SETTING_EXPOSURE_MODE, false},
        {ZRN_MESSID_MAINTENANCE_MODE_GET, S_MAINTENANCE_MODE, ZRN_SETTING_MAINTENANCE_MODE, false},
        {ZRN_MESSID_EIS_PAN_TILT_GET, S_EIS_PAN_TILT, ZRN_SETTING_EIS_PAN_TILT, false},
        {ZRN_MESSID_DEFOG_MODE_GET, S_DEFOG, ZRN_SETTING_DEFOG, false},
        {ZRN_MESSID_WDR_MODE_GET, S_WDR, ZRN_SETTING_WIDE_DYNAMIC_RANGE, false},
        {ZRN_MESSID_SLOW_SHUTTER_MODE_GET, S_SLOW_SHUTTER, ZRN_SETTING_SLOW_SHUTTER, false},
        {ZRN_MESSID_PASS_THROUGH_GET, S_PASS_THROUGH, ZRN_SETTING_PASS_THROUGH, false},
    };
    for (const PlainRead& r : kReads) {
        if (r.id != op) continue;
        ZRN_CameraSetting* s = Setting(r.index);
        if (!s) return ZRN_STATUS_OK;
        return KeepStoreFailure(message, ReadRule(message, 0, s->m_readValue, s->m_readState, r.settingId),
                                r.staysSuccess);
    }

    // Plain writes: the write rule, with the read-back or the exposure group.
    struct PlainWrite {
        uint32_t id;
        int32_t index;
        bool readBack;
        bool exposure;
        bool staysSuccess;
    };
    static const PlainWrite kWrites[] = {
        {ZRN_MESSID_MAX_DIGITAL_ZOOM_SET, S_MAX_DIGITAL_ZOOM, true, false, false},
        {ZRN_MESSID_IR_TYPE_SET, S_IR_TYPE, false, false, true},
        {ZRN_MESSID_BRIGHTNESS_SET, S_BRIGHTNESS, false, true, true},
        {ZRN_MESSID_CAMERA_POWER_SET, S_CAMERA_POWER, true, false, false},
        {ZRN_MESSID_VIDEO_OUTPUT_SET, S_VIDEO_OUTPUT, true, false, false},
        {ZRN_MESSID_NORTH_OFFSET_SET, S_NORTH_OFFSET, false, false, false},
        {ZRN_MESSID_DIRECTION_LABEL_SET, S_DIRECTION_LABEL, false, false, false},
        {ZRN_MESSID_POSITION_LABEL_SET, S_POSITION_LABEL, false, false, false},
        {ZRN_MESSID_IMAGE_STABILIZATION_SET, S_IMAGE_STABILIZATION, true, false, false},
        {ZRN_MESSID_MAX_AGC_SET, S_MAX_AGC, false, true, true},
        {ZRN_MESSID_SHUTTER_SPEED_SET, S_SHUTTER_SPEED, false, true, false},
        {ZRN_MESSID_DAY_SHUTTER_SPEED_SET, S_DAY_SHUTTER, true, false, false},
        {ZRN_MESSID_NIGHT_SHUTTER_SPEED_SET, S_NIGHT_SHUTTER, true, false, false},
        {ZRN_MESSID_DAY_NIGHT_MODE_SET, S_DAY_NIGHT, false, true, false},
        {ZRN_MESSID_LIGHT_LEVEL_SET, S_LIGHT_LEVEL, true, false, false},
        {ZRN_MESSID_SERIAL_NUMBER_SET, S_SERIAL_NUMBER, true, false, true},
        {ZRN_MESSID_WIPER_SET, S_WIPER, false, false, false},
        {ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, S_VIDEO_OUTPUT_FORMAT, true, false, false},
        {ZRN_MESSID_ON_SCREEN_MENU_SET, S_ON_SCREEN_MENU, true, false, false},
        {ZRN_MESSID_EXPOSURE_MODE_SET, S_EXPOSURE_MODE, false, true, false},
        {ZRN_MESSID_MAINTENANCE_MODE_SET, S_MAINTENANCE_MODE, true, false, false},
        {ZRN_MESSID_EIS_PAN_TILT_SET, S_EIS_PAN_TILT, true, false, false},
        {ZRN_MESSID_DEFOG_MODE_SET, S_DEFOG, false, true, false},
        {ZRN_MESSID_WDR_MODE_SET, S_WDR, false, true, false},
        {ZRN_MESSID_SLOW_SHUTTER_MODE_SET, S_SLOW_SHUTTER, false, true, false},
        {ZRN_MESSID_PASS_THROUGH_SET, S_PASS_THROUGH, true, false, false},
    };
    for (const PlainWrite& w : kWrites) {
        if (w.id != op) continue;
        ZRN_CameraSetting* s = Setting(w.index);
        if (!s) return ZRN_STATUS_OK;
        const ZRN_Status st = WriteRule(message, s->m_writeState, w.readBack ? &s->m_readState : nullptr);
        if (w.exposure) CompleteExposureGroup(message);
        return KeepStoreFailure(message, st, w.staysSuccess);
    }

    const int32_t kPan = ZRN_CameraParameters::ZRN_AXIS_PAN;
    const int32_t kTilt = ZRN_CameraParameters::ZRN_AXIS_TILT;
    const int32_t kZoom = ZRN_CameraParameters::ZRN_AXIS_ZOOM;
    const int32_t kIris = ZRN_CameraParameters::ZRN_AXIS_IRIS;
    const int32_t kGain = ZRN_CameraParameters::ZRN_AXIS_GAIN;

    // An axis move: its position is read again a second later.
    auto axisMoved = [&](int32_t axis) {
        if (!p) return ZRN_STATUS_OK;
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        a.m_readState = kNotRead;
        CompleteAxisWrite(axis, message->GetStatus());
        ReadBack(a.m_readState);
        return ZRN_STATUS_OK;
    };
    auto axisRead = [&](int32_t axis, int32_t settingId, uint32_t index, bool completeWrite) {
        if (!p) return ZRN_STATUS_OK;
        ZRN_CameraAxisState& a = p->GetAxis(axis);
        const ZRN_Status st = ReadRule(message, index, a.m_readPosition, a.m_readState, settingId);
        if (completeWrite) CompleteAxisWrite(axis, message->GetStatus());
        return KeepStoreFailure(message, st, false);
    };
    // The rows that end as a failure when their store fails.
    auto endsOnFailure = [&](ZRN_Status st) {
        st = KeepStoreFailure(message, st, false);
        if (st != ZRN_STATUS_OK) endsAsFailure = true;
        return st;
    };

    switch (op) {
        case ZRN_MESSID_MODEL_GET: {
            const ZRN_Status st = CompleteModelGet(message);
            if (st != ZRN_STATUS_OK) endsAsFailure = true;
            return st;
        }
        case ZRN_MESSID_DEFAULTS_GET:
            if (p) p->m_defaultsToRead = false;
            m_defaultsReadDone = true;
            FireSetting(ZRN_SETTING_DEFAULTS);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_PROPERTIES_GET:
            if (m_deviceProperties && m_deviceProperties->GetLoaded() == 0) m_deviceProperties->SetLoaded(1);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_PAN_SET:
        case ZRN_MESSID_PAN_SPEED_SET:
            return axisMoved(kPan);
        case ZRN_MESSID_TILT_SET:
        case ZRN_MESSID_TILT_SPEED_SET:
            return axisMoved(kTilt);
        case ZRN_MESSID_ZOOM_SET:
        case ZRN_MESSID_ZOOM_SPEED_SET:
        case ZRN_MESSID_ZOOM_STOP:
            return axisMoved(kZoom);
        case ZRN_MESSID_ZOOM_TELE:
        case ZRN_MESSID_ZOOM_WIDE:
        case ZRN_MESSID_IRIS_MOVE_OPEN:
        case ZRN_MESSID_IRIS_MOVE_CLOSE:
        case ZRN_MESSID_IRIS_STOP:
        case ZRN_MESSID_FOCUS_FAR:
        case ZRN_MESSID_FOCUS_NEAR:
        case ZRN_MESSID_FOCUS_STOP:
            return ZRN_STATUS_OK;
        case ZRN_MESSID_PAN_GET:
            return axisRead(kPan, ZRN_SETTING_PAN, 0, true);
        case ZRN_MESSID_TILT_GET:
            return axisRead(kTilt, ZRN_SETTING_TILT, 0, false);
        case ZRN_MESSID_ZOOM_GET:
            return axisRead(kZoom, ZRN_SETTING_ZOOM_POSITION, 0, false);
        case ZRN_MESSID_IRIS_POSITION_GET:
            return axisRead(kIris, ZRN_SETTING_IRIS_POSITION, 0, true);
        case ZRN_MESSID_GAIN_POSITION_GET:
            return axisRead(kGain, ZRN_SETTING_GAIN_POSITION, 0, true);
        case ZRN_MESSID_PAN_TILT_GET: {
            const ZRN_Status a = axisRead(kPan, ZRN_SETTING_PAN, 0, false);
            const ZRN_Status b = axisRead(kTilt, ZRN_SETTING_TILT, 1, false);
            return a != ZRN_STATUS_OK ? a : b;
        }
        case ZRN_MESSID_PAN_LIMITS_GET:
            if (!p) return ZRN_STATUS_OK;
            RangeRule(message, p->m_panMin, p->m_panMax, p->m_panLimitsState, ZRN_SETTING_PAN);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_TILT_LIMITS_GET:
            if (!p) return ZRN_STATUS_OK;
            RangeRule(message, p->m_tiltMin, p->m_tiltMax, p->m_tiltLimitsState, ZRN_SETTING_TILT);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_ZOOM_RANGE_GET:
            if (!p) return ZRN_STATUS_OK;
            return KeepStoreFailure(message,
                                    RangeRule(message, p->m_zoomWideMagnification, p->m_zoomTeleMagnification,
                                              p->m_zoomRangeState, -1),
                                    false);
        case ZRN_MESSID_RED_GAIN_RANGE_GET:
            if (p) RangeRule(message, p->m_redGainMin, p->m_redGainMax, p->m_redGainRangeState,
                             ZRN_SETTING_WHITE_BALANCE_GAIN);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_BLUE_GAIN_RANGE_GET:
            if (p) RangeRule(message, p->m_blueGainMin, p->m_blueGainMax, p->m_blueGainRangeState,
                             ZRN_SETTING_WHITE_BALANCE_GAIN);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_BRIGHTNESS_RANGE_GET:
            if (p) RangeRule(message, p->m_brightnessMin, p->m_brightnessMax, p->m_brightnessRangeState,
                             ZRN_SETTING_BRIGHTNESS);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_PRESSURE_LIMITS_GET:
        case ZRN_MESSID_TEMPERATURE_LIMITS_GET: {
            const bool pressure = op == ZRN_MESSID_PRESSURE_LIMITS_GET;
            std::atomic<int32_t> low{0}, high{0};
            ZRN_CameraSetting& s = m_settings[pressure ? S_PRESSURE_LIMITS : S_TEMPERATURE_LIMITS];
            if (RangeRule(message, low, high, s.m_readState,
                          pressure ? ZRN_SETTING_PRESSURE : ZRN_SETTING_TEMPERATURE) == ZRN_STATUS_OK) {
                int32_t* pair = pressure ? m_pressureLimitsRead : m_temperatureLimitsRead;
                pair[0] = low;
                pair[1] = high;
            }
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_WHITE_BALANCE_GAIN_GET: {
            ZRN_CameraSetting& red = m_settings[S_GAIN_RED];
            ZRN_CameraSetting& blue = m_settings[S_GAIN_BLUE];
            const ZRN_Status a = ReadRule(message, 0, red.m_readValue, red.m_readState, -1);
            const ZRN_Status b = ReadRule(message, 1, blue.m_readValue, blue.m_readState, -1);
            FireSetting(ZRN_SETTING_WHITE_BALANCE_GAIN);
            return KeepStoreFailure(message, a != ZRN_STATUS_OK ? a : b, false);
        }
        case ZRN_MESSID_MAX_DIGITAL_ZOOM_GET: {
            if (!p) return ZRN_STATUS_OK;
            const ZRN_Status st = ReadRule(message, 0, p->m_maxDigitalZoom.m_readValue,
                                           p->m_maxDigitalZoom.m_readState, ZRN_SETTING_MAX_DIGITAL_ZOOM);
            std::atomic<ZRN_Status>& zoomRead = p->GetAxis(kZoom).m_readState;
            if (zoomRead != kReadDelayed) zoomRead = kNotRead;
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_BLOCK_CAMERA_TYPE_GET: {
            ZRN_CameraSetting& s = m_settings[S_BLOCK_CAMERA_TYPE];
            const int32_t before = s.m_readValue;
            const ZRN_Status st = ReadRule(message, 0, s.m_readValue, s.m_readState, ZRN_SETTING_BLOCK_CAMERA_TYPE);
            if (st == ZRN_STATUS_OK && s.m_readValue != before) {
                if (p) p->m_defaultsToRead = true;
                UpdateFeatureFlags();
            }
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_CURRENT_PRESET_GET:
        case ZRN_MESSID_CAMERA_PRESET_COUNT_GET: {
            const bool current = op == ZRN_MESSID_CURRENT_PRESET_GET;
            ZRN_CameraSetting& s = m_settings[current ? S_CURRENT_PRESET : S_CAMERA_PRESET_COUNT];
            return endsOnFailure(ReadRule(message, 0, s.m_readValue, s.m_readState,
                                          current ? ZRN_SETTING_CURRENT_PRESET : ZRN_SETTING_CAMERA_PRESET_COUNT));
        }
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_SET:
            CompleteAutoFocusWrite(message->GetStatus());
            return ZRN_STATUS_OK;
        case ZRN_MESSID_IRIS_ENABLED_SET:
            CompleteExposureGroup(message);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED:
            if (p) {
                ZRN_CameraAxisState& zoom = p->GetAxis(kZoom);
                if (zoom.m_speedWriteState == kWriteInProgress) zoom.m_speedWriteState = message->GetStatus();
            }
            return ZRN_STATUS_OK;
        case ZRN_MESSID_POSITION_LIST_SET:
            return CompletePositionList(message, ZRN_STATUS_OK);
        case ZRN_MESSID_PRESET_SAVE:
        case ZRN_MESSID_PRESET_GOTO:
        case ZRN_MESSID_PRESET_NAME_SET:
        case ZRN_MESSID_PRESET_NAME_GET: {
            uint32_t index = 0;
            if (message->GetArgUint(0, index) != ZRN_STATUS_OK || index >= static_cast<uint32_t>(MAX_PRESETS)) {
                endsAsFailure = true;
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            PresetRow& row = m_presets[index];
            if (op == ZRN_MESSID_PRESET_NAME_GET) return endsOnFailure(CompleteTextRead(message, true));
            ZRN_Status st = ZRN_STATUS_OK;
            if (op == ZRN_MESSID_PRESET_SAVE) {
                st = WriteRule(message, row.m_saveState, nullptr);
                if (p) {
                    p->m_autoFocus.m_readState = kReadDelayed;
                    ScheduleSettingRead(p->m_autoFocus.m_readState, READ_DELAY_MS);
                }
                if (row.m_nameReadState != ZRN_STATUS_OK) m_presetNamesToRead = kNotRead;
            } else if (op == ZRN_MESSID_PRESET_GOTO) {
                st = WriteRule(message, row.m_gotoState, nullptr);
                if (p) {
                    for (int32_t axis : {kPan, kTilt, kZoom, static_cast<int32_t>(ZRN_CameraParameters::ZRN_AXIS_FOCUS)})
                        ReadBack(p->GetAxis(axis).m_readState);
                }
                CompleteExposureGroup(nullptr);
            } else {
                st = WriteRule(message, row.m_nameWriteState, nullptr);
                m_presetNamesToRead = kNotRead;
                row.m_nameReadState = kNotRead;
            }
            FireSetting(op == ZRN_MESSID_PRESET_NAME_SET ? ZRN_SETTING_PRESET_NAMES : ZRN_SETTING_CURRENT_PRESET);
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_TOUR_SET: {
            uint32_t tour = 0;
            if (message->GetArgUint(0, tour) == ZRN_STATUS_OK && tour < static_cast<uint32_t>(MAX_TOURS))
                WriteRule(message, m_tours[tour].m_writeState, nullptr);
            FireSetting(ZRN_SETTING_TOUR);
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_TOUR_GET:
            return endsOnFailure(CompleteTourRead(message));
        case ZRN_MESSID_TOUR_START:
        case ZRN_MESSID_TOUR_STOP:
        case ZRN_MESSID_ZONE_DELETE:
        case ZRN_MESSID_ZONE_LEFT_EDGE_SET:
        case ZRN_MESSID_ZONE_RIGHT_EDGE_SET:
        case ZRN_MESSID_PRIVACY_ZONE_VIDEO_SET:
        case ZRN_MESSID_SECTOR_ID_ENABLE_SET:
            return ZRN_STATUS_OK;
        case ZRN_MESSID_SECTOR_ID_TEXT_SET: {
            uint32_t zone = 0;
            if (message->GetArgUint(0, zone) == ZRN_STATUS_OK && zone < static_cast<uint32_t>(MAX_ZONES))
                WriteRule(message, m_zones[zone].m_labelWriteState, nullptr);
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_BUFFER_WRITE:
            LogBanner(L"     ***   File Write Complete      ***");
            return ZRN_STATUS_OK;
        case ZRN_MESSID_BUFFER_READ:
            LogBanner(L"     ***   File Read Complete       ***");
            return ZRN_STATUS_OK;
        case ZRN_MESSID_WHITE_BALANCE_SET: {
            ZRN_CameraSetting& wb = m_settings[S_WHITE_BALANCE];
            const ZRN_Status st = WriteRule(message, wb.m_writeState, &wb.m_readState);
            if (IsFeatureSupported(ZRN_FEATURE_WHITE_BALANCE_GAIN)) {
                for (int32_t index : {S_GAIN_RED, S_GAIN_BLUE}) {
                    std::atomic<ZRN_Status>& read = m_settings[index].m_readState;
                    if (read != kReadDelayed) read = kNotRead;
                    ReadBack(read);
                }
            }
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_WHITE_BALANCE_GAIN_SET: {
            ZRN_Status first = ZRN_STATUS_OK;
            struct Colour {
                ZRN_CameraSetting& setting;
                std::atomic<int32_t>& mode;
            } colours[2] = {{m_settings[S_GAIN_RED], m_gainModeRed}, {m_settings[S_GAIN_BLUE], m_gainModeBlue}};
            for (Colour& c : colours) {
                if (c.setting.m_writeState == kWriteInProgress) {
                    const ZRN_Status st = WriteRule(message, c.setting.m_writeState, &c.setting.m_readState);
                    if (first == ZRN_STATUS_OK) first = st;
                }
                if (c.setting.m_writeState != kNotWritten) c.mode = -1;
            }
            return KeepStoreFailure(message, first, false);
        }
        case ZRN_MESSID_PRESSURE_LIMITS_SET: {
            ZRN_CameraSetting& s = m_settings[S_PRESSURE_LIMITS];
            WriteRule(message, s.m_writeState, nullptr);
            s.m_readState = kNotRead;
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_ON_SCREEN_MENU_COMMAND: {
            ZRN_CameraSetting& s = m_settings[S_ON_SCREEN_MENU_COMMAND];
            const ZRN_Status st = WriteRule(message, s.m_writeState, nullptr);
            if (s.m_writeState != kNotWritten) s.m_writeValue = -1;
            ApplyMenuRule();
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_ID_LINE_TEXT_SET:
        case ZRN_MESSID_ID_LINE_TEXT_GET:
        case ZRN_MESSID_ID_LINE_MODE_SET:
        case ZRN_MESSID_ID_LINE_ALARM_BLINK_SET: {
            uint32_t line = 0;
            if (message->GetArgUint(0, line) != ZRN_STATUS_OK || line >= static_cast<uint32_t>(MAX_ID_LINES)) {
                endsAsFailure = true;
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            IdLineRow& row = m_idLines[line];
            ZRN_Status st = ZRN_STATUS_OK;
            if (op == ZRN_MESSID_ID_LINE_TEXT_SET) {
                st = WriteRule(message, row.m_textWriteState, nullptr);
                // The row waits for the table's re-read a second later: rows are only read
                // while the table's flag asks for them, so the two cannot drift apart.
                row.m_textReadState = kNotRead;
                if (m_idLinesToRead != kReadDelayed) m_idLinesToRead = kNotRead;
                ReadBack(m_idLinesToRead);
                return KeepStoreFailure(message, st, false);
            }
            if (op == ZRN_MESSID_ID_LINE_TEXT_GET) {
                st = endsOnFailure(CompleteTextRead(message, false));
                FireSetting(ZRN_SETTING_ID_LINES);
                return st;
            }
            st = WriteRule(message, op == ZRN_MESSID_ID_LINE_MODE_SET ? row.m_modeWriteState : row.m_alarmBlinkWriteState,
                           nullptr);
            FireSetting(ZRN_SETTING_ID_LINES);
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_ID_LINE_POSITION_SET:
        case ZRN_MESSID_ID_LINE_GROUPING_SET: {
            const ZRN_Status st = WriteRule(
                message, op == ZRN_MESSID_ID_LINE_POSITION_SET ? m_idLinePositionWriteState : m_idLineGroupingWriteState,
                nullptr);
            FireSetting(ZRN_SETTING_ID_LINES);
            return KeepStoreFailure(message, st, false);
        }
        case ZRN_MESSID_PROTOCOL_SET:
        case ZRN_MESSID_RESET:
        case ZRN_MESSID_CAMERA_SETTINGS_RESET:
            Reopen(true);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_DEVICE_TIME_SET:
        case ZRN_MESSID_REFRESH:
            Reopen(false);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_DEVICE_TIME_GET: {
            std::wstring text;
            ZRN_Status st = message->GetResultWString(0, text);
            ZRN_Timestamp time;
            if (st == ZRN_STATUS_OK) st = time.Parse(text, ZRN_Timestamp::ZRN_FORM_LOG);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            m_deviceTime = time;
            FireSetting(ZRN_SETTING_DEVICE_TIME);
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_SERIAL_NUMBER_GET: {
            std::wstring text;
            const ZRN_Status st = message->GetResultWString(0, text);
            m_settings[S_SERIAL_NUMBER].m_readState = st;
            if (st == ZRN_STATUS_OK) {
                m_serialNumberRead = text;
                NotifyPropertyChanged(nullptr, ZRN_PROPERTY_SERIAL_NUMBER);
            }
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_CAMERA_PRESET_SAVE:
        case ZRN_MESSID_CAMERA_PRESET_LOAD:
        case ZRN_MESSID_CAMERA_PRESET_RESET: {
            uint32_t slot = 0;
            if (message->GetArgUint(0, slot) != ZRN_STATUS_OK || slot >= static_cast<uint32_t>(MAX_CAMERA_PRESETS)) {
                endsAsFailure = true;
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            CameraPresetRow& row = m_cameraPresets[slot];
            std::atomic<ZRN_Status>& state = op == ZRN_MESSID_CAMERA_PRESET_SAVE   ? row.m_saveState
                                             : op == ZRN_MESSID_CAMERA_PRESET_LOAD ? row.m_loadState
                                                                                   : row.m_resetState;
            return endsOnFailure(WriteRule(message, state, nullptr));
        }
        case ZRN_MESSID_ZOV_PROPERTIES_LIST: {
            const ZRN_Status st = CompletePropertiesList(message);
            if (st != ZRN_STATUS_OK) endsAsFailure = true;
            return st;
        }
        case ZRN_MESSID_ZOV_CONSOLE_COMMAND: {
            auto it = m_consoleBuffers.find(message);
            if (it != m_consoleBuffers.end()) {
                delete it->second;
                m_consoleBuffers.erase(it);
            }
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_ZOV_VIDEO_PROPERTIES_SET:
        case ZRN_MESSID_PASS_THROUGH:
            return ZRN_STATUS_OK;
        case ZRN_MESSID_ZOV_FILE_INSTALL:
            LogBanner(L"     ***   File Install Complete    ***");
            Reopen(true);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_SERIAL_INSTALL:
            if (GetProtocol() != 10) Reopen(true);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_PELCOD_STATUS_LIST:
        case ZRN_MESSID_COHU_STATUS_LIST:
            return CompleteStatusList(message);
        case ZRN_MESSID_COHU_LATCHED_STATUS:
        case ZRN_MESSID_COHU_DSP_STATUS:
            return CompleteCohuStatus(message, op == ZRN_MESSID_COHU_DSP_STATUS);
        default:
            break;
    }
    ZRN_LOG(ZRN_LOG_ABORT, L"Unknown Child messageId %d (0x%X)", static_cast<int32_t>(op), op);
    endsAsFailure = true;
    return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
}

ZRN_Status ZRN_Camera::CompleteModelGet(ZRN_Message* message) {
    uint32_t model = 0;
    ZRN_Status st = message->GetResultUint(0, model);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = VerifyModelReply(message);
    if (st == ZRN_STATUS_CAMERA_MODEL_INCORRECT) ZRN_LOG(ZRN_LOG_ERROR, L"Failed to verify camera model");
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!m_readingFinished) {
        m_readingAnnounced = true;
        ZRN_LOG(ZRN_LOG_EVENT, L"Open camera model %d succeeded; reading camera state.", static_cast<int32_t>(model));
        FireOpenState(2, ZRN_STATUS_OK);
    }
    if (ZRN_CameraParameters* p = m_parameters) {
        p->m_modelToRead = false;
        if (static_cast<int32_t>(model) != p->m_modelType) {
            p->m_modelType = static_cast<int32_t>(model);
            ResetState(kNotRead);
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CompleteTextRead(ZRN_Message* message, bool presets) {
    const uint32_t maxIndex = presets ? MAX_PRESETS - 1 : MAX_ID_LINES - 1;
    uint32_t sent = 0;
    message->GetArgUint(0, sent);
    if (sent > maxIndex) sent = 0;  // the caller checked the index sent
    uint32_t received = 0;
    std::wstring text;
    ZRN_Status failure = message->GetResultUint(0, received);
    if (failure == ZRN_STATUS_OK) failure = message->GetResultWString(1, text);
    if (failure == ZRN_STATUS_OK && received != sent) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Send index does not match receive index: send %u / recv %u", sent, received);
        failure = ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
    }
    if (received > maxIndex) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Text index \"%d\" is out of bounds", static_cast<int32_t>(received));
        if (failure == ZRN_STATUS_OK) failure = ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
    }
    // The row asked for takes the answer (or the read error), so that it never stays in progress.
    std::atomic<ZRN_Status>& rowState = presets ? m_presets[sent].m_nameReadState : m_idLines[sent].m_textReadState;
    std::wstring& rowText = presets ? m_presets[sent].m_nameRead : m_idLines[sent].m_textRead;
    std::atomic<ZRN_Status>& flag = presets ? m_presetNamesToRead : m_idLinesToRead;
    if (failure != ZRN_STATUS_OK) {
        rowState = kReadError;
        rowText = L"Read Error";
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Timeout or invalid response was ignored: %S; continuing",
                GetStatusName(failure));
    } else {
        if (flag != ZRN_STATUS_OK) {
            rowState = ZRN_STATUS_OK;
        } else {
            ZRN_Status resultStatus = ZRN_STATUS_OK;
            message->GetResultStatus(1, resultStatus);
            if (IsPendingRead(resultStatus)) {
                rowState = kNotRead;
                if (presets) {
                    flag = kReadDelayed;
                    ScheduleSettingRead(flag, READ_DELAY_MS);
                } else {
                    flag = kNotRead;
                }
            } else {
                rowState = resultStatus;
            }
        }
        rowText = text;
    }
    if (presets) {
        bool more = false;
        for (uint32_t later = sent + 1; later < static_cast<uint32_t>(MAX_PRESETS) && !more; ++later)
            more = m_presets[later].m_nameReadState == kNotRead;
        if (!more) FireSetting(ZRN_SETTING_PRESET_NAMES);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CompleteTourRead(ZRN_Message* message) {
    uint32_t sent = 0;
    ZRN_Status st = message->GetArgUint(0, sent);
    if (st != ZRN_STATUS_OK || sent >= static_cast<uint32_t>(MAX_TOURS)) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    TourRow& tour = m_tours[sent];
    auto fail = [&](ZRN_Status status) {
        tour.m_readState = kReadError;
        FireSetting(ZRN_SETTING_TOUR);
        return status;
    };
    uint32_t received = 0;
    st = message->GetResultUint(0, received);
    if (st != ZRN_STATUS_OK) return fail(ZRN_FAIL(st));
    if (received != sent) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Tour send index does not match receive index: send %u / recv %u", sent, received);
        return fail(ZRN_FAIL(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE));
    }
    uint32_t count = 0;
    st = message->GetResultCount(count);
    if (st != ZRN_STATUS_OK) return fail(ZRN_FAIL(st));
    const uint32_t steps = count > 0 ? (count - 1) / 2 : 0;
    if (static_cast<int32_t>(sent) >= m_tourCount || count % 2 == 0 || steps > static_cast<uint32_t>(MAX_TOUR_STEPS) ||
        static_cast<int32_t>(steps) > m_maxTourSteps)
        return fail(ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
    ZRN_stTourStep read[MAX_TOUR_STEPS];
    for (uint32_t i = 0; i < steps; ++i) {
        uint32_t preset = 0, dwell = 0;
        st = message->GetResultUint(1 + 2 * i, preset);
        if (st == ZRN_STATUS_OK) st = message->GetResultUint(2 + 2 * i, dwell);
        if (st != ZRN_STATUS_OK) return fail(ZRN_FAIL(st));
        read[i] = {static_cast<int32_t>(preset), static_cast<int32_t>(dwell)};
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_TOUR_STEPS); ++i)
        tour.m_steps[i] = i < steps ? read[i] : ZRN_stTourStep{-1, 0};
    tour.m_stepCount = static_cast<int32_t>(steps);
    tour.m_readState = ZRN_STATUS_OK;
    FireSetting(ZRN_SETTING_TOUR);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CompletePropertiesList(ZRN_Message* message) {
    uint32_t count = 0;
    ZRN_Status st = message->GetResultCount(count);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (!m_deviceProperties) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = 0;
        st = message->GetArgUint(i, kind);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        std::wstring text;
        st = message->GetResultWString(i, text);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (kind == 11 || kind == 12 || kind == 13) {
            ZRN_Address address;
            if (!text.empty()) {
                st = address.Parse(text);
                if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            }
            st = kind == 11   ? m_deviceProperties->EditAddress(address)
                 : kind == 12 ? m_deviceProperties->EditGateway(address)
                              : m_deviceProperties->EditNetmask(address);
        } else if (kind == 16) {
            st = m_deviceProperties->EditDeviceName(text);
        } else {
            st = ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    m_deviceProperties->SetLoaded(3);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CompleteStatusList(ZRN_Message* message) {
    ZRN_CameraParameters* p = m_parameters;
    uint32_t count = 0;
    message->GetResultCount(count);
    ZRN_Status first = ZRN_STATUS_OK;
    auto read = [&](uint32_t index, ZRN_CameraSetting* s, int32_t settingId, bool delayed) {
        if (!s) return;
        const ZRN_Status st = ReadRule(message, index, s->m_readValue, s->m_readState, settingId, delayed);
        if (st != ZRN_STATUS_OK && first == ZRN_STATUS_OK) first = st;
    };
    bool blockTypeChanged = false;
    if (IsFeatureSupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE)) {
        const int32_t before = m_settings[S_BLOCK_CAMERA_TYPE].m_readValue;
        read(0, &m_settings[S_BLOCK_CAMERA_TYPE], ZRN_SETTING_BLOCK_CAMERA_TYPE, true);
        blockTypeChanged = m_settings[S_BLOCK_CAMERA_TYPE].m_readValue != before;
    }
    read(1, Setting(S_AUTO_FOCUS), ZRN_SETTING_AUTO_FOCUS, true);
    read(2, Setting(S_AUTO_IRIS), ZRN_SETTING_AUTO_IRIS, true);
    read(7, &m_settings[S_CAMERA_POWER], ZRN_SETTING_CAMERA_POWER, true);
    if (IsFeatureSupported(ZRN_FEATURE_STATUS_VIDEO_OUTPUT))
        read(8, &m_settings[S_VIDEO_OUTPUT], ZRN_SETTING_VIDEO_OUTPUT, true);
    read(9, &m_settings[S_EXPOSURE_MODE], ZRN_SETTING_EXPOSURE_MODE, true);
    read(10, &m_settings[S_SHUTTER_SPEED], ZRN_SETTING_SHUTTER_SPEED, true);
    {
        ZRN_CameraSetting& slow = m_settings[S_SLOW_SHUTTER];
        read(12, &slow, -1, false);
        uint32_t value11 = 0;
        if (slow.m_readValue != 0 && message->GetResultUint(11, value11) == ZRN_STATUS_OK)
            slow.m_readValue = static_cast<int32_t>(value11);
        FireSetting(ZRN_SETTING_SLOW_SHUTTER);
    }
    if (p) {
        ZRN_CameraAxisState& iris = p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS);
        const ZRN_Status st = ReadRule(message, 13, iris.m_readPosition, iris.m_readState, ZRN_SETTING_IRIS_POSITION);
        if (st != ZRN_STATUS_OK && first == ZRN_STATUS_OK) first = st;
    }
    read(14, &m_settings[S_MAX_AGC], ZRN_SETTING_MAX_AGC, true);
    read(15, &m_settings[S_BRIGHTNESS], ZRN_SETTING_BRIGHTNESS, true);
    read(18, &m_settings[S_DAY_NIGHT], ZRN_SETTING_DAY_NIGHT_MODE, true);
    if (p) {
        ZRN_CameraAxisState& gain = p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN);
        const ZRN_Status st = ReadRule(message, 20, gain.m_readPosition, gain.m_readState, ZRN_SETTING_GAIN_POSITION);
        if (st != ZRN_STATUS_OK && first == ZRN_STATUS_OK) first = st;
    }
    if (IsFeatureSupported(ZRN_FEATURE_STATUS_WHITE_BALANCE))
        read(21, &m_settings[S_WHITE_BALANCE], ZRN_SETTING_WHITE_BALANCE, true);
    if (IsFeatureSupported(ZRN_FEATURE_MAX_DIGITAL_ZOOM) && p) {
        const int32_t before = p->m_maxDigitalZoom.m_readValue;
        read(22, &p->m_maxDigitalZoom, ZRN_SETTING_MAX_DIGITAL_ZOOM, true);
        std::atomic<ZRN_Status>& zoomRead = p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_readState;
        if (p->m_maxDigitalZoom.m_readValue != before && zoomRead != kReadDelayed) zoomRead = kNotRead;
    }
    // Image stabilization, defog and wide dynamic range only when the list holds them.
    const struct {
        uint32_t index;
        int32_t setting;
        int32_t settingId;
    } optional[] = {{23, S_IMAGE_STABILIZATION, ZRN_SETTING_IMAGE_STABILIZATION},
                    {24, S_DEFOG, ZRN_SETTING_DEFOG},
                    {25, S_WDR, ZRN_SETTING_WIDE_DYNAMIC_RANGE}};
    for (const auto& o : optional) {
        if (o.index >= count) continue;
        uint32_t value = 0;
        ZRN_Status resultStatus = ZRN_STATUS_OK;
        if (message->GetResultUint(o.index, value) != ZRN_STATUS_OK) continue;
        message->GetResultStatus(o.index, resultStatus);
        m_settings[o.setting].m_readValue = static_cast<int32_t>(value);
        m_settings[o.setting].m_readState = resultStatus;
        FireSetting(o.settingId);
    }
    if (blockTypeChanged) {
        if (p) p->m_defaultsToRead = true;
        UpdateFeatureFlags();
    }
    return KeepStoreFailure(message, first, false);
}

ZRN_Status ZRN_Camera::CompleteCohuStatus(ZRN_Message* message, bool dsp) {
    if (message->GetStatus() == ZRN_STATUS_TIME_OUT) {
        ZRN_LOG(ZRN_LOG_DEV, dsp ? L"The Corvane does not respond to GetDspStatus."
                                 : L"The Corvane does not respond to GetLatchedStatus.");
        ZRN_LOG(ZRN_LOG_DEV, L"Ignoring timeout.");
        return ZRN_STATUS_OK;
    }
    ZRN_CameraParameters* p = m_parameters;
    ZRN_Status first = ZRN_STATUS_OK;
    auto take = [&](uint32_t index, uint32_t& value) {
        const ZRN_Status st = message->GetResultUint(index, value);
        if (st != ZRN_STATUS_OK && first == ZRN_STATUS_OK) first = st;
        return st == ZRN_STATUS_OK;
    };
    auto store = [&](ZRN_CameraSetting& s, int32_t value, int32_t settingId) {
        s.m_readValue = value;
        s.m_readState = ZRN_STATUS_OK;
        FireSetting(settingId);
    };
    const uint32_t f = dsp ? 5 : 0;
    uint32_t v = 0;
    if (p && take(f, v)) store(p->m_autoIris, v ? 0 : 1, ZRN_SETTING_AUTO_IRIS);
    if (take(f + 1, v)) store(m_settings[S_CAMERA_POWER], v ? 1 : 2, ZRN_SETTING_CAMERA_POWER);
    if (p && take(f + 2, v)) {
        p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedSetting = v == 0 ? 1 : 0xFFFF;
        FireSetting(ZRN_SETTING_ZOOM_SPEED);
    }
    if (p && take(f + 3, v)) store(p->m_autoFocus, v ? 0 : 1, ZRN_SETTING_AUTO_FOCUS);
    if (!dsp) {
        if (take(4, v)) store(m_settings[S_WIPER], v ? 1 : 0, ZRN_SETTING_WIPER);
        return KeepStoreFailure(message, first, false);
    }
    if (take(0, v)) {
        static const int32_t kWhiteBalance[] = {7, 1, 8, 13, 12, 15, 10, 14, 11};
        int32_t mode = 0;
        if (v < 9)
            mode = kWhiteBalance[v];
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"DSP status return unknown White Balance value of %d", static_cast<int32_t>(v));
        store(m_settings[S_WHITE_BALANCE], mode, ZRN_SETTING_WHITE_BALANCE);
    }
    if (p && take(4, v)) {
        static const int32_t kZoom[] = {100, 200, 500, 1000, 1200};
        int32_t percent = 100;
        if (v < 5)
            percent = kZoom[v];
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"DSP status returned unknown MAX digital Zoom value of %d", static_cast<int32_t>(v));
        store(p->m_maxDigitalZoom, percent, ZRN_SETTING_MAX_DIGITAL_ZOOM);
        p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_readState = kNotRead;
    }
    if (take(1, v)) {
        static const int32_t kShutter[] = {0, 2, 4, 8, 15, 30, 60, 120, 180, 250, 500, 1000, 2000, 4000, 10000, 30000};
        int32_t speed = -1;
        if (v < 16)
            speed = kShutter[v];
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"DSP status returned unknown Shutter Speed value of %d", static_cast<int32_t>(v));
        store(m_settings[S_SHUTTER_SPEED], speed, ZRN_SETTING_SHUTTER_SPEED);
    }
    if (take(2, v)) {
        int32_t mode = -1;
        if (v <= 1)
            mode = static_cast<int32_t>(v);
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"DSP status returned unknown Wide Dynamic Range Mode value of %d",
                    static_cast<int32_t>(v));
        store(m_settings[S_WDR], mode, ZRN_SETTING_WIDE_DYNAMIC_RANGE);
    }
    if (take(3, v)) {
        int32_t mode = -1;
        if (v <= 2)
            mode = static_cast<int32_t>(v);
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"DSP status returned unknown Day/Night Mode value of %d", static_cast<int32_t>(v));
        store(m_settings[S_DAY_NIGHT], mode, ZRN_SETTING_DAY_NIGHT_MODE);
    }
    if (take(12, v)) {
        if (v == 73)
            store(m_settings[S_CURRENT_PRESET], -1, ZRN_SETTING_CURRENT_PRESET);
        else if (v >= 16 && v <= 62)
            store(m_settings[S_CURRENT_PRESET], static_cast<int32_t>(v) - 16, ZRN_SETTING_CURRENT_PRESET);
        else if (v >= 96 && v <= 112)
            store(m_settings[S_CURRENT_PRESET], static_cast<int32_t>(v) - 49, ZRN_SETTING_CURRENT_PRESET);
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"DSP status command returned unknown home status 0x%02X", v);
    }
    if (take(13, v)) {
        int32_t mode = 0;
        if (v == 0)
            mode = 2;
        else if (v == 1)
            mode = 1;
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"DSP status returned unknown Video output Mode value of %d", static_cast<int32_t>(v));
        store(m_settings[S_VIDEO_OUTPUT], mode, ZRN_SETTING_VIDEO_OUTPUT);
    }
    return KeepStoreFailure(message, first, false);
}

// ============================================================ open, reset, delayed tasks

ZRN_Status ZRN_Camera::Reopen(bool reverify) {
    {
        ZRN_Lock lock(m_lock);
        ZRN_CameraParameters* p = m_parameters;
        if (p) {
            if (reverify) {
                p->m_modelToRead = true;
                p->m_modelType = -1;
            }
            p->m_defaultsToRead = true;
        }
        if (m_deviceProperties) m_deviceProperties->SetLoaded(0);

        std::atomic<ZRN_Status>* reads[] = {
            p ? &p->m_zoomRangeState : nullptr,
            AxisReadState(ZRN_CameraParameters::ZRN_AXIS_ZOOM),
            p ? &p->m_autoFocus.m_readState : nullptr,
            p ? &p->m_autoIris.m_readState : nullptr,
            p ? &p->m_irType.m_readState : nullptr,
            AxisReadState(ZRN_CameraParameters::ZRN_AXIS_PAN),
            AxisReadState(ZRN_CameraParameters::ZRN_AXIS_TILT),
            AxisReadState(ZRN_CameraParameters::ZRN_AXIS_IRIS),
            &m_settings[S_BRIGHTNESS].m_readState,
            &m_settings[S_TEMPERATURE].m_readState,
            &m_settings[S_PRESSURE].m_readState,
            &m_settings[S_DEVICE_MODE].m_readState,
        };
        for (std::atomic<ZRN_Status>* read : reads)
            if (read) *read = kNotRead;

        auto ifFeature = [this](int32_t feature, std::atomic<ZRN_Status>* read) {
            if (read && IsFeatureSupported(feature)) *read = kNotRead;
        };
        ifFeature(ZRN_FEATURE_WHITE_BALANCE, &m_settings[S_WHITE_BALANCE].m_readState);
        ifFeature(ZRN_FEATURE_WHITE_BALANCE_GAIN, p ? &p->m_redGainRangeState : nullptr);
        ifFeature(ZRN_FEATURE_WHITE_BALANCE_GAIN, p ? &p->m_blueGainRangeState : nullptr);
        ifFeature(ZRN_FEATURE_WHITE_BALANCE_GAIN, &m_settings[S_GAIN_RED].m_readState);
        ifFeature(ZRN_FEATURE_WHITE_BALANCE_GAIN, &m_settings[S_GAIN_BLUE].m_readState);
        ifFeature(ZRN_FEATURE_EXPOSURE_MODE, &m_settings[S_EXPOSURE_MODE].m_readState);
        ifFeature(ZRN_FEATURE_DEFOG, &m_settings[S_DEFOG].m_readState);
        ifFeature(ZRN_FEATURE_WIDE_DYNAMIC_RANGE, &m_settings[S_WDR].m_readState);
        ifFeature(ZRN_FEATURE_MAX_AGC, &m_settings[S_MAX_AGC].m_readState);
        ifFeature(ZRN_FEATURE_IRIS_POSITION, AxisReadState(ZRN_CameraParameters::ZRN_AXIS_IRIS));
        ifFeature(ZRN_FEATURE_SHUTTER_SPEED, &m_settings[S_SHUTTER_SPEED].m_readState);
        ifFeature(ZRN_FEATURE_GAIN_POSITION, AxisReadState(ZRN_CameraParameters::ZRN_AXIS_GAIN));
        ifFeature(ZRN_FEATURE_BLOCK_CAMERA_TYPE, &m_settings[S_BLOCK_CAMERA_TYPE].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_SLOW_SHUTTER, m_settings[S_SLOW_SHUTTER].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_PASS_THROUGH, m_settings[S_PASS_THROUGH].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_VIDEO_OUTPUT_FORMAT, m_settings[S_VIDEO_OUTPUT_FORMAT].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_BRIGHTNESS, m_settings[S_BRIGHTNESS].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_DAY_NIGHT_MODE, m_settings[S_DAY_NIGHT].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_IMAGE_STABILIZATION, m_settings[S_IMAGE_STABILIZATION].m_readState);
        MarkReadIfSupported(ZRN_FEATURE_EIS_PAN_TILT, m_settings[S_EIS_PAN_TILT].m_readState);

        const int32_t protocol = GetProtocol();
        if (protocol == 2) {
            if (m_deviceProperties) m_deviceProperties->SetLoaded(1);
            if (p) {
                p->m_maxDigitalZoom.m_writeValue = p->m_digitalZoomOn.load();
                p->m_maxDigitalZoom.m_writeState = kNotWritten;
                const int32_t model = GetModelType();
                if (model == 1) p->m_zoomTeleMagnification = 2300;
                if (model == 2) p->m_zoomTeleMagnification = 3500;
                if (model == 11) p->m_zoomTeleMagnification = 2000;
            }
        } else if (protocol == 4 || protocol == 5) {
            if (m_deviceProperties) m_deviceProperties->SetLoaded(1);
        } else if (protocol == 3 || protocol == 6) {
            if (m_deviceProperties) m_deviceProperties->SetLoaded(1);
            if (p) {
                p->m_zoomRangeState = ZRN_STATUS_OK;
                p->m_zoomTeleMagnification = 3500;
                p->m_maxDigitalZoom.m_readValue = 100;
                p->m_maxDigitalZoom.m_readState = kNotRead;
                if (protocol == 3 && !IsFeatureSupported(ZRN_FEATURE_EXPOSURE_MODE)) {
                    p->m_autoFocus.m_readState = ZRN_STATUS_OK;
                    p->m_autoIris.m_readState = ZRN_STATUS_OK;
                }
                p->m_irType.m_writeValue = 0;
                p->m_irType.m_readValue = 0;
                p->m_irType.m_writeState = ZRN_STATUS_OK;
                p->m_irType.m_readState = ZRN_STATUS_OK;
            }
        }
        m_opening = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::ResetCameraSettings(uint32_t argument) {
    ResetState(kNotRead);
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_CAMERA_SETTINGS_RESET, argument, message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SendReset(bool flag) {
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_RESET, flag ? 1u : 0u, message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_settings[S_DEVICE_MODE].m_readValue = -1;
    m_settings[S_DEVICE_MODE].m_readState = kNotRead;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::ScheduleReboot(uint32_t delayMs) {
    m_acceptMotorBoardReset = true;
    ZRN_LOG(ZRN_LOG_SYSTEM, L"Corvane resetting in %d ms", static_cast<int32_t>(delayMs));
    if (delayMs == 0) {
        ZRN_Status st = SendReset(false);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    }
    ZRN_Task* reset = new (std::nothrow) ZRN_TaskResetChildThenRebootMyself(this);
    if (!reset) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Task* forwarder = new (std::nothrow) ZRN_TaskWorkerThreadForwarder(reset);
    if (!forwarder) {
        reset->Release();
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    ZRN_Lock lock(m_lock);
    ZRN_Status st = EnsureDelayQueue();
    if (st != ZRN_STATUS_OK) {
        forwarder->Release();
        return ZRN_FAIL(st);
    }
    st = m_delayQueue->AddTask(forwarder, 0, delayMs);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::Refresh() {
    ZRN_Lock lock(m_lock);
    ZRN_Status st = CreateAndStart(ZRN_MESSID_REFRESH);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SendProtocolChange(int32_t protocol) {
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_PROTOCOL_SET, static_cast<uint32_t>(protocol), message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetDeviceTime(const ZRN_Timestamp& time) {
    std::wstring text;
    ZRN_Status st = time.Format(text, ZRN_Timestamp::ZRN_FORM_LOG);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    st = CreateMessage(this, ZRN_MESSID_DEVICE_TIME_SET, message);
    if (st == ZRN_STATUS_OK) st = message->AddArgWString(text);
    if (st == ZRN_STATUS_OK) {
        st = StartChild(message);
        message = nullptr;
    }
    if (message) message->Release();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SendConsoleCommand(const std::wstring& text) {
    const int32_t model = GetModelType();
    if (model != 6 && model != 9 && model != 10 && model != 12) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    std::string bytes;
    ZRN_Status st = WideToAscii(text.c_str(), bytes, ZRN_CONVERT_REPLACE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_BufferRam* buffer = new (std::nothrow) ZRN_BufferRam();
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    uint32_t length = static_cast<uint32_t>(bytes.size());
    st = buffer->Write(bytes.data(), length);
    if (st != ZRN_STATUS_OK) {
        delete buffer;
        return ZRN_FAIL(st);
    }
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    st = CreateMessage(this, ZRN_MESSID_ZOV_CONSOLE_COMMAND, message);
    if (st == ZRN_STATUS_OK) st = message->AddArgObject(buffer);
    if (st != ZRN_STATUS_OK) {
        if (message) message->Release();
        delete buffer;
        return ZRN_FAIL(st);
    }
    // The camera keeps the buffer until the command has finished.
    m_consoleBuffers[message] = buffer;
    st = StartChild(message);
    if (st != ZRN_STATUS_OK) {
        m_consoleBuffers.erase(message);
        delete buffer;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetMode(int32_t mode) {
    ZRN_Lock lock(m_lock);
    if (m_modeSet) {
        ZRN_LOG(ZRN_LOG_ERROR, L"SetMode should be called only once during the boot process.");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_Timestamp now;
    now.SetUtcNow();
    m_modeTime = now;
    m_deviceTime = now;
    // Months of 31 days and years of 372 days, in milliseconds modulo 2^32.
    const uint64_t seconds = static_cast<uint64_t>(now.m_month) * 2678400u + static_cast<uint64_t>(now.m_day) * 86400u +
                             static_cast<uint64_t>(now.m_hour) * 3600u + static_cast<uint64_t>(now.m_minute) * 60u +
                             static_cast<uint64_t>(now.m_second);
    const uint64_t ms = seconds * 1000u + static_cast<uint64_t>(now.m_millisecond) +
                        static_cast<uint64_t>(now.m_year) * 372u * 86400u * 1000u;
    m_modeTick = static_cast<uint32_t>(ms);
    m_mode = mode;
    m_modeSet = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::AddResponder(ZRN_CameraResponder* responder) {
    if (!responder) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    m_responders.push_back(responder);
    return ZRN_STATUS_OK;
}

size_t ZRN_Camera::GetResponderCount() {
    ZRN_Lock lock(m_lock);
    return m_responders.size();
}

ZRN_Status ZRN_Camera::RequestRespondersStop() {
    ZRN_Lock lock(m_lock);
    for (ZRN_CameraResponder* responder : m_responders) responder->RequestStop();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StopResponders() {
    const ZRN_Status result = RequestRespondersStop();
    std::vector<ZRN_CameraResponder*> responders;
    {
        ZRN_Lock lock(m_lock);
        responders.swap(m_responders);
    }
    // Waited for without the camera lock: a responder may still be calling into the camera.
    int32_t left = static_cast<int32_t>(responders.size());
    for (ZRN_CameraResponder* responder : responders) {
        ZRN_LOG(ZRN_LOG_DEV, L"Waiting for %d responders to stop", left);
        if (responder->WaitUntilStopped(CLOSE_WAIT_MS) != ZRN_STATUS_OK)
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - A responder did not stop in %u ms", CLOSE_WAIT_MS);
        --left;
    }
    for (ZRN_CameraResponder* responder : responders) delete responder;
    return result;
}

ZRN_Status ZRN_Camera::Close() {
    ZRN_Status st = RequestRespondersStop();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = StopResponders();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    ZRN_ThreadDelayQueue* queue = nullptr;
    {
        ZRN_Lock lock(m_lock);
        queue = m_delayQueue;
        m_delayQueue = nullptr;
        m_delayQueueEnded = false;
        if (m_commParams && m_commParams->GetTransport()) m_commParams->GetTransport()->SignalStop();
        // Messages queued on the camera never started: they end here.
        ZRN_Message* queued = nullptr;
        while (m_queue.WaitPop(0, queued) == ZRN_STATUS_OK) {
            if (!queued) continue;
            queued->SetStatus(ZRN_STATUS_ABORT);
            queued->NotifyCallback(1, 100, ZRN_STATUS_ABORT);
            queued->Release();
        }
        CancelChildren();
    }
    // The delay queue is stopped without the camera lock: a delayed read that runs now takes it.
    if (queue) {
        queue->Stop();
        if (queue->WaitForExit(CLOSE_WAIT_MS) == ZRN_STATUS_OK)
            delete queue;
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Delay queue did not stop in %u ms; left running", CLOSE_WAIT_MS);
    }
    // Every started message finishes; the bound only guards the program's exit.
    if (WaitIdle(CLOSE_WAIT_MS) != ZRN_STATUS_OK)
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Closing with %u messages still running after %u ms",
                static_cast<uint32_t>(GetChildCount()), CLOSE_WAIT_MS);
    {
        // The last completion signals the drained event under the camera lock: once the lock is
        // free again, no thread is inside the camera any more.
        ZRN_Lock barrier(m_lock);
    }
    if (m_commParams && m_commParams->GetTransport()) {
        ZRN_Transport* transport = m_commParams->GetTransport();
        transport->SignalStop();
        st = transport->Stop();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// ================================================================================== motion

void ZRN_Camera::MarkAutoFocusRead() {
    if (m_parameters) MarkReadIfSupported(ZRN_FEATURE_AUTO_FOCUS, m_parameters->m_autoFocus.m_readState);
}

void ZRN_Camera::MarkPositionReadAfterMove(int32_t axis) {
    if (std::atomic<ZRN_Status>* read = AxisReadState(axis)) MarkReadIfSupported(kAxisFeature[axis], *read);
}

ZRN_Status ZRN_Camera::MoveAxes(const ZRN_stMotionCommand* commands, int32_t count) {
    ZRN_Status refused = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        ZRN_CameraParameters* p = m_parameters;
        if (!p) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        if (count > 0 && !commands) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        for (int32_t i = 0; i < count; ++i) {
            const ZRN_stMotionCommand& c = commands[i];
            if (c.m_axis < 0 || c.m_axis >= ZRN_CameraParameters::ZRN_AXIS_COUNT || c.m_mode < 0 || c.m_mode > 5) {
                refused = ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
                break;
            }
            ZRN_CameraAxisState& a = p->GetAxis(c.m_axis);
            int32_t position = c.m_position;
            // Relative moves that have not gone out yet add up.
            if (a.m_writeState == kNotWritten && a.m_mode == 2 && c.m_mode == 2) position += a.m_position;
            a.m_mode = c.m_mode;
            a.m_speed = c.m_speed;
            a.m_position = position;
            if (c.m_mode == 0) continue;
            a.m_writeState = kNotWritten;
            switch (c.m_axis) {
                case ZRN_CameraParameters::ZRN_AXIS_PAN:
                case ZRN_CameraParameters::ZRN_AXIS_TILT:
                case ZRN_CameraParameters::ZRN_AXIS_ZOOM:
                    if ((IsFeatureSupported(ZRN_FEATURE_AUTO_IRIS) && p->m_autoIris.m_readValue == 0) ||
                        (IsFeatureSupported(ZRN_FEATURE_AUTO_FOCUS) && p->m_autoFocus.m_readValue == 0)) {
                        MarkExposureReads();
                        MarkAutoFocusRead();
                    } else {
                        MarkPositionReadAfterMove(c.m_axis);
                    }
                    break;
                case ZRN_CameraParameters::ZRN_AXIS_IRIS:
                case ZRN_CameraParameters::ZRN_AXIS_GAIN:
                    MarkExposureReads();
                    break;
                case ZRN_CameraParameters::ZRN_AXIS_FOCUS:
                    if (p->m_autoFocus.m_readValue != 0) MarkAutoFocusRead();
                    break;
                default:
                    break;
            }
        }
    }
    // Commands stored before a refused one still go out.
    const ZRN_Status st = ProcessPending();
    if (refused != ZRN_STATUS_OK) return refused;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::MoveAxis(int32_t axis, int32_t mode, int32_t speed, int32_t position) {
    const ZRN_stMotionCommand command = {axis, mode, speed, position};
    ZRN_Status st = MoveAxes(&command, 1);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::MoveAxesV(int32_t count, ...) {
    if (count < 0 || count > ZRN_CameraParameters::ZRN_AXIS_COUNT * 4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::vector<ZRN_stMotionCommand> commands(static_cast<size_t>(count));
    va_list args;
    va_start(args, count);
    for (ZRN_stMotionCommand& c : commands) {
        c.m_axis = va_arg(args, int32_t);
        c.m_mode = va_arg(args, int32_t);
        c.m_speed = va_arg(args, int32_t);
        c.m_position = va_arg(args, int32_t);
    }
    va_end(args);
    return MoveAxesList(commands);
}

ZRN_Status ZRN_Camera::MoveAxesList(const std::vector<ZRN_stMotionCommand>& commands) {
    ZRN_Status st = MoveAxes(commands.data(), static_cast<int32_t>(commands.size()));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::ZoomToSliderPosition(int32_t slider) {
    return MoveAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM, 3, 127, SliderToMagnification(slider, true));
}

namespace {
ZRN_Status ClampAxis(int32_t& value, int32_t minimum, int32_t maximum) {
    if (maximum == minimum + 35999) {
        if (value > 36000)
            value %= 36000;
        else if (value < 0)
            value = 36000 - static_cast<int32_t>((-static_cast<int64_t>(value)) % 36000);
        return ZRN_STATUS_OK;
    }
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return ZRN_STATUS_OK;
}
}  // namespace

ZRN_Status ZRN_Camera::ClampPan(int32_t& value) {
    int32_t minimum = 0, maximum = 35999;
    GetPanLimits(minimum, maximum);
    return ClampAxis(value, minimum, maximum);
}

ZRN_Status ZRN_Camera::ClampTilt(int32_t& value) {
    int32_t minimum = 0, maximum = 35999;
    GetTiltLimits(minimum, maximum);
    return ClampAxis(value, minimum, maximum);
}

// ================================================================================= presets

ZRN_Status ZRN_Camera::CheckPreset(int32_t preset) {
    if (preset < 0 || preset >= MAX_PRESETS || preset >= m_presetCount) {
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SavePreset(int32_t preset) {
    {
        ZRN_Lock lock(m_lock);
        ZRN_Status st = CheckPreset(preset);
        if (st != ZRN_STATUS_OK) return st;
        m_presets[preset].m_saveState = kNotWritten;
        m_presetsToWrite = true;
        m_lastSavedPreset = preset;
        m_settings[S_CURRENT_PRESET].m_readValue = preset;
        m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;
        m_presets[preset].m_nameReadState = kNotRead;
        if (preset == 59 && GetModelType() != 8) MarkExposureReads();
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::GotoPreset(int32_t preset) {
    {
        ZRN_Lock lock(m_lock);
        ZRN_Status st = CheckPreset(preset);
        if (st != ZRN_STATUS_OK) return st;
        m_presets[preset].m_gotoState = kNotWritten;
        m_presetsToWrite = true;
        m_lastGotoPreset = preset;
        m_settings[S_CURRENT_PRESET].m_readValue = preset;
        m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;
        for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                             ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_CameraParameters::ZRN_AXIS_FOCUS})
            MarkPositionReadAfterMove(axis);
        MarkExposureReads();
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetPresetName(int32_t preset, const std::wstring& name) {
    {
        ZRN_Lock lock(m_lock);
        ZRN_Status st = CheckPreset(preset);
        if (st != ZRN_STATUS_OK) return st;
        PresetRow& row = m_presets[preset];
        row.m_nameToWrite = name;
        row.m_nameRead = name;
        row.m_nameReadState = ZRN_STATUS_OK;
        row.m_nameWriteState = kNotWritten;
        m_presetsToWrite = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::RequestPresetName(int32_t preset) {
    {
        ZRN_Lock lock(m_lock);
        ZRN_Status st = CheckPreset(preset);
        if (st != ZRN_STATUS_OK) return st;
        m_presets[preset].m_nameReadState = kNotRead;
        m_presetNamesToRead = kNotRead;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::GetPresetName(int32_t preset, std::wstring& name) {
    if (preset < 0 || preset >= MAX_PRESETS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    name = m_presets[preset].m_nameRead;
    return m_presets[preset].m_nameReadState;
}

ZRN_Status ZRN_Camera::GetPresetNameWriteValue(int32_t preset, std::wstring& name) {
    if (preset < 0 || preset >= MAX_PRESETS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    name = m_presets[preset].m_nameToWrite;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetPresetCount(int32_t count) {
    if (count < 0 || count > MAX_PRESETS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_presetCount = count;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetCurrentPreset(int32_t& preset) {
    const int32_t current = m_settings[S_CURRENT_PRESET].m_readValue;
    if (current < 0 || current >= m_presetCount) {
        preset = -1;
        return ZRN_STATUS_OPERATION_FAILED;
    }
    preset = current;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SavePowerOnDefault() {
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_PRESET_SAVE, 0, message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::RecallPowerOnDefault() {
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_PRESET_GOTO, 0, message);
    if (st == ZRN_STATUS_OK) st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

int32_t ZRN_Camera::GetCameraPresetCount() const { return m_settings[S_CAMERA_PRESET_COUNT].m_readValue; }

ZRN_Status ZRN_Camera::SaveCameraPreset(int32_t slot) {
    {
        ZRN_Lock lock(m_lock);
        if (slot < 0 || slot >= MAX_CAMERA_PRESETS || slot >= GetCameraPresetCount())
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        m_cameraPresets[slot].m_saveState = kNotWritten;
        m_cameraPresetsToWrite = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::LoadCameraPreset(int32_t slot) {
    {
        ZRN_Lock lock(m_lock);
        if (slot < 0 || slot >= MAX_CAMERA_PRESETS || slot >= GetCameraPresetCount())
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        m_cameraPresets[slot].m_loadState = kNotWritten;
        m_cameraPresetsToWrite = true;
        MarkExposureReads();
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::ResetCameraPreset(int32_t slot) {
    {
        ZRN_Lock lock(m_lock);
        if (slot < 0 || slot >= MAX_CAMERA_PRESETS || slot >= GetCameraPresetCount())
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        m_cameraPresets[slot].m_resetState = kNotWritten;
        m_cameraPresetsToWrite = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::GetCameraPresetName(int32_t slot, std::wstring& name) {
    if (slot < 0 || slot >= MAX_CAMERA_PRESETS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    name = m_cameraPresets[slot].m_name;
    return ZRN_STATUS_OK;
}

// =================================================================================== tours

ZRN_Status ZRN_Camera::SetTour(int32_t tour, int32_t count, const ZRN_stTourStep* steps) {
    {
        ZRN_Lock lock(m_lock);
        if (tour < 0 || tour >= MAX_TOURS || tour >= m_tourCount || count < 0 || count > MAX_TOUR_STEPS ||
            count > m_maxTourSteps || (count > 0 && !steps)) {
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        TourRow& t = m_tours[tour];
        t.m_readState = ZRN_STATUS_OK;
        t.m_writeState = ZRN_STATUS_OK;
        t.m_stepCount = 0;
        for (int32_t i = 0; i < count; ++i) {
            const ZRN_stTourStep& s = steps[i];
            if (s.m_preset < 0 || s.m_preset >= MAX_PRESETS || s.m_preset >= m_presetCount || s.m_dwell < 0 ||
                s.m_dwell > MAX_TOUR_DWELL) {
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            t.m_steps[i] = s;
        }
        for (int32_t i = count; i < MAX_TOUR_STEPS; ++i) t.m_steps[i] = {-1, 0};
        t.m_writeState = kNotWritten;
        t.m_stepCount = count;
        m_toursPending = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::GetTour(int32_t tour, int32_t& count, ZRN_stTourStep* steps) {
    ZRN_Lock lock(m_lock);
    if (tour < 0 || tour >= MAX_TOURS || tour >= m_tourCount || count < m_tours[tour].m_stepCount ||
        (m_tours[tour].m_stepCount > 0 && !steps)) {
        count = 0;
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    const TourRow& t = m_tours[tour];
    for (int32_t i = 0; i < t.m_stepCount; ++i) steps[i] = t.m_steps[i];
    count = t.m_stepCount;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetTourStates(int32_t tour, ZRN_Status& writeState, ZRN_Status& readState) {
    if (tour < 0 || tour >= MAX_TOURS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    writeState = m_tours[tour].m_writeState;
    readState = m_tours[tour].m_readState;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StartTour(int32_t tour) {
    {
        ZRN_Lock lock(m_lock);
        if (tour < 0 || tour >= MAX_TOURS || tour >= m_tourCount) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        m_tours[tour].m_startPending = true;
        m_tours[tour].m_stopPending = false;
        m_toursPending = true;
        m_settings[S_CURRENT_PRESET].m_readValue = -1;
        m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::StopTour(int32_t tour) {
    {
        ZRN_Lock lock(m_lock);
        if (tour < 0 || tour >= MAX_TOURS || tour >= m_tourCount) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        m_tours[tour].m_stopPending = true;
        m_tours[tour].m_startPending = false;
        m_toursPending = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::BeginTourEdit(int32_t tour) {
    ZRN_Lock lock(m_lock);
    if (tour < 0 || tour >= m_tourCount || tour >= MAX_TOURS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_tourEditIndex = tour;
    m_scratchTour.clear();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::AddTourStep(int32_t preset, int32_t dwell) {
    ZRN_Lock lock(m_lock);
    if (m_tourEditIndex < 0 || m_scratchTour.size() >= static_cast<size_t>(MAX_TOUR_STEPS))
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_scratchTour.push_back({preset, dwell});
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CommitTourEdit(int32_t tour) {
    std::vector<ZRN_stTourStep> steps;
    {
        ZRN_Lock lock(m_lock);
        if (m_tourEditIndex < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        if (tour < 0 || tour >= m_tourCount || tour != m_tourEditIndex) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        steps.swap(m_scratchTour);
        m_tourEditIndex = -1;
    }
    ZRN_Status st = SetTour(tour, static_cast<int32_t>(steps.size()), steps.data());
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// =================================================================================== zones

namespace {
enum ZoneKind { ZONE_ANY = 0, ZONE_PRIVACY = 1, ZONE_SECTOR = 2 };
}  // namespace

ZRN_Status ZRN_Camera::CheckZone(int32_t zone, int32_t kind) {
    const bool sector = zone >= m_sectorFirst && zone <= m_sectorLast;
    const bool privacy = zone >= m_privacyFirst && zone <= m_privacyLast;
    bool ok = zone >= 0 && zone < MAX_ZONES;
    if (kind == ZONE_ANY) ok = ok && (sector || privacy);
    if (kind == ZONE_PRIVACY) ok = ok && privacy;
    if (kind == ZONE_SECTOR) ok = ok && sector;
    if (!ok) {
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::MarkZone(int32_t zone, int32_t kind, bool value, const std::wstring* text) {
    {
        ZRN_Lock lock(m_lock);
        const int32_t range = kind <= 2 ? ZONE_ANY : (kind == 3 ? ZONE_PRIVACY : ZONE_SECTOR);
        ZRN_Status st = CheckZone(zone, range);
        if (st != ZRN_STATUS_OK) return st;
        ZoneRow& z = m_zones[zone];
        switch (kind) {
            case 0: z.m_deletePending = true; break;
            case 1: z.m_leftPending = true; break;
            case 2: z.m_rightPending = true; break;
            case 3:
                z.m_privacyShown = value;
                z.m_privacyPending = true;
                break;
            case 4:
                z.m_labelShown = value;
                z.m_labelShownPending = true;
                break;
            default:
                z.m_labelText = text ? *text : std::wstring();
                z.m_labelWriteState = kNotWritten;
                break;
        }
        m_zonesPending = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::DeleteZone(int32_t zone) { return MarkZone(zone, 0, false, nullptr); }
ZRN_Status ZRN_Camera::SetZoneLeftEdge(int32_t zone) { return MarkZone(zone, 1, false, nullptr); }
ZRN_Status ZRN_Camera::SetZoneRightEdge(int32_t zone) { return MarkZone(zone, 2, false, nullptr); }
ZRN_Status ZRN_Camera::SetPrivacyZoneVideoEnabled(int32_t zone, bool shown) { return MarkZone(zone, 3, shown, nullptr); }
ZRN_Status ZRN_Camera::SetSectorIdEnabled(int32_t zone, bool shown) { return MarkZone(zone, 4, shown, nullptr); }
ZRN_Status ZRN_Camera::SetSectorIdText(int32_t zone, const std::wstring& text) { return MarkZone(zone, 5, false, &text); }

ZRN_Status ZRN_Camera::DeleteAllSectors() {
    int32_t first = 0, last = -1;
    GetSectorRange(first, last);
    for (int32_t zone = first; zone <= last; ++zone) {
        ZRN_Status st = DeleteZone(zone);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::DeleteAllPrivacyZones() {
    int32_t first = 0, last = -1;
    GetPrivacyZoneRange(first, last);
    for (int32_t zone = first; zone <= last; ++zone) {
        ZRN_Status st = DeleteZone(zone);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

void ZRN_Camera::GetSectorRange(int32_t& first, int32_t& last) {
    ZRN_Lock lock(m_lock);
    first = m_sectorFirst;
    last = m_sectorLast;
}

void ZRN_Camera::GetPrivacyZoneRange(int32_t& first, int32_t& last) {
    ZRN_Lock lock(m_lock);
    first = m_privacyFirst;
    last = m_privacyLast;
}

ZRN_Status ZRN_Camera::GetSectorIdEnabled(int32_t zone, bool& shown) {
    ZRN_Lock lock(m_lock);
    ZRN_Status st = CheckZone(zone, ZONE_SECTOR);
    if (st != ZRN_STATUS_OK) return st;
    shown = m_zones[zone].m_labelShown;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetPrivacyZoneVideoEnabled(int32_t zone, bool& shown) {
    ZRN_Lock lock(m_lock);
    ZRN_Status st = CheckZone(zone, ZONE_PRIVACY);
    if (st != ZRN_STATUS_OK) return st;
    shown = m_zones[zone].m_privacyShown;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetSectorIdText(int32_t zone, std::wstring& text) {
    ZRN_Lock lock(m_lock);
    ZRN_Status st = CheckZone(zone, ZONE_SECTOR);
    if (st != ZRN_STATUS_OK) return st;
    text = m_zones[zone].m_labelText;
    return m_zones[zone].m_labelWriteState;
}

ZRN_Status ZRN_Camera::SetNorthOffsetPosition(int32_t position) {
    int32_t minimum = 0, maximum = 35999;
    GetPanLimits(minimum, maximum);
    if (position < minimum || position > maximum) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_northOffsetPosition = position;
    return ZRN_STATUS_OK;
}

// ==================================================================== zoom and speed scales

namespace {
const double kSliderBase = std::log(1.1);

int32_t SliderOf(double magnification) {
    return static_cast<int32_t>(100.0 * std::log(magnification / 100.0) / kSliderBase);
}
}  // namespace

int32_t ZRN_Camera::GetZoom() {
    return m_parameters ? m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_readPosition.load() : 100;
}

int32_t ZRN_Camera::GetOpticalZoomMagnification() {
    return m_parameters ? m_parameters->m_zoomTeleMagnification.load() : 100;
}

int32_t ZRN_Camera::GetMaxZoomMagnification() {
    int32_t digital = m_parameters ? m_parameters->m_maxDigitalZoom.m_readValue.load() : 100;
    if (digital < 100) digital = 100;  // not read yet: no digital zoom
    return static_cast<int32_t>(static_cast<int64_t>(GetOpticalZoomMagnification()) * digital / 100);
}

ZRN_Status ZRN_Camera::ClampZoomMagnification(int32_t& magnification) {
    const int32_t maximum = GetMaxZoomMagnification();
    if (magnification < 100) magnification = 100;
    if (magnification > maximum) magnification = maximum;
    return ZRN_STATUS_OK;
}

int32_t ZRN_Camera::MagnificationToSlider(int32_t magnification, bool clamp) {
    const int32_t maximum = GetMaxZoomMagnification();
    if (clamp && magnification < 100) {
        ZRN_LOG(ZRN_LOG_ERROR, L"################ Increasing a_i32ZoomMag100X(%d) to a_i32MinZoomMag100X(%d)",
                magnification, 100);
        magnification = 100;
    } else if (clamp && magnification > maximum) {
        ZRN_LOG(ZRN_LOG_ERROR, L"################ Decreasing a_i32ZoomMag100X(%d) to a_i32MaxZoomMag100X(%d)",
                magnification, maximum);
        magnification = maximum;
    }
    if (magnification <= 0) return 0;
    return SliderOf(magnification);
}

int32_t ZRN_Camera::SliderToMagnification(int32_t slider, bool clamp) {
    const int32_t minimum = GetMinZoomSliderPosition();
    const int32_t maximum = GetMaxZoomSliderPosition();
    if (clamp && slider < minimum) {
        ZRN_LOG(ZRN_LOG_ERROR, L"################ Clamping a_i32ZoomSlider(%d) to a_i32MinZoomSlider(%d)", slider,
                minimum);
        slider = minimum;
    } else if (clamp && slider > maximum) {
        ZRN_LOG(ZRN_LOG_ERROR, L"################ Clamping a_i32ZoomSlider(%d) to a_i32MaxZoomSlider(%d)", slider,
                maximum);
        slider = maximum;
    }
    if (slider == minimum) return 100;
    if (slider == maximum) return GetMaxZoomMagnification();
    return static_cast<int32_t>(100.0 * std::pow(1.1, slider / 100.0));
}

int32_t ZRN_Camera::GetZoomSliderPosition() { return MagnificationToSlider(GetZoom(), false); }
int32_t ZRN_Camera::GetMaxZoomSliderPosition() { return MagnificationToSlider(GetMaxZoomMagnification(), false); }
int32_t ZRN_Camera::GetMaxOpticalZoomSliderPosition() {
    return MagnificationToSlider(GetOpticalZoomMagnification(), false);
}

int32_t ZRN_Camera::GetZoomSliderStepsPerDoubling() {
    static const int32_t steps = SliderOf(200.0) - SliderOf(100.0);
    return steps;
}

int32_t ZRN_Camera::NormalizeZoomSpeed(int32_t value, int32_t minimum, int32_t maximum) {
    int64_t speed = 0;
    if (minimum == maximum)
        speed = 0;
    else if (minimum == 0 && maximum == 0xFFFF)
        speed = value;
    else if (value <= minimum)
        speed = 0;
    else if (value >= maximum)
        speed = 0xFFFF;
    else
        speed = ((static_cast<int64_t>(value) - minimum) * 0xFFFF + (static_cast<int64_t>(maximum) - minimum) / 2) /
                (static_cast<int64_t>(maximum) - minimum);
    if (speed < 1) speed = 1;
    if (speed > 0xFFFF) speed = 0xFFFF;
    if (m_parameters) m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedSetting = static_cast<int32_t>(speed);
    return static_cast<int32_t>(speed);
}

ZRN_Status ZRN_Camera::SetZoomSpeed(int32_t value, int32_t minimum, int32_t maximum) {
    {
        ZRN_Lock lock(m_lock);
        if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        NormalizeZoomSpeed(value, minimum, maximum);
        m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedWriteState = kNotWritten;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetZoomSpeedNormalized(int32_t value) {
    {
        ZRN_Lock lock(m_lock);
        if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        if (value < 1) value = 1;
        if (value > 0xFFFF) value = 0xFFFF;
        ZRN_CameraAxisState& zoom = m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM);
        zoom.m_speedSetting = value;
        zoom.m_speedWriteState = kNotWritten;
    }
    return ProcessPending();
}

int32_t ZRN_Camera::GetZoomSpeed() {
    return m_parameters ? m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedSetting.load() : 0xFFFF;
}

int32_t ZRN_Camera::GetZoomSpeedScaled(int32_t minimum, int32_t maximum) {
    const int64_t c = GetZoomSpeed();
    if (minimum == 0 && maximum == 0xFFFF) return static_cast<int32_t>(c);
    if (c < 1) return minimum;
    if (c < 0xFFFF)
        return static_cast<int32_t>(minimum + ((static_cast<int64_t>(maximum) - minimum) * c + 0x7FFF) / 0xFFFF);
    return maximum;
}

int32_t ScaleSpeed(int32_t value, int32_t inMax, int32_t outMax) {
    if (inMax < 1) inMax = 1;
    if (outMax < 1) outMax = 1;
    const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    int64_t scaled = 0;
    if (magnitude >= inMax)
        scaled = outMax;
    else
        scaled = (static_cast<int64_t>(outMax) * magnitude + (outMax / inMax) / 2) / inMax;
    return static_cast<int32_t>(value < 0 ? -scaled : scaled);
}

int32_t MapRange(int32_t value, int32_t fromMin, int32_t fromMax, int32_t toMin, int32_t toMax) {
    if (fromMin == fromMax) return 0;
    if (fromMin == toMin && fromMax == toMax) return value;
    if (value <= fromMin) return toMin;
    if (value >= fromMax) return toMax;
    const int64_t span = static_cast<int64_t>(fromMax) - fromMin;
    return static_cast<int32_t>(toMin +
                                ((static_cast<int64_t>(toMax) - toMin) * (static_cast<int64_t>(value) - fromMin) + span / 2) /
                                    span);
}

float MapRangeToFloat(float value, float fromMin, float fromMax, float toMin, float toMax) {
    if (fromMin == fromMax) return toMin;
    return toMin + (value - fromMin) / (fromMax - fromMin) * (toMax - toMin);
}

int32_t MapFloatRange(float value, float fromMin, float fromMax, int32_t toMin, int32_t toMax) {
    if (std::fabs(fromMax - fromMin) > 1.1920929e-7f)
        return static_cast<int32_t>((value - fromMin) / (fromMax - fromMin) * static_cast<float>(toMax - toMin) +
                                    static_cast<float>(toMin));
    return toMin;
}

// ================================================================================ settings

ZRN_Status ZRN_Camera::SetRecord(int32_t index, int32_t value, bool readBack, int32_t gate, bool exposure) {
    {
        ZRN_Lock lock(m_lock);
        ZRN_CameraSetting* s = Setting(index);
        if (!s) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        s->m_writeValue = value;
        s->m_writeState = kNotWritten;
        if (readBack) s->m_readState = kNotRead;
        if (gate >= 0) MarkReadIfSupported(gate, s->m_readState);
        if (exposure) MarkExposureReads();
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetAutoFocusEnabled(bool on) { return SetRecord(S_AUTO_FOCUS, on ? 1 : 0, true, -1, false); }
ZRN_Status ZRN_Camera::SetAutoIrisEnabled(bool on) { return SetRecord(S_AUTO_IRIS, on ? 1 : 0, false, -1, true); }
ZRN_Status ZRN_Camera::SetIrType(int32_t irType) { return SetRecord(S_IR_TYPE, irType, false, -1, false); }
ZRN_Status ZRN_Camera::SetBrightness(int32_t value) { return SetRecord(S_BRIGHTNESS, value, false, -1, true); }
ZRN_Status ZRN_Camera::SetCameraPower(int32_t value) { return SetRecord(S_CAMERA_POWER, value, true, -1, false); }
ZRN_Status ZRN_Camera::SetWiper(int32_t value) { return SetRecord(S_WIPER, value, true, -1, false); }
ZRN_Status ZRN_Camera::SetVideoOutput(int32_t value) { return SetRecord(S_VIDEO_OUTPUT, value, true, -1, false); }
ZRN_Status ZRN_Camera::SetVideoOutputFormat(int32_t format) {
    return SetRecord(S_VIDEO_OUTPUT_FORMAT, format, true, -1, false);
}
ZRN_Status ZRN_Camera::SetDefogMode(int32_t mode) { return SetRecord(S_DEFOG, mode, false, -1, true); }
ZRN_Status ZRN_Camera::SetWideDynamicRangeMode(int32_t mode) { return SetRecord(S_WDR, mode, false, -1, true); }
ZRN_Status ZRN_Camera::SetNorthOffset(int32_t value) { return SetRecord(S_NORTH_OFFSET, value, false, -1, false); }
ZRN_Status ZRN_Camera::SetDirectionLabel(int32_t mode) { return SetRecord(S_DIRECTION_LABEL, mode, false, -1, false); }
ZRN_Status ZRN_Camera::SetPositionLabel(int32_t mode) { return SetRecord(S_POSITION_LABEL, mode, false, -1, false); }
ZRN_Status ZRN_Camera::SetImageStabilization(int32_t mode) {
    return SetRecord(S_IMAGE_STABILIZATION, mode, false, ZRN_FEATURE_IMAGE_STABILIZATION, false);
}
ZRN_Status ZRN_Camera::SetEisPanTilt(bool on) {
    return SetRecord(S_EIS_PAN_TILT, on ? 1 : 0, false, ZRN_FEATURE_EIS_PAN_TILT, false);
}
ZRN_Status ZRN_Camera::SetMaxDigitalZoom(int32_t percent) {
    return SetRecord(S_MAX_DIGITAL_ZOOM, percent, true, -1, false);
}
ZRN_Status ZRN_Camera::SetMaxAgc(int32_t value) { return SetRecord(S_MAX_AGC, value, false, -1, true); }
ZRN_Status ZRN_Camera::SetShutterSpeed(int32_t speed) { return SetRecord(S_SHUTTER_SPEED, speed, false, -1, true); }
ZRN_Status ZRN_Camera::SetSlowShutterMode(int32_t mode) { return SetRecord(S_SLOW_SHUTTER, mode, false, -1, true); }
// The day and night shutter speeds and the light level are read back after their write: their
// completion re-reads them only when the setter marked the read.
ZRN_Status ZRN_Camera::SetDayShutterSpeed(int32_t speed) { return SetRecord(S_DAY_SHUTTER, speed, true, -1, false); }
ZRN_Status ZRN_Camera::SetNightShutterSpeed(int32_t speed) {
    return SetRecord(S_NIGHT_SHUTTER, speed, true, -1, false);
}
ZRN_Status ZRN_Camera::SetDayNightMode(int32_t mode) { return SetRecord(S_DAY_NIGHT, mode, false, -1, true); }
ZRN_Status ZRN_Camera::SetLightLevel(int32_t level) { return SetRecord(S_LIGHT_LEVEL, level, true, -1, false); }
ZRN_Status ZRN_Camera::SetOnScreenMenu(int32_t shown) { return SetRecord(S_ON_SCREEN_MENU, shown, true, -1, false); }
ZRN_Status ZRN_Camera::SendOnScreenMenuCommand(int32_t command) {
    m_lastOnScreenMenuCommand = command;
    return SetRecord(S_ON_SCREEN_MENU_COMMAND, command, false, -1, false);
}
ZRN_Status ZRN_Camera::SetMaintenanceMode(int32_t mode) {
    return SetRecord(S_MAINTENANCE_MODE, mode, true, -1, false);
}
ZRN_Status ZRN_Camera::SetPassThrough(bool on) { return SetRecord(S_PASS_THROUGH, on ? 1 : 0, true, -1, false); }

ZRN_Status ZRN_Camera::SetWhiteBalance(int32_t mode) {
    std::vector<ZRN_stWhiteBalanceMode> modes;
    GetWhiteBalanceModeList(modes);
    if (!modes.empty()) {
        bool known = false;
        for (const ZRN_stWhiteBalanceMode& m : modes) known = known || m.m_mode == mode;
        if (!known) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    return SetRecord(S_WHITE_BALANCE, mode, false, -1, false);
}

ZRN_Status ZRN_Camera::SetExposureMode(int32_t mode) {
    std::vector<ZRN_stExposureMode> modes;
    std::vector<int32_t> numbers;
    GetExposureModeList(modes, numbers);
    if (!modes.empty()) {
        bool known = false;
        for (const ZRN_stExposureMode& m : modes) known = known || m.m_mode == mode;
        if (!known) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    return SetRecord(S_EXPOSURE_MODE, mode, false, -1, true);
}

ZRN_Status ZRN_Camera::SetWhiteBalanceGain(int32_t gainMode, int32_t value) {
    const bool red = gainMode == 0 || gainMode == 1 || gainMode == 5 || gainMode == 9 || gainMode == 4;
    const bool blue = gainMode == 2 || gainMode == 3 || gainMode == 6 || gainMode == 10 || gainMode == 4;
    if (!red && !blue) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Cam - Invalid white balance gain mode: %d", gainMode);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    {
        ZRN_Lock lock(m_lock);
        if (red) {
            m_gainModeRed = gainMode;
            m_settings[S_GAIN_RED].m_writeValue = value;
            m_settings[S_GAIN_RED].m_writeState = kNotWritten;
        }
        if (blue) {
            m_gainModeBlue = gainMode;
            m_settings[S_GAIN_BLUE].m_writeValue = value;
            m_settings[S_GAIN_BLUE].m_writeState = kNotWritten;
        }
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetPressureLimits(int32_t low, int32_t high) {
    {
        ZRN_Lock lock(m_lock);
        m_pressureLimitsWrite[0] = low;
        m_pressureLimitsWrite[1] = high;
        m_settings[S_PRESSURE_LIMITS].m_writeState = kNotWritten;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetSerialNumber(const std::wstring& text) {
    {
        ZRN_Lock lock(m_lock);
        m_serialNumberToWrite = text;
        m_settings[S_SERIAL_NUMBER].m_writeState = kNotWritten;
        m_settings[S_SERIAL_NUMBER].m_readState = kNotRead;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::MarkPassThroughOff() {
    {
        ZRN_Lock lock(m_lock);
        ZRN_CameraSetting& s = m_settings[S_PASS_THROUGH];
        s.m_writeValue = 0;
        s.m_writeState = ZRN_STATUS_OK;
        s.m_readState = kNotRead;
    }
    ZRN_Status st = ProcessPending();
    if (st != ZRN_STATUS_OK) ZRN_SITE.Error(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StoreSerialNumber(const std::wstring& text) {
    {
        ZRN_Lock lock(m_lock);
        m_serialNumberRead = text;
        m_settings[S_SERIAL_NUMBER].m_readState = ZRN_STATUS_OK;
    }
    // The serial number's setting id is 25, shared with the pressure.
    FireSetting(25);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CheckIdLine(int32_t line) {
    if (line < 0 || line >= MAX_ID_LINES || line >= m_idLineCount) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetIdLineText(int32_t line, const std::wstring& text) {
    {
        ZRN_Lock lock(m_lock);
        ZRN_Status st = CheckIdLine(line);
        if (st != ZRN_STATUS_OK) return st;
        m_idLines[line].m_textToWrite = text;
        m_idLines[line].m_textWriteState = kNotWritten;
        m_idLinesToWrite = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetIdLineMode(int32_t line, int32_t mode) {
    {
        ZRN_Lock lock(m_lock);
        ZRN_Status st = CheckIdLine(line);
        if (st != ZRN_STATUS_OK) return st;
        m_idLines[line].m_mode = mode;
        m_idLines[line].m_modeWriteState = kNotWritten;
        m_idLinesToWrite = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetIdLineAlarmBlink(int32_t line, bool on) {
    {
        ZRN_Lock lock(m_lock);
        ZRN_Status st = CheckIdLine(line);
        if (st != ZRN_STATUS_OK) return st;
        m_idLines[line].m_alarmBlink = on ? 1 : 0;
        m_idLines[line].m_alarmBlinkWriteState = kNotWritten;
        m_idLinesToWrite = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetIdLinePosition(int32_t position) {
    {
        ZRN_Lock lock(m_lock);
        m_idLinePosition = position;
        m_idLinePositionWriteState = kNotWritten;
        m_idLinesToWrite = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetIdLineGrouping(int32_t grouping) {
    {
        ZRN_Lock lock(m_lock);
        m_idLineGrouping = grouping;
        m_idLineGroupingWriteState = kNotWritten;
        m_idLinesToWrite = true;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::SetIdLineCount(int32_t count) {
    if (count < 0 || count > MAX_ID_LINES) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_idLineCount = count;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetTemperatureLimits(int32_t low, int32_t high) {
    ZRN_Lock lock(m_lock);
    m_temperatureLimitsWrite[0] = low;
    m_temperatureLimitsWrite[1] = high;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetAgentLimits(int32_t low, int32_t high) {
    ZRN_Lock lock(m_lock);
    m_agentLimits[0] = low;
    m_agentLimits[1] = high;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetAgentValue1(int32_t value) { m_agentValues[1] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue2(int32_t value) { m_agentValues[2] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue3(int32_t value) { m_agentValues[3] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue4(int32_t value) { m_agentValues[4] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue5(int32_t value) { m_agentValues[5] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue6(int32_t value) { m_agentValues[6] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue7(int32_t value) { m_agentValues[7] = value; return ZRN_STATUS_OK; }

// ================================================================================= getters

namespace {
ZRN_Status ValueAndState(const ZRN_CameraSetting& s, int32_t& value) {
    value = s.m_readValue;
    return s.m_readState;
}
}  // namespace

int32_t ZRN_Camera::GetAutoFocusEnabled() { return m_parameters ? m_parameters->m_autoFocus.m_readValue.load() : 0; }
int32_t ZRN_Camera::GetAutoIrisEnabled() { return m_parameters ? m_parameters->m_autoIris.m_readValue.load() : 0; }
int32_t ZRN_Camera::GetAutoFocusWriteValue() {
    return m_parameters ? m_parameters->m_autoFocus.m_writeValue.load() : 0;
}
int32_t ZRN_Camera::GetAutoIrisWriteValue() { return m_parameters ? m_parameters->m_autoIris.m_writeValue.load() : 0; }
ZRN_Status ZRN_Camera::GetAutoFocusStatus() {
    return m_parameters ? m_parameters->m_autoFocus.m_readState.load() : kNotRead;
}
ZRN_Status ZRN_Camera::GetAutoIrisStatus() {
    return m_parameters ? m_parameters->m_autoIris.m_readState.load() : kNotRead;
}

ZRN_Status ZRN_Camera::GetIrisPosition(int32_t& position) {
    if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_CameraAxisState& a = m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS);
    position = a.m_readPosition;
    return a.m_readState;
}

ZRN_Status ZRN_Camera::GetGainPosition(int32_t& position) {
    if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_CameraAxisState& a = m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN);
    position = a.m_readPosition;
    return a.m_readState;
}

int32_t ZRN_Camera::GetIrisPositionMin() { return m_parameters ? m_parameters->m_irisMin.load() : 0; }
int32_t ZRN_Camera::GetIrisPositionMax() { return m_parameters ? m_parameters->m_irisMax.load() : 0; }
int32_t ZRN_Camera::GetGainPositionMin() { return m_parameters ? m_parameters->m_gainMin.load() : 0; }
int32_t ZRN_Camera::GetGainPositionMax() { return m_parameters ? m_parameters->m_gainMax.load() : 0; }
int32_t ZRN_Camera::GetPan() {
    return m_parameters ? m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN).m_readPosition.load() : 0;
}
int32_t ZRN_Camera::GetTilt() {
    return m_parameters ? m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_TILT).m_readPosition.load() : 0;
}
int32_t ZRN_Camera::GetPanMin() { return m_parameters ? m_parameters->m_panMin.load() : 0; }
int32_t ZRN_Camera::GetPanMax() { return m_parameters ? m_parameters->m_panMax.load() : 35999; }
int32_t ZRN_Camera::GetTiltMin() { return m_parameters ? m_parameters->m_tiltMin.load() : 0; }
int32_t ZRN_Camera::GetTiltMax() { return m_parameters ? m_parameters->m_tiltMax.load() : 35999; }

ZRN_Status ZRN_Camera::GetPanLimits(int32_t& minimum, int32_t& maximum) {
    ZRN_Lock lock(m_lock);
    minimum = GetPanMin();
    maximum = GetPanMax();
    return m_parameters ? m_parameters->m_panLimitsState.load() : kNotRead;
}

ZRN_Status ZRN_Camera::GetTiltLimits(int32_t& minimum, int32_t& maximum) {
    ZRN_Lock lock(m_lock);
    minimum = GetTiltMin();
    maximum = GetTiltMax();
    return m_parameters ? m_parameters->m_tiltLimitsState.load() : kNotRead;
}

int32_t ZRN_Camera::GetIrType() { return m_parameters ? m_parameters->m_irType.m_readValue.load() : 0; }
ZRN_Status ZRN_Camera::GetIrTypeStatus() { return m_parameters ? m_parameters->m_irType.m_readState.load() : kNotRead; }
int32_t ZRN_Camera::GetBrightness() { return m_settings[S_BRIGHTNESS].m_readValue; }
int32_t ZRN_Camera::GetBrightnessMin() { return m_parameters ? m_parameters->m_brightnessMin.load() : 0; }
int32_t ZRN_Camera::GetBrightnessMax() { return m_parameters ? m_parameters->m_brightnessMax.load() : 0; }
ZRN_Status ZRN_Camera::GetBrightnessStatus() { return m_settings[S_BRIGHTNESS].m_readState; }

ZRN_Status ZRN_Camera::GetCameraPower(int32_t& value) {
    value = m_settings[S_CAMERA_POWER].m_readValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetCameraPowerWriteValue(int32_t& value) {
    value = m_settings[S_CAMERA_POWER].m_writeValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetCameraPowerStatus() { return m_settings[S_CAMERA_POWER].m_readState; }
ZRN_Status ZRN_Camera::GetWiper(int32_t& value) {
    value = m_settings[S_WIPER].m_readValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetTemperature(int32_t& value) {
    value = m_settings[S_TEMPERATURE].m_readValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetPressure(int32_t& value) {
    value = m_settings[S_PRESSURE].m_readValue;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetTemperatureLimits(int32_t& low, int32_t& high) {
    ZRN_Lock lock(m_lock);
    low = m_temperatureLimitsWrite[0];
    high = m_temperatureLimitsWrite[1];
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetTemperatureLimitsWriteValues(int32_t& low, int32_t& high) {
    return GetTemperatureLimits(low, high);
}

ZRN_Status ZRN_Camera::GetAgentLimits(int32_t& low, int32_t& high) {
    ZRN_Lock lock(m_lock);
    low = m_agentLimits[0];
    high = m_agentLimits[1];
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetPressureLimits(int32_t& low, int32_t& high) {
    ZRN_Lock lock(m_lock);
    low = m_pressureLimitsWrite[0];
    high = m_pressureLimitsWrite[1];
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetPressureLimitsWriteValues(int32_t& low, int32_t& high) { return GetPressureLimits(low, high); }

ZRN_Status ZRN_Camera::GetAgentValue0(int32_t& value) { value = m_agentValues[0]; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::GetAgentValue1(int32_t& value) { value = m_agentValues[1]; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::GetAgentValue2(int32_t& value) { value = m_agentValues[2]; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::GetAgentValue3(int32_t& value) { value = m_agentValues[3]; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::GetAgentValue4(int32_t& value) { value = m_agentValues[4]; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::GetAgentValue5(int32_t& value) { value = m_agentValues[5]; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::GetAgentValue6(int32_t& value) { value = m_agentValues[6]; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::GetAgentValue7(int32_t& value) { value = m_agentValues[7]; return ZRN_STATUS_OK; }

ZRN_Status ZRN_Camera::GetVideoOutput(int32_t& value) { return ValueAndState(m_settings[S_VIDEO_OUTPUT], value); }
ZRN_Status ZRN_Camera::GetVideoOutputFormat(int32_t& format) {
    return ValueAndState(m_settings[S_VIDEO_OUTPUT_FORMAT], format);
}
ZRN_Status ZRN_Camera::GetWhiteBalance(int32_t& mode) {
    mode = m_settings[S_WHITE_BALANCE].m_readValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetWhiteBalanceStatus() { return m_settings[S_WHITE_BALANCE].m_readState; }

ZRN_Status ZRN_Camera::GetWhiteBalanceGain(int32_t& red, int32_t& blue) {
    ZRN_Lock lock(m_lock);
    red = m_settings[S_GAIN_RED].m_readValue;
    blue = m_settings[S_GAIN_BLUE].m_readValue;
    return ZRN_STATUS_OK;
}

int32_t ZRN_Camera::GetWhiteBalanceGainRedMin() { return m_parameters ? m_parameters->m_redGainMin.load() : 0; }
int32_t ZRN_Camera::GetWhiteBalanceGainRedMax() { return m_parameters ? m_parameters->m_redGainMax.load() : 0; }
int32_t ZRN_Camera::GetWhiteBalanceGainBlueMin() { return m_parameters ? m_parameters->m_blueGainMin.load() : 0; }
int32_t ZRN_Camera::GetWhiteBalanceGainBlueMax() { return m_parameters ? m_parameters->m_blueGainMax.load() : 0; }

ZRN_Status ZRN_Camera::GetExposureMode(int32_t& mode) {
    mode = m_settings[S_EXPOSURE_MODE].m_readValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetExposureModeStatus() { return m_settings[S_EXPOSURE_MODE].m_readState; }
ZRN_Status ZRN_Camera::GetDefogMode(int32_t& mode) { return ValueAndState(m_settings[S_DEFOG], mode); }
ZRN_Status ZRN_Camera::GetWideDynamicRangeMode(int32_t& mode) { return ValueAndState(m_settings[S_WDR], mode); }
ZRN_Status ZRN_Camera::GetDirectionLabel(int32_t& mode) {
    mode = m_settings[S_DIRECTION_LABEL].m_writeValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetPositionLabel(int32_t& mode) {
    mode = m_settings[S_POSITION_LABEL].m_writeValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetNorthOffset(int32_t& value) {
    value = m_settings[S_NORTH_OFFSET].m_writeValue;
    return m_settings[S_NORTH_OFFSET].m_writeState;
}
ZRN_Status ZRN_Camera::GetIdLineCount(int32_t& count) {
    count = m_idLineCount;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetIdLinePosition(int32_t& position) {
    position = m_idLinePosition;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetIdLineGrouping(int32_t& grouping) {
    grouping = m_idLineGrouping;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetIdLine(ZRN_stIdLineInfo& info) {
    ZRN_Lock lock(m_lock);
    if (info.m_line < 0 || info.m_line >= MAX_ID_LINES || info.m_line >= m_idLineCount)
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const IdLineRow& row = m_idLines[info.m_line];
    info.m_mode = row.m_mode;
    info.m_text = row.m_textRead;
    info.m_alarmBlink = row.m_alarmBlink;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetIdLineText(int32_t line, std::wstring& text) {
    if (line < 0 || line >= MAX_ID_LINES) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    text = m_idLines[line].m_textRead;
    return m_idLines[line].m_textReadState;
}

ZRN_Status ZRN_Camera::GetIdLineTextWriteValue(int32_t line, std::wstring& text) {
    if (line < 0 || line >= MAX_ID_LINES) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    text = m_idLines[line].m_textToWrite;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetImageStabilization(int32_t& mode) {
    return ValueAndState(m_settings[S_IMAGE_STABILIZATION], mode);
}
ZRN_Status ZRN_Camera::GetEisPanTilt(int32_t& on) { return ValueAndState(m_settings[S_EIS_PAN_TILT], on); }

ZRN_Status ZRN_Camera::GetMaxDigitalZoom(int32_t& percent) {
    percent = m_parameters ? m_parameters->m_maxDigitalZoom.m_readValue.load() : 100;
    return m_parameters ? m_parameters->m_maxDigitalZoom.m_readState.load() : kNotRead;
}

ZRN_Status ZRN_Camera::GetMaxDigitalZoomChoices(int32_t& off, int32_t& on) {
    ZRN_Lock lock(m_lock);
    off = m_parameters ? m_parameters->m_digitalZoomOff.load() : 100;
    on = m_parameters ? m_parameters->m_digitalZoomOn.load() : 1200;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetMaxAgc(int32_t& value) { return ValueAndState(m_settings[S_MAX_AGC], value); }

ZRN_Status ZRN_Camera::GetMaxAgcRange(int32_t& minimum, int32_t& maximum) {
    ZRN_Lock lock(m_lock);
    minimum = m_maxAgcMin;
    maximum = m_maxAgcMax;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetMaxAgcRange(int32_t minimum, int32_t maximum) {
    if (minimum > maximum) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    m_maxAgcMin = minimum;
    m_maxAgcMax = maximum;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetMaxAgcStatus() { return m_settings[S_MAX_AGC].m_readState; }
ZRN_Status ZRN_Camera::GetShutterSpeed(int32_t& speed) {
    speed = m_settings[S_SHUTTER_SPEED].m_readValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetShutterSpeedStatus() { return m_settings[S_SHUTTER_SPEED].m_readState; }
ZRN_Status ZRN_Camera::GetSlowShutterMode(int32_t& mode) { return ValueAndState(m_settings[S_SLOW_SHUTTER], mode); }
ZRN_Status ZRN_Camera::GetDayShutterSpeed(int32_t& speed) {
    speed = m_settings[S_DAY_SHUTTER].m_readValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetNightShutterSpeed(int32_t& speed) {
    speed = m_settings[S_NIGHT_SHUTTER].m_readValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetLightLevel(int32_t& level) {
    level = m_settings[S_LIGHT_LEVEL].m_readValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetDayNightMode(int32_t& mode) {
    mode = m_settings[S_DAY_NIGHT].m_readValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetDayNightModeStatus() { return m_settings[S_DAY_NIGHT].m_readState; }
ZRN_Status ZRN_Camera::GetOnScreenMenu(int32_t& shown) { return ValueAndState(m_settings[S_ON_SCREEN_MENU], shown); }
ZRN_Status ZRN_Camera::GetOnScreenMenuCommand(int32_t& command) {
    command = m_settings[S_ON_SCREEN_MENU_COMMAND].m_writeValue;
    return m_settings[S_ON_SCREEN_MENU_COMMAND].m_writeState;
}
ZRN_Status ZRN_Camera::GetMaintenanceMode(int32_t& mode) {
    return ValueAndState(m_settings[S_MAINTENANCE_MODE], mode);
}
ZRN_Status ZRN_Camera::GetMaintenanceModeWriteValue(int32_t& mode) {
    mode = m_settings[S_MAINTENANCE_MODE].m_writeValue;
    return m_settings[S_MAINTENANCE_MODE].m_writeState;
}
ZRN_Status ZRN_Camera::GetBlockCameraType(int32_t& type) {
    return ValueAndState(m_settings[S_BLOCK_CAMERA_TYPE], type);
}
ZRN_Status ZRN_Camera::GetPassThrough(int32_t& on) { return ValueAndState(m_settings[S_PASS_THROUGH], on); }

ZRN_Status ZRN_Camera::GetSerialNumber(std::wstring& text) {
    ZRN_Lock lock(m_lock);
    text = m_serialNumberRead;
    return m_settings[S_SERIAL_NUMBER].m_readState;
}

ZRN_Status ZRN_Camera::GetSerialNumberWriteValue(std::wstring& text) {
    ZRN_Lock lock(m_lock);
    text = m_serialNumberToWrite;
    return m_settings[S_SERIAL_NUMBER].m_writeState;
}

int32_t ZRN_Camera::GetWriteValueOf(uint32_t messageId) {
    struct Row {
        uint32_t id;
        int32_t index;
    };
    static const Row kRows[] = {
        {ZRN_MESSID_MAX_DIGITAL_ZOOM_SET, S_MAX_DIGITAL_ZOOM}, {ZRN_MESSID_MAX_DIGITAL_ZOOM_GET, S_MAX_DIGITAL_ZOOM},
        {ZRN_MESSID_IRIS_ENABLED_GET, S_AUTO_IRIS},           {ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, S_AUTO_FOCUS},
        {ZRN_MESSID_IR_TYPE_GET, S_IR_TYPE},                  {ZRN_MESSID_BRIGHTNESS_GET, S_BRIGHTNESS},
        {ZRN_MESSID_CAMERA_POWER_GET, S_CAMERA_POWER},        {ZRN_MESSID_VIDEO_OUTPUT_SET, S_VIDEO_OUTPUT},
        {ZRN_MESSID_VIDEO_OUTPUT_GET, S_VIDEO_OUTPUT},        {ZRN_MESSID_WHITE_BALANCE_GET, S_WHITE_BALANCE},
        {ZRN_MESSID_IMAGE_STABILIZATION_SET, S_IMAGE_STABILIZATION},
        {ZRN_MESSID_IMAGE_STABILIZATION_GET, S_IMAGE_STABILIZATION},
        {ZRN_MESSID_MAX_AGC_GET, S_MAX_AGC},                  {ZRN_MESSID_SHUTTER_SPEED_GET, S_SHUTTER_SPEED},
        {ZRN_MESSID_DAY_SHUTTER_SPEED_GET, S_DAY_SHUTTER},    {ZRN_MESSID_NIGHT_SHUTTER_SPEED_GET, S_NIGHT_SHUTTER},
        {ZRN_MESSID_DAY_NIGHT_MODE_GET, S_DAY_NIGHT},         {ZRN_MESSID_LIGHT_LEVEL_GET, S_LIGHT_LEVEL},
        {ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET, S_VIDEO_OUTPUT_FORMAT},
        {ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, S_VIDEO_OUTPUT_FORMAT},
        {ZRN_MESSID_ON_SCREEN_MENU_GET, S_ON_SCREEN_MENU},    {ZRN_MESSID_ON_SCREEN_MENU_SET, S_ON_SCREEN_MENU},
        {ZRN_MESSID_EXPOSURE_MODE_GET, S_EXPOSURE_MODE},      {ZRN_MESSID_MAINTENANCE_MODE_GET, S_MAINTENANCE_MODE},
        {ZRN_MESSID_EIS_PAN_TILT_GET, S_EIS_PAN_TILT},        {ZRN_MESSID_EIS_PAN_TILT_SET, S_EIS_PAN_TILT},
        {ZRN_MESSID_DEFOG_MODE_GET, S_DEFOG},                 {ZRN_MESSID_WDR_MODE_GET, S_WDR},
        {ZRN_MESSID_SLOW_SHUTTER_MODE_GET, S_SLOW_SHUTTER},   {ZRN_MESSID_PASS_THROUGH_GET, S_PASS_THROUGH},
        {ZRN_MESSID_PASS_THROUGH_SET, S_PASS_THROUGH},
    };
    for (const Row& row : kRows) {
        if (row.id != messageId) continue;
        ZRN_CameraSetting* s = Setting(row.index);
        return s ? s->m_writeValue.load() : 0;
    }
    return 0;
}

ZRN_Status ZRN_Camera::GetExposureModeList(std::vector<ZRN_stExposureMode>& modes, std::vector<int32_t>& numbers) {
    modes.clear();
    numbers.clear();
    const int32_t model = GetModelType();
    if (model == 6 || model == 7) {
        for (int32_t mode : {0, 2, 3, 8, 7, 6}) modes.push_back({mode, 11});
        numbers = {0, 3, 4, 5, 6, 7};
    } else if (model == 9 || model == 13) {
        modes = {{0, 8}, {1, 15}, {2, 10}, {3, 9}, {4, 24}, {5, 40}};
        numbers = {0, 1};
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetWhiteBalanceModeList(std::vector<ZRN_stWhiteBalanceMode>& modes) {
    modes.clear();
    const int32_t model = GetModelType();
    if (model == 6 || model == 7) {
        modes = {{7, {false, false, false}}, {8, {false, false, false}}, {1, {true, true, false}}};
    } else if (model == 9 || model == 13) {
        for (int32_t mode : {7, 15, 12, 14, 13, 8, 11}) modes.push_back({mode, {false, false, false}});
        modes.push_back({1, {true, true, false}});
        modes.push_back({10, {false, false, true}});
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::GetWriteStateOf(uint32_t writeId, ZRN_Status& state) {
    struct Row {
        uint32_t id;
        int32_t index;
    };
    static const Row kRows[] = {
        {ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, S_AUTO_FOCUS}, {ZRN_MESSID_IRIS_ENABLED_SET, S_AUTO_IRIS},
        {ZRN_MESSID_IR_TYPE_SET, S_IR_TYPE},               {ZRN_MESSID_MAX_DIGITAL_ZOOM_SET, S_MAX_DIGITAL_ZOOM},
        {ZRN_MESSID_BRIGHTNESS_SET, S_BRIGHTNESS},         {ZRN_MESSID_CAMERA_POWER_SET, S_CAMERA_POWER},
        {ZRN_MESSID_VIDEO_OUTPUT_SET, S_VIDEO_OUTPUT},     {ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, S_VIDEO_OUTPUT_FORMAT},
        {ZRN_MESSID_WHITE_BALANCE_SET, S_WHITE_BALANCE},   {ZRN_MESSID_EXPOSURE_MODE_SET, S_EXPOSURE_MODE},
        {ZRN_MESSID_NORTH_OFFSET_SET, S_NORTH_OFFSET},     {ZRN_MESSID_DIRECTION_LABEL_SET, S_DIRECTION_LABEL},
        {ZRN_MESSID_POSITION_LABEL_SET, S_POSITION_LABEL}, {ZRN_MESSID_DAY_NIGHT_MODE_SET, S_DAY_NIGHT},
        {ZRN_MESSID_LIGHT_LEVEL_SET, S_LIGHT_LEVEL},       {ZRN_MESSID_MAX_AGC_SET, S_MAX_AGC},
        {ZRN_MESSID_SHUTTER_SPEED_SET, S_SHUTTER_SPEED},   {ZRN_MESSID_SLOW_SHUTTER_MODE_SET, S_SLOW_SHUTTER},
        {ZRN_MESSID_DAY_SHUTTER_SPEED_SET, S_DAY_SHUTTER}, {ZRN_MESSID_NIGHT_SHUTTER_SPEED_SET, S_NIGHT_SHUTTER},
        {ZRN_MESSID_IMAGE_STABILIZATION_SET, S_IMAGE_STABILIZATION},
        {ZRN_MESSID_EIS_PAN_TILT_SET, S_EIS_PAN_TILT},     {ZRN_MESSID_ON_SCREEN_MENU_SET, S_ON_SCREEN_MENU},
        {ZRN_MESSID_ON_SCREEN_MENU_COMMAND, S_ON_SCREEN_MENU_COMMAND},
        {ZRN_MESSID_MAINTENANCE_MODE_SET, S_MAINTENANCE_MODE},
        {ZRN_MESSID_DEFOG_MODE_SET, S_DEFOG},              {ZRN_MESSID_WDR_MODE_SET, S_WDR},
        {ZRN_MESSID_PASS_THROUGH_SET, S_PASS_THROUGH},     {ZRN_MESSID_SERIAL_NUMBER_SET, S_SERIAL_NUMBER},
        {ZRN_MESSID_PRESSURE_LIMITS_SET, S_PRESSURE_LIMITS},
        {ZRN_MESSID_WIPER_SET, S_WIPER},
    };
    for (const Row& row : kRows) {
        if (row.id != writeId) continue;
        ZRN_CameraSetting* s = Setting(row.index);
        if (!s) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        state = s->m_writeState;
        return ZRN_STATUS_OK;
    }
    if (writeId == ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED && m_parameters) {
        state = m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedWriteState;
        return ZRN_STATUS_OK;
    }
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

ZRN_Status ZRN_Camera::GetReadStateOf(uint32_t readId, ZRN_Status& state) {
    struct Row {
        uint32_t id;
        int32_t index;
    };
    static const Row kRows[] = {
        {ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, S_AUTO_FOCUS}, {ZRN_MESSID_IRIS_ENABLED_GET, S_AUTO_IRIS},
        {ZRN_MESSID_IR_TYPE_GET, S_IR_TYPE},               {ZRN_MESSID_MAX_DIGITAL_ZOOM_GET, S_MAX_DIGITAL_ZOOM},
        {ZRN_MESSID_BRIGHTNESS_GET, S_BRIGHTNESS},         {ZRN_MESSID_CAMERA_POWER_GET, S_CAMERA_POWER},
        {ZRN_MESSID_VIDEO_OUTPUT_GET, S_VIDEO_OUTPUT},     {ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET, S_VIDEO_OUTPUT_FORMAT},
        {ZRN_MESSID_WHITE_BALANCE_GET, S_WHITE_BALANCE},   {ZRN_MESSID_EXPOSURE_MODE_GET, S_EXPOSURE_MODE},
        {ZRN_MESSID_DAY_NIGHT_MODE_GET, S_DAY_NIGHT},      {ZRN_MESSID_LIGHT_LEVEL_GET, S_LIGHT_LEVEL},
        {ZRN_MESSID_MAX_AGC_GET, S_MAX_AGC},               {ZRN_MESSID_SHUTTER_SPEED_GET, S_SHUTTER_SPEED},
        {ZRN_MESSID_SLOW_SHUTTER_MODE_GET, S_SLOW_SHUTTER}, {ZRN_MESSID_DAY_SHUTTER_SPEED_GET, S_DAY_SHUTTER},
        {ZRN_MESSID_NIGHT_SHUTTER_SPEED_GET, S_NIGHT_SHUTTER},
        {ZRN_MESSID_IMAGE_STABILIZATION_GET, S_IMAGE_STABILIZATION},
        {ZRN_MESSID_EIS_PAN_TILT_GET, S_EIS_PAN_TILT},     {ZRN_MESSID_ON_SCREEN_MENU_GET, S_ON_SCREEN_MENU},
        {ZRN_MESSID_MAINTENANCE_MODE_GET, S_MAINTENANCE_MODE},
        {ZRN_MESSID_DEFOG_MODE_GET, S_DEFOG},              {ZRN_MESSID_WDR_MODE_GET, S_WDR},
        {ZRN_MESSID_PASS_THROUGH_GET, S_PASS_THROUGH},     {ZRN_MESSID_SERIAL_NUMBER_GET, S_SERIAL_NUMBER},
        {ZRN_MESSID_PRESSURE_LIMITS_GET, S_PRESSURE_LIMITS}, {ZRN_MESSID_PRESSURE_GET, S_PRESSURE},
        {ZRN_MESSID_TEMPERATURE_LIMITS_GET, S_TEMPERATURE_LIMITS}, {ZRN_MESSID_TEMPERATURE_GET, S_TEMPERATURE},
        {ZRN_MESSID_WIPER_GET, S_WIPER},                   {ZRN_MESSID_BLOCK_CAMERA_TYPE_GET, S_BLOCK_CAMERA_TYPE},
        {ZRN_MESSID_DEVICE_MODE_GET, S_DEVICE_MODE},       {ZRN_MESSID_CURRENT_PRESET_GET, S_CURRENT_PRESET},
        {ZRN_MESSID_CAMERA_PRESET_COUNT_GET, S_CAMERA_PRESET_COUNT},
    };
    for (const Row& row : kRows) {
        if (row.id != readId) continue;
        ZRN_CameraSetting* s = Setting(row.index);
        if (!s) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        state = s->m_readState;
        return ZRN_STATUS_OK;
    }
    const struct {
        uint32_t id;
        int32_t axis;
    } axes[] = {{ZRN_MESSID_PAN_GET, ZRN_CameraParameters::ZRN_AXIS_PAN},
                {ZRN_MESSID_TILT_GET, ZRN_CameraParameters::ZRN_AXIS_TILT},
                {ZRN_MESSID_ZOOM_GET, ZRN_CameraParameters::ZRN_AXIS_ZOOM},
                {ZRN_MESSID_IRIS_POSITION_GET, ZRN_CameraParameters::ZRN_AXIS_IRIS},
                {ZRN_MESSID_GAIN_POSITION_GET, ZRN_CameraParameters::ZRN_AXIS_GAIN}};
    for (const auto& a : axes) {
        if (a.id != readId) continue;
        if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        state = m_parameters->GetAxis(a.axis).m_readState;
        return ZRN_STATUS_OK;
    }
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

// ================================================================================ protocol defaults

ZRN_Status ZRN_Camera::SetPelcoDCameraDefaults() {
    ZRN_Lock lock(m_lock);
    if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_CameraParameters& p = *m_parameters;
    const bool responding = m_commParams && m_commParams->IsResponding();
    auto markRead = [](ZRN_CameraSetting& s) { s.m_readState = ZRN_STATUS_OK; };
    auto markUnsupported = [&](int32_t feature, ZRN_CameraSetting& s) {
        if (!IsFeatureSupported(feature)) markRead(s);
    };

    // The device is in its normal mode; Pelco-D has no other.
    ZRN_CameraSetting& mode = m_settings[S_DEVICE_MODE];
    mode.m_writeValue = 0;
    mode.m_writeState = ZRN_STATUS_OK;
    mode.m_readValue = 0;
    mode.m_readState = ZRN_STATUS_OK;

    // Limits that Pelco-D cannot read: the full circle for pan and tilt, the zoom span of the
    // model (the HD unit's span follows its block camera), full-range white balance gains.
    p.m_panMin = 0;
    p.m_panMax = 35999;
    p.m_panLimitsState = ZRN_STATUS_OK;
    p.m_tiltMin = 0;
    p.m_tiltMax = 35999;
    p.m_tiltLimitsState = ZRN_STATUS_OK;
    const int32_t model = p.m_modelType;
    const int32_t blockType = m_settings[S_BLOCK_CAMERA_TYPE].m_readValue;
    int32_t zoomMax = 3500;
    if (model == 9 || model == 13) zoomMax = blockType == 9 ? 3000 : 2000;
    p.m_zoomWideMagnification = 100;
    p.m_zoomTeleMagnification = zoomMax;
    p.m_zoomRangeState = ZRN_STATUS_OK;
    p.m_redGainMin = 0;
    p.m_redGainMax = 255;
    p.m_redGainRangeState = ZRN_STATUS_OK;
    p.m_blueGainMin = 0;
    p.m_blueGainMax = 255;
    p.m_blueGainRangeState = ZRN_STATUS_OK;

    // What the connected camera cannot report counts as read.
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE, m_settings[S_WHITE_BALANCE]);
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_RED]);
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_BLUE]);
    markUnsupported(ZRN_FEATURE_EXPOSURE_MODE, m_settings[S_EXPOSURE_MODE]);
    markUnsupported(ZRN_FEATURE_DEFOG, m_settings[S_DEFOG]);
    if (!responding) markRead(m_settings[S_WDR]);
    markUnsupported(ZRN_FEATURE_WIDE_DYNAMIC_RANGE, m_settings[S_WDR]);
    markRead(m_settings[S_SLOW_SHUTTER]);

    p.ResetModelLimits();
    p.m_brightnessRangeState = ZRN_STATUS_OK;
    p.m_irisRangeState = ZRN_STATUS_OK;
    p.m_gainRangeState = ZRN_STATUS_OK;
    if (!IsFeatureSupported(ZRN_FEATURE_IRIS_POSITION))
        p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState = ZRN_STATUS_OK;
    if (!IsFeatureSupported(ZRN_FEATURE_GAIN_POSITION))
        p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN).m_readState = ZRN_STATUS_OK;
    markUnsupported(ZRN_FEATURE_BRIGHTNESS, m_settings[S_BRIGHTNESS]);
    if (!IsFeatureSupported(ZRN_FEATURE_EXPOSURE_MODE)) {
        markRead(p.m_autoFocus);
        markRead(p.m_autoIris);
    }
    markUnsupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE, m_settings[S_BLOCK_CAMERA_TYPE]);
    markUnsupported(ZRN_FEATURE_PASS_THROUGH, m_settings[S_PASS_THROUGH]);

    // Presets kept in the camera itself: their number follows the block camera.
    ZRN_CameraSetting& cameraPresets = m_settings[S_CAMERA_PRESET_COUNT];
    cameraPresets.m_readValue = 0;
    int32_t count = 0;
    if (IsFeatureSupported(ZRN_FEATURE_BLOCK_CAMERA_PRESETS)) {
        if (blockType == 2) {
            count = 6;
        } else if (blockType == 9) {
            count = 16;
        } else if (blockType != 255) {
            ZRN_LOG(ZRN_LOG_ERROR,
                    L"PelcoD - Camera presets are supported but the block camera type is unknown (%d); setting zero "
                    L"presets",
                    blockType);
        }
    }
    cameraPresets.m_readValue = count;
    cameraPresets.m_readState = ZRN_STATUS_OK;
    m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;
    return ZRN_STATUS_OK;
}

int32_t ZRN_Camera::CountPendingStates(std::wstring* description) {
    ZRN_Lock lock(m_lock);
    int32_t n = 0;
    auto note = [&](const std::wstring& what, int32_t value) {
        ++n;
        if (description) *description += what + L"=" + std::to_wstring(value) + L" ";
    };
    auto write = [&](const std::wstring& what, ZRN_Status s) {
        if (s == kNotWritten || s == kWriteInProgress) note(L"write " + what, s);
    };
    auto read = [&](const std::wstring& what, ZRN_Status s) {
        if (IsPendingRead(s)) note(L"read " + what, s);
    };
    auto flag = [&](const std::wstring& what, bool set) {
        if (set) note(what, 1);
    };
    for (int32_t i = 0; i < S_COUNT; ++i) {
        ZRN_CameraSetting* s = Setting(i);
        if (!s) continue;
        const std::wstring name = L"setting " + std::to_wstring(i);
        write(name, s->m_writeState);
        // Settings that have no read of their own keep the state they were reset to.
        const bool unread = i == S_NORTH_OFFSET || i == S_DIRECTION_LABEL || i == S_POSITION_LABEL ||
                            i == S_ON_SCREEN_MENU_COMMAND || i == S_DEVICE_VALUE ||
                            (i == S_BLOCK_CAMERA_TYPE && !IsFeatureSupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE));
        if (!unread) read(name, s->m_readState);
    }
    if (ZRN_CameraParameters* p = m_parameters) {
        for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis) {
            ZRN_CameraAxisState& a = p->GetAxis(axis);
            const std::wstring name = L"axis " + std::to_wstring(axis);
            write(name, a.m_writeState);
            if (axis != ZRN_CameraParameters::ZRN_AXIS_FOCUS && axis != ZRN_CameraParameters::ZRN_AXIS_SHUTTER)
                read(name, a.m_readState);
        }
        write(L"zoom speed", p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedWriteState);
        read(L"zoom range", p->m_zoomRangeState);
        read(L"pan limits", p->m_panLimitsState);
        read(L"tilt limits", p->m_tiltLimitsState);
        read(L"red gain range", p->m_redGainRangeState);
        read(L"blue gain range", p->m_blueGainRangeState);
        read(L"brightness range", p->m_brightnessRangeState);
        flag(L"model to read", p->m_modelToRead);
        flag(L"defaults to read", p->m_defaultsToRead);
    }
    for (int32_t i = 0; i < MAX_PRESETS; ++i) {
        const PresetRow& r = m_presets[i];
        const std::wstring name = L"preset " + std::to_wstring(i);
        write(name + L" save", r.m_saveState);
        write(name + L" goto", r.m_gotoState);
        write(name + L" name", r.m_nameWriteState);
        read(name + L" name", r.m_nameReadState);
    }
    for (int32_t i = 0; i < MAX_CAMERA_PRESETS; ++i) {
        const CameraPresetRow& r = m_cameraPresets[i];
        const std::wstring name = L"camera preset " + std::to_wstring(i);
        write(name + L" save", r.m_saveState);
        write(name + L" load", r.m_loadState);
        write(name + L" reset", r.m_resetState);
    }
    for (int32_t i = 0; i < MAX_ID_LINES; ++i) {
        const IdLineRow& r = m_idLines[i];
        const std::wstring name = L"ID line " + std::to_wstring(i);
        write(name + L" text", r.m_textWriteState);
        write(name + L" mode", r.m_modeWriteState);
        write(name + L" blink", r.m_alarmBlinkWriteState);
        read(name + L" text", r.m_textReadState);
    }
    write(L"ID line position", m_idLinePositionWriteState);
    write(L"ID line grouping", m_idLineGroupingWriteState);
    for (int32_t i = 0; i < MAX_TOURS; ++i) {
        const TourRow& t = m_tours[i];
        const std::wstring name = L"tour " + std::to_wstring(i);
        write(name, t.m_writeState);
        read(name, t.m_readState);
        flag(name + L" start", t.m_startPending);
        flag(name + L" stop", t.m_stopPending);
    }
    for (int32_t i = 0; i < MAX_ZONES; ++i) {
        const ZoneRow& z = m_zones[i];
        const std::wstring name = L"zone " + std::to_wstring(i);
        flag(name + L" delete", z.m_deletePending);
        flag(name + L" left", z.m_leftPending);
        flag(name + L" right", z.m_rightPending);
        flag(name + L" privacy", z.m_privacyPending);
        flag(name + L" label shown", z.m_labelShownPending);
        write(name + L" label", z.m_labelWriteState);
    }
    flag(L"presets to write", m_presetsToWrite);
    flag(L"camera presets to write", m_cameraPresetsToWrite);
    flag(L"ID lines to write", m_idLinesToWrite);
    flag(L"tours pending", m_toursPending);
    flag(L"zones pending", m_zonesPending);
    read(L"preset names", m_presetNamesToRead);
    read(L"ID lines", m_idLinesToRead);
    flag(L"queued messages", m_queue.GetCount() != 0);
    flag(L"properties to read", m_deviceProperties && m_deviceProperties->GetLoaded() == 0);
    return n;
}

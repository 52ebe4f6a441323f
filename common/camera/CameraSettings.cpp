// ZRN_Camera: setting and reading back the camera settings.
#include "camera/Camera.h"
#include "camera/CameraInternal.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "core/StringHelpers.h"

// Stores what callers want set and answers what is known about the camera, without waiting for the
// device. A setter that has something to send changes value and state under m_lock, leaves the
// lock and calls ProcessPending to get it sent. Simple values share SetRecord, while texts, pairs
// and ID line rows have storage of their own. Getters answer from the stored values, some of which
// live in m_parameters, so they need an answer for when that is null. Further down, tables lead
// from message ids to records, and lists give the modes that a model or block camera offers.
ZRN_SOURCE_FILE();

using namespace ZRN_CameraInternal;

// ================================================================================ settings

ZRN_Status ZRN_Camera::SetRecord(int32_t index, int32_t value, bool readBack, int32_t gate, bool exposure) {
    {
        // readBack marks the value as due for reading in any case, gate only if that feature is
        // supported; -1 means no gate, while 0 counts as a feature number. exposure marks the
        // reads of the exposure group as well. SetAutoFocusEnabled(true) thus stores 1 with
        // kNotWritten and kNotRead. The new value is not compared with the old one, so setting the
        // same value again sends it again.
        ZRN_Lock lock(m_lock);
        ZRN_CameraSetting* s = Setting(index);
        // A setting without a record ends here, before anything is marked or sent.
        if (!s) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        // The value is stored before the state, so a getter without the lock that sees kNotWritten
        // also finds the new value.
        s->m_writeValue = value;
        s->m_writeState = kNotWritten;
        if (readBack) s->m_readState = kNotRead;
        if (gate >= 0) MarkReadIfSupported(gate, s->m_readState);
        if (exposure) MarkExposureReads();
    }
    // Runs after the block has released m_lock. The value stays stored and marked even if this
    // returns an error.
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
// The north offset and the two labels ask for no read-back, which is why their getters answer from
// the write value.
ZRN_Status ZRN_Camera::SetNorthOffset(int32_t value) { return SetRecord(S_NORTH_OFFSET, value, false, -1, false); }
ZRN_Status ZRN_Camera::SetDirectionLabel(int32_t mode) { return SetRecord(S_DIRECTION_LABEL, mode, false, -1, false); }
ZRN_Status ZRN_Camera::SetPositionLabel(int32_t mode) { return SetRecord(S_POSITION_LABEL, mode, false, -1, false); }
// The feature number serves as the gate here: the mode is written in any case, but its read is
// marked only if the camera supports the feature. SetEisPanTilt works the same way.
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
// A menu command has nothing to read back. Only its write is marked, and GetOnScreenMenuCommand
// reports the command and its write state.
ZRN_Status ZRN_Camera::SendOnScreenMenuCommand(int32_t command) {
    m_lastOnScreenMenuCommand = command;
    return SetRecord(S_ON_SCREEN_MENU_COMMAND, command, false, -1, false);
}
ZRN_Status ZRN_Camera::SetMaintenanceMode(int32_t mode) {
    return SetRecord(S_MAINTENANCE_MODE, mode, true, -1, false);
}
ZRN_Status ZRN_Camera::SetPassThrough(bool on) { return SetRecord(S_PASS_THROUGH, on ? 1 : 0, true, -1, false); }

// Accepts only modes from the model's list. A model without a list accepts any mode, as there is
// nothing to compare with. On model 6 the list holds 7, 8 and 1, so mode 2 is refused before
// anything is stored.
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

// Makes the same check against the exposure list; the numbers are fetched only because the call
// fills both. Model 9 allows 0 to 5 and refuses 6, while model 6 allows 6 and refuses 1. An
// accepted mode also marks the exposure reads.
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

// The gain mode decides which colour is meant, and 4 stands for both. Mode 4 with value 50 stores
// 50 in both records and marks two writes. Mode 2 touches only blue, so a red write that still
// waits is kept. Modes in neither group, such as 7, 8 or -1, are refused.
ZRN_Status ZRN_Camera::SetWhiteBalanceGain(int32_t gainMode, int32_t value) {
    const bool red = gainMode == 0 || gainMode == 1 || gainMode == 5 || gainMode == 9 || gainMode == 4;
    const bool blue = gainMode == 2 || gainMode == 3 || gainMode == 6 || gainMode == 10 || gainMode == 4;
    if (!red && !blue) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Cam - Invalid white balance gain mode: %d", gainMode);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    {
        // Gain mode, value and state change under one lock, so code that holds the lock does not
        // see a new gain beside the mode of the previous one.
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

// The record holds only the write state, the numbers are in m_pressureLimitsWrite. One lock covers
// all three changes, so low and high stay a pair.
ZRN_Status ZRN_Camera::SetPressureLimits(int32_t low, int32_t high) {
    {
        ZRN_Lock lock(m_lock);
        m_pressureLimitsWrite[0] = low;
        m_pressureLimitsWrite[1] = high;
        m_settings[S_PRESSURE_LIMITS].m_writeState = kNotWritten;
    }
    return ProcessPending();
}

// A text does not fit into the integer of a record, so it is kept beside it, with the text to
// write apart from the text read. Until StoreSerialNumber runs, GetSerialNumber still gives the
// text read before.
ZRN_Status ZRN_Camera::SetSerialNumber(const std::wstring& text) {
    {
        ZRN_Lock lock(m_lock);
        m_serialNumberToWrite = text;
        m_settings[S_SERIAL_NUMBER].m_writeState = kNotWritten;
        m_settings[S_SERIAL_NUMBER].m_readState = kNotRead;
    }
    return ProcessPending();
}

// Notes that pass-through is off without sending anything: the write state becomes ZRN_STATUS_OK
// instead of kNotWritten, which also cancels a write that still waited. The read is marked so that
// the device's own value is fetched.
ZRN_Status ZRN_Camera::MarkPassThroughOff() {
    {
        ZRN_Lock lock(m_lock);
        ZRN_CameraSetting& s = m_settings[S_PASS_THROUGH];
        s.m_writeValue = 0;
        s.m_writeState = ZRN_STATUS_OK;
        s.m_readState = kNotRead;
    }
    ZRN_Status st = ProcessPending();
    // A failure is only logged, because the record is already updated and that is what the caller
    // asked for.
    if (st != ZRN_STATUS_OK) ZRN_SITE.Error(st);
    return ZRN_STATUS_OK;
}

// Works on a copy, so the text can be cut to MAX_SERIAL_NUMBER_LENGTH before the lock is taken.
// The lock then covers just the move and the state, which have to change together.
ZRN_Status ZRN_Camera::StoreSerialNumber(const std::wstring& text) {
    std::wstring kept = text;
    CapPeerText(kept, MAX_SERIAL_NUMBER_LENGTH, L"serial number");
    {
        ZRN_Lock lock(m_lock);
        m_serialNumberRead = std::move(kept);
        m_settings[S_SERIAL_NUMBER].m_readState = ZRN_STATUS_OK;
    }
    // The serial number's setting id is 25, shared with the pressure.
    FireSetting(25);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::StoreDeviceTime(const ZRN_Timestamp& time) {
    {
        ZRN_Lock lock(m_lock);
        m_deviceTime = time;
    }
    // Fired after the lock is released, so a handler that calls a locking getter does not find the
    // lock held by this method.
    FireSetting(ZRN_SETTING_DEVICE_TIME);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::CheckIdLine(int32_t line) {
    if (line < 0 || line >= MAX_ID_LINES || line >= m_idLineCount) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ZRN_STATUS_OK;
}

// A change needs two marks: the row's own state and m_idLinesToWrite for the table.
// StartIdLineWork lowers the flag and raises it again only while work remains, so a row marked
// without the flag could be left waiting. A second text that comes before the first was sent
// replaces it, and only the last one goes out.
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

// Text, mode and alarm blink each have a write state, so a new mode does not send the text again.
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

// Stored as 1 or 0 because the number goes out as a message argument and GetIdLine hands it back.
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

// The position and the grouping belong to the table as a whole. No line is checked, so both can be
// set even while the line count is 0.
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

// Changes only which lines the calls accept, nothing is sent. A count equal to MAX_ID_LINES is
// allowed, since lines run from 0 to count - 1. Lowering the count does not clear the rows above
// it, so their content is back once the count is raised again.
ZRN_Status ZRN_Camera::SetIdLineCount(int32_t count) {
    if (count < 0 || count > MAX_ID_LINES) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_idLineCount = count;
    return ZRN_STATUS_OK;
}

// Kept in this object only: no write state is marked and ProcessPending is not called. The lock
// keeps low and high together for GetTemperatureLimits. The agent limits below are handled alike.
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

// The digit in the name is the index in m_agentValues. These values too are only stored and not
// sent from here.
ZRN_Status ZRN_Camera::SetAgentValue1(int32_t value) { m_agentValues[1] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue2(int32_t value) { m_agentValues[2] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue3(int32_t value) { m_agentValues[3] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue4(int32_t value) { m_agentValues[4] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue5(int32_t value) { m_agentValues[5] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue6(int32_t value) { m_agentValues[6] = value; return ZRN_STATUS_OK; }
ZRN_Status ZRN_Camera::SetAgentValue7(int32_t value) { m_agentValues[7] = value; return ZRN_STATUS_OK; }

// ================================================================================= getters

namespace {
// The value is filled in whatever the state is, so a caller has to look at the returned read state
// before using it. The two are loaded one after the other without the lock.
ZRN_Status ValueAndState(const ZRN_CameraSetting& s, int32_t& value) {
    value = s.m_readValue;
    return s.m_readState;
}
}  // namespace

// VALUE_UNSET does not count as known even with a good read state. For other values ZRN_STATUS_OK,
// a pending read and kReadError all pass, while a different failure status makes the value
// unknown.
bool ZRN_Camera::IsValueKnown(int32_t value, ZRN_Status readState) {
    if (value == VALUE_UNSET) return false;
    // A read that failed (no answer, or one without a value) stores nothing: the value is still
    // the one the device reported last.
    return readState == ZRN_STATUS_OK || IsPendingRead(readState) || readState == kReadError;
}

// Without camera parameters the answer is 0, the same number as for off. GetAutoFocusStatus gives
// kNotRead in that case, so the two should be looked at together. The auto iris getters follow the
// same pattern.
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

// Missing parameters are an error here and position is then left untouched. Otherwise position is
// filled even if the returned read state is not OK. GetGainPosition does the same for its axis.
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

// Without parameters the iris and gain limits are all 0, so the range holds just that one value.
int32_t ZRN_Camera::GetIrisPositionMin() { return m_parameters ? m_parameters->m_irisMin.load() : 0; }
int32_t ZRN_Camera::GetIrisPositionMax() { return m_parameters ? m_parameters->m_irisMax.load() : 0; }
int32_t ZRN_Camera::GetGainPositionMin() { return m_parameters ? m_parameters->m_gainMin.load() : 0; }
int32_t ZRN_Camera::GetGainPositionMax() { return m_parameters ? m_parameters->m_gainMax.load() : 0; }
// The position read last, not the target of a move under way. As 0 is also the answer without
// parameters, IsPositionKnown has to tell whether the number means anything.
int32_t ZRN_Camera::GetPan() {
    return m_parameters ? m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN).m_readPosition.load() : 0;
}
int32_t ZRN_Camera::GetTilt() {
    return m_parameters ? m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_TILT).m_readPosition.load() : 0;
}
// Stricter than IsValueKnown: after a failed read the position no longer counts as known, though
// an older value is still stored. A read that merely waits does not make it unknown, so it stays
// known through a refresh. An axis outside pan to zoom gives false.
bool ZRN_Camera::IsPositionKnown(int32_t axis) {
    if (!m_parameters || axis < ZRN_CameraParameters::ZRN_AXIS_PAN || axis > ZRN_CameraParameters::ZRN_AXIS_ZOOM)
        return false;
    const ZRN_CameraAxisState& a = m_parameters->GetAxis(axis);
    return a.m_positionRead && a.m_readState != kReadError;
}
// Without parameters pan and tilt fall back to a range of 0 to 35999, unlike iris and gain, whose
// limits become 0.
int32_t ZRN_Camera::GetPanMin() { return m_parameters ? m_parameters->m_panMin.load() : 0; }
int32_t ZRN_Camera::GetPanMax() { return m_parameters ? m_parameters->m_panMax.load() : 35999; }
int32_t ZRN_Camera::GetTiltMin() { return m_parameters ? m_parameters->m_tiltMin.load() : 0; }
int32_t ZRN_Camera::GetTiltMax() { return m_parameters ? m_parameters->m_tiltMax.load() : 35999; }

// The lock makes both ends come from the same update. GetPanMin and GetPanMax take no lock
// themselves and so can be called while it is held. Without parameters the fallback range comes
// with kNotRead.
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
// The brightness is kept in m_settings but its limits in the parameters. Without parameters the
// value is therefore still answered, while both limits are 0.
int32_t ZRN_Camera::GetBrightness() { return m_settings[S_BRIGHTNESS].m_readValue; }
int32_t ZRN_Camera::GetBrightnessMin() { return m_parameters ? m_parameters->m_brightnessMin.load() : 0; }
int32_t ZRN_Camera::GetBrightnessMax() { return m_parameters ? m_parameters->m_brightnessMax.load() : 0; }
ZRN_Status ZRN_Camera::GetBrightnessStatus() { return m_settings[S_BRIGHTNESS].m_readState; }

// Returns OK even if nothing has been read yet, so the state has to be asked for with
// GetCameraPowerStatus. The getters built on ValueAndState return the read state itself, so an OK
// does not mean the same in both kinds.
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

// Gives the pair last stored by SetTemperatureLimits, not one reported by the device. That is why
// the getter for the write values can simply call this one.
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

// This pair too is the one last set. Whether its write went through can be asked from
// GetWriteStateOf with ZRN_MESSID_PRESSURE_LIMITS_SET.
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

// Both gains are taken under one lock so that they belong together. Their read states are not
// returned, and OK says nothing about them.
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
// Gives the mode last set, as no read-back of it is asked for. GetPositionLabel works the same
// way.
ZRN_Status ZRN_Camera::GetDirectionLabel(int32_t& mode) {
    mode = m_settings[S_DIRECTION_LABEL].m_writeValue;
    return ZRN_STATUS_OK;
}
ZRN_Status ZRN_Camera::GetPositionLabel(int32_t& mode) {
    mode = m_settings[S_POSITION_LABEL].m_writeValue;
    return ZRN_STATUS_OK;
}
// Answers from the write side as well, but returns the write state, so the caller can see whether
// the offset is still waiting or has failed.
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

// info.m_line is the input and the other fields are filled in. Mode and alarm blink are the values
// last set, whereas the text is the one read back, so right after SetIdLineText the old text still
// appears here. A refused line leaves info unchanged.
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

// Checks only the table size, so a line beyond the current count but inside the table is answered,
// unlike in GetIdLine. That limit is a constant and needs no lock. The text does, because a string
// must not be copied while another thread assigns it.
ZRN_Status ZRN_Camera::GetIdLineText(int32_t line, std::wstring& text) {
    if (line < 0 || line >= MAX_ID_LINES) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    text = m_idLines[line].m_textRead;
    return m_idLines[line].m_textReadState;
}

// The text last set, even while its write waits or after it failed. OK means only that the line
// number was valid.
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

// The lock keeps the two choices from the same update. Without parameters they are 100 and 1200,
// the first matching the fallback of GetMaxDigitalZoom.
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

// A minimum above the maximum is refused and the old range stays, while equal ends are accepted.
// Storing a new range does not alter a maximum AGC value that was set earlier.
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
// Tells which mode was asked for and how its write stands. GetMaintenanceMode gives the other
// side, the mode as read and its read state.
ZRN_Status ZRN_Camera::GetMaintenanceModeWriteValue(int32_t& mode) {
    mode = m_settings[S_MAINTENANCE_MODE].m_writeValue;
    return m_settings[S_MAINTENANCE_MODE].m_writeState;
}
ZRN_Status ZRN_Camera::GetBlockCameraType(int32_t& type) {
    return ValueAndState(m_settings[S_BLOCK_CAMERA_TYPE], type);
}
ZRN_Status ZRN_Camera::GetPassThrough(int32_t& on) { return ValueAndState(m_settings[S_PASS_THROUGH], on); }

// Text and state are taken under the same lock under which StoreSerialNumber changes them, so the
// state belongs to the text returned.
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

// Leads from a message id to the value last asked for. A read and a write message can share a
// record: both ids for the maximum digital zoom lead to S_MAX_DIGITAL_ZOOM. An id outside the
// table and a missing record give 0, which cannot be told from a stored 0.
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

// Both lists are cleared first, so a model without entries gives two empty lists and OK, which
// SetExposureMode takes as no restriction. The lists are not matched by index: models 9 and 13 get
// six modes but only two numbers.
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

// Once a model has a list here, SetWhiteBalance refuses every mode that is not in it, so a list
// for a new model has to be complete. Models 6 and 7 get three modes, models 9 and 13 get nine.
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

// Gives the write state behind the id of a write message. On an error state is left as it was, so
// the result has to be checked first. A new setting needs a row in this table, or its id is
// answered with ZRN_STATUS_INVALID_PARAMETER.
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
        // The id is known but its record is not there, which is reported differently from an
        // unknown id.
        if (!s) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        state = s->m_writeState;
        return ZRN_STATUS_OK;
    }
    // The zoom speed has no row in the table, as its write state is kept with the zoom axis.
    // Without parameters the id falls through to the invalid parameter answer below.
    if (writeId == ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED && m_parameters) {
        state = m_parameters->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_speedWriteState;
        return ZRN_STATUS_OK;
    }
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

// The counterpart for read messages, which looks through the settings first and then the axis
// positions. The table includes values without a setter here, such as the temperature and the
// block camera type. The north offset and the labels are left out, since they are answered from
// the write side.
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
    // The axes keep their read state in the parameters and not in a record, so they have a table
    // of their own. Missing parameters give the null pointer error here, so a known id is not
    // reported as invalid.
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

// ================================================== choices of the user interface

ZRN_Status ZRN_Camera::GetVideoOutputFormatList(std::vector<int32_t>& formats) {
    // Cleared before the first check, so the caller gets no old entries even on an error. Model 11
    // has one fixed list, while for models 9 and 13 the block camera decides as well.
    formats.clear();
    if (!m_parameters) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The camera has no camera parameters");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    const int32_t model = GetModelType();
    // Receives the block camera type read last. Its read state is not looked at, because a type
    // that matches no case leaves the list empty: model 9 with type 4 returns OK and no formats.
    int32_t block = -1;
    GetBlockCameraType(block);
    if (model == 11) {
        formats = {0, 1, 2, 8, 9, 10, 12, 13, 15, 16, 17, 18};
    } else if (model == 9 || model == 13) {
        if (block == 1 || block == 2) formats = {17, 15, 12, 10, 9, 8, 1, 3, 0, 4, 7, 5};
        else if (block == 9) formats = {14, 15, 11, 12, 9, 8, 3, 0, 6, 5};
    }
    return ZRN_STATUS_OK;
}

// Only the block camera type decides here, the model is not asked. Type 9 gets two modes and type
// 13 none, which still returns OK. Any other type gets three, so an unfamiliar one is offered the
// full list, whereas the format list above would stay empty for it on models 9 and 13.
ZRN_Status ZRN_Camera::GetImageStabilizationModeList(std::vector<int32_t>& modes) {
    modes.clear();
    if (!m_parameters) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The camera has no camera parameters");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    int32_t block = -1;
    GetBlockCameraType(block);
    if (block == 9) modes = {0, 1};
    else if (block != 13) modes = {0, 1, 2};
    return ZRN_STATUS_OK;
}

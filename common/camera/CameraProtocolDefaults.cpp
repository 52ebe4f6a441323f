// ZRN_Camera: the per-protocol camera defaults.
#include "camera/Camera.h"
#include <algorithm>
#include <string>
#include "camera/CameraInternal.h"
#include "camera/CameraParameters.h"
#include "camera/IDeviceProperties.h"
#include "comm/CameraCommParams.h"
#include "core/LogSite.h"

// Prepares the cached camera state for one protocol at a time, so that the reading of the state
// does not wait for values the protocol or model cannot deliver. Such values get a read state of
// OK, with a fixed value where one is known; the rest keep their state and can still be read.
// Javelin and pass-through first mark everything as read, while the other protocols mark setting
// by setting, mostly by supported feature. Where the block camera type sets the zoom span or the
// number of camera presets, its cached value must be in place before the call. The methods run
// under m_lock and need m_parameters.
ZRN_SOURCE_FILE();

using namespace ZRN_CameraInternal;

namespace {

// The limits of a camera whose protocol cannot read them: the full circle for pan and tilt, the
// zoom span of the model (the HD units' span follows their block camera), full-range white
// balance gains; all count as read.
void SetFullCircleLimits(ZRN_CameraParameters& p, int32_t blockType) {
    p.m_panMin = 0;
    p.m_panMax = 35999;
    p.m_panLimitsState = ZRN_STATUS_OK;
    p.m_tiltMin = 0;
    p.m_tiltMax = 35999;
    p.m_tiltLimitsState = ZRN_STATUS_OK;
    const int32_t model = p.m_modelType;
    int32_t zoomMax = 3500;
    // Magnifications are in hundredths, 100 being no zoom. Models 9 and 13 get 3000 (30 times)
    // with block camera type 9 and 2000 (20 times) with another type; the remaining models keep
    // 3500 (35 times).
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
}

}  // namespace

// ================================================================================ protocol defaults

ZRN_Status ZRN_Camera::SetPelcoDCameraDefaults() {
    // The lock is held to the end, so others that take it do not find a mixture of old state and
    // new defaults.
    ZRN_Lock lock(m_lock);
    if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_CameraParameters& p = *m_parameters;
    // Missing communication parameters count as a camera that does not answer.
    const bool responding = m_commParams && m_commParams->IsResponding();
    // Only the state changes; the value last cached in the setting stays visible.
    auto markRead = [](ZRN_CameraSetting& s) { s.m_readState = ZRN_STATUS_OK; };
    // A supported feature is left as it is, so a setting that is still unread stays due for
    // reading.
    auto markUnsupported = [&](int32_t feature, ZRN_CameraSetting& s) {
        if (!IsFeatureSupported(feature)) markRead(s);
    };

    // The device is in its normal mode; Pelco-D has no other.
    ZRN_CameraSetting& mode = m_settings[S_DEVICE_MODE];
    mode.m_writeValue = 0;
    // Marking the write side as done as well keeps an earlier mode change from being sent.
    mode.m_writeState = ZRN_STATUS_OK;
    mode.m_readValue = 0;
    mode.m_readState = ZRN_STATUS_OK;

    // Taken from the cache, so a block camera type not yet known here gives the fallback zoom span
    // and no camera presets.
    const int32_t blockType = m_settings[S_BLOCK_CAMERA_TYPE].m_readValue;
    SetFullCircleLimits(p, blockType);

    // What the connected camera cannot report counts as read.
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE, m_settings[S_WHITE_BALANCE]);
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_RED]);
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_BLUE]);
    markUnsupported(ZRN_FEATURE_EXPOSURE_MODE, m_settings[S_EXPOSURE_MODE]);
    markUnsupported(ZRN_FEATURE_DEFOG, m_settings[S_DEFOG]);
    // Together with the next line this leaves wide dynamic range to be read only if the camera
    // answers and also has the feature. The Cohu defaults put the same rule into one helper.
    if (!responding) markRead(m_settings[S_WDR]);
    markUnsupported(ZRN_FEATURE_WIDE_DYNAMIC_RANGE, m_settings[S_WDR]);
    markRead(m_settings[S_SLOW_SHUTTER]);

    p.ResetModelLimits();
    // The ranges are marked after ResetModelLimits, so they count as read whatever state that call
    // leaves behind.
    p.m_brightnessRangeState = ZRN_STATUS_OK;
    p.m_irisRangeState = ZRN_STATUS_OK;
    p.m_gainRangeState = ZRN_STATUS_OK;
    // Iris and gain positions are axes of the parameters rather than entries of m_settings, so the
    // helper above cannot take them by index and the states are set directly.
    if (!IsFeatureSupported(ZRN_FEATURE_IRIS_POSITION))
        p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState = ZRN_STATUS_OK;
    if (!IsFeatureSupported(ZRN_FEATURE_GAIN_POSITION))
        p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN).m_readState = ZRN_STATUS_OK;
    markUnsupported(ZRN_FEATURE_BRIGHTNESS, m_settings[S_BRIGHTNESS]);
    // Pelco-D ties auto focus and auto iris to the exposure mode feature, while the NTCIP defaults
    // look at a separate feature for each.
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
    // Block camera type 2 gives 6 presets, so slots 0 to 5 are accepted by SaveCameraPreset and
    // its siblings; type 9 gives 16. Type 255 gives zero without a log entry, and another type
    // gives zero with an error logged. A camera without the feature has zero as well.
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
    // Only the state is set, so GetCurrentPreset goes on judging the cached number.
    m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;
    return ZRN_STATUS_OK;
}

// Works the other way round from the Pelco-D defaults: everything is first marked as read, then
// the few values a Javelin camera reports are opened again. The order must stay, because a
// reopened state set before ResetState would be overwritten.
ZRN_Status ZRN_Camera::SetJavelinCameraDefaults() {
    ZRN_Lock lock(m_lock);
    if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_CameraParameters& p = *m_parameters;

    // The device properties are optional and skipped if absent, whereas missing parameters end the
    // call.
    if (m_deviceProperties) m_deviceProperties->SetLoaded(1);
    // Everything counts as read; the few settings the camera reports follow below.
    ResetState(ZRN_STATUS_OK);
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis)
        p.GetAxis(axis).m_readState = ZRN_STATUS_OK;

    // No pan, tilt or optical zoom, no white balance gains, brightness or iris range.
    p.m_panMin = 0;
    // Equal ends leave a single position, 0, which is how an axis the camera does not have is
    // expressed.
    p.m_panMax = 0;
    p.m_panLimitsState = ZRN_STATUS_OK;
    p.m_tiltMin = 0;
    p.m_tiltMax = 0;
    p.m_tiltLimitsState = ZRN_STATUS_OK;
    p.m_zoomWideMagnification = 100;
    // Wide and tele ends of 100 make a span of exactly one magnification, so there is nothing to
    // zoom.
    p.m_zoomTeleMagnification = 100;
    p.m_zoomRangeState = ZRN_STATUS_OK;
    p.m_maxDigitalZoom.m_readState = ZRN_STATUS_OK;
    p.m_redGainMin = 0;
    p.m_redGainMax = 0;
    p.m_redGainRangeState = ZRN_STATUS_OK;
    p.m_blueGainMin = 0;
    p.m_blueGainMax = 0;
    p.m_blueGainRangeState = ZRN_STATUS_OK;
    m_settings[S_EXPOSURE_MODE].m_readState = ZRN_STATUS_OK;
    m_settings[S_DEFOG].m_readState = ZRN_STATUS_OK;
    m_settings[S_WDR].m_readState = ZRN_STATUS_OK;
    m_settings[S_SLOW_SHUTTER].m_readState = ZRN_STATUS_OK;
    m_settings[S_BRIGHTNESS].m_readValue = 0;
    m_settings[S_BRIGHTNESS].m_readState = ZRN_STATUS_OK;
    p.m_brightnessMin = 0;
    p.m_brightnessMax = 0;
    p.m_brightnessRangeState = ZRN_STATUS_OK;
    p.m_irisMin = 0;
    p.m_irisMax = 0;
    p.m_irisRangeState = ZRN_STATUS_OK;
    p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState = ZRN_STATUS_OK;
    m_settings[S_BLOCK_CAMERA_TYPE].m_readState = ZRN_STATUS_OK;
    m_settings[S_PASS_THROUGH].m_readState = ZRN_STATUS_OK;
    m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;

    // What a Javelin camera reports (its status request).
    m_settings[S_CAMERA_POWER].m_readState = kNotRead;
    // These must follow ResetState and the marking above; set any earlier, they would end up as
    // read and not be asked for.
    p.m_autoFocus.m_readState = kNotRead;
    p.m_autoIris.m_readState = kNotRead;
    // The lens mode (the IR type's three-way choice) has no Javelin command.
    p.m_irType.m_readState = ZRN_STATUS_OK;

    // With a count of 0, saving, loading or resetting a camera preset is refused for every slot.
    m_settings[S_CAMERA_PRESET_COUNT].m_readValue = 0;
    m_settings[S_CAMERA_PRESET_COUNT].m_readState = ZRN_STATUS_OK;
    m_toursPending = false;
    return ZRN_STATUS_OK;
}

// For a camera that is only passed through, nothing is left to read. Beyond the Javelin defaults
// this fixes the device mode, presets auto focus and auto iris to 1, and withdraws queued camera
// preset and tour commands.
ZRN_Status ZRN_Camera::SetPassThroughCameraDefaults() {
    ZRN_Lock lock(m_lock);
    if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_CameraParameters& p = *m_parameters;

    if (m_deviceProperties) m_deviceProperties->SetLoaded(1);
    ResetState(ZRN_STATUS_OK);

    ZRN_CameraSetting& mode = m_settings[S_DEVICE_MODE];
    // The write side is completed too, so a mode change queued before the switch to pass-through
    // is dropped.
    mode.m_writeValue = 0;
    mode.m_writeState = ZRN_STATUS_OK;
    mode.m_readValue = 0;
    mode.m_readState = ZRN_STATUS_OK;
    for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis)
        p.GetAxis(axis).m_readState = ZRN_STATUS_OK;
    p.m_zoomWideMagnification = 100;
    p.m_zoomTeleMagnification = 100;
    p.m_zoomRangeState = ZRN_STATUS_OK;
    p.m_maxDigitalZoom.m_readState = ZRN_STATUS_OK;
    p.m_panMin = 0;
    p.m_panMax = 0;
    p.m_panLimitsState = ZRN_STATUS_OK;
    p.m_tiltMin = 0;
    p.m_tiltMax = 0;
    p.m_tiltLimitsState = ZRN_STATUS_OK;
    p.m_redGainMin = 0;
    p.m_redGainMax = 0;
    p.m_redGainRangeState = ZRN_STATUS_OK;
    p.m_blueGainMin = 0;
    p.m_blueGainMax = 0;
    p.m_blueGainRangeState = ZRN_STATUS_OK;
    p.m_brightnessMin = 0;
    p.m_brightnessMax = 0;
    p.m_brightnessRangeState = ZRN_STATUS_OK;
    p.m_irisMin = 0;
    p.m_irisMax = 0;
    p.m_irisRangeState = ZRN_STATUS_OK;
    m_settings[S_EXPOSURE_MODE].m_readState = ZRN_STATUS_OK;
    m_settings[S_DEFOG].m_readState = ZRN_STATUS_OK;
    m_settings[S_WDR].m_readState = ZRN_STATUS_OK;
    m_settings[S_SLOW_SHUTTER].m_readState = ZRN_STATUS_OK;
    m_settings[S_BRIGHTNESS].m_readValue = 0;
    m_settings[S_BRIGHTNESS].m_readState = ZRN_STATUS_OK;
    p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState = ZRN_STATUS_OK;
    m_settings[S_BLOCK_CAMERA_TYPE].m_readState = ZRN_STATUS_OK;
    m_settings[S_PASS_THROUGH].m_readState = ZRN_STATUS_OK;
    m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;
    // There is no report to take these from, so a value is supplied along with the state; marking
    // alone would expose whatever was cached before.
    p.m_autoFocus.m_readValue = 1;
    p.m_autoFocus.m_readState = ZRN_STATUS_OK;
    p.m_autoIris.m_readValue = 1;
    p.m_autoIris.m_readState = ZRN_STATUS_OK;
    p.m_irType.m_readState = ZRN_STATUS_OK;
    // A command queued by SaveCameraPreset, LoadCameraPreset or ResetCameraPreset stands as
    // kNotWritten in its row. Setting the rows to OK and lowering the flag afterwards withdraws
    // it.
    for (CameraPresetRow& row : m_cameraPresets) {
        row.m_saveState = ZRN_STATUS_OK;
        row.m_loadState = ZRN_STATUS_OK;
        row.m_resetState = ZRN_STATUS_OK;
    }
    m_cameraPresetsToWrite = false;
    // Both the row marks and the flag are cleared. With the flag alone lowered, an old start would
    // come back to life as soon as another tour request raised it again.
    for (TourRow& row : m_tours) {
        row.m_startPending = false;
        row.m_stopPending = false;
    }
    m_toursPending = false;
    return ZRN_STATUS_OK;
}

// Differs from the other defaults in that the pan and tilt limits are opened for reading.
// SetFullCircleLimits is therefore not used, since it would mark those limits as read with a full
// circle; the zoom span and the gain ranges are set here instead.
ZRN_Status ZRN_Camera::ApplyNtcipCameraDefaults() {
    ZRN_Lock lock(m_lock);
    if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_CameraParameters& p = *m_parameters;
    // Takes the bare state instead of a whole setting, because tours, axes and the ID line list
    // keep states outside ZRN_CameraSetting as well.
    auto markRead = [](std::atomic<ZRN_Status>& state) { state = ZRN_STATUS_OK; };
    auto markUnsupported = [&](int32_t feature, std::atomic<ZRN_Status>& state) {
        if (!IsFeatureSupported(feature)) markRead(state);
    };

    // The device is in its normal mode; NTCIP has no other.
    ZRN_CameraSetting& mode = m_settings[S_DEVICE_MODE];
    mode.m_writeValue = 0;
    mode.m_writeState = ZRN_STATUS_OK;
    mode.m_readValue = 0;
    mode.m_readState = ZRN_STATUS_OK;

    // The pan and tilt limits come from the camera; the zoom span follows the model (the HD
    // unit's span its block camera).
    p.m_panLimitsState = ZRN_STATUS_COM_READ_STATUS_NOT_READ;
    p.m_tiltLimitsState = ZRN_STATUS_COM_READ_STATUS_NOT_READ;
    const int32_t model = p.m_modelType;
    const int32_t blockType = m_settings[S_BLOCK_CAMERA_TYPE].m_readValue;
    int32_t zoomMax = 3500;
    // Follows the same rule as SetFullCircleLimits, so a change to the spans has to be made in
    // both places. Model 9 with block camera type 9 gives 3000, model 9 with type 2 gives 2000.
    if (model == 9 || model == 13) zoomMax = blockType == 9 ? 3000 : 2000;
    p.m_zoomWideMagnification = 100;
    p.m_zoomTeleMagnification = zoomMax;
    p.m_redGainMin = 0;
    p.m_redGainMax = 255;
    p.m_redGainRangeState = ZRN_STATUS_OK;
    p.m_blueGainMin = 0;
    p.m_blueGainMax = 255;
    p.m_blueGainRangeState = ZRN_STATUS_OK;

    // These four are marked without asking for the feature, so they are not read over NTCIP even
    // on a model that has them.
    markRead(m_settings[S_EXPOSURE_MODE].m_readState);
    markRead(m_settings[S_DEFOG].m_readState);
    markRead(m_settings[S_WDR].m_readState);
    markRead(m_settings[S_SLOW_SHUTTER].m_readState);

    p.ResetModelLimits();
    // Set after ResetModelLimits, so that the three ranges end up as read in any case.
    p.m_brightnessRangeState = ZRN_STATUS_OK;
    p.m_irisRangeState = ZRN_STATUS_OK;
    p.m_gainRangeState = ZRN_STATUS_OK;

    markUnsupported(ZRN_FEATURE_IRIS_POSITION, p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState);
    markUnsupported(ZRN_FEATURE_GAIN_POSITION, p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN).m_readState);
    markUnsupported(ZRN_FEATURE_BRIGHTNESS, m_settings[S_BRIGHTNESS].m_readState);
    // Auto focus and auto iris stay due for reading separately, so a camera with one of the two
    // features still reports that one.
    markUnsupported(ZRN_FEATURE_AUTO_FOCUS, p.m_autoFocus.m_readState);
    markUnsupported(ZRN_FEATURE_AUTO_IRIS, p.m_autoIris.m_readState);
    markUnsupported(ZRN_FEATURE_ON_SCREEN_MENU, m_settings[S_ON_SCREEN_MENU].m_readState);

    // No IR type, ID lines or tours on an NTCIP camera.
    markRead(p.m_irType.m_readState);
    m_idLineCount = 0;
    // A line count of 0 and a list that counts as read belong together; otherwise the state
    // reading could ask for a line beyond the count.
    markRead(m_idLinesToRead);
    m_idLinePosition = 0;
    m_toursPending = false;
    // Withdraws waiting starts and stops and counts the tour contents as read, so no tour traffic
    // is left over from before.
    for (TourRow& tour : m_tours) {
        tour.m_startPending = false;
        tour.m_stopPending = false;
        markRead(tour.m_readState);
    }

    markUnsupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE, m_settings[S_BLOCK_CAMERA_TYPE].m_readState);
    markUnsupported(ZRN_FEATURE_PASS_THROUGH, m_settings[S_PASS_THROUGH].m_readState);

    ZRN_CameraSetting& cameraPresets = m_settings[S_CAMERA_PRESET_COUNT];
    // Zero whatever the block camera type is, so camera presets are not offered over NTCIP, unlike
    // Pelco-D and Cohu.
    cameraPresets.m_readValue = 0;
    cameraPresets.m_readState = ZRN_STATUS_OK;
    // The current preset is the one preset value that may still be read here, if the feature is
    // there.
    markUnsupported(ZRN_FEATURE_CURRENT_PRESET, m_settings[S_CURRENT_PRESET].m_readState);
    return ZRN_STATUS_OK;
}

// Follows the Pelco-D pattern but adds two things: preset names that cannot be read are filled
// with substitutes, and the five ID lines get their default texts.
ZRN_Status ZRN_Camera::SetCohuCameraDefaults() {
    ZRN_Lock lock(m_lock);
    if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_CameraParameters& p = *m_parameters;
    const bool responding = m_commParams && m_commParams->IsResponding();
    auto markRead = [](ZRN_CameraSetting& s) { s.m_readState = ZRN_STATUS_OK; };
    auto markUnsupported = [&](int32_t feature, ZRN_CameraSetting& s) {
        if (!IsFeatureSupported(feature)) markRead(s);
    };
    // Read, unless the feature is there and the camera answers.
    auto maskUnsupported = [&](int32_t feature, ZRN_CameraSetting& s) {
        // Stricter than markUnsupported: a camera that does not answer has the setting marked as
        // read even if the feature is supported. Used for wide dynamic range and slow shutter.
        if (!responding || !IsFeatureSupported(feature)) markRead(s);
    };

    // The device is in its normal mode; Cohu has no other.
    ZRN_CameraSetting& mode = m_settings[S_DEVICE_MODE];
    mode.m_writeValue = 0;
    mode.m_writeState = ZRN_STATUS_OK;
    mode.m_readValue = 0;
    mode.m_readState = ZRN_STATUS_OK;

    // Cohu has no zoom range query either, so the span counts as read: a camera whose state was
    // reset after its model get would otherwise ask the codec for it and fail its open.
    const int32_t blockType = m_settings[S_BLOCK_CAMERA_TYPE].m_readValue;
    SetFullCircleLimits(p, blockType);
    const int32_t model = p.m_modelType;

    // What the camera cannot report counts as read.
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE, m_settings[S_WHITE_BALANCE]);
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_RED]);
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_BLUE]);
    markUnsupported(ZRN_FEATURE_EXPOSURE_MODE, m_settings[S_EXPOSURE_MODE]);
    markUnsupported(ZRN_FEATURE_DEFOG, m_settings[S_DEFOG]);
    maskUnsupported(ZRN_FEATURE_WIDE_DYNAMIC_RANGE, m_settings[S_WDR]);

    p.ResetModelLimits();
    p.m_brightnessRangeState = ZRN_STATUS_OK;
    p.m_irisRangeState = ZRN_STATUS_OK;
    p.m_gainRangeState = ZRN_STATUS_OK;
    if (!IsFeatureSupported(ZRN_FEATURE_IRIS_POSITION))
        p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState = ZRN_STATUS_OK;
    if (!IsFeatureSupported(ZRN_FEATURE_GAIN_POSITION))
        p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN).m_readState = ZRN_STATUS_OK;
    markUnsupported(ZRN_FEATURE_BRIGHTNESS, m_settings[S_BRIGHTNESS]);
    maskUnsupported(ZRN_FEATURE_SLOW_SHUTTER, m_settings[S_SLOW_SHUTTER]);
    markUnsupported(ZRN_FEATURE_DAY_SHUTTER, m_settings[S_DAY_SHUTTER]);
    markUnsupported(ZRN_FEATURE_NIGHT_SHUTTER, m_settings[S_NIGHT_SHUTTER]);
    markUnsupported(ZRN_FEATURE_LIGHT_LEVEL, m_settings[S_LIGHT_LEVEL]);
    markUnsupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE, m_settings[S_BLOCK_CAMERA_TYPE]);
    markUnsupported(ZRN_FEATURE_PASS_THROUGH, m_settings[S_PASS_THROUGH]);

    // Preset names: the analog models cannot give them before firmware 5.1.28c, and on later
    // firmware two of them are not readable.
    if (model == 7 || model == 13 || model == 14) {
        ZRN_Version lastWithoutNames;
        // The limit is parsed into a version object so that the comparison goes by the parts of
        // the version and its letter suffix, not by plain text order.
        lastWithoutNames.Parse(L"5.1.28c    ", ZRN_Version::ZRN_FORM_NUMBERS);
        const ZRN_Version& firmware = m_versions[1];
        if (firmware.IsAtMostWithSuffix(lastWithoutNames)) {
            std::wstring text;
            firmware.ToString(text);
            ZRN_LOG(ZRN_LOG_INFO, L"Cohu - Skip reading preset names for version %S", text.c_str());
            // The count is cut to the table size, so the loop cannot run past m_presets even if
            // m_presetCount were larger.
            const int32_t count = std::min<int32_t>(m_presetCount, MAX_PRESETS);
            for (int32_t i = 0; i < count; ++i) {
                m_presets[i].m_nameReadState = ZRN_STATUS_OK;
                // Indexes start at 0 but names at 1: index 0 becomes "Preset 1" and index 9
                // becomes "Preset 10".
                m_presets[i].m_nameRead = L"Preset " + std::to_wstring(i + 1);
            }
            // The list as a whole must count as read too, or the names would still be asked for.
            // The branch for later firmware leaves it alone, because its remaining names do come
            // from the camera.
            m_presetNamesToRead = ZRN_STATUS_OK;
        } else {
            // Counted as in the substitute names above, indexes 33 and 50 are presets 34 and 51.
            // They are set without a look at m_presetCount, so the table must keep at least 51
            // rows.
            for (int32_t i : {33, 50}) {
                m_presets[i].m_nameReadState = ZRN_STATUS_OK;
                m_presets[i].m_nameRead = L"Unable to read";
            }
        }
    }
    if (!IsFeatureSupported(ZRN_FEATURE_CURRENT_PRESET)) markRead(m_settings[S_CURRENT_PRESET]);

    // Presets kept in the camera itself: their number follows the block camera.
    int32_t count = 0;
    // Same rule as for Pelco-D: 6 for type 2, 16 for type 9 and zero for the rest, with an error
    // logged unless the type is 255. Changes to the numbers have to be made in both methods.
    if (IsFeatureSupported(ZRN_FEATURE_BLOCK_CAMERA_PRESETS)) {
        if (blockType == 2) {
            count = 6;
        } else if (blockType == 9) {
            count = 16;
        } else if (blockType != 255) {
            ZRN_LOG(ZRN_LOG_ERROR,
                    L"Cohu - Camera presets are supported but the block camera type is unknown (%d); setting zero "
                    L"presets",
                    blockType);
        }
    }
    ZRN_CameraSetting& cameraPresets = m_settings[S_CAMERA_PRESET_COUNT];
    cameraPresets.m_readValue = count;
    cameraPresets.m_readState = ZRN_STATUS_OK;
    cameraPresets.m_writeState = ZRN_STATUS_OK;

    // The ID lines of a Cohu camera: two plain lines and three alarm lines.
    static const struct {
        const wchar_t* text;
        int32_t alarm;
    } idLines[MAX_ID_LINES] = {{L"ID Line 1", 0},
                               {L"ID Line 2", 0},
                               {L"ID Line 3 (Alarm 1)", 1},
                               {L"ID Line 4 (Alarm 2)", 1},
                               {L"ID Line 5 (Alarm Line 3)", 1}};
    // The table above has exactly five entries. A larger MAX_ID_LINES would leave null texts at
    // its end for the loop below to assign, and a smaller one would not compile.
    m_idLineCount = MAX_ID_LINES;
    m_idLinePosition = 1;
    m_idLineGrouping = 0;
    for (int32_t i = 0; i < MAX_ID_LINES; ++i) {
        m_idLines[i].m_textRead = idLines[i].text;
        m_idLines[i].m_alarmBlink = idLines[i].alarm;
    }
    return ZRN_STATUS_OK;
}

// Most settings are given fixed answers here, since the block camera stands alone. Counts of
// tours, ID lines and camera presets drop to 0 and the preset count to 1, which makes the request
// methods refuse the indexes that do not exist.
ZRN_Status ZRN_Camera::SetHitachiCameraDefaults() {
    ZRN_Lock lock(m_lock);
    if (!m_parameters) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_CameraParameters& p = *m_parameters;
    auto markRead = [](ZRN_CameraSetting& s) { s.m_readState = ZRN_STATUS_OK; };
    // The value is stored before the state turns to OK, so code that checks the state first does
    // not pick up the old value.
    auto readAs = [](ZRN_CameraSetting& s, int32_t value) {
        s.m_readValue = value;
        s.m_readState = ZRN_STATUS_OK;
    };

    // A block camera on its own: always in its normal mode, powered, live, with the white balance
    // and the exposure of its own settings.
    ZRN_CameraSetting& mode = m_settings[S_DEVICE_MODE];
    mode.m_writeValue = 0;
    mode.m_writeState = ZRN_STATUS_OK;
    readAs(mode, 0);
    readAs(m_settings[S_CAMERA_POWER], 0);
    readAs(m_settings[S_VIDEO_OUTPUT], 0);
    readAs(m_settings[S_WHITE_BALANCE], 0);
    markRead(m_settings[S_GAIN_RED]);
    markRead(m_settings[S_GAIN_BLUE]);
    markRead(m_settings[S_EXPOSURE_MODE]);
    markRead(m_settings[S_DEFOG]);
    markRead(m_settings[S_WDR]);

    // One preset, kept in the camera's own memory, without a name to read.
    m_presetCount = 1;
    // With a count of 1 CheckPreset accepts index 0 alone. The name states are still set for the
    // whole table, so no row from an earlier camera is left waiting.
    for (PresetRow& row : m_presets) row.m_nameReadState = ZRN_STATUS_OK;
    m_presetNamesToRead = ZRN_STATUS_OK;
    markRead(m_settings[S_CURRENT_PRESET]);

    // Reports the highest permitted value as the current one, so it depends on m_maxAgcMax having
    // been set before this call.
    readAs(m_settings[S_MAX_AGC], m_maxAgcMax.load());
    for (int32_t index : {S_IMAGE_STABILIZATION, S_SHUTTER_SPEED, S_SLOW_SHUTTER, S_DAY_SHUTTER, S_NIGHT_SHUTTER,
                          S_DAY_NIGHT, S_LIGHT_LEVEL})
        readAs(m_settings[index], -1);
    // Given 0 like the other fixed answers, while the settings in the loop above get -1 in place
    // of an earlier camera's values.
    readAs(m_settings[S_EIS_PAN_TILT], 0);

    // No tours, position label or ID lines. With a tour count of 0 there is no tour to read.
    m_tourCount = 0;
    // Requests queued while tours were still available are withdrawn, since StartTour and StopTour
    // now refuse every index and could not change them.
    for (TourRow& tour : m_tours) {
        tour.m_startPending = false;
        tour.m_stopPending = false;
        tour.m_readState = ZRN_STATUS_OK;
    }
    m_toursPending = false;
    markRead(m_settings[S_POSITION_LABEL]);
    // With no ID lines there is no line to read either: a read of line 0 would be refused as
    // beyond the count and end the reading of the camera's state.
    m_idLineCount = 0;
    for (IdLineRow& row : m_idLines) row.m_textReadState = ZRN_STATUS_OK;
    m_idLinesToRead = ZRN_STATUS_OK;

    // The type is left for reading if the feature is supported; pass-through on the next line is
    // closed regardless.
    if (!IsFeatureSupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE)) markRead(m_settings[S_BLOCK_CAMERA_TYPE]);
    markRead(m_settings[S_PASS_THROUGH]);
    // The camera is the block camera: no presets of a block camera behind it.
    for (CameraPresetRow& row : m_cameraPresets) {
        row.m_saveState = ZRN_STATUS_OK;
        row.m_loadState = ZRN_STATUS_OK;
        row.m_resetState = ZRN_STATUS_OK;
    }
    // Lowered after the rows were set to OK, so neither the rows nor the flag hold a command for
    // camera presets that do not exist.
    m_cameraPresetsToWrite = false;
    readAs(m_settings[S_CAMERA_PRESET_COUNT], 0);

    // The limits of the model: no pan or tilt, the gain range of the white balance, the
    // brightness range of the register offsets, no digital zoom maximum to choose.
    p.m_panMin = 0;
    p.m_panMax = 0;
    p.m_panLimitsState = ZRN_STATUS_OK;
    p.m_tiltMin = 0;
    p.m_tiltMax = 0;
    p.m_tiltLimitsState = ZRN_STATUS_OK;
    // The gain range is 2 to 514 here, not the 0 to 255 that SetFullCircleLimits gives, which is
    // why that helper is not called.
    p.m_redGainMin = 2;
    p.m_redGainMax = 514;
    p.m_redGainRangeState = ZRN_STATUS_OK;
    p.m_blueGainMin = 2;
    p.m_blueGainMax = 514;
    p.m_blueGainRangeState = ZRN_STATUS_OK;
    p.m_brightnessMin = -10;
    p.m_brightnessMax = 10;
    p.m_irisRangeState = ZRN_STATUS_OK;
    p.m_maxDigitalZoom.m_readValue = 100;
    p.m_maxDigitalZoom.m_readState = ZRN_STATUS_OK;
    // On and off hold the same 100, so switching digital zoom changes nothing in the
    // magnification.
    p.m_digitalZoomOff = 100;
    p.m_digitalZoomOn = 100;
    p.ResetModelLimits();
    if (!IsFeatureSupported(ZRN_FEATURE_IRIS_POSITION))
        p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState = ZRN_STATUS_OK;
    if (!IsFeatureSupported(ZRN_FEATURE_GAIN_POSITION))
        p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN).m_readState = ZRN_STATUS_OK;
    // Reported as on, without a read; auto focus is not touched here and keeps its state.
    p.m_autoIris.m_readValue = 1;
    p.m_autoIris.m_readState = ZRN_STATUS_OK;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::SetOnvifCameraDefaults() {
    ZRN_Lock lock(m_lock);
    // The communication parameters are required here and not just consulted, because the service
    // address is built from them.
    if (!m_parameters || !m_commParams) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_CameraParameters& p = *m_parameters;
    auto markRead = [](ZRN_CameraSetting& s) { s.m_readState = ZRN_STATUS_OK; };
    auto markUnsupported = [&](int32_t feature, ZRN_CameraSetting& s) {
        if (!IsFeatureSupported(feature)) markRead(s);
    };

    // This step can fail and comes first, so a refused address ends the call before any default
    // has been changed.
    ZRN_Status st = m_commParams->SetDeviceServiceUrl(L"http://" + m_commParams->GetAddress().GetText() +
                                                      ZRN_CameraCommParams::GetDefaultServicePath());
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    SetFullCircleLimits(p, m_settings[S_BLOCK_CAMERA_TYPE].m_readValue);
    // Must follow SetFullCircleLimits, which sets both upper ends to 255. The lower ends stay at
    // 0, so the gains run from 0 to 100.
    p.m_redGainMax = 100;
    p.m_blueGainMax = 100;
    p.ResetModelLimits();
    p.m_brightnessRangeState = ZRN_STATUS_OK;
    p.m_irisRangeState = ZRN_STATUS_OK;
    p.m_gainRangeState = ZRN_STATUS_OK;
    // Both count as on until something else is stored; with the state at OK they are not waiting
    // for a read.
    p.m_autoFocus.m_readValue = 1;
    p.m_autoFocus.m_readState = ZRN_STATUS_OK;
    p.m_autoIris.m_readValue = 1;
    p.m_autoIris.m_readState = ZRN_STATUS_OK;

    // What the camera cannot report counts as read.
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE, m_settings[S_WHITE_BALANCE]);
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_RED]);
    markUnsupported(ZRN_FEATURE_WHITE_BALANCE_GAIN, m_settings[S_GAIN_BLUE]);
    markUnsupported(ZRN_FEATURE_EXPOSURE_MODE, m_settings[S_EXPOSURE_MODE]);
    markUnsupported(ZRN_FEATURE_DEFOG, m_settings[S_DEFOG]);
    // The 1 goes in by reference, and a 0 coming back means that the feature is masked out, in
    // which case the setting counts as read.
    int32_t wdr = 1;
    MaskUnsupportedFeature(ZRN_FEATURE_WIDE_DYNAMIC_RANGE, wdr);
    if (wdr == 0) markRead(m_settings[S_WDR]);
    markUnsupported(ZRN_FEATURE_BRIGHTNESS, m_settings[S_BRIGHTNESS]);
    if (!IsFeatureSupported(ZRN_FEATURE_IRIS_POSITION))
        p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_IRIS).m_readState = ZRN_STATUS_OK;
    if (!IsFeatureSupported(ZRN_FEATURE_GAIN_POSITION))
        p.GetAxis(ZRN_CameraParameters::ZRN_AXIS_GAIN).m_readState = ZRN_STATUS_OK;
    markUnsupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE, m_settings[S_BLOCK_CAMERA_TYPE]);
    markUnsupported(ZRN_FEATURE_PASS_THROUGH, m_settings[S_PASS_THROUGH]);
    // Marked whatever the model supports, so slow shutter is not read over ONVIF.
    markRead(m_settings[S_SLOW_SHUTTER]);

    // Only the read side is fixed at 0; unlike the other defaults that set the device mode, this
    // leaves its write side as it was.
    for (int32_t index : {S_DEVICE_MODE, S_DEVICE_VALUE}) {
        ZRN_CameraSetting& setting = m_settings[index];
        setting.m_readValue = 0;
        setting.m_readState = ZRN_STATUS_OK;
    }
    ZRN_CameraSetting& cameraPresets = m_settings[S_CAMERA_PRESET_COUNT];
    // A count of 0 switches off the camera preset commands here, whatever block camera is behind
    // the unit.
    cameraPresets.m_readValue = 0;
    cameraPresets.m_readState = ZRN_STATUS_OK;
    markRead(m_settings[S_CURRENT_PRESET]);
    m_idLineCount = 0;
    // Rows and list are both marked along with the zero count, for the reason given in the Hitachi
    // defaults: a read of a line beyond the count would be refused.
    for (IdLineRow& row : m_idLines) row.m_textReadState = ZRN_STATUS_OK;
    m_idLinesToRead = ZRN_STATUS_OK;
    return ZRN_STATUS_OK;
}

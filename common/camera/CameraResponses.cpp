// ZRN_Camera: reading the replies that carry lists and texts (model, names, tours, properties, status).
#include "camera/Camera.h"
#include "camera/CameraInternal.h"
#include "camera/CameraParameters.h"
#include "camera/IDeviceProperties.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/Message.h"
#include "core/LogSite.h"

// Turns finished reply messages into camera state. Values are taken out of a message by position,
// checked, stored with a read state, and in most cases reported through FireSetting or
// FireOpenState. The model, tour and property readers give up at the first bad entry, the text
// reader keeps a failure in its row, and the two status readers go on past a bad entry and hand
// the first failure to KeepStoreFailure. A state set back to kNotRead here is work for the
// scheduler, which sends the next read for it.
ZRN_SOURCE_FILE();

using namespace ZRN_CameraInternal;

// The reply is checked twice before anything in the camera changes: the model must be readable and
// VerifyModelReply must accept it. A reply that fails either check leaves m_modelToRead set, so
// the model stays the scheduler's next state to read.
ZRN_Status ZRN_Camera::CompleteModelGet(ZRN_Message* message) {
    uint32_t model = 0;
    ZRN_Status st = message->GetResultUint(0, model);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = VerifyModelReply(message);
    if (st == ZRN_STATUS_CAMERA_MODEL_INCORRECT) ZRN_LOG(ZRN_LOG_ERROR, L"Failed to verify camera model");
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // While the first reading is still going on, the announcement names the model. Setting
    // m_readingAnnounced here keeps StartNextOperation from reporting open state 2 a second time.
    if (!m_readingFinished) {
        m_readingAnnounced = true;
        ZRN_LOG(ZRN_LOG_EVENT, L"Open camera model %d succeeded; reading camera state.", static_cast<int32_t>(model));
        FireOpenState(2, ZRN_STATUS_OK);
    }
    if (ZRN_CameraParameters* p = m_parameters) {
        // The scheduler asks for the model ahead of all other states while this flag is set, so
        // leaving it set would send the same request again on the next pass.
        p->m_modelToRead = false;
        const int32_t type = static_cast<int32_t>(model);
        // Block cameras answer their model byte, not a model type: the class the learn chose
        // stays, and so do the states read for it.
        if (p->ModelGetAnswersModelType() && type != p->m_modelType) {
            // The camera is of the model it reported from here on (GetModelType answers it), and
            // its states start over for that model; what the model get stored (the serial
            // number) stays. The device properties record is the user's and the panels', read
            // and written on their thread: it is not touched from here.
            p->m_modelType = type;
            // The new type is in place in both records before the states are reset, and the report
            // comes last, so whatever the report sets off already finds the new model.
            if (m_commParams) m_commParams->SetModelType(type);
            ResetState(kNotRead);
            FireSetting(ZRN_SETTING_MODEL_TYPE);
        }
    }
    return ZRN_STATUS_OK;
}

// Stores one preset name or one ID line, as presets selects. A failure is kept in the row as
// kReadError with the text "Read Error" and the method still returns OK, so one unreadable text
// does not end the reading of the others.
ZRN_Status ZRN_Camera::CompleteTextRead(ZRN_Message* message, bool presets) {
    const uint32_t maxIndex = presets ? MAX_PRESETS - 1 : MAX_ID_LINES - 1;
    uint32_t sent = 0;
    message->GetArgUint(0, sent);
    // An index past the table falls back to row 0, which keeps the subscripts below inside the
    // arrays.
    if (sent > maxIndex) sent = 0;  // the caller checked the index sent
    uint32_t received = 0;
    std::wstring text;
    ZRN_Status failure = message->GetResultUint(0, received);
    if (failure == ZRN_STATUS_OK) failure = message->GetResultWString(1, text);
    // An answer for another row counts as a failure of the row that was asked for. With 3 sent and
    // 4 received, row 3 becomes a read error and row 4 is left alone.
    if (failure == ZRN_STATUS_OK && received != sent) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Send index does not match receive index: send %u / recv %u", sent, received);
        failure = ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
    }
    // The index sent is within the table, so an index past it has already failed the comparison
    // above when both results were readable. This adds the log line and keeps a failure found
    // earlier.
    if (received > maxIndex) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Text index \"%d\" is out of bounds", static_cast<int32_t>(received));
        if (failure == ZRN_STATUS_OK) failure = ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
    }
    // The row asked for takes the answer (or the read error), so that it never stays in progress.
    std::atomic<ZRN_Status>& rowState = presets ? m_presets[sent].m_nameReadState : m_idLines[sent].m_textReadState;
    std::wstring& rowText = presets ? m_presets[sent].m_nameRead : m_idLines[sent].m_textRead;
    // This is the state of the list as a whole, which the scheduler checks before it asks for the
    // next text. The row has its own state beside it.
    std::atomic<ZRN_Status>& flag = presets ? m_presetNamesToRead : m_idLinesToRead;
    if (failure != ZRN_STATUS_OK) {
        rowState = kReadError;
        rowText = L"Read Error";
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Timeout or invalid response was ignored: %S; continuing",
                GetStatusName(failure));
    } else {
        // While the list is still being read, a readable answer settles the row. Once the list is
        // marked OK, the status that came with the text decides, and a pending one sends the row
        // round again.
        if (flag != ZRN_STATUS_OK) {
            rowState = ZRN_STATUS_OK;
        } else {
            ZRN_Status resultStatus = ZRN_STATUS_OK;
            message->GetResultStatus(1, resultStatus);
            if (IsPendingRead(resultStatus)) {
                rowState = kNotRead;
                if (presets) {
                    // The order matters: RunDelayedRead moves a state on only from kReadDelayed,
                    // so the flag has to hold that value before the wait is scheduled. ID lines
                    // skip the wait and are open to the next pass at once.
                    flag = kReadDelayed;
                    ScheduleSettingRead(flag, READ_DELAY_MS);
                } else {
                    flag = kNotRead;
                }
            } else {
                rowState = resultStatus;
            }
        }
        // The text is kept even when the row is to be read again, so the row shows the latest
        // answer in the meantime.
        rowText = text;
    }
    // Preset names are reported once no later row is waiting, not one by one. With rows 5 and 9
    // unread, the answer for 5 is stored silently and the answer for 9 brings the report.
    if (presets) {
        bool more = false;
        for (uint32_t later = sent + 1; later < static_cast<uint32_t>(MAX_PRESETS) && !more; ++later)
            more = m_presets[later].m_nameReadState == kNotRead;
        if (!more) FireSetting(ZRN_SETTING_PRESET_NAMES);
    }
    return ZRN_STATUS_OK;
}

// Reads one tour, all or nothing. The reply holds the tour index followed by a preset and a dwell
// for each step, and the steps are gathered in a local array so that a bad entry halfway leaves
// the stored steps as they were.
ZRN_Status ZRN_Camera::CompleteTourRead(ZRN_Message* message) {
    uint32_t sent = 0;
    ZRN_Status st = message->GetArgUint(0, sent);
    // Without a valid index there is no row to mark, so this return does not go through fail
    // below.
    if (st != ZRN_STATUS_OK || sent >= static_cast<uint32_t>(MAX_TOURS)) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    TourRow& tour = m_tours[sent];
    // Every later failure leaves through here, which takes the row out of progress and reports it
    // before the status is passed on.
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
    // One entry is the index and the rest are pairs: a count of 7 gives (7 - 1) / 2 = 3 steps, and
    // a count of 1 is an empty tour. Even counts, 0 included, hold half a pair or no index and are
    // refused below.
    const uint32_t steps = count > 0 ? (count - 1) / 2 : 0;
    if (static_cast<int32_t>(sent) >= m_tourCount || count % 2 == 0 || steps > static_cast<uint32_t>(MAX_TOUR_STEPS) ||
        static_cast<int32_t>(steps) > m_maxTourSteps)
        return fail(ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
    ZRN_stTourStep read[MAX_TOUR_STEPS];
    for (uint32_t i = 0; i < steps; ++i) {
        uint32_t preset = 0, dwell = 0;
        // Step i sits at results 1 + 2i and 2 + 2i, so step 0 is read from 1 and 2, and step 2
        // from 5 and 6.
        st = message->GetResultUint(1 + 2 * i, preset);
        if (st == ZRN_STATUS_OK) st = message->GetResultUint(2 + 2 * i, dwell);
        if (st != ZRN_STATUS_OK) return fail(ZRN_FAIL(st));
        read[i] = {static_cast<int32_t>(preset), static_cast<int32_t>(dwell)};
    }
    // The unused places are overwritten too, with preset -1 and dwell 0, so that the tail of a
    // longer tour read earlier does not survive.
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_TOUR_STEPS); ++i)
        tour.m_steps[i] = i < steps ? read[i] : ZRN_stTourStep{-1, 0};
    tour.m_stepCount = static_cast<int32_t>(steps);
    tour.m_readState = ZRN_STATUS_OK;
    FireSetting(ZRN_SETTING_TOUR);
    return ZRN_STATUS_OK;
}

// Argument i of the request names the property that result i answers, so both are read with the
// same index. Edits made before a bad entry stay in the record, but the record is then not marked
// as loaded.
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
            // An empty text is not parsed: the default address is passed on instead, so a property
            // without a value does not fail the reply.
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
            // A kind that is not handled here fails the whole reply.
            st = ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    // Reached when no entry failed. A count of 0 skips the loop and also ends here.
    m_deviceProperties->SetLoaded(3);
    return ZRN_STATUS_OK;
}

// Takes a whole set of settings from one reply, each from a fixed position, for example the
// exposure mode from 9 and the shutter speed from 10. A bad entry does not stop the ones after it.
ZRN_Status ZRN_Camera::CompleteStatusList(ZRN_Message* message) {
    ZRN_CameraParameters* p = m_parameters;
    uint32_t count = 0;
    message->GetResultCount(count);
    ZRN_Status first = ZRN_STATUS_OK;
    // A null setting is passed over and does not count as a failure. Otherwise ReadRule fills
    // value and state, and the first failure is remembered.
    auto read = [&](uint32_t index, ZRN_CameraSetting* s, int32_t settingId, bool delayed) {
        if (!s) return;
        const ZRN_Status st = ReadRule(message, index, s->m_readValue, s->m_readState, settingId, delayed);
        if (st != ZRN_STATUS_OK && first == ZRN_STATUS_OK) first = st;
    };
    bool blockTypeChanged = false;
    if (IsFeatureSupported(ZRN_FEATURE_BLOCK_CAMERA_TYPE)) {
        // The old value is kept for comparison. What follows from a change waits until the end of
        // the method, so the feature checks in between do not run on flags updated halfway through
        // the list.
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
        // Two entries make up the slow shutter: 12 says whether it is on and 11 holds the value.
        // With 12 = 1 and 11 = 4 the setting reads 4, and with 12 = 0 it stays 0. The report is
        // made here, after both, and entry 12 is therefore read with the id -1.
        ZRN_CameraSetting& slow = m_settings[S_SLOW_SHUTTER];
        read(12, &slow, -1, false);
        uint32_t value11 = 0;
        if (slow.m_readValue != 0 && message->GetResultUint(11, value11) == ZRN_STATUS_OK)
            slow.m_readValue = static_cast<int32_t>(value11);
        FireSetting(ZRN_SETTING_SLOW_SHUTTER);
    }
    if (p) {
        // Iris and gain positions live in axis states rather than in settings, so they go to
        // ReadRule directly and keep the first failure themselves.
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
        // A changed maximum makes the stored zoom position stale, so it is read again. A delayed
        // read already waiting does that on its own and keeps its delay.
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
        // Short lists end before these entries. With a count of 24, entry 23 is taken while 24 and
        // 25 are skipped, their settings keep what they had, and no failure is noted.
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

// Handles two reply layouts that share four flags. The short one holds them at 0 to 3 and the
// wiper at 4, while the dsp one holds them at 5 to 8 and has other settings around them.
ZRN_Status ZRN_Camera::CompleteCohuStatus(ZRN_Message* message, bool dsp) {
    // A timeout counts as success here, and the values stored earlier stay as they are.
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
    // The base of the shared flags: the camera power is read from 1 in the short layout and from 6
    // in the dsp one.
    const uint32_t f = dsp ? 5 : 0;
    uint32_t v = 0;
    // The flag is inverted: 0 from the camera is stored as 1, and anything else as 0. Auto focus
    // below follows the same rule.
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
        // Translates the camera's code into the value the setting uses: code 2 becomes 8. Codes
        // from 9 up are logged and stored as 0.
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
        // The zoom position is read again after every readable maximum, whether or not it changed,
        // unlike in CompleteStatusList.
        p->GetAxis(ZRN_CameraParameters::ZRN_AXIS_ZOOM).m_readState = kNotRead;
    }
    if (take(1, v)) {
        static const int32_t kShutter[] = {0, 2, 4, 8, 15, 30, 60, 120, 180, 250, 500, 1000, 2000, 4000, 10000, 30000};
        // Code 5 gives 30. A code past the table is stored as -1, so an unknown speed replaces the
        // old one rather than hiding behind it.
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
        // The two ranges join into one run of presets: 16 to 62 become 0 to 46, and 96 to 112
        // become 47 to 63. The value 73 stands for no current preset and is stored as -1. Other
        // values are logged and leave the setting untouched.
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
        // The codes are not the setting's values: 0 is stored as 2, 1 stays 1, and others are
        // logged and stored as 0.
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

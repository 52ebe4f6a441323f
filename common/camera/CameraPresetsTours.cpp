// ZRN_Camera: presets, camera presets, tours and zones.
#include "camera/Camera.h"
#include "camera/CameraInternal.h"
#include "camera/CameraParameters.h"
#include "comm/Message.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"

// Turns requests about presets, camera presets, tours and zones into marks in per-item tables. A
// request is checked and marked under m_lock together with a table-wide flag, then ProcessPending
// is called after the lock's scope has closed, so the request methods must not be folded into one
// locked block. The name, tour and zone getters answer from the same tables rather than from the
// camera. The two power-on default commands bypass the tables and start a message at once. Tours
// can also be built step by step in a scratch list, which is handed to SetTour on commit.
ZRN_SOURCE_FILE();

using namespace ZRN_CameraInternal;

// ================================================================================= presets

ZRN_Status ZRN_Camera::CheckPreset(int32_t preset) {
    // Both bounds matter: MAX_PRESETS protects the table, m_presetCount is the number this camera
    // uses. With a count of 10, index 9 passes and index 10 is refused. Callers hold m_lock
    // already.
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
        // Remembers which preset was asked for; the cached current preset stays as it is until the
        // camera has answered.
        m_lastSavedPreset = preset;
        // The camera is at the preset once it answered the save (the dispatcher notes it).
        m_presets[preset].m_nameReadState = kNotRead;
        // Index 59 gets this far only if at least 60 presets are configured. Model type 8 is the
        // exception for which no exposure reads are marked.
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
        // The camera is at the preset once it answered the recall (the dispatcher notes it).
        for (int32_t axis : {ZRN_CameraParameters::ZRN_AXIS_PAN, ZRN_CameraParameters::ZRN_AXIS_TILT,
                             ZRN_CameraParameters::ZRN_AXIS_ZOOM, ZRN_CameraParameters::ZRN_AXIS_FOCUS})
            MarkPositionReadAfterMove(axis);
        // A recall can change more than the position, so the cached exposure values are marked for
        // reading again along with the four axes.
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
        // The new name also becomes the read copy, counted as read, so GetPresetName returns it
        // before the camera has taken the write.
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
        // Two marks belong together: the row says which name is wanted, the camera-wide state says
        // that there are names to read at all.
        m_presetNamesToRead = kNotRead;
    }
    return ProcessPending();
}

// Checks the table size but not m_presetCount, so rows beyond the configured count can be looked
// at. The name is filled in even if the returned state is not OK; after RequestPresetName that
// state is kNotRead until an answer changes it.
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

// MAX_PRESETS itself is a valid count, and 0 makes CheckPreset refuse every index. Lowering the
// count leaves the rows above it untouched.
ZRN_Status ZRN_Camera::SetPresetCount(int32_t count) {
    if (count < 0 || count > MAX_PRESETS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_presetCount = count;
    return ZRN_STATUS_OK;
}

// Works on the cached value. With 10 presets a cached 9 is returned, while -1 (set by StartTour)
// or 12 gives -1 and a failure status.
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
    // No preset row is marked here, so neither the preset tables nor ProcessPending take part.
    // StartChild runs only if the message could be created.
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

// The per-protocol defaults set this value, for example 6 for block camera type 2. While it is 0
// or less, every save, load and reset of a camera preset is refused.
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
        // Loading a camera preset can change the exposure, so its cached values are marked for
        // reading again; a save or a reset leaves them alone.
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

// Unlike save, load and reset, this accepts a slot beyond the camera's own count and returns
// whatever name the row holds.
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
        // A null step array is accepted only with a count of 0, which sets an empty tour. The
        // count must fit both the table row and m_maxTourSteps, the limit of this camera.
        if (tour < 0 || tour >= MAX_TOURS || tour >= m_tourCount || count < 0 || count > MAX_TOUR_STEPS ||
            count > m_maxTourSteps || (count > 0 && !steps)) {
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        TourRow& t = m_tours[tour];
        t.m_readState = ZRN_STATUS_OK;
        t.m_writeState = ZRN_STATUS_OK;
        // The row is emptied before the steps are checked. If step 3 of 5 is invalid, the call
        // fails with a step count of 0 and a write state of OK, so this row is not marked for
        // writing.
        t.m_stepCount = 0;
        for (int32_t i = 0; i < count; ++i) {
            const ZRN_stTourStep& s = steps[i];
            if (s.m_preset < 0 || s.m_preset >= MAX_PRESETS || s.m_preset >= m_presetCount || s.m_dwell < 0 ||
                s.m_dwell > MAX_TOUR_DWELL) {
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            t.m_steps[i] = s;
        }
        // Rows past the new end are overwritten with preset -1, which SetTour itself refuses as a
        // step, so no step of a longer earlier tour remains.
        for (int32_t i = count; i < MAX_TOUR_STEPS; ++i) t.m_steps[i] = {-1, 0};
        t.m_writeState = kNotWritten;
        t.m_stepCount = count;
        m_toursPending = true;
    }
    return ProcessPending();
}

// The count works both ways: the room in the caller's array goes in, the number of steps comes
// out. For a tour of 5 steps a count of 4 fails and comes back as 0, so the needed size is not
// reported. An empty tour succeeds even with a null array.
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
        // A start cancels a stop that is still waiting, so the later request wins.
        m_tours[tour].m_stopPending = false;
        m_toursPending = true;
        // A running tour moves the camera between presets, so the current one is unknown. Counting
        // -1 as read makes GetCurrentPreset fail instead of returning the preset from before the
        // tour.
        m_settings[S_CURRENT_PRESET].m_readValue = -1;
        m_settings[S_CURRENT_PRESET].m_readState = ZRN_STATUS_OK;
    }
    return ProcessPending();
}

ZRN_Status ZRN_Camera::StopTour(int32_t tour) {
    {
        ZRN_Lock lock(m_lock);
        if (tour < 0 || tour >= MAX_TOURS || tour >= m_tourCount) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // A start that has not gone out yet goes out first (the start is sent before the stop).
        m_tours[tour].m_stopPending = true;
        m_toursPending = true;
    }
    return ProcessPending();
}

// There is one scratch list per camera, so beginning again, even for another tour, drops the steps
// collected so far.
ZRN_Status ZRN_Camera::BeginTourEdit(int32_t tour) {
    ZRN_Lock lock(m_lock);
    if (tour < 0 || tour >= m_tourCount || tour >= MAX_TOURS) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_tourEditIndex = tour;
    m_scratchTour.clear();
    return ZRN_STATUS_OK;
}

int32_t ZRN_Camera::GetTourEditIndex() {
    ZRN_Lock lock(m_lock);
    return m_tourEditIndex;
}

// Needs an open edit. Preset and dwell are not checked here but in SetTour, so a bad step shows up
// as a failed commit.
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
        // A wrong tour number leaves the edit open, and the caller can commit again with the right
        // one.
        if (tour < 0 || tour >= m_tourCount || tour != m_tourEditIndex) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // The edit is closed before SetTour runs. If SetTour then refuses a step, the collected
        // steps are gone and the caller has to start over with BeginTourEdit.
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

// The ranges include both ends, and one with its last below its first, such as 0 to -1, matches no
// zone. The kind is a ZoneKind here, not the command number of MarkZone.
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
        // The command number decides which range the zone must lie in. Delete and the two edges (0
        // to 2) take either range, privacy video (3) needs a privacy zone, and the sector label
        // commands (4 and 5) need a sector.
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
                // A null text clears the label. Other command numbers above 4 or below 0 would
                // also land here, so a new command needs its own case.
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

// DeleteZone takes the lock itself, so the range is copied first. The loop stops at the first
// refused zone, with earlier deletions left queued; an empty range succeeds without doing
// anything.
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
    // MarkZone stores this value when the change is queued, so it can be ahead of what the camera
    // shows.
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

// Returns the write state of the label, so after SetSectorIdText the text comes with kNotWritten
// until the write has gone through.
ZRN_Status ZRN_Camera::GetSectorIdText(int32_t zone, std::wstring& text) {
    ZRN_Lock lock(m_lock);
    ZRN_Status st = CheckZone(zone, ZONE_SECTOR);
    if (st != ZRN_STATUS_OK) return st;
    text = m_zones[zone].m_labelText;
    return m_zones[zone].m_labelWriteState;
}

ZRN_Status ZRN_Camera::SetNorthOffsetPosition(int32_t position) {
    // The full circle stands as the range if GetPanLimits leaves the arguments alone. The accepted
    // position is only stored; nothing is queued for the camera.
    int32_t minimum = 0, maximum = 35999;
    GetPanLimits(minimum, maximum);
    if (position < minimum || position > maximum) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_northOffsetPosition = position;
    return ZRN_STATUS_OK;
}

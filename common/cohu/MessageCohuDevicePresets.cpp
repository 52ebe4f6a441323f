// ZRN_MessageCohu on the device side: presets, in-camera presets, tours, sectors and privacy
// zones, ID and alarm lines and the direction and position labels.
#include <string>
#include "camera/Camera.h"
#include "cohu/CohuTables.h"
#include "cohu/MessageCohu.h"
#include "core/LogSite.h"

// Serves the requests for what the camera stores or overlays: presets, tours, zones, text lines
// and labels. Each case reads its operand bytes in wire order through the next lambda, checks
// them, writes the log text and only then changes the camera. Numbers arrive as single characters
// counted from 1 and are turned into indexes from 0, while the log keeps the counted form. Queries
// echo the selecting byte ahead of fixed-length data and mark the answer as a response. A refused
// request still counts as handled.
ZRN_SOURCE_FILE();

namespace {

// Sector numbers are the bytes '1' (0x31) to 0x40; privacy zone numbers '1' to '8'.
int32_t SectorNumber(uint8_t b) { return b >= 0x31 && b <= 0x40 ? b - 0x30 : -1; }
// Both helpers return a number counted from 1, or -1 for a byte outside the range, so callers must
// test for a negative result before subtracting 1. As a zone, '3' gives 3 and '9' gives -1.
int32_t ZoneNumber(uint8_t b) { return b >= '1' && b <= '8' ? b - '0' : -1; }

}  // namespace

// Returns true for each code that has a case here, whether it was carried out or refused, and
// false for other codes before any data byte is read.
bool ZRN_MessageCohu::DecodePresetRequest(int32_t code, DeviceAnswer& a) {
    ZRN_Camera& camera = *dynamic_cast<ZRN_Camera*>(GetCamera());
    std::wostringstream& log = m_logText;
    std::wostringstream& replyLog = a.reply->LogText();
    uint8_t b = 0;
    uint8_t second = 0;
    ZRN_Status st = ZRN_STATUS_OK;
    // Reads the next data byte; false (and no answer) past the data.
    auto next = [&](uint8_t& value) {
        st = ReadData(value);
        if (st != ZRN_STATUS_OK) a.None(st);
        return st == ZRN_STATUS_OK;
    };
    // Returns true so that a case can refuse its operands and report the code as handled in one
    // statement.
    auto bad = [&]() {
        a.None(ZRN_STATUS_COM_MESSAGE_BAD);
        return true;
    };
    // Sectors and privacy zones are addressed through one common zone index, each kind starting at
    // its own first index. The requests number each kind from 1, so the first index has to be
    // added.
    int32_t sectorFirst = 0, sectorLast = 0, zoneFirst = 0, zoneLast = 0;
    camera.GetSectorRange(sectorFirst, sectorLast);
    camera.GetPrivacyZoneRange(zoneFirst, zoneLast);

    switch (code) {
        case ZRN_COHU_PRESET_GOTO: {
            if (!next(b)) return true;
            // The index counts from 0 and is negative for a byte that names no preset; the log
            // adds 1.
            const int32_t n = PresetCodeToIndex(b);
            if (n < 0) return bad();
            log << L"<PresetGoto><" << n + 1 << L">";
            camera.GotoPreset(n);
            return true;
        }
        case ZRN_COHU_PRESET_SAVE: {
            if (!next(b)) return true;
            // Two byte values of the save request are switches and not presets. They have to be
            // caught before PresetCodeToIndex, which would otherwise treat them as preset codes.
            if (b == 'u') {
                log << L"<SetCameraPassThrough=On>";
                camera.SetPassThrough(true);
                return true;
            }
            if (b == 'v') {
                // Starts at 0, so the toggle switches defog on if the call leaves the variable
                // alone. Only mode 1 counts as on; any other mode becomes 1.
                int32_t defog = 0;
                camera.GetDefogMode(defog);
                log << L"<DefogToggle=" << (defog == 1 ? L"Off>" : L"On>");
                camera.SetDefogMode(defog == 1 ? 0 : 1);
                return true;
            }
            const int32_t n = PresetCodeToIndex(b);
            if (n < 0) return bad();
            // Only the log text differs for preset 60; the camera gets index 59 through the same
            // SavePreset call.
            if (n == 59)
                log << L"<SetBlockCameraDefaults>";
            else
                log << L"<PresetSave><" << n + 1 << L">";
            camera.SavePreset(n);
            return true;
        }
        case ZRN_COHU_PRESET_NAME_GET: {
            if (!next(b)) return true;
            const int32_t n = PresetCodeToIndex(b);
            if (n < 0) return bad();
            std::wstring name;
            camera.GetPresetName(n, name);
            log << L"<PresetNameGet><" << n + 1 << L">";
            replyLog << L"<PresetNameGet><" << n + 1 << L"><" << name << L">";
            // The reply repeats the preset byte as it was received, followed by the name in a
            // field of 24, the same length the set request reads.
            a.text += static_cast<char>(b);
            a.text += TextField(name, 24, true);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_PRESET_NAME_SET: {
            if (!next(b)) return true;
            const int32_t n = PresetCodeToIndex(b);
            if (n < 0) return bad();
            std::wstring name;
            // The name is read completely before the camera is called, so a field that cannot be
            // read leaves the stored name as it was.
            st = ReadTextField(24, name);
            if (st != ZRN_STATUS_OK) {
                a.None(st);
                return true;
            }
            log << L"<PresetNameSet><" << n + 1 << L"><" << name << L">";
            camera.SetPresetName(n, name);
            return true;
        }
        case ZRN_COHU_CAMERA_PRESET: {
            // The action letter comes first and the slot letter second. The short circuit keeps
            // the second read from running after the first has failed, so the first error is the
            // one reported.
            if (!next(b) || !next(second)) return true;
            const int32_t slot = second - 'a';
            // Slot letters count from 'a', so 'c' is slot 2. A byte below 'a' gives a negative
            // slot, and the upper limit is whatever number of slots the camera reports.
            if (slot < 0 || slot >= camera.GetCameraPresetCount()) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Invalid camera preset index %u", static_cast<unsigned>(second - 'a'));
                return bad();
            }
            switch (b) {
                case 'L': log << L"<CameraPresetLoad>"; camera.LoadCameraPreset(slot); break;
                case 'R': log << L"<CameraPresetReset>"; camera.ResetCameraPreset(slot); break;
                case 'S': log << L"<CameraPresetSave>"; camera.SaveCameraPreset(slot); break;
                default:
                    ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Unknown camera preset control code %d", static_cast<int>(b));
                    return bad();
            }
            log << L"<" << slot + 1 << L">";
            return true;
        }
        case ZRN_COHU_TOUR_STATE_SET: {
            if (!next(b) || !next(second)) return true;
            // Tours '1' to '8' become 0 to 7. The bytes '3' and '1' start tour 2 in the camera's
            // count, and '3' and '0' stop it.
            const int32_t tour = b - '1';
            if (tour < 0 || tour > 7 || (second != '0' && second != '1')) return bad();
            log << L"<SetTourState><" << tour + 1 << L"><" << (second == '1' ? L"ON>" : L"OFF>");
            if (second == '1')
                camera.StartTour(tour);
            else
                camera.StopTour(tour);
            return true;
        }
        case ZRN_COHU_TOUR_PRESETS_GET:
        case ZRN_COHU_TOUR_DWELLS_GET: {
            if (!next(b)) return true;
            const int32_t tour = b - '1';
            if (tour < 0 || tour > 7) return bad();
            const bool presets = code == ZRN_COHU_TOUR_PRESETS_GET;
            ZRN_Camera::ZRN_stTourStep steps[ZRN_Camera::MAX_TOUR_STEPS];
            // The count goes in as the room in steps and comes back as the number of steps in use.
            // A tour that cannot be read is treated as empty, so its reply consists of end marks
            // alone.
            int32_t count = ZRN_Camera::MAX_TOUR_STEPS;
            if (camera.GetTour(tour, count, steps) != ZRN_STATUS_OK) count = 0;
            const wchar_t* tag = presets ? L"<TourPresetsGet><" : L"<TourDwellsGet><";
            log << tag << tour + 1 << L">";
            replyLog << tag << tour + 1 << L">";
            a.text += static_cast<char>(b);
            for (int32_t i = 0; i < ZRN_Camera::MAX_TOUR_STEPS; ++i) {
                if (i < count) {
                    // Values are shifted so that 16 is free as the end mark for presets: preset
                    // index 0 is sent as 17 and index 4 as 21. Dwells start at 16 itself, so a
                    // dwell of 10 is sent as 26.
                    const int32_t value = presets ? steps[i].m_preset + 17 : steps[i].m_dwell + 16;
                    a.text += static_cast<char>(value);
                    if (presets && i + 1 < count) replyLog << L"<" << steps[i].m_preset + 1 << L">";
                } else {
                    // Unused steps are filled up so that the reply has the same length for every
                    // tour.
                    a.text += static_cast<char>(16);
                }
            }
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_TOUR_PRESETS_SET:
        case ZRN_COHU_TOUR_DWELLS_SET: {
            if (!next(b)) return true;
            const int32_t tour = b - '1';
            if (tour < 0 || tour > 7) return bad();
            const bool presets = code == ZRN_COHU_TOUR_PRESETS_SET;
            ZRN_Camera::ZRN_stTourStep steps[ZRN_Camera::MAX_TOUR_STEPS];
            int32_t count = ZRN_Camera::MAX_TOUR_STEPS;
            // The request carries only presets or only dwells, while SetTour takes both. The
            // stored tour is therefore read first, so that the half that is not sent survives.
            if (camera.GetTour(tour, count, steps) != ZRN_STATUS_OK) count = 0;
            // Gives the steps past the stored ones a defined value; a preset request that
            // lengthens the tour gets a dwell of 0 for the new steps.
            for (int32_t i = count; i < ZRN_Camera::MAX_TOUR_STEPS; ++i) steps[i] = {0, 0};
            log << (presets ? L"<TourPresetsSet><" : L"<TourDwellsSet><") << tour + 1 << L">";
            // A tour whose step bytes hold no end mark (16) has all 32 steps.
            int32_t newCount = ZRN_Camera::MAX_TOUR_STEPS;
            for (int32_t i = 0; i < ZRN_Camera::MAX_TOUR_STEPS; ++i) {
                uint8_t step = 0;
                if (!next(step)) return true;
                // Presets may be 16 to 80, which is the end mark or an index from 0 to 63; dwells
                // may be 16 to 77, which is 0 to 61. One byte outside the range refuses the whole
                // request.
                if (step < 16 || step > (presets ? 80 : 77)) return bad();
                if (presets) {
                    // Only the first end mark sets the length, yet the loop goes on to consume the
                    // remaining step bytes. The bytes 17, 20, 16 give presets 0 and 3 and a length
                    // of 2; the index of -1 stored for an end mark lies past that length.
                    if (step == 16 && newCount == ZRN_Camera::MAX_TOUR_STEPS) newCount = i;
                    steps[i].m_preset = step - 17;
                    log << L"<" << step - 16 << L">";
                } else {
                    steps[i].m_dwell = step - 16;
                }
            }
            // Dwells do not change the length of a tour, so the count read from the camera is
            // kept. The write comes after the loop, so a bad byte late in the list leaves the
            // stored tour unchanged.
            if (!presets) newCount = count;
            camera.SetTour(tour, newCount, steps);
            return true;
        }
        case ZRN_COHU_SECTOR_CLEAR:
        case ZRN_COHU_PRIVACY_ZONE_CLEAR: {
            if (!next(b)) return true;
            const bool sector = code == ZRN_COHU_SECTOR_CLEAR;
            log << (sector ? L"<SectorDelete><" : L"<ZoneDelete><");
            // '0' stands for all and must be tested first, since both number helpers reject it.
            if (b == '0') {
                log << L"All>";
                if (sector)
                    camera.DeleteAllSectors();
                else
                    camera.DeleteAllPrivacyZones();
                return true;
            }
            // Privacy zones are numbered 1 to 8 like everywhere else.
            const int32_t n = sector ? SectorNumber(b) : ZoneNumber(b);
            if (n < 0) return bad();
            log << n << L">";
            // Moves from the number within its kind to the common index: if the privacy zones
            // began at 16, zone 3 would be index 18.
            camera.DeleteZone((sector ? sectorFirst : zoneFirst) + n - 1);
            return true;
        }
        case ZRN_COHU_SECTOR_LIMIT_SET:
        case ZRN_COHU_PRIVACY_ZONE_LIMIT_SET: {
            if (!next(b) || !next(second)) return true;
            const bool sector = code == ZRN_COHU_SECTOR_LIMIT_SET;
            const int32_t n = sector ? SectorNumber(b) : ZoneNumber(b);
            if (n < 0 || (second != 'L' && second != 'R')) return bad();
            const int32_t index = (sector ? sectorFirst : zoneFirst) + n - 1;
            // The log shows the position in the common index plus 1, which differs from the
            // requested number when the kind does not start at index 0.
            log << (sector ? L"<SectorEdgeSet><" : L"<ZoneEdgeSet><") << index + 1 << L"><"
                << (second == 'L' ? L"Left>" : L"Right>");
            // The request names only the side, with no coordinate, and the camera call gets just
            // the zone index.
            if (second == 'L')
                camera.SetZoneLeftEdge(index);
            else
                camera.SetZoneRightEdge(index);
            return true;
        }
        case ZRN_COHU_PRIVACY_ZONE_STATE_SET: {
            if (!next(b) || !next(second)) return true;
            const int32_t n = ZoneNumber(b);
            if (n < 0 || (second != '0' && second != '1')) return bad();
            const int32_t index = zoneFirst + n - 1;
            log << L"<ZoneVideoEnabledSet><" << index + 1 << L"><" << (second == '1' ? L"On>" : L"Off>");
            camera.SetPrivacyZoneVideoEnabled(index, second == '1');
            return true;
        }
        case ZRN_COHU_SECTOR_ID_STATE_SET: {
            if (!next(b) || !next(second)) return true;
            const int32_t n = SectorNumber(b);
            if (n < 0 || (second != '0' && second != '1')) return bad();
            log << L"<SectorTextEnabledSet><" << n << L"><" << (second == '1' ? L"On>" : L"Off>");
            // The sector text calls take the sector's own number counted from 0, without the first
            // index that the edge and delete calls need.
            camera.SetSectorIdEnabled(n - 1, second == '1');
            return true;
        }
        case ZRN_COHU_SECTOR_ID_TEXT_SET: {
            if (!next(b)) return true;
            const int32_t n = SectorNumber(b);
            if (n < 0) return bad();
            std::wstring text;
            st = ReadTextField(24, text);
            if (st != ZRN_STATUS_OK) {
                a.None(st);
                return true;
            }
            log << L"<SectorTextSet><" << n << L"><" << text << L">";
            camera.SetSectorIdText(n - 1, text);
            return true;
        }
        case ZRN_COHU_ID_LINE_TEXT_GET: {
            if (!next(b)) return true;
            if (b < '1' || b > '5') return bad();
            ZRN_Camera::ZRN_stIdLineInfo info;
            // The line number goes in through the same structure that brings the text back, so it
            // has to be set before the call.
            info.m_line = b - '1';
            camera.GetIdLine(info);
            log << L"<IDLineTextGet><" << b - '0' << L">";
            replyLog << L"<IDLineTextGet><" << b - '0' << L"><" << info.m_text << L">";
            a.text += static_cast<char>(b);
            a.text += TextField(info.m_text, 24, false);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_ID_LINE_TEXT_SET: {
            if (!next(b)) return true;
            if (b < '1' || b > '5') return bad();
            std::wstring text;
            st = ReadTextField(24, text);
            if (st != ZRN_STATUS_OK) {
                a.None(st);
                return true;
            }
            log << L"<IDLineTextSet><" << b - '0' << L"><" << text << L">";
            camera.SetIdLineText(b - '1', text);
            return true;
        }
        case ZRN_COHU_ID_LINE_ENABLE:
        case ZRN_COHU_ID_LINE_DISABLE:
        case ZRN_COHU_ALARM_LINE_ENABLE:
        case ZRN_COHU_ALARM_LINE_DISABLE: {
            if (!next(b)) return true;
            if (b < '1' || b > '3') return bad();
            const bool enable = code == ZRN_COHU_ID_LINE_ENABLE || code == ZRN_COHU_ALARM_LINE_ENABLE;
            const bool alarm = code == ZRN_COHU_ALARM_LINE_ENABLE || code == ZRN_COHU_ALARM_LINE_DISABLE;
            log << (alarm ? L"<AlarmLine>" : L"<IDLine>") << (enable ? L"<enable><" : L"<disable><") << b - '0' << L">";
            // Alarm lines follow the first two text lines in the camera's numbering, so alarm line
            // '1' is index 2 and alarm line '3' is index 4.
            camera.SetIdLineMode(b - '1' + (alarm ? 2 : 0), enable ? 1 : 0);
            return true;
        }
        case ZRN_COHU_ID_LINE_CONTROL: {
            if (!next(b)) return true;
            int32_t lines = 0;
            camera.GetIdLineCount(lines);
            switch (b) {
                case 'E':
                case 'D':
                    log << L"<IDLine>" << (b == 'E' ? L"<EnableAll>" : L"<DisableAll>");
                    // Covers only the first two lines; the lines from index 2 on are switched by
                    // the alarm line request.
                    for (int32_t n = 0; n < 2; ++n) camera.SetIdLineMode(n, b == 'E' ? 1 : 0);
                    return true;
                case 'T': log << L"<IDLine><DisplayAtTop>"; camera.SetIdLinePosition(1); return true;
                case 'B': log << L"<IDLine><DisplayAtBottom>"; camera.SetIdLinePosition(0); return true;
                case 'C':
                    log << L"<IDLine><ClearAll>";
                    camera.SetIdLinePosition(1);
                    // Clearing runs over all lines the camera reports, alarm lines included, and
                    // resets blinking, mode and text of each.
                    for (int32_t n = 0; n < lines; ++n) {
                        camera.SetIdLineAlarmBlink(n, false);
                        camera.SetIdLineMode(n, 0);
                        camera.SetIdLineText(n, L"");
                    }
                    return true;
                default:
                    return bad();
            }
        }
        case ZRN_COHU_ALARM_LINE_CONTROL: {
            if (!next(b)) return true;
            // The tag doubles as the check: a letter without one is refused before the camera is
            // asked for anything. Case matters, as 'B' starts blinking and 'b' ends it.
            const wchar_t* tag = b == 'E' ? L"<enableall>" : b == 'D' ? L"<disableall>" : b == 'B' ? L"<blinkon>"
                                 : b == 'b' ? L"<blinkoff>" : nullptr;
            if (!tag) return bad();
            log << L"<AlarmLine>" << tag;
            int32_t lines = 0;
            camera.GetIdLineCount(lines);
            // Starts at index 2 to leave the ID lines alone. A camera with two lines or fewer
            // changes nothing, and the request is still acknowledged.
            for (int32_t n = 2; n < lines; ++n) {
                if (b == 'E' || b == 'D')
                    camera.SetIdLineMode(n, b == 'E' ? 1 : 0);
                else
                    camera.SetIdLineAlarmBlink(n, b == 'B');
            }
            return true;
        }
        case ZRN_COHU_NORTH_OFFSET_SET: {
            if (!next(b)) return true;
            if (b != 'c' && b != 's') return bad();
            log << L"<NorthOffset>" << (b == 'c' ? L"<Clear>" : L"<Set>");
            camera.SetNorthOffset(b == 'c' ? 1 : 2);
            return true;
        }
        case ZRN_COHU_DIRECTION_DISPLAY: {
            if (!next(b)) return true;
            // One table serves two camera settings: a row with label -1 goes to the grouping call,
            // the others to the direction label. Upper and lower case are different commands, as
            // with 'T' for the timeout and 't' for permanent display.
            static const struct {
                uint8_t byte;
                const wchar_t* tag;
                int32_t label;     // SetDirectionLabel; -1 for grouping
                int32_t grouping;  // SetIdLineGrouping
            } kRows[] = {{'E', L"<DisplayNorth>", 1, 0},  {'D', L"<HideNorth>", 2, 0},      {'T', L"<UseTimeout>", 3, 0},
                         {'t', L"<Always>", 4, 0},        {'0', L"<8Zones>", 5, 0},         {'1', L"<16Zones>", 6, 0},
                         {'2', L"<Single>", 7, 0},        {'I', L"<GroupedWithIDs>", -1, 1}, {'i', L"<SeparatedFromIDs>", -1, 0}};
            for (const auto& row : kRows) {
                if (row.byte != b) continue;
                log << L"<DirectionDisplay>" << row.tag;
                if (row.label >= 0)
                    camera.SetDirectionLabel(row.label);
                else
                    camera.SetIdLineGrouping(row.grouping);
                return true;
            }
            return bad();
        }
        case ZRN_COHU_POSITION_DISPLAY: {
            if (!next(b)) return true;
            // The four letters have the same meaning and label numbers as in the direction table,
            // but a different camera call receives them.
            static const struct {
                uint8_t byte;
                const wchar_t* tag;
                int32_t label;
            } kRows[] = {{'E', L"<Enable>", 1}, {'D', L"<Disable>", 2}, {'T', L"<UseTimeout>", 3}, {'t', L"<Always>", 4}};
            for (const auto& row : kRows) {
                if (row.byte != b) continue;
                log << L"<PositionDisplay>" << row.tag;
                camera.SetPositionLabel(row.label);
                return true;
            }
            return bad();
        }
        default:
            return false;
    }
}

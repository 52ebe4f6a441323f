/*
 * Records a tour as a Pelco-D pattern: it stops a running tour, opens the pattern, drives the
 * camera through the presets in turn and closes the pattern. RunStep moves m_step along, returns
 * with one child at a time and checks its status on the next call. Steps 6 to 9 repeat for each
 * tour step, and within them steps 8 and 9 repeat until the wait is over. A responding camera is
 * judged by its pan readings, a silent one by a count of rounds.
 */
#include "pelcod/MessageSequencePelcoDTourSet.h"
#include "camera/MessageIds.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
// Pelco-D carries preset numbers 1 to 255 in one byte.
constexpr int32_t kMaxPresetIndex = 254;
}  // namespace

ZRN_MessageSequencePelcoDTourSet::ZRN_MessageSequencePelcoDTourSet() = default;

ZRN_MessageSequencePelcoDTourSet::~ZRN_MessageSequencePelcoDTourSet() = default;

ZRN_Status ZRN_MessageSequencePelcoDTourSet::RunStep() {
    ZRN_CameraCommParams* params = GetCommParams();
    // Taken afresh on each call; it decides how steps 7 and 9 wait.
    const bool responding = params && params->IsResponding();
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"StoreTour step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                for (Step& s : m_steps) s = {16, 0};
                uint32_t count = 0;
                GetArgCount(count);
                if (count == 0 || count % 2 == 0) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                // One pattern argument, then a preset and a dwell for each step: 7 arguments make
                // 3 steps. A lone pattern argument is accepted and records a pattern without
                // presets.
                m_stepCount = (count - 1) / 2;
                // Has to come before the loop below, which fills m_steps up to m_stepCount.
                if (m_stepCount > MAX_STEPS) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                st = GetArgUint(0, m_pattern);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                for (uint32_t i = 0; i < m_stepCount; ++i) {
                    uint32_t preset = 0, dwell = 0;
                    st = GetArgUint(1 + 2 * i, preset);
                    if (st == ZRN_STATUS_OK) st = GetArgUint(2 + 2 * i, dwell);
                    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                    // A preset beyond one byte would spill into the dwell of the go-to command.
                    if (static_cast<int32_t>(preset) < 0 || static_cast<int32_t>(preset) > kMaxPresetIndex)
                        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                    m_steps[i] = {static_cast<int32_t>(preset), static_cast<int32_t>(dwell)};
                }
                break;
            }
            case 2:
                st = CreateMessage(GetCamera(), ZRN_MESSID_TOUR_STOP, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 3:
            case 5:
            case 11:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 4:
                // Patterns count from 0 in the arguments and from 1 in the command.
                st = CreateCommand(0x001F, m_pattern + 1, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<SetPatternStart><" + std::to_wstring(m_pattern + 1) + L">");
                return StepDone(child, false, ZRN_STATUS_OK);
            case 6: {
                // Setting 9 leads to step 10, the closing command. This serves a tour with no
                // steps; otherwise step 9 leaves the loop itself.
                if (m_current >= m_stepCount) {
                    m_step = 9;
                    break;
                }
                const Step& s = m_steps[m_current];
                // The dwell is in the high byte and the one-based preset in the low one: index 4
                // with dwell 10 gives 0x0A05. Index 254 gives 0xFF, the last that fits.
                const uint32_t data = ((static_cast<uint32_t>(s.m_dwell) & 0xFF) << 8) |
                                      ((static_cast<uint32_t>(s.m_preset) & 0xFF) + 1);
                st = CreateCommand(0x0007, data, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<GotoTourPreset><Dwell=" + std::to_wstring(s.m_dwell) + L"><Preset=" +
                                 std::to_wstring(s.m_preset + 1) + L">");
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 7:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The counts start again for each preset; otherwise equal readings from the one
                // before would end this wait early.
                m_lastReading = 0;
                m_equalReadings = 0;
                m_readings = 0;
                Delay(responding ? ARRIVAL_WAIT_MS : DWELL_WAIT_MS);
                break;
            case 8:
                st = CreateMessage(GetCamera(), ZRN_MESSID_PAN_GET, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 9: {
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                uint32_t reading = 0;
                // For a silent camera the reading stays 0 and equals m_lastReading each time, so
                // m_equalReadings simply counts the rounds.
                if (responding) {
                    st = GetResultUint(0, reading);
                    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                }
                m_equalReadings = reading == m_lastReading ? m_equalReadings + 1 : 0;
                ++m_readings;
                m_lastReading = reading;
                // Bounds the wait for a camera that does not come to rest. It also holds for a
                // silent one, where a dwell above MAX_READINGS ends in a time-out.
                if (m_readings > MAX_READINGS) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                const int32_t dwell = m_steps[m_current].m_dwell;
                // A responding camera has to give SETTLED_READINGS equal readings in a row, and
                // one change starts the count again. For a silent one a dwell of 3 waits after
                // rounds 1 and 2 and goes on at round 3; a dwell of 0 goes on at the first.
                const bool wait = responding ? m_equalReadings < SETTLED_READINGS
                                             : static_cast<int64_t>(m_equalReadings) < dwell;
                if (wait) {
                    // Leads to step 8 for another reading, past step 7 and its reset of the
                    // counts.
                    m_step = 7;
                    Delay(READING_INTERVAL_MS);
                    break;
                }
                ++m_current;
                // Leads to step 6 for the next preset. After the last one m_step stays at 9 and
                // step 10 follows.
                if (m_current < m_stepCount) m_step = 5;
                break;
            }
            case 10:
                st = CreateCommand(0x0021, 0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<SetPatternStop>");
                return StepDone(child, false, ZRN_STATUS_OK);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"StoreTour step %d. --- Success.", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}

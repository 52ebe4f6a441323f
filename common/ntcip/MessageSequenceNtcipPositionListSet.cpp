/*
 * Turns the caller's position list into one set request, so that the axes go out together.
 * RunStep's first call clears m_entries, lets ReadEntries check and store the groups, and returns
 * the child that CreateSetRequest fills through EncodePosition; the second call checks how that
 * child ended. A mode of 0 in m_entries means that the axis is not sent.
 */
#include "ntcip/MessageSequenceNtcipPositionListSet.h"
#include "camera/Camera.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "ntcip/MessageNtcip.h"

ZRN_SOURCE_FILE();

namespace {
// positionPan, positionTilt, positionZoomLens, positionFocusLens, positionIrisLens.
constexpr uint32_t kFirstPositionObject = 30;
constexpr int32_t kPositionAxes = 5;
}  // namespace

ZRN_MessageSequenceNtcipPositionListSet::ZRN_MessageSequenceNtcipPositionListSet() = default;

ZRN_MessageSequenceNtcipPositionListSet::~ZRN_MessageSequenceNtcipPositionListSet() = default;

bool ZRN_MessageSequenceNtcipPositionListSet::EncodePosition(int32_t mode, int32_t speed, int32_t position,
                                                             std::string& bytes) {
    // Indexed by mode. Slot 0 only keeps the index aligned, as mode 0 returns before the lookup;
    // modes 2 and 5 share code 1.
    static const uint8_t kModeCodes[] = {0, 0x00, 0x01, 0x02, 0x03, 0x01};
    bytes.clear();
    if (mode == 0) return false;
    if (mode < 0 || mode > 5) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Unknown NTCIP Position WriteValue %d", mode);
        return false;
    }
    int32_t speedByte = MapRange(speed, -65535, 65535, -127, 127);
    // Keeps a slow movement from turning into speed 0: 100 scales to about 0.19 and is sent as 1,
    // -100 as -1.
    if (speed != 0 && speedByte == 0) speedByte = speed > 0 ? 1 : -1;
    // Held in 64 bits because negating the lowest 32-bit value would overflow. A position of -300
    // becomes 300, and 70000 becomes 65535.
    int64_t p = position;
    if (p < 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Changing Position %d to a positive value", position);
        p = -p;
    }
    if (p > 65535) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Changing Position from %d to the Max value of %d", static_cast<int32_t>(p > INT32_MAX ? INT32_MAX : p),
                65535);
        p = 65535;
    }
    // Mode 3, speed 65535 and position 300 give the bytes 02 7F 01 2C. A negative speed goes out
    // in two's complement, -127 as 81.
    bytes += static_cast<char>(kModeCodes[mode]);
    bytes += static_cast<char>(static_cast<uint8_t>(speedByte));
    bytes += static_cast<char>(static_cast<uint8_t>(p >> 8));
    bytes += static_cast<char>(static_cast<uint8_t>(p & 0xFF));
    return true;
}

ZRN_Status ZRN_MessageSequenceNtcipPositionListSet::ReadEntries() {
    for (Entry& e : m_entries) e = Entry{};
    uint32_t count = 0;
    GetArgCount(count);
    for (uint32_t i = 0; i < count; i += 4) {
        uint32_t axis = 0, mode = 0, speed = 0, position = 0;
        ZRN_Status st = GetArgUint(i, axis);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 1, mode);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 2, speed);
        if (st == ZRN_STATUS_OK) st = GetArgUint(i + 3, position);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // Both values are unsigned here, so a negative axis or mode shows up as a huge number and
        // is refused as well.
        if (axis >= AXIS_COUNT || mode > 5) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        // Replaces the whole entry, so a later group with mode 0 cancels an earlier move of the
        // same axis.
        m_entries[axis] = {static_cast<int32_t>(mode), static_cast<int32_t>(speed), static_cast<int32_t>(position)};
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceNtcipPositionListSet::CreateSetRequest(ZRN_Message*& child) {
    ZRN_Status st = CreateMessage(GetCamera(), ZRN_MessageNtcip::ZRN_MESSID_NTCIP_SET_REQUEST, child);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    for (int32_t axis = 0; axis < AXIS_COUNT; ++axis) {
        const Entry& e = m_entries[axis];
        std::string bytes;
        if (!EncodePosition(e.m_mode, e.m_speed, e.m_position, bytes)) continue;
        // Axes 5 and 6 are accepted by ReadEntries but have no position object; they are logged
        // and left out while the other axes are still sent.
        if (axis >= kPositionAxes) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Unknown NTCIP Position ID %d", axis);
            continue;
        }
        // The object number is 30 plus the axis, so zoom, axis 2, becomes object 32.
        st = child->AddArgUint(kFirstPositionObject + static_cast<uint32_t>(axis));
        if (st == ZRN_STATUS_OK) st = child->AddArgUint(0);
        if (st == ZRN_STATUS_OK) st = child->AddArgString(bytes);
        if (st != ZRN_STATUS_OK) {
            // The partly filled request is released here, since the caller gets back only a null
            // pointer and could not do it.
            child->Release();
            child = nullptr;
            return ZRN_FAIL(st);
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceNtcipPositionListSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run PositionListSet step %d", m_step);
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                for (Entry& e : m_entries) e = Entry{};
                break;
            case 2:
                if ((st = ReadEntries()) != ZRN_STATUS_OK) return StepDone(nullptr, false, st);
                break;
            case 3: {
                ZRN_Message* child = nullptr;
                if ((st = CreateSetRequest(child)) != ZRN_STATUS_OK) return StepDone(nullptr, false, st);
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 4:
                if ((st = GetStatus()) != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PositionListSet step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}

/*
 * Switches the continuous digital zoom in three exchanges with the camera: a read of the switch,
 * the write, and a read of the digital magnification. The odd steps 1, 3 and 5 each issue a child
 * and return, and the even step after each checks how it went. The first failure stops the
 * sequence, so a failed first read means that nothing is written.
 */
#include "hitachi/MessageSequenceHitachi454RContinousDigitalSet.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachi454RContinousDigitalSet::ZRN_MessageSequenceHitachi454RContinousDigitalSet() = default;

ZRN_MessageSequenceHitachi454RContinousDigitalSet::~ZRN_MessageSequenceHitachi454RContinousDigitalSet() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RContinousDigitalSet::RunStep() {
    if (!GetCameraObject() || !GetCameraParameters()) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = GetArgUint(0, m_on);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunContinousDigitalSet to %d step %d", static_cast<int>(m_on), m_step);
        ZRN_Message* child = nullptr;
        switch (m_step) {
            case 1:
                st = ReadByte(CONTINUOUS_DIGITAL_ZOOM, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 3:
                // Any non-zero argument is written as 1: an argument of 5 sends the same request
                // as 1.
                st = WriteByte(CONTINUOUS_DIGITAL_ZOOM, m_on != 0 ? 1 : 0, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 5:
                st = ReadByte(DIGITAL_MAGNIFICATION, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 2:
            case 4:
            case 6: {
                // The value is fetched for the status that comes with it and then dropped; neither
                // read influences what is written.
                uint32_t value = 0;
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunContinousDigitalSet to %d step %d. --- Success", static_cast<int>(m_on),
                        m_step);
                return Succeed();
        }
    }
}

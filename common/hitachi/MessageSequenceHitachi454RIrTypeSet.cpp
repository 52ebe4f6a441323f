/*
 * Works through numbered steps: steps 1 and 3 send a register write as a child request and return,
 * steps 2 and 4 test how that request ended. RunStep is entered again after each request, so
 * progress lives in m_step and the register value in m_register. The power-on default is written
 * before the value in effect, and if that first write fails the second is not sent.
 */
#include "hitachi/MessageSequenceHitachi454RIrTypeSet.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachi454RIrTypeSet::ZRN_MessageSequenceHitachi454RIrTypeSet() = default;

ZRN_MessageSequenceHitachi454RIrTypeSet::~ZRN_MessageSequenceHitachi454RIrTypeSet() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RIrTypeSet::RunStep() {
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!GetCameraObject() || !params) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    uint32_t argument = 0;
    ZRN_Status st = GetArgUint(0, argument);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Set IrType to %d step %d", static_cast<int>(argument), m_step);
        ZRN_Message* child = nullptr;
        switch (m_step) {
            case 1: {
                // An IR type the model does not know would put a value into the register that
                // no IR type has.
                int32_t reg = 0;
                st = params->IrTypeToRegister(static_cast<int32_t>(argument), reg);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // Kept in a member because step 3, which writes the same value again, runs in a
                // later call.
                m_register = static_cast<uint32_t>(reg);
                st = WriteByte(IR_TYPE_DEFAULT, m_register, L"<SetIRTypeDefault>", child);
                return Issue(ZRN_SITE, st, child);
            }
            case 2:
            case 4:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 3:
                st = WriteByte(IR_TYPE, m_register, L"<SetIRTypeNow>", child);
                return Issue(ZRN_SITE, st, child);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Set IrType to %d step %d. --- Success", static_cast<int>(argument), m_step);
                return Succeed();
        }
    }
}

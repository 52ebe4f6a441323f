/*
 * Reads the IR type register once and translates its value into the IR type for the model. The
 * read goes out in the first RunStep call; the translation, the result and the successful end
 * follow in the call after the reply.
 */
#include "hitachi/MessageSequenceHitachi454RIrTypeGet.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachi454RIrTypeGet::ZRN_MessageSequenceHitachi454RIrTypeGet() = default;

ZRN_MessageSequenceHitachi454RIrTypeGet::~ZRN_MessageSequenceHitachi454RIrTypeGet() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RIrTypeGet::RunStep() {
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!GetCameraObject() || !params) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Get IrType step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = ReadByte(IR_TYPE, L"<GetIRType>", child);
                return Issue(ZRN_SITE, st, child);
            case 2: {
                uint32_t reg = 0;
                // A failed read ends the sequence with its status, so it is not confused with IR
                // type 0, which stands for a reply that did arrive but has no translation.
                st = GetChildValue(reg);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // A register value the model does not know reads as IR type 0.
                int32_t irType = 0;
                // The variable is set to 0 again on failure, so the result does not depend on what
                // the failed call left in it.
                if (params->RegisterToIrType(static_cast<int32_t>(reg), irType) != ZRN_STATUS_OK) irType = 0;
                st = SetResultUint(static_cast<uint32_t>(irType));
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Get IrType step %d. --- Success", m_step);
                return Succeed();
        }
    }
}

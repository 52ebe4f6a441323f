/*
 * Reads two identification registers one after the other and reports the raw pair without
 * interpreting it. Each read takes two steps: one issues the request and returns, the next takes
 * the value from the reply and goes straight on in the loop. m_step and the two codes are members
 * because they must last from one call of RunStep to the next.
 */
#include "hitachi/MessageSequenceHitachi454RModelGet.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachi454RModelGet::ZRN_MessageSequenceHitachi454RModelGet() = default;

ZRN_MessageSequenceHitachi454RModelGet::~ZRN_MessageSequenceHitachi454RModelGet() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RModelGet::RunStep() {
    // Only registers are read: the learn camera, which has no camera parameters, asks this too.
    if (!GetCamera()) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = ReadByte(MODEL, L"<GetModel>", child);
                return Issue(ZRN_SITE, st, child);
            case 2:
                // Held until the last branch, which runs after the second read.
                st = GetChildValue(m_modelCode);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 3:
                st = ReadByte(MODEL_VERSION, L"<GetModelVersion>", child);
                return Issue(ZRN_SITE, st, child);
            case 4:
                st = GetChildValue(m_versionCode);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            default: {
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel read %02X %02X step %d. --- Success", m_modelCode, m_versionCode,
                        m_step);
                // Both codes are set together once both reads have succeeded, so a failed read
                // leaves no half result.
                st = SetResultUint2(m_modelCode, m_versionCode);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // The camera answered from where the last reply came.
                if (ZRN_Message* last = GetFirstChild()) {
                    const ZRN_Address address = last->GetResponseAddress();
                    SetResponseAddress(address);
                }
                return Succeed();
            }
        }
    }
}

#include "pelcod/MessageSequencePelcoD.h"
#include <new>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequencePelcoD::ZRN_MessageSequencePelcoD() = default;

ZRN_MessageSequencePelcoD::~ZRN_MessageSequencePelcoD() = default;

ZRN_Status ZRN_MessageSequencePelcoD::Create(ZRN_eMessageId id, ZRN_Message*& out) {
    ZRN_Message* message = nullptr;
    switch (id) {
        default:
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

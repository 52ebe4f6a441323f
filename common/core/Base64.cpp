#include "core/Base64.h"
#include "core/LogSite.h"
#include "platform/rtsp/Base64.h"

ZRN_SOURCE_FILE();

ZRN_Status Base64Encode(const void* data, uint32_t length, std::string& out) {
    out.clear();
    if (!data) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = Base64EncodeBytes(data, length, out);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

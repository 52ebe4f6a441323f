/*
 * Fills the 16 bytes in place and passes a generator failure on.
 */
#include "core/Guid.h"
#include "core/LogSite.h"
#include "core/SystemRandom.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_Guid::Generate() {
    ZRN_Status st = OsCreateGuid(m_bytes);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

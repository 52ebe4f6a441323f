// A flash image from an untrusted file or camera: the whole read, then the lookups an install
// makes.
#include "core/BufferRam.h"
#include "support/FuzzTarget.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"
#include "zov/MessageEnumZov.h"

ZRN_FUZZ_TARGET(FlashImageFuzz) {
    if (size > (1u << 20)) return 0;
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(size);
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
    ZRN_DataEncodingBinaryDefault encoding;
    ZRN_FlashImageFile image;
    image.Read(buffer, encoding);
    ZRN_Buffer* file = nullptr;
    for (uint32_t type : {ZRN_ZMFTID_UBOOT, ZRN_ZMFTID_CONFIGURATION}) {
        if (image.GetFile(type, file) == ZRN_STATUS_OK && file) {
            uint32_t readable = 0;
            file->GetReadableSize(readable);
        }
    }
    image.GetHeader().HasItem(2);
    image.GetHeader().ItemEquals(2, ZRN_Variant(int32_t(6)));
    return 0;
}

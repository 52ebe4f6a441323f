#pragma once
#include <cstdint>
#include <memory>
#include "core/Semaphore.h"
#include "video/Surface.h"

// A surface in system memory, holding one picture or one compressed sample of the format it was
// built for. The buffer is allocated at the first Lock and kept until ReleaseResources.
class ZRN_SurfaceMemory : public ZRN_Surface {
public:
    // A picture format without a pitch gets the default pitch of its pixel type.
    explicit ZRN_SurfaceMemory(const ZRN_VideoFormatInfo& format);
    ~ZRN_SurfaceMemory() override = default;

    ZRN_Status GetFormat(ZRN_VideoFormatInfo& format) override;
    ZRN_Status Lock(uint8_t*& bits, ZRN_VideoFormatInfo& format) override;
    ZRN_Status Unlock(uint8_t*& bits) override;
    // Copies the source's picture; as many bytes as both buffers hold.
    ZRN_Status CopyFrom(ZRN_Surface* source) override;
    ZRN_Status Acquire() override;
    ZRN_Status Release() override;
    bool IsValid() override { return true; }
    ZRN_Status ReleaseResources() override;

    // Bytes of the buffer (0 before the first Lock).
    uint64_t GetBufferSize();

private:
    ZRN_Status AllocateLocked();

    std::unique_ptr<uint8_t[]> m_storage;
    uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    ZRN_VideoFormatInfo m_format;
    ZRN_Semaphore m_semaphore{1, 1};
};

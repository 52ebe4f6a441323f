#pragma once
#include <cstdint>
#include <memory>
#include "video/Texture.h"

// A texture in system memory: the memory device's textures, and pictures that tests read back.
class ZRN_TextureMemory : public ZRN_Texture {
public:
    // A picture format without a pitch gets the default pitch of its pixel type.
    explicit ZRN_TextureMemory(const ZRN_VideoFormatInfo& format);
    ~ZRN_TextureMemory() override = default;

    // Allocates the picture (zeroed); ZRN_STATUS_MALLOC_FAILED or ZRN_STATUS_INVALID_PARAMETER for a
    // format without a size.
    ZRN_Status Create();
    ZRN_Status GetFormat(ZRN_VideoFormatInfo& format) override;
    ZRN_Status Lock(uint8_t*& bits, ZRN_VideoFormatInfo& format) override;
    ZRN_Status Unlock(uint8_t*& bits) override;
    bool IsValid() override { return m_data != nullptr; }

private:
    std::unique_ptr<uint8_t[]> m_storage;
    uint8_t* m_data = nullptr;
    ZRN_VideoFormatInfo m_format;
};

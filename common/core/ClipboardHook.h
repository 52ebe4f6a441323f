#pragma once
#include <cstdint>
#include <vector>

// The system clipboard as the programs provide it (the UI layer installs one over its toolkit's
// clipboard; tests install their own). Each call answers whether it succeeded.
class ZRN_ClipboardHook {
public:
    virtual ~ZRN_ClipboardHook() = default;
    // Takes the clipboard for one exchange on behalf of a window (may be null).
    virtual bool Open(void* window) = 0;
    virtual bool Close() = 0;
    // Removes every format.
    virtual bool Empty() = 0;
    // Puts a block of bytes under a clipboard format number.
    virtual bool SetData(uint32_t format, const std::vector<uint8_t>& data) = 0;
    // The block of a format; false when the clipboard has none.
    virtual bool GetData(uint32_t format, std::vector<uint8_t>& data) = 0;

    // The process-wide hook; none until a program installs one. The hook must outlive its use.
    static void Install(ZRN_ClipboardHook* hook);
    static ZRN_ClipboardHook* Get();
};

#pragma once
#include <cstdint>
#include <vector>
#include "core/ClipboardHook.h"

// The system clipboard through Qt (QClipboard), for ZRN_Clipboard. Format 13 is Unicode text:
// UTF-16LE with a terminating zero character, as the clipboard exchanges it; any other format
// travels as the bytes given under a format of our own. GUI thread only: from another thread
// every call fails (logged). One exchange at a time: Open fails while another is open.
class ZRN_ClipboardQt : public ZRN_ClipboardHook {
public:
    static constexpr uint32_t ZRN_FORMAT_UNICODE_TEXT = 13;

    bool Open(void* window) override;
    bool Close() override;
    bool Empty() override;
    bool SetData(uint32_t format, const std::vector<uint8_t>& data) override;
    bool GetData(uint32_t format, std::vector<uint8_t>& data) override;

private:
    bool OnGuiThread() const;
    bool m_open = false;
};

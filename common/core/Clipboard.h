#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

class ZRN_Buffer;

// One exchange with the system clipboard: open, set or get, close. The clipboard itself is the
// one the program installed (ZRN_ClipboardHook); without one, Open fails.
class ZRN_Clipboard {
public:
    // The clipboard format of UTF-16 text.
    static constexpr uint32_t ZRN_FORMAT_UNICODE_TEXT = 13;

    ZRN_Clipboard() = default;
    ~ZRN_Clipboard();
    ZRN_Clipboard(const ZRN_Clipboard&) = delete;
    ZRN_Clipboard& operator=(const ZRN_Clipboard&) = delete;

    // Already open: ZRN_STATUS_INVALID_CALL; the clipboard refuses: ZRN_STATUS_OPERATION_FAILED.
    ZRN_Status Open(void* window);
    ZRN_Status Close();
    bool IsOpen() const { return m_open; }
    // Every readable byte of the stream, followed by one zero byte, replaces the clipboard's
    // content. An empty stream gives ZRN_STATUS_INVALID_CALL and leaves the clipboard alone.
    ZRN_Status SetData(uint32_t format, ZRN_Buffer& stream);
    // Writes the clipboard's whole block of the format into the stream.
    ZRN_Status GetData(uint32_t format, ZRN_Buffer& stream);
    // The text as UTF-16LE followed by a whole zero character.
    ZRN_Status SetText(uint32_t format, const std::wstring& text);

private:
    bool m_open = false;
};

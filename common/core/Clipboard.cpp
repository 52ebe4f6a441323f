/*
 * Carries bytes or text between streams and the installed clipboard hook, inside an exchange that
 * Open starts and Close or the destructor ends. The hook is looked up anew in each operation, and
 * m_open gates them all. SetText encodes its text into a temporary stream and passes that to
 * SetData, which does the actual replacement.
 */
#include "core/Clipboard.h"
#include <new>
#include <vector>
#include "core/Buffer.h"
#include "core/BufferRamFixed.h"
#include "core/ClipboardHook.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Clipboard::~ZRN_Clipboard() {
    if (m_open) Close();
}

ZRN_Status ZRN_Clipboard::Open(void* window) {
    if (m_open) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_ClipboardHook* hook = ZRN_ClipboardHook::Get();
    if (!hook || !hook->Open(window)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    m_open = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Clipboard::Close() {
    if (!m_open) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // Cleared before the hook is called, so the object ends up closed even if the hook is gone or
    // its Close fails.
    m_open = false;
    ZRN_ClipboardHook* hook = ZRN_ClipboardHook::Get();
    if (hook) hook->Close();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Clipboard::SetData(uint32_t format, ZRN_Buffer& stream) {
    if (!m_open) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    uint32_t size = 0;
    ZRN_Status st = stream.GetReadableSize(size);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (size == 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    std::vector<uint8_t> block;
    try {
        // Widened before adding 1, since a 32-bit sum would wrap to 0 at the largest size. The
        // last byte is not read into and stays the zero terminator.
        block.assign(static_cast<size_t>(size) + 1, 0);
    } catch (const std::bad_alloc&) {
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    uint32_t length = size;
    st = stream.Read(block.data(), length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_ClipboardHook* hook = ZRN_ClipboardHook::Get();
    // Emptied only after the stream was read in full, so a failed read or allocation leaves the
    // old content in place. The short-circuit order matters: Empty must come before SetData.
    if (!hook || !hook->Empty() || !hook->SetData(format, block)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Clipboard::GetData(uint32_t format, ZRN_Buffer& stream) {
    if (!m_open) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_ClipboardHook* hook = ZRN_ClipboardHook::Get();
    std::vector<uint8_t> block;
    if (!hook || !hook->GetData(format, block)) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    if (block.size() > UINT32_MAX) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    uint32_t length = static_cast<uint32_t>(block.size());
    // An empty block is a success that leaves the stream untouched.
    if (length == 0) return ZRN_STATUS_OK;
    ZRN_Status st = stream.Write(block.data(), length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Clipboard::SetText(uint32_t format, const std::wstring& text) {
    // UTF-16LE; characters beyond the first plane become surrogate pairs. SetData adds one zero
    // byte; the extra zero byte here makes the terminator a whole character.
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2 + 1);
    auto put = [&bytes](uint32_t unit) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (wchar_t c : text) {
        const uint32_t u = static_cast<uint32_t>(c);
        // U+1F600 leaves 0xF600 after the subtraction: the top bits give 0xD83D, the low ten
        // 0xDE00, stored as 3D D8 00 DE.
        if (u >= 0x10000 && u <= 0x10FFFF) {
            put(0xD800 + ((u - 0x10000) >> 10));
            put(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            // Values above 0x10FFFF become the replacement character; a lone surrogate passes
            // through unchanged.
            put(u <= 0xFFFF ? u : 0xFFFD);
        }
    }
    // "A" becomes 41 00 00 here, and 41 00 00 00 after SetData. It also keeps empty text from
    // reaching SetData as an empty stream, which would be rejected.
    bytes.push_back(0);
    if (bytes.size() > UINT32_MAX) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_BufferRamFixed stream(static_cast<uint32_t>(bytes.size()));
    uint32_t length = static_cast<uint32_t>(bytes.size());
    // If the stream's block could not be allocated, its capacity is 0 and this write fails, so no
    // separate check is needed.
    ZRN_Status st = stream.Write(bytes.data(), length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = SetData(format, stream);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

/*
 * Turns a source position plus a message, status, byte buffer or socket error into log entries.
 * Print offers the line to the thread's reason capture and then to the log, if there is one; Error
 * and PrintSocketError go through it. PrintBuffer hands its finished text straight to the log, so
 * a dump never becomes a captured reason.
 */
#include "core/LogSite.h"
#include <cerrno>
#include <cstdarg>
#include <string>
#include "core/Log.h"
#include "core/LogReasonCapture.h"

void ZRN_LogSite::Print(uint32_t category, const wchar_t* format, ...) const {
    va_list args;
    va_start(args, format);
    // The reason of a refusal reaches the box that tells it, also when the log records nothing.
    ZRN_LogReasonCapture::Offer(category, format, args);
    if (ZRN_Log* log = ZRN_Log::GetInstance()) log->Write(m_path, m_line, category, format, args);
    va_end(args);
}

int32_t ZRN_LogSite::Error(int32_t status) const {
    const wchar_t* path = m_path ? m_path : L"";
    Print(ZRN_LOG_ABORT, L"%S at %S(%d)", GetStatusName(status), ZRN_LogEntry::FileNameOf(path), m_line);
    return status;
}

void ZRN_LogSite::FormatBuffer(bool ascii, uint32_t category, const void* data, size_t length, std::wstring& out) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t shown = length > 240 ? 240 : length;
    if (!bytes) shown = 0;
    out.clear();
    // Four characters a byte is the most that the ASCII form needs, as byte 0A becomes "<0A>"; the
    // hex form takes three, plus a gap after each eight bytes.
    out.reserve(shown * 4 + 32);
    out += ascii ? L"Ascii[" : L"Hex[";
    // The full length is told even when only the first 240 bytes follow.
    out += std::to_wstring(length);
    switch (category) {
    case 9: out += L"] => "; break;
    case 12: out += L"] <= "; break;
    case 14: out += L"] ---> "; break;
    case 15: out += L"] <--- "; break;
    default: out += L"] ?Type? "; break;
    }
    for (size_t i = 0; i < shown; ++i) {
        unsigned char b = bytes[i];
        if (ascii) {
            if (b >= 0x20 && b <= 0x7E) {
                out += static_cast<wchar_t>(b);
            } else {
                out += L'<';
                out += kHex[b >> 4];
                out += kHex[b & 15];
                out += L'>';
            }
        } else {
            if (i > 0 && i % 8 == 0) out += L"  ";
            out += L' ';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    if (length > 240) out += L" ...";
}

void ZRN_LogSite::PrintBuffer(bool ascii, uint32_t category, const void* data, size_t length) const {
    ZRN_Log* log = ZRN_Log::GetInstance();
    if (!log || !log->WouldRecord(category)) return;  // the text would be dropped unread
    std::wstring text;
    FormatBuffer(ascii, category, data, length, text);
    log->WriteText(m_path, m_line, category, std::move(text));
}

void ZRN_LogSite::PrintSocketError(uint32_t category) const {
    // Read before anything else, since the allocations and calls below may change errno.
    int error = errno;
    std::wstring text;
    std::wstring line = L"   Socket Error(" + std::to_wstring(error) + L"): ";
    if (GetSystemErrorText(error, text) == ZRN_STATUS_OK) {
        line += text;
    } else {
        line += L"no description of the error is known.";
    }
    // The system's text goes in as an argument, so a percent sign in it is not taken for a format.
    Print(category, L"%s", line.c_str());
}

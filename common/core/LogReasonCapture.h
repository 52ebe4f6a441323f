#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

// Keeps the first error line (category Error) that its thread logs while it lives, whether the log
// records that line or not (a muted log, or the category off): the reason an operation that
// refused its input logged, for the box that tells the user of the refusal. Captures nest: the
// innermost one of the thread takes the line. Error-site lines ("<status> at <file>(<line>)",
// category Abort) are not reasons and are not taken.
class ZRN_LogReasonCapture {
public:
    ZRN_LogReasonCapture();
    ~ZRN_LogReasonCapture();
    ZRN_LogReasonCapture(const ZRN_LogReasonCapture&) = delete;
    ZRN_LogReasonCapture& operator=(const ZRN_LogReasonCapture&) = delete;

    // The line as logged, without the "<subsystem> - " that opens many of them; empty when none.
    const std::wstring& GetReason() const { return m_reason; }

    // Called for every line logged: a capture of this thread that has no reason yet takes an error line.
    static void Offer(uint32_t category, const wchar_t* format, va_list args);

private:
    ZRN_LogReasonCapture* m_outer = nullptr;
    std::wstring m_reason;
};

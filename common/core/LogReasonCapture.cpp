/*
 * Keeps a thread's live captures as a linked stack headed by a thread-local pointer, so no lock is
 * needed. A line offered goes to the top capture only, which formats and stores the first error
 * text.
 */
#include "core/LogReasonCapture.h"
#include <cwchar>
#include "core/Log.h"
#include "core/LogSite.h"

namespace {
thread_local ZRN_LogReasonCapture* t_capture = nullptr;
}  // namespace

ZRN_LogReasonCapture::ZRN_LogReasonCapture() : m_outer(t_capture) { t_capture = this; }

ZRN_LogReasonCapture::~ZRN_LogReasonCapture() { t_capture = m_outer; }

void ZRN_LogReasonCapture::Offer(uint32_t category, const wchar_t* format, va_list args) {
    ZRN_LogReasonCapture* capture = t_capture;
    if (!capture || category != ZRN_LOG_ERROR || !format || !capture->m_reason.empty()) return;
    std::wstring rewritten;
    ZRN_Log::RewriteFormat(format, rewritten);
    std::wstring text(ZRN_Log::MAX_TEXT + 1, L'\0');
    va_list copy;
    // The caller passes the same argument list on to the log afterwards, so the formatting here
    // must use up a copy.
    va_copy(copy, args);
    const int n = std::vswprintf(text.data(), text.size(), rewritten.c_str(), copy);
    va_end(copy);
    if (n < 0 && std::wcslen(text.c_str()) == 0) return;
    text.resize(std::wcslen(text.c_str()));
    // "Component - 'Dialog_Lens' at (40, 0) lies outside ...": the subsystem's name is for the log.
    const size_t dash = text.find(L" - ");
    // Only a one-word opening is cut: the first space must be the one before the dash.
    if (dash != std::wstring::npos && dash > 0 && text.find(L' ') == dash) text.erase(0, dash + 3);
    capture->m_reason = text;
}

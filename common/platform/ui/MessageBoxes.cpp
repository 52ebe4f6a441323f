/*
 * Composes the texts of the program's message boxes and shows them through the UI hooks. The Show
 * functions do nothing for status 0 and otherwise join the caller's text with a status or file
 * error text, ending in ZRN_AppMessageBox, which picks the owner and the title. The sentence for a
 * status is looked up in several id ranges of the string table, the more specific ones first.
 */
#include "platform/ui/MessageBoxes.h"
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include "core/Log.h"
#include "core/Status.h"
#include "core/StringTable.h"
#include "core/TextHelpers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UIHooks.h"

std::wstring ZRN_GetProgramTitle() {
    std::wstring title;
    LoadStringResource(ZRN_IDS(0xE000), title);
    if (title.empty()) title = ZRN_Controls::FromQString(QGuiApplication::applicationDisplayName());
    return title;
}

int ZRN_AppMessageBox(const std::wstring& text, uint32_t type, const std::wstring& helpPage) {
    // An open modal dialog comes before the active window as the owner. With neither, the owner
    // passed on is null.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    return ZRN_UIHooks::Get()->MessageBox(owner, text, ZRN_GetProgramTitle(), type, helpPage);
}

int ZRN_AppMessageBox(int32_t stringId, uint32_t type) {
    std::wstring text;
    LoadStringResource(stringId, text);
    return ZRN_AppMessageBox(text, type);
}

bool ZRN_IsLogSuspended() {
    const ZRN_Log* log = ZRN_Log::GetInstance();
    // Without a log instance the answer is false, so the status texts then take the sentence for a
    // running log.
    return log && (log->GetFlags() & ZRN_Log::ZRN_LOG_FLAG_MUTED) != 0;
}

namespace {
// The program's own sentence for the status; empty when it has none.
std::wstring StatusSentenceOfProgram(int32_t status) {
    std::wstring sentence;
    // The upper bound keeps the string id within 16 bits: 0xFFFF - 28000 allows a status up to
    // 37535. Comparing before adding also keeps a large status from overflowing the sum.
    if (status > 0 && status <= 0xFFFF - ZRN_IDS_STATUS_SENTENCE_PROGRAM)
        LoadStringResource(ZRN_IDS(ZRN_IDS_STATUS_SENTENCE_PROGRAM + status), sentence);
    return sentence;
}
}  // namespace

// The ranges are tried in order until one gives a sentence: status 5 looks up 28005, then 24005 if
// the log is muted, then 20005.
std::wstring ZRN_StatusBoxText(int32_t status) {
    std::wstring text;
    StatusNameText(text, status);
    std::wstring sentence = StatusSentenceOfProgram(status);
    if (sentence.empty() && status > 0 && status <= 0xFFFF - ZRN_IDS_STATUS_SENTENCE_UNLOGGED && ZRN_IsLogSuspended())
        LoadStringResource(ZRN_IDS(ZRN_IDS_STATUS_SENTENCE_UNLOGGED + status), sentence);
    if (sentence.empty() && status > 0 && status <= 0xFFFF - ZRN_IDS_STATUS_SENTENCE)
        LoadStringResource(ZRN_IDS(ZRN_IDS_STATUS_SENTENCE + status), sentence);
    if (!sentence.empty()) text += L"\n\n" + sentence;
    return text;
}

std::wstring ZRN_StatusBoxText(int32_t status, const std::wstring& reason) {
    if (reason.empty()) return ZRN_StatusBoxText(status);
    std::wstring text;
    StatusNameText(text, status);
    text += L"\n\n" + reason;
    // The early return above guarantees a last character here. "Disk full" gains a period, while
    // "Disk full!" stays as it is.
    const wchar_t last = reason.back();
    if (last != L'.' && last != L'!' && last != L'?') text += L'.';
    return text;
}

void ShowStatusErrorText(const std::wstring& text, int32_t status) {
    // Status 0 is success, so a caller can pass on a result without testing it first.
    if (status == 0) return;
    ZRN_AppMessageBox(text + L":\n\n" + ZRN_StatusBoxText(status), ZRN_UIHooks::ZRN_MB_OK);
}

void ShowStatusErrorText(const std::wstring& text, int32_t status, const std::wstring& reason) {
    if (status == 0) return;
    ZRN_AppMessageBox(text + L":\n\n" + ZRN_StatusBoxText(status, reason), ZRN_UIHooks::ZRN_MB_OK);
}

void ShowStatusErrorBox(int32_t stringId, int32_t status) {
    if (status == 0) return;
    std::wstring text;
    LoadStringResource(stringId, text);
    ShowStatusErrorText(text, status);
}

void ShowStatusErrorBox(const wchar_t* text, int32_t status) {
    // A null text becomes an empty one, and the box then starts with the colon.
    ShowStatusErrorText(text ? std::wstring(text) : std::wstring(), status);
}

std::wstring ZRN_FileErrorBoxText(const std::wstring& text, int32_t status, int systemError) {
    std::wstring reason;
    // With no error number, or one that yields no system text, the box falls back to the plain
    // status text.
    if (systemError == 0 || GetSystemErrorText(systemError, reason) != ZRN_STATUS_OK || reason.empty())
        return text + L":\n\n" + ZRN_StatusBoxText(status);
    std::wstring box = text + L":\n\n" + reason + L".";
    // A system reason without a failed status stands alone, with no status name below it.
    if (status == 0) return box;
    std::wstring name, sentence, unlogged;
    StatusNameText(name, status);
    box += L"\n\n" + name;
    // A sentence that has a form for a muted log is one that sends the reader to the log.
    if (status > 0 && status <= 0xFFFF - ZRN_IDS_STATUS_SENTENCE_UNLOGGED)
        LoadStringResource(ZRN_IDS(ZRN_IDS_STATUS_SENTENCE_UNLOGGED + status), unlogged);
    // The text in unlogged serves as a test and is not shown. If there is one, both the program's
    // sentence and the shared one are left out, and the box ends with the status name.
    if (unlogged.empty()) sentence = StatusSentenceOfProgram(status);
    if (unlogged.empty() && sentence.empty() && status > 0 && status <= 0xFFFF - ZRN_IDS_STATUS_SENTENCE)
        LoadStringResource(ZRN_IDS(ZRN_IDS_STATUS_SENTENCE + status), sentence);
    if (!sentence.empty()) box += L"\n\n" + sentence;
    return box;
}

void ShowFileErrorText(const std::wstring& text, int32_t status, int systemError) {
    // The status alone decides: with status 0 no box appears, even if systemError is set.
    if (status == 0) return;
    ZRN_AppMessageBox(ZRN_FileErrorBoxText(text, status, systemError), ZRN_UIHooks::ZRN_MB_OK);
}

void ShowFileErrorBox(int32_t stringId, int32_t status, int systemError) {
    if (status == 0) return;
    std::wstring text;
    LoadStringResource(stringId, text);
    ShowFileErrorText(text, status, systemError);
}

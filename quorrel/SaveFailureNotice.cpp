#include "SaveFailureNotice.h"
#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include "platform/os/Profile.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"

namespace {
// The notice of the running program; guarded by its own lock, since a report may come from any
// thread while the program lets the notice go.
std::mutex g_noticeLock;
ZRN_SaveFailureNotice* g_notice = nullptr;
// How often a box that waits for another box or dialog to close looks again.
constexpr int kRetryMs = 250;
}  // namespace

ZRN_SaveFailureNotice::ZRN_SaveFailureNotice() {
    {
        std::lock_guard<std::mutex> lock(g_noticeLock);
        g_notice = this;
    }
    ZRN_Profile::SetWriteObserver(&ZRN_SaveFailureNotice::OnProfileWrite);
}

ZRN_SaveFailureNotice::~ZRN_SaveFailureNotice() {
    ZRN_Profile::SetWriteObserver(nullptr);
    std::lock_guard<std::mutex> lock(g_noticeLock);
    if (g_notice == this) g_notice = nullptr;
}

void ZRN_SaveFailureNotice::OnProfileWrite(const std::wstring& path, ZRN_Status status, int systemError) {
    Report(ZRN_KIND_SETTINGS, path, status, systemError);
}

void ZRN_SaveFailureNotice::Report(ZRN_eKind kind, const std::wstring& path, ZRN_Status status, int systemError) {
    if (kind < 0 || kind >= ZRN_KIND_COUNT) return;
    std::lock_guard<std::mutex> lock(g_noticeLock);
    if (g_notice) g_notice->Take(kind, path, status, systemError);
}

void ZRN_SaveFailureNotice::Take(ZRN_eKind kind, const std::wstring& path, ZRN_Status status, int systemError) {
    std::lock_guard<std::mutex> lock(m_mutex);
    State& state = m_states[kind];
    if (status == ZRN_STATUS_OK) {
        // Saved again: a later failure is news again. A box still waiting for this same file has
        // nothing left to tell (its content went into the file with this save).
        state.told = false;
        if (state.waiting && state.path == path) state.waiting = false;
        return;
    }
    if (systemError == 0 || state.told || state.waiting) return;
    state.told = true;
    state.waiting = true;
    state.path = path;
    state.systemError = systemError;
    // Never inside the save: its caller may be in the middle of a change of layout or of a
    // connection, and a box runs an event loop of its own.
    QMetaObject::invokeMethod(&m_context, [this, kind] { Show(kind, false); }, Qt::QueuedConnection);
}

void ZRN_SaveFailureNotice::ShowWaiting() {
    for (int32_t kind = 0; kind < ZRN_KIND_COUNT; ++kind) Show(static_cast<ZRN_eKind>(kind), true);
}

void ZRN_SaveFailureNotice::Show(ZRN_eKind kind, bool atExit) {
    // A box or dialog that is open (the box of the command the save ran in, a file dialog, the
    // first start's question) is answered first: this box comes once it has closed.
    if (!atExit && QApplication::activeModalWidget()) {
        QTimer::singleShot(kRetryMs, &m_context, [this, kind] { Show(kind, false); });
        return;
    }
    std::wstring path;
    int systemError = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        State& state = m_states[kind];
        if (!state.waiting) return;
        state.waiting = false;
        path = state.path;
        systemError = state.systemError;
    }
    ZRN_AppMessageBox(BoxText(kind, path, systemError, atExit),
                      ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONWARNING);
}

std::wstring ZRN_SaveFailureNotice::BoxText(ZRN_eKind kind, const std::wstring& path, int systemError, bool atExit) {
    std::wstring what;
    std::wstring after;
    switch (kind) {
    case ZRN_KIND_SETTINGS:
        what = L"The settings could not be saved to '" + path + L"'";
        after = atExit ? L"The settings changed while the program ran are not kept."
                       : L"The program keeps the changed settings while it runs and saves them with the next change, "
                         L"once the file can be written.";
        break;
    case ZRN_KIND_LAYOUT:
        what = L"The user interface layout could not be saved to '" + path + L"'";
        after = L"The changes made to the layout since it was last saved are not kept in the file.";
        break;
    default:
        what = L"The backup of the device configuration could not be saved to '" + path + L"'";
        after = L"The backup there, if any, is the one saved before.";
        break;
    }
    return ZRN_FileErrorBoxText(what, 0, systemError) + L"\n\n" + after;
}

/*
 * Shows message boxes and the file, colour and font dialogs, opens URLs and help pages, and
 * switches the wait cursor. Callers reach it through Get, which answers the installed hooks or a
 * built-in default. Both file dialogs share RunFileDialog, which takes its settings from the
 * request and writes the chosen path back into it. Help goes to a separately registered handler,
 * kept behind its own mutex.
 */
#include "platform/ui/UIHooks.h"
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <atomic>
#include <mutex>
#include "core/LogSite.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HelpKeyFilter.h"

ZRN_SOURCE_FILE();

namespace {

std::atomic<ZRN_UIHooks*> g_hooks{nullptr};

// A static inside a function is built on first use, so the handler can be set even while other
// static objects are still being constructed.
std::mutex& HelpMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<bool(const std::wstring&)>& HelpHandler() {
    static std::function<bool(const std::wstring&)> handler;
    return handler;
}

QString StartPath(const ZRN_FileDialogRequest& request) {
    QString folder = ZRN_Controls::ToQString(request.m_folder);
    QString name = ZRN_Controls::ToQString(request.m_fileName);
    if (folder.isEmpty()) return name;
    if (name.isEmpty()) return folder;
    // "/docs" and "a.txt" give "/docs/a.txt"; filePath returns a name that is already absolute
    // unchanged, and the folder is then ignored.
    return QDir(folder).filePath(name);
}

bool RunFileDialog(QWidget* owner, ZRN_FileDialogRequest& request, bool save) {
    QFileDialog dialog(owner, ZRN_Controls::ToQString(request.m_title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening accepts only a file that exists, while saving must also take a new name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.m_overwritePrompt);
    QString suffix = ZRN_Controls::ToQString(request.m_defaultExtension);
    // ".txt" and "txt" are thus the same default extension.
    if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    const QString filter = ZRN_Controls::ToQString(ZRN_UIHooks::ToQtFilter(request.m_filter));
    if (!filter.isEmpty()) dialog.setNameFilter(filter);
    const QString start = StartPath(request);
    if (!start.isEmpty()) dialog.selectFile(start);
    // A cancelled dialog returns before the request is touched, so the caller's file name
    // survives.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    // The name is now a full path. If the request is used again, StartPath lets it win over
    // m_folder, and the dialog starts at the last choice.
    request.m_fileName = ZRN_Controls::FromQString(dialog.selectedFiles().first());
    return true;
}

}  // namespace

// "Text (*.txt;*.log)|*.txt;*.log|All (*.*)|*.*||" becomes "Text (*.txt *.log);;All (*)".
std::wstring ZRN_UIHooks::ToQtFilter(const std::wstring& filter) {
    // Pairs of description and patterns separated by '|'; the description already shows the
    // patterns, so the Qt form puts the patterns in brackets after a description without them.
    std::vector<std::wstring> parts;
    std::wstring current;
    for (wchar_t c : filter) {
        if (c == L'|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part counts even without a closing '|'.
    if (!current.empty()) parts.push_back(current);
    std::wstring out;
    // Steps by whole pairs, so a description left without patterns at the end is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // An empty pair ends the list, and whatever follows it is ignored.
        if (parts[i].empty() && parts[i + 1].empty()) break;
        std::wstring description = parts[i];
        const size_t bracket = description.find(L" (");
        if (bracket != std::wstring::npos) description.resize(bracket);
        std::wstring patterns;
        for (wchar_t c : parts[i + 1]) patterns += c == L';' ? L' ' : c;
        // "*.*" means every file.
        size_t at;
        while ((at = patterns.find(L"*.*")) != std::wstring::npos) patterns.replace(at, 3, L"*");
        if (!out.empty()) out += L";;";
        out += description + L" (" + patterns + L")";
    }
    return out;
}

int ZRN_UIHooks::MessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, uint32_t type,
                            const std::wstring& helpPage) {
    QMessageBox box(owner);
    if (!helpPage.empty()) box.installEventFilter(new ZRN_HelpKeyFilter(helpPage, &box));
    box.setWindowTitle(ZRN_Controls::ToQString(caption));
    box.setText(ZRN_Controls::ToQString(text));
    // The type packs the icon, the set of buttons and the default button into one number, so each
    // is masked out by itself.
    switch (type & ZRN_MB_ICONMASK) {
        case ZRN_MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case ZRN_MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case ZRN_MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case ZRN_MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    // The order within each list matters: the default button is picked by its index here.
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
    switch (type & ZRN_MB_TYPEMASK) {
        case ZRN_MB_OKCANCEL: buttons = {{QMessageBox::Ok, ZRN_IDOK}, {QMessageBox::Cancel, ZRN_IDCANCEL}}; break;
        case ZRN_MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, ZRN_IDYES}, {QMessageBox::No, ZRN_IDNO}, {QMessageBox::Cancel, ZRN_IDCANCEL}};
            break;
        case ZRN_MB_YESNO: buttons = {{QMessageBox::Yes, ZRN_IDYES}, {QMessageBox::No, ZRN_IDNO}}; break;
        default: buttons = {{QMessageBox::Ok, ZRN_IDOK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const auto& b : buttons) all |= b.first;
    box.setStandardButtons(all);
    // ZRN_MB_DEFBUTTON2 with ZRN_MB_YESNO picks index 1, which is No. An index beyond the list,
    // such as 1 with only OK, sets no default and leaves the choice to Qt.
    size_t defaultIndex = 0;
    if (type & ZRN_MB_DEFBUTTON2) defaultIndex = 1;
    if (type & ZRN_MB_DEFBUTTON3) defaultIndex = 2;
    if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex].first);
    box.exec();
    // Maps the clicked button back to its ZRN_ID value by comparing it with the box's own button
    // for each entry.
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& b : buttons)
        if (clicked == box.button(b.first)) return b.second;
    // Closed without a button: Cancel where there is one, else the only or last button.
    for (const auto& b : buttons)
        if (b.second == ZRN_IDCANCEL) return ZRN_IDCANCEL;
    // Reached only without a Cancel button: an OK box answers ZRN_IDOK, a Yes/No box ZRN_IDNO.
    return buttons.size() == 1 ? buttons.front().second : ZRN_IDNO;
}

bool ZRN_UIHooks::GetOpenFileName(QWidget* owner, ZRN_FileDialogRequest& request) {
    return RunFileDialog(owner, request, false);
}

bool ZRN_UIHooks::GetSaveFileName(QWidget* owner, ZRN_FileDialogRequest& request) {
    return RunFileDialog(owner, request, true);
}

bool ZRN_UIHooks::ChooseColor(QWidget* owner, uint32_t& color) {
    QColor chosen = QColorDialog::getColor(ZRN_Controls::ToQColor(color), owner);
    // Cancelling gives an invalid colour, and the caller's value then stays as it was.
    if (!chosen.isValid()) return false;
    color = ZRN_Controls::ToColorRef(chosen);
    return true;
}

bool ZRN_UIHooks::ChooseFont(QWidget* owner, QFont& font) {
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, font, owner);
    // getFont also returns a font when cancelled, so only ok tells whether the user chose one.
    if (ok) font = chosen;
    return ok;
}

bool ZRN_UIHooks::OpenUrl(const std::wstring& url) {
    // Strict mode rejects a malformed URL where the default mode would try to repair it.
    const QUrl parsed(ZRN_Controls::ToQString(url), QUrl::StrictMode);
    if (!parsed.isValid()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Failed to open URL '%S': not a valid URL", url.c_str());
        return false;
    }
    // Success means that the system took the URL, not that the page was loaded.
    if (!QDesktopServices::openUrl(parsed)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Failed to open URL '%S'", url.c_str());
        return false;
    }
    return true;
}

bool ZRN_UIHooks::ShowHelp(const std::wstring& page) {
    std::function<bool(const std::wstring&)> handler;
    {
        std::lock_guard<std::mutex> lock(HelpMutex());
        // Copied under the lock and called after it: the handler may then call ShowHelp or
        // SetHelpHandler itself without a deadlock, and it stays alive if another thread replaces
        // it meanwhile.
        handler = HelpHandler();
    }
    if (!handler) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Help - No help viewer for page '%S'", page.c_str());
        return false;
    }
    return handler(page);
}

// Qt stacks override cursors, so each call needs its own EndWaitCursor; nested pairs keep the wait
// cursor until the outermost one ends.
void ZRN_UIHooks::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void ZRN_UIHooks::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

ZRN_UIHooks* ZRN_UIHooks::Get() {
    static ZRN_UIHooks s_default;
    ZRN_UIHooks* hooks = g_hooks.load(std::memory_order_acquire);
    return hooks ? hooks : &s_default;
}

// Only the pointer is kept, so the hooks must live as long as they are installed. Null brings the
// default back.
void ZRN_UIHooks::Install(ZRN_UIHooks* hooks) { g_hooks.store(hooks, std::memory_order_release); }

// An empty function removes the handler; ShowHelp then logs and answers false.
void ZRN_UIHooks::SetHelpHandler(std::function<bool(const std::wstring&)> handler) {
    std::lock_guard<std::mutex> lock(HelpMutex());
    HelpHandler() = std::move(handler);
}

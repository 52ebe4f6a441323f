/*
 * Brings up the services both programs share, runs the event loop and takes the services down
 * again. The constructor installs the log, the clipboard and the help handler; InitRegistry then
 * opens the profile, loads the settings from it and fills the recent file list. Those services are
 * reached through process-wide pointers while this object owns them, so each pointer is cleared
 * before its object is destroyed. Teardown goes clipboard, profile, log, and may run twice, from
 * ExitInstance and again from the destructor.
 */
#include "app/AppBaseUI.h"
#include <errno.h>
#include <sys/stat.h>
#include <QApplication>
#include <QCoreApplication>
#include <QUrl>
#include <QWidget>
#include "app/AboutDlg.h"
#include "app/RecentFileList.h"
#include "app/WindowPlacement.h"
#include "core/ClipboardHook.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/LogSite.h"
#include "core/SourceFile.h"
#include "core/StringTable.h"
#include "core/TextHelpers.h"
#include "core/TextUtf.h"
#include "core/Version.h"
#include "platform/os/Profile.h"
#include "platform/ui/ClipboardQt.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"
#include "xml/ProgramSettings.h"

ZRN_SOURCE_FILE();

namespace {
ZRN_AppBaseUI* g_app = nullptr;
constexpr int32_t IDS_APP_TITLE = 0xE000;
// The box of a help page the desktop could not open, with the page's path for "%s".
constexpr int32_t IDS_HELP_NOT_OPENED = 0xE010;
}  // namespace

ZRN_AppBaseUI::ZRN_AppBaseUI() : m_log(new ZRN_Log()), m_clipboard(new ZRN_ClipboardQt()) {
    m_log->SetFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, true);
    m_log->SetFlags(ZRN_Log::ZRN_LOG_FLAG_APPLICATION, true);
    ZRN_Log::SetInstance(m_log.get());
    // Copying and pasting (a panel's layout, a log's text) go through the framework's clipboard,
    // which is the toolkit's in both programs.
    ZRN_ClipboardHook::Install(m_clipboard.get());
    // Help pages (F1, Help Topics) open from the application's help folder in both programs.
    ZRN_UIHooks::SetHelpHandler([](const std::wstring& page) {
        // Looked up at call time instead of capturing this, so a page asked for when no
        // application is registered answers false.
        ZRN_AppBaseUI* app = ZRN_AppBaseUI::GetApp();
        return app && app->ShowHelpFile(page);
    });
    g_app = this;
}

ZRN_AppBaseUI::~ZRN_AppBaseUI() {
    ReleaseClipboard();
    ReleaseLog();
    // Only the registered object takes the handler and pointer away; an older one destroyed after
    // a newer was made leaves the newer one's in place.
    if (g_app == this) {
        ZRN_UIHooks::SetHelpHandler(nullptr);
        g_app = nullptr;
    }
}

ZRN_AppBaseUI* ZRN_AppBaseUI::GetApp() { return g_app; }

// A clipboard that someone else installed meanwhile stays installed; only this object's own is
// withdrawn.
void ZRN_AppBaseUI::ReleaseClipboard() {
    if (ZRN_ClipboardHook::Get() == m_clipboard.get()) ZRN_ClipboardHook::Install(nullptr);
    m_clipboard.reset();
}

// The resets leave null pointers, so a second call passes through without effect.
void ZRN_AppBaseUI::ReleaseLog() {
    if (m_profile) {
        // Pending changes reach the file while the log can still report a failure.
        m_profile->Flush();
        if (ZRN_Profile::GetApplicationProfile() == m_profile.get()) ZRN_Profile::SetApplicationProfile(nullptr);
        m_profile.reset();
    }
    if (!m_log) return;
    if (ZRN_Log::GetInstance() == m_log.get()) ZRN_Log::SetInstance(nullptr);
    m_log.reset();
}

int ZRN_AppBaseUI::ExitInstance() {
    ReleaseClipboard();
    ReleaseLog();
    return m_exitCode;
}

// When InitInstance returns false the event loop is skipped, but ExitInstance still releases
// everything and m_exitCode is returned as it stands.
int ZRN_AppBaseUI::Run() {
    if (InitInstance()) m_exitCode = QApplication::exec();
    return ExitInstance();
}

std::wstring ZRN_AppBaseUI::GetAppTitle() {
    std::wstring title;
    LoadStringResource(IDS_APP_TITLE, title);
    return title;
}

std::wstring ZRN_AppBaseUI::GetAppName() const {
    std::wstring name = GetAppTitle();
    if (name.empty()) name = QCoreApplication::applicationName().toStdWString();
    return name;
}

// Title, major and minor make the name, so version 2.5 of "Viewer" gives "Viewer 2.5". A changed
// title or minor version therefore opens a profile under another name.
std::wstring ZRN_AppBaseUI::GetProfileName() const {
    ZRN_Version version;
    return GetAppName() + L" " + std::to_wstring(version.m_major) + L"." + std::to_wstring(version.m_minor);
}

std::wstring ZRN_AppBaseUI::GetVersionText() {
    ZRN_Version version;
    std::wstring text;
    version.ToString(text);
    return text;
}

ZRN_Status ZRN_AppBaseUI::InitRegistry(ZRN_ProgramSettings& settings, int32_t maxRecentFiles) {
    m_recentFiles.reset();
    // With a maximum of zero or less there is no list, and adding or removing a path does nothing.
    if (maxRecentFiles > 0) m_recentFiles = std::make_unique<ZRN_RecentFileList>(static_cast<size_t>(maxRecentFiles));
    auto profile = std::make_unique<ZRN_Profile>();
    ZRN_Status st = profile->Open(L"ZOV", GetProfileName());
    if (st != ZRN_STATUS_OK && profile->GetPath().empty()) {
        // No profile file: the settings keep their defaults and no file is listed.
        settings.Load();
        return ZRN_FAIL(st);
    }
    // The move below destroys a profile left from an earlier call, so the shared pointer to it is
    // cleared first.
    if (ZRN_Profile::GetApplicationProfile() == m_profile.get()) ZRN_Profile::SetApplicationProfile(nullptr);
    m_profile = std::move(profile);
    ZRN_Profile::SetApplicationProfile(m_profile.get());

    ZRN_Version version;
    std::wstring build;
    if (!version.m_dateTime.IsValid() || version.m_dateTime.Format(build, ZRN_Timestamp::ZRN_FORM_LOG) != ZRN_STATUS_OK) {
        // Without a build date there is nothing to compare: load as stored.
        st = settings.Load();
    } else {
        st = settings.LoadForBuild(build);
    }
    // A failed load does not end the function: the recent files are still read, and the first
    // failure is the one returned.
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    // Read after the software-date rule, which may have emptied the profile.
    if (m_recentFiles) {
        const ZRN_Status recent = m_recentFiles->Load(*m_profile);
        if (recent != ZRN_STATUS_OK && st == ZRN_STATUS_OK) st = ZRN_FAIL(recent);
    }
    return st;
}

void ZRN_AppBaseUI::AddToRecentFileList(const std::wstring& path) {
    if (!m_recentFiles) return;
    m_recentFiles->Add(path);
    SaveRecentFileList();
}

void ZRN_AppBaseUI::RemoveFromRecentFileList(const std::wstring& path) {
    if (!m_recentFiles) return;
    m_recentFiles->Remove(path);
    SaveRecentFileList();
}

// Callers check m_recentFiles first, as it is used here unchecked. Without a profile the list
// lives in memory only.
void ZRN_AppBaseUI::SaveRecentFileList() {
    if (!m_profile) return;
    const ZRN_Status st = m_recentFiles->Save(*m_profile);
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
}

void ZRN_AppBaseUI::ShowAbout() {
    ZRN_AboutDlg dialog(m_mainWnd);
    dialog.DoModal();
}

void ZRN_AppBaseUI::LogStartup(const ZRN_Timestamp& start) {
    std::wstring when;
    start.Format(when, ZRN_Timestamp::ZRN_FORM_LOG);
    ZRN_LOG(ZRN_LOG_EVENT, L"Program startup at %s", when.c_str());
    const std::wstring title = GetAppTitle();
    const std::wstring version = GetVersionText();
    ZRN_LOG(ZRN_LOG_INFO, L"Running %s version %s", title.c_str(), version.c_str());
}

void ZRN_AppBaseUI::SaveWindowPlacement(ZRN_ProgramSettings& settings, QWidget* window) {
    if (!window) return;
    ZRN_WindowPlacement placement;
    GetWindowPlacementSnapped(window, placement);
    const QRect& r = placement.normalPosition;
    // Right and bottom are stored one past the last pixel, unlike QRect::right(). Left 100 and
    // width 800 store 900, and restoring takes 900 - 100 = 800 again.
    settings.m_mainWnd.Set({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    settings.m_mainWndMax.Set(placement.showCmd == ZRN_WindowPlacement::ZRN_SHOW_MAXIMIZED ? 1 : 0);
}

void ZRN_AppBaseUI::RestoreWindowPlacement(ZRN_ProgramSettings& settings, QWidget* window) {
    if (!window) return;
    const ZRN_SettingRect::Rect& saved = settings.m_mainWnd.Value();
    // Four times -1 means nothing was saved. One differing value is enough to count as saved, so a
    // window at -1, -1 with right 799 is still restored.
    if (saved.left != -1 || saved.top != -1 || saved.right != -1 || saved.bottom != -1) {
        QRect rect(saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top);
        // Saved in screen coordinates (the window's geometry): clipped to the work area.
        ClipOrCenterRectToMonitor(rect, ZRN_MONITOR_WORKAREA);
        // An empty rectangle is ignored and the window keeps its own geometry. Setting it before
        // showing gives a maximized window a normal size to return to.
        if (rect.width() > 0 && rect.height() > 0) window->setGeometry(rect);
    }
    if (settings.m_mainWndMax.Value() != 0) window->showMaximized();
    else window->show();
}

// True only when the desktop accepted the page. A missing file is just logged, while a page that
// exists but does not open also brings a message box.
bool ZRN_AppBaseUI::ShowHelpFile(const std::wstring& file) {
    ZRN_FilePath path;
    path.SetSpecialFolderPath(ZRN_FilePath::ZRN_FOLDER_PROGRAM, m_helpFolder.c_str());
    path.Append(file);
    ZRN_LOG(ZRN_LOG_DEV, L"Component - Help context path: %S", path.c_str());
    std::wstring error;
    struct stat info;
    if (stat(ZRN_WideToUtf8(path.GetPath()).c_str(), &info) != 0) {
        GetSystemErrorText(errno, error);
    } else if (!ZRN_UIHooks::Get()->OpenUrl(QUrl::fromLocalFile(QString::fromStdWString(path.GetPath())).toString().toStdWString())) {
        error = L"The desktop could not open the page.";
        ZRN_LOG(ZRN_LOG_ERROR, L"Component - Failed to launch help file: %S", error.c_str());
        // No program to show pages (no launcher, no browser): the user reads where the page is.
        std::wstring text;
        LoadStringResource(ZRN_IDS(IDS_HELP_NOT_OPENED), text);
        const size_t at = text.find(L"%s");
        // A text without the placeholder, such as an empty one, is replaced by the bare path, so
        // the user still learns where the page is.
        if (at == std::wstring::npos) text = path.GetPath();
        else text.replace(at, 2, path.GetPath());
        ZRN_AppMessageBox(text, ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONWARNING);
        // This failure was logged before the box opened, so returning here keeps it from being
        // logged again below.
        return false;
    } else {
        return true;
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"Component - Failed to launch help file: %S", error.c_str());
    return false;
}

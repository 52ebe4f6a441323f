#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "core/Status.h"
#include "core/Timestamp.h"

class QWidget;
class ZRN_ClipboardQt;
class ZRN_Log;
class ZRN_Profile;
class ZRN_ProgramSettings;
class ZRN_RecentFileList;

// The base of the application objects of both programs, around Qt's start-up and exit: the
// process-wide log (created with the object, deleted by ExitInstance), the system clipboard of the
// framework (Qt's, installed with the object and removed by ExitInstance), the settings profile of
// the program's major and minor version (wiped when another build of the program starts), the
// main window's placement across runs, the list of recent files, the About box, the help pages
// beside the program and the two start-up log lines. One object per process; the QApplication is
// made before it.
class ZRN_AppBaseUI {
public:
    ZRN_AppBaseUI();
    // Runs the exit steps of this class when ExitInstance has not run.
    virtual ~ZRN_AppBaseUI();
    ZRN_AppBaseUI(const ZRN_AppBaseUI&) = delete;
    ZRN_AppBaseUI& operator=(const ZRN_AppBaseUI&) = delete;

    // The application object of the process; null when none exists.
    static ZRN_AppBaseUI* GetApp();

    // Start-up; false ends the program without the event loop (ExitInstance still runs).
    virtual bool InitInstance() { return true; }
    // Exit: the process-wide log is cleared (when it is this object's) and deleted; answers the
    // program's exit code. Nothing may log after it.
    virtual int ExitInstance();
    // InitInstance, Qt's event loop when it succeeded, ExitInstance; answers the exit code.
    int Run();

    // Opens the profile "ZOV/<application name> <major>.<minor>" and makes it the application's,
    // applies the software-date rule (a profile of another build is deleted), loads the settings
    // and stores the build's date; with maxRecentFiles above 0 it also loads the list of recent
    // files of that length. Called once, before anything reads a setting.
    virtual ZRN_Status InitRegistry(ZRN_ProgramSettings& settings, int32_t maxRecentFiles);
    // The About dialog (dialog 100 of the program's resources), modal.
    virtual void ShowAbout();
    // "Program startup at <start>" (Event) and "Running <title> version <version>" (Info).
    virtual void LogStartup(const ZRN_Timestamp& start);

    // "MainWnd" and "MainWndMax" from the window (written to the profile at exit), and back.
    void SaveWindowPlacement(ZRN_ProgramSettings& settings, QWidget* window);
    void RestoreWindowPlacement(ZRN_ProgramSettings& settings, QWidget* window);
    // Opens a help page of the help folder beside the program; a failure is logged, and where the
    // desktop has no program to open the page, a box names the page's path.
    bool ShowHelpFile(const std::wstring& file);

    // The application title (string 0xE000; empty when missing).
    static std::wstring GetAppTitle();
    // The application name: the title, or the program file's name when there is no title.
    std::wstring GetAppName() const;
    // The profile name: the application name, a blank, the major and the minor version.
    std::wstring GetProfileName() const;
    // The program version in its display form (numbers, suffix and build date when valid).
    static std::wstring GetVersionText();

    void SetHelpFolder(const std::wstring& folder) { m_helpFolder = folder; }
    const std::wstring& GetHelpFolder() const { return m_helpFolder; }
    ZRN_Log* GetLog() const { return m_log.get(); }
    ZRN_Profile* GetProfile() const { return m_profile.get(); }
    // The main window, set by the program once it exists; the owner of the About box and the
    // window that automation brings to the front.
    QWidget* GetMainWnd() const { return m_mainWnd; }
    void SetMainWnd(QWidget* window) { m_mainWnd = window; }
    int GetExitCode() const { return m_exitCode; }

    // The files opened or saved last (null when the program keeps none). Every change goes into
    // the profile at once, and with it to its file at exit.
    ZRN_RecentFileList* GetRecentFileList() const { return m_recentFiles.get(); }
    void AddToRecentFileList(const std::wstring& path);
    void RemoveFromRecentFileList(const std::wstring& path);

protected:
    // The code Run answers when InitInstance ends the program early.
    void SetExitCode(int code) { m_exitCode = code; }

private:
    void ReleaseClipboard();
    void ReleaseLog();
    void SaveRecentFileList();

    std::unique_ptr<ZRN_Log> m_log;
    std::unique_ptr<ZRN_ClipboardQt> m_clipboard;
    std::unique_ptr<ZRN_Profile> m_profile;
    std::unique_ptr<ZRN_RecentFileList> m_recentFiles;
    std::wstring m_helpFolder;
    QWidget* m_mainWnd = nullptr;
    int m_exitCode = 0;
};

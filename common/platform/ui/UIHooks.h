#pragma once
#include <QFont>
#include <cstdint>
#include <functional>
#include <string>
#include "platform/ui/FileDialogRequest.h"

class QWidget;

// The program's questions to the user and its calls to the desktop, behind one replaceable
// object: message boxes, file, colour and font dialogs, opening URLs and help pages, the wait
// cursor. The default implementation uses Qt's dialogs and QDesktopServices; tests install one
// that answers and records.
class ZRN_UIHooks {
public:
    // Box types and answers, with the values of the usual message-box flags.
    enum : uint32_t {
        ZRN_MB_OK = 0x0,
        ZRN_MB_OKCANCEL = 0x1,
        ZRN_MB_YESNOCANCEL = 0x3,
        ZRN_MB_YESNO = 0x4,
        ZRN_MB_TYPEMASK = 0xF,
        ZRN_MB_ICONERROR = 0x10,
        ZRN_MB_ICONQUESTION = 0x20,
        ZRN_MB_ICONWARNING = 0x30,
        ZRN_MB_ICONINFORMATION = 0x40,
        ZRN_MB_ICONMASK = 0xF0,
        ZRN_MB_DEFBUTTON2 = 0x100,
        ZRN_MB_DEFBUTTON3 = 0x200,
    };
    enum : int {
        ZRN_IDOK = 1,
        ZRN_IDCANCEL = 2,
        ZRN_IDYES = 6,
        ZRN_IDNO = 7,
    };

    virtual ~ZRN_UIHooks() = default;

    // Shows a box and answers the button pressed. With a help page (a file of the help folder),
    // F1 in the box opens it.
    virtual int MessageBox(QWidget* owner, const std::wstring& text, const std::wstring& caption, uint32_t type,
                           const std::wstring& helpPage = std::wstring());
    // True with the chosen path in the request's file name; false when cancelled.
    virtual bool GetOpenFileName(QWidget* owner, ZRN_FileDialogRequest& request);
    virtual bool GetSaveFileName(QWidget* owner, ZRN_FileDialogRequest& request);
    // In: the colour to start with; out: the chosen one (both 0x00BBGGRR).
    virtual bool ChooseColor(QWidget* owner, uint32_t& color);
    virtual bool ChooseFont(QWidget* owner, QFont& font);
    virtual bool OpenUrl(const std::wstring& url);
    // Opens a help page by its name ("index.htm"); the program says how (SetHelpHandler).
    virtual bool ShowHelp(const std::wstring& page);
    virtual void BeginWaitCursor();
    virtual void EndWaitCursor();

    // The installed hooks, or the default ones. Install(nullptr) goes back to the default.
    static ZRN_UIHooks* Get();
    static void Install(ZRN_UIHooks* hooks);
    // The function the default ShowHelp calls; without one it logs and answers false.
    static void SetHelpHandler(std::function<bool(const std::wstring& page)> handler);

    // The filter text of a request in Qt's form ("Description (*.ext);;All Files (*)").
    static std::wstring ToQtFilter(const std::wstring& filter);
};

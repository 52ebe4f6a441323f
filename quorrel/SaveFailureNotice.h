#pragma once
#include <QObject>
#include <cstdint>
#include <mutex>
#include <string>
#include "core/Status.h"

// Tells the user that a file the program keeps for itself could not be saved, and why: the
// settings, the layout on the screen (saved when it is left), a device's configuration backup.
// No command of the user's stands behind such a save to show its failure, so the first failure of
// a kind comes up in one box (through the box hook, once the event loop is free and no other box
// or dialog is open); the failures of that kind after it go to the log only, until a save of the
// kind succeeds again. The program makes one at its start (which also has it told of every write
// of the settings file) and lets it go at its exit, after the last saves: a box that the event
// loop did not get to show by then is shown there. Reports may come from any thread.
class ZRN_SaveFailureNotice {
public:
    enum ZRN_eKind : int32_t {
        ZRN_KIND_SETTINGS = 0,
        ZRN_KIND_LAYOUT = 1,
        ZRN_KIND_BACKUP = 2,
        ZRN_KIND_COUNT = 3,
    };

    ZRN_SaveFailureNotice();
    ~ZRN_SaveFailureNotice();
    ZRN_SaveFailureNotice(const ZRN_SaveFailureNotice&) = delete;
    ZRN_SaveFailureNotice& operator=(const ZRN_SaveFailureNotice&) = delete;

    // The outcome of a save of the kind into the file; the system's error number of a failure
    // (0: none, as for a file that is not written over on purpose, which brings no box). Nothing
    // happens while no notice exists.
    static void Report(ZRN_eKind kind, const std::wstring& path, ZRN_Status status, int systemError);

    // The boxes still waiting for the event loop, shown now, at the program's exit; UI thread.
    void ShowWaiting();

    // The box's text for a failure of the kind (at the program's exit: nothing is saved after it).
    static std::wstring BoxText(ZRN_eKind kind, const std::wstring& path, int systemError, bool atExit);

private:
    struct State {
        bool told = false;     // a box came up (or waits) since the last save that succeeded
        bool waiting = false;  // the box waits for the event loop
        std::wstring path;
        int systemError = 0;
    };

    static void OnProfileWrite(const std::wstring& path, ZRN_Status status, int systemError);
    void Take(ZRN_eKind kind, const std::wstring& path, ZRN_Status status, int systemError);
    // Shows the waiting box of the kind: at the exit at once, else only once no other box or
    // dialog is open.
    void Show(ZRN_eKind kind, bool atExit);

    QObject m_context;
    std::mutex m_mutex;
    State m_states[ZRN_KIND_COUNT];
};

#pragma once
#include <functional>
#include <memory>
#include "core/Status.h"

class QSocketNotifier;

// The signals that end a program from outside (SIGTERM of a logout or a shutdown, SIGINT of Ctrl+C
// in a terminal, SIGHUP of a terminal that went), each turned into a call on the UI thread, so that
// the program can end as when the user closes it. The handler itself only writes the signal's
// number into a pipe; a socket notifier reads it in the event loop and makes the call there. One
// object installed at a time in a process; the signals' earlier handling comes back when it goes.
class ZRN_TerminationSignals {
public:
    ZRN_TerminationSignals();
    ~ZRN_TerminationSignals();
    ZRN_TerminationSignals(const ZRN_TerminationSignals&) = delete;
    ZRN_TerminationSignals& operator=(const ZRN_TerminationSignals&) = delete;

    // Catches the signals from now on; each one that comes calls onSignal with its number in the
    // event loop of the calling (UI) thread. ZRN_STATUS_INVALID_CALL when another object has them.
    ZRN_Status Install(std::function<void(int)> onSignal);
    // The signals' earlier handling again; a signal caught and not yet read is dropped.
    void Uninstall();
    bool IsInstalled() const { return m_installed; }

private:
    void ReadSignals();
    // The pipe, its notifier and the call go; the handler writes nowhere from then on.
    void ClosePipe();

    bool m_installed = false;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(int)> m_onSignal;
};

/*
 * Delivers three process signals to a callback through a pipe. Install opens the pipe, lets a
 * notifier watch its read end, publishes the write end in a process-wide atomic and only then sets
 * the handlers. From there a signal travels from CatchEndSignal through the pipe to ReadSignals,
 * which calls the stored function. Uninstall goes the other way: the earlier handlers come back
 * first, then the pipe closes. The descriptor and the saved handlers are globals because a signal
 * handler gets no object pointer.
 */
#include "app/TerminationSignals.h"
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <atomic>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's end the handler writes to; -1 while no object has the signals.
std::atomic<int> g_endSignalPipe{-1};
// Slot i belongs to kEndSignals[i]; Install fills it and the roll-back and Uninstall read it with
// the same index.
struct sigaction g_endSignalPrevious[sizeof kEndSignals / sizeof kEndSignals[0]];

// Only what is safe in a signal handler: the signal's number into the pipe (a full pipe drops it:
// the signals already in it tell enough), errno kept.
void CatchEndSignal(int signal) {
    // write may change errno, and the interrupted code may be about to read its own.
    const int saved = errno;
    const int fd = g_endSignalPipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = write(fd, &number, 1);
    }
    errno = saved;
}
}  // namespace

ZRN_TerminationSignals::ZRN_TerminationSignals() = default;

ZRN_TerminationSignals::~ZRN_TerminationSignals() { Uninstall(); }

ZRN_Status ZRN_TerminationSignals::Install(std::function<void(int)> onSignal) {
    if (m_installed || g_endSignalPipe.load() >= 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"The signals that end the program are caught already");
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    // Non-blocking on both ends: the handler cannot hang on a full pipe, and ReadSignals can read
    // until nothing is left.
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        ZRN_LOG(ZRN_LOG_ERROR, L"The signals that end the program cannot be caught: pipe failed (%d)", error);
        m_pipe[0] = m_pipe[1] = -1;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    m_onSignal = std::move(onSignal);
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ReadSignals(); });
    // Published before the first sigaction, so that a signal arriving at once finds the pipe.
    g_endSignalPipe.store(m_pipe[1]);
    struct sigaction action {};
    action.sa_handler = CatchEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < sizeof kEndSignals / sizeof kEndSignals[0]; ++i) {
        if (sigaction(kEndSignals[i], &action, &g_endSignalPrevious[i]) != 0) {
            const int error = errno;
            ZRN_LOG(ZRN_LOG_ERROR, L"The signal %d cannot be caught (%d)", kEndSignals[i], error);
            // Those set before go back to what they were.
            for (size_t j = 0; j < i; ++j) sigaction(kEndSignals[j], &g_endSignalPrevious[j], nullptr);
            ClosePipe();
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
    }
    m_installed = true;
    return ZRN_STATUS_OK;
}

void ZRN_TerminationSignals::Uninstall() {
    if (!m_installed) return;
    // The handlers go back before the pipe closes, so that a later signal no longer enters
    // CatchEndSignal.
    for (size_t i = 0; i < sizeof kEndSignals / sizeof kEndSignals[0]; ++i) sigaction(kEndSignals[i], &g_endSignalPrevious[i], nullptr);
    ClosePipe();
    m_installed = false;
}

void ZRN_TerminationSignals::ClosePipe() {
    g_endSignalPipe.store(-1);
    // The notifier goes before its descriptor is closed, since it must not watch a closed or
    // reused number.
    m_notifier.reset();
    close(m_pipe[0]);
    close(m_pipe[1]);
    m_pipe[0] = m_pipe[1] = -1;
    m_onSignal = nullptr;
}

void ZRN_TerminationSignals::ReadSignals() {
    unsigned char numbers[16];
    for (;;) {
        const ssize_t count = read(m_pipe[0], numbers, sizeof numbers);
        // An empty pipe makes read return -1 here, which is the normal end of the loop.
        if (count <= 0) return;
        for (ssize_t i = 0; i < count; ++i) {
            // The call may end the object's installation (the program's exit).
            if (!m_installed || !m_onSignal) return;
            // The call runs on a copy because it may lead to ClosePipe, which clears m_onSignal
            // while the function is still running.
            const std::function<void(int)> onSignal = m_onSignal;
            onSignal(numbers[i]);
        }
    }
}

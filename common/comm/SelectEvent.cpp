/*
 * Wraps an eventfd whose counter holds the pending wake-ups: Set adds one, Reset takes one away,
 * and the descriptor polls readable while the count is above zero. One lock guards the descriptor,
 * so Set and Reset cannot use it while Close is closing it.
 */
#include "comm/SelectEvent.h"
#include <sys/eventfd.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_SelectEvent::~ZRN_SelectEvent() { Close(); }

ZRN_Status ZRN_SelectEvent::Open() {
    ZRN_Lock lock(m_lock);
    // Opening again would overwrite m_fd and leak the first descriptor.
    if (m_fd >= 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // A semaphore-style counter: every read takes one wake-up.
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    if (fd < 0) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"Event - eventfd failed");
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    m_fd = fd;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SelectEvent::Close() {
    ZRN_Lock lock(m_lock);
    if (m_fd >= 0) {
        close(m_fd);
        // Makes a second Close, such as the one in the destructor, do nothing.
        m_fd = -1;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SelectEvent::Set() {
    ZRN_Lock lock(m_lock);
    if (m_fd < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // An eventfd takes and gives 8-byte integers, hence uint64_t.
    const uint64_t one = 1;
    ssize_t n;
    do {
        n = write(m_fd, &one, sizeof(one));
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof(one))) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_INFO, L"Event 0x%08X - signal failed", static_cast<unsigned>(m_fd));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SelectEvent::Reset() {
    ZRN_Lock lock(m_lock);
    if (m_fd < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    uint64_t value = 0;
    ssize_t n;
    do {
        n = read(m_fd, &value, sizeof(value));
    } while (n < 0 && errno == EINTR);
    // The non-blocking flag matters here: a blocking read would hold m_lock and keep Set out.
    if (n < 0 && errno == EAGAIN) return ZRN_STATUS_OK;  // nothing pending
    if (n != static_cast<ssize_t>(sizeof(value))) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"Event 0x%08X - read failed", static_cast<unsigned>(m_fd));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

// The lock is released on return, so waiting on the descriptor does not hold up Set.
int ZRN_SelectEvent::GetSocket() {
    ZRN_Lock lock(m_lock);
    return m_fd;
}

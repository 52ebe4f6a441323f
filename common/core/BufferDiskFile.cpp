/*
 * Implements the stream on a POSIX file descriptor. Open validates its arguments, opens the file,
 * rejects directories, takes the lock and only then stores the descriptor, whose value also tells
 * whether the object is open. Reads and writes repeat the system call until the request is met,
 * the file ends or an error occurs. Errors of opening and reading are kept as system numbers
 * beside the returned status, so that ReadWhole can pass them on.
 */
#include "core/BufferDiskFile.h"
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "core/LogSite.h"
#include "core/StringConvert.h"

ZRN_SOURCE_FILE();

ZRN_BufferDiskFile::~ZRN_BufferDiskFile() {
    if (m_fd >= 0) ::close(m_fd);
}

// The number comes in as an argument because callers must save errno before they close the
// descriptor, and that close may overwrite it.
ZRN_Status ZRN_BufferDiskFile::FailOpen(const wchar_t* path, int error) {
    m_openError = error;
    std::wstring text;
    if (GetSystemErrorText(error, text) != ZRN_STATUS_OK) text = L"error " + std::to_wstring(error);
    ZRN_LOG(ZRN_LOG_DEV, L"BufferDiskFile - Failed to open file '%S' (%S)", path, text.c_str());
    return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
}

// The local file object closes the descriptor and so drops the lock on every way out. The size is
// checked before the target buffer is touched, and the contents then go in at that buffer's write
// position.
ZRN_Status ZRN_BufferDiskFile::ReadWhole(const wchar_t* path, uint32_t maximumSize, ZRN_Buffer& into, int* systemError) {
    if (systemError) *systemError = 0;
    ZRN_BufferDiskFile file;
    ZRN_Status st = file.Open(path, ZRN_ACCESS_READ, ZRN_DISPOSITION_OPEN_EXISTING);
    if (st != ZRN_STATUS_OK) {
        if (systemError) *systemError = file.GetOpenError();
        return ZRN_FAIL(st);
    }
    // The size in full: a file past 4 GiB is as much too large as any other.
    struct stat info;
    if (::fstat(file.m_fd, &info) != 0) {
        if (systemError) *systemError = errno;
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    const uint64_t size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    if (size > maximumSize) {
        ZRN_LOG(ZRN_LOG_ERROR, L"BufferDiskFile - File '%S' holds %llu bytes, more than the %u it may hold", path,
                static_cast<unsigned long long>(size), maximumSize);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    st = into.CopyFrom(file);
    if (st != ZRN_STATUS_OK) {
        // Stays 0 when the copy failed for another reason than a read, such as a target that could
        // not grow.
        if (systemError) *systemError = file.GetReadError();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferDiskFile::Open(const wchar_t* path, uint32_t access, uint32_t disposition, uint32_t createMode) {
    // An object that is already open keeps its file; Close has to come first.
    if (m_fd >= 0) return ZRN_FAIL(ZRN_STATUS_FILE_ALREADY_OPENED);
    if (path == nullptr) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);

    const bool read = (access & ZRN_ACCESS_READ) != 0;
    const bool write = (access & ZRN_ACCESS_WRITE) != 0;
    if (!read && !write) return FailOpen(path, EINVAL);
    // O_CLOEXEC keeps the descriptor out of programs this process executes.
    int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    case ZRN_DISPOSITION_OPEN_EXISTING: break;
    case ZRN_DISPOSITION_OPEN_ALWAYS: flags |= O_CREAT; break;
    // With O_EXCL the system tests and creates in one step, so an existing file fails with EEXIST.
    case ZRN_DISPOSITION_CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    // Truncated only once the file is ours: another opener's data is not cut behind its back.
    case ZRN_DISPOSITION_CREATE_ALWAYS: flags |= O_CREAT; break;
    default: return FailOpen(path, EINVAL);
    }

    // The system's bytes of the path; a character that has none would name another file.
    std::string bytes;
    if (WideToUtf8(path, bytes, ZRN_CONVERT_STRICT) != ZRN_STATUS_OK) return FailOpen(path, EINVAL);
    if (bytes.empty()) return FailOpen(path, ENOENT);

    // Opened without waiting: a pipe the user names as a file would otherwise hold the program
    // until some other program opens its far end. Reads and writes then wait as usual.
    int fd;
    do {
        // The mask lets only the permission, set-id and sticky bits through to the system.
        fd = ::open(bytes.c_str(), flags | O_NONBLOCK, static_cast<mode_t>(createMode & 07777));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return FailOpen(path, errno);
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return FailOpen(path, error);
    }

    struct stat info;
    int statError = 0;
    if (::fstat(fd, &info) != 0) statError = errno;
    else if (S_ISDIR(info.st_mode)) statError = EISDIR;
    if (statError != 0) {
        ::close(fd);
        return FailOpen(path, statError);
    }
    // Read-only opens share with readers; every other open shares nothing.
    int result;
    do {
        // LOCK_NB makes a conflicting lock fail at once where the call would otherwise wait. The
        // lock belongs to this one open, so a second open of the same file within the process
        // conflicts with it too.
        result = ::flock(fd, (access == ZRN_ACCESS_READ ? LOCK_SH : LOCK_EX) | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        return FailOpen(path, error);
    }
    // Has to follow the lock. Closing on failure also releases that lock.
    if (disposition == ZRN_DISPOSITION_CREATE_ALWAYS && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return FailOpen(path, error);
    }
    // Stored last, so a failed open leaves the object closed and ready for another try.
    m_fd = fd;
    m_readError = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferDiskFile::Close() {
    if (m_fd < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const int fd = m_fd;
    // Cleared before the close, whatever its result: the system may reuse the number at once, and
    // a second close would then hit a stranger's file. For the same reason EINTR is not retried.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}

// Loops because the system may deliver less than asked: a request for 100 bytes may come as 60 and
// then 40. A success with a short length therefore means the file ended.
ZRN_Status ZRN_BufferDiskFile::Read(void* data, uint32_t& length) {
    if (m_fd < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (length > 0 && data == nullptr) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const uint32_t wanted = length;
    uint32_t done = 0;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    while (done < wanted) {
        const ssize_t n = ::read(m_fd, bytes + done, wanted - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_readError = errno;
            // Bytes that arrived before the error are still reported, and the file position has
            // moved past them.
            length = done;
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    length = done;
    // A request for zero bytes succeeds even at the end. ZRN_BufferRam::CopyFrom relies on this
    // when it copies an empty file.
    if (wanted > 0 && done == 0) return ZRN_STATUS_FILE_END_OF_FILE;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferDiskFile::GetReadableSize(uint32_t& size) {
    if (m_fd < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    struct stat info;
    if (::fstat(m_fd, &info) != 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // Asks for the position without moving it. This fails on a pipe, which has none.
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // Past the end nothing is left to read.
    const int64_t left = info.st_size > position ? int64_t(info.st_size) - int64_t(position) : 0;
    // A remainder that does not fit the 32-bit result is an error, since a cut value would make
    // CopyFrom stop early without notice.
    if (left > int64_t(UINT32_MAX)) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    size = static_cast<uint32_t>(left);
    return ZRN_STATUS_OK;
}

// Mirrors Read, but stores no system error number. On failure the length tells how many bytes the
// system took before it.
ZRN_Status ZRN_BufferDiskFile::Write(const void* data, uint32_t& length) {
    if (m_fd < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (length > 0 && data == nullptr) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const uint32_t wanted = length;
    uint32_t done = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (done < wanted) {
        const ssize_t n = ::write(m_fd, bytes + done, wanted - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            length = done;
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        // Ends with success and a short length, so callers must compare the length, as the base
        // CopyFrom does.
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    length = done;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferDiskFile::GetWritableSize(uint32_t& size) {
    size = UINT32_MAX;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferDiskFile::Seek(int origin, int32_t& offset) {
    if (m_fd < 0) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    int whence;
    switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // The system accepts a target past the end, unlike the memory kinds, which stop at their
    // capacity. A target before the start fails.
    const off_t position = ::lseek(m_fd, offset, whence);
    if (position < 0) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // Position 3000000000 comes back as -1294967296, which TellRead and TellWrite cast to
    // 3000000000 again.
    offset = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(position)));
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_BufferDiskFile::SeekRead(int origin, int32_t& offset) { return Seek(origin, offset); }

ZRN_Status ZRN_BufferDiskFile::SeekWrite(int origin, int32_t& offset) { return Seek(origin, offset); }

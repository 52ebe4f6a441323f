#include "platform/os/AtomicFile.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/LogSite.h"
#include "core/TextUtf.h"

ZRN_SOURCE_FILE();

namespace {

std::wstring ErrnoText(int error) {
    std::wstring text;
    if (GetSystemErrorText(error, text) != ZRN_STATUS_OK) text = L"error " + std::to_wstring(error);
    return text;
}

// Creates every missing folder above the file of a path.
int CreateParentFolders(const std::string& path) {
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        if (mkdir(path.substr(0, pos).c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

// The name of a temporary file of a save of the file named base: that name, a dot and the six
// letters or digits that mkstemp puts in place of "XXXXXX".
bool IsTemporaryOf(const char* name, const std::string& base) {
    const size_t length = std::strlen(name);
    if (length != base.size() + 7 || base.compare(0, base.size(), name, base.size()) != 0 || name[base.size()] != '.')
        return false;
    for (size_t i = base.size() + 1; i < length; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes the temporary files that earlier saves of the file left beside it when they were killed
// between their write and their rename. A save holds a lock on its temporary file until the file
// is renamed: only a plain file of this user, of that exact name, that no running save holds is
// removed. Where the file system takes no locks nothing is removed.
void RemoveStaleTemporaries(const std::string& target, const std::wstring& path) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, base)) continue;
        const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        // The lock is taken on the file opened, and the name must still be that file's when it goes.
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() && held.st_nlink == 1 &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            const std::wstring name = ZRN_Utf8ToWide(entry->d_name);
            if (unlinkat(dirFd, entry->d_name, 0) == 0)
                ZRN_LOG(ZRN_LOG_INFO, L"Removed '%S', left beside '%S' by a save that did not end", name.c_str(),
                        path.c_str());
            else
                ZRN_LOG(ZRN_LOG_ERROR, L"Failed to remove '%S', left beside '%S' by a save that did not end (%S)",
                        name.c_str(), path.c_str(), ErrnoText(errno).c_str());
        }
        ::close(fd);
    }
    closedir(dir);
}

}  // namespace

ZRN_Status OsWriteFileAtomic(const std::wstring& path, const void* data, size_t size, uint32_t newFileMode,
                             bool keepExistingMode, int* systemError) {
    if (systemError) *systemError = 0;
    if (path.empty() || path.find(L'\0') != std::wstring::npos || (size > 0 && !data))
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const auto failed = [&](const wchar_t* what, int error, ZRN_Status status) {
        if (systemError) *systemError = error;
        ZRN_LOG(ZRN_LOG_ERROR, what, path.c_str(), ErrnoText(error).c_str());
        return ZRN_FAIL(status);
    };
    const std::string target = ZRN_WideToUtf8(path);
    int error = CreateParentFolders(target);
    if (error != 0) return failed(L"Failed to create the folder of '%S' (%S)", error, ZRN_STATUS_FILE_OPEN_FAILED);
    mode_t mode = static_cast<mode_t>(newFileMode & 07777);
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0) {
        // The rename would replace what its owner protected, or a device or pipe with a plain file.
        if (S_ISREG(existing.st_mode) && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return failed(L"Failed to replace '%S' (%S)", errno, ZRN_STATUS_FILE_OPEN_FAILED);
        if (!S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode) && !S_ISLNK(existing.st_mode))
            return failed(L"Failed to replace '%S' (%S)", EPERM, ZRN_STATUS_FILE_OPEN_FAILED);
    }
    if (keepExistingMode && stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;

    RemoveStaleTemporaries(target, path);
    // The temporary file is locked as long as this save may rename it, so that another save's
    // clean-up leaves it. One that the clean-up took between its making and the lock is gone:
    // another is made. On a file system without locks the save goes on unlocked (and no clean-up
    // removes anything there).
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        if (attempt == 8) return failed(L"Failed to create a file beside '%S' (%S)", EBUSY, ZRN_STATUS_FILE_OPEN_FAILED);
        temp = target + ".XXXXXX";
        fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return failed(L"Failed to create a file beside '%S' (%S)", errno, ZRN_STATUS_FILE_OPEN_FAILED);
        int locked;
        do locked = flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat made;
        if (locked == 0 && fstat(fd, &made) == 0 && made.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    // The lock stays with this second descriptor until the rename is done.
    const int lockFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lockFd < 0) {
        error = errno;
        ::close(fd);
        unlink(temp.c_str());
        return failed(L"Failed to create a file beside '%S' (%S)", error, ZRN_STATUS_FILE_OPEN_FAILED);
    }
    bool ok = fchmod(fd, mode) == 0;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (ok && done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            ok = false;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (!ok) error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) unlink(temp.c_str());
    ::close(lockFd);
    if (!ok) return failed(L"Failed to write '%S' (%S)", error, ZRN_STATUS_OPERATION_FAILED);
    // The rename itself is made durable with the folder.
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return ZRN_STATUS_OK;
}

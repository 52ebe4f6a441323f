#include "platform/os/AtomicFile.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return failed(L"Failed to create a file beside '%S' (%S)", errno, ZRN_STATUS_FILE_OPEN_FAILED);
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
    if (!ok) {
        unlink(temp.c_str());
        return failed(L"Failed to write '%S' (%S)", error, ZRN_STATUS_OPERATION_FAILED);
    }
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

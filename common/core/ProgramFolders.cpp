/*
 * Finds the folder of the running program and the user's application-data folder, both returned
 * with a trailing "/". The data folder comes from XDG_DATA_HOME when that is an absolute path,
 * else from the home folder, and is created when missing. The helpers report failure through
 * errno, which the public function turns into the logged reason.
 */
#include "core/ProgramFolders.h"
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <vector>
#include "core/LogSite.h"
#include "core/TextUtf.h"

ZRN_SOURCE_FILE();

namespace {

// The user's home folder: $HOME, else the password database.
bool HomeFolder(std::string& home) {
    const char* env = std::getenv("HOME");
    if (env && env[0] == '/') {
        home = env;
        return true;
    }
    struct passwd pw;
    struct passwd* result = nullptr;
    std::vector<char> buffer(16384);
    // The entry's strings lie in the local buffer, so the folder is copied out before returning.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] == '/') {
        home = result->pw_dir;
        return true;
    }
    errno = ENOENT;
    return false;
}

// Creates every missing folder of an absolute path that ends with "/".
bool CreateMissingFolders(const std::string& path) {
    // The search starts behind the root "/": "/home/a/" tries "/home", then "/home/a".
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string folder = path.substr(0, pos);
        // A name that exists already may be no folder; the check after the loop settles that for
        // the full path.
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace

ZRN_Status OsGetProgramFolder(std::wstring& folder) {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    // A result that fills the buffer may have been cut off, so it counts as too long.
    if (n <= 0 || static_cast<size_t>(n) >= path.size() - 1) {
        std::wstring text;
        GetSystemErrorText(n < 0 ? errno : ENAMETOOLONG, text);
        ZRN_LOG(ZRN_LOG_ERROR, L"Failed to get program path.  System error %S", text.c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    std::string text(path.data(), static_cast<size_t>(n));
    // Drops the program's file name but keeps the "/" before it.
    text.erase(text.rfind('/') + 1);
    folder = ZRN_Utf8ToWide(text);
    return ZRN_STATUS_OK;
}

ZRN_Status OsGetApplicationDataFolder(std::wstring& folder) {
    std::string base;
    const char* env = std::getenv("XDG_DATA_HOME");
    if (env && env[0] == '/') {
        base = env;
    } else {
        std::string home;
        if (HomeFolder(home)) base = home + "/.local/share";
    }
    if (!base.empty()) {
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        const std::string path = base + "/ZOV/";
        if (CreateMissingFolders(path)) {
            folder = ZRN_Utf8ToWide(path);
            return ZRN_STATUS_OK;
        }
    }
    std::wstring text;
    // Either helper has left its reason in errno.
    GetSystemErrorText(errno, text);
    ZRN_LOG(ZRN_LOG_ERROR, L"Failed to get application data path.  System error %S", text.c_str());
    return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
}

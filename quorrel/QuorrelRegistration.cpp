/*
 * Writes and removes two small text files that let the session bus start the program and the
 * desktop list it. Register and Unregister get the paths from the same helpers, which work them
 * out afresh on each call from the environment and the program's version. The desktop entry's name
 * contains the version numbers, so Unregister removes the entry of the running version only.
 */
#include "QuorrelRegistration.h"
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include "app/QuorrelAutomation.h"
#include "core/LogSite.h"
#include "core/SourceFile.h"
#include "core/TextUtf.h"
#include "core/Version.h"
#include "platform/os/AtomicFile.h"

ZRN_SOURCE_FILE();

namespace {

// A path quoted for the Exec key of a desktop entry or an activation file.
std::string QuoteExec(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        // These four characters keep a special meaning inside double quotes, so each gets a
        // backslash: /opt/a$b becomes "/opt/a\$b". A space needs no more than the quotes.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

ZRN_Status WriteFile(const std::wstring& path, const std::string& text) {
    ZRN_Status st = OsWriteFileAtomic(path, text.data(), text.size(), 0644, false);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status RemoveFile(const std::wstring& path) {
    if (unlink(ZRN_WideToUtf8(path).c_str()) != 0 && errno != ENOENT) {
        // Saved at once, because the calls that follow may change errno. If the system has no text
        // for it, the number is logged instead.
        const int error = errno;
        std::wstring reason;
        if (GetSystemErrorText(error, reason) != ZRN_STATUS_OK) reason = L"error " + std::to_wstring(error);
        ZRN_LOG(ZRN_LOG_ERROR, L"Failed to remove '%S' (%S)", path.c_str(), reason.c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

}  // namespace

std::wstring ZRN_QuorrelRegistration::GetApplicationId() {
    ZRN_Version version;
    std::wstring numbers;
    // The formatted text can end in blanks, which are cut off below because the identifier becomes
    // a file name: "1.2 " would otherwise put a blank before ".desktop".
    version.Format(numbers, ZRN_Version::ZRN_FORM_NUMBERS);
    while (!numbers.empty() && numbers.back() == L' ') numbers.pop_back();
    return L"ZOV.Corvane.Quorrel." + numbers;
}

std::wstring ZRN_QuorrelRegistration::GetDataHome() {
    const char* data = getenv("XDG_DATA_HOME");
    // Only an absolute path is accepted. An unset, empty or relative value such as "data" falls
    // through to the folder under HOME.
    if (data && data[0] == '/') return ZRN_Utf8ToWide(data);
    const char* home = getenv("HOME");
    return ZRN_Utf8ToWide(std::string(home ? home : "") + "/.local/share");
}

std::wstring ZRN_QuorrelRegistration::GetServiceFilePath() {
    return GetDataHome() + L"/dbus-1/services/" + ZRN_Utf8ToWide(ZRN_QUORREL_SERVICE_FILE);
}

std::wstring ZRN_QuorrelRegistration::GetDesktopFilePath() {
    return GetDataHome() + L"/applications/" + GetApplicationId() + L".desktop";
}

ZRN_Status ZRN_QuorrelRegistration::Register(const std::wstring& programPath) {
    std::error_code ec;
    // Resolves symbolic links and fails if the program does not exist, so neither file is written
    // for a missing program. The error code form reports this without throwing.
    const std::filesystem::path canonical = std::filesystem::canonical(ZRN_WideToUtf8(programPath), ec);
    if (ec) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Cannot resolve the program path %s", programPath.c_str());
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    const std::string exec = QuoteExec(canonical.string());
    std::string service = "[D-BUS Service]\nName=";
    service += ZRN_QUORREL_BUS_NAME;
    // The argument stands outside the quoted path, so it reaches the program as a separate word.
    // The desktop entry below starts the program without it.
    service += "\nExec=" + exec + " -Embedding\n";
    ZRN_Status st = WriteFile(GetServiceFilePath(), service);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const std::string desktop = "[Desktop Entry]\nType=Application\nName=ZOV Quorrel\n"
                                "Comment=Find, operate, configure and update pan/tilt/zoom cameras\n"
                                "Exec=" + exec + "\nTerminal=false\nCategories=Utility;\n"
                                "StartupWMClass=quorrel\n";
    // If this second write fails, the service file already written stays in place; Unregister
    // removes it.
    st = WriteFile(GetDesktopFilePath(), desktop);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_QuorrelRegistration::Unregister() {
    ZRN_Status st = RemoveFile(GetServiceFilePath());
    // Tried even when the first removal failed, so one stubborn file does not keep the other. If
    // both fail, the first status is returned.
    const ZRN_Status st2 = RemoveFile(GetDesktopFilePath());
    if (st == ZRN_STATUS_OK) st = st2;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

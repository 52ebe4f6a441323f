/*
 * Lists the zone ids of a tz database folder and loads the TZif data of a single zone. The folder
 * is chosen at construction, and both operations build their paths from it. One id check serves
 * both: it filters the ids read from the table, and a caller's id must pass it before it becomes
 * part of a path.
 */
#include "platform/os/TimeZoneDatabase.h"
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <set>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/os/TzifFile.h"

ZRN_SOURCE_FILE();

namespace {

// The zone table of the database is about 20 kB.
constexpr size_t kMaxZoneTableSize = 1024 * 1024;

std::string SystemFolder() {
    const char* dir = std::getenv("TZDIR");
    // An unset, empty or relative TZDIR falls through to the system folder, so the result never
    // depends on the working directory.
    if (dir && dir[0] == '/') return dir;
    return "/usr/share/zoneinfo";
}

bool IsIdChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' ||
           c == '+' || c == '-';
}

}  // namespace

ZRN_TimeZoneDatabase::ZRN_TimeZoneDatabase() : m_folder(SystemFolder()) {}

ZRN_TimeZoneDatabase::ZRN_TimeZoneDatabase(const std::string& folder) : m_folder(folder) {}

bool ZRN_TimeZoneDatabase::IsValidZoneId(const std::string& id) {
    if (id.empty() || id.size() > 255 || id.front() == '/' || id.back() == '/') return false;
    for (char c : id)
        if (!IsIdChar(c)) return false;
    size_t start = 0;
    // For "Europe/Paris" (12 characters) the parts are 0 to 6 and 7 to 12; start then becomes 13,
    // which ends the loop. A doubled slash shows up as an empty part.
    while (start <= id.size()) {
        size_t end = id.find('/', start);
        if (end == std::string::npos) end = id.size();
        const std::string part = id.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part[0] == '-') return false;
        start = end + 1;
    }
    return true;
}

ZRN_Status ZRN_TimeZoneDatabase::ReadZoneTable(std::vector<std::string>& ids) const {
    ids.clear();
    const std::string path = m_folder + "/zone1970.tab";
    const std::wstring widePath = ZRN_Utf8ToWide(path);
    // O_NONBLOCK keeps the open from waiting should the path name a FIFO.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::wstring text;
        GetSystemErrorText(errno, text);
        ZRN_LOG(ZRN_LOG_ERROR, L"Error opening the time zone table '%S': %S", widePath.c_str(), text.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    std::string content;
    char chunk[8192];
    int error = 0;
    // The size is tested before each read, so content may pass the cap by up to one chunk; that
    // excess is how an oversized table is recognised below.
    while (content.size() <= kMaxZoneTableSize) {
        const ssize_t n = read(fd, chunk, sizeof(chunk));
        if (n > 0) {
            content.append(chunk, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // Kept now because close() may overwrite errno.
            error = errno;
            break;
        }
    }
    close(fd);
    if (error != 0) {
        std::wstring text;
        GetSystemErrorText(error, text);
        ZRN_LOG(ZRN_LOG_ERROR, L"Error reading the time zone table '%S': %S", widePath.c_str(), text.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    if (content.size() > kMaxZoneTableSize) {
        ZRN_LOG(ZRN_LOG_ERROR, L"The time zone table '%S' is larger than %u bytes", widePath.c_str(),
                static_cast<unsigned>(kMaxZoneTableSize));
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // Lines of tab-separated columns: country codes, coordinates, zone id, comments. "#" starts a
    // comment line.
    std::set<std::string> seen;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        // The last line counts even without a newline at its end.
        if (end == std::string::npos) end = content.size();
        const std::string line = content.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        size_t first = line.find('\t');
        size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        size_t third = line.find('\t', second + 1);
        // In "FR\t+4852+00220\tEurope/Paris\tnote" the tabs are at 2, 14 and 27, so the id starts
        // at 15 and has 27 - 14 - 1 = 12 characters. Without a third tab it runs to the end of the
        // line.
        std::string id = line.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
        if (!id.empty() && id.back() == '\r') id.pop_back();
        if (!IsValidZoneId(id)) continue;
        // The set only detects repeats; the vector keeps the table's order.
        if (seen.insert(id).second) ids.push_back(id);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TimeZoneDatabase::LoadZone(const std::string& id, ZRN_TzifFile& file) const {
    if (!IsValidZoneId(id)) {
        // A refused id never gets to Load, so the file object is cleared here.
        file.Clear();
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_Status status = file.Load(m_folder + "/" + id);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

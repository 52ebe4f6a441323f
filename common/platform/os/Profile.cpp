/*
 * Keeps a per-user set of typed settings in memory, sorted by case-folded section and value name,
 * and moves it to and from one text file. Open turns the key and profile name into a path, and
 * OpenFile reads that file and hands its text to Parse. Readers go through Find and writers
 * through Put, so between opening and saving only memory is touched. Flush and Save meet in Write,
 * which has WriteFile serialize the whole map and replace the file. Two flags steer this:
 * m_modified says memory differs from the file, m_unread forbids writing over a file that could
 * not be read.
 */
#include "platform/os/Profile.h"
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/os/AtomicFile.h"

ZRN_SOURCE_FILE();

namespace {

// Not owned here: SetApplicationProfile stores the pointer, and the destructor of that same
// profile clears it.
std::atomic<ZRN_Profile*> g_applicationProfile{nullptr};
std::atomic<ZRN_Profile::WriteObserver> g_writeObserver{nullptr};

// Folds A to Z only, without asking the locale, so the order of the maps does not change with the
// user's language. Letters outside ASCII compare exactly.
wchar_t FoldCase(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c; }

std::wstring Folded(const std::wstring& text) {
    std::wstring out(text);
    for (auto& c : out) c = FoldCase(c);
    return out;
}

// The number stands in when the system has no text for it, so a log line still names the cause,
// for example "error 5".
std::wstring ErrnoText(int error) {
    std::wstring text;
    if (GetSystemErrorText(error, text) != ZRN_STATUS_OK) text = L"error " + std::to_wstring(error);
    return text;
}

// Shared by three rules: what a path part may hold, what a section name may hold, and which
// characters AppendQuoted writes as \xHH.
bool IsControl(wchar_t c) { return c < 0x20 || c == 0x7F; }

// One path part of a key or profile name.
bool IsValidPathPart(const std::wstring& part) {
    // An empty part would double a slash, and "." or ".." would make the path point to another
    // folder than the one named.
    if (part.empty() || part == L"." || part == L"..") return false;
    for (wchar_t c : part)
        if (c == L'/' || IsControl(c)) return false;
    return true;
}

// Appends to parts without clearing it, which lets GetProfilePath run the key and the profile name
// into one list. An empty path, a leading or trailing backslash or a doubled one yields an empty
// part and fails; parts may then already hold the earlier pieces.
bool SplitKeyPath(const std::wstring& path, std::vector<std::wstring>& parts) {
    size_t start = 0;
    while (true) {
        size_t end = path.find(L'\\', start);
        std::wstring part = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!IsValidPathPart(part)) return false;
        parts.push_back(part);
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

std::string ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is passed over, since it would make the file depend on the current
    // directory.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else {
        struct passwd pw;
        struct passwd* result = nullptr;
        char buffer[4096];
        // Reached when HOME is unset or not absolute. getpwuid_r can return 0 with a null result
        // when the user has no entry, so both are checked. pw_dir points into buffer, and the
        // assignment to base copies it before buffer goes out of scope.
        if (getpwuid_r(getuid(), &pw, buffer, sizeof(buffer), &result) == 0 && result && result->pw_dir &&
            result->pw_dir[0] == '/')
            base = result->pw_dir;
    }
    // Empty means that no folder is known; GetProfilePath turns it into an error rather than
    // building a path from the root.
    if (base.empty()) return std::string();
    return base + "/.config";
}

// Counterpart of ReadQuoted. Escaping line breaks keeps each item on one line, which Parse relies
// on when it splits the text at newlines. A control character without a short form becomes two hex
// digits: 0x1B is written as \x1b.
void AppendQuoted(std::wstring& out, const std::wstring& text) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    out += L'"';
    for (wchar_t c : text) {
        switch (c) {
        case L'\\': out += L"\\\\"; break;
        case L'"': out += L"\\\""; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        default:
            if (IsControl(c)) {
                out += L"\\x";
                out += kHex[(c >> 4) & 15];
                out += kHex[c & 15];
            } else {
                out += c;
            }
        }
    }
    out += L'"';
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Reads a quoted text at p; p ends after the closing quote.
bool ReadQuoted(const std::wstring& line, size_t& p, std::wstring& out) {
    out.clear();
    if (p >= line.size() || line[p] != L'"') return false;
    ++p;
    while (p < line.size()) {
        wchar_t c = line[p++];
        if (c == L'"') return true;
        if (c != L'\\') {
            out += c;
            continue;
        }
        if (p >= line.size()) return false;
        wchar_t e = line[p++];
        switch (e) {
        case L'\\': out += L'\\'; break;
        case L'"': out += L'"'; break;
        case L'n': out += L'\n'; break;
        case L'r': out += L'\r'; break;
        case L't': out += L'\t'; break;
        case L'x': {
            // Both digits must be there before they are looked at. The sum covers 01 to ff: \x1b
            // gives 1 * 16 + 11 = 27. \x00 is refused because names and texts may not hold a zero
            // character.
            if (p + 2 > line.size()) return false;
            int hi = HexDigit(line[p]), lo = HexDigit(line[p + 1]);
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
            out += static_cast<wchar_t>(hi * 16 + lo);
            p += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

void SkipBlanks(const std::wstring& line, size_t& p) {
    while (p < line.size() && (line[p] == L' ' || line[p] == L'\t')) ++p;
}

// Case-sensitive. p may equal the line's length, which compares an empty piece and gives false; a
// larger p would make compare throw.
bool StartsWith(const std::wstring& line, size_t p, const wchar_t* word) {
    size_t n = std::char_traits<wchar_t>::length(word);
    return line.compare(p, n, word) == 0;
}

}  // namespace

// Ordering of both maps. Names that differ only in ASCII case are equal keys, and a name sorts
// before its own extensions: "ab" before "ABC". The empty name therefore comes first of all, which
// Serialize depends on.
bool ZRN_Profile::NameLess::operator()(const std::wstring& a, const std::wstring& b) const {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        wchar_t ca = FoldCase(a[i]), cb = FoldCase(b[i]);
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

ZRN_Profile::ZRN_Profile() = default;

ZRN_Profile::~ZRN_Profile() {
    ZRN_Profile* self = this;
    // Clears the global pointer only if it still names this profile; one registered since then
    // stays. The exchange overwrites its first argument when it does not match, hence the local
    // copy of this.
    g_applicationProfile.compare_exchange_strong(self, nullptr);
    // The status is dropped, as a destructor has nobody to return it to. The write observer, if
    // set, still hears of the attempt.
    Flush();
}

ZRN_Profile* ZRN_Profile::GetApplicationProfile() { return g_applicationProfile.load(std::memory_order_acquire); }

void ZRN_Profile::SetWriteObserver(WriteObserver observer) { g_writeObserver.store(observer, std::memory_order_release); }

void ZRN_Profile::TellWrite(const std::wstring& path, ZRN_Status status, int systemError) {
    // The pointer is loaded once, so another thread clearing the observer between the test and the
    // call cannot lead to a null call.
    if (WriteObserver observer = g_writeObserver.load(std::memory_order_acquire)) observer(path, status, systemError);
}

void ZRN_Profile::SetApplicationProfile(ZRN_Profile* profile) {
    // Release here pairs with the acquire in GetApplicationProfile: a thread that sees the pointer
    // also sees what was done to the profile before it was stored.
    g_applicationProfile.store(profile, std::memory_order_release);
}

ZRN_Status ZRN_Profile::GetProfilePath(const std::wstring& key, const std::wstring& profileName, std::wstring& path) {
    std::vector<std::wstring> parts;
    if (!SplitKeyPath(key, parts) || !SplitKeyPath(profileName, parts)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    std::string folder = ConfigFolder();
    if (folder.empty()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Profile - No home folder is known for the settings of '%S'", profileName.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    // With the folder "/cfg", key "A\B" and profile name "C 1.2" this gives "/cfg/A/B/C 1.2.conf".
    // The ending is appended, so a dot in the name does not cut it short. The output is assigned
    // only on success.
    std::wstring result = ZRN_Utf8ToWide(folder);
    for (const auto& part : parts) {
        result += L'/';
        result += part;
    }
    result += L".conf";
    path = result;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::Open(const std::wstring& key, const std::wstring& profileName) {
    std::wstring path;
    ZRN_Status st = GetProfilePath(key, profileName, path);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = OpenFile(path);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::OpenFile(const std::wstring& path) {
    ZRN_Lock lock(m_lock);
    // Checked before any state changes, so a refused path leaves the present binding as it was. A
    // zero character would end the narrow path early in open.
    if (path.empty() || path.find(L'\0') != std::wstring::npos) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (m_modified && !m_unread) {
        // Pending changes of the file bound so far are not dropped silently (those of a file that
        // was not read never go to it).
        ZRN_Status st = WriteFile(nullptr);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    m_sections.clear();
    m_modified = false;
    m_path = path;
    // Until it has been read, the file is not the profile's to replace.
    m_unread = true;

    const std::string narrow = ZRN_WideToUtf8(path);
    // Without O_NONBLOCK, opening a FIFO would wait for a writer while the lock is held. Regular
    // files are not affected, and the S_ISREG test below refuses the rest.
    int fd = ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int error = errno;
        if (error == ENOENT) {
            // There is nothing to protect, so a later write may create the file.
            m_unread = false;
            return ZRN_STATUS_OK;  // a fresh profile
        }
        ZRN_LOG(ZRN_LOG_ERROR, L"Profile - Failed to open '%S' (%S)", path.c_str(), ErrnoText(error).c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        ZRN_LOG(ZRN_LOG_ERROR, L"Profile - '%S' is not a settings file", path.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    // The unsigned cast also turns a negative size into a huge one, which is refused. This and the
    // other early returns leave m_unread set and the sections empty.
    if (static_cast<uint64_t>(info.st_size) > MAX_FILE_SIZE) {
        ::close(fd);
        ZRN_LOG(ZRN_LOG_ERROR, L"Profile - '%S' is too large for a settings file", path.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    std::string text;
    char buffer[8192];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close and the logging, which may change errno.
            int error = errno;
            ::close(fd);
            ZRN_LOG(ZRN_LOG_ERROR, L"Profile - Failed to read '%S' (%S)", path.c_str(), ErrnoText(error).c_str());
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // Checked again while reading, since the file can grow after fstat. The text passes the
        // limit by at most one buffer before the loop gives up.
        if (text.size() > MAX_FILE_SIZE) {
            ::close(fd);
            ZRN_LOG(ZRN_LOG_ERROR, L"Profile - '%S' is too large for a settings file", path.c_str());
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
    }
    ::close(fd);
    // Set before parsing: a file with damaged lines still counts as read, so the values kept from
    // it can be saved later. Parse leaves m_modified alone, so merely opening a file does not
    // cause a write.
    m_unread = false;
    ZRN_Status st = Parse(text);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Expects the caller to hold the lock and m_sections to be cleared. Each line is judged by itself,
// so one bad line costs only itself, except a bad section line, which takes the values below it
// along.
ZRN_Status ZRN_Profile::Parse(const std::string& text) {
    bool damaged = false;
    std::wstring section;  // the profile key itself until a section line
    bool skipping = false;  // the values below a section line that did not read
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline; start then moves past the end and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::wstring line = ZRN_Utf8ToWide(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ' || line.back() == L'\t')) line.pop_back();
        size_t p = 0;
        SkipBlanks(line, p);
        if (p == line.size() || line[p] == L';' || line[p] == L'#') continue;

        bool ok = false;
        if (line[p] == L'[') {
            if (line.back() == L']') {
                // The brackets are dropped: for " [Ab]" p is 1 and the size 5, so two characters
                // from index 2 are taken. "[]" gives the empty name and leads back to the profile
                // key itself.
                std::wstring name = line.substr(p + 1, line.size() - p - 2);
                if (name.empty() || IsValidSectionName(name)) {
                    section = name;
                    ok = true;
                }
            }
            // Without this, values under an unreadable section line would land in the section
            // before it.
            skipping = !ok;
        } else if (skipping) {
            continue;  // reported with its section line
        } else {
            std::wstring name;
            Value value;
            if (ReadQuoted(line, p, name) && IsValidValueName(name)) {
                SkipBlanks(line, p);
                if (p < line.size() && line[p] == L'=') {
                    ++p;
                    SkipBlanks(line, p);
                    if (p < line.size() && line[p] == L'"') {
                        value.type = ZRN_VALUE_STRING;
                        // A zero character is no text the writer could write back.
                        ok = ReadQuoted(line, p, value.text) && p == line.size() &&
                             value.text.find(L'\0') == std::wstring::npos;
                    } else if (StartsWith(line, p, L"dword:")) {
                        // One to eight digits are taken, so the number fits 32 bits without
                        // overflow: "0001feff" gives 130815. "ffffffff" becomes -1 through the
                        // signed cast.
                        p += 6;
                        size_t digits = line.size() - p;
                        uint32_t number = 0;
                        ok = digits >= 1 && digits <= 8;
                        for (; ok && p < line.size(); ++p) {
                            int d = HexDigit(line[p]);
                            if (d < 0) ok = false;
                            else number = number * 16u + static_cast<uint32_t>(d);
                        }
                        value.type = ZRN_VALUE_INTEGER;
                        value.integer = static_cast<int32_t>(number);
                    } else if (StartsWith(line, p, L"hex:")) {
                        p += 4;
                        value.type = ZRN_VALUE_BINARY;
                        ok = true;
                        while (ok && p < line.size()) {
                            // A comma is needed before every byte but the first. "01,ff" gives 1
                            // and 255, "hex:" alone is an empty block, and a trailing comma fails
                            // because no digit pair follows it.
                            if (!value.bytes.empty()) {
                                if (line[p] != L',') { ok = false; break; }
                                ++p;
                            }
                            int hi = p + 1 < line.size() ? HexDigit(line[p]) : -1;
                            int lo = hi >= 0 ? HexDigit(line[p + 1]) : -1;
                            if (lo < 0) { ok = false; break; }
                            value.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
                            p += 2;
                        }
                    }
                }
            }
            if (ok) {
                // The section comes into being with its first value, so a section line with
                // nothing below it leaves no trace in memory.
                Section& s = m_sections[section];
                if (s.name.empty()) s.name = section;
                // For a name that occurs twice the later value wins, while the first spelling of
                // the name stays.
                auto it = s.values.find(name);
                if (it == s.values.end()) s.values.emplace(name, Named{name, std::move(value)});
                else it->second.value = std::move(value);
            }
        }
        if (!ok) {
            damaged = true;
            ZRN_LOG(ZRN_LOG_ERROR, L"Profile - Line %d of '%S' does not read as a setting; it is skipped", lineNumber,
                    m_path.c_str());
        }
    }
    return damaged ? ZRN_STATUS_FILE_INVALID_FORMAT : ZRN_STATUS_OK;
}

void ZRN_Profile::Serialize(std::string& out) const {
    std::wstring text = L"; ZOV settings profile\n";
    for (const auto& [key, section] : m_sections) {
        // The values of the empty section carry no section line, so they must come before all
        // others. The map's order sees to that; written later, they would be read back into the
        // section above.
        if (!key.empty()) {
            text += L"\n[";
            text += section.name;
            text += L"]\n";
        }
        for (const auto& [name, named] : section.values) {
            AppendQuoted(text, named.name);
            text += L'=';
            switch (named.value.type) {
            case ZRN_VALUE_INTEGER: {
                char digits[16];
                // Goes through unsigned, so -1 is written as ffffffff instead of with a sign. A
                // 32-bit number has at most eight hex digits, so the padding count cannot go below
                // zero: 255 gives "ff" and six zeros.
                auto r = std::to_chars(digits, digits + sizeof(digits), static_cast<uint32_t>(named.value.integer), 16);
                std::string hex(digits, r.ptr);
                text += L"dword:";
                text.append(8 - hex.size(), L'0');
                for (char c : hex) text += static_cast<wchar_t>(c);
                break;
            }
            case ZRN_VALUE_STRING: AppendQuoted(text, named.value.text); break;
            case ZRN_VALUE_BINARY: {
                static const wchar_t kHex[] = L"0123456789abcdef";
                text += L"hex:";
                for (size_t i = 0; i < named.value.bytes.size(); ++i) {
                    if (i) text += L',';
                    text += kHex[named.value.bytes[i] >> 4];
                    text += kHex[named.value.bytes[i] & 15];
                }
                break;
            }
            case ZRN_VALUE_NONE: break;
            }
            text += L'\n';
        }
    }
    out = ZRN_WideToUtf8(text);
}

// The caller holds the lock. systemError may be null, as in OpenFile. The two refusals at the top
// leave it untouched, so Write reports 0 for them.
ZRN_Status ZRN_Profile::WriteFile(int* systemError) {
    if (m_path.empty()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (m_unread) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Profile - '%S' was not read, so the settings are not written over it", m_path.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    std::string content;
    Serialize(content);
    ZRN_Status st = OsWriteFileAtomic(m_path, content.data(), content.size(), 0600, false, systemError);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Cleared only after the file is in place, so a failed write is tried again by the next Flush.
    m_modified = false;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::Write(bool always) {
    std::wstring path;
    int error = 0;
    ZRN_Status st = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        if (!always && !m_modified) return ZRN_STATUS_OK;
        // Copied under the lock, because another thread may bind the profile to a different file
        // before the observer is called.
        path = m_path;
        st = WriteFile(&error);
    }
    // Told once the profile is free: the observer may read the settings or show a box.
    if (!path.empty()) TellWrite(path, st, error);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::Flush() { return Write(false); }

ZRN_Status ZRN_Profile::Save() { return Write(true); }

bool ZRN_Profile::IsModified() const {
    ZRN_Lock lock(m_lock);
    return m_modified;
}

bool ZRN_Profile::IsValidSectionName(const std::wstring& section) {
    if (section.empty()) return true;
    // A backslash at either end would leave an empty level in the nesting. Doubled ones inside are
    // not checked for.
    if (section.front() == L'\\' || section.back() == L'\\') return false;
    for (wchar_t c : section)
        if (IsControl(c)) return false;
    return true;
}

bool ZRN_Profile::IsValidValueName(const std::wstring& name) { return name.find(L'\0') == std::wstring::npos; }

// The caller must hold the lock, and keep it while using the result: the pointer leads into the
// map and dies with the entry. That is why the getters copy the value before they return.
const ZRN_Profile::Value* ZRN_Profile::Find(const std::wstring& section, const std::wstring& name) const {
    auto s = m_sections.find(section);
    if (s == m_sections.end()) return nullptr;
    auto v = s->second.values.find(name);
    return v == s->second.values.end() ? nullptr : &v->second.value;
}

ZRN_Status ZRN_Profile::GetInt(const std::wstring& section, const std::wstring& name, int32_t& value,
                               int32_t defaultValue) const {
    ZRN_Lock lock(m_lock);
    const Value* v = Find(section, name);
    // A value of another type counts as missing; nothing is converted.
    value = (v && v->type == ZRN_VALUE_INTEGER) ? v->integer : defaultValue;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::GetString(const std::wstring& section, const std::wstring& name, std::wstring& value,
                                  const wchar_t* defaultValue) const {
    ZRN_Lock lock(m_lock);
    const Value* v = Find(section, name);
    if (v && v->type == ZRN_VALUE_STRING) value = v->text;
    else value = defaultValue ? defaultValue : L"";
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::GetBinary(const std::wstring& section, const std::wstring& name,
                                  std::vector<uint8_t>& value) const {
    ZRN_Lock lock(m_lock);
    const Value* v = Find(section, name);
    // Cleared first, so a failed lookup leaves no bytes from an earlier call.
    value.clear();
    if (!v || v->type != ZRN_VALUE_BINARY) return ZRN_STATUS_NOT_FOUND;
    value = v->bytes;
    return ZRN_STATUS_OK;
}

ZRN_Profile::ZRN_eValueType ZRN_Profile::GetValueType(const std::wstring& section, const std::wstring& name) const {
    ZRN_Lock lock(m_lock);
    const Value* v = Find(section, name);
    return v ? v->type : ZRN_VALUE_NONE;
}

ZRN_Status ZRN_Profile::Put(const std::wstring& section, const std::wstring& name, Value value) {
    // Looks at the arguments only, so it needs no lock, and it comes before the map access so that
    // a refused name leaves no empty section behind.
    if (!IsValidSectionName(section) || !IsValidValueName(name)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    Section& s = m_sections[section];
    // No values means that the section was just created, since DeleteValue removes a section with
    // its last value.
    if (s.values.empty()) s.name = section;
    auto it = s.values.find(name);
    if (it == s.values.end()) {
        s.values.emplace(name, Named{name, std::move(value)});
    } else {
        // The same value again changes nothing: the file is not written for it.
        if (it->second.value == value) return ZRN_STATUS_OK;
        // Only the value is replaced; the name keeps the case in which it was first written.
        it->second.value = std::move(value);
    }
    m_modified = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::WriteInt(const std::wstring& section, const std::wstring& name, int32_t value) {
    // Only the field of the chosen type is filled and the others keep their defaults. Put compares
    // whole values, so a leftover in another field would count as a change.
    Value v;
    v.type = ZRN_VALUE_INTEGER;
    v.integer = value;
    ZRN_Status st = Put(section, name, std::move(v));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value) {
    // Parse refuses a text with a zero character, so such a value would be lost at the next
    // reading.
    if (value.find(L'\0') != std::wstring::npos) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    Value v;
    v.type = ZRN_VALUE_STRING;
    v.text = value;
    ZRN_Status st = Put(section, name, std::move(v));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::WriteBinary(const std::wstring& section, const std::wstring& name,
                                    const std::vector<uint8_t>& value) {
    Value v;
    v.type = ZRN_VALUE_BINARY;
    v.bytes = value;
    ZRN_Status st = Put(section, name, std::move(v));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::DeleteValue(const std::wstring& section, const std::wstring& name) {
    ZRN_Lock lock(m_lock);
    auto s = m_sections.find(section);
    if (s == m_sections.end()) return ZRN_STATUS_OK;
    if (s->second.values.erase(name) == 0) return ZRN_STATUS_OK;
    // Keeps the rule that a stored section has at least one value; Put and GetSectionNames build
    // on it. The iterator s is invalid from here on.
    if (s->second.values.empty()) m_sections.erase(s);
    m_modified = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::DeleteSection(const std::wstring& section) {
    // Handed over before the lock is taken here, as DeleteAll takes it itself.
    if (section.empty()) return DeleteAll();
    ZRN_Lock lock(m_lock);
    // The added backslash limits the match to sections below: "A" takes "a\B" along but not "AB".
    const std::wstring prefix = Folded(section) + L'\\';
    // The whole map is walked because the sections to delete need not be neighbours: "a b" sorts
    // between "a" and "a\c", as a blank comes before the backslash.
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        std::wstring folded = Folded(it->first);
        if (folded == Folded(section) || folded.compare(0, prefix.size(), prefix) == 0) {
            it = m_sections.erase(it);
            m_modified = true;
        } else {
            ++it;
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Profile::DeleteAll() {
    ZRN_Lock lock(m_lock);
    // Deleting from an already empty profile is no change, so it causes no write. The binding
    // stays: the next Flush writes a file with only its heading line.
    if (!m_sections.empty()) m_modified = true;
    m_sections.clear();
    return ZRN_STATUS_OK;
}

void ZRN_Profile::GetSectionNames(std::vector<std::wstring>& names) const {
    ZRN_Lock lock(m_lock);
    names.clear();
    // The empty key is the profile key itself and not a sub-section, so it is left out.
    for (const auto& [key, section] : m_sections)
        if (!key.empty()) names.push_back(section.name);
}

void ZRN_Profile::GetValueNames(const std::wstring& section, std::vector<std::wstring>& names) const {
    ZRN_Lock lock(m_lock);
    names.clear();
    auto s = m_sections.find(section);
    // A section that does not exist gives an empty list, the same as one without values.
    if (s == m_sections.end()) return;
    for (const auto& [key, named] : s->second.values) names.push_back(named.name);
}

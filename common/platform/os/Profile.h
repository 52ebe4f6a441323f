#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "core/CriticalSection.h"
#include "core/Status.h"

// The application profile: the settings of one program kept per user, in the shape of a registry
// key. A profile holds sections (sub-keys, named by texts that may nest with "\"), and each
// section holds named values of three types: 32-bit integers, texts and byte blocks. The section
// with the empty name is the profile key itself. Names of sections and values compare without
// regard to ASCII case, and keep the case in which they were first written.
//
// The profile lives in one text file per profile, "$XDG_CONFIG_HOME/<key>/<profile>.conf" (the
// configuration folder falls back to "$HOME/.config"). Changes collect in memory; Flush writes the
// whole file to a temporary file in the same folder and renames it into place, so a failed save
// never leaves the old file empty or half written. The file is created with mode 0600, its
// folders with 0700.
//
// File format (UTF-8, one item a line):
//   ; comment
//   "Name"=dword:0001feff        integer, eight hexadecimal digits
//   "Name"="text"                text; \\ \" \n \r \t and \xHH escape the quoted characters
//   "Name"=hex:01,ff             byte block
//   [Section\Sub]                the values below belong to that section
// Values before the first section line belong to the profile key itself.
class ZRN_Profile {
public:
    enum ZRN_eValueType : int {
        ZRN_VALUE_NONE = 0,
        ZRN_VALUE_INTEGER = 1,
        ZRN_VALUE_STRING = 2,
        ZRN_VALUE_BINARY = 3,
    };
    // A file larger than this is not read as a profile.
    static constexpr size_t MAX_FILE_SIZE = 16u * 1024u * 1024u;

    ZRN_Profile();
    // Writes pending changes (Flush) before it goes.
    ~ZRN_Profile();
    ZRN_Profile(const ZRN_Profile&) = delete;
    ZRN_Profile& operator=(const ZRN_Profile&) = delete;

    // The file of a profile: key and profile name are registry-style paths ("ZOV", "Quorrel 2.7");
    // each of their "\"-separated parts becomes a folder, the last part of the profile name the
    // file. Parts that are empty, "." or "..", or that hold "/" or a control character, are
    // refused with ZRN_STATUS_INVALID_PARAMETER.
    static ZRN_Status GetProfilePath(const std::wstring& key, const std::wstring& profileName, std::wstring& path);

    // Binds the profile to its file and reads it. A missing file is an empty profile. A line that
    // does not read is skipped with a log line, and the call then ends with
    // ZRN_STATUS_FILE_INVALID_FORMAT while keeping every value that did read. A file that is there
    // but is not read at all (no plain file, too large, not readable) fails with a log line and
    // leaves the profile empty; the file is then never written over (Flush and Save fail with
    // ZRN_STATUS_FILE_OPEN_FAILED), so that a run on the defaults does not replace the settings.
    ZRN_Status Open(const std::wstring& key, const std::wstring& profileName);
    ZRN_Status OpenFile(const std::wstring& path);
    const std::wstring& GetPath() const { return m_path; }

    // Writes the file when something changed since the last write; Save writes it in any case.
    // A write that fails keeps the changes, so that the next write takes them along.
    ZRN_Status Flush();
    ZRN_Status Save();
    bool IsModified() const;

    // What the program is told of each write of a profile's file (Flush or Save that wrote or
    // tried to): the file, the outcome and, for a failure the system gave a reason for, its error
    // number (0 otherwise: a file that was not read, which is never written over). Called on the
    // thread that wrote, once the profile's lock is let go. Null: nobody is told.
    using WriteObserver = void (*)(const std::wstring& path, ZRN_Status status, int systemError);
    static void SetWriteObserver(WriteObserver observer);

    // Reading. A missing value, or a value of another type, gives the default (status 0).
    ZRN_Status GetInt(const std::wstring& section, const std::wstring& name, int32_t& value, int32_t defaultValue) const;
    ZRN_Status GetString(const std::wstring& section, const std::wstring& name, std::wstring& value,
                         const wchar_t* defaultValue) const;
    // A missing byte block is ZRN_STATUS_NOT_FOUND (no log line); the output is then empty.
    ZRN_Status GetBinary(const std::wstring& section, const std::wstring& name, std::vector<uint8_t>& value) const;
    ZRN_eValueType GetValueType(const std::wstring& section, const std::wstring& name) const;

    // Writing replaces a value of any type. Texts and names may hold any character but the zero
    // character; a section name may not hold a control character and may not start or end with "\".
    ZRN_Status WriteInt(const std::wstring& section, const std::wstring& name, int32_t value);
    ZRN_Status WriteString(const std::wstring& section, const std::wstring& name, const std::wstring& value);
    ZRN_Status WriteBinary(const std::wstring& section, const std::wstring& name, const std::vector<uint8_t>& value);

    // Deleting: one value; a section with every section below it; everything in the profile.
    // Deleting what does not exist succeeds.
    ZRN_Status DeleteValue(const std::wstring& section, const std::wstring& name);
    ZRN_Status DeleteSection(const std::wstring& section);
    ZRN_Status DeleteAll();

    // Names as they were first written, in case-folded order. Sections that hold no value are
    // not kept.
    void GetSectionNames(std::vector<std::wstring>& names) const;
    void GetValueNames(const std::wstring& section, std::vector<std::wstring>& names) const;

    // The profile of the running application, chosen by it at start-up; null before that.
    static ZRN_Profile* GetApplicationProfile();
    static void SetApplicationProfile(ZRN_Profile* profile);

private:
    struct NameLess {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };
    struct Value {
        ZRN_eValueType type = ZRN_VALUE_NONE;
        int32_t integer = 0;
        std::wstring text;
        std::vector<uint8_t> bytes;
        bool operator==(const Value&) const = default;
    };
    struct Named {
        std::wstring name;
        Value value;
    };
    struct Section {
        std::wstring name;
        std::map<std::wstring, Named, NameLess> values;
    };
    using SectionMap = std::map<std::wstring, Section, NameLess>;

    static bool IsValidSectionName(const std::wstring& section);
    static bool IsValidValueName(const std::wstring& name);
    const Value* Find(const std::wstring& section, const std::wstring& name) const;
    ZRN_Status Put(const std::wstring& section, const std::wstring& name, Value value);
    ZRN_Status Parse(const std::string& text);
    void Serialize(std::string& out) const;
    ZRN_Status WriteFile(int* systemError);
    ZRN_Status Write(bool always);
    static void TellWrite(const std::wstring& path, ZRN_Status status, int systemError);

    mutable ZRN_CriticalSection m_lock;
    std::wstring m_path;
    SectionMap m_sections;
    bool m_modified = false;
    // The bound file is there but was not read: it is not written.
    bool m_unread = false;
};

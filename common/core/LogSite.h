#pragma once
#include <cstddef>
#include <cstdint>
#include "core/SourceFile.h"
#include "core/Status.h"

// The source path and line that every log call passes first.
class ZRN_LogSite {
public:
    ZRN_LogSite(const ZRN_SourceFile& file, int line) : m_path(file.GetPath()), m_line(line) {}
    ZRN_LogSite(const wchar_t* path, int line) : m_path(path), m_line(line) {}

    // The log call of the whole system. "%s" and "%S" both take a wide text.
    void Print(uint32_t category, const wchar_t* format, ...) const;
    // Dump of a byte buffer (at most 240 bytes shown) as one entry.
    void PrintBuffer(bool ascii, uint32_t category, const void* data, size_t length) const;
    // Text of the calling thread's last socket error (errno) as one entry.
    void PrintSocketError(uint32_t category) const;
    // The error idiom: logs "%S at %S(%d)" in category 4 and returns the status unchanged.
    int32_t Error(int32_t status) const;

    // Builds the text of PrintBuffer; exposed for tests.
    static void FormatBuffer(bool ascii, uint32_t category, const void* data, size_t length, std::wstring& out);

    const wchar_t* GetPath() const { return m_path; }
    int GetLine() const { return m_line; }

private:
    const wchar_t* m_path;
    int m_line;
};

// The site of the current line in a file that declared ZRN_SOURCE_FILE().
#define ZRN_SITE ZRN_LogSite(ZRN_THIS_SOURCE_FILE, __LINE__)
// Logs one line in a category.
#define ZRN_LOG(category, ...) ZRN_SITE.Print((category), __VA_ARGS__)
// Logs the error line for a status and yields the status: return ZRN_FAIL(st);
#define ZRN_FAIL(status) static_cast<ZRN_Status>(ZRN_SITE.Error(status))

// Log categories.
enum : uint32_t {
    ZRN_LOG_INFO = 0,
    ZRN_LOG_SYSTEM = 1,
    ZRN_LOG_EVENT = 2,
    ZRN_LOG_ERROR = 3,
    ZRN_LOG_ABORT = 4,
    ZRN_LOG_CMD = 5,
    ZRN_LOG_RAWCMD = 6,
    ZRN_LOG_RAWCMDWRAP = 7,
    ZRN_LOG_MSGSEQ = 8,
    ZRN_LOG_MSGHEX = 9,
    ZRN_LOG_MSGPARSED = 10,
    ZRN_LOG_RSPPARSED = 11,
    ZRN_LOG_RSPHEX = 12,
    ZRN_LOG_MSGPARSED2 = 13,
    ZRN_LOG_MSGHEX2 = 14,
    ZRN_LOG_RSPHEX2 = 15,
    ZRN_LOG_RSPPARSED2 = 16,
    ZRN_LOG_DEV = 17,
    ZRN_LOG_CATEGORY_COUNT = 18,
};

#pragma once
#include <cstdint>
#include <string>
#include "core/CriticalSection.h"
#include "core/Status.h"
#include "core/TickTimer.h"

class ZRN_LogEntry;

// Writes log entries as lines of text. The running log is paged: at most four files
// "<folder>/<base name><page>.txt" of 2048 lines each, the newest always page 1, where the folder
// is "ZOV" in the user's application-data folder (the program's folder when that cannot be had).
// Each run starts a fresh page 1 and moves the pages of the earlier run up by one. With SetPath
// the lines go to one chosen file without paging. Every line is written to its file at once (the
// file stays open from line to line, and a new page or path opens its own), so the files can be
// read while the log runs and nothing is lost when the program ends abruptly. A line that cannot
// be written (a full disk, a folder that takes no file) is lost and cut off the file if part of it
// went in; the first such line logs why, once until a line is written again.
// Files are UTF-8, lines end with CR LF, and new files get mode 0600.
class ZRN_LogFile {
public:
    static constexpr uint32_t DEFAULT_LINES_PER_PAGE = 2048;
    static constexpr int32_t PAGE_COUNT = 4;

    ZRN_LogFile();
    ~ZRN_LogFile();
    ZRN_LogFile(const ZRN_LogFile&) = delete;
    ZRN_LogFile& operator=(const ZRN_LogFile&) = delete;

    // The owner's texts: the base name of the page files ("_Log" at construction) and the title
    // that heads each page (no header while it is empty).
    void SetBaseName(const std::wstring& baseName);
    void SetTitle(const std::wstring& title);
    // 0 stops all writing.
    void SetLinesPerPage(uint32_t lines);

    // One chosen file, no paging: its first line truncates it, later lines append.
    void SetPath(const std::wstring& path);
    // The running-log file name of a page (1 to 4); creates the folder when missing.
    ZRN_Status MakePagePath(int32_t page, std::wstring& path);
    // Whether the next line begins a page; with paging, a new page first shifts the page files.
    ZRN_Status NextPage(bool& newPage);
    // Writes one entry as one line; always 0 (a line whose file does not open is lost).
    ZRN_Status Write(const ZRN_LogEntry* entry);

    // The path that the next line goes to and the count of pages started; for the owner's views.
    std::wstring GetCurrentPath() const;
    uint32_t GetPagesStarted() const;

    // The text of one entry line, without its line end; exposed for tests.
    static void FormatLine(const ZRN_LogEntry& entry, uint32_t elapsedMs, int32_t year, int32_t month, int32_t day,
                           int32_t hour, int32_t minute, int32_t second, int32_t millisecond, std::wstring& line);

private:
    // The user's application-data folder with "ZOV" (created), else the program's folder; no
    // trailing separator.
    static std::wstring GetFolder();
    // Closes the file that the lines go to; the next line opens its file again.
    void CloseFile();
    // Logs (not into the file) why a line could not be opened or written, once until a line is
    // written again.
    void TellFailure(const wchar_t* what, int error);

    uint32_t m_linesPerPage = DEFAULT_LINES_PER_PAGE;
    uint32_t m_linesOnPage = 0;
    uint32_t m_pagesStarted = 0;
    int32_t m_currentPage = 0;
    std::wstring m_path;
    std::wstring m_baseName = L"_Log";
    std::wstring m_title;
    bool m_paging = true;
    bool m_writing = false;
    bool m_failing = false;
    // The page's title is not in its file yet.
    bool m_titlePending = false;
    int m_fd = -1;
    std::wstring m_line;
    std::string m_bytes;
    ZRN_TickTimer m_lastLine;
    mutable ZRN_CriticalSection m_lock;
};

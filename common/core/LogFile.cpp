#include "core/LogFile.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include "core/Clock.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/LogEntry.h"
#include "core/LogReasonCapture.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "core/Timestamp.h"

ZRN_SOURCE_FILE();

namespace {

// Spaces after what was appended from the start on, up to the width.
void PadFrom(std::wstring& out, size_t start, size_t width) {
    const size_t used = out.size() - start;
    if (used < width) out.append(width - used, L' ');
}

void AppendPadded(std::wstring& out, const wchar_t* text, size_t width) {
    const size_t start = out.size();
    out += text;
    PadFrom(out, start, width);
}

// As "%*ld" or "%0*ld" would, without the C library's formatter.
void AppendNumber(std::wstring& out, long value, int width, bool zeroPad) {
    wchar_t digits[24];
    int count = 0;
    const bool negative = value < 0;
    unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int length = count + (negative ? 1 : 0);
    if (!zeroPad && length < width) out.append(static_cast<size_t>(width - length), L' ');
    if (negative) out += L'-';
    if (zeroPad && length < width) out.append(static_cast<size_t>(width - length), L'0');
    while (count > 0) out += digits[--count];
}

// Text-file line ends: every line feed, also one inside an entry's text, becomes CR LF.
void AppendFileText(std::string& out, const std::wstring& text) {
    size_t start = 0;
    for (size_t feed = text.find(L'\n'); feed != std::wstring::npos; feed = text.find(L'\n', start)) {
        ZRN_AppendUtf8(out, text.data() + start, feed - start);
        out += "\r\n";
        start = feed + 1;
    }
    ZRN_AppendUtf8(out, text.data() + start, text.size() - start);
}

}  // namespace

ZRN_LogFile::ZRN_LogFile() = default;

ZRN_LogFile::~ZRN_LogFile() { CloseFile(); }

void ZRN_LogFile::SetBaseName(const std::wstring& baseName) {
    ZRN_Lock lock(m_lock);
    m_baseName = baseName;
}

void ZRN_LogFile::SetTitle(const std::wstring& title) {
    ZRN_Lock lock(m_lock);
    m_title = title;
}

void ZRN_LogFile::SetLinesPerPage(uint32_t lines) {
    ZRN_Lock lock(m_lock);
    m_linesPerPage = lines;
}

void ZRN_LogFile::SetPath(const std::wstring& path) {
    ZRN_Lock lock(m_lock);
    m_path = path;
    m_paging = false;
    CloseFile();
}

std::wstring ZRN_LogFile::GetCurrentPath() const {
    ZRN_Lock lock(m_lock);
    return m_path;
}

uint32_t ZRN_LogFile::GetPagesStarted() const {
    ZRN_Lock lock(m_lock);
    return m_pagesStarted;
}

std::wstring ZRN_LogFile::GetFolder() {
    ZRN_FilePath folder;
    if (folder.SetSpecialFolder(ZRN_FilePath::ZRN_FOLDER_APPLICATION_DATA) != ZRN_STATUS_OK || folder.GetPath().empty())
        folder.SetSpecialFolder(ZRN_FilePath::ZRN_FOLDER_PROGRAM);
    // Without its trailing separator.
    std::wstring text = folder.GetPath();
    size_t cut = text.find_last_of(L"/\\");
    if (cut != std::wstring::npos) text.resize(cut);
    return text;
}

ZRN_Status ZRN_LogFile::MakePagePath(int32_t page, std::wstring& path) {
    std::wstring baseName;
    {
        ZRN_Lock lock(m_lock);
        baseName = m_baseName;
    }
    path = GetFolder() + L"/" + baseName + std::to_wstring(page) + L".txt";
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LogFile::NextPage(bool& newPage) {
    ZRN_Lock lock(m_lock);
    newPage = false;
    if (!m_paging) {
        if (m_currentPage != 0) return ZRN_STATUS_OK;
    } else {
        if (m_currentPage != 0 && m_linesOnPage < m_linesPerPage) return ZRN_STATUS_OK;
        std::string pages[PAGE_COUNT + 1];
        for (int32_t page = 1; page <= PAGE_COUNT; ++page) {
            std::wstring path;
            MakePagePath(page, path);
            pages[page] = ZRN_WideToUtf8(path);
        }
        // Failures are ignored: a missing page is simply not moved.
        unlink(pages[PAGE_COUNT].c_str());
        for (int32_t page = PAGE_COUNT - 1; page >= 1; --page) rename(pages[page].c_str(), pages[page + 1].c_str());
        m_path = ZRN_Utf8ToWide(pages[1]);
        CloseFile();
    }
    ++m_pagesStarted;
    m_currentPage = 1;
    m_linesOnPage = 0;
    newPage = true;
    return ZRN_STATUS_OK;
}

void ZRN_LogFile::FormatLine(const ZRN_LogEntry& entry, uint32_t elapsedMs, int32_t year, int32_t month, int32_t day,
                             int32_t hour, int32_t minute, int32_t second, int32_t millisecond, std::wstring& line) {
    line.clear();
    line.reserve(96 + entry.m_text.size());
    AppendNumber(line, static_cast<int32_t>(elapsedMs), 6, false);
    line += L' ';
    AppendNumber(line, year, 4, true);
    line += L'/';
    AppendNumber(line, month, 2, true);
    line += L'/';
    AppendNumber(line, day, 2, true);
    line += L' ';
    AppendNumber(line, hour, 2, true);
    line += L':';
    AppendNumber(line, minute, 2, true);
    line += L':';
    AppendNumber(line, second, 2, true);
    line += L'.';
    AppendNumber(line, millisecond, 3, true);
    line += L' ';
    AppendPadded(line, ZRN_Log::GetCategoryName(entry.m_category), 12);
    line += L' ';
    AppendPadded(line, entry.m_fileName ? entry.m_fileName : L"", 50);
    const size_t lineColumn = line.size();
    if (entry.m_fileName) {
        line += L'(';
        AppendNumber(line, entry.m_line, 0, false);
        line += L") ";
    }
    PadFrom(line, lineColumn, 7);
    line += entry.m_text;
}

ZRN_Status ZRN_LogFile::Write(const ZRN_LogEntry* entry) {
    if (!entry) return ZRN_STATUS_OK;
    ZRN_Lock lock(m_lock);
    // A line logged while this thread writes a line (a failure found on the way, which comes
    // back here through the log's callback) is not written: it would recurse.
    if (m_linesPerPage == 0 || m_writing) return ZRN_STATUS_OK;
    m_writing = true;
    bool newPage = false;
    NextPage(newPage);
    // The file stays open from line to line; a new page or path opens its own, and so does a file
    // that someone removed meanwhile (its lines would go nowhere).
    struct stat info {};
    if (m_fd >= 0 && !newPage && ::fstat(m_fd, &info) == 0 && info.st_nlink == 0) CloseFile();
    if (newPage || m_fd < 0) {
        CloseFile();
        const std::string path = ZRN_WideToUtf8(m_path);
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_APPEND | (newPage ? O_TRUNC : 0), 0600);
        if (m_fd < 0) {
            TellFailure(L"open", errno);
            m_writing = false;
            return ZRN_STATUS_OK;  // the line is lost
        }
    }

    ZRN_Timestamp now;
    now.SetLocalNow();
    const uint32_t tick = ZRN_Clock::GetTickCount();
    // The buffers stay with the file, so that a line allocates nothing once they have grown.
    m_bytes.clear();
    // A page's title goes before its first line that the disk takes.
    if (newPage) m_titlePending = true;
    if (m_titlePending && !m_title.empty())
        AppendFileText(m_bytes, m_title + L". Page " + std::to_wstring(m_pagesStarted) + L" of log\n");
    FormatLine(*entry, tick - m_lastLine.GetStart(), now.m_year, now.m_month, now.m_day, now.m_hour, now.m_minute,
               now.m_second, now.m_millisecond, m_line);
    AppendFileText(m_bytes, m_line);
    m_bytes += "\r\n";
    // Where the line begins: a line the disk does not take whole is cut off again, so that the
    // file holds whole lines and the lines written once there is room follow on from them.
    const off_t start = ::lseek(m_fd, 0, SEEK_END);
    size_t done = 0;
    int error = 0;
    while (done < m_bytes.size()) {
        ssize_t n = ::write(m_fd, m_bytes.data() + done, m_bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (error != 0) {
        if (done > 0 && start >= 0) static_cast<void>(::ftruncate(m_fd, start));
        TellFailure(L"write", error);
    } else {
        m_failing = false;
        m_titlePending = false;
    }
    m_writing = false;
    ++m_linesOnPage;
    m_lastLine.Set(tick);
    return ZRN_STATUS_OK;
}

void ZRN_LogFile::TellFailure(const wchar_t* what, int error) {
    // Once, until a line is written again: every line after it would fail the same way.
    if (m_failing) return;
    m_failing = true;
    std::wstring reason;
    if (GetSystemErrorText(error, reason) != ZRN_STATUS_OK || reason.empty()) reason = L"error " + std::to_wstring(error);
    // Logged while this thread writes a line, so it reaches the log's other sinks (the Device Log
    // panel) and not this file; taken by no reason capture of a command that runs meanwhile,
    // whose box names the command's own failure.
    ZRN_LogReasonCapture own;
    ZRN_LOG(ZRN_LOG_ERROR, L"Failed to %s the log file '%S' (%S); its lines are lost until it can be written", what,
            m_path.c_str(), reason.c_str());
}

void ZRN_LogFile::CloseFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

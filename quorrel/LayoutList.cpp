/*
 * Builds the list of selectable layouts by merging two folders of XML files, and supplies the path
 * and copy helpers that go with it. Rescan reads the user's folder first, then matches the
 * program's files against those records by file name, so a layout found in both becomes one record
 * with two paths. Folder lookups go through process-wide overrides before the environment or the
 * program's location is asked. The list holds what the last Rescan found, and pointers into it end
 * with the next one.
 */
#include "LayoutList.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "platform/os/AtomicFile.h"
#include "xml/ConfigUI.h"

ZRN_SOURCE_FILE();

namespace {
// Kept as a function's static so that it exists at its first use, whatever the order in which
// other statics are built. An empty string means no override.
std::wstring& UserFolderOverride() {
    static std::wstring folder;
    return folder;
}
std::wstring& ProgramFolderOverride() {
    static std::wstring folder;
    return folder;
}
bool IsDefaultFile(const QString& name) {
    return name.compare(QStringLiteral("Default.xml"), Qt::CaseInsensitive) == 0;
}
// QDir matches the pattern without regard to case, so "A.XML" is listed too. The order is whatever
// the file system gives, and a missing folder gives an empty list.
QStringList ListLayouts(const QString& folder) {
    QDir dir(folder);
    return dir.entryList(QStringList{QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Unsorted);
}
}  // namespace

void ZRN_LayoutList::SetFolders(const std::wstring& userFolder, const std::wstring& programFolder) {
    UserFolderOverride() = userFolder;
    ProgramFolderOverride() = programFolder;
}

// The override wins, then XDG_DATA_HOME, then HOME: with only HOME=/home/user set, the result is
// /home/user/.local/share/ZOV/Layout. When neither variable is set the call fails and leaves the
// folder argument untouched.
ZRN_Status ZRN_LayoutList::GetUserFolder(std::wstring& folder) {
    if (!UserFolderOverride().empty()) {
        folder = UserFolderOverride();
        return ZRN_STATUS_OK;
    }
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        base = home + QStringLiteral("/.local/share");
    }
    folder = (base + QStringLiteral("/ZOV/Layout")).toStdWString();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LayoutList::GetProgramFolder(std::wstring& folder) {
    if (!ProgramFolderOverride().empty()) {
        folder = ProgramFolderOverride();
        return ZRN_STATUS_OK;
    }
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    folder = (dir + QStringLiteral("/Layout")).toStdWString();
    return ZRN_STATUS_OK;
}

// "Day/Night.xml" becomes "Day_Night.xml", so a slash in a layout's name cannot point into a
// subfolder.
ZRN_Status ZRN_LayoutList::GetUserLayoutPath(const std::wstring& fileName, std::wstring& path) {
    std::wstring folder;
    const ZRN_Status st = GetUserFolder(folder);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::wstring name = fileName;
    for (wchar_t& c : name) {
        switch (c) {
        case L'/': case L'\\': case L'"': case L'*': case L':': case L'<': case L'>': case L'?': case L'|':
            c = L'_';
            break;
        default: break;
        }
    }
    path = folder + L"/" + name;
    return ZRN_STATUS_OK;
}

// "/a/b.xml" gives "b.xml", a path without a slash comes back whole, and one that ends in a slash
// gives an empty name.
std::wstring ZRN_LayoutList::FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

ZRN_Status ZRN_LayoutList::CopyFile(const std::wstring& from, const std::wstring& to, std::wstring& error,
                                   int* givenError) {
    int systemError = 0;
    // Gives the caller the number and a text that is never empty: number 5 without a system text
    // becomes "error 5".
    const auto reason = [&](int number) {
        if (givenError) *givenError = number;
        if (number == 0 || GetSystemErrorText(number, error) != ZRN_STATUS_OK || error.empty())
            error = L"error " + std::to_wstring(number);
    };
    if (givenError) *givenError = 0;
    ZRN_BufferRam data;
    ZRN_Status st = ZRN_BufferDiskFile::ReadWhole(from.c_str(), ZRN_ConfigUI::ZRN_MAX_FILE_SIZE, data, &systemError);
    if (st != ZRN_STATUS_OK) {
        reason(systemError);
        return ZRN_FAIL(st);
    }
    uint32_t size = 0;
    st = data.RewindRead();
    if (st == ZRN_STATUS_OK) st = data.GetReadableSize(size);
    if (st != ZRN_STATUS_OK) {
        // No system call failed here, so the error number stays at the 0 set at the start.
        error = L"the file was not read";
        return ZRN_FAIL(st);
    }
    // Written and flushed whole before it is renamed over the target: a disk that takes no more
    // bytes (where a buffered writer could still report success) leaves the target as it was and
    // no file under its name.
    st = OsWriteFileAtomic(to, data.GetData(), size, 0600, true, &systemError);
    if (st != ZRN_STATUS_OK) {
        reason(systemError);
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

const ZRN_LayoutRecord* ZRN_LayoutList::FindByFileName(const std::wstring& fileName) const {
    const QString wanted = QString::fromStdWString(fileName);
    for (const ZRN_LayoutRecord& record : m_records) {
        if (QString::fromStdWString(FileNameOf(record.userPath)).compare(wanted, Qt::CaseInsensitive) == 0)
            return &record;
    }
    return nullptr;
}

// The list is emptied first, so a failed user folder lookup leaves no records, while a failed
// program folder lookup leaves those of the user's files.
ZRN_Status ZRN_LayoutList::Rescan() {
    m_records.clear();
    std::wstring userFolder, programFolder;
    ZRN_Status st = GetUserFolder(userFolder);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const QString user = QString::fromStdWString(userFolder);
    QDir().mkpath(user);
    for (const QString& file : ListLayouts(user)) {
        if (IsDefaultFile(file)) continue;
        ZRN_LayoutRecord record;
        record.name = QFileInfo(file).completeBaseName().toStdWString();
        // Until a factory file matches, both paths name the user's own file and the factory flag
        // stays at its default.
        record.userPath = record.factoryPath = (user + QLatin1Char('/') + file).toStdWString();
        m_records.push_back(std::move(record));
    }
    st = GetProgramFolder(programFolder);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const QString program = QString::fromStdWString(programFolder);
    for (const QString& file : ListLayouts(program)) {
        const std::wstring path = (program + QLatin1Char('/') + file).toStdWString();
        // A factory file is matched with the user's copy under the name it is copied to, so a
        // name with characters that file names cannot keep is listed once.
        std::wstring userPath;
        GetUserLayoutPath(file.toStdWString(), userPath);
        const QString userName = QString::fromStdWString(FileNameOf(userPath));
        bool matched = false;
        // The search covers records added earlier in this loop as well: factory files "A:B.xml"
        // and "A?B.xml" both map to "A_B.xml" and share one record, which keeps the path of the
        // later one.
        for (ZRN_LayoutRecord& record : m_records) {
            if (QString::fromStdWString(FileNameOf(record.userPath)).compare(userName, Qt::CaseInsensitive) == 0) {
                record.factory = true;
                record.factoryPath = path;
                matched = true;
                break;
            }
        }
        if (matched || IsDefaultFile(file)) continue;
        ZRN_LayoutRecord record;
        record.name = QFileInfo(file).completeBaseName().toStdWString();
        record.userPath = userPath;
        record.factoryPath = path;
        record.factory = true;
        m_records.push_back(std::move(record));
    }
    return ZRN_STATUS_OK;
}

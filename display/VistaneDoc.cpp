/*
 * Keeps one display configuration together with the scene and pipeline built from it, reads and
 * writes it as XML, and carries out the play, stop and configure commands. Opening and creating
 * both clear the old contents, make a fresh scene and pipeline, fill m_view, call Build and then
 * send the attach hint. Play and stop are posted to the Worker and leave m_starting or m_stopping
 * set until OnStateComplete reports for the current pipeline; while either flag is set, the
 * display cannot be configured. A digest taken at each read and write lets IsChangedOnDisk tell
 * later whether the file holds other bytes.
 */
#include "display/VistaneDoc.h"
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "core/HashSha1.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "core/WorkerThread.h"
#include "display/ConfigDisplay.h"
#include "display/PipelineStateTask.h"
#include "display/SettingsVistane.h"
#include "display/TokenDisplay.h"
#include "platform/os/AtomicFile.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UIHooks.h"
#include "video/VideoPipeline.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
enum : int32_t { ID_DISPLAY = 0, ID_WINDOW = 1, ID_VIEW = 2 };
// The one window and the one site a display file may name; ReadDisplayDocument turns down a file
// that gives any other value.
const wchar_t kMainWindow[] = L"mainwindow";

// Every pipeline gets an identity of its own, so that a completion for a pipeline that has gone
// can never be taken for one made later at the same address.
uintptr_t NextPipelineIdentity() {
    // Hands out the value before the increment: the first pipeline gets 1, the next 2, and 0 is
    // left unused.
    static std::atomic<uintptr_t> next{1};
    return next.fetch_add(1);
}

// Read at each build, so a changed setting takes effect when the pipeline is next built.
int32_t RtspConnectTimeout() { return ZRN_SettingsVistane::GetInstance().m_rtspConnectTimeout.Value(); }

// Tests only the cell where the element starts, not its span: in a 2 by 2 grid, column 1 is inside
// and column 2 is outside, however far an element at column 1 reaches.
bool ElementInGrid(const ConfigDisplayElement& element, int32_t columns, int32_t rows) {
    return element.column >= 0 && element.row >= 0 && element.column < columns && element.row < rows;
}

// The string table's texts of a file that is not a regular one.
enum : int32_t {
    IDS_NOT_A_FILE_PIPE = 151,
    IDS_NOT_A_FILE_DEVICE = 152,
    IDS_NOT_A_FILE_SOCKET = 153,
    IDS_NOT_A_FILE_OTHER = 154,
};

// Gives an empty text while no resources exist; ReportOpenFailure then leaves the reason out of
// its box.
std::wstring DocString(int32_t id) {
    const ZRN_Resources* resources = ZRN_Resources::Get();
    return resources ? resources->GetString(id) : std::wstring();
}

// One name for a file however the path spells it (relative, with "." or "..").
std::wstring SameFileName(const std::wstring& path) {
    // Works on the text of the path alone, so the file need not exist. A symbolic link is not
    // followed and counts as a file of its own.
    return QDir::cleanPath(QFileInfo(QString::fromStdWString(path)).absoluteFilePath()).toStdWString();
}

std::wstring SystemErrorText(int error) {
    std::wstring text;
    // Falls back to the bare number, such as "error 5", so the text is never empty.
    if (GetSystemErrorText(error, text) != ZRN_STATUS_OK || text.empty()) text = L"error " + std::to_wstring(error);
    return text;
}
}  // namespace

CVistaneDoc::CVistaneDoc() = default;

// The detach hint can still be sent from here, since the QObject base is torn down only after this
// body has run.
CVistaneDoc::~CVistaneDoc() { DeleteContents(); }

void CVistaneDoc::SetSceneResources(std::vector<ZRN_VideoSceneMultiChannel::Bitmap> animation,
                                    std::vector<uint8_t> errorIcon) {
    m_animation = std::move(animation);
    m_errorIcon = std::move(errorIcon);
    // A scene that already exists takes the pictures at once; later ones get them from the members
    // in CreateSceneAndPipeline.
    if (m_scene) m_scene->SetResources(m_animation, m_errorIcon);
}

void CVistaneDoc::CreateSceneAndPipeline() {
    m_scene = std::make_shared<ZRN_VideoSceneMultiChannel>();
    m_scene->SetResources(m_animation, m_errorIcon);
    // The pipeline gets a bare pointer to the scene, so the scene must outlive that link;
    // DeleteContents cuts it before letting the scene go.
    m_pipeline = std::make_shared<ZRN_VideoPipeline>(NextPipelineIdentity(), nullptr, m_scene.get());
}

// The result is also kept in m_buildStatus, because some callers ignore the return value and "Play
// All" checks the status later.
ZRN_Status CVistaneDoc::Build() {
    m_buildStatus = ConfigDisplay::BuildPipeline(m_view, m_pipeline.get(), m_scene.get(), RtspConnectTimeout());
    if (m_buildStatus != ZRN_STATUS_OK) return ZRN_FAIL(m_buildStatus);
    return ZRN_STATUS_OK;
}

bool CVistaneDoc::OnNewDocument() {
    DeleteContents();
    // With no path remembered, IsChangedOnDisk answers false for every file until one is read or
    // written.
    m_diskCopy = DiskCopy();
    CreateSceneAndPipeline();
    m_view.elements.clear();
    m_view.columns = 2;
    m_view.rows = 2;
    m_view.site = kMainWindow;
    Build();
    m_modified = false;
    emit ViewHint(HINT_ATTACH);
    return true;
}

bool CVistaneDoc::OnOpenDocument(const std::wstring& path) {
    // A file that cannot be opened is reported and leaves the display as it is.
    std::wstring reason;
    // Checked before DeleteContents, while the current display is still whole and can stay.
    ZRN_Status st = CanOpen(path, reason);
    if (st != ZRN_STATUS_OK) {
        ReportOpenFailure(path, st, reason);
        return false;
    }
    DeleteContents();
    m_diskCopy = DiskCopy();
    // Changed while the read replaces the contents: a failed read leaves a changed document.
    m_modified = true;
    CreateSceneAndPipeline();
    int systemError = 0;
    st = ReadDisplayFile(path, &systemError);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        // The system error stays 0 when the bytes were read but the XML was turned down; the box
        // then shows the status text alone.
        ReportOpenFailure(path, st, systemError != 0 ? SystemErrorText(systemError) : std::wstring());
        return false;
    }
    // Cells that overlap are told once here, not at every build.
    ConfigDisplay::GetShownElements(m_view, true);
    // A failed build does not fail the open: the configuration is shown, and m_buildStatus keeps
    // "Play All" disabled.
    Build();
    m_modified = false;
    emit ViewHint(HINT_ATTACH);
    // Playback starts after the open has finished.
    if (m_view.autoplay) QMetaObject::invokeMethod(this, &CVistaneDoc::OnPlayAll, Qt::QueuedConnection);
    return true;
}

// Opens the file first and then looks at what kind it is. The reason may stay empty when the open
// fails without a system error number.
ZRN_Status CVistaneDoc::CanOpen(const std::wstring& path, std::wstring& reason) {
    reason.clear();
    ZRN_BufferDiskFile file;
    ZRN_Status st = file.Open(path.c_str(), ZRN_BufferDiskFile::ZRN_ACCESS_READ, ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_EXISTING);
    if (st != ZRN_STATUS_OK) {
        if (file.GetOpenError() != 0) reason = SystemErrorText(file.GetOpenError());
        ZRN_LOG(ZRN_LOG_ERROR, L"Failed to open the display file '%S' (%S)", path.c_str(),
                reason.empty() ? L"no reason known" : reason.c_str());
        return ZRN_FAIL(st);
    }
    // A pipe, a device or a socket opens, but holds no display: its reads wait for another program
    // or never end.
    struct stat info;
    if (::stat(ZRN_WideToUtf8(path).c_str(), &info) != 0) {
        // Copied at once, since the calls that follow may overwrite errno.
        const int error = errno;
        reason = SystemErrorText(error);
        ZRN_LOG(ZRN_LOG_ERROR, L"Failed to open the display file '%S' (%S)", path.c_str(), reason.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    // stat follows symbolic links, so a link to a regular file passes.
    if (!S_ISREG(info.st_mode)) {
        const wchar_t* kind = S_ISFIFO(info.st_mode)                           ? L"a named pipe"
                              : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? L"a device"
                              : S_ISSOCK(info.st_mode)                         ? L"a socket"
                                                                               : L"of another kind";
        // The box takes its wording from the string table while the log uses the fixed words
        // above; both chains must test the kinds alike, or the two would disagree.
        reason = DocString(S_ISFIFO(info.st_mode)                           ? IDS_NOT_A_FILE_PIPE
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? IDS_NOT_A_FILE_DEVICE
                           : S_ISSOCK(info.st_mode)                         ? IDS_NOT_A_FILE_SOCKET
                                                                            : IDS_NOT_A_FILE_OTHER);
        ZRN_LOG(ZRN_LOG_ERROR, L"Failed to open the display file '%S' (it is %S, not a regular file)", path.c_str(), kind);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_OPERATION);
    }
    return ZRN_STATUS_OK;
}

void CVistaneDoc::ReportOpenFailure(const std::wstring& path, ZRN_Status status, const std::wstring& reason) {
    // The log is off by default: the user learns of the failure from a box too, with its reason
    // where one is known.
    std::wstring text = L"Failed to open the display file " + path + L":\n\n";
    // A reason that already ends in a full stop gets no second one: "Permission denied" becomes
    // "Permission denied.", while "Not a file." stays as it is.
    if (!reason.empty()) text += reason + (reason.back() == L'.' ? L"\n\n" : L".\n\n");
    ZRN_UIHooks::Get()->MessageBox(nullptr, text + ZRN_StatusBoxText(status), L"Vistane",
                                   ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONERROR);
    emit ReadFailed(status);
}

// The modified flag is cleared only after a successful write, so a failed save still counts as
// unsaved changes. The status is handed back in both cases.
bool CVistaneDoc::OnSaveDocument(const std::wstring& path, ZRN_Status* status, int* systemError) {
    ZRN_Status st = WriteDisplayFile(path, systemError);
    if (status) *status = st;
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        return false;
    }
    m_modified = false;
    return true;
}

void CVistaneDoc::OnCloseDocument() {
    if (m_pipeline && m_starting) m_pipeline->SetAbort();
    DeleteContents();
}

// Can be called with nothing loaded and more than once; the detach hint goes out each time. The
// modified flag and the remembered disk copy are left to the caller.
void CVistaneDoc::DeleteContents() {
    if (m_pipeline) {
        // A start may still be at work on the Worker, so it is told to abort before the stop is
        // asked for on this thread.
        if (m_starting) m_pipeline->SetAbort();
        m_pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
    }
    emit ViewHint(HINT_DETACH);
    if (m_pipeline) {
        // Cut while m_scene is still held: a queued task may keep the pipeline alive after this
        // document has dropped it.
        m_pipeline->SetScene(nullptr);
        // A state command still queued on the Worker keeps its own hold; it stops the pipeline
        // before letting it go.
        if (m_pipeline.use_count() == 1) m_pipeline->Reset();
    }
    m_pipeline.reset();
    m_scene.reset();
    m_view.elements.clear();
    m_view.columns = 2;
    m_view.rows = 2;
    // Cleared here because a completion for the pipeline just dropped is ignored by
    // OnStateComplete and would never clear them.
    m_starting = false;
    m_stopping = false;
}

// Loads the whole file into memory, remembers its digest and then parses the same bytes. Only the
// file read can fill systemError; a parsing failure leaves it alone.
ZRN_Status CVistaneDoc::ReadDisplayFile(const std::wstring& path, int* systemError) {
    emit ViewHint(HINT_DETACH);
    ZRN_BufferRam document;
    ZRN_Status st = ZRN_BufferDiskFile::ReadWhole(path.c_str(), ZRN_MAX_FILE_SIZE, document, systemError);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = document.RewindRead();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t size = 0;
    st = document.GetReadableSize(size);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Sums the bytes in memory instead of reading the file again, so a change made on disk after
    // this read is still noticed. It comes before parsing, so a file that does not parse is
    // remembered too.
    RememberDiskCopy(path, document.GetData(), size);
    st = ReadDisplayDocument(document);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Reads token by token straight into m_window and m_view. A failure midway leaves what was read so
// far in place, which is why OnOpenDocument marks the document modified beforehand.
ZRN_Status CVistaneDoc::ReadDisplayDocument(ZRN_Buffer& document) {
    ZRN_XmlReader reader;
    ZRN_Status st = reader.Begin(&document, ZRN_XmlReader::ZRN_FORMAT_NONE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_TokenDisplay token;
    st = token.Read(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The root must be a start tag; an empty root element is turned down here as well.
    if (token.GetIdentifier() != ID_DISPLAY || token.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_START)
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    while (true) {
        st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = token.GetElement().GetKind();
        const bool start = kind == ZRN_XmlElement::ZRN_KIND_START || kind == ZRN_XmlElement::ZRN_KIND_EMPTY;
        const int32_t id = token.GetIdentifier();
        if (id == ID_DISPLAY) {
            if (kind == ZRN_XmlElement::ZRN_KIND_END) break;
            // A display element inside the display element makes the file invalid.
            if (start) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            continue;
        }
        // Unknown elements are passed over one token at a time, not as a whole, so a window or
        // view nested in one is still read.
        if (!start || (id != ID_WINDOW && id != ID_VIEW)) continue;
        // The two elements carry the same name in different attributes: a window in id, a view in
        // site.
        const wchar_t* attribute = id == ID_WINDOW ? L"id" : L"site";
        std::wstring value;
        bool present = false;
        token.GetPlainAttribute(attribute, value, &present);
        if (!present || value != kMainWindow) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        // An element without content is an error, not a request for defaults.
        if (kind == ZRN_XmlElement::ZRN_KIND_EMPTY) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        if (id == ID_WINDOW) {
            st = ConfigDisplay::ReadWindowToken(m_window, reader);
        } else {
            m_view.site = value;
            // Starts from no cells, so a second view in the file does not add to the cells of the
            // first.
            m_view.elements.clear();
            st = ConfigDisplay::ReadViewToken(m_view, reader);
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    st = reader.End();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status CVistaneDoc::WriteDisplayDocument(ZRN_BufferRam& document) {
    ZRN_XmlWriter writer;
    ZRN_Status st = writer.Begin(&document, ZRN_XmlWriter::ZRN_FORMAT_INTERNAL);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_TokenDisplay token;
    st = token.SetWriter(&writer);
    // The display element stays open around the window and the view and is closed by WriteEnd on
    // the same token.
    if (st == ZRN_STATUS_OK) st = token.SetIdentifier(ID_DISPLAY).WriteStart(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = ConfigDisplay::WriteWindowToken(m_window, writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = ConfigDisplay::WriteViewToken(m_view, writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = writer.End();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Builds the complete XML in memory before the file is touched, so a failure while producing it
// leaves the old file alone and reports system error 0.
ZRN_Status CVistaneDoc::WriteDisplayFile(const std::wstring& path, int* systemError) {
    if (systemError) *systemError = 0;
    ZRN_BufferRam document;
    ZRN_Status st = WriteDisplayDocument(document);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t size = 0;
    document.RewindRead();
    document.GetReadableSize(size);
    // Only a complete file replaces the old one, and it is the user's alone.
    st = OsWriteFileAtomic(path, document.GetData(), size, 0600, false, systemError);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Remembered only once the write has succeeded, so the program's own save is not taken for
    // another program's change.
    RememberDiskCopy(path, document.GetData(), size);
    return ZRN_STATUS_OK;
}

void CVistaneDoc::RememberDiskCopy(const std::wstring& path, const void* data, size_t size) {
    m_diskCopy = DiskCopy();
    if (HashSha1(data, size, m_diskCopy.digest, sizeof m_diskCopy.digest) != ZRN_STATUS_OK) {
        // Without its digest the file is taken as changed at the next save, which then asks.
        ZRN_LOG(ZRN_LOG_ERROR, L"The display file '%S' could not be summed", path.c_str());
        // No file has this size, so IsChangedOnDisk answers true at its size comparison and never
        // reaches the missing digest.
        m_diskCopy.size = UINT64_MAX;
    } else {
        m_diskCopy.size = size;
    }
    m_diskCopy.path = SameFileName(path);
}

// Goes from cheap tests to costly ones: path, existence, kind, size, and only then the contents.
bool CVistaneDoc::IsChangedOnDisk(const std::wstring& path) const {
    if (m_diskCopy.path.empty() || SameFileName(path) != m_diskCopy.path) return false;
    struct stat info;
    if (::stat(ZRN_WideToUtf8(path).c_str(), &info) != 0) {
        const int error = errno;
        // Gone: nothing of it is lost.
        if (error == ENOENT) return false;
        ZRN_LOG(ZRN_LOG_ERROR, L"The display file '%S' cannot be compared with the one read (%S)", path.c_str(),
                SystemErrorText(error).c_str());
        return true;
    }
    // Not read when it is no regular file: a pipe would wait for its writer.
    if (!S_ISREG(info.st_mode)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"The display file '%S' is no longer a regular file", path.c_str());
        return true;
    }
    // A different size settles it without reading: 2048 bytes remembered and 2100 found means
    // changed.
    if (static_cast<uint64_t>(info.st_size) != m_diskCopy.size) return true;
    // The same size: the bytes tell (a file touched or saved with the same display is unchanged).
    ZRN_BufferRam now;
    int systemError = 0;
    ZRN_Status st = ZRN_BufferDiskFile::ReadWhole(path.c_str(), ZRN_MAX_FILE_SIZE, now, &systemError);
    uint32_t size = 0;
    // Each step runs only if the one before succeeded, so a single check below covers the read,
    // the rewind, the size and the digest.
    if (st == ZRN_STATUS_OK) st = now.RewindRead();
    if (st == ZRN_STATUS_OK) st = now.GetReadableSize(size);
    uint8_t digest[20] = {};
    if (st == ZRN_STATUS_OK) st = HashSha1(now.GetData(), size, digest, sizeof digest);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        ZRN_LOG(ZRN_LOG_ERROR, L"The display file '%S' cannot be compared with the one read (%S)", path.c_str(),
                systemError != 0 ? SystemErrorText(systemError).c_str() : L"no reason known");
        return true;
    }
    // The size is compared again because the file may have changed between stat and the read.
    return size != m_diskCopy.size || std::memcmp(digest, m_diskCopy.digest, sizeof digest) != 0;
}

void CVistaneDoc::PostStateCommand(int32_t command) {
    // The task is given the shared pointers, so scene and pipeline can outlive the document's hold
    // on them while the command waits.
    auto* task = new (std::nothrow) ZRN_PipelineStateTask(m_scene, m_pipeline, command);
    if (!task) {
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        return;
    }
    // Set before the post, so the commands are already disabled when the Worker takes up the task.
    // Without a task the flags stay untouched.
    if (command == ZRN_VideoComponent::ZRN_COMMAND_PAUSE) m_starting = true;
    else m_stopping = true;
    ZRN_Status st = ZRN_WorkerThread::Post(task);
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
}

void CVistaneDoc::OnPlayAll() {
    // A pipeline that could not be built has nothing to play.
    if (!m_pipeline || m_buildStatus != ZRN_STATUS_OK) return;
    // Playing is asked for with the pause command; accordingly, OnConfigureDisplay takes the
    // paused state as the sign that the display was playing.
    PostStateCommand(ZRN_VideoComponent::ZRN_COMMAND_PAUSE);
}

void CVistaneDoc::OnStopAll() {
    if (!m_pipeline) return;
    // A start under way is told to give up, so that the stop need not wait for it to finish.
    if (m_starting) m_pipeline->SetAbort();
    PostStateCommand(ZRN_VideoComponent::ZRN_COMMAND_STOP);
}

bool CVistaneDoc::IsPlayAllEnabled() {
    return m_pipeline && m_buildStatus == ZRN_STATUS_OK && !m_starting && !m_stopping &&
           !ConfigDisplay::HasNoElementUrl(m_view);
}

// During a start, stop is offered until it has been asked for once; with no command pending it
// depends on whether the pipeline has left the stopped state.
bool CVistaneDoc::IsStopAllEnabled() {
    if (!m_pipeline) return false;
    if (m_starting && !m_stopping) return true;
    return !m_starting && !m_stopping && m_pipeline->GetState() != ZRN_VideoComponent::ZRN_STATE_STOPPED;
}

bool CVistaneDoc::IsConfigureDisplayEnabled() const { return !m_starting && !m_stopping; }

int CVistaneDoc::OnStateComplete(uintptr_t pipelineIdentity, int32_t command) {
    // Leaves the flags alone for a replaced pipeline, since they now describe the current one.
    if (!m_pipeline || m_pipeline->GetIdentity() != pipelineIdentity) return 1;
    if (command == ZRN_VideoComponent::ZRN_COMMAND_STOP) {
        // Fresh sources for the next "Play All".
        Build();
        emit ViewHint(HINT_REPAINT);
    }
    m_starting = false;
    m_stopping = false;
    return 0;
}

// Fills the dialog's data from the view, compares it with what comes back, and stops and rebuilds
// only when something changed or the last build failed.
void CVistaneDoc::OnConfigureDisplay(const ConfigureDialog& dialog) {
    if (m_starting || m_stopping) {
        ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        return;
    }
    if (!m_pipeline || !dialog) return;
    ConfigureDisplayData data;
    data.columns = m_view.columns;
    data.rows = m_view.rows;
    data.maxCells = ConfigureDisplayData::MAX_CELLS;
    // Lists the URLs row by row: in a 2 by 2 grid, column 0 of row 1 gets index 2. A cell without
    // an element still takes its place, which keeps the indexes right.
    for (int32_t row = 0; row < m_view.rows; ++row) {
        for (int32_t column = 0; column < m_view.columns; ++column) {
            std::wstring url;
            bool streamTcp = false;
            ConfigDisplay::GetElementUrl(column, row, m_view, url, streamTcp);
            data.urls.push_back(url);
        }
    }
    // Filled up with empty texts to the largest grid, so the dialog can enlarge the grid without
    // growing the list.
    data.urls.resize(ConfigureDisplayData::MAX_CELLS);
    // The transport of the grid's cells: one box for all, which shows whether they differ.
    bool first = true;
    for (const auto& element : m_view.elements) {
        if (!ElementInGrid(*element, m_view.columns, m_view.rows)) continue;
        // The box shows the first cell's transport; any later cell that differs marks it mixed.
        // TCP, UDP, TCP gives streamTcp true and streamTcpMixed true.
        if (first) data.streamTcp = element->streamTcp;
        else if (element->streamTcp != data.streamTcp) data.streamTcpMixed = true;
        first = false;
    }
    const bool streamTcp = data.streamTcp, streamTcpMixed = data.streamTcpMixed;
    data.autoplay = m_view.autoplay;
    const ConfigureDisplayData given = data;
    // Cancel returns before anything has been stopped or detached.
    if (!dialog(data)) return;
    // OK with nothing changed leaves the display as it is, playing or not; only a display whose
    // last set-up failed is set up again.
    const bool changed = data.columns != given.columns || data.rows != given.rows || data.urls != given.urls ||
                         data.autoplay != given.autoplay || data.streamTcpMixed != given.streamTcpMixed ||
                         (!data.streamTcpMixed && data.streamTcp != given.streamTcp);
    if (!changed && m_buildStatus == ZRN_STATUS_OK) return;
    ZRN_UIHooks::Get()->BeginWaitCursor();
    // Taken before the stop, which would otherwise hide that the display was playing.
    const int32_t previousState = m_pipeline->GetState();
    // Called directly and not posted, so no completion is awaited and the starting and stopping
    // flags stay clear.
    m_pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
    emit ViewHint(HINT_DETACH);
    if (changed) ApplyConfiguration(data, streamTcp, streamTcpMixed);
    ConfigDisplay::GetShownElements(m_view, true);
    const ZRN_Status built = Build();
    // Sent even when the build failed, so that the views which have just detached come back.
    emit ViewHint(HINT_ATTACH);
    if (changed) m_modified = true;
    ZRN_UIHooks::Get()->EndWaitCursor();
    if (built != ZRN_STATUS_OK) {
        ZRN_AppMessageBox(L"The display could not be set up for playback:\n\n" + ZRN_StatusBoxText(built),
                          ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONERROR);
        return;
    }
    // Autoplay starts the display after a change even if it was stopped before.
    if (previousState == ZRN_VideoComponent::ZRN_STATE_PAUSED || m_view.autoplay) OnPlayAll();
}

void CVistaneDoc::ApplyConfiguration(const ConfigureDisplayData& data, bool streamTcp, bool streamTcpMixed) {
    // Every cell keeps its place, span and transport but for what the user changed: the URLs of
    // the grid's cells, the grid (cells outside the new one go), and the transport box once clicked.
    if (data.columns != m_view.columns || data.rows != m_view.rows) {
        // Goes by the cell where an element starts: shrinking from 3 by 3 to 2 by 2 drops those in
        // column 2 or row 2 and keeps a wide element that starts inside.
        std::erase_if(m_view.elements,
                      [&](const auto& element) { return !ElementInGrid(*element, data.columns, data.rows); });
        m_view.columns = data.columns;
        m_view.rows = data.rows;
    }
    // True only if the user settled the box. From mixed to TCP counts even when the first cell was
    // TCP already; mixed left mixed, or UDP left UDP, does not.
    const bool setStreamTcp = !data.streamTcpMixed && (streamTcpMixed || data.streamTcp != streamTcp);
    for (int32_t row = 0; row < m_view.rows; ++row) {
        for (int32_t column = 0; column < m_view.columns; ++column) {
            // Uses the new column count, so the dialog must hand the URLs back laid out for the
            // new grid.
            const int64_t index = int64_t(column) + int64_t(row) * m_view.columns;
            if (index < 0 || index >= static_cast<int64_t>(data.urls.size())) continue;
            const std::wstring& url = data.urls[static_cast<size_t>(index)];
            std::wstring old;
            bool oldStreamTcp = false;
            // An existing element gets only its URL here; its transport waits for the step after
            // the loop.
            if (ConfigDisplay::GetElementUrl(column, row, m_view, old, oldStreamTcp) == ZRN_STATUS_OK) {
                ConfigDisplay::SetElementUrl(column, row, m_view, url);
                continue;
            }
            // A cell without an element gets one, but not an empty one under another cell's span.
            // It takes the box's transport; while the box shows cells that differ, TCP: that plays
            // wherever UDP does, and some cells of this display needed it.
            if (url.empty() && ConfigDisplay::IsCellCovered(column, row, m_view)) continue;
            // Sets the URL first, which makes the element that the transport is then set on.
            ConfigDisplay::SetElementUrl(column, row, m_view, url);
            ConfigDisplay::SetElementStreamTcp(column, row, m_view, data.streamTcpMixed || data.streamTcp);
        }
    }
    if (setStreamTcp) {
        // Elements that start outside the grid, which remain when its size did not change, keep
        // their own transport.
        for (const auto& element : m_view.elements)
            if (ElementInGrid(*element, m_view.columns, m_view.rows)) element->streamTcp = data.streamTcp;
    }
    m_view.autoplay = data.autoplay;
}

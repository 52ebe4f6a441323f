#pragma once
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "core/Status.h"
#include "display/ConfigDisplayView.h"
#include "display/ConfigureDisplayData.h"
#include "display/DisplayWindowPlacement.h"
#include "scene/VideoSceneMultiChannel.h"

class ZRN_Address;
class ZRN_Buffer;
class ZRN_BufferRam;
class ZRN_VideoPipeline;

// The one document of the display program: a display configuration (the grid of camera views with
// a URL per cell, the autoplay flag, the main window's placement), the multi-channel scene and the
// pipeline built from it, and the commands "Play All", "Stop All" and "Configure Display".
//
// Everything here runs on the UI thread; state commands of "Play All" and "Stop All" run on the
// Worker and come back as OnStateComplete.
class CVistaneDoc : public QObject {
    Q_OBJECT

public:
    // The views' hints.
    enum : int {
        HINT_ATTACH = 1,   // scene and pipeline are ready: attach the video window and show
        HINT_DETACH = 2,   // the scene or pipeline is about to change or go
        HINT_REPAINT = 3,
    };
    enum : int32_t {
        ID_PLAY_ALL = 32772,
        ID_CONFIGURE_DISPLAY = 32773,
        ID_STOP_ALL = 32774,
    };
    // Runs the "Configure Display" dialog on the data; true for OK.
    using ConfigureDialog = std::function<bool(ConfigureDisplayData& data)>;

    CVistaneDoc();
    ~CVistaneDoc() override;

    bool OnNewDocument();
    // A file that cannot be opened fails with its box and leaves the document as it was; one that
    // does not read fails with its box after the contents went, leaving the document changed.
    bool OnOpenDocument(const std::wstring& path);
    // A save that fails keeps the file there as it was; its status and the system's error number
    // of the failure (0 when none) come back in status and systemError when given.
    bool OnSaveDocument(const std::wstring& path, ZRN_Status* status = nullptr, int* systemError = nullptr);
    void OnCloseDocument();
    void DeleteContents();

    // The largest display file read (one the program writes takes a few kilobytes).
    static constexpr uint32_t ZRN_MAX_FILE_SIZE = 1u << 20;

    // ZRN_STATUS_FILE_INVALID_FORMAT for a file larger than the above, or one whose grid, cells or
    // window place no screen can show (the reason logged); the system's error number of a failed
    // read in systemError.
    ZRN_Status ReadDisplayFile(const std::wstring& path, int* systemError = nullptr);
    // The document's XML from a buffer (what ReadDisplayFile reads from the file).
    ZRN_Status ReadDisplayDocument(ZRN_Buffer& document);
    // Written through a temporary file renamed into place, with mode 0600 (URLs may carry
    // credentials); the system's error number of a failed write in systemError.
    ZRN_Status WriteDisplayFile(const std::wstring& path, int* systemError = nullptr);
    // The document's XML into a buffer (what WriteDisplayFile writes to the file).
    ZRN_Status WriteDisplayDocument(ZRN_BufferRam& document);
    // Whether the file at the path holds other bytes now than this program last read from it or
    // wrote to it: another program (or another window of this one) saved over it since. False for
    // any other file and for one that is gone (nothing of it would be lost); true for one that
    // cannot be read now or is no longer a regular file, since what it holds is not known.
    bool IsChangedOnDisk(const std::wstring& path) const;

    void OnPlayAll();
    void OnStopAll();
    void OnConfigureDisplay(const ConfigureDialog& dialog);
    bool IsPlayAllEnabled();
    bool IsStopAllEnabled();
    bool IsConfigureDisplayEnabled() const;
    // The view's handling of a completed state command (message 0x8001): 1 for a pipeline that has
    // been replaced meanwhile (nothing changes), else 0.
    int OnStateComplete(uintptr_t pipelineIdentity, int32_t command);

    // Starts the controller (or reaches the running one) over the session bus and has it connect
    // to the camera of the cell's URL, then brings it to the front. A cell without URL does
    // nothing; every failure ends in one message box. Blocks the UI thread at most the calls'
    // time-outs.
    ZRN_Status LaunchController(int32_t column, int32_t row);
    // The camera address of a URL: the host of an RTSP URL as the streaming client reads it
    // (without user, password, port and path), which must be an IPv4 address. An empty URL gives 0
    // and leaves the address unset. A URL that gives none fails with ZRN_STATUS_INVALID_PARAMETER;
    // reason (when given) then says why in the box's words, from the string table: a video file
    // has no camera, the camera's host is an IPv6 address or a name, or the URL cannot be read.
    static ZRN_Status GetUrlHostAddress(const std::wstring& url, ZRN_Address& address,
                                        std::wstring* reason = nullptr);

    // The program's pictures for every scene this document makes.
    void SetSceneResources(std::vector<ZRN_VideoSceneMultiChannel::Bitmap> animation, std::vector<uint8_t> errorIcon);

    ConfigDisplayView& GetView() { return m_view; }
    DisplayWindowPlacement& GetWindowPlacement() { return m_window; }
    ZRN_VideoSceneMultiChannel* GetScene() { return m_scene.get(); }
    ZRN_VideoPipeline* GetPipeline() { return m_pipeline.get(); }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    bool IsStarting() const { return m_starting; }
    bool IsStopping() const { return m_stopping; }

signals:
    void ViewHint(int hint);
    // The open of a display file failed, with the status (after its log lines and message box).
    void ReadFailed(int status);

private:
    // A new scene and a new pipeline that renders into it.
    void CreateSceneAndPipeline();
    // A display file is a regular file that can be opened for reading; otherwise the status, with
    // the reason in the user's words (the system's, or what kind of file it is).
    static ZRN_Status CanOpen(const std::wstring& path, std::wstring& reason);
    void ReportOpenFailure(const std::wstring& path, ZRN_Status status, const std::wstring& reason = std::wstring());
    // The display file's bytes as this program read or wrote them.
    void RememberDiskCopy(const std::wstring& path, const void* data, size_t size);
    ZRN_Status Build();
    // Makes what the user changed in "Configure Display" (the dialog's data after OK) the
    // display's; streamTcp and streamTcpMixed are the transport box as the dialog was given it.
    void ApplyConfiguration(const ConfigureDisplayData& data, bool streamTcp, bool streamTcpMixed);
    void PostStateCommand(int32_t command);

    ConfigDisplayView m_view;
    DisplayWindowPlacement m_window;
    std::shared_ptr<ZRN_VideoSceneMultiChannel> m_scene;
    std::shared_ptr<ZRN_VideoPipeline> m_pipeline;
    // The result of the last pipeline build: "Play All" plays only a pipeline that was built.
    ZRN_Status m_buildStatus = ZRN_STATUS_OK;
    bool m_starting = false;
    bool m_stopping = false;
    bool m_modified = false;
    // What the display file held when this program last read or wrote it: its size and SHA-1.
    struct DiskCopy {
        std::wstring path;  // empty while no file was read or written for the display shown
        uint64_t size = 0;
        uint8_t digest[20] = {};
    };
    DiskCopy m_diskCopy;
    std::vector<ZRN_VideoSceneMultiChannel::Bitmap> m_animation;
    std::vector<uint8_t> m_errorIcon;
};

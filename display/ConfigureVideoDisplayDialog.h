#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include "core/Status.h"
#include "display/ConfigureDisplayData.h"
#include "geometry/GeometryHooks.h"
#include "platform/ui/Dialog.h"

class QComboBox;
class ZRN_ListCtrlEdit;

// The "Configure Display" dialog: the grid size in an editable combo ("columns" x "rows"), one
// video URL per cell in an editable list (one list row per grid row), "Stream over TCP" (partly
// checked while the cells differ in their transport, until a click sets them all) and
// "Automatically start playback". A bare camera address typed into a cell becomes the camera's
// default stream URL; a URL with a scheme or a file path stays as typed. Every URL stays at its
// cell when the grid changes; a cell shows the end of a URL too long for it, its tooltip the
// whole. Enter walks the cells; the Enter on the last cell ends its edit, the next closes the
// dialog. Passwords in URLs are shown as dots, in the cell editor too: a URL committed with its
// dots left as they were keeps its password. The dialog reopens where it was closed, wholly on the
// screen; its controls follow its size, and it can be made as small as the template again. Create
// it as Geometry::CGeometryWnd<ZRN_ConfigureVideoDisplayDialog>.
class ZRN_ConfigureVideoDisplayDialog : public ZRN_Dialog, public Geometry::CGeometryHooks {
public:
    enum : int32_t {
        IDD = 310,
        IDC_GRID = 1000,
        IDC_LIST = 1001,
        IDC_SOURCES_LABEL = 1002,
        IDC_GRID_LABEL = 1003,
        IDC_STREAM_TCP = 1004,
        IDC_AUTOPLAY = 1005,
    };
    // The URL made of a bare address ("%s" is the address).
    static constexpr wchar_t DEFAULT_URL_FORMAT[] = L"rtsp://%s:8554/cvVideo";

    explicit ZRN_ConfigureVideoDisplayDialog(QWidget* parent = nullptr);
    ~ZRN_ConfigureVideoDisplayDialog() override;

    void SetData(const ConfigureDisplayData& data);
    // The final grid with the URLs of its cells, row-major, as long as the maximum number of cells.
    void GetData(ConfigureDisplayData& data) const;
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    // ZRN_STATUS_INVALID_PARAMETER (logged) and an empty text for a cell outside the grid.
    ZRN_Status GetCellUrl(int32_t column, int32_t row, std::wstring& url) const;

    // The URL stored for a typed text: without the white space around it (as a display file's
    // reader takes it off), a bare address wrapped, anything else as it is.
    static std::wstring NormalizeUrl(const std::wstring& typed);
    // The URL as a cell, its tooltip and its editor show it: its password, as the streaming client reads the URL
    // whatever the password holds, as U+25CF dots; a path as it is.
    static std::wstring MaskPassword(const std::wstring& url);
    // The URL stored for a text typed over MaskPassword(stored) in a cell's editor: NormalizeUrl of
    // it, with the stored password (as written) in place of the dots where they were left as they
    // were; a new password typed over them is taken. The unchanged text gives the stored URL.
    static std::wstring EditedUrl(const std::wstring& typed, const std::wstring& stored);

    // A grid text ("4x3"): taken when valid, else a beep and nothing changes (105, logged).
    ZRN_Status ApplyGrid(const std::wstring& text);
    // Goes to the next cell and edits it; past the last cell the next Enter closes the dialog.
    void NextCell();

    ZRN_ListCtrlEdit* GetList() const { return m_list; }
    QComboBox* GetGridCombo() const { return m_grid; }
    // Beeps so far (refused grid texts).
    int32_t GetBeepCount() const { return m_beeps; }

    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RebuildList(int32_t columns, int32_t rows);
    void ResizeColumns();
    int OnCommit(int32_t listColumn, int32_t row, const std::wstring& text);
    // The cell's text (passwords as dots, the end of a URL too long for the cell) and its tooltip,
    // the whole URL.
    void ShowCellUrl(int32_t listColumn, int32_t row, const std::wstring& url);
    void BeginCellEdit(int32_t listColumn, int32_t row);
    // The place the dialog was closed at, kept with its frame on the screen's work area and no
    // smaller than the least size.
    void ApplySavedPosition();
    void KeepFrameOnScreen();
    void Beep();

    ZRN_ListCtrlEdit* m_list = nullptr;
    QComboBox* m_grid = nullptr;
    int32_t m_maxCells = ConfigureDisplayData::MAX_CELLS;
    int32_t m_columns = 1;
    int32_t m_rows = 1;
    // URLs by (column, row): a cell keeps its URL whatever the grid.
    std::map<std::pair<int32_t, int32_t>, std::wstring> m_urls;
    bool m_streamTcp = false;
    bool m_streamTcpMixed = false;
    bool m_autoplay = false;
    int32_t m_editColumn = -1;
    int32_t m_endCount = 0;
    int32_t m_beeps = 0;
    bool m_rebuilding = false;
    // The saved place was taken at the first show; the window manager has not framed it since.
    bool m_placed = false;
    bool m_frameUnseen = false;
};

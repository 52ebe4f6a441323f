#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "ModelViewDialog.h"
#include "comm/Address.h"
#include "core/Status.h"
#include "properties/FrameRate.h"
#include "widgets/ListCtrlEditChoice.h"

class ZRN_Camera;
class ZRN_DevicePropertiesVideo;
class ZRN_DevicePropertiesVideoOutput;
class ZRN_ListCtrlEdit;
class ZRN_ListCtrlEditNotify;

// The Video Outputs panel ("Dialog_VideoOutputs"): the current camera's encoder streams and
// display outputs as the columns of a transposed list (one row per property), edited in place
// straight into the camera's device properties, and the camera's periodic FTP image upload.
class ZRN_VideoOutputsDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t IDD = 430;
    static constexpr int32_t CAPTION_STRING = 475;
    enum : int32_t {
        IDC_TEST_LINK = 1243,
        IDC_LIST_LABEL = 1235,
        IDC_LIST = 1234,
        IDC_FTP_ENABLE = 1266,
        IDC_FTP_SERVER = 1265,
        IDC_FTP_FOLDER = 1272,
        IDC_FTP_FILE = 1284,
        IDC_FTP_USER = 1267,
        IDC_FTP_PASSWORD = 1268,
        IDC_FTP_PERIOD = 1269,
        IDC_FTP_UNIT = 1270,
        IDC_FTP_TIME_OF_DAY = 1274,
        IDC_FTP_START = 1271,
        IDC_FTP_END = 1273,
    };
    enum : int32_t {
        ROW_ENABLED = 0,
        ROW_CODEC,
        ROW_FRAME_RATE,
        ROW_RESOLUTION,
        ROW_BIT_RATE,
        ROW_BIT_RATE_MODE,
        ROW_IDR,
        ROW_QUALITY,
        ROW_TRANSMISSION,
        ROW_DESTINATION,
        ROW_CONTAINER,
        ROW_COUNT
    };
    enum : int32_t { KIND_NONE = 0, KIND_ENCODER = 1, KIND_DISPLAY = 2 };
    static constexpr int32_t FEATURE_MAKER_PROTOCOL = 10;
    static constexpr int32_t FEATURE_VIDEO = 9;

    // One column of the list: an output and the values shown for it.
    struct Record {
        ZRN_DevicePropertiesVideoOutput* output = nullptr;
        int32_t index = -1;
        int32_t kind = KIND_NONE;
        bool enabled = false;
        int32_t codec = 0;
        int32_t profile = -1;
        int32_t transmission = 0;
        ZRN_Address destination;
        ZRN_FrameRate frameRate;
        int32_t resolution = 0;
        int32_t bitRate = 0;
        int32_t bitRateMode = 0;
        int32_t idr = 0;
        int32_t quality = 0;
        int32_t container = -1;
        int32_t cellTypes[ROW_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        void SetCellTypes();
    };

    ZRN_VideoOutputsDialog();
    ~ZRN_VideoOutputsDialog() override;

    // Adds "Dialog_VideoOutputs" to the component registry.
    static ZRN_Status Register();

    bool OnInitDialog() override;
    void AttachModel(ZRN_QuorrelModel* model) override;
    int32_t OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;
    QSize GetMinSize() override;
    // Enter commits the open edit and moves down to the next editable cell (on through the next
    // output columns), or opens the selected row's first editable cell; Escape cancels the edit;
    // Space and F2 toggle a current check cell, and F2 without a current cell opens the selected
    // row's first editable cell.
    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;

    void LoadOutputs(ZRN_Camera* camera);
    // The text of a cell of an output column (column >= 1).
    std::wstring GetCellText(int32_t column, int32_t row) const;
    // The choices an editor of the cell offers.
    std::vector<ZRN_ListCtrlEditChoice> GetChoices(int32_t column, int32_t row) const;
    // An edit of a cell: 0 accepted, 1 rejected (the record and the camera unchanged).
    int Commit(int32_t column, int32_t row, int32_t data, const std::wstring* text);
    void LoadFtpFields(const std::wstring& url);
    void ApplyFtpUrl();
    // The link: validate the video part and send it.
    void TestVideoOutputs();

    const std::vector<Record>& GetRecords() const { return m_records; }
    ZRN_ListCtrlEdit* GetList() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZRN_Camera* CurrentCamera() const;
    ZRN_DevicePropertiesVideo* VideoGroup(ZRN_Camera* camera) const;
    int32_t CameraModel() const;
    void WriteCellTypes();
    void SizeColumns();
    void RefreshFtpEnables(bool loaded);
    void ShowValidation();
    void RefreshTexts();
    bool IsEditableCell(int32_t column, int32_t row) const;
    bool IsCheckCell(int32_t column, int32_t row) const;
    // Turns the output of the column on or off on the camera and shows what it reads back.
    void ToggleOutput(int32_t column);
    // Opens the editor of an editable cell (after committing the open one); false when none opens.
    bool OpenCell(int32_t column, int32_t row);
    bool OpenFirstCellOfRow(int32_t row);
    bool OpenNextCell();
    int32_t SelectedRow() const;
    Record* FindRecord(void* object);

    ZRN_ListCtrlEdit* m_list = nullptr;
    bool m_updating = false;
    std::vector<Record> m_records;
};

#pragma once
#include <cstdint>
#include <string>
#include "ModelViewDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class ZRN_BufferDiskFile;
class ZRN_Camera;

// The Install Software panel: the user picks a software file and its type and installs it on the
// current camera; the panel checks the file and the device's versions first, then follows the
// transfer with a status line, a progress bar and a message box at its end. It remembers the last
// file of each type and the last folder in the program settings. UI thread only.
class ZRN_InstallDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 152;
    static constexpr int32_t ZRN_IDS_CAPTION = 157;
    enum : int32_t {
        ZRN_ID_FILE = 1062, ZRN_ID_BROWSE = 1063, ZRN_ID_TYPE = 1065, ZRN_ID_INSTALL = 1066,
        ZRN_ID_STATUS = 1197, ZRN_ID_PROGRESS = 1198,
    };
    // The software types (the transfer's type numbers).
    enum : int32_t { ZRN_TYPE_BOOT_LOADER = 1, ZRN_TYPE_KERNEL = 2, ZRN_TYPE_APPLICATION = 3, ZRN_TYPE_MAINBOARD = 7 };
    static constexpr int32_t ZRN_FEATURE_SOFTWARE_INSTALL = 11;
    // The port the device's file transfer talks over.
    static constexpr int32_t ZRN_TRANSFER_UDP_PORT = 53935;

    // A row of the type table: type number, caption string, file-filter string, flash-image
    // file type (0: the file's content is not checked).
    struct SoftwareType {
        int32_t type;
        int32_t caption;
        int32_t filter;
        uint32_t fileType;
    };

    ZRN_InstallDialog();
    ~ZRN_InstallDialog() override;

    // Registers the panel as "Dialog_Install".
    static ZRN_Status Register();
    // The rows offered for a camera model type; count 0 (and null) when nothing can be installed.
    static const SoftwareType* TypesForModel(int32_t modelType, int32_t& count);
    // The filter with the patterns' extensions matching without regard to case ("*.ZOV" becomes
    // "*.[Zz][Oo][Vv]"); the descriptions stay.
    static std::wstring CaseFreeFilter(const std::wstring& filter);

    bool OnInitDialog() override;
    void OnCancel() override {}
    // The width follows the pane, the height stays.
    QSize GetMinSize() override;
    QSize GetMaxSize() override;
    void AttachModel(ZRN_QuorrelModel* model) override;
    void DetachModel(ZRN_QuorrelModel* model) override;
    int32_t OnSetting(ZRN_ModelSettingEvent& event) override;
    int32_t OnCameraFileState(ZRN_ModelCameraFileStateEvent& event) override;

    void RefreshTypes(ZRN_Camera* camera);
    void Browse();
    void Install();
    void UpdateStatus(int32_t status, int32_t state, uint32_t progress);

    QLineEdit* FileEdit() const { return m_file; }
    QComboBox* TypeCombo() const { return m_type; }
    QPushButton* InstallButton() const { return m_install; }
    QLabel* StatusText() const { return m_status; }
    QProgressBar* Progress() const { return m_progress; }
    // The type number selected, 0 for none.
    int32_t SelectedType() const;

private:
    // True when the file edit holds a path the user chose that is no type's remembered file.
    bool HoldsChosenFile() const;
    // The refusal (a string id) of the device's boot-loader, configuration and program versions
    // for installing a type, or 0.
    int32_t CheckDeviceVersions(ZRN_Camera* camera, int32_t modelType, int32_t type) const;
    void FillFileForType();
    void MatchTypeToFile();
    void UpdateInstallButton();
    void SetInstallEnabled(ZRN_Camera* camera);
    std::wstring* RememberedFile(int32_t type);
    void LoadRememberedFiles(int32_t modelType);
    // Steps 5 and 6 of an install: the content checks and the settings; 0 when the install goes on,
    // else the string of the box shown (or -1 after an error box).
    int32_t CheckFile(ZRN_Camera* camera, int32_t modelType, int32_t deviceMode, uint32_t fileType,
                      ZRN_BufferDiskFile& file);

    QLineEdit* m_file = nullptr;
    QComboBox* m_type = nullptr;
    QPushButton* m_install = nullptr;
    bool m_updating = false;
    const SoftwareType* m_types = nullptr;
    int32_t m_typeCount = 0;
    std::wstring m_application, m_bootLoader, m_kernel, m_mainboard;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
};

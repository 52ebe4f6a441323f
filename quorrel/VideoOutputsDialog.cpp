/*
 * Shows the current camera's video outputs as a grid, one column per output and one row per
 * setting, next to the fields of the snapshot upload. LoadOutputs copies the outputs into
 * m_records, whose index is also the grid column, and the cell texts are derived from those
 * records. Edits reach the camera through Commit, ToggleOutput and ApplyFtpUrl; changes made
 * elsewhere come back through OnCameraProperty. m_updating is set during the dialog's own writes,
 * so that the signals and events they raise are not handled as new changes.
 */
#include "VideoOutputsDialog.h"
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTimeEdit>
#include <algorithm>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "QuorrelModel.h"
#include "app/ModelCameraPropertyEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "comm/QueryStringFtpImageUpload.h"
#include "comm/UrlFtp.h"
#include "core/Duration.h"
#include "core/TextHelpers.h"
#include "core/Timestamp.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"
#include "properties/CameraPropertyEdits.h"
#include "properties/ConfigValidator.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoOutput.h"
#include "properties/DevicePropertiesVideoProfile.h"
#include "properties/DevicePropertiesVideoStreaming.h"
#include "widgets/ComboBoxEnum.h"
#include "widgets/ListCtrlEdit.h"
#include "widgets/ListCtrlEditNotify.h"
#include "widgets/MenuMnemonicForwarder.h"

namespace {

constexpr int32_t kCheck = ZRN_ListCtrlEdit::ZRN_EDITTYPE_CHECK;
constexpr int32_t kList = ZRN_ListCtrlEdit::ZRN_EDITTYPE_LIST;
constexpr int32_t kText = ZRN_ListCtrlEdit::ZRN_EDITTYPE_TEXT;
// Marks a cell that cannot be edited. IsEditableCell refuses it and GetCellText gives it a fixed
// text.
constexpr int32_t kNone = -1;

constexpr int32_t kCodecMpeg4 = 1, kCodecH264 = 2, kCodecMjpeg = 3;
constexpr int32_t kModelSd = 6, kModelHd = 9, kModelEncoder = 10, kModelThermal = 12;
constexpr int32_t kStringErrors = 198, kStringWarnings = 421, kStringReady = 57345;

struct Row {
    int32_t value;
    const wchar_t* text;
};
// Each value packs two properties as profile x 65536 + codec: 0x20002 is profile 2 with codec 2,
// and -65533 is profile -1 with codec 3. GetCellText builds this key and Commit takes it apart.
const std::vector<Row> kCodecs = {{0x20002, L"H.264 (High Profile, Default)"},
                                  {0x10002, L"H.264 (Main Profile)"},
                                  {2, L"H.264 (Baseline Profile)"},
                                  {-65533, L"MJPEG"},
                                  {0x30001, L"MPEG-4 (Simple Profile)"}};
const std::vector<Row> kResolutionsSd = {{0, L"720 x 480 (NTSC D1)"},
                                         {6, L"704 x 240 (2CIF)"},
                                         {1, L"640 x 480 (NTSC SDTV)"},
                                         {2, L"640 x 240 (HVGA)"},
                                         {3, L"320 x 240 (QVGA)"}};
// The numbers are the values stored in the output, and the order is the one shown in the drop
// list. A number shared with the smaller table has the same text there, so either table reads it
// alike.
const std::vector<Row> kResolutionsHd = {{4, L"1920 x 1080 (1080P HD)"}, {5, L"1280 x 720 (720P HD)"},
                                         {0, L"720 x 480 (NTSC D1)"},    {6, L"704 x 240 (2CIF)"},
                                         {1, L"640 x 480 (NTSC SDTV)"},  {2, L"640 x 240 (HVGA)"},
                                         {3, L"320 x 240 (QVGA)"}};
const std::vector<Row> kBitRateModes = {{0, L"Constant"}, {1, L"Variable"}};
const std::vector<Row> kTransmissions = {{0, L"Unicast"}, {1, L"Multicast"}};
const std::vector<Row> kContainers = {{0, L"None (Default)"}, {1, L"MPEG-2 TS"}, {2, L"MPEG-2 TS (CBR)"}};
// The unit numbers 5, 4 and 3 are written out again in LoadFtpFields and ApplyFtpUrl, so a change
// here must be made there too.
const std::vector<Row> kUnits = {{5, L"Seconds"}, {4, L"Minutes"}, {3, L"Hours"}};
// Indexed by row number, so the labels must keep the order of the type arrays in SetCellTypes and
// number exactly ROW_COUNT.
const wchar_t* const kRowLabels[] = {L"Enabled",          L"Codec",   L"Frame Rate",   L"Resolution",
                                     L"Bit Rate (Kbps)",  L"Bit Rate Mode", L"IDR Frame Period", L"Quality",
                                     L"Transmission",     L"Destination",   L"Container"};
// Rates travel as text: the choices carry 0 as data, and Commit parses the chosen string.
const wchar_t* const kFrameRates[] = {L"1/1", L"1/30", L"2/30", L"4/30", L"8/30", L"15/30", L"30/30"};

// An unknown value gives an empty text, which Commit also uses to tell that a codec key is not in
// the table.
std::wstring TextOf(const std::vector<Row>& table, int32_t value) {
    for (const Row& row : table)
        if (row.value == value) return row.text;
    return {};
}
// On a miss the value is left untouched. The codec case of Commit relies on this to fall back to
// the key it put there beforehand.
bool ValueOf(const std::vector<Row>& table, const std::wstring& text, int32_t& value) {
    for (const Row& row : table)
        if (text == row.text) return value = row.value, true;
    return false;
}
// Any other model, including -1 for no camera, gets null. Its resolution cell then reads empty and
// Commit refuses a resolution.
const std::vector<Row>* ResolutionTable(int32_t model) {
    if (model == kModelHd) return &kResolutionsHd;
    if (model == kModelSd || model == kModelEncoder || model == kModelThermal) return &kResolutionsSd;
    return nullptr;
}
// "%d": white space, a sign, digits; anything after them is ignored.
bool ScanInt(const std::wstring& text, int32_t& value) {
    size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    const size_t start = at;
    // The sum is held at 2147483648, one above INT32_MAX, so a long run of digits cannot overflow
    // and the lowest negative number still fits. "99999999999" gives 2147483647, and with a minus
    // sign -2147483648.
    int64_t number = 0;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9')
        number = std::min<int64_t>(number * 10 + (text[at++] - L'0'), int64_t(INT32_MAX) + 1);
    // Without a single digit the caller's value is left as it was; "-" and an empty text both end
    // here.
    if (at == start) return false;
    value = int32_t(std::clamp<int64_t>(negative ? -number : number, INT32_MIN, INT32_MAX));
    return true;
}
// The choices of a numeric row: the fixed values and the current one, in numeric order.
std::vector<ZRN_ListCtrlEditChoice> Numbers(std::vector<int32_t> values, int32_t current) {
    // A current bit rate of 1200 is added and then sorted between 1000 and 1500; a value already
    // in the list is not repeated.
    if (std::find(values.begin(), values.end(), current) == values.end()) values.push_back(current);
    std::sort(values.begin(), values.end());
    std::vector<ZRN_ListCtrlEditChoice> choices;
    for (int32_t v : values) choices.push_back({std::to_wstring(v), v});
    return choices;
}
std::vector<ZRN_ListCtrlEditChoice> Choices(const std::vector<Row>& table) {
    std::vector<ZRN_ListCtrlEditChoice> choices;
    for (const Row& row : table) choices.push_back({row.text, row.value});
    return choices;
}

}  // namespace

// The arrays follow the row order, and the choice depends on kind and codec alone. Call this after
// either changes, then WriteCellTypes to carry the result into the grid. An encoder with a codec
// other than the three known ones gets no editable cell at all, not even the codec cell.
void ZRN_VideoOutputsDialog::Record::SetCellTypes() {
    static constexpr int32_t kMpeg4[ROW_COUNT] = {kCheck, kList, kList, kList, kList, kList, kList, kNone, kList, kText, kNone};
    static constexpr int32_t kH264[ROW_COUNT] = {kCheck, kList, kList, kList, kList, kList, kList, kNone, kList, kText, kList};
    static constexpr int32_t kMjpeg[ROW_COUNT] = {kCheck, kList, kList, kList, kNone, kNone, kNone, kList, kList, kText, kNone};
    // A display output can only be switched on or off and given a frame rate.
    static constexpr int32_t kDisplay[ROW_COUNT] = {kCheck, kNone, kList, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    const int32_t* types = nullptr;
    if (kind == KIND_DISPLAY) types = kDisplay;
    if (kind == KIND_ENCODER)
        types = codec == kCodecMpeg4 ? kMpeg4 : codec == kCodecH264 ? kH264 : codec == kCodecMjpeg ? kMjpeg : nullptr;
    for (int32_t row = 0; row < ROW_COUNT; ++row) cellTypes[row] = types ? types[row] : kNone;
}

// These creators supply the widget classes that the dynamic casts of IDC_LIST and IDC_FTP_UNIT
// look for. With another class the casts would give null and the grid or unit box would stay
// unused.
ZRN_VideoOutputsDialog::ZRN_VideoOutputsDialog() : ZRN_ModelViewDialog(IDD) {
    SetControlCreator(IDC_LIST, [](const ZRN_DialogControl&, QWidget* parent) -> QWidget* { return new ZRN_ListCtrlEdit(parent); });
    SetControlCreator(IDC_FTP_UNIT, [](const ZRN_DialogControl&, QWidget* parent) -> QWidget* { return new ZRN_ComboBoxEnum(parent); });
}

ZRN_VideoOutputsDialog::~ZRN_VideoOutputsDialog() = default;

ZRN_Status ZRN_VideoOutputsDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_VideoOutputs", CAPTION_STRING, &ZRN_ComponentModelViewDialogT<ZRN_VideoOutputsDialog>::CreateComponent});
}

bool ZRN_VideoOutputsDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    struct Binding {
        int32_t id;
        const char* constraint;
    };
    // In a row of controls each X share is the sum of the CX shares to its left. The frequency row
    // has widths .1, .1, .4 and .4, so its last two controls move by .2 and .6. Changing one share
    // means changing those to its right, or the controls overlap or drift apart.
    static constexpr Binding kBindings[] = {
        {IDC_TEST_LINK, "X[.1]+CX[.9]"}, {IDC_LIST_LABEL, "CX[.1]"}, {IDC_LIST, "CX[1]+CY[1]"},
        {IDC_FTP_ENABLE, "CX[1]+Y[1]"},  {1275, "CX[.1]+Y[1]"},       {1276, "CX[.1]+Y[1]"},
        {1283, "CX[.1]+Y[1]"},           {1277, "CX[.1]+Y[1]"},       {1278, "CX[.1]+Y[1]"},
        {1279, "CX[.1]+Y[1]"},           {IDC_FTP_SERVER, "X[.1]+CX[.9]+Y[1]"}, {IDC_FTP_FOLDER, "X[.1]+CX[.9]+Y[1]"},
        {IDC_FTP_FILE, "X[.1]+CX[.9]+Y[1]"}, {IDC_FTP_USER, "X[.1]+CX[.9]+Y[1]"}, {IDC_FTP_PASSWORD, "X[.1]+CX[.9]+Y[1]"},
        {1280, "X[.1]+CX[.1]+Y[1]"},     {IDC_FTP_PERIOD, "X[.2]+CX[.4]+Y[1]"}, {IDC_FTP_UNIT, "X[.6]+CX[.4]+Y[1]"},
        // The time-of-day row shares the width it gains as the frequency row does: From, its
        // picker, Until and its picker each keep their order and their gaps at any width.
        {IDC_FTP_TIME_OF_DAY, "CX[.1]+Y[1]"}, {1281, "X[.1]+CX[.1]+Y[1]"}, {IDC_FTP_START, "X[.2]+CX[.3]+Y[1]"},
        {1282, "X[.5]+CX[.1]+Y[1]"},          {IDC_FTP_END, "X[.6]+CX[.4]+Y[1]"},
    };
    for (const Binding& b : kBindings) BindConstraintText(b.id, b.constraint, this);

    m_list = dynamic_cast<ZRN_ListCtrlEdit*>(GetDlgItem(IDC_LIST));
    if (m_list) {
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Column 0 holds the row labels; LoadOutputs appends the output columns from 1 on.
        m_list->setColumnCount(1);
        m_list->setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
        m_list->setColumnWidth(0, 100);
        m_list->EnableGreyedCells();
        m_list->setRowCount(ROW_COUNT);
        m_list->verticalHeader()->hide();
        m_list->verticalHeader()->setDefaultSectionSize(24);
        for (int32_t row = 0; row < ROW_COUNT; ++row) m_list->SetCellText(0, row, kRowLabels[row]);
        m_list->setCurrentCell(0, 0);
        // The handler hands back Commit's answer, 0 for accepted and 1 for refused.
        m_list->SetCommitHandler([this](const ZRN_ListCtrlEditNotify& notify) {
            return Commit(notify.m_column, notify.m_row, notify.m_data, notify.m_text);
        });
        // Qt reports the row first, while the dialog's own methods take the column first. A click
        // on a cell that is not editable ends in OpenCell, which turns it down.
        QObject::connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int column) {
            if (IsCheckCell(column, row))
                ToggleOutput(column);
            else
                OpenCell(column, row);
        });
    }
    // Record 0 is a placeholder for the label column, so that a column number can index m_records
    // directly. Loops over outputs therefore start at 1.
    m_records.assign(1, Record());
    if (auto* unit = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(IDC_FTP_UNIT))) {
        for (const Row& row : kUnits) unit->AddString(row.text, row.value);
        // The first unit is selected before the signal is connected, so filling the box does not
        // write a URL.
        unit->setCurrentIndex(0);
        QObject::connect(unit, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_updating) ApplyFtpUrl();
        });
    }
    if (auto* password = GetDlgItemAs<QLineEdit>(IDC_FTP_PASSWORD)) password->setEchoMode(QLineEdit::Password);
    for (int32_t id : {IDC_FTP_SERVER, IDC_FTP_FOLDER, IDC_FTP_FILE, IDC_FTP_USER, IDC_FTP_PASSWORD, IDC_FTP_PERIOD}) {
        if (auto* edit = GetDlgItemAs<QLineEdit>(id))
            QObject::connect(edit, &QLineEdit::textChanged, this, [this] {
                // LoadFtpFields fills the fields one after another. Without this test each step
                // would send the camera a URL mixed from old and new parts.
                if (!m_updating) ApplyFtpUrl();
            });
    }
    for (int32_t id : {IDC_FTP_START, IDC_FTP_END}) {
        if (auto* time = qobject_cast<QTimeEdit*>(GetDlgItem(id))) {
            time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            QObject::connect(time, &QTimeEdit::timeChanged, this, [this] {
                if (!m_updating) ApplyFtpUrl();
            });
        }
    }
    if (auto* upload = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_FTP_ENABLE))) {
        // Qt emits clicked for user action but not for setChecked, so loading the box from the
        // camera does not write the setting back.
        QObject::connect(upload, &QAbstractButton::clicked, this, [this, upload] {
            ZRN_Camera* camera = CurrentCamera();
            if (ZRN_DevicePropertiesVideo* video = VideoGroup(camera)) {
                m_updating = true;
                ZRN_CameraPropertyEdits(*camera).SetSnapshotUploadEnabled(video, upload->isChecked());
                m_updating = false;
            }
            RefreshFtpEnables(true);
        });
    }
    if (auto* timeOfDay = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_FTP_TIME_OF_DAY))) {
        QObject::connect(timeOfDay, &QAbstractButton::clicked, this, [this] {
            // The time pickers follow the box first; then the URL is rebuilt, because the
            // time-of-day flag is part of its query.
            RefreshFtpEnables(true);
            if (!m_updating) ApplyFtpUrl();
        });
    }
    if (auto* link = qobject_cast<QLabel*>(GetDlgItem(IDC_TEST_LINK)))
        QObject::connect(link, &QLabel::linkActivated, this, [this] { TestVideoOutputs(); });
    // Without a camera this disables the controls; AttachModel loads the real outputs later.
    LoadOutputs(nullptr);
    return true;
}

// Rejects the label column and any position outside the records before indexing, so callers can
// pass a column or row of -1.
bool ZRN_VideoOutputsDialog::IsEditableCell(int32_t column, int32_t row) const {
    return column >= 1 && size_t(column) < m_records.size() && row >= 0 && row < ROW_COUNT &&
           m_records[size_t(column)].cellTypes[row] != kNone;
}

bool ZRN_VideoOutputsDialog::IsCheckCell(int32_t column, int32_t row) const {
    return IsEditableCell(column, row) && m_records[size_t(column)].cellTypes[row] == kCheck;
}

void ZRN_VideoOutputsDialog::ToggleOutput(int32_t column) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera || column < 1 || size_t(column) >= m_records.size()) return;
    // The index is the output's place in the camera's list, which can differ from column - 1
    // because LoadOutputs skips null outputs. With outputs 0 and 2 present and 1 null, column 2
    // has index 2.
    const int32_t index = m_records[size_t(column)].index;
    m_updating = true;
    ZRN_CameraPropertyEdits(*camera).SetVideoOutputEnabled(index, !camera->IsVideoOutputEnabled(index));
    // The state is read back from the camera, so the cell shows what took effect and not just what
    // was asked for.
    m_records[size_t(column)].enabled = camera->IsVideoOutputEnabled(index);
    m_updating = false;
    RefreshTexts();
    ShowValidation();
}

bool ZRN_VideoOutputsDialog::OpenCell(int32_t column, int32_t row) {
    if (!m_list || !IsEditableCell(column, row)) return false;
    // The open edit goes first; when it is refused its editor stays and nothing else opens.
    if (m_list->CommitEdit(true) != ZRN_STATUS_OK) return false;
    // The list has one set of choices for whichever cell is open, so they are replaced only after
    // the previous edit has been committed.
    m_list->SetChoices(GetChoices(column, row));
    const std::wstring text = GetCellText(column, row);
    return m_list->BeginEdit(column, row, &text) == ZRN_STATUS_OK;
}

// Takes the leftmost output whose cell in this row is editable; false means that no output has
// one.
bool ZRN_VideoOutputsDialog::OpenFirstCellOfRow(int32_t row) {
    for (int32_t column = 1; size_t(column) < m_records.size(); ++column)
        if (IsEditableCell(column, row)) return OpenCell(column, row);
    return false;
}

bool ZRN_VideoOutputsDialog::OpenNextCell() {
    const int32_t columns = int32_t(m_records.size()) - 1;
    if (!m_list || columns < 1) return false;
    // The position is read before the commit, since a successful commit ends the edit that it
    // comes from.
    int32_t column = m_list->GetEditedColumn(), row = m_list->GetEditedRow();
    if (m_list->CommitEdit(true) != ZRN_STATUS_OK) return false;
    if (column < 1) column = 1;
    // Down the column, then from the top of the next output column, round to the first one.
    for (int32_t step = 0; step < columns * ROW_COUNT; ++step) {
        if (++row >= ROW_COUNT) {
            row = 0;
            column = column >= columns ? 1 : column + 1;
        }
        if (IsEditableCell(column, row)) return OpenCell(column, row);
    }
    return false;
}

// Falls back to row 0 when there is no list or no selection, so the keyboard still has a row to
// open.
int32_t ZRN_VideoOutputsDialog::SelectedRow() const {
    if (!m_list) return 0;
    const QList<QTableWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? 0 : selected.front()->row();
}

// Handles keys before the focused widget sees them. Enter and Escape inside the list are consumed
// here, so they do not reach the dialog's own key handling; Space and F2 are acted on and then
// still passed to the base class.
bool ZRN_VideoOutputsDialog::PreTranslateMessage(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_list) {
        auto* widget = qobject_cast<QWidget*>(receiver);
        // The edit window is tested separately from the list's descendants, so keys typed in an
        // open editor count as being in the list as well.
        const bool inList = widget && (widget == m_list || m_list->isAncestorOf(widget) || m_list->IsEditWindow(widget));
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (inList && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (m_list->GetEditedRow() >= 0)
                OpenNextCell();
            else
                OpenFirstCellOfRow(SelectedRow());
            return true;
        }
        if (inList && key == Qt::Key_Escape) {
            m_list->CancelEdit();
            return true;
        }
        if (inList && (key == Qt::Key_Space || key == Qt::Key_F2)) {
            // The current cell: the one being edited, else the list's current output cell.
            int32_t column = m_list->GetEditedColumn(), row = m_list->GetEditedRow();
            // With no edit open the list's current cell is used, unless it lies in the label
            // column.
            if (row < 0 && m_list->currentColumn() >= 1) {
                column = m_list->currentColumn();
                row = m_list->currentRow();
            }
            // Without a current output cell F2 opens the first editable cell of the selected row,
            // while Space does nothing here.
            const bool current = row >= 0 && column >= 1;
            if (current && IsCheckCell(column, row))
                ToggleOutput(column);
            else if (!current && key == Qt::Key_F2)
                OpenFirstCellOfRow(SelectedRow());
        }
    }
    return ZRN_ModelViewDialog::PreTranslateMessage(receiver, event);
}

QSize ZRN_VideoOutputsDialog::GetMinSize() { return ZRN_ModelViewDialog::GetMinSize(); }

ZRN_Camera* ZRN_VideoOutputsDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

// Gives null when the camera, its properties or the video group is absent, so one test of the
// result covers all three.
ZRN_DevicePropertiesVideo* ZRN_VideoOutputsDialog::VideoGroup(ZRN_Camera* camera) const {
    auto* properties = camera ? dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties()) : nullptr;
    return properties ? properties->GetVideo() : nullptr;
}

int32_t ZRN_VideoOutputsDialog::CameraModel() const {
    ZRN_Camera* camera = CurrentCamera();
    return camera ? camera->GetModelType() : -1;
}

void ZRN_VideoOutputsDialog::AttachModel(ZRN_QuorrelModel* model) {
    // The base class gets the model first, because the texts that LoadOutputs refreshes look up
    // the camera through GetModel.
    ZRN_ModelViewDialog::AttachModel(model);
    LoadOutputs(model ? model->GetCurrentCamera() : nullptr);
}

// Rebuilds the records and the grid columns together from the camera. Record pointers from before
// the call, such as those of FindRecord, do not outlive it, because m_records is cut back and
// refilled.
void ZRN_VideoOutputsDialog::LoadOutputs(ZRN_Camera* camera) {
    if (!m_list) return;
    bool loaded = false;
    if (camera && camera->IsFeatureSupported(FEATURE_MAKER_PROTOCOL)) {
        // The records and the columns both shrink to the label column and then grow by one
        // together; if they got out of step, edits would reach the wrong output.
        m_records.resize(1);
        m_list->setUpdatesEnabled(false);
        m_list->setColumnCount(1);
        ZRN_DevicePropertiesVideo* video = VideoGroup(camera);
        if (video && camera->IsFeatureSupported(FEATURE_VIDEO)) {
            for (size_t i = 0; i < video->GetOutputCount(); ++i) {
                ZRN_DevicePropertiesVideoOutput* output = video->GetOutput(i);
                if (!output) continue;
                Record record;
                record.output = output;
                // The place in the camera's list is kept, not the column, because a null output
                // takes an index but no column.
                record.index = int32_t(i);
                record.enabled = video->IsOutputEnabled(int32_t(i));
                record.frameRate = output->GetFrameRate();
                record.resolution = output->GetResolution();
                // The type of the object decides the kind. Rows that only an encoder has keep the
                // record's defaults for a display output.
                if (auto* encoder = dynamic_cast<ZRN_DevicePropertiesVideoStreaming*>(output)) {
                    record.kind = KIND_ENCODER;
                    record.codec = encoder->GetVideoCodec();
                    record.profile = encoder->GetVideoCodecProfile();
                    record.bitRate = encoder->GetBitRate();
                    record.bitRateMode = encoder->GetBitRateMode();
                    record.idr = encoder->GetIdrInterval();
                    record.quality = encoder->GetQuality();
                    record.transmission = encoder->GetTransmitMode();
                    record.destination = encoder->GetDestination();
                    record.container = encoder->GetContainer();
                } else {
                    record.kind = KIND_DISPLAY;
                    record.codec = 0;
                    record.profile = -1;
                }
                // Reads kind and codec, so it has to come after both branches above.
                record.SetCellTypes();
                const int column = m_list->columnCount();
                m_list->setColumnCount(column + 1);
                m_list->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromStdWString(output->GetName())));
                m_records.push_back(record);
            }
            // The width of a column depends on how many outputs there are, so sizing waits until
            // all have been added.
            SizeColumns();
            if (auto* upload = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_FTP_ENABLE)))
                upload->setChecked(video->GetSnapshotUploadEnabled());
            // This call sets m_updating itself, so filling the fields does not write the URL back
            // to the camera.
            LoadFtpFields(video->GetSnapshotUploadUrl());
        }
        m_list->setUpdatesEnabled(true);
        m_list->viewport()->update();
    }
    // A camera that supports the protocol but yields no output still counts as not loaded, and the
    // controls are disabled.
    loaded = m_records.size() > 1 && camera && camera->IsFeatureSupported(FEATURE_MAKER_PROTOCOL);
    EnableDlgItem(IDC_TEST_LINK, loaded);
    EnableDlgItem(IDC_LIST_LABEL, loaded);
    EnableDlgItem(IDC_LIST, loaded);
    RefreshFtpEnables(loaded);
    m_updating = true;
    WriteCellTypes();
    RefreshTexts();
    m_updating = false;
}

// SetCellTypes changes just the record; the grid learns about it here.
void ZRN_VideoOutputsDialog::WriteCellTypes() {
    for (size_t column = 1; column < m_records.size(); ++column)
        for (int32_t row = 0; row < ROW_COUNT; ++row)
            m_list->SetCellType(int32_t(column), row, m_records[column].cellTypes[row]);
}

void ZRN_VideoOutputsDialog::RefreshTexts() {
    if (!m_list) return;
    // Every text is derived afresh from the records, so a record must be brought up to date before
    // this is called.
    for (size_t column = 1; column < m_records.size(); ++column)
        for (int32_t row = 0; row < ROW_COUNT; ++row) m_list->SetCellText(int32_t(column), row, GetCellText(int32_t(column), row));
    m_list->viewport()->update();
}

void ZRN_VideoOutputsDialog::SizeColumns() {
    if (!m_list || m_records.size() < 2) return;
    const int32_t outputs = int32_t(m_records.size()) - 1;
    const int32_t border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Room for the vertical scroll bar is set aside whether or not it is showing, so its
    // appearance does not push the last column out of view.
    const int32_t available = width() - 4 * border - m_list->verticalScrollBar()->sizeHint().width() - m_list->columnWidth(0) - 1;
    int32_t used = 0;
    for (int32_t column = 1; column <= outputs; ++column) {
        // Division drops the remainder, and the last column takes it: 500 pixels for three outputs
        // become 166, 166 and 168.
        const int32_t w = column < outputs ? available / outputs : std::max(0, available - used);
        m_list->setColumnWidth(column, w);
        used += w;
    }
}

void ZRN_VideoOutputsDialog::resizeEvent(QResizeEvent* event) {
    ZRN_ModelViewDialog::resizeEvent(event);
    // Harmless before OnInitDialog has run, since SizeColumns returns when there is no list or no
    // output.
    SizeColumns();
}

// Turns one record field into the text of its cell. OpenCell passes the same text to the editor,
// and Commit has to read it back, so the wording of the tables serves for both directions.
std::wstring ZRN_VideoOutputsDialog::GetCellText(int32_t column, int32_t row) const {
    if (column < 1 || size_t(column) >= m_records.size() || row < 0 || row >= ROW_COUNT) return {};
    const Record& r = m_records[size_t(column)];
    // Cells that cannot be edited show a fixed text: the one resolution given for a display
    // output, no container for MJPEG, and N/A elsewhere.
    if (r.cellTypes[row] == kNone && r.kind != KIND_NONE) {
        if (r.kind == KIND_DISPLAY && row == ROW_RESOLUTION) return L"720 x 480 (NTSC D1)";
        if (r.kind == KIND_ENCODER && r.codec == kCodecMjpeg && row == ROW_CONTAINER) return L"None (Default)";
        return L"N/A";
    }
    switch (row) {
    case ROW_ENABLED:
        return r.enabled ? L"1" : L"0";
    case ROW_CODEC:
        // Profile 1 with codec 2 makes 65538, which is 0x10002, the Main Profile row. A pair that
        // is not in the table reads empty.
        return r.kind == KIND_ENCODER ? TextOf(kCodecs, r.profile * 65536 + r.codec) : std::wstring();
    case ROW_FRAME_RATE:
        return r.frameRate.ToString();
    case ROW_RESOLUTION: {
        const std::vector<Row>* table = ResolutionTable(CameraModel());
        return table ? TextOf(*table, r.resolution) : std::wstring();
    }
    case ROW_BIT_RATE:
        return std::to_wstring(r.bitRate);
    case ROW_BIT_RATE_MODE:
        return TextOf(kBitRateModes, r.bitRateMode);
    case ROW_IDR:
        return std::to_wstring(r.idr);
    case ROW_QUALITY:
        return std::to_wstring(r.quality);
    case ROW_TRANSMISSION:
        return TextOf(kTransmissions, r.transmission);
    case ROW_DESTINATION:
        return r.destination.IsValid() ? r.destination.GetText() : L"Automatic";
    case ROW_CONTAINER:
        // The value -1 is not in the table, so it gets its own text.
        return r.container == -1 ? L"Default" : TextOf(kContainers, r.container);
    default:
        return {};
    }
}

// Offers the values for a list cell. An empty result means there is nothing to pick from, as for
// the destination, which is typed in.
std::vector<ZRN_ListCtrlEditChoice> ZRN_VideoOutputsDialog::GetChoices(int32_t column, int32_t row) const {
    if (column < 1 || size_t(column) >= m_records.size()) return {};
    const Record& r = m_records[size_t(column)];
    const bool encoder = r.kind == KIND_ENCODER;
    switch (row) {
    case ROW_CODEC:
        return encoder ? Choices(kCodecs) : std::vector<ZRN_ListCtrlEditChoice>();
    case ROW_FRAME_RATE: {
        std::vector<ZRN_ListCtrlEditChoice> choices;
        for (const wchar_t* rate : kFrameRates) choices.push_back({rate, 0});
        return choices;
    }
    case ROW_RESOLUTION:
        return encoder ? Choices(CameraModel() == kModelHd ? kResolutionsHd : kResolutionsSd) : std::vector<ZRN_ListCtrlEditChoice>();
    case ROW_BIT_RATE: {
        if (!encoder || (r.codec != kCodecMpeg4 && r.codec != kCodecH264)) return {};
        std::vector<int32_t> values = {100, 200, 350, 500, 750, 1000, 1500, 2000, 3000};
        // The two highest rates are offered to the HD model, and to the others when the bit rate
        // mode is 1, Variable.
        if (CameraModel() == kModelHd || r.bitRateMode == 1) values.insert(values.end(), {4000, 6000});
        return Numbers(values, r.bitRate);
    }
    case ROW_BIT_RATE_MODE:
        return encoder && (r.codec == kCodecMpeg4 || r.codec == kCodecH264) ? Choices(kBitRateModes)
                                                                            : std::vector<ZRN_ListCtrlEditChoice>();
    case ROW_IDR:
        return Numbers({1, 2, 4, 8, 15, 30}, r.idr);
    case ROW_QUALITY:
        return encoder && r.codec == kCodecMjpeg ? Numbers({5, 10, 20, 30, 40, 45, 50, 55, 65, 80, 90, 100}, r.quality)
                                                 : std::vector<ZRN_ListCtrlEditChoice>();
    case ROW_TRANSMISSION:
        return encoder ? Choices(kTransmissions) : std::vector<ZRN_ListCtrlEditChoice>();
    case ROW_CONTAINER:
        return Choices(kContainers);
    default:
        return {};
    }
}

// Takes an edited cell to the camera and answers 0 for accepted or 1 for refused. Check cells are
// read from data, the codec from text or data, and the other rows from text alone. Without a
// camera or with a column outside the records it answers 0 and changes nothing.
int ZRN_VideoOutputsDialog::Commit(int32_t column, int32_t row, int32_t data, const std::wstring* text) {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera || column < 1 || size_t(column) >= m_records.size()) return 0;
    Record& r = m_records[size_t(column)];
    auto* encoder = dynamic_cast<ZRN_DevicePropertiesVideoStreaming*>(r.output);
    const std::wstring value = text ? *text : std::wstring();
    int answer = 0;
    // Holds off OnCameraProperty while the setters below run. Each case must leave through break,
    // because an early return would skip the reset after the switch and later camera events would
    // be ignored.
    m_updating = true;
    int32_t number = 0;
    // A cell committed with the value the output already has (Enter walking the cells) changes
    // nothing: the configuration stays unchanged.
    switch (row) {
    case ROW_ENABLED:
        if ((data != 0) == camera->IsVideoOutputEnabled(r.index)) break;
        ZRN_CameraPropertyEdits(*camera).SetVideoOutputEnabled(r.index, data != 0);
        r.enabled = camera->IsVideoOutputEnabled(r.index);
        break;
    case ROW_CODEC: {
        int32_t key = data;
        // A text found in the table decides the key; otherwise the data is taken, provided it is a
        // known key itself. When neither matches, the edit is refused.
        if (!encoder || (!ValueOf(kCodecs, value, key) && TextOf(kCodecs, data).empty())) {
            answer = 1;
            break;
        }
        // The key is profile x 65536 + codec; the codec is 1 to 3.
        const int32_t codec = ((key % 65536) + 65536) % 65536;
        const int32_t profile = (key - codec) / 65536;
        if (codec == encoder->GetVideoCodec() && profile == encoder->GetVideoCodecProfile()) break;
        encoder->SetVideoCodec(codec);
        encoder->SetVideoCodecProfile(profile);
        r.codec = codec;
        r.profile = profile;
        // The codec decides which rows can be edited: a change from H.264 to MJPEG closes the bit
        // rate, mode and IDR rows and opens the quality row. The record's codec must be set before
        // this.
        r.SetCellTypes();
        WriteCellTypes();
        break;
    }
    case ROW_FRAME_RATE: {
        ZRN_FrameRate rate(1, 1);
        if (!r.output || rate.Parse(value) != ZRN_STATUS_OK) {
            answer = 1;
            break;
        }
        if (rate == r.output->GetFrameRate()) break;
        r.output->SetFrameRate(rate);
        // Read back from the output, so the record holds what the output kept.
        r.frameRate = r.output->GetFrameRate();
        break;
    }
    case ROW_RESOLUTION: {
        const std::vector<Row>* table = ResolutionTable(CameraModel());
        int32_t resolution = 0;
        if (!table || !r.output || !ValueOf(*table, value, resolution)) {
            answer = 1;
            break;
        }
        if (resolution == r.output->GetResolution()) break;
        ZRN_CameraPropertyEdits(*camera).SetVideoDisplayResolution(r.output, resolution);
        r.resolution = resolution;
        break;
    }
    case ROW_BIT_RATE:
        if (!encoder || !ScanInt(value, number)) {
            answer = 1;
            break;
        }
        // std::clamp needs a lower bound that does not exceed the upper one, so a maximum below
        // the minimum is raised to it. Numbers out of range are pulled to the nearest limit, not
        // refused.
        number = std::clamp(number, encoder->GetBitRateMin(), std::max(encoder->GetBitRateMin(), encoder->GetBitRateMax()));
        if (number == encoder->GetBitRate()) break;
        encoder->SetBitRate(number);
        r.bitRate = encoder->GetBitRate();
        break;
    case ROW_BIT_RATE_MODE:
        if (!encoder || !ValueOf(kBitRateModes, value, number)) {
            answer = 1;
            break;
        }
        if (number == encoder->GetBitRateMode()) break;
        encoder->SetBitRateMode(number);
        r.bitRateMode = number;
        // The bit rate is read again along with the mode, as the event for property 19 does, so
        // its cell follows if the encoder changed it.
        r.bitRate = encoder->GetBitRate();
        break;
    case ROW_IDR:
        if (!encoder || !ScanInt(value, number)) {
            answer = 1;
            break;
        }
        // Typing 0 gives 1 and typing 1000 gives 450; neither counts as an error.
        number = std::clamp(number, 1, 450);
        if (number == encoder->GetIdrInterval()) break;
        encoder->SetIdrInterval(number);
        r.idr = encoder->GetIdrInterval();
        break;
    case ROW_QUALITY:
        if (!encoder || !ScanInt(value, number)) {
            answer = 1;
            break;
        }
        number = std::clamp(number, 0, 100);
        if (number == encoder->GetQuality()) break;
        encoder->SetQuality(number);
        r.quality = encoder->GetQuality();
        break;
    case ROW_TRANSMISSION:
        if (!encoder || !ValueOf(kTransmissions, value, number)) {
            answer = 1;
            break;
        }
        if (number == encoder->GetTransmitMode()) break;
        encoder->SetTransmitMode(number);
        r.transmission = number;
        break;
    case ROW_DESTINATION: {
        if (!encoder) {
            answer = 1;
            break;
        }
        ZRN_Address address;
        // An empty text skips the checks and stores a default-constructed address.
        if (!value.empty()) {
            // The address must be IPv4 and of the kind the transmission row names: a multicast
            // address is refused while it says Unicast, and a unicast address while it says
            // Multicast.
            const bool multicast = r.transmission == 1;
            if (address.Parse(value) != ZRN_STATUS_OK || address.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4 ||
                address.IsMulticast() != multicast) {
                answer = 1;
                break;
            }
        }
        // Addresses are compared by their text, so another spelling of the same address does not
        // count as a change if it parses to the same text.
        if (address.GetText() == encoder->GetDestination().GetText()) break;
        encoder->SetDestination(address);
        r.destination = encoder->GetDestination();
        break;
    }
    case ROW_CONTAINER:
        if (!encoder || !ValueOf(kContainers, value, number)) {
            answer = 1;
            break;
        }
        if (number == encoder->GetContainer()) break;
        encoder->SetContainer(number);
        r.container = number;
        break;
    default:
        answer = 1;
        break;
    }
    m_updating = false;
    // Runs after a refusal too; the record was not changed then, so the cells show the old value
    // again.
    RefreshTexts();
    ShowValidation();
    return answer;
}

// Puts the result of a check into the main window's status line: errors if there are any, else
// warnings, else the ready text. Called after each commit and toggle, so the message follows the
// edits.
void ZRN_VideoOutputsDialog::ShowValidation() {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return;
    ZRN_ConfigValidator validator;
    validator.Validate(*camera, 0);
    std::wstring text;
    if (validator.HasErrors())
        validator.GetErrorText(text, L"");
    else if (validator.HasWarnings())
        validator.GetWarningText(text, L"");
    else
        LoadStringResource(kStringReady, text);
    QMainWindow* frame = ZRN_MenuMnemonicForwarder::Instance().GetOwner();
    if (!frame) {
        // Without a registered owner the first top-level main window is used; if there is none,
        // the message is dropped.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if ((frame = qobject_cast<QMainWindow*>(widget))) break;
    }
    if (frame) {
        QStatusTipEvent tip(QString::fromStdWString(text));
        // sendEvent delivers before it returns and does not take ownership, so the event can live
        // on the stack.
        QApplication::sendEvent(frame, &tip);
    }
}

// Errors stop the sending outright. Warnings ask first, with the second button, No, as the
// default, so that pressing Enter does not send by accident. The properties go to the camera only
// after both checks.
void ZRN_VideoOutputsDialog::TestVideoOutputs() {
    ZRN_Camera* camera = CurrentCamera();
    if (!camera) return;
    ZRN_ConfigValidator validator;
    validator.Validate(*camera, 1);
    auto boxText = [](int32_t id, const std::wstring& items) {
        std::wstring text;
        LoadStringResource(id, text);
        // Only the first %s is replaced, by plain text substitution, so percent signs within the
        // items are not taken as format codes. A resource without %s is shown as it stands.
        const size_t at = text.find(L"%s");
        if (at != std::wstring::npos) text.replace(at, 2, items);
        return text;
    };
    std::wstring items;
    if (validator.HasErrors()) {
        validator.GetErrorText(items, L"");
        ZRN_AppMessageBox(boxText(kStringErrors, items), ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONERROR);
        return;
    }
    if (validator.HasWarnings()) {
        validator.GetWarningText(items, L"");
        if (ZRN_AppMessageBox(boxText(kStringWarnings, items), ZRN_UIHooks::ZRN_MB_YESNO | ZRN_UIHooks::ZRN_MB_ICONQUESTION |
                                                                   ZRN_UIHooks::ZRN_MB_DEFBUTTON2) != ZRN_UIHooks::ZRN_IDYES)
            return;
    }
    ZRN_CameraPropertyEdits(*camera).SendVideoProperties();
}

// The three levels nest: the upload box needs a loaded camera, its fields also need the box
// checked, and the time pickers also need the time-of-day box checked. The boxes are read from the
// screen, so set their checks before calling this.
void ZRN_VideoOutputsDialog::RefreshFtpEnables(bool loaded) {
    auto checked = [this](int32_t id) {
        auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(id));
        return box && box->isChecked();
    };
    const bool upload = loaded && checked(IDC_FTP_ENABLE);
    const bool window = upload && checked(IDC_FTP_TIME_OF_DAY);
    EnableDlgItem(IDC_FTP_ENABLE, loaded);
    for (int32_t id : {1275, 1265, 1276, 1272, 1283, 1284, 1277, 1267, 1278, 1268, 1279, 1280, 1269, 1270, 1274})
        EnableDlgItem(id, upload);
    for (int32_t id : {1281, 1271, 1282, 1273}) EnableDlgItem(id, window);
}

void ZRN_VideoOutputsDialog::LoadFtpFields(const std::wstring& url) {
    // The former value is put back at the end, because OnCameraProperty calls this with the flag
    // already set and still needs it afterwards.
    const bool updating = m_updating;
    m_updating = true;
    ZRN_UrlFtp ftp;
    ftp.SetText(url);
    std::wstring host, user, password, folder, file, query;
    int32_t port = 21;
    ftp.GetParts(&host, &port, &user, &password, &folder, &file, &query);
    // The port is shown only when it is not FTP's usual one: 2121 is appended after a colon, while
    // 0 and 21 leave the host alone.
    SetDlgItemText(IDC_FTP_SERVER, port != 0 && port != 21 ? host + L":" + std::to_wstring(port) : host);
    SetDlgItemText(IDC_FTP_FOLDER, folder);
    SetDlgItemText(IDC_FTP_FILE, file);
    SetDlgItemText(IDC_FTP_USER, user);
    SetDlgItemText(IDC_FTP_PASSWORD, password);
    // Overwrites the local copy of the password; the edit field keeps its text.
    std::fill(password.begin(), password.end(), L'\0');
    ZRN_QueryStringFtpImageUpload parsed;
    // With an empty query, or one that does not parse, the period, unit and time controls keep
    // what they showed.
    if (!query.empty() && parsed.Parse(query) == ZRN_STATUS_OK) {
        ZRN_Duration period;
        parsed.GetFrequency(period);
        // The controls hold one number and one unit, so the largest part that is not zero is
        // shown: 2 hours gives 2 with unit 3, and 15 minutes gives 15 with unit 4. A period of
        // zero shows as 0 seconds.
        int32_t count = period.m_seconds, unit = 5;
        if (period.m_hours != 0)
            count = period.m_hours, unit = 3;
        else if (period.m_minutes != 0)
            count = period.m_minutes, unit = 4;
        SetDlgItemText(IDC_FTP_PERIOD, std::to_wstring(count));
        if (auto* combo = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(IDC_FTP_UNIT))) combo->SelectItemData(unit, 0, 0);
        bool timeOfDay = false;
        parsed.GetTimeOfDay(timeOfDay);
        if (auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_FTP_TIME_OF_DAY))) box->setChecked(timeOfDay);
        ZRN_Timestamp start, end;
        auto* startEdit = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_FTP_START));
        auto* endEdit = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_FTP_END));
        if (parsed.GetStartTime(start) == ZRN_STATUS_OK && start.IsTimeValid() && startEdit)
            startEdit->setTime(QTime(start.m_hour, start.m_minute, start.m_second));
        if (parsed.GetEndTime(end) == ZRN_STATUS_OK && end.IsTimeValid() && endEdit)
            endEdit->setTime(QTime(end.m_hour, end.m_minute, end.m_second));
    }
    QWidget* upload = GetDlgItem(IDC_FTP_ENABLE);
    // The box is enabled exactly when RefreshFtpEnables last ran with a loaded camera, so its
    // state stands in for that argument.
    RefreshFtpEnables(upload && upload->isEnabled());
    m_updating = updating;
}

// Builds the whole URL anew from all the fields, whichever of them changed, so each field must
// hold its current value before this runs. Without a video group nothing is written.
void ZRN_VideoOutputsDialog::ApplyFtpUrl() {
    ZRN_Camera* camera = CurrentCamera();
    ZRN_DevicePropertiesVideo* video = VideoGroup(camera);
    if (!video) return;
    // Without the flag the event for the changed URL would make LoadFtpFields rewrite the field in
    // which the user is typing.
    m_updating = true;
    int32_t count = 0;
    // An empty period, or one that does not start with a number, counts as 0.
    if (!ScanInt(GetDlgItemText(IDC_FTP_PERIOD), count)) count = 0;
    auto* combo = dynamic_cast<ZRN_ComboBoxEnum*>(GetDlgItem(IDC_FTP_UNIT));
    const int32_t unit = combo ? combo->GetSelectedItemData() : 5;
    ZRN_QueryStringFtpImageUpload query;
    ZRN_Duration period;
    // The count goes into the one slot that its unit names: 15 with unit 4 becomes 0 hours, 15
    // minutes and 0 seconds.
    if (unit == 3) period.Set(count, 0, 0, 0, 1);
    if (unit == 4) period.Set(0, count, 0, 0, 1);
    if (unit == 5) period.Set(0, 0, count, 0, 1);
    query.SetFrequency(period);
    // Both times are written even when the time-of-day box is clear, so the pickers' values are
    // kept in the query; the flag set after the loop records whether the box is checked.
    for (int32_t id : {IDC_FTP_START, IDC_FTP_END}) {
        auto* edit = qobject_cast<QTimeEdit*>(GetDlgItem(id));
        if (!edit) continue;
        ZRN_Timestamp time;
        time.SetTime(edit->time().hour(), edit->time().minute(), edit->time().second(), 0);
        if (id == IDC_FTP_START)
            query.SetStartTime(time);
        else
            query.SetEndTime(time);
    }
    auto* timeOfDay = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_FTP_TIME_OF_DAY));
    query.SetTimeOfDay(timeOfDay && timeOfDay->isChecked());
    std::wstring queryText;
    query.Write(queryText);

    std::wstring host, user = GetDlgItemText(IDC_FTP_USER), password = GetDlgItemText(IDC_FTP_PASSWORD);
    std::wstring folder = GetDlgItemText(IDC_FTP_FOLDER), file = GetDlgItemText(IDC_FTP_FILE);
    int32_t port = 21;
    // The reverse of what LoadFtpFields shows: a port after the host is split off, and 21 is
    // passed as the default.
    SplitAuthority(GetDlgItemText(IDC_FTP_SERVER), &host, &port, nullptr, nullptr, 21);
    ZRN_UrlFtp ftp;
    ftp.SetParts(host, &port, &user, &password, &folder, &file, queryText);
    std::fill(password.begin(), password.end(), L'\0');
    ZRN_CameraPropertyEdits(*camera).SetSnapshotUploadUrl(video, ftp.GetText());
    m_updating = false;
}

// Matches by address alone and leaves out the placeholder at index 0. The pointer returned lasts
// until the records are next rebuilt.
ZRN_VideoOutputsDialog::Record* ZRN_VideoOutputsDialog::FindRecord(void* object) {
    for (size_t i = 1; i < m_records.size(); ++i)
        if (static_cast<void*>(m_records[i].output) == object) return &m_records[i];
    return nullptr;
}

int32_t ZRN_VideoOutputsDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    if (event.m_kind == 0 || event.m_kind == 3) LoadOutputs(CurrentCamera());
    return 0;
}

// Carries changes made elsewhere into the records and the grid. A change that this dialog makes
// itself arrives with m_updating set and is ignored, because the method that made it updates the
// record. Each way out below has to clear the flag again.
int32_t ZRN_VideoOutputsDialog::OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) {
    if (m_updating) return 0;
    m_updating = true;
    const int32_t id = event.m_propertyId;
    if (id == 68 || id == -1) {
        // LoadOutputs sets and clears the flag itself, so it is given up before the full reload.
        m_updating = false;
        LoadOutputs(event.m_camera);
        return 0;
    }
    if (id == 47 || id == 48) {
        auto* video = static_cast<ZRN_DevicePropertiesVideo*>(event.m_object);
        // The pointer comes untyped from the event, so it is used only when it equals the video
        // group of the event's camera.
        if (video == VideoGroup(event.m_camera) && video) {
            if (id == 47) {
                if (auto* upload = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_FTP_ENABLE)))
                    upload->setChecked(video->GetSnapshotUploadEnabled());
                QWidget* upload = GetDlgItem(IDC_FTP_ENABLE);
                RefreshFtpEnables(upload && upload->isEnabled());
            } else {
                LoadFtpFields(video->GetSnapshotUploadUrl());
            }
        }
        m_updating = false;
        return 0;
    }
    if (id == 70 || id == 71) {
        auto* profile = static_cast<ZRN_DevicePropertiesVideoProfile*>(event.m_object);
        bool matched = false;
        ZRN_DevicePropertiesVideo* video = VideoGroup(event.m_camera);
        // A null profile ends the loop at once, leaving nothing matched and the grid untouched.
        // Otherwise every output whose id is the profile's encoder is updated.
        for (size_t i = 1; profile && i < m_records.size(); ++i) {
            Record& r = m_records[i];
            if (!r.output || r.output->GetId() != profile->GetEncoder()) continue;
            matched = true;
            r.enabled = video && video->IsOutputEnabled(r.index);
            if (auto* encoder = dynamic_cast<ZRN_DevicePropertiesVideoStreaming*>(r.output)) {
                r.codec = encoder->GetVideoCodec();
                r.profile = encoder->GetVideoCodecProfile();
            }
            // Comes after the codec is read, since the editable rows depend on it; WriteCellTypes
            // then passes them on, once for all the matches.
            r.SetCellTypes();
        }
        if (matched) {
            WriteCellTypes();
            RefreshTexts();
        }
        m_updating = false;
        return 0;
    }
    Record* r = (id >= 16 && id <= 29) ? FindRecord(event.m_object) : nullptr;
    auto* encoder = r ? dynamic_cast<ZRN_DevicePropertiesVideoStreaming*>(r->output) : nullptr;
    // Properties 16, 17 and 22 exist on any output. The other cases use the encoder pointer
    // without a test of their own, so this condition must keep a display output away from them.
    if (r && (id <= 17 || id == 22 || encoder)) {
        switch (id) {
        case 16: r->resolution = r->output->GetResolution(); break;
        case 17: r->frameRate = r->output->GetFrameRate(); break;
        case 18: r->bitRate = encoder->GetBitRate(); break;
        case 19:
            r->bitRateMode = encoder->GetBitRateMode();
            r->bitRate = encoder->GetBitRate();
            break;
        case 20: r->idr = encoder->GetIdrInterval(); break;
        case 21:
            r->transmission = encoder->GetTransmitMode();
            r->cellTypes[ROW_DESTINATION] = kText;
            // The record's distance from the start of m_records is its grid column; the third
            // element gives column 2.
            m_list->SetCellType(int32_t(r - m_records.data()), ROW_DESTINATION, kText);
            break;
        case 22: {
            ZRN_DevicePropertiesVideo* video = VideoGroup(event.m_camera);
            r->enabled = video && video->IsOutputEnabled(r->index);
            break;
        }
        case 24: r->quality = encoder->GetQuality(); break;
        case 26: r->destination = encoder->GetDestination(); break;
        case 27: r->container = encoder->GetContainer(); break;
        case 28: r->codec = encoder->GetVideoCodec(); break;
        case 29: r->profile = encoder->GetVideoCodecProfile(); break;
        default: break;
        }
        RefreshTexts();
    }
    m_updating = false;
    return 0;
}

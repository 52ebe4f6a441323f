#include "TourDialog.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "ModelController.h"
#include "ModelViewDialogToolBar.h"
#include "QuorrelModel.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelSettingEvent.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/ui/BoxNumbers.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ToolBarBuilder.h"
#include "platform/ui/UIHooks.h"
#include "widgets/ComboBoxEnum.h"
#include "widgets/ListCtrlEdit.h"
#include "widgets/ListCtrlEditNotify.h"

ZRN_SOURCE_FILE();

namespace {
enum : int32_t { kTourLabel = 1115, kTours = 1103, kStepsLabel = 1104, kSteps = 1105 };
enum : int32_t { kStoreTour = 33137, kStartTour = 33138, kStopTour = 33139, kDeleteAll = 33140 };
constexpr int32_t kToolBarGap = 4;
constexpr int32_t kRowHeight = 16;

std::wstring LoadText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

std::wstring Formatted(int32_t stringId, int32_t number) {
    const std::wstring format = LoadText(stringId);
    wchar_t buffer[256];
    swprintf(buffer, 256, format.c_str(), number);
    return buffer;
}

// The strings that give the range of a step's preset number and of its dwell time.
constexpr int32_t kIdsPresetRange = 5244;
constexpr int32_t kIdsDwellRange = 5245;

// A number the step's cell does not take: logged, and a box that gives the range. The answer
// refuses the value (its editor stays open); nothing is stored.
int RefuseStepNumber(int32_t stringId, const wchar_t* what, int32_t row, const std::wstring& text, int32_t minimum,
                     int32_t maximum) {
    ZRN_LOG(ZRN_LOG_ERROR, L"Tours panel - %s \"%s\" of step %d is not a number from %d to %d", what, text.c_str(),
            static_cast<int>(row + 1), static_cast<int>(minimum), static_cast<int>(maximum));
    ZRN_AppMessageBox(ZRN_FillPlaceholders(LoadText(stringId), {std::to_wstring(minimum), std::to_wstring(maximum)}),
                      ZRN_UIHooks::ZRN_MB_OK);
    return 1;
}
}  // namespace

ZRN_TourDialog::ZRN_TourDialog(QWidget* parent) : ZRN_ModelViewDialog(ZRN_IDD, parent) {
    SetControlCreator(kTours, [this](const ZRN_DialogControl&, QWidget* p) {
        m_tours = new ZRN_ComboBoxEnum(p);
        return static_cast<QWidget*>(m_tours);
    });
    SetControlCreator(kSteps, [this](const ZRN_DialogControl&, QWidget* p) {
        m_list = new ZRN_ListCtrlEdit(p);
        return static_cast<QWidget*>(m_list);
    });
}

ZRN_Status ZRN_TourDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Tour", 277, &ZRN_ComponentModelViewDialogT<ZRN_TourDialog>::CreateComponent});
}

ZRN_Camera* ZRN_TourDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

QSize ZRN_TourDialog::GetMinSize() { return ZRN_ModelViewDialog::GetMinSize(); }

bool ZRN_TourDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    EnableChildWindows(false);

    m_toolBar = new ZRN_ModelViewDialogToolBar(this);
    ZRN_ToolBarBuilder::Build(153, m_toolBar);
    ZRN_Controls::SetId(m_toolBar, 59392);
    const QSize size = m_toolBar->GetButtonsSize().expandedTo(m_toolBar->sizeHint());  // with the gripper and separators
    QWidget* tours = GetDlgItem(kTours);
    QWidget* label = GetDlgItem(kStepsLabel);
    if (tours && label && m_list) {
        m_toolBar->setGeometry(tours->x(), tours->geometry().bottom() + 1 + kToolBarGap, size.width(), size.height());
        QWidget::setTabOrder(tours, m_toolBar);
        m_toolBar->stackUnder(label);
        // The label and the list move down to start the gap below the toolbar.
        const int32_t dy = m_toolBar->geometry().bottom() + 1 + kToolBarGap - label->y();
        m_list->resize(m_list->width(), std::max(0, m_list->height() - dy));
        MoveControls(0, dy, kStepsLabel, kSteps);
    }
    m_toolBar->show();
    m_toolBar->BindToPanel();

    if (m_list) {
        m_list->setColumnCount(4);
        m_list->setHorizontalHeaderLabels({QString::fromStdWString(LoadText(229)), QString::fromStdWString(LoadText(225)),
                                           QString::fromStdWString(LoadText(228)), QString::fromStdWString(LoadText(226))});
        const int32_t w = m_list->viewport()->width() - m_list->verticalScrollBar()->sizeHint().width() - 2;
        const int32_t u = std::max(1, w / 16);
        m_list->setColumnWidth(ZRN_COL_STEP, 2 * u);
        m_list->setColumnWidth(ZRN_COL_NUMBER, 5 * u);
        m_list->setColumnWidth(ZRN_COL_NAME, 6 * u);
        m_list->setColumnWidth(ZRN_COL_DWELL, std::max(u, w - 13 * u));
        m_list->verticalHeader()->setDefaultSectionSize(kRowHeight);
        m_list->verticalHeader()->hide();
        m_list->setShowGrid(true);
        m_list->SetColumnType(ZRN_COL_NUMBER, ZRN_ListCtrlEdit::ZRN_EDITTYPE_NUMBER);
        m_list->SetColumnType(ZRN_COL_NAME, ZRN_ListCtrlEdit::ZRN_EDITTYPE_LIST);
        m_list->SetColumnType(ZRN_COL_DWELL, ZRN_ListCtrlEdit::ZRN_EDITTYPE_NUMBER);
        m_list->SetCommitHandler([this](const ZRN_ListCtrlEditNotify& n) { return OnStepCommitted(n); });
        connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int column) {
            if (column >= ZRN_COL_NUMBER) StartEditCell(column, row);
        });
    }
    BindConstraintText(kTourLabel, "CX[.1]", this);
    BindConstraintText(kStepsLabel, "CX[.1]", this);
    BindConstraintText(kTours, "X[.1]+CX[.9]", this);
    BindConstraintText(59392, "X[.1]+CX[.9]", this);
    BindConstraintText(kSteps, "CX+CY", this);

    if (m_tours) {
        connect(m_tours, qOverload<int>(&QComboBox::activated), this, [this](int) {
            const int32_t tour = SelectedTour();
            if (tour < 0) return;
            UpdateSteps(tour);
            if (ZRN_ModelController* controller = GetController())
                controller->SelectTour(CurrentCamera(), tour, &GetAttachment());
        });
    }
    BindCommands();
    return true;
}

int32_t ZRN_TourDialog::SelectedTour() const { return m_tours ? m_tours->GetSelectedItemData() : -1; }

ZRN_Camera::ZRN_stTourStep* ZRN_TourDialog::Steps() {
    ZRN_Camera* camera = CurrentCamera();
    ZRN_ModelController* controller = GetController();
    const int32_t tour = SelectedTour();
    if (!camera || !controller || tour < 0) return nullptr;
    ZRN_Camera::ZRN_stTourStep* steps = nullptr;
    if (controller->GetTourSteps(camera, tour, steps) != ZRN_STATUS_OK) return nullptr;
    return steps;
}

void ZRN_TourDialog::BindCommands() {
    auto enabled = [this](bool needsTour) {
        ZRN_ModelController* controller = GetController();
        return CurrentCamera() && controller && controller->CanRunTour() && (!needsTour || SelectedTour() >= 0);
    };
    for (int32_t id : {kStoreTour, kStartTour, kStopTour})
        AddUpdate(id, [enabled](ZRN_CmdUI& ui) { ui.Enable(enabled(true)); });
    AddUpdate(kDeleteAll, [enabled](ZRN_CmdUI& ui) { ui.Enable(enabled(false)); });
    AddCommand(kStoreTour, [this] {
        ZRN_ModelController* controller = GetController();
        if (!controller || ValidateSteps() != ZRN_STATUS_OK) return;
        controller->SaveTour();
    });
    AddCommand(kStartTour, [this] {
        if (ZRN_ModelController* controller = GetController()) controller->StartTour();
    });
    AddCommand(kStopTour, [this] {
        if (ZRN_ModelController* controller = GetController()) controller->StopTour();
    });
    AddCommand(kDeleteAll, [this] {
        ZRN_ModelController* controller = GetController();
        if (!controller) return;
        controller->DeleteTour();
        const int32_t tour = SelectedTour();
        if (tour >= 0) UpdateSteps(tour);
    });
}

ZRN_Status ZRN_TourDialog::ValidateSteps() {
    ZRN_Camera* camera = CurrentCamera();
    ZRN_ModelController* controller = GetController();
    ZRN_Camera::ZRN_stTourStep* steps = Steps();
    if (!camera || !controller || !steps) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    int32_t used = 0;
    controller->GetTourStepCount(camera, SelectedTour(), used);
    for (int32_t row = 0; row < used; ++row) {
        if (steps[row].m_preset == -1) {
            ZRN_AppMessageBox(244, ZRN_UIHooks::ZRN_MB_OK);
            StartEditCell(PresetColumn(), row);
            return ZRN_STATUS_OPERATION_FAILED;
        }
        if (steps[row].m_dwell == -1) {
            ZRN_AppMessageBox(245, ZRN_UIHooks::ZRN_MB_OK);
            StartEditCell(ZRN_COL_DWELL, row);
            return ZRN_STATUS_OPERATION_FAILED;
        }
    }
    return ZRN_STATUS_OK;
}

void ZRN_TourDialog::ShowStep(int32_t row) {
    ZRN_Camera::ZRN_stTourStep* steps = Steps();
    if (!m_list || !steps || row < 0 || row >= m_stepCount) return;
    const ZRN_Camera::ZRN_stTourStep& step = steps[row];
    m_list->SetCellText(ZRN_COL_STEP, row, std::to_wstring(row + 1));
    std::wstring number, name, dwell;
    if (step.m_preset >= 0) {
        number = std::to_wstring(step.m_preset + 1);
        for (const ZRN_ListCtrlEditChoice& c : m_choices)
            if (c.m_data == step.m_preset) name = c.m_text;
    }
    if (step.m_dwell >= 0) dwell = std::to_wstring(step.m_dwell);
    m_list->SetCellText(ZRN_COL_NUMBER, row, number);
    m_list->SetCellText(ZRN_COL_NAME, row, name);
    m_list->SetCellText(ZRN_COL_DWELL, row, dwell);
}

void ZRN_TourDialog::UpdateSteps(int32_t tour) {
    if (!m_list) return;
    m_list->EndEdit();
    m_list->setUpdatesEnabled(false);
    m_list->setRowCount(0);
    m_choices.clear();
    m_stepCount = 0;
    ZRN_Camera* camera = CurrentCamera();
    ZRN_ModelController* controller = GetController();
    ZRN_Camera::ZRN_stTourStep* steps = nullptr;
    const ZRN_Status st = camera && controller ? controller->GetTourSteps(camera, tour, steps) : ZRN_STATUS_INVALID_PARAMETER;
    if (st != ZRN_STATUS_OK || !steps) {
        ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    } else {
        for (int32_t p = 0; p < camera->GetPresetCount(); ++p) {
            std::wstring name;
            if (camera->GetPresetName(p, name) != ZRN_STATUS_OK || name.empty()) name = Formatted(217, p + 1);
            m_choices.push_back({name, p});
        }
        m_stepCount = std::max(0, camera->GetMaxTourSteps());
        m_list->setRowCount(m_stepCount);
        for (int32_t row = 0; row < m_stepCount; ++row) {
            for (int32_t column = 0; column < 4; ++column) m_list->setItem(row, column, new QTableWidgetItem());
            ShowStep(row);
        }
    }
    m_list->setUpdatesEnabled(true);
    m_list->SetChoices(m_choices);
}

void ZRN_TourDialog::UpdateTours() {
    if (!m_tours) return;
    m_tours->clear();
    ZRN_Camera* camera = CurrentCamera();
    const int32_t count = camera ? camera->GetTourCount() : 0;
    for (int32_t t = 0; t < count; ++t) m_tours->AddString(Formatted(227, t + 1), t);
    if (m_tours->count() > 0) {
        m_tours->setCurrentIndex(0);
        UpdateSteps(0);
    } else if (m_list) {
        m_list->setRowCount(0);
        m_stepCount = 0;
    }
}

ZRN_Status ZRN_TourDialog::StartEditCell(int32_t column, int32_t row, const std::wstring* text) {
    if (!m_list) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (column == ZRN_COL_NUMBER) m_byNumber = true;
    if (column == ZRN_COL_NAME) m_byNumber = false;
    return m_list->BeginEdit(column, row, text);
}

ZRN_Status ZRN_TourDialog::EditNextCell() {
    if (!m_list) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t row = m_list->GetEditedRow();
    const int32_t column = m_list->GetEditedColumn();
    if (m_list->CommitEdit(true) != ZRN_STATUS_OK) return ZRN_STATUS_OPERATION_FAILED;
    ZRN_Camera::ZRN_stTourStep* steps = Steps();
    if (!steps || row < 0 || row >= m_stepCount) return ZRN_STATUS_OK;
    if (column == ZRN_COL_NUMBER || column == ZRN_COL_NAME) {
        if (m_autoFill && row > 0 && steps[row].m_dwell == -1 && steps[row - 1].m_dwell != -1) {
            steps[row].m_dwell = steps[row - 1].m_dwell;
            ShowStep(row);
        }
        m_autoFill = false;
        return StartEditCell(ZRN_COL_DWELL, row);
    }
    if (column != ZRN_COL_DWELL) return ZRN_STATUS_OK;
    const int32_t next = row + 1 < m_stepCount ? row + 1 : 0;
    const ZRN_Camera::ZRN_stTourStep& current = steps[row];
    const ZRN_Camera::ZRN_stTourStep& following = steps[next];
    if (current.m_preset != -1 && current.m_dwell != -1 && following.m_preset == -1 && following.m_dwell == -1) {
        for (size_t i = 0; i + 1 < m_choices.size(); ++i) {
            if (m_choices[i].m_data != current.m_preset) continue;
            const ZRN_ListCtrlEditChoice& ahead = m_choices[i + 1];
            const std::wstring text = m_byNumber ? std::to_wstring(ahead.m_data + 1) : ahead.m_text;
            m_autoFill = true;
            return StartEditCell(PresetColumn(), next, &text);
        }
    }
    return StartEditCell(PresetColumn(), next);
}

int ZRN_TourDialog::OnStepCommitted(const ZRN_ListCtrlEditNotify& notify) {
    ZRN_Camera* camera = CurrentCamera();
    ZRN_Camera::ZRN_stTourStep* steps = Steps();
    if (!camera || !steps || notify.m_row < 0 || notify.m_row >= m_stepCount) return 1;
    const std::wstring text = notify.m_text ? *notify.m_text : std::wstring();
    ZRN_Camera::ZRN_stTourStep& step = steps[notify.m_row];
    switch (notify.m_column) {
        case ZRN_COL_NUMBER: {
            if (text.empty()) {
                step.m_preset = -1;
                break;
            }
            const int32_t presets = static_cast<int32_t>(m_choices.size());
            int32_t number = 0;
            if (!ZRN_ReadInRange(text, 1, presets, number))
                return RefuseStepNumber(kIdsPresetRange, L"preset", notify.m_row, text, 1, presets);
            step.m_preset = number - 1;
            break;
        }
        case ZRN_COL_NAME: {
            if (text.empty()) {
                step.m_preset = -1;
                break;
            }
            auto found = std::find_if(m_choices.begin(), m_choices.end(),
                                      [&](const ZRN_ListCtrlEditChoice& c) { return c.m_text == text; });
            if (found == m_choices.end()) return 1;
            step.m_preset = found->m_data;
            break;
        }
        case ZRN_COL_DWELL: {
            if (text.empty()) {
                step.m_dwell = -1;
                break;
            }
            int32_t dwell = 0;
            if (!ZRN_ReadInRange(text, 0, ZRN_MAX_DWELL, dwell))
                return RefuseStepNumber(kIdsDwellRange, L"dwell time", notify.m_row, text, 0, ZRN_MAX_DWELL);
            step.m_dwell = dwell;
            break;
        }
        default:
            return 1;
    }
    ShowStep(notify.m_row);
    return 0;
}

bool ZRN_TourDialog::PreTranslateMessage(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_list) {
        auto* widget = qobject_cast<QWidget*>(receiver);
        const bool inList = widget && (widget == m_list || m_list->isAncestorOf(widget) || m_list->IsEditWindow(widget));
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (inList && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (m_list->GetEditedRow() < 0) {
                const QList<QTableWidgetItem*> selected = m_list->selectedItems();
                StartEditCell(PresetColumn(), selected.isEmpty() ? 0 : selected.front()->row());
            } else {
                EditNextCell();
            }
            return true;
        }
        if (inList && key == Qt::Key_Escape && m_list->GetEditedRow() >= 0) {
            m_list->CancelEdit();
            return true;
        }
        if (inList && key == Qt::Key_F2) {
            const QList<QTableWidgetItem*> selected = m_list->selectedItems();
            if (!selected.isEmpty()) StartEditCell(PresetColumn(), selected.front()->row());
        }
    }
    return ZRN_ModelViewDialog::PreTranslateMessage(receiver, event);
}

void ZRN_TourDialog::UpdateControls(ZRN_Camera* camera) {
    const bool tours = camera && camera->IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_TOURS);
    if (tours) UpdateTours();
    for (int32_t id : {kTourLabel, kTours, kStepsLabel, kSteps}) EnableDlgItem(id, tours);
    if (m_toolBar) m_toolBar->setEnabled(true);
}

void ZRN_TourDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    UpdateControls(model ? model->GetCurrentCamera() : nullptr);
}

int32_t ZRN_TourDialog::OnCameraSetting(ZRN_ModelCameraSettingEvent& event) {
    switch (event.m_settingId) {
        case ZRN_Camera::ZRN_SETTING_TOUR:
            UpdateTours();
            break;
        case ZRN_Camera::ZRN_SETTING_PRESET_NAMES:
            if (SelectedTour() >= 0) UpdateSteps(SelectedTour());
            break;
        case ZRN_Camera::ZRN_SETTING_REFRESH_ALL:
            UpdateControls(CurrentCamera());
            break;
        default:
            break;
    }
    return 0;
}

int32_t ZRN_TourDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    if (event.m_kind == 0 || event.m_kind == 3) {
        UpdateControls(CurrentCamera());
    } else if (event.m_kind == 1 && m_tours) {
        int32_t tour = -1;
        if (ZRN_ModelController* controller = GetController()) controller->GetSelectedTour(CurrentCamera(), tour);
        const int index = m_tours->findData(tour);
        m_tours->setCurrentIndex(index);
        if (index >= 0) UpdateSteps(tour);
    }
    return 0;
}

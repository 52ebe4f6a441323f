/*
 * Keeps two drop-down lists in step with the model's current camera and passes the user's picks to
 * the controller. Create must run first, because the lists are null until then. Model events
 * refill a list or move its selection, and the user's own changes go the other way through the
 * index handlers. Both paths end in the same Qt signal, so m_filling is set around each change
 * made in code and the handlers ignore the signal meanwhile. Labels count from 1, while the item
 * data holds the index from 0 that the controller gets.
 */
#include "TourPresetBar.h"
#include <QAction>
#include <QKeyEvent>
#include "ModelController.h"
#include "QuorrelModel.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "core/TextHelpers.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ToolBarBuilder.h"
#include "widgets/ComboBoxEnum.h"

namespace {
// The resource text is used as the format itself, so its conversion must fit the one int passed
// here.
std::wstring Format(int32_t stringId, int32_t number) {
    std::wstring format;
    LoadStringResource(stringId, format);
    wchar_t text[256];
    std::swprintf(text, 256, format.c_str(), static_cast<int>(number));
    return text;
}

// Refills a list, keeping the selected index when asked and when it is still there.
template <class Fill>
void Refill(ZRN_ComboBoxEnum* list, bool keep, Fill fill) {
    // No selection (-1) counts as 0. With index 4 kept and only 3 items after the refill, the
    // first item is selected; an empty list ends at -1.
    int index = keep ? std::max(list->currentIndex(), 0) : 0;
    list->clear();
    fill();
    if (index >= list->count()) index = 0;
    list->setCurrentIndex(list->count() ? index : -1);
}
}  // namespace

ZRN_TourPresetBar::ZRN_TourPresetBar(QWidget* parent) : ZRN_BaseToolBar(parent) {}

void ZRN_TourPresetBar::PlaceList(int32_t id, ZRN_ComboBoxEnum* list, int32_t widthChars) {
    const int c = QFontMetrics(m_listFont).averageCharWidth();
    list->setFixedWidth(widthChars * c);
    // Caps the open list at about 200 pixels: a font 16 high gives 12 rows. The max keeps a zero
    // height from dividing.
    list->setMaxVisibleItems(200 / std::max(1, QFontMetrics(m_listFont).height()));
    if (QAction* place = FindButton(id)) {
        // The placeholder button marks the position, so the list goes in before it and the
        // placeholder is removed afterwards.
        QAction* widgetAction = insertWidget(place, list);
        ZRN_CommandBinder::SetCommandId(widgetAction, 0);
        removeAction(place);
    } else {
        addWidget(list);
    }
}

bool ZRN_TourPresetBar::Create(QWidget* parent, int32_t id) {
    setParent(parent);
    ZRN_Controls::SetId(this, id);
    std::wstring title;
    LoadStringResource(323, title);
    setWindowTitle(QString::fromStdWString(title));
    setObjectName(QStringLiteral("TourPresetToolBar"));
    // The buttons must exist before PlaceList looks for its placeholders. A failure returns with
    // both lists still null.
    if (ZRN_ToolBarBuilder::Build(ZRN_IDR_TOURPRESET, this) != ZRN_STATUS_OK) return false;
    m_listFont = font();
    m_tours = new ZRN_ComboBoxEnum(this);
    m_presets = new ZRN_ComboBoxEnum(this);
    ZRN_Controls::SetId(m_tours, ZRN_ID_TOUR_LIST);
    ZRN_Controls::SetId(m_presets, ZRN_ID_PRESET_LIST);
    for (ZRN_ComboBoxEnum* list : {m_tours, m_presets}) {
        list->setFont(m_listFont);
        list->setEnabled(false);
        list->setFocusPolicy(Qt::StrongFocus);
        list->installEventFilter(this);
    }
    PlaceList(ZRN_ID_TOUR_LIST, m_tours, 16);
    PlaceList(ZRN_ID_PRESET_LIST, m_presets, 30);
    connect(m_tours, &QComboBox::currentIndexChanged, this, [this] { OnTourChanged(); });
    connect(m_presets, &QComboBox::currentIndexChanged, this, [this] { OnPresetChanged(); });
    return true;
}

ZRN_Camera* ZRN_TourPresetBar::CurrentCamera() const {
    return GetModel() ? GetModel()->GetCurrentCamera() : nullptr;
}

void ZRN_TourPresetBar::UpdateTours(bool keepSelection) {
    ZRN_Camera* camera = CurrentCamera();
    m_filling = true;
    Refill(m_tours, keepSelection, [&] {
        const int32_t count = camera ? camera->GetTourCount() : 0;
        // Tour 0 is labelled with number 1 and carries 0 as its data.
        for (int32_t i = 0; i < count; ++i) m_tours->AddString(Format(227, i + 1), i);
    });
    m_filling = false;
}

void ZRN_TourPresetBar::UpdatePresets(bool keepSelection) {
    ZRN_Camera* camera = CurrentCamera();
    m_filling = true;
    Refill(m_presets, keepSelection, [&] {
        const int32_t count = camera ? camera->GetPresetCount() : 0;
        for (int32_t i = 0; i < count; ++i) {
            std::wstring name;
            camera->GetPresetName(i, name);
            // A preset without a name gets a numbered label: index 4 shows number 5.
            m_presets->AddString(name.empty() ? Format(217, i + 1) : name, i);
        }
    });
    m_filling = false;
}

// Starts both lists again at their first item, as for another camera. A list whose feature the
// camera lacks, or with no camera at all, is emptied and disabled.
void ZRN_TourPresetBar::UpdateControls() {
    ZRN_Camera* camera = CurrentCamera();
    const bool tours = camera && camera->IsFeatureSupported(ZRN_FEATURE_TOURS);
    if (tours) {
        UpdateTours(false);
    } else {
        // Clearing a list that has a selection also emits the index signal, so it needs the flag
        // too.
        m_filling = true;
        m_tours->clear();
        m_filling = false;
    }
    m_tours->setEnabled(tours);
    const bool presets = camera && camera->IsFeatureSupported(ZRN_FEATURE_PRESETS);
    if (presets) {
        UpdatePresets(false);
    } else {
        m_filling = true;
        m_presets->clear();
        m_filling = false;
    }
    m_presets->setEnabled(presets);
}

void ZRN_TourPresetBar::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_BaseToolBar::AttachModel(model);
    // A model can be attached before Create has made the lists.
    if (m_tours) UpdateControls();
}

int32_t ZRN_TourPresetBar::OnCameraSetting(ZRN_ModelCameraSettingEvent& event) {
    if (event.m_settingId == 22) UpdateTours(true);
    if (event.m_settingId == 23) UpdatePresets(true);
    return 0;
}

// Kinds 0 and 3 rebuild both lists; 1 and 2 only move the selection of the tour or preset list to
// what the controller reports.
int32_t ZRN_TourPresetBar::OnSetting(ZRN_ModelSettingEvent& event) {
    ZRN_ModelController* controller = GetController();
    switch (event.m_kind) {
    case 0:
    case 3: UpdateControls(); break;
    case 1:
    case 2: {
        int32_t index = -1;
        ZRN_Camera* camera = CurrentCamera();
        if (!controller || !camera) break;
        ZRN_ComboBoxEnum* list = event.m_kind == 1 ? m_tours : m_presets;
        if ((event.m_kind == 1 ? controller->GetSelectedTour(camera, index)
                               : controller->GetSelectedPreset(camera, index)) != ZRN_STATUS_OK)
            break;
        m_filling = true;
        // findData gives -1 for an index the list does not hold, which leaves nothing selected.
        list->setCurrentIndex(list->findData(index));
        m_filling = false;
        break;
    }
    default: break;
    }
    return 0;
}

void ZRN_TourPresetBar::OnTourChanged() {
    if (m_filling || !GetController() || m_tours->currentIndex() < 0) return;
    GetController()->SelectTour(CurrentCamera(), m_tours->currentData().toInt(), &GetAttachment());
}

void ZRN_TourPresetBar::OnPresetChanged() {
    if (m_filling || !GetController() || m_presets->currentIndex() < 0) return;
    GetController()->SelectPreset(CurrentCamera(), m_presets->currentData().toInt(), &GetAttachment());
}

bool ZRN_TourPresetBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == m_tours || watched == m_presets)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (ZRN_ModelController* controller = GetController()) {
                // Neither call takes an index: they rely on the selection that the index handlers
                // have already sent.
                if (watched == m_tours)
                    controller->StartTour();
                else
                    controller->GotoSelectedPreset();
            }
            // Enter is consumed even without a controller, so neither the list nor the base class
            // sees it.
            return true;
        }
    }
    return ZRN_BaseToolBar::eventFilter(watched, event);
}

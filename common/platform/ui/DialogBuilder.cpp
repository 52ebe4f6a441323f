/*
 * Makes Qt widgets from the controls of a dialog template and lays them out in the window given.
 * Build works in passes: it makes the widgets first, so that a failure can discard them; then
 * applies styles, geometry, radio groups and tab order; then sets label buddies and texts; and
 * last widens the whole layout if texts need more room. The lists of widgets, class names and
 * rectangles share their index with the template's control list. The canonical class name picks
 * the branch in both CreateStandard and Configure.
 */
#include "platform/ui/DialogBuilder.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cwctype>
#include "core/LogSite.h"
#include "core/ResourceStyles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/Resources.h"

ZRN_SOURCE_FILE();

using namespace ZRN_ResourceStyles;

namespace {

// Each name here needs a branch in CreateStandard, except RICHEDIT50W, which CanonicalClass turns
// into RichEdit20W. A name without one would yield no widget and fail the build.
const wchar_t* const kKnownClasses[] = {
    L"Static",           L"Button",           L"Edit",          L"ComboBox",    L"ListBox",
    L"ScrollBar",        L"SysListView32",    L"msctls_trackbar32", L"msctls_progress32", L"SysLink",
    L"RichEdit20W",      L"RICHEDIT50W",      L"SysIPAddress32", L"ComboBoxEx32", L"SysDateTimePick32",
};

// The type is a number in the low bits, not a set of flags, so it is masked and compared as a
// whole; SS_LEFT is 0 and could not be tested as a bit.
bool IsTextStatic(uint32_t style) {
    const uint32_t type = style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// The first '&' that is not part of a pair decides: it counts when a character follows. "A && &B"
// has a mnemonic, "A && B" and "Save &" have none.
bool HasMnemonic(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (i + 1 < text.size() && text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return i + 1 < text.size();
    }
    return false;
}

// Five digits at most keep the sum far from overflow; the range test then rejects values such as
// 70000. The id is written only on success.
bool ParseId(const std::wstring& text, int32_t& id) {
    if (text.empty() || text.size() > 5) return false;
    int32_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + (c - L'0');
    }
    if (value > 0xFFFF) return false;
    id = value;
    return true;
}

}  // namespace

// Compares without regard to case and answers the spelling of the table, so that later code can
// compare with ==: "BUTTON" becomes "Button". An empty answer means the class is unknown.
std::wstring ZRN_DialogBuilder::CanonicalClass(const std::wstring& className) {
    for (const wchar_t* known : kKnownClasses) {
        const std::wstring k(known);
        if (k.size() != className.size()) continue;
        bool equal = true;
        for (size_t i = 0; i < k.size() && equal; ++i)
            equal = std::towlower(static_cast<wint_t>(k[i])) == std::towlower(static_cast<wint_t>(className[i]));
        if (equal) return k == L"RICHEDIT50W" ? std::wstring(L"RichEdit20W") : k;
    }
    return std::wstring();
}

const ZRN_Resources* ZRN_DialogBuilder::Pictures() const { return m_resources ? m_resources : ZRN_Resources::Get(); }

// Expects a canonical class name and only picks the Qt class; what the style says about look and
// behaviour is left to Configure. The parent owns the new widget.
QWidget* ZRN_DialogBuilder::CreateStandard(const ZRN_DialogControl& c, const std::wstring& cls, QWidget* parent) const {
    const uint32_t style = c.m_style;
    if (cls == L"Static") return new QLabel(parent);
    if (cls == L"Button") {
        const uint32_t type = style & BS_TYPEMASK;
        const bool pushLike = (style & BS_PUSHLIKE) != 0;
        switch (type) {
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE:
                if (pushLike) {
                    // A push-like check box is a checkable push button, so it has to be looked up
                    // as QPushButton, not as QCheckBox.
                    auto* b = new QPushButton(parent);
                    b->setCheckable(true);
                    return b;
                }
                return new QCheckBox(parent);
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                return new QRadioButton(parent);
            case BS_GROUPBOX:
                return new QGroupBox(parent);
            // Plain and default push buttons end here, and so does any type without a case above.
            default:
                return new QPushButton(parent);
        }
    }
    if (cls == L"Edit") {
        if (style & ES_MULTILINE) return new QPlainTextEdit(parent);
        return new QLineEdit(parent);
    }
    if (cls == L"ComboBox" || cls == L"ComboBoxEx32") return new QComboBox(parent);
    if (cls == L"ListBox") return new QListWidget(parent);
    if (cls == L"ScrollBar") return new QScrollBar(parent);
    if (cls == L"SysListView32") return new QTableWidget(parent);
    if (cls == L"msctls_trackbar32") return new QSlider(parent);
    if (cls == L"msctls_progress32") return new QProgressBar(parent);
    if (cls == L"SysLink") return new ZRN_LinkLabel(parent);
    if (cls == L"RichEdit20W") return new QTextEdit(parent);
    if (cls == L"SysIPAddress32") return new QLineEdit(parent);
    if (cls == L"SysDateTimePick32") {
        // DTS_TIMEFORMAT has more than one bit and shares one with DTS_UPDOWN, so all of its bits
        // must be set; a simple non-zero test would turn a date field with up-down arrows into a
        // time field.
        if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return new QTimeEdit(parent);
        return new QDateEdit(parent);
    }
    return nullptr;
}

// Picks the branch by class name, then casts to the Qt class it expects. A window's own creator
// may have made another kind of widget for that class; the cast then gives null and the settings
// are skipped.
void ZRN_DialogBuilder::Configure(QWidget* w, const ZRN_DialogControl& c, const std::wstring& cls) const {
    const uint32_t style = c.m_style;
    if (cls == L"Static") {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const uint32_t type = style & SS_TYPEMASK;
            // Keeps Qt from guessing the format, which could take a text containing tags for rich
            // text.
            label->setTextFormat(Qt::PlainText);
            Qt::Alignment vertical = (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
            if (type == SS_BITMAP || type == SS_ICON) {
                int32_t id = 0;
                const ZRN_Resources* pictures = Pictures();
                // The text of a picture control is the picture's numeric id. When it is no valid
                // id or the picture does not load, the label stays empty and the build goes on.
                if (pictures && ParseId(c.m_text, id)) {
                    QImage image = type == SS_BITMAP ? pictures->LoadBitmap(id) : pictures->LoadIcon(id);
                    if (!image.isNull()) label->setPixmap(QPixmap::fromImage(image));
                }
                // The | binds tighter than the ?:, so the second choice is left and top together.
                label->setAlignment((style & SS_CENTERIMAGE) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
            } else if (type == SS_ETCHEDHORZ) {
                label->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            } else if (type == SS_ETCHEDVERT) {
                label->setFrameStyle(QFrame::VLine | QFrame::Sunken);
            } else if (type == SS_ETCHEDFRAME || type == SS_BLACKFRAME || type == SS_GRAYFRAME ||
                       type == SS_WHITEFRAME) {
                label->setFrameStyle(QFrame::Box | (type == SS_ETCHEDFRAME ? QFrame::Sunken : QFrame::Plain));
            } else {
                Qt::Alignment horizontal = Qt::AlignLeft;
                if (type == SS_CENTER) horizontal = Qt::AlignHCenter;
                else if (type == SS_RIGHT) horizontal = Qt::AlignRight;
                label->setAlignment(horizontal | vertical);
                // SS_SIMPLE and SS_LEFTNOWORDWRAP stay on one line.
                label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
            }
            // Comes after the type's own settings, so a sunken edge replaces a frame style chosen
            // above.
            if (style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        }
    } else if (cls == L"Button") {
        if (auto* push = qobject_cast<QPushButton*>(w)) {
            if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) push->setDefault(true);
        }
        if (auto* check = qobject_cast<QCheckBox*>(w)) {
            const uint32_t type = style & BS_TYPEMASK;
            check->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        }
        // Qt's auto-exclusion would treat the radio buttons of one parent as a single set. The
        // button groups that Build makes for each WS_GROUP run do this job instead.
        if (auto* radio = qobject_cast<QRadioButton*>(w)) radio->setAutoExclusive(false);
    } else if (cls == L"Edit" || cls == L"SysIPAddress32") {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
            // The pattern also accepts the empty text, so the field can be cleared. The edit is
            // the validator's parent and deletes it.
            if (style & ES_NUMBER)
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            edit->setReadOnly((style & ES_READONLY) != 0);
            if (style & ES_RIGHT) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else if (style & ES_CENTER) edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            // An address field gets its frame whatever the style says; a plain edit needs a border
            // or client edge in its template.
            edit->setFrame((style & WS_BORDER) || (c.m_exStyle & WS_EX_CLIENTEDGE) || cls == L"SysIPAddress32");
        }
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            plain->setReadOnly((style & ES_READONLY) != 0);
            plain->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        }
    } else if (cls == L"ComboBox" || cls == L"ComboBoxEx32") {
        // The combo type is a masked number too. Only the drop-down list is closed to typing; the
        // simple and drop-down types become editable.
        if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setEditable((style & CBS_TYPEMASK) != CBS_DROPDOWNLIST);
    } else if (cls == L"ListBox") {
        if (auto* list = qobject_cast<QListWidget*>(w)) {
            list->setSortingEnabled((style & LBS_SORT) != 0);
            // Extended selection wins when both bits are set; with neither, the list keeps Qt's
            // default mode.
            if (style & LBS_EXTENDEDSEL) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            else if (style & LBS_MULTIPLESEL) list->setSelectionMode(QAbstractItemView::MultiSelection);
        }
    } else if (cls == L"ScrollBar") {
        if (auto* bar = qobject_cast<QScrollBar*>(w))
            bar->setOrientation((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    } else if (cls == L"SysListView32") {
        // Casts to the base class QTableView, so a view with its own model, made by a window's
        // creator, gets the same look as a QTableWidget.
        if (auto* table = qobject_cast<QTableView*>(w)) {
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                            : QAbstractItemView::ExtendedSelection);
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
            table->setShowGrid(false);
            table->setWordWrap(false);
            table->verticalHeader()->setVisible(false);
            table->horizontalHeader()->setVisible((style & LVS_NOCOLUMNHEADER) == 0);
            table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            table->horizontalHeader()->setHighlightSections(false);
        }
    } else if (cls == L"msctls_trackbar32") {
        if (auto* slider = qobject_cast<QSlider*>(w)) {
            slider->setOrientation((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
            // The order matters when several bits are set: no ticks wins over both sides, and both
            // sides over the top. With none of them the ticks go below.
            if (style & TBS_NOTICKS) slider->setTickPosition(QSlider::NoTicks);
            else if (style & TBS_BOTH) slider->setTickPosition(QSlider::TicksBothSides);
            else if (style & TBS_TOP) slider->setTickPosition(QSlider::TicksAbove);
            else slider->setTickPosition(QSlider::TicksBelow);
        }
    } else if (cls == L"msctls_progress32") {
        if (auto* bar = qobject_cast<QProgressBar*>(w)) {
            bar->setTextVisible(false);
            bar->setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        }
    } else if (cls == L"SysLink") {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setTextFormat(Qt::RichText);
            // With this off, Qt does not open the target itself but emits linkActivated, which
            // leaves the action to the program.
            label->setOpenExternalLinks(false);
            label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        }
    } else if (cls == L"RichEdit20W") {
        if (auto* edit = qobject_cast<QTextEdit*>(w)) {
            edit->setReadOnly((style & ES_READONLY) != 0);
            // Pasted or dropped text comes in without its formatting.
            edit->setAcceptRichText(false);
        }
    } else if (cls == L"SysDateTimePick32") {
        // A time field is no QDateEdit, so the cast skips it.
        if (auto* date = qobject_cast<QDateEdit*>(w)) date->setCalendarPopup((style & 0x1u) == 0);  // not DTS_UPDOWN
    }

    // Edges of the extended style on framed controls that have none of their own.
    if (auto* frame = qobject_cast<QFrame*>(w)) {
        // Only a frame that is still missing is added, which keeps the shapes set above and those
        // Qt gives its text and list views. Line edits are no QFrame and had their edge set in
        // their own branch.
        if ((c.m_exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) && frame->frameShape() == QFrame::NoFrame)
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
}

namespace {
// The most a template is widened so that its texts fit: beyond it the template is left as it is.
constexpr double kMostStretch = 1.6;

// How much wider than its place in the template a control's text needs to be, drawn in the
// control's font: a one-line label's text, a check box's or radio button's text beside its
// indicator, a button's text inside its frame. 1 when it fits or is no such control. Texts
// that a window replaces at run time ("__DNT" placeholders) and labels of several lines do not
// count.
double TextStretch(const QWidget* w, const ZRN_DialogControl& c, int width, int height) {
    // Also guards the division at the end.
    if (width <= 0) return 1.0;
    QString text = ZRN_Controls::StripMnemonics(ZRN_Controls::ToQString(c.m_text));
    if (text.isEmpty() || text.startsWith(QLatin1String("__DNT")) || text.contains(QLatin1Char('<'))) return 1.0;
    // Uses the widget's own font, normally inherited from the window, where Build has set it.
    const QFontMetrics metrics(w->font());
    int need = 0;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        // A label at least two lines high can wrap its text, so the width of one unbroken line
        // says nothing about whether it fits.
        if (!label->pixmap().isNull() || height >= 2 * metrics.height() || text.contains(QLatin1Char('\n'))) return 1.0;
        need = metrics.horizontalAdvance(text);
    } else if (qobject_cast<const QCheckBox*>(w)) {
        need = metrics.horizontalAdvance(text) + w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
               w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    } else if (qobject_cast<const QRadioButton*>(w)) {
        need = metrics.horizontalAdvance(text) + w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
               w->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
    } else if (qobject_cast<const QPushButton*>(w)) {
        // Allows 8 pixels for the button's frame, both sides together.
        need = metrics.horizontalAdvance(text) + 8;
    } else {
        return 1.0;
    }
    // A text needing 150 pixels in a control 100 wide gives 1.5; one needing 80 would give 0.8 and
    // is raised to 1, since a layout is not made narrower.
    return std::max(1.0, double(need) / width);
}
}  // namespace

// On failure the controls made so far are deleted and the output list is not touched, but the
// window keeps the font and caption set here. On success the window is the parent of the controls,
// and the list receives them in template order.
ZRN_Status ZRN_DialogBuilder::Build(const ZRN_DialogTemplate& dialog, QWidget* window, std::vector<QWidget*>* out) {
    if (!window) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_DialogUnits units(dialog.m_fontPoints);
    // The font has to be in place before the layout: the combo box heights and the text
    // measurements below are taken from it.
    window->setFont(units.GetFont());
    if (!dialog.m_caption.empty()) window->setWindowTitle(ZRN_Controls::ToQString(dialog.m_caption));

    std::vector<QWidget*> made;
    std::vector<std::wstring> classes;
    made.reserve(dialog.m_controls.size());
    // Deleting a child also takes it out of its parent, so the window does not keep half a dialog.
    auto discard = [&made]() {
        for (QWidget* w : made) delete w;
    };
    for (const ZRN_DialogControl& c : dialog.m_controls) {
        const std::wstring cls = CanonicalClass(c.m_class);
        QWidget* w = nullptr;
        auto creator = m_creators.find(c.m_id);
        // A creator for the id comes before the class name, so a control of an unknown class can
        // be built as long as its id has a creator. An empty function counts as no creator.
        if (creator != m_creators.end() && creator->second) {
            w = creator->second(c, window);
            if (!w) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Dialog %d - The window's own class made no control %d", dialog.m_id, c.m_id);
                discard();
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            // A creator may ignore the parent it is given. The window must be the parent, as the
            // geometry set below is relative to it and it has to own the control.
            if (w->parentWidget() != window) w->setParent(window);
        } else if (!cls.empty()) {
            w = CreateStandard(c, cls, window);
        }
        if (!w) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Dialog %d - Control %d (line %d) has the unknown class '%S'", dialog.m_id, c.m_id,
                    c.m_line, c.m_class.c_str());
            discard();
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        made.push_back(w);
        // An unknown class made by a creator keeps its template name. No class branch of Configure
        // matches it, so it only gets the extended-style edge.
        classes.push_back(cls.empty() ? c.m_class : cls);
    }

    QWidget* previousTabStop = nullptr;
    QButtonGroup* radios = nullptr;
    std::vector<QRect> rects(made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        QWidget* w = made[i];
        const ZRN_DialogControl& c = dialog.m_controls[i];
        const std::wstring& cls = classes[i];
        ZRN_Controls::SetId(w, c.m_id);
        // Has to come before the texts are set, because SetText reads the class and style stored
        // here.
        ZRN_Controls::SetTemplateInfo(w, cls, c.m_style, c.m_exStyle);
        Configure(w, c, cls);

        QRect rect = units.MapRect(c.m_x, c.m_y, c.m_cx, c.m_cy);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The template's height includes the dropped list; the box keeps its own height.
            rect.setHeight(combo->sizeHint().height());
            const int itemHeight = combo->fontMetrics().height() + 2;
            // What the template's height leaves below the box is divided into rows: 100 pixels
            // less a box of 22 leaves 78, which at 18 a row gives 4 items. The inner limit
            // prevents division by zero, the outer one keeps at least one row.
            const int listHeight = units.MapY(c.m_cy) - rect.height();
            combo->setMaxVisibleItems(std::max(1, listHeight / std::max(1, itemHeight)));
        }
        w->setGeometry(rect);
        // Kept so that the widening at the end starts from these unstretched values.
        rects[i] = rect;

        // Radio buttons of one WS_GROUP run exclude each other.
        if (c.m_style & WS_GROUP) radios = nullptr;
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            if (!radios) radios = new QButtonGroup(window);
            radios->addButton(radio);
        }

        if (c.m_style & WS_DISABLED) w->setEnabled(false);
        const bool tabStop = (c.m_style & WS_TABSTOP) != 0;
        // A link is a label as well, so it is named first; otherwise the label test would take the
        // focus from it.
        const bool takesFocus = cls == L"SysLink" || (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel*>(w) &&
                                                      !qobject_cast<QGroupBox*>(w));
        if (takesFocus) {
            // Without WS_TABSTOP a control can still be clicked into but is left out of the Tab
            // chain.
            w->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
            if (tabStop) {
                // Links each tab stop to the one before it, so that Tab follows the template
                // order.
                if (previousTabStop) QWidget::setTabOrder(previousTabStop, w);
                previousTabStop = w;
            }
        } else {
            w->setFocusPolicy(Qt::NoFocus);
        }
        // Children not hidden explicitly appear together with their window; when the window is
        // already on screen, new ones have to be shown one by one.
        if (!(c.m_style & WS_VISIBLE)) w->setVisible(false);
        else if (window->isVisible()) w->show();
    }

    // Labels: a mnemonic moves the focus to the next control in template order that takes it.
    for (size_t i = 0; i < made.size(); ++i) {
        QWidget* w = made[i];
        const ZRN_DialogControl& c = dialog.m_controls[i];
        auto* label = qobject_cast<QLabel*>(w);
        // Needs a loop of its own: the buddy comes later in the list, and its focus policy is
        // settled only when the loop above is done.
        if (label && classes[i] == L"Static" && IsTextStatic(c.m_style) && !(c.m_style & SS_NOPREFIX) &&
            HasMnemonic(c.m_text)) {
            for (size_t j = i + 1; j < made.size(); ++j) {
                QWidget* next = made[j];
                if (qobject_cast<QLabel*>(next) || qobject_cast<QGroupBox*>(next)) continue;
                if (next->focusPolicy() == Qt::NoFocus) continue;
                // Must happen before SetText below, which leaves the '&' marks in a label only if
                // it has a buddy or SS_NOPREFIX.
                label->setBuddy(next);
                break;
            }
        }
        const uint32_t type = c.m_style & SS_TYPEMASK;
        const bool picture = classes[i] == L"Static" && (type == SS_BITMAP || type == SS_ICON);
        // A picture's text is its resource id and must not replace the picture.
        if (!picture && !c.m_text.empty()) ZRN_Controls::SetText(w, c.m_text);
    }

    // The pinned font draws some texts wider than the template gives them room for: the whole
    // template is widened, every control with it, until the widest of those texts fits.
    double stretch = 1.0;
    for (size_t i = 0; i < made.size(); ++i)
        stretch = std::max(stretch, TextStretch(made[i], dialog.m_controls[i], rects[i].width(), rects[i].height()));
    // A factor of 1.75, for example, is logged as 175 and dropped, leaving the layout as the
    // template has it.
    if (stretch > kMostStretch) {
        ZRN_LOG(ZRN_LOG_INFO, L"Dialog %d - Texts need %d%% of the width; kept at the template's", dialog.m_id,
                static_cast<int>(stretch * 100));
        stretch = 1.0;
    }
    const auto wider = [stretch](int x) { return static_cast<int>(std::lround(x * stretch)); };
    if (stretch > 1.0) {
        for (size_t i = 0; i < made.size(); ++i) {
            const QRect& r = rects[i];
            // Both edges are scaled and rounded, and the width is their difference, so neighbours
            // that touch still do. At 1.25, a control at 10 with width 22 runs from 13 to 40, and
            // one starting at 32 also lands on 40; rounding the width itself would give 28 and
            // overlap by a pixel.
            made[i]->setGeometry(QRect(wider(r.left()), r.top(), wider(r.left() + r.width()) - wider(r.left()), r.height()));
        }
    }
    const QSize size = units.MapSize(dialog.m_cx, dialog.m_cy);
    // The window grows by the same factor as its controls, in width only.
    window->resize(wider(size.width()), size.height());
    if (out) *out = made;
    return ZRN_STATUS_OK;
}

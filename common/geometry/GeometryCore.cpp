/*
 * Moves and sizes a window's controls as the window is resized, following constraints written in
 * the captions of hidden group boxes. AfterInitDialog notes the initial size, binds the controls
 * lying inside each such box and records their places in m_list. From then on the event filter
 * passes each resize to OnSize, which has m_list lay the controls out from the initial size.
 * AfterInitDialog therefore has to run once the controls are in place.
 */
#include "geometry/GeometryCore.h"
#include <QDialog>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>
#include "core/LogSite.h"
#include "core/ResourceStyles.h"
#include "core/StringConvert.h"
#include "platform/ui/Controls.h"

ZRN_SOURCE_FILE();

namespace Geometry {

namespace {
const wchar_t kPrefix[] = L"$Geometry:";
// The length of kPrefix without its terminator; the two must change together.
constexpr size_t kPrefixLength = 10;
}  // namespace

bool IsGeometryGroupBox(const QWidget* window) {
    if (!window || ZRN_Controls::GetClassName(window) != L"Button") return false;
    // isHidden() is true only for a control hidden explicitly, whereas isVisible() is false for
    // every child until the window is shown.
    if ((ZRN_Controls::GetStyle(window) & 0x7u) == 0 || !window->isHidden()) return false;
    return ZRN_Controls::GetText(window).compare(0, kPrefixLength, kPrefix) == 0;
}

CGeometryCore::CGeometryCore(QWidget* window) : m_window(window) {
    if (m_window) m_window->installEventFilter(this);
}

bool CGeometryCore::IsDialog() const { return qobject_cast<QDialog*>(m_window) != nullptr; }

void CGeometryCore::AfterInitDialog() {
    if (!m_window) return;
    m_initial.Set(0, 0, m_window->width(), m_window->height());
    m_current = m_initial;
    BindGroupBoxes();
    // After the binding, which fills the list.
    m_list.RecordRects(m_window);
    // A top-level dialog cannot be made smaller than it started.
    if (IsDialog() && m_window->isWindow() && m_initial.Width() > 0 && m_initial.Height() > 0)
        m_window->setMinimumSize(m_initial.Width(), m_initial.Height());
}

void CGeometryCore::BindGroupBoxes() {
    if (!m_window) return;
    std::vector<QWidget*> children;
    for (QObject* o : m_window->children())
        if (o->isWidgetType()) children.push_back(static_cast<QWidget*>(o));
    for (QWidget* box : children) {
        if (!IsGeometryGroupBox(box)) continue;
        const std::wstring caption = ZRN_Controls::GetText(box);
        // The prefix counts towards the limit.
        if (caption.size() > static_cast<size_t>(CConstraint::GEOMETRY_MAX_TEXT)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Geometry - Group box %d: caption longer than %d characters refused",
                    ZRN_Controls::GetId(box), CConstraint::GEOMETRY_MAX_TEXT);
            ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            continue;
        }
        std::string text;
        WideToAscii(caption.c_str() + kPrefixLength, text, ZRN_CONVERT_REPLACE);
        const QRect area = box->geometry();
        for (QWidget* control : children) {
            if (control == box || IsGeometryGroupBox(control)) continue;
            const QRect place = control->geometry();
            // The control must lie wholly inside the box; one that sticks out is cut by the
            // intersection and no longer matches.
            if (area.intersected(place) != place) continue;
            // A fresh record for each control, since Parse expects zeroed fields. Its result is
            // not used: a text that breaks off at a bad term still binds with the terms before it.
            CConstraint constraint;
            constraint.Parse(text.c_str());
            m_list.Bind(ZRN_Controls::GetId(control), constraint, m_window);
        }
    }
}

void CGeometryCore::OnSize(int32_t cx, int32_t cy) {
    // The size of a minimised window says nothing about the layout, so the controls stay as they
    // are.
    if (!m_window || (m_window->isWindow() && m_window->isMinimized())) return;
    const int32_t iw = m_initial.Width(), ih = m_initial.Height();
    if (IsDialog()) {
        m_list.Resize(m_window, cx, cy, iw, ih);
        m_current.Set(0, 0, cx, cy);
        return;
    }
    if (iw == 0 || cx == 0 || cy == 0) return;
    // Other windows are laid out only while the new or the last size exceeds the initial one. From
    // 400 wide, going to 500 and then to 350 still lays out at 350, because the last width was
    // 500.
    if (iw < cx || iw < m_current.Width() || ih < cy || ih < m_current.Height()) {
        m_list.Resize(m_window, cx, cy, iw, ih);
        // Never below the initial size, so after that step the width counts as 400 and further
        // shrinking is ignored.
        m_current.Set(0, 0, std::max(cx, m_initial.m_right), std::max(cy, m_initial.m_bottom));
    }
}

bool CGeometryCore::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        OnSize(size.width(), size.height());
    }
    // The event goes on to the window itself.
    return false;
}

}  // namespace Geometry

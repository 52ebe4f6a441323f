/*
 * Builds real panels from dialog templates and checks that bound controls follow the window as it
 * grows and shrinks. Bindings are made in OnInitDialog or read from the captions of group boxes,
 * and the wrapper classes around the panels give the tests access to the engine. A new size
 * reaches the engine through a Qt resize event or through a direct call of OnSize. Expected places
 * are worked out from the template and not from the widgets, so a control created in the wrong
 * place shows as well.
 */
#include <gtest/gtest.h>
#include <QDialog>
#include <QFontInfo>
#include <QTest>
#include <map>
#include <string>
#include "core/DialogTemplate.h"
#include "geometry/GeometryDynCreateWnd.h"
#include "geometry/GeometryHooks.h"
#include "geometry/GeometryWnd.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/Resources.h"
#include "support/GoldenImage.h"
#include "support/LogCapture.h"
#include "support/TestApplication.h"

namespace {

// Keeps the loaded resources installed for the length of one test. Install gets a pointer to the
// member, so the object has to outlive the panels; the tests declare it first, which destroys it
// last.
class GeometryResources {
public:
    GeometryResources() {
        ZrnTestApp();
        EXPECT_EQ(resources.Load(QStringLiteral(":/resources/GeometryTest.rc")), ZRN_STATUS_OK);
        ZRN_Resources::Install(&resources);
    }
    ~GeometryResources() { ZRN_Resources::Install(nullptr); }
    ZRN_Resources resources;
};

// The demo panel: binds its controls from OnInitDialog through the hooks, as every panel does.
class DemoPanel : public ZRN_Dialog, public Geometry::CGeometryHooks {
public:
    DemoPanel() : ZRN_Dialog(400) {}
    // The order counts: 1006 is bound after 1005, so a cap on 1005 changes how far 1006 moves.
    // 1001 and 1004 are left unbound.
    bool OnInitDialog() override {
        BindConstraintText(1002, "X[.1]+CX[.9]", this);
        BindConstraintText(1003, "CX", this);
        BindConstraintText(1005, "CX", this);
        BindConstraintText(1006, "X", this);
        BindConstraintText(1007, "CX[.5]+CY", this);
        BindConstraintText(1008, "X+Y", this);
        BindConstraintText(1, "X+Y", this);
        return true;
    }
};

// A window that is not a dialog: the engine treats it as a form view.
class DemoView : public QWidget, public Geometry::CGeometryHooks {
public:
    DemoView() = default;
    // QWidget has no such method to override, so it is made virtual here; a call through a
    // DemoView pointer can then reach a derived class.
    virtual bool OnInitDialog() {
        BindConstraintText(1002, "CX", this);
        return true;
    }
};

// A panel made of the group-box template only.
class BoxPanel : public ZRN_Dialog, public Geometry::CGeometryHooks {
public:
    BoxPanel() : ZRN_Dialog(401) {}
};

// Converts the control's place in the template from dialog units to pixels. The id must exist in
// the template, since the entry found is read at once.
QRect Expected(const ZRN_DialogTemplate& dialog, int32_t id) {
    const ZRN_DialogControl* c = dialog.FindControl(id);
    return ZRN_DialogUnits(8).MapRect(c->m_x, c->m_y, c->m_cx, c->m_cy);
}

}  // namespace

TEST(GeometryGui, DemoPanelKeepsItsControlsInPlaceAsItGrowsAndShrinks) {
    GeometryResources res;
    ASSERT_TRUE(ZrnOnX11()) << "needs the X display of the test run";
    const ZRN_DialogTemplate& dialog = *res.resources.FindDialog(400);
    Geometry::CGeometryWnd<DemoPanel> panel;
    ASSERT_EQ(panel.Create(), ZRN_STATUS_OK);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    // At the template's places, in the pinned font.
    const QSize initial = ZRN_DialogUnits(8).MapSize(200, 120);
    EXPECT_EQ(panel.size(), initial);
    EXPECT_EQ(QFontInfo(panel.GetDlgItem(1001)->font()).family(), QStringLiteral("Liberation Sans"));
    for (int32_t id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1})
        EXPECT_EQ(panel.GetDlgItem(id)->geometry(), Expected(dialog, id)) << id;
    EXPECT_EQ(panel.minimumSize(), initial) << "a window cannot be made smaller than it was created";
    EXPECT_TRUE(MatchesGolden(panel.grab().toImage(), "tests/geometry/golden/demo_initial.png"));

    const int dx = 120, dy = 60;
    panel.resize(initial.width() + dx, initial.height() + dy);
    // Runs the event loop so that the resize is delivered and the controls are laid out before
    // they are looked at.
    QTest::qWait(50);
    auto moved = [&](int32_t id, int x, int y, int w, int h) {
        const QRect base = Expected(dialog, id);
        return QRect(base.x() + x, base.y() + y, base.width() + w, base.height() + h);
    };
    EXPECT_EQ(panel.GetDlgItem(1002)->geometry(), moved(1002, 12, 0, 107, 0));  // trunc(120 x 0.9f) = 107
    EXPECT_EQ(panel.GetDlgItem(1003)->geometry(), moved(1003, 0, 0, dx, 0));
    EXPECT_EQ(panel.GetDlgItem(1004)->geometry(), moved(1004, 0, 0, 0, 0)) << "not bound";
    EXPECT_EQ(panel.GetDlgItem(1005)->geometry(), moved(1005, 0, 0, dx, 0));
    EXPECT_EQ(panel.GetDlgItem(1007)->geometry(), moved(1007, 0, 0, dx / 2, dy));
    EXPECT_EQ(panel.GetDlgItem(1)->geometry(), moved(1, dx, dy, 0, 0));
    EXPECT_EQ(panel.GetDlgItem(1006)->geometry(), moved(1006, dx, 0, 0, 0));
    // isHidden is true for a control hidden on its own account, not for one whose parent is merely
    // not shown. The check above shows that a hidden control is still moved.
    EXPECT_TRUE(panel.GetDlgItem(1006)->isHidden()) << "a hidden control stays hidden";
    EXPECT_TRUE(panel.GetDlgItem(1005)->isVisible());
    EXPECT_TRUE(MatchesGolden(panel.grab().toImage(), "tests/geometry/golden/demo_resized.png"));

    // Back to (and below) the initial size: every control at its base.
    panel.resize(initial.width() - 40, initial.height() - 40);
    QTest::qWait(50);
    EXPECT_EQ(panel.size(), initial);
    // The minimum size stopped the window at its initial size, so the smaller size is handed to
    // the engine directly.
    panel.GetGeometry().OnSize(initial.width() - 40, initial.height() - 40);
    for (int32_t id : {1002, 1003, 1005, 1006, 1007, 1008, 1})
        EXPECT_EQ(panel.GetDlgItem(id)->geometry(), Expected(dialog, id)) << id;
}

TEST(GeometryGui, HooksShiftResizeCapAndDropBindings) {
    GeometryResources res;
    Geometry::CGeometryWnd<DemoPanel> panel;
    ASSERT_EQ(panel.Create(), ZRN_STATUS_OK);
    const ZRN_DialogTemplate& dialog = *res.resources.FindDialog(400);
    const ZRN_Rect initial = panel.GetGeometry().GetInitialRect();
    QWidget* edit = panel.GetDlgItem(1002);
    const QRect editBase = Expected(dialog, 1002);

    // A control moved by the panel's own code: the binding follows through the hook.
    edit->move(edit->x(), edit->y() + 10);
    // Without this the next layout would start from the old base and put the control back 10
    // pixels higher.
    panel.OffsetConstraint(1002, 0, 10);
    // A control that changed its size: the binding takes the new size as its base.
    QWidget* list = panel.GetDlgItem(1007);
    list->resize(list->width() - 20, list->height());
    panel.UpdateConstraintSize(1007, &panel);
    // Capped at 10 pixels more than its base width.
    panel.SetConstraintMaxRect(1005, 0, 0, Expected(dialog, 1005).width() + 10, 0);
    panel.UnbindConstraint(1);
    panel.UnbindConstraint(4242);  // no binding: nothing

    panel.GetGeometry().OnSize(initial.Width() + 100, initial.Height() + 20);
    // The window grew by 100 x 20. 100 x .1 moves the control by 10, and 100 x 0.9f, a little
    // under 90, is cut to 89. The 10 downwards come from the shifted base, not from the growth.
    EXPECT_EQ(edit->geometry(), QRect(editBase.x() + 10, editBase.y() + 10, editBase.width() + 89, editBase.height()));
    // 20 less from the new base, then half of 100 more. The pixels that the cap on 1005 holds back
    // do not shorten this control, though it was bound later.
    EXPECT_EQ(list->width(), Expected(dialog, 1007).width() - 20 + 50);
    EXPECT_EQ(panel.GetDlgItem(1005)->width(), Expected(dialog, 1005).width() + 10);
    // Bound after the capped slider, the hidden label moves 90 pixels less than the window grew.
    EXPECT_EQ(panel.GetDlgItem(1006)->x(), Expected(dialog, 1006).x() + 100 - 90);
    EXPECT_EQ(panel.GetDlgItem(1)->geometry(), Expected(dialog, 1)) << "unbound";
    panel.UnbindAllConstraints();
    EXPECT_EQ(panel.GetGeometry().List().GetCount(), 0u);
}

TEST(GeometryGui, GeometryGroupBoxesBindTheControlsInsideThem) {
    GeometryResources res;
    LogCapture log;
    QWidget host;
    // Declared after its parent and so destroyed before it. In the other order the host would
    // delete a child that lives on the stack.
    Geometry::CGeometryWnd<BoxPanel> panel;
    ASSERT_EQ(panel.Create(&host), ZRN_STATUS_OK);
    EXPECT_FALSE(panel.isWindow());
    EXPECT_EQ(panel.minimumSize(), QSize(0, 0)) << "a child is sized by its owner";
    EXPECT_TRUE(Geometry::IsGeometryGroupBox(panel.GetDlgItem(1101)));
    EXPECT_FALSE(Geometry::IsGeometryGroupBox(panel.GetDlgItem(1105))) << "a visible box is an ordinary one";
    EXPECT_FALSE(Geometry::IsGeometryGroupBox(panel.GetDlgItem(1102)));
    Geometry::CResizeCtlList& list = panel.GetGeometry().List();
    // The panel's own code binds nothing; both entries come from the group boxes.
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(0).m_id, 1102);
    EXPECT_EQ(list.GetAt(0).m_constraint.m_flags, Geometry::CConstraint::GEOMETRY_CX);
    EXPECT_EQ(list.GetAt(1).m_id, 1103);
    EXPECT_EQ(list.GetAt(1).m_constraint.m_flags, Geometry::CConstraint::GEOMETRY_X) << "the later box wins";

    // Resizing a child dialog always lays it out.
    host.show();
    const QRect before1103 = panel.GetDlgItem(1103)->geometry();
    const QRect before1107 = panel.GetDlgItem(1107)->geometry();
    // The host had to be shown before this, because Qt holds back the resize event of a widget
    // that is not visible.
    panel.resize(panel.width() + 30, panel.height());
    EXPECT_EQ(panel.GetDlgItem(1103)->geometry(), before1103.translated(30, 0));
    EXPECT_EQ(panel.GetDlgItem(1107)->geometry(), before1107);

    // A caption over 255 characters is refused.
    ZRN_Controls::SetText(panel.GetDlgItem(1104), L"$Geometry:" + std::wstring(246, L'+') + L"Y");
    list.RemoveAll();
    panel.GetGeometry().BindGroupBoxes();
    ASSERT_EQ(list.GetCount(), 2u);
    // The refused box was the later one, which gave 1103 its X before, so the CX of the earlier
    // box stands.
    EXPECT_EQ(list.GetAt(1).m_constraint.m_flags, Geometry::CConstraint::GEOMETRY_CX);
    EXPECT_EQ(log.Count(L"Geometry - Group box 1104: caption longer than 255 characters refused"), 1u);
}

TEST(GeometryGui, FormViewLaysOutOnlyWhenItIsOrWasBigger) {
    GeometryResources res;
    using View = Geometry::CGeometryDynCreateWnd<DemoView>;
    std::unique_ptr<DemoView> view(View::CreateObject());
    ZRN_DialogBuilder builder;
    ASSERT_EQ(builder.Build(*res.resources.FindDialog(400), view.get()), ZRN_STATUS_OK);
    // Has to come after Build, which makes the control that the binding refers to.
    view->OnInitDialog();
    auto& geometry = static_cast<View*>(view.get())->GetGeometry();
    QWidget* edit = ZRN_Controls::Find(view.get(), 1002);
    const int base = edit->width();
    const ZRN_Rect initial = geometry.GetInitialRect();

    edit->resize(base + 7, edit->height());  // marks whether a layout ran
    geometry.OnSize(initial.Width(), initial.Height());
    geometry.OnSize(initial.Width() - 10, initial.Height());
    EXPECT_EQ(edit->width(), base + 7) << "no bigger than the initial size: no layout";
    geometry.OnSize(initial.Width() + 25, initial.Height());
    // Growth is counted from the base and not from the present width, which would have given base
    // + 7 + 25.
    EXPECT_EQ(edit->width(), base + 25);
    EXPECT_EQ(geometry.GetCurrentRect(), ZRN_Rect(0, 0, initial.Width() + 25, initial.Height()));
    // The last size was bigger than the initial one, so this smaller size still gets one layout to
    // bring the control back. After it the current rectangle equals the initial one, and the same
    // size again gets none.
    geometry.OnSize(initial.Width() - 10, initial.Height() - 10);
    EXPECT_EQ(edit->width(), base) << "it was bigger: laid out, at its base";
    EXPECT_EQ(geometry.GetCurrentRect(), initial) << "never below the initial rectangle";
    edit->resize(base + 7, edit->height());
    geometry.OnSize(initial.Width() - 10, initial.Height() - 10);
    EXPECT_EQ(edit->width(), base + 7);
    geometry.OnSize(0, 0);
    EXPECT_EQ(edit->width(), base + 7);
    EXPECT_EQ(view->minimumSize(), QSize(0, 0));
}

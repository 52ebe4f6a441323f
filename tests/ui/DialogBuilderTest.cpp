/*
 * Builds dialogs from the test resource's templates and compares the resulting Qt widgets with
 * what the templates describe. The first test walks one large template end to end: child order,
 * font and geometry, then class and style control by control, then the tab order. It indexes the
 * vector that Build fills, so each position stands for the template's control at the same index.
 * The remaining tests cover a class the builder doesn't know and the rounding beneath the dialog
 * units.
 */
#include <gtest/gtest.h>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <memory>
#include "UiTestSupport.h"
#include "core/ResourceStyles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/DialogUnits.h"
#include "support/LogCapture.h"

namespace {

// Adds nothing to QTableWidget but a distinct C++ type, which proves that the creator's widget was
// used and not a table of the builder's own. It has no Q_OBJECT macro, so only dynamic_cast can
// tell it from its base; qobject_cast can't.
class MarkedTable : public QTableWidget {
public:
    explicit MarkedTable(QWidget* parent) : QTableWidget(parent) {}
};

// Keeps the order of the widgets, so comparing the result with a list of ids checks the order as
// well as the set.
std::vector<int32_t> Ids(const std::vector<QWidget*>& widgets) {
    std::vector<int32_t> ids;
    for (QWidget* w : widgets) ids.push_back(ZRN_Controls::GetId(w));
    return ids;
}

}  // namespace

TEST(DialogBuilderGui, TemplateGivesChildrenInOrderAtTheirPlacesInThePinnedFont) {
    UiTestResources res;
    const ZRN_DialogTemplate* dialog = res.resources.FindDialog(300);
    ASSERT_NE(dialog, nullptr);
    QWidget window;
    ZRN_DialogBuilder builder;
    // The creator is keyed by control id and has to be registered before Build, which asks it for
    // the widget of control 1112.
    builder.SetCreator(1112, [](const ZRN_DialogControl&, QWidget* parent) { return new MarkedTable(parent); });
    std::vector<QWidget*> made;
    ASSERT_EQ(builder.Build(*dialog, &window, &made), ZRN_STATUS_OK);

    // Template order is the order of the children.
    std::vector<QWidget*> children;
    // children() also returns objects that aren't widgets, so these are filtered out before the
    // comparison with the vector from Build.
    for (QObject* o : window.children())
        if (o->isWidgetType()) children.push_back(static_cast<QWidget*>(o));
    EXPECT_EQ(children, made);
    EXPECT_EQ(Ids(made), (std::vector<int32_t>{1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109, 1110, 1111,
                                               1112, 1113, 1114, 1115, 1116, 1, 2}));

    // The pinned font and its dialog units.
    EXPECT_EQ(QFontInfo(window.font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(window.font().pixelSize(), 11);
    ZRN_DialogUnits units(8);
    EXPECT_EQ(window.size(), units.MapSize(220, 150));
    for (size_t i = 0; i < made.size(); ++i) {
        const ZRN_DialogControl& c = dialog->m_controls[i];
        const QRect expected = units.MapRect(c.m_x, c.m_y, c.m_cx, c.m_cy);
        // A combo box is compared by position and width only: in a dialog template its height
        // conventionally covers the dropped-down list, not just the closed box.
        if (qobject_cast<QComboBox*>(made[i])) {
            EXPECT_EQ(made[i]->geometry().topLeft(), expected.topLeft()) << c.m_id;
            EXPECT_EQ(made[i]->width(), expected.width()) << c.m_id;
        } else {
            EXPECT_EQ(made[i]->geometry(), expected) << c.m_id;
        }
    }

    // The class mapping and the styles.
    auto* name = qobject_cast<QLabel*>(made[0]);
    ASSERT_NE(name, nullptr);
    // QLabel treats an ampersand as a mnemonic only when it has a buddy, so the label must be tied
    // to the edit control that follows it for Alt+N to work.
    EXPECT_EQ(name->buddy(), made[1]);
    EXPECT_EQ(ZRN_Controls::GetText(name), L"&Name:");
    auto* plain = qobject_cast<QLabel*>(made[2]);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->buddy(), nullptr);
    // Without a buddy QLabel draws ampersands literally, so the widget holds a single one. GetText
    // gives back the template's form, in which a literal ampersand is doubled.
    EXPECT_EQ(plain->text(), QStringLiteral("Plain & simple"));
    EXPECT_EQ(ZRN_Controls::GetText(plain), L"Plain && simple");
    EXPECT_FALSE(qobject_cast<QComboBox*>(made[3])->isEditable());
    EXPECT_TRUE(qobject_cast<QComboBox*>(made[4])->isEditable());
    EXPECT_NE(qobject_cast<QGroupBox*>(made[5]), nullptr);
    auto* autoRadio = qobject_cast<QRadioButton*>(made[6]);
    auto* manual = qobject_cast<QRadioButton*>(made[7]);
    auto* other = qobject_cast<QRadioButton*>(made[8]);
    ASSERT_TRUE(autoRadio && manual && other);
    // Checked for null first because the group is dereferenced below. The first two radio buttons
    // share a group, so checking one clears the other; the third must not take part in that.
    ASSERT_NE(autoRadio->group(), nullptr);
    EXPECT_EQ(autoRadio->group(), manual->group());
    EXPECT_NE(autoRadio->group(), other->group());
    EXPECT_TRUE(autoRadio->group()->exclusive());
    EXPECT_NE(qobject_cast<QCheckBox*>(made[9]), nullptr);
    auto* number = qobject_cast<QLineEdit*>(made[10]);
    ASSERT_NE(number, nullptr);
    EXPECT_FALSE(number->isEnabled());
    ASSERT_NE(number->validator(), nullptr);
    // validate() takes both arguments by non-const reference, so they need to be variables.
    // Invalid, unlike Intermediate, means the edit control refuses the letter as it is typed.
    QString typed = QStringLiteral("12a");
    int at = 0;
    EXPECT_EQ(number->validator()->validate(typed, at), QValidator::Invalid);
    auto* password = qobject_cast<QLineEdit*>(made[11]);
    ASSERT_NE(password, nullptr);
    // The window is never shown, so isVisible() would be false for every control; isHidden() is
    // true only for one that is hidden in its own right.
    EXPECT_TRUE(password->isHidden());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    auto* table = dynamic_cast<MarkedTable*>(made[12]);
    ASSERT_NE(table, nullptr) << "the window's own class";
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(table->verticalHeader()->isHidden());
    // The class name is still the template's, although a creator supplied the widget.
    EXPECT_EQ(ZRN_Controls::GetClassName(table), L"SysListView32");
    EXPECT_EQ(qobject_cast<QSlider*>(made[13])->tickPosition(), QSlider::TicksBelow);
    auto* link = qobject_cast<QLabel*>(made[14]);
    ASSERT_NE(link, nullptr);
    // The label holds rich text, so a literal ampersand has to be escaped here, unlike in the
    // plain label above.
    EXPECT_EQ(link->text(),
              QStringLiteral("Visit <a href=\"http://x/\">the page</a> &amp; <a href=\"1\">more</a>"));
    auto* picture = qobject_cast<QLabel*>(made[15]);
    ASSERT_NE(picture, nullptr);
    const QImage image = picture->pixmap().toImage();
    // The size is asserted first so that the pixel reads below stay inside the image.
    ASSERT_EQ(image.size(), QSize(20, 20));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "magenta becomes transparent";
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_TRUE(qobject_cast<QPushButton*>(made[17])->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(made[18])->isDefault());

    // Tabbing follows the template's tab stops; other controls take the focus only by a click.
    std::vector<int32_t> tabbing;
    // The focus chain is a ring, so the walk ends on returning to its start. The empty() test lets
    // the first step through, where w is already made[1], and the guard ends the loop should the
    // start never come round again. Widgets inside a control, such as the edit field of an
    // editable combo box, are in the chain too; the parent check skips them.
    QWidget* w = made[1];
    for (int guard = 0; guard < 100 && (tabbing.empty() || w != made[1]); ++guard, w = w->nextInFocusChain())
        if (w->parentWidget() == &window && (w->focusPolicy() & Qt::TabFocus))
            tabbing.push_back(ZRN_Controls::GetId(w));
    EXPECT_EQ(tabbing, (std::vector<int32_t>{1101, 1103, 1104, 1106, 1109, 1110, 1111, 1112, 1113, 1114, 1116, 1, 2}));
    EXPECT_EQ(manual->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(name->focusPolicy(), Qt::NoFocus);
}

TEST(DialogBuilderGui, UnknownClassFailsTheBuildAndLeavesNoControls) {
    UiTestResources res;
    LogCapture log;
    QWidget window;
    ZRN_DialogBuilder builder;
    EXPECT_EQ(builder.Build(*res.resources.FindDialog(301), &window), ZRN_STATUS_INVALID_PARAMETER);
    // findChildren searches recursively, so a failed build may not leave even a nested widget
    // behind. The same window can then be built again, as happens next.
    EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(log.Count(L"Dialog 301 - Control 1200 (line 47) has the unknown class 'NoSuchClass'"), 1u);

    // With a creator for its id, the control no longer depends on its class name being known.
    builder.SetCreator(1200, [](const ZRN_DialogControl&, QWidget* parent) { return new QWidget(parent); });
    EXPECT_EQ(builder.Build(*res.resources.FindDialog(301), &window), ZRN_STATUS_OK);
    EXPECT_NE(ZRN_Controls::Find(&window, 1200), nullptr);
    // Lookup ignores case, and one rich edit class name is mapped onto another, so later code has
    // a single spelling to compare.
    EXPECT_EQ(ZRN_DialogBuilder::CanonicalClass(L"SYSLISTVIEW32"), L"SysListView32");
    EXPECT_EQ(ZRN_DialogBuilder::CanonicalClass(L"RICHEDIT50W"), L"RichEdit20W");
}

TEST(DialogUnits, RoundingAndMapping) {
    EXPECT_EQ(ZRN_DialogUnits::MulDiv(7, 6, 4), 11);    // 10.5 rounds up
    EXPECT_EQ(ZRN_DialogUnits::MulDiv(-7, 6, 4), -11);  // and away from zero
    EXPECT_EQ(ZRN_DialogUnits::MulDiv(5, 13, 8), 8);    // 8.125
    // A zero divisor and a result beyond 32 bits both give -1, which is also a valid quotient, so
    // callers can't recognise a failure by the value alone.
    EXPECT_EQ(ZRN_DialogUnits::MulDiv(1, 1, 0), -1);
    EXPECT_EQ(ZRN_DialogUnits::MulDiv(INT32_MAX, 4, 1), -1);
}

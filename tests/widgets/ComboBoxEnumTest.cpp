#include <gtest/gtest.h>
#include "WidgetsTestSupport.h"
#include "widgets/ComboBoxEnum.h"

namespace {
const ZRN_ComboBoxEnumItem kColours[] = {{1, 600}, {2, 601}, {3, 602}, {4, 603}};

QStringList Texts(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
    return texts;
}
}  // namespace

TEST(ComboBoxEnumGui, ItemsPlaceholderAndSelectionByValue) {
    WidgetsTestResources res;
    ZRN_ComboBoxEnum combo;
    combo.AddItems(kColours, 4);
    EXPECT_EQ(Texts(combo), (QStringList{"Red", "green", "Blue", "amber"}));
    EXPECT_EQ(combo.GetSelectedItemData(), -1) << "adding selects nothing";

    ZRN_ComboBoxEnum sorted;
    sorted.SetSorted(true);
    sorted.AddItems(kColours, 4);
    EXPECT_EQ(Texts(sorted), (QStringList{"amber", "Blue", "green", "Red"}));

    EXPECT_EQ(combo.SelectItemData(3, -1, 500), 2);
    EXPECT_EQ(combo.GetSelectedItemData(), 3);
    EXPECT_EQ(combo.SelectItemData(3, -1, 500), 2);
    // A value no entry has: the placeholder at index 0, selected; the answer -1.
    EXPECT_EQ(combo.SelectItemData(9, -1, 500), -1);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Unknown"));
    EXPECT_EQ(combo.GetSelectedItemData(), -1);
    // A listed value later: selected, the placeholder stays until it is removed.
    EXPECT_EQ(combo.SelectItemData(2, -1, 500), 2);
    EXPECT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.RemovePlaceholder(-1), 0);
    EXPECT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.GetSelectedItemData(), 2);
    EXPECT_EQ(combo.RemovePlaceholder(-1), -1);

    // Without a placeholder text: nothing selected. Two entries with the value: the later one.
    EXPECT_EQ(combo.SelectItemData(9, -1, 0), -1);
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.AddString(L"Red again", 1);
    EXPECT_EQ(combo.SelectItemData(1, -1, 0), 4);
}

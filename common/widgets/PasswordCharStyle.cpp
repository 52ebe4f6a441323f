/*
 * Answers the password-character hint itself and passes every other hint on, leaving the rest of
 * the style unchanged.
 */
#include "widgets/PasswordCharStyle.h"

int ZRN_PasswordCharStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                     QStyleHintReturn* returnData) const {
    if (hint == QStyle::SH_LineEdit_PasswordCharacter) return 0x25CF;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

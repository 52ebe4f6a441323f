#pragma once
#include <QProxyStyle>

// The application's style, with U+25CF (black circle) as the character that hides a password.
class ZRN_PasswordCharStyle : public QProxyStyle {
public:
    ZRN_PasswordCharStyle() : QProxyStyle(nullptr) {}
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

#pragma once
#include <QObject>
#include <string>
#include <utility>

class QEvent;

// F1 (without modifiers) in the window it watches, or in any control of it, opens a page of the
// program's help (ZRN_UIHooks::ShowHelp): for windows that are not our dialogs, such as message
// boxes, which say that F1 tells more.
class ZRN_HelpKeyFilter : public QObject {
public:
    ZRN_HelpKeyFilter(std::wstring page, QObject* parent) : QObject(parent), m_page(std::move(page)) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::wstring m_page;
};

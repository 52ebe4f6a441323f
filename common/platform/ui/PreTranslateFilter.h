#pragma once
#include <QEvent>
#include <QObject>
#include <QPointer>

// The application-wide event filter behind ZRN_PreTranslateTarget: keyboard and mouse-button
// events sent to widgets are offered to the targets among the receiver and its ancestors, once
// per event (an event that goes on to a parent is not offered again).
class ZRN_PreTranslateFilter : public QObject {
public:
    explicit ZRN_PreTranslateFilter(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QEvent* m_lastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
    quint64 m_lastTimestamp = 0;
    QPointer<QObject> m_lastReceiver;
};

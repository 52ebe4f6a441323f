#pragma once
#include <QEvent>
#include <cstdint>
#include <functional>

class QObject;

// A window's private message that runs after the event being handled: a posted event carrying
// the message number and its two values, delivered to the receiver's event() in the order
// posted. Each receiver gives the numbers its own meaning (0x8001 of the frame is not 0x8001 of
// a panel).
class ZRN_PrivateMessage : public QEvent {
public:
    ZRN_PrivateMessage(uint32_t message, intptr_t wParam, intptr_t lParam)
        : QEvent(Type()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

    uint32_t GetMessage() const { return m_message; }
    intptr_t GetWParam() const { return m_wParam; }
    intptr_t GetLParam() const { return m_lParam; }

    // The event type of every private message.
    static QEvent::Type Type();
    // Posts one message to the receiver (any thread).
    static void Post(QObject* receiver, uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0);
    // The private message an event carries, or null.
    static const ZRN_PrivateMessage* From(const QEvent* event);
    // Runs a function on the receiver's thread after the events already queued there; nothing
    // runs when the receiver is gone by then.
    static void RunLater(QObject* receiver, std::function<void()> function);

private:
    uint32_t m_message;
    intptr_t m_wParam;
    intptr_t m_lParam;
};

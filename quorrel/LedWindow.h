#pragma once
#include <QTimer>
#include <QWidget>
#include <cstdint>

// A small round light of the Status panel: dark grey before the panel is attached, grey while
// idle, green while traffic flows and red on a failure. A flash returns to idle when its
// period ends.
class ZRN_LedWindow : public QWidget {
public:
    enum : int32_t { ZRN_LED_INITIAL = 0, ZRN_LED_ACTIVE = 1, ZRN_LED_IDLE = 2, ZRN_LED_ERROR = 3 };

    explicit ZRN_LedWindow(QWidget* parent = nullptr);

    // Sets the state and goes back to idle after the period.
    void Flash(int32_t state, int32_t periodMs);
    // Sets the state until the next call.
    void Set(int32_t state);
    int32_t GetState() const { return m_state; }
    // The colour of a state (0x00BBGGRR).
    static uint32_t StateColor(int32_t state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetState(int32_t state);

    int32_t m_state = ZRN_LED_INITIAL;
    QTimer m_timer;
};

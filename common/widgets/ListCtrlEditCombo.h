#pragma once
#include <QComboBox>
#include <functional>

// The drop-down editor of the editable list control: a combo box that tells when its list closes.
class ZRN_ListCtrlEditCombo : public QComboBox {
public:
    explicit ZRN_ListCtrlEditCombo(QWidget* parent) : QComboBox(parent) {}
    void SetCloseUpHandler(std::function<void()> handler) { m_closeUp = std::move(handler); }
    void hidePopup() override;

private:
    std::function<void()> m_closeUp;
};

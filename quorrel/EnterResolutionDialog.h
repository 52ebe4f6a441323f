#pragma once
#include <cstdint>
#include "platform/ui/Dialog.h"

// Asks for a width and a height in pixels: the custom native video resolution of the selected
// overlay objects. The caller sets both, runs the dialog and on OK reads them back. OK is enabled
// only while each field starts with a whole number of at least 1 (anything after the number is
// ignored, so "12abc" reads 12): a scene divides by these sizes.
class ZRN_EnterResolutionDialog : public ZRN_Dialog {
public:
    static constexpr int32_t IDD = 255;
    static constexpr int32_t IDC_WIDTH = 1179;
    static constexpr int32_t IDC_HEIGHT = 1180;

    explicit ZRN_EnterResolutionDialog(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    // The number a field's text starts with (after white space, with a sign); false for none.
    static bool ScanInt(const std::wstring& text, int32_t& value);
    bool IsOkEnabled() const;

    int32_t m_width = 0;
    int32_t m_height = 0;

private:
    void UpdateOk();
};

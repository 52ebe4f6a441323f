/*
 * Lets the user edit a width and a height as plain text. OnInitDialog fills both fields from
 * m_width and m_height, and each later edit runs UpdateOk, which sets the OK button from
 * IsOkEnabled. OnOK tests the fields once more and writes the two members only when both hold a
 * usable number, so a refused OK leaves the caller's values as they were.
 */
#include "EnterResolutionDialog.h"
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cwctype>
#include <limits>
#include <string>

ZRN_EnterResolutionDialog::ZRN_EnterResolutionDialog(QWidget* parent) : ZRN_Dialog(IDD, parent) { SetHelpPage(L"native_resolution.htm"); }

bool ZRN_EnterResolutionDialog::ScanInt(const std::wstring& text, int32_t& value) {
    size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    const size_t digits = at;
    // Held in 64 bits and capped at 2147483648, one past the largest int, so that "-2147483648"
    // still reads exactly; without the minus sign the clamp below makes it 2147483647.
    int64_t number = 0;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') {
        // Past the range of an int the number stays at its limit.
        number = std::min<int64_t>(number * 10 + (text[at] - L'0'), int64_t(std::numeric_limits<int32_t>::max()) + 1);
        ++at;
    }
    // Text without a digit, such as "" or "+", fails and leaves value untouched.
    if (at == digits) return false;
    if (negative) number = -number;
    value = static_cast<int32_t>(std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
    return true;
}

bool ZRN_EnterResolutionDialog::OnInitDialog() {
    ZRN_Dialog::OnInitDialog();
    SetDlgItemText(IDC_WIDTH, std::to_wstring(m_width));
    SetDlgItemText(IDC_HEIGHT, std::to_wstring(m_height));
    for (int32_t id : {IDC_WIDTH, IDC_HEIGHT}) {
        if (auto* edit = GetDlgItemAs<QLineEdit>(id))
            QObject::connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    }
    // The texts were set before the connections existed, so the first state of the button is set
    // by hand.
    UpdateOk();
    return true;
}

bool ZRN_EnterResolutionDialog::IsOkEnabled() const {
    int32_t width = 0, height = 0;
    return ScanInt(GetDlgItemText(IDC_WIDTH), width) && ScanInt(GetDlgItemText(IDC_HEIGHT), height) && width >= 1 &&
           height >= 1;
}

void ZRN_EnterResolutionDialog::UpdateOk() {
    if (QWidget* ok = GetDlgItem(ZRN_IDOK)) ok->setEnabled(IsOkEnabled());
}

void ZRN_EnterResolutionDialog::OnOK() {
    if (!IsOkEnabled()) return;
    // Both texts scanned in the test above, so the results need no second check.
    ScanInt(GetDlgItemText(IDC_WIDTH), m_width);
    ScanInt(GetDlgItemText(IDC_HEIGHT), m_height);
    EndDialog(ZRN_IDOK);
}

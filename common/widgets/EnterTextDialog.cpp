/*
 * Asks for one line of text in a modal dialog, which enables OK only while the edit control holds
 * text, and gives the result back to the caller on OK alone.
 */
#include "widgets/EnterTextDialog.h"
#include <QLineEdit>
#include "core/TextHelpers.h"
#include "platform/ui/Controls.h"

ZRN_EnterTextDialog::ZRN_EnterTextDialog(int32_t captionId, int32_t promptId, QWidget* parent)
    : ZRN_Dialog(ZRN_TEMPLATE, parent) {
    SetHelpPage(L"enter_text.htm");
    LoadStringResource(captionId, m_caption);
    LoadStringResource(promptId, m_prompt);
}

bool ZRN_EnterTextDialog::PromptForText(int32_t captionId, int32_t promptId, std::wstring& text, QWidget* parent) {
    ZRN_EnterTextDialog dialog(captionId, promptId, parent);
    dialog.SetText(text);
    // After any other ending the caller's text stays unchanged.
    if (dialog.DoModal() != ZRN_IDOK) return false;
    text = dialog.GetText();
    return true;
}

bool ZRN_EnterTextDialog::OnInitDialog() {
    ZRN_Dialog::OnInitDialog();
    setWindowTitle(ZRN_Controls::ToQString(m_caption));
    SetDlgItemText(ZRN_ID_PROMPT, m_prompt);
    if (auto* edit = GetDlgItemAs<QLineEdit>(ZRN_ID_EDIT)) {
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
        edit->setText(ZRN_Controls::ToQString(m_text));
        edit->setFocus();
    }
    // Needed besides the signal: setting an empty text on an empty edit emits no textChanged.
    UpdateButtons();
    return true;
}

void ZRN_EnterTextDialog::UpdateButtons() {
    auto* edit = GetDlgItemAs<QLineEdit>(ZRN_ID_EDIT);
    const bool hasText = edit && !edit->text().isEmpty();
    if (QWidget* ok = GetDlgItem(ZRN_IDOK)) ok->setEnabled(hasText);
    // While OK is disabled, Cancel becomes the default button in its place.
    SetDefaultButton(hasText ? ZRN_IDOK : ZRN_IDCANCEL);
}

void ZRN_EnterTextDialog::OnOK() {
    // Read before EndDialog, since PromptForText fetches the text once DoModal has returned.
    if (auto* edit = GetDlgItemAs<QLineEdit>(ZRN_ID_EDIT)) m_text = ZRN_Controls::FromQString(edit->text());
    EndDialog(ZRN_IDOK);
}

#pragma once
#include <cstdint>
#include <string>
#include "platform/ui/Dialog.h"

// The small modal dialog that asks for one line of text (template 170): the caption and the
// prompt come from the string table; OK is enabled only while the edit holds text, and Enter
// confirms then, cancels otherwise.
class ZRN_EnterTextDialog : public ZRN_Dialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 170;
    static constexpr int32_t ZRN_ID_PROMPT = 1105;
    static constexpr int32_t ZRN_ID_EDIT = 1106;

    ZRN_EnterTextDialog(int32_t captionId, int32_t promptId, QWidget* parent = nullptr);

    // Runs the dialog with the text preset. OK: the text becomes the edited one and the answer is
    // true; Cancel: the text stays as it was, false.
    static bool PromptForText(int32_t captionId, int32_t promptId, std::wstring& text, QWidget* parent = nullptr);

    void SetText(const std::wstring& text) { m_text = text; }
    const std::wstring& GetText() const { return m_text; }

    bool OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateButtons();

    std::wstring m_caption;
    std::wstring m_prompt;
    std::wstring m_text;
};

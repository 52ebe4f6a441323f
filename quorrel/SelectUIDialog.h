#pragma once
#include <vector>
#include "platform/ui/Dialog.h"

class QLabel;
class ZRN_LayoutManager;
class ZRN_QuorrelModel;

// "Select Default User Interface Mode": the layouts of the layout manager as a column of links
// (at most seventeen, ids 4 to 20). Picking one chooses the user interface and stops the
// question at later starts; Close leaves everything as it was.
class ZRN_SelectUIDialog : public ZRN_Dialog {
public:
    static constexpr int32_t ZRN_IDD = 250;
    static constexpr int32_t ZRN_ID_ICON = 1142;
    static constexpr int32_t ZRN_ID_PROMPT = 1143;
    static constexpr int32_t ZRN_ID_FIRST_LINK = 4;
    static constexpr int32_t ZRN_ID_LAST_LINK = 20;

    explicit ZRN_SelectUIDialog(QWidget* parent = nullptr);
    void SetLayoutManager(ZRN_LayoutManager* manager) { m_manager = manager; }
    void SetModel(ZRN_QuorrelModel* model) { m_model = model; }

    bool OnInitDialog() override;
    // Close: no choice.
    void OnOK() override { EndDialog(ZRN_IDCANCEL); }
    // Picks the layout of a list index.
    void Pick(int32_t index);
    const std::vector<QLabel*>& GetLinks() const { return m_links; }

private:
    ZRN_LayoutManager* m_manager = nullptr;
    ZRN_QuorrelModel* m_model = nullptr;
    std::vector<QLabel*> m_links;
};

#pragma once
#include "LearnOptions.h"
#include "platform/ui/Dialog.h"

class QListWidget;
class ZRN_QuorrelModel;

// The modal Find Devices dialog: check lists of links and protocols and the two Ethernet
// options; the model re-scans the links on Refresh. OK refuses choices that cannot find anything.
class ZRN_LearnOptionsDialog : public ZRN_Dialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 251;
    enum : int32_t { ZRN_ID_LINKS = 1147, ZRN_ID_PROTOCOLS = 1148, ZRN_ID_REFRESH = 1193, ZRN_ID_BROADCAST = 1186,
                     ZRN_ID_RECOVER = 1218 };

    explicit ZRN_LearnOptionsDialog(ZRN_QuorrelModel* model, QWidget* parent = nullptr);

    void SetOptions(const ZRN_LearnOptions& options) { m_options = options; }
    void GetOptions(ZRN_LearnOptions& options) const { options = m_options; }

    // The string id of the refusal of the current choices; 0 when they are accepted.
    static int32_t Validate(const ZRN_LearnOptions& options);

    bool OnInitDialog() override;
    void OnOK() override;
    void Refresh();

private:
    void UpdateOptionsEnable();
    void StoreChecks();
    QListWidget* List(int32_t id) const;

    ZRN_QuorrelModel* m_model;
    ZRN_LearnOptions m_options;
};

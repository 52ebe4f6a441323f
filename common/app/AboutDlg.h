#pragma once
#include "platform/ui/Dialog.h"

// The About dialog on dialog 100: the program version in control 1043, the licence and
// configuration that the FFmpeg libraries report in 1044, and three links (1205 the
// maker's site, 1171 and 1170 the sites of libraries this build uses) that open in the desktop's
// browser.
class ZRN_AboutDlg : public ZRN_Dialog {
public:
    enum : int32_t {
        IDD = 100,
        IDC_VERSION = 1043,
        IDC_LIBRARY_TEXT = 1044,
        IDC_LINK_MAKER = 1205,
        IDC_LINK_LIBRARY1 = 1171,
        IDC_LINK_LIBRARY2 = 1170,
    };
    explicit ZRN_AboutDlg(QWidget* parent = nullptr) : ZRN_Dialog(IDD, parent) {}

    bool OnInitDialog() override;
};

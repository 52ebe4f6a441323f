#include "app/AboutDlg.h"
#include <QLabel>
#include "app/AppBaseUI.h"
#include "platform/ui/UIHooks.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

bool ZRN_AboutDlg::OnInitDialog() {
    SetDlgItemText(IDC_VERSION, ZRN_AppBaseUI::GetVersionText());
    // What the FFmpeg libraries of this build report about themselves.
    const std::wstring license = QString::fromUtf8(avcodec_license()).toStdWString();
    const std::wstring configuration = QString::fromUtf8(avcodec_configuration()).toStdWString();
    SetDlgItemText(IDC_LIBRARY_TEXT, L"This software uses libraries from the FFmpeg project under the " + license +
                                         L".\r\nThey were configured with:\r\n" + configuration);
    for (int32_t id : {IDC_LINK_MAKER, IDC_LINK_LIBRARY1, IDC_LINK_LIBRARY2}) {
        if (auto* link = GetDlgItemAs<QLabel>(id)) {
            // The shell's answer is not reported: a page that does not open shows nothing.
            QObject::connect(link, &QLabel::linkActivated,
                             [](const QString& url) { ZRN_UIHooks::Get()->OpenUrl(url.toStdWString()); });
        }
    }
    if (QWidget* ok = GetDlgItem(ZRN_IDOK)) ok->setFocus();
    return false;
}

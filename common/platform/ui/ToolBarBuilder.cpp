#include "platform/ui/ToolBarBuilder.h"
#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_ToolBarBuilder::Build(const ZRN_ToolBarTemplate& bar, const QImage& picture, QToolBar* target) {
    if (!target) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    target->setIconSize(QSize(bar.m_buttonWidth, bar.m_buttonHeight));
    int image = 0;
    for (int32_t id : bar.m_buttons) {
        if (id == 0) {
            target->addSeparator();
            continue;
        }
        std::wstring entry;
        LoadStringResource(id, entry);
        const size_t cut = entry.rfind(L'\n');
        const std::wstring tip = cut == std::wstring::npos ? entry : entry.substr(cut + 1);
        const std::wstring prompt = entry.substr(0, entry.find(L'\n'));
        QAction* action = target->addAction(ZRN_Controls::ToQString(tip));
        ZRN_CommandBinder::SetCommandId(action, id);
        action->setToolTip(ZRN_Controls::ToQString(tip));
        action->setStatusTip(ZRN_Controls::ToQString(prompt));
        const int x = image * bar.m_buttonWidth;
        if (!picture.isNull() && x + bar.m_buttonWidth <= picture.width())
            action->setIcon(QIcon(QPixmap::fromImage(picture.copy(x, 0, bar.m_buttonWidth, bar.m_buttonHeight))));
        ++image;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ToolBarBuilder::Build(int32_t id, QToolBar* target, const ZRN_Resources* resources) {
    if (!resources) resources = ZRN_Resources::Get();
    const ZRN_ToolBarTemplate* bar = resources ? resources->FindToolBar(id) : nullptr;
    if (!bar) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Toolbar - No toolbar resource %d", id);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    return Build(*bar, resources->LoadBitmap(id), target);
}

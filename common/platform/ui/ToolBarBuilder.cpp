/*
 * Fills a toolbar with actions made from a template, the string table and a strip of button
 * pictures. The overload taking an id finds the template, loads the strip at each useful scale and
 * passes both to the other one, which cuts one image per button out of every strip. Text and
 * command id come from the button's id, the picture from its position.
 */
#include "platform/ui/ToolBarBuilder.h"
#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>
#include <vector>
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Resources.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_ToolBarBuilder::Build(const ZRN_ToolBarTemplate& bar, const std::vector<QImage>& pictures,
                                     QToolBar* target) {
    if (!target) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    target->setIconSize(QSize(bar.m_buttonWidth, bar.m_buttonHeight));
    // Counts buttons only, since separators have no image in the strip: with the ids 10, 0, 11 the
    // button 11 takes image 1.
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
        // "Open a file\nOpen" gives the prompt "Open a file" and the tip "Open". Without a newline
        // find answers npos, and the whole entry serves as both.
        const std::wstring prompt = entry.substr(0, entry.find(L'\n'));
        QAction* action = target->addAction(ZRN_Controls::ToQString(tip));
        ZRN_CommandBinder::SetCommandId(action, id);
        action->setToolTip(ZRN_Controls::ToQString(tip));
        action->setStatusTip(ZRN_Controls::ToQString(prompt));
        QIcon icon;
        for (const QImage& picture : pictures) {
            const QImage cut =
                ZRN_Resources::CutStripImage(picture, image, QSize(bar.m_buttonWidth, bar.m_buttonHeight));
            // A strip too short for this button gives a null cut, and the button then shows its
            // text without that image.
            if (!cut.isNull()) icon.addPixmap(QPixmap::fromImage(cut));
        }
        if (!icon.isNull()) action->setIcon(icon);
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
    std::vector<QImage> pictures;
    // The pictures of ordinary and double-density screens, and of the densest screen when it is
    // neither (each drawn once).
    std::vector<qreal> scales = {1.0, 2.0};
    const qreal display = ZRN_Resources::DisplayScale();
    // A display scale of 1.5 makes the list 1, 2, 1.5.
    if (display != 1.0 && display != 2.0) scales.push_back(display);
    for (qreal scale : scales) {
        QImage picture = resources->LoadBitmap(id, scale);
        // Stops at the first failure, which LoadBitmap has logged; the toolbar is still built with
        // the pictures so far.
        if (picture.isNull()) break;
        // A BMP file comes at one size whatever the scale.
        if (picture.devicePixelRatio() != scale) {
            pictures.push_back(std::move(picture));
            break;
        }
        pictures.push_back(std::move(picture));
    }
    return Build(*bar, pictures, target);
}

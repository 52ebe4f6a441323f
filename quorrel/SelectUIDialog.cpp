/*
 * Builds a column of links from the layout manager's list and carries out the user's pick.
 * OnInitDialog adds a link per layout below the prompt, then grows the dialog to hold them.
 * Activating a link runs Pick with the layout's list index, which selects the layout or stores its
 * path, switches the question off in the settings and ends the dialog. The layout manager has to
 * be set before initialisation: without it no links appear.
 */
#include "SelectUIDialog.h"
#include <QLabel>
#include <QStyle>
#include "LayoutManager.h"
#include "ModelViewLink.h"
#include "QuorrelModel.h"
#include "platform/ui/Controls.h"
#include "xml/SettingsQuorrel.h"

ZRN_SelectUIDialog::ZRN_SelectUIDialog(QWidget* parent) : ZRN_Dialog(ZRN_IDD, parent) { SetHelpPage(L"select_ui.htm"); }

bool ZRN_SelectUIDialog::OnInitDialog() {
    if (!m_manager) return true;
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(ZRN_ID_ICON))) {
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(icon->size()));
    }
    const std::deque<ZRN_LayoutRecord> layouts = m_manager->GetLayouts();
    QWidget* prompt = GetDlgItem(ZRN_ID_PROMPT);
    if (layouts.empty() || !prompt) return true;
    const QRect promptRect = prompt->geometry();
    const int gap = promptRect.top() / 2;
    // The integer division comes first: a prompt 50 high gives rows of 50 / 3 * 2 = 32.
    const int row = promptRect.height() / 3 * 2;
    QRect next(promptRect.left() + gap, promptRect.bottom() + 1 + 2 * gap, promptRect.right() + 1 - promptRect.left() - gap,
               row);
    QWidget* previous = prompt;
    int32_t id = ZRN_ID_FIRST_LINK;
    for (const ZRN_LayoutRecord& layout : layouts) {
        if (id > ZRN_ID_LAST_LINK) break;
        auto* link = new ZRN_ModelViewLink(this);
        // Names come from file names on disk: escaped before they become rich text.
        const QString name = QString::fromStdWString(layout.name).toHtmlEscaped();
        link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(id).arg(name));
        ZRN_Controls::SetId(link, id);
        link->setFocusPolicy(Qt::StrongFocus);
        link->setFont(font());
        const int width = std::min(next.width(), link->sizeHint().width());
        link->setGeometry(next.left(), next.top(), width, std::max(row, link->sizeHint().height()));
        setTabOrder(previous, link);
        // Copied into the handler, since id goes on counting: link id 6 picks index 2.
        const int32_t index = id - ZRN_ID_FIRST_LINK;
        connect(link, &QLabel::linkActivated, this, [this, index](const QString&) { Pick(index); });
        link->show();
        if (m_links.empty()) link->setFocus();
        m_links.push_back(link);
        previous = link;
        next.translate(0, row + gap);
        ++id;
    }
    const int n = static_cast<int>(m_links.size());
    // Three rows of 20 with gaps of 5 add 3 * 20 + 4 * 5 = 80.
    const int grow = n * row + (n + 1) * gap;
    const QSize size(width(), height() + grow);
    // A fixed size would hold resize back, so its limits are moved first.
    if (minimumSize() == maximumSize()) setFixedSize(size);
    resize(size);
    if (QWidget* close = GetDlgItem(ZRN_IDOK)) close->move(close->x(), close->y() + grow);
    return true;
}

void ZRN_SelectUIDialog::Pick(int32_t index) {
    if (!m_manager) return;
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    // Without a current camera no layout is selected here; its path goes into the settings
    // instead.
    if (m_model && m_model->GetCurrentCamera()) {
        m_manager->SelectLayout(index);
    } else {
        const std::deque<ZRN_LayoutRecord>& layouts = m_manager->GetLayouts();
        if (index < 0 || static_cast<size_t>(index) >= layouts.size()) return;
        settings.m_layoutFile.Set(layouts[static_cast<size_t>(index)].userPath);
    }
    settings.m_showDefaultUISelector.Set(0);
    EndDialog(ZRN_IDOK);
}

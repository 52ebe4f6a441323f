#include "display/ConfigureVideoDisplayDialog.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMargins>
#include <QMoveEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <cwctype>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "app/WindowPlacement.h"
#include "display/SettingsVistane.h"
#include "platform/rtsp/RTSPURL.h"
#include "widgets/ListCtrlEdit.h"
#include "widgets/ListCtrlEditNotify.h"

ZRN_SOURCE_FILE();

namespace {
// The widths of the frame that the window manager draws around a window (none while it has not
// framed it).
QMargins DialogFrameMargins(const QWidget* window) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// The client rectangle placed so that it lies with its frame in the work area of the nearest
// screen (a place on a screen that is gone comes back): moved onto it, and made smaller where the
// screen is smaller, down to the least size.
QRect DialogOnWorkArea(const QRect& client, const QMargins& frame, const QSize& least) {
    QRect outer = client.marginsAdded(frame);
    ClipOrCenterRectToMonitor(outer, ZRN_MONITOR_WORKAREA);
    QRect placed = outer.marginsRemoved(frame);
    placed.setSize(placed.size().expandedTo(least));
    return placed;
}

const wchar_t* const kGrids[] = {L"1x1", L"2x1", L"2x2", L"3x2", L"3x3", L"4x2", L"4x3", L"4x4"};
constexpr int kFirstColumnWidth = 50;
// The white space that reading a display file takes off a URL's ends.
constexpr wchar_t kWhiteSpace[] = L" \t\n\v\f\r";

// A signed decimal at the start: leading blanks skipped, digits up to the first other character.
int32_t LeadingInt(const std::wstring& text, size_t at) {
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) negative = text[at++] == L'-';
    int64_t value = 0;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && value < 100000) value = value * 10 + (text[at++] - L'0');
    return int32_t(negative ? -value : value);
}

// "scheme://" at the start (letters, digits, "+", "-", "." after a first letter).
size_t SchemeEnd(const std::wstring& text) {
    if (text.empty() || !std::iswalpha(text[0])) return std::wstring::npos;
    size_t i = 1;
    while (i < text.size() && (std::iswalnum(text[i]) || text[i] == L'+' || text[i] == L'-' || text[i] == L'.')) ++i;
    if (text.compare(i, 3, L"://") != 0) return std::wstring::npos;
    return i + 3;
}

// The length of the scheme that the text has at "at" (letters, digits, "+", "-", "." after a first
// letter, then a ':'); 0 when it has none. A drive letter gives 1.
size_t SchemeLength(const std::wstring& text, size_t at) {
    if (at >= text.size() || !std::iswalpha(text[at])) return 0;
    size_t i = at + 1;
    while (i < text.size() && (std::iswalnum(text[i]) || text[i] == L'+' || text[i] == L'-' || text[i] == L'.')) ++i;
    return i < text.size() && text[i] == L':' ? i - at : 0;
}

bool IsPath(const std::wstring& text) {
    return text[0] == L'/' || text[0] == L'.' || text[0] == L'~' || text.find(L'/') != std::wstring::npos ||
           text.find(L'\\') != std::wstring::npos;
}
}  // namespace

ZRN_ConfigureVideoDisplayDialog::ZRN_ConfigureVideoDisplayDialog(QWidget* parent) : ZRN_Dialog(IDD, parent) {
    SetHelpPage(L"configure_video_display.htm");
    SetControlCreator(IDC_LIST, [](const ZRN_DialogControl&, QWidget* p) -> QWidget* { return new ZRN_ListCtrlEdit(p); });
}

ZRN_ConfigureVideoDisplayDialog::~ZRN_ConfigureVideoDisplayDialog() {
    // The controls go after this part of the dialog: an edit still open then ends with the focus
    // it loses and commits nothing, and what the grid combo and the list signal meanwhile reaches
    // no handler of this part.
    if (m_list) {
        m_list->SetCommitHandler(nullptr);
        QObject::disconnect(m_list, nullptr, this, nullptr);
    }
    if (m_grid) QObject::disconnect(m_grid, nullptr, this, nullptr);
}

void ZRN_ConfigureVideoDisplayDialog::SetData(const ConfigureDisplayData& data) {
    m_columns = std::max(1, data.columns);
    m_rows = std::max(1, data.rows);
    m_maxCells = data.maxCells;
    m_streamTcp = data.streamTcp;
    m_streamTcpMixed = data.streamTcpMixed;
    m_autoplay = data.autoplay;
    m_urls.clear();
    for (int32_t r = 0; r < m_rows; ++r)
        for (int32_t c = 0; c < m_columns; ++c) {
            const size_t index = size_t(c + r * m_columns);
            if (index < data.urls.size() && !data.urls[index].empty()) m_urls[{c, r}] = data.urls[index];
        }
}

void ZRN_ConfigureVideoDisplayDialog::GetData(ConfigureDisplayData& data) const {
    data.columns = m_columns;
    data.rows = m_rows;
    data.maxCells = m_maxCells;
    data.streamTcp = m_streamTcp;
    data.streamTcpMixed = m_streamTcpMixed;
    data.autoplay = m_autoplay;
    data.urls.assign(size_t(std::max(0, m_maxCells)), std::wstring());
    for (int32_t r = 0; r < m_rows; ++r)
        for (int32_t c = 0; c < m_columns; ++c) {
            const size_t index = size_t(c + r * m_columns);
            auto it = m_urls.find({c, r});
            if (index < data.urls.size() && it != m_urls.end()) data.urls[index] = it->second;
        }
}

ZRN_Status ZRN_ConfigureVideoDisplayDialog::GetCellUrl(int32_t column, int32_t row, std::wstring& url) const {
    url.clear();
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows || column + row * m_columns >= m_maxCells)
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    auto it = m_urls.find({column, row});
    if (it != m_urls.end()) url = it->second;
    return ZRN_STATUS_OK;
}

std::wstring ZRN_ConfigureVideoDisplayDialog::NormalizeUrl(const std::wstring& typed) {
    // The white space around the text goes, as it goes when a display file is read.
    const size_t first = typed.find_first_not_of(kWhiteSpace);
    if (first == std::wstring::npos) return std::wstring();
    const std::wstring text = typed.substr(first, typed.find_last_not_of(kWhiteSpace) - first + 1);
    if (SchemeEnd(text) != std::wstring::npos || IsPath(text)) return text;
    std::wstring url = DEFAULT_URL_FORMAT;
    url.replace(url.find(L"%s"), 2, text);
    return url;
}

std::wstring ZRN_ConfigureVideoDisplayDialog::MaskPassword(const std::wstring& url) {
    // A URL ("rtsp:", "file://", ...) has its password read as the streaming client reads it; a
    // path is shown as it is.
    const size_t first = url.find_first_not_of(kWhiteSpace);
    if (first == std::wstring::npos || SchemeLength(url, first) < 2) return url;
    return ZRN_Utf8ToWide(RTSPURL::maskPassword(ZRN_WideToUtf8(url)));
}

std::wstring ZRN_ConfigureVideoDisplayDialog::EditedUrl(const std::wstring& typed, const std::wstring& stored) {
    const std::wstring url = NormalizeUrl(typed);
    if (stored.empty()) return url;
    if (url == NormalizeUrl(MaskPassword(stored))) return NormalizeUrl(stored);
    // Only a URL has a password that MaskPassword hid; a path was shown as it is.
    if (url.empty() || SchemeLength(url, 0) < 2) return url;
    return ZRN_Utf8ToWide(RTSPURL::unmaskPassword(ZRN_WideToUtf8(url), ZRN_WideToUtf8(stored)));
}

bool ZRN_ConfigureVideoDisplayDialog::OnInitDialog() {
    m_list = dynamic_cast<ZRN_ListCtrlEdit*>(GetDlgItem(IDC_LIST));
    m_grid = GetDlgItemAs<QComboBox>(IDC_GRID);
    if (!m_list || !m_grid) {
        ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        return false;
    }

    BindConstraintText(IDC_SOURCES_LABEL, "CX[.1]", this);
    BindConstraintText(IDC_LIST, "CX+CY", this);
    BindConstraintText(IDC_STREAM_TCP, "CX+Y", this);
    BindConstraintText(IDC_AUTOPLAY, "CX+Y", this);
    BindConstraintText(ZRN_IDOK, "X+Y", this);
    BindConstraintText(ZRN_IDCANCEL, "X+Y", this);

    m_grid->setEditable(true);
    m_grid->setInsertPolicy(QComboBox::NoInsert);
    for (const wchar_t* grid : kGrids) m_grid->addItem(QString::fromWCharArray(grid));
    const QString current = QStringLiteral("%1x%2").arg(m_columns).arg(m_rows);
    int index = m_grid->findText(current, Qt::MatchStartsWith);
    if (index < 0) {
        m_grid->addItem(current);
        index = m_grid->count() - 1;
    }
    m_grid->setCurrentIndex(index);

    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(16 + 2);
    // URLs differ at their end (port, path): a cell too narrow for its URL shows the end.
    m_list->setTextElideMode(Qt::ElideLeft);
    m_list->SetCommitHandler([this](const ZRN_ListCtrlEditNotify& n) {
        return OnCommit(n.m_column, n.m_row, n.m_text ? *n.m_text : std::wstring());
    });
    RebuildList(m_columns, m_rows);
    m_list->selectRow(0);

    QObject::connect(m_grid, &QComboBox::activated, this, [this](int i) { ApplyGrid(m_grid->itemText(i).toStdWString()); });
    QObject::connect(m_grid, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!text.isEmpty()) ApplyGrid(text.toStdWString());
    });
    QObject::connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column >= 1 && column - 1 < m_columns && row < m_rows) BeginCellEdit(column, row);
    });
    QObject::connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_rebuilding) return;
        m_editColumn = 0;
        m_endCount = 0;
    });

    if (auto* tcp = GetDlgItemAs<QCheckBox>(IDC_STREAM_TCP)) {
        if (m_streamTcpMixed) {
            // Partly checked while the cells differ; the first click sets them all, and the box
            // then only turns on and off.
            tcp->setTristate(true);
            tcp->setCheckState(Qt::PartiallyChecked);
            QObject::connect(tcp, &QCheckBox::clicked, tcp, [tcp] { tcp->setTristate(false); });
        } else {
            tcp->setChecked(m_streamTcp);
        }
    }
    if (auto* autoplay = GetDlgItemAs<QCheckBox>(IDC_AUTOPLAY)) autoplay->setChecked(m_autoplay);
    // The saved place is taken when the dialog first shows: the geometry layout takes the size the
    // template gives as the one its controls are laid out for, and as the least size.
    return true;
}

void ZRN_ConfigureVideoDisplayDialog::ApplySavedPosition() {
    const ZRN_SettingRect::Rect r = ZRN_SettingsVistane::GetInstance().m_configWndRect.Value();
    if (r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1) return;
    if (r.right <= r.left || r.bottom <= r.top) return;
    const QRect wanted(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
    // Not framed yet: the frame of the window it belongs to stands for its own, which it gets
    // later (showEvent and KeepFrameOnScreen).
    QMargins frame;
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        frame = DialogFrameMargins(owner);
    setGeometry(DialogOnWorkArea(wanted, frame, minimumSize()));
}

void ZRN_ConfigureVideoDisplayDialog::showEvent(QShowEvent* event) {
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        ApplySavedPosition();
        m_frameUnseen = true;
    }
    ZRN_Dialog::showEvent(event);
}

void ZRN_ConfigureVideoDisplayDialog::KeepFrameOnScreen() {
    // Once, when the window manager has framed the dialog after it first showed: a frame that
    // does not fit on the screen (a saved place from a larger screen or scale) is brought onto it.
    if (!m_frameUnseen || !isVisible() || isMaximized() || isFullScreen()) return;
    const QMargins frame = DialogFrameMargins(this);
    if (frame.isNull()) return;
    m_frameUnseen = false;
    const QRect placed = DialogOnWorkArea(geometry(), frame, minimumSize());
    if (placed != geometry()) setGeometry(placed);
}

void ZRN_ConfigureVideoDisplayDialog::moveEvent(QMoveEvent* event) {
    ZRN_Dialog::moveEvent(event);
    KeepFrameOnScreen();
}

void ZRN_ConfigureVideoDisplayDialog::done(int result) {
    const QRect g = geometry();
    ZRN_SettingsVistane::GetInstance().m_configWndRect.Set({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    ZRN_Dialog::done(result);
}

void ZRN_ConfigureVideoDisplayDialog::Beep() {
    ++m_beeps;
    QApplication::beep();
}

ZRN_Status ZRN_ConfigureVideoDisplayDialog::ApplyGrid(const std::wstring& text) {
    const size_t x = text.find(L'x');
    if (text.empty() || x == std::wstring::npos) {
        Beep();
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    const int32_t columns = LeadingInt(text, 0), rows = LeadingInt(text, x + 1);
    if (columns <= 0 || rows <= 0 || int64_t(columns) * rows > m_maxCells) {
        Beep();
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    RebuildList(columns, rows);
    return ZRN_STATUS_OK;
}

void ZRN_ConfigureVideoDisplayDialog::RebuildList(int32_t columns, int32_t rows) {
    m_rebuilding = true;
    const QModelIndexList selected = m_list->selectionModel() ? m_list->selectionModel()->selectedRows() : QModelIndexList();
    const int32_t selectedRow = selected.isEmpty() ? 0 : selected.first().row();
    m_list->EndEdit();
    m_columns = columns;
    m_rows = rows;
    m_list->clear();
    m_list->setColumnCount(columns + 1);
    m_list->setRowCount(rows);
    QStringList titles{QStringLiteral("*")};
    for (int32_t c = 1; c <= columns; ++c) titles << QStringLiteral("Column %1").arg(c);
    m_list->setHorizontalHeaderLabels(titles);
    m_list->SetColumnType(0, ZRN_ListCtrlEdit::ZRN_EDITTYPE_NONE);
    for (int32_t c = 1; c <= columns; ++c) m_list->SetColumnType(c, ZRN_ListCtrlEdit::ZRN_EDITTYPE_TEXT);
    for (int32_t r = 0; r < rows; ++r) {
        m_list->setItem(r, 0, new QTableWidgetItem(QStringLiteral("Row %1").arg(r + 1)));
        for (int32_t c = 0; c < columns; ++c) {
            m_list->setItem(r, c + 1, new QTableWidgetItem());
            auto it = m_urls.find({c, r});
            ShowCellUrl(c + 1, r, it == m_urls.end() ? std::wstring() : it->second);
        }
    }
    ResizeColumns();
    const int32_t row = selectedRow < rows ? selectedRow : rows - 1;
    m_list->selectRow(row);
    m_list->setCurrentCell(row, 0);
    m_rebuilding = false;
}

void ZRN_ConfigureVideoDisplayDialog::ResizeColumns() {
    if (!m_list || m_list->columnCount() < 2) return;
    m_list->setColumnWidth(0, kFirstColumnWidth);
    const int width = std::max(0, (m_list->viewport()->width() - kFirstColumnWidth) / (m_list->columnCount() - 1));
    for (int c = 1; c < m_list->columnCount(); ++c) m_list->setColumnWidth(c, width);
}

void ZRN_ConfigureVideoDisplayDialog::resizeEvent(QResizeEvent* event) {
    ZRN_Dialog::resizeEvent(event);
    ResizeColumns();
    KeepFrameOnScreen();
}

void ZRN_ConfigureVideoDisplayDialog::BeginCellEdit(int32_t listColumn, int32_t row) {
    // The editor shows the password as the cell does; OnCommit puts it back where the dots stay.
    auto it = m_urls.find({listColumn - 1, row});
    const std::wstring text = it == m_urls.end() ? std::wstring() : MaskPassword(it->second);
    m_list->BeginEdit(listColumn, row, &text);
}

int ZRN_ConfigureVideoDisplayDialog::OnCommit(int32_t listColumn, int32_t row, const std::wstring& typed) {
    const int32_t column = listColumn - 1;
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows || column + row * m_columns >= m_maxCells) {
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return 0;
    }
    auto stored = m_urls.find({column, row});
    const std::wstring url = EditedUrl(typed, stored == m_urls.end() ? std::wstring() : stored->second);
    if (url.empty())
        m_urls.erase({column, row});
    else
        m_urls[{column, row}] = url;
    ShowCellUrl(listColumn, row, url);
    return 0;
}

void ZRN_ConfigureVideoDisplayDialog::ShowCellUrl(int32_t listColumn, int32_t row, const std::wstring& url) {
    const std::wstring shown = MaskPassword(url);
    m_list->SetCellText(listColumn, row, shown);
    if (QTableWidgetItem* cell = m_list->item(row, listColumn)) cell->setToolTip(QString::fromStdWString(shown));
}

void ZRN_ConfigureVideoDisplayDialog::NextCell() {
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    int32_t row = selected.isEmpty() ? 0 : selected.first().row();
    int32_t column = m_editColumn < 0 ? 1 : m_editColumn + 1;
    if (column > m_columns) {
        ++row;
        column = 1;
        if (row >= m_rows) {
            m_endCount = 1;
            return;
        }
        m_list->selectRow(row);
    }
    m_endCount = 0;
    if (column <= m_columns && row < m_rows) {
        m_editColumn = column;
        BeginCellEdit(column, row);
    }
}

bool ZRN_ConfigureVideoDisplayDialog::PreTranslateMessage(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_list) return ZRN_Dialog::PreTranslateMessage(receiver, event);
    auto* widget = qobject_cast<QWidget*>(receiver);
    const bool inList = widget && (widget == m_list || m_list->isAncestorOf(widget) || m_list->IsEditWindow(widget));
    if (!inList) return ZRN_Dialog::PreTranslateMessage(receiver, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool editing = m_list->GetEditedRow() >= 0;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_endCount == 0) {
            if (editing) {
                m_editColumn = m_list->GetEditedColumn();
                m_list->CommitEdit(false);
            }
            if (m_columns == 1 && m_rows == 1) return true;
            NextCell();
            return true;
        }
        --m_endCount;
        // The default button's part: OK.
        ExecuteCommand(ZRN_IDOK);
        return true;
    case Qt::Key_Escape:
        if (editing) {
            m_list->EndEdit();
            return true;
        }
        reject();
        return true;
    case Qt::Key_F2:
        NextCell();
        return true;
    default:
        return false;
    }
}

void ZRN_ConfigureVideoDisplayDialog::OnOK() {
    if (auto* tcp = GetDlgItemAs<QCheckBox>(IDC_STREAM_TCP)) {
        m_streamTcpMixed = tcp->checkState() == Qt::PartiallyChecked;
        m_streamTcp = tcp->checkState() == Qt::Checked;
    }
    if (auto* autoplay = GetDlgItemAs<QCheckBox>(IDC_AUTOPLAY)) m_autoplay = autoplay->isChecked();
    ZRN_Dialog::OnOK();
}

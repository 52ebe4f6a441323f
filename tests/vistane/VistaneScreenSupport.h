#pragma once
// What the display program's video window shows, read off the display: the colour of a cell, its
// border and error icon, where the cells of a grid lie; and "Configure Display" run in its dialog
// as the user runs it.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include "display/ConfigureVideoDisplayDialog.h"
#include "display/VistaneDoc.h"
#include "vistane/VistaneProgramSupport.h"

// The red of the error icon.
inline const QColor kIconRed(0xD0, 0x20, 0x20);

inline QColor HexColour(const std::string& hex) { return QColor(QString::fromStdString("#" + hex)); }

inline bool ColourNear(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour most of the cell shows, on a grid of points away from its borders (the moving ball
// covers only a few of them).
inline QColor DominantColour(const QImage& image, const QRect& cell) {
    std::vector<QColor> samples;
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 7; ++j) {
            const QPoint at(cell.x() + cell.width() * (10 + 10 * i) / 100, cell.y() + cell.height() * (10 + 10 * j) / 100);
            if (image.rect().contains(at)) samples.push_back(image.pixelColor(at));
        }
    size_t best = 0, bestCount = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        size_t count = 0;
        for (const QColor& other : samples) count += ColourNear(samples[i], other, 24) ? 1 : 0;
        if (count > bestCount) best = i, bestCount = count;
    }
    return samples.empty() ? QColor() : samples[best];
}

// The error icon in the cell's top-left corner.
inline bool HasErrorIcon(const QImage& image, const QRect& cell) {
    for (int y = cell.y() + 4; y < cell.y() + 20; ++y)
        for (int x = cell.x() + 4; x < cell.x() + 20; ++x)
            if (image.rect().contains(x, y) && ColourNear(image.pixelColor(x, y), kIconRed, 40)) return true;
    return false;
}

// The thin border of a cell without a picture, on its inner edges (the grid's layout on the
// screen).
inline bool HasBorder(const QImage& image, const QRect& cell) {
    const QColor border(64, 64, 64);
    if (cell.x() > 0 && !ColourNear(image.pixelColor(cell.x(), cell.y() + cell.height() / 2), border, 24)) return false;
    if (cell.y() > 0 && !ColourNear(image.pixelColor(cell.x() + cell.width() / 2, cell.y()), border, 24)) return false;
    return true;
}

// Where the cells from (column, row) over the span lie in a window of the size, in an even grid:
// cells of the width and height rounded, the last column and row taking what remains.
inline QRect GridCell(const QSize& window, int columns, int rows, int column, int row, int columnSpan = 1,
                      int rowSpan = 1) {
    const int width = (window.width() + columns / 2) / columns, height = (window.height() + rows / 2) / rows;
    const int x = column * width, y = row * height;
    return QRect(x, y, column + columnSpan >= columns ? window.width() - x : columnSpan * width,
                 row + rowSpan >= rows ? window.height() - y : rowSpan * height);
}

// Runs "Configure Display" from its menu as the user does: once its dialog shows, the step runs in
// it, then OK is clicked. False when the menu did not offer the command or the step failed.
inline bool ConfigureInDialog(VistaneProgram& program,
                              const std::function<bool(ZRN_ConfigureVideoDisplayDialog& dialog)>& step) {
    bool done = false;
    QTimer dialogWatch;
    dialogWatch.setInterval(20);
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<ZRN_ConfigureVideoDisplayDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        dialogWatch.stop();
        done = step(*dialog);
        QTest::mouseClick(dialog->GetDlgItemAs<QPushButton>(ZRN_Dialog::ZRN_IDOK), Qt::LeftButton);
    });
    dialogWatch.start();
    const bool chosen = program.Choose(CVistaneDoc::ID_CONFIGURE_DISPLAY);
    dialogWatch.stop();
    return chosen && done;
}

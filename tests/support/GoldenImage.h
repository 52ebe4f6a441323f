#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

// Compares a picture with a reference picture kept with the tests (a path below the source
// tree): same size, and no pixel whose red, green or blue differs by more than the tolerance.
// With ZRN_UPDATE_GOLDEN=1 in the environment the picture is written as the new reference
// instead (and the check fails, so that a run that writes references is never taken for a pass).
inline ::testing::AssertionResult MatchesGolden(const QImage& picture, const std::string& relativePath,
                                                int tolerance = 24) {
    const std::string path = std::string(ZRN_SOURCE_DIR) + "/" + relativePath;
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    if (const char* update = getenv("ZRN_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        if (!actual.save(QString::fromStdString(path), "PNG"))
            return ::testing::AssertionFailure() << "could not write " << path;
        return ::testing::AssertionFailure() << "reference written: " << path;
    }
    QImage expected(QString::fromStdString(path));
    if (expected.isNull()) return ::testing::AssertionFailure() << "no reference picture " << path;
    expected = expected.convertToFormat(QImage::Format_RGB32);
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", reference "
                                             << expected.width() << "x" << expected.height();
    int worst = 0, differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                    std::abs(qBlue(a) - qBlue(e))});
            worst = std::max(worst, d);
            if (d > tolerance) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    std::string name = relativePath;
    std::replace(name.begin(), name.end(), '/', '-');
    const std::string failed = (std::filesystem::temp_directory_path() / ("zrn-actual-" + name)).string();
    actual.save(QString::fromStdString(failed), "PNG");
    return ::testing::AssertionFailure() << differing << " pixels differ by more than " << tolerance
                                         << " (worst " << worst << ", first at " << firstX << "," << firstY
                                         << "); picture written to " << failed;
}

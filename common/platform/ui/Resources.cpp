/*
 * Reads the resource text, parses it and turns the picture files it names into images. Load joins
 * its texts into one buffer for LoadText, which also keeps the folder that ResolveImage puts
 * before file names. Bitmaps and icons come through ReadPicture, which renders drawings and reads
 * other files as they are; the bitmap loaders then make magenta transparent. Install publishes one
 * object for the whole process together with its string table.
 */
#include "platform/ui/Resources.h"
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <atomic>
#include <utility>
#include "core/LogSite.h"
#include "core/StringTable.h"

ZRN_SOURCE_FILE();

namespace {
std::atomic<ZRN_Resources*> g_resources{nullptr};

// The whole text of a resource file, within the size a resource text may have.
ZRN_Status ReadResourceText(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Resources - Failed to open '%S': %S", path.toStdWString().c_str(),
                file.errorString().toStdWString().c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    // The limit holds for the joined text, not for each file: with 5 MiB already read, a further
    // file of 4 MiB is refused.
    if (file.size() + bytes.size() > static_cast<qint64>(ZRN_ResourceScript::ZRN_MAX_TEXT_SIZE)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Resources - '%S' is larger than 8 MiB", path.toStdWString().c_str());
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    bytes += file.readAll();
    // Keeps the last line of one text from running into the first line of the next.
    bytes += '\n';
    return ZRN_STATUS_OK;
}
}  // namespace

ZRN_Status ZRN_Resources::Load(const QString& path, const QStringList& shared) {
    // Cleared before reading, so a file that cannot be opened does not leave the script of an
    // earlier load in place.
    m_script.Clear();
    QByteArray bytes;
    ZRN_Status st = ReadResourceText(path, bytes);
    for (const QString& more : shared) {
        if (st != ZRN_STATUS_OK) break;
        st = ReadResourceText(more, bytes);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Only the first path sets the folder: ":/quorrel/Quorrel.rc" gives ":/quorrel", and pictures
    // named in the shared texts are looked for there as well.
    st = LoadText(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), QFileInfo(path).path());
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Resources - Failed to read '%S'", path.toStdWString().c_str());
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Resources::LoadText(const std::string& text, const QString& folder) {
    m_folder = folder;
    ZRN_Status st = m_script.Parse(text.data(), text.size());
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

std::wstring ZRN_Resources::GetString(int32_t id) const {
    const std::wstring* text = m_script.GetStrings().Find(id);
    return text ? *text : std::wstring();
}

QString ZRN_Resources::ResolveImage(ZRN_ResourceScript::ZRN_eImageKind kind, int32_t id, const char* what) const {
    const std::string* name = m_script.FindImage(kind, id);
    if (!name) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Resources - No %S %d", QString::fromLatin1(what).toStdWString().c_str(), id);
        return QString();
    }
    return m_folder + QLatin1Char('/') + QString::fromStdString(*name);
}

namespace {
// The file name alone decides, in either case of letters: "a.SVG" is rendered, anything else is
// read as a pixel image.
bool IsDrawing(const QString& path) { return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive); }
}  // namespace

QImage ZRN_Resources::ReadPicture(ZRN_ResourceScript::ZRN_eImageKind kind, int32_t id, const char* what, qreal scale,
                                  const QSize& pixels) const {
    const QString path = ResolveImage(kind, id, what);
    // ResolveImage has logged the missing id already, so this returns before the message at the
    // end.
    if (path.isEmpty()) return QImage();
    QImage image;
    if (IsDrawing(path)) {
        QSvgRenderer drawing(path);
        // A drawing that is invalid or has no natural size leaves the image null, which the check
        // at the end logs.
        if (drawing.isValid() && !drawing.defaultSize().isEmpty()) {
            const bool sized = pixels.isValid() && !pixels.isEmpty();
            // A valid pixel size wins over the scale. Otherwise a drawing of 16 x 15 at scale 1.5
            // gives 24 x 22.5, rounded to 24 x 23 pixels.
            const QSize size = sized ? pixels : (QSizeF(drawing.defaultSize()) * scale).toSize();
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, and the drawing need not cover them all.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            drawing.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
            // The painter must let go of the image before the converted one replaces it.
            painter.end();
            // Painting worked on premultiplied colours; ARGB32 holds the plain ones that the
            // magenta test compares.
            image = image.convertToFormat(QImage::Format_ARGB32);
            // An image made for an exact pixel size keeps the ratio 1, so its size in pixels is
            // also its drawn size.
            if (!sized) image.setDevicePixelRatio(scale);
        }
    } else {
        image = QImage(path);
        if (!image.isNull() && pixels.isValid() && !pixels.isEmpty() && image.size() != pixels)
            image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull())
        ZRN_LOG(ZRN_LOG_ERROR, L"Resources - Failed to read %S '%S'", QString::fromLatin1(what).toStdWString().c_str(),
                path.toStdWString().c_str());
    return image;
}

QImage ZRN_Resources::LoadBitmap(int32_t id, qreal scale) const {
    QImage image = ReadPicture(ZRN_ResourceScript::ZRN_IMAGE_BITMAP, id, "bitmap", scale);
    return image.isNull() ? image : KeyMagenta(std::move(image));
}

QImage ZRN_Resources::LoadGreyBitmap(int32_t id, qreal scale) const {
    QImage image = ReadPicture(ZRN_ResourceScript::ZRN_IMAGE_BITMAP, id, "bitmap", scale);
    // Grey pixels have three equal channels, so the keying that follows cannot take one of them
    // for magenta.
    return image.isNull() ? image : KeyMagenta(GreyKeepingMagenta(std::move(image)));
}

QImage ZRN_Resources::RenderBitmap(int32_t id, const QSize& pixels) const {
    QImage image = ReadPicture(ZRN_ResourceScript::ZRN_IMAGE_BITMAP, id, "bitmap", 1.0, pixels);
    return image.isNull() ? image : KeyMagenta(std::move(image));
}

QSize ZRN_Resources::GetBitmapSize(int32_t id) const {
    const QString path = ResolveImage(ZRN_ResourceScript::ZRN_IMAGE_BITMAP, id, "bitmap");
    if (path.isEmpty()) return QSize();
    if (IsDrawing(path)) {
        QSvgRenderer drawing(path);
        return drawing.isValid() ? drawing.defaultSize() : QSize();
    }
    // The reader can take the size from the file's header without decoding the pixels.
    return QImageReader(path).size();
}

QImage ZRN_Resources::LoadIcon(int32_t id, qreal scale) const {
    return ReadPicture(ZRN_ResourceScript::ZRN_IMAGE_ICON, id, "icon", scale);
}

qreal ZRN_Resources::DisplayScale() {
    // Without a GUI application there are no screens to ask, so the cast guards the call and the
    // scale falls back to 1.
    const qreal scale = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qApp->devicePixelRatio() : 1.0;
    return scale > 1.0 ? scale : 1.0;
}

QImage ZRN_Resources::CutStripImage(const QImage& strip, int index, const QSize& size) {
    const qreal scale = strip.devicePixelRatio();
    // The size is the natural one and the cut is in pixels: index 3 of 16 x 15 images in a strip
    // of scale 2 starts at x = 96 and is 32 x 30.
    const QRect cut(QPointF(index * size.width() * scale, 0).toPoint(), (QSizeF(size) * scale).toSize());
    // QRect::right() is the last pixel inside, 127 in that example, so a strip 128 wide still
    // passes. The check is needed because QImage::copy fills what lies outside the strip with
    // transparent pixels instead of failing.
    if (strip.isNull() || index < 0 || cut.right() >= strip.width() || cut.bottom() >= strip.height()) return QImage();
    QImage image = strip.copy(cut);
    image.setDevicePixelRatio(scale);
    return image;
}

QByteArray ZRN_Resources::LoadRawData(int32_t id) const {
    const QString path = ResolveImage(ZRN_ResourceScript::ZRN_IMAGE_RAW, id, "raw data");
    if (path.isEmpty()) return QByteArray();
    QFile file(path);
    // An unreadable file and an empty one both give an empty array; only the log tells them apart.
    if (!file.open(QIODevice::ReadOnly)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Resources - Failed to read '%S'", path.toStdWString().c_str());
        return QByteArray();
    }
    return file.readAll();
}

namespace {
// The picture as ARGB32. A picture of RGB32 (0xffRRGGBB) that nobody shares keeps its pixels in
// place, as opaque ARGB32: a start-up picture is then neither copied nor converted.
QImage ToArgb32(QImage image) {
    if (image.format() == QImage::Format_RGB32) {
        image.reinterpretAsFormat(QImage::Format_ARGB32);
        return image;
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}
}  // namespace

QImage ZRN_Resources::KeyMagenta(QImage source) {
    QImage image = ToArgb32(std::move(source));
    for (int y = 0; y < image.height(); ++y) {
        // scanLine first copies pixels that are still shared, so a caller that moves its picture
        // in can spare that copy.
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask drops the alpha, so 0x80FF00FF counts as magenta too. The 0 written is black
        // with alpha 0.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == 0xFF00FFu) line[x] = 0;
    }
    return image;
}

QImage ZRN_Resources::GreyKeepingMagenta(QImage source) {
    QImage image = ToArgb32(std::move(source));
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Magenta stays as it is, so that KeyMagenta can still find it afterwards.
            if ((p & 0xFFFFFFu) == 0xFF00FFu) continue;
            const float sum = 0.299f * static_cast<float>(qRed(p)) + 0.587f * static_cast<float>(qGreen(p)) +
                              0.114f * static_cast<float>(qBlue(p));
            // Pure red gives 0.299 * 255 = 76.245, cut to 76 in all three channels; the alpha is
            // kept.
            int g = static_cast<int>(sum);
            if (g > 255) g = 255;
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    return image;
}

void ZRN_Resources::Install(ZRN_Resources* resources) {
    // The release pairs with the acquire in Get: a thread that sees the pointer also sees what was
    // loaded before it was installed.
    g_resources.store(resources, std::memory_order_release);
    // The table lies inside the resources object, so null takes both away together.
    ZRN_StringTable::Install(resources ? &resources->m_script.GetStrings() : nullptr);
}

ZRN_Resources* ZRN_Resources::Get() { return g_resources.load(std::memory_order_acquire); }

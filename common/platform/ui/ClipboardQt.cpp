#include "platform/ui/ClipboardQt.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
QString MimeType(uint32_t format) { return QStringLiteral("application/x-zrn-clipboard-format-%1").arg(format); }
}  // namespace

bool ZRN_ClipboardQt::OnGuiThread() const {
    QGuiApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread()) return true;
    ZRN_LOG(ZRN_LOG_ERROR, L"Clipboard - Used without the application or outside its thread");
    return false;
}

bool ZRN_ClipboardQt::Open(void*) {
    if (m_open || !OnGuiThread()) return false;
    m_open = true;
    return true;
}

bool ZRN_ClipboardQt::Close() {
    if (!m_open) return false;
    m_open = false;
    return true;
}

bool ZRN_ClipboardQt::Empty() {
    if (!m_open || !OnGuiThread()) return false;
    QGuiApplication::clipboard()->clear();
    return true;
}

bool ZRN_ClipboardQt::SetData(uint32_t format, const std::vector<uint8_t>& data) {
    if (!m_open || !OnGuiThread()) return false;
    if (format == ZRN_FORMAT_UNICODE_TEXT) {
        // UTF-16LE up to the first zero character.
        std::u16string units;
        units.reserve(data.size() / 2);
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
            if (unit == 0) break;
            units.push_back(unit);
        }
        QGuiApplication::clipboard()->setText(QString::fromStdU16String(units));
        return true;
    }
    auto* mime = new QMimeData;
    mime->setData(MimeType(format),
                  QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

bool ZRN_ClipboardQt::GetData(uint32_t format, std::vector<uint8_t>& data) {
    data.clear();
    if (!m_open || !OnGuiThread()) return false;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return false;
    if (format == ZRN_FORMAT_UNICODE_TEXT) {
        if (!mime->hasText()) return false;
        const std::u16string units = mime->text().toStdU16String();
        data.reserve(units.size() * 2 + 2);
        for (char16_t unit : units) {
            data.push_back(static_cast<uint8_t>(unit & 0xFF));
            data.push_back(static_cast<uint8_t>(unit >> 8));
        }
        data.push_back(0);
        data.push_back(0);
        return true;
    }
    const QString type = MimeType(format);
    if (!mime->hasFormat(type)) return false;
    const QByteArray bytes = mime->data(type);
    data.assign(bytes.begin(), bytes.end());
    return true;
}

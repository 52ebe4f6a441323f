#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <string>
#include "core/ResourceScript.h"
#include "core/Status.h"

// The resources of the running program: its resource text (kept in Qt's resource system, for
// example ":/quorrel/Quorrel.rc") and the picture files it names beside it. Installing the
// resources also installs their string table for the text functions of the core.
class ZRN_Resources {
public:
    // Reads and parses the resource text, followed by the shared texts given (the strings both
    // programs hold); picture paths are taken relative to the first text's folder. Failures are
    // logged; the object then holds nothing.
    ZRN_Status Load(const QString& path, const QStringList& shared = {});
    // The same from a text in memory, its pictures relative to the folder given.
    ZRN_Status LoadText(const std::string& text, const QString& folder);

    const ZRN_ResourceScript& GetScript() const { return m_script; }
    const ZRN_DialogTemplate* FindDialog(int32_t id) const { return m_script.FindDialog(id); }
    const ZRN_MenuTemplate* FindMenu(int32_t id) const { return m_script.FindMenu(id); }
    const ZRN_ToolBarTemplate* FindToolBar(int32_t id) const { return m_script.FindToolBar(id); }
    const ZRN_AcceleratorTable* FindAccelerators(int32_t id) const { return m_script.FindAccelerators(id); }
    // The text of a string id; empty when there is none.
    std::wstring GetString(int32_t id) const;

    // A bitmap resource as 32-bit ARGB, its magenta (0xFF00FF) pixels made transparent; a null
    // image (logged) when the resource or its file is missing or unreadable. A drawing (an SVG
    // file) is rendered at its natural size times the scale, with that scale as its device pixel
    // ratio, so that it paints crisp at its natural size on a screen of that density; a BMP file
    // comes at its own size whatever the scale.
    QImage LoadBitmap(int32_t id, qreal scale = 1.0) const;
    // The same picture with every pixel that is not magenta turned grey
    // (g = 0.299 red + 0.587 green + 0.114 blue, truncated), magenta made transparent.
    QImage LoadGreyBitmap(int32_t id, qreal scale = 1.0) const;
    // The bitmap filling the given size in pixels: a drawing rendered at that size, a BMP file
    // scaled smoothly.
    QImage RenderBitmap(int32_t id, const QSize& pixels) const;
    // The size the bitmap is drawn at on an ordinary screen; empty when it cannot be read.
    QSize GetBitmapSize(int32_t id) const;
    QImage LoadIcon(int32_t id, qreal scale = 1.0) const;
    QByteArray LoadRawData(int32_t id) const;

    // The process-wide resources; none until a program installs them. They must outlive their use.
    static void Install(ZRN_Resources* resources);
    static ZRN_Resources* Get();

    // The density of the densest screen (at least 1): pictures loaded once for every screen are
    // loaded at this scale.
    static qreal DisplayScale();
    // Image `index` of a strip of images of the given natural size side by side, cut from a strip
    // loaded at any scale and keeping that scale; null when the strip is too short.
    static QImage CutStripImage(const QImage& strip, int index, const QSize& size);

    // Magenta to transparency, and the grey form, on an image already loaded.
    static QImage KeyMagenta(QImage image);
    static QImage GreyKeepingMagenta(QImage image);

private:
    QString ResolveImage(ZRN_ResourceScript::ZRN_eImageKind kind, int32_t id, const char* what) const;
    // The picture file of a resource, rendered (a drawing) at the scale or read as it is.
    QImage ReadPicture(ZRN_ResourceScript::ZRN_eImageKind kind, int32_t id, const char* what, qreal scale,
                       const QSize& pixels = QSize()) const;

    ZRN_ResourceScript m_script;
    QString m_folder;
};

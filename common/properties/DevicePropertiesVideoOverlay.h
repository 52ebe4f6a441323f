#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include "core/CriticalSection.h"
#include "overlay/VideoOverlayObjectText.h"
#include "properties/DevicePropertiesBase.h"

class ZRN_Font;
class ZRN_Image;
class ZRN_VideoOverlayObject;

// What a camera draws over its video, element "overlay": the overlay objects in drawing order, the
// bitmap fonts their texts use (by position), a list of images by name, and the size of the
// overlay coordinate space (10000 wide, the height following the output's aspect). Every text
// object holds the group's font and image lists and gets them again whenever they change.
// Reading converts the object kinds of the older layout ("image" and "textpan") into text objects.
//
// Threads: the camera code finds objects by public index from a communication thread while the
// UI thread adds and removes them; the object list is guarded by the group's lock, which is
// always taken before an object's own.
class ZRN_DevicePropertiesVideoOverlay : public ZRN_DevicePropertiesBase {
public:
    using FontList = ZRN_VideoOverlayObjectText::FontList;
    using ImageList = ZRN_VideoOverlayObjectText::ImageList;
    using ObjectList = std::deque<ZRN_VideoOverlayObject*>;

    static constexpr int32_t ZRN_NATIVE_WIDTH = 10000;

    ZRN_DevicePropertiesVideoOverlay();
    ZRN_DevicePropertiesVideoOverlay(const ZRN_DevicePropertiesVideoOverlay& other);
    ~ZRN_DevicePropertiesVideoOverlay() override;
    // The base fields, the aspect and native size (the default font size stays), then copies of
    // every font, image and object; a failed allocation ends the copy after its log line.
    ZRN_DevicePropertiesVideoOverlay& operator=(const ZRN_DevicePropertiesVideoOverlay& other);

    ZRN_DevicePropertiesBase* Clone() const override;
    // Reads the whole element into a fresh group and takes its content only when that succeeds:
    // a damaged element returns its status and leaves this group as it was.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) override;
    // Fonts, the image list when there is an image, the objects. The first failure is returned
    // and the modified flag stays as it was.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    // With deep, also true when an object reports itself modified.
    bool IsModified(bool deep) const override;
    // Model 6, 10 and 12: default font 16 points; model 9: 36 points and a 16:9 picture.
    void SetModelType(int32_t modelType) override;
    std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const override;

    int32_t GetNativeWidth() const { return m_nativeWidth; }
    int32_t GetNativeHeight() const { return m_nativeHeight; }
    // The native height for a video output resolution code (0 720x480 ... 6 704x240); an unknown
    // code gives a square space after a log line.
    void UpdateNativeHeight(int32_t resolutionCode);
    int32_t GetDefaultFontSize() const { return m_defaultFontSize; }
    bool IsWideAspect() const { return m_wideAspect; }

    ZRN_Status GetFont(int32_t index, ZRN_Font** out) const;
    // Takes the font; result 0.
    ZRN_Status AddFont(ZRN_Font* font);
    // The first font; without one, a sans-serif font of the default size is made and added.
    ZRN_Status GetDefaultFont(ZRN_Font** out);
    // ZRN_STATUS_INVALID_PARAMETER for a font not in the group, ZRN_STATUS_INVALID_CALL for one a
    // text uses; otherwise texts after it move down one index, and the pointer is cleared.
    ZRN_Status RemoveFont(ZRN_Font** font);
    // Takes the image under the name; one stored under that name before is deleted.
    ZRN_Status SetImage(ZRN_Image* image, const std::wstring& name);
    // Removes and deletes the image (found by identity); texts that name it are left alone.
    ZRN_Status RemoveImage(ZRN_Image** image);
    // Takes the object; a text object gets the lists, and the default font when there is none yet.
    ZRN_Status AddObject(ZRN_VideoOverlayObject* object);
    // Deletes the object and the image it alone showed; clears the pointer.
    ZRN_Status RemoveObject(ZRN_VideoOverlayObject** object);
    // The object with that public index; else the first without one (-1), which gets it; else null.
    ZRN_VideoOverlayObject* GetObjectByPublicIndex(int32_t index);
    // Deletes every object, font and image; the modified flag is cleared.
    void ClearAll();

    // The lists, for the editor and the renderer (the object list under GetLock()).
    const FontList& GetFonts() const { return m_fonts; }
    const ImageList& GetImages() const { return m_images; }
    const ObjectList& GetObjects() const { return m_objects; }
    ZRN_CriticalSection& GetLock() const { return m_lock; }

    // Hands the lists to every text object again; without markDirty an object that was not
    // modified before stays unmodified.
    void RefreshFontLinks(bool markDirty);
    void RefreshImageLinks(bool markDirty);

private:
    ZRN_Status ReadContent(ZRN_XmlReader& reader, ZRN_Token* parent);
    ZRN_Status ReadImageObject(ZRN_XmlReader& reader);
    ZRN_Status ReadPanObject(ZRN_XmlReader& reader);
    ZRN_Status ReadImageList(ZRN_XmlReader& reader);
    ZRN_Status WriteImageList(ZRN_XmlWriter& writer);
    // Deletes the image that the text object names when no other text object names it.
    void ReleaseObjectImage(const ZRN_VideoOverlayObject* object);
    // Moves the content of the other group into this one (the other keeps this one's old content).
    void SwapContent(ZRN_DevicePropertiesVideoOverlay& other);

    mutable ZRN_CriticalSection m_lock;
    int32_t m_defaultFontSize = 16;
    bool m_wideAspect = false;
    FontList m_fonts;
    ImageList m_images;
    ObjectList m_objects;
    int32_t m_nativeWidth = ZRN_NATIVE_WIDTH;
    int32_t m_nativeHeight = ZRN_NATIVE_WIDTH;
};

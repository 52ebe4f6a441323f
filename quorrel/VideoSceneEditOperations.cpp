// The operations of the editing scene on its selection and on the overlay group's objects, fonts
// and images.
#include <QFont>
#include <algorithm>
#include <new>
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "overlay/Bitmap.h"
#include "overlay/Font.h"
#include "overlay/FontDescription.h"
#include "overlay/VideoOverlayObjectImage.h"
#include "overlay/VideoOverlayObjectText.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "VideoSceneEdit.h"
#include "VideoSceneElementOverlay.h"

// Reads and changes the selected overlays by handing small visitors to WalkSelection, which calls
// them for one selected object after another under the scene's lock. Visitors that look for a
// common value write it to a variable of the caller and stop the walk at the first difference.
// Setters that change text, font or image run a second walk to lay the elements out again, then
// ask for a repaint. The other methods add and remove elements, fonts and images of the overlay
// group. Where both locks are held, the scene's is taken first, then the group's.
ZRN_SOURCE_FILE();

namespace {
using Label = ZRN_VideoOverlayObjectText::ZRN_ePredefinedLabel;
constexpr int32_t kModelHd = 9;

// The cast is unchecked, so the object must be of ZRN_TYPE_TEXT. Callers use it inside VisitText,
// which WalkSelection calls for that type alone, or test GetType() first.
ZRN_VideoOverlayObjectText* AsText(ZRN_VideoOverlayObject* object) {
    return static_cast<ZRN_VideoOverlayObjectText*>(object);
}

// The first object sets the type and later ones are compared with it. A selection of text, text,
// image ends the walk at the third object with -1.
class ZRN_GetSelType : public ZRN_SelectionVisitor {
public:
    explicit ZRN_GetSelType(int32_t& type) : m_type(type) {}
    void VisitObject(ZRN_SelectionVisitContext& context, ZRN_VideoOverlayObject* object) override {
        if (context.m_index == 0) {
            m_type = object->GetType();
        } else if (m_type != object->GetType()) {
            m_type = -1;
            context.m_continue = 0;
        }
    }
    int32_t& m_type;
};

// VisitObject counts objects of every kind, while the two flags come from text objects only. A
// selected ZRN_TYPE_IMAGE object therefore raises m_count but sets neither m_hasText nor
// m_hasImage.
class ZRN_GetSelDetails : public ZRN_SelectionVisitor {
public:
    ZRN_GetSelDetails(ZRN_SelectionDetails& details, const ZRN_DevicePropertiesVideoOverlay* group)
        : m_details(details), m_group(group) {}
    void VisitObject(ZRN_SelectionVisitContext&, ZRN_VideoOverlayObject*) override { ++m_details.m_count; }
    void VisitText(ZRN_SelectionVisitContext&, ZRN_VideoOverlayObject* object) override {
        const std::wstring name = AsText(object)->GetImageName();
        bool available = false;
        if (m_group && !name.empty()) {
            // The iterator stays valid only while the group's map does not change, so the group's
            // lock must be held here. GetSelectionDetails takes it around the whole walk.
            auto it = m_group->GetImages().find(name);
            // A name stored with a null image counts as unavailable, just like a name that is
            // missing, and the object is then reported as text.
            available = it != m_group->GetImages().end() && it->second;
        }
        if (available)
            m_details.m_hasImage = true;
        else
            m_details.m_hasText = true;
    }
    ZRN_SelectionDetails& m_details;
    const ZRN_DevicePropertiesVideoOverlay* m_group;
};

class ZRN_SetPredefinedText : public ZRN_SelectionVisitor {
public:
    explicit ZRN_SetPredefinedText(const std::vector<Label>& labels) : m_labels(labels) {}
    void VisitText(ZRN_SelectionVisitContext&, ZRN_VideoOverlayObject* object) override {
        // An object that still named an available image would be counted as an image by
        // ZRN_GetSelDetails, so the name is emptied along with setting the labels.
        AsText(object)->SetImageName(L"");
        AsText(object)->SetFields(m_labels);
    }
    const std::vector<Label>& m_labels;
};

class ZRN_AppendPredefinedText : public ZRN_SelectionVisitor {
public:
    explicit ZRN_AppendPredefinedText(const std::vector<Label>& labels) : m_labels(labels) {}
    // Unlike ZRN_SetPredefinedText, this does not touch the object's image name.
    void VisitText(ZRN_SelectionVisitContext&, ZRN_VideoOverlayObject* object) override {
        AsText(object)->AppendFields(m_labels);
    }
    const std::vector<Label>& m_labels;
};

class ZRN_SetFontIndex : public ZRN_SelectionVisitor {
public:
    explicit ZRN_SetFontIndex(int32_t index) : m_index(index) {}
    void VisitText(ZRN_SelectionVisitContext&, ZRN_VideoOverlayObject* object) override {
        AsText(object)->SetFontIndex(m_index);
    }
    int32_t m_index;
};

class ZRN_GetFontIndex : public ZRN_SelectionVisitor {
public:
    explicit ZRN_GetFontIndex(int32_t& index) : m_index(index) {}
    void VisitText(ZRN_SelectionVisitContext& context, ZRN_VideoOverlayObject* object) override {
        const int32_t index = AsText(object)->GetFontIndex();
        // context.m_index cannot tell the first text, because image objects advance it too. With
        // an image followed by a text, the text is visited at index 1, so m_seen decides instead.
        if (!m_seen) {
            m_index = index;
            m_seen = true;
        } else if (index != m_index) {
            // The caller's variable also starts at -1, so differing fonts and a selection without
            // texts give the same answer.
            m_index = -1;
            context.m_continue = 0;
        }
    }
    int32_t& m_index;
    bool m_seen = false;
};

class ZRN_GetElementColor : public ZRN_SelectionVisitor {
public:
    ZRN_GetElementColor(ZRN_Color& color, int32_t type) : m_color(color), m_type(type) {}
    void VisitObject(ZRN_SelectionVisitContext& context, ZRN_VideoOverlayObject* object) override {
        // Stays 0 when the object's kind lacks the requested type, and still takes part in the
        // comparison. For type 0, a text with fore colour 0xFFFF0000 followed by an image compares
        // 0 with 0xFFFF0000 and ends as a mixed selection.
        ZRN_Color candidate(0u);
        if (object->GetType() == ZRN_VideoOverlayObject::ZRN_TYPE_TEXT) {
            ZRN_VideoOverlayObjectText* text = AsText(object);
            if (m_type == 0) candidate = text->GetForeColor();
            if (m_type == 1) candidate = text->GetBackColor();
            if (m_type == 2) candidate = text->GetBorderColor();
        } else if (object->GetType() == ZRN_VideoOverlayObject::ZRN_TYPE_IMAGE && m_type == 3) {
            candidate = static_cast<ZRN_VideoOverlayObjectImage*>(object)->GetColorKey();
        }
        if (context.m_index == 0) {
            m_color = candidate;
        } else if (!(candidate == m_color)) {
            m_color = ZRN_Color(0xFF000000u);
            context.m_continue = 0;
        }
    }
    ZRN_Color& m_color;
    int32_t m_type;
};

class ZRN_SetText : public ZRN_SelectionVisitor {
public:
    explicit ZRN_SetText(const std::wstring& text) : m_text(text) {}
    void VisitText(ZRN_SelectionVisitContext&, ZRN_VideoOverlayObject* object) override {
        AsText(object)->SetText(m_text.c_str());
    }
    const std::wstring& m_text;
};

// The text every selected text object holds under the getter; empty when two differ.
class ZRN_GetCommonText : public ZRN_SelectionVisitor {
public:
    using Getter = std::wstring (*)(ZRN_VideoOverlayObjectText*);
    ZRN_GetCommonText(std::wstring& text, Getter get) : m_text(text), m_get(get) {}
    void VisitText(ZRN_SelectionVisitContext& context, ZRN_VideoOverlayObject* object) override {
        const std::wstring text = m_get(AsText(object));
        // As in ZRN_GetFontIndex, the first text need not be the first object of the walk, so a
        // flag of its own marks it.
        if (!m_seen) {
            m_text = text;
            m_seen = true;
        } else if (text != m_text) {
            m_text.clear();
            context.m_continue = 0;
        }
    }
    std::wstring& m_text;
    Getter m_get;
    bool m_seen = false;
};

class ZRN_SetNativeResolution : public ZRN_SelectionVisitor {
public:
    explicit ZRN_SetNativeResolution(const ZRN_Size& size) : m_size(size) {}
    void VisitObject(ZRN_SelectionVisitContext& context, ZRN_VideoOverlayObject*) override {
        context.m_element->SetNativeResolution(m_size.m_cx, m_size.m_cy);
    }
    ZRN_Size m_size;
};

class ZRN_GetNativeResolution : public ZRN_SelectionVisitor {
public:
    explicit ZRN_GetNativeResolution(ZRN_Size& size) : m_size(size) {}
    void VisitObject(ZRN_SelectionVisitContext& context, ZRN_VideoOverlayObject* object) override {
        const ZRN_Size size = object->GetNativeResolution();
        if (context.m_index == 0) {
            m_size = size;
        } else if (size.m_cx != m_size.m_cx || size.m_cy != m_size.m_cy) {
            // One differing side is enough: 1920 x 1080 followed by 1920 x 1200 gives (0, 0).
            m_size = ZRN_Size(0, 0);
            context.m_continue = 0;
        }
    }
    ZRN_Size& m_size;
};

// Works on text objects because an overlay made by AddImageObject is a text object with an image
// field. Objects of ZRN_TYPE_IMAGE are left as they are.
class ZRN_SetImageIndex : public ZRN_SelectionVisitor {
public:
    explicit ZRN_SetImageIndex(const std::wstring& name) : m_name(name) {}
    void VisitText(ZRN_SelectionVisitContext&, ZRN_VideoOverlayObject* object) override {
        AsText(object)->SetImageField(m_name.c_str());
    }
    const std::wstring& m_name;
};

class ZRN_SetUpdateLocked : public ZRN_SelectionVisitor {
public:
    explicit ZRN_SetUpdateLocked(bool locked) : m_locked(locked) {}
    void VisitObject(ZRN_SelectionVisitContext& context, ZRN_VideoOverlayObject*) override {
        context.m_element->SetUpdateLocked(m_locked);
    }
    bool m_locked;
};

class ZRN_AutoSize : public ZRN_SelectionVisitor {
public:
    void VisitObject(ZRN_SelectionVisitContext& context, ZRN_VideoOverlayObject*) override {
        context.m_element->Layout();
    }
};
}  // namespace

// Calls VisitObject for each object and then VisitText or VisitImage by its type, so a visitor
// overrides only what it needs. GetSelectionDetails calls this with the scene's lock already held,
// so that lock must allow the same thread to take it again.
void ZRN_VideoSceneEdit::WalkSelection(ZRN_SelectionVisitor& visitor) {
    ZRN_Lock lock(m_lock);
    ZRN_SelectionVisitContext context;
    // A copy: a visitor may lay elements out, never change the selection.
    const std::deque<ZRN_VideoSceneElementOverlay*> selection = m_selection;
    for (ZRN_VideoSceneElementOverlay* element : selection) {
        ZRN_VideoOverlayObject* object = element->GetObject();
        // Skipped before the counter moves, so m_index is still 0 at the first element that has an
        // object. Visitors that compare values rely on this to recognise the first one.
        if (!object) continue;
        context.m_element = element;
        visitor.VisitObject(context, object);
        // A stop requested in VisitObject also skips the type-specific call for the same object.
        if (!context.m_continue) break;
        if (object->GetType() == ZRN_VideoOverlayObject::ZRN_TYPE_TEXT)
            visitor.VisitText(context, object);
        else if (object->GetType() == ZRN_VideoOverlayObject::ZRN_TYPE_IMAGE)
            visitor.VisitImage(context, object);
        if (!context.m_continue) break;
        // Counts visited objects, not positions in m_selection: if the first of three elements has
        // no object, the other two are seen as 0 and 1.
        ++context.m_index;
    }
}

// Must run after the walk that makes the change, since Layout has to see the new content.
void ZRN_VideoSceneEdit::AutoSizeSelection() {
    ZRN_AutoSize autoSize;
    WalkSelection(autoSize);
    Invalidate(nullptr);
}

// The result stays -1 when nothing is selected, because the visitor then never writes to it.
// IsUniformSelection therefore returns false for an empty selection as well as for a mixed one.
int32_t ZRN_VideoSceneEdit::GetSelectionType() {
    int32_t type = -1;
    ZRN_GetSelType visitor(type);
    WalkSelection(visitor);
    return type;
}

void ZRN_VideoSceneEdit::GetSelectionDetails(ZRN_SelectionDetails& details) {
    // The visitor only counts up and sets flags, so old values in the caller's structure have to
    // be cleared first.
    details = ZRN_SelectionDetails();
    ZRN_Lock lock(m_lock);
    ZRN_GetSelDetails visitor(details, m_overlayGroup);
    if (m_overlayGroup) {
        // Held for the whole walk because the visitor searches the group's image map. Without a
        // group there is no map to protect, and every selected text object counts as text.
        ZRN_Lock groupLock(m_overlayGroup->GetLock());
        WalkSelection(visitor);
    } else {
        WalkSelection(visitor);
    }
    // False only when both flags are set, so an empty selection gives true.
    details.m_singleType = !(details.m_hasText && details.m_hasImage);
}

// One selected text object without an available image is enough for false: two with images and one
// without set both flags. An empty selection gives false too.
bool ZRN_VideoSceneEdit::AreSelectedImagesAvailable() {
    ZRN_SelectionDetails details;
    GetSelectionDetails(details);
    return details.m_hasImage && !details.m_hasText;
}

ZRN_Status ZRN_VideoSceneEdit::GetSelectedElementsFontIndex(int32_t& index) {
    index = -1;
    ZRN_GetFontIndex visitor(index);
    WalkSelection(visitor);
    return ZRN_STATUS_OK;
}

// The colour is written only when an object is visited. With an empty selection the caller's value
// stays unchanged and the status is still ZRN_STATUS_OK.
ZRN_Status ZRN_VideoSceneEdit::GetSelectedElementsColor(ZRN_Color& color, int32_t colorType) {
    ZRN_GetElementColor visitor(color, colorType);
    WalkSelection(visitor);
    return ZRN_STATUS_OK;
}

// Leaves the string as the caller passed it when no text object is selected, and empties it when
// two texts differ.
ZRN_Status ZRN_VideoSceneEdit::GetSelectedElementsText(std::wstring& text) {
    ZRN_GetCommonText visitor(text, [](ZRN_VideoOverlayObjectText* object) { return std::wstring(object->GetText()); });
    WalkSelection(visitor);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::GetSelectedElementsNativeResolution(ZRN_Size& size) {
    ZRN_GetNativeResolution visitor(size);
    WalkSelection(visitor);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::GetSelectedElementsImageIndex(std::wstring& name) {
    ZRN_GetCommonText visitor(name, [](ZRN_VideoOverlayObjectText* object) {
        return std::wstring(object->GetImageName());
    });
    WalkSelection(visitor);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::SetSelectedElementsPredefinedText(const std::vector<Label>& labels) {
    ZRN_SetPredefinedText visitor(labels);
    WalkSelection(visitor);
    AutoSizeSelection();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::AppendSelectedElementsPredefinedText(const std::vector<Label>& labels) {
    ZRN_AppendPredefinedText visitor(labels);
    WalkSelection(visitor);
    AutoSizeSelection();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::SetSelectedElementsFontIndex(int32_t index) {
    ZRN_SetFontIndex visitor(index);
    WalkSelection(visitor);
    AutoSizeSelection();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::SetSelectedElementsText(const std::wstring& text) {
    ZRN_SetText visitor(text);
    WalkSelection(visitor);
    AutoSizeSelection();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::SetSelectedElementsImageIndex(const std::wstring& name) {
    ZRN_SetImageIndex visitor(name);
    WalkSelection(visitor);
    AutoSizeSelection();
    return ZRN_STATUS_OK;
}

// Only repaints; unlike the text, font and image setters, it does not start a layout walk.
ZRN_Status ZRN_VideoSceneEdit::SetSelectedElementsNativeResolution(const ZRN_Size& size) {
    ZRN_SetNativeResolution visitor(size);
    WalkSelection(visitor);
    Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::SetSelectedElementsUpdateLocked(bool locked) {
    ZRN_SetUpdateLocked visitor(locked);
    WalkSelection(visitor);
    return ZRN_STATUS_OK;
}

// Loops over the selection itself because WalkSelection returns no status and this method has to
// report a kind that does not fit. Types 0 to 2 belong to text objects and 3 to image objects, the
// same numbering ZRN_GetElementColor reads.
ZRN_Status ZRN_VideoSceneEdit::SetSelectedElementsColor(const ZRN_Color& color, int32_t colorType) {
    {
        ZRN_Lock lock(m_lock);
        for (ZRN_VideoSceneElementOverlay* element : m_selection) {
            ZRN_VideoOverlayObject* object = element->GetObject();
            if (!object) continue;
            if (object->GetType() == ZRN_VideoOverlayObject::ZRN_TYPE_TEXT && colorType >= 0 && colorType <= 2) {
                ZRN_VideoOverlayObjectText* text = AsText(object);
                if (colorType == 0) text->SetForeColor(color);
                if (colorType == 1) text->SetBackColor(color);
                if (colorType == 2) text->SetBorderColor(color);
            } else if (object->GetType() == ZRN_VideoOverlayObject::ZRN_TYPE_IMAGE && colorType == 3) {
                static_cast<ZRN_VideoOverlayObjectImage*>(object)->SetColorKey(color);
            } else {
                return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
            }
        }
    }
    Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

// On success the object is in the overlay group; on any failure it still belongs to the caller,
// which must delete it, and element stays null. It asks for no repaint itself, so AddTextObject
// and AddImageObject do that afterwards.
ZRN_Status ZRN_VideoSceneEdit::AddObjectElement(ZRN_VideoOverlayObject* object, ZRN_VideoSceneElementOverlay*& element) {
    element = nullptr;
    ZRN_Lock lock(m_lock);
    if (!object || !m_overlayGroup) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // Without a camera the choice falls to 0, the same as for every model type other than
    // kModelHd.
    object->SetNativeResolutionByType(m_camera && m_camera->GetModelType() == kModelHd ? 4 : 0);
    object->SetRect(ZRN_Rect(220, 220, 0, 0));
    ZRN_VideoSceneElementOverlay* made = new (std::nothrow) ZRN_VideoSceneElementOverlay(object);
    if (!made) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    made->SetEditMode(m_editMode);
    const ZRN_Status st = m_overlayGroup->AddObject(object);
    if (st != ZRN_STATUS_OK) {
        // The object has to be released from the element before the delete, because the caller
        // still owns it and AddTextObject deletes it on this path.
        made->DetachObject();
        delete made;
        return ZRN_FAIL(st);
    }
    m_overlayElements.push_back(made);
    // The element joins a scene that may already be showing, so it is given the current display
    // format and view rectangle here.
    made->SetDisplayFormat(m_displaySize, m_format, m_allocator);
    made->SetViewRect(m_viewRect);
    element = made;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::AddTextObject(ZRN_VideoSceneElementOverlay*& element) {
    element = nullptr;
    ZRN_Status st = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        if (!m_overlayGroup) {
            st = ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        } else {
            ZRN_Font* font = nullptr;
            // Called for its status: no text is made when the group cannot supply a default font.
            // The pointer itself is not used further.
            st = m_overlayGroup->GetDefaultFont(&font);
            if (st != ZRN_STATUS_OK) {
                ZRN_FAIL(st);
            } else {
                ZRN_VideoOverlayObjectText* text = new (std::nothrow) ZRN_VideoOverlayObjectText();
                if (!text) {
                    st = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
                } else {
                    std::wstring label;
                    LoadStringResource(STRING_TEXT_LABEL, label);
                    // Keeps the new overlay from starting without visible text when the string
                    // resource yields nothing.
                    if (label.empty()) label = L"Text Label";
                    text->SetText(label.c_str());
                    st = AddObjectElement(text, element);
                    if (st != ZRN_STATUS_OK) {
                        delete text;
                        ZRN_FAIL(st);
                    }
                }
            }
        }
    }
    // Reached on failure as well, after the block has released the scene's lock.
    Invalidate(nullptr);
    return st;
}

ZRN_Status ZRN_VideoSceneEdit::AddImageObject(const ZRN_Image& image, const std::wstring& name,
                                              ZRN_VideoSceneElementOverlay*& element) {
    element = nullptr;
    ZRN_Status st = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        // Neither object is allocated without a group, and the bitmap only once the text exists.
        // The error branches below rely on this: when one of the two is missing, the bitmap is
        // null and only the text needs deleting.
        ZRN_VideoOverlayObjectText* text = m_overlayGroup ? new (std::nothrow) ZRN_VideoOverlayObjectText() : nullptr;
        ZRN_Bitmap* bitmap = text ? new (std::nothrow) ZRN_Bitmap() : nullptr;
        if (!m_overlayGroup) {
            st = ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        } else if (!text || !bitmap) {
            delete text;
            st = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        } else {
            bitmap->CopyFrom(image);
            // The image goes into the group before an object refers to it, so its name can be
            // looked up once the element is set up.
            st = m_overlayGroup->SetImage(bitmap, name);
            if (st != ZRN_STATUS_OK) {
                ZRN_FAIL(st);
                delete text;
                delete bitmap;
            } else {
                text->SetImageField(name.c_str());
                st = AddObjectElement(text, element);
                if (st != ZRN_STATUS_OK) {
                    // Only the text is deleted here, because the group took the bitmap when
                    // SetImage succeeded.
                    delete text;
                    ZRN_FAIL(st);
                }
            }
        }
    }
    Invalidate(nullptr);
    return st;
}

ZRN_Status ZRN_VideoSceneEdit::RemoveAllOverlayElements() {
    {
        ZRN_Lock lock(m_lock);
        while (!m_overlayElements.empty()) {
            ZRN_VideoSceneElementOverlay* element = m_overlayElements.front();
            element->SetSelected(false);
            // The element has to leave the selection before it is deleted, since WalkSelection
            // dereferences the pointers kept in m_selection.
            UpdateSelectionList(element, false);
            m_overlayElements.pop_front();
            if (m_editedElement == element) m_editedElement = nullptr;
            // Fetched before DetachObject, as the pointer is still needed to remove the object
            // from the group once the element is gone.
            ZRN_VideoOverlayObject* object = element->GetObject();
            element->DetachObject();
            delete element;
            if (object && m_overlayGroup) {
                const ZRN_Status st = m_overlayGroup->RemoveObject(&object);
                // A failed removal is reported but does not stop the loop. The element has already
                // left the list, so the loop still ends.
                if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
            }
        }
    }
    Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

QFont ZRN_VideoSceneEdit::FontFromDescription(const ZRN_FontDescription& description) {
    QFont font(QString::fromStdWString(description.m_faceName));
    // Negative heights are character heights in pixels; positive ones cell heights, taken as the
    // pixel size as well.
    const int32_t height = description.m_height < 0 ? -description.m_height : description.m_height;
    // Qt accepts only pixel sizes above 0, so a height of 0 leaves the font at its default size.
    if (height > 0) font.setPixelSize(height);
    font.setWeight(description.m_weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(description.m_italic);
    if (description.m_nonAntialiased) font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

ZRN_FontDescription ZRN_VideoSceneEdit::DescriptionFromFont(const QFont& font) {
    ZRN_FontDescription description;
    description.m_faceName = font.family().toStdWString();
    int32_t pixels = font.pixelSize();
    // pixelSize() is -1 for a font set in points, so the size is converted at 96 dots per inch and
    // rounded. 12 points give 12 * 96 / 72 + 0.5 = 16.5, cut to 16 pixels and stored as height
    // -16.
    if (pixels <= 0) pixels = int32_t(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    description.m_height = -pixels;
    // Reduces the weight to two steps. FontFromDescription splits at 600, so 700 comes back as
    // bold and 400 as normal.
    description.m_weight = font.weight() >= QFont::DemiBold ? 700 : 400;
    description.m_italic = font.italic();
    description.m_nonAntialiased = true;
    return description;
}

int32_t ZRN_VideoSceneEdit::GetFontCount() {
    ZRN_Lock lock(m_lock);
    if (!m_overlayGroup) return 0;
    ZRN_Lock groupLock(m_overlayGroup->GetLock());
    return int32_t(m_overlayGroup->GetFonts().size());
}

// The caller's font is assigned only after both the lookup and the conversion succeed, so a
// failure leaves it unchanged.
ZRN_Status ZRN_VideoSceneEdit::GetFontAsGdi(int32_t index, QFont& font) {
    ZRN_Lock lock(m_lock);
    if (!m_overlayGroup) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Font* bitmapFont = nullptr;
    ZRN_Status st = m_overlayGroup->GetFont(index, &bitmapFont);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_FontDescription description;
    st = bitmapFont->CreateGdiFont(description);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    font = FontFromDescription(description);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::AddFontFromGdi(const QFont& font) {
    ZRN_Lock lock(m_lock);
    if (!m_overlayGroup) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Font* bitmapFont = new (std::nothrow) ZRN_Font();
    if (!bitmapFont) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = bitmapFont->CreateFromGdiFont(DescriptionFromFont(font));
    // The group takes the font only if AddFont succeeds; after a failure of either step it is
    // still owned here and is deleted below.
    if (st == ZRN_STATUS_OK) st = m_overlayGroup->AddFont(bitmapFont);
    if (st != ZRN_STATUS_OK) {
        delete bitmapFont;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Rebuilds the existing font object in place, so its index stays the same and texts using it need
// no new one. All elements of the scene are checked, not just the selected ones.
ZRN_Status ZRN_VideoSceneEdit::ReplaceFontFromGdi(int32_t index, const QFont& font) {
    ZRN_Status st = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        ZRN_Font* bitmapFont = nullptr;
        st = m_overlayGroup ? m_overlayGroup->GetFont(index, &bitmapFont) : ZRN_STATUS_INVALID_CALL;
        if (st == ZRN_STATUS_OK) st = bitmapFont->CreateFromGdiFont(DescriptionFromFont(font));
        if (st == ZRN_STATUS_OK) {
            for (ZRN_VideoSceneElementOverlay* element : m_overlayElements) {
                ZRN_VideoOverlayObject* object = element->GetObject();
                if (object && object->GetType() == ZRN_VideoOverlayObject::ZRN_TYPE_TEXT &&
                    AsText(object)->GetFontIndex() == index) {
                    // The text's own properties have not changed, only the font behind its index,
                    // so the object is marked as modified by hand before the layout.
                    object->SetModified(true);
                    element->Layout();
                }
            }
        }
    }
    Invalidate(nullptr);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::RemoveAllFonts() {
    ZRN_Lock lock(m_lock);
    // No group means there is nothing to remove, which counts as success here, while
    // AddFontFromGdi reports an invalid call.
    if (!m_overlayGroup) return ZRN_STATUS_OK;
    for (;;) {
        ZRN_Font* font = nullptr;
        {
            // The group's lock covers only the look at the list and is released before RemoveFont
            // is called.
            ZRN_Lock groupLock(m_overlayGroup->GetLock());
            if (m_overlayGroup->GetFonts().empty()) break;
            font = m_overlayGroup->GetFonts().front();
        }
        const ZRN_Status st = m_overlayGroup->RemoveFont(&font);
        // Has to return, because a font that could not be removed would stay at the front and be
        // tried again without end.
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

int32_t ZRN_VideoSceneEdit::GetImageCount() {
    ZRN_Lock lock(m_lock);
    if (!m_overlayGroup) return 0;
    ZRN_Lock groupLock(m_overlayGroup->GetLock());
    return int32_t(m_overlayGroup->GetImages().size());
}

ZRN_Status ZRN_VideoSceneEdit::AddImage(const ZRN_Image& image, const std::wstring& name) {
    ZRN_Lock lock(m_lock);
    if (!m_overlayGroup) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Bitmap* bitmap = new (std::nothrow) ZRN_Bitmap();
    if (!bitmap) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = bitmap->CopyFrom(image);
    // A bitmap that could not be copied never reaches the group. Once SetImage succeeds the group
    // keeps the bitmap, so only the failure path deletes it.
    if (st == ZRN_STATUS_OK) st = m_overlayGroup->SetImage(bitmap, name);
    if (st != ZRN_STATUS_OK) {
        delete bitmap;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Works like RemoveAllFonts: takes the first image under the group's lock, removes it after
// releasing that lock, and repeats until the map is empty or a removal fails.
ZRN_Status ZRN_VideoSceneEdit::RemoveAllImages() {
    ZRN_Lock lock(m_lock);
    if (!m_overlayGroup) return ZRN_STATUS_OK;
    for (;;) {
        ZRN_Image* image = nullptr;
        {
            ZRN_Lock groupLock(m_overlayGroup->GetLock());
            if (m_overlayGroup->GetImages().empty()) break;
            image = m_overlayGroup->GetImages().begin()->second;
        }
        const ZRN_Status st = m_overlayGroup->RemoveImage(&image);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

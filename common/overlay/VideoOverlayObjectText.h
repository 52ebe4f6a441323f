#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>
#include "core/Color.h"
#include "core/Variant.h"
#include "overlay/VideoOverlayObject.h"

class ZRN_Font;

// A text overlay: a text whose field tokens ('%NAME%', '%TIME%', ... see the field table) stand
// for live values of the camera, the clock and the video statistics, drawn with a bitmap font of
// the overlay group in three colours (glyph, cell background, one-pixel outline). A text that
// selects an image of the group's image list ('%IMAGE#name%') draws that image instead.
//
// The text is parsed into labels: literal runs and fields, in text order. Update refreshes every
// field's value and marks the object dirty when one changed; rasterising then redraws only the
// characters after the first one that differs from what the texture already shows.
class ZRN_VideoOverlayObjectText : public ZRN_VideoOverlayObject {
public:
    // The fields; 0 is literal text.
    enum ZRN_ePredefinedLabel : int32_t {
        ZRN_LABEL_TEXT = 0,
        ZRN_LABEL_NAME = 1,
        ZRN_LABEL_PRESET = 2,
        ZRN_LABEL_PAN = 3,
        ZRN_LABEL_TILT = 4,
        ZRN_LABEL_SERIALADDRESS = 5,
        ZRN_LABEL_SERIALPROTOCOL = 6,
        ZRN_LABEL_BAUD = 7,
        ZRN_LABEL_IPADDRESS = 8,
        ZRN_LABEL_MACADDRESS = 9,
        ZRN_LABEL_VERSION = 10,
        ZRN_LABEL_DATE = 11,
        ZRN_LABEL_YYYY = 12,
        ZRN_LABEL_MM = 13,
        ZRN_LABEL_MMM = 14,
        ZRN_LABEL_DD = 15,
        ZRN_LABEL_DDD = 16,
        ZRN_LABEL_TIME = 17,
        ZRN_LABEL_HH = 18,
        ZRN_LABEL_MN = 19,
        ZRN_LABEL_SS = 20,
        ZRN_LABEL_VIDEOURL = 21,
        ZRN_LABEL_CPULOAD = 22,
        ZRN_LABEL_CAPTURE_FPS = 23,
        ZRN_LABEL_DROP_FPS = 24,
        ZRN_LABEL_STREAM_FPS = 25,
        ZRN_LABEL_SKIP_FPS = 26,
        ZRN_LABEL_VIDEO_FPS = 27,
        ZRN_LABEL_DEBUG_FPS = 28,
        ZRN_LABEL_LAST = 28,
    };

    // One parsed piece of the text: a literal (its characters as Unicode text) or a field (its
    // value, unset until the first update).
    struct ZRN_stLabel {
        int32_t m_id = ZRN_LABEL_TEXT;
        ZRN_Variant m_value;
    };

    // The overlay group's lists, which the object reads but does not own.
    using FontList = std::deque<ZRN_Font*>;
    using ImageList = std::map<std::wstring, ZRN_Image*>;

    ZRN_VideoOverlayObjectText();
    ~ZRN_VideoOverlayObjectText() override;

    ZRN_VideoOverlayObject* Clone() const override;
    ZRN_eType GetType() const override { return ZRN_TYPE_TEXT; }
    // The image's size when the text shows an image; else the measured text with its width
    // raised to the next multiple of 8 above it; 32 x 32 when either is 0.
    void GetNaturalSize(ZRN_Size& out, const ZRN_Size* display) override;
    // The show/hide phase, then every field's value; dirty when one changed.
    void Update(ZRN_Camera* camera, const ZRN_TickTimer& now, const ZRN_Timestamp& localTime) override;
    // The text drawn by the last rasterisation becomes what the texture shows.
    void OnRendered() override;
    // The rest of a "text" element.
    ZRN_Status Read(ZRN_XmlReader& reader) override;
    // The whole "text" element.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    int32_t GetTransparency() override;
    ZRN_Status Rasterize(ZRN_Image& target, const ZRN_Size* maxSize, const ZRN_Size* display, bool force) override;

    void SetFontList(const FontList* fonts);
    void SetImageList(const ImageList* images);
    bool SetFontIndex(int32_t index);
    int32_t GetFontIndex() const;
    void SetForeColor(const ZRN_Color& color);
    void SetBackColor(const ZRN_Color& color);
    void SetBorderColor(const ZRN_Color& color);
    ZRN_Color GetForeColor() const;
    ZRN_Color GetBackColor() const;
    ZRN_Color GetBorderColor() const;
    bool SetImageName(const wchar_t* name);
    std::wstring GetImageName() const;
    // Stores the text and parses it at once.
    bool SetText(const wchar_t* text);
    std::wstring GetText() const;
    // The ASCII text that the texture shows (empty after a full redraw).
    std::string GetDrawnText() const;

    // The labels from the text; nothing while there are labels or when the text is empty.
    void ParseText();
    // Appends a label; a literal after a literal joins it.
    void AppendLabel(int32_t id, const ZRN_Variant& value);
    // Refreshes one label's value from its source; true when it changed. A PRESET label that
    // changed shows the object only while the preset has a name or the text has more labels.
    bool UpdateLabel(ZRN_Camera* camera, const ZRN_TickTimer& now, const ZRN_Timestamp& localTime, ZRN_stLabel& label);
    // Appends one label's shown form.
    static void FormatLabel(std::wstring& out, const ZRN_stLabel& label);
    // Every label's shown form, concatenated.
    void RenderToWide(std::wstring& out);
    // The same as ASCII: every character outside 1-127 becomes "?". Result 0.
    ZRN_Status RenderToAscii(std::string& out);
    std::vector<ZRN_stLabel> GetLabels() const;

    // Text building: " %NAME%" appended, the text replaced by it, several fields appended (a
    // blank before each but the first of an empty text), replaced; an id without a field logs
    // ZRN_STATUS_INTERNAL_ERROR and changes nothing.
    void AppendField(ZRN_ePredefinedLabel id);
    void SetField(ZRN_ePredefinedLabel id);
    void AppendFields(const std::vector<ZRN_ePredefinedLabel>& ids);
    void SetFields(const std::vector<ZRN_ePredefinedLabel>& ids);
    // The text becomes '%IMAGE#name%'.
    void SetImageField(const wchar_t* name);

    // The field name of an id ("NAME" ...), null for an id without a field.
    static const wchar_t* GetFieldName(int32_t id);

protected:
    ZRN_VideoOverlayObjectText(const ZRN_VideoOverlayObjectText& other);
    // The rest of a "text" element with the object lock held.
    ZRN_Status ReadText(ZRN_XmlReader& reader);
    // Replaces the text; labels cleared, image name and transparency reset, the object marked.
    void ReplaceText(const std::wstring& text, bool parse);
    // Replaces the text and clears the labels; only dirty (the content changed, not the object).
    void ShowText(const std::wstring& text);

private:
    // The font and image in use, null when there is none.
    const ZRN_Font* FontInUse() const;
    const ZRN_Image* ImageInUse() const;
    // Stores a field's new value; true when it differs from the stored one.
    static bool StoreValue(ZRN_stLabel& label, const ZRN_Variant& value);
    // After a PRESET label changed: the object hides while it shows only an empty preset.
    void ApplyPresetVisibility(const ZRN_stLabel& label);
    // The field building shared by the four operations; with replace the text starts empty.
    void AddFields(const std::vector<ZRN_ePredefinedLabel>& ids, bool replace);

    std::wstring m_text;
    std::string m_drawnText;
    std::string m_rasterText;  // what the last rasterisation drew
    const FontList* m_fontList = nullptr;
    int32_t m_fontIndex = 0;
    const ImageList* m_imageList = nullptr;
    std::wstring m_imageName;
    ZRN_Color m_foreColor{ZRN_Color::ZRN_COLOR_WHITE};
    ZRN_Color m_backColor{ZRN_Color::ZRN_COLOR_BLACK};
    ZRN_Color m_borderColor{ZRN_Color::ZRN_COLOR_BLACK};
    int32_t m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
    std::deque<ZRN_stLabel> m_labels;
};

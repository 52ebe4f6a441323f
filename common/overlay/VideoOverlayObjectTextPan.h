#pragma once
#include "overlay/VideoOverlayObjectText.h"

// The panning text of the older overlay layout: a text that shows the camera's pan position.
// The overlay group turns every one it reads into a text object with the PAN field, so one lives
// only between reading and that conversion.
class ZRN_VideoOverlayObjectTextPan : public ZRN_VideoOverlayObjectText {
public:
    ZRN_VideoOverlayObjectTextPan();
    ~ZRN_VideoOverlayObjectTextPan() override;

    ZRN_VideoOverlayObject* Clone() const override;
    // The show/hide phase, then the camera's pan position when it changed.
    void Update(ZRN_Camera* camera, const ZRN_TickTimer& now, const ZRN_Timestamp& localTime) override;
    // The rest of a "textpan" element: one "text" element, then the end tag.
    ZRN_Status Read(ZRN_XmlReader& reader) override;
    // "textpan" around the whole "text" element.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;

    // The text becomes pan / 100 with two decimals ("123.45", "-1.50").
    void SetPanValue(int32_t pan);
    int32_t GetPanValue() const;

private:
    ZRN_VideoOverlayObjectTextPan(const ZRN_VideoOverlayObjectTextPan& other);

    int32_t m_panValue = INT32_MIN;  // no pan value shown yet
};

#pragma once
#include "overlay/Image.h"

class ZRN_Buffer;

// The image of pictures that come from files and of the bitmaps carried in overlay and font XML:
// a reader of Windows BMP files (1, 4, 8, 24 and 32 bits, uncompressed) that refuses damaged
// headers with a log line naming the fault, and the XML element "bitmap" around an "image".
class ZRN_Bitmap : public ZRN_Image {
public:
    ZRN_Bitmap() = default;
    ~ZRN_Bitmap() override;

    ZRN_Image* Clone() const override;
    // The rest of a "bitmap" element (its start tag already read): one "image", then the end tag.
    ZRN_Status Read(ZRN_XmlReader& reader) override;
    // The whole "bitmap" element.
    ZRN_Status Write(ZRN_XmlWriter& writer) const override;

    // Reads a BMP file from the buffer's readable bytes. Header faults give
    // ZRN_STATUS_FILE_INVALID_FORMAT after their log line, a pixel area that does not match the
    // bytes left ZRN_STATUS_INTERNAL_ERROR; every size is checked against the readable bytes before
    // anything is allocated or read. Rows come out top-down. Palette entries with alpha 0 become
    // opaque unless the file carries the system's mark ("ZOV" and a zero in the reserved bytes).
    ZRN_Status ReadBmp(ZRN_Buffer& buffer);
    // Opens the file for reading and reads it with ReadBmp.
    ZRN_Status LoadBmpFile(const wchar_t* path);
};

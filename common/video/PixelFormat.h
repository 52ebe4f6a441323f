#pragma once
#include <cstdint>

// Pixel types of decoded pictures, surfaces and textures (0: none).
enum ZRN_ePixelFormat : int32_t {
    ZRN_PF_NONE = 0,
    ZRN_PF_MONOCHROME_1 = 1,
    ZRN_PF_INTENSITY_8 = 2,
    ZRN_PF_PALETTIZED_RGB_2 = 3,
    ZRN_PF_PALETTIZED_RGB_4 = 4,
    ZRN_PF_PALETTIZED_RGB_8 = 5,
    ZRN_PF_BGR_888 = 6,
    ZRN_PF_ABGR_8888 = 7,
    ZRN_PF_ARGB_8888 = 8,
    ZRN_PF_UYVY_422 = 9,
    ZRN_PF_YUV_420_SEMI = 10,
    ZRN_PF_NV12 = 11,
    ZRN_PF_YUV420P = 12,
    ZRN_PF_RGB_565 = 13,
    ZRN_PF_COUNT = 14,
};

// Sample types of the streams a format describes.
enum ZRN_eSampleType : int32_t {
    ZRN_SAMPLE_NONE = -1,
    ZRN_SAMPLE_UNCOMPRESSED = 0,
    ZRN_SAMPLE_H264 = 1,
    ZRN_SAMPLE_MJPEG = 2,
    ZRN_SAMPLE_MPEG4 = 3,
};

// Bits per pixel of a pixel type; a type outside 1..13 is logged (operation failed) and counts 1.
int32_t ZRN_GetPixelFormatBits(int32_t pixelType);
// The type's name in image files ("ARGB_8888"); "" for 0 and unknown types.
const wchar_t* ZRN_GetPixelFormatName(int32_t pixelType);
// The type's name in log lines ("ARGB 8888", "YUV420P").
const wchar_t* ZRN_GetPixelFormatLogName(int32_t pixelType);
// Bytes of one picture of the type: every plane at the given pitch (bytes of a row of the first
// plane) and height. 0 for types that have no layout in memory here.
uint64_t ZRN_GetPixelFormatPictureBytes(int32_t pixelType, int32_t pitch, int32_t height);
// A row pitch for a buffer of the type and width: the row bytes rounded up so that every row starts
// 16-byte aligned and the pitch stays a whole number of pixels.
int32_t ZRN_GetPixelFormatDefaultPitch(int32_t pixelType, int32_t width);
// Copies a picture of the type between two buffers of their own pitch and row count, plane by
// plane: min(rows) rows of min(pitches) bytes in each plane.
void ZRN_CopyPixelFormatPicture(uint8_t* destination, int32_t destinationPitch, int32_t destinationRows,
                                const uint8_t* source, int32_t sourcePitch, int32_t sourceRows, int32_t pixelType);
// Fills width x height pixels of a picture of the type with a colour word (red in bits 0-7, green
// 8-15, blue 16-23, alpha 24-31); YUV types get the colour's BT.601 video-range values.
void ZRN_FillPixelFormatPicture(uint8_t* bits, int32_t pitch, int32_t rows, int32_t width, int32_t height,
                                int32_t pixelType, uint32_t colorValue);

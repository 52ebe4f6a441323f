#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include "core/Status.h"
#include "video/VideoDeviceFont.h"

class ZRN_VideoDeviceGL;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

// A font of the OpenGL device: a FreeType face at a pixel size (96 DPI) and the glyphs drawn so far,
// rasterised once into an atlas picture that the device uploads as one texture. Deleting the font
// takes it off its device.
class ZRN_DeviceFontGL : public ZRN_VideoDeviceFont {
public:
    // Side of the square glyph atlas in pixels.
    static constexpr int32_t ATLAS_SIZE = 1024;

    struct Glyph {
        int32_t advance = 0;  // pen advance in pixels
        int32_t left = 0;     // bitmap offset from the pen position, right
        int32_t top = 0;      // bitmap offset from the baseline, up
        int32_t width = 0;
        int32_t height = 0;
        int32_t atlasX = 0;
        int32_t atlasY = 0;
        bool inAtlas = false;  // false for empty glyphs and glyphs the atlas cannot take
    };

    // The face name (at most 31 characters are kept) and the height: negative for a character
    // height (the em size in pixels), positive for a cell height (ascent plus descent).
    ZRN_DeviceFontGL(ZRN_VideoDeviceGL* device, const std::wstring& face, int32_t height);
    // Leaves the device's font list (when still in it) and frees the face.
    ~ZRN_DeviceFontGL() override;
    ZRN_DeviceFontGL(const ZRN_DeviceFontGL&) = delete;
    ZRN_DeviceFontGL& operator=(const ZRN_DeviceFontGL&) = delete;

    // Finds and opens the face's file and sets the size; ZRN_STATUS_OPERATION_FAILED with a log line
    // when there is no such font.
    ZRN_Status Load(FT_Library library);

    const std::wstring& GetFace() const { return m_face; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetAscent() const { return m_ascent; }
    int32_t GetLineHeight() const { return m_ascent + m_descent; }
    // The glyph of a character, rasterised into the atlas when new. The atlas starts again empty
    // when it is full; GetAtlasEpoch counts those restarts.
    const Glyph& GetGlyph(char32_t character);
    uint32_t GetAtlasEpoch() const { return m_atlasEpoch; }

    // The atlas picture (one byte of coverage per pixel, ATLAS_SIZE rows of ATLAS_SIZE) and whether
    // it changed since the device last uploaded it.
    const uint8_t* GetAtlas() const { return m_atlas.data(); }
    bool IsAtlasDirty() const { return m_atlasDirty; }
    void SetAtlasClean() { m_atlasDirty = false; }

    // The device's texture of the atlas, and the context generation it belongs to. Only the device
    // touches them, under its lock.
    uint32_t m_texture = 0;
    uint32_t m_textureGeneration = 0;

private:
    friend class ZRN_VideoDeviceGL;

    void ResetAtlas();
    bool Place(int32_t width, int32_t height, int32_t& x, int32_t& y);

    ZRN_VideoDeviceGL* m_device;  // null once the device is gone
    bool m_inDevice = false;      // in the device's font list (device lock)
    std::wstring m_face;
    int32_t m_height;
    FT_Face m_ftFace = nullptr;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    std::vector<uint8_t> m_atlas;
    bool m_atlasDirty = true;
    uint32_t m_atlasEpoch = 0;
    int32_t m_shelfX = 0;
    int32_t m_shelfY = 0;
    int32_t m_shelfHeight = 0;
};

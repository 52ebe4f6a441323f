/*
 * Keeps one video picture in up to three OpenGL textures and refills them as new pictures arrive.
 * Upload works out the planes inside one block of memory, UploadPlanes takes them separately, and
 * both end in UploadFrom, which can first convert the picture to a single BGRA texture. Textures
 * are reused until size, type or conversion changes. IsCurrent compares a wanted picture with the
 * state recorded by the last upload, and Bind attaches the textures for drawing. Uploading and
 * binding need the OpenGL context current in which the names were made.
 */
#include "platform/gfx/GLPicture.h"
#include <QOpenGLFunctions_3_3_Core>
#include "platform/gfx/PictureConverter.h"
#include "video/PixelFormat.h"

namespace {

// One plane of a picture as OpenGL takes it.
struct Plane {
    GLint internalFormat;
    GLenum format;
    GLenum type;
    // Also turns a byte pitch into a row length; a UYVY texel is four bytes and covers two pixels.
    int32_t bytesPerTexel;
    int32_t width;
    int32_t height;
    // Distance from the start of the picture's memory block; Upload uses it, while UploadPlanes is
    // handed separate addresses.
    int64_t offset;
    int32_t pitch;
    bool grey;  // one channel shown as grey
};

// The planes of a locked picture; 0 for a type the layer does not draw.
int32_t GetPlanes(const ZRN_VideoFormatInfo& f, Plane planes[3]) {
    const int32_t w = f.m_width, h = f.m_height, p = f.m_pitch;
    // Rounded up so that an odd last column or row keeps its chroma: width 1919 gives 960.
    const int32_t halfW = (w + 1) / 2, halfH = (h + 1) / 2;
    // Counts the stored rows, not the visible height, because chroma starts after any padding
    // rows: pitch 1920 with 1088 rows gives 2088960, even when 1080 rows are shown.
    const int64_t lumaBytes = int64_t(p) * f.m_rowCount;
    switch (f.m_pixelType) {
    case ZRN_PF_INTENSITY_8:
        planes[0] = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, w, h, 0, p, true};
        return 1;
    case ZRN_PF_BGR_888:
        planes[0] = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, w, h, 0, p, false};
        return 1;
    case ZRN_PF_ABGR_8888:
        // Bytes red, green, blue, alpha.
        planes[0] = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, w, h, 0, p, false};
        return 1;
    case ZRN_PF_ARGB_8888:
        // Bytes blue, green, red, alpha.
        planes[0] = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, w, h, 0, p, false};
        return 1;
    case ZRN_PF_RGB_565:
        planes[0] = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, w, h, 0, p, false};
        return 1;
    case ZRN_PF_UYVY_422:
        // One texel per pixel pair: U, Y0, V, Y1.
        planes[0] = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, halfW, h, 0, p, false};
        return 1;
    case ZRN_PF_NV12:
        planes[0] = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, w, h, 0, p, false};
        // U and V alternate, so a row has half the texels at two bytes each and keeps the luma
        // pitch.
        planes[1] = {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, halfW, halfH, lumaBytes, p, false};
        return 2;
    case ZRN_PF_YUV420P: {
        // Luma, then V before U, each chroma plane at half pitch.
        const int32_t half = (p + 1) / 2;
        const int64_t chromaBytes = int64_t(half) * ((f.m_rowCount + 1) / 2);
        planes[0] = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, w, h, 0, p, false};
        // The textures are in the order Y, U, V although V lies first in memory. With pitch 1920
        // and 1080 rows a chroma plane has 960 * 540 = 518400 bytes, so V starts at 2073600 and U
        // at 2592000.
        planes[1] = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, halfW, halfH, lumaBytes + chromaBytes, half, false};
        planes[2] = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, halfW, halfH, lumaBytes, half, false};
        return 3;
    }
    default:
        return 0;
    }
}

}  // namespace

// The list has to match the cases of GetPlanes: a type accepted here but unknown there would fail
// at upload.
bool ZRN_GLPicture::IsDrawable(int32_t pixelType) {
    switch (pixelType) {
    case ZRN_PF_INTENSITY_8:
    case ZRN_PF_BGR_888:
    case ZRN_PF_ABGR_8888:
    case ZRN_PF_ARGB_8888:
    case ZRN_PF_UYVY_422:
    case ZRN_PF_NV12:
    case ZRN_PF_YUV420P:
    case ZRN_PF_RGB_565:
        return true;
    default:
        return false;
    }
}

bool ZRN_GLPicture::IsFilterable(int32_t pixelType) {
    // A UYVY texel holds two neighbouring luma values, and blending it with the next texel would
    // mix pixels that are not adjacent.
    return IsDrawable(pixelType) && pixelType != ZRN_PF_UYVY_422;
}

// Goes by the pixel type alone and does not know whether the picture was uploaded converted. Grey
// pictures use the RGBA program too, since their texture swizzle spreads the one channel.
ZRN_GLPrograms::ZRN_eProgram ZRN_GLPicture::GetProgram(int32_t pixelType) {
    switch (pixelType) {
    case ZRN_PF_UYVY_422:
        return ZRN_GLPrograms::ZRN_PROGRAM_UYVY;
    case ZRN_PF_NV12:
        return ZRN_GLPrograms::ZRN_PROGRAM_NV12;
    case ZRN_PF_YUV420P:
        return ZRN_GLPrograms::ZRN_PROGRAM_YUV420P;
    default:
        return ZRN_GLPrograms::ZRN_PROGRAM_RGBA;
    }
}

bool ZRN_GLPicture::Upload(QOpenGLFunctions_3_3_Core* gl, const uint8_t* bits, const ZRN_VideoFormatInfo& format,
                           uint64_t version, uint32_t generation, const Conversion* conversion,
                           uint32_t& glError) {
    Plane planes[3];
    // A null picture or a pitch of 0 or less leaves the addresses null, and UploadFrom then
    // reports GL_INVALID_ENUM.
    const int32_t count = format.m_pitch > 0 && bits ? GetPlanes(format, planes) : 0;
    const uint8_t* starts[3] = {};
    int32_t pitches[3] = {};
    for (int32_t i = 0; i < count; ++i) {
        starts[i] = bits + planes[i].offset;
        pitches[i] = planes[i].pitch;
    }
    return UploadFrom(gl, starts, pitches, format, version, generation, conversion, glError);
}

bool ZRN_GLPicture::UploadPlanes(QOpenGLFunctions_3_3_Core* gl, const uint8_t* const planes[3],
                                 const int32_t lineSizes[3], const ZRN_VideoFormatInfo& format, uint64_t version,
                                 uint32_t generation, const Conversion* conversion, uint32_t& glError) {
    // Separate planes are taken for this type alone. They must come in the order Y, U, V, as
    // GetPlanes numbers its textures.
    if (format.m_pixelType != ZRN_PF_YUV420P) {
        glError = GL_INVALID_ENUM;
        return false;
    }
    return UploadFrom(gl, planes, lineSizes, format, version, generation, conversion, glError);
}

// Checks the picture, converts it if asked, recreates the textures if their layout changed, then
// copies the pixels. The upload state is recorded at the very end, after the error check.
bool ZRN_GLPicture::UploadFrom(QOpenGLFunctions_3_3_Core* gl, const uint8_t* const sources[3],
                               const int32_t sourcePitches[3], const ZRN_VideoFormatInfo& format, uint64_t version,
                               uint32_t generation, const Conversion* conversion, uint32_t& glError) {
    glError = GL_NO_ERROR;
    // Names of an earlier context mean nothing in this one.
    if (m_planeCount && m_generation != generation) Forget();
    Plane planes[3];
    int32_t count = format.m_pitch > 0 ? GetPlanes(format, planes) : 0;
    if (count == 0 || !sources[0]) {
        glError = GL_INVALID_ENUM;
        return false;
    }
    // Copies, so that a conversion can put its own rows in the first entry without changing the
    // caller's arrays.
    const uint8_t* starts[3] = {sources[0], sources[1], sources[2]};
    int32_t pitches[3] = {sourcePitches[0], sourcePitches[1], sourcePitches[2]};
    // A conversion asked for a type that the converter does not take is ignored, and the picture
    // goes up in its own planes.
    const bool convert = conversion && ZRN_PictureConverter::IsConvertible(format.m_pixelType);
    if (convert) {
        // The picture goes up as one BGRA texture of the conversion's size. An unsized internal
        // format lets the driver keep the texels in the order they come in, so that nothing is
        // swizzled on the way.
        ZRN_PictureConverter& converter = *conversion->converter;
        if (!conversion->ready &&
            !converter.Convert(format.m_pixelType, format.m_width, format.m_height, starts, pitches, conversion->width,
                               conversion->height, conversion->linear)) {
            glError = GL_INVALID_OPERATION;
            return false;
        }
        // From here on the converted picture is treated like any one-plane picture, with the
        // converter's rows as its source. They must stay unchanged until the copy below.
        count = 1;
        planes[0] = {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 4, conversion->width, conversion->height, 0,
                     converter.GetPitch(), false};
        starts[0] = converter.GetRows();
        pitches[0] = converter.GetPitch();
    }
    // After Forget the plane count is 0 and differs from any valid count, so new textures are
    // made. A switch from three YUV planes to a converted picture also lands here, even at the
    // same picture size.
    if (m_planeCount != count || m_width != format.m_width || m_height != format.m_height ||
        m_pixelType != format.m_pixelType || m_converted != convert || m_textureWidth != planes[0].width ||
        m_textureHeight != planes[0].height) {
        if (m_planeCount) gl->glDeleteTextures(m_planeCount, m_planes);
        gl->glGenTextures(count, m_planes);
        for (int32_t i = 0; i < count; ++i) {
            gl->glBindTexture(GL_TEXTURE_2D, m_planes[i]);
            // The null pointer only reserves storage. The pixels follow below, so later pictures
            // of the same layout skip the allocation.
            gl->glTexImage2D(GL_TEXTURE_2D, 0, planes[i].internalFormat, planes[i].width, planes[i].height, 0,
                             planes[i].format, planes[i].type, nullptr);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // There is just level 0. Without this limit a mipmapping filter, which is OpenGL's
            // default, would treat the texture as incomplete.
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            if (planes[i].grey) {
                // Shows the single red channel as equal red, green and blue with full alpha.
                const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
                gl->glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
            }
        }
        m_planeCount = count;
        m_width = format.m_width;
        m_height = format.m_height;
        m_pixelType = format.m_pixelType;
        m_converted = convert;
        m_textureWidth = planes[0].width;
        m_textureHeight = planes[0].height;
        m_generation = generation;
        // The new textures are still empty, so a failed copy below must not leave IsCurrent
        // answering true.
        m_uploaded = false;
    }
    // Rows are packed to the byte. The default alignment of 4 would read a row of five BGR texels
    // as 16 bytes instead of 15.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int32_t i = 0; i < count; ++i) {
        const Plane& plane = planes[i];
        const uint8_t* start = starts[i];
        const int32_t pitch = pitches[i];
        gl->glBindTexture(GL_TEXTURE_2D, m_planes[i]);
        // The row length is set in texels, not bytes: a BGR pitch of 5760 is 1920 texels, but 1000
        // does not divide by 3 and takes the other branch.
        if (pitch % plane.bytesPerTexel == 0) {
            gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / plane.bytesPerTexel);
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, plane.width, plane.height, plane.format, plane.type, start);
        } else {
            // A pitch that is no whole number of texels: one row at a time.
            gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            for (int32_t row = 0; row < plane.height; ++row)
                gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, plane.width, 1, plane.format, plane.type,
                                    start + int64_t(row) * pitch);
        }
    }
    // The row length is context state and would distort later uploads that expect tightly packed
    // rows. The alignment stays at 1.
    gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    glError = gl->glGetError();
    if (glError != GL_NO_ERROR) return false;
    m_uploaded = true;
    // Noted only after the error check, so that a failed upload does not pass for this version.
    m_version = version;
    m_linear = convert && conversion->linear;
    return true;
}

bool ZRN_GLPicture::IsCurrent(uint64_t version, uint32_t generation, const Conversion* conversion) const {
    // The generation counts as well as the version, since a texture name has no meaning in another
    // context.
    if (!m_uploaded || m_version != version || m_generation != generation) return false;
    const bool convert = conversion && ZRN_PictureConverter::IsConvertible(m_pixelType);
    if (convert != m_converted) return false;
    // Size and filter matter only for a converted picture, where they are baked into the pixels.
    // The same version wanted at another size has to be converted and uploaded again.
    return !convert || (m_textureWidth == conversion->width && m_textureHeight == conversion->height &&
                        m_linear == conversion->linear);
}

void ZRN_GLPicture::Bind(QOpenGLFunctions_3_3_Core* gl) const {
    // Runs downwards so that texture unit 0 is the active one afterwards. Plane i goes to unit i.
    for (int32_t i = m_planeCount - 1; i >= 0; --i) {
        gl->glActiveTexture(GL_TEXTURE0 + i);
        gl->glBindTexture(GL_TEXTURE_2D, m_planes[i]);
    }
}

// Hands the names over to the list, whose owner then has to delete the textures. It makes no
// OpenGL call, so it works without a current context.
void ZRN_GLPicture::TakeNames(std::vector<uint32_t>& names) {
    for (int32_t i = 0; i < m_planeCount; ++i) names.push_back(m_planes[i]);
    Forget();
}

// Drops the names without deleting the textures. Version and generation keep their old values, but
// with m_uploaded false IsCurrent answers false.
void ZRN_GLPicture::Forget() {
    for (uint32_t& plane : m_planes) plane = 0;
    m_planeCount = 0;
    m_width = m_height = m_pixelType = m_textureWidth = m_textureHeight = 0;
    m_uploaded = m_converted = m_linear = false;
}

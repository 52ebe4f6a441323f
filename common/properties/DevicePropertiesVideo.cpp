/*
 * Holds a camera's video settings as two owning lists, outputs and profiles, plus an overlay group
 * and the snapshot values, and moves them to and from XML. A profile refers to its encoder by id
 * string, not by pointer, so the lists can be changed separately and are matched up again by
 * comparing ids. Read empties both lists, lets ReadChildren build objects from the elements, then
 * calls FillInMissing to add what a sparse configuration lacks. The constructor builds its
 * defaults with the same helpers. Adding a profile marks the group as modified, so the constructor
 * and Read clear the flag as a late step.
 */
#include "properties/DevicePropertiesVideo.h"
#include <cwchar>
#include <new>
#include "core/LogSite.h"
#include "properties/DevicePropertiesKeys.h"
#include "xml/TokenVideo.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "video" table.
enum : int32_t {
    ID_VIDEO = 0,
    ID_PROFILE = 1,
    ID_DISPLAY = 2,
    ID_OVERLAY = 3,
    ID_ENCODER = 4,
    ID_STREAMING = 5,
    ID_ANALOGOUTENABLED = 6,
    ID_ANALOGOUTPUTNOFM = 7,
    ID_ANALOGOVERLAY = 8,
    ID_SNAPSHOTUPLOADEN = 9,
    ID_SNAPSHOTUPLOADURL = 10,
};

// Bounds the index searches below: indexes 0 to 255 are tried, and 256 itself is the answer when
// all of them are taken.
constexpr int32_t kMaxIndex = 256;

// The profile-side ids of the video source and the PTZ configuration.
std::wstring SourceId() {
    // The index is fixed at 0, so all profiles that get a source from this class name the same
    // one.
    std::wstring id;
    MakeGroupId(id, ZRN_KEY_VIDEO_SOURCE.m_key, 0);
    return id;
}

std::wstring PtzId() {
    std::wstring id;
    MakeGroupId(id, ZRN_KEY_PTZ_CONFIGURATION.m_key, 0);
    return id;
}
}  // namespace

// The order matters: CreateDefaultProfiles looks up encoders in m_outputs, so the encoders must
// exist before it runs. It also marks the group as modified through AddProfileForEncoder, so the
// flag is cleared after it. A failed allocation does not stop construction; the object then simply
// has fewer parts, and m_overlay may be null.
ZRN_DevicePropertiesVideo::ZRN_DevicePropertiesVideo() {
    m_overlay.reset(new (std::nothrow) ZRN_DevicePropertiesVideoOverlay());
    if (m_overlay) {
        m_overlay->SetDefaultIdName(0);
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"Out of memory creating the video overlay");
    }
    ZRN_DevicePropertiesVideoDisplay* display = nullptr;
    if (GetOrCreateDisplay(&display) == ZRN_STATUS_OK) {
        display->SetEnabled(false);
        // Clearing the child's flag matters because IsModified(true) also asks the outputs; a set
        // flag here would make a freshly built group count as changed.
        display->SetModified(false);
    }
    // H.264 comes first so that it is encoder 0, the one whose default profile receives the video
    // source.
    for (int32_t codec : {ZRN_DevicePropertiesVideoStreaming::ZRN_CODEC_H264,
                          ZRN_DevicePropertiesVideoStreaming::ZRN_CODEC_MJPEG}) {
        ZRN_DevicePropertiesVideoStreaming* encoder = nullptr;
        if (GetOrCreateEncoderByCodec(codec, &encoder) == ZRN_STATUS_OK) encoder->SetModified(false);
    }
    CreateDefaultProfiles();
    SetModified(false);
    m_snapshotUploadUrl = ZRN_DEFAULT_SNAPSHOT_URL;
}

ZRN_DevicePropertiesVideo::ZRN_DevicePropertiesVideo(const ZRN_DevicePropertiesVideo& other)
    : ZRN_DevicePropertiesBase(other) {
    // m_overlay is still null here, so CopyFrom allocates it when the other group has one.
    CopyFrom(other);
}

ZRN_DevicePropertiesVideo::~ZRN_DevicePropertiesVideo() = default;

ZRN_DevicePropertiesVideo& ZRN_DevicePropertiesVideo::operator=(const ZRN_DevicePropertiesVideo& other) {
    // Without this test a self-assignment would lose everything, because CopyFrom clears the lists
    // before it walks those of the other group.
    if (this == &other) return *this;
    ZRN_DevicePropertiesBase::operator=(other);
    CopyFrom(other);
    return *this;
}

// Makes a deep copy. A failed clone of an output ends that loop and skips the profiles, but the
// overlay is still handled and the first failure is the one returned. Null entries are not copied,
// so positions in the copy can be lower than in the source.
ZRN_Status ZRN_DevicePropertiesVideo::CopyFrom(const ZRN_DevicePropertiesVideo& other) {
    m_snapshotUploadEnabled = other.m_snapshotUploadEnabled;
    m_snapshotUploadUrl = other.m_snapshotUploadUrl;
    m_outputs.clear();
    m_profiles.clear();
    ZRN_Status status = ZRN_STATUS_OK;
    for (const auto& output : other.m_outputs) {
        if (!output) continue;
        // Clone returns the base type; the cast relies on an output cloning itself as an output.
        auto* copy = static_cast<ZRN_DevicePropertiesVideoOutput*>(output->Clone());
        if (!copy) {
            status = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            break;
        }
        m_outputs.emplace_back(copy);
    }
    for (size_t i = 0; status == ZRN_STATUS_OK && i < other.m_profiles.size(); ++i) {
        if (!other.m_profiles[i]) continue;
        auto* copy = static_cast<ZRN_DevicePropertiesVideoProfile*>(other.m_profiles[i]->Clone());
        if (!copy) {
            status = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            break;
        }
        m_profiles.emplace_back(copy);
    }
    if (!other.m_overlay) {
        m_overlay.reset();
    } else {
        // An existing overlay is assigned to rather than replaced, so a pointer obtained earlier
        // from GetOverlay stays valid when the other group has an overlay too.
        if (!m_overlay) m_overlay.reset(new (std::nothrow) ZRN_DevicePropertiesVideoOverlay());
        if (m_overlay) {
            *m_overlay = *other.m_overlay;
        } else if (status == ZRN_STATUS_OK) {
            // Reached only when no earlier failure is recorded, so the first one is kept.
            status = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        }
    }
    return status;
}

ZRN_DevicePropertiesBase* ZRN_DevicePropertiesVideo::Clone() const {
    // The caller owns the returned object and gets null when it cannot be allocated.
    auto* copy = new (std::nothrow) ZRN_DevicePropertiesVideo(*this);
    if (!copy) ZRN_LOG(ZRN_LOG_ERROR, L"Out of memory copying the video properties");
    return copy;
}

std::pair<const wchar_t*, const wchar_t*> ZRN_DevicePropertiesVideo::GetKeyAndCaption() const {
    return {ZRN_KEY_VIDEO.m_key, ZRN_KEY_VIDEO.m_caption};
}

// The shallow form looks at the group's own flag alone. The deep form stops at the first modified
// child, so a change made directly on an output, profile or overlay is found although the group
// itself was not marked.
bool ZRN_DevicePropertiesVideo::IsModified(bool deep) const {
    if (ZRN_DevicePropertiesBase::IsModified(false)) return true;
    if (!deep) return false;
    for (const auto& output : m_outputs) {
        if (output && output->IsModified(true)) return true;
    }
    for (const auto& profile : m_profiles) {
        if (profile && profile->IsModified(true)) return true;
    }
    return m_overlay && m_overlay->IsModified(true);
}

// Reaches only the children that exist at the time of the call. ReadChildren therefore hands the
// type to each output and profile it creates before that object reads its element.
void ZRN_DevicePropertiesVideo::SetModelType(int32_t modelType) {
    ZRN_DevicePropertiesBase::SetModelType(modelType);
    if (m_overlay) m_overlay->SetModelType(modelType);
    for (auto& output : m_outputs) {
        if (output) output->SetModelType(modelType);
    }
    for (auto& profile : m_profiles) {
        if (profile) profile->SetModelType(modelType);
    }
}

ZRN_DevicePropertiesVideoOutput* ZRN_DevicePropertiesVideo::GetOutput(size_t index) const {
    // Null can mean an index past the end or an empty slot; the list keeps ownership of the
    // object.
    return index < m_outputs.size() ? m_outputs[index].get() : nullptr;
}

ZRN_DevicePropertiesVideoProfile* ZRN_DevicePropertiesVideo::GetProfile(size_t index) const {
    return index < m_profiles.size() ? m_profiles[index].get() : nullptr;
}

// The index counts encoders and is not a list position. With the outputs display, H.264, MJPEG,
// index 0 gives H.264 and index 1 gives MJPEG, though they sit at positions 1 and 2. A negative
// index matches nothing and gives null.
ZRN_DevicePropertiesVideoStreaming* ZRN_DevicePropertiesVideo::GetEncoder(int32_t index) const {
    int32_t found = 0;
    for (const auto& output : m_outputs) {
        if (!output || output->GetOutputType() != ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_ENCODER) continue;
        if (found++ == index) return static_cast<ZRN_DevicePropertiesVideoStreaming*>(output.get());
    }
    return nullptr;
}

ZRN_DevicePropertiesVideoStreaming* ZRN_DevicePropertiesVideo::FindEncoderByCodec(int32_t codec) const {
    for (const auto& output : m_outputs) {
        if (!output || output->GetOutputType() != ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_ENCODER) continue;
        // The type test above is what makes this downcast valid. When several encoders share a
        // codec, the first in the list wins.
        auto* encoder = static_cast<ZRN_DevicePropertiesVideoStreaming*>(output.get());
        if (encoder->GetVideoCodec() == codec) return encoder;
    }
    return nullptr;
}

ZRN_DevicePropertiesVideoDisplay* ZRN_DevicePropertiesVideo::FindDisplay() const {
    for (const auto& output : m_outputs) {
        if (output && output->GetOutputType() == ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY) {
            return static_cast<ZRN_DevicePropertiesVideoDisplay*>(output.get());
        }
    }
    return nullptr;
}

// Returns the first display in the list and appends a new one only when there is none. The list
// owns the result; out is a borrowed pointer and may be omitted. The group is not marked as
// modified here.
ZRN_Status ZRN_DevicePropertiesVideo::GetOrCreateDisplay(ZRN_DevicePropertiesVideoDisplay** out) {
    ZRN_DevicePropertiesVideoDisplay* display = FindDisplay();
    if (!display) {
        display = new (std::nothrow) ZRN_DevicePropertiesVideoDisplay();
        if (!display) {
            if (out) *out = nullptr;
            return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        }
        display->SetDefaultIdName(0);
        m_outputs.emplace_back(display);
    }
    if (out) *out = display;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideo::GetOrCreateEncoderByCodec(int32_t codec,
                                                                ZRN_DevicePropertiesVideoStreaming** out) {
    ZRN_DevicePropertiesVideoStreaming* encoder = FindEncoderByCodec(codec);
    if (!encoder) {
        encoder = new (std::nothrow) ZRN_DevicePropertiesVideoStreaming();
        if (!encoder) {
            if (out) *out = nullptr;
            return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        }
        encoder->SetVideoCodec(codec);
        // The free index is looked up before the encoder joins m_outputs, so its own id cannot
        // take part in the search.
        encoder->SetDefaultIdName(FindFreeOutputIndex(ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_ENCODER));
        m_outputs.emplace_back(encoder);
    }
    if (out) *out = encoder;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideo::GetOrCreateOutput(int32_t type, size_t index,
                                                        ZRN_DevicePropertiesVideoOutput** out) {
    if (out) *out = nullptr;
    // An index equal to the count is allowed and means append. With three outputs, index 2
    // addresses the last one, 3 adds a fourth, and 4 is refused.
    if (index > m_outputs.size()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Output index %d past the %d outputs", static_cast<int>(index),
                static_cast<int>(m_outputs.size()));
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (index < m_outputs.size()) {
        if (m_outputs[index] && m_outputs[index]->GetOutputType() == type) {
            if (out) *out = m_outputs[index].get();
            return ZRN_STATUS_OK;
        }
        // An output of the wrong type is destroyed here, which invalidates pointers to it.
        // Emptying the slot before the index search also frees the old id for use by the
        // replacement.
        m_outputs[index].reset();
    } else {
        m_outputs.emplace_back();
    }
    ZRN_DevicePropertiesVideoOutput* output = nullptr;
    if (type == ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY) {
        output = new (std::nothrow) ZRN_DevicePropertiesVideoDisplay();
    } else if (type == ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_ENCODER) {
        output = new (std::nothrow) ZRN_DevicePropertiesVideoStreaming();
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"Invalid output type: %d", type);
        // Removes the slot again so that an unknown type leaves no empty entry. An output that
        // stood there is already gone, and those behind it move down one position.
        m_outputs.erase(m_outputs.begin() + static_cast<std::ptrdiff_t>(index));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // The slot stays in the list as null in this case, one reason why the loops over m_outputs
    // test each entry before using it.
    if (!output) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    output->SetDefaultIdName(FindFreeOutputIndex(type));
    m_outputs[index].reset(output);
    if (out) *out = output;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideo::FindOutputById(const std::wstring& id,
                                                     ZRN_DevicePropertiesVideoOutput** out) const {
    for (const auto& output : m_outputs) {
        if (output && output->GetId() == id) {
            if (out) *out = output.get();
            return ZRN_STATUS_OK;
        }
    }
    if (out) *out = nullptr;
    // Returned directly and not through ZRN_FAIL, unlike the error paths in this class.
    return ZRN_STATUS_NOT_FOUND;
}

ZRN_DevicePropertiesVideoProfile* ZRN_DevicePropertiesVideo::FindProfileById(const std::wstring& id) const {
    for (const auto& profile : m_profiles) {
        if (profile && profile->GetId() == id) return profile.get();
    }
    return nullptr;
}

ZRN_Status ZRN_DevicePropertiesVideo::DeleteAllOutputs() {
    // Profiles are left alone and keep the ids of the deleted encoders; an id that matches no
    // output is simply not found.
    m_outputs.clear();
    return ZRN_STATUS_OK;
}

int32_t ZRN_DevicePropertiesVideo::FindFreeOutputIndex(int32_t type) const {
    const wchar_t* key = nullptr;
    if (type == ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_ENCODER) {
        key = ZRN_KEY_VIDEO_ENCODER.m_key;
    } else if (type == ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY) {
        key = ZRN_KEY_VIDEO_DISPLAY.m_key;
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"VideoOutput - Invalid output type %d", type);
        ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        // The return value is an index, so the error itself cannot be passed on. A caller cannot
        // tell this 0 from a free index 0 and has to check the type beforehand, as
        // GetOrCreateOutput does.
        return 0;
    }
    std::wstring id;
    // Builds the id for each index and compares it with the ids in use, so gaps are filled first:
    // with the ids for 0 and 2 taken, the result is 1. The cost is one pass over the outputs per
    // index tried.
    for (int32_t i = 0; i < kMaxIndex; ++i) {
        MakeGroupId(id, key, i);
        bool taken = false;
        for (const auto& output : m_outputs) {
            if (output && output->GetId() == id) {
                taken = true;
                break;
            }
        }
        if (!taken) return i;
    }
    return kMaxIndex;
}

int32_t ZRN_DevicePropertiesVideo::FindFreeProfileIndex() const {
    std::wstring id;
    for (int32_t i = 0; i < kMaxIndex; ++i) {
        MakeGroupId(id, ZRN_KEY_VIDEO_STREAM.m_key, i);
        if (!FindProfileById(id)) return i;
    }
    return kMaxIndex;
}

// Binds the new profile to its encoder by id; a null encoder leaves that binding unset. The group
// owns the profile, and the returned pointer is borrowed.
ZRN_DevicePropertiesVideoProfile* ZRN_DevicePropertiesVideo::AddProfileForEncoder(
    const ZRN_DevicePropertiesVideoOutput* encoder, bool withSource) {
    auto* profile = new (std::nothrow) ZRN_DevicePropertiesVideoProfile();
    if (!profile) {
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        return nullptr;
    }
    // The index must be found before the profile is added, or the search would include the profile
    // itself.
    profile->SetDefaultIdName(FindFreeProfileIndex());
    m_profiles.emplace_back(profile);
    // The list has changed, so the group is marked, while the new profile's own flag is cleared
    // below once its setters have run.
    SetModified(true);
    if (encoder) profile->SetEncoder(encoder->GetId());
    if (withSource) profile->SetSource(SourceId());
    profile->SetPtz(PtzId());
    profile->SetModified(false);
    return profile;
}

// A single existing profile is enough to make this do nothing. Otherwise encoders 0 and 1 get one
// profile each and only the first gets the source, so by the rule in IsOutputEnabled the first is
// on and the second is off. With one encoder, the second round finds null and adds nothing.
ZRN_Status ZRN_DevicePropertiesVideo::CreateDefaultProfiles() {
    if (!m_profiles.empty()) return ZRN_STATUS_OK;
    for (int32_t i = 0; i < 2; ++i) {
        ZRN_DevicePropertiesVideoStreaming* encoder = GetEncoder(i);
        if (encoder && !AddProfileForEncoder(encoder, i == 0)) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    return ZRN_STATUS_OK;
}

// Takes a list position, not an encoder number. After default construction the display at 0 is
// off, H.264 at 1 is on through its profile's source, and MJPEG at 2 is off because its profile
// has none.
bool ZRN_DevicePropertiesVideo::IsOutputEnabled(int32_t output) const {
    if (output < 0 || static_cast<size_t>(output) >= m_outputs.size() || !m_outputs[output]) return false;
    const ZRN_DevicePropertiesVideoOutput* item = m_outputs[output].get();
    if (item->GetOutputType() == ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY) {
        return static_cast<const ZRN_DevicePropertiesVideoDisplay*>(item)->IsEnabled();
    }
    // One matching profile with a source is enough; further profiles that name the encoder without
    // a source do not turn it off.
    for (const auto& profile : m_profiles) {
        if (profile && profile->GetEncoder() == item->GetId() && !profile->GetSource().empty()) return true;
    }
    return false;
}

ZRN_Status ZRN_DevicePropertiesVideo::SetSnapshotUploadEnabled(bool enabled) {
    m_snapshotUploadEnabled = enabled;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideo::SetSnapshotUploadUrl(const std::wstring& url) {
    m_snapshotUploadUrl = url;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideo::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenVideo token;
    ZRN_Status status = StartElement(token, ID_VIDEO, writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValueBool(ID_SNAPSHOTUPLOADEN, m_snapshotUploadEnabled).Write(writer);
    // An empty URL is left out entirely. A group that later reads this element then keeps whatever
    // URL it already had.
    if (status == ZRN_STATUS_OK && !m_snapshotUploadUrl.empty())
        status = token.SetValue(ID_SNAPSHOTUPLOADURL, m_snapshotUploadUrl).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    for (const auto& output : m_outputs) {
        if (!output) continue;
        status = output->Write(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    for (const auto& profile : m_profiles) {
        if (!profile) continue;
        status = profile->Write(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    if (m_overlay) {
        status = m_overlay->Write(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Cleared only once the end tag is written, so a failure at an earlier step leaves the group
    // marked. Children that were written before the failure are not written again or rolled back.
    SetModified(false);
    return ZRN_STATUS_OK;
}

// Turns the older single-output values into settings of the display. The on/off element arrives as
// 1/1 or 0/1, the frame rate element as its two numbers. These elements share one display, because
// GetOrCreateDisplay returns the one already in the list.
ZRN_Status ZRN_DevicePropertiesVideo::ReadLegacyDisplay(int32_t numerator, int32_t denominator) {
    ZRN_DevicePropertiesVideoDisplay* display = nullptr;
    ZRN_Status status = GetOrCreateDisplay(&display);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    display->SetModelType(GetModelType());
    display->SetDefaultIdName(FindFreeOutputIndex(ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY));
    // A refused pair is logged by Set and leaves 1/1.
    ZRN_FrameRate rate(1, 1);
    rate.Set(numerator, denominator);
    // A numerator of zero stands for a switched-off output: 0/1 disables the display, whereas 30/1
    // only sets the rate and makes no call to enable it.
    const bool off = rate.GetNumerator() == 0;
    display->SetFrameRate(rate);
    if (off) display->SetEnabled(false);
    return ZRN_STATUS_OK;
}

// Nothing is added when there is a profile and an H.264 or MJPEG encoder, even if a display is
// missing. Otherwise the display and both encoders are completed before the profiles, which need
// the encoders. For example, a lone MJPEG encoder without a profile stays encoder 0, H.264 is
// appended behind it, and MJPEG's profile is the one that gets the source.
ZRN_Status ZRN_DevicePropertiesVideo::FillInMissing() {
    const bool complete = !m_profiles.empty() && !m_outputs.empty() &&
                          (FindEncoderByCodec(ZRN_DevicePropertiesVideoStreaming::ZRN_CODEC_H264) ||
                           FindEncoderByCodec(ZRN_DevicePropertiesVideoStreaming::ZRN_CODEC_MJPEG));
    if (complete) return ZRN_STATUS_OK;
    ZRN_Status status;
    if (!FindDisplay()) {
        ZRN_DevicePropertiesVideoDisplay* display = nullptr;
        status = GetOrCreateDisplay(&display);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        // A display added here is enabled, in contrast to the disabled one that the constructor
        // makes.
        display->SetEnabled(true);
        display->SetModified(false);
        display->SetDefaultIdName(FindFreeOutputIndex(ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY));
    }
    for (int32_t codec : {ZRN_DevicePropertiesVideoStreaming::ZRN_CODEC_H264,
                          ZRN_DevicePropertiesVideoStreaming::ZRN_CODEC_MJPEG}) {
        ZRN_DevicePropertiesVideoStreaming* encoder = nullptr;
        status = GetOrCreateEncoderByCodec(codec, &encoder);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        encoder->SetModified(false);
    }
    status = CreateDefaultProfiles();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideo::Read(ZRN_XmlReader& reader, ZRN_Token* parent) {
    // The old lists go first, so a failure further down leaves only what was read up to that
    // point, not the former content.
    m_outputs.clear();
    m_profiles.clear();
    ZRN_Status status = ReadAttributes(parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // An empty element has no children and no end tag of its own; looking for them would consume
    // tokens that belong to the surrounding element. Such an element ends up with an enabled
    // display, two encoders and two profiles from FillInMissing.
    if (!(parent && parent->IsEmptyElement())) {
        status = ReadChildren(reader, parent);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // Has to follow the children, since it judges completeness by the finished lists.
    status = FillInMissing();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Reading profiles marks the group, so the flag is cleared last; after a failed read it keeps
    // whatever state it had reached.
    SetModified(false);
    return ZRN_STATUS_OK;
}

// Handles one child element per round until the end tag of "video". Outputs, profiles and the
// overlay read their own element from the reader; for the plain values, the end tag is consumed at
// the bottom of the loop.
ZRN_Status ZRN_DevicePropertiesVideo::ReadChildren(ZRN_XmlReader& reader, ZRN_Token*) {
    ZRN_TokenVideo token;
    for (;;) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (id == ID_VIDEO && kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_STATUS_OK;
        // The end tags of children are consumed while the child is handled, so another end tag at
        // this level means the nesting is broken.
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        const std::wstring& value = token.GetElement().GetValue();
        // Stays true for elements whose text is the whole value; the cases that pass the reader on
        // to a child object clear it, so the end tag is not looked for twice.
        bool simple = true;
        switch (id) {
        case ID_PROFILE: {
            // Held by a unique_ptr until it is moved into the list, so the early returns below
            // free a half-read profile.
            std::unique_ptr<ZRN_DevicePropertiesVideoProfile> profile(new (std::nothrow)
                                                                          ZRN_DevicePropertiesVideoProfile());
            if (!profile) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            profile->SetModelType(GetModelType());
            status = profile->Read(reader, &token);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            // Runs after the profile has read its element but before it joins the list, so the
            // index search sees only the profiles already stored.
            profile->SetDefaultIdName(FindFreeProfileIndex());
            m_profiles.push_back(std::move(profile));
            SetModified(true);
            simple = false;
            break;
        }
        // "encoder" and "streaming" both produce a streaming object; the latter differs in that a
        // profile is made for it as well.
        case ID_DISPLAY:
        case ID_ENCODER:
        case ID_STREAMING: {
            const bool display = id == ID_DISPLAY;
            std::unique_ptr<ZRN_DevicePropertiesVideoOutput> output;
            if (display) {
                output.reset(new (std::nothrow) ZRN_DevicePropertiesVideoDisplay());
            } else {
                output.reset(new (std::nothrow) ZRN_DevicePropertiesVideoStreaming());
            }
            if (!output) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            output->SetModelType(GetModelType());
            status = output->Read(reader, &token);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            output->SetDefaultIdName(FindFreeOutputIndex(output->GetOutputType()));
            // Keeps a plain pointer, because the move into the list leaves output null.
            ZRN_DevicePropertiesVideoOutput* added = output.get();
            m_outputs.push_back(std::move(output));
            // Carries the element's enabled flag over into the profile model: an enabled stream
            // gets a profile with the video source, a disabled one a profile without it, which is
            // how IsOutputEnabled tells them apart.
            if (id == ID_STREAMING) {
                const bool enabled = static_cast<ZRN_DevicePropertiesVideoStreaming*>(added)->IsEnabled();
                if (!AddProfileForEncoder(added, enabled)) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            }
            simple = false;
            break;
        }
        case ID_OVERLAY:
            // The overlay is read in place and not created here, so a group that has none cannot
            // accept this element.
            if (!m_overlay) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            status = m_overlay->Read(reader, &token);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            m_overlay->SetDefaultIdName(0);
            simple = false;
            break;
        case ID_ANALOGOUTENABLED:
            // Only the exact text "true" counts as on and gives 1/1; other text gives 0/1, which
            // disables the display.
            status = ReadLegacyDisplay(value == L"true" ? 1 : 0, 1);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            break;
        case ID_ANALOGOUTPUTNOFM: {
            int numerator = 0;
            int denominator = 0;
            // Both numbers are required. "30,1" converts two and gives 30/1; "30" converts one,
            // and an empty value converts none, so both end the read with an error.
            if (std::swscanf(value.c_str(), L"%d,%d", &numerator, &denominator) < 2) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Analog output frame rate is not n,m");
                return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
            }
            status = ReadLegacyDisplay(numerator, denominator);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            break;
        }
        // Changes the overlay mode only; rate and enabled state of the shared display are not
        // touched by this case.
        case ID_ANALOGOVERLAY: {
            ZRN_DevicePropertiesVideoDisplay* display = nullptr;
            status = GetOrCreateDisplay(&display);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            display->SetModelType(GetModelType());
            display->SetOverlayMode(token.GetEnum(ZRN_DevicePropertiesVideoOutput::OverlayModeTable()));
            display->SetDefaultIdName(FindFreeOutputIndex(ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY));
            break;
        }
        case ID_SNAPSHOTUPLOADEN:
            m_snapshotUploadEnabled = value == L"true";
            break;
        case ID_SNAPSHOTUPLOADURL:
            m_snapshotUploadUrl = value;
            break;
        default:
            // A second "video" or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        // Moves past the end tag of a plain value. Left unread, it would come up in the next round
        // and be rejected as a misplaced end tag.
        if (simple) {
            status = token.ReadEndIfNotEmpty(reader);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        }
    }
}

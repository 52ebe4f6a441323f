#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "properties/DevicePropertiesBase.h"
#include "properties/DevicePropertiesVideoDisplay.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "properties/DevicePropertiesVideoProfile.h"
#include "properties/DevicePropertiesVideoStreaming.h"

// The whole video configuration of a camera, element "video": the outputs (the analog display and
// the stream encoders), the stream profiles that bind an encoder to the video source and the PTZ
// configuration, the overlay group, and the snapshot upload settings. Reading fills in the outputs
// and profiles that a configuration lacks and converts the older single-output elements.
//
// The group holds no lock; the owner of the camera's properties decides which thread touches it.
class ZRN_DevicePropertiesVideo : public ZRN_DevicePropertiesBase {
public:
    static constexpr const wchar_t* ZRN_DEFAULT_SNAPSHOT_URL =
        L"ftp:///corvane.jpg?freq=PT60S&start=09:00:00&end=17:00:00";

    // A disabled display, an H.264 and an MJPEG encoder, a profile for each (only the first with
    // the video source), the overlay group and the default snapshot URL.
    ZRN_DevicePropertiesVideo();
    ZRN_DevicePropertiesVideo(const ZRN_DevicePropertiesVideo& other);
    ~ZRN_DevicePropertiesVideo() override;
    // Base members, snapshot values, clones of every output and profile, the overlay's content.
    ZRN_DevicePropertiesVideo& operator=(const ZRN_DevicePropertiesVideo& other);

    ZRN_DevicePropertiesBase* Clone() const override;
    // Replaces the outputs and profiles by those of the element and fills in what is missing; the
    // overlay and the snapshot values keep their values when their elements are missing.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) override;
    // The first failure of any child is returned and the modified flag then stays set.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    bool IsModified(bool deep) const override;
    // Stores the type and passes it to the overlay, every output and every profile.
    void SetModelType(int32_t modelType) override;
    std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const override;

    ZRN_DevicePropertiesVideoOverlay* GetOverlay() { return m_overlay.get(); }
    size_t GetOutputCount() const { return m_outputs.size(); }
    ZRN_DevicePropertiesVideoOutput* GetOutput(size_t index) const;
    size_t GetProfileCount() const { return m_profiles.size(); }
    ZRN_DevicePropertiesVideoProfile* GetProfile(size_t index) const;

    // The index-th encoder (counting encoders only), or null.
    ZRN_DevicePropertiesVideoStreaming* GetEncoder(int32_t index) const;
    ZRN_DevicePropertiesVideoStreaming* FindEncoderByCodec(int32_t codec) const;
    ZRN_DevicePropertiesVideoDisplay* FindDisplay() const;
    ZRN_Status GetOrCreateDisplay(ZRN_DevicePropertiesVideoDisplay** out);
    ZRN_Status GetOrCreateEncoderByCodec(int32_t codec, ZRN_DevicePropertiesVideoStreaming** out);
    // The output at list position index (at most the count), created or replaced to be of the
    // type; the new output does not get the model type here.
    ZRN_Status GetOrCreateOutput(int32_t type, size_t index, ZRN_DevicePropertiesVideoOutput** out);
    ZRN_Status FindOutputById(const std::wstring& id, ZRN_DevicePropertiesVideoOutput** out) const;
    ZRN_DevicePropertiesVideoProfile* FindProfileById(const std::wstring& id) const;
    ZRN_Status DeleteAllOutputs();
    // The smallest i in 0..255 whose key-based id no output (of either type) has; 256 when all
    // are taken. Type 0 uses "VideoEncoder", type 1 "VideoDisplay".
    int32_t FindFreeOutputIndex(int32_t type) const;
    int32_t FindFreeProfileIndex() const;
    // A new profile naming the encoder (and the video source when withSource); null when memory
    // runs out.
    ZRN_DevicePropertiesVideoProfile* AddProfileForEncoder(const ZRN_DevicePropertiesVideoOutput* encoder,
                                                           bool withSource);
    // Profiles for the first two encoders when there is no profile.
    ZRN_Status CreateDefaultProfiles();
    // A display answers its own flag; an encoder is on when a profile names it with a source.
    bool IsOutputEnabled(int32_t output) const;

    bool GetSnapshotUploadEnabled() const { return m_snapshotUploadEnabled; }
    const std::wstring& GetSnapshotUploadUrl() const { return m_snapshotUploadUrl; }
    // Store without marking: the camera marks the change.
    ZRN_Status SetSnapshotUploadEnabled(bool enabled);
    ZRN_Status SetSnapshotUploadUrl(const std::wstring& url);

private:
    ZRN_Status ReadChildren(ZRN_XmlReader& reader, ZRN_Token* parent);
    ZRN_Status ReadLegacyDisplay(int32_t numerator, int32_t denominator);
    ZRN_Status FillInMissing();
    ZRN_Status CopyFrom(const ZRN_DevicePropertiesVideo& other);

    std::unique_ptr<ZRN_DevicePropertiesVideoOverlay> m_overlay;
    std::vector<std::unique_ptr<ZRN_DevicePropertiesVideoOutput>> m_outputs;
    std::vector<std::unique_ptr<ZRN_DevicePropertiesVideoProfile>> m_profiles;
    bool m_snapshotUploadEnabled = false;
    std::wstring m_snapshotUploadUrl;
};

// The fields of overlay texts: the field table, parsing a text into labels, the values of the
// fields (camera, device properties, local time, video statistics), their shown forms, and the
// operations that build texts from fields.
#include <charconv>
#include <cwctype>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "comm/Address.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "overlay/VideoOverlayObjectText.h"
#include "video/VideoStatistics.h"

ZRN_SOURCE_FILE();

namespace {

using Label = ZRN_VideoOverlayObjectText;

// How a field's value is kept.
enum class Kind { TEXT, INT32, UINT32 };

struct FieldRow {
    // The spelling between the two "%" signs. It serves both directions: ParseText looks it up,
    // and the building operations write it into the text.
    const wchar_t* name;
    int32_t id;
    Kind kind;
};

// The field table in its order (CPULOAD comes before VIDEOURL although its value is higher).
const FieldRow kFields[] = {
    {L"NAME", Label::ZRN_LABEL_NAME, Kind::TEXT},
    {L"PRESET", Label::ZRN_LABEL_PRESET, Kind::TEXT},
    {L"PAN", Label::ZRN_LABEL_PAN, Kind::INT32},
    {L"TILT", Label::ZRN_LABEL_TILT, Kind::INT32},
    {L"SERIALADDRESS", Label::ZRN_LABEL_SERIALADDRESS, Kind::UINT32},
    {L"SERIALPROTOCOL", Label::ZRN_LABEL_SERIALPROTOCOL, Kind::TEXT},
    {L"BAUD", Label::ZRN_LABEL_BAUD, Kind::INT32},
    {L"IPADDRESS", Label::ZRN_LABEL_IPADDRESS, Kind::TEXT},
    {L"MACADDRESS", Label::ZRN_LABEL_MACADDRESS, Kind::TEXT},
    {L"VERSION", Label::ZRN_LABEL_VERSION, Kind::TEXT},
    {L"DATE", Label::ZRN_LABEL_DATE, Kind::TEXT},
    {L"YYYY", Label::ZRN_LABEL_YYYY, Kind::INT32},
    {L"MM", Label::ZRN_LABEL_MM, Kind::INT32},
    {L"MMM", Label::ZRN_LABEL_MMM, Kind::TEXT},
    {L"DD", Label::ZRN_LABEL_DD, Kind::INT32},
    {L"DDD", Label::ZRN_LABEL_DDD, Kind::TEXT},
    {L"TIME", Label::ZRN_LABEL_TIME, Kind::TEXT},
    {L"HH", Label::ZRN_LABEL_HH, Kind::INT32},
    {L"MN", Label::ZRN_LABEL_MN, Kind::INT32},
    {L"SS", Label::ZRN_LABEL_SS, Kind::INT32},
    {L"CPULOAD", Label::ZRN_LABEL_CPULOAD, Kind::UINT32},
    {L"VIDEOURL", Label::ZRN_LABEL_VIDEOURL, Kind::TEXT},
    {L"CAPTURE_FPS", Label::ZRN_LABEL_CAPTURE_FPS, Kind::UINT32},
    {L"DROP_FPS", Label::ZRN_LABEL_DROP_FPS, Kind::UINT32},
    {L"STREAM_FPS", Label::ZRN_LABEL_STREAM_FPS, Kind::UINT32},
    {L"SKIP_FPS", Label::ZRN_LABEL_SKIP_FPS, Kind::UINT32},
    {L"VIDEO_FPS", Label::ZRN_LABEL_VIDEO_FPS, Kind::UINT32},
    {L"DEBUG_FPS", Label::ZRN_LABEL_DEBUG_FPS, Kind::TEXT},
};

// Searches by id instead of indexing, because the table order differs from the id order. Literal
// text (id 0) has no row, so it gives null like an unknown id.
const FieldRow* FindField(int32_t id) {
    for (const FieldRow& row : kFields) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// The match is exact and case-sensitive: "NAME" is found, "name" is not. ZRN_LABEL_TEXT as the
// result means "no field"; IMAGE has no row either, so ParseText handles it apart.
int32_t FindFieldByName(const std::wstring& name) {
    for (const FieldRow& row : kFields) {
        if (name == row.name) return row.id;
    }
    return Label::ZRN_LABEL_TEXT;
}

// -1 is the state with serial switched off. A protocol without a case here shows as unknown; a new
// one needs its name here and, if it has a standard rate, an entry in BaudRate.
const wchar_t* SerialProtocolText(int32_t protocol) {
    switch (protocol) {
    case -1: return L"Serial Disabled";
    case 3: return L"Pelco-D";
    case 5: return L"NTCIP";
    case 6: return L"Cohu";
    case 13: return L"Pass-Through";
    case 14: return L"Javelin";
    default: return L"<Unknown>";
    }
}

// The serial baud rate shown: none while serial is off; a rate never set is the protocol's
// standard rate.
int32_t BaudRate(int32_t protocol, int32_t stored) {
    // Protocol 3 with a stored 0 gives 2400, protocol 6 with a stored -1 gives 9600, and protocol
    // 3 with a stored 19200 keeps 19200. The 0 returned for serial off makes FormatLabel show
    // nothing.
    if (protocol == -1) return 0;
    if (stored == 0 || stored == -1) {
        if (protocol == 3) return 2400;
        if (protocol == 5 || protocol == 6 || protocol == 13 || protocol == 14) return 9600;
    }
    return stored;
}

// The top byte comes first: 0x0A141E28 gives 10, 20, 30 and 40, joined by dots.
std::wstring DottedAddress(uint32_t a) {
    return std::to_wstring(a >> 24) + L'.' + std::to_wstring((a >> 16) & 0xFF) + L'.' + std::to_wstring((a >> 8) & 0xFF) +
           L'.' + std::to_wstring(a & 0xFF);
}

// The local time in the form yyyy/mm/dd hh:mm:ss; empty when the time is not valid.
std::wstring LogForm(const ZRN_Timestamp& time) {
    std::wstring text;
    // Callers cut the date and the time out by position, so a failed format must leave an empty
    // string and no partial one.
    if (time.Format(text, ZRN_Timestamp::ZRN_FORM_LOG) != ZRN_STATUS_OK) text.clear();
    return text;
}

// The value of a field from its source; false when the source is not there (no camera, or a
// camera without device properties), which leaves the label as it is.
bool ReadFieldValue(int32_t id, ZRN_Camera* camera, const ZRN_Timestamp& localTime, ZRN_Variant& out) {
    ZRN_IDeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    // Starts at 0, so a statistics call that does not set it yields 0 and not a random number.
    uint32_t rate = 0;
    switch (id) {
    case Label::ZRN_LABEL_NAME:
        if (!properties) return false;
        out.SetUnicode(properties->GetDeviceName());
        return true;
    case Label::ZRN_LABEL_PRESET: {
        if (!camera) return false;
        std::wstring name;
        int32_t preset = -1;
        // The name is asked for only when the current preset is known. A failure of either call
        // ends as an empty name, and so does a name of nothing but blanks after the trimming
        // below; FormatLabel and ApplyPresetVisibility both treat empty as "not at a preset".
        if (camera->GetCurrentPreset(preset) != ZRN_STATUS_OK || camera->GetPresetName(preset, name) != ZRN_STATUS_OK) {
            name.clear();
        }
        while (!name.empty() && std::iswspace(static_cast<wint_t>(name.back()))) name.pop_back();
        out.SetUnicode(name);
        return true;
    }
    case Label::ZRN_LABEL_PAN:
        if (!camera) return false;
        out.SetInt32(camera->GetPan());
        return true;
    case Label::ZRN_LABEL_TILT:
        if (!camera) return false;
        out.SetInt32(camera->GetTilt());
        return true;
    case Label::ZRN_LABEL_SERIALADDRESS: {
        if (!properties) return false;
        const int32_t protocol = properties->GetSerialProtocol();
        // Protocols -1 and 13 report address 0, which FormatLabel shows as nothing.
        out.SetUint32(protocol == -1 || protocol == 13 ? 0u : properties->GetMultidropId());
        return true;
    }
    case Label::ZRN_LABEL_SERIALPROTOCOL:
        if (!properties) return false;
        out.SetUnicode(SerialProtocolText(properties->GetSerialProtocol()));
        return true;
    case Label::ZRN_LABEL_BAUD:
        if (!properties) return false;
        out.SetInt32(BaudRate(properties->GetSerialProtocol(), static_cast<int32_t>(properties->GetSerialBaudRate())));
        return true;
    case Label::ZRN_LABEL_IPADDRESS: {
        if (!properties) return false;
        ZRN_Address address = properties->GetAddress();
        // Works on the local copy: the text of an IPv4 address is brought up to date before
        // GetText reads it.
        if (address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) address.UpdateText();
        out.SetUnicode(address.GetText());
        return true;
    }
    case Label::ZRN_LABEL_MACADDRESS:
        if (!camera) return false;
        out.SetUnicode(camera->GetMacAddress().ToString());
        return true;
    case Label::ZRN_LABEL_VERSION: {
        std::wstring text;
        ZRN_Version().ToString(text);
        out.SetUnicode(text);
        return true;
    }
    // The date takes characters 0 to 9 of yyyy/mm/dd hh:mm:ss. On an empty string substr(0, 10) is
    // still valid and gives an empty date.
    case Label::ZRN_LABEL_DATE: out.SetUnicode(LogForm(localTime).substr(0, 10)); return true;
    case Label::ZRN_LABEL_TIME: {
        const std::wstring text = LogForm(localTime);
        // Position 10 is the blank and the time starts at 11. The size test is needed because
        // substr(11) throws on a shorter string, such as the empty one of an invalid time.
        out.SetUnicode(text.size() > 11 ? text.substr(11) : std::wstring());
        return true;
    }
    case Label::ZRN_LABEL_YYYY: out.SetInt32(localTime.m_year); return true;
    case Label::ZRN_LABEL_MM: out.SetInt32(localTime.m_month); return true;
    case Label::ZRN_LABEL_MMM: out.SetUnicode(localTime.GetMonthName()); return true;
    case Label::ZRN_LABEL_DD: out.SetInt32(localTime.m_day); return true;
    case Label::ZRN_LABEL_DDD: out.SetUnicode(localTime.GetDayName()); return true;
    case Label::ZRN_LABEL_HH: out.SetInt32(localTime.m_hour); return true;
    case Label::ZRN_LABEL_MN: out.SetInt32(localTime.m_minute); return true;
    case Label::ZRN_LABEL_SS: out.SetInt32(localTime.m_second); return true;
    case Label::ZRN_LABEL_CPULOAD:
        ZRN_VideoStatistics::GetReservedRatio(rate);
        // Whole units from hundredths, cut and not rounded: 4275 becomes 42. FormatLabel prints
        // the number without dividing again.
        out.SetUint32(rate / 100);
        return true;
    case Label::ZRN_LABEL_VIDEOURL: {
        if (!properties) return false;
        // Address and port only: a stream URL shown on the video never carries a user.
        std::wstring url = L"rtsp://" + DottedAddress(properties->GetAddress().GetIPv4());
        const int32_t port = properties->GetRtspPort();
        // 554 is the standard RTSP port and is left out of the URL; 8554 would be added as
        // ":8554".
        if (port != 554) url += L':' + std::to_wstring(port);
        out.SetUnicode(url + L"/cvVideo");
        return true;
    }
    // The five rate fields leave the switch by break and share the SetUint32 below it. Their unit
    // is hundredths: 2997 is shown as 29.97.
    case Label::ZRN_LABEL_CAPTURE_FPS: ZRN_VideoStatistics::GetSourceFps(rate); break;
    case Label::ZRN_LABEL_DROP_FPS: ZRN_VideoStatistics::GetReservedRate(rate); break;
    case Label::ZRN_LABEL_STREAM_FPS: ZRN_VideoStatistics::GetDecodedFps(rate); break;
    case Label::ZRN_LABEL_SKIP_FPS: ZRN_VideoStatistics::GetDecoderDropFps(rate); break;
    case Label::ZRN_LABEL_VIDEO_FPS: ZRN_VideoStatistics::GetRenderedFps(rate); break;
    case Label::ZRN_LABEL_DEBUG_FPS: {
        std::wstring name;
        ZRN_VideoStatistics::GetStatisticsName(name);
        out.SetUnicode(name);
        return true;
    }
    // Literal text and unknown ids have no source, so their labels stay untouched.
    default: return false;
    }
    out.SetUint32(rate);
    return true;
}

// value / 100 with two decimals, computed in single precision.
void AppendHundredths(std::wstring& out, float value) {
    // to_chars ignores the locale, so the decimal sign is a point everywhere. An input of -4550
    // gives "-45.50". The largest 32-bit input needs 8 digits before the point, far below the 64
    // characters; append widens the ASCII characters one by one.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value / 100.0f, std::chars_format::fixed, 2);
    out.append(text, result.ptr);
}

// An unsigned decimal, zero-filled on the left to the width.
void AppendZeroFilled(std::wstring& out, uint32_t value, size_t width) {
    const std::wstring digits = std::to_wstring(value);
    // The width is a minimum: 7 at width 2 gives "07", while 123 at width 2 stays "123".
    if (digits.size() < width) out.append(width - digits.size(), L'0');
    out += digits;
}

}  // namespace

// The result points into the static table, so it stays valid and must not be freed.
const wchar_t* ZRN_VideoOverlayObjectText::GetFieldName(int32_t id) {
    const FieldRow* row = FindField(id);
    return row ? row->name : nullptr;
}

void ZRN_VideoOverlayObjectText::AppendLabel(int32_t id, const ZRN_Variant& value) {
    ZRN_Lock lock(GetLock());
    // ParseText delivers one stretch of literal text in several pieces, for instance around a
    // stray "%". Joining them keeps it one label, which matters to ApplyPresetVisibility because
    // that counts labels. Neighbouring fields stay separate.
    if (id == ZRN_LABEL_TEXT && !m_labels.empty() && m_labels.back().m_id == ZRN_LABEL_TEXT) {
        m_labels.back().m_value.SetUnicode(m_labels.back().m_value.GetUnicodeCopy() + value.GetUnicodeCopy());
        return;
    }
    ZRN_stLabel label;
    label.m_id = id;
    label.m_value = value;
    m_labels.push_back(std::move(label));
}

// One pass with three states: p is the character looked at, s the start of the piece not yet
// stored, and field tells whether a "%" has opened a token. "Cam %NAME% ok" gives the literal "Cam
// ", a NAME label without a value, and the literal " ok". The values come later, from Update or
// UpdateLabel.
void ZRN_VideoOverlayObjectText::ParseText() {
    ZRN_Lock lock(GetLock());
    // Existing labels mean the text is already parsed, which makes repeated calls cheap. Whoever
    // changes m_text must therefore clear m_labels, or the new text is not parsed.
    if (!m_labels.empty() || m_text.empty()) return;
    const std::wstring& t = m_text;
    const size_t n = t.size();
    auto literal = [this](const std::wstring& text) {
        ZRN_Variant value;
        value.SetUnicode(text);
        AppendLabel(ZRN_LABEL_TEXT, value);
    };
    size_t p = 0;
    size_t s = 0;
    bool field = false;
    while (p < n) {
        // The last character ends a piece whatever it is, so text after the final "%" is stored
        // too.
        const bool last = p + 1 == n;
        if (t[p] != L'%' && !last) {
            ++p;
            continue;
        }
        if (!field) {
            if (last) {
                // The rest, the character at p included (even a "%").
                literal(t.substr(s));
                break;
            }
            // No literal is stored when the "%" starts the text or directly follows the previous
            // piece.
            if (s < p) literal(t.substr(s, p - s));
            field = true;
            s = p + 1;
            ++p;
            continue;
        }
        // With "50%% x" the first "%" opens a token and the second finds it empty, so one "%" is
        // stored and joins "50". The second is then read as an opening sign again, and the whole
        // comes out unchanged as "50%% x".
        if (s == p) {
            // "%%", or "%" right before the last character: a literal "%".
            literal(last ? std::wstring(L"%") + t[p] : std::wstring(L"%"));
            // The "%" at p is read again as the start of a field.
            if (!last) --p;
        } else {
            std::wstring name = t.substr(s, p - s);
            // A leading run of digits, dots and blanks is passed over, unless that is all there is.
            const size_t skip = name.find_first_not_of(L"0123456789. ");
            if (skip != std::wstring::npos) name.erase(0, skip);
            std::wstring argument;
            // The argument starts after the last "#". It is cut off for any name, but only IMAGE
            // makes use of it.
            const size_t hash = name.rfind(L'#');
            if (hash != std::wstring::npos) {
                argument = name.substr(hash + 1);
                name.erase(hash);
            }
            const int32_t id = FindFieldByName(name);
            // IMAGE then takes the path for unknown names: "%IMAGE#logo%" sets the image name to
            // "logo" and leaves the literal "%IMAGE%" as label.
            if (name == L"IMAGE") m_imageName = argument;
            // In "%FOO% %NAME%" the name FOO is unknown, so "%FOO" becomes text and its closing
            // "%" opens a new token. That one holds just a blank and becomes text as well, after
            // which NAME is recognised: the literal "%FOO% " and a NAME label.
            if (id == ZRN_LABEL_TEXT) {
                // No field: the name stays as text and the closing "%" opens the next field.
                --p;
                literal(L"%" + name);
            } else {
                AppendLabel(id, ZRN_Variant());
            }
        }
        s = p + 1;
        field = false;
        ++p;
    }
}

bool ZRN_VideoOverlayObjectText::StoreValue(ZRN_stLabel& label, const ZRN_Variant& value) {
    // An equal value reports no change, which spares the object a redraw on updates where nothing
    // moved.
    if (label.m_value == value) return false;
    label.m_value = value;
    return true;
}

// A text of just "%PRESET%" is hidden while the preset name is empty; "At %PRESET%" has two labels
// and stays visible with the placeholder from FormatLabel. Reads m_labels, so the caller holds the
// lock.
void ZRN_VideoOverlayObjectText::ApplyPresetVisibility(const ZRN_stLabel& label) {
    SetVisible(!label.m_value.GetUnicodeCopy().empty() || m_labels.size() > 1);
}

// The counterpart of Update for one label. It does not set the dirty flag for a changed value;
// that is left to the caller, who learns of the change from the result.
bool ZRN_VideoOverlayObjectText::UpdateLabel(ZRN_Camera* camera, const ZRN_TickTimer&, const ZRN_Timestamp& localTime,
                                             ZRN_stLabel& label) {
    // An id outside the known range is turned into literal text, so it cannot be used as a field
    // later. -1 is let through here and skipped by the next test.
    if (label.m_id < -1 || label.m_id > ZRN_LABEL_LAST) {
        label.m_id = ZRN_LABEL_TEXT;
        return false;
    }
    if (label.m_id <= ZRN_LABEL_TEXT) return false;
    // The sources are read without the object's lock: the camera takes its own.
    ZRN_Variant value;
    if (!ReadFieldValue(label.m_id, camera, localTime, value)) return false;
    ZRN_Lock lock(GetLock());
    if (!StoreValue(label, value)) return false;
    if (label.m_id == ZRN_LABEL_PRESET) ApplyPresetVisibility(label);
    return true;
}

void ZRN_VideoOverlayObjectText::Update(ZRN_Camera* camera, const ZRN_TickTimer& now, const ZRN_Timestamp& localTime) {
    // One bit for each field id in use. The highest id is 28, so 32 bits are enough; an id above
    // 31 would need a wider mask.
    uint32_t wanted = 0;
    {
        ZRN_Lock lock(GetLock());
        ZRN_VideoOverlayObject::Update(camera, now, localTime);
        // Parses only after a text change; otherwise the labels from the last call are used, with
        // their old values to compare against.
        ParseText();
        for (const ZRN_stLabel& label : m_labels) {
            if (label.m_id > ZRN_LABEL_TEXT && label.m_id <= ZRN_LABEL_LAST) wanted |= 1u << label.m_id;
        }
    }
    if (wanted == 0) return;
    // Every field's value once, read without the object's lock (the camera takes its own lock,
    // and the camera code may be waiting for this object's).
    ZRN_Variant values[ZRN_LABEL_LAST + 1];
    // Tells a field whose source was missing from one with a value, so that the label keeps its
    // last value when, for instance, there is no camera.
    bool present[ZRN_LABEL_LAST + 1] = {};
    for (int32_t id = 1; id <= ZRN_LABEL_LAST; ++id) {
        // A field that occurs twice is read once, and both places show the same value.
        if (wanted & (1u << id)) present[id] = ReadFieldValue(id, camera, localTime, values[id]);
    }
    ZRN_Lock lock(GetLock());
    bool changed = false;
    // The labels may have been rebuilt meanwhile: a field read for none of them waits for the
    // next update.
    for (ZRN_stLabel& label : m_labels) {
        if (label.m_id < -1 || label.m_id > ZRN_LABEL_LAST) {
            label.m_id = ZRN_LABEL_TEXT;
            continue;
        }
        // Also covers labels that appeared while the lock was released: their ids were not wanted,
        // so present is false for them.
        if (label.m_id <= ZRN_LABEL_TEXT || !present[label.m_id]) continue;
        if (!StoreValue(label, values[label.m_id])) continue;
        changed = true;
        if (label.m_id == ZRN_LABEL_PRESET) ApplyPresetVisibility(label);
    }
    // Set once after the loop, however many labels changed. Only dirty is set, because new values
    // do not alter the stored text.
    if (changed) SetDirty(true);
}

void ZRN_VideoOverlayObjectText::FormatLabel(std::wstring& out, const ZRN_stLabel& label) {
    const ZRN_Variant& v = label.m_value;
    const int32_t id = label.m_id;
    if (id < ZRN_LABEL_TEXT || id > ZRN_LABEL_LAST) return;
    std::wstring text;
    int32_t number = 0;
    // The value is tried both as text and as number, and each case below tests the one it needs. A
    // label whose value does not convert adds nothing, so a field without a value leaves no trace
    // in the output.
    const bool isText = v.GetUnicode(text) == ZRN_STATUS_OK;
    const bool isNumber = v.GetInt32(number) == ZRN_STATUS_OK;
    // Fields kept as unsigned are read through GetInt32 too and turned back here.
    const uint32_t unsignedNumber = static_cast<uint32_t>(number);
    switch (id) {
    case ZRN_LABEL_NAME:
        if (isText) out += text.empty() ? L"<Unnamed Device>" : text;
        // The placeholder needs a value that was read and is empty; without a value nothing is
        // added.
        return;
    case ZRN_LABEL_PRESET:
        if (isText) out += text.empty() ? L"<Not at Preset>" : text;
        return;
    case ZRN_LABEL_PAN:
    case ZRN_LABEL_TILT:
        // Signed hundredths: 12345 gives "123.45" and -50 gives "-0.50".
        if (isNumber) AppendHundredths(out, static_cast<float>(number));
        return;
    case ZRN_LABEL_CAPTURE_FPS:
    case ZRN_LABEL_DROP_FPS:
    case ZRN_LABEL_STREAM_FPS:
    case ZRN_LABEL_SKIP_FPS:
    case ZRN_LABEL_VIDEO_FPS:
        if (isNumber) AppendHundredths(out, static_cast<float>(unsignedNumber));
        return;
    case ZRN_LABEL_YYYY:
        if (isNumber) AppendZeroFilled(out, unsignedNumber, 4);
        return;
    case ZRN_LABEL_MM:
    case ZRN_LABEL_DD:
    case ZRN_LABEL_HH:
    case ZRN_LABEL_MN:
    case ZRN_LABEL_SS:
        if (isNumber) AppendZeroFilled(out, unsignedNumber, 2);
        return;
    case ZRN_LABEL_SERIALADDRESS:
        // 0 stands for "no address" here, as ReadFieldValue sets it when serial is off.
        if (isNumber && unsignedNumber != 0) out += std::to_wstring(unsignedNumber);
        return;
    case ZRN_LABEL_BAUD:
        if (isNumber && number != 0) out += std::to_wstring(number);
        return;
    case ZRN_LABEL_CPULOAD:
        if (isNumber) out += std::to_wstring(unsignedNumber);
        return;
    default:
        // Literal text and the other text fields.
        if (isText) out += text;
        return;
    }
}

void ZRN_VideoOverlayObjectText::RenderToWide(std::wstring& out) {
    ZRN_Lock lock(GetLock());
    out.clear();
    // Makes the result right for a text set since the last Update, although its fields may still
    // lack values.
    ParseText();
    for (const ZRN_stLabel& label : m_labels) FormatLabel(out, label);
}

ZRN_Status ZRN_VideoOverlayObjectText::RenderToAscii(std::string& out) {
    std::wstring wide;
    // Works on a local string, so the object lock is already released during the conversion.
    RenderToWide(wide);
    WideToAscii(wide.c_str(), out, ZRN_CONVERT_REPLACE);
    return ZRN_STATUS_OK;
}

std::vector<ZRN_VideoOverlayObjectText::ZRN_stLabel> ZRN_VideoOverlayObjectText::GetLabels() const {
    ZRN_Lock lock(GetLock());
    // A copy: the caller may keep or change it without the lock and without affecting the object.
    return std::vector<ZRN_stLabel>(m_labels.begin(), m_labels.end());
}

void ZRN_VideoOverlayObjectText::AddFields(const std::vector<ZRN_ePredefinedLabel>& ids, bool replace) {
    ZRN_Lock lock(GetLock());
    // The labels go first, even if an id turns out to be invalid; they are then parsed again from
    // the unchanged text.
    m_labels.clear();
    const std::wstring base = replace ? std::wstring() : m_text;
    // Collected apart from m_text, so that an id without a field can end the loop before anything
    // was stored. "A" with NAME and TIME gives "A %NAME% %TIME%"; with replace it gives "%NAME%
    // %TIME%". An empty list with replace empties the text.
    std::wstring built;
    for (size_t i = 0; i < ids.size(); ++i) {
        const wchar_t* name = GetFieldName(ids[i]);
        if (!name) {
            ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
            return;
        }
        if (i > 0 || !base.empty()) built += L' ';
        built += L'%';
        built += name;
        built += L'%';
    }
    m_text = base + built;
    Mark();
}

void ZRN_VideoOverlayObjectText::AppendField(ZRN_ePredefinedLabel id) {
    ZRN_Lock lock(GetLock());
    m_labels.clear();
    const wchar_t* name = GetFieldName(id);
    // Tested before the text is touched, so that no half-written token stays behind.
    if (!name) {
        ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        return;
    }
    // The blank comes also before the first field of an empty text.
    m_text += L" %";
    m_text += name;
    m_text += L'%';
    Mark();
}

void ZRN_VideoOverlayObjectText::SetField(ZRN_ePredefinedLabel id) {
    ZRN_Lock lock(GetLock());
    // The id is checked before the text is cleared: AppendField would refuse it too, but by then
    // the old text would be lost.
    if (!GetFieldName(id)) {
        m_labels.clear();
        ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        return;
    }
    m_text.clear();
    // Takes the lock a second time and adds its leading blank, so the result is " %TIME%", where
    // SetFields with the same id gives "%TIME%".
    AppendField(id);
}

void ZRN_VideoOverlayObjectText::AppendFields(const std::vector<ZRN_ePredefinedLabel>& ids) { AddFields(ids, false); }

void ZRN_VideoOverlayObjectText::SetFields(const std::vector<ZRN_ePredefinedLabel>& ids) { AddFields(ids, true); }

void ZRN_VideoOverlayObjectText::SetImageField(const wchar_t* name) {
    ZRN_Lock lock(GetLock());
    m_labels.clear();
    // The image name itself is set when the next parse reads this token. The name must hold
    // neither "%" nor "#": "a#b" would be read back as "b". Null gives "%IMAGE#%", which parses to
    // an empty image name.
    m_text = L"%IMAGE#" + std::wstring(name ? name : L"") + L"%";
    m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
    Mark();
}

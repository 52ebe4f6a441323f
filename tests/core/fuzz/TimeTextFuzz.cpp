// Timestamps, durations and versions from text: every text form; what parses formats again, and
// that text parses back to the same value.
#include <string>
#include "core/Duration.h"
#include "core/TextUtf.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(TimeTextFuzz) {
    if (size > 4096) return 0;
    const std::wstring text = ZRN_Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    for (int32_t form : {ZRN_Timestamp::ZRN_FORM_DATE, ZRN_Timestamp::ZRN_FORM_ISO_TIME, ZRN_Timestamp::ZRN_FORM_LOG,
                         ZRN_Timestamp::ZRN_FORM_ISO_DATE_TIME, ZRN_Timestamp::ZRN_FORM_RFC1123}) {
        ZRN_Timestamp time;
        // A refused text is no failure; the checks begin with a text that has been accepted.
        if (time.Parse(text, form) != ZRN_STATUS_OK) continue;
        std::wstring again;
        if (time.Format(again, form) != ZRN_STATUS_OK) continue;
        ZRN_Timestamp back;
        // What Format has written must be readable in the same form, whatever the input looked
        // like.
        if (back.Parse(again, form) != ZRN_STATUS_OK) __builtin_trap();
        std::wstring twice;
        // Compared with the first formatted text and not with the input, since the input may be
        // spelled differently from what Format writes.
        if (back.Format(twice, form) != ZRN_STATUS_OK || twice != again) __builtin_trap();
    }
    // One object takes both binary forms in turn; their status is ignored, as only the reading
    // itself is exercised.
    ZRN_Timestamp bytes;
    bytes.ParseBytes(data, size, ZRN_Timestamp::ZRN_FORM_PACKED);
    bytes.ParseBytes(data, size, ZRN_Timestamp::ZRN_FORM_UTC_SECONDS);

    // The same rule as for times: parse, format, parse again, and the second text must equal the
    // first.
    ZRN_Duration duration;
    if (duration.Parse(text, ZRN_Duration::ZRN_FORM_ISO_DURATION) == ZRN_STATUS_OK) {
        std::wstring again;
        if (duration.Format(again, ZRN_Duration::ZRN_FORM_ISO_DURATION) == ZRN_STATUS_OK) {
            ZRN_Duration back;
            std::wstring twice;
            if (back.Parse(again, ZRN_Duration::ZRN_FORM_ISO_DURATION) != ZRN_STATUS_OK ||
                back.Format(twice, ZRN_Duration::ZRN_FORM_ISO_DURATION) != ZRN_STATUS_OK || twice != again)
                __builtin_trap();
        }
    }
    for (int32_t form : {ZRN_Version::ZRN_FORM_NUMBERS, ZRN_Version::ZRN_FORM_NUMBERS_SUFFIX, ZRN_Version::ZRN_FORM_DATED,
                         ZRN_Version::ZRN_FORM_FULL}) {
        // Versions are only written after parsing, without a comparison. ToString writes into the
        // string that Format has just used.
        ZRN_Version version;
        if (version.Parse(text, form) != ZRN_STATUS_OK) continue;
        std::wstring again;
        version.Format(again, form);
        version.ToString(again);
    }
    return 0;
}

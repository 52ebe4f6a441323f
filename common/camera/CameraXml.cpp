// ZRN_Camera: the camera element of configuration documents and the boot settings of the maker's
// cameras that are rebuilt from the device properties before the element is written.
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "comm/Address.h"
#include "core/LogSite.h"
#include "xml/TokenCamera.h"
#include "xml/XmlElement.h"

// Reads and writes the camera element, whose content is handled by the device properties when
// these hold a configuration record. Reading walks the children up to the camera's end tag and
// passes each properties element on. Writing first builds four kernel command lines from the model
// and network addresses, stores them with the boot command in the properties, and only then writes
// the element. A failure while building thus leaves both the properties and the document
// untouched.
ZRN_SOURCE_FILE();

namespace {

enum : int32_t { ID_CAMERA = 0, ID_PROPERTIES = 1 };

// Developer flag 1: the boot settings are left as they are when the camera is written.
constexpr uint32_t kKeepBootSettingsFlag = 1;

// Defines three boot loader variables and then runs them in order. Both reads have to come before
// bootm, which starts the image at 0x80700000 and does not come back.
const wchar_t kBootCommand[] =
    L"setenv readu 'zovfile read uimage'; setenv readr 'zovfile read ramdisk'; setenv bootmm 'bootm 0x80700000'; "
    L"run readu readr bootmm";

// The device properties when they are the maker's configuration record, else null.
ZRN_IDeviceProperties* FullProperties(ZRN_IDeviceProperties* properties) {
    // A null pointer and properties without the record give the same null, so callers need a
    // single test.
    return properties && properties->HasConfigurationRecord() ? properties : nullptr;
}

// The dotted text of an IPv4 address (an address never set counts as 0.0.0.0); 200 for anything
// else, so that no text of a dialog or a file can add kernel parameters.
ZRN_Status DottedIPv4(const ZRN_Address& address, std::wstring& text) {
    // Both conditions are needed: an address of no type that still holds some raw text is refused,
    // not written as 0.0.0.0.
    const bool unset = address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_NONE && address.GetRawText().empty();
    if (address.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4 && !unset) return ZRN_STATUS_INVALID_PARAMETER;
    const uint32_t a = unset ? 0u : address.GetIPv4();
    text = std::to_wstring(a >> 24) + L'.' + std::to_wstring((a >> 16) & 0xFF) + L'.' +
           std::to_wstring((a >> 8) & 0xFF) + L'.' + std::to_wstring(a & 0xFF);
    return ZRN_STATUS_OK;
}

}  // namespace

// The reader must already be past the camera's start tag; another one met here is refused as
// unexpected.
ZRN_Status ZRN_Camera::ReadXml(ZRN_XmlReader& reader) {
    ZRN_TokenCamera token;
    for (;;) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = token.GetElement().GetKind();
        // Skipped before the identifier is looked at, since a comment would otherwise fail as an
        // unexpected element.
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (id == ID_CAMERA && kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_STATUS_OK;
        // A properties end tag arriving here is an error, so ReadXmlElement and SkipElement must
        // both consume the element through its own end.
        if (id != ID_PROPERTIES || kind == ZRN_XmlElement::ZRN_KIND_END) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Unexpected element '%S' in camera configuration",
                    token.GetElement().GetName().c_str());
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        ZRN_IDeviceProperties* properties = FullProperties(m_deviceProperties);
        if (!properties) {
            // A camera without the configuration model has nowhere to put the element.
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - No device properties to read; element passed over");
            st = token.SkipElement(reader);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            continue;
        }
        st = properties->ReadXmlElement(reader, &token);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
}

ZRN_Status ZRN_Camera::WriteXml(ZRN_XmlWriter& writer) {
    ZRN_IDeviceProperties* properties = FullProperties(m_deviceProperties);
    // Also false without a configuration record, in which case the camera element is written
    // empty.
    const bool rebuild = properties && !IsDeveloperFlagSet(kKeepBootSettingsFlag);
    if (rebuild) {
        // All four command lines are made before anything changes or is written.
        static const bool kChoices[4][2] = {{true, false}, {false, false}, {true, true}, {false, true}};
        // The index is the only thing that tells the variants apart: 0 is console with address, 1
        // quiet with address, 2 console with ip=off, 3 quiet with ip=off. Keep the order in step
        // with SetBootTexts.
        std::wstring lines[4];
        for (int i = 0; i < 4; ++i) {
            ZRN_Status st = BuildBootArguments(lines[i], kChoices[i][0], kChoices[i][1]);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        }
        const ZRN_Status stored = properties->SetBootTexts(kBootCommand, lines);
        if (stored != ZRN_STATUS_OK) return ZRN_FAIL(stored);
    } else if (properties) {
        ZRN_LOG(ZRN_LOG_DEV, L"Camera - Boot settings kept as loaded (developer flag 1); not written");
    }
    ZRN_TokenCamera token;
    token.SetWriter(&writer);
    ZRN_Status st = token.SetIdentifier(ID_CAMERA).WriteStart(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (properties) {
        // The flag tells the properties whether the boot settings were rebuilt and belong in the
        // output.
        st = properties->WriteXmlElement(writer, rebuild);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The line grows in a local string and is assigned at the end, so after a failure the caller's
// text is empty, never half built.
ZRN_Status ZRN_Camera::BuildBootArguments(std::wstring& text, bool console, bool ipOff) {
    text.clear();
    ZRN_IDeviceProperties* properties = FullProperties(m_deviceProperties);
    if (!properties) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const int32_t model = GetModelType();

    std::wstring out;
    // Model 10 has its console on ttyS1, the other models on ttyS0.
    out += console ? L"console=ttyS" + std::to_wstring(model == 10 ? 1 : 0) + L",115200n8 " : L" ";
    if (ipOff) {
        out += L"ip=off ";
    } else {
        std::wstring address, gateway, netmask;
        // Checked only when the line carries an address. WriteXml always builds two such lines, so
        // one address that is not IPv4 stops the whole rebuild.
        if (DottedIPv4(properties->GetAddress(), address) != ZRN_STATUS_OK ||
            DottedIPv4(properties->GetGateway(), gateway) != ZRN_STATUS_OK ||
            DottedIPv4(properties->GetNetmask(), netmask) != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Boot arguments need IPv4 address, gateway and netmask");
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        // The kernel reads these fields as client, server, gateway and netmask; the gateway fills
        // the server field too.
        out += L"ip=" + address + L":" + gateway + L":" + gateway + L":" + netmask + L" ";
    }
    out += L"root=/dev/ram0 rw initrd=0x84000000,10M ";
    if (!console) out += L"quiet loglevel=0 ";
    // The default of 76 also serves models without a case below, which are logged but not refused.
    int32_t memory = 76;
    const int32_t captureBuffer = 0;
    switch (model) {
        case 6:
        case 10:
        case 12:
            break;
        case 9:
            memory = 128;
            break;
        default:
            ZRN_LOG(ZRN_LOG_INFO, L"Unknown hardware model '%d'; using mem size %d, VPFE buffer size %d", model,
                    memory, captureBuffer);
            break;
    }
    // The pieces bring their own spaces, so two can meet here; the kernel skips the extra one.
    out += L" mem=" + std::to_wstring(memory) + L"M";
    out += L" video=davincifb:vid0=OFF:vid1=OFF:osd0=720x480x8,4050K dm365_imp.oper_mode=0 "
           L"davinci_capture.device_type=1 vpfe_capture.cont_bufsize=" +
           std::to_wstring(captureBuffer);
    // The ${...} names go out literally; nothing here replaces them.
    out += L" zovmodel=${zovmodel} zovhwopt=${zovhwopt}";
    text = out;
    return ZRN_STATUS_OK;
}

// The ONVIF schema records over arbitrary bytes: the first byte chooses a class of the catalogue,
// the rest is a document whose root element is read into a new record of it; what reads is
// written again.
#include <memory>
#include <vector>
#include "../OnvifTypesSupport.h"
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "onvif/RecordDescriptor.h"
#include "onvif/RecordToken.h"
#include "support/FuzzTarget.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

const TokenTableEntry kRoot[] = {
    {L"Root", 0, &ZRN_NAMESPACE_ONVIF_SCHEMA},
    {nullptr, -1, nullptr},
};

}  // namespace

ZRN_FUZZ_TARGET(OnvifTypesReadFuzz) {
    static const std::vector<const ZRN_RecordDescriptor*> classes = onviftypes::AllClasses();
    if (size < 1 || size > (1 << 20)) return 0;
    const ZRN_RecordDescriptor& descriptor = *classes[data[0] % classes.size()];
    std::unique_ptr<ZRN_Record> record(descriptor.m_create());
    if (!record) return 0;

    const uint32_t length = static_cast<uint32_t>(size - 1);
    ZRN_BufferRamFixed buffer(length);
    uint32_t written = length;
    if (length > 0 && buffer.Write(data + 1, written) != ZRN_STATUS_OK) return 0;
    ZRN_XmlReader reader;
    if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK) return 0;
    ZRN_RecordToken root(kRoot);
    if (root.Read(reader) != ZRN_STATUS_OK) return 0;
    if (record->Read(reader, root) != ZRN_STATUS_OK) return 0;

    ZRN_BufferRam out;
    ZRN_XmlWriter writer;
    writer.SetOptions(ZRN_XmlWriter::ZRN_OPTION_PREFIXED_ELEMENTS);
    if (writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER) != ZRN_STATUS_OK) return 0;
    ZRN_RecordToken element(kRoot);
    element.SetWriter(&writer);
    element.SetIdentifier(0);
    if (record->Write(writer, element) == ZRN_STATUS_OK) writer.End();
    return 0;
}

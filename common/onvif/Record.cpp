/*
 * Holds the record base's destructor and its default answer of no descriptor.
 */
#include "onvif/Record.h"

ZRN_Record::~ZRN_Record() = default;

const ZRN_RecordDescriptor* ZRN_Record::GetDescriptor() const {
    return nullptr;
}

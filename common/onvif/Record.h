#pragma once
#include "core/Status.h"

class ZRN_Token;
class ZRN_XmlReader;
class ZRN_XmlWriter;
struct ZRN_RecordDescriptor;

// The base of every record that reads and writes itself as one XML element. A record never knows
// its own element name: its holder positions a token on the element and passes it in.
//   Read: the token has just read the record's start tag (or empty-element tag); the record takes
//   its attributes from it and its content from the reader, up to and including its end tag.
//   Write: the token is prepared with the record's element; the record sets its attributes on it
//   and writes the element with its content.
// Records are created by their holder, filled by Read or by the program, written any number of
// times, and own everything they point to.
class ZRN_Record {
public:
    ZRN_Record() = default;
    virtual ~ZRN_Record();
    ZRN_Record(const ZRN_Record&) = delete;
    ZRN_Record& operator=(const ZRN_Record&) = delete;

    virtual ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token& parent) = 0;
    virtual ZRN_Status Write(ZRN_XmlWriter& writer, ZRN_Token& element) = 0;
    // The description of a generated record; null for a record written by hand.
    virtual const ZRN_RecordDescriptor* GetDescriptor() const;
};

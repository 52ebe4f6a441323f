#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/Status.h"
#include "http/SoapBody.h"

class ZRN_Record;
struct TokenTableEntry;
struct ZRN_RecordDescriptor;

// The Body of one ONVIF service: one owned message per kind (the identifier of the message
// element's row in the service's kind table) and the current kind, -1 when none. Creating a kind
// replaces that kind's message only, so a body may hold several; only the current one is written,
// and Read makes the kind it met current. The kind table's factory gives each kind its class; a
// kind without one is refused with 202.
class ZRN_SoapBodyOnvifKinds : public ZRN_SoapBody {
public:
    struct Service {
        const wchar_t* m_name;                                // for log lines
        const TokenTableEntry* m_table;                       // the kind table
        const ZRN_RecordDescriptor* (*m_factory)(int32_t);    // the class of a kind, or null
        int32_t m_kindCount;
        const std::wstring* m_namespace;                      // written
    };

    explicit ZRN_SoapBodyOnvifKinds(const Service& service);
    ~ZRN_SoapBodyOnvifKinds() override;

    // The next element must be a message of the service (in its namespace, or in one its table
    // also accepts): a fresh message of its kind reads it and the kind becomes current. Another
    // element (a Fault, an end tag, a name in another namespace) gives 2001; a kind without a
    // class 202. Both leave the body as it was.
    ZRN_Status Read(ZRN_XmlReader& reader) override;
    // The message of the current kind, named by the kind table's first row of that kind; nothing
    // (and 0) without one.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;

    // A default message of the kind replaces the one it held and the kind becomes current: 101
    // when it cannot be allocated (the kind's message is then gone, the kind unchanged), 202 for a
    // kind without a class, 200 for a number outside the table.
    ZRN_Status Create(int32_t kind);
    // The message held for a kind, or null.
    ZRN_Record* GetMessage(int32_t kind) const;
    int32_t GetKind() const { return m_kind; }
    // The element name of a kind (the first row of the kind table that has it); null for a number
    // outside the table (-1 included).
    const wchar_t* GetKindName(int32_t kind) const;
    int32_t GetKindCount() const { return m_service.m_kindCount; }
    // The text member of a field name (m_ProfileToken) of the current message, or null when the
    // message has none.
    std::wstring* FindCurrentText(const wchar_t* field) const;
    // The message held of the class T (the class of one kind), or null.
    template <class T>
    T* Get() const {
        return static_cast<T*>(FindMessage(&T::s_descriptor));
    }

private:
    // The message held for the kind of a class, or null.
    ZRN_Record* FindMessage(const ZRN_RecordDescriptor* descriptor) const;

    const Service& m_service;
    std::vector<ZRN_Record*> m_messages;
    int32_t m_kind = -1;
};

#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include "core/Status.h"

class ZRN_Token;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// key + "_" + index in decimal ("VideoEncoder_0"): the id of a group without one, and the id by
// which profiles refer to groups.
void MakeGroupId(std::wstring& out, const wchar_t* key, int32_t index);

// The base of every property group of a camera's configuration: the modified flag, the camera
// model type, and the id and name carried as the attributes "id" and "name" of the group's element.
// A group reads and writes itself as one element; its children are its own business.
//
// Groups hold no lock; their owner decides which thread touches them.
class ZRN_DevicePropertiesBase {
public:
    // Model 6, the first of the maker's models.
    static constexpr int32_t ZRN_DEFAULT_MODEL_TYPE = 6;

    ZRN_DevicePropertiesBase() = default;
    ZRN_DevicePropertiesBase(const ZRN_DevicePropertiesBase& other) { *this = other; }
    virtual ~ZRN_DevicePropertiesBase();

    // A deep copy of the same class; null when memory runs out.
    virtual ZRN_DevicePropertiesBase* Clone() const = 0;
    // Reads the attributes from the parent token, whose current element is the group's start tag,
    // then the children up to the group's end tag.
    virtual ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) = 0;
    // Writes the whole element.
    virtual ZRN_Status Write(ZRN_XmlWriter& writer) = 0;
    // "id" and "name" onto the token's current element, each when not empty. Result 0.
    virtual ZRN_Status WriteAttributes(ZRN_Token& token);
    // id and name from the attributes of the token's current element (empty when missing); a null
    // token changes nothing. Result 0.
    virtual ZRN_Status ReadAttributes(const ZRN_Token* token);
    // Names the token's element after the identifier, adds the attributes and writes the start tag.
    virtual ZRN_Status StartElement(ZRN_Token& token, int32_t identifier, ZRN_XmlWriter& writer);
    // The flag; deep is for groups that own other groups.
    virtual bool IsModified(bool deep) const;
    virtual void SetModified(bool modified);
    // modified = modified or mark; returns the new flag.
    virtual bool MarkModified(bool mark);
    virtual void SetModelType(int32_t modelType);
    // An empty id becomes key + "_" + index, an empty name caption + " " + (index + 1).
    virtual void SetDefaultIdName(int32_t index);
    // {key, caption} of the class; either may be null.
    virtual std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const = 0;

    // Copies the modified flag, the model type, the id and the name from a group of any class.
    ZRN_DevicePropertiesBase& operator=(const ZRN_DevicePropertiesBase& other);

    int32_t GetModelType() const { return m_modelType; }
    const std::wstring& GetId() const { return m_id; }
    const std::wstring& GetName() const { return m_name; }

private:
    bool m_modified = false;
    int32_t m_modelType = ZRN_DEFAULT_MODEL_TYPE;
    std::wstring m_id;
    std::wstring m_name;
};

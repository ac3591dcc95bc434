// Reading (and writing) field values from (to) JSON through the field registrations. Internal to
// engine/content. Value forms:
//   bool, numbers, strings as themselves; Vector2/3/4 as arrays of numbers; Quaternion as Euler
//   degrees [x, y, z] or components [x, y, z, w]; Color as "#rrggbb", "#rrggbbaa" or [r, g, b(, a)];
//   Rect as [x, y, width, height]; LayerMask as an int, "Everything", "Nothing" or an array of layer names;
//   enums by name (or number); references as "@id" (an object or component of the same file) or null; assets
//   as a path relative to the content folder or null; arrays as arrays; records as objects; events as
//   [{"target": "@id", "method": "Name", "arg": value}].
#pragma once

#include "engine/content/Json.h"
#include "engine/core/Reflection.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine::content {

class ReadContext {
public:
    ReadContext(const JsonDocument& doc, std::vector<ContentError>& errors) : m_doc(doc), m_errors(errors) {}
    virtual ~ReadContext() = default;

    /// The object or component with this local id, or null.
    virtual Object* ResolveId(std::string_view id) = 0;

    void Error(const Json& at, std::string message) {
        m_errors.push_back(m_doc.ErrorAt(at, std::move(message)));
    }

private:
    const JsonDocument& m_doc;
    std::vector<ContentError>& m_errors;
};

/// The context of files without ids (data assets, project settings): no reference resolves.
class NoIdContext final : public ReadContext {
public:
    using ReadContext::ReadContext;
    Object* ResolveId(std::string_view) override { return nullptr; }
};

/// Reads value into the field; on a mismatch reports an error naming `what` and leaves the field as it was.
void ReadValue(const ValueType& type, void* field, const Json& value, ReadContext& ctx,
               const std::string& what);

/// The object that holds the fields registered by one class of a (possibly derived) object.
using FieldOwner = std::function<void*(const TypeInfo& declaring)>;

/// Reads every key of object (except the reserved ones) into the fields of type; unknown keys are errors.
void ReadFields(const TypeInfo& type, const FieldOwner& owner, const Json& object, ReadContext& ctx,
                std::initializer_list<std::string_view> reserved);

/// The JSON form of a field value (references as "@<slot>" placeholders resolved by idOf).
Json WriteValue(const ValueType& type, const void* field, const std::function<std::string(Object*)>& idOf);
Json WriteFields(const TypeInfo& type, const FieldOwner& owner,
                 const std::function<std::string(Object*)>& idOf);

} // namespace engine::content

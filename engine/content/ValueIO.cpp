/*
 * Converts between JSON values and fields known only by a type descriptor and an address.
 * ReadFields looks up each key of an object in the type and hands the field to ReadValue, which
 * switches on the descriptor's kind; arrays and structs lead back into the same two functions. A
 * mismatch is reported to the context at the JSON value concerned, and reading goes on with the
 * next field. References and event targets are resolved through ctx.ResolveId at the moment they
 * are read, so the objects they name must be known to the context by then. WriteFields and
 * WriteValue go the other way, with idOf supplying the ids.
 */
#include "engine/content/ValueIO.h"

#include "engine/content/Assets.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/ProjectSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace engine::content {

namespace {

/// The range of float fields, for messages.
std::string FloatRange() {
    // The lower end is -max(), because min() of a floating type is its smallest positive normal
    // number.
    return Format("from {0} to {1}", -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

/// The number as a float, or nothing when value is not a number or lies beyond a float's range (a
/// float field never holds an infinity made from a number too large for it).
std::optional<float> ToFloat(const Json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    const double d = value.get<double>();
    // Compared as a double before the cast, since converting a double outside a float's range is
    // undefined. 1e39 is refused here, the limit being about 3.4e38. Written as a negation so that
    // a NaN, for which every comparison is false, is refused too.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        return std::nullopt;
    }
    return static_cast<float>(d);
}

// Quotes a number as it stands, since its size is the problem, but names just the kind of anything
// else.
std::string NotAFloat(const std::string& what, const Json& value) {
    return what + " must be a number " + FloatRange() + ", not " +
           (value.is_number() ? value.dump() : DescribeKind(value));
}

/// Whether value is an array of count numbers.
bool IsNumbers(const Json& value, size_t count) {
    if (!value.is_array() || value.size() != count) {
        return false;
    }
    return std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_number(); });
}

/// Reads an array of count numbers (see IsNumbers) into floats; a number beyond a float's range is
/// reported at its place, and the result is then false.
bool ReadFloats(const Json& value, float* out, size_t count, ReadContext& ctx, const std::string& what) {
    // The caller has checked the length, so value[i] exists. Elements before a failing one are
    // already in out, which is why callers read into a local array and copy it on success.
    for (size_t i = 0; i < count; ++i) {
        const std::optional<float> f = ToFloat(value[i]);
        if (!f) {
            ctx.Error(value[i], NotAFloat(what + "[" + std::to_string(i) + "]", value[i]));
            return false;
        }
        out[i] = *f;
    }
    return true;
}

// Returns -1 for a character that is not a hex digit, which ParseHexColor tests for.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes "#rrggbb" or "#rrggbbaa", and writes out only when every digit is valid. "#ff8000" has 7
// characters, so (7 - 1) / 2 = 3 channels are read: 255/255 = 1, 128/255 = about 0.502 and 0,
// while alpha keeps its initial 1.
bool ParseHexColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return false;
    }
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        const int hi = HexDigit(text[1 + i * 2]);
        const int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// Why a number was or was not taken. The reporting overload of ReadInteger turns each failure into
// its own message; callers with other forms to try use the silent one.
enum class IntegerFit { Fits, NotANumber, NotWhole, OutOfRange };

/// Reads a whole number into an integer of type I when it fits; nothing is converted that does not.
template <class I> IntegerFit ReadInteger(const Json& value, I& out) {
    using Limits = std::numeric_limits<I>;
    // Tested before is_number_integer, which is also true for unsigned numbers. Read as int64_t, a
    // value above 2^63 - 1 would come out negative and could slip past the range test.
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(Limits::max())) {
            return IntegerFit::OutOfRange;
        }
        out = static_cast<I>(u);
        return IntegerFit::Fits;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<int64_t>();
        if (i < static_cast<int64_t>(Limits::min()) ||
            (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(Limits::max()))) {
            return IntegerFit::OutOfRange;
        }
        out = static_cast<I>(i);
        return IntegerFit::Fits;
    }
    if (value.is_number_float()) {
        // Whole numbers written as 3.0 are accepted. The bounds, min and max + 1, are powers of two
        // and exact in a double (max itself is not: 2^63 - 1 rounds up to 2^63).
        const double d = value.get<double>();
        if (std::floor(d) != d) {
            return IntegerFit::NotWhole;
        }
        // Tested before the cast, as converting a double outside I's range is undefined. For
        // int32_t digits is 31, so the upper bound is 2147483648: 2147483647.0 passes and
        // 2147483648.0 does not.
        if (d < static_cast<double>(Limits::min()) || d >= std::ldexp(1.0, Limits::digits)) {
            return IntegerFit::OutOfRange;
        }
        out = static_cast<I>(d);
        return IntegerFit::Fits;
    }
    return IntegerFit::NotANumber;
}

// Adds the message to the silent overload. The text in form describes what is accepted and serves
// the first two failures; the range message takes its limits from I. On failure out keeps its
// value, so a caller with nothing else to do may ignore the result.
template <class I>
bool ReadInteger(const Json& value, I& out, ReadContext& ctx, const std::string& what,
                 const std::string& form) {
    const IntegerFit fit = ReadInteger(value, out);
    switch (fit) {
    case IntegerFit::Fits:
        return true;
    case IntegerFit::NotANumber:
        ctx.Error(value, what + " must be " + form + ", not " + DescribeKind(value));
        break;
    case IntegerFit::NotWhole:
        ctx.Error(value, what + " must be " + form + ", not " + value.dump());
        break;
    case IntegerFit::OutOfRange:
        ctx.Error(value, what + " must be a whole number from " +
                             std::to_string(std::numeric_limits<I>::min()) + " to " +
                             std::to_string(std::numeric_limits<I>::max()) + ", not " + value.dump());
        break;
    }
    return false;
}

/// The id of a reference "@id", or nothing when value is not one.
std::optional<std::string> ReferenceId(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const auto& text = value.get_ref<const std::string&>();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // "@a/b" gives the id "a/b", and a lone "@" gives an empty id, not nothing.
    if (text.rfind('@', 0) != 0) {
        return std::nullopt;
    }
    return text.substr(1);
}

// For values of the wrong kind: the message names the kind found, not the content.
std::string Expected(const std::string& what, const std::string& form, const Json& value) {
    return what + " must be " + form + ", not " + DescribeKind(value);
}

// Reads a whole list of bindings. A faulty binding is reported and dropped while the others are
// kept, and the result replaces the event's earlier calls instead of adding to them. A value that
// is not an array leaves the event as it was.
void ReadEvent(Event& event, const Json& value, ReadContext& ctx, const std::string& what) {
    if (!value.is_array()) {
        ctx.Error(value, Expected(what, "an array of bindings", value));
        return;
    }
    std::vector<Event::PersistentCall> calls;
    for (const Json& binding : value) {
        if (!binding.is_object() || !binding.contains("target") || !binding.contains("method") ||
            !binding["method"].is_string()) {
            ctx.Error(binding,
                      what + ": a binding is {\"target\": \"@id\", \"method\": \"Name\", \"arg\": value}");
            continue;
        }
        Event::PersistentCall call;
        call.method = binding["method"].get<std::string>();
        const Json& target = binding["target"];
        const std::optional<std::string> targetId = ReferenceId(target);
        if (!targetId) {
            ctx.Error(target, what + ": the target must be \"@id\"");
            continue;
        }
        Object* object = ctx.ResolveId(*targetId);
        if (!object) {
            ctx.Error(target, what + ": no object or component has the id '" + *targetId + "'");
            continue;
        }
        call.target = object;
        // The argument's kind follows the bound operation.
        ArgKind wanted = ArgKind::None;
        // The target must be resolved first, because the bound operation decides how "arg" is
        // read. A game object's operations are settled by name here, a component's by its type's
        // method table. A method not found there leaves None.
        if (dynamic_cast<GameObject*>(object)) {
            wanted = call.method == "SetActive" ? ArgKind::Bool : ArgKind::None;
        } else if (auto* component = dynamic_cast<Component*>(object)) {
            if (const MethodInfo* method = component->GetType().FindMethod(call.method)) {
                wanted = method->arg;
            }
        }
        call.argument.kind = wanted;
        // Without "arg" the call keeps the argument's initial value under the wanted kind. With
        // it, the value must fit that kind, and an operation of kind None refuses it altogether.
        if (binding.contains("arg")) {
            const Json& arg = binding["arg"];
            bool ok = true;
            switch (wanted) {
            case ArgKind::None:
                ok = false;
                break;
            case ArgKind::Bool:
                ok = arg.is_boolean();
                if (ok)
                    call.argument.boolValue = arg.get<bool>();
                break;
            case ArgKind::Int:
                // The silent overload, because the shared message after the switch reports a
                // misfit of any kind.
                ok = ReadInteger(arg, call.argument.intValue) == IntegerFit::Fits;
                break;
            case ArgKind::Float: {
                // Within a float's range: the bound operation may take a float.
                ok = ToFloat(arg).has_value();
                if (ok)
                    call.argument.floatValue = arg.get<double>();
                break;
            }
            case ArgKind::String:
                ok = arg.is_string();
                if (ok)
                    call.argument.stringValue = arg.get<std::string>();
                break;
            case ArgKind::Object: {
                const std::optional<std::string> id = ReferenceId(arg);
                Object* o = id ? ctx.ResolveId(*id) : nullptr;
                ok = o != nullptr;
                call.argument.objectValue = o;
                break;
            }
            }
            if (!ok) {
                ctx.Error(arg, what + ": the argument does not fit the operation '" + call.method + "'");
                continue;
            }
        }
        // Comes last because it judges the finished call, with target, method and argument in
        // place. An empty string means there is no objection.
        if (std::string problem = Event::ValidateCall(call); !problem.empty()) {
            ctx.Error(binding, what + ": " + problem);
            continue;
        }
        calls.push_back(std::move(call));
    }
    event.PersistentCalls() = std::move(calls);
}

} // namespace

// The field must really have the type that type describes, since each case casts the address on
// the strength of Kind() alone. Scalar and vector cases check or convert first and store last, so
// a bad value leaves the field as it was; arrays and structs are filled element by element and can
// end up partly read. The text in what names the field in messages and grows with nesting, as in
// "tags[2]".
void ReadValue(const ValueType& type, void* field, const Json& value, ReadContext& ctx,
               const std::string& what) {
    switch (type.Kind()) {
    case ValueKind::Bool:
        if (!value.is_boolean()) {
            ctx.Error(value, Expected(what, "true or false", value));
            return;
        }
        *static_cast<bool*>(field) = value.get<bool>();
        return;
    case ValueKind::Int32:
        ReadInteger(value, *static_cast<int32_t*>(field), ctx, what, "a whole number (32-bit)");
        return;
    case ValueKind::UInt32:
        ReadInteger(value, *static_cast<uint32_t*>(field), ctx, what, "a whole number from 0 (32-bit)");
        return;
    case ValueKind::Int64:
        ReadInteger(value, *static_cast<int64_t*>(field), ctx, what, "a whole number");
        return;
    case ValueKind::Float:
        // Two separate messages: a value that is no number gets the plain one, and a number too
        // large for a float gets the permitted range.
        if (!value.is_number()) {
            ctx.Error(value, Expected(what, "a number", value));
        } else if (const std::optional<float> f = ToFloat(value)) {
            *static_cast<float*>(field) = *f;
        } else {
            ctx.Error(value, NotAFloat(what, value));
        }
        return;
    case ValueKind::Double:
        if (!value.is_number()) {
            ctx.Error(value, Expected(what, "a number", value));
            return;
        }
        *static_cast<double*>(field) = value.get<double>();
        return;
    case ValueKind::String:
        if (!value.is_string()) {
            ctx.Error(value, Expected(what, "a string", value));
            return;
        }
        *static_cast<std::string*>(field) = value.get<std::string>();
        return;
    case ValueKind::Vector2:
    case ValueKind::Vector3:
    case ValueKind::Vector4: {
        const size_t n = type.Kind() == ValueKind::Vector2 ? 2 : (type.Kind() == ValueKind::Vector3 ? 3 : 4);
        // Collected here first, so [1, 1e50, 3] reports its second element and leaves the whole
        // field alone. The copy treats the vector as n floats in a row.
        float v[4];
        if (!IsNumbers(value, n)) {
            ctx.Error(value, Expected(what, "an array of " + std::to_string(n) + " numbers", value));
        } else if (ReadFloats(value, v, n, ctx, what)) {
            std::copy(v, v + n, static_cast<float*>(field));
        }
        return;
    }
    case ValueKind::Vector2Int: {
        // The second element is read only if the first one fitted, so a pair with two bad elements
        // gives one error. The field is written when both are good.
        int32_t xy[2] = {0, 0};
        if (!IsNumbers(value, 2)) {
            ctx.Error(value, Expected(what, "an array of 2 whole numbers", value));
        } else if (ReadInteger(value[0], xy[0], ctx, what + "[0]", "a whole number (32-bit)") &&
                   ReadInteger(value[1], xy[1], ctx, what + "[1]", "a whole number (32-bit)")) {
            *static_cast<Vector2Int*>(field) = Vector2Int(xy[0], xy[1]);
        }
        return;
    }
    case ValueKind::Quaternion: {
        float v[4];
        // The length selects the form: three numbers are Euler degrees, so [0, 90, 0] is a quarter
        // turn about y, and four are the quaternion's own components with w last.
        if (IsNumbers(value, 3)) {
            if (ReadFloats(value, v, 3, ctx, what)) {
                *static_cast<Quaternion*>(field) = Quat::Euler(v[0], v[1], v[2]);
            }
        } else if (!IsNumbers(value, 4)) {
            ctx.Error(value, Expected(what, "Euler degrees [x, y, z] or [x, y, z, w]", value));
        } else if (ReadFloats(value, v, 4, ctx, what)) {
            // With [1e20, 0, 0, 0] the square, 1e40, is beyond a float and the length comes out
            // infinite; dividing by the largest component gives [1, 0, 0, 0]. After that, a length
            // of 1.1 is normalised, while one within 1e-5 of 1 is stored unchanged.
            Quaternion q = Quat::FromXYZW(v[0], v[1], v[2], v[3]);
            if (!std::isfinite(glm::length(q))) {
                // Components near a float's limit: their squares overflow, so scale them down first.
                q /= std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2]), std::fabs(v[3])});
            }
            // Keep written unit quaternions bit for bit; only repair ones that are clearly off.
            *static_cast<Quaternion*>(field) =
                std::fabs(glm::length(q) - 1.f) > 1e-5f ? Quat::Normalized(q) : q;
        }
        return;
    }
    case ValueKind::Color: {
        Color c;
        // Alpha starts at 1, so a three-number array gives an opaque colour. Array numbers are not
        // clamped: [2, 1, 1] keeps its 2.
        float v[4] = {0, 0, 0, 1};
        if (value.is_string() && ParseHexColor(value.get<std::string>(), c)) {
            *static_cast<Color*>(field) = c;
        } else if (IsNumbers(value, 3) || IsNumbers(value, 4)) {
            if (ReadFloats(value, v, value.size(), ctx, what)) {
                *static_cast<Color*>(field) = Color(v[0], v[1], v[2], v[3]);
            }
        } else {
            ctx.Error(value, Expected(what, "\"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]", value));
        }
        return;
    }
    case ValueKind::Rect: {
        float v[4];
        if (!IsNumbers(value, 4)) {
            ctx.Error(value, Expected(what, "[x, y, width, height]", value));
        } else if (ReadFloats(value, v, 4, ctx, what)) {
            *static_cast<Rect*>(field) = Rect{v[0], v[1], v[2], v[3]};
        }
        return;
    }
    case ValueKind::LayerMask: {
        auto& mask = *static_cast<LayerMask*>(field);
        // A number is tried first and stored as the mask itself; bits is used only if it fitted.
        uint32_t bits = 0;
        if (ReadInteger(value, bits) == IntegerFit::Fits) {
            mask.value = bits;
        } else if (value.is_string() && (value == "Everything" || value == "Nothing")) {
            mask.value = value == "Everything" ? 0xFFFFFFFFu : 0u;
        } else if (value.is_array()) {
            // Built up apart from the field, so one unknown name leaves the mask unchanged. Names
            // of layers 8 and 10 give 256 + 1024 = 1280, and an empty array gives 0. The names are
            // looked up in the current project settings, which therefore have to be in place
            // before masks are read by name.
            uint32_t result = 0;
            for (const Json& name : value) {
                const int layer =
                    name.is_string() ? ProjectSettings::Current().NameToLayer(name.get<std::string>()) : -1;
                if (layer < 0) {
                    ctx.Error(name,
                              what + ": " +
                                  (name.is_string() ? "no layer is named '" + name.get<std::string>() + "'"
                                                    : std::string("layer names are strings")));
                    return;
                }
                result |= 1u << layer;
            }
            mask.value = result;
        } else {
            ctx.Error(value,
                      Expected(what,
                               "a layer bit mask, \"Everything\", \"Nothing\" or an array of layer names",
                               value));
        }
        return;
    }
    case ValueKind::Enum: {
        const auto& enumType = static_cast<const EnumType&>(type);
        if (value.is_string()) {
            if (const EnumEntry* e = enumType.FindByName(value.get<std::string>())) {
                enumType.Set(field, e->value);
                return;
            }
        } else {
            // A number counts only if an entry has that value. An unknown name and an unknown
            // number both end at the message below, which lists the accepted names.
            int64_t n = 0;
            if (ReadInteger(value, n) == IntegerFit::Fits && enumType.FindByValue(n)) {
                enumType.Set(field, n);
                return;
            }
        }
        std::string names;
        for (const EnumEntry& e : enumType.Entries()) {
            names += (names.empty() ? "" : ", ") + std::string(e.name);
        }
        ctx.Error(value, what + " must be one of " + names);
        return;
    }
    case ValueKind::ObjectRef: {
        const auto& refType = static_cast<const ObjectRefType&>(type);
        // Null is a valid value that clears the reference, whereas an id that does not resolve is
        // an error.
        if (value.is_null()) {
            refType.Bind(field, nullptr);
            return;
        }
        const std::optional<std::string> id = ReferenceId(value);
        if (!id) {
            ctx.Error(value, Expected(what, "a reference \"@id\" or null", value));
            return;
        }
        Object* target = ctx.ResolveId(*id);
        if (!target) {
            ctx.Error(value, what + ": no object or component has the id '" + *id + "'");
            return;
        }
        // Bind decides whether the target suits the field, so an id can exist and still be refused
        // here.
        if (!refType.Bind(field, target)) {
            ctx.Error(value, what + ": '" + *id + "' has no component of the kind this field holds");
        }
        return;
    }
    case ValueKind::AssetRef: {
        const auto& assetType = static_cast<const AssetRefType&>(type);
        if (value.is_null()) {
            assetType.Set(field, nullptr);
            return;
        }
        if (!value.is_string()) {
            ctx.Error(value, Expected(what, "an asset path or null", value));
            return;
        }
        const std::string path = value.get<std::string>();
        // An asset that fails to load has reported why; this error says which field names it.
        const Result<std::shared_ptr<Asset>> asset = Assets::LoadAny(path);
        if (!asset) {
            ctx.Error(value, what + ": the asset '" + path + "' could not be loaded");
            return;
        }
        // LoadAny works from the path without knowing the field's type, so the kind is checked at
        // this point.
        if (!assetType.Set(field, asset.Value())) {
            ctx.Error(value, what + ": the asset '" + path + "' is not of the kind this field holds");
        }
        return;
    }
    case ValueKind::Array: {
        const auto& arrayType = static_cast<const ArrayType&>(type);
        if (!value.is_array()) {
            ctx.Error(value, Expected(what, "an array", value));
            return;
        }
        // Sized once, before any element's address is taken, because resizing later could move the
        // elements. A failed element keeps its slot, so the following ones stay at their index in
        // the file; the scene check of the project settings relies on that.
        arrayType.Resize(field, value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            ReadValue(arrayType.Element(), arrayType.At(field, i), value[i], ctx,
                      what + "[" + std::to_string(i) + "]");
        }
        return;
    }
    case ValueKind::Struct: {
        const auto& structType = static_cast<const StructType&>(type);
        if (!value.is_object()) {
            ctx.Error(value, Expected(what, "an object with the fields of " + structType.Info().name, value));
            return;
        }
        // A struct field is one block, so its address serves as the owner whichever type declares
        // the member. Members whose keys are absent keep their values. Nothing is reserved, so
        // each key must name a field.
        ReadFields(structType.Info(), [field](const TypeInfo&) { return field; }, value, ctx, {});
        return;
    }
    case ValueKind::Event:
        ReadEvent(*static_cast<Event*>(field), value, ctx, what);
        return;
    }
}

// Walks the keys of the JSON and not the fields of the type, so fields that are not mentioned stay
// as they are. This is what lets a few keys change an object that already has values.
void ReadFields(const TypeInfo& type, const FieldOwner& owner, const Json& object, ReadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
    for (auto item = object.begin(); item != object.end(); ++item) {
        const std::string& key = item.key();
        // Keys the caller deals with itself are passed over before the lookup, so they are not
        // reported as unknown.
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) {
            continue;
        }
        const TypeInfo* declaring = nullptr;
        const FieldInfo* field = type.FindField(key, &declaring);
        if (!field) {
            ctx.Error(item.value(), type.name + " has no field '" + key + "'");
            continue;
        }
        // The field may come from a base type. The owner turns the declaring type into the address
        // of that part of the object, and Ptr finds the field from there.
        ReadValue(*field->type, field->Ptr(owner(*declaring)), item.value(), ctx, type.name + "." + key);
    }
}

namespace {
/// "@id" for an object, null for none.
Json Reference(Object* target, const std::function<std::string(Object*)>& idOf) {
    return target ? Json("@" + idOf(target)) : Json(nullptr);
}

// Each channel becomes two hex digits, so finer steps are lost: 0.5 gives 127.5, rounds to 128 and
// is written as 80, which reads back as about 0.502. Clamping keeps a channel above 1 from needing
// a third digit; the text is then 9 characters and fits buf with its terminator.
std::string HexColor(const Color& c) {
    auto byte = [](float v) {
        return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.f));
    };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}
} // namespace

// The counterpart of ReadValue, with the same rule that field must have the type described.
// Nothing is reported: an empty reference or asset simply becomes null.
Json WriteValue(const ValueType& type, const void* field, const std::function<std::string(Object*)>& idOf) {
    switch (type.Kind()) {
    case ValueKind::Bool:
        return *static_cast<const bool*>(field);
    case ValueKind::Int32:
        return *static_cast<const int32_t*>(field);
    case ValueKind::UInt32:
        return *static_cast<const uint32_t*>(field);
    case ValueKind::Int64:
        return *static_cast<const int64_t*>(field);
    case ValueKind::Float:
        return *static_cast<const float*>(field);
    case ValueKind::Double:
        return *static_cast<const double*>(field);
    case ValueKind::String:
        return *static_cast<const std::string*>(field);
    case ValueKind::Vector2: {
        const auto& v = *static_cast<const Vector2*>(field);
        return Json::array({v.x, v.y});
    }
    case ValueKind::Vector3: {
        const auto& v = *static_cast<const Vector3*>(field);
        return Json::array({v.x, v.y, v.z});
    }
    case ValueKind::Vector4: {
        const auto& v = *static_cast<const Vector4*>(field);
        return Json::array({v.x, v.y, v.z, v.w});
    }
    case ValueKind::Vector2Int: {
        const auto& v = *static_cast<const Vector2Int*>(field);
        return Json::array({v.x, v.y});
    }
    // Written as four components, x first and w last, the order ReadValue expects. This avoids a
    // detour through Euler angles.
    case ValueKind::Quaternion: {
        const auto& q = *static_cast<const Quaternion*>(field);
        return Json::array({q.x, q.y, q.z, q.w});
    }
    case ValueKind::Color:
        return HexColor(*static_cast<const Color*>(field));
    case ValueKind::Rect: {
        const auto& r = *static_cast<const Rect*>(field);
        return Json::array({r.x, r.y, r.width, r.height});
    }
    // Written as the number, so the result does not depend on the layer names in force.
    case ValueKind::LayerMask:
        return static_cast<const LayerMask*>(field)->value;
    case ValueKind::Enum: {
        const auto& enumType = static_cast<const EnumType&>(type);
        // An entry's name is used when there is one; otherwise the bare number is written.
        const int64_t v = enumType.Get(field);
        if (const EnumEntry* e = enumType.FindByValue(v)) {
            return e->name;
        }
        return v;
    }
    case ValueKind::ObjectRef:
        return Reference(static_cast<const ObjectRefType&>(type).Get(field), idOf);
    case ValueKind::AssetRef: {
        std::shared_ptr<Asset> asset = static_cast<const AssetRefType&>(type).Get(field);
        if (!asset) {
            return nullptr;
        }
        return asset->Path();
    }
    case ValueKind::Array: {
        const auto& arrayType = static_cast<const ArrayType&>(type);
        Json out = Json::array();
        for (size_t i = 0; i < arrayType.Size(field); ++i) {
            out.push_back(WriteValue(arrayType.Element(), arrayType.At(field, i), idOf));
        }
        return out;
    }
    case ValueKind::Struct: {
        const auto& structType = static_cast<const StructType&>(type);
        // The owner callback yields a mutable pointer because reading shares it. The const is
        // dropped just for that, and writing does not modify the struct.
        void* mutableField = const_cast<void*>(field);
        return WriteFields(
            structType.Info(), [mutableField](const TypeInfo&) { return mutableField; }, idOf);
    }
    case ValueKind::Event: {
        Json out = Json::array();
        for (const Event::PersistentCall& call : static_cast<const Event*>(field)->PersistentCalls()) {
            Json binding = Json::object();
            binding["target"] = Reference(call.target.GetObject(), idOf);
            binding["method"] = call.method;
            // An operation without an argument gets no "arg" key at all, because ReadEvent refuses
            // one there, even if it is null.
            switch (call.argument.kind) {
            case ArgKind::None:
                break;
            case ArgKind::Bool:
                binding["arg"] = call.argument.boolValue;
                break;
            case ArgKind::Int:
                binding["arg"] = call.argument.intValue;
                break;
            case ArgKind::Float:
                binding["arg"] = call.argument.floatValue;
                break;
            case ArgKind::String:
                binding["arg"] = call.argument.stringValue;
                break;
            case ArgKind::Object:
                binding["arg"] = Reference(call.argument.objectValue.GetObject(), idOf);
                break;
            }
            out.push_back(std::move(binding));
        }
        return out;
    }
    }
    // Reached only if Kind() holds a value that none of the cases names.
    return nullptr;
}

Json WriteFields(const TypeInfo& type, const FieldOwner& owner,
                 const std::function<std::string(Object*)>& idOf) {
    Json out = Json::object();
    // Writes each field the type enumerates, whether or not it differs from a default. The
    // declaring type goes to owner as in ReadFields, so inherited fields are found at the right
    // address.
    type.ForEachField([&](const TypeInfo& declaring, const FieldInfo& field) {
        out[field.name] = WriteValue(*field.type, field.Ptr(owner(declaring)), idOf);
    });
    return out;
}

} // namespace engine::content

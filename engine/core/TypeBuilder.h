// The templates behind field registration: TypeOf<V>() describes a field's value type, and
// TypeBuilder<T>::Field/Method record fields and bindable operations. Include this header in the
// .cpp that defines a class's Reflect function, not in headers.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Turns compile-time C++ types into run-time descriptors, so that fields can be copied and bound,
// and methods called, through void pointers. Field() asks TypeOf<V>() for the descriptor of a
// member's type and stores it beside an accessor that finds the member in an owner object. TypeOf
// goes through MakeValueType, which picks a detail class by type traits and keeps one static
// instance per type; array and struct descriptors reach their parts through further descriptors.
// Copy passes a RemapContext down that chain, so object references at any depth can be redirected.
// Method() wraps a member function in a lambda that unpacks an EventArgument.
template <class V> const ValueType& TypeOf();

namespace detail {

// Serves types whose assignment copies the whole value. The remap context goes unused, so a type
// that holds object references needs a descriptor of its own.
template <class V> class PlainValueType final : public ValueType {
public:
    using ValueType::ValueType;
    void Copy(void* dst, const void* src, const RemapContext&) const override {
        *static_cast<V*>(dst) = *static_cast<const V*>(src);
    }
};

template <class E> class EnumTypeImpl final : public EnumType {
public:
    EnumTypeImpl() : EnumType(ValueKind::Enum, "enum") {}
    // The E{} argument is there to select the overload for this enum by its type.
    std::span<const EnumEntry> Entries() const override { return EnumEntriesOf(E{}); }
    int64_t Get(const void* field) const override {
        return static_cast<int64_t>(*static_cast<const E*>(field));
    }
    // Stores the number as given, without comparing it with Entries(), so a caller that needs a
    // named value has to check first.
    void Set(void* field, int64_t value) const override { *static_cast<E*>(field) = static_cast<E>(value); }
    void Copy(void* dst, const void* src, const RemapContext&) const override {
        *static_cast<E*>(dst) = *static_cast<const E*>(src);
    }
};

// Describes a Ref<T> field. Bind is the single place where an Object is matched to T, and Copy
// goes through it too, so both follow the same conversion rules.
template <class T> class ObjectRefTypeImpl final : public ObjectRefType {
public:
    ObjectRefTypeImpl() : ObjectRefType(ValueKind::ObjectRef, "reference") {}
    Object* Get(const void* field) const override { return static_cast<const Ref<T>*>(field)->GetObject(); }
    // Returns false, with the field unchanged, when nothing of type T can be reached from the
    // object. Null counts as success and clears the field.
    bool Bind(void* field, Object* object) const override {
        Ref<T>& ref = *static_cast<Ref<T>*>(field);
        if (!object) {
            ref = nullptr;
            return true;
        }
        // The exact object wins over any lookup. When a game object has two components of type T
        // and one of them is passed in, that one is bound, not whichever GetComponent would
        // return.
        if (T* direct = dynamic_cast<T*>(object)) {
            ref = direct;
            return true;
        }
        // Otherwise go through the game object, either the one passed in or the owner of the
        // component passed in. A Ref<Transform> field given some other component thus receives the
        // result of GetComponent<Transform>() on its owner.
        GameObject* go = dynamic_cast<GameObject*>(object);
        if (!go) {
            if (auto* component = dynamic_cast<Component*>(object)) {
                go = &component->GetGameObject();
            }
        }
        if (!go) {
            return false;
        }
        // Reached for T = GameObject when a component was passed in, since a game object has
        // already matched the direct cast. The constexpr test also keeps
        // GetComponent<GameObject>() from being instantiated.
        if constexpr (std::is_same_v<T, GameObject>) {
            ref = go;
            return true;
        } else {
            if (T* found = go->GetComponent<T>()) {
                ref = found;
                return true;
            }
            return false;
        }
    }
    void Copy(void* dst, const void* src, const RemapContext& remap) const override {
        // A null source skips Remap and clears dst. If the remapped object cannot be bound, dst is
        // cleared as well, so it does not keep the reference it held before the copy.
        Object* original = Get(src);
        if (!Bind(dst, original ? remap.Remap(original) : nullptr)) {
            *static_cast<Ref<T>*>(dst) = nullptr;
        }
    }
};

// Describes a shared_ptr<T> field through the common Asset base. Get and Copy share ownership of
// the same asset; neither duplicates it.
template <class T> class AssetRefTypeImpl final : public AssetRefType {
public:
    AssetRefTypeImpl() : AssetRefType(ValueKind::AssetRef, "asset") {}
    std::shared_ptr<Asset> Get(const void* field) const override {
        return std::static_pointer_cast<Asset>(*static_cast<const std::shared_ptr<T>*>(field));
    }
    bool Set(void* field, const std::shared_ptr<Asset>& asset) const override {
        auto& target = *static_cast<std::shared_ptr<T>*>(field);
        if (!asset) {
            target.reset();
            return true;
        }
        // The run-time type decides: an asset that is not a T is refused and the field keeps its
        // current asset. A null asset was handled above as a request to clear.
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) {
            return false;
        }
        target = std::move(typed);
        return true;
    }
    void Copy(void* dst, const void* src, const RemapContext&) const override {
        *static_cast<std::shared_ptr<T>*>(dst) = *static_cast<const std::shared_ptr<T>*>(src);
    }
};

// Describes std::vector<E> by way of E's descriptor, so nested vectors work by recursion. At()
// needs elements with an address, which rules out std::vector<bool>, whose operator[] yields a
// proxy or a plain value.
template <class E> class ArrayTypeImpl final : public ArrayType {
public:
    ArrayTypeImpl() : ArrayType("array", TypeOf<E>()) {}
    size_t Size(const void* field) const override {
        return static_cast<const std::vector<E>*>(field)->size();
    }
    void Resize(void* field, size_t size) const override {
        static_cast<std::vector<E>*>(field)->resize(size);
    }
    // The index must be below Size(), as operator[] does no checking. The returned pointer may
    // dangle after a Resize that reallocates.
    void* At(void* field, size_t index) const override {
        return &(*static_cast<std::vector<E>*>(field))[index];
    }
    const void* At(const void* field, size_t index) const override {
        return &(*static_cast<const std::vector<E>*>(field))[index];
    }
    void Copy(void* dst, const void* src, const RemapContext& remap) const override {
        const auto& from = *static_cast<const std::vector<E>*>(src);
        auto& to = *static_cast<std::vector<E>*>(dst);
        // Resizing first makes dst match in both directions: with 5 elements in dst and 2 in src,
        // the last 3 are destroyed. Elements are then copied through their descriptor instead of
        // by vector assignment, because references inside them must pass through remap.
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) {
            Element().Copy(&to[i], &from[i], remap);
        }
    }
};

template <class S> class StructTypeImpl final : public StructType {
public:
    StructTypeImpl() : StructType(std::string(S::kTypeName), TypeInfoOf<S>()) {}
    void Copy(void* dst, const void* src, const RemapContext& remap) const override {
        // Copy everything first (unregistered members too), then let registered fields remap.
        *static_cast<S*>(dst) = *static_cast<const S*>(src);
        // After the plain assignment, a Ref field in dst still points at the source's object. This
        // second pass overwrites the registered fields with their remapped values; unregistered
        // members keep the plain copy.
        Info().ForEachField(
            [&](const TypeInfo&, const FieldInfo& f) { f.type->Copy(f.Ptr(dst), f.Ptr(src), remap); });
    }
};

// Copies an Event's persistent calls and redirects the objects they mention. Whatever else the
// destination Event holds is not touched here.
class EventTypeImpl final : public ValueType {
public:
    EventTypeImpl() : ValueType(ValueKind::Event, "event") {}
    void Copy(void* dst, const void* src, const RemapContext& remap) const override {
        auto& to = *static_cast<Event*>(dst);
        const auto& from = *static_cast<const Event*>(src);
        to.PersistentCalls() = from.PersistentCalls();
        for (Event::PersistentCall& call : to.PersistentCalls()) {
            // Both the receiver of the call and an object passed as its argument may belong to the
            // copied set, so each is remapped separately. Null references stay null and never
            // reach Remap.
            if (Object* target = call.target.GetObject()) {
                call.target = remap.Remap(target);
            }
            if (Object* arg = call.argument.objectValue.GetObject()) {
                call.argument.objectValue = remap.Remap(arg);
            }
        }
    }
};

// These traits recognise Ref, shared_ptr and vector by partial specialisation and expose the inner
// type. Target and Element exist just in the matching case, so they may be named only after value
// has been tested.
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Element = T; };

// Depends on V so that a static_assert using it fires when its branch is instantiated for a type,
// not as soon as the template is parsed.
template <class V> constexpr bool kAlwaysFalse = false;

// Each V gets a function-local static, built on first use and alive until program exit, which is
// why FieldInfo can keep a bare pointer to it. Types are matched exactly: where int64_t is long, a
// long long field matches no branch and stops at the final static_assert.
template <class V> const ValueType& MakeValueType() {
    if constexpr (std::is_same_v<V, bool>) {
        static const PlainValueType<V> t(ValueKind::Bool, "bool");
        return t;
    } else if constexpr (std::is_same_v<V, int32_t>) {
        static const PlainValueType<V> t(ValueKind::Int32, "int");
        return t;
    } else if constexpr (std::is_same_v<V, uint32_t>) {
        static const PlainValueType<V> t(ValueKind::UInt32, "uint");
        return t;
    } else if constexpr (std::is_same_v<V, int64_t>) {
        static const PlainValueType<V> t(ValueKind::Int64, "long");
        return t;
    } else if constexpr (std::is_same_v<V, float>) {
        static const PlainValueType<V> t(ValueKind::Float, "float");
        return t;
    } else if constexpr (std::is_same_v<V, double>) {
        static const PlainValueType<V> t(ValueKind::Double, "double");
        return t;
    } else if constexpr (std::is_same_v<V, std::string>) {
        static const PlainValueType<V> t(ValueKind::String, "string");
        return t;
    } else if constexpr (std::is_same_v<V, Vector2>) {
        static const PlainValueType<V> t(ValueKind::Vector2, "Vector2");
        return t;
    } else if constexpr (std::is_same_v<V, Vector3>) {
        static const PlainValueType<V> t(ValueKind::Vector3, "Vector3");
        return t;
    } else if constexpr (std::is_same_v<V, Vector4>) {
        static const PlainValueType<V> t(ValueKind::Vector4, "Vector4");
        return t;
    } else if constexpr (std::is_same_v<V, Vector2Int>) {
        static const PlainValueType<V> t(ValueKind::Vector2Int, "Vector2Int");
        return t;
    } else if constexpr (std::is_same_v<V, Quaternion>) {
        static const PlainValueType<V> t(ValueKind::Quaternion, "Quaternion");
        return t;
    } else if constexpr (std::is_same_v<V, Color>) {
        static const PlainValueType<V> t(ValueKind::Color, "Color");
        return t;
    } else if constexpr (std::is_same_v<V, Rect>) {
        static const PlainValueType<V> t(ValueKind::Rect, "Rect");
        return t;
    } else if constexpr (std::is_same_v<V, LayerMask>) {
        static const PlainValueType<V> t(ValueKind::LayerMask, "LayerMask");
        return t;
    } else if constexpr (std::is_same_v<V, Event>) {
        static const EventTypeImpl t;
        return t;
    } else if constexpr (std::is_enum_v<V>) {
        static const EnumTypeImpl<V> t;
        return t;
    } else if constexpr (IsRef<V>::value) {
        static const ObjectRefTypeImpl<typename IsRef<V>::Target> t;
        return t;
    } else if constexpr (IsSharedPtr<V>::value) {
        // Checked here so that a shared_ptr to another class gives this message instead of cast
        // errors from inside AssetRefTypeImpl.
        static_assert(std::is_base_of_v<Asset, typename IsSharedPtr<V>::Target>,
                      "Only assets (classes derived from engine::Asset) can be held as AssetRef fields.");
        static const AssetRefTypeImpl<typename IsSharedPtr<V>::Target> t;
        return t;
    } else if constexpr (IsVector<V>::value) {
        static const ArrayTypeImpl<typename IsVector<V>::Element> t;
        return t;
    } else if constexpr (HasOwnReflect<V>) {
        static const StructTypeImpl<V> t;
        return t;
    } else {
        static_assert(kAlwaysFalse<V>,
                      "This field type cannot be registered: use a value type, an enum with "
                      "ENGINE_ENUM_NAMES, Ref<T>, AssetRef<T>, std::vector or an ENGINE_STRUCT.");
    }
}

// Maps a parameter type to the kind of argument stored for it. References and const are stripped
// first, so const std::string& gives String. Its branches must stay in step with those of
// ArgValue, which reads the matching member.
template <class A> constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    // Must come before the integral test, because std::is_integral_v<bool> is true and a bool
    // would otherwise be classed as Int.
    if constexpr (std::is_same_v<D, bool>) {
        return ArgKind::Bool;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        return ArgKind::Int;
    } else if constexpr (std::is_floating_point_v<D>) {
        return ArgKind::Float;
    } else if constexpr (std::is_same_v<D, std::string>) {
        return ArgKind::String;
    } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>) {
        return ArgKind::Object;
    } else {
        static_assert(kAlwaysFalse<A>,
                      "A bindable operation takes nothing, a bool, a number, a string or an object");
    }
}

// Returns by value, so a method taking const std::string& binds to a temporary that lives until
// the call ends. A parameter of type std::string& cannot bind to it and does not compile.
template <class A> std::remove_cvref_t<A> ArgValue(const EventArgument& arg) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        return arg.boolValue;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        return static_cast<D>(arg.intValue);
    } else if constexpr (std::is_floating_point_v<D>) {
        return static_cast<D>(arg.floatValue);
    } else if constexpr (std::is_same_v<D, std::string>) {
        return arg.stringValue;
    } else {
        // Yields null when the reference is empty or the object has another type, so a bound
        // method with a pointer parameter must be ready for null.
        return dynamic_cast<D>(arg.objectValue.GetObject());
    }
}

} // namespace detail

// Declared ahead of the detail classes because ArrayTypeImpl's constructor needs it before
// MakeValueType is defined.
template <class V> const ValueType& TypeOf() {
    return detail::MakeValueType<V>();
}

// C is deduced apart from T because a pointer to an inherited member has the base class in its
// type: &Derived::x has type V Base::* when x is declared in Base.
template <class T>
template <class V, class C>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string_view name, V C::*member) {
    static_assert(std::is_base_of_v<C, T>, "The field must belong to the class being registered or its base");
    FieldInfo info;
    info.name = std::string(name);
    info.type = &TypeOf<V>();
    // The accessor receives a pointer to T (the registering class); reach the member through it.
    struct Accessor final : FieldAccessor {
        V C::*member;
        // The void pointer must have been made from a T*. Casting to T* first and then to C* lets
        // the compiler adjust the address when C is not at the start of T, as can happen with
        // multiple inheritance.
        void* Get(void* owner) const override { return &(static_cast<C*>(static_cast<T*>(owner))->*member); }
    };
    auto accessor = std::make_shared<Accessor>();
    accessor->member = member;
    info.accessor = std::move(accessor);
    m_info.fields.push_back(std::move(info));
    return *this;
}

// Registers an operation without a parameter. The lambda keeps its own copy of the member pointer
// and ignores the argument it is handed; self must point to a T, as with fields.
template <class T>
template <class C>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string_view name, void (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    m_info.methods.push_back({std::string(name), ArgKind::None, [fn](void* self, const EventArgument&) {
                                  (static_cast<C*>(static_cast<T*>(self))->*fn)();
                              }});
    return *this;
}

// Registers an operation with one parameter. The recorded ArgKind tells which member of the
// EventArgument is used, and ArgValue reads that member on each call, so later changes to the
// argument are picked up.
template <class T>
template <class C, class A>
TypeBuilder<T>& TypeBuilder<T>::Method(std::string_view name, void (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    m_info.methods.push_back(
        {std::string(name), detail::ArgKindOf<A>(), [fn](void* self, const EventArgument& arg) {
             (static_cast<C*>(static_cast<T*>(self))->*fn)(detail::ArgValue<A>(arg));
         }});
    return *this;
}

} // namespace engine

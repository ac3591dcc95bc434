// Field registration: every serialised class registers its fields once, under the names the
// game's documents use (m_speed, m_numLifes), with their code defaults. The same registration
// drives content loading (engine/content), copying objects (Instantiate) and error messages.
//
//   class Mover : public engine::Behaviour {
//       ENGINE_COMPONENT(Mover, engine::Behaviour)
//   public:
//       static void Reflect(engine::TypeBuilder<Mover>& t);   // defined with TypeBuilder.h
//       float m_speedLerpFactor = 5;
//   };
//
// Types are found by name once registered with TypeRegistry::Register<T>().
#pragma once

#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class Asset;
class TypeInfo;
template <class T> class TypeBuilder;

/// Declares a component or data-asset class to the engine. Put it first in the class body.
#define ENGINE_COMPONENT(Type, BaseType)                                                                     \
public:                                                                                                      \
    using Super = BaseType;                                                                                  \
    using ThisType = Type;                                                                                   \
    static constexpr std::string_view kTypeName = #Type;                                                     \
                                                                                                             \
private:

/// Declares a data-asset class (derived from engine::ScriptableObject). Put it first in the class body.
#define ENGINE_ASSET(Type, BaseType)                                                                         \
public:                                                                                                      \
    using Super = BaseType;                                                                                  \
    using ThisType = Type;                                                                                   \
    static constexpr std::string_view kTypeName = #Type;                                                     \
    const engine::TypeInfo& GetType() const override {                                                       \
        return engine::TypeInfoOf<Type>();                                                                   \
    }                                                                                                        \
                                                                                                             \
private:

/// Declares a plain serialisable record (fields only, no hooks). It must define Reflect.
#define ENGINE_STRUCT(Type)                                                                                  \
public:                                                                                                      \
    using ThisType = Type;                                                                                   \
    static constexpr std::string_view kTypeName = #Type;

enum class ValueKind {
    Bool,
    Int32,
    UInt32,
    Int64,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Vector4,
    Vector2Int,
    Quaternion,
    Color,
    Rect,
    LayerMask,
    Enum,
    ObjectRef,
    AssetRef,
    Array,
    Struct,
    Event,
};

/// Maps objects of a copied tree to their copies; objects outside the tree map to themselves.
class RemapContext {
public:
    virtual ~RemapContext() = default;
    virtual Object* Remap(Object* original) const = 0;
};

class IdentityRemap final : public RemapContext {
public:
    Object* Remap(Object* original) const override { return original; }
};

/// Describes the type of one field value: how to copy it and, by kind, how content reads it.
class ValueType {
public:
    ValueType(ValueKind kind, std::string name) : m_kind(kind), m_name(std::move(name)) {}
    virtual ~ValueType() = default;
    ValueKind Kind() const { return m_kind; }
    /// For messages: "float", "Vector3", "Ref<Transform>", "array of AITimerSettings".
    const std::string& Name() const { return m_name; }
    virtual void Copy(void* dst, const void* src, const RemapContext& remap) const = 0;

private:
    ValueKind m_kind;
    std::string m_name;
};

struct EnumEntry {
    int64_t value;
    const char* name;
};

/// Names of an enumeration's values for content; put it right after the enum, in its namespace.
///   ENGINE_ENUM_NAMES(AnimState, {{-4, "JumpToHang"}, {0, "Walking"}})
#define ENGINE_ENUM_NAMES(Enum, ...)                                                                         \
    inline std::span<const engine::EnumEntry> EnumEntriesOf(Enum) {                                          \
        static constexpr engine::EnumEntry kEntries[] = __VA_ARGS__;                                         \
        return kEntries;                                                                                     \
    }

class EnumType : public ValueType {
public:
    using ValueType::ValueType;
    virtual std::span<const EnumEntry> Entries() const = 0;
    virtual int64_t Get(const void* field) const = 0;
    virtual void Set(void* field, int64_t value) const = 0;
    const EnumEntry* FindByName(std::string_view name) const;
    const EnumEntry* FindByValue(int64_t value) const;
};

class ObjectRefType : public ValueType {
public:
    using ValueType::ValueType;
    virtual Object* Get(const void* field) const = 0;
    /// Points the field at the object, or at the component of the wanted type on it (or on the object
    /// of a given component). False, with the field unchanged, when the object has none.
    virtual bool Bind(void* field, Object* object) const = 0;
};

class AssetRefType : public ValueType {
public:
    using ValueType::ValueType;
    virtual std::shared_ptr<Asset> Get(const void* field) const = 0;
    /// False, with the field unchanged, when the asset is of another type.
    virtual bool Set(void* field, const std::shared_ptr<Asset>& asset) const = 0;
};

class ArrayType : public ValueType {
public:
    ArrayType(std::string name, const ValueType& element)
        : ValueType(ValueKind::Array, std::move(name)), m_element(element) {}
    const ValueType& Element() const { return m_element; }
    virtual size_t Size(const void* field) const = 0;
    virtual void Resize(void* field, size_t size) const = 0;
    virtual void* At(void* field, size_t index) const = 0;
    virtual const void* At(const void* field, size_t index) const = 0;

private:
    const ValueType& m_element;
};

class StructType : public ValueType {
public:
    StructType(std::string name, const TypeInfo& info)
        : ValueType(ValueKind::Struct, std::move(name)), m_info(info) {}
    const TypeInfo& Info() const { return m_info; }

private:
    const TypeInfo& m_info;
};

class FieldAccessor {
public:
    virtual ~FieldAccessor() = default;
    /// The field inside an owner of the type that registered it.
    virtual void* Get(void* owner) const = 0;
};

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    std::shared_ptr<const FieldAccessor> accessor;

    void* Ptr(void* owner) const { return accessor->Get(owner); }
    const void* Ptr(const void* owner) const { return accessor->Get(const_cast<void*>(owner)); }
};

/// The argument a designer binds to an operation in content.
enum class ArgKind { None, Int, Float, Bool, String, Object };

struct EventArgument {
    ArgKind kind = ArgKind::None;
    int64_t intValue = 0;
    double floatValue = 0;
    bool boolValue = false;
    std::string stringValue;
    Ref<Object> objectValue;
};

/// An operation that content may bind to a designer-bound notification (a button's click).
struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void* self, const EventArgument& argument)> invoke;
};

class TypeInfo {
public:
    enum class Category { Component, Asset, Struct };

    std::string name;
    Category category = Category::Struct;
    const TypeInfo* base = nullptr;
    /// Which per-frame hooks the class overrides (bits of HookBit).
    uint32_t hookMask = 0;
    /// Null for abstract classes.
    Component* (*createComponent)() = nullptr;
    std::shared_ptr<Asset> (*createAsset)() = nullptr;
    /// The subobject of this class inside a component or asset of this class or a subclass.
    void* (*fromComponent)(Component*) = nullptr;
    void* (*fromAsset)(Asset*) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    bool IsA(const TypeInfo& other) const;
    /// Own or inherited field by name, with the class that registered it.
    const FieldInfo* FindField(std::string_view fieldName, const TypeInfo** owner = nullptr) const;
    const MethodInfo* FindMethod(std::string_view methodName, const TypeInfo** owner = nullptr) const;
    /// Calls fn(const TypeInfo& owner, const FieldInfo& field) for every field, base classes first.
    template <class F> void ForEachField(F&& fn) const {
        if (base) {
            base->ForEachField(fn);
        }
        for (const FieldInfo& f : fields) {
            fn(*this, f);
        }
    }
};

class TypeRegistry {
public:
    /// Makes the type findable by name in content. Registering twice is harmless.
    template <class T> static void Register();
    static void Register(const TypeInfo& info);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

/// Collects the fields and bindable operations of T; member templates are defined in TypeBuilder.h.
template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    template <class V, class C> TypeBuilder& Field(std::string_view name, V C::*member);

    template <class C> TypeBuilder& Method(std::string_view name, void (C::*fn)());
    template <class C, class A> TypeBuilder& Method(std::string_view name, void (C::*fn)(A));

private:
    TypeInfo& m_info;
};

enum HookBit : uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
};

/// Defined in Component.h: which per-frame hooks T overrides.
template <class T> constexpr uint32_t HookMaskOf();

template <class T> void InitTypeInfo(TypeInfo& info);

/// The one TypeInfo of T, built on first use.
template <class T> const TypeInfo& TypeInfoOf() {
    static TypeInfo* info = [] {
        auto* created = new TypeInfo();
        InitTypeInfo<T>(*created);
        return created;
    }();
    return *info;
}

template <class T>
concept HasOwnReflect = requires(TypeBuilder<T>& builder) {
    T::Reflect(builder);
};

template <class T> void InitTypeInfo(TypeInfo& info) {
    info.name = std::string(T::kTypeName);
    if constexpr (std::is_base_of_v<Component, T>) {
        info.category = TypeInfo::Category::Component;
        info.hookMask = HookMaskOf<T>();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.createComponent = [] {
                return static_cast<Component*>(new T());
            };
        }
        info.fromComponent = [](Component* c) -> void* {
            return static_cast<T*>(c);
        };
    } else if constexpr (std::is_base_of_v<Asset, T>) {
        info.category = TypeInfo::Category::Asset;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.createAsset = [] {
                return std::static_pointer_cast<Asset>(std::make_shared<T>());
            };
        }
        info.fromAsset = [](Asset* a) -> void* {
            return static_cast<T*>(a);
        };
    } else {
        info.category = TypeInfo::Category::Struct;
    }
    if constexpr (requires { typename T::Super; }) {
        if constexpr (!std::is_same_v<typename T::Super, T>) {
            info.base = &TypeInfoOf<typename T::Super>();
        }
    }
    if constexpr (HasOwnReflect<T>) {
        TypeBuilder<T> builder(info);
        T::Reflect(builder);
    }
}

template <class T> void TypeRegistry::Register() {
    Register(TypeInfoOf<T>());
}

} // namespace engine

#pragma once

#include <cfloat>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Asset.h"

namespace ms {

class AsyncOperation;
class Component;
class TypeInfo;
struct RecordInfo;

// What a registered field holds. Scene loading, template copies and the scenario runner all work from
// these descriptions, never from the C++ types directly.
// Operation: a background operation of the engine (a scene load), held by the code; reads as its
// progress and isDone, never given in data.
enum class FieldKind { Bool, Int, Float, String, Vector, Color, Object, Component, Template, Asset, Array, Record, Operation };

const char* FieldKindName(FieldKind kind);

struct TypeDesc {
    FieldKind kind = FieldKind::Bool;
    const TypeInfo* componentType = nullptr;  // Component: the type referred to
    AssetKind assetKind = AssetKind::Sprite;  // Asset
    const TypeDesc* element = nullptr;        // Array
    const RecordInfo* record = nullptr;       // Record
    void (*copy)(void* dst, const void* src) = nullptr;
    // Assets only: the asset a field names (null when unset), and naming one of this kind.
    const Asset* (*getAsset)(const void* field) = nullptr;
    void (*setAsset)(void* field, const Asset* asset) = nullptr;
    // Arrays only.
    std::size_t (*size)(const void* array) = nullptr;
    void (*resize)(void* array, std::size_t n) = nullptr;
    void* (*at)(void* array, std::size_t i) = nullptr;
    // Operations only: the operation a field holds, or null.
    const AsyncOperation* (*getOperation)(const void* field) = nullptr;

    bool IsReference() const {
        return kind == FieldKind::Object || kind == FieldKind::Component || kind == FieldKind::Template;
    }
    // "float", "array of sprite", "reference to Image" ... for error messages.
    std::string Describe() const;
};

struct FieldInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    std::function<void*(void*)> address;  // owner (component or record) -> field storage
    bool runState = false;                // set by the code, not by scene data; not copied with templates
    // What data may give: a float field's bounds, a string field's allowed words (empty: any).
    float min = -FLT_MAX, max = FLT_MAX;
    std::vector<std::string> choices;

    void* In(void* owner) const { return address(owner); }
};

// A plain nested structure inside a component (for example a list of waypoints).
struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(std::string_view fieldName) const;
};

// Arguments of operations called by name: each none, bool, int, float or string.
using Arg = std::variant<std::monostate, bool, int, float, std::string>;
enum class ArgKind { None, Bool, Int, Float, String };

const char* ArgKindName(ArgKind kind);
// Converts between numeric kinds; bool only from bool, string only from string.
bool ConvertArg(const Arg& in, ArgKind want, Arg& out);
std::string DescribeArg(const Arg& arg);

struct MethodInfo {
    std::string name;
    std::vector<ArgKind> argKinds;  // one per argument, in order; overloads differ in their number
    bool startsSequence = false;    // the operation is a timed sequence, started when called
    // Runs it with arguments already converted to argKinds.
    std::function<void(Component&, std::span<const Arg>)> call;

    int ArgCount() const { return static_cast<int>(argKinds.size()); }
    // The kind of the only argument, ArgKind::None when it takes none: for callers that pass at most one.
    ArgKind SoleArgKind() const { return argKinds.empty() ? ArgKind::None : argKinds[0]; }
    // "no argument", "int", "int, int": for messages.
    std::string DescribeArgs() const;
    // Converts `in` to argKinds; false naming the argument that does not fit.
    bool ConvertArgs(std::span<const Arg> in, std::vector<Arg>& out, std::string& error) const;
    // Calls with none (std::monostate) or one argument, already converted.
    void Invoke(Component& c, const Arg& arg) const {
        if (std::holds_alternative<std::monostate>(arg)) call(c, {});
        else call(c, std::span<const Arg>(&arg, 1));
    }
};

// Engine hooks a component type overrides; found at registration so that the engine only keeps the
// components that need a hook in that hook's list.
enum HookBits : std::uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookAnimatorMove = 1u << 3,  // takes root motion itself
    kHookContacts = 1u << 4,      // any collision or trigger callback
};

class TypeInfo {
public:
    TypeInfo(const char* name, const TypeInfo* base) : name_(name), base_(base) {}
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    const std::string& Name() const { return name_; }
    const TypeInfo* Base() const { return base_; }
    bool IsA(const TypeInfo& other) const;
    bool IsRegistered() const { return registered_; }
    bool IsAbstract() const { return !factory_; }
    std::uint32_t Hooks() const { return hooks_; }

    // A new component of this type, or null for an abstract type.
    std::unique_ptr<Component> Create() const;

    // Fields and operations of this type and its bases (base first).
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName, int argCount) const;
    bool HasMethodNamed(std::string_view methodName) const;
    // The numbers of arguments the operations of that name take, "1 or 2": for messages.
    std::string DescribeArities(std::string_view methodName) const;

    // Registration, done once per type by RegisterComponent<T>().
    void SetFactory(std::function<std::unique_ptr<Component>()> f) { factory_ = std::move(f); }
    void SetHooks(std::uint32_t hooks) { hooks_ = hooks; }
    void AddField(FieldInfo f) { fields_.push_back(std::move(f)); }
    FieldInfo& LastField() { return fields_.back(); }
    void AddMethod(MethodInfo m) { methods_.push_back(std::move(m)); }
    void MarkRegistered();

    static const TypeInfo* Find(std::string_view typeName);
    static std::vector<const TypeInfo*> All();

private:
    std::string name_;
    const TypeInfo* base_;
    std::function<std::unique_ptr<Component>()> factory_;
    std::uint32_t hooks_ = 0;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    bool registered_ = false;
};

}  // namespace ms

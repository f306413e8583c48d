#pragma once

// Registration of component types: each component class lists its fields and operations in one short
// function,
//     void Timer::Bind(TypeBuilder<Timer>& t) {
//         t.Field("timeText", &Timer::timeText)
//          .State("timeLeft", &Timer::timeLeft)
//          .Method("StartTimer", &Timer::StartTimer);
//     }
// and the program calls RegisterComponent<Timer>() once at start.

#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Sequence.h"
#include "platform/core/Template.h"

namespace ms {

template <class T> const TypeDesc& TypeDescOf();

template <class R> class RecordBuilder;

namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Element = T; };
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<AssetRef<T>> : std::true_type { using Target = T; };

template <class T> struct IsOperation : std::false_type {};
template <class T> struct IsOperation<std::shared_ptr<T>> : std::is_base_of<AsyncOperation, T> {};

template <class R>
concept Record = requires(RecordBuilder<R>& b) { R::Bind(b); };

template <class T> void Copy(void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); }

template <class T> RecordInfo& RecordInfoOf() {
    static RecordInfo info;
    return info;
}

template <class T> TypeDesc MakeDesc() {
    TypeDesc d;
    d.copy = &Copy<T>;
    if constexpr (std::is_same_v<T, bool>) {
        d.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<T, int>) {
        d.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<T, float>) {
        d.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<T, std::string>) {
        d.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        d.kind = FieldKind::Vector;
    } else if constexpr (std::is_same_v<T, Color>) {
        d.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<T, TemplateRef>) {
        d.kind = FieldKind::Template;
    } else if constexpr (std::is_same_v<T, Ref<GameObject>>) {
        d.kind = FieldKind::Object;
    } else if constexpr (IsRef<T>::value) {
        d.kind = FieldKind::Component;
        d.componentType = &IsRef<T>::Target::StaticType();
    } else if constexpr (IsAssetRef<T>::value) {
        using A = typename IsAssetRef<T>::Target;
        d.kind = FieldKind::Asset;
        d.assetKind = A::kAssetKind;
        d.getAsset = [](const void* f) -> const Asset* { return static_cast<const T*>(f)->Get(); };
        d.setAsset = [](void* f, const Asset* a) {
            *static_cast<T*>(f) = T(a && a->Kind() == A::kAssetKind ? static_cast<const A*>(a) : nullptr);
        };
    } else if constexpr (IsOperation<T>::value) {
        d.kind = FieldKind::Operation;
        d.getOperation = [](const void* f) -> const AsyncOperation* { return static_cast<const T*>(f)->get(); };
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        d.kind = FieldKind::Array;
        d.element = &TypeDescOf<E>();
        d.size = [](const void* a) { return static_cast<const T*>(a)->size(); };
        d.resize = [](void* a, std::size_t n) { static_cast<T*>(a)->resize(n); };
        d.at = [](void* a, std::size_t i) -> void* { return &(*static_cast<T*>(a))[i]; };
    } else if constexpr (Record<T>) {
        // A record type lists its fields on first use: `static constexpr const char* kRecordName` and
        // `static void Bind(RecordBuilder<R>&)`.
        RecordInfo& info = RecordInfoOf<T>();
        if (info.name.empty()) {
            info.name = T::kRecordName;
            RecordBuilder<T> builder(info);
            T::Bind(builder);
        }
        d.kind = FieldKind::Record;
        d.record = &info;
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be registered");
    }
    return d;
}

template <class T> std::uint32_t HookMaskOf() {
    std::uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnAnimatorMove), void (Component::*)(const Vec3&, float)>) {
        m |= kHookAnimatorMove;
    }
    using ContactHook = void (Component::*)(const Contact&);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), ContactHook> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay), ContactHook> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit), ContactHook> ||
                  !std::is_same_v<decltype(&T::OnTriggerEnter), ContactHook> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), ContactHook> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), ContactHook>) {
        m |= kHookContacts;
    }
    return m;
}

template <class A> constexpr ArgKind ArgKindOf() {
    using B = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<B, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<B, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<B, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<B, std::string>) return ArgKind::String;
    else static_assert(sizeof(B) == 0, "operations take bool, int, float or string");
}

}  // namespace detail

template <class T> const TypeDesc& TypeDescOf() {
    static const TypeDesc desc = detail::MakeDesc<T>();
    return desc;
}

// Lists the fields of a plain nested record: `static void Bind(RecordBuilder<WayPoints>& r)`.
template <class R> class RecordBuilder {
public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}
    template <class M> RecordBuilder& Field(const char* name, M R::*member) {
        info_.fields.push_back({name, &TypeDescOf<M>(),
                                [member](void* o) -> void* { return &(static_cast<R*>(o)->*member); }, false, -FLT_MAX, FLT_MAX, {}});
        return *this;
    }

private:
    RecordInfo& info_;
};

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A designer field: set from scene data, copied with templates.
    template <class M> TypeBuilder& Field(const char* name, M T::*member) {
        static_assert(!detail::IsOperation<M>::value, "a background operation is run state: register it with State");
        return Add(name, member, false);
    }
    // A run-state field: set by the code; readable and settable by name, not copied with templates.
    template <class M> TypeBuilder& State(const char* name, M T::*member) { return Add(name, member, true); }
    // A static of the class (a scene-wide singleton slot, say): run state, the same for every component.
    template <class M> TypeBuilder& Static(const char* name, M* variable) {
        info_.AddField({name, &TypeDescOf<M>(), [variable](void*) -> void* { return variable; }, true, -FLT_MAX, FLT_MAX, {}});
        return *this;
    }

    // Limits on what data may set the field registered last: a float's bounds, a string's words.
    TypeBuilder& Range(float min, float max) {
        info_.LastField().min = min;
        info_.LastField().max = max;
        return *this;
    }
    TypeBuilder& OneOf(std::vector<std::string> choices) {
        info_.LastField().choices = std::move(choices);
        return *this;
    }

    // Operations callable by name, with any number of bool, int, float or string arguments; overloads
    // are told apart by their number of arguments. An operation that returns a Sequence is started as a
    // timed sequence of the component.
    template <class... A> TypeBuilder& Method(const char* name, void (T::*fn)(A...)) {
        info_.AddMethod({name, {detail::ArgKindOf<A>()...}, false, [fn](Component& c, std::span<const Arg> args) {
                             Apply(fn, Self(c), args, std::index_sequence_for<A...>{});
                         }});
        return *this;
    }
    template <class... A> TypeBuilder& Method(const char* name, Sequence (T::*fn)(A...)) {
        info_.AddMethod({name, {detail::ArgKindOf<A>()...}, true, [fn, name](Component& c, std::span<const Arg> args) {
                             c.StartSequence(Apply(fn, Self(c), args, std::index_sequence_for<A...>{}), name);
                         }});
        return *this;
    }

private:
    static T& Self(Component& c) { return static_cast<T&>(c); }
    // The arguments come converted to the operation's kinds (MethodInfo::ConvertArgs).
    template <class F, std::size_t... I> static decltype(auto) Apply(F fn, T& self, [[maybe_unused]] std::span<const Arg> args, std::index_sequence<I...>) {
        return (self.*fn)(std::get<std::remove_cvref_t<MethodArg<F, I>>>(args[I])...);
    }
    template <class F, std::size_t I> struct MethodArgOf;
    template <class R, class... A, std::size_t I> struct MethodArgOf<R (T::*)(A...), I> {
        using Type = std::tuple_element_t<I, std::tuple<A...>>;
    };
    template <class F, std::size_t I> using MethodArg = typename MethodArgOf<F, I>::Type;
    template <class M> TypeBuilder& Add(const char* name, M T::*member, bool runState) {
        info_.AddField({name, &TypeDescOf<M>(),
                        [member](void* o) -> void* { return &(static_cast<T*>(static_cast<Component*>(o))->*member); },
                        runState, -FLT_MAX, FLT_MAX, {}});
        return *this;
    }

    TypeInfo& info_;
};

// Registers a component type (once; later calls do nothing).
template <class T> void RegisterComponent() {
    TypeInfo& info = T::StaticType();
    if (info.IsRegistered()) return;
    if constexpr (!std::is_abstract_v<T>) {
        info.SetFactory([] { return std::unique_ptr<Component>(new T()); });
    }
    info.SetHooks(detail::HookMaskOf<T>());
    TypeBuilder<T> builder(info);
    T::Bind(builder);
    info.MarkRegistered();
}

// The engine's own component types.
void RegisterCoreTypes();

}  // namespace ms

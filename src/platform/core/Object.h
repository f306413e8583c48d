#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ms {

// Identity of an engine object: a slot in the object table and the generation that slot had when the
// object took it. A removed object's slot moves to a new generation, so old ids stop resolving.
struct ObjectId {
    std::uint32_t index = 0;  // 0 is never used: the empty id
    std::uint32_t generation = 0;

    bool IsEmpty() const { return index == 0; }
    bool operator==(const ObjectId&) const = default;
};

// Raised when game code uses an empty reference or one to a removed object. The engine catches it at
// the edge of every call it makes into game code, logs it, and goes on with its next call.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of everything a reference can point to: scene objects and components.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    virtual std::string DebugName() const = 0;

    // The live object with this id, or null when the id is empty or its object was removed.
    static Object* Find(ObjectId id);
    static std::size_t LiveCount();

private:
    ObjectId id_;
};

// A reference that knows when its object is gone (an empty reference and one whose object was removed
// both read as null). Copying is free; following it checks the object table.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* o) : id_(o ? o->Id() : ObjectId{}) {}

    ObjectId Id() const { return id_; }
    void SetId(ObjectId id) { id_ = id; }
    Object* GetObject() const { return Object::Find(id_); }
    bool IsNull() const { return GetObject() == nullptr; }
    explicit operator bool() const { return !IsNull(); }

protected:
    [[noreturn]] void ThrowMissing(const char* typeName) const;
    ObjectId id_;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* o) : RefBase(o) {}

    // Null when empty or removed; never throws.
    T* Get() const { return static_cast<T*>(GetObject()); }
    // Throws MissingReferenceError when null: that is how a missing reference stops an operation.
    T& operator*() const { return Deref(); }
    T* operator->() const { return &Deref(); }
    T& Deref() const {
        T* p = Get();
        if (!p) ThrowMissing(T::kRefTypeName);
        return *p;
    }

    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return IsNull(); }
    bool operator==(const T* o) const { return Get() == o; }
};

}  // namespace ms

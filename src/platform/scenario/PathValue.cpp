/*
 * Builds, compares and prints values that can be null, a plain value, a vector, an object
 * reference or an array of such values. References are held as object ids and looked up on every
 * use, so a value can outlast its object and then counts as null. Arrays are handled by recursion
 * in both Equals and Describe.
 */
#include "platform/scenario/PathValue.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace ms {
namespace {

// Whole numbers below 1e15 print without a fraction or exponent, others with six significant
// digits: 3 gives "3", 0.1234567 gives "0.123457".
std::string FormatNumber(double n) {
    char buf[64];
    if (std::floor(n) == n && std::fabs(n) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", n);
    } else {
        std::snprintf(buf, sizeof buf, "%.6g", n);
    }
    return buf;
}

}  // namespace

PathValue PathValue::Reference(const Object* o) {
    if (!o) return Null();
    PathValue v;
    v.type = Type::Ref;
    v.ref = o->Id();
    return v;
}

// The tolerance applies to numbers, to each vector component and, passed down, to array items: [1,
// 2] equals [1.05, 2] at 0.1. Other types must match exactly.
bool PathValue::Equals(const PathValue& o, double tol) const {
    // A reference to a removed object reads as null.
    const bool nullA = type == Type::Null || (type == Type::Ref && !Object::Find(ref));
    const bool nullB = o.type == Type::Null || (o.type == Type::Ref && !Object::Find(o.ref));
    // Settled before the types are compared, since a null and a reference to a removed object
    // differ in type but are equal.
    if (nullA || nullB) return nullA && nullB;
    if (type == Type::Number && o.type == Type::Number) return std::fabs(number - o.number) <= tol;
    if (type != o.type) return false;
    switch (type) {
        case Type::Bool: return boolean == o.boolean;
        case Type::String: return text == o.text;
        case Type::Vector:
            return std::fabs(vector.x - o.vector.x) <= tol && std::fabs(vector.y - o.vector.y) <= tol &&
                   std::fabs(vector.z - o.vector.z) <= tol;
        case Type::Ref: return ref == o.ref;
        case Type::Array:
            if (items.size() != o.items.size()) return false;
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (!items[i].Equals(o.items[i], tol)) return false;
            }
            return true;
        default: return false;
    }
}

std::string PathValue::Describe() const {
    switch (type) {
        case Type::Null: return "null";
        case Type::Bool: return boolean ? "true" : "false";
        case Type::Number: return FormatNumber(number);
        case Type::String: return '"' + text + '"';
        case Type::Vector: return "[" + FormatNumber(vector.x) + ", " + FormatNumber(vector.y) + ", " + FormatNumber(vector.z) + "]";
        case Type::Ref: {
            Object* o = Object::Find(ref);
            if (!o) return "null (removed)";
            if (auto* go = dynamic_cast<GameObject*>(o)) return "object '" + go->Path() + "'";
            if (auto* c = dynamic_cast<Component*>(o)) return c->Type().Name() + " on '" + c->gameObject().Path() + "'";
            return "object";
        }
        case Type::Array: {
            std::string s = "[";
            // Items are described in full, so strings inside keep their quotes: [1, "a", null].
            for (std::size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i].Describe();
            return s + "]";
        }
    }
    return "?";
}

}  // namespace ms

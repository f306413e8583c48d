#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace ms {

// A value read from, or written to, a path: what scenario checks compare.
struct PathValue {
    enum class Type { Null, Bool, Number, String, Vector, Ref, Array };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    Vec3 vector;
    ObjectId ref;  // an object or a component; reading a removed one gives Null instead
    std::vector<PathValue> items;

    static PathValue Null() { return {}; }
    static PathValue Bool(bool b) { PathValue v; v.type = Type::Bool; v.boolean = b; return v; }
    static PathValue Number(double n) { PathValue v; v.type = Type::Number; v.number = n; return v; }
    static PathValue String(std::string s) { PathValue v; v.type = Type::String; v.text = std::move(s); return v; }
    static PathValue Vector(const Vec3& x) { PathValue v; v.type = Type::Vector; v.vector = x; return v; }
    static PathValue Reference(const Object* o);

    bool IsNull() const { return type == Type::Null; }
    // Equality as scenario checks use it: numbers (and vector parts) within `tol`.
    bool Equals(const PathValue& other, double tol) const;
    // For messages: 3, true, "text", [1, 2, 3], null, object '/A/B', Image on '/A/B'.
    std::string Describe() const;
};

}  // namespace ms

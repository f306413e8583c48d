/*
 * Holds one button action as data, a target object, a component name, a method name and at most
 * one argument, and carries it out by looking the names up at run time. BoundArg turns the stored
 * fields into an Arg for both Describe, which makes the log label, and Invoke, which makes the
 * call. Invoke throws with a specific reason at the first step that fails, so its caller has to
 * catch.
 */
#include "platform/ui/ButtonBinding.h"

#include <stdexcept>

#include "platform/core/Bind.h"

namespace ms {
namespace {

// The argument the binding carries; false when argKind names no kind.
bool BoundArg(const ButtonBinding& b, Arg& out) {
    // An empty kind counts as "none"; both give monostate, which the code below reads as a call
    // without arguments.
    if (b.argKind.empty() || b.argKind == "none") out = std::monostate{};
    else if (b.argKind == "bool") out = b.boolArg;
    else if (b.argKind == "int") out = b.intArg;
    else if (b.argKind == "float") out = b.floatArg;
    else if (b.argKind == "string") out = b.stringArg;
    else return false;
    return true;
}

}  // namespace

void ButtonBinding::Bind(RecordBuilder<ButtonBinding>& r) {
    r.Field("target", &ButtonBinding::target)
     .Field("component", &ButtonBinding::component)
     .Field("method", &ButtonBinding::method)
     .Field("argKind", &ButtonBinding::argKind)
     .Field("boolArg", &ButtonBinding::boolArg)
     .Field("intArg", &ButtonBinding::intArg)
     .Field("floatArg", &ButtonBinding::floatArg)
     .Field("stringArg", &ButtonBinding::stringArg);
}

ButtonBinding ButtonBinding::Call(const GameObject* target, std::string component, std::string method) {
    ButtonBinding b;
    b.target = target;
    b.component = std::move(component);
    b.method = std::move(method);
    return b;
}

// Each With sets the kind along with its value, so the last call decides which field is used and
// values left in the others are ignored. The returned reference is to this same binding, so calls
// can be chained.
ButtonBinding& ButtonBinding::With(bool v) { argKind = "bool"; boolArg = v; return *this; }
ButtonBinding& ButtonBinding::With(int v) { argKind = "int"; intArg = v; return *this; }
ButtonBinding& ButtonBinding::With(float v) { argKind = "float"; floatArg = v; return *this; }
ButtonBinding& ButtonBinding::With(std::string v) { argKind = "string"; stringArg = std::move(v); return *this; }

std::string ButtonBinding::Describe() const {
    Arg arg;
    std::string s = component + "." + method + "(";
    // An unknown kind shows as "?" instead of throwing, so the label can still be built for a
    // binding that Invoke will refuse.
    if (!BoundArg(*this, arg)) s += "?";
    else if (!std::holds_alternative<std::monostate>(arg)) s += DescribeArg(arg);
    return s + ")";
}

void ButtonBinding::Invoke() const {
    Arg arg;
    if (!BoundArg(*this, arg)) {
        throw std::invalid_argument("argKind '" + argKind + "' is not one of none, bool, int, float, string");
    }
    GameObject* object = target.Get();
    if (!object) throw MissingReferenceError("the binding's target object is missing (empty or removed)");
    // Looking up the type before the component keeps two mistakes apart: a name that no type has,
    // and an object that lacks that component.
    const TypeInfo* type = TypeInfo::Find(component);
    if (!type) throw std::invalid_argument("there is no component type '" + component + "'");
    Component* c = object->GetComponent(*type);
    if (!c) throw std::invalid_argument("'" + object->name() + "' has no " + component);
    // Methods are looked up by name and argument count, so a binding without an argument finds
    // only a form that takes none.
    const int argc = std::holds_alternative<std::monostate>(arg) ? 0 : 1;
    const MethodInfo* m = c->Type().FindMethod(method, argc);
    if (!m) {
        if (!c->Type().HasMethodNamed(method)) {
            throw std::invalid_argument(c->Type().Name() + " has no operation '" + method + "'");
        }
        // A binding carries at most one argument; name what the operation takes instead.
        const MethodInfo* other = c->Type().FindMethod(method, 1 - argc);
        const std::string takes = other ? other->DescribeArgs() : c->Type().DescribeArities(method) + " arguments";
        throw std::invalid_argument(c->Type().Name() + "." + method + " takes " + takes + ", the binding gives " +
                                    (argc ? DescribeArg(arg) : std::string("none")));
    }
    Arg converted;
    // The bound kind need not equal the method's; the call fails only when ConvertArg cannot turn
    // one into the other.
    if (!ConvertArg(arg, m->SoleArgKind(), converted)) {
        throw std::invalid_argument(c->Type().Name() + "." + method + " takes " + ArgKindName(m->SoleArgKind()) +
                                    ", the binding gives " + argKind + " " + DescribeArg(arg));
    }
    m->Invoke(*c, converted);
}

}  // namespace ms

#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"

namespace ms {

template <class R> class RecordBuilder;

// One call a button makes: the operation `method` of the first `component` on `target`, with an
// optional argument chosen by `argKind` ("none" or empty, "bool", "int", "float", "string") from the
// matching value field.
struct ButtonBinding {
    static constexpr const char* kRecordName = "ButtonBinding";
    static void Bind(RecordBuilder<ButtonBinding>& r);

    Ref<GameObject> target;
    std::string component;
    std::string method;
    std::string argKind = "none";
    bool boolArg = false;
    int intArg = 0;
    float floatArg = 0.0f;
    std::string stringArg;

    // Builders for code and tests.
    static ButtonBinding Call(const GameObject* target, std::string component, std::string method);
    ButtonBinding& With(bool v);
    ButtonBinding& With(int v);
    ButtonBinding& With(float v);
    ButtonBinding& With(std::string v);

    // "Weapon.FireBullet(true)", for log lines.
    std::string Describe() const;
    // Makes the call. Throws (with a message saying what is wrong) for a missing target, an unknown
    // component type, a target without that component, an unknown operation or an argument that does
    // not fit; whatever the operation itself throws passes through.
    void Invoke() const;
};

}  // namespace ms

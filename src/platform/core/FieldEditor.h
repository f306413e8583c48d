#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/TypeInfo.h"

namespace ms {

class Component;
class GameObject;
class Scene;
class TemplateTable;

// A field's value as an editor shows and sets it: numbers, text, vectors, colours, flags, and for
// references the id of the object named (empty for none).
using EditValue = std::variant<bool, int, float, std::string, Vec3, Color, ObjectId>;

// Live editing of registered fields through reflection alone, for the in-game inspector and its
// tests. A field is named by a path below its component: "speed", "waypoints[2].position". Writes are
// checked the way scene data is: the value must be of the field's kind, and a reference must name an
// object of the kind the field takes.
class FieldEditor {
public:
    // The field storage a path names, with its description; false with a message when there is none.
    struct Slot {
        const TypeDesc* type = nullptr;
        void* address = nullptr;
    };
    static bool Resolve(Component& c, std::string_view path, Slot& out, std::string& error);

    static bool Read(Component& c, std::string_view path, EditValue& out, std::string& error);
    static bool Write(Component& c, std::string_view path, const EditValue& value, std::string& error);

    // The same on storage already found. Arrays, records, assets and operations hold no single value.
    static bool Get(const TypeDesc& type, const void* address, EditValue& out);
    static bool Set(const TypeDesc& type, void* address, const EditValue& value, std::string& error);
    // Resizes an array field (new elements take their type's default).
    static bool Resize(const TypeDesc& type, void* address, std::size_t size, std::string& error);

    // What a reference field may be pointed at by picking: the scene's objects (Object), components of
    // the field's type (Component) or template roots (Template), in scene order.
    static std::vector<const Object*> Candidates(const TypeDesc& type, const Scene& scene,
                                                 const TemplateTable* templates);
    // Whether `target` may go into a reference field of this type.
    static bool Accepts(const TypeDesc& type, const Object* target);

    // Whether two values of one field type hold the same data. References compare by the object
    // named, unless `sameRelative` is given: then two references inside the trees below `rootA` and
    // `rootB` are the same when they name the same place within their tree.
    static bool Equal(const TypeDesc& type, const void* a, const void* b, const GameObject* rootA = nullptr,
                      const GameObject* rootB = nullptr);
};

}  // namespace ms

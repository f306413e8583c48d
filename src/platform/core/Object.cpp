#include "platform/core/Object.h"

#include <vector>

namespace ms {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// Objects are made and removed on the main thread only (a loading thread prepares data, not objects).
struct ObjectTable {
    std::vector<Slot> slots{1};  // slot 0 is the empty id
    std::vector<std::uint32_t> free;
    std::size_t live = 0;
};

// Never destroyed: objects held by other statics (the loaded templates) are removed at exit after
// a function-local table would already be gone.
ObjectTable& Table() {
    static ObjectTable* table = new ObjectTable;
    return *table;
}

}  // namespace

Object::Object() {
    ObjectTable& t = Table();
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = this;
    id_ = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    ObjectTable& t = Table();
    Slot& s = t.slots[id_.index];
    s.object = nullptr;
    ++s.generation;
    t.free.push_back(id_.index);
    --t.live;
}

Object* Object::Find(ObjectId id) {
    if (id.index == 0) return nullptr;
    const ObjectTable& t = Table();
    if (id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

std::size_t Object::LiveCount() { return Table().live; }

void RefBase::ThrowMissing(const char* typeName) const {
    if (id_.IsEmpty()) throw MissingReferenceError(std::string("the reference to a ") + typeName + " is empty");
    throw MissingReferenceError(std::string("the ") + typeName + " it refers to has been removed");
}

}  // namespace ms

#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/TypeInfo.h"

namespace ms {

class Component;

// Ids of an original tree's objects and components mapped to those of its copy. Applied to the
// copy's field values it re-points every reference that led into the original at the copy's
// counterpart; references that lead elsewhere, and template fields (they name assets), stay.
class ReferenceMap {
public:
    explicit ReferenceMap(const std::vector<std::pair<ObjectId, ObjectId>>& pairs);

    void Apply(const TypeDesc& type, void* value) const;
    // Every designer field of the component (run-state fields are not copied, so hold nothing).
    void Apply(Component& component) const;

private:
    static std::uint64_t Key(ObjectId id) { return (std::uint64_t{id.index} << 32) | id.generation; }
    std::unordered_map<std::uint64_t, ObjectId> map_;
};

}  // namespace ms

/*
 * Looks up reference ids in a table of old-to-new pairs, walking arrays and records by their type
 * description until it reaches the references they hold.
 */
#include "platform/core/ReferenceMap.h"

#include "platform/core/Component.h"

namespace ms {

ReferenceMap::ReferenceMap(const std::vector<std::pair<ObjectId, ObjectId>>& pairs) {
    map_.reserve(pairs.size());
    // emplace keeps the first pair when an id occurs twice. Key packs index and generation into
    // one number, so a reused index with another generation does not match.
    for (const auto& [from, to] : pairs) map_.emplace(Key(from), to);
}

void ReferenceMap::Apply(const TypeDesc& type, void* value) const {
    switch (type.kind) {
        case FieldKind::Object:
        case FieldKind::Component: {
            auto* ref = static_cast<RefBase*>(value);
            if (auto it = map_.find(Key(ref->Id())); it != map_.end()) ref->SetId(it->second);
            return;
        }
        case FieldKind::Array: {
            const std::size_t n = type.size(value);
            for (std::size_t i = 0; i < n; ++i) Apply(*type.element, type.at(value, i));
            return;
        }
        case FieldKind::Record:
            for (const FieldInfo& f : type.record->fields) Apply(*f.type, f.In(value));
            return;
        default:  // templates name assets and are never re-pointed
            return;
    }
}

void ReferenceMap::Apply(Component& component) const {
    for (const FieldInfo* f : component.Type().AllFields()) {
        if (!f->runState) Apply(*f->type, f->In(&component));
    }
}

}  // namespace ms

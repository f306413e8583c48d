#include "enemies/ZombieCombat.h"

#include "enemies/ZombieAI.h"
#include "level/GameManager.h"
#include "platform/core/Bind.h"

namespace ms {

void ZombieCombat::Bind(TypeBuilder<ZombieCombat>& t) { t.Field("damage", &ZombieCombat::damage); }

void ZombieCombat::OnTriggerEnter(const Contact& c) {
    const Component* other = c.collider.Get();
    if (!other || !other->CompareTag("Player")) return;
    // Every zombie's volume asks the same, most recently started zombie: once that one is dead (or
    // gone), none of them hurts.
    if (ZombieAI::instance->dead) return;
    GameManager::instance->ReducePlayerHealth(damage);
}

}  // namespace ms

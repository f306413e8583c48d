#include "level/ProgressStore.h"

#include "platform/services/Platform.h"

namespace ms {

int ProgressStore::ReadInt(std::string_view key, int fallback) { return Platform::Prefs().ReadInt(key, fallback); }

void ProgressStore::WriteInt(std::string_view key, int value) { Platform::Prefs().WriteInt(key, value); }

}  // namespace ms

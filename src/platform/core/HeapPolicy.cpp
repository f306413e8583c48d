#include "platform/core/HeapPolicy.h"

#include <cstdlib>  // also tells whether this is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ms {

void HeapPolicy::Apply() {
#if defined(__GLIBC__)
    // MALLOC_ARENA_MAX in the environment still wins, for measuring other settings.
    if (std::getenv("MALLOC_ARENA_MAX")) return;
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

}  // namespace ms

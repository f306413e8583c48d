#pragma once

namespace ms::bench {

// Heap allocations made through operator new so far in this program (Bullet allocates through
// malloc instead), so that the engine layer's own per-step allocations show up. Programs that
// link AllocationCount.cpp count; see bench/CMakeLists.txt.
long AllocationCount();

}  // namespace ms::bench

#pragma once

namespace ms {

// How the process's allocator is set up, once, at the top of main before any thread starts.
class HeapPolicy {
public:
    // At most kArenas allocator arenas. Every scene load runs a worker and a preparer thread and a
    // navmesh build runs one thread per core; left alone the allocator gives each its own arena, and
    // each arena keeps the high-water mark of the loads it served resident after they are freed. Over
    // a long run that is megabytes of memory that no live object holds. Four keep the parallel
    // navmesh build as fast as with one arena a thread.
    static constexpr int kArenas = 4;
    static void Apply();
};

}  // namespace ms

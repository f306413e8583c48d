#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/traffic/RoadNetwork.h"

namespace ms {

// The road networks one engine runs with, by name (the road file's name without ".json"). Whoever
// makes the engine registers a table with its services; traffic spawners look their roads up there.
class RoadTable {
public:
    // Every DIR/roads/*.json, all or nothing: on any error the table keeps what it had and `error`
    // holds one line naming the file and the place. A missing folder means no roads.
    bool LoadAll(const std::string& dataDir, std::string& error);
    // Adds or replaces one network.
    void Add(std::string name, RoadNetwork network);
    // Null when there is none of that name.
    const RoadNetwork* Find(std::string_view name) const;
    // The running engine's table; null when none is registered.
    static RoadTable* Current();

private:
    std::map<std::string, std::unique_ptr<RoadNetwork>, std::less<>> networks_;
};

}  // namespace ms

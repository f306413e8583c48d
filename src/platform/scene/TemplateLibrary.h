#pragma once

#include <string>
#include <vector>

namespace ms {

class TemplateTable;

// One template document: its name (the file name without ".json"), file (for messages) and text.
struct TemplateSource {
    std::string name;
    std::string file;
    std::string text;
};

// Loads the game's templates into the program's Templates table, once at start. Templates may contain
// instances of other templates (built first; a template that includes itself, directly or through
// others, is refused) and name templates in fields. All or nothing: on any error no template of the
// set is added and `error` holds one line naming the file and the place.
class TemplateLibrary {
public:
    // Every DIR/templates/*.json; a missing folder means no templates.
    static bool LoadAll(const std::string& dataDir, std::string& error);
    static bool LoadSources(const std::vector<TemplateSource>& sources, std::string& error);

    // The template files of DIR/templates, sorted by name, read but not checked.
    static bool ReadSources(const std::string& dataDir, std::vector<TemplateSource>& sources, std::string& error);
    // The same checks as LoadSources, building the whole set into `into` alone: the running game's
    // templates are neither consulted nor touched (a reload checks a new set beside the old one).
    static bool BuildSources(const std::vector<TemplateSource>& sources, TemplateTable& into, std::string& error);

private:
    static bool Build(const std::vector<TemplateSource>& sources, const TemplateTable* loaded, TemplateTable& into,
                      std::string& error);
};

}  // namespace ms

/*
 * Reads template documents and builds them as one set. Build parses every document, notes which
 * templates hold instances of which, sorts them so that included ones come first, then checks and
 * fills each. All of it stays in a local map until the last loop moves the finished templates into
 * the target table, so a reported error leaves that table unchanged. The steps in between signal
 * trouble by throwing DataError, which Build turns into the error text.
 */
#include "platform/scene/TemplateLibrary.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Template.h"
#include "platform/scene/Blueprint.h"
#include "platform/scene/BlueprintBuilder.h"
#include "platform/scene/BlueprintReader.h"
#include "platform/scene/DataError.h"
#include "platform/core/DataFile.h"
#include "platform/scene/ReferenceChecker.h"

namespace ms {
namespace {

// Working state of one template during Build. source points into the caller's vector, which must
// stay unchanged meanwhile. Entries sit in a std::map, whose elements do not move, so the Entry
// pointers gathered by Order stay valid.
struct Entry {
    const TemplateSource* source = nullptr;
    ObjectBlueprint blueprint;
    std::vector<std::string> includes;  // templates of this set it has instances of
    std::unique_ptr<Template> built;
    int mark = 0;  // depth-first walk: 0 new, 1 on the path, 2 done
};

using Entries = std::map<std::string, Entry, std::less<>>;

// Only templates of this set are collected, each once; one that is already loaded is complete and
// needs no place in the order. Children are searched too, since an instance can sit at any depth.
void CollectIncludes(const ObjectBlueprint& o, const Entries& entries, std::vector<std::string>& out) {
    if (o.IsInstance() && entries.count(o.templateName) &&
        std::find(out.begin(), out.end(), o.templateName) == out.end()) {
        out.push_back(o.templateName);
    }
    for (const ObjectBlueprint& c : o.children) CollectIncludes(c, entries, out);
}

// Appends `name` after everything it includes; a template met again on the current path is a cycle.
void Order(const std::string& name, Entries& entries, std::vector<std::string>& path, std::vector<Entry*>& order) {
    // The lookup cannot miss: names come from the keys of entries or from CollectIncludes, which
    // keeps only names found there.
    Entry& e = entries.find(name)->second;
    if (e.mark == 2) return;
    if (e.mark == 1) {
        std::string chain;
        // The path may begin before the cycle, so the chain starts at the repeated name. If A
        // includes B, B includes C and C includes B, the path is A, B, C and the message reads "B
        // -> C -> B", with the file of B.
        auto from = std::find(path.begin(), path.end(), name);
        for (auto it = from; it != path.end(); ++it) chain += *it + " -> ";
        chain += name;
        const Entry& first = entries.find(*from)->second;
        throw DataError(first.source->file + ": template \"" + *from + "\" includes itself: " + chain);
    }
    e.mark = 1;
    path.push_back(name);
    for (const std::string& inc : e.includes) Order(inc, entries, path, order);
    path.pop_back();
    e.mark = 2;
    order.push_back(&e);
}

}  // namespace

bool TemplateLibrary::ReadSources(const std::string& dataDir, std::vector<TemplateSource>& sources,
                                  std::string& error) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(dataDir) / "templates";
    sources.clear();
    std::error_code ec;
    if (fs::is_directory(dir, ec)) {
        for (const fs::directory_entry& f : fs::directory_iterator(dir, ec)) {
            if (f.path().extension() != ".json") continue;
            TemplateSource s{f.path().stem().string(), f.path().string(), {}};
            if (!DataFile::ReadText(s.file, s.text, error)) return false;
            sources.push_back(std::move(s));
        }
        // A folder that cannot be opened gives an empty loop and sets ec, so it is told apart from
        // an empty folder only here.
        if (ec) {
            error = dir.string() + ": cannot be listed: " + ec.message();
            return false;
        }
    }
    // Directory order is unspecified; sorting gives the same list on each run.
    std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return true;
}

bool TemplateLibrary::LoadAll(const std::string& dataDir, std::string& error) {
    std::vector<TemplateSource> sources;
    return ReadSources(dataDir, sources, error) && LoadSources(sources, error);
}

bool TemplateLibrary::LoadSources(const std::vector<TemplateSource>& sources, std::string& error) {
    TemplateTable& table = Engine::Current().Services().Get<TemplateTable>();
    // The table serves as both the loaded set and the target: new templates may refer to loaded
    // ones but may not reuse their names.
    return Build(sources, &table, table, error);
}

bool TemplateLibrary::BuildSources(const std::vector<TemplateSource>& sources, TemplateTable& into,
                                   std::string& error) {
    // With null for the loaded set, a name that only the running game's table knows does not
    // resolve. Assets are still looked up in the current engine.
    return Build(sources, nullptr, into, error);
}

bool TemplateLibrary::Build(const std::vector<TemplateSource>& sources, const TemplateTable* loaded,
                            TemplateTable& into, std::string& error) {
    const auto findLoaded = [loaded](std::string_view name) -> const Template* {
        return loaded ? loaded->Find(name) : nullptr;
    };
    Entries entries;
    for (const TemplateSource& s : sources) {
        if (findLoaded(s.name)) {
            error = s.file + ": a template named \"" + s.name + "\" is already loaded";
            return false;
        }
        if (!entries.emplace(s.name, Entry{&s, {}, {}, nullptr, 0}).second) {
            error = s.file + ": a second template named \"" + s.name + "\"";
            return false;
        }
    }
    // Answers change as the stages below progress, because entries is captured by reference. A
    // name of this set exists from the start, but its root is null until built is set.
    const TemplateLookup lookup{
        [&entries, &findLoaded](std::string_view name) { return entries.count(name) > 0 || findLoaded(name) != nullptr; },
        [&entries, &findLoaded](std::string_view name) -> const GameObject* {
            if (auto it = entries.find(name); it != entries.end()) return it->second.built ? &it->second.built->root() : nullptr;
            const Template* t = findLoaded(name);
            return t ? &t->root() : nullptr;
        },
        &Engine::Current().Services().Get<AssetTable>()};
    try {
        for (auto& [name, e] : entries) {
            nlohmann::json doc;
            if (!DataFile::Parse(e.source->text, e.source->file, doc, error)) return false;
            e.blueprint = BlueprintReader(e.source->file, true, lookup).ReadTemplate(doc, name);
        }
        // Order descends into entries anywhere in the map, so the includes of the whole set must
        // be known before the first walk.
        for (auto& [name, e] : entries) CollectIncludes(e.blueprint, entries, e.includes);
        std::vector<Entry*> order;
        std::vector<std::string> path;
        for (auto& [name, e] : entries) Order(name, entries, path, order);
        // Every root exists before any is filled, so that template fields can name any template.
        for (auto& [name, e] : entries) e.built = std::make_unique<Template>(name);
        for (Entry* e : order) {
            ReferenceChecker(e->source->file, true, lookup).CheckTemplate(e->blueprint);
            try {
                BlueprintBuilder(lookup).BuildTemplate(e->blueprint, *e->built);
            } catch (const DataError& b) {
                // Adds the file, which the builder is not given; the outer catch then stores the
                // whole line in error.
                throw DataError(e->source->file + ": " + b.what());
            }
        }
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    // Ownership passes to the table here, after the last step that can return an error.
    for (auto& [name, e] : entries) into.Add(std::move(e.built));
    return true;
}

}  // namespace ms

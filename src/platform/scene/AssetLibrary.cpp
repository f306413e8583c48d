/*
 * Turns the data folder's JSON into assets in two stages: entries are read, checked and held in
 * local lists, and the shared Assets table is changed last. LoadAll gathers the animator
 * controllers, passes assets.json to LoadText, and adds the controllers once that has succeeded.
 * LoadText gives each entry to the reading function for its group through an EntryReader; these
 * share one BlueprintReader, whose context carries the entry and key that a message names. A
 * failed check leaves as a DataError, which LoadText turns into its error text and a false result.
 */
#include "platform/scene/AssetLibrary.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/ClipSamples.h"
#include "platform/audio/SoundDesignReader.h"
#include "platform/core/AssetTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Bind.h"
#include "platform/core/DataFile.h"
#include "platform/render/Bitmap.h"
#include "platform/scene/AnimatorControllerAsset.h"
#include "platform/scene/BlueprintReader.h"
#include "platform/scene/DataError.h"

namespace ms {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The names data may use. The same lists supply the "expected ..." part of the messages, so a new
// name has to be added here before any entry can use it.
constexpr std::initializer_list<const char*> kShapes = {"rect", "circle", "roundrect", "ring", "arrow"};
constexpr std::initializer_list<const char*> kSynths = {"beep", "noise", "explosion", "step", "shot", "chirp"};
constexpr std::initializer_list<const char*> kPatterns = {"brick", "concrete", "glass", "glow", "stripes"};

// An empty result so far marks the first name, so no comma leads: {"file", "shape"} gives "file,
// shape".
std::string Join(std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

bool Contains(std::initializer_list<const char*> names, const std::string& n) {
    for (const char* x : names) {
        if (n == x) return true;
    }
    return false;
}

// Decoding the whole file is the only proof that it can be shown or played later.
bool ImageReadable(const std::string& path, std::string& why) {
    // A reason such as "x 'a.png': bad header" is cut to "bad header"; a message without that
    // quote and colon is kept whole.
    if (gfx::Bitmap::Load(path, why)) return true;
    // The loader's message names the path again; keep only the reason.
    if (const auto colon = why.find("': "); colon != std::string::npos) why.erase(0, colon + 3);
    return false;
}

// Having no samples counts as failure. Searching backwards from position 0 tests only for a
// leading path, and size + 2 drops the colon and space after it too.
bool SoundReadable(const std::string& path, std::string& why) {
    if (!ClipSamples::LoadWav(path, ClipSamples::kSampleRate, why).empty()) return true;
    if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);
    return false;
}

// Reads one asset entry's keys with the scene reader's value checks and messages.
class EntryReader {
public:
    // The context is shared with the entries read before, so the part is set and the old field
    // cleared before the first check can fail. The data folder and the entry are held by reference
    // and must outlive this reader.
    EntryReader(BlueprintReader& reader, const std::string& dataDir, const std::string& what, const json& entry)
        : reader_(reader), dataDir_(dataDir), entry_(entry) {
        reader_.context().SetPart(what);
        reader_.context().SetField("");
        if (!entry.is_object()) reader_.context().Fail("expected an object, got " + DataContext::Describe(entry));
    }

    void AllowOnly(std::initializer_list<const char*> keys) {
        for (const auto& [key, value] : entry_.items()) {
            // A key that starts with two slashes, such as "//note", is a remark in the data and
            // passes.
            if (!Contains(keys, key) && !(key.size() >= 2 && key[0] == '/' && key[1] == '/')) {
                reader_.context().Fail("unknown key \"" + key + "\" (expected " + Join(keys) + ")");
            }
        }
    }
    bool Has(const char* key) const { return entry_.contains(key); }
    // Returns the fallback when the key is absent, so callers pass the asset's own default. The
    // member returned must match what ReadValue fills for T: int, float and Color are named, and
    // the last branch serves std::string.
    template <class T> T Get(const char* key, T fallback) {
        auto it = entry_.find(key);
        if (it == entry_.end()) return fallback;
        reader_.context().SetField(key);
        ValueBlueprint v;
        reader_.ReadValue(*it, TypeDescOf<T>(), v);
        // Cleared again so that a later message about the whole entry does not name this key.
        reader_.context().SetField("");
        if constexpr (std::is_same_v<T, int>) return v.integer;
        else if constexpr (std::is_same_v<T, float>) return v.number;
        else if constexpr (std::is_same_v<T, Color>) return v.color;
        else return v.text;
    }
    // A file named by the entry: relative to the data folder and inside it, present, and one that
    // `check` can read, so that a bad file is found at start and not when it is first shown or played.
    std::string File(const char* key, bool (*check)(const std::string& path, std::string& why)) {
        const std::string file = Get<std::string>(key, "");
        // An absent key gives an empty name, and there is no file to check.
        if (file.empty()) return file;
        reader_.context().SetField(key);
        const fs::path relative(file);
        // Joining a rooted path to the data folder would discard all or part of the folder. Both
        // tests are needed: on Windows "C:a.png" has a root name without a root directory, and
        // "\a.png" the reverse.
        if (relative.has_root_name() || relative.has_root_directory()) {
            reader_.context().Fail("file \"" + file + "\" must be a path relative to the data folder");
        }
        // Works on the text alone: "img/../../a.png" becomes "../a.png" and is refused, while
        // "img/../a.png" becomes "a.png" and passes.
        if (const fs::path normal = relative.lexically_normal(); !normal.empty() && *normal.begin() == "..") {
            reader_.context().Fail("file \"" + file + "\" leads out of the data folder");
        }
        const std::string path = (fs::path(dataDir_) / relative).string();
        std::error_code ec;
        // With an error code, a file system failure reads as "not found" instead of throwing an
        // exception type that LoadText does not catch.
        if (!fs::is_regular_file(path, ec)) reader_.context().Fail("file \"" + file + "\" not found under " + dataDir_);
        if (std::string why; !check(path, why)) reader_.context().Fail("file \"" + file + "\": " + why);
        reader_.context().SetField("");
        return file;
    }
    void Fail(const std::string& what) { reader_.context().Fail(what); }
    const json& Entry() const { return entry_; }
    // Fails naming a field inside the entry ("parts[2].attack").
    SoundDesignReader::Fail FieldFail() {
        // The function keeps a pointer to this EntryReader, so it may be called only while the
        // reader lives.
        return [this](const std::string& field, const std::string& what) {
            reader_.context().SetField(field);
            reader_.context().Fail(what);
        };
    }
    void Fail(const char* key, const std::string& what) {
        reader_.context().SetField(key);
        reader_.context().Fail(what);
    }
    // Both bounds are allowed: with 1 to 4096, a width of 4096 passes and 4097 fails.
    void Range(const char* key, float value, float lo, float hi) {
        if (value < lo || value > hi) {
            reader_.context().SetField(key);
            reader_.context().Fail("expected " + DataFile::Number(lo) + " to " + DataFile::Number(hi) + ", got " +
                                   DataFile::Number(value));
        }
    }

private:
    BlueprintReader& reader_;
    const std::string& dataDir_;
    const json& entry_;
};

std::unique_ptr<Asset> ReadSprite(EntryReader& r, const std::string& name) {
    auto s = std::make_unique<Sprite>(name);
    r.AllowOnly({"file", "shape", "color", "width", "height"});
    // Equal answers mean both keys or neither, so this one test refuses both cases.
    if (r.Has("file") == r.Has("shape")) r.Fail("a sprite needs either \"file\" or \"shape\"");
    s->file = r.File("file", &ImageReadable);
    s->shape = r.Get<std::string>("shape", s->shape);
    // Runs for a sprite with a file too. Its shape then keeps the Sprite default, so that default
    // must be one of kShapes.
    if (!Contains(kShapes, s->shape)) r.Fail("unknown shape \"" + s->shape + "\" (expected " + Join(kShapes) + ")");
    s->color = r.Get<Color>("color", s->color);
    s->width = r.Get<int>("width", s->width);
    s->height = r.Get<int>("height", s->height);
    // The range is tested whether or not the key was given, so the defaults in Sprite must lie
    // inside it as well.
    r.Range("width", static_cast<float>(s->width), 1, 4096);
    r.Range("height", static_cast<float>(s->height), 1, 4096);
    return s;
}

std::unique_ptr<Asset> ReadSound(EntryReader& r, const std::string& name) {
    auto s = std::make_unique<AudioClip>(name);
    // An entry with "parts" goes whole to SoundDesignReader and returns early; the key list and
    // the ranges below apply to file and synth sounds.
    if (r.Has("parts")) {
        if (r.Has("file") || r.Has("synth")) r.Fail("a sound has \"parts\", or \"file\" or \"synth\", not both");
        auto design = std::make_shared<SoundDesign>(SoundDesignReader::ReadSound(r.Entry(), r.FieldFail()));
        // The length comes from the design, not from a key, and is taken before the move leaves
        // the pointer empty.
        s->length = design->Length();
        s->design = std::move(design);
        return s;
    }
    // "parts" cannot be present at this point; it is listed so that the unknown-key message
    // mentions it.
    r.AllowOnly({"file", "synth", "length", "pitch", "parts"});
    if (r.Has("file") == r.Has("synth")) r.Fail("a sound needs one of \"file\", \"synth\" or \"parts\"");
    s->file = r.File("file", &SoundReadable);
    s->synth = r.Get<std::string>("synth", s->synth);
    // As with shapes, a sound given by file still has its default synth tested here, so that
    // default must be in kSynths.
    if (!Contains(kSynths, s->synth)) r.Fail("unknown synth \"" + s->synth + "\" (expected " + Join(kSynths) + ")");
    s->length = r.Get<float>("length", s->length);
    s->pitch = r.Get<float>("pitch", s->pitch);
    r.Range("length", s->length, 0.01f, 60.0f);
    r.Range("pitch", s->pitch, 1.0f, 20000.0f);
    return s;
}

// A piece of music is a sound asset too, so that any source can play it; it plays on the music bus.
std::unique_ptr<Asset> ReadMusic(EntryReader& r, const std::string& name) {
    auto s = std::make_unique<AudioClip>(name);
    auto music = std::make_shared<MusicDesign>(SoundDesignReader::ReadMusic(r.Entry(), r.FieldFail()));
    s->length = music->Length();
    // Drops any synth name a new clip starts with, so that a piece of music does not name one as
    // well.
    s->synth.clear();
    s->music = std::move(music);
    return s;
}


std::unique_ptr<Asset> ReadTexture(EntryReader& r, const std::string& name) {
    auto t = std::make_unique<FacadeTexture>(name);
    r.AllowOnly({"pattern", "wall", "window", "frame", "bayWidth", "floorHeight", "windowWidth", "windowHeight",
                 "litRatio", "seed"});
    // Asked for explicitly, since Get would otherwise fall back to the default pattern without a
    // word.
    if (!r.Has("pattern")) r.Fail("a texture needs a \"pattern\" (expected " + Join(kPatterns) + ")");
    t->pattern = r.Get<std::string>("pattern", t->pattern);
    if (!Contains(kPatterns, t->pattern)) r.Fail("unknown pattern \"" + t->pattern + "\" (expected " + Join(kPatterns) + ")");
    t->wall = r.Get<Color>("wall", t->wall);
    t->window = r.Get<Color>("window", t->window);
    t->frame = r.Get<Color>("frame", t->frame);
    t->bayWidth = r.Get<float>("bayWidth", t->bayWidth);
    t->floorHeight = r.Get<float>("floorHeight", t->floorHeight);
    t->windowWidth = r.Get<float>("windowWidth", t->windowWidth);
    t->windowHeight = r.Get<float>("windowHeight", t->windowHeight);
    t->litRatio = r.Get<float>("litRatio", t->litRatio);
    t->seed = r.Get<int>("seed", t->seed);
    // A bay or storey under half a metre would need more pixels than the texture has to show a window.
    r.Range("bayWidth", t->bayWidth, 0.5f, 50.0f);
    r.Range("floorHeight", t->floorHeight, 0.5f, 50.0f);
    r.Range("windowWidth", t->windowWidth, 0.05f, 0.95f);
    r.Range("windowHeight", t->windowHeight, 0.05f, 0.95f);
    r.Range("litRatio", t->litRatio, 0.0f, 1.0f);
    return t;
}

// Textures are read before materials, so a material can name one from anywhere in the file.
using TextureNames = std::map<std::string, const FacadeTexture*, std::less<>>;

// Takes the texture map as a third argument, which is why LoadText calls it apart from the other
// reading functions.
std::unique_ptr<Asset> ReadMaterial(EntryReader& r, const std::string& name, const TextureNames& textures) {
    auto m = std::make_unique<Material>(name);
    r.AllowOnly({"color", "emissive", "specular", "shininess", "texture", "facade"});
    if (r.Has("texture") && r.Has("facade")) r.Fail("a material takes either \"texture\" or \"facade\", not both");
    m->baseColor = r.Get<Color>("color", m->baseColor);
    m->emissive = r.Get<Color>("emissive", m->emissive);
    m->specular = r.Get<float>("specular", m->specular);
    m->shininess = r.Get<float>("shininess", m->shininess);
    r.Range("specular", m->specular, 0.0f, 1.0f);
    r.Range("shininess", m->shininess, 1.0f, 256.0f);
    m->texture = r.File("texture", &ImageReadable);
    // The test is on the key, not the value: an absent "facade" skips the lookup, while an empty
    // string is looked up like any other name.
    if (const std::string facade = r.Get<std::string>("facade", ""); r.Has("facade")) {
        // Textures of this document are not in the Assets table yet, so they are searched first,
        // then those loaded earlier.
        const auto it = textures.find(facade);
        if (it != textures.end()) {
            // A plain pointer to an asset owned elsewhere. It stays good when ownership moves to
            // the Assets table, because the object itself does not move.
            m->facade = it->second;
        } else if (const Asset* loaded = Assets::Find(AssetKind::Texture, facade)) {
            m->facade = static_cast<const FacadeTexture*>(loaded);
        } else {
            r.Fail("facade", "no texture named \"" + facade + "\" in \"textures\"");
        }
    }
    return m;
}

}  // namespace

bool AssetLibrary::LoadAll(const std::string& dataDir, std::string& error) {
    std::error_code ec;
    // Animator controllers first, all checked before any is added.
    std::vector<std::unique_ptr<Asset>> controllers;
    const fs::path animators = fs::path(dataDir) / "animators";
    // A missing folder is no error; the game then simply has no controllers.
    if (fs::is_directory(animators, ec)) {
        std::vector<fs::path> files;
        for (const fs::directory_entry& f : fs::directory_iterator(animators, ec)) {
            if (f.path().extension() == ".json") files.push_back(f.path());
        }
        // Directory order is unspecified; sorting makes the load order, and which of several
        // errors is reported, the same on each run.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            // The file name gives the asset name: "hero.json" becomes "hero". Two files in one
            // folder cannot share a stem when both end in ".json", so only the table needs a check
            // for duplicates.
            const std::string name = f.stem().string();
            if (Assets::Find(AssetKind::AnimatorController, name)) {
                error = f.string() + ": an animator controller named \"" + name + "\" is already loaded";
                return false;
            }
            std::unique_ptr<AnimatorController> c = AnimatorController::Load(f.string(), &error);
            if (!c) return false;
            controllers.push_back(std::make_unique<AnimatorControllerAsset>(name, std::move(c)));
        }
    }
    const fs::path file = fs::path(dataDir) / "assets.json";
    if (fs::exists(file, ec)) {
        std::string text;
        if (!DataFile::ReadText(file.string(), text, error)) return false;
        if (!LoadText(text, file.string(), dataDir, error)) return false;
    }
    // Comes last because a failure in LoadText must leave the table unchanged, controllers
    // included.
    for (auto& c : controllers) Assets::Add(std::move(c));
    return true;
}

bool AssetLibrary::LoadText(std::string_view text, const std::string& file, const std::string& dataDir,
                            std::string& error) {
    json doc;
    if (!DataFile::Parse(text, file, doc, error)) return false;
    // Asset entries use no templates, so this lookup knows none and supplies just the asset table.
    // That table comes from the current Engine, which must exist by now.
    const TemplateLookup none{[](std::string_view) { return false; },
                              [](std::string_view) -> const GameObject* { return nullptr; },
                              &Engine::Current().Services().Get<AssetTable>()};
    BlueprintReader reader(file, false, none);
    std::vector<std::unique_ptr<Asset>> loaded;
    TextureNames textures;
    try {
        if (!doc.is_object()) reader.context().Fail("expected an object {\"sprites\": ..., \"sounds\": ..., \"materials\": ...}");
        // Two rounds: textures first, as materials point at them.
        for (const bool texturesRound : {true, false}) {
            for (const auto& [group, entries] : doc.items()) {
                if (group.size() >= 2 && group[0] == '/' && group[1] == '/') continue;
                // Each round skips the other's groups. An unknown group is therefore reported in
                // the second round, after the textures have been read.
                if ((group == "textures") != texturesRound) continue;
                using ReadFn = std::unique_ptr<Asset> (*)(EntryReader&, const std::string&);
                // Stays null for "materials", whose function has another signature, and for
                // unknown names; the next test tells the two apart.
                ReadFn read = group == "sprites" ? &ReadSprite : group == "sounds" ? &ReadSound
                              : group == "music" ? &ReadMusic : group == "textures" ? &ReadTexture : nullptr;
                if (!read && group != "materials")
                    reader.context().Fail("unknown key \"" + group + "\" (expected sprites, sounds, music, materials, textures)");
                if (!entries.is_object()) {
                    reader.context().Fail("\"" + group + "\": expected an object of name: entry, got " +
                                          DataContext::Describe(entries));
                }
                for (const auto& [name, entry] : entries.items()) {
                    if (name.empty()) reader.context().Fail("\"" + group + "\": an asset needs a name");
                    EntryReader r(reader, dataDir, group + " \"" + name + "\"", entry);
                    std::unique_ptr<Asset> asset = read ? read(r, name) : ReadMaterial(r, name, textures);
                    // The table cannot show clashes inside this document, as nothing has been
                    // added yet. They can occur across groups: "sounds" and "music" both make an
                    // AudioClip, so one name may not appear in both.
                    const bool twice = std::any_of(loaded.begin(), loaded.end(), [&](const std::unique_ptr<Asset>& a) {
                        return a->Kind() == asset->Kind() && a->Name() == name;
                    });
                    if (twice || Assets::Find(asset->Kind(), name)) r.Fail("an asset of this kind and name is already loaded");
                    // The cast holds because only ReadTexture runs in this round. The pointer must
                    // be taken before the asset is moved into the list.
                    if (texturesRound) textures.emplace(name, static_cast<const FacadeTexture*>(asset.get()));
                    loaded.push_back(std::move(asset));
                }
            }
        }
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    // Reached only when each entry has passed; on an error the list is destroyed with its assets
    // and the table stays as it was.
    for (auto& a : loaded) Assets::Add(std::move(a));
    return true;
}

}  // namespace ms

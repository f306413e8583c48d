/*
 * Feeds broken scenes, templates, asset lists, pictures, sounds and build lists to the loaders and
 * checks that each is refused with a message that points to the fault. The tests are tables: a row
 * holds the input and the text the message must contain, and a loop runs the loader on it. The
 * fixture fills the global template and asset registries from good data, so rows can refer to
 * Enemy or clash with it. Several tests also look for leftovers, such as a registered name or a
 * live object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "SceneTestTypes.h"
#include "TempDir.h"
#include "platform/core/AssetTypes.h"
#include "platform/render/Bitmap.h"
#include "platform/scene/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Template.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TemplateLibrary.h"

namespace ms {
namespace {

const std::string kDataDir = MECHSHIFT_TEST_DIR "/scene/data";

// Templates and Assets are global and outlive a single test, so the fixture empties them before
// loading and again afterwards. Assets load before templates because template fields can name
// them; clearing goes the other way round.
class MalformedData : public ::testing::Test {
protected:
    void SetUp() override {
        scenetest::RegisterTypes();
        Templates::Clear();
        Assets::Clear();
        std::string error;
        ASSERT_TRUE(AssetLibrary::LoadAll(kDataDir, error)) << error;
        ASSERT_TRUE(TemplateLibrary::LoadAll(kDataDir, error)) << error;
    }
    void TearDown() override {
        Templates::Clear();
        Assets::Clear();
    }

    Engine engine;  // holds the loaded templates and assets
};

// One object "A" (with a Stats component whose fields are `fields`) and an object "B" without one.
std::string WithFields(const std::string& fields) {
    return R"({"objects": [{"name": "A", "components": [{"type": "Stats", "fields": {)" + fields +
           R"(}}]}, {"name": "B"}]})";
}

// Builds from the inside out: Nested(3) gives L2 holding L1 holding L0. The loop starts at 1
// because L0 is already one level. Each further level adds one object and one array, so Nested(70)
// reaches a depth of 2 + 69 * 2 + 1 = 141, under the parser's limit of 200; the refusal has to
// come from the limit of 64 objects.
std::string Nested(int levels) {
    std::string s = R"({"name": "L0"})";
    for (int i = 1; i < levels; ++i) s = R"({"name": "L)" + std::to_string(i) + R"(", "children": [)" + s + "]}";
    return R"({"objects": [)" + s + "]}";
}

struct BadCase {
    const char* what;
    std::string text;
    std::vector<std::string> expected;  // parts of the one-line message
};

TEST_F(MalformedData, EachProblemGivesOneClearLineAndNoScene) {
    const std::vector<BadCase> cases = {
        {"syntax error", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", {"bad.json:2:16: ", "syntax error"}},
        {"NaN is not JSON", WithFields("\n\"speed\": NaN"), {"bad.json:2:"}},
        {"number past double", WithFields("\"speed\": 1e400"), {"bad.json:1:", "overflow", "1e400"}},
        {"nesting past the parser limit", std::string(300, '['), {"bad.json:1:201: ", "nesting deeper than 200"}},
        {"objects nested too deep", Nested(70), {"objects nested deeper than 64"}},
        {"wrong value type", WithFields(R"("health": "x")"),
         {R"(bad.json: object /A, component Stats, field health: expected int, got string "x")"}},
        {"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {"object /A", "unknown component type \"Nope\""}},
        {"unknown field", WithFields(R"("helth": 1)"), {"component Stats", "unknown field \"helth\"", "health"}},
        {"run-state field", WithFields(R"("kills": 1)"), {"field kills", "run state"}},
        {"unknown object key", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})", {"unknown key \"postion\""}},
        {"int out of range", WithFields(R"("health": 3000000000)"), {"field health", "out of range"}},
        {"float out of range", WithFields(R"("speed": 1e39)"), {"field speed", "out of range"}},
        {"fraction for an int", WithFields(R"("health": 2.5)"), {"not a whole number"}},
        {"vector with two numbers", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         {"object /A", "expected a vector [x, y, z], got array of 2"}},
        {"vector field as string", WithFields(R"("offset": "up")"), {"field offset", "expected vector"}},
        {"bad colour", WithFields(R"("tint": "#12345")"), {"field tint", "colour"}},
        {"dangling object reference", WithFields(R"("target": "/Missing")"), {"field target", "leads nowhere"}},
        {"relative path in a scene", WithFields(R"("target": "B")"), {"expected an absolute object path"}},
        {"component not on that object", WithFields(R"("ally": "/B")"), {"field ally", "has no Stats"}},
        {"wrong component type", WithFields(R"("ally": {"path": "/A", "component": "Gun"})"),
         {"wrong component type: Gun is not a Stats"}},
        {"dangling reference in a record in an array", WithFields(R"("route": [{"marker": "/Nope"}])"),
         {"field route[0].marker", "leads nowhere"}},
        {"duplicate sibling names", R"({"objects": [{"name": "A"}, {"name": "A"}]})", {"object /A", "two objects"}},
        {"duplicate child names", R"({"objects": [{"name": "A", "children": [{"name": "C"}, {"name": "C"}]}]})",
         {"object /A/C", "two objects"}},
        {"missing template instance", R"({"objects": [{"template": "Nope"}]})", {"missing template \"Nope\""}},
        {"missing template in a field", WithFields(R"("drop": "Nope")"), {"field drop", "missing template \"Nope\""}},
        {"missing asset", WithFields(R"("icon": "nope")"), {"field icon", "missing sprite \"nope\""}},
        {"set: unknown child", R"({"objects": [{"template": "Enemy", "set": {"Nope:Gun.volume": 1}}]})",
         {"set \"Nope:Gun.volume\"", "has no object \"Nope\""}},
        {"set: component not on the target", R"({"objects": [{"template": "Enemy", "set": {"Gun.volume": 1}}]})",
         {"the root of template \"Enemy\" has no Gun"}},
        {"set: run-state field", R"({"objects": [{"template": "Enemy", "set": {"Stats.kills": 1}}]})", {"run state"}},
        {"set: wrong value type", R"({"objects": [{"template": "Enemy", "set": {"Gun:Gun.volume": true}}]})",
         {"object /Enemy, set \"Gun:Gun.volume\", field volume: expected float, got true"}},
        {"set: dangling reference", R"({"objects": [{"template": "Enemy", "set": {"Stats.target": "/X"}}]})",
         {"leads nowhere"}},
        {"float past its bounds", R"({"objects": [{"name": "G", "components": [{"type": "Gun", "fields": {"volume": 1.5}}]}]})",
         {"bad.json: object /G, component Gun, field volume: expected 0..1, got 1.5"}},
        {"set: float past its bounds", R"({"objects": [{"template": "Enemy", "set": {"Gun:Gun.volume": -0.1}}]})",
         {"set \"Gun:Gun.volume\", field volume: expected 0..1, got -0.1"}},
        {"word not among the choices", R"({"objects": [{"name": "G", "components": [{"type": "Gun", "fields": {"finish": "shiny"}}]}]})",
         {"component Gun, field finish: unknown \"shiny\" (it is one of: matt, gloss)"}},
        {"template instance with components",
         R"({"objects": [{"template": "Enemy", "components": []}]})", {"unknown key \"components\""}},
    };
    // Counted after the fixture has loaded its templates, which hold objects too. One comparison
    // after the loop covers all rows: an object left behind by a failed parse would keep the count
    // above this number.
    const std::size_t before = Object::LiveCount();
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(SceneLoader::PrepareText(c.text, "bad.json", "Bad", error), nullptr);
        // Each listed part must appear, in no set order, so a row can check the object path and
        // the reason without fixing the whole wording.
        for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(Object::LiveCount(), before);
}

// LoadSources takes a set as a whole: one bad source must keep the good ones beside it from being
// registered.
TEST_F(MalformedData, TemplateSetsAreRefusedWholeOnCyclesAndErrors) {
    struct Case {
        const char* what;
        std::vector<TemplateSource> sources;
        std::string expected;
    };
    // The second row mixes two ways to include a template: A and B do it through a child, while C
    // names A for its own root and closes the loop. Fine and Good have no fault of their own; they
    // show that a valid source is dropped along with the bad ones. The last row clashes with the
    // Enemy loaded by the fixture.
    const std::vector<Case> cases = {
        {"includes itself", {{"Loop", "Loop.json", R"({"children": [{"template": "Loop"}]})"}},
         "Loop.json: template \"Loop\" includes itself: Loop -> Loop"},
        {"includes itself through another",
         {{"A", "A.json", R"({"children": [{"template": "B"}]})"},
          {"B", "B.json", R"({"children": [{"template": "C"}]})"},
          {"C", "C.json", R"({"template": "A"})"},
          {"Fine", "Fine.json", "{}"}},
         "template \"A\" includes itself: A -> B -> C -> A"},
        {"bad field in one of them",
         {{"Good", "Good.json", "{}"}, {"Bad", "Bad.json", R"({"components": [{"type": "Stats", "fields": {"health": []}}]})"}},
         "Bad.json: object /Bad, component Stats, field health: expected int, got array of 0"},
        {"absolute path inside a template",
         {{"Abs", "Abs.json", R"({"components": [{"type": "Stats", "fields": {"target": "/Abs"}}]})"}},
         "expected a path relative to the template root"},
        {"dangling relative path", {{"Rel", "Rel.json", R"({"components": [{"type": "Stats", "fields": {"target": "Arm"}}]})"}},
         "Rel.json: object /Rel, component Stats, field target: reference \"Arm\" leads nowhere"},
        {"root named differently", {{"Named", "Named.json", R"({"name": "Other"})"}}, "must be the template's name"},
        {"name already loaded", {{"Enemy", "Enemy2.json", "{}"}}, "a template named \"Enemy\" is already loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(TemplateLibrary::LoadSources(c.sources, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        for (const TemplateSource& s : c.sources) {
            // Enemy is there from the fixture's load, so finding it says nothing about the refused
            // set.
            if (s.name != "Enemy") {
                EXPECT_EQ(Templates::Find(s.name), nullptr) << s.name;
            }
        }
    }
}

TEST_F(MalformedData, AssetErrorsNameTheEntry) {
    // In the steps "x Y" the first step is accepted and the second is not, hence step 2 in the
    // message. A sound and a music piece both named z clash, so the two share one set of names.
    // Range rows use a value outside the quoted limits, as -1 is for 0.01 to 60. The last row puts
    // the valid fresh beside icon, a name that is already taken.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"sprites": {"s": {"shape": "hexagon"}}})", "sprites \"s\": unknown shape \"hexagon\""},
        {R"({"sprites": {"s": {"file": "nope.png"}}})", "field file: file \"nope.png\" not found"},
        {R"({"sprites": {"s": {}}})", "needs either \"file\" or \"shape\""},
        {R"({"sounds": {"z": {"synth": "shot", "pitch": "high"}}})", "sounds \"z\", field pitch: expected float"},
        {R"({"sounds": {"z": {"synth": "shot", "length": -1}}})", "field length: expected 0.01 to 60, got -1"},
        {R"({"sounds": {"z": {"parts": [{"length": 0.1, "attack": "slow"}]}}})", "sounds \"z\", field parts[0].attack: expected a number"},
        {R"({"sounds": {"z": {"synth": "shot", "parts": [{"length": 0.1}]}}})", "sounds \"z\": a sound has \"parts\", or"},
        {R"({"music": {"m": {"instruments": {"a": {"parts": [{}]}}, "patterns": {"p": {"instrument": "a", "steps": "x Y"}}, "sections": [{"patterns": ["p"]}]}}})",
         "music \"m\", field patterns.p.steps: step 2: \"Y\" is not a note"},
        {R"({"sounds": {"z": {"parts": [{"length": 0.1}]}}, "music": {"z": {"instruments": {"a": {"parts": [{}]}}, "patterns": {"p": {"instrument": "a", "steps": "x"}}, "sections": [{"patterns": ["p"]}]}}})",
         "\"z\": an asset of this kind and name is already loaded"},
        {R"({"sprites": {"s": {"shape": "rect", "width": 5000}}})", "field width: expected 1 to 4096, got 5000"},
        {R"({"materials": {"m": {"color": [1, 0]}}})", "materials \"m\", field color: expected colour"},
        {R"({"meshes": {}})", "unknown key \"meshes\""},
        {R"({"textures": {"t": {"wall": "#ffffff"}}})", "textures \"t\": a texture needs a \"pattern\""},
        {R"({"textures": {"t": {"pattern": "tartan"}}})", "textures \"t\": unknown pattern \"tartan\""},
        {R"({"textures": {"t": {"pattern": "brick", "litRatio": 1.5}}})", "field litRatio: expected 0 to 1, got 1.5"},
        {R"({"textures": {"t": {"pattern": "brick", "floorHeight": 0}}})", "field floorHeight: expected 0.5 to 50"},
        {R"({"textures": {"t": {"pattern": "glass", "windowWidth": 1}}})", "field windowWidth: expected 0.05 to 0.95"},
        {R"({"textures": {"t": {"pattern": "glass", "doors": 2}}})", "unknown key \"doors\""},
        {R"({"textures": {"t": {"pattern": "glass", "wall": "teal"}}})", "textures \"t\", field wall: expected colour"},
        {R"({"materials": {"m": {"facade": "nowhere"}}})", "materials \"m\", field facade: no texture named \"nowhere\""},
        {R"({"materials": {"m": {"facade": "t", "texture": "sprites/good.png"}}, "textures": {"t": {"pattern": "glow"}}})",
         "either \"texture\" or \"facade\""},
        {R"({"sprites": {"fresh": {"shape": "rect"}, "icon": {"shape": "rect"}}})", "already loaded"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(AssetLibrary::LoadText(text, "assets.json", kDataDir, error));
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        // Matters for the last row, the only one that names fresh: the valid sprite must not stay
        // registered when its neighbour is refused.
        EXPECT_EQ(Assets::Find(AssetKind::Sprite, "fresh"), nullptr);
    }
}

// The material comes before the texture in the text, yet its facade must find it, so the lookup
// cannot depend on the order of the sections.
TEST_F(MalformedData, MaterialsFindTheirMadeTexture) {
    std::string error;
    ASSERT_TRUE(AssetLibrary::LoadText(R"({"materials": {"front": {"facade": "walls"}},
                                           "textures": {"walls": {"pattern": "brick", "litRatio": 0.25, "seed": 3}}})",
                                       "assets.json", kDataDir, error))
        << error;
    // The casts are unchecked, so the kind asked for must match the type: Material for a material,
    // FacadeTexture for a texture made from a pattern.
    const auto* m = static_cast<const Material*>(Assets::Find(AssetKind::Material, "front"));
    const auto* t = static_cast<const FacadeTexture*>(Assets::Find(AssetKind::Texture, "walls"));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(m->facade, t);
    EXPECT_FLOAT_EQ(t->litRatio, 0.25f);
    EXPECT_EQ(t->seed, 3);
}

// A PNG that is nothing but its header, claiming a size: enough for a decoder to size its memory by.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    // The length is given because the literal contains zero bytes; without it the string would end
    // at the first one. The 16 bytes are 8 of signature, 4 of chunk length and 4 of chunk name.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores numbers with the highest byte first: 16000 is 0x3E80 and comes out as 00 00 3E
    // 80.
    for (const std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xff);
    }
    png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');  // RGBA8, then a CRC nobody checks
    return png;
}

// Mono 16-bit PCM at 22050 Hz.
std::string Wav(int samples) {
    auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Two bytes for each 16-bit sample, so 100 samples give 200 bytes of data. The RIFF size
    // leaves out the first 8 bytes of the file and is 36 + 200 = 236; the whole file has 244.
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples) * 2;
    return "RIFF" + u32(36 + bytes) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(22050) + u32(44100) + u16(2) +
           u16(16) + "data" + u32(bytes) + std::string(bytes, '\0');
}

// Files are read whole when the assets load, so that a bad one stops the start instead of being
// swapped for a stand-in in the middle of a game.
TEST_F(MalformedData, AssetFilesAreReadWhenTheAssetsLoad) {
    // The data folder sits one level below the temporary root, which leaves room for a real
    // picture outside it. A path that leads there must be refused for leaving the folder, not for
    // a missing file.
    test::TempDir root;
    const std::string data = root / "data";
    std::filesystem::create_directories(data + "/sprites");
    std::filesystem::create_directories(data + "/sounds");
    std::string error;
    ASSERT_TRUE(gfx::Bitmap(2, 2, {1, 0, 0, 1}).SavePng(data + "/sprites/good.png", error)) << error;
    ASSERT_TRUE(gfx::Bitmap(2, 2).SavePng(root / "outside.png", error)) << error;
    test::WriteFile(data + "/sprites/text.png", "not a picture");
    // The file is 33 bytes long but claims 16000 x 16000 pixels, which at 4 bytes each would need
    // 1024000000 bytes. The expected message is about size, so the limit has to be checked before
    // the missing pixel data is noticed.
    test::WriteFile(data + "/sprites/huge.png", PngHeader(16000, 16000));
    // The signature and the header chunk take 33 bytes, so 40 keeps a valid size and breaks off
    // within the next chunk.
    test::WriteFile(data + "/sprites/cut.png", test::ReadFile(data + "/sprites/good.png").substr(0, 40));
    test::WriteFile(data + "/sounds/good.wav", Wav(100));
    test::WriteFile(data + "/sounds/text.wav", "not a sound");
    // The header alone has 44 bytes; 30 stops inside the format chunk, before any samples.
    test::WriteFile(data + "/sounds/cut.wav", Wav(100).substr(0, 30));

    // The good files have to load first, or the refusals below could come from the set-up. The
    // material's path contains .. but ends up inside the data folder, which is allowed: what
    // counts is where a path leads.
    ASSERT_TRUE(AssetLibrary::LoadText(R"({"sprites": {"fresh": {"file": "sprites/good.png"}},
                                           "sounds": {"fresh": {"file": "sounds/good.wav"}},
                                           "materials": {"fresh": {"texture": "sprites/../sprites/good.png"}}})",
                                       "assets.json", data, error))
        << error;
    Assets::Clear();

    // Rows whose expected text ends in a colon leave the reason open and check only that the file
    // is named. The absolute path leads to a picture that exists inside the data folder, so it is
    // refused for its form alone. The last path exists too, but it is a folder and counts as not
    // found.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"sprites": {"s": {"file": "sprites/text.png"}}})", "sprites \"s\", field file: file \"sprites/text.png\": "},
        {R"({"sprites": {"s": {"file": "sprites/huge.png"}}})",
         "file \"sprites/huge.png\": 16000x16000 pixels is larger than 4096x4096"},
        {R"({"sprites": {"s": {"file": "sprites/cut.png"}}})", "file \"sprites/cut.png\": "},
        {R"({"materials": {"m": {"texture": "sprites/text.png"}}})", "materials \"m\", field texture: file \"sprites/text.png\": "},
        {R"({"sounds": {"z": {"file": "sounds/text.wav"}}})", "sounds \"z\", field file: file \"sounds/text.wav\": "},
        {R"({"sounds": {"z": {"file": "sounds/cut.wav"}}})", "file \"sounds/cut.wav\": "},
        {R"({"sounds": {"z": {"file": "sprites/good.png"}}})", "file \"sprites/good.png\": "},
        {"{\"sprites\": {\"s\": {\"file\": \"" + data + "/sprites/good.png\"}}}",
         "must be a path relative to the data folder"},
        {R"({"sprites": {"s": {"file": "../outside.png"}}})", "file \"../outside.png\" leads out of the data folder"},
        {R"({"sprites": {"s": {"file": "sprites/../../outside.png"}}})", "leads out of the data folder"},
        {R"({"sprites": {"s": {"file": "sprites"}}})", "file \"sprites\" not found"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(AssetLibrary::LoadText(text, "assets.json", data, error));
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(Assets::Find(AssetKind::Sprite, "s"), nullptr);
    }
}

// The other files of a data folder: each problem is one line naming the file, and loads nothing.
TEST_F(MalformedData, DataFolderFilesAreRefusedWithOneLine) {
    struct Case {
        const char* what;
        const char* file;  // under the data folder
        std::string text;  // empty: a folder in its place
        std::string expected;
    };
    // Columns count from 1. In Deep.json the outer object is level 1 and the first of the 5000
    // brackets stands in column 16 as level 2, so level 201 is the 200th bracket, in column 215.
    // The huge build list value is cut in the message after 37 characters, the opening bracket and
    // quote plus 35 sevens, followed by three dots.
    const std::vector<Case> cases = {
        {"template that is a folder", "templates/Folder.json", "", "templates/Folder.json: not a regular file"},
        {"animator nested too deep", "animators/Deep.json", "{\"parameters\": " + std::string(5000, '['),
         "animators/Deep.json:1:215: nesting deeper than 200 levels"},
        {"animator number past double", "animators/Big.json", R"({"layers": 1e400})", "animators/Big.json:1:12: number overflow"},
        {"animator that is a folder", "animators/Folder.json", "", "animators/Folder.json: not a regular file"},
        {"build list number past double", "build.json", R"({"scenes": [1e400]})", "build.json:1:13: number overflow"},
        {"build list with a path", "build.json", R"({"scenes": ["../templates/Enemy"]})",
         R"(build.json: scenes[0]: "../templates/Enemy" is not a scene name)"},
        {"build list with a huge value", "build.json", "{\"scenes\": [[\"" + std::string(100000, '7') + "\"]]}",
         "build.json: scenes[0]: expected a scene name, got [\"" + std::string(35, '7') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each row, so the one bad entry is the only thing in it besides the
        // empty folders, and no earlier row can cause the refusal.
        test::TempDir data;
        for (const char* folder : {"templates", "animators", "scenes"}) std::filesystem::create_directories(data / folder);
        if (c.text.empty()) std::filesystem::create_directories(data / c.file);
        else test::WriteFile(data / c.file, c.text);
        Templates::Clear();
        Assets::Clear();
        std::string error;
        // The folder picks the loader that reads the file; rfind with position 0 is a test for a
        // prefix.
        if (std::string(c.file).rfind("templates/", 0) == 0) {
            EXPECT_FALSE(TemplateLibrary::LoadAll(data.Path(), error));
        } else if (std::string(c.file).rfind("animators/", 0) == 0) {
            EXPECT_FALSE(AssetLibrary::LoadAll(data.Path(), error));
        } else {
            // The constructor returns no result, so a bad build list is noticed here when a scene
            // is asked for, and the reason is read from LastError.
            SceneManager manager(engine, data.Path());
            EXPECT_FALSE(manager.LoadScene(0));
            error = SceneManager::LastError();
        }
        // Joining the folder with the expected text works because each text starts with the file's
        // path under it; the message must therefore give the full path.
        EXPECT_NE(error.find(data / c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // A value from the file must be shortened before it is quoted: the last row holds one of
        // 100000 characters.
        EXPECT_LT(error.size(), 400u) << error;
    }
}

}  // namespace
}  // namespace ms

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Template.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TemplateLibrary.h"

namespace ms {
namespace {

const std::string kDataDir = MECHSHIFT_TEST_DIR "/scene/data";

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
        {"template instance with components",
         R"({"objects": [{"template": "Enemy", "components": []}]})", {"unknown key \"components\""}},
    };
    const std::size_t before = Object::LiveCount();
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(SceneLoader::PrepareText(c.text, "bad.json", "Bad", error), nullptr);
        for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(Object::LiveCount(), before);
}

TEST_F(MalformedData, TemplateSetsAreRefusedWholeOnCyclesAndErrors) {
    struct Case {
        const char* what;
        std::vector<TemplateSource> sources;
        std::string expected;
    };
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
            if (s.name != "Enemy") {
                EXPECT_EQ(Templates::Find(s.name), nullptr) << s.name;
            }
        }
    }
}

TEST_F(MalformedData, AssetErrorsNameTheEntry) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"sprites": {"s": {"shape": "hexagon"}}})", "sprites \"s\": unknown shape \"hexagon\""},
        {R"({"sprites": {"s": {"file": "nope.png"}}})", "field file: file \"nope.png\" not found"},
        {R"({"sprites": {"s": {}}})", "needs either \"file\" or \"shape\""},
        {R"({"sounds": {"z": {"synth": "shot", "pitch": "high"}}})", "sounds \"z\", field pitch: expected float"},
        {R"({"sounds": {"z": {"synth": "shot", "length": -1}}})", "field length: expected"},
        {R"({"materials": {"m": {"color": [1, 0]}}})", "materials \"m\", field color: expected colour"},
        {R"({"meshes": {}})", "unknown key \"meshes\""},
        {R"({"sprites": {"fresh": {"shape": "rect"}, "icon": {"shape": "rect"}}})", "already loaded"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(AssetLibrary::LoadText(text, "assets.json", kDataDir, error));
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        EXPECT_EQ(Assets::Find(AssetKind::Sprite, "fresh"), nullptr);
    }
}

}  // namespace
}  // namespace ms

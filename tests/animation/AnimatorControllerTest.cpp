/*
 * Checks that animator controllers load correctly and that faulty ones are refused with a precise
 * message. One test reads the example robot and spot-checks the result. Another writes damaged
 * files to a temporary folder and passes them to Load, which covers reading and JSON syntax. The
 * last two work on JSON in memory through Parse: first the valid fixture is shown to be accepted,
 * then each broken case changes a fresh copy of it and compares the whole message. The broken
 * cases mean something only while the fixture itself parses.
 */
#include "platform/animation/AnimatorController.h"

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AnimatorTestSupport.h"
#include "TempDir.h"

namespace ms {
namespace {

using nlohmann::json;

// The values expected here mirror the example robot's data, so a change there needs one here. The
// times and speeds compared, such as 0.25 and 1.5, are exact in binary, which is why plain
// equality works on floats.
TEST(AnimatorController, LoadsTheExampleRobot) {
    const AnimatorController& robot = test::TestRobot();
    EXPECT_EQ(robot.Name(), "TestRobot");
    ASSERT_EQ(robot.Layers().size(), 2u);
    const AnimatorLayer& base = robot.Layers()[0];
    EXPECT_EQ(base.states[base.entryState].name, "Idle");
    EXPECT_EQ(robot.Layers()[1].defaultWeight, 0.0f);
    EXPECT_EQ(robot.Parts(), (std::vector<std::string>{"Body", "Body/ArmL", "Head"}));

    // ASSERT rather than EXPECT: with an empty list the test must stop before element 0 is read.
    ASSERT_EQ(base.anyStateTransitions.size(), 1u);
    EXPECT_FALSE(base.anyStateTransitions[0].canTransitionToSelf);
    EXPECT_EQ(base.anyStateTransitions[0].conditions[0].op, AnimatorConditionOp::TriggerSet);

    // Events come sorted by time whatever their order in the file; arg types follow the JSON value.
    const AnimationClip& walk = robot.Clips()[robot.FindClip("Walk")];
    ASSERT_EQ(walk.events.size(), 2u);
    EXPECT_EQ(walk.events[0].time, 0.25f);
    EXPECT_EQ(walk.events[0].arg, AnimationEventArg(0));
    // Three events cover the other kinds of argument: none at all, a float and a string. Walk's
    // first event above covers the int.
    const AnimationClip& stomp = robot.Clips()[robot.FindClip("Stomp")];
    EXPECT_EQ(stomp.events[0].arg, AnimationEventArg());
    EXPECT_EQ(stomp.events[1].arg, AnimationEventArg(2.5f));
    EXPECT_EQ(stomp.events[2].arg, AnimationEventArg(std::string("dust")));
    EXPECT_TRUE(walk.hasRootMotion);
    EXPECT_EQ(walk.rootVelocity, Vec3(0, 0, 1.5f));
}

// Whatever is wrong with the file, Load gives one short printable line with its place, in the words
// every other data file uses.
TEST(AnimatorController, BadFilesGiveOneShortLineWithThePlace) {
    // `text` is a std::string because one case contains zero bytes. `expected` is only the start
    // of what follows the path, so the rest of a parser's wording may vary.
    struct Case {
        const char* what;
        std::string text;
        std::string expected;  // after the path
    };
    // The smallest valid layer list. Cases that are about something else include it, so that a
    // missing "layers" field cannot be the fault reported.
    const std::string layers = R"("layers": [{"name": "L", "states": [{"name": "S"}]}])";
    // The columns count from 1. In the deep case the first '[' is in column 16 and the outer
    // object is already level 1, so the 200th '[', in column 215, opens level 201. With 190 arrays
    // the depth is 191, which passes, and the fault is then the parameter's type. Long values are
    // cut: 37 brackets or 57 letters plus "..." make 40 and 60 characters. The binary case gives
    // its length, 22, because a string built from a plain literal would end at the first zero
    // byte.
    const std::vector<Case> cases = {
        {"syntax error", "{ \"layers\": [ }", ":1:15: syntax error while parsing value - unexpected '}'"},
        // 200 KB of nested arrays: this used to overflow the stack while printing them.
        {"nesting past the limit", "{\"parameters\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         ":1:215: nesting deeper than 200 levels"},
        {"nesting within the limit, shown in a message",
         "{\"parameters\": " + std::string(190, '[') + std::string(190, ']') + ", " + layers + "}",
         ": parameter 1: expected an object {...}, got " + std::string(37, '[') + "..."},
        {"number past double", "{\"clips\": [{\"name\": \"C\", \"duration\": 1e400}], " + layers + "}",
         ":1:38: number overflow parsing '1e400'"},
        {"binary bytes", std::string("{\"layers\": \x89PNG\r\n\x1a\n\x00\x00}", 22), ":1:12: syntax error"},
        {"a huge name", "{\"parameters\": [{\"name\": \"" + std::string(100000, 'p') + "\"}], " + layers + "}",
         ": parameter 1 \"" + std::string(57, 'p') + "...\": missing field \"type\""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        // Adds the case's name to any failure below, since all cases share one file name.
        SCOPED_TRACE(c.what);
        const std::string path = dir / "Bad.json";
        test::WriteFile(path, c.text);
        std::string error;
        EXPECT_EQ(AnimatorController::Load(path, &error), nullptr);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind(path + c.expected, 0), 0u) << error;
        // The limit includes the path, and it would catch a message that echoes the 100000
        // characters of the huge name.
        EXPECT_LT(error.size(), 400u);
        // Accepts printable ASCII only, which also rules out line breaks. A byte of 0x80 or more
        // fails whether char is signed or not: it is either negative or above 0x7e.
        for (const char ch : error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << error;
    }

    // Nothing was parsed in these two cases, so the message has no line or column, and it is
    // compared in full.
    std::string error;
    EXPECT_EQ(AnimatorController::Load(dir / "Missing.json", &error), nullptr);
    EXPECT_EQ(error, dir / "Missing.json" + ": cannot be read (missing or not accessible)");
    // A folder exists but cannot be read as a file, so it gets a message of its own, different
    // from that for a missing path.
    std::filesystem::create_directory(dir / "Folder.json");
    EXPECT_EQ(AnimatorController::Load(dir / "Folder.json", &error), nullptr);
    EXPECT_EQ(error, dir / "Folder.json" + ": not a regular file");
}

// A small valid controller; each broken case changes one thing in it.
json ValidController() {
    // Has one parameter of each type, so that every kind of condition can be broken. The "Hit"
    // condition leaves out "op", which a trigger allows. Each call parses the text anew, so a
    // change made by one case cannot reach the next.
    return json::parse(R"({
      "parameters": [{"name": "Go", "type": "bool"}, {"name": "Hit", "type": "trigger"},
                     {"name": "Speed", "type": "float"}, {"name": "Count", "type": "int"}],
      "clips": [{"name": "Run", "duration": 1, "loop": true,
                 "events": [{"time": 0.5, "function": "Step"}],
                 "tracks": [{"part": "Body/Leg", "keys": [{"time": 0, "position": [0, 0, 0]}]}]}],
      "layers": [{"name": "Base", "// why": "comments are skipped as in every data file",
                  "states": [{"name": "Idle"}, {"name": "Run", "clip": "Run"}],
                  "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"param": "Go", "op": "true"}]}],
                  "anyState": [{"to": "Idle", "conditions": [{"param": "Hit"}]}]}]
    })");
}

// The baseline for the broken cases: if this fails, their messages may come from the fixture and
// not from their own change. The controller's name is the file name without its extension, and a
// layer without "weight" gets 1.
TEST(AnimatorController, ParsesTheValidFixture) {
    std::string error;
    const auto controller = AnimatorController::Parse(ValidController(), "ok.json", &error);
    ASSERT_TRUE(controller) << error;
    EXPECT_EQ(controller->Name(), "ok");
    EXPECT_EQ(controller->Layers()[0].entryState, 0);  // the first state when "entry" is left out
    EXPECT_EQ(controller->Layers()[0].defaultWeight, 1.0f);
}

// `breakIt` edits the fixture in place, and `message` is the complete text expected, not just its
// start.
struct BrokenCase {
    const char* label;
    std::function<void(json&)> breakIt;
    const char* message;
};

TEST(AnimatorController, BrokenFilesNameThePlaceAndWhatWasExpected) {
    // The edits index from 0 but the messages count from 1, so ["parameters"][1] is "parameter 2".
    // Some edits cause a second fault further on, and the message shows which is reported:
    // renaming "Hit" to "Go" also leaves the any-state condition without its parameter, and
    // renaming state "Run" to "Idle" leaves a transition without its target, yet both report the
    // duplicate. The key added at time 0 equals the one before it, so times must rise strictly.
    // The key added at time 1 is in order, which leaves its different channel as the only fault.
    const BrokenCase cases[] = {
        {"root not an object", [](json& j) { j = json::array(); },
         "bad.json: expected an object {...}, got []"},
        {"unknown top-level field", [](json& j) { j["layer"] = 1; },
         "bad.json: unknown field \"layer\" (known: parameters, clips, layers)"},
        {"no layers", [](json& j) { j.erase("layers"); },
         "bad.json: missing field \"layers\" (expected an array [...])"},
        {"empty layers", [](json& j) { j["layers"] = json::array(); },
         "bad.json: field \"layers\": expected at least one layer"},
        {"parameter type", [](json& j) { j["parameters"][0]["type"] = "string"; },
         "bad.json: parameter 1 \"Go\" > field \"type\": expected \"bool\", \"float\", \"int\" or \"trigger\", "
         "got \"string\""},
        {"bool default not a bool", [](json& j) { j["parameters"][0]["default"] = 1; },
         "bad.json: parameter 1 \"Go\" > field \"default\": expected true or false, got 1"},
        {"trigger with default", [](json& j) { j["parameters"][1]["default"] = true; },
         "bad.json: parameter 2 \"Hit\" > field \"default\": a trigger has no default (it starts unset)"},
        {"duplicate parameter", [](json& j) { j["parameters"][1]["name"] = "Go"; },
         "bad.json: parameter 2 \"Go\": a second parameter named \"Go\""},
        {"zero duration", [](json& j) { j["clips"][0]["duration"] = 0; },
         "bad.json: clip 1 \"Run\" > field \"duration\": expected a number of seconds > 0, got 0"},
        {"event after the clip end", [](json& j) { j["clips"][0]["events"][0]["time"] = 1.5; },
         "bad.json: clip 1 \"Run\" > event 1 > field \"time\": expected a time in seconds within the clip "
         "(0 to 1), got 1.5"},
        {"event without function", [](json& j) { j["clips"][0]["events"][0].erase("function"); },
         "bad.json: clip 1 \"Run\" > event 1: missing field \"function\" (expected a name)"},
        {"event arg of another type", [](json& j) { j["clips"][0]["events"][0]["arg"] = json::object(); },
         "bad.json: clip 1 \"Run\" > event 1 > field \"arg\": expected an int, a float or a string, got {}"},
        {"bad part path", [](json& j) { j["clips"][0]["tracks"][0]["part"] = "Body//Leg"; },
         "bad.json: clip 1 \"Run\" > track 1 > field \"part\": expected a path of child names like "
         "\"Body/ArmL\", got \"Body//Leg\""},
        {"keys out of order",
         [](json& j) { j["clips"][0]["tracks"][0]["keys"].push_back({{"time", 0}, {"position", {1, 1, 1}}}); },
         "bad.json: clip 1 \"Run\" > track 1 \"Body/Leg\" > key 2 > field \"time\": expected a time after the "
         "previous key's 0"},
        {"keys with different channels",
         [](json& j) { j["clips"][0]["tracks"][0]["keys"].push_back({{"time", 1}, {"rotation", {1, 1, 1}}}); },
         "bad.json: clip 1 \"Run\" > track 1 \"Body/Leg\" > key 2: expected the same fields as the first key "
         "(\"position\", \"rotation\" and/or \"scale\")"},
        {"short vector", [](json& j) { j["clips"][0]["tracks"][0]["keys"][0]["position"] = {0, 0}; },
         "bad.json: clip 1 \"Run\" > track 1 \"Body/Leg\" > key 1 > field \"position\": expected [x, y, z] "
         "numbers, got [0,0]"},
        {"layer weight out of range", [](json& j) { j["layers"][0]["weight"] = 2; },
         "bad.json: layer 1 \"Base\" > field \"weight\": expected a number from 0 to 1, got 2"},
        {"unknown entry", [](json& j) { j["layers"][0]["entry"] = "Walk"; },
         "bad.json: layer 1 \"Base\" > field \"entry\": no state named \"Walk\" in this layer"},
        {"state not an object", [](json& j) { j["layers"][0]["states"][0] = "Idle"; },
         "bad.json: layer 1 \"Base\" > state 1: expected an object {...}, got \"Idle\""},
        {"misspelt state field", [](json& j) { j["layers"][0]["states"][1]["clp"] = "Run"; },
         "bad.json: layer 1 \"Base\" > state 2 \"Run\": unknown field \"clp\" (known: name, clip, speed, "
         "speedParameter)"},
        {"unknown clip", [](json& j) { j["layers"][0]["states"][1]["clip"] = "Jog"; },
         "bad.json: layer 1 \"Base\" > state 2 \"Run\" > field \"clip\": no clip named \"Jog\""},
        {"speed not a number", [](json& j) { j["layers"][0]["states"][1]["speed"] = "fast"; },
         "bad.json: layer 1 \"Base\" > state 2 \"Run\" > field \"speed\": expected a number, got \"fast\""},
        {"negative speed", [](json& j) { j["layers"][0]["states"][1]["speed"] = -1; },
         "bad.json: layer 1 \"Base\" > state 2 \"Run\" > field \"speed\": expected a number >= 0, got -1"},
        {"speed parameter of the wrong type", [](json& j) { j["layers"][0]["states"][1]["speedParameter"] = "Go"; },
         "bad.json: layer 1 \"Base\" > state 2 \"Run\" > field \"speedParameter\": expected a float parameter, "
         "\"Go\" is bool"},
        {"duplicate state", [](json& j) { j["layers"][0]["states"][1]["name"] = "Idle"; },
         "bad.json: layer 1 \"Base\" > state 2 \"Idle\": a second state named \"Idle\" in this layer"},
        {"transition to an unknown state", [](json& j) { j["layers"][0]["transitions"][0]["to"] = "Fly"; },
         "bad.json: layer 1 \"Base\" > transition 1 > field \"to\": no state named \"Fly\" in this layer"},
        {"transition from an unknown state", [](json& j) { j["layers"][0]["transitions"][0]["from"] = "Fly"; },
         "bad.json: layer 1 \"Base\" > transition 1 > field \"from\": no state named \"Fly\" in this layer"},
        {"no conditions and no exit time", [](json& j) { j["layers"][0]["transitions"][0].erase("conditions"); },
         "bad.json: layer 1 \"Base\" > transition 1: a transition without conditions needs an \"exitTime\""},
        {"negative exit time", [](json& j) { j["layers"][0]["transitions"][0]["exitTime"] = -0.5; },
         "bad.json: layer 1 \"Base\" > transition 1 > field \"exitTime\": expected a normalized time >= 0, "
         "got -0.5"},
        {"unknown parameter", [](json& j) { j["layers"][0]["transitions"][0]["conditions"][0]["param"] = "Jump"; },
         "bad.json: layer 1 \"Base\" > transition 1 > condition 1 > field \"param\": no parameter named \"Jump\""},
        {"op that does not fit the type",
         [](json& j) { j["layers"][0]["transitions"][0]["conditions"][0]["op"] = "greater"; },
         "bad.json: layer 1 \"Base\" > transition 1 > condition 1 > field \"op\": expected \"true\" or \"false\" "
         "for bool parameter \"Go\", got \"greater\""},
        {"float condition without value",
         [](json& j) { j["layers"][0]["transitions"][0]["conditions"][0] = {{"param", "Speed"}, {"op", "less"}}; },
         "bad.json: layer 1 \"Base\" > transition 1 > condition 1: missing field \"value\" (expected a number)"},
        {"int condition with a fraction",
         [](json& j) {
             // Replaces the whole condition, because the fixture's own tests a bool. A braced list
             // of pairs that start with a string becomes a JSON object, while a list such as {0,
             // 0} becomes an array.
             j["layers"][0]["transitions"][0]["conditions"][0] = {{"param", "Count"}, {"op", "equals"}, {"value", 1.5}};
         },
         "bad.json: layer 1 \"Base\" > transition 1 > condition 1 > field \"value\": expected an integer, got 1.5"},
        {"trigger condition with a value",
         [](json& j) { j["layers"][0]["anyState"][0]["conditions"][0]["value"] = true; },
         "bad.json: layer 1 \"Base\" > any-state transition 1 > condition 1 > field \"value\": a trigger "
         "condition takes no value"},
        {"any-state transition with from", [](json& j) { j["layers"][0]["anyState"][0]["from"] = "Run"; },
         "bad.json: layer 1 \"Base\" > any-state transition 1: unknown field \"from\" (known: to, conditions, "
         "exitTime, canTransitionToSelf)"},
    };
    for (const BrokenCase& c : cases) {
        // A fresh fixture for each case, so the changes never add up.
        json j = ValidController();
        c.breakIt(j);
        // Declared inside the loop, so a message left by an earlier case cannot pass for this
        // one's.
        std::string error;
        // EXPECT lets the remaining cases run after a failure, and the label tells which one
        // failed. "bad.json" only names the source in messages; Parse is handed JSON that is
        // already in memory.
        EXPECT_FALSE(AnimatorController::Parse(j, "bad.json", &error)) << c.label;
        // Compares the full text, so any change of wording in the loader has to be repeated in the
        // table.
        EXPECT_EQ(error, c.message) << c.label;
    }
}

}  // namespace
}  // namespace ms

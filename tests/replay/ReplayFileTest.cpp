/*
 * Checks the replay text format and the parts that record and play back a run. The format tests
 * build a Replay in memory or write its text by hand, pass it through ReplayFile, and compare the
 * fields or the error message. The Tape tests share an engine, a scene and a collecting recorder.
 * InputTape holds one current recorder, so a test either listens through the collector or clears
 * it before a ReplayPlayer or ReplayRecorder goes to work. Both of those are driven a frame at a
 * time, in the order BeginFrame, Engine::Frame, EndFrame.
 */
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "TempDir.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/InputTape.h"
#include "platform/core/Scene.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTypes.h"

namespace ms {
namespace {

using Kind = ReplayEvent::Kind;
using At = ReplayEvent::At;

// Has no newline at its end, so users add one before the body. It also leaves out scene, prefs and
// turnSensitivity, which the parser must therefore accept as absent.
const char* kHeader = R"({"mechshiftReplay":1,"program":"mechshift 1","data":"fnv1a64:00","seed":7})";

// What name and value mean depends on the kind: a Dt event has its step in value, an Axis event
// has the axis in name, and a Press has an object path there. The defaults suit an action in the
// input phase. A Step event also needs its step object, which the caller sets afterwards.
ReplayEvent Event(std::int64_t frame, Kind kind, std::string name = "", double value = 0, At at = At::Input) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = kind;
    e.name = std::move(name);
    e.value = value;
    e.at = at;
    return e;
}

// Every kind of line survives writing and reading, values exact (a window's frame steps are not
// round numbers, and a replay that rounds them drifts).
TEST(ReplayFile, EveryLineKindReadsBackExactly) {
    Replay r;
    r.program = "mechshift 9.9";
    r.data = "fnv1a64:0123456789abcdef";
    // The largest 32-bit unsigned value. The next one, 4294967296, is refused in the SeedTooLarge
    // case below.
    r.seed = 4294967295u;
    r.scene = "GamePlay";
    r.prefs = {{"CurrentLevel", 3}, {"Story", 1}, {"LevelPoints", -5}};
    r.lockstepLoads = 2;
    r.turnSensitivity = 1.35f;
    // Frames must not decrease from one event to the next, or Parse refuses the text. The last
    // event is at frame 5 of a run of 5 frames, which is accepted for a script step placed before
    // the frame, while a tap at frame 5 of such a run is refused in EventPastTheEnd.
    r.events = {Event(0, Kind::Dt, "", 0.016712345678901234),
                Event(0, Kind::Axis, "Horizontal", static_cast<float>(0.123456789f)),
                Event(1, Kind::Button, "FireBullets", 1),
                Event(1, Kind::Press, "/HUD/RobotControls/FireButton#1"),
                Event(2, Kind::Release, "/HUD/A", 0, At::Boundary),
                Event(2, Kind::Click, "/HUD/A"),
                Event(3, Kind::Tap, "/HUD/B"),
                Event(3, Kind::LoadBuilt, "", 0, At::Boundary),
                Event(4, Kind::LoadReady, "", 0, At::Boundary),
                Event(5, Kind::Step, "", 0, At::Before)};
    r.events.back().step = {{"call", "GameManager.ReducePlayerHealth"}, {"args", {0.5}}};
    r.frames = 5;
    // Must lie between 0 and frames, here 0 to 5.
    r.from = 2;
    r.cause = "F9";
    // Report values are flat: a number, a string and null pass here, while an array inside the
    // report is refused in ReportNested.
    r.report = {{"points", 130}, {"result", "won"}, {"level", nullptr}};

    Replay back;
    std::string error;
    ASSERT_TRUE(ReplayFile::Parse(ReplayFile::Write(r), "r.replay", back, error)) << error;
    EXPECT_EQ(back.program, r.program);
    EXPECT_EQ(back.data, r.data);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.scene, r.scene);
    EXPECT_EQ(back.prefs, r.prefs);
    EXPECT_EQ(back.lockstepLoads, 2);
    EXPECT_EQ(back.turnSensitivity, 1.35f);
    // Stops the test when the counts differ, because the loop indexes both lists with one counter.
    ASSERT_EQ(back.events.size(), r.events.size());
    for (std::size_t i = 0; i < r.events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.events[i].frame, r.events[i].frame);
        EXPECT_EQ(back.events[i].kind, r.events[i].kind);
        EXPECT_EQ(back.events[i].at, r.events[i].at);
        EXPECT_EQ(back.events[i].name, r.events[i].name);
        // Compares the doubles bit for bit in effect, with no tolerance, so a writer that prints
        // too few digits fails here.
        EXPECT_EQ(back.events[i].value, r.events[i].value);
    }
    // Only the last event was given a step object, so it is compared once, outside the loop.
    EXPECT_EQ(back.events.back().step, r.events.back().step);
    EXPECT_EQ(back.frames, 5);
    EXPECT_EQ(back.from, 2);
    EXPECT_EQ(back.cause, "F9");
    EXPECT_EQ(back.report, r.report);
}

// Files from before the sensitivity was recorded were made at 1.
TEST(ReplayFile, AHeaderWithoutASensitivityReadsAsOne) {
    Replay r;
    // Starts at a value other than the default, so the 1 expected below can only come from Parse
    // setting the field, not from what the Replay held before.
    r.turnSensitivity = 2.0f;
    std::string error;
    ASSERT_TRUE(ReplayFile::Parse(std::string(kHeader) + "\n{\"end\":0}", "r.replay", r, error)) << error;
    EXPECT_EQ(r.turnSensitivity, 1.0f);
}

// One malformed text and a part of the message it must give.
struct BadCase {
    const char* name;
    const char* body;  // lines after the header, or the whole file when it starts with '!'
    const char* says;  // part of the one-line message
};

const BadCase kBad[] = {
    {"Empty", "!", "r.replay: empty"},
    {"NotJson", "!{\"mechshiftReplay\":1,", "r.replay:1:"},
    {"NotAReplay", "!{\"program\":\"x\"}\n{\"end\":0}", "r.replay:1: not a replay"},
    {"FutureVersion", "!{\"mechshiftReplay\":2,\"program\":\"p\",\"data\":\"d\",\"seed\":1}\n{\"end\":0}", "format version 2 is not known"},
    {"MissingSeed", "!{\"mechshiftReplay\":1,\"program\":\"p\",\"data\":\"d\"}\n{\"end\":0}", "r.replay:1: \"seed\": missing"},
    {"SeedTooLarge", "!{\"mechshiftReplay\":1,\"program\":\"p\",\"data\":\"d\",\"seed\":4294967296}\n{\"end\":0}", "\"seed\": expected a whole number"},
    {"UnknownHeaderKey", "!{\"mechshiftReplay\":1,\"program\":\"p\",\"data\":\"d\",\"seed\":1,\"sede\":2}\n{\"end\":0}", "\"sede\": unknown key"},
    {"SensitivityOutOfRange", "!{\"mechshiftReplay\":1,\"program\":\"p\",\"data\":\"d\",\"seed\":1,\"turnSensitivity\":3}\n{\"end\":0}", "\"turnSensitivity\": expected a number from 0.25 to 2"},
    {"PrefNotWhole", "!{\"mechshiftReplay\":1,\"program\":\"p\",\"data\":\"d\",\"seed\":1,\"prefs\":{\"Story\":1.5}}\n{\"end\":0}", "\"prefs.Story\": expected a whole number"},
    {"CutShort", "{\"f\":0,\"dt\":0.016}", "r.replay:3: the end line {\"end\": FRAMES} is missing"},
    {"BrokenLineHasItsLineAndColumn", "{\"f\":0,\"dt\":0.016}\n{\"f\":1,,}\n{\"end\":2}", "r.replay:3:8:"},
    {"NotAnObject", "[1]\n{\"end\":1}", "r.replay:2: expected an object on each line"},
    {"NoFrame", "{\"dt\":0.016}\n{\"end\":1}", "r.replay:2: \"f\": missing"},
    {"FramesGoBack", "{\"f\":3,\"dt\":0.016}\n{\"f\":2,\"tap\":\"/A\"}\n{\"end\":4}", "r.replay:3: \"f\": frame 2 comes after frame 3"},
    {"NoAction", "{\"f\":0}\n{\"end\":1}", "r.replay:2: no action"},
    {"TwoActions", "{\"f\":0,\"dt\":0.016,\"tap\":\"/A\"}\n{\"end\":1}", "a line has one action"},
    {"ZeroStep", "{\"f\":0,\"dt\":0}\n{\"end\":1}", "\"dt\": expected a number"},
    {"AxisOutOfRange", "{\"f\":0,\"axis\":\"Horizontal\",\"value\":1.5}\n{\"end\":1}", "\"value\": expected a number from -1 to 1"},
    {"AxisWithoutValue", "{\"f\":0,\"axis\":\"Horizontal\"}\n{\"end\":1}", "\"value\": missing"},
    {"ButtonHeldNotBool", "{\"f\":0,\"button\":\"FireBullets\",\"held\":1}\n{\"end\":1}", "\"held\": expected true or false"},
    {"PathNotFromRoot", "{\"f\":0,\"press\":\"HUD/A\"}\n{\"end\":1}", "\"press\": expected an object path"},
    {"UnknownLoadStage", "{\"f\":0,\"load\":\"half\"}\n{\"end\":1}", "\"load\": expected \"built\" or \"ready\""},
    {"UnknownAt", "{\"f\":0,\"tap\":\"/A\",\"at\":\"later\"}\n{\"end\":1}", "\"at\": expected"},
    {"ExtraKeyOnEvent", "{\"f\":0,\"tap\":\"/A\",\"held\":true}\n{\"end\":1}", "\"held\": unknown key"},
    {"StepNotObject", "{\"f\":0,\"step\":[1]}\n{\"end\":1}", "\"step\": expected a script step object"},
    {"EventPastTheEnd", "{\"f\":5,\"tap\":\"/A\"}\n{\"end\":5}", "r.replay:3: \"end\": the run ends after 5 frames"},
    {"FromPastTheEnd", "{\"end\":5,\"from\":6}", "\"from\": expected a whole number from 0 to 5"},
    {"ReportNested", "{\"end\":5,\"report\":{\"points\":[1]}}", "\"report.points\": expected a number"},
    {"LineAfterTheEnd", "{\"end\":1}\n{\"f\":0,\"tap\":\"/A\"}", "r.replay:3: nothing may follow the end line"},
    {"TooDeep", "{\"f\":0,\"step\":{\"call\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]}}\n{\"end\":1}", "r.replay:2"},
};

class ReplayFileBad : public testing::TestWithParam<BadCase> {};

TEST_P(ReplayFileBad, IsRefusedWithOneLineNamingThePlace) {
    const BadCase& c = GetParam();
    // The '!' is a mark for this test and is cut off before parsing. A body of "!" alone thus
    // gives an empty text, the Empty case.
    const std::string text = c.body[0] == '!' ? std::string(c.body + 1) : std::string(kHeader) + "\n" + c.body;
    Replay r;
    std::string error;
    EXPECT_FALSE(ReplayFile::Parse(text, "r.replay", r, error));
    // Looks for a part of the message, so a case may leave out the file and line when only the
    // wording matters.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// Gtest accepts only letters, digits and underscores in generated test names and needs each to be
// different, which limits the names in kBad. ValuesIn copies the cases, but their pointers lead to
// string literals, which last as long as the program.
INSTANTIATE_TEST_SUITE_P(Cases, ReplayFileBad, testing::ValuesIn(kBad), test::CaseName());

TEST(ReplayFile, MismatchNamesTheProgramOrTheData) {
    Replay r;
    r.program = ReplayFile::ProgramVersion();
    r.data = "fnv1a64:1";
    // An empty string means that the replay fits. The two calls after it each change one thing,
    // first the data hash and then the program, so each message is tied to its own cause.
    EXPECT_EQ(ReplayFile::Mismatch(r, "f", "fnv1a64:1"), "");
    EXPECT_NE(ReplayFile::Mismatch(r, "f", "fnv1a64:2").find("other game data"), std::string::npos);
    r.program = "mechshift 0.0.0-old";
    EXPECT_NE(ReplayFile::Mismatch(r, "f", "fnv1a64:1").find("recorded by mechshift 0.0.0-old"), std::string::npos);
}

TEST(ReplayFile, DataHashFollowsEveryFileAndName) {
    test::TempDir dir;
    test::WriteFile(dir / "a.json", "{}");
    const std::string first = ReplayFile::HashData(dir.Path());
    EXPECT_EQ(ReplayFile::HashData(dir.Path()), first);
    // One added space is enough: the hash follows the bytes of the file, not the JSON they stand
    // for.
    test::WriteFile(dir / "a.json", "{ }");
    const std::string edited = ReplayFile::HashData(dir.Path());
    EXPECT_NE(edited, first);
    // The content stays as it was, so only the name can change the hash. That is why the result is
    // compared with edited and not with first.
    std::filesystem::rename(dir / "a.json", dir / "b.json");
    EXPECT_NE(ReplayFile::HashData(dir.Path()), edited);
}

// ---- the input tape: what is recorded, and where a replay puts it back ----

// Collects what the tape hands on.
struct Collect : InputRecorder {
    std::vector<InputEvent> events;
    // Keeps a copy, since the reference belongs to the caller.
    void Record(const InputEvent& e) override { events.push_back(e); }
};

// Input and InputTape are reached through static calls, so their state would pass from one test to
// the next. SetUp and TearDown therefore both reset the input, and TearDown takes the recorder off
// the tape while collect_ still exists.
class Tape : public testing::Test {
protected:
    void SetUp() override {
        RegisterUiTypes();
        Input::Reset();
        InputTape::SetRecorder(&collect_);
    }
    void TearDown() override {
        InputTape::SetRecorder(nullptr);
        Input::Reset();
    }
    // Without a parent the object becomes a root of the scene, with a path such as "/Panel". The
    // scene owns the object, so the reference is good only while the object is in it.
    Button& AddButton(const std::string& name, Transform* parent = nullptr) {
        return *scene_.CreateObject(name, parent)->AddComponent<Button>();
    }
    Engine engine_;
    // Must be declared after engine_: members are initialized in the order of declaration, and
    // this one calls engine_.
    Scene& scene_ = engine_.NewScene("S");
    Collect collect_;
};

TEST_F(Tape, PathsTellSiblingsOfOneNameApart) {
    Button& a = AddButton("Panel");
    Button& b = AddButton("Panel");
    Button& inner = AddButton("Go", &b.transform());
    Button& hashed = AddButton("Odd#3", &b.transform());
    // The first of several siblings with one name has no suffix, and the second gets #1. Children
    // carry the suffix of their parent in their own path.
    EXPECT_EQ(InputTape::PathOf(a.gameObject()), "/Panel");
    EXPECT_EQ(InputTape::PathOf(b.gameObject()), "/Panel#1");
    EXPECT_EQ(InputTape::PathOf(inner.gameObject()), "/Panel#1/Go");
    // The name "Odd#3" looks like a name with a sibling suffix, yet its path must still lead back
    // to that very object.
    for (Button* x : {&a, &b, &inner, &hashed}) EXPECT_EQ(InputTape::FindPath(InputTape::PathOf(x->gameObject())), &x->gameObject());
    EXPECT_EQ(InputTape::FindPath("/Panel#2"), nullptr);
    EXPECT_EQ(InputTape::FindPath("/Nothing"), nullptr);
}

// Only what comes from outside is recorded: a change of the input layer, an outermost button action.
// A press that a button's own bindings make follows from the outer one, and a replay makes it again.
TEST_F(Tape, RecordsChangesAndOutermostButtonActionsOnly) {
    Button& inner = AddButton("Inner");
    Button& outer = AddButton("Outer");
    // Tapping outer makes a nested tap on inner, which must not be recorded, or a replay would tap
    // inner twice.
    outer.onClick.push_back(ButtonBinding::Call(&inner.gameObject(), "Button", "Tap"));
    Input::SetAxis("Horizontal", 0.5f);
    Input::SetAxis("Horizontal", 0.5f);  // no change
    Input::SetAxis("Vertical", 0.0f);    // an unknown axis reads 0 already
    Input::SetButton("FireBullets", true);
    Input::SetButton("FireBullets", true);
    outer.Tap();
    {
        const InputTape::Paused paused;
        // A real change from 0.5 to -1, so only the pause can keep it out of the list.
        Input::SetAxis("Horizontal", -1.0f);
    }
    // The axis going to 0.5, the button going down and the tap on outer. The repeated calls, the
    // zero axis, the nested tap and the paused change add nothing.
    ASSERT_EQ(collect_.events.size(), 3u);
    EXPECT_EQ(collect_.events[0].kind, InputEvent::Kind::Axis);
    EXPECT_EQ(collect_.events[0].value, 0.5f);
    EXPECT_EQ(collect_.events[1].kind, InputEvent::Kind::Button);
    EXPECT_EQ(collect_.events[2].kind, InputEvent::Kind::Tap);
    EXPECT_EQ(collect_.events[2].name, "/Outer");
}

// A recorded frame's events come back in their phases: input in the input phase, a script's before
// the frame, and button presses land on the button the path names.
TEST_F(Tape, PlayerAppliesEachEventInItsFrame) {
    Button& fire = AddButton("Fire");
    InputTape::SetRecorder(nullptr);
    Replay r;
    // A Dt event sets the step from its frame on, until the next Dt event, so frames 1 and 2 need
    // none of their own.
    r.events = {Event(0, Kind::Dt, "", 0.02), Event(1, Kind::Axis, "Vertical", 0.25), Event(2, Kind::Press, "/Fire"),
                Event(2, Kind::Tap, "/Gone"), Event(3, Kind::Dt, "", 0.05), Event(3, Kind::Release, "/Fire")};
    r.frames = 4;
    ReplayPlayer player(r, nullptr);
    // The player has to be a system of the engine as well, so that Frame can call it in the phases
    // where events are due. BeginFrame alone only gives the step.
    engine_.AddSystem(&player);
    std::vector<double> steps;
    std::vector<float> vertical;
    std::vector<bool> pressed;
    while (!player.Done()) {
        steps.push_back(player.BeginFrame());
        engine_.Frame(steps.back());
        // Sampled after the frame has run and before EndFrame, so each entry shows what the events
        // of that very frame did.
        vertical.push_back(Input::GetAxis("Vertical"));
        pressed.push_back(fire.IsPressed());
        player.EndFrame();
    }
    // The engine belongs to the fixture and outlives the local player, so it would be left with a
    // dangling pointer.
    engine_.RemoveSystem(&player);
    EXPECT_EQ(steps, (std::vector<double>{0.02, 0.02, 0.02, 0.05}));
    // The axis is set once, in frame 1, and keeps its value in the later frames.
    EXPECT_EQ(vertical, (std::vector<float>{0, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(pressed, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(player.Misses(), 1);  // the button that is not there
}

// What the recorder keeps is a file as it stands: the frame steps once each, events at their frame,
// and the start of the last minute.
TEST_F(Tape, RecorderWritesTheRunAsAReplay) {
    InputTape::SetRecorder(nullptr);
    Replay start;
    start.program = "p";
    start.data = "d";
    start.seed = 3;
    test::TempDir dir;
    {
        ReplayRecorder recorder(engine_, start);
        for (int i = 0; i < 5000; ++i) {  // 100 s at 1/50
            recorder.BeginFrame(0.02);
            // Set between BeginFrame and Frame, so the event belongs to frame 10. The button is
            // never let go, so it gives one event in the whole run.
            if (i == 10) Input::SetButton("FireBullets", true);
            engine_.Frame(0.02);
            recorder.EndFrame();
        }
        // 60 s at 0.02 s are 3000 frames, and 5000 - 3000 = 2000. One second is 50 frames, which
        // gives 4950.
        EXPECT_EQ(recorder.FirstFrameOfLast(60.0), 2000);
        EXPECT_EQ(recorder.FirstFrameOfLast(1.0), 4950);
        std::string why;
        ASSERT_TRUE(recorder.Save(dir / "r.replay", "F9", recorder.FirstFrameOfLast(60.0), {{"points", 1}}, why)) << why;
    }
    // Read back after the recorder is gone, so everything checked comes from the file.
    Replay back;
    std::string error;
    ASSERT_TRUE(ReplayFile::Read(dir / "r.replay", back, error)) << error;
    EXPECT_EQ(back.seed, 3u);
    EXPECT_EQ(back.frames, 5000);
    EXPECT_EQ(back.from, 2000);
    EXPECT_EQ(back.cause, "F9");
    // The 5000 equal steps become a single Dt event, and the button is the other one.
    ASSERT_EQ(back.events.size(), 2u);
    EXPECT_EQ(back.events[0].kind, Kind::Dt);
    EXPECT_EQ(back.events[1].frame, 10);
    EXPECT_EQ(back.events[1].kind, Kind::Button);
    EXPECT_EQ(InputTape::Recorder(), nullptr);  // gone with the recorder
}

}  // namespace
}  // namespace ms

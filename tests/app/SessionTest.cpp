#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameSession.h"
#include "platform/animationcomp/AnimationSystem.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Template.h"
#include "platform/navigationcomp/NavigationSystem.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Platform.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

// A game data folder with one empty scene and one template "Marker" whose only child is `child`.
class DataFolder {
public:
    explicit DataFolder(const std::string& child) {
        std::string dir = (fs::temp_directory_path() / "mechshift-session-XXXXXX").string();
        if (!mkdtemp(dir.data())) throw std::runtime_error("no temp folder");
        path_ = dir;
        fs::create_directories(path_ / "scenes");
        fs::create_directories(path_ / "templates");
        Write("build.json", R"({"scenes": ["Empty"]})");
        Write("scenes/Empty.json", R"({"objects": []})");
        Write("templates/Marker.json", R"({"children": [{"name": ")" + child + R"("}]})");
    }
    ~DataFolder() { fs::remove_all(path_); }
    std::string path() const { return path_.string(); }

private:
    void Write(const std::string& name, const std::string& text) { std::ofstream(path_ / name) << text; }
    fs::path path_;
};

std::unique_ptr<GameSession> Started(const DataFolder& data) {
    SessionConfig config;
    config.dataDir = data.path();
    config.gameData = data.path();
    config.lockstepLoadFrames = kHeadlessLoadFrames;
    auto session = std::make_unique<GameSession>(config);
    std::string error;
    if (!session->Start(nullptr, error)) ADD_FAILURE() << error;
    return session;
}

std::string MarkerChild(GameSession& session) {
    const Template* t = session.engine().Services().Get<TemplateTable>().Find("Marker");
    if (!t || t->root().transform().childCount() != 1) return "(none)";
    return t->root().transform().GetChild(0)->gameObject().name();
}

// A data folder may leave settings out, but broken ones stop the start like any other broken data.
TEST(Session, BrokenSettingsStopTheStart) {
    DataFolder data("Child");
    std::ofstream(data.path() + "/settings.json") << "{\"privacyPolicy\": 1e400}";
    SessionConfig config;
    config.dataDir = data.path();
    config.gameData = data.path();
    GameSession session(config);
    std::string error;
    EXPECT_FALSE(session.Start(nullptr, error));
    EXPECT_EQ(error, data.path() + "/settings.json:1:19: number overflow parsing '1e400'");
}

TEST(Session, TwoSessionsInOneProcessEachHaveTheirOwnSystemsTemplatesAndServices) {
    DataFolder dataA("FromA"), dataB("FromB");
    std::unique_ptr<GameSession> a = Started(dataA);
    std::unique_ptr<GameSession> b = Started(dataB);  // newest: the current engine outside frames

    // The same template name holds each session's own template.
    EXPECT_EQ(MarkerChild(*a), "FromA");
    EXPECT_EQ(MarkerChild(*b), "FromB");

    ServiceLocator& sa = a->engine().Services();
    ServiceLocator& sb = b->engine().Services();
    EXPECT_EQ(sa.Find<PhysicsSystem>(), a->physicsSystem());
    EXPECT_EQ(sb.Find<PhysicsSystem>(), b->physicsSystem());
    EXPECT_NE(sa.Find<PhysicsSystem>(), sb.Find<PhysicsSystem>());
    EXPECT_EQ(sa.Find<SceneManager>(), &a->scenes());
    EXPECT_EQ(sa.Find<PlatformServices>(), &a->services());
    EXPECT_NE(sa.Find<PlatformServices>(), sb.Find<PlatformServices>());

    // While one session runs a frame, the static accessors reach that session's own.
    struct Seen final : EngineSystem {
        void Input() override {
            physics = PhysicsSystem::Current();
            marker = Templates::Find("Marker");
            services = &Platform::Get();
        }
        PhysicsSystem* physics = nullptr;
        Template* marker = nullptr;
        PlatformServices* services = nullptr;
    } seen;
    a->engine().AddSystem(&seen);
    a->Frame(1.0 / 60.0);
    EXPECT_EQ(seen.physics, a->physicsSystem());
    EXPECT_EQ(seen.marker, sa.Get<TemplateTable>().Find("Marker"));
    EXPECT_EQ(seen.services, &a->services());
    EXPECT_EQ(&Engine::Current(), &b->engine()) << "the frame gives the current engine back";
    a->engine().RemoveSystem(&seen);

    // The older session going first leaves the newer one current, whole.
    a.reset();
    ASSERT_TRUE(Engine::HasCurrent());
    EXPECT_EQ(&Engine::Current(), &b->engine());
    EXPECT_EQ(PhysicsSystem::Current(), b->physicsSystem());
    EXPECT_EQ(MarkerChild(*b), "FromB");

    b.reset();
    EXPECT_FALSE(Engine::HasCurrent());
    EXPECT_EQ(PhysicsSystem::Current(), nullptr);
    EXPECT_EQ(AnimationSystem::Current(), nullptr);
    EXPECT_EQ(NavigationSystem::Current(), nullptr);
    EXPECT_FALSE(SceneManager::HasCurrent());
    EXPECT_FALSE(Platform::Installed());
    EXPECT_EQ(Templates::Find("Marker"), nullptr);
    EXPECT_EQ(Assets::Find(AssetKind::Sprite, "anything"), nullptr);
    EXPECT_NO_FATAL_FAILURE(AudioOutput::Current());  // the silent output
}

// The settings screen writes the options; the sound output must hear each change, on every bus.
TEST(Session, ThePlayersVolumesReachTheSoundOutputAfterEachChange) {
    DataFolder data("Child");
    auto session = Started(data);
    PlayerOptions& options = session->services().options;
    PlayerOptionValues v = options.Values();
    v.masterVolume = 0.8f;
    v.musicVolume = 0.3f;
    v.effectsVolume = 0.6f;
    options.Set(v);
    session->Frame(1.0 / 60.0);
    const AudioOutput& out = AudioOutput::Current();
    EXPECT_FLOAT_EQ(out.Volume(AudioBus::Master), 0.8f);
    EXPECT_FLOAT_EQ(out.Volume(AudioBus::Music), 0.3f);
    EXPECT_FLOAT_EQ(out.Volume(AudioBus::Effects), 0.6f);
    v.musicVolume = 0.0f;
    options.Set(v);
    session->Frame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(out.Volume(AudioBus::Music), 0.0f);
    // The silent output is the process's: leave it at full for the tests after this one.
    for (AudioBus bus : {AudioBus::Master, AudioBus::Music, AudioBus::Effects}) AudioOutput::Current().SetVolume(bus, 1.0f);
}

TEST(Session, ARealSessionsFrameFollowsTheFrameTable) {
    DataFolder data("Any");
    std::unique_ptr<GameSession> session = Started(data);

    // Which system the session says runs each role must sit in that role's slot.
    EXPECT_EQ(session->physicsSystem()->Slot(), SystemSlot::Physics);
    EXPECT_EQ(session->animationSystem()->Slot(), SystemSlot::Animation);
    EXPECT_EQ(session->navigationSystem()->Slot(), SystemSlot::Navigation);
    EXPECT_EQ(session->scenes().Slot(), SystemSlot::Scenes);

    struct Recorder final : FrameObserver {
        void FrameBegan() override {}
        void StepEnded(FramePhase phase, const EngineSystem* system) override {
            if (system) steps.emplace_back(phase, system->Slot());
        }
        std::vector<std::pair<FramePhase, SystemSlot>> steps;
    } recorder;
    session->engine().SetFrameObserver(&recorder);
    session->Frame(GameClock::kFixedStep);  // exactly one physics step
    session->engine().SetFrameObserver(nullptr);

    // A headless session runs these four; the table says when and in which order.
    const std::vector<SystemSlot> present = {SystemSlot::Physics, SystemSlot::Animation, SystemSlot::Navigation,
                                             SystemSlot::Scenes};
    std::vector<std::pair<FramePhase, SystemSlot>> expected;
    for (int p = 0; p < static_cast<int>(FramePhase::Count); ++p) {
        for (const FrameSystemRow& row : kFrameSystems) {
            const bool runs = std::find(present.begin(), present.end(), row.slot) != present.end();
            if (runs && (row.phases & PhaseBit(FramePhase(p)))) expected.emplace_back(FramePhase(p), row.slot);
        }
    }
    EXPECT_EQ(recorder.steps, expected);
}

}  // namespace
}  // namespace ms

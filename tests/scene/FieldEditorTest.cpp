// Live field editing through reflection alone, as the inspector does it, on the scene test types
// (one field of every kind).
#include <gtest/gtest.h>

#include "CaseName.h"
#include "SceneTestTypes.h"
#include "platform/core/FieldEditor.h"
#include "platform/core/Template.h"

namespace ms {
namespace {

using scenetest::Gun;
using scenetest::Stats;

// The scene holds Player with a Stats and its child Hand with a Gun. Edits go into that Stats; the
// rest serve as reference targets. The raw pointers do not own anything, so a test that destroys
// an object must not use its pointer afterwards.
class FieldEditing : public ::testing::Test {
protected:
    void SetUp() override {
        scenetest::RegisterTypes();
        scene = &engine.NewScene("Edit");
        player = scene->CreateObject("Player");
        stats = player->AddComponent<Stats>();
        stats->route.resize(2);
        hand = scene->CreateObject("Hand", &player->transform());
        gun = hand->AddComponent<Gun>();
    }
    // Uses EXPECT because a function that returns a value cannot hold an ASSERT. After a failed
    // read the caller gets whatever v holds by then.
    EditValue Read(std::string_view path) {
        EditValue v;
        std::string error;
        EXPECT_TRUE(FieldEditor::Read(*stats, path, v, error)) << error;
        return v;
    }
    // Drops the message, so tests that check the wording of a refusal call FieldEditor::Write
    // themselves.
    bool Write(std::string_view path, const EditValue& value) {
        std::string error;
        return FieldEditor::Write(*stats, path, value, error);
    }

    Engine engine{1};
    Scene* scene = nullptr;
    GameObject* player = nullptr;
    GameObject* hand = nullptr;
    Stats* stats = nullptr;
    Gun* gun = nullptr;
};

TEST_F(FieldEditing, WritesReachTheComponentAndReadBack) {
    ASSERT_TRUE(Write("health", 7));
    ASSERT_TRUE(Write("speed", 2.5f));
    ASSERT_TRUE(Write("boss", true));
    ASSERT_TRUE(Write("title", std::string("boss")));
    ASSERT_TRUE(Write("offset", Vec3{1, 2, 3}));
    ASSERT_TRUE(Write("tint", Color{0.5f, 0.25f, 0, 1}));
    // References go in as ids, not pointers; the checks below show the id resolved to the live
    // object or component.
    ASSERT_TRUE(Write("target", hand->Id()));
    ASSERT_TRUE(Write("gun", gun->Id()));
    ASSERT_TRUE(Write("route[1].wait", 4));  // a whole number is a fine float
    ASSERT_TRUE(Write("route[0].marker", player->Id()));
    EXPECT_EQ(stats->health, 7);
    EXPECT_FLOAT_EQ(stats->speed, 2.5f);
    EXPECT_TRUE(stats->boss);
    EXPECT_EQ(stats->title, "boss");
    EXPECT_FLOAT_EQ(stats->offset.y, 2);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(stats->tint, (Color{0.5f, 0.25f, 0, 1}));
    EXPECT_EQ(stats->target.Get(), hand);
    EXPECT_EQ(stats->gun.Get(), gun);
    EXPECT_FLOAT_EQ(stats->route[1].wait, 4.0f);
    EXPECT_EQ(stats->route[0].marker.Get(), player);
    // std::get throws when the value holds another type, so these reads check the kind returned as
    // well as the content.
    EXPECT_EQ(std::get<int>(Read("health")), 7);
    EXPECT_EQ(std::get<ObjectId>(Read("route[0].marker")), player->Id());

    // Run state is editable too, and clearing a reference empties it.
    ASSERT_TRUE(Write("kills", 3));
    EXPECT_EQ(stats->kills, 3);
    ASSERT_TRUE(Write("target", ObjectId{}));
    EXPECT_TRUE(stats->target.IsNull());
}

TEST_F(FieldEditing, ReadingARemovedTargetGivesNone) {
    stats->target = hand;
    scene->Destroy(hand);
    // Carries out the pending removal now, without running a frame. Nothing has reassigned the
    // field, and Read still has to give an empty id instead of a stale one.
    scene->FlushRemovals();
    EXPECT_TRUE(std::get<ObjectId>(Read("target")).IsEmpty());
}

struct BadWrite {
    const char* name;
    const char* path;
    EditValue value;
    const char* message;  // part of the refusal
};

class FieldEditingRefusals : public FieldEditing, public ::testing::WithParamInterface<BadWrite> {};

// Health and title get recognisable values first, so a refused write that still changed one of
// them would show.
TEST_P(FieldEditingRefusals, LeaveTheComponentAsItWas) {
    const BadWrite& c = GetParam();
    stats->health = 11;
    stats->title = "kept";
    std::string error;
    EXPECT_FALSE(FieldEditor::Write(*stats, c.path, c.value, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(stats->health, 11);
    EXPECT_EQ(stats->title, "kept");
    EXPECT_TRUE(stats->ally.IsNull());
}

// A row about a bad path carries a value that would otherwise fit, such as 1 for health[0], so the
// path alone is at fault. The index 2 row relies on the fixture's two route elements. The kinds
// are strict where a value would change its meaning: 1 is no flag and 1.5 is no int.
const BadWrite kBadWrites[] = {
    {"UnknownField", "armour", 1, "Stats has no field \"armour\""},
    {"IntFromFloat", "health", 1.5f, "expected a whole number"},
    {"TextFromNumber", "title", 3, "expected text"},
    {"FlagFromNumber", "boss", 1, "expected a flag"},
    {"IndexPastTheEnd", "route[2].wait", 1.0f, "index 2 is past the end (2 elements)"},
    {"IndexOnAScalar", "health[0]", 1, "an index is only for an array field"},
    {"FieldBelowAScalar", "health.x", 1, "only a record has fields below it"},
    {"UnknownRecordField", "route[0].speed", 1.0f, "WayPoint has no field \"speed\""},
    {"WholeArray", "route", 1, "holds no single value"},
    {"AssetField", "icon", std::string("icon"), "holds no single value"},
};
INSTANTIATE_TEST_SUITE_P(Rows, FieldEditingRefusals, ::testing::ValuesIn(kBadWrites), test::CaseName());

TEST_F(FieldEditing, ReferencesTakeOnlyTargetsOfTheirKind) {
    Stats* other = scene->CreateObject("Other")->AddComponent<Stats>();
    auto blast = std::make_unique<Template>("Blast");
    const GameObject* blastChild = blast->CreateObject("Smoke", &blast->root().transform());
    std::string error;
    // A component reference refuses an object and a component of another type.
    EXPECT_FALSE(FieldEditor::Write(*stats, "ally", hand->Id(), error));
    EXPECT_NE(error.find("cannot go into reference to Stats"), std::string::npos) << error;
    // Being a component is not enough: this one is a Gun, and the field wants a Stats.
    EXPECT_FALSE(FieldEditor::Write(*stats, "ally", gun->Id(), error));
    EXPECT_TRUE(FieldEditor::Write(*stats, "ally", other->Id(), error)) << error;
    // An object reference takes scene objects, never template ones; a template field only a root.
    EXPECT_FALSE(FieldEditor::Write(*stats, "target", blast->root().Id(), error));
    // Smoke belongs to the template but is not its root, and Hand on the next line is no template
    // object at all.
    EXPECT_FALSE(FieldEditor::Write(*stats, "drop", blastChild->Id(), error));
    EXPECT_FALSE(FieldEditor::Write(*stats, "drop", hand->Id(), error));
    EXPECT_TRUE(FieldEditor::Write(*stats, "drop", blast->root().Id(), error)) << error;
    EXPECT_EQ(stats->ally.Get(), other);
    EXPECT_EQ(stats->drop.Get(), &blast->root());

    // Picking lists exactly the fitting targets, in scene order.
    FieldEditor::Slot slot;
    ASSERT_TRUE(FieldEditor::Resolve(*stats, "ally", slot, error));
    const std::vector<const Object*> allies = FieldEditor::Candidates(*slot.type, *scene, nullptr);
    // Order counts in this comparison: Player was created before Other, so its Stats comes first.
    EXPECT_EQ(allies, (std::vector<const Object*>{stats, other}));
    ASSERT_TRUE(FieldEditor::Resolve(*stats, "gun", slot, error));
    // Any component will do: three objects, each with its transform and one more.
    EXPECT_EQ(FieldEditor::Candidates(*slot.type, *scene, nullptr).size(), 6u);
    ASSERT_TRUE(FieldEditor::Resolve(*stats, "target", slot, error));
    // These are Player, Hand and Other; the Blast root and Smoke belong to a template, not to this
    // scene, and are left out.
    EXPECT_EQ(FieldEditor::Candidates(*slot.type, *scene, nullptr).size(), 3u);
}

TEST_F(FieldEditing, EqualityFollowsReferencesToTheSamePlaceInEachTree) {
    stats->target = hand;
    stats->gun = gun;
    // Instantiate points the copied references into the copy's own tree, so copied->target is the
    // copy's Hand and not the original one.
    GameObject* copy = scene->Instantiate(*player);
    auto* copied = copy->GetComponent<Stats>();
    FieldEditor::Slot a, b;
    std::string error;
    for (const char* path : {"target", "gun"}) {
        ASSERT_TRUE(FieldEditor::Resolve(*stats, path, a, error));
        ASSERT_TRUE(FieldEditor::Resolve(*copied, path, b, error));
        // Without the two roots, different objects count as different. With player and copy given,
        // each target is compared by its place under its own root, and both references lead to the
        // same place.
        EXPECT_FALSE(FieldEditor::Equal(*a.type, a.address, b.address)) << path;
        EXPECT_TRUE(FieldEditor::Equal(*a.type, a.address, b.address, player, copy)) << path;
    }
    // Pointing at the other tree's own object is not the same place.
    copied->target = player;
    // Resolved again, since after the loop both slots describe gun.
    ASSERT_TRUE(FieldEditor::Resolve(*copied, "target", b, error));
    ASSERT_TRUE(FieldEditor::Resolve(*stats, "target", a, error));
    EXPECT_FALSE(FieldEditor::Equal(*a.type, a.address, b.address, player, copy));
    // Arrays of records compare element by element.
    ASSERT_TRUE(FieldEditor::Resolve(*stats, "route", a, error));
    ASSERT_TRUE(FieldEditor::Resolve(*copied, "route", b, error));
    EXPECT_TRUE(FieldEditor::Equal(*a.type, a.address, b.address, player, copy));
    // The slots hold addresses of the live fields, so this change to one number in the second
    // record is seen without resolving again.
    copied->route[1].position.z = 1;
    EXPECT_FALSE(FieldEditor::Equal(*a.type, a.address, b.address, player, copy));
}

}  // namespace
}  // namespace ms

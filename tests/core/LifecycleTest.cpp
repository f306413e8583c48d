/*
 * Checks the life of objects and components: the order of their hooks, removal, lookups in the
 * tree, copies made from templates, and the seeded random generator. Most tests build a small
 * scene through EngineFixture, step it frame by frame and read what happened from the shared
 * Journal() or from counters. Hooks run at different moments, some at once and some within a
 * frame, so the journal is cleared between steps to show which step caused which entry.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/core/Template.h"

namespace ms {
namespace {

using test::EngineFixture;
using test::Journal;
using test::Recorder;

// Builds objects in build mode so that labels are set before the creation hooks run.
Recorder* AddLabelled(GameObject& o, const std::string& label) {
    auto* r = o.AddComponent<Recorder>();
    r->label = label;
    return r;
}

TEST(Lifecycle, HooksRunInTheirOrderAndOnlyWhileActiveAndEnabled) {
    EngineFixture f;
    Scene& s = f.scene();
    // Creation hooks are held back until EndBuild, so the labels can be set first and the journal
    // stays empty meanwhile.
    s.BeginBuild();
    GameObject* a = s.CreateObject("a");
    GameObject* hidden = s.CreateObject("hidden");
    hidden->SetActive(false);
    AddLabelled(*a, "a");
    Recorder* h = AddLabelled(*hidden, "h");
    EXPECT_TRUE(Journal().empty());
    s.EndBuild();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));  // inactive: not even created

    // Start is not part of creation: it waits for the next frame.
    Journal().clear();
    f.Frames(1);
    EXPECT_EQ(Journal(), std::vector<std::string>{"a.Start"});

    Journal().clear();
    h->SetEnabled(false);
    hidden->SetActive(true);  // creation hook on first activation; disabled: no enable, no start
    f.Frames(1);
    EXPECT_EQ(Journal(), std::vector<std::string>{"h.Awake"});
    Journal().clear();
    // Enabling calls OnEnable, and the Start that was held back follows in the next frame. Awake
    // ran at activation and does not run again.
    h->SetEnabled(true);
    f.Frames(1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"h.OnEnable", "h.Start"}));

    Journal().clear();
    Destroy(a);
    EXPECT_TRUE(Journal().empty());  // removal waits for the end of the frame
    EXPECT_NE(s.FindByPath("/a"), nullptr);
    f.Frames(1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(s.FindByPath("/a"), nullptr);
}

TEST(Lifecycle, DeactivatingAParentDisablesTheSubtree) {
    EngineFixture f;
    Scene& s = f.scene();
    GameObject* parent = s.CreateObject("p");
    GameObject* child = s.CreateObject("c", &parent->transform());
    auto* t = child->AddComponent<test::Ticker>();
    f.Frames(2);
    parent->SetActive(false);
    // activeSelf is the object's own flag and stays true; activeInHierarchy also depends on the
    // parents.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    f.Frames(5);
    // Two updates come from the frames before the deactivation; the five frames after it add none.
    EXPECT_EQ(t->updates, 2);
    parent->SetActive(true);
    f.Frames(1);
    EXPECT_EQ(t->updates, 3);
}

TEST(Lifecycle, DelayedRemovalTakesEffectAtTheEndOfTheFrameItFallsDue) {
    EngineFixture f;
    GameObject* o = f.scene().CreateObject("o");
    Destroy(o, 0.5f);
    // 30 frames of 1/60 s add up to 0.5 s, which does not yet count as past the delay; the 31st
    // frame does.
    f.Frames(30);
    EXPECT_NE(f.scene().FindByPath("/o"), nullptr);
    f.Frames(1);
    EXPECT_EQ(f.scene().FindByPath("/o"), nullptr);
}

TEST(Lookups, ChildrenDepthFirstParentsAndScene) {
    EngineFixture f;
    Scene& s = f.scene();
    GameObject* root = s.CreateObject("root");
    GameObject* a = s.CreateObject("a", &root->transform());
    GameObject* a1 = s.CreateObject("a1", &a->transform());
    GameObject* b = s.CreateObject("b", &root->transform());
    auto* deep = a1->AddComponent<test::Ticker>();
    auto* shallow = b->AddComponent<test::Ticker>();
    EXPECT_EQ(root->GetComponentInChildren<test::Ticker>(), deep);  // depth first: a's subtree before b
    // With a inactive, the default search in children skips its whole subtree and finds b's
    // ticker; passing true includes inactive objects again.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<test::Ticker>(), shallow);
    EXPECT_EQ(root->GetComponentInChildren<test::Ticker>(true), deep);
    // The search upward starts at the object itself, so a1 finds its own Transform.
    EXPECT_EQ(a1->GetComponentInParent<Transform>(), &a1->transform());
    // The default is the other way round here: the scene search includes inactive objects unless
    // it is passed false.
    EXPECT_EQ(s.FindFirstOfType<test::Ticker>(), deep);
    EXPECT_EQ(s.FindFirstOfType<test::Ticker>(false), shallow);
    std::vector<Component*> all;
    s.FindAllOfType(test::Ticker::StaticType(), true, all);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(s.FindByPath("/root/a/a1"), a1);
    EXPECT_EQ(s.FindByPath("/root/x"), nullptr);
    EXPECT_EQ(a1->Path(), "/root/a/a1");
}

TEST(TemplateCopies, CopyTheSubtreeAndRepointInternalReferences) {
    EngineFixture f;
    GameObject* outsider = f.scene().CreateObject("outsider");

    auto tpl = std::make_unique<Template>("Enemy");
    GameObject& root = tpl->root();
    root.SetTag("Enemy");
    GameObject* gun = tpl->CreateObject("Gun", &root.transform());
    gun->transform().SetLocalPosition({0, 1, 2});
    gun->SetActive(false);
    auto* rootRec = root.AddComponent<Recorder>();
    auto* gunRec = gun->AddComponent<Recorder>();
    rootRec->label = "enemy";
    rootRec->target = gun;
    rootRec->buddy = gunRec;
    // One reference inside the template and one outside it: the copy must repoint the first to
    // itself and keep the second.
    rootRec->others = {&root, outsider};
    rootRec->prefab = &root;
    rootRec->counter = 42;  // run state: not copied
    gunRec->SetEnabled(false);

    // The position and rotation are those of the copy's root; the children keep their local poses
    // below it.
    GameObject* copy = f.scene().Instantiate(root, {10, 0, 0}, Quat::Euler(0, 90, 0));
    auto* copyRec = copy->GetComponent<Recorder>();
    GameObject* copyGun = &copy->transform().GetChild(0)->gameObject();
    ASSERT_NE(copyRec, nullptr);
    EXPECT_EQ(copy->tag(), "Enemy");
    EXPECT_EQ(copyRec->label, "enemy");
    EXPECT_EQ(copyRec->target.Get(), copyGun);
    EXPECT_EQ(copyRec->buddy.Get(), copyGun->GetComponent<Recorder>());
    EXPECT_EQ(copyRec->others[0].Get(), copy);
    EXPECT_EQ(copyRec->others[1].Get(), outsider);
    EXPECT_EQ(copyRec->prefab.Get(), &root);  // a template field keeps naming the template
    // counter is bound with State rather than Field, so the copy starts from the default 0 instead
    // of 42.
    EXPECT_EQ(copyRec->counter, 0);
    EXPECT_FALSE(copyGun->activeSelf());
    EXPECT_FALSE(copyGun->GetComponent<Recorder>()->IsEnabled());
    EXPECT_NEAR(copyGun->transform().position().x, 12.0f, 1e-4f);  // (0,1,2) turned to +x, from (10,0,0)
    // The label is already copied when Awake runs, or the entries would start with "r". The gun's
    // recorder adds nothing, as its object is inactive.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"enemy.Awake", "enemy.OnEnable"}));
    // The template itself never woke and is untouched.
    EXPECT_EQ(rootRec->target.Get(), gun);
    EXPECT_TRUE(root.IsPrototype());
}

TEST(Random, SeededDrawsRepeatAndKeepTheirRanges) {
    // Two generators with one seed stay equal only while they make the same draws in the same
    // order.
    RandomGenerator a(7), b(7);
    bool sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        const int x = a.Range(0, 5);
        EXPECT_EQ(x, b.Range(0, 5));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 5);
        // The top of an integer range is excluded, so 4 is the largest value of Range(0, 5); this
        // makes sure it is reached at all.
        sawTop |= (x == 4);
        const float v = a.Range(-1.0f, 1.0f);
        EXPECT_EQ(v, b.Range(-1.0f, 1.0f));
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
        const Vec2 p = a.InsideUnitCircle();
        // The result is dropped; the draw keeps b in step with a for the next round.
        b.InsideUnitCircle();
        EXPECT_LE(p.x * p.x + p.y * p.y, 1.0f + 1e-5f);
    }
    EXPECT_TRUE(sawTop);
    // An empty integer range gives its lower bound.
    EXPECT_EQ(a.Range(3, 3), 3);
}

}  // namespace
}  // namespace ms

// Instantiate: references into the copied tree point at the copies, all others are kept.
#include <gtest/gtest.h>

#include "TestTypes.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

// Trees of Probe components are copied with Instantiate, and the references in the copy are
// compared with the original's. Sources are live objects, prefab templates from the asset
// database, and a copy itself. The constructor registers the test types before installing the good
// assets, as the prefabs are made of those types. A last test lowers the engine's object budgets
// and checks that a copy over the limit throws and leaves the object count as it was.
class InstantiateTest : public ::testing::Test {
  protected:
    InstantiateTest() {
        RegisterTestTypes();
        db = &content::Install(w.engine(), kGoodAssets);
        // The log is one static list for the whole program, so records from earlier tests must go
        // before any are counted.
        CreateLog().clear();
    }
    TestWorld w;
    content::AssetDatabase* db;
};

TEST_F(InstantiateTest, LiveObjectReferencesInsideMoveToTheCopiesOutsideStay) {
    GameObject& outside = w.Create("Outside");
    Probe* outsideProbe = outside.AddComponent<Probe>();
    GameObject& root = w.Create("Root");
    GameObject& child = w.Create("Child", &root.transform());
    Probe* childProbe = child.AddComponent<Probe>();
    Probe* p = root.AddComponent<Probe>();
    p->target = &child;
    p->anchor = &outside.transform();
    p->peer = childProbe;
    // One list mixes a child, an outsider and the root, so each element has to be decided by
    // itself.
    p->list = {&child, &outside, &root};
    p->onHit.calls.push_back({&child, "Probe", "Ping", {}});
    content::EventArg arg;
    arg.kind = content::ArgKind::Object;
    arg.object = &outside;
    // The target of this call lies inside the tree and its argument outside: in the copy the first
    // must move and the second stay.
    p->onHit.calls.push_back({&root, "Probe", "Aim", arg});
    // A reference from deeper in the tree to the outside, to show that children's components
    // follow the same rule as the root's.
    childProbe->peer = outsideProbe;

    GameObject& copy = Instantiate(root);
    Probe* cp = copy.GetComponent<Probe>();
    GameObject* copyChild = &copy.transform().GetChild(0)->gameObject();
    // Without this the checks below could pass with a child that was never copied.
    ASSERT_NE(copyChild, &child);
    EXPECT_EQ(cp->target.get(), copyChild);
    EXPECT_EQ(cp->anchor.get(), &outside.transform());
    EXPECT_EQ(cp->peer.get(), copyChild->GetComponent<Probe>());
    EXPECT_EQ(cp->list[0].get(), copyChild);
    EXPECT_EQ(cp->list[1].get(), &outside);
    // The root belongs to its own tree, so a reference to it becomes one to the copy.
    EXPECT_EQ(cp->list[2].get(), &copy);
    EXPECT_EQ(cp->onHit.calls[0].target.get(), copyChild);
    EXPECT_EQ(cp->onHit.calls[1].target.get(), &copy);
    EXPECT_EQ(cp->onHit.calls[1].arg.object.get(), &outside);
    EXPECT_EQ(copyChild->GetComponent<Probe>()->peer.get(), outsideProbe);
    // The original is untouched.
    EXPECT_EQ(p->target.get(), &child);
    // Remapping must write to the copy only; the source list still names the source root.
    EXPECT_EQ(p->list[2].get(), &root);
}

TEST_F(InstantiateTest, PrefabCopiesPointAtTheirOwnChildrenAndKeepAssets) {
    const auto* prefab = db->Load<content::PrefabAsset>("prefabs/coin.prefab.json");
    ASSERT_NE(prefab, nullptr);
    // Objects outside the prefab: a live one and another template.
    GameObject& world = w.Create("World");
    const auto* level = db->Load<content::PrefabAsset>("prefabs/level.prefab.json");
    Probe* tp = prefab->root->GetComponent<Probe>();
    // These two lines change the template itself, so every copy made from it afterwards carries
    // both references.
    tp->anchor = &world.transform();
    tp->templ = level->root.get();
    GameObject& holder = w.Create("Holder");
    GameObject& a =
        Instantiate(*prefab->root, Vec3(1, 2, 3), Quat(1, 0, 0, 0), &holder.transform());
    // OnCreate ran at once, with the reference already remapped.
    ASSERT_EQ(CreateLog().size(), 2u);
    // The record is taken inside OnCreate, so a true targetSet means the reference was in place
    // before the callback ran.
    EXPECT_TRUE(CreateLog()[0].targetSet);
    // A second copy while the first is alive: each must find its own Sparkle, not the other's or
    // the template's.
    GameObject& b = Instantiate(*prefab->root);
    Probe* pa = a.GetComponent<Probe>();
    Probe* pb = b.GetComponent<Probe>();
    EXPECT_EQ(pa->target.get(), &a.transform().Find("Sparkle")->gameObject());
    EXPECT_EQ(pb->target.get(), &b.transform().Find("Sparkle")->gameObject());
    // An asset is shared, not copied, so the clip pointer is the very same.
    EXPECT_EQ(pa->clip, tp->clip);
    EXPECT_EQ(pa->anchor.get(), &world.transform());
    EXPECT_EQ(pb->templ.get(), level->root.get());
    EXPECT_TRUE(a.scene()->live());
    EXPECT_EQ(a.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(a.transform().parent(), &holder.transform());
    // A copy of a level points at its own head.
    GameObject& l = Instantiate(*level->root);
    // The coin's target sits in another branch of the level, under Ragdoll, so remapping has to
    // cover the whole copied tree and not just the coin's own children.
    Probe* gold = l.transform().Find("GoldCoin")->gameObject().GetComponent<Probe>();
    EXPECT_EQ(gold->target.get(), &l.transform().Find("Ragdoll/Head")->gameObject());
}

TEST_F(InstantiateTest, ACopyOfACopyRemapsAgain) {
    const auto* prefab = db->Load<content::PrefabAsset>("prefabs/coin.prefab.json");
    GameObject& a = Instantiate(*prefab->root);
    GameObject& b = Instantiate(a);
    EXPECT_EQ(b.GetComponent<Probe>()->target.get(), &b.transform().Find("Sparkle")->gameObject());
    // Had the second copy kept a reference into the first, its Ref would be empty after this.
    w.engine().DestroyImmediate(a);
    EXPECT_TRUE(b.GetComponent<Probe>()->target);
}

}  // namespace
TEST_F(InstantiateTest, CopiesPastTheBudgetsAreRefusedWholeBeforeAnythingIsMade) {
    // A template of 1 + 3 objects; a live scene with room for two copies of it.
    GameObject& tmpl = w.Create("Template");
    for (int i = 0; i < 3; ++i) w.Create("Part", &tmpl.transform());
    Budgets& b = w.engine().budgets();
    // Eight more objects is room for exactly two copies of four, so the second copy fills the
    // scene to its limit and the third would go over.
    b.objectsPerScene = static_cast<int64_t>(w.engine().activeScene().objectCount()) + 8;
    Instantiate(tmpl);
    Instantiate(tmpl);
    const size_t before = w.engine().activeScene().objectCount();
    EXPECT_THROW(Instantiate(tmpl), BudgetExceeded);
    EXPECT_EQ(w.engine().activeScene().objectCount(), before);  // nothing of it was made

    // Raised out of the way so that only the per-copy budget can refuse the next copy.
    b.objectsPerScene = 1000;
    b.objectsPerInstance = 3;
    try {
        Instantiate(tmpl);
        ADD_FAILURE() << "a copy of 4 objects passed a budget of 3";
    } catch (const BudgetExceeded& e) {
        EXPECT_NE(std::string(e.what()).find("budget objectsPerInstance"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(w.engine().activeScene().objectCount(), before);
    // The limit is inclusive: a copy of 4 objects passes a budget of 4.
    b.objectsPerInstance = 4;
    EXPECT_NO_THROW(Instantiate(tmpl));
}

}  // namespace eng::testing

// Object pools: copies handed out strictly in turn, pools made once, DestroyAll switching off only
// what is on, the holder layout, the component form, and the instance lookup across reloads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectibles/ObjectPool.h"
#include "collectibles/ObjectPool2.h"
#include "core/TestWorld.h"
#include "support/AllocCounter.h"

using namespace eng;

namespace {

/// A component for the component-type pool.
class Spark : public Component {
  public:
    // The component pool test sets 7 on its template, so a copy that shows 7 has taken the
    // template's value and not this default.
    int charge = 3;
};

// The world is a member, so it exists before SetUp adds a component to it. GoogleTest builds a new
// fixture for each test, so no pool or ring order carries over from one test to the next.
struct Pools : testing::Test {
    TestWorld w;
    ObjectPool* pool = nullptr;

    void SetUp() override { pool = CreateGameObject("Pools").AddComponent<ObjectPool>(); }

    /// A template in the template store, as prefabs are.
    GameObject& Template(const std::string& name, Vec3 at = Vec3(0.0f)) {
        // CreateObject puts the new object in the current build scene, so the template store has
        // to be selected first. It is reset to null before returning; otherwise objects made later
        // by the test would land in the store too.
        Engine& e = w.engine();
        e.SetBuildScene(&e.templateScene());
        GameObject& t = e.CreateObject(name, nullptr, nullptr);
        t.transform().SetPosition(at);
        e.SetBuildScene(nullptr);
        return t;
    }
    // Looks only under the pool's own transform. A holder is named after its template with " Pool"
    // added, so the template "Spark" gives "Spark Pool".
    Transform* Holder(const std::string& name) { return pool->transform().Find(name); }
};

TEST_F(Pools, CopiesAreHandedOutInTurnWhateverTheCallersDidWithThem) {
    GameObject& spark = Template("Spark");
    pool->CreatePool(spark, 3);
    Transform* holder = Holder("Spark Pool");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->childCount(), 3);
    GameObject* a = &holder->GetChild(0)->gameObject();
    GameObject* b = &holder->GetChild(1)->gameObject();
    GameObject* c = &holder->GetChild(2)->gameObject();
    for (GameObject* copy : {a, b, c}) EXPECT_FALSE(copy->activeSelf()) << "copies start off";

    // With three copies the calls below must give A, B, C, A, B: the turn wraps after the third
    // copy, and a copy's on or off state has no say in it.
    EXPECT_EQ(pool->GetObject(spark), a);
    EXPECT_TRUE(a->activeSelf());
    a->transform().SetPosition({5, 0, 0});  // A stays on and is moved away
    EXPECT_EQ(pool->GetObject(spark), b);
    // B is now free while C has not been used yet. The next call must still give C, which shows
    // that the pool does not go looking for a copy that is off.
    b->SetActive(false);  // B is given back at once
    EXPECT_EQ(pool->GetObject(spark), c);
    EXPECT_EQ(pool->GetObject(spark), a) << "the head copy is handed out even while in use";
    EXPECT_EQ(pool->GetObject(spark), b);
    EXPECT_EQ(holder->childCount(), 3) << "the pool never grows";
    // ObjectPool leaves a copy where it was last left.
    EXPECT_EQ(a->transform().position(), Vec3(5, 0, 0));
}

TEST_F(Pools, ASecondCreatePoolKeepsTheFirstPoolAndCallsNoHandler) {
    GameObject& spark = Template("Spark", {1, 2, 3});
    std::vector<std::string> created;
    pool->HandlePoolObjectCreated.push_back(
        [&](GameObject& g) { created.push_back("1:" + g.name()); });
    pool->HandlePoolObjectCreated.push_back(
        [&](GameObject& g) { created.push_back("2:" + g.name()); });
    pool->CreatePool(spark, 5);
    // Five copies times two handlers make ten calls. The next two checks show the nesting: both
    // handlers run for the first copy before the second copy is reported, otherwise entry 1 would
    // also start with "1:".
    ASSERT_EQ(created.size(), 10u);
    EXPECT_EQ(created[0].substr(0, 2), "1:") << "handlers run in the order they were added";
    EXPECT_EQ(created[1].substr(0, 2), "2:");

    // Asks for a different size on purpose. If the pool were rebuilt or enlarged, the handler
    // count would rise above 10 and the ring would no longer hold 5.
    pool->CreatePool(spark, 10);
    EXPECT_EQ(created.size(), 10u);
    EXPECT_EQ(pool->poolDictionary.size(), 1u);
    EXPECT_EQ(pool->poolDictionary.at(ObjectPool::KeyOf(spark)).Count(), 5u);
    ASSERT_EQ(pool->transform().childCount(), 1) << "one holder";
    Transform* holder = Holder("Spark Pool");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->childCount(), 5);
    // Copies are made at the template's own placement and keep it under the holder.
    EXPECT_EQ(holder->GetChild(4)->position(), Vec3(1, 2, 3));
}

TEST_F(Pools, DestroyAllSwitchesOffAndReportsOnlyTheCopiesThatWereOn) {
    GameObject& spark = Template("Spark");
    pool->CreatePool(spark, 3);
    std::vector<GameObject*> reported;
    pool->HandlePoolObjectDestroyed.push_back([&](GameObject& g) { reported.push_back(&g); });
    GameObject* a = pool->GetObject(spark);
    GameObject* b = pool->GetObject(spark);
    pool->DestroyAll(spark);
    // C was never handed out, so it is off and goes unreported. A comes before B because it was
    // handed out first.
    EXPECT_EQ(reported, (std::vector<GameObject*>{a, b}));
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_FALSE(a->isDestroyed()) << "nothing is destroyed";
    // The ring order is kept: C is still next, then A.
    GameObject* c = pool->GetObject(spark);
    // The copies are told apart by pointer, which works because DestroyAll leaves the objects
    // alive.
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(pool->GetObject(spark), a);
    // A second DestroyAll reports only what is on now (C and A).
    reported.clear();
    pool->DestroyAll(spark);
    // The order shows where the walk starts. After C and A were handed out the ring reads B, C, A;
    // B is off and skipped, so C is reported before A. A walk in creation order would have given
    // A, C.
    EXPECT_EQ(reported, (std::vector<GameObject*>{c, a}));
}

TEST_F(Pools, TemplatesWithoutAPoolOrWithAnEmptyOneGiveNothing) {
    GameObject& unknown = Template("Unknown");
    GameObject& empty = Template("Empty");
    EXPECT_EQ(pool->GetObject(unknown), nullptr);
    pool->DestroyAll(unknown);  // does nothing
    // A size of zero or less still makes the holder, just without children, and GetObject then has
    // no copy to give and returns null.
    pool->CreatePool(empty, 0);
    pool->CreatePool(Template("Negative"), -3);
    EXPECT_EQ(pool->GetObject(empty), nullptr);
    ASSERT_NE(Holder("Empty Pool"), nullptr);
    EXPECT_EQ(Holder("Empty Pool")->childCount(), 0);
    EXPECT_EQ(Holder("Negative Pool")->childCount(), 0);
    // Each template has its own ring.
    GameObject& other = Template("Other");
    pool->CreatePool(other, 2);
    EXPECT_EQ(pool->GetObject(other)->transform().parent(), Holder("Other Pool"));
}

TEST_F(Pools, HandingOutAllocatesNothing) {
    GameObject& spark = Template("Spark");
    pool->CreatePool(spark, 4);
    // This warm-up comes before the counter exists, so whatever a copy allocates the first time it
    // is switched on stays out of the measurement.
    for (int i = 0; i < 4; ++i) pool->GetObject(spark);  // every copy has been switched on once
    pool->DestroyAll(spark);
    mh::AllocCounter count;
    // Twenty calls on four copies go round the ring five times. Each copy is switched off again at
    // once, so each GetObject has real switching on to do and not just a lookup.
    for (int i = 0; i < 20; ++i) pool->GetObject(spark)->SetActive(false);
    pool->DestroyAll(spark);
    EXPECT_EQ(count.allocations(), 0u);
}

TEST_F(Pools, TheComponentPoolMovesCopiesToTheOriginAndHandsOutComponents) {
    // Both pool components sit on the same game object, which is why the new holder is expected
    // under the transform of the first pool.
    auto& pool2 = *pool->gameObject().AddComponent<ObjectPool2<Spark>>();
    // The template is placed away from the origin and turned by 90 degrees, which gives a rotation
    // w of about 0.707. A copy that merely inherited this placement would fail the checks for
    // position zero and w of 1 below.
    GameObject& source = Template("Spark", {4, 4, 4});
    source.transform().SetEulerAngles({0, 90, 0});
    auto* spark = source.AddComponent<Spark>();
    spark->charge = 7;
    std::vector<Spark*> created;
    pool2.HandlePoolObjectCreated.push_back([&](Spark& s) { created.push_back(&s); });

    GameObject* holder = pool2.CreatePool(*spark, 2);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->name(), "Spark Pool");
    EXPECT_EQ(holder->transform().parent(), &pool->transform());
    EXPECT_EQ(pool2.CreatePool(*spark, 4), nullptr) << "a template has one pool";
    ASSERT_EQ(created.size(), 2u);

    Spark* first = pool2.GetObject(*spark);
    EXPECT_EQ(first, created[0]);
    EXPECT_EQ(first->charge, 7) << "a copy of the template's component";
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_EQ(first->transform().position(), Vec3(0.0f));
    EXPECT_NEAR(first->transform().rotation().w, 1.0f, 1e-6f);
    first->transform().SetPosition({9, 9, 9});
    EXPECT_EQ(pool2.GetObject(*spark), created[1]);
    // The third call on a ring of two returns the first copy again, the one just moved to (9, 9,
    // 9). Its position is therefore reset on each hand-out and not only when it is made.
    EXPECT_EQ(pool2.GetObject(*spark)->transform().position(), Vec3(0.0f))
        << "the component pool moves a copy back to the origin";

    std::vector<Spark*> destroyed;
    pool2.HandlePoolObjectDestroyed.push_back([&](Spark& s) { destroyed.push_back(&s); });
    pool2.DestroyAll(*spark);
    // The first copy was handed out again by the third call, so it is now the most recent one and
    // is reported last.
    EXPECT_EQ(destroyed, (std::vector<Spark*>{created[1], created[0]}));
    EXPECT_EQ(ObjectPool2<Spark>::instance(), &pool2);
}

TEST(PoolInstance, AfterAReloadTheNewScenesPoolIsFoundNeverTheDestroyedOne) {
    TestWorld w;
    scenes::Register("PoolScene", [] { CreateGameObject("Pool").AddComponent<ObjectPool>(); });
    // This lookup finds nothing, and that result must not stick: the same call has to find the
    // pool once the scene is loaded.
    EXPECT_EQ(ObjectPool::instance(), nullptr) << "no pool in the scene";
    w.Load("PoolScene");
    // A Ref turns empty when its object is destroyed, which a plain pointer could not show after
    // the reload.
    Ref<ObjectPool> first = ObjectPool::instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(ObjectPool::instance(), first.get()) << "cached";
    w.Load("PoolScene");
    // The lookup has a cached pool from the old scene at this point and must drop it. Comparing
    // addresses would prove little, as a new object may reuse the old memory, so the checks use
    // the Ref and the empty dictionary.
    ObjectPool* second = ObjectPool::instance();
    EXPECT_FALSE(first) << "the old scene's pool is destroyed";
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->poolDictionary.empty()) << "a new pool starts with no pools";
    EXPECT_EQ(FindObjectsOfType<ObjectPool>().size(), 1u);
}

}  // namespace

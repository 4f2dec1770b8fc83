// Objects, transforms, components and handles.
#include <gtest/gtest.h>

#include "core/TestWorld.h"

using namespace eng;

namespace {

// Builds small hierarchies in a TestWorld and checks poses, parenting, active state, component
// lookup, handles and layer names. Health, Shield and Marker exist for the lookups: one base type,
// one type derived from it, and one that is never added. Objects are held by plain reference while
// they live, and Ref is used where a test looks past their destruction.
struct Health : Component {
    int hp = 10;
};
struct Shield : Health {};
struct Marker : Component {};

void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(Transform, WorldPoseComposesDownTheHierarchy) {
    TestWorld w;
    GameObject& parent = w.Create("Parent");
    GameObject& child = w.Create("Child", &parent.transform());
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(math::Euler(0, 90, 0));
    parent.transform().SetLocalScale({2, 2, 2});
    child.transform().SetLocalPosition({0, 0, 1});

    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0), then moved by
    // 10 to x = 12.
    ExpectVec(child.transform().position(), {12, 0, 0});
    ExpectVec(child.transform().forward(), {1, 0, 0});
    ExpectVec(child.transform().lossyScale(), {2, 2, 2});

    // Moving the parent moves the child (cached world poses are refreshed).
    parent.transform().SetPosition({0, 5, 0});
    ExpectVec(child.transform().position(), {2, 5, 0});
    // Setting a world position on the child computes its local one.
    child.transform().SetPosition({0, 5, 4});
    // The same steps undone: the offset from the parent is (0, 0, 4), turning it back gives (-4,
    // 0, 0), and dividing by the scale of 2 gives -2.
    ExpectVec(child.transform().localPosition(), {-2, 0, 0});
}

TEST(Transform, SetParentKeepsWorldOrLocalPose) {
    TestWorld w;
    GameObject& a = w.Create("A");
    GameObject& b = w.Create("B");
    a.transform().SetPosition({5, 0, 0});
    a.transform().SetRotation(math::Euler(0, 0, 90));
    b.transform().SetPosition({1, 1, 1});

    // With true the world pose is kept and the local one is recomputed.
    b.transform().SetParent(&a.transform(), true);
    ExpectVec(b.transform().position(), {1, 1, 1});
    EXPECT_EQ(b.transform().parent(), &a.transform());

    b.transform().SetParent(nullptr, true);
    ExpectVec(b.transform().position(), {1, 1, 1});
    EXPECT_EQ(b.transform().parent(), nullptr);

    // With false the local (1, 1, 1) is kept, so the object jumps: the roll of 90 makes it (-1, 1,
    // 1), and adding the parent's position gives (4, 1, 1).
    b.transform().SetParent(&a.transform(), false);
    ExpectVec(b.transform().localPosition(), {1, 1, 1});
    ExpectVec(b.transform().position(), a.transform().TransformPoint({1, 1, 1}));
}

TEST(Transform, ChildrenByIndexNameAndPathAndRoot) {
    TestWorld w;
    GameObject& level = w.Create("Level");
    GameObject& ragdoll = w.Create("Ragdoll", &level.transform());
    w.Create("Other", &level.transform());
    GameObject& head = w.Create("Head", &ragdoll.transform());

    EXPECT_EQ(level.transform().childCount(), 2);
    EXPECT_EQ(level.transform().GetChild(0), &ragdoll.transform());
    // An index out of range gives null rather than an error.
    EXPECT_EQ(level.transform().GetChild(5), nullptr);
    // Paths given to a transform start at its children, while the scene's Find below starts at a
    // root object's name.
    EXPECT_EQ(level.transform().Find("Ragdoll/Head"), &head.transform());
    EXPECT_EQ(level.transform().Find("Ragdoll/Nope"), nullptr);
    EXPECT_EQ(&head.transform().root(), &level.transform());
    EXPECT_EQ(head.Path(), "Level/Ragdoll/Head");
    EXPECT_EQ(w.engine().activeScene().Find("Level/Ragdoll/Head"), &head);
    // A transform cannot become a child of its own descendant.
    level.transform().SetParent(&head.transform());
    // The request is ignored and Level stays a root; accepting it would close a loop that walks up
    // the parents could never leave.
    EXPECT_EQ(level.transform().parent(), nullptr);
}

TEST(GameObject, ActiveInHierarchyFollowsParents) {
    TestWorld w;
    GameObject& a = w.Create("A");
    GameObject& b = w.Create("B", &a.transform());
    a.SetActive(false);
    // A parent's state changes only activeInHierarchy; the child's own flag is kept, so it comes
    // back as it was.
    EXPECT_TRUE(b.activeSelf());
    EXPECT_FALSE(b.activeInHierarchy());
    a.SetActive(true);
    EXPECT_TRUE(b.activeInHierarchy());
    b.SetActive(false);
    GameObject& c = w.Create("C", &b.transform());
    EXPECT_FALSE(c.activeInHierarchy());
    c.transform().SetParent(&a.transform());
    // Moving out from under the inactive b is enough; active state is worked out again on
    // reparenting.
    EXPECT_TRUE(c.activeInHierarchy());
}

TEST(GameObject, GetComponentFindsTypesAndSubtypes) {
    TestWorld w;
    GameObject& root = w.Create("Root");
    GameObject& mid = w.Create("Mid", &root.transform());
    GameObject& leaf = w.Create("Leaf", &mid.transform());
    Shield* shield = leaf.AddComponent<Shield>();
    Health* health = root.AddComponent<Health>();

    EXPECT_EQ(leaf.GetComponent<Health>(), shield);  // a subtype counts
    EXPECT_EQ(leaf.GetComponent<Marker>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Shield>(), shield);
    EXPECT_EQ(root.GetComponentInChildren<Health>(), health);  // this object first
    EXPECT_EQ(leaf.GetComponentInParent<Shield>(), shield);
    EXPECT_EQ(mid.GetComponentInParent<Health>(), health);
    EXPECT_EQ(root.GetComponentsInChildren<Health>().size(), 2u);

    mid.SetActive(false);
    // The leaf's own flag is still set, but its inactive parent hides it from the search. Passing
    // true includes such objects.
    EXPECT_EQ(root.GetComponentInChildren<Shield>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Shield>(true), shield);
}

// A Ref never keeps its object alive. Testing it or calling get() on a dead one is harmless, while
// reaching through it throws MissingReference.
TEST(Ref, ReadsMissingAfterDestroyAndAfterSlotReuse) {
    TestWorld w;
    GameObject& a = w.Create("A");
    Health* h = a.AddComponent<Health>();
    Ref<GameObject> objRef(&a);
    Ref<Health> compRef(h);
    EXPECT_TRUE(objRef);
    EXPECT_EQ(compRef->hp, 10);

    Destroy(a);
    EXPECT_TRUE(objRef) << "a deferred destroy happens at the end of the frame";
    w.Step();
    EXPECT_FALSE(objRef);
    // The component handle goes stale together with the object that owned it.
    EXPECT_FALSE(compRef);
    EXPECT_THROW((void)compRef->hp, MissingReference);

    // New objects reuse the freed slots; the old handles must not see them.
    for (int i = 0; i < 10; ++i) w.Create("New").AddComponent<Health>();
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(compRef.get(), nullptr);
}

TEST(Ref, ComponentRefConvertsToBaseAndComparesByObject) {
    TestWorld w;
    Shield* s = w.Create("A").AddComponent<Shield>();
    Ref<Shield> rs(s);
    // A handle converts to one of a base type without a cast and still names the same object.
    Ref<Health> rh = rs;
    Ref<Component> rc = rs;
    EXPECT_EQ(rh.get(), s);
    EXPECT_TRUE(rc == s);
    Ref<Health> none;
    EXPECT_FALSE(none);
    // A handle that was never set throws just like one whose object is gone.
    EXPECT_THROW(*none, MissingReference);
}

TEST(Layers, NamesAndMasks) {
    EXPECT_EQ(layers::NameToLayer("Default"), 0);
    int red = layers::NameToLayer("StickableRed");
    int blue = layers::NameToLayer("StickableBlue");
    // Has to stop the test here: a failed lookup returns -1, and the shifts below are undefined
    // for a negative count.
    ASSERT_GT(red, 0);
    ASSERT_GT(blue, 0);
    EXPECT_EQ(layers::GetMask({"StickableRed", "StickableBlue"}), (1u << red) | (1u << blue));
    // An unknown name adds no bit to the mask, so a misspelt layer matches nothing.
    EXPECT_EQ(layers::GetMask({"NoSuchLayer"}), 0u);
    EXPECT_EQ(layers::LayerToName(red), "StickableRed");
    EXPECT_EQ(layers::NameToLayer("NoSuchLayer"), -1);
}

// The scene utility functions.
#include <gtest/gtest.h>

#include <cmath>

#include "core/TestWorld.h"
#include "physics/BoxCollider.h"
#include "render/MeshRenderer.h"
#include "util/Util.h"

using namespace eng;

TEST(Util, RemapIsUnclamped) {
    EXPECT_FLOAT_EQ(Util::Remap(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(Util::Remap(15, 0, 10, 100, 200), 250);
    // An empty source range is not guarded: dividing by 3 - 3 gives a result that isn't finite, so
    // callers must rule that range out themselves.
    EXPECT_FALSE(std::isfinite(Util::Remap(5, 3, 3, 0, 1)));
}

TEST(Util, RoundToNearestHalf) {
    // Results land on n + 0.5, never on a whole number: 2.2 and 2.7 both give 2.5, and 3.0 moves
    // away from zero to 3.5. Negative inputs mirror this, but -0.0 counts as positive and gives
    // 0.5.
    struct Case {
        float in, out;
    } cases[] = {{2.2f, 2.5f}, {2.7f, 2.5f}, {3.0f, 3.5f}, {0.0f, 0.5f}, {-0.0f, 0.5f},
                 {-0.3f, -0.5f}, {-2.7f, -2.5f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Util::RoundToNeareastHalf(c.in), c.out) << c.in;
}

TEST(Util, AlmostEqualIncludesThePrecision) {
    // The gap is exactly 0.5, a value floats hold exactly, so this really tests the boundary.
    EXPECT_TRUE(Util::AlmostEqual({1, 2, 3}, {1.5f, 2, 3}, 0.5f));
    EXPECT_FALSE(Util::AlmostEqual({1, 2, 3}, {1.5f, 2, 3}, 0.49f));
    // Comparisons with NaN are false, so a NaN coordinate must come out as unequal however large
    // the precision is.
    EXPECT_FALSE(Util::AlmostEqual({NAN, 0, 0}, {0, 0, 0}, 10.0f));
}

TEST(Util, AngleDirHasItsDeadBandOnTheNegativeSide) {
    Vec3 up(0, 1, 0), fwd(0, 0, 1);
    EXPECT_EQ(Util::AngleDir(fwd, {1, 0, 0}, up), 1.0f);
    EXPECT_EQ(Util::AngleDir(fwd, {-1, 0, 0}, up), -1.0f);
    EXPECT_EQ(Util::AngleDir(fwd, {0, 0, 1}, up), 0.0f);
    // With these axes, the up part of cross(fwd, target) is just the target's x. Here -0.005 still
    // reads as straight ahead, while +0.0001 below already reads as 1.
    EXPECT_EQ(Util::AngleDir(fwd, {-0.005f, 0, 1}, up), 0.0f);
    EXPECT_EQ(Util::AngleDir(fwd, {0.0001f, 0, 1}, up), 1.0f);
}

TEST(Util, ChildrenByTagAndByName) {
    TestWorld w;
    GameObject& parent = w.Create("P");
    GameObject& a = w.Create("Coin", &parent.transform());
    GameObject& b = w.Create("Coin", &parent.transform());
    GameObject& c = w.Create("coin", &parent.transform());
    a.SetTag("Base");
    b.SetTag("Base");
    GameObject& grandchild = w.Create("Coin", &c.transform());
    grandchild.SetTag("Sphere");
    EXPECT_EQ(Util::FindChildWithTag(parent, "Base"), &a.transform());
    // The tag exists only on a grandchild, so the search must stop at direct children.
    EXPECT_EQ(Util::FindChildWithTag(parent, "Sphere"), nullptr);
    // Names match by case, which leaves out "coin", and the matches keep child order.
    EXPECT_EQ(Util::FindChildren(parent.transform(), "Coin"),
              (std::vector<Transform*>{&a.transform(), &b.transform()}));
}

TEST(Util, HideAndShowMeshesAndCollidersAllTheWayDown) {
    TestWorld w;
    GameObject& root = w.Create("Root");
    GameObject& child = w.Create("Child", &root.transform());
    GameObject& leaf = w.Create("Leaf", &child.transform());
    auto* r1 = root.AddComponent<MeshRenderer>();
    auto* c2 = child.AddComponent<BoxCollider>();
    auto* r3 = leaf.AddComponent<MeshRenderer>();
    Util::HideMeshRecursively(root);
    EXPECT_FALSE(r1->enabled());
    EXPECT_FALSE(c2->enabled());
    EXPECT_FALSE(r3->enabled());
    // Showing starts at the child, so the root above it stays hidden.
    Util::ShowMeshRecursively(child);
    EXPECT_FALSE(r1->enabled());
    EXPECT_TRUE(c2->enabled());
    EXPECT_TRUE(r3->enabled());
    Util::SetLayerRecursively(root, 9);
    EXPECT_EQ(leaf.layer(), 9);
}

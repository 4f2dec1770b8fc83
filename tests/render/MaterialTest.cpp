// Materials by property name, and per-object material instances of renderers.
#include <gtest/gtest.h>

#include "core/TestWorld.h"
#include "render/MeshRenderer.h"

namespace eng {
namespace {

// Checks that material properties can be set by name, and that a renderer copies a shared material
// only when asked for its own. Known names write straight to the material's fields, while unknown
// ones are stored under their name. The fixture tests then follow the renderer's material list:
// material() and materials() replace its shared entries with private copies, whereas
// sharedMaterial() and sharedMaterials show what is there without copying.
TEST(Material, NamedPropertiesMapToFieldsAndOthersAreKept) {
    Material m;
    m.SetColor("_EmissionColor", Color(1, 0.5f, 0, 1));
    EXPECT_EQ(m.emissionColor, Color(1, 0.5f, 0, 1));
    m.SetColor("_Color", Color(0.2f, 0.3f, 0.4f, 0.5f));
    EXPECT_EQ(m.color, Color(0.2f, 0.3f, 0.4f, 0.5f));
    EXPECT_EQ(m.GetColor("_Color"), m.color);
    EXPECT_FALSE(m.HasProperty("_Tint"));
    // Reading a name that was never set gives zeros and does not fail.
    EXPECT_EQ(m.GetColor("_Tint"), Color(0.0f));
    m.SetVector("_Tint", Vec4(1, 2, 3, 4));
    EXPECT_TRUE(m.HasProperty("_Tint"));
    EXPECT_EQ(m.GetVector("_Tint"), Vec4(1, 2, 3, 4));
    // Setting a stored name again replaces its value.
    m.SetVector("_Tint", Vec4(5));
    EXPECT_EQ(m.GetVector("_Tint"), Vec4(5));
    m.SetFloat("_Smoothness", 0.9f);
    EXPECT_FLOAT_EQ(m.smoothness, 0.9f);
    m.SetTexture("_MainTex", 7);
    EXPECT_EQ(m.mainTexture, 7u);
}

class MaterialInstances : public ::testing::Test {
  protected:
    MeshRenderer& Make(const char* name) {
        return *world.Create(name).AddComponent<MeshRenderer>();
    }
    TestWorld world;
    std::shared_ptr<Material> shared = std::make_shared<Material>();
    std::shared_ptr<Material> second = std::make_shared<Material>();
};

TEST_F(MaterialInstances, MaterialMakesOneCopyOnFirstRequestAndKeepsIt) {
    MeshRenderer& a = Make("A");
    MeshRenderer& b = Make("B");
    a.sharedMaterials = {shared};
    b.sharedMaterials = {shared};
    // The reference stays usable because the renderer's own list now holds the copy.
    Material& mine = a.material();
    EXPECT_NE(&mine, shared.get());
    EXPECT_EQ(&a.material(), &mine);  // the same instance again
    mine.color = Color(1, 0, 0, 1);
    EXPECT_EQ(shared->color, Color(1));  // the shared one and b stay white
    EXPECT_EQ(b.sharedMaterial(), shared);
    EXPECT_EQ(a.sharedMaterial().get(), &mine);  // the renderer now draws its instance
}

TEST_F(MaterialInstances, MaterialsCopiesEverySlotOnce) {
    MeshRenderer& a = Make("A");
    a.sharedMaterials = {shared, second};
    const auto& list = a.materials();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0], shared);
    EXPECT_NE(list[1], second);
    // Holding a shared pointer keeps this instance alive, so the comparison below can't be fooled
    // by a new material at the same address.
    auto first = list[0];
    EXPECT_EQ(a.materials()[0], first);
    EXPECT_EQ(&a.material(), first.get());
}

TEST_F(MaterialInstances, ReplacingTheListDropsInstancesAndCopiesMakeTheirOwn) {
    MeshRenderer& a = Make("A");
    a.sharedMaterials = {shared, second};
    // A copy of the list, so swapping its entries does not touch the renderer until SetMaterials
    // is called.
    auto list = a.sharedMaterials;
    std::swap(list[0], list[1]);
    a.SetMaterials(list);
    EXPECT_EQ(a.sharedMaterials[0], second);
    EXPECT_EQ(a.sharedMaterials[1], shared);
    // Slot 0 now holds a private copy of second, and this is what the cloned object is compared
    // with.
    Material& mine = a.material();
    GameObject& copy = Instantiate(a.gameObject());
    MeshRenderer* c = copy.GetComponent<MeshRenderer>();
    ASSERT_NE(c, nullptr);
    // The clone takes over the pointer but not the claim to own it; otherwise material() on the
    // clone would return the original's instance, and recolouring one object would recolour both.
    EXPECT_EQ(c->sharedMaterials[0].get(), &mine);  // shares what the original draws...
    EXPECT_NE(&c->material(), &mine);               // ...until it asks for its own
}

// With an empty list there is nothing to copy, so material() throws, while sharedMaterial() only
// looks and returns null.
TEST_F(MaterialInstances, MaterialWithoutAnySlotThrowsMissingReference) {
    MeshRenderer& a = Make("A");
    EXPECT_THROW(a.material(), MissingReference);
    EXPECT_EQ(a.sharedMaterial(), nullptr);
}

}  // namespace
}  // namespace eng

// Reflection and codecs: each field kind reads what files write and writes what it read;
// typed access by name; inherited fields; the number forms files get.
#include <gtest/gtest.h>

#include "TestTypes.h"
#include "core/Layers.h"
#include "core/TestWorld.h"

namespace eng::testing {
namespace {

// Exercises reflection without any scene file: JSON is read into a field and written out again,
// fields are set and fetched by name, and methods are called by name with typed arguments. Probe
// serves for most field kinds, while the two small components here exist to test inheritance.
// Registration comes first in each test that looks up a type, since lookups go through a registry
// that outlives a single test. The last test needs neither world nor registry and checks the
// spelling hints used in error texts.
class Base : public Component {
  public:
    float weight = 1.0f;
    void Heavier() { weight += 1.0f; }
};
// Adds one field of its own, so that a reflection of this type has to combine two levels.
class Derived : public Base {
  public:
    int32_t extra = 0;
};

TEST(Reflection, ValuesRoundTripThroughJson) {
    RegisterTestTypes();
    const content::TypeReflection* r = content::reflection::Of<Probe>();
    ASSERT_NE(r, nullptr);
    // Field name, a JSON value, and the JSON it is written back as.
    struct Row {
        const char* field;
        const char* in;
        const char* out;
    };
    // Some rows come back in another form. A turn of -90 degrees is the same rotation as 270, and
    // that is the angle written. The alpha byte 0x80 is 128, and 128 / 255 gives 0.5019608. Mood 7
    // has a name and is written by it, while 3 has none and stays a number. Stats names only hp,
    // yet its other members are written too, with their initial values.
    const Row rows[] = {
        {"flag", "true", "true"},
        {"count", "-2147483648", "-2147483648"},
        {"speed", "0.3", "0.3"},
        {"speed", "1e-3", "0.001"},
        {"label", "\"hé\"", "\"hé\""},
        {"mood", "\"SLEEPY\"", "\"SLEEPY\""},
        {"mood", "7", "\"SLEEPY\""},
        {"mood", "3", "3"},
        {"size", "[0.5, 2]", "[0.5,2.0]"},
        {"turn", "[0, 90, 0]", "[0.0,90.0,0.0]"},
        {"turn", "[0, -90, 0]", "[0.0,270.0,0.0]"},
        {"tint", "\"#ff000080\"", "[1.0,0.0,0.0,0.5019608]"},
        {"tint", "[0.5, 0.5, 0.5]", "[0.5,0.5,0.5,1.0]"},
        {"mask", "[\"Default\", \"UI\"]", "[\"Default\",\"UI\"]"},
        {"mask", "8", "8"},
        {"numbers", "[]", "[]"},
        {"stats", "{\"hp\": 1}", "{\"hp\":1,\"names\":[],\"speed\":1.5}"},
        {"fade", "[{\"time\": 0.5, \"color\": \"#000000\"}]",
         "[{\"color\":[0.0,0.0,0.0,1.0],\"time\":0.5}]"},
        {"clip", "null", "null"},
        {"target", "null", "null"},
    };
    TestWorld w;
    GameObject& go = w.Create("A");
    Probe* p = go.AddComponent<Probe>();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " " + row.in);
        const content::Field* f = r->FindField(row.field);
        ASSERT_NE(f, nullptr);
        // Neither context has a database. That is enough because the rows for clip and target hold
        // null, so no path has to be resolved.
        content::ReadContext c("t", nullptr);
        f->Read(content::Json::parse(row.in), p, c);
        content::WriteContext wc(nullptr);
        // Comparing text and not values makes the number form count: 2 must come back as 2.0, and
        // the float 0.3 without the extra digits of a double. Object keys appear in alphabetical
        // order.
        EXPECT_EQ(f->Write(p, wc).dump(), row.out);
    }
}

TEST(Reflection, TypedAccessByName) {
    RegisterTestTypes();
    const content::TypeReflection* r = content::reflection::Find("Probe");
    // Plain field access needs only the address of an object, so this Probe belongs to no world.
    Probe p;
    EXPECT_TRUE(r->FindField("speed")->Set(&p, 4.5f));
    EXPECT_EQ(p.speed, 4.5f);
    EXPECT_FALSE(r->FindField("speed")->Set(&p, 4));  // an int is not the field's type
    EXPECT_EQ(r->FindField("offset")->Get<Vec3>(&p), Vec3(0.0f));
    // Asking for the wrong type gives an empty result, not a converted value.
    EXPECT_FALSE(r->FindField("offset")->Get<float>(&p).has_value());
    EXPECT_EQ(r->FindField("tint")->valueType(), typeid(Color));
    EXPECT_EQ(r->FindField("nope"), nullptr);
    // Transform's properties go through its setters.
    content::RegisterCoreTypes();
    TestWorld w;
    GameObject& go = w.Create("A");
    const content::TypeReflection* tr = content::reflection::Of(go.transform());
    // Fields take an untyped object pointer, and fromComponent makes the right one from a
    // component. The GameObject below is no component and is passed directly.
    EXPECT_TRUE(tr->FindField("position")->Set(tr->fromComponent(&go.transform()), Vec3(1, 2, 3)));
    EXPECT_EQ(go.transform().position(), Vec3(1, 2, 3));
    const content::TypeReflection* gr = content::reflection::Of<GameObject>();
    EXPECT_TRUE(gr->FindField("active")->Set(&go, false));
    EXPECT_FALSE(go.activeSelf());
    EXPECT_EQ(gr->FindField("name")->Get<std::string>(&go), "A");
}

TEST(Reflection, InheritedFieldsAndMethodsReachTheBase) {
    content::Reflect<Base>().Field("weight", &Base::weight).Method("Heavier", &Base::Heavier);
    content::Reflect<Derived>().Inherit<Base>().Field("extra", &Derived::extra);
    const content::TypeReflection* r = content::reflection::Of<Derived>();
    // The order is part of the check: inherited fields come before the type's own.
    EXPECT_EQ(r->FieldNames(), (std::vector<std::string>{"weight", "extra"}));
    TestWorld w;
    Derived* d = w.Create("D").AddComponent<Derived>();
    content::ReadContext c("t", nullptr);
    r->ReadFields(content::Json::parse(R"({"weight": 3, "extra": 2})"), r->fromComponent(d), c);
    EXPECT_EQ(d->weight, 3.0f);
    EXPECT_EQ(d->extra, 2);
    // The method is registered for Base but found through Derived; it takes weight from 3 to 4.
    EXPECT_TRUE(InvokeMethod(*d, "Heavier"));
    EXPECT_EQ(d->weight, 4.0f);
    EXPECT_FALSE(InvokeMethod(*d, "Lighter"));
    content::EventArg wrong;
    wrong.kind = content::ArgKind::Int;
    // Heavier takes no argument, so a call that brings an Int is refused even though the name
    // matches.
    EXPECT_FALSE(InvokeMethod(*d, "Heavier", wrong));
    // Registering again starts over instead of doubling the fields.
    content::Reflect<Base>().Field("weight", &Base::weight).Method("Heavier", &Base::Heavier);
    // Base was registered twice with one field, so adding instead of replacing would give 2.
    EXPECT_EQ(content::reflection::Of<Base>()->fields.size(), 1u);
}

TEST(Reflection, MethodArgumentsOfEveryKind) {
    RegisterTestTypes();
    TestWorld w;
    GameObject& go = w.Create("A");
    Probe* p = go.AddComponent<Probe>();
    content::EventArg a;
    a.kind = content::ArgKind::String;
    a.s = "named";
    EXPECT_TRUE(InvokeMethod(*p, "SetLabel", a));
    // The argument is reset between calls so that no value of the previous kind is carried along.
    a = {};
    a.kind = content::ArgKind::Bool;
    a.b = true;
    EXPECT_TRUE(InvokeMethod(*p, "Toggle", a));
    a = {};
    a.kind = content::ArgKind::Float;
    a.f = 0.5f;
    EXPECT_TRUE(InvokeMethod(*p, "Scale", a));
    // A result of true only says that the call was accepted; the fields show that each argument
    // arrived.
    EXPECT_EQ(p->label, "named");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->speed, 1.0f);
}

TEST(Reflection, DidYouMeanPicksCloseNamesOnly) {
    // The misspelt name is one letter short of levelData but three edits away from levelText, so
    // only the first is offered.
    EXPECT_EQ(content::DidYouMean("levelDat", {"levelData", "levelText"}),
              " (did you mean 'levelData'?)");
    EXPECT_EQ(content::DidYouMean("leveldata", {"levelData"}), " (did you mean 'levelData'?)");
    // With no close name the hint is empty, so it can be appended to a message without changing
    // it.
    EXPECT_EQ(content::DidYouMean("speed", {"levelData", "target"}), "");
    EXPECT_EQ(content::DidYouMean("x", {}), "");
}

}  // namespace
}  // namespace eng::testing

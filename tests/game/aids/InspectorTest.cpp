// The inspector: the tree it shows and how the keys walk it, the selected object's live values,
// finding an object by path (also after a reload), pausing and stepping, and that closed it
// draws and costs nothing.
#include "aids/Inspector.h"

#include <gtest/gtest.h>

#include "aids/AidsTypes.h"
#include "aids/JiggleBone.h"
#include "aids/ResetPosition.h"
#include "aids/RotateSeeker.h"
#include "content/Content.h"
#include "core/TestWorld.h"
#include "core/Transform.h"
#include "render/Renderer.h"
#include "support/AllocCounter.h"

using namespace eng;
using aids::Inspector;
using render::Key;

namespace {

class InspectorTest : public testing::Test {
  protected:
    InspectorTest() {
        content::RegisterCoreTypes();
        RegisterAidsTypes();
        level = &w.Create("Level");
        GameObject& ragdoll = w.Create("Ragdoll", &level->transform());
        head = &w.Create("Head", &ragdoll.transform());
        head->transform().SetLocalPosition({0, 0.5f, 0});
        antenna = &w.Create("Antenna", &head->transform());
        bone = antenna->AddComponent<JiggleBone>();
        GameObject& hidden = w.Create("Hidden", &level->transform());
        hidden.SetActive(false);
        w.Create("Sky");
    }
    /// The shown rows as text, indented by depth.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const Inspector::Row& r : ins.Refresh())
            out.push_back(std::string(2 * r.depth, ' ') + Inspector::RowText(r));
        return out;
    }
    std::string Value(const std::string& field) {
        for (const Inspector::Line& l : ins.FieldLines())
            if (l.kind == Inspector::LineKind::Field && l.text == field) return l.value;
        return "<no " + field + ">";
    }

    TestWorld w;
    Inspector ins;
    GameObject* level;
    GameObject* head;
    GameObject* antenna;
    JiggleBone* bone;
};

}  // namespace

TEST_F(InspectorTest, TheTreeShowsNamesActiveStateAndComponentsAndTheKeysWalkIt) {
    ins.SetOpen(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"\u25B8 Level", "  Sky"}));
    EXPECT_EQ(ins.selected(), level);  // opening selects the first row

    ins.OnKey(Key::Right);  // expands
    ins.OnKey(Key::Right);  // goes to the first child
    EXPECT_EQ(ins.selected()->name(), "Ragdoll");
    ins.OnKey(Key::Enter);
    ins.OnKey(Key::Down);
    ins.OnKey(Key::Enter);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"\u25BE Level", "  \u25BE Ragdoll",
                                                 "    \u25BE Head", "        Antenna  JiggleBone",
                                                 "    Hidden (inactive)", "  Sky"}));
    ins.OnKey(Key::End);
    EXPECT_EQ(ins.selected()->name(), "Sky");
    ins.OnKey(Key::Up);
    ins.OnKey(Key::Up);
    EXPECT_EQ(ins.selected()->name(), "Antenna");
    ins.OnKey(Key::Left);  // a leaf: to its parent
    EXPECT_EQ(ins.selected(), head);
    ins.OnKey(Key::Left);  // expanded: folds
    EXPECT_EQ(Shown()[2], "    \u25B8 Head");
    ins.OnKey(Key::Home);
    EXPECT_EQ(ins.selected(), level);

    // The tree is read live: a new object appears, a destroyed one goes.
    w.Create("Late", &level->transform());
    DestroyImmediate(*antenna);
    const std::vector<std::string> now = Shown();
    EXPECT_EQ(now[2], "      Head");  // no children left: no fold mark
    EXPECT_EQ(now[4], "    Late");
}

TEST_F(InspectorTest, FieldsShowLiveValuesReferencesAndTheTransform) {
    head->AddComponent<RotateSeeker>()->Speed = 0;
    auto* reset = head->AddComponent<ResetPosition>();
    reset->distanceToReset = 7.25f;
    bone->maxRotationDegrees = 30;
    ins.SelectPath("Ragdoll/Head");
    ins.SetOpen(true);
    ins.Refresh();
    ASSERT_EQ(ins.selected(), head);
    // Its ancestors are unfolded so that the row shows.
    EXPECT_EQ(ins.rows()[ins.selectedRow()].object.get(), head);

    const std::vector<Inspector::Line> lines = ins.FieldLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Level/Ragdoll/Head");
    EXPECT_EQ(lines[1].text, "active \u00B7 layer Default \u00B7 tag Untagged");
    EXPECT_EQ(Value("position"), "[0, 0.5, 0]");
    EXPECT_EQ(Value("distanceToReset"), "7.25");

    w.Step();  // first enabled: the start is taken
    head->transform().SetPosition({1.23456f, -2, 3});
    reset->distanceToReset = 9;
    EXPECT_EQ(Value("position"), "[1.235, -2, 3]");
    EXPECT_EQ(Value("startPosition"), "[0, 0.5, 0]");
    EXPECT_EQ(Value("distanceToReset"), "9");
    EXPECT_EQ(Value("trans"), "Level/Ragdoll/Head");  // a reference, by the object's path

    // A component header per component (disabled ones say so); reference fields by path.
    reset->SetEnabled(false);
    ins.SelectPath("Antenna");
    ins.Refresh();
    int headers = 0;
    for (const Inspector::Line& l : ins.FieldLines())
        if (l.kind == Inspector::LineKind::Component) ++headers;
    EXPECT_EQ(headers, 2);  // Transform, JiggleBone
    EXPECT_EQ(Value("maxRotationDegrees"), "30");
    ins.SelectPath("Head");
    ins.Refresh();
    bool saw = false;
    for (const Inspector::Line& l : ins.FieldLines()) saw |= l.text == "ResetPosition (disabled)";
    EXPECT_TRUE(saw);
}

TEST_F(InspectorTest, APathFoundLaterOrAgainAfterAReloadIsSelected) {
    ins.SelectPath("Course/Finish");
    ins.SetOpen(true);
    ins.Refresh();
    EXPECT_EQ(ins.selected(), nullptr);  // not there yet
    GameObject& course = w.Create("Course", &level->transform());
    GameObject& finish = w.Create("Finish", &course.transform());
    ins.Refresh();
    EXPECT_EQ(ins.selected(), &finish);
    // Paths match whole names only; an unmatched one waits, and a new request replaces it.
    ins.SelectPath("ish");
    ins.Refresh();
    EXPECT_EQ(ins.selected(), &finish);
    ins.SelectPath("Finish");
    ins.Refresh();
    EXPECT_EQ(ins.selected(), &finish);
    // The object is made again (a level attempt reloads everything): the same path is found.
    DestroyImmediate(*level);
    ins.Refresh();
    EXPECT_EQ(ins.selected(), nullptr);
    GameObject& again = w.Create("Level");
    GameObject& course2 = w.Create("Course", &again.transform());
    GameObject& finish2 = w.Create("Finish", &course2.transform());
    ins.Refresh();
    EXPECT_EQ(ins.selected(), &finish2);
}

TEST_F(InspectorTest, PAndF6PauseAndStepOneFramePerPress) {
    EXPECT_FALSE(ins.paused());
    EXPECT_FALSE(ins.TakeStep());
    ins.OnKey(Key::F6);  // running: pauses first
    EXPECT_TRUE(ins.paused());
    EXPECT_FALSE(ins.TakeStep());
    ins.OnKey(Key::F6);
    ins.OnKey(Key::F6, true);  // held: repeats step too
    EXPECT_TRUE(ins.TakeStep());
    EXPECT_TRUE(ins.TakeStep());
    EXPECT_FALSE(ins.TakeStep());
    ins.OnKey(Key::P, true);  // a held P does not toggle again
    EXPECT_TRUE(ins.paused());
    ins.OnKey(Key::F6);
    ins.OnKey(Key::P);
    EXPECT_FALSE(ins.paused());
    EXPECT_FALSE(ins.TakeStep());  // steps asked for while paused end with the pause
    ins.OnKey(Key::Pause);
    EXPECT_TRUE(ins.paused());
    // The tree keys do nothing while the inspector is closed.
    ins.OnKey(Key::Down);
    EXPECT_EQ(ins.selected(), nullptr);
}

TEST_F(InspectorTest, ClosedItDrawsNothingAndCostsNothing) {
    // A probe pass added after the inspector's sees what the frame's 2D list holds by then.
    size_t drawn = 0;
    auto probe = [&] {
        return render::AddOverlayPass([&] { drawn = render::Renderer::Get().frameData().verts2D.size(); });
    };
    render::OverlayPassId id = probe();
    w.Step(3);
    EXPECT_EQ(drawn, 0u);
    ins.OnKey(Key::F4);
    render::RemoveOverlayPass(id);
    id = probe();
    w.Step();
    EXPECT_GT(drawn, 100u);  // the panel and its text
    ins.OnKey(Key::F4);
    w.Step();
    EXPECT_EQ(drawn, 0u);
    mh::AllocCounter count;
    w.Step(10);
    EXPECT_EQ(count.allocations(), 0u);
    // Paused, only the badge is drawn.
    ins.OnKey(Key::P);
    render::RemoveOverlayPass(id);
    id = probe();
    w.Step();
    EXPECT_GT(drawn, 4u);
    EXPECT_LT(drawn, 400u);
}

TEST(InspectorFormat, ValuesReadAsTheyWouldBeTyped) {
    using content::Json;
    struct Case {
        Json value;
        const char* shown;
    } cases[] = {
        {Json(nullptr), "none"},
        {Json(true), "true"},
        {Json(42), "42"},
        {Json(0.1f), "0.1"},
        {Json(-0.0004), "0"},
        {Json(2000.0), "2000"},
        {Json::array({1.0, 2.5, -3.125}), "[1, 2.5, -3.125]"},
        {Json("materials/props/meadow_crown.material.json"),
         "materials/props/meadow_crown.material.json"},
        {Json::array({Json::array({0, 1}), "a"}), "[[0, 1], a]"},
        {Json{{"time", 0.5}, {"color", "#ff0000"}}, "{color: #ff0000, time: 0.5}"},
    };
    for (const Case& c : cases) EXPECT_EQ(Inspector::FormatValue(c.value), c.shown) << c.value.dump();
}

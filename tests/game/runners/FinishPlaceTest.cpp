// The player's place in a race, shown at the finish: its name, the rivals ahead counted, and a
// world text over the ragdoll that the player sees and hears; nothing on a level without rivals.
#include <gtest/gtest.h>

#include "audio/AudioSystem.h"
#include "audio/RecordingAudioBackend.h"
#include "game/FinishPlace.h"
#include "player/PlayerController.h"
#include "render/Camera.h"
#include "runners/NPCController.h"
#include "support/ShippedLevel.h"
#include "ui/Text3D.h"

using namespace eng;
using namespace testmain;

namespace {

// Searches the shipped replays for the one whose short name matches, and throws with that name
// when there is none, so a renamed replay fails the test plainly.
std::string ReplayOf(const char* name) {
    for (const std::string& r : ShippedReplays())
        if (ReplayName(r) == name) return r;
    throw std::runtime_error(std::string("no replay ") + name);
}

/// The place texts in the scene, by what they say.
std::vector<ui::Text3D*> PlaceTexts() {
    std::vector<ui::Text3D*> out;
    // Picks texts by the name of their object, so other world texts in the level aren't counted.
    for (ui::Text3D* t : FindObjectsOfType<ui::Text3D>())
        if (t->gameObject().name().starts_with("PlaceText")) out.push_back(t);
    return out;
}

}  // namespace

TEST(FinishPlace, PlacesAreNamedAsOrdinals) {
    // The last two digits decide before the last one does: 11, 12, 13 and 111 take TH, while 21,
    // 22 and 101 go by their final digit.
    const std::pair<int, const char*> rows[] = {{1, "1ST"},   {2, "2ND"},   {3, "3RD"},  {4, "4TH"},
                                                {11, "11TH"}, {12, "12TH"}, {13, "13TH"}, {21, "21ST"},
                                                {22, "22ND"}, {101, "101ST"}, {111, "111TH"}};
    for (const auto& [n, name] : rows) EXPECT_EQ(FinishPlace::PlaceName(n), name) << n;
}

// Plays each replay frame by frame to the finish, counting the rivals already in, then checks the
// place number, the text's wording and position, and the sound against that count.
TEST(FinishPlace, ThePlaceShowsOverTheRagdollAtTheFinishOfARace) {
    // First place is among the cases because it has a sound of its own; the other two share one.
    struct Case {
        const char* replay;
        int place;  ///< as the shipped replay plays it
    } cases[] = {{"level14", 1}, {"level13", 3}, {"level09", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay);
        ShippedLevel run(ReplayOf(c.replay));
        GameController* gc = run.controller();
        FinishPlace* finish = gc->GetComponent<FinishPlace>();
        ASSERT_NE(finish, nullptr);
        PlayerController* player = FindObjectOfType<PlayerController>();
        ASSERT_NE(player, nullptr);
        // The head is a sibling of the player's object, so it is found through their parent. It is
        // held as a Ref because many frames pass before it is used, and it is checked again there.
        Ref<Transform> head = player->transform().parent()->Find("Head");
        int ahead = -1;
        // The cap of 2400 frames makes a replay that never finishes fail at the assertion below
        // instead of looping forever.
        for (int i = 0; i < 2400 && !gc->LevelFinished(); ++i) {
            run.Frames(1);
            EXPECT_TRUE(PlaceTexts().empty()) << "nothing before the finish";
            // Counted afresh after each frame, so the value left is the one from the frame in
            // which the player finished. Rivals coming in later don't change it: two already in
            // gives place 3, as in level13.
            ahead = 0;
            for (NPCController* npc : FindObjectsOfType<NPCController>()) ahead += npc->finishRank >= 0;
        }
        ASSERT_TRUE(gc->LevelFinished());
        // The first check ties the place to the rivals counted here; the second pins the known
        // result, so a replay that starts to play out differently is caught too.
        EXPECT_EQ(finish->place, ahead + 1) << "one more than the rivals in before the player";
        EXPECT_EQ(finish->place, c.place);
        run.Frames(40);  // the fanfare first, then the place
        auto texts = PlaceTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text, FinishPlace::PlaceName(c.place));
        // Over the ragdoll's head, and on the screen.
        ASSERT_TRUE(head);
        const Vec3 at = texts[0]->transform().position();
        EXPECT_GT(at.y, head->position().y + 1.0f);
        // Viewport coordinates run from 0 to 1 across the screen, so values strictly between them
        // put the text's origin inside the picture.
        const Vec3 v = Camera::main()->WorldToViewportPoint(at);
        EXPECT_TRUE(v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f) << v.x << ", " << v.y;
        // Heard.
        auto* record = audio::System().backendAs<RecordingAudioBackend>();
        ASSERT_NE(record, nullptr);
        int heard = 0;
        // Clips are matched by the end of their name, whatever path comes before it. The total
        // must be exactly 1, so a sound played twice fails as a missing one does.
        for (const auto& p : record->played())
            heard += p.clip->name().ends_with(c.place == 1 ? "/sounds/place_first.json"
                                                            : "/sounds/place_other.json");
        EXPECT_EQ(heard, 1);
    }
}

TEST(FinishPlace, ALevelWithoutRivalsShowsNoPlace) {
    ShippedLevel run(ReplayOf("level01"));
    GameController* gc = run.controller();
    for (int i = 0; i < 2400 && !gc->LevelFinished(); ++i) run.Frames(1);
    ASSERT_TRUE(gc->LevelFinished());
    // More than twice the 40 frames after which a race shows its text, so an empty result isn't
    // just a text that is still to come.
    run.Frames(90);
    EXPECT_TRUE(PlaceTexts().empty());
    // Places in a race start at 1, so 0 stands for no place given.
    EXPECT_EQ(gc->GetComponent<FinishPlace>()->place, 0);
}

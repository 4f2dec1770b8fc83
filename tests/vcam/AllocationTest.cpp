// Once warm, a frame of virtual cameras allocates nothing: the brain, every stage, a group,
// extensions and impulses in flight.
#include <gtest/gtest.h>

#include "VcamFixture.h"
#include "support/AllocCounter.h"
#include "vcam/FollowBody.h"
#include "vcam/ImpulseListener.h"
#include "vcam/ImpulseSource.h"
#include "vcam/LookAtAim.h"
#include "vcam/PerlinNoise.h"
#include "vcam/TargetGroup.h"

using namespace eng;
using namespace eng::vcam;
using vcamtest::VcamScene;

using Allocation = VcamScene;

TEST_F(Allocation, SteadyFramesAllocateNothing) {
    auto* group = world.Create("Group").AddComponent<TargetGroup>();
    for (int i = 0; i < 4; ++i)
        group->AddMember(&world.Create("M" + std::to_string(i)).transform(), 1.0f, 0.5f);
    auto* source = world.Create("Player").AddComponent<ImpulseSource>();
    for (int i = 0; i < 3; ++i) {
        auto& cam = AddCamera("Cam" + std::to_string(i), 10 + i);
        cam.follow = &group->transform();
        cam.lookAt = &group->transform();
        cam.gameObject().AddComponent<FollowBody>();
        cam.gameObject().AddComponent<LookAtAim>();
        cam.gameObject().AddComponent<PerlinNoise>();
        cam.gameObject().AddComponent<ImpulseListener>();
    }
    brain->defaultBlendTime = 0.5f;
    source->GenerateImpulse();
    world.Step(60);  // warm: every scratch list has grown to its size

    mh::AllocCounter count;
    for (int i = 0; i < 120; ++i) {
        if (i % 10 == 0) source->GenerateImpulse();
        if (i == 30) group->members[0].target->SetPosition({5, 0, 0});
        world.Step();
    }
    EXPECT_EQ(count.allocations(), 0u);
}

// Puts back, after every test, the process-wide registries tests may change: code-built scenes
// and the scene loader, and the layer names. A test program then passes whole, in any order and
// repeatedly, as it does one test per process.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/Engine.h"
#include "core/Layers.h"

namespace {

class ProcessState : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo&) override {
        scenes_ = eng::scenes::SaveRegistry();
        for (int i = 0; i < eng::layers::kCount; ++i) layers_[i] = eng::layers::LayerToName(i);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        eng::scenes::RestoreRegistry(std::move(scenes_));
        scenes_ = {};
        for (int i = 0; i < eng::layers::kCount; ++i)
            if (eng::layers::LayerToName(i) != layers_[i]) eng::layers::SetName(i, layers_[i]);
    }

  private:
    eng::scenes::Registry scenes_;
    std::array<std::string, eng::layers::kCount> layers_;
};

// Appended before main runs (gtest_main's InitGoogleTest keeps listeners already added).
[[maybe_unused]] const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessState);
    return true;
}();

}  // namespace

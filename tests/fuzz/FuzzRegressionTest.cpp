// Every input under fuzz/regressions/<target>/ (each a crash the fuzzers once found, or a
// fault found by hand) and every committed seed goes through its target again, in every build.
// Under the asan preset the sanitizers watch them as the fuzz programs do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void RunAllIn(const fs::path& folder) {
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto& dir : fs::directory_iterator(folder)) {
        if (!dir.is_directory()) continue;
        const std::string name = dir.path().filename().string();
        const fuzz::Target* target = fuzz::FindTarget(name);
        ASSERT_NE(target, nullptr) << "no fuzz target named '" << name << "' for " << dir.path();
        for (const auto& file : fs::directory_iterator(dir.path())) {
            SCOPED_TRACE(file.path().string());
            const std::string bytes = Slurp(file.path());
            EXPECT_EQ(target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        }
    }
}

}  // namespace

TEST(FuzzRegression, EveryFoundInputIsHandled) {
    RunAllIn(fs::path(MH_FUZZ_DIR) / "regressions");
}

TEST(FuzzRegression, EveryCommittedSeedIsHandled) {
    RunAllIn(fs::path(MH_FUZZ_DIR) / "seeds");
}

TEST(FuzzRegression, EveryTargetTakesEmptyAndOneByteInputs) {
    std::set<std::string> names;
    for (const fuzz::Target& t : fuzz::Targets()) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(names.insert(t.name).second) << "two targets named " << t.name;
        const uint8_t one = '{';
        EXPECT_EQ(t.run(nullptr, 0), 0);
        EXPECT_EQ(t.run(&one, 1), 0);
    }
    // The fuzz preset and scripts/fuzz build and run the targets of targets.list.
    std::ifstream list(fs::path(MH_FUZZ_DIR) / "targets.list");
    std::set<std::string> listed;
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) listed.insert(line);
    EXPECT_EQ(listed, names);
}

// The fair baseline of a level's physics: bare Bullet doing the same work a played level asked
// of the engine's adapter, read from a recorded trace (physics/BulletTrace.h). The same bodies
// and compounds, joints, layer filtering, kinematic pieces moved within each step, forces,
// teleports and queries, in the same order and with the same settings; nothing else: no
// components, no scene graph, no contact events, no game. Built on bare Bullet calls only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "physics/BulletTrace.h"

namespace bench {

class BareBullet {
  public:
    explicit BareBullet(const eng::physics::BulletTrace& trace);
    ~BareBullet();
    BareBullet(const BareBullet&) = delete;
    BareBullet& operator=(const BareBullet&) = delete;

    /// Does the work of ops [from, to) of the trace.
    void Run(size_t from, size_t to);
    /// Every live body's pose and velocity in creation order, hashed as BulletWorld::StateHash:
    /// equal values show the two did the very same motion.
    uint64_t StateHash() const;
    /// The first step whose state differs from the trace's step hashes (when it has them), or -1.
    int64_t firstDifferentStep() const;
    /// Steps taken and queries answered so far.
    int64_t steps() const;
    int64_t queries() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace bench

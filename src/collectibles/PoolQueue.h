// PoolQueue: the first-in-first-out queue behind each object pool. Its storage is sized once,
// when the pool is made, so that taking the head and appending it again (what handing out and
// switching off do) never allocates.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class PoolQueue {
  public:
    /// Makes room for `capacity` entries; appending beyond it grows the storage.
    void Reserve(size_t capacity) {
        if (capacity <= items_.size()) return;
        std::vector<T> grown;
        grown.reserve(capacity);
        for (size_t i = 0; i < count_; ++i) grown.push_back(std::move(At(i)));
        grown.resize(capacity);
        items_ = std::move(grown);
        head_ = 0;
    }

    size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }

    /// Appends at the tail.
    void Enqueue(T value) {
        if (count_ == items_.size()) Reserve(items_.empty() ? 4 : items_.size() * 2);
        items_[(head_ + count_) % items_.size()] = std::move(value);
        ++count_;
    }
    /// Removes and returns the head (the queue must not be empty).
    T Dequeue() {
        T value = std::move(items_[head_]);
        head_ = (head_ + 1) % items_.size();
        --count_;
        return value;
    }
    /// The i-th entry from the head.
    const T& At(size_t i) const { return items_[(head_ + i) % items_.size()]; }
    T& At(size_t i) { return items_[(head_ + i) % items_.size()]; }

  private:
    std::vector<T> items_;
    size_t head_ = 0;
    size_t count_ = 0;
};

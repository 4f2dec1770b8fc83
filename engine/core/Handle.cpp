#include "core/Handle.h"

namespace eng {

std::vector<HandleTable::Slot>& HandleTable::slots() {
    static std::vector<Slot> s(1);  // slot 0 stays empty
    return s;
}

std::vector<uint32_t>& HandleTable::freeList() {
    static std::vector<uint32_t> f;
    return f;
}

HandleId HandleTable::Allocate(Object* obj) {
    auto& s = slots();
    auto& f = freeList();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.emplace_back();
        // Room for every slot to be free at once: releasing never grows the list.
        if (f.capacity() < s.capacity()) f.reserve(s.capacity());
    }
    s[index].object = obj;
    return {index, s[index].generation};
}

void HandleTable::Release(HandleId id) {
    auto& s = slots();
    if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
    s[id.index].object = nullptr;
    s[id.index].generation++;
    freeList().push_back(id.index);
}

}  // namespace eng

// What the files of the layer share with each other and nobody else.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win16/windows.h"

namespace win16::detail {

// Handles of one kind: nonzero 16-bit values, reused only after the space
// has wrapped, so a stale handle rarely names a new object.
template <class T>
class HandleTable {
public:
    explicit HandleTable(WORD first = 1) : first_(first), next_(first) {}

    WORD add(std::unique_ptr<T> object) {
        if (objects_.size() >= 0xFFFFu - first_) return 0;
        while (next_ < first_ || objects_.count(next_)) next_ = next_ + 1 < first_ ? first_ : next_ + 1;
        WORD h = next_;
        next_ = static_cast<WORD>(next_ + 1);
        objects_[h] = std::move(object);
        return h;
    }
    T* get(WORD h) const {
        auto it = objects_.find(h);
        return it == objects_.end() ? nullptr : it->second.get();
    }
    bool remove(WORD h) { return objects_.erase(h) != 0; }
    void clear() {
        objects_.clear();
        next_ = first_;
    }
    template <class F>
    void forEach(F f) const {
        for (auto& [h, o] : objects_) f(h, *o);
    }

private:
    WORD first_;
    WORD next_;
    std::map<WORD, std::unique_ptr<T>> objects_;
};

inline std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
inline bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}
// Copies a string into a caller's buffer of `size` bytes, terminated; the count copied.
inline int copyOut(const std::string& s, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    int n = std::min<int>(static_cast<int>(s.size()), size - 1);
    std::memcpy(buffer, s.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

// A resource type or name given as an API argument.
ResId resIdOf(LPCSTR nameOrNumber);

// Resources of a module: the entry of a type and name, or null.
const ResourceEntry* findResourceEntry(HINSTANCE, const ResId& type, const ResId& name);

void setProgramModuleName(const std::string& name);

// Reset hooks of each area, called by resetForTest.
void resetMemory();
void resetResources();
void resetFiles();
void resetUser();
void resetGdi();
void resetCursors();
void resetMenus();
void resetAccels();

}  // namespace win16::detail

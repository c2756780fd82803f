/*
 * Turns a resource of counted strings into text and edits short texts in fixed buffers. The
 * constructors fill data_ and run index once, which notes where the strings start; get then hands
 * out pointers into data_, good only while the list lives.
 */
#include "trail/engine/stringlist.h"

#include <algorithm>
#include <cstring>

#include "trail/engine/byteorder.h"

namespace trail {

StringList::StringList(uint16_t id, ResourceFile* file) {
    if (file && file->readAll(makeTag("CSTR"), id, data_) != kResOk) data_.clear();
    index();
}

StringList::StringList(std::vector<uint8_t> bytes) : data_(std::move(bytes)) { index(); }

void StringList::index() {
    if (data_.size() < 2) {
        data_.clear();
        return;
    }
    const size_t end = data_.size();
    data_.push_back(0);
    int n = getLe16(data_.data());
    size_t pos = 2;
    // Both limits matter: the bytes 02 00 'A' 00 'B' 00 give starts 2 and 4, and a count of 5
    // there would still stop after two, at the end of the data.
    for (int i = 0; i < n && pos < end; ++i) {
        starts_.push_back(static_cast<uint32_t>(pos));
        const void* nul = std::memchr(data_.data() + pos, 0, end - pos);
        if (!nul) break;  // the last string ran out: it ends at the added NUL
        pos = static_cast<const uint8_t*>(nul) - data_.data() + 1;
    }
}

const char* StringList::get(int n) const {
    if (n < 0 || n >= static_cast<int>(starts_.size())) return "";
    return reinterpret_cast<const char*>(data_.data() + starts_[n]);
}

int StringList::count() const { return data_.empty() ? 0 : getLe16(data_.data()); }

void loadString(char* dest, size_t capacity, uint16_t id, int n) {
    if (capacity == 0) return;
    StringList list(id);
    const char* s = list.get(n);
    size_t len = std::min(std::strlen(s), capacity - 1);
    std::memcpy(dest, s, len);
    dest[len] = 0;
}

void insertAtPercent(char* templ, const char* text, size_t capacity) {
    char* percent = std::strchr(templ, '%');
    if (!percent || capacity == 0) return;
    // Built aside, since writing the text in place could overwrite the template's tail before it
    // is copied. With capacity 8, "Buy % oxen" and "3" give "Buy 3 o".
    char result[1024];
    size_t limit = std::min(capacity, sizeof result) - 1;
    size_t before = static_cast<size_t>(percent - templ);
    size_t n = 0;
    auto append = [&](const char* s, size_t len) {
        len = std::min(len, limit - n);
        std::memcpy(result + n, s, len);
        n += len;
    };
    append(templ, before);
    append(text, std::strlen(text));
    append(percent + 1, std::strlen(percent + 1));
    std::memcpy(templ, result, n);
    templ[n] = 0;
}

void formatLong(int32_t value, char* dest) {
    // Work unsigned so that the most negative number has a magnitude too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    int n = 0;
    // Digits come out last first and are turned round at the end: -120 is collected as "021-".
    // Testing after the first digit lets 0 print as "0".
    do {
        dest[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) dest[n++] = '-';
    dest[n] = 0;
    std::reverse(dest, dest + n);
}

}  // namespace trail

// The clipboard, inside the process: one owner at a time, one block per
// format. What is put on it belongs to it until it is emptied.
#include "platform/win16/controls_internal.h"

namespace win16 {
namespace detail {
namespace {

struct ClipboardState {
    bool open = false;
    HWND openedBy, owner;
    std::map<UINT, HANDLE> data;
};
ClipboardState& cb() {
    static ClipboardState s;
    return s;
}

void release(UINT format, HANDLE h) {
    if (format == CF_BITMAP || format == CF_PALETTE) DeleteObject(HGDIOBJ{h.value});
    else GlobalFree(h);
}

}  // namespace

void resetClipboard() {
    cb() = ClipboardState{};  // the memory tables are reset beside it
}

}  // namespace detail

using namespace detail;

BOOL OpenClipboard(HWND h) {
    if (cb().open) return FALSE;
    cb().open = true;
    cb().openedBy = h;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!cb().open) return FALSE;
    cb().open = false;
    cb().openedBy = HWND{};
    return TRUE;
}

BOOL EmptyClipboard() {
    ClipboardState& s = cb();
    if (!s.open) return FALSE;
    for (auto& [format, h] : s.data) release(format, h);
    s.data.clear();
    s.owner = s.openedBy;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    ClipboardState& s = cb();
    if (!s.open || !format || !data) return HANDLE{};
    auto it = s.data.find(format);
    if (it != s.data.end() && it->second != data) release(format, it->second);
    s.data[format] = data;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    ClipboardState& s = cb();
    if (!s.open) return HANDLE{};
    auto it = s.data.find(format);
    return it == s.data.end() ? HANDLE{} : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return cb().data.count(format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
    return static_cast<int>(cb().data.size());
}

UINT EnumClipboardFormats(UINT format) {
    ClipboardState& s = cb();
    if (!s.open) return 0;
    auto it = s.data.upper_bound(format);
    return it == s.data.end() ? 0 : it->first;
}

HWND GetClipboardOwner() {
    return win(cb().owner) ? cb().owner : HWND{};
}

}  // namespace win16

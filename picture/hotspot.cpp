// Hot spots, the busy pointer, the screens' callbacks and the screen table.
#include <algorithm>
#include <new>

#include "picture/frame.h"
#include "picture/resources.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

namespace {

HotSpot* g_head = nullptr;
int g_busy = 0;
int g_savedStyle = 0;
ScreenCallbacks g_callbacks;
ScreenContext* g_context = nullptr;
constexpr Rect kPointerBounds{0, 0, 198, 318};

void link(HotSpot* s) {
    s->previous = nullptr;
    s->next = g_head;
    if (g_head) g_head->previous = s;
    g_head = s;
}

void unlink(HotSpot* s) {
    if (s->previous) s->previous->next = s->next;
    else if (g_head == s) g_head = s->next;
    if (s->next) s->next->previous = s->previous;
    s->next = s->previous = nullptr;
}

}  // namespace

HotSpot* AddHotSpot(HotSpot* block, int16_t id, HotSpotCallback callback, int32_t user, int16_t hotKey) {
    HotSpot* s = block;
    if (!s) {
        void* p = mycalloc(1, sizeof(HotSpot));
        if (!p) return nullptr;
        s = new (p) HotSpot;
    }
    link(s);
    s->id = id;
    s->callback = callback;
    s->user = user;
    s->hotKey = hotKey;
    return s;
}

void RemoveHotSpot(HotSpot* spot) {
    if (!spot) return;
    unlink(spot);
    myfree(spot);
}

void RemoveAllHotSpots() {
    while (g_head) RemoveHotSpot(g_head);
}

void MoveHotSpotToFront(HotSpot* spot) {
    if (!spot) return;
    unlink(spot);
    link(spot);
}

HotSpot* HotSpotAt(int v, int h) {
    for (HotSpot* s = g_head; s; s = s->next)
        if (!(s->flags & 1) && PtInRect(v, h, s->rect)) return s;
    return nullptr;
}

HotSpot* HotSpotByKey(int16_t code) {
    for (HotSpot* s = g_head; s; s = s->next)
        if (!(s->flags & 1) && s->hotKey == code) return s;
    return nullptr;
}

int ClickHotSpot(InputEvent& e) {
    if (g_busy > 0) return 0;
    HotSpot* s = HotSpotAt(e.v, e.h);
    if (s && s->callback) s->callback(s, 0);
    return 0;
}

void ClickAtPointer() {
    InputEvent e;
    e.type = 1;
    e.v = LastPointerV();
    e.h = LastPointerH();
    ClickHotSpot(e);
}

int HotSpotKey(int16_t* code) {
    if (g_busy > 0) return 0;
    int16_t c = *code;
    if (c >= 'a' && c <= 'z') c = static_cast<int16_t>(c - 'a' + 'A');
    *code = c;
    const int step = (c & 0x100) ? 1 : 7;
    int dh = 0, dv = 0;
    const int v = LastPointerV(), h = LastPointerH();
    auto limited = [](int from, int d, int lo, int hi) { return std::clamp(from + d, lo, hi) - from; };
    switch (c) {
    case '8': case 'A': case 'I': case 0x4048: case 0x4148: dv = limited(v, -step, kPointerBounds.top, kPointerBounds.bottom); break;
    case '2': case 'M': case 'Z': case 0x4050: case 0x4150: dv = limited(v, step, kPointerBounds.top, kPointerBounds.bottom); break;
    case '4': case 'J': case 0x404B: case 0x414B: dh = limited(h, -step, kPointerBounds.left, kPointerBounds.right); break;
    case '6': case 'K': case 0x404D: case 0x414D: dh = limited(h, step, kPointerBounds.left, kPointerBounds.right); break;
    case 13:
    case 32: ClickAtPointer(); break;
    default: {
        HotSpot* s = HotSpotByKey(c);
        if (s && s->callback) s->callback(s, 0);
        break;
    }
    }
    if (dh || dv) MovePointerBy(dh, dv);
    *code = 0;
    return 0;
}

void MoveHotSpotWithin(HotSpot* s, int dh, int dv, const Rect& b) {
    if (s->rect.left + dh < b.left) dh = b.left - s->rect.left;
    else if (s->rect.right + dh > b.right) dh = b.right - s->rect.right;
    if (s->rect.top + dv < b.top) dv = b.top - s->rect.top;
    else if (s->rect.bottom + dv > b.bottom) dv = b.bottom - s->rect.bottom;
    s->rect.left = static_cast<int16_t>(s->rect.left + dh);
    s->rect.right = static_cast<int16_t>(s->rect.right + dh);
    s->rect.top = static_cast<int16_t>(s->rect.top + dv);
    s->rect.bottom = static_cast<int16_t>(s->rect.bottom + dv);
}

void CentreHotSpotAt(HotSpot* s, int h, int v, const Rect& b) {
    const int dh = h - (s->rect.right - s->rect.left) / 2 - s->rect.left;
    const int dv = v - (s->rect.bottom - s->rect.top) / 2 - s->rect.top;
    MoveHotSpotWithin(s, dh, dv, b);
}

void MovePointerBy(int dh, int dv) {
    LastPointerH() = static_cast<int16_t>(LastPointerH() + dh);
    LastPointerV() = static_cast<int16_t>(LastPointerV() + dv);
    gx::setMousePosition(LastPointerH(), LastPointerV());
}

void BusyOn() {
    if (g_busy == 0) {
        g_savedStyle = gx::mouseStyle();
        gx::setMouseStyle(8, 255);
    }
    ++g_busy;
}

void BusyOff() {
    if (g_busy > 0 && --g_busy == 0) gx::setMouseStyle(g_savedStyle, 255);
}

int BusyCount() { return g_busy; }

void HidePointer() { gx::mouseHide(); }

void ShowPointer() {
    gx::mouseShow();
    gx::mouseShow();
}

ScreenCallbacks& Callbacks() { return g_callbacks; }

void SetScreenCallbacks(StepCallback a, StepCallback b, StepCallback c, MouseCallback d, KeyCallback e, StepCallback f) {
    if (g_callbacks.c) g_callbacks.c();
    g_callbacks = ScreenCallbacks{a, b, c, d, e, f};
    McpRequest(5);
    gx::clearEvents();
}

void GoToSelectedScreen() {
    HidePointer();
    g_callbacks = ScreenCallbacks{};
    ScreenTable& t = Screens();
    if (t.column >= 0 && t.column < kScreenColumns && t.entries[t.column].entry) t.entries[t.column].entry();
}

int ChangeScreen() {
    if (g_callbacks.c) g_callbacks.c();
    myfree(g_context);
    g_context = static_cast<ScreenContext*>(mycalloc(1, 134));
    if (!g_context) return -108;
    g_context->table = &Screens();
    ScreenTable& t = Screens();
    if (t.row == -1 && t.column == -1) {
        t.row = t.defaultRow;
        t.column = t.defaultColumn;
    }
    return 0;
}

ScreenContext* CurrentScreenContext() { return g_context; }

void ResetHotSpots() {
    RemoveAllHotSpots();
    g_busy = 0;
    g_callbacks = ScreenCallbacks{};
    myfree(g_context);
    g_context = nullptr;
}

}  // namespace picture

// Actors and animation scripts (see actors.h).
#include "picture/actors.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "picture/frame.h"
#include "picture/msgbox.h"

namespace picture {

namespace {

ActorState stateOf(const AnimActor* a) {
    return ActorState{a->visible, a->v, a->h, a->rect, a->source, a->image, a->mask, a->drawMode};
}

// Rectangles include their last row and column: source rows 0 to 9 placed at v = 20 cover 20 to
// 29.
void placeRect(AnimActor* a) {
    const int height = a->source.bottom - a->source.top + 1, width = a->source.right - a->source.left + 1;
    a->rect = Rect{a->v, a->h, static_cast<int16_t>(a->v + height - 1), static_cast<int16_t>(a->h + width - 1)};
}

Rect clipTo(const Rect& r, const Rect& area) {
    return Rect{std::max(r.top, area.top), std::max(r.left, area.left), std::min(r.bottom, area.bottom),
                std::min(r.right, area.right)};
}

// The buffer's first pixel stands for the corner of list.area, so screen positions are shifted by
// it.
void drawFrame(DisplayList& list, const FrameRecord& f, const Rect& src, int v, int h, int op) {
    if (!f.image) return;
    gx::copyBuffer(*f.image, src.left, src.top, src.right, src.bottom, list.buffer, h - list.area.left,
                   v - list.area.top, op);
}

}  // namespace

// Twenty characters give 2000 ms, which is 60 updates; ten or fewer get the least time, 30
// updates, and 255 or more get 765.
int CaptionUpdates(size_t length) {
    // A character's time in milliseconds and the caption speed (30 / speed
    // updates a second).
    constexpr int kCharacterMs = 100, kSpeed = 1;
    return std::max(static_cast<int>(std::min<size_t>(length, 255)) * kCharacterMs, 1000) * (30 / kSpeed) / 1000;
}

DisplayList& MainList() {
    static DisplayList list;
    return list;
}

void DrawActorState(DisplayList& list, const ActorState& s) {
    if (s.drawMode == -1) {
        // The mask's own rectangle is the frame's size from its origin.
        const Rect maskSrc{s.mask.rect.top, s.mask.rect.left, static_cast<int16_t>(s.mask.rect.top + s.source.bottom - s.source.top),
                           static_cast<int16_t>(s.mask.rect.left + s.source.right - s.source.left)};
        // The AND has to come first: it clears the actor's shape in the buffer and the OR fills
        // it. The other way round the mask would cut into the image just drawn.
        drawFrame(list, s.mask, maskSrc, s.v, s.h, gx::kOpAnd);
        drawFrame(list, s.image, s.source, s.v, s.h, gx::kOpOr);
    } else {
        drawFrame(list, s.image, s.source, s.v, s.h, s.drawMode);
    }
}

// The links are reset without freeing anything, so a list that still holds actors has to go
// through FreeDisplayList first. A kind of 0 selects the linear buffer.
void CreateDisplayList(DisplayList& list, const Rect& area, int kind) {
    list.first = list.last = nullptr;
    list.variable = 0;
    list.background = nullptr;
    list.callback = nullptr;
    list.area = area;
    if (gx::createBuffer(list.buffer, kind ? kind : gx::kBufferLinear, area.right - area.left + 1,
                         area.bottom - area.top + 1) != gx::kOk)
        FatalBox("  Sorry, out of memory.", 8);
}

void FreeDisplayList(DisplayList& list) {
    gx::deleteBuffer(list.buffer);
    while (list.first) RemoveActor(list, list.first);
}

// The new actor goes to the end of the list, which is the back of the picture, since RedrawArea
// paints from last to first. Frame tables and script are kept by pointer and have to outlive the
// actor.
AnimActor* AddActor(DisplayList& list, const uint8_t* script, uint32_t scriptSize, int index, FrameRecord* images,
                    FrameRecord* masks, int count, int16_t drawMode) {
    void* p = mycalloc(1, sizeof(AnimActor));
    if (!p) FatalBox("  Sorry, out of memory.", 8);
    auto* a = new (p) AnimActor;
    a->drawMode = drawMode;
    a->lastFrame = static_cast<int16_t>(count - 1);
    a->imageTable = images;
    a->maskTable = masks;
    if (images) a->image = images[0];
    if (masks) a->mask = masks[0];
    a->source = a->image.rect;
    placeRect(a);
    if (script) {
        // The script's start from its index entry.
        const uint32_t at = static_cast<uint32_t>(index) * 4 + 2;
        // Entry 3 is read at byte 14, low byte first. An entry not wholly inside the resource
        // leaves the actor without a script.
        if (at + 2 <= scriptSize) {
            a->script = script;
            a->scriptSize = scriptSize;
            a->offset = script[at] | script[at + 1] << 8;
        }
    }
    a->prev = list.last;
    if (list.last) list.last->next = a;
    else list.first = a;
    list.last = a;
    return a;
}

// Position 0 is the front, and a position past the end appends at the back. An actor passed in
// must already be unlinked, or its old neighbours would keep pointing at it.
AnimActor* InsertActor(DisplayList& list, AnimActor* actor, int position) {
    AnimActor* a = actor;
    if (!a) {
        void* p = mycalloc(1, sizeof(AnimActor));
        if (!p) FatalBox("  Sorry, out of memory.", 8);
        a = new (p) AnimActor;
    }
    AnimActor* at = list.first;
    for (int i = 0; at && i < position; ++i) at = at->next;
    if (!at) {
        a->prev = list.last;
        a->next = nullptr;
        if (list.last) list.last->next = a;
        else list.first = a;
        list.last = a;
        return a;
    }
    a->next = at;
    a->prev = at->prev;
    if (at->prev) at->prev->next = a;
    else list.first = a;
    at->prev = a;
    return a;
}

void UnlinkActor(DisplayList& list, AnimActor* a) {
    if (a->prev) a->prev->next = a->next;
    else list.first = a->next;
    if (a->next) a->next->prev = a->prev;
    else list.last = a->prev;
    a->next = a->prev = nullptr;
}

void RemoveActor(DisplayList& list, AnimActor* a) {
    if (!a) return;
    UnlinkActor(list, a);
    myfree(a);
}

void SetActorFrame(AnimActor* a, int n) {
    // One wrap in either direction: with frames 2 to 5, 6 becomes 2 and 1 becomes 5, so stepping
    // by one runs round the range.
    const int span = a->lastFrame - a->firstFrame + 1;
    if (n < a->firstFrame) n += span;
    else if (n > a->lastFrame) n -= span;
    if (n == a->currentFrame) return;
    if (n < a->firstFrame || n > a->lastFrame) return;  // a frame that one wrap does not bring into the range
    a->currentFrame = static_cast<int16_t>(n);
    if (a->imageTable) a->image = a->imageTable[n];
    if (a->maskTable) a->mask = a->maskTable[n];
    a->source = a->image.rect;
    placeRect(a);
    a->dirty = 1;
}

void SetActorAnimation(AnimActor* a, int first, int start, int last, ActorRoutine behaviour) {
    a->firstFrame = static_cast<int16_t>(first);
    a->lastFrame = static_cast<int16_t>(last);
    a->behaviour = behaviour;
    // A fresh range always takes its start frame.
    a->currentFrame = -1;
    SetActorFrame(a, start);
}

// With no steps the move happens at once. Otherwise only the fixed-point position and step are
// set, and StepActor has to be called once for each step.
void MoveActor(AnimActor* a, int steps, int dh, int dv) {
    if (steps == 0) {
        a->h = static_cast<int16_t>(a->h + dh);
        a->v = static_cast<int16_t>(a->v + dv);
        placeRect(a);
        if (a->v != a->previous.v || a->h != a->previous.h) a->dirty = 1;
        return;
    }
    a->accH = static_cast<int32_t>(static_cast<uint32_t>(a->h) << 16);
    a->accV = static_cast<int32_t>(static_cast<uint32_t>(a->v) << 16);
    // The 64-bit product keeps a large distance from overflowing. 10 pixels in 4 steps is 163840,
    // or 2.5 pixels a step.
    a->stepH = static_cast<int32_t>(static_cast<int64_t>(dh) * 65536 / steps);
    a->stepV = static_cast<int32_t>(static_cast<int64_t>(dv) * 65536 / steps);
}

namespace {
// 16.16 fixed point that wraps as the machine's 32-bit registers do.
int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

void StepActor(AnimActor* a) {
    a->accH = wrappingAdd(a->accH, a->stepH);
    a->accV = wrappingAdd(a->accV, a->stepV);
    // Adding a half rounds to the nearest pixel and makes up for the truncated division: from 0,
    // 10 pixels in 3 steps sum to 655359, one short of 10.0, and still land on 10.
    a->h = static_cast<int16_t>(wrappingAdd(a->accH, 0x8000) >> 16);
    a->v = static_cast<int16_t>(wrappingAdd(a->accV, 0x8000) >> 16);
    placeRect(a);
    if (a->v != a->previous.v || a->h != a->previous.h) a->dirty = 1;
}

void HideActor(AnimActor* a) {
    a->visible = 0;
    a->dirty = 1;
}

void ShowActor(AnimActor* a) {
    a->visible = 1;
    a->dirty = 1;
}

// Composes the area from back to front in the list's buffer and shows it with one copy.
// UpdateActors redraws from front to back, so actors behind this one have not had their turn and
// still stand on the screen in their previous state.
void RedrawArea(DisplayList& list, AnimActor* actor, const Rect& r, bool include) {
    Rect c = clipTo(r, list.area);
    if (c.top > c.bottom || c.left > c.right) return;
    if (list.background) list.background(&list, c);
    else gx::clearBuffer(list.buffer);
    // Behind the actor: its previous states; the actor itself now; in front: now.
    AnimActor* a = list.last;
    for (; a && a != actor; a = a->prev)
        if (a->previous.visible && SectRect(a->previous.rect, c)) DrawActorState(list, a->previous);
    if (actor) {
        if (include && actor->visible && SectRect(actor->rect, c)) DrawActorState(list, stateOf(actor));
        for (a = actor->prev; a; a = a->prev)
            if (a->visible && SectRect(a->rect, c)) DrawActorState(list, stateOf(a));
    }
    if (c.top < 0) c.top = 0;
    HidePointer();
    gx::copyToDisplay(list.buffer, c.left - list.area.left, c.top - list.area.top, c.right - list.area.left,
                      c.bottom - list.area.top, c.left, c.top);
    ShowPointer();
}

// Works in three passes: actors move, changed ones are drawn, then the after routines run and
// ended actors are removed. Moving them all first gives the drawing a previous and a present state
// for each.
void UpdateActors(DisplayList& list, const Rect* clip, bool animate, bool draw) {
    if (animate) {
        for (AnimActor* a = list.first; a; a = a->next) {
            a->dirty = 0;
            if (a->script) {
                // A script takes the place of the behaviour routine and of the frame and move
                // periods.
                pScriptor(list, a);
                continue;
            }
            a->previous = stateOf(a);
            if (a->behaviour) a->behaviour(a);
            if (a->framePeriod && ++a->frameCounter >= a->framePeriod) {
                SetActorFrame(a, a->currentFrame + 1);
                a->frameCounter = 0;
            }
            if (a->movePeriod && ++a->moveCounter >= a->movePeriod) {
                MoveActor(a, 0, a->moveDh, a->moveDv);
                a->moveCounter = 0;
            }
        }
    }
    if (draw) {
        if (clip) {
            // Nothing lies behind the last actor, so the whole area is drawn in present states.
            RedrawArea(list, list.last, *clip, true);
        } else {
            for (AnimActor* a = list.first; a; a = a->next) {
                if (a->dirty) {
                    // Old and new place go out in one copy, so the actor is not seen missing or
                    // twice in between.
                    if (a->previous.visible && a->visible) RedrawArea(list, a, UnionRect(a->previous.rect, a->rect), true);
                    else if (a->previous.visible) RedrawArea(list, a, a->previous.rect, true);
                    else if (a->visible) RedrawArea(list, a, a->rect, true);
                }
                if (a->captionChanged) {
                    if (!a->captionActive) RedrawArea(list, a, a->captionRect, true);
                    a->captionChanged = 0;
                }
            }
        }
    }
    if (animate) {
        for (AnimActor* a = list.first; a;) {
            // The link is read first because RemoveActor frees the actor. An after routine must
            // therefore not remove the actor that follows.
            AnimActor* next = a->next;
            if (a->after) a->after(a);
            if (a->endFlag) RemoveActor(list, a);
            a = next;
        }
    }
}

// Runs instructions until one needs time. Equal counters mean that the last instruction is
// finished and the one at offset starts now; unequal ones mean that it is still going, and this
// update counts as one more of its steps.
void pScriptor(DisplayList& list, AnimActor* a) {
    a->previous = stateOf(a);
    bool fresh = a->stepCounter == a->stepTarget;
    if (!fresh) ++a->stepCounter;
    auto scriptError = [&] {
        ErrorBox(-5000, "pScriptor");
        a->script = nullptr;
        a->offset = 0;
    };
    // The count keeps a script that loops without waiting from hanging the program; it ends in a
    // script error instead.
    for (int guard = 0;; ++guard) {
        if (!a->script) return;
        // An instruction must lie whole inside the resource and not be empty.
        if (guard > 1000 || a->offset + 2 > a->scriptSize) {
            scriptError();
            return;
        }
        const uint8_t* ins = a->script + a->offset;
        const int length = ins[0], op = ins[1];
        if (length < 2 || a->offset + length > a->scriptSize) {
            scriptError();
            return;
        }
        // Byte 0 is the length, byte 1 the operation, then come signed words, low byte first. A
        // word the length does not cover reads as 0: a length of 6 holds two.
        auto arg = [&](int i) { return 2 + 2 * i + 1 < length ? static_cast<int16_t>(ins[2 + 2 * i] | ins[3 + 2 * i] << 8) : int16_t{0}; };
        const int n = arg(0), av = arg(1), bv = arg(2);
        bool stop = false;
        switch (op) {
        case 0: break;
        case 1:
            if (fresh) {
                if (n == 0) {
                    a->stepCounter = a->stepTarget = 0;
                    break;
                }
                // The starting update counts as the first: a wait of 3 counts 1, 2, 3, and on the
                // third the line after the loop moves past it.
                a->stepCounter = 1;
                a->stepTarget = static_cast<int16_t>(n);
            }
            stop = true;
            break;
        case 2:
        case 3: {
            // Operation 2 gives a distance and 3 a target, which is turned into a distance from
            // where the actor is now.
            const int dh = op == 2 ? av : av - a->h, dv = op == 2 ? bv : bv - a->v;
            if (fresh) {
                if (n == 0) {
                    a->stepCounter = a->stepTarget = 0;
                    MoveActor(a, 0, dh, dv);
                    break;
                }
                a->stepTarget = static_cast<int16_t>(n);
                a->stepCounter = 1;
                MoveActor(a, n, dh, dv);
                StepActor(a);
            } else {
                StepActor(a);
            }
            stop = true;
            break;
        }
        case 4: SetActorFrame(a, n); break;
        case 5: SetActorFrame(a, a->currentFrame + 1); break;
        case 6: SetActorFrame(a, a->currentFrame - 1); break;
        case 7:
            // The body has already run once at the first arrival, so n = 3 jumps back three times
            // and plays it four times in all. With n = 0 the counter stays 0 and each arrival
            // jumps again, without end. An actor has one counter, so loops cannot be nested. The
            // jump counts bytes back from this instruction.
            if (a->loopCounter == 0) {
                a->loopCounter = static_cast<int16_t>(n);
                if (static_cast<uint32_t>(bv) > a->offset || bv <= 0) {
                    scriptError();  // a jump outside the script
                    return;
                }
                a->offset -= static_cast<uint32_t>(bv);
                fresh = true;
                continue;
            }
            if (--a->loopCounter != 0) {
                if (static_cast<uint32_t>(bv) > a->offset || bv <= 0) {
                    scriptError();
                    return;
                }
                a->offset -= static_cast<uint32_t>(bv);
                fresh = true;
                continue;
            }
            break;
        case 8: HideActor(a); break;
        case 9: ShowActor(a); break;
        // The variable belongs to the list, so one actor's script can release another's that waits
        // in operation 11.
        case 10: list.variable = static_cast<int16_t>(n); break;
        case 11:
            // With the target at 1, putting the counter back to 0 keeps the instruction
            // unfinished; the next update raises it to 1 and tests again.
            if (fresh) a->stepCounter = a->stepTarget = 1;
            if (list.variable != n) {
                a->stepCounter = 0;
                stop = true;
            }
            break;
        case 12:
            a->drawMode = static_cast<int16_t>(n);
            a->dirty = 1;
            break;
        case 13:
            if (list.callback) list.callback(static_cast<int16_t>(n));
            break;
        case 14:
            a->script = nullptr;
            a->offset = 0;
            return;
        case 15:
            // Captions are never drawn; the wait grows with the text's length.
            if (fresh) {
                char text[256] = {};
                if (a->captionTable) gtindstr(text, sizeof text, static_cast<uint16_t>(a->captionTable), n);
                a->captionActive = 1;
                a->dirty = 1;
                // Starting at 0, a caption of 30 updates holds the script for 31, this one
                // included. Without a table the text is empty and gets the least time.
                a->stepCounter = 0;
                a->stepTarget = static_cast<int16_t>(CaptionUpdates(std::strlen(text)));
            } else if (a->stepCounter >= a->stepTarget) {
                a->captionActive = 0;
                a->captionChanged = 1;
                a->dirty = 1;
            }
            stop = true;
            break;
        case 254:
            // A zero result ends only this update's run. To be called again, the callback has to
            // leave stepCounter and stepTarget unequal, or the script moves on below.
            if (a->scriptCallback && !a->scriptCallback(n, a, fresh)) stop = true;
            break;
        case 255:
            a->endFlag = 1;
            stop = true;
            break;
        default: ErrorBox(-5000, "pScriptor"); break;
        }
        if (stop) break;
        a->offset += static_cast<uint32_t>(length);
        fresh = true;
    }
    // A finished instruction is stepped over here, so that the next update starts the one after
    // it.
    if (a->script && a->stepCounter == a->stepTarget) a->offset += a->script[a->offset];
}

}  // namespace picture

// The retained-mode animator of the play area: a group holds a background,
// up to 15 overlays in front, and animation objects in drawing order; each
// update restores, redraws and copies only what changed. Also the rectangle
// lists of the attract sequence.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "reef/image.h"

namespace reef {

struct Point {
    int16_t h = 0, v = 0;
};

struct InfoRec {
    int frame = 0;
    bool visible = false;
    Point pnt, offset;
    win16::RECT rect{0, 0, 0, 0}, bounds{0, 0, 0, 0};
};

struct Object {
    InfoRec nw, old;  // the state to draw now, the state drawn last time
    const std::vector<uint16_t>* phases = nullptr;
    const IMAGE_LIST* images = nullptr;
    Point hotpoint;
    int width = 0;
    win16::RECT updater{0, 0, 0, 0};
    bool changedflag = false;
    int shapetype = 0;
    bool flippedflag = false;
    int curraction = 0, currphase = 0, endphase = 0;
    Point wherewas;
    FISH_DATA* reefdata = nullptr;
    int whichfish = -1;
    int32_t updowndelay = 0;
    uint32_t laststatus = 0;
    int32_t nextticks = 0;
    bool killfinished = false, outofbounds = false, killflag = false, inuse = false;
    int offset = 0;
    int32_t offsettimer = 0;
    Object *nextobject = nullptr, *prevobject = nullptr;
};

constexpr int kMaxObjects = 75;
constexpr int kMaxOverlays = 15;
constexpr int kAnimKinds = 95;

struct Group {
    bool backgroundvalid = false;
    bool waitupdate = false;
    win16::RECT portrect{0, 0, 0, 0}, bufrect{0, 0, 0, 0}, bigbufrect{0, 0, 0, 0};
    int backObjs = 0;
    std::array<IMAGE_LIST*, kMaxOverlays> backImage{};
    std::array<win16::RECT, kMaxOverlays> backR{};
    Object *firstobject = nullptr, *lastobject = nullptr;
};

struct PhaseInfoRec {
    std::vector<uint16_t> phases;
    bool hasPhases = false;
    IMAGE_LIST* images = nullptr;
    int need = 0;
    int frames = 0;
    bool locked = false, isProtected = false;
};

// Per-kind tables: hot points (RCDATA 128) and frame delays (RCDATA 7002).
struct AnimTables {
    std::array<Point, kAnimKinds> hotpoints{};
    std::array<std::array<uint16_t, 18>, kAnimKinds> delays{};
};
bool ReadHotPoints(std::span<const uint8_t> bytes, AnimTables& t);
bool ReadDelays(std::span<const uint8_t> bytes, AnimTables& t);
// A phase list: the boundary words before the first frame entry, each within
// the list and in order.
bool ReadPhaseList(std::span<const uint8_t> bytes, std::vector<uint16_t>& out);

extern std::array<Object, kMaxObjects> animobjects;
extern std::array<PhaseInfoRec, kAnimKinds> Phases;
extern AnimTables animTables;
extern bool waitforupdate;
// Where the kinds' pictures and phase lists come from (FISHRES and DATARES).
extern win16::HINSTANCE hAnimImgInst, hFAnimInst;
// The created fish's phase list and pictures (Create-A-Fish).
extern const std::vector<uint16_t>* createdPhases;
extern const IMAGE_LIST* createdImages;

int32_t TickCount();

void LoadAnimInit();
void LoadAnimShutdown();
bool LoadAnimFrames(int kind);
void UnloadAnimFrames(int kind);
void SetCreateaFishHotPoint();

Object* CreateAnimObject(Group* g, int kind, Point point, bool flipped, bool atEnd);
void StartSequence(Group* g, Object* o, int s);
int ContinueSequence(Group* g, Object* o);
void SetNextTicks(Object* o);
void SetAnimFrame(Group* g, Object* o, int frame);
void TrashAnimObject(Group* g, Object* o, bool dispose);

void AnimatorOpen(Group* g, win16::RECT rect);
void AnimatorClose(Group* g);
void AnimatorUpdate(Group* g, OFFSCREENBUFFER* buffer, const IMAGE_LIST* background, win16::HDC dc, bool repaintAll,
                    const win16::RECT* region);

Object* NewObject();
Object* AppendObject(Group* g, Object* o, bool atEnd);
Object* InsertObject(Group* g, Object* o, int position);
void RemoveObject(Group* g, Object* o);
void MoveToBack(Group* g, Object* o);
void DisposObject(Group* g, Object* o);
void ObjPntToRect(Object* o);
void MoveObj(Group* g, Object* o, int dx, int dy);
void ShowObj(Object* o);
void HideObj(Object* o);
bool CollideObj(const Object* o, const Object* other, win16::RECT* area);
int ObjectsInUse();

// Rectangle lists of the attract sequence.
void InitRects();
void AddRect(const win16::RECT& r);
void MergeRects();
void ClearRects(OFFSCREENBUFFER* buffer, const IMAGE_LIST* background, int state);
void EraseRects(OFFSCREENBUFFER* buffer, const IMAGE_LIST* background, int state);
void DrawRects(win16::HDC dc, const OFFSCREENBUFFER* buffer);
int RectCount();
int MergedCount();

// Draws an object's current picture: cut at row 320 and the buffer's width.
void FishToBuff(OFFSCREENBUFFER* buffer, const Object* o);
// Restores a rectangle of the background picture into the buffer.
void RestoreBackground(OFFSCREENBUFFER* buffer, const IMAGE_LIST* background, const win16::RECT& r);

}  // namespace reef

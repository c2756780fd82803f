// The actor and scene engine: fixed pools of actors, zones and walls, scene
// scripts that create them, the three-pass frame step with its message
// queue, hit tests and the depth-sorted drawing.
#pragma once

#include <array>
#include <cstdint>

#include "exhibit/engine/memory.h"
#include "exhibit/engine/rect.h"

namespace exhibit {

using Routine = void (*)();

// Routines take no arguments and return nothing, so one stored here can learn which actor it works
// for only from shared state such as CurrentActor.
struct Actor {
    uint8_t kind = 0;
    // Null until set, and a null Routine must not be called, so whoever runs it has to test it
    // first.
    Routine behaviour = nullptr;
    uint16_t messageMask = 0;
    Routine onMessage = nullptr;
    uint8_t flagsA = 0, flagsB = 0;
    uint16_t state = 0;
    // In 16.16 the high half holds whole units and the low half the fraction: 0x00018000 is 1.5.
    int32_t x = 0, y = 0, z = 0;  // 16.16
    int32_t vx = 0, vy = 0, vz = 0;
    // Slot numbers in Zones and Walls. Slot 0 is a real slot, so having none must be told by the
    // default -1 and not by zero.
    int16_t ownZone = -1, ownWall = -1;
    // LoadedSpriteSets has 16 entries and std::array does not check its subscript, so a value of
    // 16 or more would read past the table.
    uint16_t spriteSet = 0;
    uint16_t baseSequence = 0;
    int16_t sequence = -1;
    // 0x0180 is one and a half frames. Being signed 16-bit, the position ends just below frame
    // 128.
    int16_t animPos = 0;    // 8.8
    int16_t animSpeed = 0;  // 8.8
    uint8_t loops = 0;
    uint16_t blitFlags = 0;
    int32_t user0 = 0;
    std::array<uint8_t, 12> user1{};
};

struct Zone {
    uint8_t kind = 0;
    uint16_t value = 0;
    Routine test = nullptr;
    // A 16-bit field cannot hold a 16.16 position, so an actor's coordinates have to be brought to
    // the same scale before they are compared with these.
    int16_t x = 0, y = 0, width = 0, height = 0;
    std::array<uint8_t, 16> user{};
};

struct Wall {
    uint8_t kind = 0;
    Routine test = nullptr;
    int16_t x = 0, y = 0, width = 0, height = 0;
};

// The tables carry no lengths, so an index cannot be checked against them here; each must have an
// entry for every index used with it.
struct SceneTables {
    const Routine* actorInit = nullptr;
    const Routine* actorBehaviour = nullptr;
    const Routine* actorMessage = nullptr;
    const Routine* zoneInit = nullptr;
    const Routine* zoneTest = nullptr;
    const Routine* wallTest = nullptr;
};

struct SceneRecord {
    uint8_t actorKind = 0, zoneKind = 0, wallKind = 0;
    uint16_t messageMask = 0;
    int32_t x = 0, y = 0, z = 0;
    uint16_t flags = 0;
    int16_t zoneX = 0, zoneY = 0, zoneW = 0, zoneH = 0;
    int16_t wallX = 0, wallY = 0, wallW = 0, wallH = 0;
    uint16_t spriteSet = 0;
    uint16_t baseSequence = 0;
    int32_t user0 = 0;
};

struct Message {
    uint16_t code = 0;
    int32_t a = 0, b = 0;
    uint16_t c = 0, d = 0, e = 0;
};

constexpr int kMaxActors = 50, kMaxZones = 50, kMaxWalls = 30;

// These arrays never grow or move, so a pointer to an element stays valid, but it does not tell
// whether the slot is still in use.
extern std::array<Actor, kMaxActors> Actors;
extern std::array<Zone, kMaxZones> Zones;
extern std::array<Wall, kMaxWalls> Walls;
extern int ActorCount, ZoneCount, WallCount;
extern Actor* CurrentActor;
extern int CurrentActorIndex;
extern Zone* CurrentZone;
extern int CurrentZoneIndex;
extern Wall* CurrentWall;
extern int CurrentWallIndex;
extern Message* CurrentMessage;
extern int Pass;
extern int32_t HitDX, HitDY;
extern bool RebuildStage, ResortActors, KeepClip;
extern Box PlayArea;
extern std::array<int32_t, 100> ModuleState;
// The module's loaded sprite sets, indexed by an actor's spriteSet.
extern std::array<Handle, 16> LoadedSpriteSets;

void ResetActors();
void StartScene(const SceneRecord* script, const SceneTables& tables);
void AddScene(const SceneRecord* script);
Actor* CreateFromRecord(const SceneRecord& record);
void FreeActor(int index);
void ClearScene();
void ClearMarkedActors();

// None of the calls in this group takes an actor. They can find their target only through shared
// state, which must therefore name the intended actor before the call.
void MoveBy(int32_t dx, int32_t dy, int32_t dz);
void MoveTo(int32_t x, int32_t y, int32_t z);
void MoveAndAccelerate(int32_t dx, int32_t dy, int32_t dz);
void Accelerate(int32_t dx, int32_t dy, int32_t dz);
void SetVelocity(int32_t vx, int32_t vy, int32_t vz);
void ChangeVelocity(int32_t vx, int32_t vy, int32_t vz);
void PlaceAttachments(int32_t x, int32_t y);

void SetAnim(uint16_t state, int rel, int loops, int speed, uint16_t flags);
void PlayAnim(uint16_t state, int rel, int loops);
void LoopAnim(uint16_t state, int rel);
void HoldAnim(uint16_t state, int rel);
void SetAnimAbs(uint16_t state, int seq, int loops, int speed, uint16_t flags);
void PlayAnimAbs(uint16_t state, int seq, int loops);
void LoopAnimAbs(uint16_t state, int seq);
void HoldAnimAbs(uint16_t state, int seq);
void SetSequence(uint16_t state, int rel);

Message* PostMessage(int cls);
int PostCopy(int cls, const Message& m);
int PostFull(int cls, uint16_t code, int32_t a, int32_t b, uint16_t c, uint16_t d);
int PostCode(int cls, uint16_t code, uint16_t c);
int PostCode2(int cls, uint16_t code, uint16_t c, uint16_t d);
int PostCodeLong(int cls, uint16_t code, int32_t value, uint16_t e);
int PostCodeAB(int cls, uint16_t code, int32_t a, int32_t b);
void ClearMessages();

int ZoneHit();
int ZoneHitDepth();
int WallHitDepth();
int WallCrossLeft();
int WallCrossRight();
int WallCrossUp();
int WallCrossDown();

int Random(int lo, int hi);

void RunActors();
void DrawActors();
// The animation step of DrawActors for one actor whose sequence has n frames.
void AdvanceAnimation(Actor& a, int n);

}  // namespace exhibit

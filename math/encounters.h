// Encounters: up to five groups of creatures that walk in from the edges of
// the view and close in on the dog in formation; the player frimbulates them
// on the calculator by naming how many there are.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "math/celset.h"

namespace frimble {

class CSprite;
class CSpriteWorld;
class TProblemGenerator;

struct Node {
    CSprite* value = nullptr;
    Node* previous = nullptr;
    Node* next = nullptr;
    ~Node();
};

// Newest first: position n counts from the head, starting at 1.
class CList {
public:
    CList() = default;
    ~CList();
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    void PushFront(CSprite* value);
    void RemoveAt(int n);
    CSprite* At(int n) const;
    // The position of a value (0 when not held).
    int Find(const CSprite* value) const;

private:
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
};

// A group's formation offset of creature j (1-based) among count.
struct Offset {
    int dx, dy;
};
Offset FormationOffset(int count, int j);

class CFrimGrp {
public:
    // count creatures of `kind` at (x, y), added to `world` and shown.
    CFrimGrp(CSpriteWorld& world, int kind, int formation, int x, int y, int count);
    virtual ~CFrimGrp();
    CFrimGrp(const CFrimGrp&) = delete;
    CFrimGrp& operator=(const CFrimGrp&) = delete;
    // A creature the world deleted leaves the list.
    void Forget(CSprite* creature);
    virtual void Steer(int x, int y, bool armed);
    int Frimbulate(int n);
    // Every creature vanishes (sequence 7), the last first.
    void Dismiss();
    // Every creature plays n (a miss makes them jeer).
    void PlayAll(int n);

    int count() const { return count_; }
    int kind() const { return kind_; }
    int formation() const { return formation_; }
    int counter() const { return counter_; }
    CSprite* creature(int j) const { return list_.At(j); }

private:
    // Takes the creature at position n out of the list.
    void release(int n);
    CList list_;
    int count_ = 0;
    int formation_;
    int counter_ = 0;
    int targetX_, targetY_;
    int kind_;
};

class CEncounter {
public:
    static constexpr int kMaxGroups = 5;
    // The view at the encounter's start; right and bottom move 16 in.
    CEncounter(CSpriteWorld& world, const CelRect& view);
    ~CEncounter();
    CEncounter(const CEncounter&) = delete;
    CEncounter& operator=(const CEncounter&) = delete;

    // The creature kind of a level (level 8 draws one of the others).
    static int KindForLevel(int level, int highestLevel);
    // False when no side of the area has a free point or five groups exist.
    bool AddGroup(int kind, int formation, int count);
    // Groups from the generator's encounter problem; the creatures placed,
    // and the problem's operation (1, 2, 4, 8) in `operation`.
    int Populate(TProblemGenerator& generator, int level, int highestLevel, int& operation);
    int TotalCount() const;
    void SteerAll(int x, int y);
    int Frimbulate(int n);
    void DismissAll();
    void PlayAll(int n);
    int groupCount() const { return groupCount_; }
    CFrimGrp* group(int i) const { return groups_[static_cast<size_t>(i)].get(); }
    const CelRect& area() const { return area_; }

private:
    CSpriteWorld& world_;
    std::array<std::unique_ptr<CFrimGrp>, kMaxGroups> groups_;
    CelRect area_;
    int groupCount_ = 0;
};

}  // namespace frimble

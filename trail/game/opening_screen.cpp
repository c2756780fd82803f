/*
 * Plays the opening as tables of records, one small operation each, stepped by a single alarm.
 * startTable loads a table's pictures; run, called from the alarm event, performs records until
 * one has a delay, then sets the alarm for the rest. Op 2 moves to another table, op 0 leaves for
 * the journal, and a click jumps to the last table. Sprites on the stage use pictures held in
 * pictures_, so they have to come off before those are released.
 */
#include "trail/game/opening_screen.h"

#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gamedialogs.h"
#include "trail/engine/shell.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mediaobject.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"
#include "trail/game/journal_store.h"
#include "trail/game/screen_support.h"

namespace trail {

namespace {

// Op 5's first number is the index of an earlier record in the same table: here 1 is the op 4
// sprite of the second record. A record put in before that one shifts the number.
constexpr OpeningOp kTitle[] = {
    {1, 36020, 0, 0, 0, 0, 1},      {4, 5001, 5003, 2, 450, 300, 90}, {3, 36001, 600, 0, 50, 50, 1},
    {5, 1, 0, 4, 0, 0, 1},          {6, 36100, 0, 0, 0, 0, 1},        {4, 36021, 36021, 3, 120, 70, 300},
    {2, 1, 0, 0, 0, 0, 0},
};
constexpr OpeningOp kStory[] = {
    {1, 36000, 0, 0, 0, 0, 1},          {3, 36017, 170, 0, 21, 188, 10},   {6, 36001, 0, 0, 0, 0, 150},
    {6, 36002, 0, 0, 0, 0, 90},         {3, 36012, 170, 0, 425, 190, 90},  {6, 36003, 0, 0, 0, 0, 150},
    {3, 36013, 170, 0, 370, 9, 150},    {4, 36005, 36005, 1, 300, 170, 5}, {6, 36004, 0, 0, 0, 0, 240},
    {4, 36021, 36021, 3, 320, 190, 180}, {3, 36018, 170, 0, 160, 97, 60},  {9, 0, 0, 0, 0, 0, 10},
    {6, 36005, 0, 0, 0, 0, 120},        {4, 36007, 36007, 0, 0, 250, 0},   {4, 36006, 36006, 1, 188, 319, 0},
    {4, 36019, 36019, 0, 93, 331, 180}, {1, 36000, 0, 0, 0, 0, 1},         {6, 36006, 0, 0, 0, 0, 10},
    {3, 36014, 170, 0, 28, 19, 180},    {3, 36008, 170, 0, 356, 120, 180}, {3, 36009, 170, 0, 140, 162, 180},
    {3, 36010, 170, 0, 242, 26, 120},   {6, 36007, 0, 0, 0, 0, 60},        {3, 36015, 180, 0, 138, 58, 60},
    {9, 0, 0, 0, 0, 0, 10},             {2, 2, 0, 0, 0, 0, 0},
};
// The speech right after op 8 belongs to it, and its delay of 600 replaces the 1 of the op 8
// record; op 9 then waits for that speech to end.
constexpr OpeningOp kDeparture[] = {
    {1, 36020, 0, 0, 0, 0, 1},       {8, 36002, 36002, 1, 287, 55, 1},   {6, 36101, 0, 0, 0, 0, 600},
    {9, 0, 0, 0, 0, 0, 10},          {4, 5011, 5013, 5, 100, 300, 1},    {6, 36000, 0, 0, 0, 0, 120},
    {4, 36003, 36003, 1, 180, 280, 90}, {3, 36004, 170, 0, 160, 40, 120}, {2, 3, 0, 0, 0, 0, 0},
};
constexpr OpeningOp kLast[] = {
    {1, 4000, 0, 0, 0, 0, 1},
    {4, 37500, 37500, 2, 110, 100, 120},
    {10, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 0, 0},
};

// Has to agree with perform: an op 3, 4 or 8 whose picture is not loaded through this test shows
// nothing.
bool takesPicture(uint16_t op) { return op == 1 || op == 3 || op == 4 || op == 8; }

}  // namespace

std::span<const OpeningOp> openingTable(int table) {
    switch (table) {
    case kTitleTable: return kTitle;
    case kStoryTable: return kStory;
    case kDepartureTable: return kDeparture;
    case kLastTable: return kLast;
    default: return {};
    }
}

TimedSprite::TimedSprite(Stage* stage, CelSource* source, uint32_t lifetime)
    : Sprite(stage, source), lifetime_(lifetime), start_(gameTick()) {}

void TimedSprite::tick() {
    if (visible && gameTick() - start_ >= lifetime_) hide();
    Sprite::tick();
}

// The figure moves while the speech is louder than level 4 and holds still in its pauses; with no
// speech object it moves all the time.
void TalkingSprite::tick() {
    if (!speech || speech->getLevel() > 4) animate();
}

OpeningScreen::OpeningScreen(uint16_t value) {
    // Read before newGame below, so the name dialog can offer it whatever the new game does to the
    // context.
    name_ = game().copyPlayerName();
    if (gAlarmSet) alarm_ = gAlarmSet->add(1);
    startTable(value != 0 ? kLastTable : kTitleTable);
    if (gGameDocument) {
        gGameDocument->newGame();
        gGameDocument->setDirty(0);
    }
}

OpeningScreen::~OpeningScreen() {
    stopSpeech();
    if (gMainStage) gMainStage->removeAll();
    talker_ = nullptr;
    releaseTable();
    if (gAlarmSet && alarm_ >= 0) gAlarmSet->remove(alarm_);
}

// Takes the background off the stage before releasing it, or the stage would keep a released
// picture. The pointers are cleared as they go, so a second call releases nothing twice.
void OpeningScreen::releaseTable() {
    if (gMainStage && gMainStage->background == background_) gMainStage->background = nullptr;
    if (background_) releaseCached(background_);
    background_ = nullptr;
    for (CelSource*& p : pictures_) {
        if (p) releaseCached(p);
        p = nullptr;
    }
}

// Slot i of pictures_ belongs to record i, and slots of ops without a picture stay empty. Loading
// stops at op 0 or 2, where the table's run ends.
void OpeningScreen::startTable(int table) {
    table_ = table;
    index_ = 0;
    const auto records = openingTable(table);
    for (size_t i = 0; i < records.size() && i < pictures_.size(); ++i) {
        if (records[i].op == 0 || records[i].op == 2) break;
        if (takesPicture(records[i].op)) pictures_[i] = acquirePicture(records[i].a);
    }
    if (gScreenManager) {
        if (table == kTitleTable) gScreenManager->stopMusic();
        else gScreenManager->playMusic(2);
    }
}

void OpeningScreen::changeTable(int table) {
    // The sprites go before the pictures they show.
    if (gMainStage) gMainStage->removeAll();
    talker_ = nullptr;
    releaseTable();
    // A click can come while an alarm is pending; it is removed here, as the add below overwrites
    // its number.
    if (gAlarmSet && alarm_ >= 0) gAlarmSet->remove(alarm_);
    alarm_ = -1;
    if (table < kTitleTable || table > kLastTable) return;  // the opening stops here
    if (gAlarmSet) alarm_ = gAlarmSet->add(1);
    startTable(table);
}

void OpeningScreen::stopSpeech() {
    // The talking sprite reads this pointer in its tick, so it is cleared before the sound is
    // released.
    if (talker_) talker_->speech = nullptr;
    if (!speech_) return;
    speech_->stop();
    releaseCached(speech_);
    speech_ = nullptr;
}

void OpeningScreen::playSpeech(uint16_t id) {
    if (speechless()) return;
    stopSpeech();
    // With speech not allowed, the earlier one has still been stopped; the talking sprite then
    // gets null and keeps moving.
    if (speechAllowed()) {
        speech_ = acquireSound(kSoundSpeech, id);
        if (speech_) speech_->play(false);
    }
    if (talker_) talker_->speech = speech_;
}

// Order matters: the opening paragraph is left out while the name is empty, and the arrival
// paragraph takes its place from the location set here, giving "Arrived at Seattle. " for place 0.
void OpeningScreen::nameAndJournal() {
    std::string name = name_;
    showNameDialog(name);
    GameContext& g = game();
    g.setPlayerName(name);
    if (gJournalStore) gJournalStore->addJournalEntry(JournalStore::kOpening, 0);
    g.setLocation({200, 0, 4000});
    g.markPlaceVisited(4);
    g.setStoryFlag(0);
    if (gJournalStore) gJournalStore->addJournalEntry(JournalStore::kArrival, 0);
}

// Returns false when the record has to run again, which op 9 does while a speech is playing; run
// then leaves index_ where it is.
bool OpeningScreen::perform(const OpeningOp& r, size_t index) {
    CelSource* picture = index < pictures_.size() ? pictures_[index] : nullptr;
    switch (r.op) {
    case 1:
        if (background_) releaseCached(background_);
        background_ = acquirePicture(r.a);
        if (gMainStage && background_) gMainStage->setBackground(background_);
        shell().invalidateWindow();
        break;
    case 3:
        if (gMainStage && picture) {
            auto* sprite = new TimedSprite(gMainStage, picture, r.b);
            sprite->moveTo(static_cast<int16_t>(r.d), static_cast<int16_t>(r.e));
            sprite->show();
        }
        break;
    case 4:
    case 8:
        if (gMainStage && picture) {
            AnimatedSprite* sprite = r.op == 8 ? new TalkingSprite(gMainStage, picture, r.b)
                                               : new CelAnimSprite(gMainStage, picture, r.b);
            sprite->moveTo(static_cast<int16_t>(r.d), static_cast<int16_t>(r.e));
            sprite->id = static_cast<uint32_t>(index);
            sprite->startSequence(static_cast<int16_t>(r.c), -1);
            if (r.op == 8) talker_ = static_cast<TalkingSprite*>(sprite);
        }
        break;
    case 5:
        if (auto* sprite = dynamic_cast<AnimatedSprite*>(stageSprite(r.a)))
            sprite->startSequence(static_cast<int16_t>(r.c), -1);
        break;
    case 6: playSpeech(r.a); break;
    case 9:
        if (speech_ && speech_->state() == kMediaBusy) return false;  // the same record again
        if (talker_) talker_->hide();
        break;
    case 10: nameAndJournal(); break;
    default: break;
    }
    return true;
}

// Records with delay 0 run on in the same call, so several sprites can appear together; a delay
// ends the call and the next alarm goes on at index_. An op 9 with delay 10 looks at the speech
// again every 10 ticks.
void OpeningScreen::run() {
    if (gAlarmSet && alarm_ >= 0) gAlarmSet->remove(alarm_);
    alarm_ = -1;
    for (;;) {
        const auto records = openingTable(table_);
        if (index_ >= records.size()) return;
        const OpeningOp& r = records[index_];
        if (r.op == 0) {
            queueScreen(1, 500, 1);
            return;
        }
        if (r.op == 2) {
            // Without speech the title's jump to table 1 goes straight to the last table.
            const int next = r.a == 1 && speechless() ? int{kLastTable} : int{r.a};
            changeTable(next);
            // changeTable has already reset index_ and set the alarm; going on would run the new
            // table's first record at once.
            return;
        }
        uint16_t delay = r.delay;
        if (!perform(r, index_)) {
            if (gAlarmSet) alarm_ = gAlarmSet->add(static_cast<int16_t>(delay ? delay : 1));
            return;
        }
        ++index_;
        // The talking sprite's record takes the next one as its speech, which
        // then counts as run, with its own delay.
        if (r.op == 8 && index_ < records.size()) {
            playSpeech(records[index_].a);
            delay = records[index_].delay;
            ++index_;
        }
        if (delay > 0) {
            if (gAlarmSet) alarm_ = gAlarmSet->add(static_cast<int16_t>(delay));
            return;
        }
    }
}

uint32_t OpeningScreen::handleEvent(uint32_t event, uint32_t) {
    switch (eventCode(event)) {
    case kEventMouseDown:
        stopSpeech();
        // In the last table a click stops the speech and nothing else, so a repeated click does
        // not restart the table.
        if (table_ != kLastTable) changeTable(kLastTable);
        return 1;
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventAlarm:
        if (static_cast<int16_t>(eventValue(event)) == alarm_) run();
        return 1;
    case kEventSuspend:
        kept_.keep();
        return 1;
    case kEventResume:
        kept_.restore();
        return 1;
    default: return 0;
    }
}

}  // namespace trail

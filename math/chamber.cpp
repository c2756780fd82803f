/*
 * Runs the puzzle chamber pane from opening to exit. The constructor builds window, pictures and
 * text boxes and asks for a problem; RightAnswer and WrongAnswer then carry the play on, while
 * Paint redraws from the current state. Progress is kept in the game record, not in the pane, so a
 * reopened chamber goes on at its stage. The ending is split: RightAnswer sets finishing_, and
 * Step shows the last pictures once the sound has stopped.
 */
#include "math/chamber.h"

#include "math/frimpane.h"
#include "math/problems.h"
#include "math/shell.h"

namespace frimble {

using namespace win16;

namespace {

struct ChamberTexts {
    CelRect question, story;
};

// The text boxes of the chambers of maps 1000 .. 5000.
constexpr ChamberTexts kTexts[5] = {
    {{60, 80, 350, 120}, {45, 120, 350, 300}},
    {{60, 60, 330, 100}, {70, 100, 340, 300}},
    {{60, 78, 340, 118}, {70, 118, 340, 300}},
    {{85, 30, 340, 70}, {70, 70, 340, 300}},
    {{70, 30, 340, 70}, {70, 70, 340, 300}},
};

bool inside(const CelRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Keeps the left edge and the bottom fixed while the height varies: a picture 100 high gets top
// 203. Without a picture the rectangle is empty.
CelRect placeAtBottom(CImage& picture) {
    const Picture* p = picture.current();
    const int w = p ? p->width : 0, h = p ? p->height : 0;
    return {152, 303 - h, 152 + w, 303};
}

}  // namespace

CPuzzlePane::CPuzzlePane(CModule* scene, ChamberHost* host, TProblemGenerator* generator, int chamber)
    : CPane(scene, {4, 3, 396, 313}), host_(host), generator_(generator), chamber_(chamber - 1) {
    CreatePaneWindow("PUZZLEWINDOW", 4, 3, 392, 310, WS_CHILD, "Couldn't create the Puzzle Chamber window.");
    if (window) BringWindowToTop(window);
    const int16_t map = host_ ? host_->MapId() : 1000;
    chamberPicture_ = std::make_unique<CImage>(static_cast<int16_t>(map + 500), 1);
    // Frame 1 has to be current before the button's size is read from it.
    chamberPicture_->SetFrame(1);
    const Picture* button = chamberPicture_->current();
    buttonRect_ = {282, 247, 282 + (button ? button->width : 0), 247 + (button ? button->height : 0)};
    const int s = stage();
    // Stages 0, 1 and 2 rest on pictures 1, 3 and 5, a finished chamber on 9.
    stagePicture_ = LoadStage(s >= 3 ? 9 : 2 * s + 1);
    stageRect_ = placeAtBottom(*stagePicture_);
    const ChamberTexts& t = kTexts[std::clamp(map / 1000 - 1, 0, 4)];
    const COLORREF colour = map == 2000 || map == 3000 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    questionBox_ = std::make_unique<CTextBox>(" ", t.question, TextStyle{program().bigUnderlined, colour}, true);
    storyBox_ = std::make_unique<CTextBox>(" ", t.story, TextStyle{program().bigNormal, colour}, true);
    NewProblem();
    Invalidate();
    if (owner) owner->PlaySound(1028, 10);
}

CPuzzlePane::~CPuzzlePane() = default;

int CPuzzlePane::stage() const {
    const CFrimGame* g = program().game.get();
    return g && chamber_ >= 0 && chamber_ < 3 ? std::clamp<int>(g->chamberStages[static_cast<size_t>(chamber_)], 0, 3)
                                              : 0;
}

// Without a game record this does nothing and stage() stays 0. chamber_ is one less than the
// constructor's argument, so it indexes the array directly.
void CPuzzlePane::SetStage(int s) {
    CFrimGame* g = program().game.get();
    if (g && chamber_ >= 0 && chamber_ < 3) g->chamberStages[static_cast<size_t>(chamber_)] = static_cast<int16_t>(s);
}

int16_t CPuzzlePane::stagePicture() const { return stagePicture_ ? stagePicture_->id() : 0; }

std::unique_ptr<CImage> CPuzzlePane::LoadStage(int k) {
    const int16_t map = host_ ? host_->MapId() : 1000;
    // Map 2000 and k 3 load picture 2503; k 0 would be the chamber picture itself.
    return std::make_unique<CImage>(static_cast<int16_t>(map + 500 + k), 1);
}

void CPuzzlePane::DrawStage(CImage& picture) {
    stageRect_ = placeAtBottom(picture);
    picture.DrawToWindow(window, stageRect_);
}

void CPuzzlePane::DrawChamber() {
    chamberPicture_->SetFrame(0);
    chamberPicture_->DrawToWindow(window, {0, 0, 392, 310});
    chamberPicture_->SetFrame(1);
    chamberPicture_->DrawToWindow(window, buttonRect_);
}

void CPuzzlePane::NewProblem() {
    if (CFrimbulatorPane* calculator = host_ ? host_->Calculator() : nullptr) calculator->NewQuiz();
}

void CPuzzlePane::Paint() {
    DrawChamber();
    // In a finished chamber the texts take the place of the picture, unless showTexts_ is off, as
    // it is after a finale in this pane. stagePicture_ is null while that finale waits for Step.
    if ((stage() < 3 || !showTexts_) && stagePicture_) DrawStage(*stagePicture_);
    if (showTexts_ && generator_) {
        questionBox_->SetText(generator_->questionText());
        storyBox_->SetText(generator_->storyText());
        questionBox_->Draw(window);
        storyBox_->Draw(window);
    }
    // The strip under the pane.
    HDC dc = GetDC(program().mainWindow);
    // The strip lies below the pane's own window, so it is drawn through the main window's device
    // context, which must be released again.
    if (dc) {
        const RECT strip{0, 313, 396, 317};
        FillRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(program().mainWindow, dc);
    }
}

void CPuzzlePane::MouseDown(int y, int x) {
    CFrimbulatorPane* calculator = host_ ? host_->Calculator() : nullptr;
    if (calculator && calculator->State() == kCalling) return;
    if (inside(buttonRect_, x, y)) pressState_ = 1;
    mouseHeld_ = true;
}

void CPuzzlePane::MouseUp(int y, int x) {
    if (inside(buttonRect_, x, y) && pressState_ == 1) {
        SetWaitCursor();
        // Posted, not sent, so the message is handled after this method has finished with the
        // pane's members.
        PostMessage(program().mainWindow, WM_SCENEEVENT, kCloseChamberMessage, 1);
        if (owner) owner->PlaySound(1029, 10);
        if (CFrimGame* g = program().game.get(); g && !g->encounterActive) {
            g->lastEncounterClock = GameClock();
            g->lastEncounterFrame = 0;
        }
    }
    // Reset wherever the button is let go; leaving takes both a press and a release on the exit
    // button.
    mouseHeld_ = false;
    pressState_ = -1;
}

void CPuzzlePane::Step() {
    if (mouseHeld_ && pressState_ == 1) {
        chamberPicture_->SetFrame(inside(buttonRect_, pointerX, pointerY) ? 2 : 1);
        chamberPicture_->DrawToWindow(window, buttonRect_);
    }
    // Waits for the stage sound to end. Clearing finishing_ keeps this from repeating, and picture
    // 9 is held for later repaints.
    if (finishing_ && !(owner && owner->SoundPlaying())) {
        stagePicture_ = LoadStage(8);
        DrawStage(*stagePicture_);
        if (owner) owner->PlaySound(1083, 10);
        stagePicture_ = LoadStage(9);
        DrawStage(*stagePicture_);
        finishing_ = false;
    }
}

void CPuzzlePane::RightAnswer() {
    wrongCount_ = 0;
    const int s = stage();
    if (s >= 3) {
        if (owner) owner->PlaySound(1099, 10);
    } else {
        stagePicture_.reset();
        SetStage(s + 1);
        DrawChamber();
        // From stage 0 this draws picture 2 at once and keeps 3 for repaints; from stage 2 it is
        // 6, then 7. DrawChamber before it paints over the old picture.
        DrawStage(*LoadStage(2 * (s + 1)));
        stagePicture_ = LoadStage(2 * (s + 1) + 1);
        if (owner) owner->PlaySound(1081, 10);
        if (s + 1 == 3) {
            finishing_ = true;
            showTexts_ = false;
            DrawStage(*stagePicture_);
            stagePicture_.reset();
            const CFrimGame* g = program().game.get();
            // goalChoiceA counts chambers from 1, chamber_ from 0.
            if (host_) host_->PlaceReward(g && g->goalChoiceA == chamber_ + 1);
        }
    }
    // The next problem and the repaint are held back while the finale is pending.
    if (!finishing_) {
        NewProblem();
        Invalidate();
    }
    if (host_) host_->EndEncounter();
}

void CPuzzlePane::WrongAnswer() {
    ++wrongCount_;
    if (owner) owner->PlaySound(stage() >= 3 ? 1086 : 1082, 10);
    // The fourth wrong answer without a right one in between brings a new problem, and the count
    // starts over.
    if (wrongCount_ >= 4) {
        wrongCount_ = 0;
        NewProblem();
        Invalidate();
    }
}

}  // namespace frimble

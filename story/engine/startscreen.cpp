/*
 * Runs the picture start screen, the start menu and a few small modal dialogs. StartScreen turns
 * mouse and key events into a pointer position, which StartChoiceAt matches to one of five
 * rectangles; StartMenu gets the same choice from a dialog item. Both leave the work to runAction
 * and go round again when it fails, except that the menu handles quitting itself through a shared
 * flag. The dialogs hand back an item number, a page number or whether the music changed.
 */
#include "story/engine/startscreen.h"

#include <cstdio>
#include <string>

#include "story/engine/app.h"
#include "story/engine/dialogitems.h"
#include "story/engine/display.h"
#include "story/engine/editorlink.h"
#include "story/engine/pageview.h"
#include "story/engine/undo.h"
#include "story/engine/music.h"

namespace story {

namespace {

constexpr uint16_t kAltM = 0x3200;
constexpr uint16_t kAboutBox = 128, kStartMenuId = 130, kNewPageKind = 131;
constexpr int kMusicGroup = 15;  // none and the 14 moods
// Items 7 to 21 are the title group and 22 to 36 the ending group; an item less its group's first
// is the mood.
constexpr int kTitleFirst = 7, kEndingFirst = kTitleFirst + kMusicGroup;

// Runs a start action: 1 new, 2 open (to finish), 3 print, 4 read, 5 quit.
bool runAction(int action) {
    switch (action) {
        case 1:
            return NewStory();
        case 2:
            return OpenStory();
        case 3:
            return PrintFromStartMenu();
        case 4:
            return ReadStory();
        case 5:
            QuitProgram();
        default:
            return false;
    }
}

// Does nothing while quiet is set. Switching back on leaves music that is already playing alone.
void flipMusic() {
    AppState& a = app();
    if (a.quiet) return;
    a.musicOff = !a.musicOff;
    if (a.musicOff)
        StopMusic();
    else if (!MusicPlaying())
        PlayMusic(0, true);
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// The table is in SetRect's order: left, top, right, bottom. A choice outside 1 to 5 gets a Rect
// as it is constructed.
Rect StartChoiceRect(int choice) {
    static const int kRects[5][4] = {
        {65, 11, 250, 42}, {65, 42, 250, 75}, {65, 75, 250, 110}, {65, 110, 250, 147}, {65, 147, 250, 182}};
    Rect r;
    if (choice >= 1 && choice <= 5) {
        const int* k = kRects[choice - 1];
        SetRect(r, k[0], k[1], k[2], k[3]);
    }
    return r;
}

int StartChoiceAt(Point p) {
    for (int c = 1; c <= 5; ++c)
        if (PtInRect(p, StartChoiceRect(c))) return c;
    return 0;
}

// False means a miss, a press TrackButton did not confirm or a failed action; a caller that must
// know a miss asks StartChoiceAt as well.
bool StartScreenClick(Point p) {
    const int choice = StartChoiceAt(p);
    if (choice == 0) return false;
    DrawPort* before = GetPort();
    SetPort(nullptr);  // the choices are on the whole screen
    const bool inside = TrackButton(-1, StartChoiceRect(choice), 4);
    // Put back before the action runs, so that the action starts in the caller's port.
    SetPort(before);
    return inside && runAction(choice);
}

bool StartScreen() {
    // Points are v, h: this is 10 pixels inside choice 1 (11 + 10, 65 + 10), the spot Tab also
    // goes to.
    SetMouseLoc(Point{21, 75});
    RefreshScreen();
    if (Faded()) FadeIn();
    for (;;) {
        EventRecord e;
        if (!PollEvent(0xFFFF, e)) {
            IdlePass();
            continue;
        }
        bool acted = false, succeeded = false;
        if (e.type == kMouseDown) {
            acted = StartChoiceAt(e.where) != 0;
            succeeded = StartScreenClick(e.where);
        } else if (e.type == kKeyDown || e.type == kAutoKey) {
            const int key = e.message & 0xFF;
            // Keys without a character have a low byte of 0 and are told apart by the whole word.
            const int word = e.message & 0xFFFF;
            Point p;
            GetMouse(p);
            if (key == 9) {
                const int c = StartChoiceAt(p);
                // From choice 2 the pointer goes to v 85, h 75 in choice 3; from choice 5 or from
                // outside the choices it goes to choice 1.
                const Rect next = StartChoiceRect(c == 0 || c == 5 ? 1 : c + 1);
                SetMouseLoc(Point{static_cast<int16_t>(next.top + 10), static_cast<int16_t>(next.left + 10)});
                RefreshScreen();
            } else if (key == 13) {
                acted = StartChoiceAt(p) != 0;
                succeeded = StartScreenClick(p);
            } else if (key == 27) {
                QuitProgram();
            } else if (word == kAltM) {
                flipMusic();
            } else if (word == 0x4800 || word == 0x4B00 || word == 0x4D00 || word == 0x5000) {
                if (word == 0x4800) p.v = static_cast<int16_t>(p.v - 2);
                if (word == 0x5000) p.v = static_cast<int16_t>(p.v + 2);
                if (word == 0x4B00) p.h = static_cast<int16_t>(p.h - 2);
                if (word == 0x4D00) p.h = static_cast<int16_t>(p.h + 2);
                SetMouseLoc(p);
                RefreshScreen();
            }
        } else if (e.type == kMouseMoved) {
            RefreshScreen();
        }
        if (succeeded) return true;
        // A choice was tried without success, so the picture is put back before the next event.
        if (acted) {
            ShowPicture(11);
            RefreshScreen();
        }
    }
}

bool StartMenu() {
    for (;;) {
        DialogPtr d = NewDialog(kStartMenuId);
        if (Faded()) FadeIn();
        const int hit = RunModalDialog(*d);
        DisposeDialog(d);
        // Items 6 to 10 repeat the actions of 1 to 5: item 8 gives action 3.
        const int action = hit > 5 ? hit - 5 : hit;
        if (action == 5) {
            // True is also the result of a successful action, so the caller has to look at this
            // flag to know that the user quit.
            app().quit = true;
            return true;
        }
        if (runAction(action)) return true;
        if (!StoryOpen()) {
            FillRect(kToBufferB, 0, 0, 320, 200, 51);
            MarkDirtyRect(0, 0, 320, 200);
            RefreshScreen();
        }
    }
}

void AboutBox() {
    DialogPtr d = NewDialog(kAboutBox);
    RunModalDialog(*d);
    DisposeDialog(d);
    if (StoryOpen()) {
        RedrawScreen();
    } else {
        FillRect(kToBufferB, 0, 0, 320, 200, 158);
        MarkDirtyRect(0, 0, 320, 200);
        RefreshScreen();
    }
}

int NewPageKindDialog() {
    DialogPtr d = NewDialog(kNewPageKind);
    const int hit = RunModalDialog(*d);
    DisposeDialog(d);
    return hit;
}

int PageNumberDialog(uint16_t id) {
    DialogPtr d = NewDialog(id);
    const bool wasActive = TextFieldActive();
    TextFieldActive() = true;
    if (d->edit) {
        // The field starts with the current page's number selected.
        SetEditText(*d->edit, std::to_string(CurrentPage()));
        SelectAllEditText(*d->edit);
        ActivateEditText(*d->edit);
    }
    TextFieldActive() = wasActive;
    char line[160];
    // The count includes slot 0, which is no numbered page: a count of 5 is shown as 4.
    std::snprintf(line, sizeof line, "There are %d pages in %s.", PageCount() - 1,
                  upper(StoryFileName()).c_str());
    DrawTextIn(line, Rect{16, 7, 26, 214}, 12, 0);
    RefreshScreen();
    const int last = PageCount() - 1;
    // -2 means no answer yet, since -1 is Cancel and 0 can be a valid page.
    int answer = -2;
    while (answer == -2) {
        const int hit = RunModalDialog(*d);
        ClickItem(hit, *d);
        if (hit == 1) {
            answer = -1;
        } else if (hit == 2 && d->edit) {
            long n = 0;
            bool digits = true;
            for (char c : EditTextString(*d->edit)) {
                // The number stops growing once it is above 100000, so it never passes 1000009
                // however many digits are typed.
                if (c < '0' || c > '9')
                    digits = false;
                else if (n <= 100000)
                    n = n * 10 + (c - '0');
            }
            // 0 is accepted only in dialog 134. An empty field counts as 0.
            if (digits && n <= last && (n != 0 || id == 134)) {
                answer = static_cast<int>(n);
            } else {
                SetEditText(*d->edit, "");
                ActivateEditText(*d->edit);
                Beep(3);
            }
        }
        RefreshScreen();
    }
    DisposeDialog(d);
    return answer;
}

void SetMusicRadios(DialogRecord& d, int title, int ending) {
    for (int n = 0; n < kMusicGroup; ++n) {
        SetRadio(kTitleFirst + n, d, n == title);
        SetRadio(kEndingFirst + n, d, n == ending);
    }
    RefreshScreen();
}

// The choices stay in local variables until OK, so Cancel leaves the story's music as it was;
// moods are played as they are picked.
bool MusicDialog() {
    int title = TitleMusic(), ending = EndingMusic();
    DialogPtr d = NewDialog(kMusicDialogId);
    SetMusicRadios(*d, title, ending);
    int hit = 0;
    while (hit != 1 && hit != 2) {
        hit = RunModalDialog(*d);
        ClickItem(hit, *d);
        int mood = -1;
        if (hit >= kTitleFirst && hit < kEndingFirst) mood = title = hit - kTitleFirst;
        if (hit >= kEndingFirst && hit < kEndingFirst + kMusicGroup) mood = ending = hit - kEndingFirst;
        if (mood == 0) StopMusic();
        if (mood > 0 && !app().musicOff && !app().quiet) PlayMoodMusic(mood);
        if (mood >= 0) SetMusicRadios(*d, title, ending);
    }
    StopMusic();
    DisposeDialog(d);
    bool changed = false;
    if (hit == 2) {
        // Compared before SetStoryMusic, after which the old values are gone.
        changed = title != TitleMusic() || ending != EndingMusic();
        SetStoryMusic(title, ending);
    }
    RedrawScreen();
    return changed;
}

}  // namespace story

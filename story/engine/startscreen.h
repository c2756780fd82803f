// The start screen (picture 11 with five choices: new story, finish a
// story, print one, read one, quit), the start menu (dialog 130, the same
// choices after a story is closed) and the small dialogs: the about box
// (128), the kind of a new page (131), the page numbers (132-134) and the
// music of the story (135).
#pragma once

#include "story/engine/dialogs.h"

namespace story {

constexpr uint16_t kMusicDialogId = 135;

// The start screen's choices (left, top, right, bottom on picture 11).
Rect StartChoiceRect(int choice);
// The choice holding a screen point (the lower number on a shared edge), 0 none.
int StartChoiceAt(Point p);

// Until an action succeeds; Esc quits the program.
bool StartScreen();
bool StartScreenClick(Point p);
bool StartMenu();
void AboutBox();
int NewPageKindDialog();
// The page number asked for, or -1 for Cancel.
int PageNumberDialog(uint16_t id);
// True when OK changed the title or ending music.
bool MusicDialog();
// The radio buttons of the two groups: item 7 + title and 22 + ending on.
void SetMusicRadios(DialogRecord& d, int title, int ending);

}  // namespace story

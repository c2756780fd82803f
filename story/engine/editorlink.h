// The page editor's entry points that the toolbox (menus, dialogs, the
// start screen) calls: the story's state, its redraw, the menus' states and
// commands and the start screen's actions. Until the editor is built these
// are its least stand-ins (editorlink.cpp): "new story" shows an empty page
// under the menu bar.
#pragma once

#include <string>

namespace story {

bool StoryOpen();
bool StoryModified();
void SetStoryModified(bool modified);
bool ReadingMode();
// Pages including the title page; the story file's name and extension.
int PageCount();
int CurrentPage();
std::string StoryFileName();
int TitleMusic();
int EndingMusic();
void SetStoryMusic(int title, int ending);

// Redraws the whole screen: the menu bar and the page.
void RedrawScreen();
// The main loop's first step: the page asked for is shown.
void PageTurnStep();

// The undo record: its kind (0 none), whether it was undone; emptied.
int UndoKind();
bool UndoRedone();
void ClearUndo();

// The states of the File, Edit, Page and Font menus, set on the loaded
// menu each time it opens; and their commands.
void FileMenuStates();
void EditMenuState();
void PageMenuState();
void FontMenuState();
void FileMenuCommand(int item);
void EditCommand(int item);
void PageMenuCommand(int item);
void FontCommand(int item);

// The start screen's actions: true when the action succeeded.
bool NewStory();
bool OpenStory();
bool PrintFromStartMenu();
bool ReadStory();

}  // namespace story

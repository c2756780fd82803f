// The story's entry points that the toolbox (menus, dialogs, the start
// screen) calls: the story's state, the File and Font menus' states and
// commands and the start screen's actions. The page view, the Page menu,
// the Edit menu and undo are pageview.h and undo.h.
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

// The states of the File and Font menus, set on the loaded menu each time
// it opens; and their commands.
void FileMenuStates();
void FontMenuState();
void FileMenuCommand(int item);
void FontCommand(int item);

// The start screen's actions: true when the action succeeded.
bool NewStory();
bool OpenStory();
bool PrintFromStartMenu();
bool ReadStory();

}  // namespace story

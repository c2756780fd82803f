// The page view: the screen of each editor mode (the mode's background
// picture, the page label, the scenery, objects and text of the page),
// page turning, the title page and new pages, inserting, removing,
// copying and swapping pages, the Page menu, and the page text files that
// hold the text of every story page not shown.
//
// A page text file lives in the configuration directory and holds the
// length n (16 bits, little-endian), the n characters and the n style
// bytes. It is written whole when its page is left and read whole when it
// is shown.
#pragma once

#include <string>

#include "story/engine/document.h"

namespace story {

// The background pictures of qvr.pic by screen.
enum BackgroundPicture : int {
    kTitleTools = 0,
    kPageTools = 1,
    kSceneryScreen = 2,
    kObjectsScreen = 3,
    kTitleColours = 4,
    kPageColours = 5,
    kTitleBorders = 6,
    kPageSounds = 7,
};

// The main loop's first step: turns to `currentPage` when it differs from
// `shownPage` (saving the page shown, making a new one when asked for one
// past the last).
void TurnPage();
// Shows page n, making the title page or a new page first when n is not a
// page yet; false when no page could be made.
bool GoToPage(int n);
// The shown page back into the story's records (and its text file).
bool SavePage(int n);
// The working copies from page n's record and text file.
void LoadPage(int n);
void ShowTitlePage();
// `first`: the title page was shown before (the label area is not erased).
void ShowPage(bool first);
void DrawPageLabel(bool first);
void DrawTextArea();
// The whole screen again for the current mode (after dialogs, menus,
// messages and failures); with no story open, colour 158.
void RedrawScreen();
// In reading mode the music of the shown page from its start: the title
// music on the title page, the ending music on the last page, when set and
// sound is on; nothing on any other page.
void PlayShownPageMusic();
// The page area within the update rectangle (the sprite clip of the
// display, in screen coordinates: the whole screen normally).
void DrawPageContents();
// The mode's background picture and the menu bar.
void DrawBackground();
// The objects and scenery screens.
void ShowObjectsScreen();
void ShowSceneryScreen();
void EnterObjectsMode();
void EnterSceneryMode();

// Page management.
void NewTitlePage();
bool NewPage();
void InsertPage();
void RemovePage(int n);
void CopyPage(int from, int to);
void SwapPages(int n);
void FreePageRecord(VmHandle h);

// The page text files.
bool WritePageText(int n);
bool ReadPageText(int n);
void DeletePageText(int n);
void DeleteAllPageTexts();
// A new empty file "QVRTMPxxxxxx" in the configuration directory; its name
// and extension go into the field (cleared when none could be made).
void MakeTempName(std::array<char, 13>& field);
// A page text file from or into a text record (never more than its box
// holds); false when the file cannot be written or opened.
bool WriteTextFile(const std::string& path, const TextRecord& r);
bool ReadTextFile(const std::string& path, TextRecord& r);
// The page's text record: StripText on a picture page, FullText on a
// text-only page (layout taken from the working copy).
TextRecord* PageText();

// The Page menu (menu 4).
void PageMenuState();
void PageCommand(int item);

// Messages of the page view.
constexpr const char* kTurnSaveQuestion =
    "Unable to save this page's text. Your hard disk may be full. Text may be lost if you turn the page.";
constexpr const char* kInsertSaveQuestion =
    "Unable to save this page's text before inserting a new one. Your hard disk may be full. Text will be lost.";
constexpr const char* kSwapSaveQuestion =
    "Unable to save this page's text before swapping. Your hard disk may be full. Text will be lost.";
constexpr const char* kObjectsTooLarge =
    "Your computer does not have enough memory to display at least one of the objects at the current size. Objects "
    "will be reduced to allowable sizes.";
constexpr const char* kRemovePageQuestion = "You are about to PERMANENTLY remove this page!";
constexpr const char* kInsertPageQuestion = "Insert a new page before the current page?";

}  // namespace story

// The menus, the names of the undo kinds, the help texts and the dialogs
// of the demo set.
#include "story/data/toolbox_data.h"

#include <string>

#include "story/engine/dialogs.h"
#include "tools/story/resfiles.h"

namespace storydata {

namespace {

using story::DialogItemDef;
using story::kOpenDialog;
using story::kPrintRangeDialog;
using story::kPrinterSetupDialog;
using story::kSaveAsDialog;
using story::kSaveChangesDialog;
using story::MenuDef;
using story::MenuItem;

// The optional arguments are positional, so an item that is disabled but has no key must spell out
// the two before it, as Bold does with 0, false, true. A key of 0 means that the item has no
// shortcut letter.
MenuItem I(const std::string& text, char key = 0, bool checked = false, bool disabled = false) {
    MenuItem m;
    m.text = text;
    m.key = static_cast<uint8_t>(key);
    m.checked = checked;
    m.disabled = disabled;
    return m;
}

// Separators are ordinary items and take up a place in a menu's numbering, so adding or removing
// one shifts the numbers of the items below it.
const MenuItem kLine = I("_______________");

// Coordinates come in the order top, left, bottom, right and count from the dialog's own corner:
// the start menu's frame begins at left 40, yet its pictures stand at left 16. An item is visible
// and not disabled unless the last two arguments say otherwise. For radio buttons and check boxes
// a value of 1 means switched on.
DialogItemDef Item(int number, int kind, int top, int left, int bottom, int right,
                   const std::string& text = "", int value = 0, uint8_t visible = 1, uint8_t state = 0) {
    DialogItemDef d;
    d.number = static_cast<int16_t>(number);
    d.kind = static_cast<int16_t>(kind);
    // Braces refuse a narrowing conversion, so the casts from int are needed for this to compile.
    // The range is not checked: a coordinate must fit in 16 signed bits.
    d.rect = story::Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                         static_cast<int16_t>(right)};
    d.text = text;
    d.value = static_cast<int16_t>(value);
    d.visible = visible;
    d.state = state;
    return d;
}

// A dialog's frame on the screen, in the same argument order as Item. The R of
// story/engine/appinit.cpp takes left before top, so numbers copied between the two must have
// their pairs exchanged.
story::Rect R(int top, int left, int bottom, int right) {
    return story::Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                       static_cast<int16_t>(right)};
}

const int kButton = story::kButtonItem, kCheck = story::kCheckBoxItem, kRadio = story::kRadioItem,
          kStatic = story::kStaticTextItem, kEdit = story::kEditTextItem, kPicture = story::kPictureItem;

// A long help text: more than one page of the help dialog.
std::string LongHelp() {
    std::string t = "\r\nEach page of a story has a picture and a few lines of text, or text alone.\r\n\r\n";
    // A step split over two source lines is one entry, because adjacent literals without a comma
    // between them are joined. A stray comma there would make an extra numbered step out of its
    // tail.
    const char* const kSteps[] = {
        "Choose a sky and a ground for the page with the scenery button.",
        "Pick objects from the lists below the page and drop them onto the scene.",
        "Drag an object to move it; the tools at the left make it bigger or smaller, flip it or colour it.",
        "Click in the text strip below the scene and type the words of the page.",
        "The Font menu changes the letters; the colour palette changes their colour.",
        "Turn to the next page with the arrow at the bottom right; a new page is made when you pass the last "
        "one.",
        "The Page menu copies, swaps and removes pages, and chooses the music of the title and the last "
        "page.",
        "Save your story from the File menu often, so that no work is lost.",
    };
    int n = 1;
    // The number comes from the position in the list, from 1 for the sky and ground to 8 for
    // saving, so a step can be inserted without renumbering the rest by hand.
    for (const char* s : kSteps) t += std::to_string(n++) + ". " + s + "\r\n";
    return t;
}

}  // namespace

// Builds three tables and passes them to WriteMenuFile together: the menus, the undo names and the
// help texts. They are tied to one another by position and number, so a change of order in one can
// call for a change in another.
std::vector<uint8_t> MenuFile() {
    std::vector<MenuDef> menus(6);
    menus[0] = {"Fablorn", {I("About Fablorn...")}};
    // With the separators counted, Quit is item 15. The main loop in story/engine/app.cpp passes
    // that number to FileMenuCommand when the window is closed, so an item added or removed above
    // Quit means changing the number there too.
    menus[1] = {"File",
                {I("New", 'N'), I("Open...", 'O'), I("Close"), I("Save", 'S'), I("Save As..."), I("Revert"),
                 kLine, I("Preferences..."), kLine, I("Program Sound", 0, true), kLine, I("Printer Setup..."),
                 I("Print...", 'P'), kLine, I("Quit", 'Q')}};
    menus[2] = {"Edit",
                {I("Undo", 'Z'), kLine, I("Cut", 'X'), I("Copy", 'C'), I("Paste", 'V'), I("Clear"), kLine,
                 I("Select All", 'A')}};
    // The two part commands start as a pair with one check mark, on Colour First Part. Separators
    // count here as well: Remove Page is item 11 and Music is item 17.
    menus[3] = {"Page",
                {I("Bring to Front", 'F'), I("Send to Back", 'B'), kLine, I("Original Colours"), kLine,
                 I("Original Size"), kLine, I("Colour Second Part"), I("Colour First Part", 0, true), kLine,
                 I("Remove Page"), I("Insert Page", 'I'), I("Copy a Page..."), I("Swap Pages..."),
                 I("Go to Page...", 'G'), kLine, I("Music...", 'M')}};
    // The check marks give the starting state, Small and Plain. Bold and Italic start disabled, so
    // they cannot be chosen until the program enables them.
    menus[4] = {"Font",
                {I("Small", 0, true), I("Large"), I("Fancy"), I("Book"), I("Classic"), kLine,
                 I("Plain", 0, true), I("Bold", 0, false, true), I("Italic", 0, false, true)}};
    menus[5] = {"Help",
                {I("Starting a Story", 'H'), I("Pages and Pictures"), I("Objects"), I("Words"),
                 I("Menus and Keys", 'W')}};
    story::SpecEntry spec;
    // Counted from 1, menu 3 is Edit and its item 1 is Undo, the command that the names below
    // belong to. Moving Undo or putting a menu before Edit means changing these two numbers.
    spec.menu = 3;
    spec.item = 1;
    // The place in the list is the number of the undo kind: 0 has an empty name, 1 is Clear and 16
    // is Music. Add a new name at the end, since one put in the middle would rename the kinds
    // after it.
    spec.names = {"",           "Clear", "Cut",  "Paste", "Border", "Font",  "Colour",  "Typing", "Sound",
                  "New Object", "Flip",  "Move", "Order", "Size",   "Names", "Scenery", "Music"};
    // The numbers 1 to 5 follow the order of the five items of the Help menu: Objects is its third
    // item and has text 3. Reordering that menu means renumbering these texts.
    std::vector<storytools::HelpIn> help = {
        {1,
         "\r\nChoose New in the File menu to start a story. The first page is the title page: type the title "
         "in the "
         "boxes and choose a border.\r\nTurn the page to write the story itself.\r\n"},
        {2, LongHelp()},
        {3,
         "\r\nThe objects are grouped in lists: people, animals, nature, vehicles, shelter and things. Pick "
         "one and drop "
         "it onto the page.\r\n"},
        {4,
         "\r\nClick in a text box to type. Select words by dragging over them or with a double click, then "
         "choose a "
         "font or a colour.\r\n"},
        {5,
         "\r\nEvery menu opens with the mouse, with Ctrl and its letter (A, F, E, G, T, H) or with the Alt "
         "keys shown "
         "beside its commands.\r\n"},
    };
    return storytools::WriteMenuFile(menus, spec, help);
}

// Collects the dialogs in a list and turns it into the file's bytes at the end. An entry holds the
// id, the frame, the title, the number of one of its own buttons and the items. That button number
// is 2 for OK in the preferences and 3 for Save in the save question, so it must be changed along
// with the items when they are renumbered.
std::vector<uint8_t> DialogFile() {
    std::vector<storytools::DialogIn> d;
    // 128: the about box.
    d.push_back({128,
                 R(40, 50, 150, 270),
                 "About",
                 1,
                 {Item(1, kButton, 84, 85, 100, 135, "OK"),
                  Item(2, kStatic, 12, 50, 26, 210, "Fablorn, the story maker", 1),
                  Item(3, kStatic, 30, 50, 60, 210, "Pictures, words and music|in a book of your own.", 1),
                  Item(4, kPicture, 12, 10, 44, 42, "", 0, 1, story::kItemDisabled)}});
    // 129: the preferences.
    std::vector<DialogItemDef> prefs = {
        Item(1, kButton, 150, 150, 166, 210, "Cancel"),
        Item(2, kButton, 150, 226, 166, 286, "OK"),
        Item(3, kStatic, 6, 8, 18, 150, "New text starts in:"),
        Item(4, kStatic, 6, 160, 18, 296, "A new page is:"),
        Item(5, kStatic, 64, 160, 76, 296, "An object dropped:"),
        Item(6, kStatic, 100, 8, 112, 150, "Printing size:"),
        Item(8, kCheck, 118, 160, 142, 296, "Objects picked up|come to the front", 1),
    };
    // Radio buttons 9 to 13 under "New text starts in:", one for each of the five fonts in the
    // Font menu. They have no text of their own. Their tops run from 20 to 80 in steps of 15, and
    // the first one starts switched on.
    for (int f = 0; f < 5; ++f)
        prefs.push_back(Item(9 + f, kRadio, 20 + f * 15, 12, 33 + f * 15, 60, "", f == 0));
    const char* const kLayouts[3] = {"Asked each time", "A picture page", "A text-only page"};
    // Radio buttons 14 to 16, with the first one on. The last ends at 31 + 2 * 13 = 57, which
    // leaves room above the next label at 64; a fourth choice would run into it.
    for (int k = 0; k < 3; ++k)
        prefs.push_back(Item(14 + k, kRadio, 20 + k * 13, 164, 31 + k * 13, 296, kLayouts[k], k == 0));
    // Buttons 17 and 18 form a separate group with the second one on. The dialog thus has three
    // groups (9-13, 14-16 and 17-18), and one button in each starts switched on.
    prefs.push_back(Item(17, kRadio, 78, 164, 89, 296, "Keeps its preview size"));
    prefs.push_back(Item(18, kRadio, 91, 164, 102, 296, "Starts at full size", 1));
    // Items 19 to 21 are squares of 32 by 32 at left 12, 56 and 100. Their values 9 to 11 do not
    // clash with those of the other dialogs' pictures: 1 to 5 in the start menu, 6 and 7 in the
    // new page dialog.
    for (int s = 0; s < 3; ++s)
        prefs.push_back(Item(19 + s, kPicture, 116, 12 + s * 44, 148, 44 + s * 44, "", 9 + s));
    d.push_back({129, R(16, 10, 192, 310), "Preferences", 2, prefs});
    // 130: the start menu: buttons 1-5, each with its picture 5 higher.
    std::vector<DialogItemDef> start;
    const char* const kChoices[5] = {"Start a new story", "Finish a story", "Print a story", "Read a story",
                                     "Quit"};
    for (int i = 0; i < 5; ++i)
        start.push_back(Item(1 + i, kButton, 16 + i * 35, 64, 34 + i * 35, 224, kChoices[i]));
    // A picture is 32 high and its button 18, so it starts 7 higher to share the button's middle
    // line: in the first row 9 to 41 and 16 to 34 both centre on 25. Both loops must keep the same
    // step of 35.
    for (int i = 0; i < 5; ++i)
        start.push_back(Item(6 + i, kPicture, 9 + i * 35, 16, 41 + i * 35, 48, "", 1 + i));
    d.push_back({130, R(5, 40, 195, 280), "Start", 1, start});
    // 131: the kind of a new page.
    d.push_back(
        {131,
         R(50, 40, 150, 280),
         "New page",
         1,
         {Item(1, kButton, 48, 12, 64, 112, "Picture page"),
          Item(2, kButton, 48, 128, 64, 228, "Text-only page"), Item(3, kButton, 76, 90, 92, 150, "Cancel"),
          Item(4, kPicture, 8, 46, 40, 78, "", 6), Item(5, kPicture, 8, 162, 40, 194, "", 7),
          Item(6, kStatic, 8, 80, 40, 160, "What kind of page?", 1)}});
    // 132-134: a page number.
    const char* const kPageQuestions[3] = {"Copy which page onto this one?",
                                           "Swap this page with which page?", "Go to which page?"};
    // Three dialogs that differ only in id and question, in the order of the Page menu's commands:
    // k = 2 gives 134, "Go to which page?". The page number is typed into item 3 in all three.
    for (int k = 0; k < 3; ++k)
        d.push_back({static_cast<uint16_t>(132 + k),
                     R(60, 45, 140, 275),
                     "Page",
                     2,
                     {Item(1, kButton, 62, 40, 76, 100, "Cancel"), Item(2, kButton, 62, 130, 76, 190, "OK"),
                      Item(3, kEdit, 44, 90, 58, 140), Item(4, kStatic, 30, 7, 42, 214, kPageQuestions[k])}});
    // The music dialog: two groups of 15 (none and the 14 moods).
    std::vector<DialogItemDef> music = {
        Item(1, kButton, 142, 226, 158, 296, "Cancel"),
        Item(2, kButton, 162, 226, 178, 296, "OK"),
        Item(3, kStatic, 4, 8, 16, 108, "Title page", 0),
        Item(4, kStatic, 4, 114, 16, 214, "Last page", 0),
        Item(5, kStatic, 30, 222, 60, 306, "Music for the|story's pages", 1),
        Item(6, kStatic, 64, 222, 100, 306, "", 1),
    };
    // Index 0 is None and the moods follow. The count of 15 is also written into the loops and the
    // numbering below. The rows leave no space for a sixteenth: it would end at 191, and the
    // dialog is 185 high.
    const char* const kMoods[15] = {"None",      "Spooky",  "Sad",       "Happy",   "Light",
                                    "Adventure", "Mystery", "Mystery 2", "Romance", "Drums",
                                    "Space",     "Silly",   "Busy",      "Fiesta",  "Sky"};
    // The number of a button holds both choices: the group is (number - 7) / 15 and the mood
    // (number - 7) % 15. The title page has 7 to 21 and the last page 22 to 36, so Sky for the
    // last page is 7 + 15 + 14 = 36. None starts switched on in both groups.
    for (int g = 0; g < 2; ++g)
        for (int n = 0; n < 15; ++n)
            music.push_back(Item(7 + g * 15 + n, kRadio, 16 + n * 11, 10 + g * 106, 26 + n * 11,
                                 108 + g * 106, kMoods[n], n == 0));
    d.push_back({kMusicDialog, R(14, 4, 199, 316), "Music", 2, music});
    // 137: whether to save the changes (1 Cancel, 2 Don't Save, 3 Save).
    d.push_back({kSaveChangesDialog,
                 R(60, 40, 140, 280),
                 "Save changes",
                 3,
                 {Item(1, kButton, 56, 10, 72, 70, "Cancel"), Item(2, kButton, 56, 85, 72, 155, "Don't Save"),
                  Item(3, kButton, 56, 170, 72, 230, "Save"),
                  Item(4, kStatic, 12, 10, 48, 230, "Save the changes to this story?", 1)}});
    // 138 and 139: the choosers. The list is item 8 (open) or 15 (save as),
    // scrolled by 9-12 beside it; the drive buttons follow the last item,
    // eight to a row from the "Drives" label (item 7) down. The dialog is
    // drawn for one row: the program makes it a row taller, moving the
    // buttons below the rows, for more than 8 drives and again past 16.
    auto scroll = [](std::vector<DialogItemDef>& items, int top, int step) {
        // The step spreads four buttons of height 18 along a list. With top 36 and step 23 the
        // last one ends at 123, beside a list that ends at 126; with 48 and 20 it ends at 126,
        // beside one that ends at 128.
        for (int k = 0; k < 4; ++k) items.push_back(Item(9 + k, kButton, top + k * step, 204, top + k * step + 18, 228));
    };
    // Item 1 is hidden, disabled and has an empty rectangle; it merely fills its number, so that
    // Open is 2 and the list 8. Removing it would leave the numbering without a first item.
    std::vector<DialogItemDef> open = {
        Item(1, kStatic, 0, 0, 0, 0, "", 0, 0, story::kItemDisabled),
        Item(2, kButton, 144, 12, 160, 72, "Open"),
        Item(3, kButton, 144, 84, 160, 144, "Up"),
        Item(4, kButton, 144, 156, 160, 216, "Cancel"),
        Item(5, kStatic, 4, 10, 16, 230, "", 1),
        Item(6, kStatic, 20, 10, 32, 230, ""),
        Item(7, kStatic, 131, 10, 141, 50, "Drives"),
        Item(8, kStatic, 36, 10, 126, 196),
    };
    scroll(open, 36, 23);
    d.push_back({kOpenDialog, R(10, 40, 176, 280), "Open", 2, open});
    // The buttons are numbered differently from the open dialog: Cancel is 2 here and 4 there, so
    // the two cannot share the handling of item numbers. Item 8, the list in the other one, is a
    // hidden filler here.
    std::vector<DialogItemDef> save = {
        Item(1, kButton, 144, 12, 160, 72, "Save"),
        Item(2, kButton, 144, 156, 160, 216, "Cancel"),
        Item(3, kEdit, 18, 60, 32, 136),
        Item(4, kStatic, 22, 10, 32, 58, "Name:"),
        Item(5, kStatic, 4, 10, 16, 230, "SAVE THE STORY AS", 1),
        Item(6, kStatic, 36, 10, 46, 230, ""),
        Item(7, kStatic, 131, 10, 141, 50, "Drives"),
        Item(8, kStatic, 0, 0, 0, 0, "", 0, 0, story::kItemDisabled),
    };
    // The call stands between items 8 and 13 to keep the list in number order. The drive buttons
    // come after the last item, so they start at 16 here and at 13 in the open dialog; an item
    // appended to either would move them.
    scroll(save, 48, 20);
    save.push_back(Item(13, kRadio, 22, 150, 32, 190, "Story", 1));
    save.push_back(Item(14, kRadio, 22, 192, 32, 236, "Reader"));
    save.push_back(Item(15, kStatic, 48, 10, 128, 196));
    d.push_back({kSaveAsDialog, R(10, 40, 176, 280), "Save as", 1, save});
    // 140: the disk-error box (opened once at start-up; run by the story files).
    d.push_back({140,
                 R(60, 40, 140, 280),
                 "Disk",
                 2,
                 {Item(1, kButton, 56, 40, 72, 100, "Cancel"), Item(2, kButton, 56, 140, 72, 200, "Retry"),
                  Item(3, kStatic, 10, 10, 50, 230,
                       "The disk could not be read or written.|Check the drive, then try again.", 1)}});
    // 141: the alert (its Cancel shown only when asked).
    d.push_back({141,
                 R(50, 40, 150, 280),
                 "Alert",
                 2,
                 {Item(1, kButton, 80, 40, 96, 100, "Cancel", 0, 0, story::kItemDisabled),
                  Item(2, kButton, 80, 140, 96, 200, "OK"),
                  Item(3, kPicture, 8, 3, 40, 35, "", 0, 1, story::kItemDisabled)}});
    // 142: printer set-up: the list (8) scrolled by 9-12, the ports 3-5.
    std::vector<DialogItemDef> setup = {
        Item(1, kButton, 136, 120, 152, 180, "Cancel"),
        Item(2, kButton, 136, 190, 152, 250, "OK"),
        // The ports right of the chosen printer's name (10-210, 28-40).
        Item(3, kRadio, 62, 190, 73, 250, "LPT1", 1),
        Item(4, kRadio, 76, 190, 87, 250, "LPT2"),
        Item(5, kRadio, 90, 190, 101, 250, "LPT3"),
        Item(6, kStatic, 4, 10, 16, 250, "Choose your printer:", 1),
        Item(7, kStatic, 46, 190, 58, 250, "Port:"),
        Item(8, kStatic, 46, 10, 127, 150),
    };
    // A loop of its own, because these buttons stand at another left edge and are 20 wide instead
    // of 24. The last one ends at 64 + 3 * 21 = 127, level with the bottom of the list.
    for (int k = 0; k < 4; ++k) setup.push_back(Item(9 + k, kButton, 46 + k * 21, 154, 64 + k * 21, 174));
    d.push_back({kPrinterSetupDialog, R(20, 30, 180, 290), "Printer set-up", 2, setup});
    // 143: the pages to print.
    d.push_back({kPrintRangeDialog,
                 R(30, 40, 170, 280),
                 "Print",
                 2,
                 {Item(1, kButton, 116, 40, 132, 100, "Cancel"), Item(2, kButton, 116, 140, 132, 200, "Print"),
                  Item(3, kStatic, 4, 10, 16, 230, "Print on:", 1), Item(4, kStatic, 80, 76, 92, 100, "to"),
                  Item(5, kStatic, 80, 10, 92, 36, "from"), Item(6, kRadio, 52, 10, 63, 110, "All pages", 1),
                  Item(7, kRadio, 66, 10, 77, 110, "Pages"), Item(8, kButton, 94, 40, 108, 56),
                  Item(9, kStatic, 80, 40, 92, 72, "", 1), Item(10, kButton, 94, 58, 108, 74),
                  Item(11, kStatic, 52, 120, 64, 230, "", 1), Item(12, kButton, 94, 104, 108, 120),
                  Item(13, kStatic, 80, 104, 92, 136, "", 1), Item(14, kButton, 94, 122, 108, 138)}});
    // 144: help.
    d.push_back({144,
                 R(16, 8, 196, 312),
                 "Help",
                 1,
                 {Item(1, kButton, 158, 224, 174, 294, "Close"), Item(2, kButton, 158, 92, 174, 162, "Next"),
                  Item(3, kButton, 158, 10, 174, 80, "Previous"), Item(4, kStatic, 5, 10, 18, 294, "", 1),
                  Item(5, kStatic, 22, 10, 152, 294, "", 0)}});
    return storytools::WriteDialogFile(d);
}

}  // namespace storydata

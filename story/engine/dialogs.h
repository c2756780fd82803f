// The dialog manager: dialogs made from the dialog file by their id, drawn
// over the screen, run modally until an item is hit and disposed (the
// caller redraws what lay beneath); the alert of the whole program; the
// page window. The items themselves are dialogitems.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "story/engine/dialogfile.h"
#include "story/engine/drawport.h"
#include "story/engine/events.h"
#include "story/engine/vmem.h"

namespace story {

// One item of an open dialog; an open dialog and its items live in the
// handle heap, so running out of memory there ends the program.
struct DialogItem {
    int16_t number = 0;
    Rect rect;  // local
    uint8_t visible = 1, state = 0;
    int16_t value = 0, spare1 = 0, spare2 = 0;
    int16_t kind = 0;
    HeapString text;
};

// A window: its drawing port and what its creator keeps with it.
struct WindowRecord {
    DrawPort port;
    int16_t word = 8;
    uint8_t creator = 0;
    uint8_t flags[2] = {1, 1};
};

struct DialogRecord {
    WindowRecord window;
    uint16_t id = 0;
    std::vector<DialogItem, HeapAllocator<DialogItem>> items;  // one block for all
    TextRecord* edit = nullptr;  // the edit field's text record (the last drawn), if any
    int16_t defaultItem = 0;
    // Called after a key went into the edit field, for a dialog that shows
    // what is typed elsewhere as well.
    std::function<void()> typed;
    DialogRecord() = default;
    DialogRecord(const DialogRecord&) = delete;
    DialogRecord& operator=(const DialogRecord&) = delete;
    ~DialogRecord();
};
using DialogPtr = HeapPtr<DialogRecord>;

// Start-up: DIALOGS.RES of the program's directory read whole into a block
// of the heap (missing: "Could not find DIALOGS.RES."), then dialog 140
// drawn once.
void LoadDialogFile();
// The resident file; tests give their own or free it.
const HeapFile& DialogFile();
void SetDialogFile(std::span<const uint8_t> bytes);
void FreeDialogFile();
// The id of the dialog now open, 0 when none.
uint16_t& CurrentDialogId();

// The page window: everything below the menu bar.
void OpenPageWindow();
WindowRecord& PageWindow();
void NewWindow(WindowRecord& w, const Rect& screenRect, uint8_t creator);

// The ids of the story files' dialogs: the open and save-as choosers, the
// question whether to save changes, printer set-up and the print range.
constexpr uint16_t kOpenDialog = 138, kSaveAsDialog = 139, kSaveChangesDialog = 137, kPrinterSetupDialog = 142,
                   kPrintRangeDialog = 143;

// A dialog from the file, drawn; `grow` pixels taller than its record
// when asked, the items whose tops lie at or below `from` moving down.
DialogPtr NewDialog(uint16_t id, int grow = 0, int from = 0);
// Runs until an item is hit; answers its number.
int RunModalDialog(DialogRecord& d);
int DialogEvent(const EventRecord& e, DialogRecord& d);
void DisposeDialog(DialogPtr& d);
void RedrawDialog(DialogRecord& d);
// Makes a dialog current again (its port, its id) and draws it again.
void ReselectDialog(DialogRecord& d);
DialogItem* GetDialogItem(DialogRecord& d, int number);
Rect GetItemRect(DialogRecord& d, int number);

// The alert: the message in dialog 141, with its Cancel when asked;
// answers 1 for Cancel, another number for OK.
int ShowAlert(const std::string& message, bool withCancel = false);
// The last alert's message (for tests).
const std::string& LastAlert();

}  // namespace story

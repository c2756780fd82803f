// Printing the pages of the open story through the printer kit: each page
// is shown and the screen's page area handed to the kit for the printer
// QVR.PRN chooses from the table QVR.PDT, at the size the preferences
// give: one page a sheet, two pages a sheet, or a page over four sheets.
#pragma once

#include <string>

namespace story {

void PrintStory();
// Dialog 142: writes QVR.PRN when OK is chosen; true when it was saved.
bool PrinterSetupDialog();
// Dialog 143: the pages to print; false for Cancel.
bool PrintRangeDialog(int& first, int& last);
// The start menu's "print a story": a story opened for it prints on the
// main loop's next pass (PendingPrint), then the start menu returns.
bool PrintFromStartMenu();
void PendingPrint();
// Set while the start menu's print opens a story (the chooser's heading).
bool& PrintingAsked();
// The kit's progress callback: Esc asks whether to stop.
int PrintPoll(long done, long total);

constexpr const char* kPrinterError = "Printer Error. Please check your printer.";
constexpr const char* kNoPrinterTable = "Unable to access printer information. Make sure QVR.PDT is in your Fablorn directory.";

}  // namespace story

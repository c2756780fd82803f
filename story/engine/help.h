// The help window: the help text of a Help menu item (an HLP entry of
// FABLOR.RES) shown in dialog 144, in pages when it is longer than the
// dialog's text area.
#pragma once

#include <string>
#include <vector>

#include "story/engine/dialogs.h"

namespace story {

void HelpCommand(int item);
// Cuts the text into pages at line starts so that each fits item 5 of the
// dialog (inset by 2 left and right): the start of each page.
std::vector<int> PaginateHelp(const std::string& text, DialogRecord& d);
void ShowHelpPage(int page, DialogRecord& d, const std::string& text, const std::vector<int>& starts);

}  // namespace story

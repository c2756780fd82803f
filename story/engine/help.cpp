/*
 * Shows the help text of one menu item in a modal dialog, with Next and Previous when it does not
 * fit on one page. HelpCommand finds the text, opens the dialog, and has PaginateHelp work out
 * where each page starts; ShowHelpPage then draws the slice between two starts. Pagination needs
 * the open dialog, because the text item's rectangle decides how many lines fit.
 */
#include "story/engine/help.h"

#include <algorithm>
#include <cctype>

#include "story/engine/app.h"
#include "story/engine/dialogitems.h"
#include "story/engine/display.h"
#include "story/engine/editorlink.h"
#include "story/engine/pageview.h"
#include "story/engine/undo.h"
#include "story/engine/fileutil.h"
#include "story/engine/menubar.h"

namespace story {

namespace {

constexpr uint16_t kHelpDialog = 144;
enum { kClose = 1, kNext = 2, kPrevious = 3, kTitle = 4, kText = 5 };

// The text area laid out as the text engine lays it out (screen coordinates).
TextRecord areaLayout(const std::string& text, DialogRecord& d, int from) {
    // Only the text from `from` on is laid out, so the line starts are offsets from there and must
    // be added to the page's own start.
    TextRecord r;
    r.text.assign(text.begin() + from, text.end());
    Rect g;
    LocalToGlobalR(g, GetItemRect(d, kText));
    InsetRect(g, 2, 0);
    r.textRect = r.frameRect = g;
    BreakLines(r);
    return r;
}

}  // namespace

std::vector<int> PaginateHelp(const std::string& text, DialogRecord& d) {
    std::vector<int> starts = {0};
    const int length = static_cast<int>(text.size());
    while (starts.back() < length) {
        TextRecord r = areaLayout(text, d, starts.back());
        const int fit = LinesThatFit(r.lineCount, r);
        // A page ends at the first line that does not fit; at least one line
        // a page, so a text always comes to its end.
        int next = 0;
        if (fit >= r.lineCount) {
            // A full line table can mean that text remains beyond it, so the page ends before the
            // last line in the table and the rest is laid out anew. With fewer lines, everything
            // left fits and this page is the last.
            if (r.lineCount < kMaxLines) break;
            next = r.lineStarts[kMaxLines - 1];
        } else {
            next = fit >= 1 ? r.lineStarts[static_cast<size_t>(fit)]
                            : (r.lineCount > 1 ? r.lineStarts[1] : r.length());
        }
        if (next <= 0) break;
        starts.push_back(starts.back() + next);
    }
    // A start at the very end of the text would be an empty page, so it is dropped; the first
    // start is kept even for an empty text.
    if (starts.size() > 1 && starts.back() >= length) starts.pop_back();
    return starts;
}

void ShowHelpPage(int page, DialogRecord& d, const std::string& text, const std::vector<int>& starts) {
    const int count = static_cast<int>(starts.size());
    if (DialogItem* next = GetDialogItem(d, kNext)) {
        if (page < count - 1)
            ShowItem(*next, d);
        else
            HideItem(*next);
    }
    if (DialogItem* previous = GetDialogItem(d, kPrevious)) {
        if (page > 0)
            ShowItem(*previous, d);
        else
            HideItem(*previous);
    }
    const int from = starts[static_cast<size_t>(page)];
    // A page runs up to the next page's start, the last one to the end of the text. `page` must be
    // a valid index into `starts`.
    const int to = page + 1 < count ? starts[static_cast<size_t>(page + 1)] : static_cast<int>(text.size());
    DrawItemText(kText, text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), 12, 0, d);
    UpdateHighlight(d);
    RefreshScreen();
}

void HelpCommand(int item) {
    std::string text;
    if (!FindHelpText(HeapFileView(MenuBar().file).bytes(), item, text)) {
        ShowAlert(
            "Error finding Help information. Make sure FABLOR.RES is in the directory with FABLOR.EXE.");
        RedrawScreen();
        return;
    }
    // ItemText is given only the item number, so the Help menu is loaded before the title is asked
    // for.
    LoadMenu(kHelpMenu);
    std::string title = ItemText(item);
    std::transform(title.begin(), title.end(), title.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    DialogPtr d = NewDialog(kHelpDialog);
    const std::vector<int> starts = PaginateHelp(text, *d);
    int page = 0;
    // A single page is drawn once here with both buttons hidden, and the loop below leaves it
    // alone.
    if (starts.size() == 1) {
        DrawItemText(kText, text, 12, 0, *d);
        if (DialogItem* i = GetDialogItem(*d, kNext)) HideItem(*i);
        if (DialogItem* i = GetDialogItem(*d, kPrevious)) HideItem(*i);
    } else {
        ShowHelpPage(0, *d, text, starts);
    }
    DrawItemText(kTitle, title, 9, 1, *d);
    RefreshScreen();
    for (;;) {
        const int hit = RunModalDialog(*d);
        if (hit == kClose) break;
        // The bounds are tested here as well as by hiding the buttons, so `page` stays a valid
        // index for ShowHelpPage.
        if (hit == kNext && page + 1 < static_cast<int>(starts.size())) ++page;
        if (hit == kPrevious && page > 0) --page;
        if (starts.size() > 1) ShowHelpPage(page, *d, text, starts);
    }
    DisposeDialog(d);
    RedrawScreen();
}

}  // namespace story

// The start screen: picture 11 and the start menu's five choices.
#pragma once

namespace story {

// Shows the start screen until a choice is made: Esc and choice 5 quit the
// program; choices 1 to 4 (new story, open, read, print) return, and the
// main loop runs on.
void RunStartScreen();

}  // namespace story

#include "trail/engine/menucommands.h"

#include "platform/win16/help.h"

namespace trail {
namespace {

std::function<bool()> gSaveQuestion;

}  // namespace

void setSaveQuestion(std::function<bool()> question) { gSaveQuestion = std::move(question); }

bool askToSave() { return !gSaveQuestion || gSaveQuestion(); }

void showGameHelp(win16::HWND mainWindow) { win16::WinHelp(mainWindow, kHelpFile, win16::HELP_CONTENTS, 0); }

}  // namespace trail

// The framed five-line message box of every error report, the program's
// fatal messages, and the critical-error handler (interrupt 24h).
#pragma once

namespace picture {

// Returns 27 when the box was closed with Esc, else 32.
int ShowMessageBox(const char* l1, const char* l2, const char* l3, const char* l4, const char* l5);
// The box with one line, then the end of the program with `code`.
[[noreturn]] void FatalBox(const char* text, int code);
// The program's error report: "Error" with the code and the text; a key or click closes it.
int ErrorBox(int code, const char* text);
// Tests: every ErrorBox (its code and text) and message box (0 and its
// second line) goes here instead of the screen (null: the screen).
void SetErrorBoxHook(void (*hook)(int code, const char* text));

void HookCriticalError();
void UnhookCriticalError();

// Text on the standard output (the text screen before the display changes), "\n" as CR LF.
void PrintText(const char* text);

// Text of the run time on the graphics screen: 40 x 25 cells of 8 x 8.
void TextAt(int row, int col, const char* text);

}  // namespace picture

/*
 * Holds the current shell as an unowned pointer; a built-in default object means shell() always
 * has one to return.
 */
#include "trail/engine/shell.h"

#include <cstdio>
#include <cstdlib>

namespace trail {

void Shell::fatal(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

namespace {
Shell silent;
Shell* current = &silent;
}  // namespace

Shell& shell() { return *current; }
void setShell(Shell* s) { current = s ? s : &silent; }

}  // namespace trail

/*
 * Stateless entry and exit procedures that ignore their arguments and report success.
 */
#include "trailres/kwdemodl.h"

extern "C" int LIBMAIN(uint16_t, uint16_t, uint16_t, char*) { return 1; }

extern "C" int WEP(int) { return 1; }

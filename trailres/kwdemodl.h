// KWDEMODL, the trail resource library, in the form compiled into the
// process: its resource table, its entry LIBMAIN and its exit procedure WEP.
// The same resources are also written as KWDEMODL.DLL in the Windows 3.x
// executable format (build/data/trailres/).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win16/resdata.h"

extern const win16::CompiledResource kwdemodl_resources[];
extern const unsigned kwdemodl_resources_count;

extern "C" {
// Called once when the library is first loaded; returns 1 and does nothing else.
int LIBMAIN(uint16_t instance, uint16_t dataSegment, uint16_t heapSize, char* commandLine);
// The exit procedure, called when the library is unloaded; returns 1.
int WEP(int exitType);
}

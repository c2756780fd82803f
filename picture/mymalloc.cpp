// mymalloc: the program's checked allocation wrappers over the far heap of
// the run time, so the free figure the program and the graphics kit ask for
// falls as they allocate.
#include "picture/resources.h"
#include "platform/dos/crt.h"

namespace picture {

void InitFarHeap(uint32_t bytes) {
    dos::crt::freeFarHeap();
    dos::crt::setFarCoreLeftForTest(bytes);
}

void StartFarHeap() {
    dos::crt::freeFarHeap();
    dos::crt::setProgramImageBytes(kProgramImageBytes);
}

void EndFarHeap() { dos::crt::freeFarHeap(); }

uint32_t FarHeapFree() { return dos::crt::farcoreleft(); }
void* mymalloc(size_t size) { return dos::crt::farmalloc(size); }
void* mycalloc(size_t count, size_t size) { return dos::crt::farcalloc(count, size); }
void myfree(void* block) { dos::crt::farfree(block); }
void* myrealloc(void* block, size_t size) { return dos::crt::farrealloc(block, size); }
bool IsLiveBlock(const void* block) { return dos::crt::isFarBlock(block); }

}  // namespace picture

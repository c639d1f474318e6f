#include "platform/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void Memory::reclaim() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

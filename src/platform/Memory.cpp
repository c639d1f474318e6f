/*
 * Frees memory in two steps: registered listeners drop what they hold, then glibc returns its free
 * heap pages to the system. That order lets the trim include what the listeners have just freed.
 */
#include "platform/Memory.h"

#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
std::vector<std::pair<const void*, std::function<void()>>>& listeners() {
  static std::vector<std::pair<const void*, std::function<void()>>> all;
  return all;
}
}  // namespace

void Memory::reclaim() {
  auto now = listeners();  // a listener may come or go meanwhile
  for (auto& [key, letGo] : now) letGo();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void Memory::returnLargeBlocks() {
#if defined(__GLIBC__)
  // Setting the threshold explicitly also stops glibc from raising it by itself.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void Memory::onReclaim(const void* key, std::function<void()> letGo) {
  listeners().emplace_back(key, std::move(letGo));
}

void Memory::offReclaim(const void* key) {
  std::erase_if(listeners(), [key](auto& l) { return l.first == key; });
}

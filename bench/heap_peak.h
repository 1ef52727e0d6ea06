// A replacement of the global operator new and delete that finds the heap
// high-water mark of one job. Only the programs that report a heap peak
// link it; the others keep the library's allocator untouched.
#pragma once

#include <cstddef>

// Starts counting the heap in use from 0. Sizes are the allocator's usable
// sizes; global blocks are not heap. Outside a count, allocation costs one
// flag test, so timed runs stay uncounted.
void startHeapCount();

// Stops counting and returns the high-water mark above the start, at
// least 0: blocks allocated before the start and freed during the count
// take the level below the start.
size_t stopHeapCount();

// The heap peak of job, above what was in use before it.
template <typename Job>
size_t peakHeapOf(Job&& job) {
  startHeapCount();
  job();
  return stopHeapCount();
}

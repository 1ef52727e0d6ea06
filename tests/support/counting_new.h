// A replacement of the global operator new and delete that counts the
// program's heap allocations and, while armed, makes one of them throw
// std::bad_alloc. Only the programs that inject heap failures link it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace counting_new {

// Allocations made and not yet freed, over the whole program.
int64_t liveAllocations();
// Allocations made since the program started.
uint64_t allocationCount();

// Makes the allocationNumber-th allocation from now on throw std::bad_alloc
// (1 is the next one); the nothrow forms return null instead. Disarms after
// firing; 0 disarms at once.
void failAllocation(uint64_t allocationNumber);
// True once the armed failure has fired, until the next failAllocation.
bool failureFired();

}  // namespace counting_new

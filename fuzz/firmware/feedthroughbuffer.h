#pragma once
// The fuzzer's bytes through a fixed receive buffer, as a connection feeds a
// decoder: as much as fits is appended, `drain(buffer, held)` takes what it
// can and returns how much, and the rest moves to the front. Traps when a
// decoder claims more than the buffer holds or leaves a full buffer untaken,
// which would stall the link.

#include <cstddef>
#include <cstdint>
#include <cstring>

template <unsigned Size, class Drain>
void feedThroughBuffer(const uint8_t *data, size_t size, Drain drain)
{
    char buffer[Size];
    unsigned held = 0;
    while (size > 0) {
        const unsigned room = Size - held;
        const unsigned take = unsigned(size < room ? size : room);
        std::memcpy(buffer + held, data, take);
        data += take;
        size -= take;
        held += take;
        const unsigned used = drain(buffer, held);
        if (used > held)
            __builtin_trap();
        std::memmove(buffer, buffer + used, held - used);
        held -= used;
        if (held == Size)
            __builtin_trap();
    }
}

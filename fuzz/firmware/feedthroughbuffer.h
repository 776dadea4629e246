#pragma once
// The fuzzer's bytes through a link's receive buffer, as a connection feeds a
// decoder: as much as fits is appended, `drain(buffer, held)` takes what it
// can and returns how much, and the rest is kept for the next round. Traps
// when a decoder claims more than the buffer holds or leaves a full buffer
// untaken, which would stall the link.

#include "receivebuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

template <unsigned Size, class Drain>
void feedThroughBuffer(const uint8_t *data, size_t size, Drain drain)
{
    ReceiveBuffer<int(Size)> buffer;
    while (size > 0) {
        const size_t room = size_t(buffer.spaceLeft());
        const size_t take = size < room ? size : room;
        std::memcpy(buffer.space(), data, take);
        data += take;
        size -= take;
        buffer.deliver(int(take), [&](char *bytes, unsigned held) {
            const unsigned used = drain(bytes, held);
            if (used > held)
                __builtin_trap();
            return used;
        });
        if (buffer.held() == int(Size))
            __builtin_trap();
    }
}

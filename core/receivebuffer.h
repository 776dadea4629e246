#pragma once
// The fixed receive buffer of a TCP link: new bytes go into the space after
// the held tail, deliver() offers everything held to the link's decoder, and
// what it did not take, an unfinished line, moves to the front for the next
// read.

#include <cstring>

template <int Size>
class ReceiveBuffer {
    static_assert(Size > 0, "a buffer holds something");

public:
    static constexpr int Capacity = Size;

    char *space() { return m_bytes + m_held; }
    int spaceLeft() const { return Size - m_held; }
    int held() const { return m_held; }
    // Forgets what is held. Safe from inside deliver()'s decoder (a link that
    // ends on what it read): that delivery then keeps nothing.
    void clear()
    {
        m_held = 0;
        ++m_clears;
    }

    // After `count` new bytes were written at space(): `take(bytes, length)`
    // gets every held byte and returns how many it used; a count outside 0 to
    // `length` is held to that range. The rest is kept.
    template <class Take>
    void deliver(int count, Take &&take)
    {
        const int total = m_held + count;
        m_held = total;
        const unsigned clears = m_clears;
        const long long used = static_cast<long long>(take(m_bytes, unsigned(total)));
        if (m_clears != clears)
            return;
        const int kept = used < 0 ? total : used > total ? 0 : total - int(used);
        std::memmove(m_bytes, m_bytes + (total - kept), size_t(kept));
        m_held = kept;
    }

private:
    char m_bytes[Size];
    int m_held = 0;
    unsigned m_clears = 0;
};

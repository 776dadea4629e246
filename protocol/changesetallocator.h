#pragma once
// The allocator of a ChangeSet's tree nodes. Every notification of the state
// builds a set of the ports that changed and drops it after the call, a few
// dozen nodes per block of a prelude. The nodes of dropped sets wait on a free
// list of their thread, and the next set takes them from there instead of from
// the heap. All nodes of one set type have one size; any other request, and
// any node past what the list keeps, goes to the heap as usual.

#include <cstddef>
#include <new>

namespace Patchora {

namespace ChangeSetNodes {

// At most this many spare nodes per thread and node size (a few tens of KiB).
constexpr std::size_t MaximumSpare = 1024;

template <std::size_t Size>
struct FreeList {
    struct Link {
        Link *next;
    };
    static_assert(Size >= sizeof(Link), "a node holds the link while it is spare");
    // Plain data, so nothing depends on the order in which threads and statics end.
    static thread_local Link *head;
    static thread_local std::size_t count;

    static void *take()
    {
        Link *link = head;
        if (!link)
            return nullptr;
        head = link->next;
        --count;
        return link;
    }
    static bool give(void *node)
    {
        if (count >= MaximumSpare)
            return false;
        Link *link = static_cast<Link *>(node);
        link->next = head;
        head = link;
        ++count;
        return true;
    }
};

template <std::size_t Size>
thread_local typename FreeList<Size>::Link *FreeList<Size>::head = nullptr;
template <std::size_t Size>
thread_local std::size_t FreeList<Size>::count = 0;

} // namespace ChangeSetNodes

template <typename T>
class ChangeSetAllocator {
public:
    using value_type = T;

    ChangeSetAllocator() noexcept = default;
    template <typename U>
    ChangeSetAllocator(const ChangeSetAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n)
    {
        if (n == 1) {
            if (void *node = ChangeSetNodes::FreeList<sizeof(T)>::take())
                return static_cast<T *>(node);
        }
        return static_cast<T *>(::operator new(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        if (n == 1 && ChangeSetNodes::FreeList<sizeof(T)>::give(p))
            return;
        ::operator delete(p);
    }

    template <typename U>
    bool operator==(const ChangeSetAllocator<U> &) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const ChangeSetAllocator<U> &) const noexcept
    {
        return false;
    }
};

} // namespace Patchora

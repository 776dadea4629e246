#pragma once
// An ascending, duplicate-free set of port indices: what every notification of
// the state hands its listeners. Most hold the few dozen ports of one block,
// built in ascending order and then only iterated, so the indices lie in one
// sorted array with room for a block of a 16-input unit inside the object:
// appending the next higher index is a store, and a set of that size never
// touches the heap. Lookups are binary searches, insertions out of order move
// the indices above.

#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace Patchora {

class ChangeSet {
public:
    using value_type = uint32_t;
    using size_type = int;
    using const_iterator = const uint32_t *;
    using iterator = const_iterator; // the indices are never changed in place

    // Indices held without a heap allocation.
    static constexpr int InlineCapacity = 32;

    ChangeSet() = default;
    ChangeSet(std::initializer_list<uint32_t> indices) { insert(indices.begin(), indices.end()); }

    const_iterator begin() const { return m_indices.constData(); }
    const_iterator end() const { return m_indices.constData() + m_indices.size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    bool empty() const { return m_indices.isEmpty(); }
    int size() const { return m_indices.size(); }
    void clear() { m_indices.clear(); }
    void reserve(int count) { m_indices.reserve(count); }

    const_iterator find(uint32_t index) const
    {
        const const_iterator at = std::lower_bound(begin(), end(), index);
        return at != end() && *at == index ? at : end();
    }
    int count(uint32_t index) const { return find(index) != end() ? 1 : 0; }

    std::pair<const_iterator, bool> insert(uint32_t index)
    {
        if (m_indices.isEmpty() || end()[-1] < index) {
            m_indices.append(index);
            return {end() - 1, true};
        }
        const const_iterator at = std::lower_bound(begin(), end(), index);
        if (*at == index)
            return {at, false};
        const int position = int(at - begin());
        m_indices.insert(position, index);
        return {begin() + position, true};
    }
    // The hint is not needed: the common case, an index above all others, is
    // found at the end anyway.
    const_iterator insert(const_iterator, uint32_t index) { return insert(index).first; }
    template <typename Iterator>
    void insert(Iterator first, Iterator last)
    {
        for (; first != last; ++first)
            insert(uint32_t(*first));
    }

    int erase(uint32_t index)
    {
        const const_iterator at = find(index);
        if (at == end())
            return 0;
        m_indices.remove(int(at - begin()));
        return 1;
    }

    bool operator==(const ChangeSet &other) const { return std::equal(begin(), end(), other.begin(), other.end()); }
    bool operator!=(const ChangeSet &other) const { return !(*this == other); }

private:
    QVarLengthArray<uint32_t, InlineCapacity> m_indices;
};

} // namespace Patchora

#pragma once

#include <array>
#include <cstddef>

// An array indexed from 1, as the protocol's tables count fields and entries.
template <typename T, int N>
class OneBased {
public:
    static constexpr int size() { return N; }
    T& operator[](int i) { return m_items.at(std::size_t(i - 1)); }
    const T& operator[](int i) const { return m_items.at(std::size_t(i - 1)); }
    bool contains(int i) const { return i >= 1 && i <= N; }

private:
    std::array<T, N> m_items{};
};

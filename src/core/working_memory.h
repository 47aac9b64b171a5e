// SPDX-License-Identifier: GPL-3.0-or-later
// Working arrays that a call fills in full before it reads them, and the
// rule for keeping them on their thread from one call to the next.
//
// On a virtual machine a page of memory the process has not touched yet
// costs several times what it costs on bare metal, and a large model's
// arrays come fresh from the system on every call unless something keeps
// them. So the call keeps its working arrays on the calling thread, up to a
// bound, and sizes them without writing zeros into memory that the copy
// overwrites anyway.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrovan {

// std::allocator, except that resize() leaves new elements of a trivial type
// uninitialised (value-initialising ones, such as assign(n, 0), still write
// their value).
template <typename T>
class UninitializedAllocator : public std::allocator<T> {
public:
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() noexcept = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

template <typename T, typename U>
bool operator==(const UninitializedAllocator<T>&, const UninitializedAllocator<U>&) noexcept {
    return true;
}

template <typename T>
using WorkingArray = std::vector<T, UninitializedAllocator<T>>;

// Most bytes a thread keeps between calls in each of its sets of working
// arrays (the working copy, the matrix laid out for loading, the checks'
// tables); a set that grew past it goes back to the system when the call ends.
// 64 MiB holds the working copy of a model of about three million entries
// (about 20 bytes an entry).
inline constexpr std::size_t kKeptWorkingBytes = std::size_t{64} << 20;

template <typename T, typename A>
std::size_t capacityBytes(const std::vector<T, A>& array) {
    return array.capacity() * sizeof(T);
}

}  // namespace kestrovan

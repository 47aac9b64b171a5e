// SPDX-License-Identifier: GPL-3.0-or-later
// A library for LD_PRELOAD that makes the global operator new throw
// std::bad_alloc for any request above KESTROVAN_TEST_NEW_LIMIT bytes, so a
// test can run out of native memory cheaply: a model a little larger than the
// limit fails where a real machine would need gigabytes. Without the variable
// nothing is limited. Memory comes from malloc and goes back to free, as
// libstdc++'s own operators do.
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::size_t limit() {
    static const std::size_t value = [] {
        const char* text = std::getenv("KESTROVAN_TEST_NEW_LIMIT");
        return text != nullptr ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : SIZE_MAX;
    }();
    return value;
}

void* allocate(std::size_t size) {
    if (size > limit()) throw std::bad_alloc();
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocateOrNull(std::size_t size) noexcept {
    return size > limit() ? nullptr : std::malloc(size != 0 ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

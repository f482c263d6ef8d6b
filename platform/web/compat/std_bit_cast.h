// std_bit_cast.h - std::bit_cast for the browser build: the C++ library of
// Debian's emscripten (3.1.6) predates it, and the engine uses it. Included
// ahead of every source of the browser build; does nothing where the
// library has it.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

namespace std {
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

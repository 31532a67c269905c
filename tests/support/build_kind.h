// Whether the tests run in the sanitizer build, where every instruction
// costs several times as much: the tests that read millions of entries read
// fewer there, and say how many.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SANITIZER_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool SANITIZER_BUILD = true;
#else
inline constexpr bool SANITIZER_BUILD = false;
#endif
#else
inline constexpr bool SANITIZER_BUILD = false;
#endif

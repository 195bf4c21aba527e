#pragma once

// VX_ADDRESS_SANITIZER is 1 in a build under AddressSanitizer (and so under its leak
// checker), else 0. gcc says so with __SANITIZE_ADDRESS__, clang only through
// __has_feature: code that works around the leak checker tests this instead of either.

#if defined(__SANITIZE_ADDRESS__)
#define VX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef VX_ADDRESS_SANITIZER
#define VX_ADDRESS_SANITIZER 0
#endif

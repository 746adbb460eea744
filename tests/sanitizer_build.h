#pragma once
// ENGINE_TEST_ASAN is 1 in a build with AddressSanitizer, from either compiler: GCC
// defines __SANITIZE_ADDRESS__, clang answers __has_feature(address_sanitizer) instead.
#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_TEST_ASAN 1
#endif
#endif
#ifndef ENGINE_TEST_ASAN
#define ENGINE_TEST_ASAN 0
#endif

// ENGINE_TEST_TSAN is 1 in a build with ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)
#define ENGINE_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ENGINE_TEST_TSAN 1
#endif
#endif
#ifndef ENGINE_TEST_TSAN
#define ENGINE_TEST_TSAN 0
#endif

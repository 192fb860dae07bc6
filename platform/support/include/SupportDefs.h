// Basic types of the platform: fixed-size integers, status codes, times.
#pragma once

#include <cstddef>
#include <cstdint>

#include <Errors.h>

// Maps the platform's type names onto exact-width standard integers, so status_t is a signed
// 32-bit value and bigtime_t a signed 64-bit one.
typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;   // microseconds
typedef uint32 type_code;
typedef uint32 perform_code;


#ifndef B_INFINITE_TIMEOUT
#define B_INFINITE_TIMEOUT (INT64_MAX)
#endif

// Both arguments must deduce the same T; mixed types need a cast.
template <typename T>
inline T min_c(T a, T b) { return a < b ? a : b; }
template <typename T>
inline T max_c(T a, T b) { return a > b ? a : b; }

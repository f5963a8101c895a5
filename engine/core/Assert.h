// Assertions for broken invariants (programmer errors). World errors use results instead.
#pragma once

#include <cstdio>
#include <cstdlib>

#if defined(SAWFLING_ASSERTS) || !defined(NDEBUG)
// The do-while makes the check a single statement, so it fits an unbraced if-else. The message is
// printed through %s and must be a C string.
#define SF_ASSERT(cond, msg)                                                                       \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, #cond,  \
                         msg);                                                                     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
#else
// The condition is not evaluated here, so it must have no side effects the program relies on.
#define SF_ASSERT(cond, msg) ((void)0)
#endif

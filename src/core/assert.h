// KELM_ASSERT: a check of the program's own invariants (a table's index agreeing with its rows, a
// count within its bounds), never of input: whatever comes from the air, a file or the operator is
// handled, not asserted. On in the test and fuzz builds (KELM_ASSERTIONS, set by the build for
// Debug, sanitized and fuzz builds), where a broken invariant stops the program with the condition
// and its place; off in release builds, where the condition is not evaluated.
#pragma once

#if defined(KELM_ASSERTIONS)
#define KELM_ASSERT(cond) ((cond) ? static_cast<void>(0) : ::kelm::AssertionFailed(#cond, __FILE__, __LINE__))
#else
#define KELM_ASSERT(cond) static_cast<void>(sizeof(!(cond)))
#endif

namespace kelm {

// True where KELM_ASSERT checks: a check that needs a value taken before a change reads it only
// then (`const bool was = AssertionsOn && Holds();`), so release builds do not compute it.
#if defined(KELM_ASSERTIONS)
constexpr bool AssertionsOn = true;
#else
constexpr bool AssertionsOn = false;
#endif

// Prints the failed condition and where it stands to stderr, then aborts.
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);

}  // namespace kelm

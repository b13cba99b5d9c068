#pragma once
// CAD_UNROLL(n): unroll the next loop up to n times. The fixed-degree evaluators unroll fully
// for speed; under the sanitizers every unrolled copy carries its own checks, which made
// those files take minutes to compile for no gain, so there it asks for nothing.

#define CAD_PRAGMA_(x) _Pragma(#x)
#if defined(CAD_SANITIZER_BUILD)
#define CAD_UNROLL(n)
#else
#define CAD_UNROLL(n) CAD_PRAGMA_(GCC unroll n)
#endif

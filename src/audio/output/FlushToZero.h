// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace tessarine {

// Denormal floats (a fade's tail, a filter ringing out) cost a hundred times
// a normal one on most processors; the render treats them as zero instead.
// Per thread; cheap enough to call at the start of every block.  // audio thread
inline void SetFlushToZero() noexcept {
#if defined(__SSE__) || defined(__x86_64__)
  _mm_setcsr(_mm_getcsr() | 0x8040u);  // flush-to-zero and denormals-are-zero
#elif defined(__aarch64__)
  unsigned long fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr | (1ul << 24)));
#endif
}

}  // namespace tessarine

#include "fervaline_FloatingPointState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cfenv>

#if JUCE_INTEL
 #include <xmmintrin.h>
#endif

namespace fervaline_engine
{

void resetFloatingPointState() noexcept
{
   #if JUCE_INTEL
    // 0x1f80: every exception masked, round to nearest; bit 15 is flush-to-zero, bit 6 denormals-are-zero.
    constexpr unsigned int defaultControl = 0x1f80, denormalBits = 0x8040;
    _mm_setcsr (defaultControl | (_mm_getcsr() & denormalBits));

    // 0x037f: the x87 default with 64-bit precision (long double maths in plug-ins).
    unsigned short x87Control = 0x037f;
    asm volatile ("fldcw %0" : : "m" (x87Control));
   #else
    std::fesetround (FE_TONEAREST);
   #endif
}

void enableFlushToZero() noexcept
{
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);
}

void resetX87Unit() noexcept
{
   #if JUCE_INTEL
    asm volatile ("fninit");
   #endif
}

} // namespace fervaline_engine

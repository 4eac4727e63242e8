#include <fervaline_engine/model/export/fervaline_FloatingPointState.h>

#include <gtest/gtest.h>

#if defined (__x86_64__) || defined (__i386__)
#include <xmmintrin.h>

namespace
{
    unsigned short getX87ControlWord()
    {
        unsigned short control = 0;
        asm volatile ("fnstcw %0" : "=m" (control));
        return control;
    }

    void setX87ControlWord (unsigned short control)
    {
        asm volatile ("fldcw %0" : : "m" (control));
    }
}

// The start-up resets the x87 unit after flush-to-zero is on: the reset must leave SSE alone.
TEST (FloatingPointState, TheX87ResetKeepsFlushToZeroAndRestoresTheX87Defaults)
{
    const auto savedCsr = _mm_getcsr();
    const auto savedX87 = getX87ControlWord();

    fervaline_engine::enableFlushToZero();
    ASSERT_EQ (_mm_getcsr() & 0x8040u, 0x8040u);

    // Single precision and round towards zero, as a library might leave the unit.
    setX87ControlWord (0x0c7f);
    ASSERT_NE (getX87ControlWord(), 0x037f) << "the control: the changed word reads back";

    fervaline_engine::resetX87Unit();

    EXPECT_EQ (getX87ControlWord(), 0x037f);
    EXPECT_EQ (_mm_getcsr() & 0x8040u, 0x8040u) << "flush-to-zero and denormals-are-zero stay";

    _mm_setcsr (savedCsr);
    setX87ControlWord (savedX87);
}
#endif

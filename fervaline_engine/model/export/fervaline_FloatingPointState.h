#pragma once

namespace fervaline_engine
{

/** Puts the floating-point unit back into its default state before a render block (round to
    nearest, exceptions masked, the x87 unit at full precision), as a plug-in may have changed it,
    but keeps flush-to-zero and denormals-are-zero where the thread has set them. Render threads. */
void resetFloatingPointState() noexcept;

/** Makes the calling thread flush denormals to zero (the flush-to-zero and denormals-are-zero
    flags), as the audio thread does. Render and job threads, and the message thread at start-up. */
void enableFlushToZero() noexcept;

/** Puts the x87 unit alone back into its power-on state (control word 0x037f, status and tags
    cleared), as a system library may have changed it; the SSE control register, and with it
    flush-to-zero, is left as it is. Any thread. */
void resetX87Unit() noexcept;

} // namespace fervaline_engine

#pragma once

namespace fervaline_engine
{

/** Puts the floating-point unit back into its default state before a render block (round to
    nearest, exceptions masked, the x87 unit at full precision), as a plug-in may have changed it,
    but keeps flush-to-zero and denormals-are-zero where the thread has set them. Render threads. */
void resetFloatingPointState() noexcept;

/** Makes the calling thread flush denormals to zero (the flush-to-zero and denormals-are-zero
    flags), as the audio thread does. Render and job threads. */
void enableFlushToZero() noexcept;

} // namespace fervaline_engine

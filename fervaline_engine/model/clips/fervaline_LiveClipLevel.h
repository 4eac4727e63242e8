#pragma once

#include <atomic>

namespace fervaline_engine
{

/**
    A clip's gain, pan and mute as its audio nodes read them every block, so that a level change is heard
    without rebuilding the playback graph.

    The clip owns the three values and keeps them in step with its state on the message thread; the nodes hold
    this record of pointers and read the values on the audio thread without locks. Any pointer may be null: a
    render of the clip's own source passes no level at all.
*/
struct LiveClipLevel
{
    const std::atomic<float>* gain = nullptr; ///< linear gain factor
    const std::atomic<float>* pan = nullptr;  ///< -1 (left) to +1 (right)
    const std::atomic<bool>* mute = nullptr;

    /** The mono gain: 0 when muted, else the gain (1 without one). */
    float getGain() const noexcept
    {
        if (mute != nullptr && mute->load (std::memory_order_relaxed))
            return 0.0f;

        return gain != nullptr ? gain->load (std::memory_order_relaxed) : 1.0f;
    }

    float getPan() const noexcept { return pan != nullptr ? pan->load (std::memory_order_relaxed) : 0.0f; }

    /** Left and right gains: g * (1 - p) and g * (1 + p). */
    void getLeftAndRightGains (float& left, float& right) const noexcept
    {
        auto g = getGain();
        auto p = getPan();
        left = g * (1.0f - p);
        right = g * (1.0f + p);
    }
};

} // namespace fervaline_engine

#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

/** The toolkit priority of a thread that the engine ranks on the old 0 (idle) ... 10 (time-critical)
    scale: 0-2 background, 3-4 low, 5 normal, 6-8 high, 9-10 highest. Keeps the order between
    neighbours that matter (preview buffering 4 < mapping 5 < page refreshing 6 < mixing 9). */
inline juce::Thread::Priority getThreadPriority (int level) noexcept
{
    if (level <= 2)  return juce::Thread::Priority::background;
    if (level <= 4)  return juce::Thread::Priority::low;
    if (level == 5)  return juce::Thread::Priority::normal;
    if (level <= 8)  return juce::Thread::Priority::high;
    return juce::Thread::Priority::highest;
}

} // namespace fervaline_engine

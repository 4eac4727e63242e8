#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace fervaline_engine
{

class AutomatableEditElement;

//==============================================================================
/**
    A version of each automatable element's parameter values: every store of one of its
    parameters' current values moves it on, so a plug-in that derives its block settings from
    the values reads them (a cache miss each on a busy graph) only when one moved.

    The versions are a fixed table that elements share by address: two elements on one counter
    only make each other read their values again now and then, and never miss a move.

    Any thread: lock-free, no allocation. Read the version before the values it stands for.
*/
struct ParameterValueVersions
{
    static juce::uint32 get (const AutomatableEditElement& e) noexcept  { return counterFor (e).load (std::memory_order_acquire); }
    static void moveOn (const AutomatableEditElement& e) noexcept       { counterFor (e).fetch_add (1, std::memory_order_acq_rel); }

private:
    static constexpr std::size_t numCounters = 4096;
    inline static std::array<std::atomic<juce::uint32>, numCounters> counters {};

    static std::atomic<juce::uint32>& counterFor (const AutomatableEditElement& e) noexcept
    {
        const auto address = reinterpret_cast<std::uintptr_t> (&e);
        return counters[((address >> 6) ^ (address >> 18)) % numCounters];
    }
};

} // namespace fervaline_engine

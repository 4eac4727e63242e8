#include "fervaline_SmallOperations.h"

#include <atomic>
#include <cmath>

namespace fervaline_engine
{

juce::Range<double> getTimeRange (double start, double length) noexcept
{
    return { start, juce::jmax (start, start + length) };
}

int indexOfFirstShared (const juce::StringArray& a, const juce::StringArray& b)
{
    if (b.isEmpty())
        return -1;

    for (int i = 0; i < a.size(); ++i)
        if (b.contains (a[i], false))
            return i;

    return -1;
}

void removeFromParent (juce::ValueTree& tree)
{
    auto parent = tree.getParent();

    if (parent.isValid())
        parent.removeChild (tree, nullptr);
}

ProjectItemID projectItemIDFromValue (const juce::CachedValue<juce::String>& value)
{
    return ProjectItemID (value.get());
}

namespace
{
    std::atomic<juce::uint8> waveformDrawingStyle { 0 };

    int packLevel (float value) noexcept
    {
        auto v = std::nearbyint ((double) value * 127.0);
        return std::isnan (v) ? 0 : (int) juce::jlimit (-128.0, 127.0, v);
    }
}

void setWaveformDrawingStyle (juce::uint8 style) noexcept     { waveformDrawingStyle.store (style); }
juce::uint8 getWaveformDrawingStyle() noexcept                { return waveformDrawingStyle.load(); }

std::pair<juce::int8, juce::int8> packMinMax (float minValue, float maxValue) noexcept
{
    auto lo = packLevel (minValue);
    auto hi = packLevel (maxValue);

    if (lo == hi)
    {
        if (hi < 127)
            ++hi;
        else
            --lo;
    }

    return { (juce::int8) lo, (juce::int8) hi };
}

} // namespace fervaline_engine

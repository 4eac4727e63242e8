#pragma once

#include "fervaline_SingleInputAudioNode.h"

namespace fervaline_engine
{

//==============================================================================
/**
    Silences its input's audio inside a list of edit-time ranges (in ascending order) while the
    play head moves; MIDI passes unchanged.

    Owned by its graph; the ranges are fixed at construction. Audio thread, no allocation.
*/
class TimedMutingAudioNode  : public SingleInputAudioNode
{
public:
    TimedMutingAudioNode (AudioNode* input, const juce::Array<juce::Range<double>>& muteTimes);

    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

private:
    //==============================================================================
    const juce::Array<juce::Range<double>> muteRanges;

    static bool isMuting (const NodeRenderContext&) noexcept;
    void renderMuteSection (const NodeRenderContext&, double editStart, double editEnd) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimedMutingAudioNode)
};

} // namespace fervaline_engine

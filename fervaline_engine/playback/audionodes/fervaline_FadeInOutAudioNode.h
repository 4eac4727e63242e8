#pragma once

#include "fervaline_SingleInputAudioNode.h"

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    Fades its input in over one edit-time range and out over another with the shared fade
    curves (types 1 to 4; any other type leaves the audio as it is), and can silence what lies
    before the fade-in and after the fade-out.

    Owned by its graph; renders on the audio thread without allocating (blocks that touch a fade
    render over into a scratch buffer when asked to render adding).
*/
class FadeInOutAudioNode  : public SingleInputAudioNode
{
public:
    FadeInOutAudioNode (AudioNode* input,
                        juce::Range<double> fadeIn, juce::Range<double> fadeOut,
                        int fadeInType, int fadeOutType,
                        bool clearSamplesOutsideFade);

    void renderOver (const NodeRenderContext&) override;
    void renderAdding (const NodeRenderContext&) override;

    juce::Range<double> getFadeInRange() const noexcept     { return fadeIn; }
    juce::Range<double> getFadeOutRange() const noexcept    { return fadeOut; }

private:
    //==============================================================================
    const juce::Range<double> fadeIn, fadeOut;
    const int fadeInType, fadeOutType;
    const bool clearOutsideFades;

    bool touchesFade (const NodeRenderContext&) const noexcept;
    void renderFadeSection (const NodeRenderContext&, double editStart, double editEnd) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeInOutAudioNode)
};

//==============================================================================
/** Wraps a mixer in the Edit's master fades: the input itself when neither fade is longer than
    0, otherwise a FadeInOutAudioNode from 0 and up to the Edit's end that clears outside them.
    Message thread (graph building). */
AudioNode* createEditFadeNode (Edit&, AudioNode* input);

} // namespace fervaline_engine

#pragma once

#include "SamplerKeyboardComp.h"

#include <functional>

//==============================================================================
/**
    The marker above the sampler keyboard whose two ends set the selected sound's lowest and
    highest key; dragging an end past the other swaps their roles (the sampler keeps the range
    in order). Siblings of the keyboard inside SamplerComponent; message thread only.
*/
class RangeSelectionComp  : public juce::Component,
                            public juce::TooltipClient
{
public:
    /** The function answers the sound being edited, -1 for none. */
    RangeSelectionComp (fervaline_engine::SamplerFilter*, SamplerKeyboardComp&, std::function<int()> getSelectedSound);

    /** Places the marker over the keys; a key below 0 hides it. */
    void setRange (int minKey, int maxKey);

    /** The x of the two ends, in the parent's coordinates. */
    int getLeftEnd() const noexcept                     { return leftEnd; }
    int getRightEnd() const noexcept                    { return rightEnd; }

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    fervaline_engine::SafeSelectable<fervaline_engine::SamplerFilter> sampler;
    SamplerKeyboardComp& keyboard;
    std::function<int()> getSelectedSound;
    int leftEnd = -1, rightEnd = -1, keptKey = -1;
    bool grabbedLeft = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangeSelectionComp)
};

//==============================================================================
/**
    The triangle above the sampler keyboard at the selected sound's root key; dragging it moves
    the root. A sibling of the keyboard inside SamplerComponent; message thread only.
*/
class RootNoteComp  : public juce::Component,
                      public juce::TooltipClient
{
public:
    RootNoteComp (fervaline_engine::SamplerFilter*, SamplerKeyboardComp&, std::function<int()> getSelectedSound);

    /** Places the marker over the key; below 0 hides it. */
    void setNote (int key);
    int getRootX() const noexcept                       { return rootX; }

    //==============================================================================
    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    fervaline_engine::SafeSelectable<fervaline_engine::SamplerFilter> sampler;
    SamplerKeyboardComp& keyboard;
    std::function<int()> getSelectedSound;
    int rootX = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootNoteComp)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline
{

/** The suite's logo of the current scheme, fitted into 91 x 24 in the middle of its bounds;
    nothing without a plug-in look-and-feel or its picture. */
class FervalineLogo  : public juce::Component
{
public:
    FervalineLogo() = default;

    /** @internal */
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervalineLogo)
};

} // namespace fervaline

#pragma once

#include "MidiLearnOverlay.h"
#include "StandardButton.h"

#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>

//==============================================================================
/**
    A StandardButton that MIDI learn can bind to a control-surface action: while learning, its
    assignment's label lies over it and a click starts an assignment instead of pressing it.

    Message thread only.
*/
class MidiLearnButton  : public StandardButton,
                         public MidiLearnOverlay
{
public:
    /** A text button of the glow type. */
    explicit MidiLearnButton (const juce::String& name);

    /** A button without icons. */
    MidiLearnButton (const juce::String& name, const juce::String& tooltip, float iconScale);

    /** A button that owns its path icon (which may be null). */
    MidiLearnButton (const juce::String& name, juce::Path* iconPath, int buttonType,
                     const juce::String& tooltip, float iconScale);

    /** A text button. */
    MidiLearnButton (const juce::String& name, int buttonType, const juce::String& tooltip);

protected:
    void clicked() override;
    void paintOverChildren (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnButton)
};

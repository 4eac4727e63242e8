#pragma once

#include "fervaline_Track.h"

namespace fervaline_engine
{

//==============================================================================
/**
    A lane that shows the automation curve of one parameter (node AUTOMATIONTRACK), chosen
    through the track's current-parameter properties. Holds no items and no plug-ins.

    Reference counted; message thread.
*/
class AutomationTrack  : public Track
{
public:
    AutomationTrack (Edit&, const juce::ValueTree&);
    ~AutomationTrack() override;

    /** The full path name of the shown parameter; empty while none is chosen. */
    juce::String getName() override;
    juce::String getDescription() override;

    bool canContainPlugin (const AudioFilter*) const override  { return false; }
    bool isAudioOrFolderTrack() const override      { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationTrack)
};

} // namespace fervaline_engine

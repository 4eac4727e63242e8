#pragma once

#include "fervaline_AudioFilter.h"
#include "../playback/fervaline_LevelMeasurer.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    A track's level meter (type "level"): measures the audio, and with `showMidi` the note-on
    velocities, passing through its place in the chain, for the user interface's meters (which
    add their own clients to its measurer). It cuts blocks to at most two channels, cannot be
    disabled, and every 20 ms tells the external controller manager its track's level, the track
    numbered by its place among the Edit's tracks (-1, and no reports, off a track).

    Owned by the Edit's plug-in cache. applyToBuffer on the audio thread (it writes the
    measurer's client records); the timer and the settings on the message thread.
*/
class LevelMeterFilter  : public AudioFilter,
                          public LevelMeasurer::Client,
                          private juce::Timer
{
public:
    explicit LevelMeterFilter (const FilterCreationInfo&);
    ~LevelMeterFilter() override;

    using Ptr = juce::ReferenceCountedObjectPtr<LevelMeterFilter>;

    static const char* getPluginName()      { return "level"; }

    //==============================================================================
    juce::String getName() const override                   { return TRANS ("Level Meter"); }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getShortName (int) const override          { return "Meter"; }
    juce::String getDescription() override                  { return TRANS ("Level Meter Plugin"); }
    juce::String getHelpTextKey() const override            { return TRANS ("Level meter plugin") + "$levelmeterplugin"; }

    void initialiseFilter (const NodePrepareInfo&) override;
    void reinitialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override;
    void applyToBuffer (const NodeRenderContext&) override;
    int getNumOutputChannels (int numInputChannels) const override     { return juce::jmin (numInputChannels, 2); }
    bool canBeDisabled() const override                     { return false; }
    bool requiresFixedBlockSize() const override            { return false; }
    void restorePluginStateFromValueTree (const juce::ValueTree&) override;

    /** A new FILTER node of type "level". */
    static juce::ValueTree createState();

    LevelMeasurer& getMeasurer() noexcept                   { return measurer; }

    /** Whether note-on velocities are measured as a level. */
    juce::CachedValue<bool> showMidi;

    /** The track's place among the Edit's tracks, -1 off a track. */
    int getControllerChannel() const noexcept               { return controllerChannel; }

    /** What the timer sends: the track's channel and its level as a gain. Message thread. */
    void sendLevelToController();

private:
    AudioThreadValue<bool> showMidiForPlayback;
    LevelMeasurer measurer;
    int controllerChannel = -1;

    void findControllerChannel();
    void timerCallback() override                           { sendLevelToController(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterFilter)
};

} // namespace fervaline_engine

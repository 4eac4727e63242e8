#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_test
{

//==============================================================================
/** Our own VST3 test plug-ins, built into the build folder (tests/plugins). */
struct TestPluginBundles
{
    static juce::File gain();
    static juce::File midi();
    static juce::File misbehave();
    static juce::File mono();       // one channel in and out, passed through

    /** The bundle's one plug-in as the VST3 format describes it (an empty description when the
        bundle cannot be read). */
    static juce::PluginDescription describe (const juce::File& bundle);
};

} // namespace fervaline_test

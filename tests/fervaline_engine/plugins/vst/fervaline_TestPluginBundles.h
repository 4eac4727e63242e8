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

//==============================================================================
/** Debian's LV2 plug-ins that scripts/install-deps installs, as independent test peers. */
struct LV2Peers
{
    /** x42's stereo balance: an effect with a trim gain in dB and an X11 editor. */
    static constexpr const char* balance = "http://gareus.org/oss/lv2/balance";

    /** MDA Piano: an instrument, no editor of its own. */
    static constexpr const char* piano = "http://drobilla.net/plugins/mda/Piano";

    /** The toolkit's LV2 format, from a format manager of the test's own (made once). */
    static juce::AudioPluginFormat& format();

    /** The plug-in as the format describes it (an empty description when it is not installed). */
    static juce::PluginDescription describe (const juce::String& uri);
};

//==============================================================================
/** Our own LV2 bundle (tests/plugins/lv2), outside the LV2 path: plug-ins that report what no
    real one should. */
struct LV2Fixtures
{
    static juce::File bundle();

    /** An audio input and no output. */
    static constexpr const char* noOutputs = "urn:fervaline:tests:lv2:no-outputs";

    /** One control input, no audio ports. */
    static constexpr const char* noAudio = "urn:fervaline:tests:lv2:no-audio";

    /** A stereo pass-through that reports a latency of ten minutes (and delays nothing). */
    static constexpr const char* hugeLatency = "urn:fervaline:tests:lv2:huge-latency";

    /** A stereo pass-through whose URI holds "\u00e9" and an escaped space (Turtle takes no bare one). */
    static inline const juce::String nonAsciiUri { juce::CharPointer_UTF8 ("urn:fervaline:tests:lv2:caf\xc3\xa9%20pass") };

    /** Makes the bundle known to the format (its plug-ins are found by URI from then on). */
    static void addTo (juce::AudioPluginFormat& lv2Format);
};

} // namespace fervaline_test

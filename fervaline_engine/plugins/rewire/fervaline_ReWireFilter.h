#pragma once

#include "../fervaline_AudioFilter.h"

namespace fervaline_engine
{

//==============================================================================
/**
    The ReWire plug-in (type "ReWire"): names a device, the two device channels it plays and
    the MIDI bus and channel it sends to. No ReWire library exists on this platform, so no
    device ever opens: opening answers "ReWire is disabled", the name lists stay empty and the
    plug-in passes its input on. Its node keeps what it came with, so an Edit made elsewhere
    loses nothing.

    Registered last among the built-ins; message thread.
*/
class ReWireFilter  : public AudioFilter
{
public:
    explicit ReWireFilter (const FilterCreationInfo&);
    ~ReWireFilter() override;

    static const char* getPluginName()      { return "ReWire"; }

    /** The "ReWireEnabled" setting; with useCached the first answer of the run is kept, since
        a change only takes effect at the next start. */
    static bool isReWireEnabled (bool useCached);

    //==============================================================================
    /** Opens the named device; the error text ("ReWire is disabled" while there is no open
        ReWire system), empty on success. */
    juce::String openDevice (const juce::String& name);

    /** Rebuilds the bus and MIDI channel name lists from the device; true when one changed.
        Without a device nothing changes. */
    bool buildChannelNameLists();

    /** Below 0 is taken as 0; an unchanged value writes nothing. */
    void setBus (int);
    void setMidiChannel (int);

    /** Stores the channel name when it differs, then rebuilds the lists and restarts playback. */
    void setLeftChannel (const juce::String&);
    void setRightChannel (const juce::String&);

    bool hasDevice() const noexcept                             { return false; }

    //==============================================================================
    juce::String getName() const override                       { return TRANS ("ReWire Device"); }
    juce::String getPluginType() const override                 { return getPluginName(); }
    juce::String getDescription() override                      { return TRANS ("ReWire Filter"); }

    void initialiseFilter (const NodePrepareInfo&) override     {}
    void deinitialiseFilter() override                          {}
    void applyToBuffer (const NodeRenderContext&) override      {}
    int getNumOutputChannels (int) const override               { return 2; }
    bool canProduceOutputWithoutInput() const override          { return true; }
    bool takesAudioInput() const override                             { return true; }
    bool takesMidiInput() const override                              { return true; }
    bool requiresFixedBlockSize() const override                { return true; }
    bool preventsTrackBuffering() const override                { return true; }

    juce::CachedValue<juce::String> deviceName, channelL, channelR;
    juce::CachedValue<int> bus, channel;

    /** What the panel's choosers offer: "n. name" per bus and per MIDI channel of the bus. */
    juce::StringArray busNames, midiChannelNames;
    bool panelRunning = false;

private:
    void setChannelName (juce::CachedValue<juce::String>&, const juce::String&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReWireFilter)
};

} // namespace fervaline_engine

#pragma once

#include "../fervaline_AudioFilter.h"

namespace fervaline_engine { class ReWireDevice; }

namespace fervaline_engine
{

//==============================================================================
/**
    The ReWire plug-in (type "ReWire"): names a device, the two device channels it plays and
    the MIDI bus and channel it sends to, and holds that device of the ReWire system while it
    is open. Without a device it passes its input on. Its node keeps what it came with, so an
    Edit made elsewhere loses nothing.

    Also home to ReWire's start-up step and its on/off setting.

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

    /** Writes the setting; the cached answer stays, so it takes effect at the next start. */
    static void setReWireEnabled (bool);

    /** The start-up step: when enabled, creates the ReWire system under the crash guard, with
        "ReWireEnabled" off while it runs, so that a crash in the library leaves ReWire off for
        the next start. */
    static void initialiseReWireSystem();

    /** Shut-down: true when there is no system or it closed and was deleted; false while a
        device's program still holds it. */
    static bool tryToCloseAllDanglingDevices();

    //==============================================================================
    /** Opens the named device and holds it; the error text, empty on success: "ReWire is
        disabled" without a system, else the reason, also shown as a bubble. */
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

    bool hasDevice() const noexcept                             { return device != nullptr; }
    ReWireDevice* getDevice() const noexcept                    { return device; }

    //==============================================================================
    juce::String getName() const override;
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
    ReWireDevice* device = nullptr;

    void setChannelName (juce::CachedValue<juce::String>&, const juce::String&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReWireFilter)
};

} // namespace fervaline_engine

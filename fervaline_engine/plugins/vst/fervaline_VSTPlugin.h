#pragma once

#include "../fervaline_AudioFilter.h"
#include "../fervaline_PluginWindowState.h"
#include "fervaline_PluginInstanceWrapper.h"
#include "fervaline_VSTPlayHead.h"
#include "fervaline_VSTXML.h"
#include "../../model/export/fervaline_HostedPluginRenderHooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace fervaline_engine
{

class VSTAutomatableParameter;

//==============================================================================
/**
    A hosted (external) plug-in module in a chain, type "vst". Its FILTER node keeps which module
    it is (name, vendor, file, unique id in hex), the module's state as the toolkit's base-64
    text, the program, the editor window's position and lock, and the dry and wet levels. The
    module is found in the plug-in manager's known-plug-in list and loaded at construction, on the
    message thread; the instance is reached only through its PluginInstanceWrapper.

    Owned by the Edit's plug-in cache. Loading, state, programs and the window on the message
    thread; initialise, reset and block processing under processLock (the audio thread's block
    never meets an instance being made or deleted).
*/
class VSTPlugin  : public AudioFilter,
                   public HostedPluginRenderHooks
{
public:
    explicit VSTPlugin (const FilterCreationInfo&);
    ~VSTPlugin() override;

    using Ptr = juce::ReferenceCountedObjectPtr<VSTPlugin>;

    static const char* getPluginName()                      { return "vst"; }

    /** A new FILTER node naming the module (windowLocked only when "filterGui" is on). */
    static juce::ValueTree createState (const juce::PluginDescription&);

    //==============================================================================
    /** The record of the module's editor window; vendors whose editors must outlive a close
        ("Brackwell Sonics") have their window only hidden. */
    class WindowState  : public PluginWindowState
    {
    public:
        explicit WindowState (VSTPlugin& o)  : owner (o) {}

        bool shouldDeleteWindowOnClose() const override;
        std::unique_ptr<juce::Component> createEditorComponent() override;
        juce::String getWindowTitle() const override;

        VSTPlugin& owner;
    };

    WindowState& getWindowState() noexcept                  { return *windowState; }

    /** Shows the editor window at once, even after the user closed it. */
    void showWindowNow();

    //==============================================================================
    juce::String getName() const override                   { return desc.name; }
    juce::String getPluginType() const override             { return getPluginName(); }
    juce::String getVendor() const override                 { return desc.manufacturerName; }
    juce::String getHelpTextKey() const override            { return getName() + "$vstfilter"; }
    juce::String getDescription() override;

    void lastReferenceReleased() override;
    void initialiseFully() override;
    void flushStateToValueTree() override;
    void restorePluginStateFromValueTree (const juce::ValueTree&) override;

    void initialiseFilter (const NodePrepareInfo&) override;
    void deinitialiseFilter() override;
    void resetFilter() override;
    void applyToBuffer (const NodeRenderContext&) override;

    int getNumOutputChannels (int numInputChannels) const override;
    bool canProduceOutputWithoutInput() const override;
    bool noTail() const override;
    void getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const override;

    /** Also true (outside racks) for a module whose side-chain bus exists but is off: the bus
        is switched on when a source is chosen. */
    bool acceptsSidechain() const override;

    /** As the base's, but a module whose side-chain bus is off has it switched on first; a
        module that refuses is logged and keeps its layout and its source. */
    void setSidechainSourceByName (const juce::String& menuText);

    /** Switches the module's inactive auxiliary inputs on, and off again only when this plug-in
        switched them on; false (logged, the layout unchanged) when the module refuses. The
        side-chain source follows it through undo. Message thread. */
    bool setSidechainInputActive (bool shouldBeActive);
    bool takesAudioInput() const override;
    bool takesMidiInput() const override;
    bool isSynth() const override                           { return desc.isInstrument; }
    int getLatencySamples() const override                  { return latencySamples; }
    double getLatencySeconds() const override               { return latencySeconds; }
    double getTailLength() const override;
    bool getProgramNameForMidi (int program, int bank, juce::String& name) override;
    bool requiresFixedBlockSize() const override            { return false; }
    bool isUnavailable() const override;

    /** A module neither loaded here nor in the hosting child (not installed on this machine,
        or failed to load): the Edit's missing-plug-in notice. */
    bool isMissing() const override                         { return isUnavailable(); }
    void removeFilter() override;
    void updateFromMirroredPlugin (AudioFilter& source) override;
    void processFlagChanged() override;

    //==============================================================================
    /** The known-plug-in list's entry that the stored description names (first rule that
        finds one: identifier, identifier with a format prefix, file, uid, name, file stem); the
        flag, when given, says whether only the name or the file stem matched. */
    std::unique_ptr<juce::PluginDescription> findMatchingPlugin (bool* foundByNameOnly = nullptr) const;

    const juce::PluginDescription& getPluginDescription() const noexcept    { return desc; }
    juce::AudioPluginInstance* getAudioPluginInstance() const;

    /** The wrapper of a loaded instance; null while nothing is loaded. */
    PluginInstanceWrapper* getInstanceWrapper() const override;

    /** What the module is told of the playback position; null before the first preparation. */
    VSTPlayHead* getPlayHead() const noexcept                               { return playHead.get(); }

    /** The stored `state` decoded (empty when missing or empty). */
    void getSavedStateData (juce::MemoryBlock&) const;

    /** A module's unique id: the toolkit's uniqueId, else its deprecatedUid (a VST2 id). */
    static int getUid (const juce::PluginDescription& d) noexcept   { return d.uniqueId != 0 ? d.uniqueId : d.deprecatedUid; }

    juce::String getUidText() const                         { return juce::String::toHexString (getUid (desc)); }
    juce::String getExistingPluginFile() const;

    //==============================================================================
    int getNumPrograms() const;
    int getCurrentProgram() const;
    juce::String getProgramName (int index) const;
    juce::String getCurrentProgramName() const;

    /** "3 - Warm Pad" for index 2; "(Unnamed)" stands for an empty name. */
    juce::String getNumberedProgramName (int index) const;

    /** Clamped to the module's programs; writes programNum and, when asked, marks the plug-in
        changed. Nothing without an instance or programs. */
    void setCurrentProgram (int index, bool sendChangeMessage);
    void setCurrentProgramName (const juce::String&);

    int getTotalNumInputChannels() const;
    int getTotalNumOutputChannels() const;

    AutomatableParameter* getDryLevelParameter() const noexcept    { return dryLevelParam.get(); }
    AutomatableParameter* getWetLevelParameter() const noexcept    { return wetLevelParam.get(); }

    /** The module's parameter at its index; null where it is not automatable or unnamed, or
        while nothing is loaded. */
    VSTAutomatableParameter* getModuleParameter (int index) const noexcept   { return vstParameters[index]; }

    /** The module's parameter-structure file; null when it has none. */
    const VSTXML* getParameterStructure() const noexcept   { return vstXml.get(); }

    /** Dry and wet, then the groups of the structure file, then the module's other parameters. */
    void buildParameterTree() override;

protected:
    bool isSameKindForMirroring (const AudioFilter& other) const override;

private:
    //==============================================================================
    std::unique_ptr<WindowState> windowState;
    juce::PluginDescription desc;
    juce::CachedValue<float> dryGain, wetGain;
    AutomatableParameter::Ptr dryLevelParam, wetLevelParam;
    juce::CriticalSection processLock;
    juce::String debugName;
    std::unique_ptr<PluginInstanceWrapper> instance;
    std::unique_ptr<VSTXML> vstXml;
    juce::Array<VSTAutomatableParameter*> vstParameters;    // by module index; the element's list owns them
    int latencySamples = 0;
    double latencySeconds = 0.0;
    int refusedLatency = 0;             // the last reported latency that was logged as held
    std::unique_ptr<VSTPlayHead> playHead;      // made at each preparation; null before the first
    juce::BigInteger activeChannels, activeNotes;     // heard since the last marker; sounding
    juce::MidiBuffer midiBuffer;
    bool fullyInitialised = false;
    bool appliesStoredState = true;     // false for a module found by name under another id
    bool openedAuxiliaryInputs = false; // the side-chain bus was switched on by us, not the module

    /** Opens or closes the side-chain bus as the source comes and goes, also by undo. */
    struct SidechainSourceWatcher  : public juce::ValueTree::Listener
    {
        explicit SidechainSourceWatcher (VSTPlugin&);
        ~SidechainSourceWatcher() override;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

        VSTPlugin& owner;
    };

    std::unique_ptr<SidechainSourceWatcher> sidechainSourceWatcher;
    const bool loadInProcess;

    void doFullInitialisation();

    /** One parameter per automatable, named module parameter (at most 1024), repeated names
        numbered ("Gain (2)"), then the tree. */
    void buildParameterList();

    /** Takes the module's parameters out of the list and the tree before the instance goes. */
    void removeModuleParameters();

    /** Every module parameter takes the instance's value (after a program change). */
    void refreshParameterValues();
    void updateDebugName();

    /** What the block hands the module follows its live layout: a VST3 module's description
        counts only the buses it starts with. */
    void takeChannelCountsFromInstance();

    void deleteWindow();
    static constexpr float dryThreshold = 0.00004f, wetThreshold = 0.999f;
    static constexpr int highestMidiChannel = 16;

    /** The block's MIDI at sample positions, the marker answered by pedals up and note-offs. */
    void fillMidiBuffer (const NodeRenderContext&);

    /** A mono block made stereo for a stereo module, a stereo one mixed at half gain for a mono
        module, any other widened or narrowed to the module's channels. */
    void adaptChannels (const NodeRenderContext&, int numChans, int ins);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSTPlugin)
};

} // namespace fervaline_engine

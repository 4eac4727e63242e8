#pragma once

#include "fervaline_FilterCreationInfo.h"
#include "../model/automation/fervaline_AutomatableEditElement.h"
#include "../project/fervaline_Exportable.h"
#include "../selection/fervaline_ReferenceCountedSelectable.h"
#include "../utilities/fervaline_ValueTreeAllEventListener.h"
#include "../utilities/fervaline_AudioThreadValue.h"
#include "../playback/audionodes/fervaline_AudioNode.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>

namespace fervaline_engine
{

class Edit;
class Clip;
class Track;
class AudioFilterList;
class RackFilterType;

//==============================================================================
/**
    The base of every plug-in ("filter") in a track's, clip's, rack's or the master chain: a
    reference-counted, selectable view onto one FILTER node. Everything that must survive a save
    lives in the node, bound through cached values with the Edit's undo manager; the object adds
    only run-time state (sample rate, initialisation count, CPU figures, cached lookups).

    Owned by the Edit's AudioFilterCache and held by counted references (chains, racks, render
    nodes, windows). Tree changes, removal, mirroring and lookups happen on the message thread;
    initialiseFilter and reinitialiseFilter run under the device manager's processing lock, so
    they never overlap the audio callback, which calls applyToBuffer.
*/
class AudioFilter  : public ReferenceCountedSelectable,
                     public Exportable,
                     public AutomatableEditElement,
                     private ValueTreeAllEventListener
{
public:
    explicit AudioFilter (const FilterCreationInfo&);
    ~AudioFilter() override;

    using Ptr = juce::ReferenceCountedObjectPtr<AudioFilter>;

    //==============================================================================
    /** Also tells the Edit (on the message thread) that the plug-in changed. */
    void markChanged() override;

    /** Releases the quick-control parameter and every automatable parameter. */
    void lastReferenceReleased() override;

    /** Finishes loading that was put off (a hosted plug-in opens its module here). */
    virtual void initialiseFully()                                          {}

    /** Writes live state (e.g. a hosted plug-in's chunk) into the node before saving. */
    virtual void flushStateToValueTree()                                    {}
    virtual void restorePluginStateFromValueTree (const juce::ValueTree&)   {}

    //==============================================================================
    virtual juce::String getName() const = 0;

    /** The type id that made this plug-in ("volume", "vst", ...). */
    virtual juce::String getPluginType() const = 0;

    virtual juce::String getVendor() const                                  { return "Fervaline"; }
    virtual juce::String getShortName (int /*maxLength*/) const             { return getName(); }

    /** A help text ending in "$" and the help page's id. */
    virtual juce::String getHelpTextKey() const                             { return getName() + "$genericfilter"; }

    /** Writes "enabled" (with undo) when it changes; a plug-in that cannot be disabled stays on. */
    virtual void setEnabled (bool);
    bool isEnabled() const                                                  { return enabled.get(); }

    /** "enabled" and "frozen" as the audio thread reads them. */
    bool isEnabledForPlayback() const noexcept                              { return enabledForPlayback.get(); }
    bool isFrozenForPlayback() const noexcept                               { return frozenForPlayback.get(); }

    //==============================================================================
    /** Called under the processing lock when the plug-in is first prepared or its rate or block size changed. */
    virtual void initialiseFilter (const NodePrepareInfo&) = 0;

    /** Called under the processing lock when another node prepares the plug-in at the same rate and size. */
    virtual void reinitialiseFilter (const NodePrepareInfo&)                {}
    virtual void deinitialiseFilter() = 0;

    /** Clears delay lines and tails. */
    virtual void resetFilter()                                              {}

    /** Processes one block in place. Audio thread. */
    virtual void applyToBuffer (const NodeRenderContext&) = 0;
    virtual void prepareForNextBlock (const NodeRenderContext&)             {}

    /** True when prepareForNextBlock reaches state that other plug-ins' blocks use too, so that
        the tracks' chains are not prepared at once on several threads (AudioNode::preparesSharedState). */
    virtual bool preparesSharedState()                                      { return false; }

    virtual int getNumOutputChannels (int numInputChannels) const;

    /** True while any parameter follows automation. */
    virtual bool canProduceOutputWithoutInput() const;
    virtual bool noTail() const                                             { return true; }

    /** Appends the channel names to each array that is given ("Left", "Right" in the base). */
    virtual void getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const;

    virtual bool takesAudioInput() const                                    { return ! isSynth(); }
    virtual bool takesMidiInput() const                                     { return false; }
    virtual bool isSynth() const                                            { return false; }
    virtual int getLatencySamples() const                                   { return 0; }
    virtual double getLatencySeconds() const                                { return 0.0; }
    virtual double getTailLength() const                                    { return 0.0; }

    /** A plug-in answering true is left out of chain nodes. */
    virtual bool isExcludedFromChain() const                                { return false; }

    /** False inside a rack; otherwise whether it has more than two inputs or more inputs than outputs. */
    virtual bool acceptsSidechain() const;

    /** The plug-in's own names for notes and programs; false when it names none. */
    virtual bool getNameForMidiNote (int /*note*/, int /*channel*/, juce::String& /*name*/)       { return false; }
    virtual bool getProgramNameForMidi (int /*program*/, int /*bank*/, juce::String& /*name*/)    { return false; }
    virtual bool getProgramNameForNumber (int /*program*/, juce::String& /*name*/)                { return false; }
    virtual bool getBankNameForMidi (int /*bank*/, juce::String& /*name*/)                        { return false; }

    virtual bool allowedOnClips() const                                     { return true; }
    virtual bool allowedInRacks() const                                     { return true; }
    virtual bool isNonProcessing() const                                    { return false; }
    virtual bool allowedOnMaster() const                                    { return true; }
    virtual bool canBeDisabled() const                                      { return true; }
    virtual bool isMovable() const                                          { return true; }

    /** True for plug-ins that must see whole device blocks. */
    virtual bool requiresFixedBlockSize() const = 0;

    /** True for plug-ins whose work must stay in step with the other tracks' blocks (they
        exchange audio with other tracks or hosts), so that their track is never buffered ahead. */
    virtual bool preventsTrackBuffering() const                             { return false; }

    /** True while the plug-in has no processor to run. */
    virtual bool isUnavailable() const                                      { return false; }

    /** True for an external plug-in that could be loaded neither here nor in the plug-in
        child process. */
    virtual bool isMissing() const                                          { return false; }

    /** Deselects the plug-in everywhere, then takes it out of its chain or rack (with undo). */
    virtual void removeFilter();
    virtual void reloadSourceFiles()                                        {}

    /** Told when another plug-in of the Edit changed; one that mirrors it copies its state. */
    virtual void updateFromMirroredPlugin (AudioFilter& /*source*/)         {}

    /** Called whenever "process" changes. */
    virtual void processFlagChanged()                                       {}

    //==============================================================================
    /** The base uses no project items. */
    void getReferencedItems (juce::Array<ProjectItemID>&, juce::Array<double>&, juce::Array<double>&) const override {}
    void reassignReferencedItem (int, ProjectItemID, double) override       {}

    Edit& getEdit() const override                                          { return edit; }
    juce::UndoManager* getUndoManager() const;

    //==============================================================================
    /** The only way render nodes prepare the plug-in: counted, so a plug-in that several nodes
        play is initialised once and de-initialised when the last of them lets go. */
    void baseClassInitialise (const NodePrepareInfo&);
    void baseClassDeinitialise();

    int getNumActiveInitialisations() const noexcept                        { return activeInitialisations; }
    double getSampleRate() const noexcept                                   { return currentSampleRate; }
    int getBlockSize() const noexcept                                       { return currentBlockSize; }

    /** The fraction of the available time the plug-in used: averageProcessMs × cpuScalePerMs. */
    double getCpuUsage() const noexcept                                     { return averageProcessMs.load() * cpuScalePerMs.load(); }

    // Set while preparing (message thread); the average is then written by the thread that processes the plug-in.
    std::atomic<double> cpuScalePerMs { 0.0 }, averageProcessMs { 0.0 };

    /** Limits every output sample to ±3 after processing (set for plug-ins known to blow up). */
    bool clampOutput = false;

    /** The node that plays this plug-in over the input (which it owns from then on): a
        FineGrainFilterAudioNode when automation must move inside blocks, else a FilterAudioNode. */
    AudioNode* createAudioNode (AudioNode* input, bool addAntiDenormalNoise);

    /** True when the plug-in has active automation and no plug-in of its chain needs whole
        device blocks. */
    bool wantsSubBlockAutomation() const;

    /** Keeps the automation in step with the block, runs applyToBuffer and updates the CPU
        average (factor 0.2). Audio thread. */
    void runBlockWithAutomation (const NodeRenderContext&);

    /** Asks for the state that the node's bypass check, runBlockWithAutomation and
        applyToBuffer read, so that the graph's prepare pass takes the waits for memory ahead
        of the block. Audio thread; reads nothing itself. */
    void fetchBlockStateAhead() const noexcept;

    /** A new parameter owned by this plug-in, appended to its list. */
    AutomatableParameter* createParameter (const juce::String& paramID, const juce::String& name,
                                           juce::Range<float> valueRange);

    //==============================================================================
    /** Writes "process" when it differs. */
    void setProcessFlag (bool);
    bool isProcessing() const                                               { return process.get(); }
    bool isFrozen() const                                                   { return frozen.get(); }

    ProjectItemID getSidechainSource() const                                { return sidechainSourceID.get(); }

    /** Stores the source track's id (with undo) only when it differs; the empty id removes the
        property, so a plug-in that never had a source keeps no trace of one. */
    void setSidechainSourceID (ProjectItemID);

    //==============================================================================
    /** One side-chain wire: adds a source channel into one of the plug-in's inputs. Sources 0
        and 1 are the plug-in's own chain, 2 and up the side-chain track's channels. */
    struct Wire;

    /** The wires under the plug-in's SIDECHAINCONNECTIONS node, in their order. */
    class WireList;

    /** Adds a wire unless one with these channels exists; the SIDECHAINCONNECTIONS node is
        made (with the Edit's undo manager) when missing. */
    void addWire (int sourceChannel, int destChannel, juce::UndoManager*);

    /** Removes the first wire with these channels (with undo), and SIDECHAINCONNECTIONS with
        the last wire. */
    void removeWire (int sourceChannel, int destChannel);

    int countWires() const;
    Wire* getWireAt (int index) const;

    /** Wires for the number of inputs: one input takes the chain's sum, two take the chain's
        sum and the side-chain's, three take the chain's pair and the side-chain's sum, any
        other count the chain's pair and the side-chain's pair. */
    void setupDefaultWires();

    /** The menu of side-chain sources: "<none>" first when asked, then "N. name" for every
        audio track but the plug-in's own, numbered over all audio tracks. */
    juce::StringArray getSidechainSourceNames (bool includeNone) const;

    /** Chooses the source from its menu text (adding the default wires to a plug-in without
        wires); a text naming no track clears the source and keeps the wires. */
    void setSidechainSourceByName (const juce::String& menuText);

    /** The source track's name; empty without a source or when the id names no track. */
    juce::String getSidechainSourceName() const;

    /** Stores the parameter's id as the quick control (with undo); null removes it. */
    void assignQuickControlParameter (AutomatableParameter*);

    /** The parameter named by "quickParamName": one of the plug-in's own, else (for a rack
        plug-in) the first of that id among its rack's plug-ins. Message thread. */
    AutomatableParameter* getQuickControlParameter();

    /** The plug-in of the Edit's cache named by "masterPluginID", or null. */
    AudioFilter* getMirroredFilter() const;

    /** Makes this plug-in mirror the source (null ends mirroring). Refuses a plug-in of another
        name or module, and a link that would close a loop; the tree then stays as it was. */
    bool setMirroredFilter (AudioFilter* source);

    juce::StringArray getInputChannelNames() const;

    /** Whether the node sits in a rack (its parent is a FILTERINSTANCE). */
    bool sitsInRack() const;

    //==============================================================================
    /** The clip whose node holds this one, or null. */
    Clip* getOwnerClip() const;

    Track* findOwningTrack() const;

    /** The owner clip's chain, else the owner track's, else the master chain. */
    AudioFilterList* getContainingList() const;

    /** The rack type holding the plug-in when it sits in a rack, or null. */
    RackFilterType* getOwnerRackType() const;
    RackFilterType* findOwnerRackType() const;

    /** Takes the node out of its chain or rack with undo (the object stays alive for undo). */
    void removeFromParent();

    Ptr getNextFilterInChain() const;
    Ptr getPreviousFilterInChain() const;

    /** For a plug-in outside its owner's chain (a clip effect's): where the clip's source
        starts on the time line and the clip's speed ratio; (0, 1) otherwise. */
    struct ClipSourceTiming
    {
        double sourceStart = 0.0;
        double speedRatio = 1.0;
    };

    ClipSourceTiming getClipSourceTiming() const;

    //==============================================================================
    ProjectItemID getID() const noexcept                                    { return filterItemID; }

    Edit& edit;
    juce::ValueTree state;

protected:
    /** Length of a mirror chain taken as a loop. */
    static constexpr int maxMirrorChainLength = 21;

    /** Asks for the plug-in's own per-block state (see fetchBlockStateAhead); the base has none. */
    virtual void fetchOwnBlockStateAhead() const noexcept                   {}

    /** For hosted plug-ins: whether the other describes the same module (the base: same type). */
    virtual bool isSameKindForMirroring (const AudioFilter& other) const;

    /** The node that widens the input with the source track's channels, and the wrapper that
        hands the chain its own channel count back. */
    AudioNode* createSidechainReceiveNode (AudioNode* input);
    AudioNode* createSidechainWrapperNode (AudioNode* filterNode);

private:
    //==============================================================================
    const ProjectItemID filterItemID;
    juce::CachedValue<bool> enabled, frozen, process;
    AudioThreadValue<bool> enabledForPlayback, frozenForPlayback;
    juce::CachedValue<juce::String> quickParamName, masterPluginID;
    juce::CachedValue<ProjectItemID> sidechainSourceID;

    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;
    int activeInitialisations = 0;
    AutomatableParameter::Ptr quickControlParameter;
    std::unique_ptr<WireList> wireList;   // while the node has a SIDECHAINCONNECTIONS child

    void valueTreeChanged() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    /** Builds the wire list on the node's SIDECHAINCONNECTIONS child, or drops it. */
    void updateWireList();

    AudioFilter* findFilterAfter (int step) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioFilter)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilter)
};

} // namespace fervaline_engine

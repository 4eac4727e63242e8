#pragma once

#include "fervaline_AudioFilter.h"

namespace fervaline_engine
{

class AudioTrack;

//==============================================================================
/**
    Marks the place in an audio track's chain up to which the track's own freeze renders
    (type "freezePoint"). It processes nothing; it watches its own position and, when it is
    moved on an individually frozen track, has the track frozen again.

    Owned by the Edit's plug-in cache; message thread.
*/
class FreezePointFilter  : public AudioFilter
{
public:
    explicit FreezePointFilter (const FilterCreationInfo&);
    ~FreezePointFilter() override;

    using Ptr = juce::ReferenceCountedObjectPtr<FreezePointFilter>;

    static const char* getPluginName()      { return "freezePoint"; }

    /** A new FILTER node of type "freezePoint". */
    static juce::ValueTree createState();

    //==============================================================================
    /** Made before an operation that may move a freeze point (a drag, a drop, an insertion) and
        restored after it: a freeze point that left a frozen track, or was newly placed, freezes
        its new track when the user setting "autoFreeze" is on. */
    struct FreezeStateKeeper
    {
        FreezeStateKeeper (FreezePointFilter&);

        /** Asks the freeze point's track (now) to freeze when it should, then lets the freeze
            point check its position. */
        void restoreFreezeState();

        ProjectItemID ownerTrackID;
        FreezePointFilter::Ptr freezePoint;
        bool wasFrozen = false;
    };

    /** A keeper for a freeze point, null for any other plug-in. */
    static std::unique_ptr<FreezeStateKeeper> createFreezeStateKeeper (AudioFilter*);

    /** Compares its place in the owning audio track's chain with the one last seen; a move on
        an individually frozen track (not while the Edit loads) unfreezes it and asks it to
        freeze again. */
    void updateFreezePoint();

    int getLastIndex() const noexcept                           { return lastIndex; }

    //==============================================================================
    juce::String getName() const override                       { return TRANS ("Freeze"); }
    juce::String getPluginType() const override                 { return getPluginName(); }
    juce::String getDescription() override                      { return TRANS ("Freeze Point Plugin"); }
    juce::String getHelpTextKey() const override                { return TRANS ("Track will freeze up to this plugin"); }

    void initialiseFully() override                             { updateFreezePoint(); }
    void initialiseFilter (const NodePrepareInfo&) override     {}
    void deinitialiseFilter() override                          {}
    void applyToBuffer (const NodeRenderContext&) override      {}
    int getNumOutputChannels (int numInputChannels) const override  { return numInputChannels; }
    bool canProduceOutputWithoutInput() const override          { return false; }
    bool allowedOnClips() const override                        { return false; }
    bool allowedInRacks() const override                        { return false; }
    bool allowedOnMaster() const override                       { return false; }
    bool canBeDisabled() const override                         { return false; }
    bool requiresFixedBlockSize() const override                { return false; }

private:
    int lastIndex = -1;
    ProjectItemID ownerTrackID;

    AudioTrack* findOwningAudioTrack() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreezePointFilter)
};

} // namespace fervaline_engine

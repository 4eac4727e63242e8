#pragma once

#include "../model/automation/fervaline_AutomatableEditElement.h"

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    The base of every plug-in ("filter") in a track's, clip's, rack's or the master chain: a view
    onto one FILTER node, found by the "id" property, and an AutomatableEditElement whose
    parameters keep their curves under that node. The plug-in framework adds processing and
    editors; the model needs its identity, type, flags, parameters and state flushing.

    Reference counted; owned by the Edit's plug-in cache. Message thread.
*/
class AudioFilter  : public juce::ReferenceCountedObject,
                     public AutomatableEditElement
{
public:
    AudioFilter (Edit&, const juce::ValueTree& filterState);
    ~AudioFilter() override;

    using Ptr = juce::ReferenceCountedObjectPtr<AudioFilter>;

    //==============================================================================
    /** The node's "type" text, e.g. "volume". */
    juce::String getPluginType() const;

    virtual juce::String getName() const        { return getPluginType(); }

    Edit& getEdit() const override              { return edit; }

    /** Writes live state (e.g. a hosted plug-in's chunk) into the node before saving. */
    virtual void flushStateToValueTree()        {}

    /** Told when another plug-in of the Edit changed; one that mirrors it copies its state. */
    virtual void updateFromMirroredPlugin (AudioFilter& /*changedPlugin*/) {}

    virtual bool canBeDisabled() const          { return true; }

    /** What the plug-in listens to; a track whose plug-ins all take audio passes its audio on. */
    virtual bool takesAudioInput() const        { return true; }
    virtual bool takesMidiInput() const         { return false; }

    /** The plug-in's own name for a program of a bank; false when it names none. */
    virtual bool getNameForMidiProgram (int /*program*/, int /*bank*/, juce::String& /*name*/)  { return false; }
    bool isEnabled() const                      { return enabled.get(); }
    void setEnabled (bool);

    /** Whether the plug-in takes part in processing; written to the node when it changes. */
    void setProcessing (bool);
    bool isProcessing() const                   { return processing.get(); }

    ProjectItemID getID() const noexcept        { return itemID; }

    Edit& edit;
    juce::ValueTree state;

private:
    ProjectItemID itemID;
    juce::CachedValue<bool> enabled, processing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilter)
};

} // namespace fervaline_engine

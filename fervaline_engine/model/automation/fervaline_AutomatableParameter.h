#pragma once

#include "fervaline_AutomationCurve.h"
#include "../../project/fervaline_ProjectItemID.h"
#include "../../selection/fervaline_Selectable.h"
#include <juce_events/juce_events.h>

namespace fervaline_engine
{

class Edit;
class Track;
class AudioFilter;
class LFO;
class AutomatableEditElement;

//==============================================================================
/**
    A value the user can automate: an id within its owner (a plug-in or an LFO), a name, a
    range, the value in force now and its AutomationCurve. An LFO may modulate it; that link is
    stored as an AUTOMATIONSOURCE child of the owner's state ("paramName", "lfoSource") and held
    here as a weak reference, so that undoing the LFO's creation, or two LFOs modulating each
    other, never leaves a dangling or a circular link.

    Made and owned (by reference count) by its AutomatableEditElement. Message thread; the
    following-curve path of applyNewValue only stores the value and defers the tree write.
*/
class AutomatableParameter  : public juce::ReferenceCountedObject,
                              public Selectable,
                              private juce::ValueTree::Listener
{
public:
    AutomatableParameter (const juce::String& paramID, const juce::String& name,
                          AutomatableEditElement& owner, juce::Range<float> valueRange);
    ~AutomatableParameter() override;

    using Ptr = juce::ReferenceCountedObjectPtr<AutomatableParameter>;

    //==============================================================================
    juce::String getDescription() override;

    virtual juce::String getParameterName() const       { return paramName; }

    /** The owner's name, " >> " and the parameter's name. */
    virtual juce::String getFullName() const;

    /** The name of the track holding the owner, " >> ", then getFullName(). */
    virtual juce::String getFullPathName() const;

    virtual float snapToState (float value) const       { return value; }

    /** Called with each new value; subclasses pass it on to their processor. */
    virtual void parameterChanged (float /*newValue*/, bool /*isFollowingCurve*/) {}

    //==============================================================================
    float getCurrentValue() const noexcept              { return currentValue; }

    /** Clamps to the range, snaps, and applies the value when it changed. Playback passes
        isFollowingCurve = true (the tree is written later); live changes write at once. */
    void applyNewValue (float newValue, bool isFollowingCurve);

    /** Links the parameter to the owner's saved value: it takes that value now, follows the
        tree when the value changes there (undo) and writes live changes into it. */
    void attachToCurrentValue (juce::CachedValue<float>&);

    /** Drops that link; the owner calls it before its saved values go. */
    void detachFromCurrentValue();

    /** Moves the value to the curve's value at the time (when the curve has points). */
    void updateToFollowCurve (double time);

    AutomationCurve& getCurve() noexcept                { return curve; }
    const AutomationCurve& getCurve() const noexcept    { return curve; }

    Edit& getEdit() const;

    /** The track that holds the owning plug-in or LFO, or null. */
    Track* getTrack() const;

    /** The id of the owning plug-in or LFO. */
    ProjectItemID getOwnerID() const;

    AudioFilter* getOwnerFilter() const noexcept        { return filter; }
    LFO* getOwnerLFO() const noexcept                   { return lfo; }

    //==============================================================================
    /** The LFO that modulates this parameter now, or null. */
    LFO* getLFO() const;

    /** The id stored in this parameter's AUTOMATIONSOURCE entry, zero without one. */
    ProjectItemID getLFOSource() const;

    /** Makes the LFO modulate the parameter (null removes the modulation); an LFO never
        modulates its own parameters. Through the Edit's undo manager. */
    void setLFOSource (LFO*);

    /** Looks the stored LFO id up again among the Edit's elements. The Edit calls it once for
        every parameter when loading has finished, so an LFO later in the file is found. */
    void updateFromAutomationSources();

    /** Set by the automation recorder during a pass; cleared when the transport starts or stops. */
    bool isRecording = false;
    void resetRecordingStatus() noexcept                { isRecording = false; }

    const juce::String paramID;
    const juce::Range<float> valueRange;
    AutomatableEditElement& owner;

private:
    //==============================================================================
    struct AttachedValue;

    const juce::String paramName;
    juce::ValueTree parentState;
    AudioFilter* filter = nullptr;
    LFO* lfo = nullptr;
    AutomationCurve curve;
    float currentValue = 0.0f;
    juce::WeakReference<LFO> lfoSource;
    std::unique_ptr<AttachedValue> attachedValue;

    juce::ValueTree findCurveState() const;
    bool isOwnCurve (const juce::ValueTree&) const;
    juce::ValueTree getAutomationSourceEntry() const;
    bool isOwnAutomationSource (const juce::ValueTree&) const;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutomatableParameter)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomatableParameter)
};

} // namespace fervaline_engine

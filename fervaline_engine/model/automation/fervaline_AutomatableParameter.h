#pragma once

#include "fervaline_AutomationCurve.h"
#include "../../project/fervaline_ProjectItemID.h"
#include "../../selection/fervaline_Selectable.h"
#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>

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
    /** Told when the curve (or a live value) changes; views of the automation implement it. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void curveHasChanged() = 0;
    };

    /** Listeners are told from the last added to the first; one may remove itself meanwhile. */
    void addListener (Listener*);
    void removeListener (Listener*);

    //==============================================================================
    juce::String getDescription() override;

    virtual juce::String getParameterName() const       { return paramName; }

    /** The name in at most maxLength characters; the base ignores the length. */
    virtual juce::String getParameterShortName (int /*maxLength*/) const   { return paramName; }

    /** The unit shown after a value. */
    virtual juce::String getLabel() const               { return {}; }

    /** The owner's name, " >> " and the parameter's name. */
    virtual juce::String getFullName() const;

    /** The name of the track holding the owner, " >> ", then getFullName(). */
    virtual juce::String getFullPathName() const;

    virtual juce::String getCurrentValueAsString() const    { return valueToString (getCurrentValue()); }
    virtual juce::String valueToString (float value) const  { return valueToStringFunction (value); }
    virtual float stringToValue (const juce::String& text) const  { return stringToValueFunction (text); }

    /** A hosted plug-in hears that a change gesture (a drag) begins or ends. */
    virtual void beginParameterChangeGesture()          {}
    virtual void endParameterChangeGesture()            {}

    /** Whether control-mapping menus offer this parameter. */
    virtual bool isParameterOfferedInMenus() const      { return true; }

    virtual bool isDiscrete() const                     { return false; }
    virtual int getNumberOfStates() const               { return 0; }
    virtual float getValueForState (int /*state*/) const    { return 0.0f; }
    virtual int getStateForValue (float /*value*/) const    { return 0; }
    virtual bool hasLabels() const                      { return false; }
    virtual juce::String getLabelForValue (float /*value*/) const   { return {}; }
    virtual float snapToState (float value) const       { return value; }
    virtual juce::StringArray getAllLabels() const      { return {}; }

    /** Called with each new value; subclasses pass it on to their processor. On the playback
        path this runs on the audio thread. */
    virtual void parameterChanged (float /*newValue*/, bool /*isFollowingCurve*/) {}

    /** Formats a value; by default with three decimals. */
    std::function<juce::String (float)> valueToStringFunction;

    /** Parses text; by default its leading number, 0 when there is none. */
    std::function<float (const juce::String&)> stringToValueFunction;

    //==============================================================================
    /** Any thread. */
    float getCurrentValue() const noexcept              { return currentValue.load (std::memory_order_relaxed); }

    /** Clamps to the range, snaps, and applies the value when it changed. Playback passes
        isFollowingCurve = true: it may run on the audio thread, only stores the value and
        leaves the saved value to be written later on the message thread. Live changes
        (false, message thread) tell the listeners, are recorded while the transport plays
        and writes automation, move the single point of a one-point curve, and write the
        saved value at once. */
    void applyNewValue (float newValue, bool isFollowingCurve);

    /** A live change to start + (end - start) * v, snapped (control surfaces give 0..1). */
    void setNormalisedParameter (float v);

    /** For a discrete parameter, a live change to the next state, wrapping to the first. */
    void selectNextState();

    /** Restarts the owner's table rebuild, tells the Edit's change handler and the listeners. */
    void curveHasChanged();

    /** Links the parameter to the owner's saved value: it takes that value now, follows the
        tree when the value changes there (undo) and writes live changes into it. */
    void attachToCurrentValue (juce::CachedValue<float>&);

    /** Drops that link; the owner calls it before its saved values go. */
    void detachFromCurrentValue();

    /** Moves the value to the curve's value at the time (when the curve has points). Message
        thread: it reads the tree (the element's stopped path reads its copy instead). */
    void updateToFollowCurve (double time);

    /** Simplifies the curve over the range, harder with each level (0, 1, then any other),
        and shows how many points went in the active edit window. Returns that count. */
    int thinOutCurve (int level, double start, double end);

    /** Moves the region's values up or down by amount (isOffset) or scales them by 10^amount.
        An empty region (start == end) means the whole curve. A drag that calls it once per
        step undoes the open transaction itself first, once for all the curves it moves. */
    void offsetOrScaleCurveRegion (bool isOffset, double regionStart, double regionEnd, float amount);

    /** The text shown after thinning: "3 Points Removed", "1 Point Removed". */
    static juce::String getPointsRemovedMessage (int numRemoved);

    /** Flushes the saved value that playback changed (message thread; the owner's writer
        calls it). */
    void writePendingSavedValue();

    AutomationCurve& getCurve() noexcept                { return curve; }
    const AutomationCurve& getCurve() const noexcept    { return curve; }

    Edit& getEdit() const;

    /** The track that holds the owning plug-in or LFO, or null. */
    Track* getTrack() const;

    /** The id of the owning plug-in or LFO. */
    ProjectItemID getOwnerID() const;

    /** False once the owner has let go of its parameters (it is going, or made them anew):
        whoever still holds the parameter then must not use anything that reaches the owner
        (its Edit, names, track, value changes). */
    bool hasOwner() const noexcept                      { return ! ownerHasGone; }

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

    /** Set by the first recorded change of a pass, cleared when the pass is applied; the
        playback paths read it on the audio thread. */
    std::atomic<bool> isRecording { false };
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
    std::atomic<float> currentValue { 0.0f };   // written by applyNewValue: the message thread, or the thread that plays the curve
    juce::ListenerList<Listener> listeners;
    juce::WeakReference<LFO> lfoSource;
    std::unique_ptr<AttachedValue> attachedValue;
    bool ownerHasGone = false;

    friend class AutomatableEditElement;

    juce::ValueTree findCurveState() const;
    bool isOwnCurve (const juce::ValueTree&) const;
    juce::ValueTree getAutomationSourceEntry() const;
    bool isOwnAutomationSource (const juce::ValueTree&) const;
    bool isInsideCurve (const juce::ValueTree&) const;
    void handleLiveChange (float oldValue, float newValue);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeParentChanged (juce::ValueTree&) override {}

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutomatableParameter)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomatableParameter)
};

} // namespace fervaline_engine

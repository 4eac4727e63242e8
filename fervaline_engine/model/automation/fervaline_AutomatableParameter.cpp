#include "fervaline_AutomatableParameter.h"
#include "fervaline_AutomatableEditElement.h"
#include "../edit/fervaline_LFO.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_Track.h"
#include "fervaline_AutomationRecordManager.h"
#include "fervaline_ParameterValueVersions.h"
#include "fervaline_ParameterChangeHandler.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include <cmath>

namespace fervaline_engine
{

/** The link to a saved value of the owner. A following-curve change (perhaps on the audio
    thread, which must not post messages) only raises writePending; the owner's writer flushes it
    on the message thread. */
struct AutomatableParameter::AttachedValue
{
    AttachedValue (AutomatableParameter& p, juce::CachedValue<float>& v)
        : parameter (p), value (v), tree (v.getValueTree()) {}

    void writeIfPending()
    {
        if (! writePending.exchange (false))
            return;

        auto current = parameter.getCurrentValue();

        if (value.get() != current)
        {
            const juce::ScopedValueSetter<bool> own (writing, true);
            value.getValueTree().setProperty (value.getPropertyID(), current, nullptr);
        }
    }

    AutomatableParameter& parameter;
    juce::CachedValue<float>& value;
    juce::ValueTree tree;
    std::atomic<bool> writePending { false };
    bool writing = false;   // message thread: the tree change under way is writeIfPending's own
};

//==============================================================================
AutomatableParameter::AutomatableParameter (const juce::String& id, const juce::String& name,
                                            AutomatableEditElement& o, juce::Range<float> range)
    : paramID (id), valueRange (range), owner (o), paramName (name)
{
    if ((filter = dynamic_cast<AudioFilter*> (&owner)) != nullptr)
        parentState = filter->state;
    else if ((lfo = dynamic_cast<LFO*> (&owner)) != nullptr)
        parentState = lfo->state;

    curve = AutomationCurve (parentState, findCurveState());
    curve.setOwnerParameter (this);

    valueToStringFunction = [] (float value)                  { return juce::String (value, 3); };
    stringToValueFunction = [] (const juce::String& text)     { return (float) text.getDoubleValue(); };

    parentState.addListener (this);

    // While the Edit loads, its LFOs may come later in the file: the Edit resolves every
    // parameter once loading has finished.
    if (! getEdit().isLoading() && getAutomationSourceEntry().isValid())
        updateFromAutomationSources();
}

AutomatableParameter::~AutomatableParameter()
{
    notifyListenersOfDeletion();
    parentState.removeListener (this);
    detachFromCurrentValue();
    masterReference.clear();
}

juce::String AutomatableParameter::getDescription()
{
    return TRANS ("Automation Parameter");
}

Edit& AutomatableParameter::getEdit() const
{
    return owner.getEdit();
}

juce::String AutomatableParameter::getFullName() const
{
    if (filter != nullptr)
        return filter->getName() + " >> " + paramName;

    if (lfo != nullptr)
        return lfo->getName() + " (" + lfo->getWaveName() + ") >> " + paramName;

    return paramName;
}

juce::String AutomatableParameter::getFullPathName() const
{
    if (auto* t = getTrack())
        return t->getName() + " >> " + getFullName();

    return getFullName();
}

Track* AutomatableParameter::getTrack() const
{
    if (filter != nullptr)
        return getEdit().findTrackFor (filter);

    if (lfo != nullptr)
        return getEdit().findTrackForLFO (lfo);

    return nullptr;
}

ProjectItemID AutomatableParameter::getOwnerID() const
{
    if (filter != nullptr)
        return filter->getID();

    if (lfo != nullptr)
        return lfo->itemID;

    return {};
}

//==============================================================================
void AutomatableParameter::applyNewValue (float newValue, bool isFollowingCurve)
{
    // Text or a controller can give a value that is not a number: it would pass the clamp.
    if (std::isnan (newValue))
        return;

    newValue = newValue < valueRange.getStart() ? valueRange.getStart()
                                                : juce::jmin (newValue, valueRange.getEnd());
    newValue = snapToState (newValue);

    auto oldValue = getCurrentValue();

    if (newValue == oldValue)
        return;

    parameterChanged (newValue, isFollowingCurve);

    if (isFollowingCurve)
    {
        currentValue.store (newValue, std::memory_order_relaxed);
        ParameterValueVersions::moveOn (owner);

        if (attachedValue != nullptr)
        {
            attachedValue->writePending = true;
            owner.noteSavedValueWritePending();
        }

        return;
    }

    handleLiveChange (oldValue, newValue);
    currentValue.store (newValue, std::memory_order_relaxed);
    ParameterValueVersions::moveOn (owner);

    if (attachedValue != nullptr)
    {
        attachedValue->writePending = false;
        attachedValue->value = newValue;
    }
}

void AutomatableParameter::handleLiveChange (float oldValue, float newValue)
{
    curveHasChanged();

    auto& edit = getEdit();

    if (dynamic_cast<AudioFilter*> (&owner) != nullptr)
        edit.restartPluginChangeTimer();
    auto& recordManager = edit.getAutomationRecordManager();

    // Without a play head of its own yet, the transport's play state stands for a moving one.
    if (edit.getTransport().isPlaying() && recordManager.isWritingAutomation())
    {
        auto position = edit.getTransport().getPosition();

        if (! isRecording.exchange (true))
            recordManager.postFirstAutomationChange (*this, oldValue);

        recordManager.postAutomationChange (*this, newValue, position);
    }
    else if (curve.getNumPoints() == 1)
    {
        // A curve of one point follows the live value.
        curve.movePoint (0, false, curve.getPointTime (0), newValue);
    }
}

void AutomatableParameter::setNormalisedParameter (float v)
{
    applyNewValue (snapToState (valueRange.getStart() + valueRange.getLength() * v), false);
}

void AutomatableParameter::selectNextState()
{
    if (! isDiscrete())
        return;

    auto state = getStateForValue (getCurrentValue()) + 1;

    if (state >= getNumberOfStates())
        state = 0;

    applyNewValue (getValueForState (state), false);
}

void AutomatableParameter::curveHasChanged()
{
    owner.startDeferredCurveUpdate();
    getEdit().getParameterChangeHandler().parameterChanged (*this, false);
    listeners.call ([] (Listener& l) { l.curveHasChanged(); });
}

void AutomatableParameter::addListener (Listener* l)
{
    listeners.add (l);
}

void AutomatableParameter::removeListener (Listener* l)
{
    listeners.remove (l);
}

void AutomatableParameter::writePendingSavedValue()
{
    if (attachedValue != nullptr)
        attachedValue->writeIfPending();
}

void AutomatableParameter::attachToCurrentValue (juce::CachedValue<float>& v)
{
    detachFromCurrentValue();
    currentValue.store (v.get(), std::memory_order_relaxed);
    ParameterValueVersions::moveOn (owner);
    attachedValue = std::make_unique<AttachedValue> (*this, v);

    // A value kept on another node than the owner's state is followed there too.
    auto tree = v.getValueTree();

    if (tree != parentState)
        tree.addListener (this);
}

void AutomatableParameter::detachFromCurrentValue()
{
    if (attachedValue == nullptr)
        return;

    if (attachedValue->tree != parentState)
        attachedValue->tree.removeListener (this);

    attachedValue.reset();
}

void AutomatableParameter::updateToFollowCurve (double time)
{
    if (curve.getNumPoints() > 0 && ! isRecording)
        applyNewValue (curve.getValueAt (time), true);
}

juce::String AutomatableParameter::getPointsRemovedMessage (int numRemoved)
{
    return juce::String (numRemoved) + " " + TRANS ("Point") + (numRemoved == 1 ? "" : "s")
             + " " + TRANS ("Removed");
}

int AutomatableParameter::thinOutCurve (int level, double start, double end)
{
    double timeThreshold;
    float valueProportion;

    switch (level)
    {
        case 0:     timeThreshold = 0.03; valueProportion = 0.004f; break;
        case 1:     timeThreshold = 0.05; valueProportion = 0.03f;  break;
        default:    timeThreshold = 0.08; valueProportion = 0.06f;  break;
    }

    auto numBefore = curve.getNumPoints();
    curve.simplify (start, end, timeThreshold, valueRange.getLength() * valueProportion);
    auto numRemoved = numBefore - curve.getNumPoints();

    ApplicationServices::get().showBubbleMessageInActiveEditWindow (getPointsRemovedMessage (numRemoved));
    return numRemoved;
}

void AutomatableParameter::offsetOrScaleCurveRegion (bool isOffset, double regionStart, double regionEnd, float amount)
{
    // The region needs no conversion: every curve, a clip plug-in's too, is played in Edit time
    // (AudioFilter::runBlockWithAutomation reads it at the block's Edit time). A clip-relative
    // time base for clip plug-ins would have to change both places together.
    double start = 0.0, end = 10000000000.0;

    if (regionStart != regionEnd)
    {
        start = regionStart;
        end = regionEnd;
    }

    if (curve.countPointsInRange (start, end) == 0)
    {
        if (ApplicationServices::get().isMouseButtonDown())
            ApplicationServices::get().showBubbleMessage (TRANS ("This region of the curve doesn't contain any points to move"));

        return;
    }

    // Reverting a drag's previous step is the caller's: with several curves selected, one
    // curve undoing the open transaction would take the others' changes back too.
    if (isOffset)
        curve.offsetPointValues (amount, start, end);
    else
        curve.scalePointValues (std::pow (10.0f, amount), start, end);
}

//==============================================================================
LFO* AutomatableParameter::getLFO() const
{
    return lfoSource.get();
}

juce::ValueTree AutomatableParameter::findCurveState() const
{
    // Only a curve node: the owner's own state may hold other children named like a parameter.
    for (auto child : parentState)
        if (isOwnCurve (child))
            return child;

    return {};
}

bool AutomatableParameter::isInsideCurve (const juce::ValueTree& v) const
{
    // The curve node is only heard through parentState while it stands in it.
    return v == curve.state || v.isAChildOf (curve.state);
}

void AutomatableParameter::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (isInsideCurve (parent))
        curveHasChanged();
}

bool AutomatableParameter::isOwnCurve (const juce::ValueTree& v) const
{
    return v.hasType (IDs::AUTOMATIONCURVE) && v[IDs::name].toString() == paramID;
}

juce::ValueTree AutomatableParameter::getAutomationSourceEntry() const
{
    for (auto child : parentState)
        if (isOwnAutomationSource (child))
            return child;

    return {};
}

bool AutomatableParameter::isOwnAutomationSource (const juce::ValueTree& v) const
{
    return v.hasType (IDs::AUTOMATIONSOURCE) && v[IDs::paramName].toString() == paramID;
}

ProjectItemID AutomatableParameter::getLFOSource() const
{
    auto entry = getAutomationSourceEntry();

    if (entry.isValid())
        return ProjectItemID (entry[IDs::lfoSource].toString());

    return {};
}

void AutomatableParameter::setLFOSource (LFO* newSource)
{
    if (newSource != nullptr && newSource == lfo)
        return;

    lfoSource = newSource;
    auto* um = &getEdit().getUndoManager();
    auto entry = getAutomationSourceEntry();

    if (newSource != nullptr)
    {
        if (! entry.isValid())
        {
            entry = juce::ValueTree (IDs::AUTOMATIONSOURCE);
            entry.setProperty (IDs::paramName, paramID, nullptr);
            parentState.appendChild (entry, um);
        }

        entry.setProperty (IDs::lfoSource, newSource->itemID.toString(), um);
        newSource->markChanged();
    }
    else if (entry.isValid())
    {
        parentState.removeChild (entry, um);
    }
}

void AutomatableParameter::updateFromAutomationSources()
{
    owner.startDeferredCurveUpdate();

    auto id = getLFOSource();
    LFO* found = nullptr;

    if (id.isValid())
        found = dynamic_cast<LFO*> (getEdit().findElementForID (id));

    // Never its own owner, whatever the file says.
    if (found == lfo)
        found = nullptr;

    if (found != lfoSource.get())
        lfoSource = found;
}

//==============================================================================
void AutomatableParameter::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (attachedValue != nullptr && v == attachedValue->tree
         && id == attachedValue->value.getPropertyID())
    {
        // The saved value's own write brings nothing new, and storing it back could undo a step
        // that a block applied since it was read (a render would differ from run to run).
        if (attachedValue->writing)
            return;

        // The cached value may not have heard of the change yet: read the tree itself.
        currentValue.store (v.getProperty (id, attachedValue->value.getDefault()), std::memory_order_relaxed);
        ParameterValueVersions::moveOn (owner);
        return;
    }

    if (isInsideCurve (v))
    {
        curveHasChanged();
        return;
    }

    if (v.getParent() == parentState && isOwnAutomationSource (v) && ! getEdit().isLoading())
        updateFromAutomationSources();
}

void AutomatableParameter::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (isInsideCurve (parent))
    {
        curveHasChanged();
        return;
    }

    if (parent != parentState)
        return;

    if (isOwnCurve (child))
    {
        // A first point, or undo putting the node back: the tables must hear of it too.
        curve.setState (child);
        curveHasChanged();
    }
    else if (isOwnAutomationSource (child) && ! getEdit().isLoading())
        updateFromAutomationSources();
}

void AutomatableParameter::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (isInsideCurve (parent))
    {
        curveHasChanged();
        return;
    }

    // Undoing an LFO assignment takes the entry away: the modulation goes with it.
    if (parent == parentState && isOwnAutomationSource (child) && ! getEdit().isLoading())
        updateFromAutomationSources();
}

} // namespace fervaline_engine

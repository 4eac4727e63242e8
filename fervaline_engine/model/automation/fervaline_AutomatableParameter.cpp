#include "fervaline_AutomatableParameter.h"
#include "fervaline_AutomatableEditElement.h"
#include "fervaline_LFO.h"
#include "../edit/fervaline_Edit.h"
#include "../tracks/fervaline_Track.h"
#include "../../plugins/fervaline_AudioFilter.h"

namespace fervaline_engine
{

/** The link to a saved value of the owner; a following-curve change writes it later, on the
    message thread. */
struct AutomatableParameter::AttachedValue  : public juce::AsyncUpdater
{
    AttachedValue (AutomatableParameter& p, juce::CachedValue<float>& v)
        : parameter (p), value (v), tree (v.getValueTree()) {}
    ~AttachedValue() override       { cancelPendingUpdate(); }

    void handleAsyncUpdate() override
    {
        if (value.get() != parameter.currentValue)
            value.getValueTree().setProperty (value.getPropertyID(), parameter.currentValue, nullptr);
    }

    AutomatableParameter& parameter;
    juce::CachedValue<float>& value;
    juce::ValueTree tree;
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
    newValue = newValue < valueRange.getStart() ? valueRange.getStart()
                                                : juce::jmin (newValue, valueRange.getEnd());
    newValue = snapToState (newValue);

    if (newValue == currentValue)
        return;

    parameterChanged (newValue, isFollowingCurve);
    currentValue = newValue;

    if (attachedValue == nullptr)
        return;

    if (isFollowingCurve)
    {
        attachedValue->triggerAsyncUpdate();
    }
    else
    {
        attachedValue->cancelPendingUpdate();
        attachedValue->value = newValue;
    }
}

void AutomatableParameter::attachToCurrentValue (juce::CachedValue<float>& v)
{
    detachFromCurrentValue();
    currentValue = v.get();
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
        // The cached value may not have heard of the change yet: read the tree itself.
        currentValue = v.getProperty (id, attachedValue->value.getDefault());
        return;
    }

    if (v.getParent() == parentState && isOwnAutomationSource (v) && ! getEdit().isLoading())
        updateFromAutomationSources();
}

void AutomatableParameter::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != parentState)
        return;

    if (isOwnCurve (child))
        curve.setState (child);
    else if (isOwnAutomationSource (child) && ! getEdit().isLoading())
        updateFromAutomationSources();
}

void AutomatableParameter::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // Undoing an LFO assignment takes the entry away: the modulation goes with it.
    if (parent == parentState && isOwnAutomationSource (child) && ! getEdit().isLoading())
        updateFromAutomationSources();
}

} // namespace fervaline_engine

/*
 * Links one parameter of a hosted module to the automation system, passing values both ways. A
 * change from the application arrives in parameterChanged and goes on to the module; a change in
 * the module arrives as a listener call, is moved to the message thread by the async update and is
 * read back by takeModuleValue. The takingModuleValue flag keeps the second path from feeding the
 * first. Names, states and labels come from the structure entry when there is one, otherwise from
 * the instance. Each access goes through getInstance, so after detachFromPlugin the methods fall
 * back to neutral answers.
 */
#include "fervaline_VSTAutomatableParameter.h"
#include "fervaline_VSTPlugin.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../utilities/fervaline_LevelHelpers.h"

namespace fervaline_engine
{

VSTAutomatableParameter::VSTAutomatableParameter (const juce::String& name, VSTPlugin& owner, int index,
                                                  const VSTXML* structure)
    : AutomatableParameter (name, name, owner, { 0.0f, 1.0f }),
      paramIndex (index), plugin (&owner)
{
    if (structure != nullptr)
    {
        // Both xmlParam and valueType point into the structure object and are not owned here, so
        // they must be cleared before it goes.
        xmlParam = structure->getParamForID (index);

        if (xmlParam != nullptr)
        {
            displayName = xmlParam->name;

            // Walks from the innermost group outwards, putting each name in front: "Gain" becomes
            // "Osc >> Gain", then "Part 2 >> Osc >> Gain".
            for (auto* g = xmlParam->parent; g != nullptr; g = g->parent)
                displayName = g->name + " >> " + displayName;

            valueType = structure->getValueType (xmlParam->type);
        }
    }

    if (auto* instance = getInstance())
    {
        instance->addListener (this);
        // Remembered separately so that the listener is later removed from this very object,
        // whatever the plug-in returns as its instance by then.
        listenedTo = instance;
    }
}

VSTAutomatableParameter::~VSTAutomatableParameter()
{
    cancelPendingUpdate();
    detachFromPlugin();
    // Sent from this destructor, while the object is still a whole VSTAutomatableParameter, and
    // after the detach, so a listener that asks it something gets the answers of a parameter
    // without an instance.
    notifyListenersOfDeletion();
}

// Can run twice, once from the plug-in and again from the destructor; the second time listenedTo
// is null and nothing is left to remove.
void VSTAutomatableParameter::detachFromPlugin()
{
    if (listenedTo != nullptr)
        listenedTo->removeListener (this);

    listenedTo = nullptr;
    plugin = nullptr;

    // The structure file goes with the instance; a parameter still held elsewhere turns plain.
    xmlParam = nullptr;
    valueType = nullptr;
    // Comes after the listener is removed, because until then another thread could still have
    // queued an update.
    cancelPendingUpdate();
}

PluginInstanceWrapper* VSTAutomatableParameter::getInstance() const
{
    return plugin != nullptr ? plugin->getInstanceWrapper() : nullptr;
}

// Gives nullptr when there is no instance, when the instance has no local processor, and also for
// an index outside the parameter list, as juce::Array's operator[] returns a null pointer there.
// Callers need a fallback for all three.
juce::AudioProcessorParameter* VSTAutomatableParameter::getLocalParameter() const
{
    if (auto* instance = getInstance())
        if (auto* local = instance->getLocalInstance())
            return local->getParameters()[paramIndex];

    return nullptr;
}

//==============================================================================
juce::String VSTAutomatableParameter::getParameterName() const
{
    if (displayName.isNotEmpty())
        return displayName;

    auto* instance = getInstance();
    return instance != nullptr ? instance->getParameterName (paramIndex) : juce::String();
}

juce::String VSTAutomatableParameter::getParameterShortName (int maxLength) const
{
    const auto name = getParameterName();

    if (maxLength >= name.length() || xmlParam == nullptr || xmlParam->shortNames.isEmpty())
        return name;

    // A lone short name is returned whatever its length, even if it is longer than maxLength.
    if (xmlParam->shortNames.size() == 1)
        return xmlParam->shortNames[0];

    // Sorts a copy, since the list itself belongs to the structure file. The stable sort keeps
    // names of equal length in the file's order.
    auto byLength = xmlParam->shortNames;
    std::stable_sort (byLength.begin(), byLength.end(),
                      [] (const juce::String& a, const juce::String& b) { return a.length() < b.length(); });

    for (auto& s : byLength)
        if (s.length() <= maxLength)
            return s;

    return byLength[byLength.size() - 1];
}

juce::String VSTAutomatableParameter::getLabel() const
{
    auto* instance = getInstance();
    return instance != nullptr ? instance->getParameterLabel (paramIndex) : juce::String();
}

juce::String VSTAutomatableParameter::getCurrentValueAsString() const
{
    auto* instance = getInstance();
    return instance != nullptr ? instance->getParameterText (paramIndex) : juce::String();
}

juce::String VSTAutomatableParameter::valueToString (float value) const
{
    // The module's own text is limited to 16 characters. Without a local parameter the plain
    // number is shown with three decimals, so 0.5 gives "0.500".
    if (auto* p = getLocalParameter())
        return p->getText (value, 16);

    return juce::String (value, 3);
}

float VSTAutomatableParameter::stringToValue (const juce::String& text) const
{
    if (auto* p = getLocalParameter())
        return p->getValueForText (text);

    return parseDecibelString (text);
}

void VSTAutomatableParameter::beginParameterChangeGesture()
{
    if (auto* instance = getInstance())
        instance->beginParameterChangeGesture (paramIndex);
}

void VSTAutomatableParameter::endParameterChangeGesture()
{
    if (auto* instance = getInstance())
        instance->endParameterChangeGesture (paramIndex);
}

//==============================================================================
bool VSTAutomatableParameter::isSwitch() const
{
    return xmlParam != nullptr && xmlParam->type == "switch";
}

// Where ranges overlap, the first entry in the list wins; a value that falls in a gap between
// ranges gives nullptr.
const VSTXML::Entry* VSTAutomatableParameter::findEntryFor (float value) const
{
    if (valueType != nullptr)
        for (auto* e : valueType->entries)
            if (e->range.contains (value))
                return e;

    return nullptr;
}

bool VSTAutomatableParameter::isDiscrete() const
{
    // A count of 0 or 1 means continuous, unless the type is a switch, which is discrete whatever
    // its count. A true result also guarantees that xmlParam is not null, which getNumberOfStates
    // relies on.
    return xmlParam != nullptr && (xmlParam->numberOfStates >= 2 || isSwitch());
}

int VSTAutomatableParameter::getNumberOfStates() const
{
    // The minimum of 2 is for a switch whose entry gives no usable count.
    return isDiscrete() ? juce::jmax (2, xmlParam->numberOfStates) : 0;
}

float VSTAutomatableParameter::getValueForState (int state) const
{
    // A state with an entry maps to the middle of its range, away from the edges shared with its
    // neighbours: 0.25 to 0.5 gives 0.375.
    if (valueType != nullptr && juce::isPositiveAndBelow (state, valueType->entries.size()))
    {
        auto& r = valueType->entries.getUnchecked (state)->range;
        return (r.low + r.high) / 2.0f;
    }

    // Without an entry the states are spread evenly from 0 to 1: state 2 of 5 gives 2 / 4 = 0.5.
    // Testing for more than one state avoids dividing by zero, and a state out of range is limited
    // to the ends.
    const auto n = getNumberOfStates();
    return n > 1 ? juce::jlimit (0.0f, 1.0f, (float) state / (float) (n - 1)) : 0.0f;
}

int VSTAutomatableParameter::getStateForValue (float value) const
{
    if (! isDiscrete())
        return 0;

    // Entries are tried before the even split, and the state is the entry's position in the list,
    // the same numbering getValueForState uses.
    if (valueType != nullptr)
        for (int i = 0; i < valueType->entries.size(); ++i)
            if (valueType->entries.getUnchecked (i)->range.contains (value))
                return i;

    // 1.0 belongs to the last state, not to one past it.
    const auto n = getNumberOfStates();
    // Splits 0 to 1 into n equal parts: with 4 states, 0.3 gives floor (1.2) = 1. This also undoes
    // the even spread of getValueForState: state 1 of 4 is 0.333, and 4 times that rounds down to
    // 1 again.
    return juce::jlimit (0, n - 1, (int) std::floor ((float) n * value));
}

bool VSTAutomatableParameter::hasLabels() const
{
    if (isSwitch())
        return true;

    // Judged by the first entry alone; later entries are not looked at.
    return valueType != nullptr && ! valueType->entries.isEmpty() && valueType->entries[0]->name.isNotEmpty();
}

juce::String VSTAutomatableParameter::getLabelForValue (float value) const
{
    // The lower half excludes its end, so exactly 0.5 is already "On".
    if (isSwitch())
        return value >= 0.0f && value < 0.5f ? TRANS ("Off") : TRANS ("On");

    auto* e = findEntryFor (value);
    return e != nullptr ? e->name : juce::String();
}

float VSTAutomatableParameter::snapToState (float value) const
{
    if (! isDiscrete())
        return value;

    // A value inside an entry's range moves to the middle of that range; the even split below
    // handles values that no entry covers. With 3 states and no entries, 0.4 gives (int) 1.2 = 1,
    // which is 0.5.
    if (auto* e = findEntryFor (value))
        return (e->range.low + e->range.high) / 2.0f;

    const auto n = getNumberOfStates();
    return getValueForState (juce::jlimit (0, n - 1, (int) ((float) n * value)));
}

juce::StringArray VSTAutomatableParameter::getAllLabels() const
{
    if (isSwitch())
        return { TRANS ("Off"), TRANS ("On") };

    // Entries without a name are left out, so a position in this list need not equal the state
    // number.
    juce::StringArray labels;

    if (xmlParam != nullptr && valueType != nullptr)
        for (auto* e : valueType->entries)
            if (e->name.isNotEmpty())
                labels.add (e->name);

    return labels;
}

//==============================================================================
void VSTAutomatableParameter::parameterChanged (float value, bool byAutomation)
{
    if (plugin == nullptr)
        return;

    // Playing back automation and loading an Edit do not count as changes by the user, so neither
    // restarts the timer.
    if (! byAutomation && ! plugin->edit.isLoading())
        plugin->edit.restartPluginChangeTimer();

    if (auto* instance = getInstance(); instance != nullptr && ! takingModuleValue)
        instance->setParameter (paramIndex, value);
}

void VSTAutomatableParameter::takeModuleValue()
{
    if (auto* instance = getInstance())
    {
        // The setter restores the flag when the scope ends, so it holds just while the value is
        // being applied and later changes reach the module again.
        const juce::ScopedValueSetter<bool> fromModule (takingModuleValue, true);
        applyNewValue (instance->getParameter (paramIndex), false);
    }
}

// The value passed in is ignored. handleAsyncUpdate reads the module's value when it runs, so a
// burst of calls collapses into one update that takes the latest value.
void VSTAutomatableParameter::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    // Any thread of the module: only ask the message thread to look.
    if (index == paramIndex)
        triggerAsyncUpdate();
}

void VSTAutomatableParameter::handleAsyncUpdate()
{
    takeModuleValue();
}

} // namespace fervaline_engine

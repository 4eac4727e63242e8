#include "fervaline_ParameterControlMappings.h"
#include "fervaline_AutomatableEditElement.h"
#include "fervaline_MidiLearn.h"
#include "fervaline_ParameterChangeHandler.h"
#include "../edit/fervaline_Edit.h"
#include "../edit/fervaline_LFO.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_Identifiers.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace fervaline_engine
{

namespace
{
    constexpr int controllerBase = 0x10000, nrpnBase = 0x20000, rpnBase = 0x30000, channelPressureID = 0x40000;

    /** Whether an id is one that MidiControllerParser makes. */
    bool isControllerID (int id) noexcept
    {
        return (id >= controllerBase && id < controllerBase + 128)
            || (id >= nrpnBase && id < nrpnBase + 128 * 128)
            || (id >= rpnBase && id < rpnBase + 128 * 128)
            || id == channelPressureID;
    }

    bool isMasterParameterName (const juce::String& name)
    {
        return name == TRANS ("Master volume") || name == TRANS ("Master pan");
    }
}

//==============================================================================
ParameterControlMappings::ParameterControlMappings (Edit& e) : edit (e)
{
    loadFrom ({});
}

ParameterControlMappings::~ParameterControlMappings()
{
    cancelPendingUpdate();
}

//==============================================================================
void ParameterControlMappings::appendRow (int controllerID, int channel, AutomatableParameter* p,
                                          const juce::String& pathName, const juce::String& ownerID)
{
    controllerIDs.add (controllerID);
    channels.add (channel);
    parameters.add (p);
    parameterFullNames.add (pathName);
    ownerIDs.add (ownerID);
}

void ParameterControlMappings::setRowParameter (int row, AutomatableParameter* p)
{
    parameters.set (row, p);

    if (p != nullptr)
    {
        parameterFullNames.set (row, p->getFullPathName());
        ownerIDs.set (row, p->getOwnerID().toString());
    }
}

void ParameterControlMappings::appendBlankRowsUpTo (int row)
{
    while (controllerIDs.size() <= row)
        appendRow (0, 0, nullptr, {}, {});
}

bool ParameterControlMappings::isInEdit (const AutomatableParameter& p) const
{
    // The owner's flag first: a parameter whose owner has gone must not reach it.
    if (! p.hasOwner() || p.owner.indexOfAutomatableParameter (&p) < 0)
        return false;

    if (auto* f = p.getOwnerFilter())
        return f->state.isAChildOf (edit.state);

    if (auto* l = p.getOwnerLFO())
        return l->state.isAChildOf (edit.state);

    return false;
}

AutomatableParameter* ParameterControlMappings::getLiveParameter (int row) const
{
    auto* p = parameters[row].get();
    return p != nullptr && isInEdit (*p) ? p : nullptr;
}

int ParameterControlMappings::indexOfFirstRowFor (const AutomatableParameter* p) const
{
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters.getObjectPointerUnchecked (i) == p)
            return i;

    return -1;
}

//==============================================================================
void ParameterControlMappings::loadFrom (const juce::ValueTree& v)
{
    const juce::ScopedLock sl (lock);

    controllerIDs.clear();
    channels.clear();
    parameters.clear();
    parameterFullNames.clear();
    ownerIDs.clear();

    if (! v.hasType (IDs::CONTROLLERMAPPINGS))
        return;

    auto allParams = edit.getAllAutomatableParameters (true);

    for (auto m : v)
    {
        const int controllerID = m[IDs::id];
        const int channel = m.getProperty (IDs::channel, 1);
        const auto paramName = m[IDs::param].toString();
        const auto filterID = m[IDs::filterid].toString();

        // Only a hand-edited file holds these; a controller never sends them.
        if (controllerID < 0 || (controllerID != 0 && ! isControllerID (controllerID)) || ! juce::isPositiveAndBelow (channel - 1, 16))
        {
            juce::Logger::writeToLog ("*** ERROR: A controller mapping with id " + m[IDs::id].toString()
                                        + " on channel " + m[IDs::channel].toString() + " was ignored: "
                                        + paramName.quoted());
            continue;
        }

        AutomatableParameter* found = nullptr;

        for (int i = allParams.size(); --i >= 0;)
        {
            auto* p = allParams.getUnchecked (i);

            if (p->getFullPathName() == paramName
                 && (filterID.isEmpty() || isMasterParameterName (paramName) || p->getOwnerID().toString() == filterID))
            {
                found = p;
                break;
            }
        }

        // A row whose parameter is not here (a plug-in missing on this machine, a name
        // written in another language) keeps what it was saved with, to be written back.
        if (found != nullptr)
            appendRow (controllerID, channel, found, found->getFullPathName(), found->getOwnerID().toString());
        else if (paramName.isNotEmpty())
            appendRow (controllerID, channel, nullptr, paramName, filterID);
    }
}

void ParameterControlMappings::saveTo (juce::ValueTree& v)
{
    const juce::ScopedLock sl (lock);

    checkForDeletedParams();

    juce::ValueTree newState (IDs::CONTROLLERMAPPINGS);

    for (int i = 0; i < controllerIDs.size(); ++i)
    {
        if (controllerIDs[i] == 0)
            continue;

        juce::String pathName, ownerID;

        if (auto* p = getLiveParameter (i))
        {
            pathName = p->getFullPathName();
            ownerID = p->getOwnerID().toString();
        }
        else if (parameterFullNames[i].isNotEmpty())
        {
            pathName = parameterFullNames[i];
            ownerID = ownerIDs[i];
        }
        else
        {
            continue;
        }

        juce::ValueTree m (IDs::MAP);
        m.setProperty (IDs::id, controllerIDs[i], nullptr);
        m.setProperty (IDs::channel, channels[i], nullptr);
        m.setProperty (IDs::param, pathName, nullptr);
        m.setProperty (IDs::filterid, ownerID, nullptr);
        newState.appendChild (m, nullptr);
    }

    // Rewriting equal nodes would count as a change of the Edit.
    if (newState.isEquivalentTo (v))
        return;

    v.removeAllProperties (nullptr);
    v.removeAllChildren (nullptr);

    for (auto m : newState)
        v.appendChild (m.createCopy(), nullptr);
}

void ParameterControlMappings::checkForDeletedParams()
{
    const juce::ScopedLock sl (lock);

    juce::Array<AutomatableParameter*> allParams;
    bool collected = false;

    for (int row = parameters.size(); --row >= 0;)
    {
        auto* p = parameters.getObjectPointerUnchecked (row);

        if (p == nullptr && parameterFullNames[row].isEmpty())
            continue;

        // Being held elsewhere is not enough: a deleted plug-in lives on in the plug-in cache
        // for a while with its parameters, so the row needs the plug-in in the Edit.
        if (p != nullptr && isInEdit (*p))
            continue;

        if (! collected)
        {
            allParams = edit.getAllAutomatableParameters (true);
            collected = true;
        }

        AutomatableParameter* found = nullptr;

        for (int i = allParams.size(); --i >= 0;)
        {
            if (allParams.getUnchecked (i)->getFullPathName() == parameterFullNames[row])
            {
                found = allParams.getUnchecked (i);
                break;
            }
        }

        parameters.set (row, found);

        if (found != nullptr)
            ownerIDs.set (row, found->getOwnerID().toString());
    }
}

//==============================================================================
void ParameterControlMappings::handleMidiControllerMessage (float value, int controllerID, int channel)
{
    const juce::ScopedLock sl (lock);

    lastControllerID = controllerID;
    lastControllerChannel = channel;
    lastControllerValue = value;

    auto* learn = MidiLearn::getInstanceWithoutCreating();
    const bool isLearning = learn != nullptr && learn->isActive()
                             && ApplicationServices::get().getActiveEdit() == &edit;

    if (isLearning || learntRow >= 0)
        triggerAsyncUpdate();

    if (isLearning)
        return;

    for (int i = 0; i < controllerIDs.size(); ++i)
    {
        if (controllerIDs.getUnchecked (i) != controllerID || channels.getUnchecked (i) != channel)
            continue;

        if (auto* p = getLiveParameter (i))
        {
            auto range = p->valueRange;
            p->applyNewValue (p->snapToState (range.getStart() + range.getLength() * value), false);
        }
    }
}

void ParameterControlMappings::handleAsyncUpdate()
{
    auto* learn = MidiLearn::getInstanceWithoutCreating();
    auto& handler = edit.getParameterChangeHandler();

    if (learn != nullptr && learn->isActive() && handler.isEventPending())
    {
        auto p = handler.getPendingParam (true);

        // The touched parameter's plug-in may have gone since.
        if (p == nullptr || ! isInEdit (*p))
            return;

        learntRow = indexOfFirstRowFor (p.get());

        if (learntRow < 0)
            learntRow = addMapping (lastControllerID, lastControllerChannel, *p);

        setLearntParam (false);
        SelectionManager::refreshAllSelectionManagers();
        learn->notifyListeners (MidiLearn::Listener::added);
        return;
    }

    if (learntRow < controllerIDs.size() + 1)
        setLearntParam (true);
}

int ParameterControlMappings::addMapping (int controllerID, int channel, AutomatableParameter& p)
{
    const juce::ScopedLock sl (lock);

    for (int i = controllerIDs.size(); --i >= 0;)
        if (controllerIDs.getUnchecked (i) == controllerID && channels.getUnchecked (i) == channel
             && parameters.getObjectPointerUnchecked (i) == &p)
            return i;

    appendRow (controllerID, channel, &p, p.getFullPathName(), p.getOwnerID().toString());
    return controllerIDs.size() - 1;
}

void ParameterControlMappings::setLearntParam (bool keepLearning)
{
    if (learntRow < 0)
        return;

    if (lastControllerID > 0)
    {
        // The editor's extra row becomes a row of its own (one, however far past the end).
        if (learntRow >= controllerIDs.size())
        {
            appendRow (0, 0, nullptr, {}, {});
            learntRow = controllerIDs.size() - 1;
        }

        controllerIDs.set (learntRow, lastControllerID);
        channels.set (learntRow, lastControllerChannel);
        SelectionManager::refreshAllSelectionManagers();
    }

    if (! keepLearning)
        resetLearningState();

    sendChangeMessage();
}

void ParameterControlMappings::resetLearningState()
{
    learntRow = -1;
    lastControllerID = 0;
    lastControllerChannel = 0;
}

void ParameterControlMappings::setLearntRow (int row)
{
    learntRow = juce::jmax (-1, row);
    lastControllerID = 0;
    lastControllerChannel = 0;
    sendChangeMessage();
}

void ParameterControlMappings::removeMapping (int row)
{
    {
        const juce::ScopedLock sl (lock);

        if (juce::isPositiveAndBelow (row, controllerIDs.size()))
        {
            controllerIDs.remove (row);
            channels.remove (row);
            parameters.remove (row);
            parameterFullNames.remove (row);
            ownerIDs.remove (row);
        }
    }

    SelectionManager::refreshAllSelectionManagers();
}

bool ParameterControlMappings::removeParameterMapping (AutomatableParameter& p)
{
    auto row = indexOfFirstRowFor (&p);

    if (row < 0)
        return false;

    removeMapping (row);
    return true;
}

bool ParameterControlMappings::getParameterMapping (AutomatableParameter& p, int& channel, int& controllerID) const
{
    auto row = indexOfFirstRowFor (&p);

    if (row < 0)
    {
        channel = controllerID = -1;
        return false;
    }

    channel = channels[row];
    controllerID = controllerIDs[row];
    return true;
}

ParameterControlMappings::Mapping ParameterControlMappings::getMapping (int row) const
{
    return { getLiveParameter (row), controllerIDs[row], channels[row] };
}

//==============================================================================
void ParameterControlMappings::showMappingsEditor()
{
    resetLearningState();
    sendChangeMessage();
    checkForDeletedParams();

    ApplicationServices::get().showMappingsEditor (*this);

    resetLearningState();
    sendChangeMessage();
    setLearntParam (false);
}

ParameterControlMappings* ParameterControlMappings::getActiveEditMappings()
{
    if (auto* e = ApplicationServices::get().getActiveEdit())
        return &e->getParameterControlMappings();

    return nullptr;
}

juce::String ParameterControlMappings::getControllerName (int controllerID, int channel)
{
    const auto suffix = " [" + juce::String (channel) + "]";

    if (controllerID >= channelPressureID)
        return TRANS ("Channel Pressure Controller") + "# " + suffix;

    if (controllerID >= rpnBase)
        return "RPN #" + juce::String (controllerID & 0x7fff) + suffix;

    if (controllerID >= nrpnBase)
        return "NRPN #" + juce::String (controllerID & 0x7fff) + suffix;

    if (controllerID >= controllerBase)
    {
        const auto number = controllerID & 0x7f;
        auto name = TRANS ("Controller") + " #" + juce::String (number);

        if (auto* standardName = juce::MidiMessage::getControllerName (number))
            name << " (" << TRANS (standardName) << ")";

        return name + suffix;
    }

    return {};
}

} // namespace fervaline_engine

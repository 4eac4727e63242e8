#include "fervaline_ExternalControllerManager.h"
#include "fervaline_ExternalController.h"
#include "fervaline_ExternalControllerEditTreeWatcher.h"
#include "../model/edit/fervaline_Edit.h"
#include "../model/view/fervaline_EditViewState.h"
#include "../plugins/fervaline_AudioFilter.h"
#include "../model/tracks/fervaline_AudioTrack.h"
#include "../model/tracks/fervaline_FolderTrack.h"

namespace fervaline_engine
{

ExternalControllerManager::ExternalControllerManager() = default;

ExternalControllerManager::~ExternalControllerManager()
{
    editTreeWatcher.reset();
    controllers.clear();
    clearSingletonInstance();
}

void ExternalControllerManager::setCurrentEdit (Edit* e)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (currentViewState != nullptr && &currentViewState->edit != e)
        currentViewState = nullptr;

    followEdit (e);
}

void ExternalControllerManager::setCurrentViewState (EditViewState* v)
{
    JUCE_ASSERT_MESSAGE_THREAD
    currentViewState = v;
    followEdit (v != nullptr ? &v->edit : nullptr);
}

void ExternalControllerManager::followEdit (Edit* e)
{
    if (e == currentEdit)
        return;

    editTreeWatcher.reset();
    currentEdit = e;

    if (e != nullptr)
    {
        editTreeWatcher = std::make_unique<EditTreeWatcher> (*this);
        editTreeWatcher->watchTree (e->state);
    }
}

//==============================================================================
ExternalController* ExternalControllerManager::addController (std::unique_ptr<ControlSurface> surface)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (surface == nullptr)
        return nullptr;

    auto* c = controllers.add (std::make_unique<ExternalController> (std::move (surface)));
    sendChangeMessage();
    return c;
}

bool ExternalControllerManager::createCustomController (const juce::String& name)
{
    return addController (std::make_unique<CustomControlSurface> (*this, name)) != nullptr;
}

void ExternalControllerManager::deleteController (ExternalController* c)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! controllers.contains (c))
        return;

    controllers.removeObject (c);
    sendChangeMessage();
}

bool ExternalControllerManager::isMidiOutputUsedByController (const MidiOutputDevice* device)
{
    if (device == nullptr)
        return false;

    if (auto* ecm = getInstanceWithoutCreating())
        for (auto* c : ecm->controllers)
            if (c->getOutputDevice() == device && c->isEnabled())
                return true;

    return false;
}

juce::Colour ExternalControllerManager::getSelectionColourFor (AudioFilter* filter) const
{
    juce::Array<ExternalController*> attached;

    if (filter == nullptr)
        return {};

    for (auto* c : controllers)
    {
        auto* surface = c->getSurface();

        if (surface == nullptr || ! c->isShowingSelection() || ! c->isEnabled())
            continue;

        if (surface->isControllingPlugin (filter)
             || (c->getParamSource() == filter && surface->showingPluginParams()))
            attached.add (c);
    }

    return mixSelectionColours (attached);
}

juce::Colour ExternalControllerManager::mixSelectionColours (const juce::Array<ExternalController*>& showing)
{
    juce::Colour colour;

    for (int i = 0; i < showing.size(); ++i)
        colour = i == 0 ? showing[i]->getSelectionColour()
                        : colour.overlaidWith (showing[i]->getSelectionColour().withAlpha (0.8f));

    return colour;
}

juce::Array<CustomControlSurface::MappingRecord> ExternalControllerManager::getAllCustomMappings (int targetId) const
{
    juce::Array<CustomControlSurface::MappingRecord> records;

    for (auto* c : controllers)
        if (auto* custom = dynamic_cast<CustomControlSurface*> (c->getSurface()))
            if (c->isEnabled())
                custom->addMappingsForAction (targetId, records);

    return records;
}

bool ExternalControllerManager::selectionContainsFilter (const SelectableList& selection)
{
    return std::any_of (selection.begin(), selection.end(),
                        [] (Selectable* s) { return dynamic_cast<AudioFilter*> (s) != nullptr; });
}

void ExternalControllerManager::sendSoloAndMuteStates()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++numRefreshes;
}

void ExternalControllerManager::punchOnOffChanged (bool isPunching)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastPunchState = isPunching;
}

void ExternalControllerManager::clickChanged (bool isClickOn)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastClickState = isClickOn;
}

void ExternalControllerManager::snapChanged (bool isSnapping)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastSnapState = isSnapping;
}

void ExternalControllerManager::loopChanged (bool isLooping)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastLoopState = isLooping;
}

void ExternalControllerManager::automationModeChanged (bool isReading, bool isWriting)
{
    JUCE_ASSERT_MESSAGE_THREAD
    lastAutomationRead = isReading;
    lastAutomationWrite = isWriting;
}

void ExternalControllerManager::editPositionChanged (Edit* e)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (e != nullptr)
        ++numEditPositionChanges;
}

void ExternalControllerManager::updateAllDevices()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++numDeviceUpdates;
}

void ExternalControllerManager::midiInOutDevicesChanged()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto* c : controllers)
        c->midiInOutDevicesChanged();
}

void ExternalControllerManager::channelLevelChanged (int channel, float level)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // No surface shows levels yet.
    lastLevelChannel = channel;
    lastChannelLevel = level;
    ++numChannelLevelChanges;
}

void ExternalControllerManager::filterChanged (AudioFilter* f)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // No surface maps plug-ins yet.
    if (f != nullptr)
        ++numFilterChanges;
}

//==============================================================================
int ExternalControllerManager::getChannelForTrackIndex (int trackIndex) const
{
    if (currentEdit == nullptr)
        return -1;

    int channel = 0, index = 0;
    int result = -1;

    currentEdit->forEachTrack ([&] (Track& t)
    {
        const bool onSurface = (dynamic_cast<AudioTrack*> (&t) != nullptr || dynamic_cast<FolderTrack*> (&t) != nullptr)
                                 && ! t.isHidden();

        if (index++ == trackIndex)
        {
            result = onSurface ? channel : -1;
            return false;
        }

        if (onSurface)
            ++channel;

        return true;
    });

    return result;
}

juce::Array<ExternalController*> ExternalControllerManager::getControllersShowingTrack (int trackIndex) const
{
    juce::Array<ExternalController*> result;
    auto channel = getChannelForTrackIndex (trackIndex);

    if (channel < 0)
        return result;

    for (auto* c : controllers)
        if (c->isEnabled() && c->isShowingSelection() && c->isChannelInBank (channel))
            result.add (c);

    return result;
}

bool ExternalControllerManager::isTrackInSurfaceBank (int trackIndex) const
{
    return ! getControllersShowingTrack (trackIndex).isEmpty();
}

juce::Colour ExternalControllerManager::getSurfaceColourForTrack (int trackIndex) const
{
    return mixSelectionColours (getControllersShowingTrack (trackIndex));
}

} // namespace fervaline_engine

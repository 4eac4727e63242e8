/*
 * Presents the host to an Automap server: one client stands for the tracks and transport, and one
 * more for each mapped plugin. A parameter change goes to the mappings at once on the message
 * thread, or through a queue and a timer from other threads; a mapping queues it again and later
 * reports just its index, so the value is read back through GetParamValue(). Changes from the
 * server arrive through SetParamValue() and OnTransport(). Mappings belong to the current Edit,
 * are rebuilt when it changes, and must go while the library that made their connections is still
 * open. Plugin GUIDs are kept in the settings, an Edit's GUID in its own state.
 */
#include "fervaline_NovationAutomap.h"
#include "../fervaline_ExternalController.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/view/fervaline_EditViewState.h"
#include "../../model/tempo/fervaline_TempoSequence.h"
#include "../../model/tempo/fervaline_TempoSetting.h"
#include "../../model/tracks/fervaline_AudioTrack.h"
#include "../../model/tracks/fervaline_FolderTrack.h"
#include "../../model/automation/fervaline_AutomatableParameter.h"
#include "../../plugins/fervaline_LevelMeterFilter.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../plugins/fervaline_VcaFilter.h"
#include "../../plugins/vst/fervaline_VSTPlugin.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../playback/devices/fervaline_InputDeviceInstance.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_SettingKeys.h"

#include <typeinfo>

namespace fervaline_engine
{

namespace
{
    constexpr int tickPeriodMs = 50;
    constexpr int rebuildDelayMs = 120;
    constexpr double tempoReportThreshold = 0.25;
    constexpr int continuousResolution = 256;

    juce::StringArray splitGuidList (const juce::String& text)
    {
        // Adjacent separators give empty tokens rather than being skipped, so entry i of the key
        // list still pairs with entry i of the value list when one of them is blank.
        return juce::StringArray::fromTokens (text, ";", {});
    }

    bool isAudioOrFolder (const Track* t)
    {
        return dynamic_cast<const AudioTrack*> (t) != nullptr || dynamic_cast<const FolderTrack*> (t) != nullptr;
    }
}

//==============================================================================
AutomapChangeQueue::AutomapChangeQueue (int capacity)
    : cells (new Cell[(size_t) capacity]), mask ((size_t) capacity - 1)
{
    // The mask picks a cell only for a power of two: with 8 cells the mask is 7, and position 10
    // lands in cell 2.
    jassert (juce::isPowerOfTwo (capacity));

    // A cell is free for a position when its sequence equals that position, so on the first lap
    // cell i waits for position i.
    for (size_t i = 0; i <= mask; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

// Any number of threads may push at once, without a lock or an allocation. A full queue drops the
// pointer and sets a flag instead of waiting, so the audio thread is never held up.
void AutomapChangeQueue::push (AutomatableParameter* p) noexcept
{
    auto pos = writePos.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[pos & mask];
        auto seq = cell.sequence.load (std::memory_order_acquire);
        // Zero means the cell is free for this position, negative that it still holds an entry of
        // the lap before, positive that another thread took the position first. With 4 cells,
        // position 5 uses cell 1 and expects sequence 5; a 2 left there by position 1 gives -3, so
        // the queue is full.
        auto diff = (std::ptrdiff_t) seq - (std::ptrdiff_t) pos;

        if (diff == 0)
        {
            // Claims the position before the cell is written, so two threads can't fill the same
            // one. On failure the exchange loads the current position into pos and the loop tries
            // again.
            if (writePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
            {
                cell.parameter = p;
                // The release store publishes the parameter: a reader that acquires this sequence
                // also sees the pointer written above. Swapping the two lines would let it read a
                // stale pointer.
                cell.sequence.store (pos + 1, std::memory_order_release);
                break;
            }
        }
        else if (diff < 0)
        {
            overflowed = true;
            break;
        }
        else
        {
            pos = writePos.load (std::memory_order_relaxed);
        }
    }

    // Set last, after the entry is published, and also when the entry was dropped, so that the
    // reader wakes up in both cases.
    pending.store (true, std::memory_order_release);
}

//==============================================================================
AutoMap::AutoMap (NovationAutomap& o) : owner (o)
{
}

AutoMap::~AutoMap()
{
    // An update still in the message queue must not reach a half-destroyed object. The derived
    // destructors have stopped their timers by now, so no tick can use the connection while it
    // goes.
    cancelPendingUpdate();
    owner.destroyConnection (connection);
}

// Called from the derived constructors, not from the base one: the connection gets this object as
// its client, and virtual calls reach the derived overrides only once the base is built.
bool AutoMap::connect()
{
    connection = owner.createConnection (*this);
    return connection != nullptr;
}

void AutoMap::paramChanged (AutomatableParameter* p) noexcept
{
    // The server made this change itself, so reporting it would send its own value back to it.
    if (settingFromServer)
        return;

    queue.push (p);

    // Posting a message allocates and locks: the audio thread leaves its changes to the tick.
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
}

void AutoMap::flushPendingChanges()
{
    // Cleared before draining, not after: a push that comes in meanwhile sets it again and is
    // picked up by the next flush instead of being lost.
    if (! queue.pending.exchange (false, std::memory_order_acq_rel))
        return;

    // A true result makes every parameter be reported, which also covers changes whose pointer was
    // never queued.
    if (queue.drain ([this] (AutomatableParameter* p) { sendParamChange (p); }))
        sendAllParamChanges();
}

void AutoMap::tick()
{
    flushPendingChanges();

    if (connection != nullptr)
        connection->tick();
}

void AutoMap::reportParamIndex (int index)
{
    // The flag tells the connection whether the change began at the server. Mute, solo and arm
    // reports come straight here without passing the check in paramChanged().
    if (connection != nullptr)
        connection->paramChanged (index, settingFromServer);
}

void AutoMap::playStateChanged (bool isPlaying)
{
    if (connection != nullptr)
        connection->stateChanged (Automap::playState, isPlaying ? 1.0f : 0.0f);
}

void AutoMap::recordStateChanged (bool isRecording)
{
    if (connection != nullptr)
        connection->stateChanged (Automap::recordState, isRecording ? 1.0f : 0.0f);
}

void AutoMap::timeChanged()
{
    auto* view = owner.editViewState;

    if (view == nullptr)
        return;

    // The tempo is the one at the cursor, so it can change by moving through the Edit as well as
    // by editing the tempo.
    auto* tempo = view->edit.getTempoSequence().getTempoAt (view->cursorPosition.get());

    if (tempo == nullptr)
        return;

    auto bpm = tempo->getBpm();

    // Compared with the last reported tempo, not the last seen one, so slow drift adds up: from
    // 120, a move to 120.2 is held back, but 120.3 is reported and becomes the new reference.
    if (std::abs (bpm - lastTempo) > tempoReportThreshold)
    {
        lastTempo = bpm;

        if (connection != nullptr)
            connection->stateChanged (Automap::tempoState, (float) bpm);
    }
}

void AutoMap::select()
{
    if (connection != nullptr)
        connection->takeFocus();
}

void AutoMap::setFromServer (AutomatableParameter& p, float value)
{
    const ScopedSettingFromServer s (*this);
    // The guard must be alive during this call, as the parameter's change notification may come
    // back through paramChanged() before it returns. Values outside 0..1 are clamped: 1.2 is set
    // as 1.
    p.setNormalisedParameter (juce::jlimit (0.0f, 1.0f, value));
}

float AutoMap::describeValue (const AutomatableParameter& p, char* text)
{
    AutomapText::write (text, p.getCurrentValueAsString());
    auto length = p.valueRange.getLength();
    // Position of the value within its range: 0.5 in -1..1 gives (0.5 + 1) / 2 = 0.75. A range
    // without length gives 0 instead of a division by zero.
    return length > 0.0f ? (p.getCurrentValue() - p.valueRange.getStart()) / length : 0.0f;
}

//==============================================================================
HostAutoMap::HostAutoMap (NovationAutomap& o) : AutoMap (o)
{
    // Without a connection the mapping still exists, but starts with no entries and no tick.
    if (! connect())
        return;

    // The list is filled before the connection is initialised, so that GetParamCount() and
    // GetParamInfo() already have their answers if they are asked from there.
    paramCountChanged();
    connection->initialise();
    connection->takeFocus();
    startTimer (tickTimer, tickPeriodMs);
}

HostAutoMap::~HostAutoMap()
{
    stopTimer (tickTimer);
    stopTimer (rebuildTimer);
}

Automap::Guid HostAutoMap::getHostGuid()
{
    return AutomapText::parseGuid ("{6F1C2A7E-3B9D-4E52-A0C8-5D7E19F4B236}");
}

Edit* HostAutoMap::getTarget() const
{
    return owner.editViewState != nullptr ? &owner.editViewState->edit : nullptr;
}

// Rebuilds the list whose positions are the parameter indices the server uses. Any change in the
// order or number of entries shifts the later indices, so a rebuild on a live connection has to be
// followed by paramListChanged(), as in timerCallback().
void HostAutoMap::paramCountChanged()
{
    params.clear();

    auto* edit = getTarget();

    if (edit == nullptr)
        return;

    edit->forEachTrack ([this] (Track& t)
    {
        if (dynamic_cast<AudioTrack*> (&t) != nullptr)
        {
            auto* vp = t.getVolumeAndPanFilter();
            // An audio track takes five entries even without a volume filter, whose parameters are
            // then null. With two audio tracks the first has indices 0 to 4, and the mute of the
            // second is 5 + 2 = 7.
            params.push_back ({ &t, volume, vp != nullptr ? vp->getAutomatableParameter (0) : nullptr });
            params.push_back ({ &t, pan,    vp != nullptr ? vp->getAutomatableParameter (1) : nullptr });
            params.push_back ({ &t, mute, nullptr });
            params.push_back ({ &t, solo, nullptr });
            params.push_back ({ &t, arm, nullptr });
        }
        else if (dynamic_cast<FolderTrack*> (&t) != nullptr)
        {
            // A folder track, unlike an audio track, leaves out the entries of filters it doesn't
            // have, so it takes between three and six.
            if (auto* v = t.getVcaFilter())
                params.push_back ({ &t, vca, v->getAutomatableParameter (0) });

            if (auto* vp = t.getVolumeAndPanFilter())
            {
                params.push_back ({ &t, volume, vp->getAutomatableParameter (0) });
                params.push_back ({ &t, pan,    vp->getAutomatableParameter (1) });
            }

            params.push_back ({ &t, expand, nullptr });
            params.push_back ({ &t, mute, nullptr });
            params.push_back ({ &t, solo, nullptr });
        }

        return true;
    });
}

// Called for any bank change, but only a changed track list matters. The IDs of the audio and
// folder tracks in order form the signature, so adding, removing or moving one of them shows up,
// while scrolling or renaming doesn't.
void HostAutoMap::faderBankChanged()
{
    auto* edit = getTarget();

    if (edit == nullptr)
        return;

    juce::MemoryOutputStream signature;

    edit->forEachTrack ([&signature] (Track& t)
    {
        if (isAudioOrFolder (&t))
            signature << t.itemID.toString();

        return true;
    });

    if (signature.getMemoryBlock() == trackListSignature)
        return;

    trackListSignature = signature.getMemoryBlock();
    // Starting a running timer again restarts its interval, so a burst of track changes ends in
    // one rebuild, 120 ms after the last of them.
    startTimer (rebuildTimer, rebuildDelayMs);
}

void HostAutoMap::timerCallback (int timerID)
{
    if (timerID == tickTimer)
    {
        tick();
        return;
    }

    // Stopping it here makes the rebuild timer fire once per request.
    stopTimer (rebuildTimer);
    paramCountChanged();

    // Sent after the list has been rebuilt, so that the server reads the new entries and not the
    // old ones.
    if (connection != nullptr)
        connection->paramListChanged();
}

// The way from a server index to a track. Entries hold plain track pointers that can outlive their
// tracks, so the pointer is only compared with the Edit's present tracks until a match shows that
// it may be followed. Returns null for an index out of range, a missing Edit or a deleted track.
const HostAutoMap::Entry* HostAutoMap::findLiveEntry (int index) const
{
    if (index < 0 || index >= (int) params.size())
        return nullptr;

    auto& e = params[(size_t) index];
    auto* edit = getTarget();
    bool live = false;

    // A track deleted since the last rebuild is gone from the Edit's list.
    if (edit != nullptr)
        edit->forEachTrack ([&] (Track& t) { live = (&t == e.track); return ! live; });

    return live ? &e : nullptr;
}

// Fetches the parameter again from the track's present filter instead of using the stored pointer,
// since the filter may have been replaced after the rebuild. The entry must come from
// findLiveEntry(), because its track is followed here.
AutomatableParameter* HostAutoMap::findLiveParameter (const Entry& e) const
{
    if (e.kind == vca)
        if (auto* v = e.track->getVcaFilter())
            return v->getAutomatableParameter (0);

    if (e.kind == volume || e.kind == pan)
        if (auto* vp = e.track->getVolumeAndPanFilter())
            return vp->getAutomatableParameter (e.kind == volume ? 0 : 1);

    return nullptr;
}

// Gives the first input device that targets the track, or null if none does; arming works on that
// one alone.
InputDeviceInstance* HostAutoMap::findInput (const Track& t) const
{
    if (auto* edit = getTarget())
        for (auto* in : edit->getAllInputDevices())
            if (in->findTargetTrack() == &t)
                return in;

    return nullptr;
}

void HostAutoMap::sendParamChange (AutomatableParameter* p)
{
    // The stored pointers are only compared, so a stale one does no harm. The null test matters
    // because mute, solo, arm and expand entries have a null parameter and would otherwise match a
    // null p.
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].parameter == p && p != nullptr)
            return reportParamIndex ((int) i);
}

void HostAutoMap::sendAllParamChanges()
{
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].parameter != nullptr)
            reportParamIndex ((int) i);
}

void HostAutoMap::reportFirstEntry (const Track* track, std::initializer_list<int> kinds)
{
    if (track == nullptr)
        return;

    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].track == track && std::find (kinds.begin(), kinds.end(), params[i].kind) != kinds.end())
            return reportParamIndex ((int) i);
}

void HostAutoMap::updateSoloAndMute (int channel)   { reportFirstEntry (owner.manager.findTrackOnChannel (channel), { mute, solo }); }
void HostAutoMap::armChanged (int channel)          { reportFirstEntry (owner.manager.findTrackOnChannel (channel), { arm }); }

//==============================================================================
void HostAutoMap::GetName (char* s)                 { AutomapText::write (s, "Fervaline"); }
void HostAutoMap::GetManufacturer (char* s)         { AutomapText::write (s, "Fervaline"); }
void HostAutoMap::GetType (char* s)                 { AutomapText::write (s, "Mixer"); }
Automap::Guid HostAutoMap::GetGuid()                { return getHostGuid(); }
void HostAutoMap::GetInstanceName (char* s)         { AutomapText::write (s, "Fervaline"); }
void HostAutoMap::GetInstanceLabel (char* s)        { AutomapText::write (s, "Fervaline"); }
int HostAutoMap::GetParamCount()                    { return (int) params.size(); }

bool HostAutoMap::GetParamInfo (int index, Automap::ParamInfo* info)
{
    auto* e = findLiveEntry (index);

    if (e == nullptr || info == nullptr || ! isAudioOrFolder (e->track))
        return false;

    // Indexed by the entry's kind, so the order here must follow the values of that enumeration; a
    // new kind needs its label at the same position.
    static const char* const labels[] = { "Vol", "Pan", "Mute", "Solo", "VCA", "Expand", "Arm" };
    const bool continuous = e->kind == volume || e->kind == pan || e->kind == vca;

    juce::String name;

    if (auto* at = dynamic_cast<AudioTrack*> (e->track))
    {
        name << juce::jmax (0, at->getAudioTrackNumber());
    }
    else
    {
        // Folders are numbered by their place among the folder tracks, starting at 1: with two
        // folders ahead of it, a track is named "fldr3". Audio tracks don't count.
        int number = 1;
        bool found = false;

        getTarget()->forEachTrack ([&] (Track& t)
        {
            if (&t == e->track)
                found = true;
            else if (dynamic_cast<FolderTrack*> (&t) != nullptr)
                ++number;

            // Returning false ends the walk, so folders after the track don't raise the number.
            return ! found;
        });

        name << "fldr" << number;
    }

    name << ": " << labels[e->kind];

    info->reserved = 0;
    info->resolution = continuous ? 255 : 1;
    info->one = 1;
    AutomapText::write (info->name, name);
    return true;
}

float HostAutoMap::GetParamValue (int index, char* text)
{
    auto* e = findLiveEntry (index);

    if (e == nullptr)
        return 0.0f;

    // Writes the text and returns the matching 1 or 0 in one step, so the two can't disagree.
    auto answer = [text] (bool on, const char* onText, const char* offText)
    {
        AutomapText::write (text, on ? onText : offText);
        return on ? 1.0f : 0.0f;
    };

    switch (e->kind)
    {
        case volume: case pan: case vca:
            if (auto* p = findLiveParameter (*e))
                return describeValue (*p, text);

            return 0.0f;

        case mute:      return answer (e->track->isMuted (false), "On", "Off");
        case solo:      return answer (e->track->isSolo (false), "On", "Off");
        case expand:    return owner.editViewState != nullptr ? answer (e->track->isExpanded(), "Open", "Closed") : 0.0f;

        case arm:
            if (auto* in = findInput (*e->track))
                return answer (in->isRecordingEnabled(), "On", "Off");

            // Nothing is written to the text for a track without an input, or above for a missing
            // parameter; only the 0 is returned.
            return 0.0f;

        default:        return 0.0f;
    }
}

void HostAutoMap::SetParamValue (int index, float value)
{
    auto* e = findLiveEntry (index);

    if (e == nullptr)
        return;

    // Covers the whole switch, because mute, solo, expand and arm don't pass through
    // setFromServer().
    const ScopedSettingFromServer s (*this);
    // Switches are on only at exactly 1; any other value, 0.99 included, turns them off.
    const bool on = value == 1.0f;

    switch (e->kind)
    {
        case volume: case pan: case vca:
            if (auto* p = findLiveParameter (*e))
                setFromServer (*p, value);
            break;

        case mute:      e->track->setMute (on); break;
        case solo:      e->track->setSolo (on); break;

        case expand:
            if (owner.editViewState != nullptr)
                e->track->setExpanded (on);
            break;

        case arm:
            if (auto* in = findInput (*e->track))
                in->setRecordingEnabled (on, true);
            break;

        default:        break;
    }
}

// Play, stop and record act on the press alone and ignore the release, as these are one-shot
// commands. Loop, fast forward and rewind follow both states, so a release ends the winding.
void HostAutoMap::OnTransport (int kind, float value)
{
    const bool on = value == 1.0f;

    switch (kind)
    {
        case 0:     if (on) owner.play(); break;
        case 1:     if (on) owner.userPressedStop(); break;
        case 2:     if (on) owner.record(); break;
        case 3:     if (owner.editViewState != nullptr) owner.editViewState->setLoopPlayback (on); break;
        case 4:     owner.userPressedFastForward (on); break;
        case 5:     owner.userPressedRewind (on); break;

        // Here the value is no switch but the tempo in BPM: 128 sets the tempo setting in force at
        // the cursor to 128.
        case 6:
            if (auto* view = owner.editViewState)
                if (auto* tempo = view->edit.getTempoSequence().getTempoAt (view->cursorPosition.get()))
                    tempo->setBpm ((double) value);
            break;

        default:    break;
    }
}

//==============================================================================
PluginAutoMap::PluginAutoMap (NovationAutomap& o, AudioFilter& f)
    : AutoMap (o), plugin (&f), pluginGeneration (f.getSelectableGeneration())
{
    if (! connect())
        return;

    connection->initialise();
    connection->takeFocus();
    startTimer (tickPeriodMs);
}

PluginAutoMap::~PluginAutoMap()
{
    stopTimer();
}

bool PluginAutoMap::isPluginAlive() const
{
    // The pointer alone can't tell whether the plugin still exists, so it is checked along with
    // the generation taken in the constructor. Every use that follows the pointer has to pass this
    // test first.
    return Selectable::isSelectableValid (plugin, pluginGeneration);
}

bool PluginAutoMap::ownsParameter (const AutomatableParameter* p) const
{
    // The order of the test matters: the plugin is asked for its parameters only once it is known
    // to be alive.
    return isPluginAlive() && plugin->indexOfAutomatableParameter (p) >= 0;
}

AudioFilter* PluginAutoMap::getLivePlugin() const
{
    return isPluginAlive() ? plugin : nullptr;
}

// The key under which a plugin's GUID is stored. Instances of the same plugin share it, and so
// share one GUID.
juce::String PluginAutoMap::getIdentity (AudioFilter& f)
{
    // The folder and extension are left out, so "Delay.dll" gives "Delay" wherever it is
    // installed.
    if (auto* vst = dynamic_cast<VSTPlugin*> (&f))
        return juce::File (vst->getPluginDescription().fileOrIdentifier).getFileNameWithoutExtension();

    // Names the object's actual class, not AudioFilter. The text depends on the compiler, so it
    // serves as a key and not for display.
    return typeid (f).name();
}

AutomatableParameter* PluginAutoMap::findParameter (int index) const
{
    // Guards every access by index from the server, which may still use an index from before the
    // plugin was deleted.
    if (! isPluginAlive() || index < 0 || index >= plugin->getNumAutomatableParameters())
        return nullptr;

    return plugin->getAutomatableParameter (index);
}

void PluginAutoMap::sendParamChange (AutomatableParameter* p)
{
    if (! isPluginAlive())
        return;

    auto index = plugin->indexOfAutomatableParameter (p);

    if (index >= 0)
        reportParamIndex (index);
}

void PluginAutoMap::sendAllParamChanges()
{
    if (isPluginAlive())
        for (int i = 0; i < plugin->getNumAutomatableParameters(); ++i)
            reportParamIndex (i);
}

void PluginAutoMap::GetName (char* s)
{
    // When the plugin is gone the buffer is left as it was; the other text getters of this class
    // do the same.
    if (auto* f = getLivePlugin())
        AutomapText::write (s, f->getName());
}

void PluginAutoMap::GetManufacturer (char* s)
{
    if (auto* f = getLivePlugin())
        AutomapText::write (s, f->getVendor());
}

void PluginAutoMap::GetType (char* s)
{
    if (auto* f = getLivePlugin())
    {
        auto* vst = dynamic_cast<VSTPlugin*> (f);
        AutomapText::write (s, vst == nullptr ? "Native" : (vst->isSynth() ? "VSTi" : "VST"));
    }
}

Automap::Guid PluginAutoMap::GetGuid()
{
    auto* f = getLivePlugin();
    return f != nullptr ? owner.getPluginGuid (getIdentity (*f)) : Automap::Guid();
}

void PluginAutoMap::GetInstanceName (char* s)
{
    if (auto* f = getLivePlugin())
    {
        auto* track = f->findOwningTrack();
        AutomapText::write (s, track != nullptr ? f->getName() + " [" + track->getName() + "]" : f->getName());
    }
}

void PluginAutoMap::GetInstanceLabel (char* s)      { GetInstanceName (s); }
int PluginAutoMap::GetParamCount()                  { return isPluginAlive() ? plugin->getNumAutomatableParameters() : 0; }

bool PluginAutoMap::GetParamInfo (int index, Automap::ParamInfo* info)
{
    auto* p = findParameter (index);

    if (p == nullptr || info == nullptr)
        return false;

    info->reserved = 0;
    // A discrete parameter reports its number of states, so a three-way switch gives 3.
    info->resolution = p->isDiscrete() ? p->getNumberOfStates() : continuousResolution;
    info->one = 1;
    AutomapText::write (info->name, p->getParameterName());
    return true;
}

float PluginAutoMap::GetParamValue (int index, char* text)
{
    auto* p = findParameter (index);
    return p != nullptr ? describeValue (*p, text) : 0.0f;
}

void PluginAutoMap::SetParamValue (int index, float value)
{
    if (auto* p = findParameter (index))
        setFromServer (*p, value);
}

int PluginAutoMap::GetPresetCount()
{
    auto* vst = dynamic_cast<VSTPlugin*> (getLivePlugin());
    return vst != nullptr ? vst->getNumPrograms() : 0;
}

int PluginAutoMap::GetCurrentPreset (char* name)
{
    auto* vst = dynamic_cast<VSTPlugin*> (getLivePlugin());

    // Native plugins have no programs here: the answer is -1 with the name left unwritten, in line
    // with the preset count of 0.
    if (vst == nullptr)
        return -1;

    AutomapText::write (name, vst->getCurrentProgramName());
    return vst->getCurrentProgram();
}

void PluginAutoMap::SetCurrentPreset (int index)
{
    if (auto* vst = dynamic_cast<VSTPlugin*> (getLivePlugin()))
        vst->setCurrentProgram (index, true);
}

//==============================================================================
struct NovationAutomap::DrainTimer  : public juce::Timer
{
    explicit DrainTimer (NovationAutomap& o) : owner (o)    { startTimer (tickPeriodMs); }
    ~DrainTimer() override                                  { stopTimer(); }
    // Runs on the message thread, where the mappings are made and deleted, so the list can't
    // change while the changes are handed out.
    void timerCallback() override                           { owner.forwardOffThreadChanges(); }

    NovationAutomap& owner;
};

NovationAutomap::NovationAutomap (ExternalControllerManager& m) : QuietControlSurface (m)
{
    deviceDescription = description;
    needsMidiInput = false;
    needsMidiBackChannel = false;
    wantsMidiClock = false;
    acceptsMidiLearn = false;
    numFaderChannels = 128;
    trackNameWidth = 32;
    numParameterControls = 1024;
    parameterLabelWidth = 128;

    mapVstPlugins = GlobalFunctions::getSettingValue (SettingKeys::automapVst);
    mapNativePlugins = GlobalFunctions::getSettingValue (SettingKeys::automapNative);

    // Keys and values are two parallel lists in separate settings. Entries without a partner in
    // the other list are ignored.
    auto keys = splitGuidList (GlobalFunctions::getSettingValue (SettingKeys::automapGuids1).toString());
    auto values = splitGuidList (GlobalFunctions::getSettingValue (SettingKeys::automapGuids2).toString());

    for (int i = 0; i < juce::jmin (keys.size(), values.size()); ++i)
    {
        // Keys are compared without regard to case and the last duplicate wins: keys "a;b;A" with
        // values "1;2;3" leave a with 3 and b with 2. The lookup in getPluginGuid() therefore
        // finds one entry per key.
        auto existing = guidKeys.indexOf (keys[i], true);

        if (existing >= 0)
            guidValues.set (existing, values[i]);
        else
        {
            guidKeys.add (keys[i]);
            guidValues.add (values[i]);
        }
    }

    // Created before the surface registers for parameter changes, so that changes queued by other
    // threads already have something to drain them.
    drainTimer = std::make_unique<DrainTimer> (*this);
    manager.setParameterChangeSurface (this);
}

NovationAutomap::~NovationAutomap()
{
    // Leaves the registration alone if another surface has taken it over since. Done first, so
    // that no parameter change is sent here during the teardown.
    if (manager.getParameterChangeSurface() == this)
        manager.setParameterChangeSurface (nullptr);

    // Also takes this object off the selection manager's listeners, which would otherwise keep a
    // pointer to it.
    currentEditChanged (nullptr, nullptr);
    // Deleted explicitly and not left to member destruction, because each mapping calls
    // destroyConnection() on this object and needs the library for it.
    deleteMappings();

    GlobalFunctions::setSettingValue (SettingKeys::automapVst, mapVstPlugins);
    GlobalFunctions::setSettingValue (SettingKeys::automapNative, mapNativePlugins);
    saveGuidSettings();
}

void NovationAutomap::setMapVstPlugins (bool b)         { mapVstPlugins = b; }
void NovationAutomap::setMapNativePlugins (bool b)      { mapNativePlugins = b; }

void NovationAutomap::saveGuidSettings()
{
    GlobalFunctions::setSettingValue (SettingKeys::automapGuids1, guidKeys.joinIntoString (";"));
    GlobalFunctions::setSettingValue (SettingKeys::automapGuids2, guidValues.joinIntoString (";"));
}

//==============================================================================
Automap::Connection* NovationAutomap::createConnection (Automap::Client& client)
{
    int error = AutomapClientLibrary::cannotLoad;   // the code is for a debugger: the log line is the same for all

    // The library is tried once in the life of this surface. After a failure later mappings go
    // without a connection and don't load it again.
    if (! libraryTried)
    {
        libraryTried = true;
        library = AutomapClientLibrary::open (AutomapClientLibrary::getPathFromSettings(), error);
    }

    Automap::Connection* c = nullptr;

    if (library != nullptr)
        c = library->createConnection (client, error);

    // One log line is enough: with many plugins each mapping would otherwise repeat it.
    if (c == nullptr && ! failureLogged)
    {
        failureLogged = true;
        juce::Logger::writeToLog ("*** ERROR: Automap connection failed");
    }

    return c;
}

void NovationAutomap::destroyConnection (Automap::Connection* c)
{
    if (library != nullptr)
        library->destroyConnection (c);
}

//==============================================================================
bool NovationAutomap::shouldMap (AudioFilter& f) const
{
    if (f.getNumAutomatableParameters() == 0)
        return false;

    if (dynamic_cast<VSTPlugin*> (&f) != nullptr)
        return mapVstPlugins;

    // Volume, pan and VCA already appear as track entries in the host mapping, so their filters
    // get no mapping of their own. The level meter is left out too.
    return mapNativePlugins
            && dynamic_cast<LevelMeterFilter*> (&f) == nullptr
            && dynamic_cast<VolumeAndPanFilter*> (&f) == nullptr
            && dynamic_cast<VcaFilter*> (&f) == nullptr;
}

void NovationAutomap::createMappings()
{
    auto* edit = getEdit();

    if (edit == nullptr)
        return;

    for (auto* f : edit->getAllFilters (true))
        if (shouldMap (*f))
            pluginMappings.push_back (std::make_unique<PluginAutoMap> (*this, *f));

    // Made after the plugin mappings, since each mapping takes the focus when it connects: this
    // way the mixer has it in the end.
    hostMapping = std::make_unique<HostAutoMap> (*this);
    // Needs the host mapping, whose connection does the loading.
    load (*edit);
}

void NovationAutomap::deleteMappings()
{
    hostMapping.reset();
    pluginMappings.clear();
}

void NovationAutomap::initialiseDevice (bool isOnline)
{
    enabled = isOnline;

    // The host mapping doubles as the sign that mappings exist, so a repeated call with the same
    // state changes nothing. If no Edit is open yet, none are made and currentEditChanged() does
    // it later.
    if (enabled && hostMapping == nullptr)
        createMappings();
    else if (! enabled && hostMapping != nullptr)
        deleteMappings();
}

void NovationAutomap::currentEditChanged (EditViewState* v, TransportControl* t)
{
    if (v != editViewState)
    {
        // The listener has to leave the old selection manager before the pointer to it is replaced
        // below.
        if (auto* old = selectionManager.get())
            old->removeChangeListener (this);

        ControlSurface::currentEditChanged (v, t);
        selectionManager = v != nullptr ? manager.getCurrentSelectionManager() : nullptr;

        if (auto* s = selectionManager.get())
            s->addChangeListener (this);
    }

    // Outside the test above, so the mappings are rebuilt even when the view is the same as
    // before.
    deleteMappings();

    if (v != nullptr && enabled)
        createMappings();
}

void NovationAutomap::updateSoloAndMute (int channel, int, bool)
{
    if (hostMapping != nullptr)
        hostMapping->updateSoloAndMute (toAbsoluteChannel (channel));
}

void NovationAutomap::trackRecordEnabled (int channel, bool)
{
    if (hostMapping != nullptr)
        hostMapping->armChanged (toAbsoluteChannel (channel));
}

void NovationAutomap::playStateChanged (bool b)     { if (hostMapping != nullptr) hostMapping->playStateChanged (b); }
void NovationAutomap::recordStateChanged (bool b)   { if (hostMapping != nullptr) hostMapping->recordStateChanged (b); }

void NovationAutomap::timecodeChanged (int, int, int, int, bool, bool)
{
    if (hostMapping != nullptr)
        hostMapping->timeChanged();
}

void NovationAutomap::faderBankChanged (int, const juce::StringArray&)
{
    if (hostMapping != nullptr)
        hostMapping->faderBankChanged();
}

//==============================================================================
void NovationAutomap::paramChanged (AutomatableParameter* p)
{
    if (p == nullptr)
        return;

    // Other threads must not walk the list of mappings, which the message thread may be changing,
    // so their changes wait for the drain timer.
    if (juce::MessageManager::existsAndIsCurrentThread())
        forwardToMappings (p);
    else
        offThreadChanges.push (p);
}

void NovationAutomap::forwardOffThreadChanges()
{
    if (! offThreadChanges.pending.exchange (false, std::memory_order_acq_rel))
        return;

    // Here too a true result leads to a full report, by the host and by every plugin mapping.
    if (offThreadChanges.drain ([this] (AutomatableParameter* p) { forwardToMappings (p); }))
    {
        if (hostMapping != nullptr)
            hostMapping->sendAllParamChanges();

        for (auto& m : pluginMappings)
            m->sendAllParamChanges();
    }
}

void NovationAutomap::forwardToMappings (AutomatableParameter* p)
{
    if (hostMapping != nullptr)
        hostMapping->paramChanged (p);

    // Compared, never followed: a change from another thread may name a parameter gone since.
    for (auto& m : pluginMappings)
        if (m->ownsParameter (p))
            m->paramChanged (p);
}

void NovationAutomap::filterChanged (AudioFilter* f)
{
    if (! enabled || f == nullptr)
        return;

    // A filter of another Edit gets no new mapping, but one that still exists for it is removed.
    const bool inCurrentEdit = getEdit() == &f->edit;

    if (inCurrentEdit && ! shouldMap (*f))
        return;

    // Removing first keeps it to one mapping per plugin, and the new one reads the plugin's
    // present parameters.
    removePluginMapping (f);

    if (inCurrentEdit)
        pluginMappings.push_back (std::make_unique<PluginAutoMap> (*this, *f));
}

void NovationAutomap::removePluginMapping (AudioFilter* f)
{
    pluginMappings.erase (std::remove_if (pluginMappings.begin(), pluginMappings.end(),
                                          [f] (auto& m) { return m->getPlugin() == f; }),
                          pluginMappings.end());
}

Automap::Guid NovationAutomap::getPluginGuid (const juce::String& identity)
{
    auto index = guidKeys.indexOf (identity, true);

    // An entry with an empty value counts as having no GUID yet and is filled in below, instead of
    // adding the key twice.
    if (index >= 0 && guidValues[index].isNotEmpty())
        return AutomapText::parseGuid (guidValues[index]);

    auto guid = AutomapText::createRandomGuid();

    if (index >= 0)
        guidValues.set (index, AutomapText::toString (guid));
    else
    {
        guidKeys.add (identity);
        guidValues.add (AutomapText::toString (guid));
    }

    // Written at once rather than only at shutdown, so a new GUID is kept even if the program
    // doesn't end normally.
    saveGuidSettings();
    return guid;
}

Automap::Guid NovationAutomap::getEditGuid (Edit& edit)
{
    auto text = edit.getAutomapState()["guid"].toString();
    // The text form with braces has 38 characters: 32 digits, 4 hyphens and 2 braces. Anything
    // shorter, such as a missing property, gives a new random GUID, which is not stored here.
    return text.length() < 38 ? AutomapText::createRandomGuid() : AutomapText::parseGuid (text);
}

void NovationAutomap::load (Edit& edit)
{
    // The connection speaks for the Edit the host mapping shows, so loading any other Edit is
    // ignored.
    if (enabled && hostMapping != nullptr && hostMapping->getTarget() == &edit)
        if (auto* c = hostMapping->GetConnection())
            c->load (getEditGuid (edit));
}

void NovationAutomap::save (Edit& edit)
{
    auto& state = edit.getAutomapState();

    if (enabled && hostMapping != nullptr && hostMapping->getTarget() == &edit)
    {
        auto guid = getEditGuid (edit);
        // Stored before the connection saves, so the Edit and the server's data carry the same
        // GUID. The null undo manager keeps this out of the undo history.
        state.setProperty ("guid", AutomapText::toString (guid), nullptr);

        if (auto* c = hostMapping->GetConnection())
            c->save (guid);
    }
    else
    {
        // An Edit saved while the surface is off, or while another Edit is shown, keeps no Automap
        // state.
        state.removeAllProperties (nullptr);
        state.removeAllChildren (nullptr);
    }
}

void NovationAutomap::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* sm = selectionManager.get();

    if (! enabled || sm == nullptr)
        return;

    Selectable* first = nullptr;
    {
        // The lock covers only the reading of the selection; the focus calls below run without it.
        // The object is compared by address and not followed, so it needs no protection
        // afterwards.
        const juce::ScopedLock sl (sm->getLock());
        first = sm->getSelectedObject (0);
    }

    for (auto& m : pluginMappings)
    {
        if (m->getPlugin() == first)
        {
            pluginHasFocus = true;
            m->select();
            return;
        }
    }

    // Focus goes back to the mixer only when it was last given to a plugin by a selection, so
    // moving between tracks doesn't claim it again each time.
    if (hostMapping != nullptr && pluginHasFocus)
    {
        pluginHasFocus = false;
        hostMapping->select();
    }
}

} // namespace fervaline_engine

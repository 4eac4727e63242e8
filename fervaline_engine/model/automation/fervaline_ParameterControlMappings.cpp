/*
 * Turns incoming MIDI controller values into parameter changes and keeps the table that says which
 * controller moves which parameter. Messages enter through handleMidiControllerMessage, which
 * notes the last controller and then either moves the matching parameters or leaves the work to
 * handleAsyncUpdate, where learning writes that controller into a row. Rows also come from a saved
 * tree, from the parameter menu and from stored presets. A menu result is turned back into an
 * action through its id range and the item list built beside the menu. Since plug-ins come and go,
 * checkForDeletedParams binds rows again by path name, and saveTo runs it before writing.
 */
#include "fervaline_ParameterControlMappings.h"
#include "fervaline_AutomatableEditElement.h"
#include "fervaline_MidiLearn.h"
#include "fervaline_ParameterChangeHandler.h"
#include "../edit/fervaline_Edit.h"
#include "../edit/fervaline_LFO.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../plugins/fervaline_RackFilterTypeList.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../tracks/fervaline_ClipTrack.h"
#include "../clips/fervaline_Clip.h"
#include "../../utilities/fervaline_MenuModel.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_GlobalFunctions.h"
#include "../../utilities/fervaline_Identifiers.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include "../../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

namespace
{
    // The bases lie 0x10000 apart while the largest number added to one is 0x3fff, so the ranges
    // cannot overlap and getControllerName can tell the kinds apart by comparing from the highest
    // base down.
    constexpr int controllerBase = 0x10000, nrpnBase = 0x20000, rpnBase = 0x30000, channelPressureID = 0x40000;

    /** Whether an id is one that MidiControllerParser makes. */
    bool isControllerID (int id) noexcept
    {
        // The gaps between the ranges are refused too: 0x1007f is the last continuous controller,
        // so 0x10080 fails, and 0x23fff is the last NRPN. Channel pressure carries no number and
        // is one single id.
        return (id >= controllerBase && id < controllerBase + 128)
            || (id >= nrpnBase && id < nrpnBase + 128 * 128)
            || (id >= rpnBase && id < rpnBase + 128 * 128)
            || id == channelPressureID;
    }

    /** The rows a stored mapping may hold: a controller never sends any other (only a
        hand-edited file does), and the reader refuses them, so nothing writes them either. */
    bool isReadableRow (int controllerID, int channel) noexcept
    {
        // Id 0 passes because a row may hold a parameter before it has a controller; its channel
        // must still be 1 to 16.
        return controllerID >= 0 && (controllerID == 0 || isControllerID (controllerID))
                && channel >= 1 && channel <= 16;
    }

    // Takes the id and channel as the stored text, not as parsed numbers, so that the log shows
    // what was really there even when the text is not a number.
    void logIgnoredRow (const juce::String& controllerID, const juce::String& channel, const juce::String& paramName)
    {
        logError ("A controller mapping with id " + controllerID + " on channel " + channel
                    + " was ignored: " + paramName.quoted());
    }

    bool isMasterParameterName (const juce::String& name)
    {
        // TRANS gives the name in the language in use now, so a name saved under another language
        // does not match here.
        return name == TRANS ("Master volume") || name == TRANS ("Master pan");
    }
}

//==============================================================================
ParameterControlMappings::ParameterControlMappings (Edit& e) : edit (e)
{
    // An invalid tree has no type, so loadFrom returns after clearing the lists and asks nothing
    // of the Edit, which owns this object.
    loadFrom ({});
}

ParameterControlMappings::~ParameterControlMappings()
{
    // An update still queued would otherwise be able to arrive after this class's members have
    // gone.
    cancelPendingUpdate();
}

//==============================================================================
void ParameterControlMappings::appendRow (int controllerID, int channel, AutomatableParameter* p,
                                          const juce::String& pathName, const juce::String& ownerID)
{
    // The five lists are matched by index, so a row is added to all of them together, with a null
    // parameter or empty texts where there is nothing to hold. No check for an equal row is made
    // here; addMapping does that.
    controllerIDs.add (controllerID);
    channels.add (channel);
    parameters.add (p);
    parameterFullNames.add (pathName);
    ownerIDs.add (ownerID);
}

// Binds an existing row to a parameter and leaves its controller and channel alone. A null
// parameter leaves the stored path name and owner id in place, so the row could still be found
// again by name.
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
    // With 2 rows and row 4 asked for, rows 2, 3 and 4 are added and the size becomes 5. When the
    // row already exists nothing happens.
    while (controllerIDs.size() <= row)
        appendRow (0, 0, nullptr, {}, {});
}

bool ParameterControlMappings::isInEdit (const AutomatableParameter& p) const
{
    // The owner's flag first: a parameter whose owner has gone must not reach it.
    if (! p.hasOwner() || p.owner.indexOfAutomatableParameter (&p) < 0)
        return false;

    // A plug-in taken out of the Edit may still be alive, but its state no longer hangs below the
    // Edit's state, and that is what decides. The same test serves an LFO; a parameter with
    // neither kind of owner counts as outside.
    if (auto* f = p.getOwnerFilter())
        return f->state.isAChildOf (edit.state);

    if (auto* l = p.getOwnerLFO())
        return l->state.isAChildOf (edit.state);

    return false;
}

AutomatableParameter* ParameterControlMappings::getLiveParameter (int row) const
{
    // Reading past the end gives null, so callers may pass the row after the last one, as the
    // editor does for its extra row.
    auto* p = parameters[row].get();
    return p != nullptr && isInEdit (*p) ? p : nullptr;
}

// Compares pointers, without asking whether the parameter is still in the Edit or whether the row
// has a controller. A null argument would match the first unbound row, so callers pass a real
// parameter.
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

    // The clearing above comes first, so a tree of the wrong type still empties the table.
    if (! v.hasType (IDs::CONTROLLERMAPPINGS))
        return;

    // Collected once for the whole load, since every row searches the same list.
    auto allParams = edit.getAllAutomatableParameters (true);

    for (auto m : v)
    {
        // A missing id reads as 0, which is a valid row without a controller; a missing channel
        // reads as 1.
        const int controllerID = m[IDs::id];
        const int channel = m.getProperty (IDs::channel, 1);
        const auto paramName = m[IDs::param].toString();
        const auto filterID = m[IDs::filterid].toString();

        if (! isReadableRow (controllerID, channel))
        {
            logIgnoredRow (m[IDs::id].toString(), m[IDs::channel].toString(), paramName);
            continue;
        }

        AutomatableParameter* found = nullptr;

        // Walking backwards makes the last parameter win when several share a path name, the same
        // choice that checkForDeletedParams makes.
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

    // Run first so that a plug-in made anew is saved with its current name and owner id. It takes
    // the lock again, which is fine because a juce::CriticalSection may be entered repeatedly by
    // the thread that holds it.
    checkForDeletedParams();

    juce::ValueTree newState (IDs::CONTROLLERMAPPINGS);

    for (int i = 0; i < controllerIDs.size(); ++i)
    {
        // A row still waiting for a controller belongs to the editing session and is not stored.
        if (controllerIDs[i] == 0)
            continue;

        juce::String pathName, ownerID;

        // A live parameter is asked for its name afresh, since the plug-in or track may have been
        // renamed since the row was bound; the stored texts serve rows whose parameter cannot be
        // found.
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

    // The node is emptied and refilled in place. A juce::ValueTree is a handle to shared data, so
    // assigning newState to v would point the caller's handle elsewhere and leave the node inside
    // the Edit's tree as it was.
    v.removeAllProperties (nullptr);
    v.removeAllChildren (nullptr);

    // Copies are added because a node has one parent: moving the children over would take them out
    // of newState while it is being walked.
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

        // Rows with neither a parameter nor a name have nothing to search for. A null parameter
        // with a name is searched again, so a row loaded without its plug-in binds once that
        // plug-in appears.
        if (p == nullptr && parameterFullNames[row].isEmpty())
            continue;

        // Being held elsewhere is not enough: a deleted plug-in lives on in the plug-in cache
        // for a while with its parameters, so the row needs the plug-in in the Edit.
        if (p != nullptr && isInEdit (*p))
            continue;

        // Gathering the Edit's parameters is put off until a row needs it, so a table whose rows
        // are all in order skips that work.
        if (! collected)
        {
            allParams = edit.getAllAutomatableParameters (true);
            collected = true;
        }

        AutomatableParameter* found = nullptr;

        for (int i = allParams.size(); --i >= 0;)
        {
            // The path name alone decides here, not the owner id, because a plug-in made anew may
            // have another id.
            if (allParams.getUnchecked (i)->getFullPathName() == parameterFullNames[row])
            {
                found = allParams.getUnchecked (i);
                break;
            }
        }

        // When nothing is found this sets null and lets go of the old parameter, while the path
        // name and owner id stay for a later search and for saveTo.
        parameters.set (row, found);

        if (found != nullptr)
            ownerIDs.set (row, found->getOwnerID().toString());
    }
}

//==============================================================================
void ParameterControlMappings::handleMidiControllerMessage (float value, int controllerID, int channel)
{
    const juce::ScopedLock sl (lock);

    // Noted before any decision, since learning and the text of the row being learnt read these
    // values later, after this call has returned.
    lastControllerID = controllerID;
    lastControllerChannel = channel;
    lastControllerValue = value;

    auto* learn = MidiLearn::getInstanceWithoutCreating();
    const bool isLearning = learn != nullptr && learn->isActive()
                             && ApplicationServices::get().getActiveEdit() == &edit;

    // The learning itself is left to handleAsyncUpdate on the message thread. Several messages may
    // arrive before it runs; they are merged into one call, which sees the latest controller.
    if (isLearning || learntRow >= 0)
        triggerAsyncUpdate();

    // MIDI-learn mode stops here so that the controller being assigned moves nothing. A row being
    // learnt in the editor does not stop it: a controller that is already mapped still moves its
    // parameters meanwhile.
    if (isLearning)
        return;

    // The loop goes on after a match, so one controller can drive several parameters.
    for (int i = 0; i < controllerIDs.size(); ++i)
    {
        if (controllerIDs.getUnchecked (i) != controllerID || channels.getUnchecked (i) != channel)
            continue;

        if (auto* p = getLiveParameter (i))
        {
            // Maps 0 to 1 onto the parameter's range: with a range from -1 to 1, a value of 0.75
            // gives -1 + 2 * 0.75 = 0.5, which snapToState may then adjust.
            auto range = p->valueRange;
            p->applyNewValue (p->snapToState (range.getStart() + range.getLength() * value), false);
        }
    }
}

void ParameterControlMappings::handleAsyncUpdate()
{
    auto* learn = MidiLearn::getInstanceWithoutCreating();
    auto& handler = edit.getParameterChangeHandler();

    // Two ways of learning meet here. With MIDI learn on and a touched parameter waiting, the
    // parameter chooses the row; otherwise the row chosen in the editor takes the controller.
    if (learn != nullptr && learn->isActive() && handler.isEventPending())
    {
        auto p = handler.getPendingParam (true);

        // The touched parameter's plug-in may have gone since.
        if (p == nullptr || ! isInEdit (*p))
            return;

        // A parameter that already has a row gets the new controller in that row, replacing the
        // old one, instead of a second row.
        learntRow = indexOfFirstRowFor (p.get());

        if (learntRow < 0)
            learntRow = addMapping (lastControllerID, lastControllerChannel, *p);

        // Must come after learntRow is set, since it writes to that row and then clears the
        // learning state.
        setLearntParam (false);
        SelectionManager::refreshAllSelectionManagers();
        learn->notifyListeners (MidiLearn::Listener::added);
        return;
    }

    // Allows rows up to and including the size, which is the editor's extra row. With no row being
    // learnt the value is -1, which passes too, and setLearntParam returns at once. Learning goes
    // on, so a further controller replaces this one.
    if (learntRow < controllerIDs.size() + 1)
        setLearntParam (true);
}

int ParameterControlMappings::addMapping (int controllerID, int channel, AutomatableParameter& p)
{
    const juce::ScopedLock sl (lock);

    // All three must match for a row to be reused, so the same parameter may have rows for
    // different controllers. The parameter is compared by pointer.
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

    // Without a controller heard since the state was last cleared, the row is left as it is, but
    // learning can still be ended below.
    if (lastControllerID > 0)
    {
        // The editor's extra row becomes a row of its own (one, however far past the end).
        if (learntRow >= controllerIDs.size())
        {
            // With 3 rows and learntRow at 3 or beyond, one blank row is added and learntRow
            // becomes 3, its real index.
            appendRow (0, 0, nullptr, {}, {});
            learntRow = controllerIDs.size() - 1;
        }

        controllerIDs.set (learntRow, lastControllerID);
        channels.set (learntRow, lastControllerChannel);
        SelectionManager::refreshAllSelectionManagers();
    }

    // Comes after the write above, because resetting also clears the last controller that was
    // written.
    if (! keepLearning)
        resetLearningState();

    sendChangeMessage();
}

void ParameterControlMappings::resetLearningState()
{
    // The last value is left alone; it is shown together with a controller, and the next message
    // sets both.
    learntRow = -1;
    lastControllerID = 0;
    lastControllerChannel = 0;
}

void ParameterControlMappings::setLearntRow (int row)
{
    // Any negative row means that nothing is being learnt. Clearing the last controller makes the
    // row wait for a new message instead of taking one heard earlier.
    learntRow = juce::jmax (-1, row);
    lastControllerID = 0;
    lastControllerChannel = 0;
    sendChangeMessage();
}

void ParameterControlMappings::removeMapping (int row)
{
    {
        // The lock covers the removal and is released before the selection managers refresh, so
        // incoming controllers are not held up by the user interface. A row out of range removes
        // nothing, but the refresh still takes place.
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
    // Takes away one row per call; a parameter mapped to several controllers keeps its other rows.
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

    // A row that has a parameter but no controller still counts as found, so true can come with a
    // controller id of 0.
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
    // Clears a row or controller left from earlier learning, so that the editor opens with nothing
    // being learnt. The rows are then bound again before they are shown.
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
    // Starts with a space, which is why the channel pressure text, ending in "# ", has two spaces
    // before the bracket.
    const auto suffix = " [" + juce::String (channel) + "]";

    // Tested from the highest base down, because a lower base would also accept the higher ids.
    if (controllerID >= channelPressureID)
        return TRANS ("Channel Pressure Controller") + "# " + suffix;

    if (controllerID >= rpnBase)
        return "RPN #" + juce::String (controllerID & 0x7fff) + suffix;

    // The mask drops the base and keeps the number: 0x2012c gives 0x12c, which is 300. Numbers up
    // to 16383 fit within it.
    if (controllerID >= nrpnBase)
        return "NRPN #" + juce::String (controllerID & 0x7fff) + suffix;

    if (controllerID >= controllerBase)
    {
        const auto number = controllerID & 0x7f;
        auto name = TRANS ("Controller") + " #" + juce::String (number);

        // JUCE gives null for controller numbers without a standard name, and those show their
        // number alone.
        if (auto* standardName = juce::MidiMessage::getControllerName (number))
            name << " (" << TRANS (standardName) << ")";

        return name + suffix;
    }

    return {};
}

//==============================================================================
namespace
{
    const juce::Identifier presetsTag { "FILTERMAPPINGPRESETS" }, presetTag { "filter" }, mappingTag { "mapping" };

    /** The stored presets element, or null when nothing (readable) is stored. */
    std::unique_ptr<juce::XmlElement> getStoredPresets()
    {
        auto xml = GlobalFunctions::getUserSettingNode (SettingKeys::filterControlMappingPresets);

        // Settings under another root tag are logged and treated as nothing stored, so callers
        // have a single null case to handle.
        if (xml != nullptr && ! xml->hasTagName (presetsTag.toString()))
        {
            logError ("The stored filter mapping presets are not readable: "
                        + xml->getTagName().quoted());
            return {};
        }

        return xml;
    }

    /** The menu text of a plug-in: its track's name, " >> " and its name, or its name alone. */
    juce::String getFilterText (Edit& edit, AudioFilter& f)
    {
        if (auto* t = edit.findTrackFor (&f))
            return t->getName() + " >> " + f.getName();

        return f.getName();
    }

    /** A sub-menu with more than 201 entries loses its "Add all parameters" entry. */
    void applySizeRule (MenuModel& menu)
    {
        // The "Add all parameters" entry is counted: 200 parameters make 201 entries and keep it,
        // 201 make 202 and lose it. List items already stored under its id stay there, but no menu
        // entry gives that id any more.
        if (menu.getNumNonSeparatorItems() <= 201)
            return;

        menu.removeItem (0);

        if (menu.endsWithSeparator())
            menu.removeItem (menu.getNumItems() - 1);
    }

    // The last parameter id is 49999, one below the first "Save preset" entry, so a menu result
    // belongs to a single kind of entry.
    constexpr int lastParameterItemID = ParameterControlMappings::saveFilterPresetBaseID - 1;

    /** The next parameter item id, or false once they would reach the preset entries' ids
        (logged once per menu: the counter then stays past the last id). */
    bool takeParameterItemID (int& counter)
    {
        // Counts up before use, so the first id is 1 and 0 stays free to mean that nothing was
        // chosen.
        if (counter < lastParameterItemID)
        {
            ++counter;
            return true;
        }

        if (counter == lastParameterItemID)
        {
            // Moves the counter to 50000, past both tests, so later calls fail without logging
            // again.
            ++counter;
            juce::Logger::writeToLog ("The parameter menu is full: parameters past item "
                                        + juce::String (lastParameterItemID) + " were left out");
        }

        return false;
    }
}

juce::Array<ParameterControlMappings::PresetSource> ParameterControlMappings::getPresetSources() const
{
    juce::Array<PresetSource> sources;
    juce::Array<AudioFilter*> seen;

    // The position in the result is the entry number carried by the "Save preset" ids. Parameters
    // owned by an LFO have no plug-in and are passed over.
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* p = getLiveParameter (i))
            if (auto* f = p->getOwnerFilter())
                if (! seen.contains (f))
                {
                    seen.add (f);
                    sources.add ({ getFilterText (edit, *f), f });
                }

    // A stable sort keeps plug-ins with equal texts in row order, so while the rows are unchanged
    // a second call gives each entry the same position. createFilterMappingPreset depends on this.
    std::stable_sort (sources.begin(), sources.end(),
                      [] (const PresetSource& a, const PresetSource& b) { return a.text.compareIgnoreCase (b.text) < 0; });
    return sources;
}

ParameterControlMappings::RowDescription ParameterControlMappings::getRowDescriptions (int row) const
{
    RowDescription d;

    // The row being learnt shows what is heard now, not its stored controller. A value of 0.5
    // reads as 50%.
    if (row == learntRow)
    {
        if (lastControllerID < 1)
            d.controllerText = "(" + TRANS ("Move a MIDI controller") + ")";
        else
            d.controllerText = getControllerName (lastControllerID, lastControllerChannel) + ": "
                                 + juce::String (juce::roundToInt (lastControllerValue * 100.0f)) + "%";
    }
    else if (controllerIDs[row] != 0)
    {
        d.controllerText = getControllerName (controllerIDs[row], channels[row]);
    }
    else
    {
        d.controllerText = TRANS ("Click here to choose a controller");
    }

    if (auto* p = getLiveParameter (row))
        d.parameterText = p->getFullPathName();
    else
        d.parameterText = TRANS ("Choose Parameter") + "...";

    return d;
}

// Walks the tree by recursion, drawing ids from one shared counter. If a plug-in's "Add all
// parameters" is 1, a parameter directly below it 2, a group 3 and a parameter in that group 4,
// the list holds the first parameter under 2 and 1 and the second under 4 and 3: a group passes
// down its own id, not the one it was given.
void ParameterControlMappings::addParametersToMenu (const AutomatableEditElement::AutomatableParameterTree::TreeNode& node,
                                                    MenuModel& menu, MenuItemList& list, int& itemCounter, int addAllID)
{
    using TreeNode = AutomatableEditElement::AutomatableParameterTree::TreeNode;

    for (auto* sub : node.subNodes)
    {
        if (sub->type == TreeNode::parameterNode && sub->parameter != nullptr)
        {
            if (! takeParameterItemID (itemCounter))
                return;

            auto* p = sub->parameter.get();
            // A parameter that is not offered still uses an id and gets a menu entry, but stays
            // out of the list, so "Add all parameters" leaves it out as well.
            const bool offered = p->isParameterOfferedInMenus();

            if (offered)
            {
                list.add ({ p, itemCounter });

                if (addAllID != 0)
                    list.add ({ p, addAllID });
            }

            auto name = p->getParameterName();

            // Keeps the last part of a grouped name, since the sub-menus show the rest: "Osc >>
            // Tune" becomes "Tune".
            if (name.contains (" >> "))
                name = name.fromLastOccurrenceOf (" >> ", false, false);

            menu.addItem (itemCounter, name, offered);
        }
        else if (sub->type == TreeNode::groupNode)
        {
            if (! takeParameterItemID (itemCounter))
                return;

            const int groupID = itemCounter;
            MenuModel groupMenu;
            groupMenu.addItem (groupID, TRANS ("Add all parameters"));
            groupMenu.addSeparator();
            addParametersToMenu (*sub, groupMenu, list, itemCounter, groupID);
            applySizeRule (groupMenu);

            // A count of one means that the group added nothing beside its "Add all parameters"
            // entry, so no sub-menu is made.
            if (groupMenu.getNumNonSeparatorItems() > 1)
                menu.addSubMenu (sub->name, groupMenu);
        }
    }
}

void ParameterControlMappings::addFilterSubMenu (AudioFilter& f, MenuModel& menu, MenuItemList& list, int& itemCounter)
{
    // Once the ids have run out, the plug-in gets no sub-menu at all.
    if (! takeParameterItemID (itemCounter))
        return;

    const int addAllID = itemCounter;
    MenuModel filterMenu;
    filterMenu.addItem (addAllID, TRANS ("Add all parameters"));
    filterMenu.addSeparator();

    // Builds the tree once, when it is not built yet.
    juce::Array<AutomatableParameter*> flattened;
    f.getFlattenedParameterTree (flattened);

    addParametersToMenu (*f.getParameterTree().rootNode, filterMenu, list, itemCounter, addAllID);
    applySizeRule (filterMenu);

    if (filterMenu.getNumNonSeparatorItems() >= 2)
        menu.addSubMenu (f.getName(), filterMenu);
}

void ParameterControlMappings::buildMenu (MenuModel& menu, MenuItemList& list)
{
    // One counter runs through the master, rack and track sections, so a parameter id is unique in
    // the whole menu. The preset entries use their fixed bases instead.
    int itemCounter = 0;

    {
        const auto names = getFilterMappingPresetNames();
        MenuModel load, remove;

        // The cap of 1000 keeps these ids within the ranges that showMappingsListForRow tests,
        // such as 60000 to 60999 for loading.
        for (int i = 0; i < juce::jmin (names.size(), maxPresetEntries); ++i)
        {
            load.addItem (loadFilterPresetBaseID + i, names[i]);
            remove.addItem (deleteFilterPresetBaseID + i, names[i]);
        }

        MenuModel save;
        const auto sources = getPresetSources();

        for (int k = 0; k < juce::jmin (sources.size(), maxPresetEntries); ++k)
            save.addItem (saveFilterPresetBaseID + k, sources.getReference (k).text);

        menu.addSubMenu (TRANS ("Load presets"), load, ! load.isEmpty());
        menu.addSubMenu (TRANS ("Save preset"), save, ! save.isEmpty());
        menu.addSubMenu (TRANS ("Delete presets"), remove, ! remove.isEmpty());
    }

    if (! menu.endsWithSeparator())
        menu.addSeparator();

    {
        MenuModel master;

        if (auto* volume = edit.getMasterVolumeFilter())
        {
            juce::Array<AutomatableParameter*> flattened;
            volume->getFlattenedParameterTree (flattened);
            // The master volume's parameters go straight into the master sub-menu. Passing 0 as
            // addAllID means that those directly under the root are listed under their own ids
            // alone.
            addParametersToMenu (*volume->getParameterTree().rootNode, master, list, itemCounter, 0);
        }

        for (auto* f : edit.getMasterPluginList().getFilters())
            addFilterSubMenu (*f, master, list, itemCounter);

        if (! master.isEmpty())
            menu.addSubMenu ("master filters", master);
    }

    // Rack types are listed here, by name, once the rack framework gives them plug-ins.
    {
        MenuModel racks;

        for (auto* f : edit.getRackList().getAllPlugins())
            addFilterSubMenu (*f, racks, list, itemCounter);

        if (! racks.isEmpty())
            menu.addSubMenu ("rack filters", racks);
    }

    for (auto* t : collectAllTracks (edit))
    {
        MenuModel trackMenu;

        for (auto* f : t->getPluginList().getFilters())
            addFilterSubMenu (*f, trackMenu, list, itemCounter);

        // Plug-ins on clips are put in the sub-menu of the track that holds the clips; a clip may
        // have no plug-in list.
        if (auto* ct = dynamic_cast<ClipTrack*> (t))
            for (auto* c : ct->getClips())
                if (auto* clipPlugins = c->getPluginList())
                    for (auto* f : clipPlugins->getFilters())
                        addFilterSubMenu (*f, trackMenu, list, itemCounter);

        if (! trackMenu.isEmpty())
            menu.addSubMenu (t->getName(), trackMenu);
    }
}

void ParameterControlMappings::showMappingsListForRow (int row)
{
    MenuModel menu;
    // The items hold counted references, so the parameters stay alive while the menu is open.
    MenuItemList list;
    buildMenu (menu, list);

    const auto result = ApplicationServices::get().runMenu (menu);

    for (auto base : { saveFilterPresetBaseID, loadFilterPresetBaseID, deleteFilterPresetBaseID })
    {
        // Subtracting the base gives the entry's position: 60002 is the third preset to load.
        // These entries do not use the row, so they are handled before the row is checked.
        if (result >= base && result < base + maxPresetEntries)
        {
            if (base == saveFilterPresetBaseID)         createFilterMappingPreset (result - base);
            else if (base == loadFilterPresetBaseID)    applyFilterMappingPreset (result - base);
            else                                        deleteFilterMappingPreset (result - base);

            return;
        }
    }

    if (result == 0 || row < 0)
        return;

    {
        const juce::ScopedLock sl (lock);
        int currentRow = row;

        // A parameter's own id matches one item, an "Add all parameters" id matches several in
        // tree order. In a table of 4 rows, adding 3 parameters from row 3 fills rows 3, 4 and 5,
        // the last two appended without a controller.
        for (auto& item : list)
        {
            if (item.itemID != result || item.parameter == nullptr)
                continue;

            appendBlankRowsUpTo (currentRow);
            setRowParameter (currentRow, item.parameter.get());
            ++currentRow;
        }
    }

    SelectionManager::refreshAllSelectionManagers();
    sendChangeMessage();
}

//==============================================================================
juce::StringArray ParameterControlMappings::getFilterMappingPresetNames()
{
    juce::StringArray names;

    if (auto presets = getStoredPresets())
        for (auto* preset : presets->getChildIterator())
            names.add (preset->getStringAttribute ("name"));

    return names;
}

void ParameterControlMappings::createFilterMappingPreset (int entry)
{
    // The list is built again, so the entry is right as long as the rows and names are those the
    // menu was built from.
    const auto sources = getPresetSources();

    if (! juce::isPositiveAndBelow (entry, sources.size()))
        return;

    auto* filter = sources.getReference (entry).filter;
    auto name = filter->getName();

    // The box starts with the plug-in's own name. Cancelling it or entering a blank name stores
    // nothing.
    if (! ApplicationServices::get().showTextEntryBox (TRANS ("Filter mapping preset"), TRANS ("Create a new filter mapping preset"),
                                                      TRANS ("Name:"), name)
         || name.trim().isEmpty())
        return;

    auto preset = std::make_unique<juce::XmlElement> (presetTag);
    preset->setAttribute ("name", name);
    preset->setAttribute ("filter", filter->getName());

    // Only the chosen plug-in's rows: applying binds them to another plug-in of that name.
    for (int i = 0; i < parameters.size(); ++i)
    {
        if (auto* p = getLiveParameter (i))
        {
            if (p->getOwnerFilter() != filter)
                continue;

            auto* m = preset->createNewChildElement (mappingTag);
            m->setAttribute ("controller", controllerIDs[i]);
            m->setAttribute ("channel", channels[i]);
            // The parameter's id is stored instead of its path name, so that it can be looked up
            // inside whichever plug-in the preset is applied to.
            m->setAttribute ("parameter", p->paramID);
        }
    }

    juce::XmlElement presets (presetsTag);
    // The new preset goes in before the stored ones, which gives the newest-first order; presets
    // takes ownership of it.
    presets.addChildElement (preset.release());

    if (auto stored = getStoredPresets())
        for (auto* old : stored->getChildIterator())
            if (old->getStringAttribute ("name") != name)
                presets.addChildElement (new juce::XmlElement (*old));

    GlobalFunctions::setUserSettingNode (SettingKeys::filterControlMappingPresets, presets);
}

void ParameterControlMappings::applyFilterMappingPreset (int index)
{
    // Must stay alive to the end of the method, because preset points into it. An index past the
    // end gives a null element and nothing happens.
    auto presets = getStoredPresets();
    auto* preset = presets != nullptr ? presets->getChildElement (index) : nullptr;

    if (preset == nullptr)
        return;

    auto& services = ApplicationServices::get();
    const auto filterName = preset->getStringAttribute ("filter");
    juce::Array<AudioFilter*> candidates;

    // Plug-ins are matched by name, so a plug-in of that name on any track is a candidate.
    for (auto* f : edit.getAllFilters (true))
        if (f->getName() == filterName)
            candidates.add (f);

    if (candidates.isEmpty())
    {
        services.showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Not found"), TRANS ("The filter was not found"));
        return;
    }

    auto* chosen = candidates.getFirst();

    if (candidates.size() > 1)
    {
        juce::StringArray texts;

        for (auto* f : candidates)
            texts.add (getFilterText (edit, *f));

        auto choice = services.showChoiceBox (TRANS ("Select filter"), TRANS ("Select filter to apply preset to:"), texts);

        // A choice outside the list applies nothing.
        if (! juce::isPositiveAndBelow (choice, candidates.size()))
            return;

        chosen = candidates[choice];
    }

    {
        // Taken after the dialogs have closed, so that incoming controllers do not wait while the
        // user decides.
        const juce::ScopedLock sl (lock);

        for (auto* m : preset->getChildIterator())
        {
            // A channel left out reads as 1, as in an Edit's rows.
            const auto controllerID = m->getIntAttribute ("controller");
            const auto channel = m->getIntAttribute ("channel", 1);

            if (! isReadableRow (controllerID, channel))
            {
                logIgnoredRow (m->getStringAttribute ("controller"), m->getStringAttribute ("channel"),
                               m->getStringAttribute ("parameter"));
                continue;
            }

            // A parameter that the chosen plug-in lacks still gives a row with its controller,
            // unbound and without a name. The user can pick a parameter for it; until then saveTo
            // leaves it out.
            auto* p = chosen->getAutomatableParameterByID (m->getStringAttribute ("parameter"));
            appendRow (controllerID, channel, p,
                       p != nullptr ? p->getFullPathName() : juce::String(),
                       p != nullptr ? p->getOwnerID().toString() : juce::String());
        }
    }

    SelectionManager::refreshAllSelectionManagers();
    sendChangeMessage();
}

void ParameterControlMappings::deleteFilterMappingPreset (int index)
{
    auto stored = getStoredPresets();

    if (stored == nullptr)
        return;

    juce::XmlElement remaining (presetsTag);

    // The remaining presets are copied in their stored order, so the positions after the deleted
    // one move down by one. An index that matches none writes them all back.
    for (int i = 0; i < stored->getNumChildElements(); ++i)
        if (i != index)
            remaining.addChildElement (new juce::XmlElement (*stored->getChildElement (i)));

    GlobalFunctions::setUserSettingNode (SettingKeys::filterControlMappingPresets, remaining);
}

} // namespace fervaline_engine

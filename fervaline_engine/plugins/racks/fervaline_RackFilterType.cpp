/*
 * Keeps a rack's pins, plug-ins and wires as children of one state tree and offers a new render
 * graph when they change. Methods edit the tree, mostly through the Edit's undo manager, and the
 * plug-in and wire lists mirror it as objects. A pin has no stored number: it is the position
 * among the children of its kind, so adding or removing one has to renumber the wires. New wires
 * pass a pin check and a loop search, and loaded ones are judged by the same rules. Further
 * methods paste plug-ins, wrap a chain in a rack and set up side-chains.
 */
#include "fervaline_RackFilterType.h"
#include "fervaline_RackFilter.h"
#include "fervaline_RackFilterTypeLists.h"
#include "fervaline_RackRenderNode.h"
#include "../fervaline_AudioFilterCache.h"
#include "../fervaline_AudioFilterList.h"
#include "../fervaline_FilterManager.h"
#include "../fervaline_RackFilterTypeList.h"
#include "../../model/automation/fervaline_AutomationCurve.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../model/tracks/fervaline_Track.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../selection/fervaline_Clipboard.h"
#include "../../selection/fervaline_SelectionManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"
#include "../../utilities/fervaline_BlockingFunction.h"
#include "../../utilities/fervaline_ErrorLog.h"
#include "../../utilities/fervaline_Identifiers.h"

#include <map>
#include <set>

namespace fervaline_engine
{

namespace
{
    /** Which plug-ins each plug-in feeds, as the loop check walks it (the rack's own pins, the
        null id, take no part). */
    using WireMap = std::map<ProjectItemID, std::set<ProjectItemID>>;

    /** Whether to can be reached from from in at most maxSteps wires. Breadth first with each
        plug-in visited once, so that a web of wires costs linear time; it answers as a walk of
        every path of that length would. */
    bool reaches (const WireMap& wires, ProjectItemID from, ProjectItemID to, int maxSteps)
    {
        std::set<ProjectItemID> seen { from };
        std::vector<ProjectItemID> frontier { from }, next;

        // Each round follows one more wire. With A to B and B to C, C is reached from A with
        // maxSteps 2 but not with 1.
        for (int step = 0; step < maxSteps && ! frontier.empty(); ++step)
        {
            next.clear();

            for (auto& id : frontier)
            {
                auto found = wires.find (id);

                if (found == wires.end())
                    continue;

                for (auto& dest : found->second)
                {
                    // Tested before the visited set, which holds the start from the outset;
                    // otherwise a path leading back to the start would go unseen when from and to
                    // are the same.
                    if (dest == to)
                        return true;

                    if (seen.insert (dest).second)
                        next.push_back (dest);
                }
            }

            // The plug-ins found in this round become the starting points of the next, and the old
            // list is cleared and reused.
            std::swap (frontier, next);
        }

        return false;
    }

    // Ids are stored as hexadecimal text, so "1f" reads as 31. Text without hexadecimal digits
    // gives 0, which the constructor treats as no id.
    int readHexID (const juce::var& v)
    {
        return v.toString().getHexValue32();
    }

    bool isPinTree (const juce::ValueTree& v)
    {
        return v.hasType (IDs::INPUT) || v.hasType (IDs::OUTPUT);
    }

    // The toolkit calls a tree's listeners in the order of their addresses, so the rack may hear
    // of a plug-in or a wire before its list holds it: the lists ask for the new graph themselves.
    bool isListedChild (const juce::ValueTree& parent, const juce::ValueTree& child, const juce::ValueTree& rack)
    {
        return parent == rack && (child.hasType (IDs::FILTERINSTANCE) || child.hasType (IDs::FILTERCONNECTION));
    }

    RackFilterType::RackEditorLookup& rackEditorLookup()
    {
        // One lookup serves all rack types; it is made on first use and stays empty until
        // setRackEditorLookup fills it.
        static RackFilterType::RackEditorLookup lookup;
        return lookup;
    }
}

//==============================================================================
RackFilterType::RackFilterType (const juce::ValueTree& v, Edit& e)
    : edit (e), state (v)
{
    rackID = readHexID (state[IDs::id]);

    if (rackID == 0)
    {
        // Mended: drawn until no other rack of the Edit has it.
        rackID = edit.getRackList().drawUnusedRackID();
        // Written without the undo manager, so that an undo cannot bring back the missing id.
        state.setProperty (IDs::id, juce::String::toHexString (rackID), nullptr);
    }

    // Must exist before loadWindowState, which writes into it.
    windowState = std::make_unique<WindowState> (*this);

    name.referTo (state, IDs::name, &edit.getUndoManager());

    if (name.get().isEmpty())
        name = TRANS ("New Rack");

    // Both lists are needed before the checks below, since removeBadConnections walks the wire
    // objects and not the tree.
    filterList = std::make_unique<FilterList> (*this, state);
    connectionList = std::make_unique<ConnectionList> (*this, state);

    // The order of the names sets the pin numbers: MIDI becomes 0, left 1 and right 2. A rack that
    // already has output pins keeps them as they are.
    if (getOutputNames().isEmpty())
        for (auto* pinName : { "midi output", "output 1 (left)", "output 2 (right)" })
            state.appendChild (juce::ValueTree (IDs::OUTPUT, { { IDs::name, TRANS (pinName) } }), nullptr);

    if (getInputNames().isEmpty())
        for (auto* pinName : { "midi input", "input 1 (left)", "input 2 (right)" })
            state.appendChild (juce::ValueTree (IDs::INPUT, { { IDs::name, TRANS (pinName) } }), nullptr);

    loadWindowState();
    // Runs after the default pins are in place; with no pins yet, each wire that ends at the rack
    // itself would count as bad.
    removeBadConnections();
    sizePinBuffers (64);

    // Added last, so that the changes made by the constructor do not come back through this
    // object's callbacks.
    state.addListener (this);
}


void RackFilterType::loadWindowState()
{
    if (state.hasProperty (IDs::windowPos))
    {
        juce::StringArray parts;
        // Reads x, y, width and height as saveWindowState writes them: "10 20 300 200". Empty
        // parts are dropped so that doubled separators do not shift the numbers, and a missing
        // number reads as 0.
        parts.addTokens (state[IDs::windowPos].toString(), ",; \t\r\n", {});
        parts.removeEmptyStrings();

        windowState->rememberedBounds = { parts[0].getIntValue(), parts[1].getIntValue(),
                                          parts[2].getIntValue(), parts[3].getIntValue() };
    }

    windowState->windowLocked = state[IDs::windowLocked];
}

//==============================================================================
juce::Array<AudioFilter*> RackFilterType::getFilters() const
{
    juce::Array<AudioFilter*> result;

    for (auto* info : filterList->objects)
        result.add (info->filter.get());

    return result;
}

// Searches this rack only, while getNumChannels asks the cache of the whole Edit.
AudioFilter* RackFilterType::findFilterForID (ProjectItemID id) const
{
    for (auto* info : filterList->objects)
        if (info->filter->getID() == id)
            return info->filter.get();

    return nullptr;
}

// Returns a copy of the list, so callers can remove wires from the state while they loop. The
// pointers are not owned: one must not be used after its own wire has been removed.
juce::Array<RackFilterConnection*> RackFilterType::getConnections() const
{
    juce::Array<RackFilterConnection*> result;
    result.addArray (connectionList->objects);
    return result;
}

//==============================================================================
juce::StringArray RackFilterType::getPinNames (const juce::Identifier& kind) const
{
    juce::StringArray names;

    for (const auto& child : state)
        if (child.hasType (kind))
            names.add (child[IDs::name].toString());

    return names;
}

juce::ValueTree RackFilterType::getPinTree (const juce::Identifier& kind, int pin) const
{
    int n = 0;

    // The count goes up only on children of the wanted kind. With the children INPUT, OUTPUT,
    // INPUT, input pin 1 is the third child. A negative number or one past the end gives an
    // invalid tree.
    for (const auto& child : state)
        if (child.hasType (kind) && n++ == pin)
            return child;

    return {};
}

juce::StringArray RackFilterType::getOutputNames() const    { return getPinNames (IDs::OUTPUT); }
juce::StringArray RackFilterType::getInputNames() const     { return getPinNames (IDs::INPUT); }

static juce::StringArray numbered (const juce::StringArray& names)
{
    juce::StringArray labels;

    // Labels count from 1, so the MIDI pin 0 is shown as "1."; they are one higher than the pin
    // numbers held by the wires.
    for (int i = 0; i < names.size(); ++i)
        labels.add (juce::String (i + 1) + ". " + names[i]);

    return labels;
}

juce::StringArray RackFilterType::getOutputPinLabels() const    { return numbered (getOutputNames()); }
juce::StringArray RackFilterType::getInputPinLabels() const     { return numbered (getInputNames()); }

// Adds an output before the given pin, or after the last one for a negative index, and returns its
// pin number, or -1 once the limit is reached.
int RackFilterType::addOutput (int index, const juce::String& pinName)
{
    const int n = getNumPins (IDs::OUTPUT);

    if (n >= maxPinsPerKind)
        return -1;

    // One lock spans the renumbering and the insertion, as the wires and pins agree again only
    // when both are done.
    const EditLock lock (*this);
    int childIndex, number;

    if (index < 0)
    {
        auto last = getPinTree (IDs::OUTPUT, n - 1);
        childIndex = last.isValid() ? state.indexOf (last) + 1 : 0;
        number = n;
    }
    else
    {
        // Wires to the pins that will move up are renumbered first: inserting at 1 turns a wire to
        // pin 2 into one to pin 3 and leaves pin 0 alone.
        for (auto* c : getConnections())
            if (c->dst.get().isInvalid() && c->dstPin.get() >= index)
                c->dstPin = c->dstPin.get() + 1;

        // An index equal to the pin count finds no pin, so the child goes to the very end and
        // takes number n. addFilter relies on this when it adds outputs.
        auto existing = getPinTree (IDs::OUTPUT, index);
        childIndex = existing.isValid() ? state.indexOf (existing) : -1;
        number = existing.isValid() ? index : n;
    }

    state.addChild (juce::ValueTree (IDs::OUTPUT, { { IDs::name, pinName } }), childIndex, &edit.getUndoManager());
    return number;
}

// The index is not used: an input goes after the last one, so no existing wire needs a new number.
int RackFilterType::addInput (int, const juce::String& pinName)
{
    const int n = getNumPins (IDs::INPUT);

    if (n >= maxPinsPerKind)
        return -1;

    const EditLock lock (*this);
    auto last = getPinTree (IDs::INPUT, n - 1);
    const int childIndex = last.isValid() ? state.indexOf (last) + 1 : 0;

    state.addChild (juce::ValueTree (IDs::INPUT, { { IDs::name, pinName } }), childIndex, &edit.getUndoManager());
    return n;
}

void RackFilterType::renamePin (const juce::Identifier& kind, int pin, const juce::String& newName)
{
    auto v = getPinTree (kind, pin);

    if (v.isValid())
        v.setProperty (IDs::name, newName.isEmpty() ? juce::String ("Unnamed") : newName, &edit.getUndoManager());
}

void RackFilterType::renameOutput (int pin, const juce::String& n)  { renamePin (IDs::OUTPUT, pin, n); }
void RackFilterType::renameInput (int pin, const juce::String& n)   { renamePin (IDs::INPUT, pin, n); }

// Returns the position the pin had among all children of the state on entry, not its pin number,
// or -1 if there is no such pin.
int RackFilterType::removePin (const juce::Identifier& kind, int pin)
{
    auto v = getPinTree (kind, pin);

    if (! v.isValid())
        return -1;

    const bool isOutput = kind == IDs::OUTPUT;
    const int childIndex = state.indexOf (v);
    auto* um = &edit.getUndoManager();
    const EditLock lock (*this);

    // Mended: the wires of the removed pin go with it; left alone they would slide onto the
    // pin that takes its number.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        // Walks backwards so that a removal does not shift children still to come. A missing pin
        // property reads as 0, the same default the wire objects use.
        auto c = state.getChild (i);

        if (c.hasType (IDs::FILTERCONNECTION)
             && ProjectItemID (c[isOutput ? IDs::dst : IDs::src].toString()).isInvalid()
             && (int) c.getProperty (isOutput ? IDs::dstPin : IDs::srcPin, 0) == pin)
            state.removeChild (c, um);
    }

    // The wires above the gap move down by one: after pin 1 goes, a wire on pin 2 belongs to pin
    // 1. Those on pin 1 itself are gone already, so nothing collides.
    for (auto* c : getConnections())
    {
        auto& end = isOutput ? c->dst : c->src;
        auto& endPin = isOutput ? c->dstPin : c->srcPin;

        if (end.get().isInvalid() && endPin.get() > pin)
            endPin = endPin.get() - 1;
    }

    state.removeChild (v, um);
    // Catches wires whose pin number lies beyond the reduced count.
    removeBadConnections();
    return childIndex;
}

int RackFilterType::removeOutputPin (int pin)   { return removePin (IDs::OUTPUT, pin); }
int RackFilterType::removeInputPin (int pin)    { return removePin (IDs::INPUT, pin); }

//==============================================================================
void RackFilterType::saveWindowState()
{
    if (windowState == nullptr)
        return;

    auto r = windowState->rememberedBounds;
    // No undo manager, so window moves are not undo steps, and valueTreePropertyChanged ignores
    // both properties, so saving them asks for no new graph.
    state.setProperty (IDs::windowPos, juce::String (r.getX()) + " " + juce::String (r.getY()) + " "
                                         + juce::String (r.getWidth()) + " " + juce::String (r.getHeight()), nullptr);
    state.setProperty (IDs::windowLocked, windowState->windowLocked, nullptr);
}

// The plug-ins first write their current settings into the tree, or the copy would hold old ones.
// The automation step works on the copy, so the live state is left as it is.
juce::ValueTree RackFilterType::createStateCopy()
{
    saveWindowState();

    for (auto* f : getFilters())
        f->flushStateToValueTree();

    auto copy = state.createCopy();
    AutomationCurve::removeAutomationCurves (copy);
    return copy;
}

void RackFilterType::loadStateFrom (const juce::ValueTree& newState)
{
    if (! newState.hasType (IDs::RACKFILTER))
        return;

    auto copy = newState.createCopy();
    // The rack keeps its own id, since its instances find their type by it; the incoming id would
    // leave their stored reference pointing elsewhere.
    copy.setProperty (IDs::id, juce::String::toHexString (rackID), nullptr);
    auto* um = &edit.getUndoManager();

    {
        const EditLock lock (*this);
        state.copyPropertiesFrom (copy, um);
        state.removeAllChildren (um);

        // Taken from the end and put in at the front, the children keep their order: from a, b, c
        // first c goes in, then b before it, then a. Each leaves the copy first, because a node
        // can have only one parent.
        for (int i = copy.getNumChildren(); --i >= 0;)
        {
            auto child = copy.getChild (i);
            copy.removeChild (i, nullptr);
            state.addChild (child, 0, um);
        }

        // Both checks wait until all children are in, as a wire may stand before the pin it needs.
        // Wires to rack pins that do not exist go without a message; the second check logs each
        // one it removes.
        removeBadConnections();
        removeRefusedConnections (um);
        markInstancesChanged();
    }

    SelectionManager::refreshManagersShowing (this);
    Selectable::markChanged();
}

void RackFilterType::markInstancesChanged()
{
    for (auto* f : edit.getAllFilters (false))
        if (auto* r = dynamic_cast<RackFilter*> (f))
            if (r->getRackType() == this)
                r->markChanged();
}

// Does nothing while the Edit loads. Otherwise the instance count is brought up to date before the
// graph is offered.
void RackFilterType::triggerUpdate()
{
    if (edit.isLoading())
        return;

    countInstancesInEdit();
    offerRenderGraph();
}

void RackFilterType::countInstancesInEdit()
{
    int n = 0;

    for (auto* f : edit.getAllFilters (false))
        if (auto* r = dynamic_cast<RackFilter*> (f))
            if (r->getRackType() == this)
                ++n;

    // Counted in a local variable and stored once, so that no half-finished count appears in the
    // member.
    instanceCount = n;
}

// Checks only the ends on the rack itself. With 3 input pins a source pin of 0 to 2 is good, and
// both -1 and 3 remove the wire; pins on plug-ins are not looked at.
void RackFilterType::removeBadConnections()
{
    const int numIns = getNumPins (IDs::INPUT), numOuts = getNumPins (IDs::OUTPUT);

    for (auto* c : getConnections())
    {
        const bool badSource = c->src.get().isInvalid() && ! juce::isPositiveAndBelow (c->srcPin.get(), numIns);
        const bool badDest = c->dst.get().isInvalid() && ! juce::isPositiveAndBelow (c->dstPin.get(), numOuts);

        if (badSource || badDest)
            state.removeChild (c->state, &edit.getUndoManager());
    }
}

// Works on the given tree alone, without live plug-ins or the wire objects.
void RackFilterType::removeBrokenConnections (juce::ValueTree& rack, juce::UndoManager* um)
{
    int numIns = 0, numOuts = 0;
    juce::Array<ProjectItemID> ids;

    // Everything is counted in a first pass, because wires may come before the pins and plug-ins
    // they refer to.
    for (const auto& child : rack)
    {
        if (child.hasType (IDs::INPUT))                 ++numIns;
        else if (child.hasType (IDs::OUTPUT))           ++numOuts;
        else if (child.hasType (IDs::FILTERINSTANCE))   ids.add (ProjectItemID (child.getChild (0)[IDs::id].toString()));
    }

    auto endIsGood = [&] (const juce::var& idText, int pin, int numPins)
    {
        ProjectItemID id (idText.toString());
        // An end on a plug-in only needs that plug-in to be present, whatever the pin; an end on
        // the rack needs a pin number within the count.
        return id.isValid() ? ids.contains (id) : juce::isPositiveAndBelow (pin, numPins);
    };

    for (int i = rack.getNumChildren(); --i >= 0;)
    {
        auto c = rack.getChild (i);

        if (c.hasType (IDs::FILTERCONNECTION)
             && ! (endIsGood (c[IDs::src], c.getProperty (IDs::srcPin, 0), numIns)
                    && endIsGood (c[IDs::dst], c.getProperty (IDs::dstPin, 0), numOuts)))
            rack.removeChild (i, um);
    }
}

//==============================================================================
void RackFilterType::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property)
{
    // Positions and window settings do not change what the rack plays, so dragging a plug-in
    // offers no new graph.
    if (property == IDs::x || property == IDs::y || property == IDs::windowLocked || property == IDs::windowPos)
        return;

    // A wire's cached ends may hear of the change after the rack does (as above).
    if (v.hasType (IDs::FILTERCONNECTION) && v.getParent() == state)
    {
        for (auto* c : connectionList->objects)
        {
            if (c->state == v)
            {
                c->src.forceUpdateOfCachedValue();
                c->dst.forceUpdateOfCachedValue();
                c->srcPin.forceUpdateOfCachedValue();
                c->dstPin.forceUpdateOfCachedValue();
            }
        }
    }

    // Follows the refresh above, so that whatever reads the wires from here on finds their new
    // ends.
    triggerUpdate();

    // The instances' panels name the pins their tracks are routed to (an undo renames too).
    if (property == IDs::name && isPinTree (v) && v.getParent() == state)
    {
        const juce::ScopedLock sl (rackLock);
        markInstancesChanged();
    }

    if (v == state && property == IDs::name)
    {
        // Refreshed by hand for the same reason as the wires: the instances take their displayed
        // name from this value and are told of the change next.
        name.forceUpdateOfCachedValue();

        {
            const juce::ScopedLock sl (rackLock);
            markInstancesChanged();
        }

        Selectable::markChanged();
    }
}

void RackFilterType::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // The buffers are updated before a graph with the new set of pins is offered.
    if (isPinTree (child))
        updateTempBuferSizes();

    if (! isListedChild (parent, child, state))
        triggerUpdate();
}

void RackFilterType::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (isPinTree (child))
        updateTempBuferSizes();

    if (! isListedChild (parent, child, state))
        triggerUpdate();
}

//==============================================================================
int RackFilterType::getNumChannels (ProjectItemID id, bool inputs) const
{
    // Counts audio channels only. An unknown id gives 0, which in canConnect leaves nothing but
    // the MIDI pin 0 to connect.
    if (auto f = edit.getPluginCache().getFilterForID (id))
    {
        juce::StringArray names;
        f->getChannelNames (inputs ? &names : nullptr, inputs ? nullptr : &names);
        return names.size();
    }

    return 0;
}

bool RackFilterType::canConnect (ProjectItemID source, int sourcePin, ProjectItemID destination, int destinationPin) const
{
    // The two comparisons differ because the rack's pin count includes its MIDI pin and a
    // plug-in's channel count does not. A plug-in with 2 channels has pins 0 to 2, and so has a
    // rack with 3 pins.
    if (source.isValid() ? sourcePin > getNumChannels (source, false)
                         : sourcePin >= getNumPins (IDs::INPUT))
        return false;

    if (destination.isValid() ? destinationPin > getNumChannels (destination, true)
                              : destinationPin >= getNumPins (IDs::OUTPUT))
        return false;

    if (source.isValid() && source == destination)
        return false;

    // A wire straight from a rack input to a rack output passes through no plug-in, so it cannot
    // close a loop.
    if (source.isInvalid() && destination.isInvalid())
        return true;

    // The new wire would close a loop if the destination already leads to the source: with A to B
    // in place, B to A is refused. Wires from or to the rack itself pass.
    return ! isConnectedDownstream (destination, source, 0);
}

juce::Array<ProjectItemID> RackFilterType::getDestinationsOf (ProjectItemID from) const
{
    juce::Array<ProjectItemID> dests;

    // Several wires to the same plug-in give one entry, and wires to the rack's own outputs are
    // left out.
    if (from.isValid())
        for (auto* c : connectionList->objects)
            if (c->src.get() == from && c->dst.get().isValid())
                dests.addIfNotAlreadyThere (c->dst.get());

    return dests;
}

bool RackFilterType::isConnectedDownstream (ProjectItemID from, ProjectItemID to, int depth) const
{
    // Parallel wires, such as a stereo pair, fall together into one entry, as the search only asks
    // which plug-in feeds which.
    WireMap wires;

    for (auto* c : connectionList->objects)
        if (c->src.get().isValid() && c->dst.get().isValid())
            wires[c->src.get()].insert (c->dst.get());

    // Each level of the search follows one more wire, up to the limit's level.
    return from.isValid() && reaches (wires, from, to, maxLoopSearchDepth + 1 - depth);
}

int RackFilterType::removeRefusedConnections (juce::UndoManager* um)
{
    // The wires in their order, each judged against those kept before it: what the editor
    // would have made of them one at a time.
    WireMap kept;
    juce::Array<juce::ValueTree> refused;

    // A plug-in that is not there to ask (a module missing on this machine) keeps its wires: they
    // carry nothing now, and its pins are not known.
    auto pinExists = [this] (ProjectItemID id, int pin, bool isInput)
    {
        // On the rack itself the kinds are swapped: a wire ends at one of the rack's output pins
        // and starts at one of its input pins.
        if (id.isInvalid())
            return pin < getNumPins (isInput ? IDs::OUTPUT : IDs::INPUT);

        auto f = edit.getPluginCache().getFilterForID (id);
        return f == nullptr || f->isUnavailable() || pin <= getNumChannels (id, isInput);
    };

    for (auto* c : getConnections())
    {
        const auto src = c->src.get(), dst = c->dst.get();
        bool ok = ! (src.isValid() && src == dst) && pinExists (src, c->srcPin.get(), false) && pinExists (dst, c->dstPin.get(), true);

        if (ok && src.isValid() && dst.isValid())
        {
            auto& dests = kept[src];

            // A second wire between the same two plug-ins closes no loop the first did not.
            if (dests.count (dst) == 0)
            {
                // With A to B and B to C kept, C to A is refused because A already reaches C. It
                // is therefore the wire that completes the loop which goes, and the order of the
                // wires decides which one that is.
                ok = ! reaches (kept, dst, src, maxLoopSearchDepth + 1);

                if (ok)
                    dests.insert (dst);
            }
        }

        if (! ok)
        {
            logError ("The rack \"" + name.get() + "\" holds a wire the rack editor would refuse, so it was removed: from "
                        + (src.isValid() ? src.toString() : juce::String ("the rack")) + " pin " + juce::String (c->srcPin.get())
                        + " to " + (dst.isValid() ? dst.toString() : juce::String ("the rack")) + " pin " + juce::String (c->dstPin.get()));
            refused.add (c->state);
        }
    }

    // Removed after the loop, so that the wire list stays whole while the wires are being judged
    // and logged.
    for (auto& v : refused)
        state.removeChild (v, um);

    return refused.size();
}

// A refused wire and an exact duplicate both return without a message, so callers can ask for more
// than fits. Two wires between the same plug-ins on different pins count as different.
void RackFilterType::addConnection (ProjectItemID source, int sourcePin, ProjectItemID destination, int destinationPin)
{
    if (! canConnect (source, sourcePin, destination, destinationPin))
        return;

    for (auto* c : connectionList->objects)
        if (c->src.get() == source && c->srcPin.get() == sourcePin && c->dst.get() == destination && c->dstPin.get() == destinationPin)
            return;

    juce::ValueTree v (IDs::FILTERCONNECTION, { { IDs::src, source.toString() }, { IDs::dst, destination.toString() },
                                                { IDs::srcPin, sourcePin }, { IDs::dstPin, destinationPin } });
    state.appendChild (v, &edit.getUndoManager());
}

void RackFilterType::removeConnection (ProjectItemID source, int sourcePin, ProjectItemID destination, int destinationPin)
{
    auto& objects = connectionList->objects;

    for (int i = objects.size(); --i >= 0;)
    {
        auto* c = objects.getUnchecked (i);

        if (c->src.get() == source && c->srcPin.get() == sourcePin && c->dst.get() == destination && c->dstPin.get() == destinationPin)
        {
            state.removeChild (c->state, &edit.getUndoManager());
            // Stops at the first match; addConnection lets in no second wire with the same four
            // values.
            return;
        }
    }
}

//==============================================================================
void RackFilterType::addFilter (const AudioFilter::Ptr& f, bool autoConnect, float x, float y)
{
    // A rack instance answers false to allowedInRacks, so racks do not nest.
    if (f == nullptr || ! f->allowedInRacks() || getFilters().contains (f.get()))
        return;

    if (edit.getTransport().isPlaying())
        edit.getTransport().stop (false, false, true, false);

    // Decided before the plug-in goes in, since the list is not empty afterwards. Only the first
    // plug-in of a rack is wired automatically.
    const bool wire = autoConnect && filterList->objects.isEmpty();
    // A node can have only one parent, so the plug-in leaves its old chain before its state is put
    // under the new instance.
    f->removeFromParent();

    auto* um = &edit.getUndoManager();
    juce::ValueTree instance (IDs::FILTERINSTANCE, { { IDs::x, juce::jlimit (0.0f, 1.0f, x) },
                                                     { IDs::y, juce::jlimit (0.0f, 1.0f, y) } });
    // Needs no undo entry while the instance is outside the tree; appending the finished instance
    // is the step that can be undone.
    instance.appendChild (f->state, nullptr);
    state.appendChild (instance, um);

    if (! wire)
        return;

    juce::StringArray ins, outs;
    f->getChannelNames (&ins, &outs);

    // The rack gets an output for each channel: with 4 channels and the default 3 pins, "Output 3"
    // and "Output 4" are added. At the pin limit addOutput returns a negative number, and without
    // the break this loop would not end.
    while (getNumPins (IDs::OUTPUT) - 1 < outs.size())
    {
        const int n = getNumPins (IDs::OUTPUT);

        if (addOutput (n, TRANS ("Output") + " " + juce::String (n)) < 0)
            break;
    }

    const auto id = f->getID();

    // No inputs are added to the rack; a wire from an input pin it does not have is refused by
    // canConnect.
    for (int i = 1; i <= ins.size(); ++i)
        addConnection ({}, i, id, i);

    for (int i = 1; i <= outs.size(); ++i)
        addConnection (id, i, {}, i);

    // Pin 0 carries MIDI through the plug-in in the same way.
    addConnection ({}, 0, id, 0);
    addConnection (id, 0, {}, 0);
}

juce::Point<float> RackFilterType::getFilterPosition (int index) const
{
    // An index outside the list finds no entry and gives the origin; the overload below relies on
    // this for a plug-in that is not in the rack, whose index is -1.
    if (auto* info = filterList->objects[index])
        return { (float) info->state[IDs::x], (float) info->state[IDs::y] };

    return {};
}

juce::Point<float> RackFilterType::getFilterPosition (const AudioFilter* f) const
{
    return getFilterPosition (getFilters().indexOf (const_cast<AudioFilter*> (f)));
}

void RackFilterType::setFilterPosition (int index, float x, float y)
{
    if (auto* info = filterList->objects[index])
    {
        // Positions are fractions from 0 to 1, and values outside are clamped. Both writes can be
        // undone.
        info->state.setProperty (IDs::x, juce::jlimit (0.0f, 1.0f, x), &edit.getUndoManager());
        info->state.setProperty (IDs::y, juce::jlimit (0.0f, 1.0f, y), &edit.getUndoManager());
    }
}

void RackFilterType::setRackEditorLookup (RackEditorLookup lookup)
{
    rackEditorLookup() = std::move (lookup);
}

bool RackFilterType::pasteFilters()
{
    auto& lookup = rackEditorLookup();
    // Without a lookup, or when it finds no selection manager for this rack, nothing is pasted and
    // the result is false.
    auto* sm = lookup != nullptr ? lookup (*this) : nullptr;

    if (sm == nullptr)
        return false;

    auto* clipboard = Clipboard::getInstance();
    juce::Array<AudioFilter*> placed;
    juce::ReferenceCountedArray<AudioFilter> keep;

    for (int i = 0; i < clipboard->getNumEntries(); ++i)
    {
        auto* entry = clipboard->getEntry (i);

        if (entry == nullptr || ! entry->hasTagName (IDs::FILTER.toString()))
            continue;

        // Works on a copy, so the clipboard entry stays unchanged and each paste gets ids of its
        // own.
        juce::XmlElement copy (*entry);
        FilterManager::assignNewIDsToFilters (copy);
        auto f = edit.getPluginCache().getOrCreateFilterFor (juce::ValueTree::fromXml (copy));

        if (f == nullptr)
            continue;

        // The first selected rack is the target, otherwise the rack holding the first selected
        // plug-in, which need not be this one. With neither, the entry is skipped.
        Ptr target;
        AudioFilter* selectedFilter = nullptr;

        if (auto racks = sm->getSelectedObjectsOf<RackFilterType>(); ! racks.isEmpty())
            target = racks.getFirst();

        if (auto filters = sm->getSelectedObjectsOf<AudioFilter>(); ! filters.isEmpty())
        {
            selectedFilter = filters.getFirst();

            if (target == nullptr)
                target = edit.getRackList().findRackContaining (selectedFilter);
        }

        if (target == nullptr)
            continue;

        juce::Point<float> pos (0.1f, 0.1f);

        if (selectedFilter != nullptr && target.get() == this)
            pos = getFilterPosition (selectedFilter) + juce::Point<float> (0.1f, 0.1f);

        // Steps on past plug-ins at the same spot: with others at 0.1 and then 0.2 on both axes, a
        // paste starting at 0.1 ends at 0.3. addFilter clamps the result to 1.
        for (int j = 0; j < filterList->objects.size(); ++j)
            if (getFilterPosition (j) == pos)
                pos += { 0.1f, 0.1f };

        target->addFilter (f, false, pos.x, pos.y);
        placed.add (f.get());
        // placed holds bare pointers, so these references keep the plug-ins alive until the
        // selection is done.
        keep.add (f);
    }

    // The selection changes only after the loop, because each entry takes its target and position
    // from it.
    juce::Array<AudioFilter*> selectedNow = sm->getSelectedObjectsOf<AudioFilter>();

    if (placed != selectedNow)
    {
        sm->deselectAll();

        for (auto* f : placed)
            sm->select (f, true);
    }

    return ! placed.isEmpty();
}

//==============================================================================
RackFilterType::Ptr RackFilterType::createWrapperRack (const juce::ReferenceCountedArray<AudioFilter>& plugins, Edit& edit)
{
    if (plugins.isEmpty())
        return {};

    auto rack = edit.getRackList().addNewRack();

    if (rack == nullptr)
        return {};

    auto* first = plugins.getFirst().get();
    auto* last = plugins.getLast().get();

    if (plugins.size() == 1)
        rack->name = first->getName() + " " + TRANS ("Wrapper");
    else if (auto* t = edit.findTrackFor (first))
        rack->name = t->getName() + " " + TRANS ("Wrapper");
    else
        rack->name = TRANS ("Master Wrapper");

    // The default audio pins go, leaving MIDI as pin 0. The higher number goes first; removing pin
    // 1 first would turn pin 2 into pin 1, and the second call would miss it.
    rack->removeInputPin (2);
    rack->removeInputPin (1);
    rack->removeOutputPin (2);
    rack->removeOutputPin (1);

    // The channel names are read before the plug-ins move: some answer from their chain.
    juce::StringArray ins, outs;
    first->getChannelNames (&ins, nullptr);
    last->getChannelNames (nullptr, &outs);

    const int n = plugins.size();

    // Spreads the plug-ins evenly from left to right: three sit at 0.25, 0.5 and 0.75. This keeps
    // the chain order readable from x, by which RackFilter::replaceWithPlugins sorts.
    for (int i = 0; i < n; ++i)
        rack->addFilter (plugins.getObjectPointer (i), false, (float) (i + 1) / (float) (n + 1), 0.5f);

    auto pinName = [] (const juce::String& given, int i, const char* left, const char* right, const char* other)
    {
        if (given.isNotEmpty() && given != "Unnamed")
            return given;

        // Unnamed channels 0 and 1 are called left and right; from the third on they are numbered
        // from 1, so i = 2 gives "Input 3".
        return i == 0 ? TRANS (left) : i == 1 ? TRANS (right) : TRANS (other) + " " + juce::String (i + 1);
    };

    // Only the MIDI pin is left, so the input added for channel i gets pin i + 1, the number the
    // wire uses. Once the pin limit is reached the addition fails and the wire to the absent pin
    // is refused.
    for (int i = 0; i < juce::jmin (ins.size(), maxPinsPerKind); ++i)
    {
        rack->addInput (-1, pinName (ins[i], i, "Left input", "Right input", "Input"));
        rack->addConnection ({}, i + 1, first->getID(), i + 1);
    }

    for (int i = 0; i < juce::jmin (outs.size(), maxPinsPerKind); ++i)
    {
        rack->addOutput (-1, pinName (outs[i], i, "Left output", "Right output", "Output"));
        rack->addConnection (last->getID(), i + 1, {}, i + 1);
    }

    rack->addConnection ({}, 0, first->getID(), 0);
    rack->addConnection (last->getID(), 0, {}, 0);

    // Joins neighbours channel by channel, up to the smaller count: 2 outputs into 1 input makes
    // one audio wire, plus the MIDI wire on pin 0. A single plug-in skips this loop.
    for (int j = 0; j + 1 < n; ++j)
    {
        auto* a = plugins.getObjectPointerUnchecked (j);
        auto* b = plugins.getObjectPointerUnchecked (j + 1);
        juce::StringArray aOuts, bIns;
        a->getChannelNames (nullptr, &aOuts);
        b->getChannelNames (&bIns, nullptr);

        rack->addConnection (a->getID(), 0, b->getID(), 0);

        for (int k = 1; k <= juce::jmin (aOuts.size(), bIns.size()); ++k)
            rack->addConnection (a->getID(), k, b->getID(), k);
    }

    return rack;
}

void RackFilterType::createSidechainInput (Track& sourceTrack, const juce::BigInteger& channels,
                                           ProjectItemID destination, int destinationPin)
{
    RackFilter* feeder = nullptr;

    // An instance of this rack already on the source track is reused; if there are several, the
    // last one is taken.
    for (auto* f : sourceTrack.getPluginList().getFilters())
        if (auto* r = dynamic_cast<RackFilter*> (f))
            if (r->getRackType() == this)
                feeder = r;

    if (feeder == nullptr)
    {
        auto f = sourceTrack.getPluginList().insertFilter (RackFilter::createStateFor (this), 0);
        feeder = dynamic_cast<RackFilter*> (f.get());

        if (feeder == nullptr)
        {
            ApplicationServices::get().showWarningMessage (TRANS ("Unable to create side-chain"),
                                                           TRANS ("Unable to create rack on source track"));
            return;
        }
    }

    const bool left = channels[0], right = channels[1];
    // Read once, before pins are added. That suffices for both sides, because their names differ
    // and new inputs go after the last one, so the earlier numbers still hold.
    auto inputNames = getInputNames();

    auto pinFor = [&] (const char* pinName)
    {
        // A pin with this name is shared by further side-chains; a new one is added only when
        // there is none, and -1 comes back when the rack is full.
        auto index = inputNames.indexOf (pinName);
        return index >= 0 ? index : addInput (-1, pinName);
    };

    // Asked afresh from the instance, so a pin just added is included. Entry k is pin k, and a
    // result of 0 or less leaves the routing as it was.
    auto choiceFor = [&] (const char* pinName)  { return feeder->getInputPinChoices (false).indexOf (pinName); };

    if (left)
    {
        auto pin = pinFor ("sidechain input (left)");

        if (auto k = choiceFor ("sidechain input (left)"); k > 0)
            feeder->leftTo = k;

        // The channel feeds the rack but takes nothing back, so the rack's output does not return
        // to the source track. The channel that was not asked for is disconnected both ways.
        feeder->leftFrom = -1;

        if (! right)
        {
            feeder->rightTo = -1;
            feeder->rightFrom = -1;
        }

        if (pin >= 0)
            addConnection ({}, pin, destination, destinationPin);
    }

    if (right)
    {
        auto pin = pinFor ("sidechain input (right)");

        if (auto k = choiceFor ("sidechain input (right)"); k > 0)
            feeder->rightTo = k;

        feeder->rightFrom = -1;

        if (! left)
        {
            feeder->leftTo = -1;
            feeder->leftFrom = -1;
        }

        // With both channels the right one takes the next pin: for destinationPin 3, left goes to
        // 3 and right to 4. Right alone uses 3 itself.
        if (pin >= 0)
            addConnection ({}, pin, destination, left ? destinationPin + 1 : destinationPin);
    }

    // The source track keeps its own signal at full level and gets nothing from the rack. The wet
    // level scales only the output gains, so the signal going into the rack is not affected.
    feeder->wetGain->applyNewValue (0.0f, false);
    feeder->dryGain->applyNewValue (1.0f, false);

    SelectionManager::refreshManagersShowing (feeder);
}

} // namespace fervaline_engine

/*
 * Keeps a rack type object for each rack node in a ValueTree, with the tree as the master copy.
 * Adding or removing a rack edits the tree; the nested list then makes or releases the object and
 * tells the listeners, which is why the add methods look the new rack up by id after appending
 * instead of building it themselves. Until initialise has run there is no list, and the lookups
 * answer with zero, null or an empty array.
 */
#include "fervaline_RackFilterTypeList.h"
#include "racks/fervaline_RackFileReader.h"
#include "racks/fervaline_RackFilter.h"
#include "../model/edit/fervaline_Edit.h"
#include "../utilities/fervaline_ApplicationServices.h"
#include "../utilities/fervaline_ErrorLog.h"
#include "../utilities/fervaline_Identifiers.h"
#include "../utilities/fervaline_ValueTreeObjectList.h"

namespace fervaline_engine
{

//==============================================================================
struct RackFilterTypeList::ValueTreeList  : public ValueTreeObjectList<RackFilterType>
{
    ValueTreeList (RackFilterTypeList& l, const juce::ValueTree& parentTree)
        : ValueTreeObjectList<RackFilterType> (parentTree), list (l)
    {
        // The base constructor could not do this, because the virtual createNewObject would not
        // yet reach this class.
        rebuildObjects();
    }

    ~ValueTreeList() override   { freeObjects(); }

    bool isSuitableType (const juce::ValueTree& v) const override   { return v.hasType (IDs::RACKFILTER); }

    RackFilterType* createNewObject (const juce::ValueTree& v) override
    {
        auto* r = new RackFilterType (v, list.edit);
        // The list's own reference, counted by hand and given back in deleteObject. The two must
        // stay paired, or a type would leak or vanish while still listed.
        r->incReferenceCount();
        return r;
    }

    // Rack plug-ins may still hold the type (an undo brings the tree back to them).
    void deleteObject (RackFilterType* r) override  { r->decReferenceCount(); }

    void newObjectAdded (RackFilterType*) override  { list.listeners.call ([] (RackFilterTypeList::Listener& l) { l.rackTypesChanged(); }); }
    void objectRemoved (RackFilterType*) override   { list.listeners.call ([] (RackFilterTypeList::Listener& l) { l.rackTypesChanged(); }); }
    void objectOrderChanged() override              {}

    RackFilterTypeList& list;
};

//==============================================================================
RackFilterTypeList::RackFilterTypeList (Edit& e) : edit (e) {}

RackFilterTypeList::~RackFilterTypeList()
{
    // Listeners hear first, while the types still exist, so that they can let go of them before
    // the list drops its own references.
    listeners.call ([] (RackFilterTypeList::Listener& l) { l.rackTypeListDeleted(); });
    closeAllEditors();
    rackTypes.reset();
}

void RackFilterTypeList::initialise (const juce::ValueTree& v)
{
    state = v;
    // The old list goes before the new one is built, so a lookup made while the new objects are
    // constructed finds no list rather than stale types.
    rackTypes.reset();
    rackTypes = std::make_unique<ValueTreeList> (*this, state);
}

void RackFilterTypeList::closeAllEditors()
{
    if (rackTypes == nullptr)
        return;

    for (auto* r : rackTypes->objects)
    {
        if (r->windowState != nullptr)
        {
            // Stopped first, so that a pending tick cannot build the window again after it is
            // dropped.
            r->windowState->stopTimer();
            r->windowState->window.reset();
        }
    }
}

int RackFilterTypeList::size() const
{
    return rackTypes != nullptr ? rackTypes->objects.size() : 0;
}

RackFilterType::Ptr RackFilterTypeList::getRackType (int index) const
{
    return rackTypes != nullptr ? rackTypes->objects[index] : nullptr;
}

juce::ReferenceCountedArray<RackFilterType> RackFilterTypeList::getTypes() const
{
    juce::ReferenceCountedArray<RackFilterType> result;

    if (rackTypes != nullptr)
        for (auto* r : rackTypes->objects)
            result.add (r);

    return result;
}

juce::Array<AudioFilter*> RackFilterTypeList::getAllPlugins() const
{
    juce::Array<AudioFilter*> result;

    if (rackTypes != nullptr)
        for (auto* r : rackTypes->objects)
            result.addArray (r->getFilters());

    return result;
}

RackFilterType::Ptr RackFilterTypeList::getRackTypeForID (int id) const
{
    if (rackTypes != nullptr)
        for (auto* r : rackTypes->objects)
            if (r->rackID == id)
                return r;

    return {};
}

int RackFilterTypeList::drawUnusedRackID() const
{
    for (;;)
    {
        // Gives 0 to 67108862. Zero is drawn again because addRackTypeFrom takes it to mean that a
        // tree has no id.
        const int id = juce::Random::getSystemRandom().nextInt (67108863);
        bool used = id == 0;

        // The tree is asked, not the objects: a rack being built has no object yet.
        for (const auto& child : state)
            if (child.hasType (IDs::RACKFILTER) && child[IDs::id].toString().getHexValue32() == id)
                used = true;

        if (! used)
            return id;
    }
}

RackFilterType::Ptr RackFilterTypeList::addNewRack()
{
    // Mended: an id no other rack has, so that the new rack is the one returned.
    const int id = drawUnusedRackID();
    juce::ValueTree v (IDs::RACKFILTER);
    // Ids are stored as hexadecimal text: 255 is written as ff and read back with getHexValue32.
    v.setProperty (IDs::id, juce::String::toHexString (id), nullptr);
    state.appendChild (v, &edit.getUndoManager());
    return getRackTypeForID (id);
}

RackFilterType::Ptr RackFilterTypeList::addRackTypeFrom (const juce::ValueTree& rackTree)
{
    if (! rackTree.hasType (IDs::RACKFILTER))
        return {};

    const int id = rackTree[IDs::id].toString().getHexValue32();

    if (id == 0)
        return {};

    if (auto existing = getRackTypeForID (id))
        return existing;

    state.appendChild (rackTree.createCopy(), &edit.getUndoManager());
    auto rack = getRackTypeForID (id);

    // Wires to plug-ins the tree does not hold carry nothing; the pins are known only now
    // (a tree without pins got the defaults).
    if (rack != nullptr)
    {
        // No undo manager here: the clean-up belongs to adding the rack, and undoing the append
        // takes the whole rack away, wires included.
        RackFilterType::removeBrokenConnections (rack->state, nullptr);
        rack->removeRefusedConnections (nullptr);
    }

    return rack;
}

void RackFilterTypeList::removeRackType (RackFilterType* rack)
{
    if (rack == nullptr || rackTypes == nullptr || ! rackTypes->objects.contains (rack))
        return;

    // Removing the node makes the list release its reference, which could be the last; this one
    // keeps the rack valid until the method ends.
    RackFilterType::Ptr keepAlive (rack);

    // The plug-ins go before their type. Undo runs backwards, so the type is back in the tree
    // before the plug-ins that play it return.
    for (auto* f : edit.getAllFilters (false))
        if (auto* r = dynamic_cast<RackFilter*> (f))
            if (r->getRackType() == rack)
                r->removeFromParent();

    state.removeChild (rack->state, &edit.getUndoManager());
}

RackFilterType::Ptr RackFilterTypeList::findRackContaining (const AudioFilter* f) const
{
    if (rackTypes != nullptr)
        for (auto* r : rackTypes->objects)
            if (r->getFilters().contains (const_cast<AudioFilter*> (f)))
                return r;

    return {};
}

bool RackFilterTypeList::importRackFiles (const juce::Array<juce::File>& files)
{
    const int before = size();
    juce::StringArray refusals;

    for (auto& file : files)
    {
        juce::ValueTree tree;
        auto read = RackFileReader::read (file, tree);

        if (read.wasOk() && addRackTypeFrom (tree) == nullptr)
            read = juce::Result::fail (TRANS ("The file XYYX is not a rack file").replace ("XYYX", file.getFullPathName())
                                         + " (" + TRANS ("its rack has no id") + ")");

        if (read.failed())
        {
            logError (read.getErrorMessage());
            refusals.add (read.getErrorMessage());
        }
    }

    if (! refusals.isEmpty())
        ApplicationServices::get().showWarningMessage (TRANS ("Import rack"), refusals.joinIntoString ("\n"));

    // The growth decides, not the number of files read: a file whose rack id is already listed is
    // not refused, but adds nothing either. Starting from 4 racks, one new, one duplicate and one
    // refused file leave 5, so the warning has one line and the answer is true.
    if (size() <= before)
        return false;

    ApplicationServices::get().showBubbleMessage (TRANS ("Rack types added!"));
    return true;
}

} // namespace fervaline_engine

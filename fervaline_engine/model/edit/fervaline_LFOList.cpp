#include "fervaline_LFOList.h"
#include "fervaline_Edit.h"
#include "../tracks/fervaline_Track.h"
#include "../../selection/fervaline_SelectionManager.h"

namespace fervaline_engine
{

LFOList::LFOList (Track& t, const juce::ValueTree& v)
    : ValueTreeObjectList<LFO, juce::CriticalSection> (v), track (t), edit (t.edit)
{
    rebuildObjects();

    // A list made whole after loading (a track put back by undo, pasted LFOs) brings LFOs that
    // parameters and lanes may name.
    if (! edit.isLoading() && ! objects.isEmpty())
        triggerAsyncUpdate();
}

LFOList::~LFOList()
{
    cancelPendingUpdate();
    freeObjects();
}

juce::Array<LFO*> LFOList::getLFOs() const
{
    const ScopedLockType sl (arrayLock);
    return objects;
}

int LFOList::size() const
{
    const ScopedLockType sl (arrayLock);
    return objects.size();
}

bool LFOList::contains (const LFO* lfo) const
{
    const ScopedLockType sl (arrayLock);
    return objects.contains (const_cast<LFO*> (lfo));
}

void LFOList::removeLFO (LFO& lfo)
{
    auto lfos = parent;
    auto trackState = lfos.getParent();
    auto* um = &edit.getUndoManager();

    if (lfo.state.getParent() != lfos)
        return;

    lfos.removeChild (lfo.state, um);

    // Removing LFOS deletes this list: the locals above are all that is used.
    if (lfos.getNumChildren() == 0 && trackState.isValid())
        trackState.removeChild (lfos, um);
}

LFO* LFOList::insertLFO (const juce::ValueTree& node, int index, SelectionManager* selectionManager)
{
    if (! node.hasType (IDs::LFO))
        return nullptr;

    auto lfos = parent;
    auto existing = getLFOs();
    auto before = juce::isPositiveAndBelow (index, existing.size())
                    ? lfos.indexOf (existing.getUnchecked (index)->state) : -1;

    auto newNode = node;
    lfos.addChild (newNode, before, &edit.getUndoManager());

    for (auto* lfo : getLFOs())
    {
        if (lfo->state == newNode)
        {
            if (selectionManager != nullptr)
                selectionManager->selectOnly (lfo);

            return lfo;
        }
    }

    return nullptr;
}

juce::Array<std::pair<ProjectItemID, ProjectItemID>> assignNewLFOIDs (juce::XmlElement& e, int projectNumber)
{
    juce::Array<std::pair<ProjectItemID, ProjectItemID>> changes;

    if (e.getTagName().equalsIgnoreCase (IDs::LFOS.toString()))
    {
        for (auto* child : e.getChildIterator())
            changes.addArray (assignNewLFOIDs (*child, projectNumber));

        return changes;
    }

    // A garbage id stays as it reads (invalid): nothing can name it.
    ProjectItemID oldID (e.getStringAttribute (IDs::mediaId));
    auto newID = ProjectItemID::createNewID (projectNumber);
    e.setAttribute (IDs::mediaId, newID.toString());
    changes.add ({ oldID, newID });
    return changes;
}

//==============================================================================
bool LFOList::isSuitableType (const juce::ValueTree& v) const
{
    return v.hasType (IDs::LFO);
}

LFO* LFOList::createNewObject (const juce::ValueTree& v)
{
    auto node = v;
    LFO::Ptr lfo;

    // A node moved here from another track (or put back by undo) keeps its object; a copy of a
    // live LFO's node gets an id of its own.
    if (auto* registered = dynamic_cast<LFO*> (edit.findElementForID (readMediaId (node))))
    {
        if (registered->state == node)
            lfo = registered;
        else
            node.setProperty (IDs::mediaId, edit.createNewProjectItemID().toString(), nullptr);
    }

    if (lfo == nullptr)
        lfo = new LFO (edit, node);

    lfo->incReferenceCount();
    return lfo.get();
}

void LFOList::deleteObject (LFO* lfo)
{
    if (! edit.isLoading())
        SelectionManager::deselectFromAllManagers (lfo);

    lfo->decReferenceCount();
}

void LFOList::newObjectAdded (LFO*)
{
    if (! edit.isLoading())
        triggerAsyncUpdate();
}

void LFOList::objectRemoved (LFO*)
{
    if (! edit.isLoading())
        triggerAsyncUpdate();
}

void LFOList::handleAsyncUpdate()
{
    // One pass serves every list waiting for one: a paste or an undo touches many at once.
    edit.forEachTrack ([] (Track& t)
    {
        if (auto* list = t.getLFOList(); list != nullptr && list->isUpdatePending())
        {
            list->cancelPendingUpdate();
            t.markChanged();
        }

        return true;
    });

    track.markChanged();

    auto allParameters = edit.getAllAutomatableParameters (true);

    for (auto* p : allParameters)
        p->updateFromAutomationSources();

    // A lane that showed a parameter of an LFO put back by undo shows it again.
    edit.forEachTrack ([&allParameters] (Track& t)
    {
        t.updateCurrentAutomationParameter (allParameters);
        return true;
    });
}

} // namespace fervaline_engine

/*
 * Keeps one TAKE tree for each take list of a MIDI clip and turns the current comp into real MIDI
 * events. triggerCompRender compares the current take's hash with the last one built and, on a
 * change, has createComp refill the comp's own list from the takes its sections name. While the
 * clip loops, those sources are repeated copies cached by getLoopedTake until discardCachedData
 * drops them. Trees and lists are matched by index alone, so initialise and addNewComp both keep
 * them in the same order.
 */
#include "fervaline_MidiCompManager.h"
#include "fervaline_MidiClip.h"
#include "../edit/fervaline_Edit.h"
#include "../../midi/fervaline_MidiList.h"
#include "../../midi/fervaline_MidiNote.h"
#include "../../midi/fervaline_MidiControllerEvent.h"
#include "../../midi/fervaline_MidiSysexEvent.h"
#include "../../utilities/fervaline_GlobalFunctions.h"

namespace fervaline_engine
{

// COMPS is created when missing, but TAKES is only looked up, so clipTakes can be an invalid tree.
MidiCompManager::MidiCompManager (MidiClip& c)
    : CompManager (c, c.state.getOrCreateChildWithName (IDs::COMPS, c.getUndoManager())),
      midiClip (c),
      clipTakes (c.state.getChildWithName (IDs::TAKES))
{
    lastOffset = 0.0;
}

MidiCompManager::~MidiCompManager()
{
    loopedTakes.clear();
}

void MidiCompManager::initialise()
{
    auto* um = getUndoManager();
    auto numLists = midiClip.getNumTakes (true);

    // Only missing entries are added, so existing comps keep their sections. The isComp flag is
    // set before the tree is attached, which leaves the insertion as the one undoable step.
    for (int i = 0; i < numLists; ++i)
    {
        if (takesTree.getChild (i).isValid())
            continue;

        juce::ValueTree take (IDs::TAKE);
        take.setProperty (IDs::isComp, midiClip.getTakeList (i)->isComp(), nullptr);
        takesTree.addChild (take, i, um);
    }

    // Runs backwards so that a removal never shifts an index still to be visited: with 5 trees and
    // 3 lists it removes 4, then 3.
    for (int i = takesTree.getNumChildren(); --i >= numLists;)
        takesTree.removeChild (i, um);

    // The first request below must find a changed hash and build the current comp.
    lastCompHash = lastCompHash == 0 ? 1 : 0;
    CompManager::initialise();
}

juce::int64 MidiCompManager::getBaseTakeHash (int takeIndex) const
{
    // Loop positions are scaled before truncation so that fractions of a beat count too: a loop
    // start of 0.5 contributes 132, a loop length of 0.5 contributes 76.
    return (juce::int64) takeIndex
            ^ (juce::int64) (midiClip.getLoopStartBeats() * 264.0)
            ^ (juce::int64) (midiClip.getLoopLengthBeats() * 153.0);
}

double MidiCompManager::getTakeLength (int takeIndex) const
{
    // Every take of a looping clip is as long as the loop, whatever its own events cover.
    if (midiClip.isLooping())
        return midiClip.getLoopLengthBeats();

    if (auto* list = midiClip.getTakeList (takeIndex))
        return list->getLastBeatNumber();

    return 0.0;
}

void MidiCompManager::discardCachedData()
{
    // getLoopedTake never refreshes an entry it already holds, so a changed loop or source take
    // shows up only after this.
    loopedTakes.clear();
}

const MidiList* MidiCompManager::getLoopedTake (int takeIndex)
{
    // The caller never owns the result. It is the clip's own list, or a cached copy that lives
    // until discardCachedData.
    auto* list = midiClip.getTakeList (takeIndex);

    if (list == nullptr || ! midiClip.isLooping())
        return list;

    // Pads with nulls so that array index equals take index: asking for take 3 first makes four
    // slots and fills only the last.
    while (loopedTakes.size() <= takeIndex)
        loopedTakes.add (nullptr);

    if (loopedTakes[takeIndex] == nullptr)
        loopedTakes.set (takeIndex, midiClip.createLoopedSequence (*list).release());

    return loopedTakes[takeIndex];
}

//==============================================================================
void MidiCompManager::triggerCompRender()
{
    if (! isTakeComp (midiClip.getCurrentTake()))
        return;

    trimActiveComp();

    if (! midiClip.hasAnyTakes())
    {
        // With a single list there is no other take to copy from. Zero stands for "nothing built",
        // as in the branch further down.
        lastCompHash = 0;
        return;
    }

    auto current = midiClip.getCurrentTake();
    auto hash = getTakeHash (current);

    if (hash == lastCompHash)
        return;

    // Both values must be set before createComp, which finds its destination list through
    // lastCompTakeIndex.
    lastCompHash = hash;
    lastCompTakeIndex = current;

    if (isTakeComp (current))
        createComp (getActiveTakeTree());
    else
        lastCompHash = 0;

    if (midiClip.getCurrentTake() != current)
        midiClip.setCurrentTake (current);

    // The playback node holds its own copy of the sequence, so new events are heard only after the
    // graph is rebuilt.
    midiClip.markChanged();
    midiClip.edit.requestGraphRebuild();
}

void MidiCompManager::createComp (const juce::ValueTree& comp)
{
    if (! comp.isValid())
    {
        GlobalFunctions::showBubbleMessage (TRANS ("There was a problem creating the MIDI comp"));
        return;
    }

    auto* destination = midiClip.getTakeList (lastCompTakeIndex);

    if (destination == nullptr)
        return;

    // The comp's events follow from its sections and are built again whenever they change (an
    // undo too), so they are no undo step of their own: built after the change's step had closed
    // (a late timer on a loaded machine), they were the step an undo took back, and the sections
    // stayed as they were.
    juce::UndoManager* const um = nullptr;
    destination->clear (um);

    // Section ends and looped sources count from the loop's start, while the destination list
    // counts from the clip's content. With a loop start of 4, an event at beat 1 is written at
    // beat 5.
    const auto loopStart = midiClip.getLoopStartBeats();
    const auto numPlainTakes = findIndexOfFirstComp();
    double previousEnd = 0.0;

    for (auto section : comp)
    {
        const int takeIndex = section.getProperty (IDs::takeIndex, -1);
        const double end = section[IDs::endTime];

        // Sections may draw only on plain takes. A missing takeIndex reads as -1, fails this test
        // and leaves the section silent.
        if (juce::isPositiveAndBelow (takeIndex, numPlainTakes))
        {
            if (auto* source = getLoopedTake (takeIndex))
            {
                for (auto* note : source->getNotes())
                {
                    // Relies on the notes being ordered by start beat; the breaks in the two event
                    // loops need the same order.
                    if (note->getStartBeat() > end)
                        break;

                    // Notes are cut at section edges. With sections ending at 4 and 8 on the same
                    // take, a note from 3 to 6 becomes two pieces, 3 to 4 and 4 to 6.
                    auto cut = juce::Range<double> (note->getStartBeat(), note->getEndBeat())
                                 .getIntersectionWith ({ previousEnd, end });

                    if (cut.isEmpty())
                        continue;

                    // Works on a copy of the note's tree, so the source take keeps its original
                    // position and length.
                    MidiNote piece (note->state.createCopy());
                    piece.setStartAndLength (cut.getStart() + loopStart, cut.getLength(), nullptr);
                    destination->addNote (piece, um);
                }

                // An event on a boundary belongs to the section that ends there.
                auto isInSection = [&] (double beat) { return previousEnd < beat && beat <= end; };

                for (auto* e : source->getControllerEvents())
                {
                    if (e->getBeatPosition() > end)
                        break;

                    if (isInSection (e->getBeatPosition()))
                        destination->addControllerEvent (e->getType(), e->getControllerValue(), e->getMetadata(), um,
                                                         e->getBeatPosition() + loopStart);
                }

                for (auto* e : source->getSysexEvents())
                {
                    if (e->getBeatPosition() > end)
                        break;

                    if (isInSection (e->getBeatPosition()))
                        destination->addSysExEvent (e->getMessage(), e->getBeatPosition() + loopStart, um);
                }
            }
        }

        // Advances for silent sections as well, because each section's start is known only from
        // the end of the one before.
        previousEnd = end;
    }

    if (! destination->isComp())
        destination->setComp (true);
}

//==============================================================================
void MidiCompManager::flattenTake (EditViewState& view, int takeIndex, bool deleteSourceFiles)
{
    // Deleting the takes releases the clip's reference to this manager.
    Ptr keepAlive (this);

    // The current take is the one that survives the deletion, so the switch has to come first.
    if (midiClip.getCurrentTake() != takeIndex)
        midiClip.setCurrentTake (takeIndex);

    midiClip.deleteAllUnusedTakes (view, true, deleteSourceFiles);
}

juce::ValueTree MidiCompManager::addNewComp()
{
    auto comp = createNewCompTree();
    comp.setProperty (IDs::isComp, true, nullptr);

    midiClip.addTake ({}, false);
    auto lastIndex = midiClip.getNumTakes (true) - 1;

    if (auto* list = midiClip.getTakeList (lastIndex))
        if (! list->isComp())
            list->setComp (true);

    // Appended last to land on the same index as the list addTake has just added, and before the
    // switch below so that the comp's tree exists when it becomes current.
    takesTree.appendChild (comp, getUndoManager());

    if (midiClip.getCurrentTake() != lastIndex && lastIndex >= 0)
        midiClip.setCurrentTake (lastIndex);

    midiClip.restartUndoTransactionTimer();
    return comp;
}

} // namespace fervaline_engine

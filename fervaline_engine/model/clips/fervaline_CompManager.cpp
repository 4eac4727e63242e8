/*
 * Keeps a clip's comps in step with the clip and edits them. A comp is a take whose sections store
 * an end time and a take index but no start, so a section starts where the one before it ends, and
 * changing one end moves its neighbour's start. Times count from the clip's start; when the clip's
 * timing changes, an asynchronous update works out the new ratio and rescales them. A timer
 * watching the takes tree turns a burst of changes into one render.
 */
#include "fervaline_CompManager.h"
#include "fervaline_CompFactory.h"
#include "fervaline_Clip.h"
#include "../edit/fervaline_Edit.h"
#include "../tempo/fervaline_TempoSequence.h"
#include "../../utilities/fervaline_ApplicationServices.h"

#include <cmath>

namespace fervaline_engine
{

namespace
{
    double getEndTime (const juce::ValueTree& section)  { return section[IDs::endTime]; }
    int getSectionTake (const juce::ValueTree& section) { return section.getProperty (IDs::takeIndex, -1); }

    // The clip properties whose change moves, stretches or re-renders the material of a comp.
    const juce::Identifier* const clipTimingProperties[] =
    {
        &IDs::start, &IDs::length, &IDs::offset, &IDs::loopStart, &IDs::loopLength,
        &IDs::loopStartBeats, &IDs::loopLengthBeats, &IDs::transpose, &IDs::pitchChange,
        &IDs::elastiqueMode, &IDs::elastiqueOptions, &IDs::autoPitch, &IDs::autoTempo,
        &IDs::warpTime, &IDs::speed
    };

    bool isClipTimingProperty (const juce::Identifier& id)
    {
        for (auto* p : clipTimingProperties)
            if (*p == id)
                return true;

        return false;
    }
}

//==============================================================================
CompManager::CompManager (Clip& c, juce::ValueTree tree)
    : takesTree (std::move (tree)), clip (c), clipState (c.state)
{
    lastOffset = clip.getOffset();
    CompFactory::getInstance()->addManager (*this);
    renderTrigger = std::make_unique<RenderTrigger> (*this);
}

CompManager::~CompManager()
{
    // An update still queued would otherwise call into a manager that is half gone.
    cancelPendingUpdate();

    if (listening)
        clipState.removeListener (this);

    // At shut-down the factory may already be deleted, and asking with getInstance() could make a
    // new one.
    if (auto* factory = CompFactory::getInstanceWithoutCreating())
        factory->removeManager (*this);
    renderTrigger.reset();
}

juce::UndoManager* CompManager::getUndoManager() const
{
    return clip.getUndoManager();
}

//==============================================================================
void CompManager::initialise()
{
    updateTimeRatio();
    lastCompTakeIndex = clip.getCurrentTake();
    setActiveTakeIndex (lastCompTakeIndex);
    lastCompHash = getTakeHash (lastCompTakeIndex);
    // The stored section times are taken to fit the clip as it is now, so the present offset and
    // ratio become the base for later rescaling.
    lastOffset = getOffset();
    lastTimeRatio = timeRatio;

    // The take tree lies inside the clip's tree, so one listener there hears both.
    if (! listening)
    {
        clipState.addListener (this);
        listening = true;
    }
}

void CompManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // Only the clip's own properties count, not those of nodes below it. The update is
    // asynchronous, so one edit that sets start, length and offset leads to one pass.
    if (tree == clipState && clip.hasAnyTakes() && isClipTimingProperty (id))
        triggerAsyncUpdate();
}

void CompManager::handleAsyncUpdate()
{
    discardCachedData();
    updateTimeRatio();
    updateSectionTimes();
    triggerCompRender();
}

void CompManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)        { takesTreeChildrenChanged (parent); }
void CompManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) { takesTreeChildrenChanged (parent); }

void CompManager::takesTreeChildrenChanged (const juce::ValueTree& parent)
{
    // Sections are added under a take, not under takesTree, so their changes stop here and are
    // left to the render trigger.
    if (parent != takesTree)
        return;

    updateTimeRatio();
    updateSectionTimes();
}

//==============================================================================
juce::ValueTree CompManager::getActiveTakeTree() const
{
    return takesTree.getChild (clip.getCurrentTake());
}

int CompManager::findIndexOfFirstComp() const
{
    // updateTimeRatio() treats the indexes below the result as takes and updateSectionTimes() the
    // rest as comps, so plain takes have to come first. Without a comp the result is the child
    // count.
    for (int i = 0; i < takesTree.getNumChildren(); ++i)
        if (isTakeComp (i))
            return i;

    return takesTree.getNumChildren();
}

bool CompManager::isTakeComp (int takeIndex) const
{
    return (bool) takesTree.getChild (takeIndex).getProperty (IDs::isComp, false);
}

juce::int64 CompManager::getTakeHash (int takeIndex) const
{
    auto take = takesTree.getChild (takeIndex);

    if (! take.isValid())
        return -1;

    auto hash = getBaseTakeHash (takeIndex);
    auto previousEnd = -getOffset();

    // Walks from the last section to the first, mixing in each take index and the distance in
    // whole milliseconds from the section visited before. With no offset, ends at 2 and 5
    // contribute 5000 and then -3000.
    for (int i = take.getNumChildren(); --i >= 0;)
    {
        auto section = take.getChild (i);
        hash ^= (juce::int64) getSectionTake (section);
        hash ^= (juce::int64) ((getEndTime (section) - previousEnd) * 1000.0);
        previousEnd = getEndTime (section);
    }

    return hash;
}

juce::Range<double> CompManager::getCompRange() const
{
    // An offset puts the beginning before zero: without looping, offset 1, ratio 2 and a longest
    // take of 4 give -1 to 7. A negative length counts as zero and gives an empty range.
    auto start = -getOffset();
    auto length = clip.isLooping() ? getLoopLength() : timeRatio * maxTakeLength;
    return { start, juce::jmax (start, juce::jmax (length, 0.0) - getOffset()) };
}

juce::ValueTree CompManager::getSection (int takeIndex, int sectionIndex) const
{
    return takesTree.getChild (takeIndex).getChild (sectionIndex);
}

juce::Range<double> CompManager::getSectionRange (int takeIndex, int sectionIndex) const
{
    auto section = getSection (takeIndex, sectionIndex);

    if (! section.isValid())
        return {};

    auto start = sectionIndex > 0 ? getEndTime (getSection (takeIndex, sectionIndex - 1)) : 0.0;
    return { start, juce::jmax (start, getEndTime (section)) };
}

juce::ValueTree CompManager::findSectionAtTime (double t) const
{
    auto take = getActiveTakeTree();

    // A plain take has no sections to search, so the take itself comes back; callers tell the two
    // apart by the node's type.
    if (! (bool) take.getProperty (IDs::isComp, false))
        return take;

    // An end belongs to the next section: with ends at 2 and 5, time 2 finds the second and time 5
    // finds none.
    for (auto section : take)
        if (getEndTime (section) > t)
            return section;

    return {};
}

int CompManager::findBoundaryInRange (int takeIndex, bool& takeStartsThere, double rangeStart, double rangeEnd) const
{
    auto take = getActiveTakeTree();

    for (int i = 0; i < take.getNumChildren(); ++i)
    {
        auto section = take.getChild (i);
        auto end = getEndTime (section);
        auto next = take.getChild (i + 1);
        auto nextTake = next.isValid() ? getSectionTake (next) : 0;

        // The range includes its start but not its end, so adjoining ranges don't report one
        // boundary twice.
        if (rangeStart <= end && end < rangeEnd
             && (takeIndex == -1 || takeIndex == getSectionTake (section) || takeIndex == nextTake))
        {
            takeStartsThere = (nextTake == takeIndex);
            return i;
        }
    }

    return -1;
}

int CompManager::indexOfSection (const juce::ValueTree& section)
{
    return section.getParent().indexOf (section);
}

//==============================================================================
void CompManager::updateTimeRatio()
{
    tempoChangesInRange = false;
    maxTakeLength = 0.0;

    for (int i = findIndexOfFirstComp(); --i >= 0;)
        maxTakeLength = juce::jmax (maxTakeLength, getTakeLength (i));

    double speedFactor = 1.0;

    if (isAutoTempo())
    {
        auto& tempo = clip.edit.getTempoSequence();
        auto start = clip.getStart();

        if (auto* startTempo = tempo.getTempoAt (start))
        {
            tempoChangesInRange = tempo.getTempoAt (start + maxTakeLength - getOffset()) != startTempo;
            auto sourceTempo = getSourceTempo();
            speedFactor = sourceTempo > 0.0 ? startTempo->getBpm() / sourceTempo : 1.0;
        }
    }
    else
    {
        speedFactor = juce::jmax (0.001, clip.getSpeedRatio());
    }

    // Stretches take time into clip time: a 60 bpm source under a 120 bpm tempo plays at a factor
    // of 2 and gives 0.5. Without auto tempo, the floor of 0.001 keeps this division finite.
    timeRatio = 1.0 / speedFactor;
}

void CompManager::updateSectionTimes()
{
    auto offset = getOffset();

    if (offset == lastOffset && timeRatio == lastTimeRatio)
        return;

    auto ratio = timeRatio / lastTimeRatio;
    auto delta = lastOffset - offset;

    for (int t = findIndexOfFirstComp(); t < takesTree.getNumChildren(); ++t)
    {
        auto take = takesTree.getChild (t);

        for (int i = take.getNumChildren(); --i >= 0;)
        {
            auto section = take.getChild (i);
            auto end = getEndTime (section);
            // Offset 1 to 3 at an unchanged ratio moves an end from 5 to 3; ratio 1 to 2 at an
            // unchanged offset moves 4 to 8. No undo step is made, since undoing the clip's change
            // leads back here and reverses it.
            section.setProperty (IDs::endTime, ratio == 1.0 ? end + delta : (end - delta) * ratio + delta, nullptr);
        }
    }

    lastOffset = offset;
    lastTimeRatio = timeRatio;
    triggerCompRender();
}

//==============================================================================
void CompManager::setActiveTakeIndex (int takeIndex)
{
    if (! juce::isPositiveAndBelow (takeIndex, takesTree.getNumChildren()))
        return;

    if (clip.getCurrentTake() != takeIndex)
        clip.setCurrentTake (takeIndex);

    if (isTakeComp (takeIndex))
        triggerCompRender();
}

juce::ValueTree CompManager::createNewCompTree() const
{
    juce::ValueTree section (IDs::COMPSECTION);
    section.setProperty (IDs::takeIndex, -1, nullptr);
    section.setProperty (IDs::endTime, maxTakeLength, nullptr);

    juce::ValueTree take (IDs::TAKE);
    take.appendChild (section, nullptr);
    return take;
}

int CompManager::splitSectionAt (double t)
{
    auto section = findSectionAtTime (t);

    if (! section.hasType (IDs::COMPSECTION))
        return -1;

    auto index = indexOfSection (section);
    auto copy = section.createCopy();
    copy.setProperty (IDs::endTime, t, nullptr);
    // The copy goes in front with the earlier end, and the original keeps its own. Splitting 2 to
    // 5 at 3 leaves the copy as 2 to 3 and the original as 3 to 5.
    section.getParent().addChild (copy, index, getUndoManager());
    return index;
}

int CompManager::addSection (double endTime, int takeIndex)
{
    if (! isTakeComp (clip.getCurrentTake()))
        addNewComp();

    auto take = getActiveTakeTree();

    if (! (bool) take.getProperty (IDs::isComp, false))
        return -1;

    int index = 0;

    // Inserting at the right place keeps the ends ascending. With ends at 2 and 5, a new end of 3
    // goes to index 1, and the section ending at 5 then starts at 3.
    while (index < take.getNumChildren() && getEndTime (take.getChild (index)) <= endTime)
        ++index;

    juce::ValueTree section (IDs::COMPSECTION);
    section.setProperty (IDs::takeIndex, takeIndex, nullptr);
    section.setProperty (IDs::endTime, endTime, nullptr);
    take.addChild (section, index, getUndoManager());
    return index;
}

int CompManager::moveSection (double delta, int sectionIndex)
{
    if (delta == 0.0 || (sectionIndex == 0 && delta < 0.0))
        return sectionIndex;

    auto current = clip.getCurrentTake();
    auto section = getSection (current, sectionIndex);

    if (! section.isValid())
        return sectionIndex;

    auto oldRange = getSectionRange (current, sectionIndex);
    auto newRange = oldRange + delta;
    auto compRange = getCompRange();

    // Both limits shift the section whole, so its length stays. In a comp of 0 to 9, 6 to 8 moved
    // by 3 would be 9 to 11 and becomes 7 to 9.
    if (newRange.getEnd() > compRange.getEnd())
        newRange = newRange - (newRange.getEnd() - compRange.getEnd());

    if (newRange.getStart() < compRange.getStart())
        newRange = newRange + (compRange.getStart() - newRange.getStart());

    if (newRange == oldRange)
        return sectionIndex;

    auto* um = getUndoManager();
    // Other sections lying wholly between the old and new place are removed; one only partly
    // covered is cut by the end times set below.
    auto covered = oldRange.getUnionWith (newRange);

    if (removeSectionsInRange (current, section, covered.getStart(), covered.getEnd()) > 0)
        sectionIndex = indexOfSection (section);

    if (auto previous = section.getParent().getChild (sectionIndex - 1); previous.isValid())
        previous.setProperty (IDs::endTime, newRange.getStart(), um);

    section.setProperty (IDs::endTime, newRange.getEnd(), um);

    if (sectionIndex == 0 && delta > 0.0)
    {
        // The first section has no neighbour to fill the gap, so silence goes in: 0 to 2 moved by
        // 1 becomes 1 to 3 behind a silent 0 to 1.
        addSection (delta, -1);
        sectionIndex = indexOfSection (section);
    }

    return sectionIndex;
}

int CompManager::moveSectionEndTo (int sectionIndex, double newEnd)
{
    auto section = getSection (clip.getCurrentTake(), sectionIndex);

    if (! section.isValid())
        return sectionIndex;

    return moveSection (newEnd - getEndTime (section), sectionIndex);
}

int CompManager::setSectionEndTime (double newEnd, int sectionIndex)
{
    auto current = clip.getCurrentTake();
    auto section = getSection (current, sectionIndex);

    if (! section.isValid())
        return sectionIndex;

    auto range = getSectionRange (current, sectionIndex);
    auto* um = getUndoManager();

    if (newEnd >= range.getEnd())
    {
        newEnd = juce::jmin (newEnd, getCompRange().getEnd());
        // The end is set before the clean-up, so swallowed sections read as empty and are found.
        // Growing 2 to 4 up to 6 removes a following 4 to 5, while one from 5 to 8 becomes 6 to 8.
        section.setProperty (IDs::endTime, newEnd, um);

        if (removeSectionsInRange (current, section, range.getStart(), newEnd) > 0)
            sectionIndex = indexOfSection (section);
    }
    else
    {
        section.setProperty (IDs::endTime, newEnd - range.getStart() >= minSectionLength ? newEnd
                                                                                          : range.getStart() + minSectionLength, um);
    }

    return sectionIndex;
}

void CompManager::removeSectionAt (double t, int takeIndex)
{
    auto section = findSectionAtTime (t);

    if (! section.hasType (IDs::COMPSECTION) || (takeIndex != -1 && takeIndex != getSectionTake (section)))
        return;

    auto parent = section.getParent();
    auto index = parent.indexOf (section);
    auto previous = parent.getChild (index - 1);
    auto next = parent.getChild (index + 1);
    auto own = getSectionTake (section);
    auto* um = getUndoManager();

    if (previous.isValid() && next.isValid() && getSectionTake (previous) == own && getSectionTake (next) == own)
    {
        // With the same take on both sides the cuts vanish: 0 to 2, 2 to 4 and 4 to 6 become one
        // section of 0 to 6.
        parent.removeChild (section, um);
        parent.removeChild (previous, um);
    }
    else if (next.isValid())
    {
        // A silent next section takes over the time once this one is gone; otherwise the section
        // stays and is silenced, as removing it would let the next take start earlier.
        if (getSectionTake (next) == -1)
            parent.removeChild (section, um);
        else
            section.setProperty (IDs::takeIndex, -1, um);
    }
    else if (previous.isValid())
    {
        if (getSectionTake (previous) == -1)
        {
            parent.removeChild (section, um);
        }
        else
        {
            parent.removeChild (previous, um);
            parent.removeChild (section, um);
        }
    }

    clip.markChanged();
}

void CompManager::setTakeAtTime (double t, int takeIndex)
{
    auto section = findSectionAtTime (t);

    if (section.hasType (IDs::TAKE))
        setActiveTakeIndex (takeIndex);
    else if (section.hasType (IDs::COMPSECTION))
        section.setProperty (IDs::takeIndex, takeIndex, getUndoManager());

    if (section.isValid())
        clip.markChanged();
}

int CompManager::removeSectionsInRange (int takeIndex, const juce::ValueTree& keep, double rangeStart, double rangeEnd)
{
    auto take = takesTree.getChild (takeIndex);
    int numRemoved = 0;

    for (int i = take.getNumChildren(); --i >= 0;)
    {
        auto section = take.getChild (i);
        auto range = getSectionRange (takeIndex, i);

        if (section != keep
             && ((rangeStart <= range.getStart() && range.getEnd() <= rangeEnd) || range.isEmpty()))
        {
            take.removeChild (i, getUndoManager());
            ++numRemoved;
        }

        // With ends ascending, sections further left start earlier still, so none can lie inside
        // the range.
        if (range.getStart() < rangeStart)
            break;
    }

    return numRemoved;
}

void CompManager::trimActiveComp()
{
    auto take = getActiveTakeTree();
    auto compRange = getCompRange();

    if (! take.isValid() || compRange.isEmpty())
        return;

    auto* um = getUndoManager();
    auto current = clip.getCurrentTake();

    for (int i = take.getNumChildren(); --i >= 0;)
    {
        auto range = getSectionRange (current, i);

        // Merely touching an edge counts as outside. In a comp of 0 to 7, a section of 8 to 10
        // goes, and one of 3 to 8 is cut to 7 below.
        if (range.getStart() >= compRange.getEnd() || range.getEnd() <= compRange.getStart())
            take.removeChild (i, um);
    }

    auto last = take.getChild (take.getNumChildren() - 1);

    if (last.isValid() && getEndTime (last) > compRange.getEnd())
        last.setProperty (IDs::endTime, compRange.getEnd(), um);

    // A file may hold sections out of order; playing order is end order.
    struct ByEndTime
    {
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const
        {
            return getEndTime (a) < getEndTime (b) ? -1 : 1;
        }
    };

    bool sorted = true;

    for (int i = 1; i < take.getNumChildren(); ++i)
        sorted = sorted && getEndTime (take.getChild (i - 1)) <= getEndTime (take.getChild (i));

    if (! sorted)
    {
        ByEndTime comparator;
        take.sort (comparator, um, true);
    }
}

//==============================================================================
CompManager::RenderTrigger::RenderTrigger (CompManager& o)
    : owner (o), tree (o.takesTree)
{
    // JUCE ties listeners to the ValueTree object they were added to, so the trigger keeps its own
    // and removes itself from the same one.
    tree.addListener (this);
}

CompManager::RenderTrigger::~RenderTrigger()
{
    tree.removeListener (this);
}

void CompManager::RenderTrigger::valueTreeChanged()
{
    // Each change restarts the 10 ms wait, so the render starts only after the changes pause.
    startTimer (10);
}

void CompManager::RenderTrigger::timerCallback()
{
    // While a drag holds the mouse the comp keeps changing; build it once, after release.
    if (ApplicationServices::get().isMouseButtonDown())
        return;

    // Reached only once the button is up; until then the running timer asks again every 10 ms.
    stopTimer();
    owner.triggerCompRender();
}

} // namespace fervaline_engine

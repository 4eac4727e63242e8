/*
 * Marks where a drag over a track row would land, and carries out the drop. Each update turns the
 * mouse height into a position above, into or below the row, then moves and shows the marker to
 * match. Painting, the self-containment test and the drop all read that stored position, so an
 * update has to come before apply.
 */
#include "DragDestinationIndicator.h"
#include "DraggedTracks.h"
#include "../ColourVariables.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AutomationTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackInsertPoint.h>

#include <algorithm>

using namespace fervaline_engine;

TrackComponent::DragDestinationIndicator::DragDestinationIndicator (TrackComponent& o)
    : owner (o)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);

    // A child of the row's parent, not of the row, so that it can overlap the neighbouring rows
    // and share the row's coordinates.
    if (auto* parent = owner.getParentComponent())
        parent->addAndMakeVisible (this);
}

TrackComponent::DragDestinationIndicator::~DragDestinationIndicator() = default;

bool TrackComponent::DragDestinationIndicator::isMovable (const Track& t)
{
    return ! t.isPinnedTrack() && dynamic_cast<const AutomationTrack*> (&t) == nullptr;
}

TrackComponent::DragDestinationIndicator::Position
TrackComponent::DragDestinationIndicator::getPositionFor (double f, bool isFolder, bool hasDraggedTracks)
{
    if (! hasDraggedTracks)
        return into;

    // A folder keeps its middle 40% for drops into it: in a row 99 high, y 20 gives 0.2 (above), y
    // 50 gives 0.5 (into) and y 80 gives 0.8 (below).
    if (isFolder)
        return f < 0.3 ? above : (f > 0.7 ? below : into);

    return f < 0.5 ? above : below;
}

void TrackComponent::DragDestinationIndicator::update (const juce::DragAndDropTarget::SourceDetails& details)
{
    auto& track = owner.getTrack();

    if (details.sourceComponent.get() == &owner || ! isMovable (track))
    {
        setVisible (false);
        return;
    }

    juce::ReferenceCountedArray<Track> dragged;

    // Any other kind of drag leaves the list empty, which makes the position "into" whatever the
    // height.
    if (auto* d = dynamic_cast<DraggedTracks*> (details.description.getDynamicObject()))
        dragged = d->tracks;

    // The added 1 keeps the fraction below 1 at the bottom edge and avoids dividing by zero for a
    // row without height.
    const auto f = details.localPosition.y / (owner.getHeight() + 1.0);
    position = getPositionFor (f, dynamic_cast<FolderTrack*> (&track) != nullptr, ! dragged.isEmpty());

    const auto h = owner.getHeight();
    auto y = owner.getY();

    // Half a row's shift puts the marker's middle, where the gradient is strongest, on the row's
    // edge: for y 100 and height 40, "above" covers 80 to 120.
    if (position == above)      y -= h / 2;
    else if (position == below) y += h / 2;

    setBounds (owner.getX(), y, owner.getWidth(), h);

    // The marker hides where the drop would land next to a dragged track: the sibling before the
    // row for "above", the row itself for "below".
    if (position == above)
        setVisible (! dragged.contains (track.getSiblingTrack (-1, true)));
    else if (position == below)
        setVisible (! dragged.contains (&track));
    else
        setVisible (true);

    repaint();
}

void TrackComponent::DragDestinationIndicator::paint (juce::Graphics& g)
{
    if (position == into)
    {
        g.fillAll (red.withAlpha (0.4f));
        return;
    }

    const auto h = (float) getHeight();
    juce::ColourGradient gradient (red.withAlpha (0.0f), 0.0f, 0.1f * h, red.withAlpha (0.0f), 0.0f, 0.9f * h, false);
    gradient.addColour (0.5, red.withAlpha (0.7f));
    g.setGradientFill (gradient);
    g.fillAll();
}

bool TrackComponent::DragDestinationIndicator::wouldMoveIntoItself (const juce::ReferenceCountedArray<Track>& tracks) const
{
    // A drop on a track inside a dragged folder, or into a dragged folder itself, would hang the
    // folder under itself: the tree cannot hold that, so the whole drop is refused.
    auto& target = owner.getTrack();
    auto* folder = dynamic_cast<FolderTrack*> (&target);
    const bool goesInsideTarget = folder != nullptr && (position == into || (position == below && folder->isExpanded()));

    for (auto* t : tracks)
        if (target.isAChildOf (t) || (t == &target && goesInsideTarget))
            return true;

    return false;
}

// The list is taken by value, so sorting and clearing it leave the caller's array alone, and its
// references keep the tracks alive during the moves.
void TrackComponent::DragDestinationIndicator::apply (juce::ReferenceCountedArray<Track> tracks)
{
    auto& target = owner.getTrack();
    auto& edit = target.edit;

    auto indexOf = [&edit] (Track* t)
    {
        int i = 0, found = -1;
        edit.forEachTrack ([&] (Track& each) { if (&each == t) { found = i; return false; } ++i; return true; });
        return found;
    };

    // Puts the tracks in the Edit's order, whatever order they were selected in; moveAll relies on
    // this.
    std::stable_sort (tracks.begin(), tracks.end(), [&] (Track* a, Track* b) { return indexOf (a) < indexOf (b); });

    if (wouldMoveIntoItself (tracks))
        return;

    auto* folder = dynamic_cast<FolderTrack*> (&target);
    auto moveAll = [&tracks, &edit] (TrackInsertPoint ip, Track* except)
    {
        // Runs backwards because each track goes in at the same point: with A and B dropped after
        // X, moving B gives X B, then moving A gives X A B.
        for (int i = tracks.size(); --i >= 0;)
            if (auto* t = tracks.getObjectPointer (i); t != except)
                edit.moveTrack (t, ip);
    };

    switch (position)
    {
        case above:
            moveAll (makeTrackInsertPoint (target.getParentFolderTrack(), target.getSiblingTrack (-1, true)), nullptr);
            break;

        case into:
            if (folder != nullptr)
                moveAll (makeTrackInsertPoint (folder, nullptr), nullptr);
            break;

        case below:
            // The gap under an expanded folder's row lies above its first child, so the tracks go
            // to the start of the folder. Otherwise they follow the target as siblings, and the
            // target itself is skipped because it cannot be placed after itself.
            if (folder != nullptr && folder->isExpanded())
                moveAll (makeTrackInsertPoint (folder, nullptr), nullptr);
            else
                moveAll (makeTrackInsertPoint (target.getParentFolderTrack(), &target), &target);
            break;
    }

    tracks.clear();
}

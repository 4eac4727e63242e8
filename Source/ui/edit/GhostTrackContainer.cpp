/*
 * Paints the items of other tracks faintly over a lane by borrowing the item components that the
 * track stack's component manager already holds. The container keeps raw pointers to the ghost
 * tracks and listens to each of them, so that a track about to be deleted drops out of the array
 * before paint or the destructor could use it. Setting new tracks and painting both work on that
 * one array, so listening and array contents must change together.
 */
#include "GhostTrackContainer.h"
#include "TrackComponentHolder.h"
#include "TrackItemHolder.h"
#include "trackitems/TrackItemComponent.h"
#include "trackitems/TrackItemComponentManager.h"

#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

using namespace fervaline_engine;

TrackComponent::GhostTrackContainer::GhostTrackContainer (TrackItemHolder& l)
    : lane (l)
{
    setInterceptsMouseClicks (false, false);
    setAlpha (0.2f);
}

TrackComponent::GhostTrackContainer::~GhostTrackContainer()
{
    listenToTracks (false);
}

void TrackComponent::GhostTrackContainer::listenToTracks (bool shouldListen)
{
    for (auto* t : ghostTracks)
    {
        if (shouldListen)
            t->addSelectableListener (this);
        else
            t->removeSelectableListener (this);
    }
}

void TrackComponent::GhostTrackContainer::setGhostTracks (const juce::Array<ClipTrack*>& newTracks)
{
    // The order matters, since listenToTracks works on whatever the array holds: the old tracks
    // must be left before they are overwritten. A track in both lists is removed and added again,
    // so it isn't left registered from before.
    listenToTracks (false);
    ghostTracks = newTracks;
    listenToTracks (true);
    repaint();
}

void TrackComponent::GhostTrackContainer::selectableObjectAboutToBeDeleted (Selectable* s)
{
    ghostTracks.removeAllInstancesOf (dynamic_cast<ClipTrack*> (s));
    repaint();
}

void TrackComponent::GhostTrackContainer::paint (juce::Graphics& g)
{
    // Reset ahead of the early returns, so a paint that draws nothing reports 0.
    numItemsLastPainted = 0;

    auto* selectionManager = SelectionManager::findSelectionManager (this);
    auto* stack = findParentComponentOfClass<TrackComponentHolder>();

    if (getHeight() < 10 || selectionManager == nullptr || stack == nullptr)
        return;

    auto& view = lane.getEditViewState();
    const auto visible = juce::Range<double>::between (view.viewLeft.get(), view.viewRight.get());
    auto& components = stack->getItemComponentManager();

    for (auto* track : ghostTracks)
    {
        // Runs from the last item to the first, so where items overlap the one with the lower
        // index ends up on top.
        for (int i = track->getNumTrackItems(); --i >= 0;)
        {
            auto* item = track->getTrackItem (i);
            // Null when there is no component for the item; such items are skipped.
            auto* c = components.getOrCreateComponentFor (item, selectionManager, false);

            if (c == nullptr || ! c->getTimeRange().intersects (visible))
                continue;

            // Every lane maps time to x alike, so the component's own x serves here.
            const juce::Rectangle<int> area (c->getX(), 0, c->getWidth(), getHeight());

            if (area.isEmpty())
                continue;

            // Undoes whatever clip, colour or origin one item sets before the next is drawn.
            juce::Graphics::ScopedSaveState save (g);
            c->paintContentsInArea (g, area.getX(), area.getY(), area.getWidth(), area.getHeight());
            ++numItemsLastPainted;
        }
    }
}

/*
 * Carries out the view, transport, marker and tab commands on whatever is active at the moment of
 * the call. ActionContext supplies the active view state, transport, tab and window, and the small
 * helpers withViewState and withTransport hand these to a lambda. The two marks may be stored in
 * either order, so code that needs the region reads it through getMarkedRegion, which sorts them.
 * Times and positions are read afresh from the view state on each call; nothing is remembered
 * between calls.
 */
#include "ViewActions.h"
#include "ActionContext.h"
#include "SelectionFilters.h"

#include "../edit/StripWindow.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/MainWindow.h"
#include "../mainwindow/MainWindowContent.h"
#include "../mainwindow/TabBase.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_MarkerClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_MarkerManager.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_EditCommands.h>

using namespace fervaline_engine;

namespace ViewActions
{

namespace
{
    template <typename Function>
    void withViewState (Function&& f)     { ActionContext::withActiveEditViewState (f); }

    // Calls the function only when both the view state and the transport exist, so the callers
    // need no null checks of their own and do nothing without an active Edit.
    template <typename Function>
    void withTransport (Function&& f)
    {
        auto* vs = ActionContext::getActiveEditViewState();
        auto* tc = ActionContext::getActiveTransport();

        if (vs != nullptr && tc != nullptr)
            f (*tc, *vs);
    }

    // Sorts the marks: a mark in of 8 and a mark out of 2 give the region 2 to 8. Callers can
    // therefore treat the start as the earlier mark.
    juce::Range<double> getMarkedRegion (const EditViewState& vs)
    {
        return juce::Range<double>::between (vs.markIn.get(), vs.markOut.get());
    }
}

//==============================================================================
double getPosition (const EditViewState& vs, const juce::String& name)
{
    // The transport keeps the cursor at the play position, so both read the cursor.
    if (name == "cursor" || name == "transport")  return vs.cursorPosition.get();
    if (name == "viewLeft")                       return vs.viewLeft.get();
    if (name == "viewRight")                      return vs.viewRight.get();
    if (name == "markIn")                         return getMarkedRegion (vs).getStart();
    if (name == "markOut")                        return getMarkedRegion (vs).getEnd();

    // An unknown name reads as 0, which a caller can't tell from a real position of 0.
    return 0.0;
}

double getPosition (const juce::String& name)
{
    if (auto* vs = ActionContext::getActiveEditViewState())
        return getPosition (*vs, name);

    return 0.0;
}

// Moves the region's start and keeps its end. The end is read before either mark is written, and
// goes into mark in while the new time goes into mark out; getMarkedRegion sorts them again. With
// a region of 4 to 8, a time of 2 passes 8 and 2, giving 2 to 8. A time of 10 lies past the end,
// so both marks get 10 and the region is empty. Negative times count as 0.
void setMarkInKeepingEnd (EditViewState& vs, double time)
{
    auto t = juce::jmax (0.0, time);
    auto hi = getMarkedRegion (vs).getEnd();
    vs.setMarkIn (juce::jmax (t, hi));
    vs.setMarkOut (t);
}

// Moves the region's end and keeps its start, unless the time lies before it: with a region of 4
// to 8, a time of 6 gives 4 to 6, while a time of 3 puts both marks at 3.
void setMarkOutKeepingStart (EditViewState& vs, double time)
{
    auto t = juce::jmax (0.0, time);
    auto lo = getMarkedRegion (vs).getStart();
    vs.setMarkIn (juce::jmin (t, lo));
    vs.setMarkOut (t);
}

// Expects an array of a name and a time; anything else, or a shorter array, is ignored, as are
// unknown names. The view edges can be read by getPosition but not set here.
void setPosition (const juce::var& nameAndTime)
{
    auto* values = nameAndTime.getArray();

    if (values == nullptr || values->size() < 2)
        return;

    auto name = values->getReference (0).toString();
    auto time = (double) values->getReference (1);

    withTransport ([&] (TransportControl& tc, EditViewState& vs)
    {
        if (name == "cursor" || name == "transport")
            tc.setCurrentPosition (time, false, true);
        else if (name == "markIn")
            setMarkInKeepingEnd (vs, time);
        else if (name == "markOut")
            setMarkOutKeepingStart (vs, time);
    });
}

//==============================================================================
void scrollToTopOfTracks()
{
    withViewState ([] (EditViewState& vs) { vs.moveTrackToY (0, false, 0.0); });
}

void scrollToBottomOfTracks()
{
    // The view state stops the scroll at the bottom of the tracks.
    withViewState ([] (EditViewState& vs) { vs.scrollTracksVertically (-100000000.0, getTrackAreaHeight()); });
}

void scrollTracks (double xProportion, double yPixels)
{
    withViewState ([=] (EditViewState& vs)
    {
        // The pixel offset loses its fraction before it is added to the current track top, so 3.7
        // moves by 3 and 0.5 not at all.
        vs.moveTrackToY (0, false, vs.trackTop.get() + (double) (int) yPixels);

        // The horizontal step is a share of the visible width: a view of 10 to 30 with a
        // proportion of 0.25 shifts by 5, to 15 to 35. Moving both edges equally keeps the zoom
        // level.
        auto shift = (vs.viewRight.get() - vs.viewLeft.get()) * xProportion;

        if (shift != 0.0)
            vs.setVisibleTimeRange (vs.viewLeft.get() + shift, vs.viewRight.get() + shift, false);
    });
}

void setViewBounds (double start, double end)
{
    withViewState ([=] (EditViewState& vs) { vs.setVisibleTimeRange (start, end, false); });
}

void zoom (double horizontal, double vertical)
{
    // Both act on the current Edit's view state, which is the one its tab shows.
    EditCommands::zoom ((float) horizontal);
    EditCommands::scaleTrackHeights ((float) vertical);
}

void zoomToFit()
{
    EditCommands::zoomToShowWholeEdit();
    ApplicationServices::get().fitCurrentEditTracksToHeight();
}

// Shows the region with at least 1 second on each side, and at least 10 seconds in all. A region
// of 4 seconds gets a margin of 3 on each side (10 in total), one of 20 seconds gets 1 (22 in
// total).
void zoomAroundMarkedRegion (EditViewState& vs)
{
    auto region = getMarkedRegion (vs);
    auto margin = juce::jmax (2.0, 10.0 - region.getLength()) * 0.5;
    vs.setVisibleTimeRange (region.getStart() - margin, region.getEnd() + margin, false);
}

void zoomAroundMarkedRegion()
{
    withViewState ([] (EditViewState& vs) { zoomAroundMarkedRegion (vs); });
}

// Picks its track in steps: the first selected clip's track, else the selected track if it is the
// only object selected, else the one the view state's insert point gives. Without any of these it
// does nothing.
void growShrinkTrack()
{
    auto* tab = ActionContext::getActiveEditTab();
    auto* vs = ActionContext::getActiveEditViewState();

    if (tab == nullptr || vs == nullptr || tab->getSelectionManager() == nullptr)
        return;

    auto& sm = *tab->getSelectionManager();
    Track::Ptr target;

    if (auto* clip = SelectionFilters::getFirstSelectedClip (sm))
        target = clip->getTrack();
    else if (sm.getNumObjectsSelected() == 1)
        target = SelectionFilters::getFirstSelectedTrack (sm);

    if (target == nullptr)
    {
        double time = 0.0;
        // Only the track is used from this call; the time is there because the function fills in
        // both.
        vs->chooseInsertPoint (target, time, false, false);
    }

    if (target == nullptr)
        return;

    auto index = target->getIndexInEditTrackList();
    auto cursor = vs->cursorPosition.get();
    // The cursor is passed as both start and end, so the time range asked for is empty and only
    // the one track spans a range.
    vs->showTrackAndTimeRange (index, index + 1, getTrackAreaHeight(), cursor, cursor);
}

void rescaleTracksToFit()
{
    ApplicationServices::get().fitCurrentEditTracksToHeight();
}

// The first input fits in the track's default height and each further one adds 32: three assigned
// inputs add 64, none or one adds nothing. Tracks that aren't audio tracks keep their plain
// default.
double getDefaultHeightWithInputs (const Track& track)
{
    auto height = track.defaultHeight;

    if (auto* audioTrack = dynamic_cast<const AudioTrack*> (&track))
    {
        int numInputs = 0;

        for (int slot = 0; slot < AudioTrack::maxNumInputSlots; ++slot)
            numInputs += audioTrack->getInputDevice (slot) != nullptr ? 1 : 0;

        height += 32.0 * juce::jmax (0, numInputs - 1);
    }

    return height;
}

void resetTrackHeightsToDefault()
{
    withViewState ([] (EditViewState& vs)
    {
        for (auto* t : collectAllTracks (vs.edit))
            t->setHeight (getDefaultHeightWithInputs (*t));

        // The old scroll offset belonged to the previous heights, so the list goes back to its
        // top.
        vs.moveTrackToY (0, false, 0.0);
    });
}

// Toggles each selected folder by its own state, so in a mixed selection the open ones close and
// the closed ones open.
void expandSelectedTracks()
{
    if (auto* tab = ActionContext::getActiveEditTab())
        if (auto* sm = tab->getSelectionManager())
            for (auto* folder : SelectionFilters::getSelectedFolderTracks (*sm))
                folder->setExpanded (! folder->isExpanded());
}

void undoSelectZoom()   { withViewState ([] (EditViewState& vs) { vs.restorePreviousViewState(); }); }
void redoSelectZoom()   { withViewState ([] (EditViewState& vs) { vs.restoreNextViewState(); }); }

int getTrackAreaHeight()
{
    return ActionContext::getTrackAreaHeight();
}

//==============================================================================
namespace
{
    // Searches from the cursor position, and leaves the transport where it is when there is no
    // marker in that direction.
    void moveTransportToMarker (bool next)
    {
        withTransport ([next] (TransportControl& tc, EditViewState& vs)
        {
            auto& markers = vs.edit.getMarkerManager();
            auto cursor = vs.cursorPosition.get();

            if (auto* marker = next ? markers.getNextMarker (cursor) : markers.getPrevMarker (cursor))
                tc.setCurrentPosition (marker->getStart(), false, true);
        });
    }
}

void moveTransportToPreviousMarker()    { moveTransportToMarker (false); }
void moveTransportToNextMarker()        { moveTransportToMarker (true); }

void markAroundSelected()
{
    auto* vs = ActionContext::getActiveEditViewState();
    auto clips = ActionContext::getSelectedClipsInActiveEditTab();

    if (vs == nullptr || clips.isEmpty())
        return;

    // The union starts from the first clip, since a default range of 0 to 0 would pull the start
    // to 0: clips at 4 to 6 and 10 to 12 give 4 to 12, not 0 to 12.
    auto all = juce::Range<double>::withStartAndLength (clips.getFirst()->getStart(), clips.getFirst()->getLength());

    for (auto* c : clips)
        all = all.getUnionWith (juce::Range<double>::withStartAndLength (c->getStart(), c->getLength()));

    // Clips without any length between them leave the existing marks alone.
    if (! all.isEmpty())
    {
        vs->setMarkIn (all.getStart());
        vs->setMarkOut (all.getEnd());
    }
}

// Goes to the earlier of the two marks, whichever of them is stored as mark in.
void jumpToMarkIn()
{
    withTransport ([] (TransportControl& tc, EditViewState& vs) { tc.setCurrentPosition (getMarkedRegion (vs).getStart(), false, true); });
}

void jumpToMarkOut()
{
    withTransport ([] (TransportControl& tc, EditViewState& vs) { tc.setCurrentPosition (getMarkedRegion (vs).getEnd(), false, true); });
}

//==============================================================================
int getWrappedTabIndex (int current, int step, int count)
{
    // Guards the remainder below against a division by zero.
    if (count <= 0)
        return -1;

    // The remainder of a negative number is negative or zero in C++, so the count is added back:
    // from tab 0 of 3, a step of -1 gives -1 and then 2. A step of 1 from tab 2 gives 0.
    auto index = (current + step) % count;
    return index < 0 ? index + count : index;
}

// Gives -1 when there is no window or no content.
int getWindowTabIndex()
{
    if (auto* window = ActionContext::getMainWindow())
        if (auto* content = window->getContent())
            return content->getTabs().indexOf (content->getCurrentTab());

    return -1;
}

void changeWindowTabIndex (int step)
{
    auto* window = ActionContext::getMainWindow();
    auto* content = window != nullptr ? window->getContent() : nullptr;

    if (content == nullptr)
        return;

    auto& tabs = content->getTabs();
    // The step may be negative or larger than the number of tabs, as the index wraps at both ends.
    auto index = getWrappedTabIndex (tabs.indexOf (content->getCurrentTab()), step, tabs.size());

    if (auto* tab = tabs[index])
        content->setCurrentTab (tab);
}

}

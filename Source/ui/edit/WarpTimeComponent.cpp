/*
 * Draws an audio source along its warped time and lets the user insert, move and remove warp
 * markers with the mouse. The markers and the mapping between source and warp time belong to the
 * WarpTimeManager; the visible range is kept by the view state of a scratch Edit, and timeToX and
 * xToTime convert between that range and pixels. Mouse events record the marker and transient
 * under the pointer, which later presses, drags and painting use. setVisibleRange changes the
 * range alone, so refresh() has to follow it to bring ruler, zoom bar and picture into line.
 */
#include "WarpTimeComponent.h"
#include "TimeBar.h"
#include "../ColourVariables.h"
#include "../RenderingHelpers.h"
#include "../mainwindow/EditTab.h"

#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/loops/fervaline_LoopInfo.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

using namespace fervaline_engine;

namespace
{
    juce::Colour markerColour()    { return contrastingTextColour (containerBackground, 0.8f); }

    std::unique_ptr<Edit> makeOwnEdit()
    {
        // A scratch Edit: nothing of it plays, renders or is saved; it lends its view and grid.
        return std::make_unique<Edit> (Edit::noPlayback | Edit::noProxies | Edit::noExternalPlugins,
                                       nullptr, 1, ProjectItemID::createNewID (0));
    }
}

//==============================================================================
WarpTimeComponent::ZoomBar::ZoomBar (EditViewState& vs, WarpTimeManager& wtm)
    : viewState (vs), warpTimeManager (wtm)
{
    scrollBar.setAutoHide (false);
    // A JUCE scroll bar otherwise hides itself when the whole range is in view.
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar);
}

WarpTimeComponent::ZoomBar::~ZoomBar()
{
    scrollBar.removeListener (this);
}

void WarpTimeComponent::ZoomBar::resized()
{
    scrollBar.setBounds (getLocalBounds());
}

void WarpTimeComponent::ZoomBar::updateRange()
{
    const auto& markers = warpTimeManager.getMarkers();
    const double first = markers.isEmpty() ? 0.0 : markers.getFirst().warpTime;
    const double last = markers.isEmpty() ? 0.0 : markers.getLast().warpTime;
    // Takes in time 0, the markers and the end marker: markers from -0.5 to 8 with the end marker
    // at 10 give -0.5 .. 10.
    const juce::Range<double> whole (juce::jmin (first, 0.0), juce::jmax (last, warpTimeManager.getWarpEndMarkerTime()));
    const auto visible = viewState.getVisibleTimeRange();

    // No notification here or below: it would come back through scrollBarMoved() and set the view
    // from the bar that is just being set from the view.
    scrollBar.setRangeLimits (whole, juce::dontSendNotification);
    scrollBar.setCurrentRange (visible.getLength() < whole.getLength() ? whole.constrainRange (visible) : whole,
                               juce::dontSendNotification);
}

void WarpTimeComponent::ZoomBar::scrollBarMoved (juce::ScrollBar*, double newStart)
{
    // The length comes from the view and not from the bar, whose thumb is cut to the whole range
    // when the view is wider than that.
    const double length = viewState.getVisibleTimeRange().getLength();
    viewState.setVisibleTimeRange (newStart, newStart + length, false);
    // Delivered later through the message loop; the owner then refreshes in
    // changeListenerCallback().
    sendChangeMessage();
}

//==============================================================================
WarpTimeComponent::WarpTimeComponent (WarpTimeManager& wtm, ViewContext* context, LoopInfo& loopInfo)
    : edit (wtm.getEdit()), warpTimeManager (&wtm), viewContext (context),
      ownEdit (makeOwnEdit()), viewState (ownEdit->getViewState()),
      timeBar (std::make_unique<TimeBar> (viewState)),
      stripHeight (viewContext->getMarkerStripHeight()), markerSize (viewContext->getMarkerSize()),
      state (wtm.getState()), zoomBar (viewState, wtm)
{
    // Drawn 1 wide and 1.2 high with the tip at the bottom, the same proportions as
    // getMarkerBox(), and scaled to that box when painted.
    markerShape.startNewSubPath (0.0f, 0.0f);
    markerShape.lineTo (1.0f, 0.0f);
    markerShape.lineTo (1.0f, 1.0f);
    markerShape.lineTo (0.5f, 1.2f);
    markerShape.lineTo (0.0f, 1.0f);
    markerShape.closeSubPath();

    if (state.hasProperty (IDs::timecodeFormat))
        ownEdit->setTimecodeFormat (static_cast<TimeDisplayFormat> ((int) state[IDs::timecodeFormat]));

    // A source of 4 seconds with 8 beats makes the tempo below 8 / 4 * 60 = 120 bpm. Without a
    // length or beats the scratch Edit keeps its own tempo, and nothing is divided by zero.
    const double sourceLength = wtm.getSourceLength();

    // The loop's beats span the source: the grid is the recording's own.
    if (auto* tempo = ownEdit->getTempoSequence().getTempo (0); tempo != nullptr && sourceLength > 0.0 && loopInfo.getNumBeats() > 0.0)
        tempo->setBpm (loopInfo.getNumBeats() / sourceLength * 60.0);

    // Written by the destructor of an earlier component on the same state; unless both ends are
    // there, the view opens on the whole source.
    if (state.hasProperty (IDs::viewleft) && state.hasProperty (IDs::viewright))
        setVisibleRange (state[IDs::viewleft], state[IDs::viewright]);
    else
        setVisibleRange (0.0, sourceLength);

    // The ruler lies over the marker strip: clicks on it make markers.
    timeBar->setInterceptsMouseClicks (false, false);

    if (viewContext->showTimeBar())
        addAndMakeVisible (*timeBar);

    if (viewContext->showZoomBar())
        addAndMakeVisible (zoomBar);

    zoomBar.addChangeListener (this);
    updateThumbnail();
    refresh();
}

WarpTimeComponent::~WarpTimeComponent()
{
    zoomBar.removeChangeListener (this);

    if (viewContext->shouldSaveViewState())
    {
        const auto visible = getVisibleRange();
        // The null undo manager keeps these view settings out of the undo history.
        state.setProperty (IDs::timecodeFormat, (int) ownEdit->getTimecodeFormat(), nullptr);
        state.setProperty (IDs::viewleft, visible.getStart(), nullptr);
        state.setProperty (IDs::viewright, visible.getEnd(), nullptr);
    }

    rebuildHold = nullptr;
    thumbnail = nullptr;
    // The ruler was made on the scratch Edit's view state, so it goes while that Edit still
    // exists.
    timeBar = nullptr;
}

//==============================================================================
juce::Range<double> WarpTimeComponent::getVisibleRange() const
{
    return viewState.getVisibleTimeRange();
}

void WarpTimeComponent::setVisibleRange (double start, double end)
{
    viewState.setVisibleTimeRange (start, end, false);
}

// With 2 .. 6 visible in 800 pixels, time 3 lies at x = 200. The result is not limited to the
// component: times out of view give an x below 0 or beyond the width.
float WarpTimeComponent::timeToX (double t) const
{
    const auto visible = getVisibleRange();

    // Put this way round so that a length that is not a number is turned away as well as zero.
    if (! (visible.getLength() > 0.0))
        return 0.0f;

    return (float) ((t - visible.getStart()) * getWidth() / visible.getLength());
}

// The inverse of timeToX(): x = 200 in that view gives 3 again. Before the component has a width,
// each x gives the start of the view.
double WarpTimeComponent::xToTime (float x) const
{
    const auto visible = getVisibleRange();
    return getWidth() > 0 ? visible.getStart() + x / getWidth() * visible.getLength() : visible.getStart();
}

// The limits for scrolling and zooming with the wheel. The range begins at 0 even when the first
// marker comes later, and earlier than 0 when that marker does.
juce::Range<double> WarpTimeComponent::getContentRange() const
{
    const auto& markers = warpTimeManager->getMarkers();
    const double first = markers.isEmpty() ? 0.0 : markers.getFirst().warpTime;
    const double last = markers.isEmpty() ? 0.0 : markers.getLast().warpTime;
    return { juce::jmin (first, 0.0), juce::jmax (first, juce::jmax (last, warpTimeManager->getWarpEndMarkerTime())) };
}

// Gives the first marker in list order that is nearer than reach, not the nearest one; -1 means
// none.
int WarpTimeComponent::findMarkerWithinReach (float x) const
{
    const auto& markers = warpTimeManager->getMarkers();

    for (int i = 0; i < markers.size(); ++i)
        if (std::abs (timeToX (markers.getReference (i).warpTime) - x) < (float) reach)
            return i;

    return -1;
}

// Gives an index into the transients, which are kept in source time and mapped here one by one.
// Leaving the loop early relies on their times ascending.
int WarpTimeComponent::findTransientWithinReach (float x) const
{
    const auto visible = getVisibleRange();
    const auto& times = warpTimeManager->getTransientTimes().times;

    for (int i = 0; i < times.size(); ++i)
    {
        const double t = warpTimeManager->sourceTimeToWarpTime (times.getUnchecked (i));

        if (t < visible.getStart())
            continue;

        // Tested before the end of the view, so that a transient just beyond the right edge can
        // still be caught.
        if (std::abs (timeToX (t) - x) < (float) reach)
            return i;

        if (t > visible.getEnd())
            break;
    }

    return -1;
}

//==============================================================================
void WarpTimeComponent::updateThumbnail()
{
    const auto file = warpTimeManager->getSourceFile();

    // A hash of 0 is taken as no file; without a thumbnail paint() leaves the waveform out.
    if (file.getHash() == 0)
        thumbnail = nullptr;
    else if (thumbnail != nullptr)
        thumbnail->setNewFile (file);
    else
        thumbnail = std::make_unique<SmartThumbnail> (file, *this, &edit);
}

void WarpTimeComponent::refresh()
{
    // Before the first layout the width is 0, and the view state keeps the width it has.
    if (getWidth() > 0)
        viewState.setViewWidthInPixels (getWidth());

    if (viewContext->showTimeBar())
        timeBar->setVisibleRange (getVisibleRange().getStart(), getVisibleRange().getEnd());

    if (viewContext->showZoomBar())
        zoomBar.updateRange();

    repaint();
}

void WarpTimeComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void WarpTimeComponent::resized()
{
    timeBar->setBounds (getLocalBounds().withHeight (stripHeight));
    // Lies over the lowest 10 pixels of the waveform, for which paint() leaves no room.
    zoomBar.setBounds (getLocalBounds().removeFromBottom (10));
    refresh();
}

juce::MouseCursor WarpTimeComponent::getMouseCursor()
{
    if (inEndZone)
        return juce::MouseCursor::IBeamCursor;

    if (hoveredMarker >= 0)
        return juce::MouseCursor::LeftRightResizeCursor;

    return juce::MouseCursor::NormalCursor;
}

//==============================================================================
void WarpTimeComponent::updateHover (const juce::MouseEvent& e)
{
    int marker = -1, transient = -1;

    // The strip is split in two: at a height of 30, y from 15 to 29 finds markers and transients,
    // and y from 0 to 14 is the end marker's zone. Elsewhere both indexes become -1.
    if (e.y >= stripHeight / 2 && e.y < stripHeight)
    {
        transient = findTransientWithinReach (e.position.x);
        marker = findMarkerWithinReach (e.position.x);
    }

    const bool endZone = e.y >= 0 && e.y < stripHeight / 2;

    // Moves that change nothing cause no repaint.
    if (marker != hoveredMarker || transient != hoveredTransient || endZone != inEndZone)
    {
        hoveredMarker = marker;
        hoveredTransient = transient;
        inEndZone = endZone;
        // The 5 extra pixels are for the marker tips, which reach below the strip.
        repaint (0, 0, getWidth(), stripHeight + 5);
        // JUCE asks getMouseCursor() again only when told to.
        updateMouseCursor();
    }
}

void WarpTimeComponent::mouseMove (const juce::MouseEvent& e)     { updateHover (e); }
void WarpTimeComponent::mouseEnter (const juce::MouseEvent& e)    { updateHover (e); }
void WarpTimeComponent::mouseExit (const juce::MouseEvent& e)     { updateHover (e); }

void WarpTimeComponent::mouseDown (const juce::MouseEvent& e)
{
    // Both flags are set before the early return because mouseDrag() reads them. They record where
    // the press began, so a drag goes on after the pointer has left the strip.
    pressInStrip = e.y < stripHeight;
    pressInUpperHalf = e.y < stripHeight / 2;

    if (e.mods.isPopupMenu() || ! pressInStrip)
        return;

    buttonDown = true;
    const auto& markers = warpTimeManager->getMarkers();

    // With the end marker disabled, a press in the upper half falls through and works on the
    // markers.
    if (warpTimeManager->isWarpEndMarkerEnabled() && pressInUpperHalf)
    {
        // Shift puts the end marker exactly on the last marker instead of under the pointer.
        const double t = e.mods.isShiftDown() && ! markers.isEmpty() ? markers.getLast().warpTime : xToTime (e.position.x);
        warpTimeManager->setWarpEndMarkerTime (t);
        keepContentInView();
    }
    else
    {
        // The hold lasts from the press to mouseUp(), over the whole drag. An old one is let go
        // first, since the assignment alone would make the new one before dropping the old.
        rebuildHold = nullptr;
        rebuildHold = std::make_unique<TransportControl::ScopedRebuildHold> (edit.getTransport());
        edit.startUndoTransactionTimer();

        if (e.mods.isShiftDown())
        {
            // A miss gives -1, which removeMarker() ignores.
            removeMarker (findMarkerWithinReach (e.position.x));
        }
        else
        {
            // insertMarker() snaps to the hovered transient, so that has to be the one under this
            // very press.
            updateHover (e);

            // A press on an existing marker adds none; the drag that may follow moves it.
            if (findMarkerWithinReach (e.position.x) < 0)
                insertMarker (e.position.x, ! e.mods.isCtrlDown());
        }

        // Inserting or removing shifts the indexes. Taking the hover again lets a drag pick up the
        // new marker at once, and leaves no index of a removed one behind.
        updateHover (e);
    }

    repaint();
}

void WarpTimeComponent::insertMarker (float x, bool snap)
{
    auto& transients = warpTimeManager->getTransientTimes().times;

    // Without a hovered transient the index is -1, which fails this test, and the marker goes
    // where the pointer is.
    if (snap && juce::isPositiveAndBelow (hoveredTransient, transients.size()))
        x = timeToX (warpTimeManager->sourceTimeToWarpTime (transients.getUnchecked (hoveredTransient)));

    const double warpT = xToTime (x);
    // Taken from the mapping as it stands before the insertion, so the new pair of times agrees
    // with it; only moving the marker then changes the warp.
    const double sourceT = warpTimeManager->warpTimeToSourceTime (warpT);

    // Counts the earlier markers, which keeps the list in order of warp time: 3 among 0, 2 and 5
    // gets index 2. At an equal time the new marker goes in front.
    int index = 0;

    for (auto& m : warpTimeManager->getMarkers())
        if (m.warpTime < warpT)
            ++index;

    warpTimeManager->insertMarker (index, { sourceT, warpT });
    repaint();
}

void WarpTimeComponent::removeMarker (int index)
{
    const auto& markers = warpTimeManager->getMarkers();

    if (! juce::isPositiveAndBelow (index, markers.size()))
        return;

    // The manager keeps the two ends and puts them back on their own source times.
    const bool isEnd = index == 0 || index == markers.size() - 1;
    // Whether it was an end is worked out above, before the removal can change the list that the
    // index is compared with.
    warpTimeManager->removeMarker (index);

    if (isEnd)
        keepContentInView();
}

void WarpTimeComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || ! pressInStrip)
        return;

    double t = xToTime (e.position.x);

    if (viewState.isSnapping())
        t = viewContext->getSnappedTime (*this, t, e.mods.isCtrlDown());

    // The same split as in mouseDown(), decided by where the press began and not by where the
    // pointer is now.
    if (warpTimeManager->isWarpEndMarkerEnabled() && pressInUpperHalf)
    {
        warpTimeManager->setWarpEndMarkerTime (t);
    }
    else if (juce::isPositiveAndBelow (hoveredMarker, warpTimeManager->getMarkers().size()))
    {
        // Repeats the drag every 150 ms even while the mouse rests, so the view goes on scrolling
        // with the pointer held beyond an edge.
        beginDragAutoRepeat (150);
        // The time that moveMarker() returns, not the one asked for, decides below whether to
        // scroll.
        t = warpTimeManager->moveMarker (t, hoveredMarker);
    }
    else
    {
        return;
    }

    if (! getVisibleRange().contains (t))
        autoScroll (t);

    repaint();
}

// Moves the view just far enough to have t at its edge, keeping its length: from 2 .. 6, a time of
// 7 gives 3 .. 7 and a time of 1 gives 1 .. 5.
void WarpTimeComponent::autoScroll (double t)
{
    if (! viewContext->canScroll())
        return;

    const auto visible = getVisibleRange();

    if (t > visible.getEnd())
        setVisibleRange (visible.getStart() + t - visible.getEnd(), t);
    else if (t < visible.getStart())
        setVisibleRange (t, t + visible.getLength());

    refresh();
}

void WarpTimeComponent::mouseUp (const juce::MouseEvent& e)
{
    // Comes first because the marker menu goes by the hovered marker.
    updateHover (e);

    if (e.y < stripHeight)
    {
        // A right press that was dragged opens no menu and is treated like any other release in
        // the strip.
        if (e.mods.isPopupMenu() && ! e.mouseWasDraggedSinceMouseDown())
            showMarkerMenu (e);
        else
            keepContentInView();
    }

    rebuildHold = nullptr;
    buttonDown = false;
    repaint();
}

void WarpTimeComponent::showMarkerMenu (const juce::MouseEvent& e)
{
    // The marker menu needs a marker under the pointer in the lower half; any other right click
    // may get the Edit tab's menu, if the context wants that.
    if (e.y >= stripHeight / 2 && hoveredMarker >= 0)
    {
        MenuModel m;
        m.addItem (1, TRANS ("Remove marker"));
        m.addItem (2, TRANS ("Remove all markers"));

        // The menu runs a loop of its own: this component may have gone when it returns.
        juce::Component::SafePointer<WarpTimeComponent> self (this);
        const auto result = ApplicationServices::get().runMenu (m);

        if (self == nullptr)
            return;

        // Looked up again by place, as the list may have changed while the menu was open. If no
        // marker is there now, removeMarker() gets -1 and does nothing.
        if (result == 1)
            removeMarker (findMarkerWithinReach (e.position.x));
        else if (result == 2)
            warpTimeManager->removeAllMarkers();

        repaint();
    }
    else if (viewContext->showEditMenuOnRightClick())
    {
        if (auto* tab = findParentComponentOfClass<EditTab>())
            tab->showEditOpsMenu (false, false);
    }
}

// Changes one end of the view and leaves the other, so the zoom changes with it, and deals with
// one side per call, the left one first.
void WarpTimeComponent::keepContentInView()
{
    const auto& markers = warpTimeManager->getMarkers();
    const auto visible = getVisibleRange();

    if (markers.isEmpty())
        return;

    const double first = markers.getFirst().warpTime;

    if (first > visible.getStart())
    {
        // With the first marker at 3, a view of 2 .. 6 becomes 0 .. 6.
        setVisibleRange (juce::jmin (first, 0.0), visible.getEnd());
    }
    else
    {
        const double end = juce::jmax (markers.getLast().warpTime, warpTimeManager->getWarpEndMarkerTime(),
                                       warpTimeManager->getSourceLength());

        // With the content ending at 10, a view of 4 .. 12 becomes 4 .. 10.
        if (visible.getEnd() > end)
            setVisibleRange (visible.getStart(), end);
    }

    refresh();
}

void WarpTimeComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! viewContext->canScroll() || getWidth() <= 0)
        return;

    const auto content = getContentRange();
    const auto visible = getVisibleRange();
    const double length = visible.getLength();
    // A wheel delta of 1 scrolls by a quarter of the visible length, or changes that length by a
    // quarter.
    double scroll = length * wheel.deltaX * 0.25;
    double zoom = -length * wheel.deltaY * 0.25;

    // Only the stronger direction counts, so a slightly slanted scroll does not zoom; when both
    // are equal, zooming wins.
    if (std::abs (scroll) > std::abs (zoom))
        zoom = 0.0;
    else
        scroll = 0.0;

    // Keeps the time under the pointer in place. In a view of 0 .. 8 over 800 pixels, with the
    // pointer at x = 200 (time 2) and a deltaY of 0.5, zoom is -1, so the view becomes 0.25 ..
    // 7.25 and x = 200 is still time 2.
    const double newStart = visible.getStart() - e.position.x * zoom / getWidth() - scroll;
    // A view of no length would map every time to one x: it keeps a sliver.
    const double newLength = juce::jmax (length * 0.01, length + zoom);

    if (newLength >= content.getLength())
        setVisibleRange (content.getStart(), content.getEnd());
    else
    {
        // constrainRange() shifts the range into the content without changing its length; longer
        // ranges were dealt with above.
        const auto moved = content.constrainRange ({ newStart, newStart + newLength });
        setVisibleRange (moved.getStart(), moved.getEnd());
    }

    refresh();
}

//==============================================================================
void WarpTimeComponent::drawWaveform (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Called by paint() only with a thumbnail and a visible length above 0, by which the widths
    // below are divided.
    const auto visible = getVisibleRange();
    const auto length = visible.getLength();
    const int w = getWidth();
    const bool left = viewContext->isLeftChannelShown(), right = viewContext->isRightChannelShown();
    const bool both = left && right && thumbnail->getNumChannels() >= 2;

    // Each region is mapped to source time at its two ends only, and the source between them is
    // stretched evenly over its width.
    for (auto segment : warpTimeManager->getWarpTimeRegions (visible))
    {
        const double s0 = warpTimeManager->warpTimeToSourceTime (segment.getStart());
        const double s1 = warpTimeManager->warpTimeToSourceTime (segment.getEnd());
        const int x = (int) timeToX (segment.getStart());
        // Both x and width are cut to whole pixels; the extra one closes the gaps this would leave
        // between regions.
        const int width = (int) (segment.getLength() / length * w) + 1;
        const juce::Rectangle<int> r (x, area.getY(), width, area.getHeight());

        if (both)
        {
            auto upper = r.withHeight (r.getHeight() / 2);
            thumbnail->drawChannel (g, upper, s0, s1, 0, 1.0f);
            // The lower channel takes what the upper one leaves, so an odd height loses no row:
            // 101 is split into 50 and 51.
            thumbnail->drawChannel (g, r.withTrimmedTop (upper.getHeight()), s0, s1, 1, 1.0f);
        }
        else
        {
            // Channel 1 is drawn only if it alone is wanted and the file has it; a mono file shows
            // channel 0 whichever channel is on.
            thumbnail->drawChannel (g, r, s0, s1, (! left && right && thumbnail->getNumChannels() >= 2) ? 1 : 0, 1.0f);
        }
    }
}

void WarpTimeComponent::paint (juce::Graphics& g)
{
    g.fillAll (viewContext->getBackgroundColour());

    if (auto strip = viewContext->getMarkerStripColour(); ! strip.isTransparent())
    {
        g.setColour (strip);
        g.fillRect (0, 0, getWidth(), stripHeight);
    }

    const auto area = getLocalBounds().withTrimmedTop (stripHeight);
    const auto& markers = warpTimeManager->getMarkers();
    const auto visible = getVisibleRange();

    if (thumbnail != nullptr && visible.getLength() > 0.0)
    {
        g.setColour (viewContext->getWaveformColour());
        drawWaveform (g, area);

        if (markers.size() >= 2)
        {
            const bool both = viewContext->isLeftChannelShown() && viewContext->isRightChannelShown()
                                && thumbnail->getNumChannels() >= 2;
            // The middle line of each channel as drawWaveform() lays them out: for an area from y
            // = 20 with a height of 200, two channels give 70 and 170, and one gives 120.
            juce::Array<float> centres;

            if (both)
                centres = { area.getY() + area.getHeight() / 4.0f, area.getY() + area.getHeight() * 0.75f };
            else
                centres = { (float) area.getCentreY() };

            const float firstX = timeToX (markers.getFirst().warpTime);
            const float lastX = timeToX (markers.getLast().warpTime);
            const float endX = timeToX (warpTimeManager->getWarpEndMarkerTime());

            for (auto y : centres)
            {
                // Before the first marker and after the last one there is nothing to play.
                if (firstX > 0.0f)
                    g.drawHorizontalLine ((int) y, 0.0f, firstX);

                // Reaches only to the end marker, and is left out if that does not come after the
                // last marker.
                if (lastX < (float) getWidth() && lastX < endX)
                    g.drawHorizontalLine ((int) y, lastX, endX);
            }
        }
    }

    if (visible.contains (0.0))
    {
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillRect (juce::Rectangle<float> (timeToX (0.0) - 0.5f, (float) stripHeight, 1.0f, (float) area.getHeight()));
    }

    // The lines are gathered and filled in one call; adding them without merging saves the check
    // for overlaps at each one.
    juce::RectangleList<float> transientLines;

    for (auto sourceTime : warpTimeManager->getTransientTimes().times)
    {
        const double t = warpTimeManager->sourceTimeToWarpTime (sourceTime);

        // Transients that the warp puts before time 0 are not drawn, even when that part is in
        // view.
        if (t >= 0.0 && visible.contains (t))
            transientLines.addWithoutMerging ({ timeToX (t) - 0.5f, (float) area.getY(), 0.5f, (float) area.getHeight() });
    }

    g.setColour (contrastingTextColour (containerBackground, 0.3f));
    g.fillRectList (transientLines);
}

juce::Rectangle<float> WarpTimeComponent::getMarkerBox (float x, bool hovered) const
{
    // With a marker size of 10 and a strip of 30, a marker at x = 100 spans 95 .. 105 and 20 ..
    // 32, its tip 2 pixels below the strip. Hovered, it grows to 13 x 14.4 about the same centre.
    const float w = (float) markerSize, h = (float) markerSize * 1.2f;
    juce::Rectangle<float> box (x - w / 2.0f, (float) (stripHeight - markerSize), w, h);
    return hovered ? box.withSizeKeepingCentre (w * 1.3f, h * 1.2f) : box;
}

// Markers are drawn here and not in paint() because the ruler is a child lying over the strip and
// would cover them.
void WarpTimeComponent::paintOverChildren (juce::Graphics& g)
{
    const auto visible = getVisibleRange();
    const auto& markers = warpTimeManager->getMarkers();

    for (int i = 0; i < markers.size(); ++i)
    {
        const double t = markers.getReference (i).warpTime;

        if (! visible.contains (t))
            continue;

        const float x = timeToX (t);
        const bool hovered = i == hoveredMarker;
        const auto box = getMarkerBox (x, hovered);
        // Only the marker under the pointer counts as grabbed; buttonDown alone is also set by a
        // press for the end marker.
        const bool grabbed = hovered && buttonDown;

        g.setColour (grabbed ? glow.withAlpha (0.8f) : markerColour());
        g.fillPath (markerShape, markerShape.getTransformToScaleToFit (box, false));

        if (grabbed)
        {
            const float dashes[] = { 2.0f, 2.0f };
            g.drawDashedLine ({ x, box.getBottom(), x, (float) getHeight() }, dashes, 2, 1.0f);
        }
    }

    const auto& transients = warpTimeManager->getTransientTimes().times;

    // Ctrl turns snapping off in mouseDown(), so the preview goes away while it is held.
    if (juce::isPositiveAndBelow (hoveredTransient, transients.size()) && ! juce::ModifierKeys::currentModifiers.isCtrlDown())
    {
        // Where a click would put the marker.
        const float x = timeToX (warpTimeManager->sourceTimeToWarpTime (transients.getUnchecked (hoveredTransient)));
        const auto box = getMarkerBox (x, true);
        // A copy, as applyTransform() changes the path and markerShape has to keep its unit size.
        juce::Path outline (markerShape);
        outline.applyTransform (markerShape.getTransformToScaleToFit (box, false));
        g.setColour (markerColour());
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    if (warpTimeManager->isWarpEndMarkerEnabled())
    {
        const float x = timeToX (warpTimeManager->getWarpEndMarkerTime());

        // The flag hangs up to 10 pixels to the left of its line, so part of it can show while the
        // line is already beyond the right edge.
        if (x < (float) getWidth() + 12.0f)
        {
            const float h = (float) markerSize * 1.2f;
            g.setColour (glow);
            g.fillRect (juce::Rectangle<float> (x - 1.0f, 0.0f, 2.0f, (float) getHeight()));

            juce::Path flag;
            flag.startNewSubPath (x - 5.0f, 0.0f);
            flag.lineTo (x, 0.0f);
            flag.lineTo (x, h);
            flag.lineTo (x - 5.0f, h);
            flag.lineTo (x - 10.0f, h / 2.0f);
            flag.closeSubPath();
            g.fillPath (flag);

            g.setColour (glow.contrasting());
            g.setFont (9.0f);
            g.drawText ("O", juce::Rectangle<float> (x - 10.0f, 0.0f, 10.0f, h).translated (2.0f, 0.0f),
                        juce::Justification::centred, false);
        }
    }
}

//==============================================================================
ClipBasedWarpTimeComponentContext::ClipBasedWarpTimeComponentContext (AudioClipBase& c)  : clip (&c) {}

juce::Colour ClipBasedWarpTimeComponentContext::getBackgroundColour()
{
    return background;
}

juce::Colour ClipBasedWarpTimeComponentContext::getWaveformColour()
{
    const bool muted = clip->isMuted();
    // A muted clip is dimmed twice: its own colour is laid on more thinly, at 0.2 and not 0.6, and
    // the result is then faded to 0.3.
    auto colour = contrastingTextColour (background, 1.0f)
                    .overlaidWith (quantiseToPaletteColour (clip->getColour()).withAlpha (muted ? 0.2f : 0.6f));
    return muted ? colour.withMultipliedAlpha (0.3f) : colour;
}

double ClipBasedWarpTimeComponentContext::getSnappedTime (juce::Component& c, double time, bool invertSnap)
{
    // Snaps to the grid of the component's scratch Edit, not to that of the clip's Edit; for
    // another kind of component the time comes back as it was.
    if (auto* warp = dynamic_cast<WarpTimeComponent*> (&c))
        return warp->getViewState().getSnappedTime (time, invertSnap);

    return time;
}

bool ClipBasedWarpTimeComponentContext::isLeftChannelShown()    { return clip->isLeftChannelActive(); }
bool ClipBasedWarpTimeComponentContext::isRightChannelShown()   { return clip->isRightChannelActive(); }

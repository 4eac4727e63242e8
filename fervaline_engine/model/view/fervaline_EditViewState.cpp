/*
 * Holds how one Edit is being looked at: visible time, cursor, marks, panels and snapping, bound
 * to properties of the view state node by initialise, which has to run before they are used.
 * Scrolling and zooming converge on setVisibleTimeRange, which limits the range and may move the
 * cursor with it. Cursor moves start a short timer, so control surfaces and automation are updated
 * once for a burst. The snap grid is cached until a relevant property or the pixel scale changes,
 * then rebuilt on request.
 */
#include "fervaline_EditViewState.h"
#include "../edit/fervaline_Edit.h"
#include "fervaline_TrackManager.h"
#include "fervaline_ViewStateHistory.h"
#include "../tempo/fervaline_TempoSetting.h"
#include "../tracks/fervaline_AudioTrack.h"
#include "../clips/fervaline_Clip.h"
#include "../../plugins/fervaline_AudioFilter.h"
#include "../../plugins/fervaline_AudioFilterList.h"
#include "../../plugins/fervaline_RackFilterTypeList.h"
#include "../../plugins/fervaline_VolumeAndPanFilter.h"
#include "../../playback/fervaline_TransportControl.h"
#include "../../control_surfaces/fervaline_ExternalControllerManager.h"
#include "../../utilities/fervaline_ApplicationServices.h"

#include <cmath>

namespace fervaline_engine
{

//==============================================================================
/** Hears every property change of the Edit's tree and drops the cached snap grid when the
    change can alter it: anything in the view state, a tempo or time signature, or the Edit's
    time format. */
class EditViewState::TreeWatcher  : private juce::ValueTree::Listener
{
public:
    TreeWatcher (EditViewState& v, const juce::ValueTree& editNode)
        : owner (v), editState (editNode)
    {
        editState.addListener (this);
    }

    ~TreeWatcher() override
    {
        editState.removeListener (this);
    }

private:
    EditViewState& owner;
    // JUCE ties a listener to the ValueTree object it was added to, so this copy has to live as
    // long as the watcher.
    juce::ValueTree editState;

    // Changes in nested nodes arrive here too, so one listener on the Edit's node is enough. The
    // time format properties count only on that node itself.
    void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id) override
    {
        // The frame rate is part of the time format too ("frames" at 24, 25 or 30).
        if (v.hasType (IDs::VIEWSTATE) || v.hasType (IDs::TEMPO) || v.hasType (IDs::TIMESIG)
             || (v == editState && (id == IDs::timecodeFormat || id == IDs::fps)))
            owner.invalidateSnapGrid();
    }

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override          {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override   {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override           {}
    void valueTreeParentChanged (juce::ValueTree&) override                         {}

    JUCE_DECLARE_NON_COPYABLE (TreeWatcher)
};

//==============================================================================
/** The control surfaces when they follow a view of this Edit, else null. */
static ExternalControllerManager* surfacesFollowing (const Edit& edit)
{
    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        if (auto* v = ecm->getCurrentViewState(); v != nullptr && &v->edit == &edit)
            return ecm;

    return nullptr;
}

// NaN fails every ordered comparison, so limits alone might let it through into the stored state.
// Setters test with this first.
static bool isFiniteTime (double t) noexcept     { return std::isfinite (t); }

//==============================================================================
EditViewState::EditViewState (Edit& e)
    : edit (e)
{
    trackManager = std::make_unique<TrackManager> (*this);
    viewHistory = std::make_unique<ViewStateHistory> (*this);
}

EditViewState::~EditViewState()
{
    // The timer stops first, as its callback uses the Edit and the cursor. The helpers, built with
    // a reference to this object, then go while its values still exist.
    stopTimer();
    viewHistory.reset();
    treeWatcher.reset();
    trackManager.reset();
}

void EditViewState::initialise (const juce::ValueTree& v)
{
    state = v;
    // The node has to be inside the Edit's tree already: the watcher listens to the parent, and
    // without one it would hear no tempo or time format changes.
    treeWatcher = std::make_unique<TreeWatcher> (*this, state.getParent());

    // All values are bound without an undo manager, so scrolling or moving the cursor adds no undo
    // step. A missing property reads as the default given here.
    cursorPosition.referTo (state, IDs::cursorpos, nullptr, 0.0);
    viewLeft.referTo (state, IDs::viewleft, nullptr, 0.0);
    viewRight.referTo (state, IDs::viewright, nullptr, 37.0);
    trackTop.referTo (state, IDs::tracktop, nullptr, 0.0);
    markIn.referTo (state, IDs::markIn, nullptr, 0.0);
    markOut.referTo (state, IDs::markOut, nullptr, 0.0);
    filterAreaWidth.referTo (state, IDs::filterAreaWidth, nullptr, 0.75f);
    sidePanelsWidth.referTo (state, IDs::sidePanelsWidth, nullptr, 0.2f);
    rackEditorHeight.referTo (state, IDs::rackEditorHeight, nullptr, -0.4f);
    searchPanelTagHeight.referTo (state, IDs::searchPanelTagHeight, nullptr, 0.3f);
    midiControllerHeight.referTo (state, IDs::midiControllerHeight, nullptr, 0.5f);
    midiVelocityHeight.referTo (state, IDs::midiVelocityHeight, nullptr, 0.5f);
    markerMode.referTo (state, IDs::markerMode, nullptr, 0);
    lastMarkerMode.referTo (state, IDs::lastMarkerMode, nullptr, 0);
    currentSidePanel.referTo (state, IDs::currentSidePanel, nullptr, {});
    enabledTrackTags.referTo (state, IDs::enabledTrackTags, nullptr, {});
    disabledSearchLibraries.referTo (state, IDs::disabledSearchLibraries, nullptr, {});
    sidePanelsShown.referTo (state, IDs::sidePanelsShown, nullptr, true);
    sidePanelsCount.referTo (state, IDs::sidePanelsCount, nullptr, 1);
    scrollWhenPlaying.referTo (state, IDs::scrollWhenPlaying, nullptr, true);
    scrollSmoothly.referTo (state, IDs::scrollSmoothly, nullptr, false);
    keepCursorOnScreen.referTo (state, IDs::keepCursorOnScreen, nullptr, false);
    tempoTrackVisible.referTo (state, IDs::tempoTrackVisible, nullptr, true);
    controlsVisible.referTo (state, IDs::controlsVisible, nullptr, true);
    inputsVisible.referTo (state, IDs::inputsVisible, nullptr, true);
    filtersVisible.referTo (state, IDs::filtersVisible, nullptr, true);
    snapToTimecode.referTo (state, IDs::snapToTimecode, nullptr, true);
    loopPlayback.referTo (state, IDs::loopPlayback, nullptr, false);
    videoActive.referTo (state, IDs::videoActive, nullptr, false);
    showTaggedTracks.referTo (state, IDs::showTaggedTracks, nullptr, false);
    trackCompsVisible.referTo (state, IDs::trackCompsVisible, nullptr, false);
    trackCompsEditable.referTo (state, IDs::trackCompsEditable, nullptr, false);
    minimalTransportBar.referTo (state, IDs::minimalTransportBar, nullptr, false);

    // A file may hold anything here; the track layout relies on the range.
    // (A NaN differs from everything, its limit included.)
    if (state.hasProperty (IDs::tracktop) && limitTrackTop (trackTop.get()) != trackTop.get())
        trackTop = limitTrackTop (trackTop.get());

    invalidateSnapGrid();
}

double EditViewState::limitTrackTop (double top) noexcept
{
    // A value out of range becomes 0, not the nearest limit: -250 stays, while 12 and -100000 both
    // give 0. NaN fails both tests and gives 0 as well.
    return (top > -100000.0 && top <= 0.0) ? top : 0.0;
}

// Both functions below read this list, so a property counts as view-only just when it is named
// here. The marks, for instance, are not, and survive stripping.
static const char* const viewOnlyAttributes[] =
{
    "viewleft", "viewright", "tracktop", "cursorpos", "scrollWhenPlaying", "scrollSmoothly",
    "keepCursorOnScreen", "loopPlayback", "snapToTimecode", "filterAreaWidth", "sidePanelsWidth",
    "sidePanelsShown", "sidePanelsCount", "currentSidePanel", "enabledTrackTags",
    "disabledSearchLibraries", "rackEditorHeight", "searchPanelTagHeight", "tempoTrackVisible",
    "midiControllerHeight", "midiVelocityHeight", "stepVelocityHeight", "stepVelocityVisible",
    "showTaggedTracks", "minimalTransportBar"
};

void EditViewState::stripViewOnlyAttributes (juce::XmlElement& e)
{
    // Works on the given element alone, not on its children. Removing an attribute that is absent
    // does nothing.
    for (auto* name : viewOnlyAttributes)
        e.removeAttribute (name);
}

bool EditViewState::isViewOnlyAttribute (const juce::Identifier& name)
{
    for (auto* n : viewOnlyAttributes)
        if (name.toString() == n)
            return true;

    return false;
}

//==============================================================================
void EditViewState::setCursorPosition (double time, bool followWithView)
{
    // Setting the same position again ends here, without scrolling, timer or change to the insert
    // point.
    if (! isFiniteTime (time) || time == cursorPosition.get())
        return;

    auto newPos = juce::jmax (time, 0.0);

    if (newPos != cursorPosition.get())
        cursorPosition = newPos;

    // The insert point follows the cursor unless something holds the lock; then it keeps its time
    // and its place relative to the selection.
    if (insertPointLock == 0)
    {
        insertPointTime = juce::jmax (cursorPosition.get(), 0.0);
        insertAfterSelection = false;
    }

    startCursorTimer();

    // Read before any scrolling, so the width handed to keepCursorInsideMargins is the one the
    // user had.
    auto left = viewLeft.get(), right = viewRight.get();
    auto width = right - left;
    auto margin = 0.05 * width;

    if (followWithView && scrollWhenPlaying.get() && ! ApplicationServices::get().isMouseButtonDown())
    {
        // While recording, the view moves in pages even when smooth scrolling is on.
        if (scrollSmoothly.get() && ! edit.getTransport().isRecording())
        {
            // Either mark may be the later one, as setMarkedRegionStart shows, so they are put in
            // order first.
            auto earlierMark = juce::jmin (markIn.get(), markOut.get());
            auto laterMark = juce::jmax (markIn.get(), markOut.get());

            // The whole loop is in view: nothing to follow.
            if (loopPlayback.get() && earlierMark >= left && right > laterMark)
                return;

            // Moves 30 % of the way towards keeping the cursor at 35 % of the width.
            auto x = time - 0.35 * width;

            // Scrolls forwards only, and only while the Edit goes on past the right edge. With a
            // view of 0 to 10 and the cursor at 8, x is 4.5 and the view moves by 1.35. Within
            // half a second of the target it goes the whole way, since steps of 30 % would never
            // quite arrive.
            if (x > left && edit.getLength() > right)
                scrollTimeBy (x > left + 0.5 ? (0.3 * x + 0.7 * left) - left : x - left);
        }
        else if (cursorPosition.get() > right - margin)
        {
            // Pages by 90 % of the width, so a tenth of the old view stays visible. For 0 to 37
            // the margin is 1.85; a cursor past 35.15 gives 33.3 to 70.3.
            setVisibleTimeRange (left + 0.9 * width, right + 0.9 * width, true);
        }
    }

    // A cursor placed without following is brought into view regardless of the setting; a followed
    // one only when scrolling is on.
    if (! followWithView || scrollWhenPlaying.get())
        keepCursorInsideMargins (width, margin);
}

// Reads the edges again, as the caller may just have scrolled. With a view of 0 to 37 and the
// cursor at 50, the range becomes 14.85 to 51.85, which puts the cursor one margin from the right
// edge at the same width.
void EditViewState::keepCursorInsideMargins (double width, double margin)
{
    auto pos = cursorPosition.get();

    if (pos > viewRight.get() - margin)
        setVisibleTimeRange (pos - width + margin, pos + margin, true);
    else if (pos < viewLeft.get() + margin)
        setVisibleTimeRange (pos - margin, pos + width - margin, true);
}

juce::Value EditViewState::getCursorPositionAsValue()
{
    // Bound directly to the property: a write through this Value bypasses the limit, insert point
    // and timer of setCursorPosition.
    return cursorPosition.getPropertyAsValue();
}

void EditViewState::setMarkIn (double t)
{
    // The upper limit lies 129600 seconds, or 36 hours, past the end of the Edit, so marks may
    // stand in empty time. A time that is not finite leaves the mark as it was.
    if (isFiniteTime (t))
        markIn = juce::jlimit (0.0, edit.getLength() + 129600.0, t);
}

void EditViewState::setMarkOut (double t)
{
    if (isFiniteTime (t))
        markOut = juce::jlimit (0.0, edit.getLength() + 129600.0, t);
}

void EditViewState::setMarkInAndOut (double in, double out)
{
    setMarkIn (in);
    setMarkOut (out);
}

void EditViewState::setMarkedRegionEnd (double t)
{
    if (! isFiniteTime (t))
        return;

    t = juce::jmax (t, 0.0);
    // Both arguments are worked out before either mark is written. With marks at 4 and 8, an end
    // of 6 gives 4 to 6, and an end of 2 gives an empty region at 2.
    setMarkInAndOut (juce::jmin (t, juce::jmin (markIn.get(), markOut.get())), t);
}

void EditViewState::setMarkedRegionStart (double t)
{
    if (! isFiniteTime (t))
        return;

    t = juce::jmax (t, 0.0);
    // The time being set goes into markOut here too, so markIn takes the later end: marks 4 and 8
    // with a start of 6 give markIn 8 and markOut 6. Code that reads the marks has to order them
    // itself.
    setMarkInAndOut (juce::jmax (t, juce::jmax (markIn.get(), markOut.get())), t);
}

void EditViewState::setSnapToTimecode (bool b)
{
    snapToTimecode = b;

    if (auto* ecm = surfacesFollowing (edit))
        ecm->snapChanged (b);
}

void EditViewState::setScrollWhenPlaying (bool b)
{
    scrollWhenPlaying = b;

    // Asked even when nothing changed: a surface may show the switch out of step.
    if (auto* ecm = surfacesFollowing (edit))
        ecm->updateAllDevices();
}

void EditViewState::setScrollSmoothly (bool b)
{
    scrollSmoothly = b;
}

void EditViewState::setLoopPlayback (bool b)
{
    if (b == loopPlayback.get())
        return;

    auto& transport = edit.getTransport();

    // A running recording is stopped, and kept, before the loop state changes under it.
    if (transport.isRecording())
    {
        const bool discardRecordings = false, clearDevices = false, canSendMMCStop = true,
                   invertReturnToStartPosSelection = false;
        transport.stop (discardRecordings, clearDevices, canSendMMCStop, invertReturnToStartPosSelection);
    }

    loopPlayback = b;

    if (auto* ecm = surfacesFollowing (edit))
        ecm->loopChanged (b);
}

//==============================================================================
void EditViewState::setVisibleTimeRange (double start, double end, bool keepCursorInView)
{
    // Refuses the whole request and leaves the view as it is. Zooming in too far therefore stops
    // at the last accepted range.
    if (! isFiniteTime (start) || ! isFiniteTime (end) || ! (end - start > minimumVisibleWidth))
        return;

    if (limitStartToMinusOne && start < -1.0)
    {
        // The range is shifted, not cut: -3 to 34 becomes -1 to 36. The end has to be computed
        // first, while start still holds the requested value.
        end = (end - start) - 1.0;
        start = -1.0;
    }

    if (end > maximumVisibleEnd)
    {
        // Shifts back by the excess to keep the width; only a range too wide to fit after -1 gets
        // narrower. Here start comes first because it needs the old end.
        start = juce::jmax (-1.0, maximumVisibleEnd - (end - start));
        end = maximumVisibleEnd;
    }

    // Within a sample of 0 at 44.1 kHz counts as 0.
    if (std::abs (start) < 2.2675736961451248e-05)
        start = 0.0;

    if (start == viewLeft.get() && end == viewRight.get())
        return;

    if (start != viewLeft.get())    viewLeft = start;
    if (end != viewRight.get())     viewRight = end;

    if (keepCursorInView && keepCursorOnScreen.get() && end < maximumVisibleEnd - 5.0
         && ! edit.getTransport().isPlaying())
    {
        auto margin = 0.02 * (end - start);
        // Near time 0 the left margin is dropped. A view of 0 to 50 has a margin of 1 but a low of
        // 0, so a cursor at 0 is not pushed to 1; for 10 to 60 the low is 11.
        auto low = margin <= start ? start + margin : start;
        auto pos = cursorPosition.get();

        // Written directly, not through setCursorPosition: the insert point stays.
        if (pos < low)
        {
            cursorPosition = start + margin;
            startCursorTimer();
        }
        else if (pos > end - margin)
        {
            cursorPosition = end - margin;
            startCursorTimer();
        }
    }
}

void EditViewState::scrollTimeBy (double delta)
{
    // Moving both edges by the same amount keeps the width. A delta that is not finite is refused
    // by setVisibleTimeRange.
    if (delta != 0.0)
        setVisibleTimeRange (viewLeft.get() + delta, viewRight.get() + delta, true);
}

void EditViewState::ensureTimeVisible (double t)
{
    if (! isFiniteTime (t))
        return;

    auto width = viewRight.get() - viewLeft.get();
    auto margin = 0.05 * width;

    // Scrolls just far enough, without zooming: in a view of 0 to 40 the margin is 2, so time 50
    // gives 12 to 52.
    if (t + margin > viewRight.get())
        setVisibleTimeRange (t + margin - width, t + margin, true);
    else if (t - margin < viewLeft.get())
        setVisibleTimeRange (t - margin, t - margin + width, true);
}

void EditViewState::zoomAroundTime (float factor, double centre, bool keepCursorVisible)
{
    if (! std::isfinite (factor) || factor <= 0.0f || ! isFiniteTime (centre))
        return;

    // The centre keeps its relative place on screen, and factors below 1 zoom in. A view of 0 to
    // 40 with centre 10 and factor 0.5 becomes 5 to 25.
    auto newStart = centre + (viewLeft.get() - centre) * factor;
    auto newEnd = centre + (viewRight.get() - centre) * factor;

    if (keepCursorVisible)
    {
        // Continuing that example with the cursor at 30: the margin is 0.5, so the range shifts by
        // 5.5 to 10.5 to 30.5. The zoomed width stays; the centre gives way.
        auto margin = 0.025 * (newEnd - newStart);
        auto pos = cursorPosition.get();
        auto shift = 0.0;

        if (newStart > pos - margin)
            shift = (pos - margin) - newStart;
        else if (pos + margin > newEnd)
            shift = (pos + margin) - newEnd;

        newStart += shift;
        newEnd += shift;
    }

    setVisibleTimeRange (newStart, newEnd, true);
}

void EditViewState::zoomToShowWholeEdit()
{
    // Two seconds of space on each side. Content from 0 to 30 asks for -2 to 32, which becomes -1
    // to 33 when limitStartToMinusOne is set.
    setVisibleTimeRange (edit.getFirstClipStart() - 2.0, edit.getLength() + 2.0, true);
}

void EditViewState::setViewWidthInPixels (int width)
{
    // A width of 0, as before a first layout, counts as 1 to avoid dividing by zero. The result is
    // no tree property, so TreeWatcher cannot hear it and the grid is dropped here.
    auto newSecondsPerPixel = (viewRight.get() - viewLeft.get()) / juce::jmax (1, width);

    if (newSecondsPerPixel != secondsPerPixel)
    {
        secondsPerPixel = newSecondsPerPixel;
        invalidateSnapGrid();
    }
}

//==============================================================================
TimeDisplayFormat EditViewState::getTimeDisplayFormat() const
{
    return edit.getTimecodeFormat();
}

SnapGrid EditViewState::getSnapGridForZoom()
{
    if (snapGridValid)
        return cachedSnapGrid;

    // The tempo at the left edge of the view decides the grid for the whole view. Without a tempo
    // a default grid is returned but not cached, so the next call tries again.
    auto* tempo = edit.getTempoSequence().getTempoAt (viewLeft.get());

    if (tempo == nullptr)
        return {};

    cachedSnapGrid = SnapGrid::chooseSnapLevel (getTimeDisplayFormat(), secondsPerPixel, *tempo);
    snapGridValid = true;
    return cachedSnapGrid;
}

double EditViewState::getSnappedTime (double t, bool invertSnap)
{
    // invertSnap reverses the setting for one call: the time is snapped when exactly one of the
    // two is true.
    if (snapToTimecode.get() != invertSnap)
        return SnapGrid::snapTimeToGrid (getSnapGridForZoom(), t, edit.getTempoSequence());

    return t;
}

double EditViewState::snapTimeDown (double t, bool invertSnap)
{
    if (snapToTimecode.get() != invertSnap)
        return SnapGrid::roundTimeDown (getSnapGridForZoom(), t, edit.getTempoSequence());

    return t;
}

double EditViewState::snapTimeUp (double t)
{
    if (snapToTimecode.get())
        return SnapGrid::roundTimeUp (getSnapGridForZoom(), t, edit.getTempoSequence());

    return t;
}

//==============================================================================
void EditViewState::startCursorTimer()
{
    // One surface update and one automation update for a burst of cursor moves.
    if (! isTimerRunning())
        startTimer (1);
}

void EditViewState::timerCallback()
{
    // Makes the timer fire once. It stops before the updates, so a cursor move they cause can
    // start it again.
    stopTimer();

    if (auto* ecm = ExternalControllerManager::getInstanceWithoutCreating())
        if (ecm->getCurrentViewState() == this)
            ecm->editPositionChanged (edit.getTransport().getPosition(), &edit);

    updateParametersAtCursor();
}

void EditViewState::updateParametersAtCursor()
{
    auto time = cursorPosition.get();

    // A plug-in that its own per-block update moved lately needs no offer.
    auto offer = [time] (AudioFilter* f)
    {
        // The null test serves the master volume filter, which is passed in directly below.
        if (f != nullptr && f->isAutomationActive() && ! f->wasUpdatedRecently())
            f->updateAutomatableParamPosition (time);
    };

    auto offerAll = [&offer] (const juce::Array<AudioFilter*>& filters)
    {
        for (auto* f : filters)
            offer (f);
    };

    auto tracks = collectAllTracks (edit);

    for (auto* t : tracks)
        offerAll (t->getPluginList().getFilters());

    for (auto* t : tracks)
    {
        if (auto* audioTrack = dynamic_cast<AudioTrack*> (t))
        {
            auto& clips = audioTrack->getClips();

            // Only audio tracks are searched for clips, and a clip may have no plug-in list.
            for (int i = clips.size(); --i >= 0;)
                if (auto* list = clips.getUnchecked (i)->getPluginList())
                    offerAll (list->getFilters());
        }
    }

    offerAll (edit.getMasterPluginList().getFilters());
    offerAll (edit.getRackList().getAllPlugins());
    offer (edit.getMasterVolumeFilter());
}

//==============================================================================
juce::StringArray EditViewState::getSidePanelPageNames() const
{
    if (currentSidePanel.get().isEmpty())
        return {};

    // Slots are separated by commas, so a page name must not contain one: it would read back as
    // two slots.
    return juce::StringArray::fromTokens (currentSidePanel.get(), ",", {});
}

juce::String EditViewState::getSidePanelPageName (int slot) const
{
    // A StringArray gives an empty string for an index outside its range, so any slot number may
    // be asked for.
    return getSidePanelPageNames()[slot];
}

void EditViewState::setSidePanelPageName (int slot, const juce::String& name)
{
    auto names = getSidePanelPageNames();

    // A slot outside the list appends instead of padding: with two pages, slot 5 becomes the
    // third.
    if (juce::isPositiveAndBelow (slot, names.size()))
        names.set (slot, name);
    else
        names.add (name);

    currentSidePanel = names.joinIntoString (",");
}

void EditViewState::insertSidePanelSlot (int index)
{
    auto names = getSidePanelPageNames();
    index = juce::jlimit (0, names.size(), index);
    // The new slot repeats the page to its left: inserting at 1 in "a,b" gives "a,a,b". At 0 there
    // is no left neighbour, so the new slot is empty.
    names.insert (index, names[index - 1]);
    currentSidePanel = names.joinIntoString (",");
}

void EditViewState::removeSidePanelSlot (int index)
{
    auto names = getSidePanelPageNames();

    if (! juce::isPositiveAndBelow (index, names.size()))
        return;

    names.remove (index);
    // Only the list of names changes; sidePanelsCount is a value of its own and is not adjusted
    // here or when inserting.
    currentSidePanel = names.joinIntoString (",");
}

} // namespace fervaline_engine

/*
 * Keeps one row and one resize bar for each shown track, stacks them vertically, and handles the
 * grid, mouse drags, marquee selection and file drops over them. A layout pass in resized() first
 * makes the row list agree with the Edit, then gives rows and bars their bounds; rowsChanged()
 * asks that pass to refresh the rows' contents as well. The rows and resizers arrays run in
 * parallel, so an index must mean the same track in both. Time and x are converted through the
 * time bar's visible range and the current column layout. Mouse drags go to the time bar unless
 * Alt started a marquee, which lasts until the mouse is released.
 */
#include "TrackComponentHolder.h"
#include "AdvancedComponentAnimator.h"
#include "AutoShowZone.h"
#include "CurrentQuantiseLevelComp.h"
#include "DragStepYield.h"
#include "MarquisComponent.h"
#include "StripWindow.h"
#include "TimeBar.h"
#include "TrackComponent.h"
#include "TrackItemHolder.h"
#include "TrackResizerComp.h"
#include "../ColourVariables.h"
#include "../workspace/FileImport.h"
#include "../mainwindow/EditTab.h"
#include "../mainwindow/HoverZones.h"

#include <utility>
#include <vector>

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TimeText.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackItem.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/view/fervaline_TrackManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_DirectPixelFills.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>

#include <unordered_map>
#include <unordered_set>

using namespace fervaline_engine;

namespace
{
    const char* const interestingFiles = "*.wav;*.aiff;*.aif;*.ogg;*.mp3;*.mid;*.midi;*.flac;*.au;*.voc;*.caf;*.w64;*.rx2;*.rcy;*.rex";
    const char* const audioFiles = "*.wav;*.aiff;*.aif;*.ogg;*.mp3;*.flac;*.au;*.voc;*.caf;*.w64;*.rx2;*.rcy;*.rex";
    const char* const midiFiles = "*.midi;*.mid";

    // Keeps the order of collectAllTracks() and leaves out tracks of other types, such as folders.
    // Shown or hidden makes no difference here.
    juce::Array<AudioTrack*> getAudioTracks (const Edit& edit)
    {
        juce::Array<AudioTrack*> result;

        for (auto* t : collectAllTracks (edit))
            if (auto* at = dynamic_cast<AudioTrack*> (t))
                result.add (at);

        return result;
    }

    // hasFileExtension() takes a list split by semicolons, so removing the stars is enough:
    // "*.midi;*.mid" becomes ".midi;.mid". The comparison ignores case, so "TAKE.MID" matches too.
    bool matches (const juce::String& path, const char* patterns)
    {
        return juce::File (path).hasFileExtension (juce::String (patterns).removeCharacters ("*"));
    }
}

//==============================================================================
/** Hands a change of an input device's settings to the rows' input blocks. */
struct TrackComponentHolder::InputDeviceWatcher  : private juce::ValueTree::Listener
{
    // A juce::ValueTree keeps its listeners on the particular object they were added to, not on
    // the data it shares with its copies. The watcher therefore holds its own ValueTree member and
    // adds and removes itself on that same object.
    InputDeviceWatcher (TrackComponentHolder& s, const juce::ValueTree& editState)  : stack (s), state (editState)
    {
        state.addListener (this);
    }

    ~InputDeviceWatcher() override      { state.removeListener (this); }

    // Changes in child trees are reported to a listener on the parent too, so this is called for
    // property changes throughout the Edit's state. The type test keeps the rows from being
    // updated for the unrelated ones.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override
    {
        if (tree.hasType (IDs::INPUTDEVICE))
            for (auto* r : stack.rows)
                r->updateInputBlocks();
    }

    TrackComponentHolder& stack;
    juce::ValueTree state;
};

//==============================================================================
TrackComponentHolder::TrackComponentHolder (Edit& e, StripWindow& w, TimeBar& tb, SelectionManager& sm)
    : TrackDragTarget (w.getEditViewState(), &sm), edit (e), stripWindow (w), timeBar (tb), selectionManager (sm)
{
    // The plug-in area has two separate values: where it starts, as a share of the width, and how
    // far it is slid in, from 0 to 1. It begins fully in or fully out; only animatePluginArea()
    // gives it values between.
    pluginAreaStart = TrackStackColumns::filterAreaWidthToStart (viewState.filterAreaWidth.get());
    pluginAreaShown = viewState.filtersVisible.get() ? 1.0f : 0.0f;
    // An opaque component has to paint every pixel of its area, as nothing behind it is drawn.
    // paint() keeps to this by filling whatever the opaque rows don't cover.
    setOpaque (true);
    setWantsKeyboardFocus (true);
    inputDeviceWatcher = std::make_unique<InputDeviceWatcher> (*this, edit.state);
}

TrackComponentHolder::~TrackComponentHolder()
{
    // The zone was registered with this component, so it has to go before the component does. The
    // tab is found through the parent chain, and the flag skips a stack that was never laid out
    // inside a tab.
    if (auto* tab = findParentComponentOfClass<EditTab>(); tab != nullptr && hoverZoneRegistered)
        tab->getHoverZones().removeZone (filtersZone);

    // The watcher goes first because its callback walks the rows, and a state change arriving
    // while they are being deleted would reach dead ones.
    inputDeviceWatcher = nullptr;
    marquee = nullptr;
    resizers.clear();
    rows.clear();
}

//==============================================================================
void TrackComponentHolder::updateTracks()
{
    updateRows (true);
}

// Brings the row list in line with the Edit, then updates the contents of each row. It sets no
// bounds; those come from resized(), which calls this when a refresh is pending.
void TrackComponentHolder::updateRows (bool refreshEachRow)
{
    std::unordered_set<const TrackComponent*> made;
    updateRowList (&made);

    // A row made just now has read its warning and its blocks: it only needs its clips placed.
    for (auto* r : rows)
    {
        r->updateClipPositions (refreshEachRow && ! made.contains (r));
        r->refreshHeader();
    }

    updateSeparator();
}

bool TrackComponentHolder::isOnScreen (const TrackComponent& row) const
{
    return row.getBounds().intersects (getLocalBounds());
}

// True only if the component is outside the view both before and after the move. One leaving the
// view must still be moved, or it would stay painted at its old place, and one entering must be
// moved to appear.
bool TrackComponentHolder::staysOffScreen (const juce::Component& c, juce::Rectangle<int> newBounds) const
{
    const auto area = getLocalBounds();
    // A row never placed counts as off screen too: the first layout of a big Edit lays out only
    // the rows it shows (an empty rectangle intersects nothing).
    return ! c.getBounds().intersects (area) && ! newBounds.intersects (area);
}

// The flag has to be set before resized(), which reads and clears it. The result is a full refresh
// of the rows followed by a layout in the same call.
void TrackComponentHolder::rowsChanged()
{
    rowRefreshPending = true;
    resized();
}

// Walks the tracks and rows side by side, with k counting shown tracks. For tracks A, B (hidden),
// C and rows A, C, it compares A with row 0 and C with row 1 and ends with k = 2, a match.
bool TrackComponentHolder::rowsMatch (const juce::Array<Track*>& allTracks) const
{
    auto& manager = viewState.getTrackManager();
    int k = 0;

    for (auto* t : allTracks)
    {
        if (! manager.isTrackShown (*t))
            continue;

        if (k >= rows.size() || &rows.getUnchecked (k)->getTrack() != t)
            return false;

        ++k;
    }

    // Catches rows left over at the end, whose tracks are now hidden or gone: the loop above finds
    // no fault with them, as it stops at the last shown track.
    return k == rows.size();
}

// Removes rows whose tracks are hidden or gone, makes rows for newly shown tracks and puts the
// rest in track order. Rows that stay are reused rather than rebuilt. When made is not null it
// receives the new rows, so that the caller can spare them a second refresh.
void TrackComponentHolder::updateRowList (std::unordered_set<const TrackComponent*>* made)
{
    auto allTracks = collectAllTracks (edit);

    // Most layouts (a scroll, a height) find every row in place.
    if (rowsMatch (allTracks))
        return;

    auto& manager = viewState.getTrackManager();

    std::unordered_map<Track*, bool> shown;
    shown.reserve ((size_t) allTracks.size());

    for (auto* t : allTracks)
        shown[t] = manager.isTrackShown (*t);

    // Runs backwards so that removing an entry doesn't shift those still to be checked. A row's
    // track is used only as an address to look up, which also finds rows whose track has left the
    // Edit.
    for (int i = rows.size(); --i >= 0;)
    {
        auto found = shown.find (&rows.getUnchecked (i)->getTrack());

        if (found == shown.end() || ! found->second)
        {
            // The bar and the row leave at the same index, which keeps the two arrays paired.
            resizers.remove (i);
            rows.remove (i);
        }
    }

    std::unordered_map<Track*, TrackComponent*> rowOf;
    rowOf.reserve ((size_t) rows.size());

    for (auto* r : rows)
        rowOf[&r->getTrack()] = r;

    // The counter runs over the tracks that have rows, so a row is moved only when it is out of
    // place (counting hidden tracks too would move rows on every rebuild).
    int k = 0;

    for (auto* t : allTracks)
    {
        auto found = rowOf.find (t);
        TrackComponent* row = found != rowOf.end() ? found->second : nullptr;

        if (row == nullptr)
        {
            // A hidden track has lost its row in the loop above, so it arrives here with none and
            // is passed over without advancing k.
            if (! shown[t])
                continue;

            row = rows.add (new TrackComponent (*t, viewState, selectionManager));

            if (made != nullptr)
                made->insert (row);

            auto* resizer = resizers.add (new TrackResizerComp (*t, viewState));
            addAndMakeVisible (row);
            addAndMakeVisible (resizer);
        }

        // A new row was appended at the end and is moved up to its place here. With rows A, C and
        // a new B between them, the array is A, C, B when k is 1; moving index 2 to 1 gives A, B,
        // C. The bar makes the same move, which relies on both having been appended together.
        if (rows.getUnchecked (k) != row)
        {
            auto from = rows.indexOf (row);
            auto to = juce::jmin (k, rows.size() - 1);
            rows.move (from, to);
            resizers.move (from, to);
        }

        ++k;
    }
}

// Marks the bar of a shown marker or tempo track as the separator. If both are found the later one
// wins, since each match overwrites the last. With no match the pointer stays null, and the loop
// clears the flag on the bars.
void TrackComponentHolder::updateSeparator()
{
    Track* separatorTrack = nullptr;
    int visited = 0;
    auto& manager = viewState.getTrackManager();

    edit.forEachTrack ([&] (Track& t)
    {
        if ((t.state.hasType (IDs::MARKERTRACK) || t.state.hasType (IDs::TEMPOTRACK)) && manager.isTrackShown (t))
            separatorTrack = &t;

        // Gives true for the first four tracks and false at the fifth, so the search covers the
        // head of the track list rather than the whole Edit.
        return ++visited < 5;
    });

    for (auto* r : resizers)
        r->isSeparator = (&r->getTrack() == separatorTrack);
}

//==============================================================================
void TrackComponentHolder::resized()
{
    auto* tab = findParentComponentOfClass<EditTab>();

    // Done here and not in the constructor because the tab can be found only once this component
    // has been added below it. The flag keeps later layouts from registering the zone again.
    if (tab != nullptr && ! hoverZoneRegistered)
        registerHoverZone (tab->getHoverZones());

    // timeToX(), xToTime() and the grid read headerWidth from this, so it has to be up to date
    // before anything is placed with their help.
    columns = TrackStackColumns::compute (getWidth(), stripWindow.getWidth(), pluginAreaStart, pluginAreaShown);

    // Reads and clears the flag in one step, before the work starts, so a resized() called from
    // within the refresh doesn't begin a second one.
    const bool refreshEachRow = std::exchange (rowRefreshPending, false);

    if (refreshEachRow)
        updateRows (true);
    else
        updateRowList();

    updateSeparator();

    // Fetched after the row list is updated. The tops are indexed by position among all the
    // tracks, hidden ones included, which is why trackIndex is kept apart from the row index i.
    auto tops = viewState.getTrackTopPositions();
    auto allTracks = collectAllTracks (edit);
    auto& manager = viewState.getTrackManager();
    double runningY = 0.0;
    const int width = getWidth();
    int trackIndex = 0;

    for (int i = 0; i < rows.size(); ++i)
    {
        auto* row = rows.getUnchecked (i);
        auto* resizer = resizers.getUnchecked (i);
        auto& t = row->getTrack();
        auto h = manager.isTrackShown (t) ? t.getHeight() : 0.0;
        double top = 0.0;

        // The rows are in the tracks' order, so the track's index is found walking on.
        while (trackIndex < allTracks.size() && allTracks.getUnchecked (trackIndex) != &t)
            ++trackIndex;

        // Pinned rows don't scroll: they stack from the top of the view by their own heights, so
        // pinned tracks 30 and 50 high sit at 0 and 30. They are brought to the front because the
        // scrolled rows pass beneath them, each bar after its row so that it stays on top. The
        // false leaves keyboard focus where it is.
        if (t.isPinnedTrack())
        {
            row->toFront (false);
            resizer->toFront (false);
            top = runningY;
            runningY += h;
        }
        else
        {
            top = trackIndex < tops.size() ? tops.getUnchecked (trackIndex) : 0.0;
        }

        // Rows are added before their resizers, so each row already lies behind its bar. A row
        // (or bar) that was off screen and stays off screen keeps its old bounds until it comes
        // back: in a window on screen every changed bound costs the toolkit a round trip to the
        // X server (is the window minimised?), and a track scroll moved all of them.
        const juce::Rectangle<int> rowBounds (0, (int) top, width, juce::jmax (0, (int) (h - 2.0)));
        // The bar takes the last two pixels of the track's height. A track at 100 that is 50 high
        // has its row at 100 to 148 and its bar at 148 to 150.
        const juce::Rectangle<int> resizerBounds (0, (int) (top + h - 2.0), width, 2);

        if (! staysOffScreen (*row, rowBounds))
            row->setBounds (rowBounds);

        if (! staysOffScreen (*resizer, resizerBounds))
            resizer->setBounds (resizerBounds);

        // A row off screen is brought up to date when it shows again, not on every scroll step.
        if (! refreshEachRow)
        {
            if (isOnScreen (*row))
                row->refreshForLayout();
            else
                row->missedLayoutRefresh();
        }
    }

    if (tab != nullptr)
    {
        // Set again on each layout because both areas depend on the width. With a width of 1000
        // and a start of 0.8, the first is the 20 pixels just past the right edge and the second
        // runs from 800 to 1020, over the whole plug-in area.
        auto x = juce::roundToInt (width * pluginAreaStart);
        tab->getHoverZones().setZoneAreas (filtersZone, *this, { width, 0, 20, getHeight() },
                                           { x, 0, width - x + 20, getHeight() });
    }
}

void TrackComponentHolder::registerHoverZone (HoverZones& zones)
{
    // Resting at the right edge slides the plug-in area in (when the user lets panels show by
    // themselves); leaving it slides it out. With the side panels on the right, their zone keeps
    // it open.
    hoverZoneRegistered = true;
    setAutoShowZone (zones, filtersZone, *this, viewState.filtersVisible, StripWindow::panelHoverZone);
}

juce::Colour TrackComponentHolder::getBackgroundColour()
{
    return background;
}

// Cuts the opaque rows out of the clip region, then fills what is left. A row qualifies only if
// coversItsArea() holds for it, otherwise its transparent parts would show unpainted pixels.
void TrackComponentHolder::paint (juce::Graphics& g)
{
    // A row whose backdrop is opaque paints every pixel of its area over this fill (the stack's
    // colour included, at its rounded ends); filling beneath the rows on screen was a fifth of
    // the stack's painting. A scaled context gets the rows' layers, which are not opaque.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f)
    {
        const auto clip = g.getClipBounds();

        for (auto* r : rows)
            if (r->isVisible() && r->getBounds().intersects (clip) && r->coversItsArea())
                g.excludeClipRegion (r->getBounds());
    }

    if (! g.isClipEmpty())
        DirectPixelFills (g).fillAll (getBackgroundColour());
}

// Gives the lines as thin rectangles over the height of the clip, where a line's width stands for
// its strength: fillVerticalLines() turns a width of 0.2 into a fifth of the colour. The result is
// empty while the time bar has no width or shows no time, which also protects the divisions below.
juce::RectangleList<float> TrackComponentHolder::getGridLines (juce::Rectangle<int> clip) const
{
    juce::RectangleList<float> lines;
    lines.ensureStorageAllocated (200);

    const auto width = timeBar.getWidth();
    const auto length = timeBar.getVisibleLength();

    if (width <= 0 || length <= 0.0)
        return lines;

    const auto start = timeBar.getVisibleStart();
    const auto h = (float) clip.getHeight();
    const auto top = (float) clip.getY();

    // Half a pixel is added on either side so that a line centred on the edge of the clip is still
    // found. The range is then held to the view's limits, and to zero on the left, so no line
    // falls before time zero.
    auto t0 = xToTimeExact (clip.getX() - 0.5);
    auto t1 = juce::jmin (xToTimeExact (clip.getRight() + 0.5), viewState.viewRight.get());
    t0 = juce::jmax (t0, viewState.viewLeft.get() > 0.0 ? viewState.viewLeft.get() : 0.0);

    double previousX = -1.0e9;

    // Thins out crowded lines by their distance from the last one drawn. Under 4 pixels a line is
    // dropped, from 4 to 10 it is weakened in proportion. Beats of weight 0.08 spaced 8 pixels
    // apart have a gap of 4 and become 0.053, which is kept; at 7 pixels they would be 0.04, below
    // the limit of 0.05. A dropped line leaves previousX alone, so the next is measured from the
    // last line drawn.
    auto addLine = [&] (double time, float w)
    {
        auto x = columns.headerWidth + (time - start) * width / length;
        auto gap = x - previousX - 4.0;

        if (gap < 0.0)
            return;

        if (gap < 6.0)
            w *= (float) (gap / 6.0);

        if (w < 0.05f)
            return;

        previousX = x;
        lines.addWithoutMerging ({ (float) x - 0.5f, top, w, h });
    };

    const auto format = edit.getTimecodeFormat();

    if (format == TimeDisplayFormat::barsBeats)
    {
        auto& tempo = edit.getTempoSequence();
        int bar = 0;
        double beatInBar = 0.0;
        tempo.timeToBarsBeats (t0, bar, beatInBar);
        // Starts from the beginning of the bar holding t0, so the walk goes over whole beats;
        // those before t0 are skipped below. The small addition keeps a beat computed as
        // 7.9999999999 from being floored to 7.
        auto beat = std::floor (tempo.timeToBeats (tempo.barsBeatsToTime (bar, 0.0)) + 1.0e-9);

        // A guard against a tempo map that would give more lines than pixels.
        for (int n = 0; n < 100000; ++n, beat += 1.0)
        {
            auto time = tempo.beatsToTime (beat);

            if (time > t1)
                break;

            if (time < t0)
                continue;

            int b = 0;
            double within = 0.0;
            tempo.timeToBarsBeats (time, b, within);
            auto rounded = juce::roundToInt (within);
            auto numerator = 4;

            if (auto* sig = tempo.getTimeSigAt (time))
                numerator = juce::jmax (1, sig->numerator.get());

            // A bar line is stronger than a beat line. Rounding can carry a beat just short of the
            // bar line up to the numerator, such as 3.9999 to 4 in 4/4, so multiples of the
            // numerator count as bar lines as well as 0.
            addLine (time, (rounded == 0 || rounded % numerator == 0) ? 0.2f : 0.08f);
        }
    }
    else
    {
        // Lines fall on multiples of 2 whatever the clip, so partial repaints agree on where they
        // are. From t0 = 3.1 the loop starts at 2, skips it, and draws the first line at 4.
        for (auto time = std::floor (t0 / 2.0) * 2.0; time < t1; time += 2.0)
            if (time >= t0)
                addLine (time, 0.15f);
    }

    return lines;
}

// Runs after the rows have painted, so the drop band and the grid lie over them.
void TrackComponentHolder::paintOverChildren (juce::Graphics& g)
{
    if (isDragOver() && ! getDragItems().isEmpty())
    {
        // The band below the last track where a drop makes a new track.
        auto tops = viewState.getTrackTopPositions();
        auto band = juce::Rectangle<int> (0, tops.isEmpty() ? 0 : (int) tops.getLast(), getWidth(), dropBandHeight);
        g.setColour (glow.withAlpha (0.2f));
        g.fillRect (band);
        drawDropIndicator (g, band);
    }

    auto clip = g.getClipBounds();

    if (edit.getTimecodeFormat() != TimeDisplayFormat::barsBeats)
        g.reduceClipRegion (columns.headerWidth, 0, juce::jmax (0, columns.clipAreaRight - columns.headerWidth), getHeight());

    auto lines = getGridLines (clip);

    if (! lines.isEmpty())
        fillVerticalLines (g, lines, dark.overlaidWith (light.withMultipliedAlpha (0.7f)));
}

// The local names columns and rows hide the members of the same name here: they are the pixel
// columns to fill and the range of pixel rows they share.
void TrackComponentHolder::fillVerticalLines (juce::Graphics& g, const juce::RectangleList<float>& lines, juce::Colour colour)
{
    // Each pixel column a line covers in part is filled at that share of the colour: what an
    // anti-aliased fill of the lines gives, without building an edge table of the whole height
    // for every repaint. Lines over the same rows are filled together, a pixel row at a time.
    DirectPixelFills fills (g);
    std::vector<DirectPixelFills::Column> columns;
    juce::Range<int> rows;

    for (auto& line : lines)
    {
        const auto lineRows = juce::Range<int>::withStartAndLength (juce::roundToInt (line.getY()), juce::roundToInt (line.getHeight()));

        if (lineRows != rows)
        {
            // The lines gathered so far belong to the old range of rows, so they are filled before
            // the range changes. The call after the loop fills the last group.
            fills.fillColumns (rows, columns);
            columns.clear();
            rows = lineRows;
        }

        const auto left = line.getX(), right = line.getRight();

        for (auto column = (int) std::floor (left); (float) column < right; ++column)
        {
            // The part of this pixel column that the line covers. A line from 99.9 to 100.1 gives
            // 0.1 to column 99 and 0.1 to column 100; one from 99.5 to 99.7 gives 0.2 to column 99
            // alone.
            const auto covered = juce::jmin (right, (float) column + 1.0f) - juce::jmax (left, (float) column);

            if (covered > 0.0f)
                columns.push_back ({ column, colour.withMultipliedAlpha (juce::jmin (1.0f, covered)) });
        }
    }

    fills.fillColumns (rows, columns);
}

//==============================================================================
double TrackComponentHolder::xToTimeExact (double x) const
{
    auto width = timeBar.getWidth();

    if (width <= 0)
        return timeBar.getVisibleStart();

    return (x - columns.headerWidth) * timeBar.getVisibleLength() / width + timeBar.getVisibleStart();
}

double TrackComponentHolder::xToTime (int x)
{
    return xToTimeExact (x);
}

// The inverse of xToTimeExact(), rounded to a pixel. With a header of 100, a time bar 800 wide and
// 16 units visible from 4, time 12 gives 8 * 800 / 16 + 100 = 500, and x = 500 gives 12 again. A
// time that isn't finite, or an empty visible range, gives the left edge of the clip area.
int TrackComponentHolder::timeToX (double t)
{
    auto length = timeBar.getVisibleLength();

    if (length <= 0.0 || ! std::isfinite (t))
        return columns.headerWidth;

    auto x = (t - timeBar.getVisibleStart()) * timeBar.getWidth() / length;
    // Clamped before the cast because converting a double outside the range of int is undefined,
    // and a far-off time at high zoom can get there.
    return columns.headerWidth + (int) std::nearbyint (juce::jlimit (-1.0e9, 1.0e9, x));
}

// Accepts the area from the last top position downwards, the same edge that paintOverChildren()
// uses for its band, so the highlight and the test agree.
bool TrackComponentHolder::isDropAllowedAt (int x, int y)
{
    auto tops = viewState.getTrackTopPositions();
    auto bottom = tops.isEmpty() ? 0.0 : tops.getLast();
    return x >= 0 && x < getWidth() && y >= bottom;
}

int TrackComponentHolder::trackPositionToY (double position) const
{
    return (int) viewState.trackPositionToY (position);
}

void TrackComponentHolder::repaintClipArea()
{
    repaint (columns.headerWidth, 0, juce::jmax (0, columns.clipAreaRight - columns.headerWidth), getHeight());
}

//==============================================================================
void TrackComponentHolder::clipPositionsChanged (Track* t)
{
    for (auto* r : rows)
    {
        if (t != nullptr && &r->getTrack() != t)
            continue;

        if (t != nullptr || isOnScreen (*r))
            r->updateClipPositions (false);
        else
            r->missedLayoutRefresh();
    }
}

TrackComponent* TrackComponentHolder::findTrackComponentFor (Track* t) const
{
    for (auto* r : rows)
        if (&r->getTrack() == t)
            return r;

    return nullptr;
}

TrackComponent* TrackComponentHolder::findTrackComponentAt (int x, int y) const
{
    for (auto* r : rows)
        if (r->getBounds().contains (x, y))
            return r;

    return nullptr;
}

void TrackComponentHolder::updateInputDisplays()
{
    for (auto* r : rows)
        r->refreshInputDisplays();
}

void TrackComponentHolder::refreshMuteSoloIndicators()
{
    selectionManager.sendChangeMessage();

    for (auto* r : rows)
        r->refreshMuteSolo();

    repaint (columns.clipAreaRight, 0, juce::jmax (0, getWidth() - columns.clipAreaRight), getHeight());
}

// A component is told of a resize only when its size changes. While the plug-in area slides, the
// rows keep their size but their inner columns move, so their resized() is called directly.
void TrackComponentHolder::resizeAllRows()
{
    resized();

    for (auto* r : rows)
        r->resized();
}

// Slides the plug-in area in or out, laying out the stack and its parent at each step. The
// direction is read from filtersVisible each time, so switching it midway changes the course of
// the running animation.
void TrackComponentHolder::animatePluginArea()
{
    // The callback can outlive this component. The safe pointer becomes null when the component is
    // deleted, and the callback then returns false without touching it.
    juce::Component::SafePointer<TrackComponentHolder> safe (this);

    AdvancedComponentAnimator::getInstance()->animateWithCallback (this, [safe] (juce::Component*, float p)
    {
        if (safe == nullptr)
            return false;

        // p is the progress. Sliding in follows a quarter sine, quick at first and gentle at the
        // end, so p = 0.5 gives about 0.71; sliding out is linear and gives 0.5.
        safe->pluginAreaShown = safe->viewState.filtersVisible.get() ? std::sin (p * juce::MathConstants<float>::halfPi)
                                                                     : 1.0f - p;
        safe->resizeAllRows();

        if (auto* parent = safe->getParentComponent())
            parent->resized();

        return true;
    }, 333, 1.0, 1.0);
}

void TrackComponentHolder::updateCurveEditors()
{
    for (auto* r : rows)
        r->refreshCurveEditor();
}

void TrackComponentHolder::showTrackAndTimeRange (int firstTrack, int lastTrack, double start, double end)
{
    viewState.showTrackAndTimeRange (firstTrack, lastTrack, getHeight(), start, end);
}

juce::Rectangle<int> TrackComponentHolder::getClipDragArea() const
{
    auto area = getLocalBounds().withTrimmedTop (timeBar.getHeight());

    for (int i = rows.size(); --i >= 0;)
    {
        if (rows.getUnchecked (i)->getTrack().isPinnedTrack())
        {
            area.removeFromTop (rows.getUnchecked (i)->getHeight());
            break;
        }
    }

    return area;
}

//==============================================================================
juce::String TrackComponentHolder::getTooltip()
{
    // The suffix is joined on after the translation, so it stays the same whatever the language.
    return TRANS ("Drag to move the cursor, drag with the right button to zoom in/out") + "$stripwindowbackground";
}

juce::MouseCursor TrackComponentHolder::getMouseCursor()
{
    auto mods = juce::ModifierKeys::getCurrentModifiers();
    auto x = getMouseXYRelative().x;

    if (x >= columns.headerWidth && x < columns.clipAreaRight)
    {
        if (mods.isAltDown() && ! mods.isCtrlDown())
            return juce::MouseCursor::CrosshairCursor;

        if (! mods.isAltDown() && ! mods.isShiftDown() && ! mods.isRightButtonDown()
             && ! (isLeftButtonDrag && timeBar.isDragInProgress()))
            return juce::MouseCursor::DraggingHandCursor;
    }

    return juce::MouseCursor::NormalCursor;
}

void TrackComponentHolder::mouseDown (const juce::MouseEvent& e)
{
    // Remembered for the whole gesture: mouseDrag() and mouseUp() go by where the press began, not
    // by where the mouse is now.
    mouseDownInClipArea = e.x < columns.clipAreaRight;

    if (! mouseDownInClipArea)
        return;

    // Repeats drag events while the mouse is held still, which lets updateMarquee() go on
    // scrolling when the pointer rests near an edge.
    juce::Desktop::getInstance().beginDragAutoRepeat (40);

    if (e.mods.isAltDown())
    {
        updateMarquee (e.getPosition(), e.mods);
        return;
    }

    // Converts to the time bar's coordinates, which requires both components' positions to be
    // measured in the same parent.
    auto x = e.x + getX() - timeBar.getX();
    isLeftButtonDrag = ! e.mods.isRightButtonDown();

    if (isLeftButtonDrag)
    {
        timeBar.beginDrag (x, e.mods.isShiftDown());
    }
    else
    {
        // The cursor may lie outside the view, so it is clamped to the visible range before it
        // serves as the anchor of the zoom.
        auto anchor = juce::jlimit (timeBar.getVisibleStart(), timeBar.getVisibleEnd(), viewState.cursorPosition.get());
        timeBar.beginViewDrag (x, e.y, anchor);
    }
}

void TrackComponentHolder::mouseDrag (const juce::MouseEvent& e)
{
    if (! mouseDownInClipArea)
        return;

    if (marquee != nullptr)
    {
        updateMarquee (e.getPosition(), e.mods);
    }
    else
    {
        auto x = e.x + getX() - timeBar.getX();

        if (isLeftButtonDrag)
        {
            timeBar.setCursorFromMouse (x, e.mods.isCtrlDown());
        }
        else
        {
            timeBar.dragZoom (x);
            stripWindow.getSnapResolutionBox().showForAMoment();
        }
    }

    yieldAfterDragStep();
}

void TrackComponentHolder::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && marquee == nullptr)
    {
        // A right press that moved at most 5 pixels sideways counts as a click and opens the menu;
        // beyond that it was a zoom drag. Vertical movement isn't counted. Outside the clip area
        // no drag was started, so the menu opens whatever the distance.
        if (! mouseDownInClipArea || std::abs (juce::roundToInt (e.position.x - e.mouseDownPosition.x)) <= 5)
        {
            showBackgroundMenu();
            return;
        }
    }

    if (! mouseDownInClipArea)
        return;

    if (isLeftButtonDrag && marquee == nullptr && timeBar.isDragInProgress())
        timeBar.endDrag (e.x + getX() - timeBar.getX(), e.mods.isCtrlDown());

    if (auto* row = findTrackComponentAt (e.x, e.y))
        viewState.setInsertPoint (&row->getTrack(), xToTime (e.x));

    // Comes after setInsertPoint(), so when a marquee was open its own setInsertAfterSelection()
    // has the last word on the insert point.
    endMarquee();
}

//==============================================================================
void TrackComponentHolder::showBackgroundMenu()
{
    auto audioTracks = getAudioTracks (edit);
    const bool one = audioTracks.size() == 1;
    bool anySelected = false;

    for (auto* t : audioTracks)
        anySelected = anySelected || selectionManager.isSelected (t);

    MenuModel m;
    auto addSeparator = [&m] { if (! m.endsWithSeparator()) m.addSeparator(); };

    m.addItem (1, TRANS ("Create a new track"));
    m.addItem (2, TRANS ("Create a new folder track"));
    addSeparator();

    if (! audioTracks.isEmpty())
    {
        if (! anySelected)
            m.addItem (3, one ? TRANS ("Select track") : TRANS ("Select all tracks"));
        else
            m.addItem (4, (selectionManager.getSelectedObjectsOf<AudioTrack>().size() == 1) ? TRANS ("Deselect track")
                                                                                           : TRANS ("Deselect all tracks"));
        addSeparator();
        m.addItem (5, one ? TRANS ("Fit track on screen") : TRANS ("Fit all tracks on screen"));
        m.addItem (6, one ? TRANS ("Set track to default height") : TRANS ("Set all tracks to default height"));
    }

    TrackInsertPoint insertPoint;

    switch (ApplicationServices::get().runMenu (m))
    {
        case 1:
            viewState.getInsertPointFromSelection (insertPoint);
            edit.insertNewAudioTrack (&selectionManager, insertPoint);
            break;

        case 2:
            viewState.getInsertPointFromSelection (insertPoint);
            edit.insertNewFolderTrack (insertPoint, &selectionManager, false);
            break;

        // The braces are needed because a switch may not jump past the initialisation of a local
        // variable into a later case.
        case 3:
        {
            SelectableList all;

            for (auto* t : audioTracks)
                all.add (t);

            selectionManager.selectItems (all);
            break;
        }

        case 4:     selectionManager.deselectAll(); break;
        case 5:     viewState.fitTracksToHeight (getHeight()); break;

        case 6:
            for (auto* t : collectAllTracks (edit))
                if (! t->isPinnedTrack())
                    t->setHeight (t->defaultHeight);
            break;

        default:    break;
    }
}

//==============================================================================
void TrackComponentHolder::updateMarquee (juce::Point<int> p, juce::ModifierKeys mods)
{
    auto t = xToTime (p.x);
    auto pos = viewState.yToTrackPosition (p.y);

    // Repeated events with nothing new stop here. After a scroll the same pixel means another time
    // or track position, so scrolling carries on until the view no longer moves.
    if (marquee != nullptr && marquee->endTime == t && marquee->endTrackPosition == pos)
        return;

    if (marquee == nullptr)
    {
        // The selection as it was before the marquee changed anything. selectMarqueeItems() works
        // from this copy at each step.
        selectionAtMarqueeStart = selectionManager.getSelectedObjectsOf<TrackItem>();
        componentUnderMouseAtMarqueeStart = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

        int mode = MarquisComponent::selectItems;

        if (mods.isShiftDown())
        {
            mode = MarquisComponent::zoom;
            // Stored before the zoom so that endMarquee() can go back to it when the marquee turns
            // out to be a mere click.
            viewState.storeViewState();
        }
        else if (mods.isCtrlDown())
        {
            mode = MarquisComponent::markRange;
        }

        marquee = std::make_unique<MarquisComponent> (*this, mode);

        if (mode != MarquisComponent::markRange)
            addAndMakeVisible (*marquee);

        marquee->startTime = t;
        marquee->startTrackPosition = pos;
    }

    marquee->endTime = t;
    marquee->endTrackPosition = pos;

    auto x1 = timeToX (marquee->startTime), x2 = timeToX (t);
    auto y1 = viewState.trackPositionToY (marquee->startTrackPosition), y2 = viewState.trackPositionToY (pos);

    // Both sides have to reach 5 pixels before anything is selected, so a slight slip of the hand
    // leaves the selection as it was.
    if (marquee->mode == MarquisComponent::selectItems && std::abs (x1 - x2) >= 5 && std::abs (y1 - y2) >= 5)
        selectMarqueeItems (findTrackItemsInArea (juce::jmin (y1, y2), juce::jmax (y1, y2),
                                                  juce::jmin (marquee->startTime, t), juce::jmax (marquee->startTime, t)), mods);
    else if (marquee->mode == MarquisComponent::markRange)
        viewState.setMarkInAndOut (viewState.getSnappedTime (marquee->startTime, false), viewState.getSnappedTime (t, false));

    const auto timeBarWidth = timeBar.getWidth();

    // Within 10 pixels of either side, or beyond, the view scrolls by the distance past that
    // margin. With a header of 100 and the mouse at 95, the step is the time of 15 pixels
    // backwards.
    if (p.x < columns.headerWidth + 10)
        viewState.scrollTimeBy (xToTime (p.x) - xToTime (columns.headerWidth + 10));
    else if (p.x > columns.headerWidth + timeBarWidth - 10)
        viewState.scrollTimeBy (xToTime (p.x) - xToTime (columns.headerWidth + timeBarWidth - 10));

    auto oldTop = viewState.trackTop.get();

    // Vertical steps work the same way: y = 4 passes 6, and 3 pixels above the bottom passes -7.
    if (p.y < 10)
        viewState.scrollTracksVertically (10 - p.y, getHeight());
    else if (p.y > getHeight() - 10)
        viewState.scrollTracksVertically (getHeight() - p.y - 10, getHeight());

    if (oldTop != viewState.trackTop.get())
        repaint();

    // Placed last, as the scrolling above changes where the stored times and track positions fall
    // in pixels.
    marquee->updateBounds();
}

// The times need a real overlap: an item from 2 to 4 isn't found by a range of 4 to 6. Vertically,
// touching the edge of a track is enough. Hidden tracks and grouped items are left out.
juce::Array<TrackItem*> TrackComponentHolder::findTrackItemsInArea (double y1, double y2, double t1, double t2) const
{
    juce::Array<TrackItem*> found;
    auto& manager = viewState.getTrackManager();

    for (auto* t : collectAllTracks (edit))
    {
        if (! manager.isTrackShown (*t))
            continue;

        auto top = viewState.getTrackY (*t);

        if (top > y2 || top + t->getHeight() < y1)
            continue;

        for (int i = t->getNumTrackItems(); --i >= 0;)
        {
            auto* item = t->getTrackItem (i);

            if (item->getStart() < t2 && item->getStart() + item->getLength() > t1 && ! item->isGrouped())
                found.add (item);
        }
    }

    return found;
}

void TrackComponentHolder::selectMarqueeItems (juce::Array<TrackItem*> items, juce::ModifierKeys mods)
{
    // Shift or Ctrl held at the start picks another marquee mode, so these are keys pressed once
    // selecting is under way. Shift adds the area to the starting selection, Ctrl takes the area
    // away from it. Working from the starting selection lets items return to their former state
    // when the marquee shrinks.
    if (mods.isShiftDown())
        items.addArray (selectionAtMarqueeStart);
    else if (mods.isCtrlDown())
        items = [&]
        {
            juce::Array<TrackItem*> remaining (selectionAtMarqueeStart);
            remaining.removeValuesIn (items);
            return remaining;
        }();

    bool hasClip = false;

    for (auto* item : items)
        if ((dynamic_cast<Clip*> (item) != nullptr || dynamic_cast<CollectionClip*> (item) != nullptr)
             && dynamic_cast<FolderTrack*> (item->getTrack()) == nullptr)
            hasClip = true;

    // The selection is kept to one kind. If a clip outside a folder track is among the items, only
    // such clips stay; otherwise only items with the same dynamic type as the first.
    if (hasClip)
    {
        items.removeIf ([] (TrackItem* item)
        {
            return ! ((dynamic_cast<Clip*> (item) != nullptr || dynamic_cast<CollectionClip*> (item) != nullptr)
                       && dynamic_cast<FolderTrack*> (item->getTrack()) == nullptr);
        });
    }
    else if (! items.isEmpty())
    {
        // The reference stays valid while items are removed, because type_info objects last for
        // the whole program.
        auto& firstType = typeid (*items.getFirst());
        items.removeIf ([&firstType] (TrackItem* item) { return typeid (*item) != firstType; });
    }

    for (auto* selected : selectionManager.getSelectedObjectsOf<TrackItem>())
        if (! items.contains (selected))
            selectionManager.deselect (selected);

    for (int i = items.size(); --i >= 0;)
        selectionManager.addToSelection (items.getUnchecked (i));
}

// Applies the zoom or the marked range and closes the marquee; for selecting, the work was already
// done during the drag. mouseUp() calls it after plain drags as well, hence the early return.
void TrackComponentHolder::endMarquee()
{
    if (marquee == nullptr)
        return;

    auto minT = juce::jmin (marquee->startTime, marquee->endTime), maxT = juce::jmax (marquee->startTime, marquee->endTime);
    auto minP = juce::jmin (marquee->startTrackPosition, marquee->endTrackPosition);
    auto maxP = juce::jmax (marquee->startTrackPosition, marquee->endTrackPosition);

    if (marquee->mode == MarquisComponent::zoom)
    {
        // No extent in either direction means a click, which goes back to the view stored when the
        // marquee began.
        if (maxT - minT < 0.0001 && maxP - minP < 0.0001)
        {
            viewState.restorePreviousViewState();
        }
        else
        {
            // Tracks touched in part count whole: positions 1.3 to 3.6 give first 1 and last 3, so
            // three tracks are fitted to the height.
            auto first = (int) std::floor (minP), last = (int) std::floor (maxP);
            viewState.fitTrackRangeToHeight (first, last - first + 1, getHeight());
            viewState.setVisibleTimeRange (minT, maxT, false);
        }
    }
    else if (marquee->mode == MarquisComponent::markRange)
    {
        auto start = marquee->startTime, end = marquee->endTime;

        if (viewState.snapToTimecode.get())
        {
            start = viewState.getSnappedTime (start, false);
            end = viewState.getSnappedTime (end, false);
        }

        viewState.setMarkInAndOut (start, end);
    }

    marquee = nullptr;
    selectionAtMarqueeStart.clear();
    viewState.setInsertAfterSelection();
}

//==============================================================================
TrackComponentHolder::SortedDrop TrackComponentHolder::sortDroppedFiles (const juce::StringArray& files)
{
    SortedDrop drop;

    for (auto& f : files)
    {
        if (matches (f, audioFiles))
            drop.audio.addIfNotAlreadyThere (f);
        else if (matches (f, midiFiles))
            drop.midi.addIfNotAlreadyThere (f);
        else if (juce::File (f).hasFileExtension (".fvlnrack"))
            drop.racks.addIfNotAlreadyThere (f);
    }

    drop.audio.sort (false);
    drop.midi.sort (false);
    drop.racks.sort (false);
    return drop;
}

// One preset refuses the whole drop; failing that, one file of a known type is enough to accept
// it. Other files may come along with it, and sortDroppedFiles() leaves those out.
bool TrackComponentHolder::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A drop holding a preset goes on to the main window, which imports it with the rest.
    for (auto& f : files)
        if (juce::File (f).hasFileExtension (".fvlnpreset"))
            return false;

    for (int i = files.size(); --i >= 0;)
        if (matches (files[i], interestingFiles))
            return true;

    return false;
}

// Does nothing when the Edit has no owning project. Racks go to the rack list first; audio and
// MIDI files then go to the lane of the last track, or of a new one.
void TrackComponentHolder::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (edit.findOwningProject() == nullptr)
        return;

    auto drop = sortDroppedFiles (files);
    edit.startUndoTransactionTimer();

    if (! drop.racks.isEmpty())
    {
        juce::Array<juce::File> racks;

        for (auto& r : drop.racks)
            racks.add (juce::File (r));

        edit.getRackList().importRackFiles (racks);
    }

    // MIDI files go with the audio ones: importing handles both.
    juce::StringArray toImport (drop.audio);
    toImport.addArray (drop.midi);

    if (toImport.isEmpty())
        return;

    // The lane of the last track takes the drop at the same place in its own coordinates; when
    // it takes no files (a folder, marker, tempo or automation track) a new audio track does,
    // as a drop below the tracks makes one.
    auto allTracks = collectAllTracks (edit);
    auto* lastTrack = allTracks.isEmpty() ? nullptr : dynamic_cast<AudioTrack*> (allTracks.getLast());

    if (lastTrack == nullptr)
    {
        // Ends as the last track with no parent, so the new track is inserted after it at the top
        // level and not inside a folder. It stays null in an Edit without tracks.
        Track* lastTopLevel = nullptr;

        for (auto* t : allTracks)
            if (t->getParentTrack() == nullptr)
                lastTopLevel = t;

        lastTrack = edit.insertNewAudioTrack (nullptr, makeTrackInsertPoint (nullptr, lastTopLevel));
        // The new track has no row until a layout has run, and the search for its row below would
        // come back empty.
        resized();
    }

    if (lastTrack == nullptr)
        return;

    if (auto* row = findTrackComponentFor (lastTrack))
    {
        auto& lane = row->getLane();
        auto local = lane.getLocalPoint (this, juce::Point<int> (x, y));
        lane.filesDropped (toImport, local.x, local.y);
    }
    else
    {
        // Reached when the last track has no row, for instance because it is hidden. With no lane
        // to take the files, they are imported at the insert point instead, set to the time under
        // the mouse and held at zero or later.
        viewState.setInsertPoint (lastTrack, juce::jmax (0.0, xToTime (x)));
        importFilesIntoEdit (viewState, toImport, {});
    }
}

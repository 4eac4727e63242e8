/*
 * Shows a step clip as one grid per section with a row per channel, a playhead, and a channel
 * selector beside the strip while the mouse is over either. Changes in the clip, the selection,
 * the transport or the shared editor settings lead to updateVariations, which refreshes the
 * section starts, matches the grids to them and then calls resized. resized works from those
 * stored starts, so they must be refreshed first. A change in the transport also starts a timer
 * that moves the playhead until playback stops. Row positions are counted from the top of the grid
 * area, not of the strip.
 */
#include "StepStrip.h"
#include "StepStripVariation.h"
#include "../StripWindow.h"
#include "../TrackComponentHolder.h"

#include "../../ColourVariables.h"
#include "../../RenderingHelpers.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    /** The beats one step of the pattern lasts on the clip: a speed of 0 or a broken length
        fills the four beats the clip gives such a section. */
    double getStepLengthBeats (const StepClip& clip, const StepClip::Pattern& pattern)
    {
        const int numNotes = pattern.getNumNotes();
        const double length = pattern.getNoteLength() / clip.getSpeedRatio();

        // A speed ratio of 0 makes the quotient infinite, or NaN when the note length is 0 as
        // well; std::isfinite turns both away.
        if (std::isfinite (length) && length > 0.0)
            return length;

        // Without a usable length, 16 notes get 4 / 16 = 0.25 beats each; a pattern with no notes
        // avoids the division.
        return numNotes > 0 ? 4.0 / numNotes : 4.0;
    }
}

// A replaceable function pointer shared by all strips; isMouseOverStripOrSelector takes a null
// pointer as the mouse being elsewhere.
juce::Component* (*StepStrip::findComponentUnderMouse)() = []() -> juce::Component*
{
    return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
};

//==============================================================================
StepStrip::StepStrip (StepClip& c, SelectionManager& sm)
    : StripComponent (c, sm),
      stepClip (c),
      transport (c.edit.getTransport()),
      editorUpdater (StripEditorUpdater::acquire())
{
    hoverWatcher = std::make_unique<HoverWatcher> ([this] { updateChannelSelector(); });
    // The true also brings in mouse events from child components, since the grids cover much of
    // the strip and would otherwise keep them from the watcher.
    addMouseListener (hoverWatcher.get(), true);

    transport.addChangeListener (this);
    stepClip.addChangeListener (this);
    editorUpdater.addListener (this);

    updateVariations();
    updateSelectionState();
}

StepStrip::~StepStrip()
{
    editorUpdater.removeListener (this);
    transport.removeChangeListener (this);
    stepClip.removeChangeListener (this);
    stopTimer();

    // The selector goes first: it refers to this strip, has the hover watcher as a mouse listener,
    // and its toggle is tied to a value of the updater released at the end.
    channelSelector = nullptr;
    variations.clear();
    removeMouseListener (hoverWatcher.get());
    hoverWatcher = nullptr;
    StripEditorUpdater::release();
}

//==============================================================================
bool StepStrip::shouldShowFooter() const
{
    // This test also decides whether the header band is reserved without a selection, whether the
    // velocity editor takes space, and whether the channel selector may appear.
    return getHeight() >= minReadyHeight && ! stepClip.isGrouped();
}

bool StepStrip::isVelocityEditorShown() const
{
    // The switch is shared through the updater but the height is the strip's own, so a tall strip
    // can show the editor while a low one does not.
    return editorUpdater.isVelocityVisible() && getHeight() >= minEditorHeight;
}

juce::Range<int> StepStrip::getGridArea() const
{
    const bool footer = shouldShowFooter();
    const int top = (isItemSelected() || footer) ? headerHeight : 0;
    auto area = getLocalBounds();

    if (footer)
    {
        area.removeFromBottom (footerHeight);

        // The share is taken from what lies between the header and the footer: with 100 pixels
        // there and a velocity height of 0.3, the editor gets 30 and the grid keeps 70.
        if (isVelocityEditorShown())
            area.removeFromBottom (juce::roundToInt ((area.getBottom() - top) * editorUpdater.getVelocityHeight()));
    }

    // A strip lower than its header and footer gives an empty range at top instead of one that
    // ends before it starts.
    return { top, juce::jmax (top, area.getBottom()) };
}

int StepStrip::getRowAtY (int y) const
{
    if (y < 0)
        return -1;

    // Bottoms are exclusive: with 33, 66 and 100, a y of 33 belongs to row 1 and a y of 100 to no
    // row.
    for (int i = 0; i < rowBottoms.size(); ++i)
        if (y < rowBottoms.getUnchecked (i))
            return i;

    return -1;
}

juce::Range<int> StepStrip::getRowRange (int row) const
{
    // JUCE's array returns 0 for an index out of range, so a row that does not exist gets an empty
    // range through the jmax.
    const int start = row > 0 ? rowBottoms[row - 1] : 0;
    return { start, juce::jmax (start, rowBottoms[row]) };
}

float StepStrip::beatToStripX (double beat) const
{
    // x follows time, not beats, so steps of equal beats get different widths on either side of a
    // tempo change.
    return timeToX (stepClip.edit.getTempoSequence().beatsToTime (beat));
}

//==============================================================================
void StepStrip::refreshPatternStarts()
{
    patternStartBeats = stepClip.getSectionStartBeats();
}

void StepStrip::updatePatternPositions()
{
    patternStartXs.clearQuick();
    const float right = (float) getWidth() + 1.0f;

    // Starts far outside the strip are pulled to just beyond its edges: in a strip 500 pixels
    // wide, -300 becomes -10 and 800 becomes 501.
    for (auto beat : patternStartBeats)
        patternStartXs.add (juce::jlimit (-10.0f, right, beatToStripX (beat)));
}

void StepStrip::updateVariations()
{
    refreshPatternStarts();
    updatePatternPositions();

    auto sequence = stepClip.getPatternInstances();
    const int count = sequence.size();
    const int numStarts = patternStartBeats.size();
    const bool repeat = stepClip.getRepeatSequence();

    // Surplus grids must go before resized runs, because it reads the start beat and x of a
    // section for each grid.
    while (variations.size() > numStarts)
        variations.removeLast();

    for (int i = 0; i < numStarts; ++i)
    {
        StepClip::PatternInstance* instance = nullptr;

        // With 3 patterns and 5 sections, a repeating sequence gives 0, 1, 2, 0, 1 and the other
        // kind holds the last one: 0, 1, 2, 2, 2. A clip without patterns leaves the instance
        // null.
        if (count > 0)
            instance = sequence[repeat ? i % count : juce::jmin (i, count - 1)].get();

        // In the example above sections 3 and 4 count as repeats in both modes.
        const bool isRepeat = i >= count;
        auto* existing = variations[i];

        // A grid that still shows the same instance in the same role is kept, so an ordinary
        // refresh does not replace the components.
        if (existing == nullptr || existing->getInstance() != instance || existing->isRepeatGrid() != isRepeat)
        {
            auto* v = new VariationComponent (*this, instance, isRepeat);

            // The true deletes the grid that held this place.
            if (existing != nullptr)
                variations.set (i, v, true);
            else
                variations.add (v);

            addAndMakeVisible (v);
        }
    }

    // The hover bar stays over the grids.
    if (auto* bar = getButtons())
        bar->toFront (false);

    updateSelectionState();
    resized();
    repaint();

    if (channelSelector != nullptr)
        channelSelector->rebuildButtons();
}

void StepStrip::updateSelectionState()
{
    for (auto* v : variations)
    {
        auto* instance = v->getInstance();
        v->setInstanceSelected (instance != nullptr && selectionManager.isSelected (instance));
    }

    // Bit i stands for channel i: channels 0 and 2 selected set bits 0 and 2. Comparing whole sets
    // lets an unchanged selection skip the repaint.
    juce::BigInteger rows;
    auto& channels = stepClip.getChannels();

    for (int i = 0; i < channels.size(); ++i)
        if (selectionManager.isSelected (channels.getUnchecked (i)))
            rows.setBit (i);

    if (rows != selectedRows)
    {
        selectedRows = rows;
        repaint();
    }
}

void StepStrip::setVelocityEditChannel (int row)
{
    // A grid may have no velocity editor, and one that already shows the row is left alone.
    for (auto* v : variations)
        if (auto* editor = v->getVelocityEditor())
            if (editor->getChannelIndex() != row)
                editor->setChannelIndex (row);
}

//==============================================================================
void StepStrip::resized()
{
    TrackItemComponent::resized();

    const auto grid = getGridArea();
    const int numRows = stepClip.getChannels().size();
    rowBottoms.clearQuick();
    int sum = 0;

    for (int i = 0; i < numRows; ++i)
    {
        // Dividing what is left by the rows left spreads the rounding and ends the last row
        // exactly at the grid's bottom: 100 pixels for 3 rows give bottoms of 33, 66 and 100.
        sum += (grid.getLength() - sum) / (numRows - i);
        rowBottoms.add (sum);
    }

    const auto local = getLocalBounds();

    for (int i = 0; i < variations.size(); ++i)
    {
        auto* v = variations.getUnchecked (i);
        auto pattern = v->getPattern();
        const double stepLength = getStepLengthBeats (stepClip, pattern);
        const int numSteps = juce::jmax (0, pattern.getNumNotes());
        double beat = patternStartBeats[i];
        // The start may have been clamped but the step positions are not. Since edges are stored
        // relative to x0, a step at x 40 in a grid clamped to -10 has edge 50 and still lands at
        // 40; steps left of x0 get negative edges.
        const float x0 = patternStartXs[i];
        float lastX = x0;

        juce::Array<float> edges;
        edges.ensureStorageAllocated (numSteps);

        for (int s = 0; s < numSteps; ++s)
        {
            beat += stepLength;
            lastX = beatToStripX (beat);
            edges.add (lastX - x0);
        }

        v->setStepEdges (std::move (edges));
        // The grid component reaches down to the strip's bottom, so it also covers the velocity
        // editor and footer bands.
        const juce::Rectangle<int> bounds (juce::roundToInt (x0), grid.getStart(),
                                           juce::jmax (0, juce::roundToInt (lastX - x0)), getHeight() - grid.getStart());
        v->setBounds (bounds);
        v->setVisible (bounds.intersects (local));   // before the paths: a hidden grid's editor makes no bars
        // setBounds calls resized only when the size changes, but the step edges or row heights
        // can change within the same bounds.
        v->resized();
        v->updatePaths();
    }

    updateChannelSelector();
}

void StepStrip::moved()
{
    // The selector is a child of the window, not of the strip, so it does not move along by
    // itself.
    updateChannelSelector();
}

void StepStrip::parentHierarchyChanged()
{
    // A lane that lets the strip go (it scrolled out of view) must not leave its selector behind.
    updateChannelSelector();
}

void StepStrip::updatePosition (TrackItemHolder& lane)
{
    resized();
    TrackItemComponent::updatePosition (lane);
    updateVariations();
}

void StepStrip::stripEditorUpdated()
{
    updateVariations();

    for (auto* v : variations)
    {
        v->resized();
        v->updatePaths();
    }
}

//==============================================================================
void StepStrip::paint (juce::Graphics& g)
{
    TrackItemComponent::paint (g);

    if (shouldShowFooter() && getButtons() == nullptr)
    {
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillRect (0, 0, getWidth(), headerHeight);
    }

    if (! selectedRows.isZero())
    {
        const int top = getGridArea().getStart();
        g.setColour (textColourOpaque.withAlpha (0.1f));

        for (int c = selectedRows.getHighestBit(); c >= 0; --c)
            if (selectedRows[c])
            {
                // Row ranges start at 0 in the grid, so the grid's top is added to get strip
                // coordinates.
                auto band = getRowRange (c) + top;
                g.fillRect (0, band.getStart(), getWidth(), band.getLength());
            }
    }

    // A ready strip's footers name the patterns where the clip's name would go.
    if (getHeight() > buttonBarHeight && ! shouldShowFooter())
        getLabel().paint (g, *this, stepClip.getName(), false, nullptr, stepClip.getColour());
}

void StepStrip::paintOverChildren (juce::Graphics& g)
{
    TrackItemComponent::paintOverChildren (g);

    if (patternStartXs.isEmpty())
        return;

    const int top = getGridArea().getStart();
    const float w = juce::jmin ((float) getWidth() * 0.05f / (float) patternStartXs.size(), 1.0f);
    juce::RectangleList<float> boundaries;

    for (auto x : patternStartXs)
        boundaries.addWithoutMerging ({ x - w / 2.0f, (float) top, w, (float) (getHeight() - top) });

    g.setColour (juce::Colours::black);
    g.fillRectList (boundaries);
}

//==============================================================================
void StepStrip::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The timer is started on any transport change, even a stop; its callback then clears the
    // playhead and ends the timer.
    if (source == &transport)
        startTimer (playheadIntervalMs);
    else
        SelectableComponent::changeListenerCallback (source);

    updateVariations();
    updateSelectionState();
    repaint();
}

void StepStrip::timerCallback()
{
    const bool playingNow = transport.isPlaying();
    showPlayhead (playingNow, transport.getPosition());

    // Stopping comes after showPlayhead, so the grids have been told that playback ended before
    // the callbacks cease.
    if (! playingNow)
        stopTimer();
}

void StepStrip::showPlayhead (bool playingNow, double position)
{
    isPlaying = playingNow;
    const double span = visibleEnd - visibleStart;
    // With 10 to 20 seconds visible in 500 pixels, position 12 gives x 100. The span test avoids a
    // division by zero before a visible range is set, and -1 stands for no playhead.
    playheadX = isPlaying && span > 0.0 ? (float) ((position - visibleStart) * getWidth() / span) : -1.0f;

    for (auto* v : variations)
    {
        // Only a grid the playhead enters, leaves or crosses a step of has cells to redraw.
        const float oldX = v->getPlayheadX();
        // The old state is read before setPlayhead is given the new one, so that the two steps can
        // be compared below.
        const bool wasPlaying = v->isPlaying();

        if (! v->setPlayhead (playheadX, isPlaying))
            continue;

        // Both x values are in strip coordinates, so the grid's own x is subtracted; a stopped
        // playhead counts as step -1.
        auto stepUnder = [v] (float x, bool playing) { return playing ? v->getStepAtX (x - (float) v->getX()) : -1; };

        if (stepUnder (oldX, wasPlaying) != stepUnder (playheadX, isPlaying))
        {
            v->updatePaths();

            // A grid the playhead has already passed is redrawn only if it still has lit cells to
            // clear.
            if ((isPlaying && playheadX - (float) v->getX() < (float) v->getWidth()) || v->hasLitCells())
                v->repaint();
        }
    }
}

//==============================================================================
bool StepStrip::isMouseOverStripOrSelector() const
{
    auto* under = findComponentUnderMouse != nullptr ? findComponentUnderMouse() : nullptr;

    if (under == nullptr)
        return false;

    auto isWithin = [under] (const juce::Component* c)
    {
        return c != nullptr && (c == under || c->isParentOf (under));
    };

    // The selector lies outside the strip's own children, so it is tested separately; otherwise it
    // would vanish as the mouse moved onto it.
    return isWithin (this) || isWithin (channelSelector.get());
}

void StepStrip::updateChannelSelector()
{
    auto* window = StripWindow::findFor (this);

    // Losing any one of these conditions deletes the selector, so callers can simply call this
    // after whatever might have changed.
    if (! shouldShowFooter() || window == nullptr || ! isMouseOverStripOrSelector())
    {
        channelSelector = nullptr;
        return;
    }

    if (channelSelector == nullptr)
    {
        channelSelector = std::make_unique<ChannelSelectorHolder> (*this);
        window->addAndMakeVisible (*channelSelector);
        channelSelector->addMouseListener (hoverWatcher.get(), true);
        channelSelector->rebuildButtons();
        // The nested call finds channelSelector set and goes on to the placement below, so the
        // recursion ends there.
        resized();   // places it, through this function again
        return;
    }

    const auto grid = getGridArea();
    const int w = channelSelector->getRequiredWidth();
    auto& stack = window->getTrackStack();
    // The x at which the lanes begin, in strip coordinates; it is positive when the strip starts
    // to the left of the visible lanes.
    const int lanesStart = getLocalPoint (&stack, juce::Point<int> (stack.getHeaderWidth(), 0)).x;
    // The selector's right edge meets the strip's first visible pixel. With a width of 60, a strip
    // starting 300 pixels before the lanes puts it at x 240, and one starting inside them at -60.
    // The extra pixel of height holds the line drawn along its bottom.
    const juce::Rectangle<int> area (juce::jmax (lanesStart, 0) - w, grid.getStart() - headerHeight, w, grid.getLength() + headerHeight + 1);
    channelSelector->setBounds (window->getLocalArea (this, area));
}

//==============================================================================
StepStrip::ChannelSelectorHolder::ChannelSelectorHolder (StepStrip& s)
    : strip (s),
      velocityToggle ("V/G", nullptr, nullptr, TRANS ("Toggles the velocity editor"), 0.4f)
{
    velocityToggle.setClickingTogglesState (true);
    // The button shares the updater's value, so a click changes the visibility itself and
    // buttonClicked just reads the result.
    velocityToggle.getToggleStateValue().referTo (strip.getEditorUpdater().getVelocityVisibleValue());
    velocityToggle.addListener (this);
    addAndMakeVisible (velocityToggle);
    lastToggleState = strip.getEditorUpdater().isVelocityVisible();
}

StepStrip::ChannelSelectorHolder::~ChannelSelectorHolder()
{
    velocityToggle.removeListener (this);
    buttons.clear();
}

void StepStrip::ChannelSelectorHolder::rebuildButtons()
{
    // This deletes the buttons, so it must not be called from a button's own click.
    buttons.clear();
    auto& sm = strip.getSelectionManager();
    auto& channels = strip.getStepClip().getChannels();

    for (int i = 0; i < channels.size(); ++i)
    {
        auto* channel = channels.getUnchecked (i);
        auto* b = buttons.add (new ChannelSelectorButton (i, sm.isSelected (channel), channel->getNameOrNumber()));
        b->addListener (this);
        addAndMakeVisible (b);
    }

    // -1 marks the width as unmeasured, so getRequiredWidth works it out again for the new names.
    requiredWidth = -1;
    resized();
    repaint();
}

int StepStrip::ChannelSelectorHolder::getRequiredWidth()
{
    if (requiredWidth < 0)
    {
        const juce::Font font (15.0f);
        int widest = 20;

        // Names count from 20 up to 96 pixels: widths of 35.2 and 120 give 36 and 96, so the
        // result is 96 + 4 = 100. The 4 makes up for the 2 pixels paintButton leaves on either
        // side.
        for (auto* b : buttons)
            widest = juce::jmax (widest, juce::jmin (96, (int) std::ceil (font.getStringWidthFloat (b->getName()))));

        requiredWidth = widest + 4;
    }

    return requiredWidth;
}

void StepStrip::ChannelSelectorHolder::resized()
{
    for (int i = 0; i < buttons.size(); ++i)
    {
        // Using the strip's own row ranges keeps the buttons level with the grid rows; the offset
        // leaves room for the toggle above them.
        auto rows = strip.getRowRange (i);
        buttons.getUnchecked (i)->setBounds (0, rows.getStart() + headerHeight, getWidth(), rows.getLength());
    }

    velocityToggle.setBounds (0, 0, getWidth(), headerHeight);
}

void StepStrip::ChannelSelectorHolder::paint (juce::Graphics& g)
{
    auto colour = quantiseToPaletteColour (strip.getStepClip().getColour());
    g.setColour (colour.withAlpha (0.2f));
    g.fillAll();
    g.setColour (colour.withAlpha (0.4f));
    g.fillRect (0, 0, getWidth(), headerHeight);
    g.setColour (light.withAlpha (0.1f));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

void StepStrip::ChannelSelectorHolder::buttonClicked (juce::Button* b)
{
    if (b == &velocityToggle)
    {
        const bool visible = strip.getEditorUpdater().isVelocityVisible();

        if (visible != lastToggleState)
        {
            lastToggleState = visible;
            velocityToggle.repaint();
        }

        auto* track = strip.getStepClip().getTrack();

        // isVelocityEditorShown needs this height too, so on a lower track the switch would seem
        // to do nothing without the message.
        if (visible && track != nullptr && track->getHeight() < (double) minEditorHeight)
            GlobalFunctions::showBubbleMessageAt (TRANS ("Enlarge track height to view velocity/gate editor"),
                                                  &strip, strip.getLocalBounds(), 0);
        return;
    }

    auto* button = dynamic_cast<ChannelSelectorButton*> (b);

    if (button == nullptr)
        return;

    const int index = button->channelIndex;
    auto& sm = strip.getSelectionManager();
    auto& channels = strip.getStepClip().getChannels();

    // The index dates from the last rebuild; if the channel list has become shorter since, the
    // lookup gives null and the selection is left alone.
    if (auto* channel = channels[index])
    {
        const auto mods = juce::ModifierKeys::getCurrentModifiers();
        sm.select (channel, mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    }

    // The clicked button is still running its click: its siblings are refreshed, none deleted.
    for (auto* other : buttons)
        if (auto* channel = channels[other->channelIndex])
            other->setToggleState (sm.isSelected (channel), juce::dontSendNotification);

    // Updates the row highlight at once instead of waiting for the manager's change message.
    strip.updateSelectionState();
    strip.setVelocityEditChannel (index);
}

//==============================================================================
StepStrip::ChannelSelectorHolder::ChannelSelectorButton::ChannelSelectorButton (int index, bool isSelected, const juce::String& name)
    : juce::Button (name), channelIndex (index)
{
    setToggleState (isSelected, juce::dontSendNotification);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A click on a channel then leaves the keyboard focus where it was.
    setWantsKeyboardFocus (false);
}

void StepStrip::ChannelSelectorHolder::ChannelSelectorButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool selected = getToggleState();

    if (selected || isMouseOver || isButtonDown)
    {
        auto colour = selected ? juce::Colour (0xffdd7d7d) : light.withAlpha (0.6f);

        // Hovering brightens the selected colour as well, so a selected button still responds to
        // the mouse.
        if (isMouseOver || isButtonDown)
            colour = colour.brighter (0.4f);

        g.setColour (colour);
        g.fillRect (getLocalBounds().reduced (0, 1));
    }

    g.setColour (light.withAlpha (0.1f));
    g.fillRect (0, 0, getWidth(), 1);

    g.setColour (textColour);
    // The text shrinks with low rows: a 10-pixel row gets a height of 9, while a 20-pixel row
    // stops at 15, the font size getRequiredWidth measures with.
    g.setFont (g.getCurrentFont().withHeight (juce::jmin ((float) getHeight() * 0.9f, 15.0f)));
    g.drawFittedText (getName(), getLocalBounds().reduced (2, 0), juce::Justification::centred, 1);
}

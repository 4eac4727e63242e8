#include "TrackItemTestFixture.h"
#include "ui/ColourVariables.h"
#include "ui/edit/trackitems/MidiStrip.h"
#include "ui/midi/MidiEditorWindowBase.h"
#include "ui/midi/MidiNoteEditorPanel.h"
#include "ui/midi/MidiToolStatus.h"
#include "../../support/ComponentTestHelpers.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>

#include <set>

using namespace fervaline_engine;
using fervaline_test::MouseDriver;

namespace
{
    juce::String note (int pitch, double beat, double length, int velocity = 100, int colour = 0)
    {
        return "<NOTE p=\"" + juce::String (pitch) + "\" b=\"" + juce::String (beat) + "\" l=\"" + juce::String (length)
                 + "\" v=\"" + juce::String (velocity) + "\" c=\"" + juce::String (colour) + "\"/>";
    }

    juce::String controller (int type, double beat, int value)
    {
        return "<CONTROL type=\"" + juce::String (type) + "\" b=\"" + juce::String (beat) + "\" val=\"" + juce::String (value) + "\"/>";
    }

    bool isClear (juce::Colour c)       { return c.getAlpha() == 0; }

    bool isNear (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
                && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** The component painted over black, so that every pixel is opaque. */
    juce::Image paintOnBlack (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        c.paintEntireComponent (g, true);
        return image;
    }

    /** Puts the tool status back as a new one starts, whatever an earlier test left. */
    void resetToolStatus (SelectionManager& sm)
    {
        auto& s = MidiToolStatus::getInstance();
        s.setShowVelocities (false);
        s.setShowControllers (false);
        s.setControllerType (7);
        s.setTool (MidiToolStatus::pencilTool);
        s.setVelocity (sm, 96);
        s.setNoteLength (sm, 3840);
        s.setColour (sm, 0);
    }
}

//==============================================================================
class MidiStripTest  : public fervaline_test::TrackItemTest
{
protected:
    void SetUp() override
    {
        TrackItemTest::SetUp();
        services.setUserSetting ("clipNamesVisible", false);   // no text over the notes
    }

    void TearDown() override
    {
        if (selection != nullptr)
            resetToolStatus (*selection);

        TrackItemTest::TearDown();
    }

    static juce::String midiClip (const juce::String& name, double start, double length, const juce::String& events,
                                  const juce::String& attributes = {})
    {
        static int nextId = 0x900;
        return "<CLIP type=\"midi\" name=\"" + name + "\" start=\"" + juce::String (start) + "\" length=\"" + juce::String (length)
                 + "\" mediaId=\"1234/" + juce::String::toHexString (nextId++) + "\" " + attributes + "><MIDISEQUENCE>"
                 + events + "</MIDISEQUENCE></CLIP>";
    }

    /** One track of the clips whose row makes the first strip the given height. */
    MidiStrip& openStrip (const juce::String& clips, int stripHeight, const juce::String& name = "M")
    {
        // The strip is the row less what the row keeps above and below its lane.
        openRows (track ("t1", clips, "height=\"300\""));
        const int margin = 300 - stripNamed (name)->getHeight();
        openRows (track ("t1", clips, "height=\"" + juce::String (stripHeight + margin) + "\""));
        resetToolStatus (*selection);
        auto* strip = stripNamed (name);
        EXPECT_NE (strip, nullptr);
        EXPECT_EQ (strip->getHeight(), stripHeight);
        return *strip;
    }

    MidiStrip* stripNamed (const juce::String& name) const
    {
        return dynamic_cast<MidiStrip*> (componentOf (clipNamed (name)));
    }

    MidiList& notesOf (MidiStrip& strip) const      { return strip.getMidiClip().getCurrentTakeList(); }
};

//==============================================================================
TEST_F (MidiStripTest, BeatPositionsAndXConvertBothWaysRelativeToTheLoop)
{
    openRows (row ("t1", midiClip ("Plain", 1.0, 4.0, note (60, 0, 1))
                         + midiClip ("Loop", 6.0, 3.0, note (60, 4, 1), "loopStartBeats=\"4\" loopLengthBeats=\"2\"")));

    auto* plain = stripNamed ("Plain");
    auto* loop = stripNamed ("Loop");
    ASSERT_NE (plain, nullptr);
    ASSERT_NE (loop, nullptr);

    // Not looping: the flag changes nothing.
    for (double beat : { 0.0, 1.5, 4.0 })
        EXPECT_DOUBLE_EQ (plain->beatToX (beat, true), plain->beatToX (beat, false)) << beat;

    // Looping from beat 4: that beat shows where the clip's content starts (within the pixel
    // the strip's edge rounds it to), and x reads back as the same beat, 4 apart with the flag.
    const double startX = loop->beatToX (0.0, false);
    EXPECT_NEAR (startX, 0.0, 1.0);
    EXPECT_NEAR (loop->beatToX (4.0, true), startX, 1.0e-6);
    EXPECT_GT (loop->beatToX (4.0, false), startX + 10.0) << "the control: without the flag beat 4 lies right";

    for (int x : { 0, 37, 120 })
    {
        const double relative = loop->xToBeat (x, true);
        EXPECT_NEAR (loop->beatToX (relative, true), x, 1.0e-6) << x;
        EXPECT_NEAR (relative - loop->xToBeat (x, false), 4.0, 1.0e-9) << x;
    }

    EXPECT_EQ (loop->beatToXInt (1.0, false), juce::roundToInt (loop->beatToX (1.0, false)));
}

TEST_F (MidiStripTest, EditorsShowFrom181PixelsHighAndNeverOnAGroupedClip)
{
    struct Case { int height; const char* attributes; bool shown; };
    const Case cases[] = {
        { 180, "",                          false },
        { 181, "",                          true },
        { 260, "groupId=\"1234/777\"",      false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " " + c.attributes);
        auto& strip = openStrip (midiClip ("M", 1.0, 4.0, note (60, 0, 1), c.attributes), c.height);
        EXPECT_EQ (strip.areEditorsShown(), c.shown);
        EXPECT_EQ (strip.getNoteEditor() != nullptr, c.shown);
    }
}

TEST_F (MidiStripTest, TheNoteEditorsShareOfTheStripFollowsThePanelSwitches)
{
    auto& strip = openStrip (midiClip ("M", 1.0, 4.0, note (60, 0, 1)), 300);
    ASSERT_NE (strip.getNoteEditor(), nullptr);
    view().midiVelocityHeight = 0.3f;
    view().midiControllerHeight = 0.4f;
    auto& status = MidiToolStatus::getInstance();

    struct Case { const char* name; bool velocities, controllers; int type; int editorHeight; };
    const Case cases[] = {
        { "velocities",             true,  false, 7,    juce::roundToInt (300 * 0.7) },
        { "controllers",            false, true,  7,    juce::roundToInt (300 * 0.6) },
        { "sysex",                  false, true,  4102, juce::roundToInt (300 * 0.6) },
        { "both off",               false, false, 7,    300 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        status.setControllerType (c.type);
        status.setShowVelocities (c.velocities);
        status.setShowControllers (c.controllers);
        strip.layoutEditorPanels();
        EXPECT_EQ (strip.getNoteEditor()->getBounds(), juce::Rectangle<int> (0, 0, strip.getWidth(), c.editorHeight));
    }

    // Below the hover bar once it shows.
    status.setShowVelocities (false);
    status.setShowControllers (false);
    strip.showButtons();
    strip.resized();
    EXPECT_EQ (strip.getNoteEditor()->getY(), TrackItemComponent::buttonBarHeight);
    EXPECT_EQ (strip.getNoteEditor()->getBottom(), 300);
}

//==============================================================================
TEST_F (MidiStripTest, ToolStatusChangesTellTheListenersOnlyWhenSomethingChanged)
{
    openRows (row ("t1", midiClip ("M", 1.0, 4.0, note (60, 0, 1))));
    resetToolStatus (*selection);
    auto& status = MidiToolStatus::getInstance();

    struct Counter  : public MidiToolStatus::Listener
    {
        void toolChanged (MidiToolStatus&, int) override        { ++tools; }
        void toolPropertyChanged (MidiToolStatus&) override     { ++properties; }
        int tools = 0, properties = 0;
    } counter;

    status.addListener (&counter);

    // The same tool twice: the previous tool and the listeners stay as they were.
    status.setTool (MidiToolStatus::eraserTool);
    status.setTool (MidiToolStatus::eraserTool);
    EXPECT_EQ (counter.tools, 1);
    EXPECT_EQ (status.getPreviousTool(), MidiToolStatus::pencilTool);

    // The two lower panels share one place.
    status.setShowControllers (true);
    status.setShowVelocities (false);
    EXPECT_TRUE (status.getShowControllers()) << "hiding the velocities leaves the controllers";
    status.setShowVelocities (true);
    EXPECT_FALSE (status.getShowControllers());
    EXPECT_EQ (counter.properties, 2);

    // Clamped setters notify only for a stored change.
    const int before = counter.properties;
    status.setProgramChangeBank (99);
    status.setProgramChangeBank (15);
    status.setAftertouchNote (-4);
    EXPECT_EQ (status.getProgramChangeBank(), 15);
    EXPECT_EQ (status.getAftertouchNote(), 0);
    EXPECT_EQ (counter.properties, before + 1);

    // A picked note gives its values once.
    auto* half = notesOf (*stripNamed ("M")).addNote (64, 77, 3, nullptr, 0.0, 0.5);
    status.setFromNote (half);
    EXPECT_EQ (status.getNoteLength(), 480);
    EXPECT_EQ (status.getVelocity(), 77);
    EXPECT_EQ (status.getColour(), 3);
    EXPECT_EQ (status.getAftertouchNote(), 64);
    EXPECT_EQ (counter.properties, before + 2);

    status.removeListener (&counter);
}

TEST_F (MidiStripTest, ListenersThatLeaveWhileTheyAreToldDoNotBreakTheNotice)
{
    auto& status = MidiToolStatus::getInstance();

    struct Leaver  : public MidiToolStatus::Listener
    {
        void toolPropertyChanged (MidiToolStatus& s) override
        {
            ++calls;

            for (auto* l : toRemove)
                s.removeListener (l);
        }

        juce::Array<MidiToolStatus::Listener*> toRemove;
        int calls = 0;
    };

    for (bool leave : { false, true })
    {
        SCOPED_TRACE (leave ? "leaving" : "the control: staying");
        Leaver a, b, c;
        status.addListener (&a);
        status.addListener (&b);
        status.addListener (&c);

        // Told last first: c, then b, which takes itself and a away.
        if (leave)
            b.toRemove = { &b, &a };

        status.notifyListeners();
        EXPECT_EQ (c.calls, 1);
        EXPECT_EQ (b.calls, 1);
        EXPECT_EQ (a.calls, leave ? 0 : 1);

        status.removeListener (&a);
        status.removeListener (&b);
        status.removeListener (&c);
    }
}

TEST_F (MidiStripTest, NewNoteSettingsChangeTheSelectedNotesAsOneUndoStep)
{
    auto& strip = openStrip (midiClip ("M", 1.0, 4.0, note (60, 0, 1, 100, 0) + note (62, 1, 1, 100, 0)), 200);
    auto& notes = notesOf (strip);
    auto* picked = notes.getNotes()[0];
    auto* other = notes.getNotes()[1];
    strip.selectNote (picked, false);
    ASSERT_TRUE (strip.isNoteSelected (picked));

    auto& status = MidiToolStatus::getInstance();
    edit->getUndoManager().beginNewTransaction();
    status.setVelocity (*selection, 50);
    status.setNoteLength (*selection, 480);
    status.setColour (*selection, 2);

    EXPECT_EQ (picked->getVelocity(), 50);
    EXPECT_DOUBLE_EQ (picked->getLengthBeats(), 0.5);
    EXPECT_EQ (picked->getColour(), 2);
    EXPECT_EQ (other->getVelocity(), 100) << "the control: an unselected note keeps its values";

    edit->getUndoManager().undo();
    EXPECT_EQ (picked->getVelocity(), 100);
    EXPECT_DOUBLE_EQ (picked->getLengthBeats(), 1.0);
    EXPECT_EQ (picked->getColour(), 0);
}

//==============================================================================
namespace
{
    /** A panel that records what reaches its tool handlers. */
    struct RecordingPanel  : public MidiEditorWindowBase
    {
        using MidiEditorWindowBase::MidiEditorWindowBase;

        void mouseDownSelect (const juce::MouseEvent& e) override   { downs.add (e.x); }
        void mouseUpSelect (const juce::MouseEvent& e) override     { ups.add (e.x); }
        void mouseDragSelect (const juce::MouseEvent& e) override   { drags.add (e.x); }
        void mouseDownPencil (const juce::MouseEvent& e) override   { downs.add (e.x); }
        void mouseUpPencil (const juce::MouseEvent& e) override     { ups.add (e.x); }
        void mouseDragPencil (const juce::MouseEvent& e) override   { drags.add (e.x); }
        void mouseDownEraser (const juce::MouseEvent&) override     {}
        void mouseUpEraser (const juce::MouseEvent&) override       {}
        void mouseDragEraser (const juce::MouseEvent&) override     {}
        void mouseDownLine (const juce::MouseEvent&) override       {}
        void mouseUpLine (const juce::MouseEvent&) override         {}
        void mouseDragLine (const juce::MouseEvent&) override       {}
        void clearDragState() override                              { ++cleared; }
        bool isResizableFromTop() override                          { return true; }
        void setHeightProportion (float p) override                 { proportions.add (p); }

        juce::Array<int> downs, drags, ups;
        juce::Array<float> proportions;
        int cleared = 0;
    };
}

TEST_F (MidiStripTest, ADragBeyondTheFirstLoopCycleReachesTheToolAtTheCycleEnd)
{
    // Loops of 2 beats (1 s) in a 4 s clip.
    auto& strip = openStrip (midiClip ("M", 1.0, 4.0, note (60, 0, 1), "loopStartBeats=\"0\" loopLengthBeats=\"2\""), 120);
    RecordingPanel panel (MidiToolStatus::getInstance(), strip, *selection);
    strip.addAndMakeVisible (panel);
    panel.setBounds (strip.getLocalBounds().withTrimmedTop (20));

    const float cycleEnd = panel.getFirstLoopCycleEndX();
    ASSERT_NEAR (cycleEnd, strip.timeToX (2.0), 0.5f);
    EXPECT_TRUE (panel.isInEditableRange ((int) cycleEnd - 1));
    EXPECT_FALSE (panel.isInEditableRange ((int) cycleEnd + 2));

    MouseDriver mouse (panel, &services);
    mouse.down ({ 10.0f, 40.0f });
    mouse.drag ({ cycleEnd - 5.0f, 40.0f });
    mouse.drag ({ cycleEnd + 30.0f, 40.0f });
    mouse.up ({ cycleEnd + 30.0f, 40.0f });

    // An event's x is its position rounded.
    ASSERT_EQ (panel.drags.size(), 2);
    EXPECT_EQ (panel.drags[0], juce::roundToInt (cycleEnd - 5.0f)) << "the control: inside the cycle the mouse's own x";
    EXPECT_EQ (panel.drags[1], juce::roundToInt (cycleEnd));
    EXPECT_EQ (panel.ups.getLast(), juce::roundToInt (cycleEnd));
    EXPECT_EQ (panel.cleared, 1);
    EXPECT_FALSE (panel.isHoldingRebuilds());
    strip.removeChildComponent (&panel);
}

TEST_F (MidiStripTest, APanelsTopEdgeResizesItBetweenATenthAndNineTenths)
{
    auto& strip = openStrip (midiClip ("M", 1.0, 4.0, note (60, 0, 1)), 200);
    RecordingPanel panel (MidiToolStatus::getInstance(), strip, *selection);
    strip.addAndMakeVisible (panel);
    panel.setBounds (0, 100, strip.getWidth(), 100);

    struct Case { float yInStrip; float proportion; };
    const Case cases[] = { { 100.0f, 0.5f }, { 2.0f, 0.9f }, { -50.0f, 0.9f }, { 199.0f, 0.1f }, { 400.0f, 0.1f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.yInStrip);
        panel.proportions.clear();
        MouseDriver mouse (panel, &services);
        mouse.down ({ 50.0f, 1.0f });
        mouse.drag ({ 50.0f, c.yInStrip - 100.0f });
        mouse.up ({ 50.0f, c.yInStrip - 100.0f });
        ASSERT_EQ (panel.proportions.size(), 1);
        EXPECT_NEAR (panel.proportions[0], c.proportion, 0.001f);
        EXPECT_TRUE (panel.downs.isEmpty()) << "a press on the top edge is no tool press";
    }

    strip.removeChildComponent (&panel);
}

TEST_F (MidiStripTest, ControllerValuesAndHeightsConvertBothWays)
{
    const int h = 100;

    for (int v : { 0, 8192, 16383 })
        EXPECT_EQ (MidiEditorWindowBase::yToControllerValue (MidiEditorWindowBase::controllerValueToY (v, h), h), v) << v;

    EXPECT_EQ (MidiEditorWindowBase::yToControllerValue (2.0, h), 16383);
    EXPECT_EQ (MidiEditorWindowBase::yToControllerValue (h - 2.0, h), 0);
    EXPECT_EQ (MidiEditorWindowBase::yToControllerValue (-40.0, h), 16383);
    EXPECT_EQ (MidiEditorWindowBase::yToControllerValue (h + 40.0, h), 0);
    EXPECT_DOUBLE_EQ (MidiEditorWindowBase::controllerValueToY (16383, h), 2.0);
}

//==============================================================================
// The thumbnail's bars: one second over 100 pixels (50 pixels a beat at 120 bpm), 128 rows of
// one pixel from y 0, into a transparent image so that each pixel says whether it was filled.
class MidiSequenceDrawingTest  : public MidiStripTest
{
protected:
    juce::Image draw (const juce::String& events, double startTime, float xOffset, bool drawEvents = true)
    {
        openRows (row ("t1", midiClip ("M", 0.0, 8.0, events)));
        auto& clip = stripNamed ("M")->getMidiClip();
        juce::Image image (juce::Image::ARGB, 200, 140, true);
        juce::Graphics g (image);
        MidiStrip::drawMidiSequenceNotes (juce::Colours::red, juce::Colours::blue, 0.0f, 100.0f, 128.0f,
                                          startTime, startTime + 1.0, clip, drawEvents, g,
                                          clip.getCurrentTakeList(), xOffset);
        return image;
    }

    static int rowOf (int pitch)    { return 127 - pitch - 1; }
};

TEST_F (MidiSequenceDrawingTest, ANoteIsATwoPixelBarOnItsPitchsRowAndNeverNarrower)
{
    // A note of a hundredth of a beat at beat 1 (x 50): two pixels wide and high at row 66.
    auto image = draw (note (60, 1.0, 0.01), 0.0, 0.0f);
    const int y = rowOf (60);

    EXPECT_EQ (image.getPixelAt (50, y), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (51, y), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (50, y + 1), juce::Colours::red);
    EXPECT_TRUE (isClear (image.getPixelAt (52, y))) << "the control: no wider than 2";
    EXPECT_TRUE (isClear (image.getPixelAt (50, y + 2)));
    EXPECT_TRUE (isClear (image.getPixelAt (50, rowOf (61)))) << "the control: the row above is another note's";
}

TEST_F (MidiSequenceDrawingTest, ANoteEndingOnePixelLeftOfTheAreaIsStillDrawn)
{
    // From 0.5 s: a note from beat 0 whose end falls at x = -1 is drawn (seen through the
    // offset of 20 pixels); one ending at -1.5 is not.
    struct Case { double length; bool drawn; };
    const Case cases[] = { { 0.98, true }, { 0.97, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        auto image = draw (note (60, 0.0, c.length), 0.5, 20.0f);
        EXPECT_EQ (! isClear (image.getPixelAt (10, rowOf (60))), c.drawn);
    }
}

TEST_F (MidiSequenceDrawingTest, ControllerLinesReachTheRightEdgeButNotAPixelBeyond)
{
    // Beat 2 lies at x = 100 (the width), beat 2.02 at 101.
    struct Case { double beat; int x; bool drawn; };
    const Case cases[] = { { 2.0, 100, true }, { 2.02, 101, false }, { 1.0, 50, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.beat);
        auto image = draw (controller (7, c.beat, 64 * 128), 0.0, 0.0f);
        EXPECT_EQ (image.getPixelAt (c.x, 127) == juce::Colours::blue, c.drawn);

        // The line rises to the value: 64 of 127 is row 63.
        if (c.drawn)
        {
            EXPECT_EQ (image.getPixelAt (c.x, 64), juce::Colours::blue);
            EXPECT_TRUE (isClear (image.getPixelAt (c.x, 62)));
        }
    }

    auto without = draw (controller (7, 1.0, 64 * 128), 0.0, 0.0f, false);
    EXPECT_TRUE (isClear (without.getPixelAt (50, 127))) << "without events no lines";
}

//==============================================================================
TEST_F (MidiStripTest, ANarrowStripDrawsNoControllerLinesAndAMutedClipIsGrey)
{
    // A clip of 1 s in view (10 s over the lane): a CC at its start, a note at pitch 60.
    const auto events = note (60, 0.5, 0.5) + controller (7, 0.0, 127 * 128);
    auto& strip = openStrip (midiClip ("M", 1.0, 1.0, events), 160);
    const int noteY = MidiStrip::thumbnailTop + (int) ((127 - 60) * (160 - 1 - MidiStrip::thumbnailTop) / 128.0f);

    struct Case { int width; bool lines; };
    const Case cases[] = { { 64, false }, { 65, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        strip.setSize (c.width, strip.getHeight());
        auto image = paintOnBlack (strip);
        const auto line = image.getPixelAt (0, strip.getHeight() - 4);
        const auto beside = image.getPixelAt (3, strip.getHeight() - 4);
        EXPECT_EQ (! isNear (line, beside), c.lines);
    }

    // The note bar: the lane's text colour, grey once the clip is muted.
    strip.setSize (100, strip.getHeight());
    const int x = juce::roundToInt (strip.beatToX (0.75, false));
    auto colourAt = [&] { auto image = paintOnBlack (strip); return std::make_pair (image.getPixelAt (x, noteY), image.getPixelAt (x, noteY - 6)); };

    auto [shown, background] = colourAt();
    EXPECT_TRUE (isNear (shown, background.overlaidWith (laneText))) << shown.toDisplayString (true);

    strip.getMidiClip().setMuted (true);
    ASSERT_EQ (midiGrey, juce::Colour (0x7F808080));
    auto [muted, mutedBackground] = colourAt();
    EXPECT_TRUE (isNear (muted, mutedBackground.overlaidWith (midiGrey))) << muted.toDisplayString (true);
    EXPECT_FALSE (isNear (muted, shown)) << "the control: muted differs from shown";
}

//==============================================================================
// The note editor of a strip 300 pixels high on its track's note view.
class MidiNoteEditorTest  : public MidiStripTest
{
protected:
    MidiNoteEditorPanel& openEditor (const juce::String& events)
    {
        auto& strip = openStrip (midiClip ("M", 1.0, 4.0, events), 300);
        auto* editor = strip.getNoteEditor();
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    /** The middle of the row of a pitch at a clip beat, in the editor's coordinates. */
    static juce::Point<float> pointAt (MidiNoteEditorPanel& editor, int pitch, double beat)
    {
        const float y = (editor.noteNumberToY (pitch) + editor.noteNumberToY (pitch + 1)) / 2.0f;
        return { editor.getStrip().beatToXFloat (beat, true) - (float) editor.getX(), y };
    }
};

TEST_F (MidiNoteEditorTest, APencilClickAddsANoteAtItsRowAndUndoTakesItBack)
{
    auto& editor = openEditor (note (60, 0, 1));
    auto& notes = notesOf (editor.getStrip());
    ASSERT_EQ (notes.getNumNotes(), 1);
    ASSERT_GT (editor.noteNumberToY (60) - editor.noteNumberToY (61), 0) << "rows have height";

    // Half a beat past beat 2: snapping rounds the start down to the beat.
    view().snapToTimecode = true;
    MouseDriver mouse (editor, &services);
    mouse.click (pointAt (editor, 64, 2.4));

    ASSERT_EQ (notes.getNumNotes(), 2);
    auto* added = notes.getNotes().getLast();
    EXPECT_EQ (added->getNoteNumber(), 64);
    EXPECT_NEAR (added->getStartBeat(), 2.0, 1.0e-6);
    EXPECT_DOUBLE_EQ (added->getLengthBeats(), 4.0);
    EXPECT_EQ (added->getVelocity(), 96);
    EXPECT_TRUE (editor.getStrip().isNoteSelected (added));

    edit->getUndoManager().undo();
    EXPECT_EQ (notes.getNumNotes(), 1);
    EXPECT_EQ (notes.getNotes()[0]->getNoteNumber(), 60) << "the note that was there stays";
}

TEST_F (MidiNoteEditorTest, DraggingANoteMovesItByRowsAndBeatsAsOneUndoStep)
{
    auto& editor = openEditor (note (60, 1, 1) + note (72, 3, 1));
    auto& notes = notesOf (editor.getStrip());
    auto* grabbed = notes.getNotes()[0];
    auto* other = notes.getNotes()[1];
    view().snapToTimecode = false;

    MouseDriver mouse (editor, &services);
    mouse.dragFromTo (pointAt (editor, 60, 1.5), pointAt (editor, 62, 2.5), 6);

    EXPECT_EQ (grabbed->getNoteNumber(), 62);
    EXPECT_NEAR (grabbed->getStartBeat(), 2.0, 0.05);
    EXPECT_DOUBLE_EQ (grabbed->getLengthBeats(), 1.0);
    EXPECT_EQ (other->getNoteNumber(), 72) << "the control: the note not pressed stays";
    EXPECT_DOUBLE_EQ (other->getStartBeat(), 3.0);

    edit->getUndoManager().undo();
    EXPECT_EQ (grabbed->getNoteNumber(), 60);
    EXPECT_DOUBLE_EQ (grabbed->getStartBeat(), 1.0);
}

TEST_F (MidiNoteEditorTest, NotesAcrossTheWholeRangeKeepTheirNumbersWhenMoved)
{
    // Dragged far up and down, the selection (0 and 127 among it) moves only as far as it fits.
    auto& editor = openEditor (note (0, 1, 1) + note (127, 1, 1) + note (64, 1, 1));
    auto& strip = editor.getStrip();
    auto& notes = notesOf (strip);
    juce::Array<MidiNote*> all (notes.getNotes());

    for (auto* n : all)
        strip.selectNote (n, true);

    ASSERT_EQ (strip.getNumSelectedNotes(), 3);

    MouseDriver mouse (editor, &services);
    const auto middle = pointAt (editor, 64, 1.5);
    mouse.dragFromTo (middle, middle.translated (0.0f, -60.0f), 4);

    juce::Array<int> numbers;

    for (auto* n : all)
        numbers.add (n->getNoteNumber());

    numbers.sort();
    EXPECT_EQ (numbers, juce::Array<int> ({ 0, 64, 127 }));
}

TEST_F (MidiNoteEditorTest, ANoteIsPaintedOnItsRowAndASelectedOneInRed)
{
    auto& editor = openEditor (note (60, 1, 2, 127, 1) + note (48, 1, 2, 127, 1));
    auto& notes = notesOf (editor.getStrip());
    const auto inside = pointAt (editor, 60, 2.0).toInt();
    const auto rim = juce::Point<int> (inside.x, editor.noteNumberToY (61));   // the top edge of its row

    auto image = paintOnBlack (editor);
    const auto noteColour = image.getPixelAt (inside.x, inside.y);
    EXPECT_GT (noteColour.getGreen(), 150) << noteColour.toDisplayString (true);   // colour 1, green
    EXPECT_LT (noteColour.getRed(), 200);
    const auto rowAbove = image.getPixelAt (inside.x, editor.noteNumberToY (62) + 1);
    EXPECT_FALSE (isNear (rowAbove, noteColour, 30)) << "the control: the row above is empty";
    EXPECT_FALSE (isNear (image.getPixelAt (rim.x, rim.y), red, 40)) << "the control: unselected, no red rim";

    for (auto* n : notes.getNotes())
        if (n->getNoteNumber() == 60)
            editor.getStrip().selectNote (n, false);

    auto selected = paintOnBlack (editor);
    EXPECT_TRUE (isNear (selected.getPixelAt (rim.x, rim.y), red, 40)) << selected.getPixelAt (rim.x, rim.y).toDisplayString (true);
}

TEST_F (MidiNoteEditorTest, APressChoosesTheDragByWhereOnTheNoteAndTheModifiers)
{
    // Three notes on their own rows: one wide, one 15 and one 17 pixels wide.
    auto& probe = openEditor (note (60, 0, 1));
    const double pixelsPerBeat = probe.getStrip().beatToX (1.0, true) - probe.getStrip().beatToX (0.0, true);
    ASSERT_GT (pixelsPerBeat, 20.0);

    auto& editor = openEditor (note (60, 1, 2) + note (62, 0.5, 15.0 / pixelsPerBeat) + note (64, 0.5, 17.0 / pixelsPerBeat));
    auto& strip = editor.getStrip();
    auto xOf = [&] (double beat) { return strip.beatToXFloat (beat, true) - (float) editor.getX(); };
    const float sx = xOf (1.0), ex = xOf (3.0);
    ASSERT_GT (ex - sx, 40.0f);

    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
    using Mode = MidiNoteEditorPanel::NoteDragMode;

    struct Case { const char* name; int pitch; float x; int modifiers; Mode mode; };
    const Case cases[] = {
        { "middle",                     60, (sx + ex) / 2.0f,       0,      Mode::move },
        { "middle, Ctrl",               60, (sx + ex) / 2.0f,       ctrl,   Mode::copy },
        { "middle, Shift",              60, (sx + ex) / 2.0f,       shift,  Mode::setVelocity },
        { "near the start",             60, sx + 3.0f,              0,      Mode::move },
        { "near the start, Ctrl",       60, sx + 3.0f,              ctrl,   Mode::resizeStart },
        { "near the end",               60, ex - 3.0f,              0,      Mode::resizeEnd },
        { "near the end, Ctrl",         60, ex - 3.0f,              ctrl,   Mode::resizeEnd },
        { "near the end, Shift",        60, ex - 3.0f,              shift,  Mode::setVelocity },
        { "15 px, near the end",        62, xOf (0.5) + 12.0f,      0,      Mode::move },
        { "15 px, Ctrl",                62, xOf (0.5) + 2.0f,       ctrl,   Mode::copy },
        { "17 px, near the end",        64, xOf (0.5) + 14.0f,      0,      Mode::resizeEnd },
        { "empty space: a new note",    70, sx + 3.0f,              0,      Mode::move },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto at = juce::Point<float> (c.x, pointAt (editor, c.pitch, 0.0).y);
        MouseDriver mouse (editor, &services);
        mouse.down (at, juce::ModifierKeys (c.modifiers));
        EXPECT_EQ (editor.getDragMode(), c.mode);
        mouse.up (at);
        edit->getUndoManager().undo();   // the note an empty press adds
    }
}

TEST_F (MidiNoteEditorTest, ACtrlDragLeavesACopyWhereTheNoteWas)
{
    auto& editor = openEditor (note (60, 1, 1));
    auto& notes = notesOf (editor.getStrip());
    view().snapToTimecode = false;

    MouseDriver mouse (editor, &services);
    mouse.dragFromTo (pointAt (editor, 60, 1.5), pointAt (editor, 60, 3.5), 6, juce::ModifierKeys::ctrlModifier);

    ASSERT_EQ (notes.getNumNotes(), 2);
    juce::Array<double> starts;

    for (auto* n : notes.getNotes())
        starts.add (n->getStartBeat());

    starts.sort();
    EXPECT_DOUBLE_EQ (starts[0], 1.0) << "the copy stays";
    EXPECT_NEAR (starts[1], 3.0, 0.05) << "the note moves by two beats";

    edit->getUndoManager().undo();
    EXPECT_EQ (notes.getNumNotes(), 1);
    EXPECT_DOUBLE_EQ (notes.getNotes()[0]->getStartBeat(), 1.0);
}

TEST_F (MidiNoteEditorTest, AShiftDragSetsVelocitiesFromTheHeightWithoutAccumulating)
{
    auto& editor = openEditor (note (60, 1, 1, 100));
    auto* n = notesOf (editor.getStrip()).getNotes()[0];
    const auto press = pointAt (editor, 60, 1.5);
    const float h = (float) editor.getHeight();

    MouseDriver mouse (editor, &services);
    mouse.down (press, juce::ModifierKeys::shiftModifier);

    // The same height twice gives the same velocity: each step reads the height, not a delta.
    for (float y : { h / 2.0f, 2.0f, h / 2.0f, h / 2.0f })
    {
        mouse.drag ({ press.x, y });
        EXPECT_EQ (n->getVelocity(), MidiEditorWindowBase::yToControllerValue (y, editor.getHeight()) / 128) << y;
    }

    mouse.up ({ press.x, h / 2.0f });
    EXPECT_NEAR (n->getVelocity(), 64, 1);
}

TEST_F (MidiNoteEditorTest, TheLineToolDrawsOneNoteAPositionOnARowADiagonalAndACoarseGrid)
{
    auto& editor = openEditor ({});
    auto& notes = notesOf (editor.getStrip());
    MidiToolStatus::getInstance().setTool (MidiToolStatus::lineTool);
    MidiToolStatus::getInstance().setNoteLength (*selection, 480);   // half a beat

    struct Case { const char* name; int fromPitch, toPitch; double fromBeat, toBeat; bool snap; int expected; };
    const Case cases[] = {
        { "one row, free",      60, 60, 0.0, 2.0, false, 4 },
        { "a diagonal, free",   60, 63, 0.0, 2.0, false, 7 },   // rows of 0, 0..0.67, 0.67..1.33, 1.33..2 beats
        { "one row, snapped",   60, 60, 0.0, 2.0, true,  -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        view().snapToTimecode = c.snap;
        MouseDriver mouse (editor, &services);
        mouse.dragFromTo (pointAt (editor, c.fromPitch, c.fromBeat), pointAt (editor, c.toPitch, c.toBeat), 8);

        std::set<std::pair<int, double>> seen;
        bool duplicates = false;

        for (auto* n : notes.getNotes())
            duplicates = ! seen.insert ({ n->getNoteNumber(), n->getStartBeat() }).second || duplicates;

        EXPECT_FALSE (duplicates) << "two notes on one row at one start";
        EXPECT_GT (notes.getNumNotes(), 0);

        if (c.expected > 0)
            EXPECT_NEAR (notes.getNumNotes(), c.expected, 1);

        std::set<int> rows;

        for (auto* n : notes.getNotes())
            rows.insert (n->getNoteNumber());

        EXPECT_EQ ((int) rows.size(), std::abs (c.toPitch - c.fromPitch) + 1) << "one row per pitch of the line";

        while (notes.getNumNotes() > 0)
            notes.removeNote (*notes.getNotes().getLast(), nullptr);
    }
}

TEST_F (MidiNoteEditorTest, TheLineToolOnAGridCoarserThanTheNotesAddsOneNoteALine)
{
    // A long clip seen whole: the grid lines lie many half-beat notes apart, so most positions of
    // the line snap to a line that already has its note.
    openStrip (midiClip ("M", 0.0, 1000.0, {}), 300);
    view().viewLeft = 0.0;
    view().viewRight = 1000.0;
    view().snapToTimecode = true;
    relayOut();
    auto& strip = *stripNamed ("M");
    auto* editor = strip.getNoteEditor();
    ASSERT_NE (editor, nullptr);

    auto& status = MidiToolStatus::getInstance();
    status.setTool (MidiToolStatus::lineTool);
    status.setNoteLength (*selection, 480);
    const double lineBeats = strip.xToBeat (70 + editor->getX(), true) - strip.xToBeat (10 + editor->getX(), true);
    ASSERT_GT (lineBeats, 8.0);

    MouseDriver mouse (*editor, &services);
    const float y = pointAt (*editor, 60, 0.0).y;
    mouse.dragFromTo ({ 10.0f, y }, { 70.0f, y }, 8);

    auto& notes = notesOf (strip);
    std::set<double> starts;

    for (auto* n : notes.getNotes())
        starts.insert (n->getStartBeat());

    EXPECT_EQ ((int) starts.size(), notes.getNumNotes()) << "two notes at one start";
    EXPECT_GT (notes.getNumNotes(), 0);
    EXPECT_LT (notes.getNumNotes(), lineBeats) << "the control: one note a half beat would be " << 2.0 * lineBeats;
}

TEST_F (MidiNoteEditorTest, AMarqueeSelectsWhatItMeetsAndCtrlOrShiftChangeTheSelectionAtThePress)
{
    auto& editor = openEditor (note (60, 1, 0.5) + note (62, 1, 0.5) + note (70, 3, 0.5));
    auto& strip = editor.getStrip();
    auto& notes = notesOf (strip);
    MidiToolStatus::getInstance().setTool (MidiToolStatus::selectTool);
    auto* n60 = notes.getNotes()[0];
    auto* n62 = notes.getNotes()[1];
    auto* n70 = notes.getNotes()[2];
    ASSERT_EQ (n60->getNoteNumber(), 60);
    ASSERT_EQ (n70->getNoteNumber(), 70);

    // Around 60 and 62 (from empty space at beat 0.5 to beat 2).
    auto marquee = [&] (juce::ModifierKeys mods)
    {
        MouseDriver mouse (editor, &services);
        mouse.dragFromTo (pointAt (editor, 59, 0.5), pointAt (editor, 63, 2.0), 6, mods);
    };

    marquee ({});
    EXPECT_TRUE (strip.isNoteSelected (n60));
    EXPECT_TRUE (strip.isNoteSelected (n62));
    EXPECT_FALSE (strip.isNoteSelected (n70)) << "the control: outside the marquee";

    strip.selectNote (n70, false);
    marquee (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (strip.getNumSelectedNotes(), 3) << "Shift adds to what was selected";

    marquee (juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (strip.getSelectedNotes(), juce::Array<MidiNote*> ({ n70 })) << "Ctrl takes the marquee's notes away";
}

TEST_F (MidiNoteEditorTest, ANarrowNoteIsTwoPixelsWideAndALoopsRepetitionsAreTintedRed)
{
    // A note one pixel long, on a clip that does not loop.
    {
        auto& probe = openEditor (note (60, 0, 1));
        const double pixelsPerBeat = probe.getStrip().beatToX (1.0, true) - probe.getStrip().beatToX (0.0, true);
        auto& editor = openEditor (note (60, 1, 1.0 / pixelsPerBeat, 127, 1));
        const auto at = pointAt (editor, 60, 1.0).toInt();
        const int emptyRowY = pointAt (editor, 66, 1.0).toInt().y;
        auto image = paintOnBlack (editor);

        auto isNote = [&] (int x) { return ! isNear (image.getPixelAt (x, at.y), image.getPixelAt (x, emptyRowY), 12); };
        EXPECT_TRUE (isNote (at.x));
        EXPECT_TRUE (isNote (at.x + 1)) << "two pixels wide";
        EXPECT_FALSE (isNote (at.x + 3)) << "the control: not wider";
    }

    // Loops of two beats: the note at beat 0.5 comes again at 2.5, tinted red.
    auto& editor = openEditor (note (60, 0.5, 1, 127, 1));
    auto& clip = editor.getStrip().getMidiClip();
    clip.setLoopRangeBeats ({ 0.0, 2.0 });
    ASSERT_TRUE (clip.isLooping());
    editor.getStrip().resized();

    auto image = paintOnBlack (editor);
    const auto first = image.getPixelAt (pointAt (editor, 60, 1.0).toInt().x, pointAt (editor, 60, 1.0).toInt().y);
    const auto again = image.getPixelAt (pointAt (editor, 60, 3.0).toInt().x, pointAt (editor, 60, 3.0).toInt().y);
    const auto gap = image.getPixelAt (pointAt (editor, 60, 2.2).toInt().x, pointAt (editor, 60, 2.2).toInt().y);

    EXPECT_GT (first.getGreen(), first.getRed()) << "the note's own green " << first.toDisplayString (true);
    EXPECT_FALSE (isNear (again, gap, 12)) << "the repetition is drawn " << again.toDisplayString (true);
    EXPECT_GT (again.getRed() - again.getGreen(), first.getRed() - first.getGreen() + 20) << again.toDisplayString (true);
}

//==============================================================================
TEST_F (MidiStripTest, DraggingALoopBoundarySetsTheLoopAsOneUndoStepThatKeepsWhatCameBefore)
{
    // Loops of 1 s (two beats) in a clip of 4 s from 1 s; boundary 2 lies at 2 s of the content.
    auto& strip = openStrip (midiClip ("M", 1.0, 4.0, note (60, 0, 1), "loopStartBeats=\"0\" loopLengthBeats=\"2\""), 60);
    auto& clip = strip.getMidiClip();
    auto& um = edit->getUndoManager();
    view().snapToTimecode = false;
    ASSERT_NEAR (clip.getLoopLength(), 1.0, 1.0e-9);

    const float boundary2 = strip.beatToXFloat (4.0, false);
    const float atThreeSeconds = strip.beatToXFloat (6.0, false);
    const double secondsPerPixel = 4.0 / strip.getWidth();
    ASSERT_EQ (strip.findLoopBoundaryAt (juce::roundToInt (boundary2)), 2);

    // A change just before the press, in the transaction still open.
    um.beginNewTransaction();
    clip.setName ("Renamed");

    MouseDriver mouse (strip, &services);
    mouse.down ({ boundary2, 30.0f });
    mouse.drag ({ (boundary2 + atThreeSeconds) / 2.0f, 30.0f });
    mouse.drag ({ atThreeSeconds, 30.0f });
    mouse.up ({ atThreeSeconds, 30.0f });
    EXPECT_NEAR (clip.getLoopLength(), 1.5, secondsPerPixel) << "boundary 2 at 3 s: loops of 1.5 s";
    EXPECT_DOUBLE_EQ (clip.getLoopStart(), 0.0);

    um.undo();
    EXPECT_NEAR (clip.getLoopLength(), 1.0, 1.0e-9) << "the drag is one step";
    EXPECT_EQ (clip.getName(), "Renamed") << "the change before the press stays";

    // To the content start: the shortest loop.
    mouse.down ({ boundary2, 30.0f });
    mouse.drag ({ strip.beatToXFloat (0.0, false) - 20.0f, 30.0f });
    mouse.up ({ 0.0f, 30.0f });
    EXPECT_NEAR (clip.getLoopLength(), MidiStrip::minLoopLength, 1.0e-9);
    um.undo();

    // With Ctrl the loop window slides through the contents: right by 1 s moves it 1 s earlier,
    // no earlier than the start.
    clip.setLoopRange (juce::Range<double>::withStartAndLength (0.5, 1.0));
    const float boundary1 = strip.beatToXFloat (2.0, false);
    ASSERT_EQ (strip.findLoopBoundaryAt (juce::roundToInt (boundary1)), 1);
    mouse.down ({ boundary1, 30.0f }, juce::ModifierKeys::ctrlModifier);
    mouse.drag ({ boundary1 + (float) (1.0 / secondsPerPixel), 30.0f });
    mouse.up ({ boundary1 + (float) (1.0 / secondsPerPixel), 30.0f });
    EXPECT_DOUBLE_EQ (clip.getLoopStart(), 0.0);
    EXPECT_NEAR (clip.getLoopLength(), 1.0, 1.0e-9);
}

TEST_F (MidiStripTest, AStripOf16PixelsStartsNoLoopDragAndOneOf17Does)
{
    struct Case { int width; bool drags; };
    const Case cases[] = { { 16, false }, { 17, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        auto& strip = openStrip (midiClip ("M", 1.0, 4.0, note (60, 0, 1), "loopStartBeats=\"0\" loopLengthBeats=\"2\""), 60);
        view().snapToTimecode = false;
        strip.setSize (c.width, strip.getHeight());
        const int x = juce::roundToInt (strip.beatToX (4.0, false));
        ASSERT_EQ (strip.findLoopBoundaryAt (x), 2);

        MouseDriver mouse (strip, &services);
        mouse.down ({ (float) x, 30.0f });
        mouse.drag ({ (float) c.width, 30.0f });
        mouse.up ({ (float) c.width, 30.0f });
        EXPECT_EQ (std::abs (strip.getMidiClip().getLoopLength() - 1.0) > 1.0e-6, c.drags);
    }
}

//==============================================================================
TEST_F (MidiStripTest, PastedNotesLandFromTheCursorKeepTheirSpacingAndComeInRange)
{
    auto& strip = openStrip (midiClip ("M", 1.0, 8.0, note (60, 0, 1)), 200);
    auto& clip = strip.getMidiClip();
    auto& notes = notesOf (strip);
    view().snapToTimecode = false;
    view().cursorPosition = clip.getTimeOfContentBeat (10.0);
    ASSERT_LT (strip.xToBeat (0, true), 10.0);
    ASSERT_GT (strip.xToBeat (strip.getWidth(), true), 10.0);

    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();
    auto* first = notes.getNotes()[0];
    strip.selectNote (first, false);

    // Without notes on the clipboard: nothing, and the selection stays.
    clipboard->addEntry (*juce::parseXML ("<CLIPS/>"));
    EXPECT_FALSE (strip.pasteFromClipboard());
    EXPECT_TRUE (strip.isNoteSelected (first));
    EXPECT_EQ (notes.getNumNotes(), 1);

    // From beat 4 and 5 to the cursor at 10; the out-of-range pitch, velocity and colour of a
    // hand-made entry are brought into range.
    clipboard->addEntry (*juce::parseXML ("<midinotes><NOTE p=\"64\" b=\"5\" l=\"1\" v=\"90\" c=\"0\"/>"
                                          "<NOTE p=\"300\" b=\"4\" l=\"0.5\" v=\"-5\" c=\"200\"/></midinotes>"));
    ASSERT_TRUE (strip.pasteFromClipboard());
    ASSERT_EQ (notes.getNumNotes(), 3);
    EXPECT_FALSE (strip.isNoteSelected (first)) << "the pasted notes are the selection";
    EXPECT_EQ (strip.getNumSelectedNotes(), 2);

    MidiNote* at10 = nullptr;
    MidiNote* at11 = nullptr;

    for (auto* n : notes.getNotes())
    {
        if (std::abs (n->getStartBeat() - 10.0) < 1.0e-9) at10 = n;
        if (std::abs (n->getStartBeat() - 11.0) < 1.0e-9) at11 = n;
    }

    ASSERT_NE (at10, nullptr) << "the earliest lands on the cursor";
    ASSERT_NE (at11, nullptr) << "the other a beat later";
    EXPECT_EQ (at11->getNoteNumber(), 64);
    EXPECT_EQ ((int) at10->state.getProperty ("p"), 127);
    EXPECT_EQ ((int) at10->state.getProperty ("v"), 0);
    EXPECT_EQ ((int) at10->state.getProperty ("c"), 127);

    edit->getUndoManager().undo();
    EXPECT_EQ (notes.getNumNotes(), 1) << "the paste is one undo step";
    clipboard->clear();
}

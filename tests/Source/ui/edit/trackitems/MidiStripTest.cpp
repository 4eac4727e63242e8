/*
 * Exercises the MIDI clip strip of the track view and the editors inside it: thumbnail, comp
 * editor, note editor, lower panels, note-automation lane and step entry. A test describes its
 * clips as XML text, has the fixture lay out a row from them, drives a component with synthetic
 * mouse events in that component's own coordinates, and reads the result from the clip's model or
 * from the pixels of an off-screen image. The fixture classes build on one another, so a panel's
 * tests reuse the strip set-up and coordinate helpers below them. The tool status, user settings
 * and clipboard are shared objects that outlive a test, so settings are put back after use. Strips
 * are looked up again by clip name after a relayout.
 */
#include "TrackItemTestFixture.h"
#include "ui/ColourVariables.h"
#include "ui/edit/CompEditor.h"
#include "ui/edit/sidebar/WarningComponent.h"
#include "ui/edit/trackitems/MidiStrip.h"
#include "ui/edit/trackitems/TakesButton.h"
#include "ui/midi/MidiControllerEditorPanel.h"
#include "ui/midi/MidiEditorWindowBase.h"
#include "ui/midi/MidiNoteAutomationComponent.h"
#include "ui/midi/MidiNoteEditorPanel.h"
#include "ui/midi/MidiSysexEditorPanel.h"
#include "ui/midi/MidiToolStatus.h"
#include "ui/midi/MidiVelocityEditorPanel.h"
#include "../../support/ComponentTestHelpers.h"
#include "misc/UserSettings.h"
#include "support/fervaline_JackTestServer.h"

#include <fervaline_engine/midi/fervaline_MidiControllerEvent.h>
#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiSysexEvent.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/clips/fervaline_MidiCompManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDeviceInstance.h>
#include <fervaline_engine/playback/devices/ports/fervaline_JackMidiPortBackend.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

#include <set>

using namespace fervaline_engine;
using fervaline_test::MouseDriver;

namespace
{
    // Builds one note element: p is the pitch, b the start beat, l the length in beats, v the
    // velocity and c the colour index. note (60, 1.0, 0.5) starts a beat into the content and
    // lasts half a beat, with velocity 100 and colour 0.
    juce::String note (int pitch, double beat, double length, int velocity = 100, int colour = 0)
    {
        return "<NOTE p=\"" + juce::String (pitch) + "\" b=\"" + juce::String (beat) + "\" l=\"" + juce::String (length)
                 + "\" v=\"" + juce::String (velocity) + "\" c=\"" + juce::String (colour) + "\"/>";
    }

    // The value is on the 14-bit scale from 0 to 16383, so a 7-bit value has to be multiplied by
    // 128 first: 64 * 128 = 8192 is drawn at the height of 64. No metadata attribute is written;
    // the aftertouch tests rely on such an event counting as one of note 0.
    juce::String controller (int type, double beat, int value)
    {
        return "<CONTROL type=\"" + juce::String (type) + "\" b=\"" + juce::String (beat) + "\" val=\"" + juce::String (value) + "\"/>";
    }

    // Tells an untouched pixel from a filled one. This works on an image that started out
    // transparent, such as the one MidiSequenceDrawingTest draws into; an image from paintOnBlack
    // has no clear pixel.
    bool isClear (juce::Colour c)       { return c.getAlpha() == 0; }

    // Compares channel by channel and leaves alpha out. The tolerance holds for each channel by
    // itself: with 3, (100, 50, 50) matches (103, 47, 50) but not (104, 50, 50). Blended colours
    // need it because blending rounds.
    bool isNear (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
                && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    /** The component painted over black, so that every pixel is opaque. */
    juce::Image paintOnBlack (juce::Component& c)
    {
        // At least one pixel each way, because a component that was not laid out may have a size
        // of zero and an image needs a real size.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // The flag makes JUCE ignore the component's own alpha level, so a faded component is
        // still painted at full strength. Children are painted too, on top of their parent.
        c.paintEntireComponent (g, true);
        return image;
    }

    /** The component's own drawing over black, without its children. */
    juce::Image paintOwnOnBlack (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Calls paint directly instead of paintEntireComponent, so what a child lying on top would
        // cover stays visible in the image.
        c.paint (g);
        return image;
    }

    /** Puts the tool status back as a new one starts, whatever an earlier test left. */
    void resetToolStatus (SelectionManager& sm)
    {
        // The setters that take the selection manager also write to the selected notes, so a call
        // with notes selected changes those notes as well as the defaults for new ones.
        auto& s = MidiToolStatus::getInstance();
        // Two calls are needed to hide both panels: hiding one leaves the other as it is.
        s.setShowVelocities (false);
        s.setShowControllers (false);
        s.setControllerType (7);
        s.setTool (MidiToolStatus::pencilTool);
        s.setVelocity (sm, 96);
        // 3840 stands for four beats, at 960 to the beat. A pencil click after this reset
        // therefore adds a note of length 4.0, and a setting of 480 gives half a beat.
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
        // The reset needs the selection manager, so it runs before the base class tears down. A
        // test that opens no row may have no manager, hence the check.
        if (selection != nullptr)
            resetToolStatus (*selection);

        TrackItemTest::TearDown();
    }

    static juce::String midiClip (const juce::String& name, double start, double length, const juce::String& events,
                                  const juce::String& attributes = {})
    {
        // Static, so the ids keep counting across the tests of one run and no two clips made here
        // share a media id. The takes tests write their clips by hand with ids of their own.
        static int nextId = 0x900;
        // The attributes go in as raw XML text with their own quotes, for example
        // loopStartBeats="0" loopLengthBeats="2". An empty string leaves just a space before the
        // closing bracket.
        return "<CLIP type=\"midi\" name=\"" + name + "\" start=\"" + juce::String (start) + "\" length=\"" + juce::String (length)
                 + "\" mediaId=\"1234/" + juce::String::toHexString (nextId++) + "\" " + attributes + "><MIDISEQUENCE>"
                 + events + "</MIDISEQUENCE></CLIP>";
    }

    /** One track of the clips whose row makes the first strip the given height. */
    MidiStrip& openStrip (const juce::String& clips, int stripHeight, const juce::String& name = "M")
    {
        // The strip is the row less what the row keeps above and below its lane.
        openRows (track ("t1", clips, "height=\"300\""));
        // Measures the margin instead of assuming it. If a 300-pixel row gave a strip of 290, the
        // margin would be 10, and a wanted strip of 181 would need a row of 191.
        const int margin = 300 - stripNamed (name)->getHeight();
        // Opening the rows again lays the clip out anew, so the strip used for measuring is not
        // kept but looked up once more below. Tests that call openStrip in a loop likewise take
        // the returned reference afresh each time.
        openRows (track ("t1", clips, "height=\"" + juce::String (stripHeight + margin) + "\""));
        // From here the pencil is the tool, both lower panels are off, and new notes get velocity
        // 96 and four beats. Tests that want another tool or panel have to set it after openStrip,
        // or this would undo it.
        resetToolStatus (*selection);
        auto* strip = stripNamed (name);
        EXPECT_NE (strip, nullptr);
        EXPECT_EQ (strip->getHeight(), stripHeight);
        return *strip;
    }

    MidiStrip* stripNamed (const juce::String& name) const
    {
        // The cast gives null for a component of another class as well as for none at all, so one
        // null check in a test covers both. A relayout may replace the component, so callers ask
        // again after relayOut.
        return dynamic_cast<MidiStrip*> (componentOf (clipNamed (name)));
    }

    // For a clip with takes this is the list of the current take, so it follows the choice of
    // another take or of a comp.
    MidiList& notesOf (MidiStrip& strip) const      { return strip.getMidiClip().getCurrentTakeList(); }
};

//==============================================================================
TEST_F (MidiStripTest, BeatPositionsAndXConvertBothWaysRelativeToTheLoop)
{
    // The second clip's loop begins at content beat 4, where its one note lies. With the flag
    // true, beats are those of the content, so beat 4 falls on the strip's start; with false they
    // count from that start, which is then beat 0.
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
    // startX is compared with 0 only to within a pixel. After that it takes the place of 0, so the
    // rounding of the strip's edge stays out of the finer comparison.
    EXPECT_NEAR (startX, 0.0, 1.0);
    EXPECT_NEAR (loop->beatToX (4.0, true), startX, 1.0e-6);
    EXPECT_GT (loop->beatToX (4.0, false), startX + 10.0) << "the control: without the flag beat 4 lies right";

    for (int x : { 0, 37, 120 })
    {
        // Going from x to a beat and back must return the same x. The two kinds of beat differ by
        // the loop start: where the call without the flag says 1.0, this one says 5.0.
        const double relative = loop->xToBeat (x, true);
        EXPECT_NEAR (loop->beatToX (relative, true), x, 1.0e-6) << x;
        EXPECT_NEAR (relative - loop->xToBeat (x, false), 4.0, 1.0e-9) << x;
    }

    // The integer version rounds to the nearest pixel instead of cutting off: 74.6 becomes 75.
    EXPECT_EQ (loop->beatToXInt (1.0, false), juce::roundToInt (loop->beatToX (1.0, false)));
}

// The limit is on the strip's height and not the row's, which is why openStrip works out the row.
// 180 and 181 stand on either side of it. The grouped clip gets 260 pixels, so its height cannot
// be the reason for the missing editors.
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
        // Where the editors are not shown there is no note editor at all, not merely a hidden one,
        // so callers have to expect null.
        EXPECT_EQ (strip.getNoteEditor() != nullptr, c.shown);
    }
}

TEST_F (MidiStripTest, TheNoteEditorsShareOfTheStripFollowsThePanelSwitches)
{
    auto& strip = openStrip (midiClip ("M", 1.0, 4.0, note (60, 0, 1)), 300);
    ASSERT_NE (strip.getNoteEditor(), nullptr);
    // These are the lower panel's shares of the strip's height: 0.3 of 300 leaves the note editor
    // 210 pixels and the velocities 90. Two different shares make it visible which of them was
    // applied.
    view().midiVelocityHeight = 0.3f;
    view().midiControllerHeight = 0.4f;
    auto& status = MidiToolStatus::getInstance();

    auto* velocities = strip.getVelocityEditor();
    auto* controllers = strip.getControllerEditor();
    auto* sysex = strip.getSysexEditor();
    ASSERT_NE (velocities, nullptr);
    ASSERT_NE (controllers, nullptr);
    ASSERT_NE (sysex, nullptr);

    // Which lower panel shows: velocities, controllers, sysex (or none).
    struct Case { const char* name; bool velocities, controllers; int type; int editorHeight; const char* shown; };
    // The type counts while the controllers are on: 4102 then brings up the sysex panel, 7 and
    // 4101 the controller panel. With the velocities on, type 4102 makes no difference.
    const Case cases[] = {
        { "velocities",             true,  false, 7,    juce::roundToInt (300 * 0.7), "v" },
        { "controllers",            false, true,  7,    juce::roundToInt (300 * 0.6), "c" },
        { "sysex",                  false, true,  4102, juce::roundToInt (300 * 0.6), "s" },
        { "velocities, type 4102",  true,  false, 4102, juce::roundToInt (300 * 0.7), "v" },
        { "pitch wheel",            false, true,  4101, juce::roundToInt (300 * 0.6), "c" },
        { "both off",               false, false, 7,    300,                          "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // At most one of the two switches is true in a case. Turning one panel on puts the other
        // away and turning one off leaves the other, so this order works from whatever state the
        // case before left.
        status.setControllerType (c.type);
        status.setShowVelocities (c.velocities);
        status.setShowControllers (c.controllers);
        // The strip has to lay itself out again from the status change alone; the loop makes no
        // call to resized.
        EXPECT_EQ (strip.getNoteEditor()->getBounds(), juce::Rectangle<int> (0, 0, strip.getWidth(), c.editorHeight));
        juce::String shown;

        // Each visible panel adds its letter, so two panels showing at once would read "vc" and
        // fail even if the bounds of each looked right.
        for (auto [panel, letter] : { std::pair<juce::Component*, const char*> (velocities, "v"), { controllers, "c" }, { sysex, "s" } })
        {
            if (panel->isVisible())
            {
                shown << letter;
                // The lower panel takes the rest of the strip.
                EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, c.editorHeight, strip.getWidth(), 300 - c.editorHeight));
            }
        }

        EXPECT_EQ (shown, juce::String (c.shown));
    }

    // Below the hover bar once it shows.
    status.setShowVelocities (false);
    status.setShowControllers (false);
    strip.showButtons();
    strip.resized();
    // The bar takes its height from the top of the note editor. The bottom stays at 300, so the
    // editor becomes shorter and is not pushed down.
    EXPECT_EQ (strip.getNoteEditor()->getY(), TrackItemComponent::buttonBarHeight);
    EXPECT_EQ (strip.getNoteEditor()->getBottom(), 300);
}

//==============================================================================
TEST_F (MidiStripTest, ToolStatusChangesTellTheListenersOnlyWhenSomethingChanged)
{
    openRows (row ("t1", midiClip ("M", 1.0, 4.0, note (60, 0, 1))));
    resetToolStatus (*selection);
    auto& status = MidiToolStatus::getInstance();

    // Counts the two kinds of notice apart. The total of two property notices further down
    // therefore also shows that setTool, called before, sends none of that kind.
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
    // One notice for showing the controllers, none for hiding velocities that were hidden already,
    // and a single one for switching to the velocities, although that turns the controllers off
    // too.
    EXPECT_EQ (counter.properties, 2);

    // Clamped setters notify only for a stored change.
    const int before = counter.properties;
    // 99 is clamped to 15 and stored, which is the one notice counted below. The 15 that follows
    // equals what is stored, and -4 is clamped to 0, the value already held, so neither sends a
    // notice.
    status.setProgramChangeBank (99);
    status.setProgramChangeBank (15);
    status.setAftertouchNote (-4);
    EXPECT_EQ (status.getProgramChangeBank(), 15);
    EXPECT_EQ (status.getAftertouchNote(), 0);
    EXPECT_EQ (counter.properties, before + 1);

    // A picked note gives its values once.
    auto* half = notesOf (*stripNamed ("M")).addNote (64, 77, 3, nullptr, 0.0, 0.5);
    // Copies length, velocity, colour and pitch from the note, the pitch becoming the aftertouch
    // note. The length of 0.5 beats reads back as 0.5 * 960 = 480.
    status.setFromNote (half);
    EXPECT_EQ (status.getNoteLength(), 480);
    EXPECT_EQ (status.getVelocity(), 77);
    EXPECT_EQ (status.getColour(), 3);
    EXPECT_EQ (status.getAftertouchNote(), 64);
    // One notice for the bank and one for the note, although the note changed several values at
    // once.
    EXPECT_EQ (counter.properties, before + 2);

    // The counter lives on this test's stack while the status lives on, so it has to be taken off
    // before the test returns; the next notice would otherwise go to a dead object.
    status.removeListener (&counter);
}

TEST_F (MidiStripTest, ListenersThatLeaveWhileTheyAreToldDoNotBreakTheNotice)
{
    auto& status = MidiToolStatus::getInstance();

    // Takes the listeners in toRemove off the list from inside the notice, so the list changes
    // while it is being walked. The count goes up first, so a listener that removes itself still
    // shows that it was called.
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

    // The first round has nobody leaving and all three are called. That gives the 0 for a in the
    // second round its meaning: a was left out because b had removed it.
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
        // b removes a before a's turn comes, so a must not be called any more. An owner may
        // destroy a listener as soon as it has been removed, and a late call would then reach
        // freed memory.
        EXPECT_EQ (a.calls, leave ? 0 : 1);

        // In the leaving round a and b are off the list already, so these calls also ask for the
        // removal of listeners that are not there.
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
    // One transaction is begun for all three setters, and each has to join it. If one of them
    // opened its own, the single undo below would leave the changes made before it in place.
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

        // The select and pencil handlers note the x they are given, after the base class has dealt
        // with the event. A test thus sees what a tool sees, which can differ from where the mouse
        // was.
        void mouseDownSelect (const juce::MouseEvent& e) override   { downs.add (e.x); }
        void mouseUpSelect (const juce::MouseEvent& e) override     { ups.add (e.x); }
        void mouseDragSelect (const juce::MouseEvent& e) override   { drags.add (e.x); }
        void mouseDownPencil (const juce::MouseEvent& e) override   { downs.add (e.x); }
        void mouseUpPencil (const juce::MouseEvent& e) override     { ups.add (e.x); }
        void mouseDragPencil (const juce::MouseEvent& e) override   { drags.add (e.x); }
        // The eraser and line handlers record nothing. The tests that use this panel keep the
        // pencil, which openStrip has set.
        void mouseDownEraser (const juce::MouseEvent&) override     {}
        void mouseUpEraser (const juce::MouseEvent&) override       {}
        void mouseDragEraser (const juce::MouseEvent&) override     {}
        void mouseDownLine (const juce::MouseEvent&) override       {}
        void mouseUpLine (const juce::MouseEvent&) override         {}
        void mouseDragLine (const juce::MouseEvent&) override       {}
        void clearDragState() override                              { ++cleared; }
        // Answering true lets a press on the panel's top edge start a resize instead of a tool
        // drag.
        bool isResizableFromTop() override                          { return true; }
        // Records the wanted share without applying it. The panel keeps its bounds, so positions
        // relative to it mean the same for the whole drag.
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
    // Trimmed at the top only, so the panel's x equals the strip's and the cycle end can be
    // compared with timeToX without an offset. The clip starts at 1 s and a cycle lasts 1 s, hence
    // the 2.0 below.
    panel.setBounds (strip.getLocalBounds().withTrimmedTop (20));

    const float cycleEnd = panel.getFirstLoopCycleEndX();
    ASSERT_NEAR (cycleEnd, strip.timeToX (2.0), 0.5f);
    // One pixel inside and two outside leave room for a cycle end that falls between two pixels.
    EXPECT_TRUE (panel.isInEditableRange ((int) cycleEnd - 1));
    EXPECT_FALSE (panel.isInEditableRange ((int) cycleEnd + 2));

    MouseDriver mouse (panel, &services);
    // One drag position lies inside the cycle and one 30 pixels past its end, where the button is
    // also released. The x handed to the tool stops at the cycle end for the last drag and for the
    // release, so the tool keeps working on the first cycle.
    mouse.down ({ 10.0f, 40.0f });
    mouse.drag ({ cycleEnd - 5.0f, 40.0f });
    mouse.drag ({ cycleEnd + 30.0f, 40.0f });
    mouse.up ({ cycleEnd + 30.0f, 40.0f });

    // An event's x is its position rounded.
    ASSERT_EQ (panel.drags.size(), 2);
    EXPECT_EQ (panel.drags[0], juce::roundToInt (cycleEnd - 5.0f)) << "the control: inside the cycle the mouse's own x";
    EXPECT_EQ (panel.drags[1], juce::roundToInt (cycleEnd));
    EXPECT_EQ (panel.ups.getLast(), juce::roundToInt (cycleEnd));
    // The release clears the drag state once and lets go of the hold on rebuilds. A hold left
    // behind would outlast the gesture.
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
    // The share is (200 - y) / 200, held between 0.1 and 0.9. y 100 gives 0.5, y 2 gives 0.99 and
    // so 0.9, y 199 gives 0.005 and so 0.1. -50 and 400 lie outside the strip and end on the same
    // limits.
    const Case cases[] = { { 100.0f, 0.5f }, { 2.0f, 0.9f }, { -50.0f, 0.9f }, { 199.0f, 0.1f }, { 400.0f, 0.1f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.yInStrip);
        panel.proportions.clear();
        MouseDriver mouse (panel, &services);
        mouse.down ({ 50.0f, 1.0f });
        // Mouse positions are relative to the panel, whose top lies at 100 in the strip. The press
        // was at y 1, yet a drag to strip y 100 gives 0.5 and not 0.505, so the place where the
        // edge was gripped does not enter the result.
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
    // The scale spares two pixels at each end. In a height of 100 the values run over 96 pixels,
    // from 16383 at y 2 down to 0 at y 98, and heights beyond that are held at the ends, so a drag
    // may leave the panel.
    const int h = 100;

    // The way back is exact because the height is a double. On whole pixels one step would be
    // worth 16383 / 96, about 171 values.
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
    // Draws the second that begins at startTime, so a time t lands at x = (t - startTime) * 100 +
    // xOffset. The image is 200 pixels wide for an area of 100: what is drawn past the area's
    // right edge shows up and is not cut off by the image.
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

    // The bar begins one pixel above 127 - pitch and is two high. For 60 that is 127 - 60 - 1 =
    // 66, covering rows 66 and 67; the bar of 61 begins at 65.
    static int rowOf (int pitch)    { return 127 - pitch - 1; }
};

TEST_F (MidiSequenceDrawingTest, ANoteIsATwoPixelBarOnItsPitchsRowAndNeverNarrower)
{
    // A note of a hundredth of a beat at beat 1 (x 50): two pixels wide and high at row 66.
    auto image = draw (note (60, 1.0, 0.01), 0.0, 0.0f);
    // 0.01 beats are half a pixel at 50 pixels to the beat, so a width of two can come only from
    // the minimum.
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
    // The area starts at beat 1, which is 50 pixels in. A length of 0.98 beats ends at 49 - 50 =
    // -1 and one of 0.97 at 48.5 - 50 = -1.5. With the offset of 20 the drawn note covers x -30 to
    // 19, so the pixel at 10 lies inside it.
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
        // A line stands on the bottom row, 127, whatever its value, so this pixel tells whether it
        // was drawn at all.
        EXPECT_EQ (image.getPixelAt (c.x, 127) == juce::Colours::blue, c.drawn);

        // The line rises to the value: 64 of 127 is row 63.
        if (c.drawn)
        {
            // One row below the expected end and one above it, so the end itself may be rounded to
            // either neighbour.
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
    // The thumbnail starts at thumbnailTop, and its 128 pitches share the remaining height less
    // one pixel. Pitch 60 is 67 rows down from 127, so the note lies 67 / 128 of that height below
    // the top.
    const int noteY = MidiStrip::thumbnailTop + (int) ((127 - 60) * (160 - 1 - MidiStrip::thumbnailTop) / 128.0f);

    struct Case { int width; bool lines; };
    const Case cases[] = { { 64, false }, { 65, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // Changes the width alone. The height has to stay, since noteY was worked out from it.
        strip.setSize (c.width, strip.getHeight());
        auto image = paintOnBlack (strip);
        // Four pixels above the bottom. The controller event is at the clip's start, so its line
        // stands at x 0, and x 3 is the background beside it.
        const auto line = image.getPixelAt (0, strip.getHeight() - 4);
        const auto beside = image.getPixelAt (3, strip.getHeight() - 4);
        EXPECT_EQ (! isNear (line, beside), c.lines);
    }

    // The note bar: the lane's text colour, grey once the clip is muted.
    strip.setSize (100, strip.getHeight());
    const int x = juce::roundToInt (strip.beatToX (0.75, false));
    // Gives the pixel on the note bar and the background six pixels higher. x is beat 0.75, the
    // middle of a note from 0.5 to 1.0, so rounding at its ends does not matter.
    auto colourAt = [&] { auto image = paintOnBlack (strip); return std::make_pair (image.getPixelAt (x, noteY), image.getPixelAt (x, noteY - 6)); };

    auto [shown, background] = colourAt();
    // The bar may be translucent, so the expected colour is the background with the text colour
    // laid over it, not the text colour itself.
    EXPECT_TRUE (isNear (shown, background.overlaidWith (laneText))) << shown.toDisplayString (true);

    strip.getMidiClip().setMuted (true);
    // Pins the colour first: alpha 0x7F makes it about half transparent, so the muted bar too has
    // to be compared as a blend over its background.
    ASSERT_EQ (midiGrey, juce::Colour (0x7F808080));
    auto [muted, mutedBackground] = colourAt();
    EXPECT_TRUE (isNear (muted, mutedBackground.overlaidWith (midiGrey))) << muted.toDisplayString (true);
    EXPECT_FALSE (isNear (muted, shown)) << "the control: muted differs from shown";
}

TEST_F (MidiStripTest, ShownTakesDrawOneRowEachBelowTheCompAndTheEditorsGiveWay)
{
    // Three takes of one note each: pitches 60, 64, 67 at beats 0, 1, 2 (take 1 current).
    const int pitches[] = { 60, 64, 67 };
    // Each take has a pitch and a beat of its own, so a bar found at a given beat and height says
    // which take it came from.
    juce::String takes;

    for (int k = 0; k < 3; ++k)
        takes << "<MIDISEQUENCE>" << note (pitches[k], k, 1) << "</MIDISEQUENCE>";

    // Written out here because midiClip makes a clip with a single sequence, while this one needs
    // a TAKES element around several.
    openStrip ("<CLIP type=\"midi\" name=\"M\" start=\"1\" length=\"4\" mediaId=\"1234/9ff\"><TAKES>" + takes + "</TAKES></CLIP>", 200);
    auto* strip = stripNamed ("M");
    ASSERT_NE (strip, nullptr);
    auto& clip = strip->getMidiClip();
    ASSERT_TRUE (clip.hasAnyTakes());
    EXPECT_TRUE (strip->areEditorsShown()) << "the control: a tall strip edits the current take";

    // The takes button's "Show takes".
    TakesButton::performMenuItem (TakesButton::showTakesId, clip, view(), strip);
    // The layout has to run before the takes view is there, and it may replace the strip, so the
    // strip is looked up again.
    relayOut();
    strip = stripNamed ("M");
    ASSERT_NE (strip, nullptr);
    ASSERT_TRUE (strip->isShowingTakesView());
    EXPECT_FALSE (strip->areEditorsShown());

    // Row 0 shows what plays (take 1), rows 1..3 the takes in order; each row holds 128 pitches
    // (drawn below the comp editor that lies over them).
    ASSERT_NE (strip->getCompEditor(), nullptr);
    const auto image = paintOwnOnBlack (*strip);
    // The comp and the three takes make four rows. In a strip 200 pixels high each gets 199 / 4 =
    // 49.75 pixels.
    const float rowHeight = (float) (strip->getHeight() - 1) / 4.0f;

    for (int row = 0; row < 4; ++row)
    {
        const float rowTop = (float) (row == 0 ? 1 : juce::roundToInt ((float) row * rowHeight) + 1);

        for (int k = 0; k < 3; ++k)
        {
            SCOPED_TRACE ("row " + juce::String (row) + ", take " + juce::String (k + 1));
            const int x = juce::roundToInt (strip->beatToX (k + 0.5, false));
            // At a strip height of 200, pitch 60 in row 0 comes to (int) (67 * 49.75 / 128 + 1 -
            // 1) + 1 = 27. Row 1 has its top at 51, which puts the same pitch at 77.
            const int y = (int) ((float) (127 - pitches[k]) * rowHeight / 128.0f + rowTop - 1.0f) + 1;
            const auto shown = image.getPixelAt (x, y);
            // The background is read five pixels higher in the same column, so the test does not
            // care whether rows are shaded differently.
            const bool drawn = isNear (shown, image.getPixelAt (x, y - 5).overlaidWith (laneText));
            // Row k + 1 holds the note of take k, and row 0 repeats that of the current take, k =
            // 0. So 4 of the 12 places have a bar and the other 8 must be empty.
            EXPECT_EQ (drawn, row == k + 1 || (row == 0 && k == 0)) << shown.toDisplayString (true);
        }
    }

    // Hidden again: the editors come back.
    TakesButton::performMenuItem (TakesButton::showTakesId, clip, view(), strip);
    // The same menu item switches the takes view off again, and the strip is looked up anew for
    // the same reason as before.
    relayOut();
    strip = stripNamed ("M");
    ASSERT_NE (strip, nullptr);
    EXPECT_FALSE (strip->isShowingTakesView());
    // The row's height after the takes view is not fixed by this test, so the expectation is
    // worked out from the strip's height and is not simply true.
    EXPECT_EQ (strip->areEditorsShown(), strip->getHeight() >= MidiStrip::minHeightForEditors);
}

//==============================================================================
// The comp editor over a strip 200 pixels high whose clip (ten beats) has three takes of eight
// beats, each a note a beat at its own pitch; take 1 plays at first.
class MidiCompEditorTest  : public MidiStripTest
{
protected:
    // One pitch for each take lets the finished comp show which take a note was copied from.
    static constexpr int pitches[3] = { 60, 64, 67 };

    // The clip lasts 5 s, which is ten beats, while the takes last eight. Its last two beats
    // therefore have no take under them, and the tests use beat 9 for gestures and shading past
    // the end.
    CompEditor& openTakes()
    {
        juce::String takes;

        for (int k = 0; k < 3; ++k)
        {
            takes << "<MIDISEQUENCE>";

            for (int beat = 0; beat < 8; ++beat)
                takes << note (pitches[k], beat, 1);

            takes << "</MIDISEQUENCE>";
        }

        openStrip ("<CLIP type=\"midi\" name=\"M\" start=\"1\" length=\"5\" mediaId=\"1234/9fe\"><TAKES>" + takes + "</TAKES></CLIP>", 200);
        TakesButton::performMenuItem (TakesButton::showTakesId, stripNamed ("M")->getMidiClip(), view(), stripNamed ("M"));
        relayOut();
        auto* editor = strip().getCompEditor();
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    // Looks the strip up on each call and keeps no pointer, so the result is still right after a
    // relayout.
    MidiStrip& strip() const                        { return *stripNamed ("M"); }
    CompManager& comps() const                      { return *strip().getMidiClip().getCompManager(); }

    /** A beat on a row (-1 the comp's), in the editor's coordinates. */
    static juce::Point<float> at (CompEditor& editor, double beat, int row)
    {
        // The takes are rows 0 to 2, numbered like the take indices. The y is the middle of the
        // row's span. timeToX takes beats in this editor, counted from the start of the content.
        const auto rows = editor.getRowSpan (row);
        return { (float) editor.timeToX (beat), (float) (rows.getStart() + rows.getLength() / 2) };
    }

    /** What plays: "take <n>" for a plain take, else the comp's sections as "end:take", ends
        to a tenth of a beat (a pixel is a small part of that). */
    juce::String describe() const
    {
        // A section stores its end and begins where the one before it ended. "2.0:-1 4.0:1 8.0:-1"
        // reads: silent to beat 2, take index 1 from 2 to 4, silent to beat 8; -1 stands for no
        // take.
        auto& c = comps();
        const int current = strip().getMidiClip().getCurrentTake();

        if (! c.isTakeComp (current))
            return "take " + juce::String (current);

        juce::StringArray sections;

        for (auto section : c.getActiveTakeTree())
            sections.add (juce::String ((double) section[IDs::endTime], 1) + ":" + section[IDs::takeIndex].toString());

        return sections.joinIntoString (" ");
    }
};

TEST_F (MidiCompEditorTest, GesturesOnTheTakeRowsEditTheCompOneUndoStepEach)
{
    auto& editor = openTakes();
    ASSERT_TRUE (editor.isVisible());
    EXPECT_FALSE (strip().areEditorsShown()) << "a tall strip gives way to the comp editor";
    EXPECT_EQ (editor.getBounds().getBottom(), strip().getHeight());
    ASSERT_EQ (editor.getNumPlainTakes(), 3);
    ASSERT_GE (editor.timeToX (1.0) - editor.timeToX (0.0), 12) << "a pixel must stay below a twentieth of a beat";
    ASSERT_EQ (describe(), "take 0");

    MouseDriver mouse (editor, &services);

    // One gesture: play runs it with the mouse, expected is what describe gives afterwards, and
    // undoable says whether it leaves a change that one undo takes back.
    struct Step
    {
        const char* gesture;
        std::function<void()> play;
        const char* expected;
        bool undoable;
    };

    // The steps run in order on one comp, each starting from the result of the last, so adding or
    // removing one shifts the expectations of all that follow. The names count takes from 1 and
    // the results from 0: "take 2" is index 1.
    const Step steps[] =
    {
        // On a plain take the drag first makes a comp, then draws.
        { "draw take 2 from beat 2 to 4",
          [&] { mouse.down (at (editor, 2, 1)); mouse.drag (at (editor, 2, 1)); mouse.drag (at (editor, 4, 1)); mouse.up (at (editor, 4, 1)); },
          "2.0:-1 4.0:1 8.0:-1", true },
        // Drawn leftwards, the start stays under the mouse and follows it on.
        { "draw take 3 from beat 7 back to 6, then on to 5.5",
          [&] { mouse.down (at (editor, 7, 2)); mouse.drag (at (editor, 7, 2)); mouse.drag (at (editor, 6, 2));
                // Drawn leftwards from 7, the section has its start under the mouse, which is the
                // boundary in front of that take. The end stays at 7.0 while the start goes to 6
                // and on to 5.5.
                EXPECT_EQ (editor.getHoverMode(), CompEditor::boundaryOfFollowingTake);
                mouse.drag (at (editor, 5.5, 2)); mouse.up (at (editor, 5.5, 2)); },
          "2.0:-1 4.0:1 5.5:-1 7.0:2 8.0:-1", true },
        // The comp's row counts as the row of the silent section that follows.
        { "drag the boundary at beat 4 on the comp's row to 4.5",
          [&] { mouse.down (at (editor, 4, -1)); EXPECT_EQ (editor.getHoverMode(), CompEditor::boundaryOfFollowingTake);
                // The boundary at beat 4 separates take index 1 from the silence after it. Moving
                // it lengthens the one and shortens the other; the outer ends, 2.0 and 5.5, stay
                // where they are.
                mouse.drag (at (editor, 4.5, -1)); mouse.up (at (editor, 4.5, -1)); },
          "2.0:-1 4.5:1 5.5:-1 7.0:2 8.0:-1", true },
        { "move take 2's section half a beat on its own row",
          [&] { mouse.down (at (editor, 3, 1)); EXPECT_EQ (editor.getHoverMode(), CompEditor::moveSection);
                // Grabbed at beat 3, inside the section from 2.0 to 4.5 and away from both ends.
                // The ends shift together to 2.5 and 5.0, which leaves half a beat of silence
                // before the section that starts at 5.5.
                mouse.drag (at (editor, 3.5, 1)); mouse.up (at (editor, 3.5, 1)); },
          "2.5:-1 5.0:1 5.5:-1 7.0:2 8.0:-1", true },
        { "click take 1's row in take 3's section",
          [&] { mouse.click (at (editor, 6.5, 0)); },
          "2.5:-1 5.0:1 5.5:-1 7.0:0 8.0:-1", true },
        { "Shift-click take 2's section on the comp's row",
          [&] { mouse.click (at (editor, 3, -1), juce::ModifierKeys::shiftModifier); },
          "2.5:-1 5.5:-1 7.0:0 8.0:-1", true },
        { "a click that wobbles by a pixel on take 2's row",
          [&] { auto p = at (editor, 1, 1); mouse.down (p); mouse.drag (p.translated (1, 0)); mouse.up (p.translated (1, 0)); },
          "2.5:-1 5.5:-1 7.0:0 8.0:-1", false },
        { "a drag past the end of the takes",
          [&] { mouse.down (at (editor, 9, 1)); mouse.drag (at (editor, 9, 1)); mouse.drag (at (editor, 9.5, 1)); mouse.up (at (editor, 9.5, 1)); },
          "2.5:-1 5.5:-1 7.0:0 8.0:-1", false },
    };

    auto& um = edit->getUndoManager();

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.gesture);
        const auto before = describe();
        // A new transaction for each gesture, so that one undo takes back this gesture and nothing
        // before it.
        um.beginNewTransaction();
        step.play();
        EXPECT_EQ (describe(), step.expected);

        // The redo is needed because the next step builds on this one. The two steps without a
        // change are not undone: an undo there would take back an earlier gesture.
        if (step.undoable)
        {
            EXPECT_TRUE (um.undo());
            EXPECT_EQ (describe(), before);
            EXPECT_TRUE (um.redo());
            EXPECT_EQ (describe(), step.expected);
        }
    }

    // Once the mouse is up the comp is built: take 1's notes in its section, nothing elsewhere.
    auto& clip = strip().getMidiClip();
    // The comp's notes are made some time after the release, so the message loop has to run until
    // they appear.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return clip.getCurrentTakeList().getNumNotes() > 0; }));
    for (auto* n : clip.getCurrentTakeList().getNotes())
    {
        EXPECT_EQ (n->getNoteNumber(), pitches[0]);
        // The audible section runs from 5.5 to 7.0 and the takes have a note on each beat. The
        // note from 5 to 6 straddles the start and must not sound before it. A tenth of a beat is
        // allowed for boundaries placed by whole pixels.
        EXPECT_GE (n->getStartBeat(), 5.5 - 0.1);
        EXPECT_LE (n->getEndBeat(), 7.0 + 0.1);
    }
}

TEST_F (MidiCompEditorTest, RowsSplitTheHeightAndTheCompsTakesStandOut)
{
    auto& editor = openTakes();

    // Three takes in 100 pixels: rows of 25.
    const int width = editor.getWidth();
    editor.setSize (width, 100);
    // 24 and 25 stand on either side of the border between the comp and the first take, and 99 is
    // the last pixel of the editor.
    const struct { int y, row; } rows[] = { { 10, -1 }, { 24, -1 }, { 25, 0 }, { 30, 0 }, { 60, 1 }, { 99, 2 } };

    for (auto& r : rows)
        EXPECT_EQ (editor.rowForY (r.y), r.row) << "y " << r.y;

    EXPECT_EQ (editor.getRowSpan (1), juce::Range<int> (50, 75));
    editor.setSize (width, 10);
    // Ten pixels make rows of 2.5. With the row height cut to 2, y 9 would fall into the fifth
    // row, 9 / 2 = 4, which does not exist.
    EXPECT_EQ (editor.rowForY (9), 2) << "the last pixel of a short editor is still the last take";
    // Lets the strip give the editor its proper bounds back before anything is painted.
    strip().resized();

    // A section of take 2 over beats 2 to 4: cyan on its row there, yellow on the others.
    comps().addSection (2.0, -1);
    // Each call closes a section at a beat: silence up to 2.0, then take index 1 up to 4.0. The
    // silence from there to beat 8 appears without being added.
    comps().addSection (4.0, 1);
    ASSERT_EQ (describe(), "2.0:-1 4.0:1 8.0:-1");

    // Cyan has much blue and little red, yellow the reverse. A difference of 40 tells them apart
    // without fixing the exact shade.
    auto isCyan = [] (juce::Colour c)   { return c.getBlue() > c.getRed() + 40; };
    auto isYellow = [] (juce::Colour c) { return c.getRed() > c.getBlue() + 40; };
    const auto image = paintOnBlack (strip());
    // The image is of the whole strip, so the editor's position is added to a point in the editor.
    // The pixel read is three below the row's middle.
    auto pixel = [&] (double beat, int row) { return image.getPixelAt (editor.getX() + (int) at (editor, beat, row).x,
                                                                       editor.getY() + (int) at (editor, beat, row).y + 3); };

    const struct { double beat; int row; bool used; } cases[] =
    {
        { 3, 1, true }, { 3, 0, false }, { 3, 2, false },   // the section's take
        { 1, 1, false }, { 6, 1, false },                   // before and after it
        { 1, -1, true }, { 3, -1, true }                    // the comp's own row
    };

    for (auto& c : cases)
    {
        const auto colour = pixel (c.beat, c.row);
        EXPECT_TRUE (c.used ? isCyan (colour) : isYellow (colour))
            << "beat " << c.beat << ", row " << c.row << ": " << colour.toDisplayString (true);
    }

    // Past the takes' end (beat 8 of 10) the editor is shaded.
    const auto shaded = pixel (9, 1), unshaded = pixel (6, 1);
    // Both pixels lie on the row of take index 1, at beats where the comp does not use it. Their
    // base colour is the same, which leaves the shading as the difference.
    EXPECT_FALSE (isNear (shaded, unshaded, 10)) << shaded.toDisplayString (true);
}

//==============================================================================
// The note editor of a strip 300 pixels high on its track's note view.
class MidiNoteEditorTest  : public MidiStripTest
{
protected:
    // 300 pixels are well above the limit for showing editors, and with both lower panels off the
    // note editor gets the whole height of the strip.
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
        // Higher pitches lie higher up, so noteNumberToY (pitch + 1) is the top of the pitch's row
        // and noteNumberToY (pitch) its bottom; their mean is the middle. The x belongs to the
        // strip and is shifted by the editor's position in it.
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
    // Beat 2.4 snaps to 2.0. The new note's length and velocity come from the tool status as
    // openStrip reset it: 3840 is four beats, and the velocity is 96.
    mouse.click (pointAt (editor, 64, 2.4));

    ASSERT_EQ (notes.getNumNotes(), 2);
    // The new note starts at 2.0 and the existing one at 0, so the last note in the list is the
    // one the click made.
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
    // The note is grabbed in its middle at 1.5 and dropped at 2.5, two rows up. It keeps its
    // distance from the mouse, so its start goes from 1.0 to 2.0 and does not jump to 2.5. The six
    // drag steps still have to make one undo step.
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
    // A copy of the pointers, so that the loops below do not walk the live list while the
    // selection and the drag act on it.
    juce::Array<MidiNote*> all (notes.getNotes());

    for (auto* n : all)
        strip.selectNote (n, true);

    ASSERT_EQ (strip.getNumSelectedNotes(), 3);

    MouseDriver mouse (editor, &services);
    const auto middle = pointAt (editor, 64, 1.5);
    // Straight up by 60 pixels. The selected notes move together and 127 has no row above it, so
    // the common shift is held at 0 and all three keep their pitch. Clamping each note by itself
    // would have moved 0 and 64.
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
    // A pixel below the top of row 61, the empty row directly above the note.
    const auto rowAbove = image.getPixelAt (inside.x, editor.noteNumberToY (62) + 1);
    EXPECT_FALSE (isNear (rowAbove, noteColour, 30)) << "the control: the row above is empty";
    EXPECT_FALSE (isNear (image.getPixelAt (rim.x, rim.y), red, 40)) << "the control: unselected, no red rim";

    // Finds the note by its pitch, because both notes start at beat 1 and their order in the list
    // then says little.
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
    // Note lengths are given in beats, but the rule under test is in pixels, so a first clip is
    // opened to measure the scale. At 40 pixels to the beat, for example, 15 pixels are 0.375
    // beats.
    const double pixelsPerBeat = probe.getStrip().beatToX (1.0, true) - probe.getStrip().beatToX (0.0, true);
    ASSERT_GT (pixelsPerBeat, 20.0);

    // Lays out a new clip in place of the measured one; probe is not used after this.
    auto& editor = openEditor (note (60, 1, 2) + note (62, 0.5, 15.0 / pixelsPerBeat) + note (64, 0.5, 17.0 / pixelsPerBeat));
    auto& strip = editor.getStrip();
    auto xOf = [&] (double beat) { return strip.beatToXFloat (beat, true) - (float) editor.getX(); };
    const float sx = xOf (1.0), ex = xOf (3.0);
    ASSERT_GT (ex - sx, 40.0f);

    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
    using Mode = MidiNoteEditorPanel::NoteDragMode;

    struct Case { const char* name; int pitch; float x; int modifiers; Mode mode; };
    // Shift sets velocities wherever the note is pressed. Near the end a resize needs no key, near
    // the start it needs Ctrl. On a narrow note the ends do not count: 3 pixels from the end, a
    // press moves the note of 15 pixels but resizes the one of 17.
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
        // Read while the button is still down, since the mode belongs to the running gesture.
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
    // The mouse travels from 1.5 to 3.5, so the note goes on by two beats to 3.0. The copy takes
    // the old place without any pixel rounding, which is why its start can be compared with 1.0
    // exactly.
    mouse.dragFromTo (pointAt (editor, 60, 1.5), pointAt (editor, 60, 3.5), 6, juce::ModifierKeys::ctrlModifier);

    ASSERT_EQ (notes.getNumNotes(), 2);
    juce::Array<double> starts;

    for (auto* n : notes.getNotes())
        starts.add (n->getStartBeat());

    starts.sort();
    EXPECT_DOUBLE_EQ (starts[0], 1.0) << "the copy stays";
    EXPECT_NEAR (starts[1], 3.0, 0.05) << "the note moves by two beats";

    // One undo has to take back both halves, the copy and the move, and leave the first note where
    // it was.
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
        // Height 2 is the top of the scale, 16383 / 128 = 127. The middle is worth about 8191,
        // which gives 63 or 64. The visit to the top in between would show in the later values if
        // the steps were added up.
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
    // Notes of half a beat make four on one row over two beats. The diagonal has one note on its
    // first row and two on each stretch of 0.67 beats, 1 + 2 + 2 + 2 = 7. -1 means the number is
    // not checked, because it depends on the grid.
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

        // The insert stands in front of the ||, so it runs for each note. The other way round, the
        // set would stop growing after the first duplicate.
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

        // The next case draws on the same clip and has to find it empty.
        while (notes.getNumNotes() > 0)
            notes.removeNote (*notes.getNotes().getLast(), nullptr);
    }
}

TEST_F (MidiNoteEditorTest, TheLineToolOnAGridCoarserThanTheNotesAddsOneNoteALine)
{
    // A long clip seen whole: the grid lines lie many half-beat notes apart, so most positions of
    // the line snap to a line that already has its note.
    openStrip (midiClip ("M", 0.0, 1000.0, {}), 300);
    // The view is set to the clip's full length, so a line of 60 pixels spans many beats. The
    // relayout may replace the strip, which is therefore looked up after it.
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
    // xToBeat takes the strip's x, so the editor's offset is added to the ends of the line at 10
    // and 70.
    const double lineBeats = strip.xToBeat (70 + editor->getX(), true) - strip.xToBeat (10 + editor->getX(), true);
    ASSERT_GT (lineBeats, 8.0);

    MouseDriver mouse (*editor, &services);
    const float y = pointAt (*editor, 60, 0.0).y;
    mouse.dragFromTo ({ 10.0f, y }, { 70.0f, y }, 8);

    auto& notes = notesOf (strip);
    std::set<double> starts;

    for (auto* n : notes.getNotes())
        starts.insert (n->getStartBeat());

    // The set drops equal starts, so equal sizes mean that no two notes share one.
    EXPECT_EQ ((int) starts.size(), notes.getNumNotes()) << "two notes at one start";
    EXPECT_GT (notes.getNumNotes(), 0);
    // One note each half beat would make twice lineBeats of them. Staying below lineBeats shows
    // that positions which snap to one grid line gave one note.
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
        // The drag starts on empty space, half a beat before the notes and a row below the lowest,
        // since a press on a note would grab it. Pitches 59 to 63 and beats 0.5 to 2.0 take in 60
        // and 62 but not 70.
        mouse.dragFromTo (pointAt (editor, 59, 0.5), pointAt (editor, 63, 2.0), 6, mods);
    };

    marquee ({});
    EXPECT_TRUE (strip.isNoteSelected (n60));
    EXPECT_TRUE (strip.isNoteSelected (n62));
    EXPECT_FALSE (strip.isNoteSelected (n70)) << "the control: outside the marquee";

    // Leaves the one note outside the marquee as the selection, so the count of 3 needs both the
    // old selection and the marquee's two notes.
    strip.selectNote (n70, false);
    marquee (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (strip.getNumSelectedNotes(), 3) << "Shift adds to what was selected";

    // All three notes are selected at this point. The marquee covers 60 and 62 again, which leaves
    // 70.
    marquee (juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (strip.getSelectedNotes(), juce::Array<MidiNote*> ({ n70 })) << "Ctrl takes the marquee's notes away";
}

// A marquee or a grabbed note near the lane's edge scrolls the view by the pixels it lies past
// an 8-pixel margin (the drag auto-repeat keeps it going while the mouse rests); further inside
// nothing scrolls.
TEST_F (MidiNoteEditorTest, DragsNearTheLanesEdgesScrollTheViewByThePixelsPastTheMargin)
{
    auto& editor = openEditor (note (60, 1, 0.5));
    MidiToolStatus::getInstance().setTool (MidiToolStatus::selectTool);
    view().snapToTimecode = false;
    auto* lane = editor.getStrip().getLane();
    ASSERT_NE (lane, nullptr);
    const int w = lane->getWidth();
    ASSERT_GT (w, 100);

    struct Case { const char* what; bool onNote; int xInLane; int pixelsScrolled; };
    // w - 3 lies 5 pixels past the margin at w - 8, and w - 2 lies 6 past it. -3 is 8 + 3 = 11
    // pixels past the left margin, and scrolling back counts as negative. w - 8 is just on the
    // margin and scrolls nothing.
    const Case cases[] =
    {
        { "well inside",            false, w - 40, 0 },
        { "at the margin",          false, w - 8,  0 },
        { "3 px inside the edge",   false, w - 3,  5 },
        { "beyond the left edge",   false, -3,     -11 },
        { "a grabbed note",         true,  w - 2,  6 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        view().setVisibleTimeRange (0.5, 0.5 + lane->getVisibleLength(), false);
        // The view was put back for this case because the one before may have scrolled it. The
        // lane takes the range over at once here, since its visible length is read on the next
        // line.
        lane->updateVisibleRangeFromView();
        const double secondsPerPixel = lane->getVisibleLength() / w;
        const double leftBefore = view().viewLeft.get();
        // At beat 1.2 row 60 is on the note, which spans 1.0 to 1.5. Row 50 has no note, so a
        // press there starts a marquee.
        const auto y = pointAt (editor, c.onNote ? 60 : 50, 1.2).y;
        const auto press = c.onNote ? pointAt (editor, 60, 1.2) : pointAt (editor, 50, 2.5);
        // The target is given in the lane's coordinates, where the margins are measured, and
        // converted to the editor's. The y stays that of the press, so the drag is purely
        // horizontal.
        const auto to = editor.getLocalPoint (lane, juce::Point<float> ((float) c.xInLane, 0.0f)).withY (y);

        MouseDriver mouse (editor, &services);
        mouse.down (press);
        mouse.drag (to);
        EXPECT_NEAR (view().viewLeft.get() - leftBefore, c.pixelsScrolled * secondsPerPixel, 1.0e-6);
        mouse.up (to);
    }
}

TEST_F (MidiNoteEditorTest, ANarrowNoteIsTwoPixelsWideAndALoopsRepetitionsAreTintedRed)
{
    // A note one pixel long, on a clip that does not loop.
    {
        auto& probe = openEditor (note (60, 0, 1));
        const double pixelsPerBeat = probe.getStrip().beatToX (1.0, true) - probe.getStrip().beatToX (0.0, true);
        // 1 / pixelsPerBeat beats are one pixel, half of the least width a note is drawn with.
        auto& editor = openEditor (note (60, 1, 1.0 / pixelsPerBeat, 127, 1));
        const auto at = pointAt (editor, 60, 1.0).toInt();
        const int emptyRowY = pointAt (editor, 66, 1.0).toInt().y;
        auto image = paintOnBlack (editor);

        // Compares with the same column in the empty row of pitch 66, so a grid line that runs
        // down through both rows is not taken for the note.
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
    // The loop was set after the editor had been opened, so the strip is laid out again before
    // painting.
    editor.getStrip().resized();

    auto image = paintOnBlack (editor);
    const auto first = image.getPixelAt (pointAt (editor, 60, 1.0).toInt().x, pointAt (editor, 60, 1.0).toInt().y);
    const auto again = image.getPixelAt (pointAt (editor, 60, 3.0).toInt().x, pointAt (editor, 60, 3.0).toInt().y);
    // Beat 2.2 lies after the start of the second cycle and before the repeated note at 2.5. It is
    // background of the same cycle, so a tint over the whole cycle would not count as a drawn
    // note.
    const auto gap = image.getPixelAt (pointAt (editor, 60, 2.2).toInt().x, pointAt (editor, 60, 2.2).toInt().y);

    EXPECT_GT (first.getGreen(), first.getRed()) << "the note's own green " << first.toDisplayString (true);
    EXPECT_FALSE (isNear (again, gap, 12)) << "the repetition is drawn " << again.toDisplayString (true);
    // Measures by how much red exceeds green, which does not depend on how bright the two notes
    // are. The repetition has to exceed the first note by more than 20.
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

    // Boundary n lies n loop lengths after the start, so with loops of two beats number 2 is at
    // beat 4. Beat 6 is 3 s into the content.
    const float boundary2 = strip.beatToXFloat (4.0, false);
    const float atThreeSeconds = strip.beatToXFloat (6.0, false);
    const double secondsPerPixel = 4.0 / strip.getWidth();
    ASSERT_EQ (strip.findLoopBoundaryAt (juce::roundToInt (boundary2)), 2);

    // A change just before the press, in the transaction still open.
    um.beginNewTransaction();
    // The rename sits in a transaction that is still open at the press. The drag has to begin one
    // of its own, or undoing it would take the name back too.
    clip.setName ("Renamed");

    MouseDriver mouse (strip, &services);
    mouse.down ({ boundary2, 30.0f });
    mouse.drag ({ (boundary2 + atThreeSeconds) / 2.0f, 30.0f });
    mouse.drag ({ atThreeSeconds, 30.0f });
    mouse.up ({ atThreeSeconds, 30.0f });
    // The dragged boundary remains number 2, so the loop length is its distance from the start
    // divided by two: 3 s / 2 = 1.5 s. The mouse lands on a pixel, so the error may be one pixel's
    // worth of time.
    EXPECT_NEAR (clip.getLoopLength(), 1.5, secondsPerPixel) << "boundary 2 at 3 s: loops of 1.5 s";
    EXPECT_DOUBLE_EQ (clip.getLoopStart(), 0.0);

    um.undo();
    EXPECT_NEAR (clip.getLoopLength(), 1.0, 1.0e-9) << "the drag is one step";
    EXPECT_EQ (clip.getName(), "Renamed") << "the change before the press stays";

    // To the content start: the shortest loop.
    mouse.down ({ boundary2, 30.0f });
    // Twenty pixels left of the start would ask for a length below zero, which is held at
    // minLoopLength.
    mouse.drag ({ strip.beatToXFloat (0.0, false) - 20.0f, 30.0f });
    mouse.up ({ 0.0f, 30.0f });
    EXPECT_NEAR (clip.getLoopLength(), MidiStrip::minLoopLength, 1.0e-9);
    um.undo();

    // With Ctrl the loop window slides through the contents: right by 1 s moves it 1 s earlier,
    // no earlier than the start.
    clip.setLoopRange (juce::Range<double>::withStartAndLength (0.5, 1.0));
    // The loop window now covers 0.5 to 1.5 s. One second earlier would begin at -0.5, so it stops
    // at 0 and keeps its length of 1 s. Boundary 1 is one loop length in, at beat 2.
    const float boundary1 = strip.beatToXFloat (2.0, false);
    ASSERT_EQ (strip.findLoopBoundaryAt (juce::roundToInt (boundary1)), 1);
    mouse.down ({ boundary1, 30.0f }, juce::ModifierKeys::ctrlModifier);
    // 1.0 / secondsPerPixel is the number of pixels in one second.
    mouse.drag ({ boundary1 + (float) (1.0 / secondsPerPixel), 30.0f });
    mouse.up ({ boundary1 + (float) (1.0 / secondsPerPixel), 30.0f });
    EXPECT_DOUBLE_EQ (clip.getLoopStart(), 0.0);
    EXPECT_NEAR (clip.getLoopLength(), 1.0, 1.0e-9);
}

// A press on the strip 8 pixels or fewer from the edit cursor goes to the lane, which drags the
// cursor at once (an expanded MIDI clip never keeps the lane from it) and leaves the selection
// alone; 9 pixels away the press is the clip's own: it selects the clip, and a drag shorter than
// the clip's drag threshold moves nothing.
TEST_F (MidiStripTest, APressWithinEightPixelsOfTheCursorDragsTheCursorAtOnce)
{
    struct Case { int dx; bool dragsCursor; };
    const Case cases[] = { { 8, true }, { -8, true }, { 9, false }, { -9, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.dx);
        // Each case gets a new strip, as the one before may have moved the cursor or selected the
        // clip.
        auto& strip = openStrip (midiClip ("M", 1.0, 4.0, note (60, 0, 1)), 300);
        ASSERT_TRUE (strip.areEditorsShown());
        view().snapToTimecode = false;
        view().cursorPosition = 2.5;
        selection->deselectAll();

        const float x = (float) (strip.timeToXInt (2.5) + c.dx);
        const float to = x + 5.0f;
        auto* lane = strip.getLane();
        ASSERT_NE (lane, nullptr);
        // Lane and strip have different origins, so the release point is converted before its time
        // is asked. The cursor has to end under the mouse itself: the 8 pixels between press and
        // cursor are not kept as an offset.
        const double timeAtRelease = lane->xToTime (lane->getLocalPoint (&strip, juce::Point<float> (to, 30.0f)).x);

        MouseDriver mouse (strip, &services);
        mouse.dragFromTo ({ x, 30.0f }, { to, 30.0f }, 5);

        if (c.dragsCursor)
        {
            EXPECT_NEAR (view().cursorPosition.get(), timeAtRelease, 0.02);
            EXPECT_FALSE (selection->isSelected (&strip.getMidiClip()));
        }
        else
        {
            EXPECT_DOUBLE_EQ (view().cursorPosition.get(), 2.5) << "the control: the clip's own press";
            EXPECT_TRUE (selection->isSelected (&strip.getMidiClip()));
        }
    }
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
        // With the 4 s clip squeezed into c.width pixels, boundary 2 is at its middle.
        // findLoopBoundaryAt finds it at both widths, so what differs is whether a press may start
        // the drag.
        const int x = juce::roundToInt (strip.beatToX (4.0, false));
        ASSERT_EQ (strip.findLoopBoundaryAt (x), 2);

        MouseDriver mouse (strip, &services);
        mouse.down ({ (float) x, 30.0f });
        mouse.drag ({ (float) c.width, 30.0f });
        mouse.up ({ (float) c.width, 30.0f });
        // Dragged to the right edge, boundary 2 goes from 2 s to 4 s and the loop from 1 s to 2 s.
        // Without a drag the length stays at 1.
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
    // The two assertions that follow make sure beat 10 is within the strip's visible beats, so
    // that the cursor can serve as the paste position.
    view().cursorPosition = clip.getTimeOfContentBeat (10.0);
    ASSERT_LT (strip.xToBeat (0, true), 10.0);
    ASSERT_GT (strip.xToBeat (strip.getWidth(), true), 10.0);

    auto* clipboard = Clipboard::getInstance();
    // The clipboard is shared by the whole process. An entry left by another test, or left behind
    // by this one, could change what a later paste finds.
    clipboard->clear();
    auto* first = notes.getNotes()[0];
    strip.selectNote (first, false);

    // Without notes on the clipboard: nothing, and the selection stays.
    clipboard->addEntry (*juce::parseXML ("<CLIPS/>"));
    // An entry of another kind makes the paste answer false, and neither the notes nor the
    // selection may change on the way to that answer.
    EXPECT_FALSE (strip.pasteFromClipboard());
    EXPECT_TRUE (strip.isNoteSelected (first));
    EXPECT_EQ (notes.getNumNotes(), 1);

    // From beat 4 and 5 to the cursor at 10; the out-of-range pitch, velocity and colour of a
    // hand-made entry are brought into range.
    clipboard->addEntry (*juce::parseXML ("<midinotes><NOTE p=\"64\" b=\"5\" l=\"1\" v=\"90\" c=\"0\"/>"
                                          "<NOTE p=\"300\" b=\"4\" l=\"0.5\" v=\"-5\" c=\"200\"/></midinotes>"));
    // The earliest start, 4, maps to the cursor at 10 and the rest keep their distance, so 5
    // becomes 11. The entry lists the later note first, so the earliest has to be searched for and
    // is not simply the first.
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
    // Read from the stored state, so the check sees the numbers that the edit keeps: 300 is held
    // at 127, -5 at 0 and 200 at 127.
    EXPECT_EQ ((int) at10->state.getProperty ("p"), 127);
    EXPECT_EQ ((int) at10->state.getProperty ("v"), 0);
    EXPECT_EQ ((int) at10->state.getProperty ("c"), 127);

    edit->getUndoManager().undo();
    EXPECT_EQ (notes.getNumNotes(), 1) << "the paste is one undo step";
    clipboard->clear();
}

//==============================================================================
// The velocity and sysex panels below the note editor of a strip 300 pixels high.
class MidiLowerPanelTest  : public MidiStripTest
{
protected:
    MidiVelocityEditorPanel& openVelocities (const juce::String& events)
    {
        auto& strip = openStrip (midiClip ("M", 1.0, 4.0, events), 300);
        // Has to come after openStrip, which resets the tool status and with it both panel
        // switches.
        MidiToolStatus::getInstance().setShowVelocities (true);
        auto* panel = strip.getVelocityEditor();
        EXPECT_NE (panel, nullptr);
        EXPECT_TRUE (panel->isVisible());
        EXPECT_GT (panel->getHeight(), 40);
        return *panel;
    }

    MidiSysexEditorPanel& openSysex (const juce::String& events)
    {
        auto& strip = openStrip (midiClip ("M", 1.0, 4.0, events), 300);
        auto& status = MidiToolStatus::getInstance();
        // The type decides which panel takes the lower place once the controllers are switched on,
        // so with this one the sysex panel appears and not the controller panel.
        status.setControllerType (MidiToolStatus::sysexType);
        status.setShowControllers (true);
        auto* panel = strip.getSysexEditor();
        EXPECT_NE (panel, nullptr);
        EXPECT_TRUE (panel->isVisible());
        return *panel;
    }

    static float xOf (MidiEditorWindowBase& panel, double beat)
    {
        return panel.getStrip().beatToXFloat (beat, true) - (float) panel.getX();
    }

    /** The height of a velocity, on a whole pixel as the mouse events carry it. */
    static float yOf (MidiEditorWindowBase& panel, int velocity)
    {
        return (float) std::round (MidiVelocityEditorPanel::velocityToY (velocity, panel.getHeight()));
    }

    // Gives the values in list order. The tests lay their notes out by rising start beat and then
    // compare by position.
    static juce::Array<int> velocitiesOf (MidiList& list)
    {
        juce::Array<int> v;

        for (auto* n : list.getNotes())
            v.add (n->getVelocity());

        return v;
    }
};

TEST_F (MidiLowerPanelTest, DraggingAVelocityMovesTheSelectedOnesByTheSameAmountWithoutAccumulating)
{
    auto& panel = openVelocities (note (60, 1, 0.5, 110) + note (62, 2, 0.5, 60) + note (64, 3, 0.5, 100));
    auto& strip = panel.getStrip();
    auto& notes = notesOf (strip);
    // The first two notes are selected and the third is the control. The drag will grab the
    // second, at beat 2.
    strip.selectNote (notes.getNotes()[0], false);
    strip.selectNote (notes.getNotes()[1], true);
    MidiToolStatus::getInstance().setTool (MidiToolStatus::selectTool);

    // The press a few pixels off the stem of the note at beat 2 grabs it.
    const juce::Point<float> press (xOf (panel, 2.0) + 4.0f, yOf (panel, 60));
    MouseDriver mouse (panel, &services);
    mouse.down (press);

    // Each step is measured from the press: the note that stops at 127 on the way up is back
    // at its distance when the drag comes down again.
    for (int target : { 80, 50, 127, 50, 80 })
    {
        SCOPED_TRACE (target);
        const float y = yOf (panel, target);
        // The velocity is worked out again from the rounded y. A panel with fewer pixels than
        // velocities cannot hit each target exactly, so target itself would not do as the
        // expectation.
        const int v = MidiVelocityEditorPanel::yToVelocity (y, panel.getHeight());
        mouse.drag ({ press.x, y });
        // At v = 80 the grabbed note is up by 20, and the one at 110 stops at 127 instead of 130.
        // At v = 50 it stands at 110 - 10 = 100. Adding steps to the clamped 127 would have lost
        // the distance of 50 between the two.
        EXPECT_EQ (velocitiesOf (notes), juce::Array<int> ({ juce::jmin (127, 110 + v - 60), v, 100 })) << "the unselected note stays";
    }

    mouse.up ({ press.x, yOf (panel, 80) });
    edit->getUndoManager().undo();
    EXPECT_EQ (velocitiesOf (notes), juce::Array<int> ({ 110, 60, 100 })) << "the drag is one undo step";

    // With Shift only the grabbed note changes; past the top it stops at 127.
    mouse.down (press, juce::ModifierKeys::shiftModifier);
    // y -20 is above the panel and counts as its top. The other selected note stays at 110, so
    // Shift limits the drag to the grabbed one.
    mouse.drag ({ press.x, -20.0f });
    mouse.up ({ press.x, -20.0f });
    EXPECT_EQ (velocitiesOf (notes), juce::Array<int> ({ 110, 127, 100 }));

    // A press far from any note grabs nothing, and the drag changes nothing.
    edit->getUndoManager().undo();
    // Beat 0.2 is most of a beat away from the nearest stem, at beat 1. The undo has put the
    // velocities back, so the last comparison is with the values the clip began with.
    mouse.down ({ xOf (panel, 0.2), press.y });
    mouse.drag ({ xOf (panel, 0.2), 5.0f });
    mouse.up ({ xOf (panel, 0.2), 5.0f });
    EXPECT_EQ (velocitiesOf (notes), juce::Array<int> ({ 110, 60, 100 }));
}

TEST_F (MidiLowerPanelTest, ANoteDeletedWhileItsVelocityIsDraggedEndsTheDragQuietly)
{
    auto& panel = openVelocities (note (60, 1, 0.5, 40) + note (62, 2, 0.5, 60));
    auto& notes = notesOf (panel.getStrip());
    MidiToolStatus::getInstance().setTool (MidiToolStatus::selectTool);

    const juce::Point<float> press (xOf (panel, 2.0), yOf (panel, 60));
    MouseDriver mouse (panel, &services);
    mouse.down (press);
    mouse.drag ({ press.x, yOf (panel, 90) });
    ASSERT_GT (notes.getNotes()[1]->getVelocity(), 80) << "the control: the grabbed note follows";

    // The grabbed note goes in the middle of the gesture. The drag and release that follow must
    // neither reach for it nor pass to the note that is left, whose velocity has to stay at 40.
    notes.removeNote (*notes.getNotes()[1], nullptr);
    mouse.drag ({ press.x, yOf (panel, 20) });
    mouse.up ({ press.x, yOf (panel, 20) });
    ASSERT_EQ (notes.getNumNotes(), 1);
    EXPECT_EQ (notes.getNotes()[0]->getVelocity(), 40);
}

TEST_F (MidiLowerPanelTest, ThePencilAndTheLineSetVelocitiesAlongTheirLineAndOnlyOnSelectedNotes)
{
    const juce::String events = note (60, 0.5, 0.25, 10) + note (61, 1.5, 0.25, 10) + note (62, 2.5, 0.25, 10)
                                  + note (63, 3.5, 0.25, 10);
    auto& panel = openVelocities (events);
    auto& strip = panel.getStrip();
    auto& notes = notesOf (strip);
    auto& status = MidiToolStatus::getInstance();
    const int h = panel.getHeight();

    // What the line from (beat 0, the top) to (beat 4, the bottom) gives a note starting at b.
    auto onTheLine = [&] (double b)
    {
        // The height falls evenly with the beat. A note at 0.5 is an eighth of the way from the
        // height of 127 to that of 0, one at 3.5 seven eighths.
        const double y = yOf (panel, 127) + (yOf (panel, 0) - yOf (panel, 127)) * b / 4.0;
        return MidiVelocityEditorPanel::yToVelocity (y, h);
    };
    const juce::Array<int> expected { onTheLine (0.5), onTheLine (1.5), onTheLine (2.5), onTheLine (3.5) };
    ASSERT_GT (expected[0], expected[3] + 60) << "the line falls";

    struct Case { const char* name; int tool; int steps; };
    // The pencil's seven steps are 4 / 7 of a beat apart and miss the starts of the notes, so the
    // stroke has to fill in heights between two mouse positions. The line must give the same
    // result from its two ends.
    const Case cases[] = {
        { "pencil stroke",  MidiToolStatus::pencilTool, 7 },
        { "line",           MidiToolStatus::lineTool,   3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        status.setTool (c.tool);
        MouseDriver mouse (panel, &services);
        mouse.dragFromTo ({ xOf (panel, 0.0), yOf (panel, 127) }, { xOf (panel, 4.0), yOf (panel, 0) }, c.steps);

        const auto got = velocitiesOf (notes);

        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (got[i], expected[i], 1) << i;

        edit->getUndoManager().undo();
        EXPECT_EQ (velocitiesOf (notes), juce::Array<int> ({ 10, 10, 10, 10 })) << "one undo step";
    }

    // With one note selected the line changes it alone, and new notes take its velocity.
    strip.selectNote (notes.getNotes()[1], false);
    // With the note at 1.5 selected, the line may change that one alone, although it passes over
    // all four.
    status.setTool (MidiToolStatus::lineTool);
    MouseDriver mouse (panel, &services);
    mouse.dragFromTo ({ xOf (panel, 0.0), yOf (panel, 127) }, { xOf (panel, 4.0), yOf (panel, 0) }, 3);
    EXPECT_EQ (velocitiesOf (notes)[0], 10);
    EXPECT_NEAR (velocitiesOf (notes)[1], expected[1], 1);
    EXPECT_EQ (velocitiesOf (notes)[2], 10);
    EXPECT_EQ (status.getVelocity(), velocitiesOf (notes)[1]);

    // A line that ends where it starts changes nothing; a note starting at the line's end is left.
    panel.applyVelocityLine (5, 5, 1.5, 1.5);
    // The selected note starts at 1.5, the upper end of the stretch from 0.0 to 1.5. It keeps its
    // velocity, so the upper end is not part of a line, even where the line was drawn from there.
    panel.applyVelocityLine (0, 0, 1.5, 0.0);
    EXPECT_NEAR (velocitiesOf (notes)[1], expected[1], 1);
}

TEST_F (MidiLowerPanelTest, VelocityStemsStandAtTheirHeightsAndSelectedOnesAreRed)
{
    auto& panel = openVelocities (note (60, 1, 0.5, 127, 1) + note (62, 2, 0.5, 32, 1));
    auto& strip = panel.getStrip();
    const int h = panel.getHeight();
    // A row just inside the stem of velocity 32. The checks go three pixels further down and six
    // up, so they do not hinge on how the end of the stem is rounded.
    const int quietTop = (int) yOf (panel, 32) + 2;

    // A stem is a pixel wide left of its note's x, so it may share two columns.
    auto stemColumns = [&] (double beat) { const int x = (int) std::floor (xOf (panel, beat)); return juce::Rectangle<int> (x - 2, 0, 3, 1); };
    // One channel has to be clearly above the other, and no exact colour is asked for, because a
    // thin stem at a fractional x is blended with the background.
    auto isGreen = [] (juce::Colour c) { return c.getGreen() > 60 && c.getGreen() > c.getRed() + 20; };
    auto isRed = [] (juce::Colour c) { return c.getRed() > 100 && c.getRed() > 2 * c.getGreen(); };
    auto anyIn = [] (const juce::Image& image, juce::Rectangle<int> columns, int y, auto&& test)
    {
        for (int x = columns.getX(); x < columns.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                return true;

        return false;
    };

    auto image = paintOnBlack (panel);
    EXPECT_TRUE (anyIn (image, stemColumns (1.0), 6, isGreen)) << "velocity 127 reaches the top";
    EXPECT_TRUE (anyIn (image, stemColumns (2.0), quietTop + 3, isGreen));
    EXPECT_FALSE (anyIn (image, stemColumns (2.0), quietTop - 6, isGreen)) << "the control: nothing above velocity 32";
    EXPECT_FALSE (anyIn (image, stemColumns (1.5), h / 2, isGreen)) << "the control: no stem between the notes";
    EXPECT_FALSE (anyIn (image, stemColumns (1.0), h / 2, isRed));

    // Half the panel's height crosses the stem of velocity 127 but lies above that of 32, which is
    // why the second note is checked near its own top instead.
    strip.selectNote (notesOf (strip).getNotes()[0], false);
    auto selected = paintOnBlack (panel);
    EXPECT_TRUE (anyIn (selected, stemColumns (1.0), h / 2, isRed));
    EXPECT_FALSE (anyIn (selected, stemColumns (2.0), quietTop + 3, isRed)) << "the unselected note is not red";
}

TEST_F (MidiLowerPanelTest, ThePencilAddsAnEmptySysexEventThatDragsOnTheGridAndTheEraserRemoves)
{
    auto& panel = openSysex ({});
    auto& strip = panel.getStrip();
    auto& list = notesOf (strip);
    const float y = panel.getHeight() / 2.0f;
    view().snapToTimecode = true;

    // A press on empty space adds an event of four zero bytes, selected; the drag puts it on a beat.
    MouseDriver mouse (panel, &services);
    // The press at beat 1.0 adds the event and the same gesture goes on as its drag. 2.9 snaps to
    // beat 3.
    mouse.dragFromTo ({ xOf (panel, 1.0), y }, { xOf (panel, 2.9), y }, 5);
    ASSERT_EQ (list.getNumSysexEvents(), 1);
    auto* event = list.getSysexEvents()[0];
    const auto& message = event->getMessage();
    EXPECT_EQ (message.getRawDataSize(), 4);
    EXPECT_EQ (juce::MemoryBlock (message.getRawData(), 4), juce::MemoryBlock (4, true));
    EXPECT_NEAR (event->getBeatPosition(), 3.0, 1.0e-6);
    EXPECT_TRUE (strip.getSelectedEvents().isSysexSelected (event));

    // The diamond in the warning colour, outlined in red while selected.
    auto image = paintOnBlack (panel);
    const int ex = juce::roundToInt (xOf (panel, 3.0)), ey = (int) y;
    auto isRed = [] (juce::Colour c) { return c.getRed() > 100 && c.getRed() > 2 * c.getGreen(); };
    // Looks one pixel to each side, two above and one below, since the corner of the diamond may
    // fall between pixels.
    auto redNear = [&] (const juce::Image& im, int px, int py)
    {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -2; dy <= 1; ++dy)
                if (isRed (im.getPixelAt (px + dx, py + dy)))
                    return true;

        return false;
    };
    EXPECT_TRUE (isNear (image.getPixelAt (ex, ey), warning, 30)) << image.getPixelAt (ex, ey).toDisplayString (true);
    EXPECT_TRUE (redNear (image, ex, ey - 5)) << "the outline at the top corner";
    EXPECT_FALSE (isNear (image.getPixelAt (ex + 20, ey), warning, 30)) << "the control: no diamond beside it";
    EXPECT_FALSE (redNear (image, ex + 20, ey - 5));

    // A second press on it picks it rather than adding one.
    mouse.click ({ xOf (panel, 3.0) + 2.0f, y });
    // Two pixels off its centre still hits the event. The pencil is the tool, so a miss would have
    // added a second one.
    EXPECT_EQ (list.getNumSysexEvents(), 1);

    MidiToolStatus::getInstance().setTool (MidiToolStatus::eraserTool);
    // First a whole beat away from the event, then four pixels beside its centre, which is still
    // on it.
    mouse.click ({ xOf (panel, 2.0), y });
    EXPECT_EQ (list.getNumSysexEvents(), 1) << "the control: the eraser away from it leaves it";
    mouse.click ({ xOf (panel, 3.0) + 4.0f, y });
    EXPECT_EQ (list.getNumSysexEvents(), 0);

    edit->getUndoManager().undo();
    EXPECT_EQ (list.getNumSysexEvents(), 1);
}

//==============================================================================
class MidiControllerPanelTest  : public MidiLowerPanelTest
{
protected:
    // Snapping is switched off, so events land where the mouse is and not on the grid. The status
    // is set after openStrip, which resets it.
    MidiControllerEditorPanel& openControllers (const juce::String& events, int type = 7, double length = 4.0)
    {
        auto& strip = openStrip (midiClip ("M", 1.0, length, events), 300);
        auto& status = MidiToolStatus::getInstance();
        status.setControllerType (type);
        status.setShowControllers (true);
        view().snapToTimecode = false;
        auto* panel = strip.getControllerEditor();
        EXPECT_NE (panel, nullptr);
        EXPECT_TRUE (panel->isVisible());
        EXPECT_GT (panel->getHeight(), 40);
        return *panel;
    }

    static float yOfValue (MidiEditorWindowBase& panel, int value)
    {
        // Rounded to a whole pixel, as mouse events carry it. The value read back from this height
        // can differ from the one put in by up to half a pixel's worth.
        return (float) std::round (MidiEditorWindowBase::controllerValueToY (value, panel.getHeight()));
    }

    static int valueAt (MidiEditorWindowBase& panel, float y)
    {
        // Tests that compare exactly take their expectation from here, out of the rounded height,
        // and not from the value they aimed at.
        return MidiEditorWindowBase::yToControllerValue (y, panel.getHeight());
    }

    /** The events of a type as (beat, value) pairs, in beat order. */
    static juce::Array<std::pair<double, int>> eventsOf (MidiList& list, int type)
    {
        // The clip keeps the events of all controllers in one list, so the other types are
        // filtered out here.
        juce::Array<std::pair<double, int>> found;

        for (auto* e : list.getControllerEvents())
            if (e->getType() == type)
                found.add ({ e->getBeatPosition(), e->getControllerValue() });

        return found;
    }
};

TEST_F (MidiControllerPanelTest, ThePencilWritesOneEventADragStepEvenFromRightToLeft)
{
    auto& panel = openControllers (controller (10, 2.0, 1000));
    auto& list = notesOf (panel.getStrip());
    const float y = yOfValue (panel, 8192);

    // Five steps leftwards from beat 3.5 to beat 1: the press and each step leave one event at
    // the left of the range they swept.
    MouseDriver mouse (panel, &services);
    // Each step sweeps half a beat and puts its event at the left end of it. On a drag leftwards
    // that is where the mouse has arrived, not where it came from.
    mouse.dragFromTo ({ xOf (panel, 3.5), y }, { xOf (panel, 1.0), y }, 5);

    const auto written = eventsOf (list, 7);
    // Five or six, because the press and the first step may leave one event between them or one
    // each.
    EXPECT_GE (written.size(), 5);
    EXPECT_LE (written.size(), 6);

    for (auto& [beat, value] : written)
    {
        EXPECT_NEAR (value, 8192, 64);
        EXPECT_GE (beat, 0.95);
        EXPECT_LE (beat, 3.55);
    }

    EXPECT_EQ (eventsOf (list, 10).size(), 1) << "the control: another controller's event stays";

    edit->getUndoManager().undo();
    EXPECT_TRUE (eventsOf (list, 7).isEmpty()) << "one undo step";
}

TEST_F (MidiControllerPanelTest, TheEraserTakesOnlyTheShownTypeAndForAftertouchTheShownNote)
{
    // Aftertouch shows one note's events: erasing never takes another note's, which the lane
    // does not draw.
    struct Case { const char* name; int type, aftertouchNote; int leftOfType, leftOfOthers; };
    // controller writes no metadata, so the events of type 4100 belong to note 0. With note 0
    // shown both go; with note 64 shown both stay, although the eraser passes over them.
    const Case cases[] = {
        { "volume",                     7,    0,  0, 2 },
        { "aftertouch of the shown note", 4100, 0, 0, 2 },
        { "aftertouch of another note", 4100, 64, 2, 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& panel = openControllers (controller (c.type, 1.5, 500) + controller (c.type, 2.5, 600)
                                         + controller (10, 1.5, 700) + controller (11, 2.0, 800), c.type);
        MidiToolStatus::getInstance().setAftertouchNote (c.aftertouchNote);
        MidiToolStatus::getInstance().setTool (MidiToolStatus::eraserTool);
        auto& list = notesOf (panel.getStrip());

        MouseDriver mouse (panel, &services);
        // From beat 1 to 3 the eraser crosses 1.5, 2.0 and 2.5, where all four events lie. Those
        // that remain were spared by their type or note and not by their place.
        mouse.dragFromTo ({ xOf (panel, 1.0), 30.0f }, { xOf (panel, 3.0), 40.0f }, 8);
        EXPECT_EQ (eventsOf (list, c.type).size(), c.leftOfType);
        EXPECT_EQ (eventsOf (list, 10).size() + eventsOf (list, 11).size(), c.leftOfOthers);
        // resetToolStatus does not cover the aftertouch note, so it is put back here.
        MidiToolStatus::getInstance().setAftertouchNote (0);
    }
}

TEST_F (MidiControllerPanelTest, ALineWritesARampOfAtMostOneEventAValueStep)
{
    struct Case { const char* name; int type; double fromBeat, toBeat; int fromValue, toValue; int minEvents, maxEvents; };
    // In 7 bits, 0 to 16383 is 0 to 127: 127 steps and so at most 128 events. The pitch wheel's
    // minimum of 129 is one more than those steps could give. A change of 4 * 128 is four steps,
    // which makes a handful of events.
    const Case cases[] = {
        // Pixel steps, limited by the 7-bit steps between the values (127) and the end event.
        { "volume over sixteen beats",  7,    0.5, 16.5,  0, 16383, 100, 128 },
        // The pitch wheel counts 14-bit steps: one event a pixel.
        { "pitch wheel",                4101, 0.5, 16.5,  0, 16383, 129, 100000 },
        // A small change of value: a handful of events.
        { "four steps of value",        7,    0.5, 16.5,  8192, 8192 + 4 * 128, 3, 6 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Ten seconds are twenty beats, enough for a line that ends at 16.5.
        auto& panel = openControllers ({}, c.type, 10.0);
        MidiToolStatus::getInstance().setTool (MidiToolStatus::lineTool);
        auto& list = notesOf (panel.getStrip());
        const juce::Point<float> from (xOf (panel, c.fromBeat), yOfValue (panel, c.fromValue));
        const juce::Point<float> to (xOf (panel, c.toBeat), yOfValue (panel, c.toValue));
        ASSERT_GT (to.x - from.x, 150.0f) << "wide enough for more pixels than 7-bit steps";

        MouseDriver mouse (panel, &services);
        mouse.dragFromTo (from, to, 6);

        const auto ramp = eventsOf (list, c.type);
        EXPECT_GE (ramp.size(), c.minEvents);
        EXPECT_LE (ramp.size(), c.maxEvents);
        ASSERT_FALSE (ramp.isEmpty());
        EXPECT_NEAR (ramp.getFirst().first, c.fromBeat, 0.06);
        EXPECT_NEAR (ramp.getLast().first, c.toBeat, 0.06);
        EXPECT_NEAR (ramp.getFirst().second, c.fromValue, 80);
        EXPECT_NEAR (ramp.getLast().second, c.toValue, 80);

        for (int i = 1; i < ramp.size(); ++i)
            EXPECT_GE (ramp[i].second, ramp[i - 1].second) << "the values rise along the line";
    }

    // A line of a single pixel still writes its start, its middle and its end.
    auto& panel = openControllers ({});
    MidiToolStatus::getInstance().setTool (MidiToolStatus::lineTool);
    MouseDriver mouse (panel, &services);
    const float x0 = xOf (panel, 2.0);
    // The drag is one pixel across and three down, about 3.2 in all, which is still too near the
    // press to start a line.
    mouse.down ({ x0, 20.0f });
    mouse.drag ({ x0 + 1.0f, 23.0f });
    mouse.up ({ x0 + 1.0f, 23.0f });
    EXPECT_EQ (eventsOf (notesOf (panel.getStrip()), 7).size(), 0) << "the control: no line within 4 pixels of the press";

    // Going six pixels away starts the line. It may then come back to within a pixel of the press
    // and is still written on release.
    mouse.down ({ x0, 20.0f });
    mouse.drag ({ x0 + 6.0f, 20.0f });
    mouse.drag ({ x0 + 1.0f, 80.0f });
    mouse.up ({ x0 + 1.0f, 80.0f });
    EXPECT_EQ (eventsOf (notesOf (panel.getStrip()), 7).size(), 3);
}

TEST_F (MidiControllerPanelTest, TheSelectToolChangesTheValueInForceAndTheLineIsDrawnStepped)
{
    auto& panel = openControllers (controller (7, 1.0, 4000) + controller (7, 3.0, 12000) + controller (10, 2.0, 14000));
    auto& list = notesOf (panel.getStrip());
    // Beat 2 lies between the two events of type 7, so the value in force there is the one set at
    // beat 1. The event of type 10 lies at beat 2 itself and must be neither drawn nor changed.
    const int between = juce::roundToInt (xOf (panel, 2.0));
    const int lowY = (int) yOfValue (panel, 4000), highY = (int) yOfValue (panel, 12000), otherY = (int) yOfValue (panel, 14000);

    // A 1-pixel line at a fractional height: it lights the row of its height or a neighbour.
    auto image = paintOnBlack (panel);
    auto lit = [&] (int px, int py)
    {
        for (int r = py - 1; r <= py + 1; ++r)
            if (image.getPixelAt (px, r).getBrightness() > 0.2f)
                return true;

        return false;
    };
    EXPECT_TRUE (lit (between, lowY)) << "the value of beat 1 holds until beat 3";
    EXPECT_FALSE (lit (between, highY)) << "the control: the next value starts later";
    EXPECT_TRUE (lit (juce::roundToInt (xOf (panel, 3.5)), highY));
    EXPECT_FALSE (lit (between, otherY)) << "another controller is not drawn";

    MidiToolStatus::getInstance().setTool (MidiToolStatus::selectTool);
    MouseDriver mouse (panel, &services);
    const float y = yOfValue (panel, 8192);
    // A vertical drag at beat 2. The event at beat 1 takes the height of the mouse while its
    // position stays 1.0.
    mouse.dragFromTo ({ (float) between, 60.0f }, { (float) between, y }, 3);
    juce::Array<std::pair<double, int>> expected;
    expected.add ({ 1.0, valueAt (panel, y) });
    expected.add ({ 3.0, 12000 });
    EXPECT_EQ (eventsOf (list, 7), expected);

    edit->getUndoManager().undo();
    EXPECT_EQ (eventsOf (list, 7)[0].second, 4000);
}

TEST_F (MidiControllerPanelTest, AftertouchLinesAndValueChangesStayWithTheShownNote)
{
    // Two events of one type at one beat. The first has no metadata and belongs to note 0, the
    // second to note 60. A search by type and beat alone could not tell them apart.
    auto& panel = openControllers (controller (4100, 1.0, 3000) + "<CONTROL type=\"4100\" b=\"1.0\" val=\"9000\" metadata=\"60\"/>",
                                   4100);
    auto& status = MidiToolStatus::getInstance();
    status.setAftertouchNote (60);
    auto& list = notesOf (panel.getStrip());
    auto valuesOfNote = [&] (int noteNumber)
    {
        juce::Array<int> values;

        for (auto* e : list.getControllerEvents())
            if (e->getType() == 4100 && e->getMetadata() == noteNumber)
                values.add (e->getControllerValue());

        return values;
    };

    // The select tool changes the shown note's value, not the later event of note 0.
    status.setTool (MidiToolStatus::selectTool);
    MouseDriver mouse (panel, &services);
    const float y = yOfValue (panel, 12000);
    mouse.dragFromTo ({ xOf (panel, 2.0), 40.0f }, { xOf (panel, 2.0), y }, 2);
    EXPECT_EQ (valuesOfNote (0), juce::Array<int> (3000)) << "the control: note 0's event is untouched";
    ASSERT_EQ (valuesOfNote (60).size(), 1);
    EXPECT_NEAR (valuesOfNote (60)[0], 12000, 64);

    // A line writes the shown note's events.
    status.setTool (MidiToolStatus::lineTool);
    // The ramp climbs from the bottom to the top over one and a half beats. Its events have to
    // carry the shown note's number, or they would be counted for note 0.
    mouse.dragFromTo ({ xOf (panel, 2.0), yOfValue (panel, 0) }, { xOf (panel, 3.5), yOfValue (panel, 16383) }, 4);
    EXPECT_GT (valuesOfNote (60).size(), 3);
    EXPECT_EQ (valuesOfNote (0).size(), 1) << "no event of note 0 was added";
    status.setAftertouchNote (0);
}

//==============================================================================
class MidiNoteAutomationTest  : public MidiNoteEditorTest
{
protected:
    void TearDown() override
    {
        // The flag is a user setting shared by the whole process. Putting it back here instead of
        // at the end of a test covers a test that stops at a failed assertion.
        UserSettings::getInstance()->setFlagByte (autoHideFlag, false);
        MidiNoteEditorTest::TearDown();
    }

    static constexpr int autoHideFlag = 9;

    /** The editor of a clip that shows note automation, with rows tall enough for a lane. */
    MidiNoteEditorPanel& openLanes (const juce::String& events)
    {
        auto& editor = openEditor (events);
        auto& strip = editor.getStrip();
        // This is what makes the rows tall enough; a lane's height is a multiple of the row
        // height. The cast to a reference throws if the clip's track is of another kind.
        dynamic_cast<AudioTrack&> (*strip.getMidiClip().getTrack()).setMidiVerticalPos (0.25, 0.4);
        strip.getMidiClip().setShowingNoteAutomation (true);
        // The set-up itself changes the edit. Clearing the undo history and the changed flag means
        // that an undo step or a change found later comes from the test's own gestures.
        edit->getUndoManager().clearUndoHistory();
        edit->resetChangedStatus();
        editor.repaint();
        return editor;
    }

    static MidiNoteAutomationComponent& laneOf (MidiNoteEditorPanel& editor)
    {
        // The lane may be made some time after it was asked for, so the message loop runs until it
        // is there.
        fervaline_test::pumpUntil ([&] { return editor.getNoteAutomationLane() != nullptr; });
        auto* lane = editor.getNoteAutomationLane();
        EXPECT_NE (lane, nullptr);
        EXPECT_TRUE (lane != nullptr && lane->isVisible());
        return *lane;
    }
};

TEST_F (MidiNoteAutomationTest, HoveringOverNotesShowsTheirLanesAndLeavesTheEditAsItWas)
{
    // Fifty notes of 0.08 beats follow each other up to beat 4 over three neighbouring rows, so
    // each move to the next note also changes the row.
    juce::String events;

    for (int i = 0; i < 50; ++i)
        events += note (60 + (i % 3), i * 0.08, 0.08);

    auto& editor = openLanes (events);
    UserSettings::getInstance()->setFlagByte (autoHideFlag, true);
    auto& notes = notesOf (editor.getStrip());
    MouseDriver mouse (editor, &services);
    int shown = 0;

    for (auto* n : notes.getNotes())
    {
        // 0.04 beats are half a note, so the mouse is in the middle of it. The check follows at
        // once, without the wait in laneOf: the lane has to be there as soon as the move was
        // handled.
        mouse.move (pointAt (editor, n->getNoteNumber(), n->getStartBeat() + 0.04));

        // Comparing the states makes sure the lane is this note's and not one left over from the
        // note before.
        if (auto* lane = editor.getNoteAutomationLane(); lane != nullptr && lane->getNoteState() == n->state)
        {
            ++shown;
            auto image = paintOnBlack (*lane);   // painting reads the list too
            juce::ignoreUnused (image);
        }
    }

    EXPECT_EQ (shown, 50) << "each note's lane showed in turn";
    editor.hideNoteAutomation();
    EXPECT_FALSE (edit->getUndoManager().canUndo()) << "no undo step";
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    // A note keeps its automation in a child called "NA". Showing a lane must not create that
    // child; it is made by an edit.
    for (auto* n : notes.getNotes())
        EXPECT_FALSE (n->state.getChildWithName ("NA").isValid());

    // The control: the lane follows the mouse only while the user asks for it.
    UserSettings::getInstance()->setFlagByte (autoHideFlag, false);
    mouse.move (pointAt (editor, 60, 0.04));
    EXPECT_EQ (editor.getNoteAutomationLane(), nullptr);
}

TEST_F (MidiNoteAutomationTest, ThePencilWritesTheNotesOwnEventsAndAnEmptiedListGoesAsOneUndoStep)
{
    auto& editor = openLanes (note (60, 1, 2) + note (64, 1, 2));
    auto& strip = editor.getStrip();
    auto& notes = notesOf (strip);
    auto* target = notes.getNotes()[0];

    // The lane follows the one selected note.
    strip.selectNote (target, false);
    auto& lane = laneOf (editor);
    EXPECT_EQ (lane.getNoteState(), target->state);
    // Ten rows high and standing on the note: the lane's bottom is one pixel below the top of the
    // note's row.
    EXPECT_EQ (lane.getHeight(), 10 * editor.getNoteRowHeight());
    EXPECT_EQ (lane.getBottom(), editor.noteNumberToY (61) + 1) << "over the note's row";
    EXPECT_NEAR (lane.getX(), strip.beatToX (1.0, true) - editor.getX(), 1.0);
    EXPECT_EQ (target->getNoteAutomation (false, nullptr), nullptr) << "showing made no list";

    auto& status = MidiToolStatus::getInstance();
    status.setTool (MidiToolStatus::pencilTool);
    MouseDriver mouse (lane, &services);
    // The lane's top 10 pixels are a band without values. The scale therefore covers the height
    // less 10, and the result is shifted down by 10.
    const float y = (float) (MidiEditorWindowBase::controllerValueToY (8192, lane.getHeight() - 10) + 10);
    mouse.dragFromTo ({ 2.0f, y }, { (float) lane.getWidth() / 2.0f, y }, 3);

    auto* list = target->getNoteAutomation (false, nullptr);
    ASSERT_NE (list, nullptr);
    ASSERT_GE (list->getNumControllerEvents(), 2);
    auto* first = list->getControllerEvents()[0];
    EXPECT_EQ (first->getType(), 7);
    EXPECT_NEAR (first->getBeatPosition(), 0.0, 0.1) << "beats count from the note's start";
    // The band takes 10 pixels and the scale spares two at each end, so the values run over height
    // - 14 pixels. The tolerance is what two of these are worth, plus one for rounding.
    EXPECT_NEAR (first->getControllerValue(), 8192, 2 * 16383 / (lane.getHeight() - 14) + 1);
    EXPECT_TRUE (target->state.getChildWithName ("NA").getChildWithName ("MIDISEQUENCE").isValid());
    EXPECT_EQ (notes.getNumControllerEvents(), 0) << "the control: nothing in the clip's own list";

    // Drawn in the lane below its 10-pixel band, at the value's height.
    auto image = paintOnBlack (lane);
    const int lineY = juce::roundToInt (y);
    // A quarter of the way across lies within the stroke, which ran from x 2 to the middle of the
    // lane. The line is darker than its background.
    auto isDark = [&] (int py) { auto c = image.getPixelAt (lane.getWidth() / 4, py); return c.getBrightness() < 0.25f; };
    EXPECT_TRUE (isDark (lineY) || isDark (lineY - 1) || isDark (lineY + 1));
    EXPECT_FALSE (isDark (lineY + 6)) << "the control: lighter background away from the line";

    // Erase everything, then close the lane: the empty "NA" goes, as a step of its own.
    status.setTool (MidiToolStatus::eraserTool);
    mouse.dragFromTo ({ 0.0f, y }, { (float) lane.getWidth() - 1.0f, y }, 6);
    EXPECT_EQ (list->getNumControllerEvents(), 0);
    // Ends the eraser's transaction, so that the removal of the empty list becomes a step of its
    // own. Without this the first undo below would bring the events back as well.
    edit->getUndoManager().beginNewTransaction();
    // With no note selected the lane closes, and closing it is what drops a list without events.
    strip.deselectNote (target);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return editor.getNoteAutomationLane() == nullptr; }));
    EXPECT_FALSE (target->state.getChildWithName ("NA").isValid());

    edit->getUndoManager().undo();
    EXPECT_TRUE (target->state.getChildWithName ("NA").isValid()) << "one undo brings back the empty list";
    edit->getUndoManager().undo();
    auto* restored = target->getNoteAutomation (false, nullptr);
    ASSERT_NE (restored, nullptr);
    EXPECT_GE (restored->getNumControllerEvents(), 2) << "the next undo the erased events";
}

TEST_F (MidiNoteAutomationTest, ALaneOfAStoredListShowsItAndOneWithoutASequenceMakesItOnTheFirstEdit)
{
    // Beats in the stored list count from the note, so the event at 1 in a note starting at beat 1
    // lies at clip beat 2. 20000 exceeds 16383, the top of the 14-bit scale. The second note has
    // an NA element with nothing inside.
    auto& editor = openLanes ("<NOTE p=\"60\" b=\"1\" l=\"2\" v=\"100\" c=\"0\"><NA><MIDISEQUENCE>"
                                "<CONTROL type=\"7\" b=\"0.5\" val=\"20000\"/><CONTROL type=\"7\" b=\"1\" val=\"4096\"/>"
                                "</MIDISEQUENCE></NA></NOTE>"
                              "<NOTE p=\"64\" b=\"1\" l=\"2\" v=\"100\" c=\"0\"><NA/></NOTE>");
    auto& strip = editor.getStrip();
    auto& notes = notesOf (strip);

    // A value beyond 14 bits is skipped; the stored one draws at its 7-bit height.
    strip.selectNote (notes.getNotes()[0], false);
    auto& lane = laneOf (editor);
    auto image = paintOnBlack (lane);
    // Clip beat 2.5 is note beat 1.5, after the event at 1, so the value 4096 holds there. The
    // lane lies in the editor and the editor in the strip, so both offsets are taken off.
    const int x = juce::roundToInt (strip.beatToX (2.5, true) - editor.getX()) - lane.getX();
    const int lineY = juce::roundToInt (MidiEditorWindowBase::controllerValueToY (4096, lane.getHeight() - 10) + 10);
    auto isDark = [&] (int px, int py) { return image.getPixelAt (px, py).getBrightness() < 0.25f; };
    EXPECT_TRUE (isDark (x, lineY) || isDark (x, lineY - 1));
    EXPECT_FALSE (isDark (x, 11)) << "the control: nothing drawn at the top for the value 20000";

    // "NA" without "MIDISEQUENCE": nothing to draw, and an edit makes the sequence.
    strip.selectNote (notes.getNotes()[1], false);
    // The first note's lane is still up, so a wait for just some lane would return at once. This
    // one waits for the lane whose state is the second note's.
    fervaline_test::pumpUntil ([&] { auto* l = editor.getNoteAutomationLane(); return l != nullptr && l->getNoteState() == notes.getNotes()[1]->state; });
    auto& second = laneOf (editor);
    EXPECT_EQ (second.getMidiList(), nullptr);
    MouseDriver mouse (second, &services);
    mouse.click ({ 3.0f, (float) second.getHeight() / 2.0f });
    auto* list = notes.getNotes()[1]->getNoteAutomation (false, nullptr);
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getNumControllerEvents(), 1);
    // One child means that the sequence was made inside the NA element already there, with no
    // second one beside it.
    EXPECT_EQ (notes.getNotes()[1]->state.getChildWithName ("NA").getNumChildren(), 1);
}

//==============================================================================
TEST_F (MidiNoteEditorTest, TheNoteMenuOffersWhatTheSelectionAllowsAndItsItemsChangeIt)
{
    auto& editor = openEditor (note (60, 1, 1) + note (64, 2, 1));
    auto& strip = editor.getStrip();
    auto& notes = notesOf (strip);
    auto* first = notes.getNotes()[0];
    auto* second = notes.getNotes()[1];

    // Writes a menu as its item ids in order, with - for a separator and * behind a ticked item,
    // so one string comparison covers content, order and ticks.
    auto describe = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
        {
            auto& item = i.getItem();
            items.add (item.isSeparator ? "-" : juce::String (item.itemID) + (item.isTicked ? "*" : ""));
        }

        return items.joinIntoString (" ");
    };

    // Without a selection only the note-automation switch; with one, the edit commands and
    // the one selection change that applies to the note.
    EXPECT_EQ (describe (strip.createNoteMenu (*first)), "6") << "a menu never starts with a separator";
    strip.selectNote (first, false);
    // Item 5 takes the note out of the selection and item 4 adds it, so which of them is offered
    // depends on whether this very note is selected. Item 6 is the automation switch.
    EXPECT_EQ (describe (strip.createNoteMenu (*first)), "1 2 3 5 - 6");
    EXPECT_EQ (describe (strip.createNoteMenu (*second)), "1 2 3 4 - 6");

    // The note is passed as its state and not as a pointer, since a menu can stay open while the
    // note is deleted.
    strip.performNoteMenuItem (MidiStrip::addToSelectionItem, second->state);
    EXPECT_EQ (strip.getNumSelectedNotes(), 2);
    strip.performNoteMenuItem (MidiStrip::removeFromSelectionItem, first->state);
    EXPECT_FALSE (strip.isNoteSelected (first));
    EXPECT_TRUE (strip.isNoteSelected (second));

    strip.performNoteMenuItem (MidiStrip::showNoteAutomationItem, first->state);
    EXPECT_TRUE (strip.getMidiClip().isShowingNoteAutomation());
    EXPECT_EQ (describe (strip.createNoteMenu (*first)), "1 2 3 4 - 6*");

    // A note that went while the menu was up leaves everything alone.
    const auto goneState = first->state;
    notes.removeNote (*first, nullptr);
    // goneState keeps the note's data alive, but no note in the list has it any more. The switch
    // is on at this point and the item would have turned it off, so finding it still on shows that
    // nothing was done.
    strip.performNoteMenuItem (MidiStrip::showNoteAutomationItem, goneState);
    EXPECT_TRUE (strip.getMidiClip().isShowingNoteAutomation());
}

//==============================================================================
TEST_F (MidiStripTest, AChordPlayedInIsEnteredAtTheCursorAndTheCursorMovesToItsEnd)
{
    auto& strip = openStrip (midiClip ("M", 1.0, 4.0, {}), 300);
    auto& status = MidiToolStatus::getInstance();
    auto& notes = notesOf (strip);
    auto* track = dynamic_cast<AudioTrack*> (strip.getMidiClip().getTrack());
    ASSERT_NE (track, nullptr);
    status.setNoteLength (*selection, 480);
    auto& tempo = edit->getTempoSequence();
    // Tells the dispatcher directly, without a device. The first note, 64, is neither the lowest
    // nor the highest, so the selection check further down can tell the order of playing from the
    // order of pitch.
    auto play = [&] { MidiInputDevice::MidiKeyChangeDispatcher::getInstance().keysPressed (*track, { 64, 60, 67 }, { 100, 90, 80 }); };

    // Off, or with the cursor outside the clip, nothing is entered.
    view().setCursorPosition (2.0, false);
    play();
    EXPECT_EQ (notes.getNumNotes(), 0) << "step entry is off";
    status.setStepEntry (true);
    view().setCursorPosition (0.5, false);
    play();
    EXPECT_EQ (notes.getNumNotes(), 0) << "the cursor lies before the clip";
    // The clip runs from 1.0 to 5.0 and does not include its end, so a cursor at 5.0 counts as
    // outside.
    view().setCursorPosition (5.0, false);
    play();
    EXPECT_EQ (notes.getNumNotes(), 0) << "the cursor lies at the clip's end";

    view().setCursorPosition (2.0, false);
    play();
    ASSERT_EQ (notes.getNumNotes(), 3);
    // Notes are stored in beats from the start of the content, so the cursor's time is converted
    // to beats and the content's start subtracted.
    const double beat = tempo.timeToBeats (2.0) - strip.getMidiClip().getContentStartBeat();
    juce::StringArray entered;

    for (auto* n : notes.getNotes())
    {
        EXPECT_NEAR (n->getStartBeat(), beat, 1.0e-9);
        EXPECT_DOUBLE_EQ (n->getLengthBeats(), 0.5);
        entered.add (juce::String (n->getNoteNumber()) + "/" + juce::String (n->getVelocity()));
    }

    entered.sort (false);
    // The chord was played at 100, 90 and 80, but as long as incoming velocities are not asked for
    // the notes get the 96 that openStrip set.
    EXPECT_EQ (entered.joinIntoString (" "), "60/96 64/96 67/96") << "the tool status's velocity";
    ASSERT_EQ (strip.getNumSelectedNotes(), 1);
    EXPECT_EQ (strip.getSelectedNotes()[0]->getNoteNumber(), 64) << "the first played note";
    EXPECT_NEAR (view().cursorPosition.get(), tempo.beatsToTime (tempo.timeToBeats (2.0) + 0.5), 1.0e-6);

    // A rest moves the cursor a note length on; the played velocities are used when asked for.
    const double before = view().cursorPosition.get();
    // The rest is as long as the note length in the tool status, half a beat here. The expected
    // time adds it in beats and converts afterwards, as the tempo decides how long that is.
    strip.insertStepRest();
    EXPECT_NEAR (view().cursorPosition.get(), tempo.beatsToTime (tempo.timeToBeats (before) + 0.5), 1.0e-6);
    status.setUseIncomingVelocities (true);
    MidiInputDevice::MidiKeyChangeDispatcher::getInstance().keysPressed (*track, { 72 }, { 33 });
    EXPECT_EQ (notes.getNotes().getLast()->getVelocity(), 33);

    // resetToolStatus does not touch these two switches and the status outlives the test. Step
    // entry left on would let keys played in a later test enter notes.
    status.setUseIncomingVelocities (false);
    status.setStepEntry (false);
}

//==============================================================================
/** A MIDI keyboard as a python3-jack-client peer on a dummy server of the test's own, feeding
    the strip's track through the Edit's playback context. On the shared server, while another
    test's clients came and went, JACK could leave our client without cycles until the peer left
    (the server's log: our client "not finished, state = Triggered" cycle after cycle, its process
    thread asleep in libjack) and so drop the chord, sent once; no other client comes or goes here. */
class MidiStripJackTest  : public MidiStripTest
{
protected:
    void SetUp() override
    {
        MidiStripTest::SetUp();
        editFlags = 0;      // the input reaches the track through the playback context
        fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
        server = fervaline_test::startOwnJackServer();

        if (server == nullptr)
            FERVALINE_SKIP_UNLESS_PROMISED ("needs jackd and scripts/start-jack");
    }

    void TearDown() override
    {
        // The order goes from the users to what they use: the playback context with the keyboard's
        // input, then the devices, then the ports a device may run on, then the peer and the
        // server. TearDown also runs when SetUp stopped early, so edit may be null.
        if (edit != nullptr)
            edit->getTransport().freePlaybackContext();

        startFile.deleteFile();
        fervaline_test::closeDeviceManager();      // deletes the keyboard's device
        keys = nullptr;
        ports.reset();
        peer.reset();
        server = nullptr;
        services.setActiveEdit (nullptr);
        MidiStripTest::TearDown();
        fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
    }

    /** Starts the peer and makes its output the input of the track; the peer then plays the
        --at messages. */
    void connectKeyboard (AudioTrack& track, const juce::StringArray& timedMessages)
    {
        // A client of the test's own. It is used to see the peer's port and, if the device manager
        // has no device for that port, to carry one.
        ports = std::make_unique<JackMidiPortBackend> (fervaline_test::uniqueClientName ("FervalineStepEntry"));
        // The peer plays once the start file appears: after the track takes its input.
        startFile = juce::File::createTempFile (".start");
        juce::StringArray args { "--start-file", startFile.getFullPathName(), "--at" };
        args.addArray (timedMessages);
        peer = std::make_unique<fervaline_test::JackMidiPeer> ("keys" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)),
                                                               10.0, juce::StringArray(), args);
        // An ASSERT in this helper returns from the helper alone. The test goes on and then fails
        // at its wait for the notes.
        ASSERT_TRUE (peer->waitUntilListed (*ports));

        const auto names = ports->getInputPortNames();
        const auto index = names.indexOf (peer->name + ":out");
        ASSERT_GE (index, 0);
        // The device manager's own device of the port: a track's input slot names a device it lists.
        ASSERT_TRUE (fervaline_test::openDeviceManagerOnTestServer());
        auto* dm = DeviceManager::getInstance();

        for (int i = 0; i < dm->getNumMidiInputDevices(); ++i)
            if (dm->getMidiInputDevice (i)->getName() == names[index])
                keys = dynamic_cast<PhysicalMidiInputDevice*> (dm->getMidiInputDevice (i));

        // Without a listed device one is made on this test's own port backend. That device uses
        // ports, so ports has to live until the device manager is closed.
        if (keys == nullptr)
            keys = static_cast<PhysicalMidiInputDevice*> (dm->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> (names[index], index, ports.get())));

        ASSERT_NE (keys, nullptr);

        // A peer that has just appeared can refuse the connection for a moment.
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { if (! keys->isEnabled()) keys->setEnabled (true); return keys->isEnabled(); }, 10000));
        ASSERT_TRUE (keys->isPortOpen());
        services.setActiveEdit (edit.get());
        edit->getTransport().updatePlaybackContext (false);
        auto* context = edit->getTransport().getCurrentPlaybackContext();
        ASSERT_NE (context, nullptr);

        // The device and its instance are separate: the instance ties the device to this playback
        // context and carries the target track. One is added only if the context has none yet, so
        // the keyboard is not connected twice.
        if (context->getInputFor (keys) == nullptr)
            context->addMidiInputInstance (keys->createInstance (*context));

        auto* instance = context->getInputFor (keys);
        ASSERT_NE (instance, nullptr);
        // The choice is stored, so inputs rebuilt later give the keyboard back to the track.
        instance->setTargetTrack (&track, 0);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return context->areGraphsBuilt(); }, 10000));
        ASSERT_EQ (track.getInputDevice (0), keys) << "[" << track.getInputSlotText (0) << "]";
        // Must stay the last step. The chord is sent once, so the graphs and the track's input
        // have to be in place before the peer is told to play.
        startFile.create();
    }

    std::unique_ptr<fervaline_test::OwnJackServer> server;
    std::unique_ptr<JackMidiPortBackend> ports;
    // Not owned: the device belongs to the device manager and is deleted when that is closed,
    // after which TearDown sets this to null.
    PhysicalMidiInputDevice* keys = nullptr;
    std::unique_ptr<fervaline_test::JackMidiPeer> peer;
    juce::File startFile;
};

// A chord played on a MIDI keyboard (three note-ons in one cycle) is step-entered at the cursor
// of the expanded strip, and the cursor moves on by the note length.
TEST_F (MidiStripJackTest, AChordFromAJackKeyboardIsEnteredAtTheCursor)
{
    auto& strip = openStrip (midiClip ("M", 1.0, 4.0, {}), 300);
    auto& notes = notesOf (strip);
    auto* track = dynamic_cast<AudioTrack*> (strip.getMidiClip().getTrack());
    ASSERT_NE (track, nullptr);
    auto& status = MidiToolStatus::getInstance();
    status.setNoteLength (*selection, 480);
    status.setStepEntry (true);
    view().setCursorPosition (2.0, false);
    // Marks this strip as the one pressed last, which is how step entry chooses its strip.
    strip.notePressTime();

    // Each message is a time and three bytes in hex. 90 is a note-on, and 3c, 40 and 43 are the
    // notes 60, 64 and 67. The common time makes them one chord.
    connectKeyboard (*track, { "0.1:903c64", "0.1:904050", "0.1:904340" });
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return notes.getNumNotes() >= 3; }, 20000)) << notes.getNumNotes() << " notes; " << peer->describeEnd();

    auto& tempo = edit->getTempoSequence();
    const double beat = tempo.timeToBeats (2.0) - strip.getMidiClip().getContentStartBeat();
    juce::StringArray entered;

    for (auto* n : notes.getNotes())
    {
        // The cursor moves on after an entry, so notes entered one by one would start at different
        // beats. Equal starts show that the three were taken as one chord.
        EXPECT_NEAR (n->getStartBeat(), beat, 1.0e-9) << "one chord, at the cursor";
        entered.add (juce::String (n->getNoteNumber()));
    }

    entered.sort (false);
    EXPECT_EQ (entered.joinIntoString (" "), "60 64 67");
    EXPECT_NEAR (view().cursorPosition.get(), tempo.beatsToTime (tempo.timeToBeats (2.0) + 0.5), 1.0e-6);
    status.setStepEntry (false);
}

TEST_F (MidiStripTest, StepEntryGoesToTheStripOfThePlayedTrackPressedLast)
{
    openRows (track ("t1", midiClip ("A", 1.0, 2.0, {}) + midiClip ("B", 4.0, 2.0, {}), "height=\"100\"")
                + track ("t2", midiClip ("C", 1.0, 2.0, {}), "height=\"100\""));
    auto* a = stripNamed ("A");
    auto* b = stripNamed ("B");
    auto* c = stripNamed ("C");
    ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr);

    // A and B share a track and C is on another. With A and then C pressed, A is the latest on its
    // own track, and a null track asks for the latest on any, which is C.
    a->notePressTime();
    c->notePressTime();
    EXPECT_EQ (findMidiStripForClip (a->getMidiClip().getTrack()), a);
    EXPECT_EQ (findMidiStripForClip (nullptr), c);

    // B takes A's place as the latest on their track. C remains the answer for its own track,
    // although B was pressed after it.
    b->notePressTime();
    EXPECT_EQ (findMidiStripForClip (a->getMidiClip().getTrack()), b);
    EXPECT_EQ (findMidiStripForClip (c->getMidiClip().getTrack()), c) << "the control: another track's strip";
}

TEST_F (MidiStripTest, ADoubleClickExpandsTheTrackAndASecondOneTakesItBack)
{
    openRows (row ("t1", midiClip ("M", 1.0, 4.0, note (60, 0, 1))));
    auto* strip = stripNamed ("M");
    ASSERT_NE (strip, nullptr);
    auto* track = strip->getMidiClip().getTrack();
    const double before = track->getHeight();

    // The last argument is the number of clicks, so this one call stands for the double click.
    MouseDriver (*strip, &services).click ({ 20.0f, 30.0f }, {}, 2);
    const double expanded = track->getHeight();
    EXPECT_GT (expanded, before);

    // The new height needs a relayout, which may replace the strip, so it is looked up again. The
    // track is part of the edit, and its pointer stays in use.
    relayOut();
    strip = stripNamed ("M");
    ASSERT_NE (strip, nullptr);
    MouseDriver (*strip, &services).click ({ 20.0f, 30.0f }, {}, 2);
    EXPECT_LT (track->getHeight(), expanded);
}

TEST_F (MidiStripTest, TheOverlapWarningShowsWhileNotesOverlapBeyondTheChannelsFrom31PixelsHigh)
{
    struct Case { const char* name; int maxChannels; int height; bool exists, visible; };
    // With 0 channels there is no warning component at all. With 4 it exists at both heights, but
    // at 30 pixels it is hidden and at 31 it shows. That is why existing and being visible are
    // checked apart.
    const Case cases[] = {
        { "single channel mode",    0, 60, false, false },
        { "four channels, 31 px",   4, 31, true,  true },
        { "four channels, 30 px",   4, 30, true,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& strip = openStrip (midiClip ("M", 1.0, 4.0, note (60, 0, 1), "maxNumChannels=\"" + juce::String (c.maxChannels) + "\""),
                                 c.height);
        ASSERT_EQ (strip.getOverlapWarning(), nullptr) << "the control: no overlap yet";

        auto& clip = strip.getMidiClip();
        clip.setHasOverlappingNotes (true);
        // The warning appears some time after the call. In the case where it must not come the
        // wait would run its full length, so it is cut to 300 ms.
        fervaline_test::pumpUntil ([&] { return strip.getOverlapWarning() != nullptr; }, c.exists ? 5000 : 300);
        ASSERT_EQ (strip.getOverlapWarning() != nullptr, c.exists);

        if (c.exists)
        {
            EXPECT_EQ (strip.getOverlapWarning()->isVisible(), c.visible);
            // A square of 14 pixels, 4 from the strip's right edge and 3 from its bottom: width -
            // 18 + 14 = width - 4 and height - 17 + 14 = height - 3.
            EXPECT_EQ (strip.getOverlapWarning()->getBounds(), juce::Rectangle<int> (strip.getWidth() - 18, c.height - 17, 14, 14));
            EXPECT_TRUE (strip.getOverlapWarning()->getWarningText().contains ("overlapping notes"));

            clip.setHasOverlappingNotes (false);
            EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return strip.getOverlapWarning() == nullptr; }, 5000));
        }
    }
}

TEST_F (MidiCompEditorTest, PositionsAreBeatsFromTheContentStartAcrossATempoChange)
{
    auto& editor = openTakes();
    auto& tempo = edit->getTempoSequence();

    // From 3 s on the tempo halves: a beat there takes twice the pixels.
    auto* slower = tempo.insertTempo (3.0);
    ASSERT_NE (slower, nullptr);
    // Half the beats per minute makes a beat last twice as long, and as time runs evenly over the
    // pixels it also becomes twice as wide.
    slower->setBpm (tempo.getTempo (0)->getBpm() / 2.0);
    relayOut();

    auto& s = strip();
    const double contentStart = s.getMidiClip().getContentStartBeat();
    // The reference for the checks below: from pixel to time by proportion, as time runs evenly
    // over the strip, and from there to beats through the tempo sequence. A fixed number of pixels
    // for each beat would be wrong after 3 s.
    auto stripTimeAt = [&] (int x) { return s.getVisibleStartTime() + (s.getVisibleEndTime() - s.getVisibleStartTime()) * x / s.getWidth(); };

    for (int x : { 5, editor.getWidth() / 3, editor.getWidth() - 5 })
    {
        SCOPED_TRACE ("x " + juce::String (x));
        // In this editor xToTime gives beats from the content's start and timeToX takes them,
        // whatever their names say. A pixel turned into a beat and back has to be the same pixel.
        const double beat = editor.xToTime (x);
        EXPECT_NEAR (beat, tempo.timeToBeats (stripTimeAt (x)) - contentStart, 1.0e-9);
        EXPECT_EQ (editor.timeToX (beat), x);
    }

    const int before = editor.timeToX (1.0) - editor.timeToX (0.0);
    // One beat measured at 4 s, after the change at 3 s, against the clip's first beat. Each width
    // is the difference of two rounded positions, so 2 pixels of error are allowed.
    const int after = editor.timeToX (tempo.timeToBeats (4.0) - contentStart + 1.0) - editor.timeToX (tempo.timeToBeats (4.0) - contentStart);
    EXPECT_NEAR (after, 2 * before, 2) << "beats after the change are twice as wide";
}

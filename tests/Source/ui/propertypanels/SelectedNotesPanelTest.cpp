/*
 * Drives the property panel for selected MIDI notes and sysex events through the class the program
 * registers, and checks each result in the notes themselves. Each test opens a one-clip Edit built
 * from XML, selects notes by pitch, then reads or writes rows by name; menu buttons take an answer
 * queued beforehand. The fixture swaps in application services that can run code while a menu is
 * open, and puts the earlier ones back afterwards. The selection object is built from the current
 * clip, so it is dropped before an Edit is replaced or torn down. Expected times mix units: notes
 * are stored in beats, while the time rows work in seconds, two beats to the second.
 */
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "misc/UserSettings.h"
#include "ui/ColourScheme.h"
#include "ui/edit/RenderRequest.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/SelectedMidiEventsSelectableClass.h"
#include "ui/propertypanels/SelectedNoteTools.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/midi/fervaline_MidiSysexEvent.h>
#include <fervaline_engine/midi/fervaline_SelectedMidiEvents.h>
#include <fervaline_engine/midi/fervaline_SelectionManagerMidiHost.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <functional>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** Headless services whose menus can run code before they answer, as a user's other
        windows and timers can while a menu is open. */
    struct ServicesWithMenuHook  : public HeadlessApplicationServices
    {
        // Runs the pending hook between the request for a menu and its answer, then lets the
        // headless base class answer as usual.
        int showMenu (const juce::PopupMenu& menu) override
        {
            lastMenu = menu;

            // The hook is taken out of the member before it runs, so it fires for one menu only,
            // and a menu opened from inside the hook would not start it again.
            if (auto hook = std::exchange (beforeAnswer, nullptr))
                hook();

            return HeadlessApplicationServices::showMenu (menu);
        }

        // One-shot: showMenu() empties it, so a test sets it again before each menu it wants to
        // interrupt.
        std::function<void()> beforeAnswer;
        juce::PopupMenu lastMenu;
    };

    // Builds one NOTE element for the clip's sequence. Start and length are in beats and the
    // channel attribute is fixed at 0, so tests vary only pitch, time, velocity and mute.
    juce::String note (int pitch, double beat, double length, int velocity = 100, bool mute = false)
    {
        return "<NOTE p=\"" + juce::String (pitch) + "\" b=\"" + juce::String (beat) + "\" l=\"" + juce::String (length)
                 + "\" v=\"" + juce::String (velocity) + "\" c=\"0\" m=\"" + juce::String (mute ? 1 : 0) + "\"/>";
    }
}

//==============================================================================
/** One MIDI clip at the Edit's start (120 bpm, so a beat is half a second) whose notes a real
    selection manager holds, with the panel classes as the program registers them. */
class SelectedNotesPanelTest  : public WindowTest
{
protected:
    // The services are swapped last, and the ones in place before are kept so that TearDown() can
    // put them back.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
        previous = ApplicationServices::setInstance (&hooked);
    }

    // Undoes SetUp() in reverse. The selection object refers to the clip, so it goes first, before
    // the base class tears its part down.
    void TearDown() override
    {
        events.reset();
        ApplicationServices::setInstance (previous);
        WindowTest::TearDown();
    }

    // Replaces the Edit with one holding a single MIDI clip and returns that clip. The clip length
    // is in seconds: the default 8.0 is 16 beats. A test may call it again for a fresh start, but
    // note pointers and selections from the earlier Edit must not be used after that.
    MidiClip& open (const juce::String& eventsXml, double clipLength = 8.0)
    {
        // The old selection object was built from the old clip, so it goes before the Edit is
        // replaced.
        events.reset();
        openEditFromXml ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/></TEMPOSEQUENCE>"
                         "<TRACK name=\"A\" mediaId=\"1234/A\"><CLIP type=\"midi\" name=\"m\" start=\"0\" length=\""
                         + juce::String (clipLength) + "\" mediaId=\"1234/a01\"><MIDISEQUENCE ver=\"1\">"
                         + eventsXml + "</MIDISEQUENCE></CLIP></TRACK></EDIT>");
        clip = nullptr;

        // Takes the first MIDI clip on any clip track; the null check keeps later ones from
        // replacing it.
        for (auto* t : edit->getClipTracks())
            for (auto* c : t->getClips())
                if (clip == nullptr)
                    clip = dynamic_cast<MidiClip*> (c);

        // A throw, because the function returns a reference and GoogleTest's ASSERT macros work
        // only in functions returning void.
        if (clip == nullptr)
            throw std::runtime_error ("no MIDI clip");

        events = std::make_unique<SelectedMidiEvents> (*clip, host);
        return *clip;
    }

    // Looked up on each call, so it follows the clip set by the latest open().
    MidiList& list() const                  { return clip->getCurrentTakeList(); }

    // Counts notes at one pitch over the whole take, selected or not, which is how the clamping
    // tests see several notes end up on the same pitch.
    int countAt (int pitch) const
    {
        int n = 0;

        for (auto* x : list().getNotes())
            n += x->getNoteNumber() == pitch ? 1 : 0;

        return n;
    }

    /** The current take's notes at these pitches, first match each, in the order given. */
    juce::Array<MidiNote*> notesAt (std::initializer_list<int> pitches) const
    {
        // A pitch given twice finds two different notes, as one already found is passed over. A
        // pitch with no match is left out, so the result can be shorter than the list asked for.
        juce::Array<MidiNote*> found;

        for (auto p : pitches)
            for (auto* n : list().getNotes())
                if (n->getNoteNumber() == p && ! found.contains (n))
                {
                    found.add (n);
                    break;
                }

        return found;
    }

    // Replaces whatever was selected before. The selection object stays the same one, and only its
    // notes change.
    void selectNotes (const juce::Array<MidiNote*>& notes)
    {
        events->setSelectedNotes (managerRef, notes, false);
    }

    void selectAll()    { selectNotes (list().getNotes()); }

    // Finds the class through the selection object itself, so the tests depend on the registration
    // made in SetUp() just as a real panel does.
    SelectedMidiEventsSelectableClass& panelClass() const
    {
        auto* c = dynamic_cast<SelectedMidiEventsSelectableClass*> (SelectableClass::findClassFor (events.get()));
        EXPECT_NE (c, nullptr);
        return *c;
    }

    // The panel sees one selected object, the SelectedMidiEvents, however many notes it holds.
    SelectableList selection() const        { return { events.get() }; }

    // Sends a value as a row would. Buttons take the same path with an empty value, and their
    // menu, if there is one, opens inside this call.
    void set (const PropertyId& id, const juce::var& value)
    {
        panelClass().setProperty ({ selection(), id, value, { edit.get(), &edit->getViewState() } });
    }

    juce::var get (const PropertyId& id)
    {
        return panelClass().getProperty ({ selection(), id, { edit.get(), &edit->getViewState() } });
    }

    /** Runs a menu button with the menu answered by the item id. */
    void choose (const PropertyId& button, int itemID)
    {
        // The answer is queued first because the menu is shown and answered within set(). An
        // answer of 0 stands for a dismissed menu.
        hooked.addAnswer (itemID);
        set (button, {});
    }

    /** "pitch@start+length/velocity" of every note of the take, in start order. */
    juce::String describe() const
    {
        // Four decimals, then trailing zeros and a bare point are trimmed: 1.5000 gives "1.5" and
        // 2.0000 gives "2". Trimming zeros stops at the point, so 10.0000 keeps its zero and gives
        // "10".
        juce::StringArray s;

        for (auto* n : list().getNotes())
            s.add (juce::String (n->getNoteNumber()) + "@" + juce::String (n->getStartBeat(), 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".")
                     + "+" + juce::String (n->getLengthBeats(), 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".")
                     + "/" + juce::String (n->getVelocity()));

        return s.joinIntoString (" ");
    }

    // Velocities in the order of the array passed in, read from the notes at the time of the call,
    // so the same array can be compared before and after an undo.
    juce::StringArray velocitiesOf (const juce::Array<MidiNote*>& notes) const
    {
        juce::StringArray s;

        for (auto* n : notes)
            s.add (juce::String (n->getVelocity()));

        return s;
    }

    // Texts of the bubble messages alone, in the order shown; other kinds of recorded items are
    // skipped.
    juce::StringArray bubbles() const
    {
        juce::StringArray s;

        for (auto& item : hooked.getShownItems())
            if (item.kind == "bubble")
                s.add (item.text);

        return s;
    }

    /** The key texts of the rows the panel makes for the selection, with their cells. */
    juce::StringArray rows()
    {
        auto set = panelClass().createPropertySet (selection());
        juce::StringArray s;

        for (int i = 0; i < set.getNumComponents(); ++i)
            s.add (set.getComponent (i)->getName());

        return s;
    }

    // Members are destroyed from last to first, so the selection object goes before the host and
    // manager it works with. For the same reason the manager is declared ahead of the reference
    // that is initialised from it.
    SelectableClass::Registrations registrations;
    ServicesWithMenuHook hooked;
    ApplicationServices* previous = nullptr;
    SelectionManager manager;
    SelectionManagerMidiHost host;
    SelectionManagerMidiHost::ManagerRef managerRef { manager };
    MidiClip* clip = nullptr;
    std::unique_ptr<SelectedMidiEvents> events;
};

//==============================================================================
TEST_F (SelectedNotesPanelTest, RowsDependOnWhatIsSelected)
{
    // The sysex event is in the clip from the start, yet its data row must stay away while only
    // notes are selected.
    open (note (60, 0, 1) + note (64, 1, 1) + "<SYSEX time=\"2\" data=\"f07e7f0901f7\"/>");

    selectNotes (notesAt ({ 60 }));
    auto one = rows();
    EXPECT_TRUE (one.contains ("Length"));
    EXPECT_TRUE (one.contains ("Pitch") && one.contains ("Velocity") && one.contains ("Quantise<p>") && one.contains ("Delete"))
        << one.joinIntoString ("|");
    EXPECT_FALSE (one.contains ("SysEx Data"));

    // Two notes: no Length row, and End Time moves up into its place.
    selectNotes (notesAt ({ 60, 64 }));
    auto set = panelClass().createPropertySet (selection());
    EXPECT_EQ (set.findComponent ("Length"), nullptr);
    ASSERT_NE (set.findComponent ("End Time"), nullptr);
    EXPECT_EQ (set.getNumRows(), 8);

    // Selecting the sysex event without adding to the selection drops the notes, so the pitch row
    // goes.
    events->addSelectedSysex (list().getSysexEvents().getFirst(), false);
    auto sysex = rows();
    EXPECT_TRUE (sysex.contains ("SysEx Data") && sysex.contains ("Start Time") && sysex.contains ("Delete")) << sysex.joinIntoString ("|");
    EXPECT_FALSE (sysex.contains ("Pitch"));

    // Control: another object's selection gets no rows from this class.
    EXPECT_EQ (panelClass().createPropertySet ({ clip }).getNumComponents(), 0);
}

// A velocity edit is an offset from a reference, the average when the row was last read, and not
// from the value of the previous drag step. With 40, 60 and 80 the reference is 60, so 70 adds 10
// to each note.
TEST_F (SelectedNotesPanelTest, VelocityDragIsRelativeToTheAverageAndReleaseTakesANewReference)
{
    // The two notes of velocity 1 are kept for the last part, where the reference itself is 1.
    open (note (60, 0, 1, 40) + note (62, 1, 1, 60) + note (64, 2, 1, 80) + note (67, 3, 1, 1) + note (69, 4, 1, 1));
    const auto three = notesAt ({ 60, 62, 64 });
    selectNotes (three);

    EXPECT_DOUBLE_EQ ((double) get ("Velocity"), 60.0);
    set ("Velocity", "65");
    // If the steps added up, 65 and then 70 would give 55 75 95 instead of 50 70 90.
    set ("Velocity", "70");     // a drag: each step replaces the one before
    EXPECT_EQ (velocitiesOf (three).joinIntoString (" "), "50 70 90");
    // The release carries the same value as the last step, so the velocities stay put; it ends the
    // drag and lets the next reading set a new reference.
    set ("Velocity", "70\"release\"");
    edit->getUndoManager().beginNewTransaction();

    // The next reading takes 70 as the reference: 80 adds 10, not 20.
    EXPECT_DOUBLE_EQ ((double) get ("Velocity"), 70.0);
    set ("Velocity", "80");
    EXPECT_EQ (velocitiesOf (three).joinIntoString (" "), "60 80 100");

    // One undo step per drag.
    edit->getUndoManager().beginNewTransaction();
    // The open transaction is closed first, so this undo takes back the second drag alone. The
    // next undo goes straight from 50 70 90 to 40 60 80, without a stop at the 65 step.
    edit->getUndoManager().undo();
    EXPECT_EQ (velocitiesOf (three).joinIntoString (" "), "50 70 90");
    edit->getUndoManager().undo();
    EXPECT_EQ (velocitiesOf (three).joinIntoString (" "), "40 60 80");

    // Other notes in the same selection object: a new reference, though the selection manager
    // saw no change. A reference of 1 is not above 1: every note takes the value itself; out of
    // range clamps.
    const auto ones = notesAt ({ 67, 69 });
    selectNotes (ones);
    EXPECT_DOUBLE_EQ ((double) get ("Velocity"), 1.0);
    set ("Velocity", "64");
    EXPECT_EQ (velocitiesOf (ones).joinIntoString (" "), "64 64");
    edit->getUndoManager().beginNewTransaction();
    set ("Velocity", "-5");
    EXPECT_EQ (velocitiesOf (ones).joinIntoString (" "), "0 0");
    set ("Velocity", "loud");
    EXPECT_EQ (velocitiesOf (ones).joinIntoString (" "), "0 0");
}

// The row reads true when the notes are audible: unmuted notes must be more than half of the
// selection, so a tie reads as muted.
TEST_F (SelectedNotesPanelTest, MuteReadsTheMajorityAndTheButtonMutesEveryNote)
{
    open (note (60, 0, 1, 100, true) + note (62, 1, 1) + note (64, 2, 1) + note (65, 3, 1, 100, true));

    struct Case { std::initializer_list<int> pitches; bool reads; };
    const Case cases[] = { { { 60, 62 }, false },          // 1 unmuted of 2 is not more than half
                           { { 60, 62, 64 }, true },
                           { { 60, 65 }, false },
                           { { 62 }, true } };

    // Only the selection changes between cases; notes 60 and 65 are muted, 62 and 64 are not.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.pitches.size());
        selectNotes (notesAt (c.pitches));
        EXPECT_EQ ((bool) get ("Mute"), c.reads);
    }

    // The row's "on" state is audible: sending false mutes.
    selectNotes (notesAt ({ 60, 62, 64 }));
    // Note 60 is muted already and must stay so: the value is set on every note, not toggled.
    set ("Mute", false);

    for (auto* n : notesAt ({ 60, 62, 64 }))
        EXPECT_TRUE (n->isMute());
}

// The value typed is the new pitch of the first selected note, and the others move by the same
// amount: 60 to 62 is +2, so 64 becomes 66. Notes outside the selection keep their pitch.
TEST_F (SelectedNotesPanelTest, PitchMovesEveryNoteByTheFirstNotesChange)
{
    open (note (60, 0, 1) + note (64, 1, 1) + note (120, 2, 1) + note (3, 3, 1));
    selectNotes (notesAt ({ 60, 64 }));

    set ("Pitch", "62");
    EXPECT_EQ (describe(), "62@0+1/100 66@1+1/100 120@2+1/100 3@3+1/100");

    // The expected name is built with the current middle C octave, so the check holds whatever
    // that setting is. The row's value holds more than the name, hence the cut between its first
    // and last quote marks.
    const auto expectedName = juce::MidiMessage::getMidiNoteName (62, true, true, GlobalFunctions::getMiddleCOctave());
    EXPECT_EQ (get ("Pitch").toString().fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false),
               expectedName + " (62)");

    // Out of range: clamped where written.
    edit->getUndoManager().beginNewTransaction();
    // The first note is at 62, so the change is +238 and both selected notes stop at 127.
    set ("Pitch", "300");
    EXPECT_EQ (countAt (127), 2) << describe();

    selectNotes (notesAt ({ 120 }));
    // 120 + 12 is 132, which stops at 127 and joins the two notes already there. Below, 3 - 7
    // stops at 0.
    choose ("Transpose<p>", 12);
    EXPECT_EQ (countAt (120), 0);
    EXPECT_EQ (countAt (127), 3) << describe();

    selectNotes (notesAt ({ 3 }));
    choose ("Transpose<p>", -7);
    EXPECT_EQ (countAt (0), 1) << describe();

    // Control: a dismissed menu changes nothing.
    const auto before = describe();
    choose ("Transpose<p>", 0);
    EXPECT_EQ (describe(), before);
}

// For a group, the start is the earliest note's start and the end is the latest note's end. Here
// that is beat 2 and beat 6, so 1.0 and 3.0 seconds.
TEST_F (SelectedNotesPanelTest, TimesMoveAndStretchTheGroup)
{
    open (note (60, 2, 1) + note (62, 4, 2));
    selectNotes (notesAt ({ 60, 62 }));

    EXPECT_DOUBLE_EQ ((double) get ("Start Time"), 1.0);
    EXPECT_DOUBLE_EQ ((double) get ("End Time"), 3.0);

    // Moving the start shifts the whole group and keeps each length: from 1.0 to 0.5 s is half a
    // second, so both notes go back one beat.
    set ("Start Time", 0.5);    // one beat earlier
    EXPECT_EQ (describe(), "60@1+1/100 62@3+2/100");
    edit->getUndoManager().beginNewTransaction();

    // After the move the group ends at beat 5, which is 2.5 s. Asking for 3.0 adds half a second,
    // one beat, to each length and leaves the starts alone.
    set ("End Time", 3.0);      // every length grows by the same second
    EXPECT_EQ (describe(), "60@1+2/100 62@3+3/100");
    edit->getUndoManager().beginNewTransaction();

    // The limit applies to the shift of the group, not to each note: the first note can go back
    // only one beat, so the second also moves by one, from 3 to 2, and the gap between them stays.
    set ("Start Time", -4.0);   // clamped at the Edit's start
    EXPECT_EQ (describe(), "60@0+2/100 62@2+3/100");

    selectNotes (notesAt ({ 60 }));
    edit->getUndoManager().beginNewTransaction();
    set ("Length", 0.0);        // the shortest note, not none
    // The shortest length is 1/960 beat, about 0.00104. Read directly, since describe() would
    // round it to 0.001.
    EXPECT_NEAR (notesAt ({ 60 }).getFirst()->getLengthBeats(), 1.0 / 960.0, 1.0e-9);
}

// Both tools need at least two notes and say so in a bubble before any menu opens. With enough
// notes, the menu item picks which property is evened out or mirrored.
TEST_F (SelectedNotesPanelTest, EqualiseAndMirrorWorkOnTheSelectedNotes)
{
    open (note (60, 0, 1, 10) + note (62, 2, 2, 11) + note (67, 5, 1, 90));

    selectNotes (notesAt ({ 60 }));
    // No answer is queued for these two presses. Two recorded items in total, both bubbles, show
    // that nothing else was opened.
    set ("Equalise<p>", {});
    set ("Mirror<p>", {});
    EXPECT_EQ (bubbles().joinIntoString ("|"), SelectedNoteTools::getTwoNotesMessage() + "|" + SelectedNoteTools::getTwoNotesMessage());
    EXPECT_EQ (hooked.getShownItems().size(), 2u) << "no menu with one note";
    hooked.clearShownItems();

    selectNotes (notesAt ({ 60, 62 }));
    // The average of 10 and 11 is 10.5, and both notes get 10. The next item evens out lengths
    // instead: 1 and 2 beats become 1.5 each, and the unselected 67 keeps its own.
    choose ("Equalise<p>", 2);
    EXPECT_EQ (velocitiesOf (notesAt ({ 60, 62 })).joinIntoString (" "), "10 10");
    choose ("Equalise<p>", 1);
    EXPECT_EQ (describe(), "60@0+1.5/10 62@2+1.5/10 67@5+1/90");

    selectNotes (notesAt ({ 60, 62, 67 }));
    // Pitches are mirrored between the lowest and highest selected: 60 and 67 swap, and 62 becomes
    // 60 + 67 - 62 = 65. Times stay as they were.
    choose ("Mirror<p>", 1);
    EXPECT_EQ (describe(), "67@0+1.5/10 65@2+1.5/10 60@5+1/90");

    open (note (60, 0, 1) + note (62, 2, 2));
    selectNotes (notesAt ({ 60, 62 }));
    // Times are mirrored within the span of the selection, beats 0 to 4: a note ending at 1 now
    // starts at 4 - 1 = 3, and the one ending at 4 starts at 0. Pitches and lengths stay, and
    // describe() lists the notes in their new order.
    choose ("Mirror<p>", 2);
    EXPECT_EQ (describe(), "62@0+2/100 60@3+1/100");
    EXPECT_TRUE (bubbles().isEmpty()) << bubbles().joinIntoString ("|");
}

// The rules are first checked as plain arithmetic on one note's start and length, then once
// through the menu on real notes.
TEST_F (SelectedNotesPanelTest, QuantiseRulesSnapToTheGrid)
{
    struct Case { int itemID; double grid, contentStart, start, length, newStart, newLength; };
    // The ids 109, 212, 312 and 412 pick four different rules, while the grid is passed beside
    // them in beats. For 312, a note from 1.2 to 3.2 starts at 1.0 and so gets length 2.2. For
    // 412, an end already at 2.0 must stay; going on to 3.0 would give 2.8. In the last row the
    // nearest quarter line is -0.5, but the result stops at 0.0.
    const Case cases[] = {
        { 109, 0.25, 0.0, 1.1,  1.0, 1.0,  1.0 },     // starts to 1/4 beat
        { 109, 0.25, 0.0, 1.15, 1.0, 1.25, 1.0 },
        { 109, 0.25, 0.5, 1.1,  1.0, 1.0,  1.0 },     // the grid of the Edit, not of the clip's content
        { 212, 1.0,  0.0, 0.0,  0.3, 0.0,  1.0 },     // a length rounding to 0 is one step
        { 212, 1.0,  0.0, 0.0,  2.6, 0.0,  3.0 },
        { 312, 1.0,  0.0, 1.2,  2.0, 1.0,  2.2 },     // the start moves, the end stays
        { 412, 1.0,  0.0, 0.2,  0.9, 0.2,  1.8 },     // the end goes up to the next line: 0.2 to 2.0
        { 412, 1.0,  0.0, 0.2,  1.8, 0.2,  1.8 },     // already on a line
        { 109, 0.25, 0.5, -0.4, 1.0, 0.0,  1.0 }      // never before the content start
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.itemID) + " " + juce::String (c.start));
        const auto t = SelectedNoteTools::quantiseNoteTimes (c.itemID, c.grid, c.contentStart, { c.start, c.length });
        EXPECT_NEAR (t.start, c.newStart, 1.0e-9);
        EXPECT_NEAR (t.length, c.newLength, 1.0e-9);
    }

    // Through the menu: "1 beat" is the first item of each sub-menu, "(none)" the last.
    open (note (60, 1.1, 1) + note (62, 1.15, 1) + note (64, 3.3, 1));
    selectNotes (notesAt ({ 60, 62 }));
    // Chosen from the menu, 109 brings its own grid of a quarter beat: 1.1 goes down to 1 and 1.15
    // up to 1.25. Note 64 is not selected and stays off the grid.
    choose ("Quantise<p>", 109);
    EXPECT_EQ (describe(), "60@1+1/100 62@1.25+1/100 64@3.3+1/100");

    const auto menu = SelectedNoteTools::createQuantiseMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next() && it.getItem().subMenu != nullptr);
    // The first iterator does not go into sub-menus, so the items inside need a second one.
    juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu);
    ASSERT_TRUE (sub.next());
    EXPECT_EQ (sub.getItem().itemID, 112);
    EXPECT_TRUE (sub.getItem().text.endsWith ("1 beat")) << sub.getItem().text;

    // Control: "(none)" changes nothing; without notes the menu is not offered.
    choose ("Quantise<p>", 100);
    EXPECT_EQ (describe(), "60@1+1/100 62@1.25+1/100 64@3.3+1/100");

    // Selecting a null sysex event leaves the selection object in place with no notes in it, the
    // state in which both buttons answer with a message.
    events->addSelectedSysex (nullptr, false);
    hooked.clearShownItems();
    set ("Quantise<p>", {});
    set ("Apply Groove<p>", {});
    EXPECT_EQ (bubbles().joinIntoString ("|"), SelectedNoteTools::getNoNotesMessage() + "|" + SelectedNoteTools::getNoNotesMessage());
}

// Each selected note is stretched up to the start of the next one. A note selected alone looks at
// all notes of the take, while several look only at each other.
TEST_F (SelectedNotesPanelTest, LegatoReachesTheNextNoteAndTheLastGoesToTheContentLength)
{
    open (note (60, 0, 0.5) + note (62, 2, 0.5) + note (64, 3, 0.25), 4.0);   // 4 s: 8 beats

    selectNotes (notesAt ({ 60 }));
    set ("Legato", {});
    EXPECT_EQ (describe(), "60@0+2/100 62@2+0.5/100 64@3+0.25/100");

    // Nothing follows the note at beat 3, so it runs to the end of the content at beat 8, a length
    // of 5.
    selectNotes (notesAt ({ 64 }));
    set ("Legato", {});
    EXPECT_EQ (describe(), "60@0+2/100 62@2+0.5/100 64@3+5/100");

    // Several selected: they reach each other, not the notes left out.
    open (note (60, 0, 0.5) + note (62, 2, 0.5) + note (64, 3, 0.25), 4.0);
    // Given out of order on purpose: the result follows start times, not the order of selection.
    // Note 60 passes over the unselected 62 at beat 2 and reaches 64 at beat 3.
    selectNotes (notesAt ({ 64, 60 }));
    set ("Legato", {});
    EXPECT_EQ (describe(), "60@0+3/100 62@2+0.5/100 64@3+5/100");
}

// Starts are compared within a tick of 1/960 beat, about 0.00104, so 1.0009 matches a start of 1
// and 1.0011 does not.
TEST_F (SelectedNotesPanelTest, SelectNotesFindsRelatedNotesWithinATick)
{
    open (note (60, 1, 1, 90) + note (62, 1.0009, 2, 80) + note (64, 1.0011, 1, 70) + note (60, 3, 0.5, 70));

    struct Case { int itemID; juce::String selected; };
    // The notes are compared with the first 60. Item 3 also finds 64, the other note one beat
    // long; item 4 finds no other note, as none shares the velocity of 90.
    const Case cases[] = { { 2, "60 62" },          // 1.0011 is more than a tick from 1
                           { 1, "60 60" },
                           { 3, "60 64" },
                           { 4, "60" },
                           { 5, "60 62 64 60" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.itemID);
        // Each answer replaces the selection, so every case starts again from the same single
        // note.
        selectNotes (notesAt ({ 60 }));
        choose ("Select Notes<p>", c.itemID);

        juce::StringArray pitches;

        for (auto* n : events->getSelectedNotes())
            pitches.add (juce::String (n->getNoteNumber()));

        EXPECT_EQ (pitches.joinIntoString (" "), c.selected);
        // The result must also be selected in the manager, not just stored in the selection
        // object.
        EXPECT_TRUE (manager.isSelected (events.get()));
    }
}

// Up and down look among the notes sounding together with the selected one, and left and right
// along the same pitch. The starting note covers beats 0 to 2, so 72 at beat 9 is no candidate for
// up.
TEST_F (SelectedNotesPanelTest, KeysMoveTheSelectionToNeighbouringNotes)
{
    open (note (60, 0, 2) + note (64, 1, 1) + note (67, 0.5, 1) + note (55, 1.5, 4) + note (60, 4, 1) + note (60, 6, 1) + note (72, 9, 1));
    auto first = notesAt ({ 60 });

    struct Case { int relationship; int pitch; double start; };
    // Up takes 64 although 67 starts earlier: the closest pitch wins, not the closest time. Right
    // stops at beat 4 and does not go on to the 60 at beat 6.
    const Case cases[] = { { 0, 64, 1 },     // up: the lowest pitch above among the overlapping notes
                           { 1, 55, 1.5 },
                           { 3, 60, 4 },     // right: the nearest later start at the same pitch
                           { 2, 60, 0 } };   // left from 60@0: nothing, the selection stays

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.relationship);
        selectNotes (first);
        panelClass().selectOtherObjects ({ &manager, selection(), c.relationship, false, nullptr });
        ASSERT_EQ (events->getSelectedNotes().size(), 1);
        EXPECT_EQ (events->getSelectedNotes().getFirst()->getNoteNumber(), c.pitch);
        EXPECT_DOUBLE_EQ (events->getSelectedNotes().getFirst()->getStartBeat(), c.start);
    }

    // Relationship 6 selects every note of the take.
    panelClass().selectOtherObjects ({ &manager, selection(), 6, false, nullptr });
    EXPECT_EQ (events->getSelectedNotes().size(), list().getNumNotes());
}

// The bytes are shown as two-digit hex separated by spaces, whatever the stored form. Text is
// accepted only if it is one complete message, from f0 to f7 with data bytes between them.
TEST_F (SelectedNotesPanelTest, SysexDataMustBeOneWholeSysexMessage)
{
    open (note (60, 0, 1) + "<SYSEX time=\"2\" data=\"f0010203f7\"/>");
    auto* sysex = list().getSysexEvents().getFirst();
    events->addSelectedSysex (sysex, false);

    EXPECT_EQ (get ("SysEx Data").toString(), "f0 01 02 03 f7");
    EXPECT_DOUBLE_EQ ((double) get ("Start Time"), 1.0);

    struct Case { const char* text; bool accepted; };
    // Commas and capital letters are accepted as well as spaces and small letters.
    const Case cases[] = { { "f0 7e 7f 09 01 f7", true },
                           { "F0,43,10,4C,F7", true },
                           { "90 40", false },             // a note-on, not sysex
                           { "f0 7e 90 f7", false },       // a status byte inside
                           { "f0 7e 7f", false },          // no end
                           { "f0 7e 7 f7", false },        // odd digit count
                           { "hello", false },
                           { "", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (SelectedNoteTools::parseSysexHexText (c.text).has_value(), c.accepted);
    }

    set ("SysEx Data", "f0 7e 7f 09 01 f7");
    EXPECT_EQ (get ("SysEx Data").toString(), "f0 7e 7f 09 01 f7");

    hooked.clearShownItems();
    // A refused text leaves the earlier data in place and shows one message. The shown items are
    // cleared first, so that message is the only one to be found.
    set ("SysEx Data", "90 40");
    EXPECT_EQ (get ("SysEx Data").toString(), "f0 7e 7f 09 01 f7");
    EXPECT_EQ (bubbles().joinIntoString ("|"), SelectedNoteTools::getBadSysexMessage());
}

TEST_F (SelectedNotesPanelTest, CopyDeleteAndUndoKeepTheNotes)
{
    open (note (60, 0, 1) + note (62, 1, 1) + note (64, 2, 1) + note (65, 3, 1));
    // Selected out of time order on purpose: the clipboard entry keeps the order of selection, 64
    // 60 62, while describe() goes by start.
    selectNotes (notesAt ({ 64, 60, 62 }));

    SelectableClass::AddClipboardEntryParams params;
    params.items = selection();
    panelClass().addClipboardEntriesFor (params);
    ASSERT_EQ (params.list.size(), 1);
    auto* entry = params.list.getFirst();
    EXPECT_EQ (entry->getTagName(), "MIDINOTES");
    EXPECT_EQ (entry->getStringAttribute ("name"), "MIDI notes");

    juce::StringArray copied;

    for (auto* child : entry->getChildIterator())
        copied.add (child->getTagName() + child->getStringAttribute ("p"));

    EXPECT_EQ (copied.joinIntoString (" "), "NOTE64 NOTE60 NOTE62");
    EXPECT_EQ (get ("Delete").toString(), "Delete MIDI Notes");

    const auto before = describe();
    // Deleting leaves the unselected note alone and empties the selection, so it holds no pointers
    // to the removed notes.
    set ("Delete", {});
    EXPECT_EQ (describe(), "65@3+1/100");
    EXPECT_TRUE (events->getSelectedNotes().isEmpty());

    edit->getUndoManager().beginNewTransaction();
    // One undo brings all three notes back, so the deletion must be a single step.
    edit->getUndoManager().undo();
    EXPECT_EQ (describe(), before);
}

// The "Keep on Selected Note" row shows the opposite of the stored auto-hide flag: flag off reads
// true, flag on reads false.
TEST_F (SelectedNotesPanelTest, NoteAutomationRowsShareTheUserFlag)
{
    open (note (60, 0, 1));
    selectNotes (notesAt ({ 60 }));
    auto& settings = *UserSettings::getInstance();
    // The flag belongs to the user settings, not to the Edit, so the test puts it in a known state
    // first.
    settings.setFlagByte (SelectedMidiEventsSelectableClass::autoHideNoteAutomationFlag, false);

    EXPECT_TRUE ((bool) get ("Keep on Selected Note"));
    set ("Keep on Selected Note", true);    // a toggle: the value is not read
    EXPECT_TRUE (settings.getFlagByte (SelectedMidiEventsSelectableClass::autoHideNoteAutomationFlag));
    // Compares addresses, so the two must be the very same key object and not just keys with equal
    // text.
    EXPECT_EQ (&UserSettings::getViewFlagKey (SelectedMidiEventsSelectableClass::autoHideNoteAutomationFlag),
               &SettingKeys::autoHideNoteAutomation) << "the flag the note lane reads";
    EXPECT_FALSE ((bool) get ("Keep on Selected Note"));

    // Unlike the row above, this one follows the value it is given, and the state is kept in the
    // clip.
    set ("Show Note Automation", true);
    EXPECT_TRUE (clip->isShowingNoteAutomation());
    EXPECT_TRUE ((bool) get ("Show Note Automation"));
}

// Pointers to notes, and to the selection itself, can go out of date while a menu is open, so the
// tools must look again at what is left once the menu returns.
TEST_F (SelectedNotesPanelTest, NotesDeletedWhileAMenuIsOpenAreLeftAlone)
{
    open (note (60, 0, 1, 10) + note (62, 1, 1, 20) + note (64, 2, 1, 90));
    selectNotes (notesAt ({ 60, 62, 64 }));

    // Another window deletes a selected note before the menu answers.
    hooked.beforeAnswer = [this] { list().removeNote (*notesAt ({ 62 }).getFirst(), &edit->getUndoManager()); };
    // The two notes left have 10 and 90, which average 50. Counting the deleted one would give 40.
    choose ("Equalise<p>", 2);
    EXPECT_EQ (describe(), "60@0+1/50 64@2+1/50");

    hooked.beforeAnswer = [this] { list().removeNote (*notesAt ({ 64 }).getFirst(), nullptr); };
    // Two notes are selected when the button is pressed, so the menu opens, but only one is left
    // when it answers, and that one must not change.
    choose ("Mirror<p>", 2);
    EXPECT_EQ (describe(), "60@0+1/50");

    // The whole selection goes while the menu is open.
    hooked.beforeAnswer = [this] { events.reset(); };
    hooked.addAnswer (12);
    // The list passed in still holds the address of the selection object after the hook has
    // destroyed it, so nothing may be read through it once the menu has answered. The note stays
    // at 60 rather than going to 72.
    panelClass().setProperty ({ { events.get() }, "Transpose<p>", {}, { edit.get(), &edit->getViewState() } });
    EXPECT_EQ (describe(), "60@0+1/50");
}

// The clip is told to play only the selected notes while the export dialog runs. That limit must
// be lifted however the dialog ends, or the clip would go on playing just those notes.
TEST_F (SelectedNotesPanelTest, RenderLimitsTheClipToTheNotesOnlyWhileTheDialogIsOpen)
{
    open (note (60, 0, 1) + note (62, 2, 1));
    selectNotes (notesAt ({ 62 }));
    // A reference to the shared function that opens the dialog; the copy on the next line is what
    // puts the real one back at the end.
    auto& runner = SelectedNoteTools::getExportDialogRunner();
    const auto realRunner = runner;

    SelectedMidiEvents* seenDuringDialog = nullptr;
    // Both start at -1, so a dialog that never ran cannot pass for one that received its options.
    int addOption = -1, renderType = -1;
    runner = [&] (EditViewState&, RenderRequest& request)
    {
        seenDuringDialog = clip->getPlaybackSelection();
        addOption = request.options->renderOptions.get();
        renderType = request.options->renderType.get();
    };

    choose ("Render Notes<p>", 2);
    EXPECT_EQ (seenDuringDialog, events.get());
    EXPECT_EQ (addOption, (int) RenderOptions::replaceClips);
    EXPECT_EQ (renderType, (int) RenderOptions::midiNotesRender);
    EXPECT_EQ (clip->getPlaybackSelection(), nullptr) << "cleared after a cancelled dialog";

    // Cleared also when the dialog does not return normally.
    runner = [&] (EditViewState&, RenderRequest&) { throw std::runtime_error ("dialog failed"); };
    // The failure passes out through setProperty(), so the limit has to be lifted while the
    // exception unwinds, not in code placed after the dialog call.
    hooked.addAnswer (1);
    EXPECT_THROW (set ("Render Notes<p>", {}), std::runtime_error);
    EXPECT_EQ (clip->getPlaybackSelection(), nullptr);

    // Control: a dismissed menu opens no dialog.
    seenDuringDialog = nullptr;
    // This runner would record a playback selection if it were called, so the null check
    // afterwards has something to catch.
    runner = [&] (EditViewState&, RenderRequest&) { seenDuringDialog = clip->getPlaybackSelection(); };
    choose ("Render Notes<p>", 0);
    EXPECT_EQ (seenDuringDialog, nullptr);

    runner = realRunner;
}

} // namespace fervaline_test

/*
 * Drives the property panels for time signatures, key changes and the tempo curve the way a user
 * would, and checks the Edit's tempo and key sequences afterwards. Each test describes an Edit in
 * short text lists, which open() turns into XML and loads; it then selects objects, writes or
 * reads rows by name through the panel class of the selection, and compares the whole sequence as
 * one string. Menu choices are queued in advance and the menus and bubbles shown are read back
 * from the headless services. The clipboard, the curve tool gesture and the marked-region switch
 * are shared by the whole process, so the fixture resets them around every test.
 */
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"

#include "ui/ColourScheme.h"
#include "ui/edit/TempoCurveEditor.h"
#include "ui/propertypanels/PitchSettingSelectableClass.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/TempoSequenceSelectableClass.h"
#include "ui/propertypanels/TimeSigComp.h"
#include "ui/propertypanels/TimeSigSettingSelectableClass.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** The program's panel classes over an Edit at 120 bpm (a beat is 0.5 s) whose tempo sequence
    and key sequence the test writes, with a selection manager for it. */
class TempoTrackPanelsTest  : public WindowTest
{
protected:
    // The clipboard is a singleton, so entries left by an earlier test would still be there; the
    // paste tests rely on starting with an empty one.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
        Clipboard::getInstance()->clear();
    }

    // Undoes the process-wide state first, then lets go of everything tied to the Edit before the
    // base class tears down. The order matters: the selection is emptied, then the editor goes,
    // then the selection manager it was built with.
    void TearDown() override
    {
        // A test that ends in the middle of a drag would leave this static gesture open for the
        // next one.
        TempoSequenceSelectableClass::getCurveToolGesture().end();
        TempoSequenceSelectableClass::markedRegionOnly = false;
        Clipboard::getInstance()->clear();

        // Null when a test ends without having called open().
        if (selection != nullptr)
            selection->deselectAll();

        editor = nullptr;
        selection = nullptr;
        WindowTest::TearDown();
    }

    /** Time signatures "beat:n/d" and key changes "beat:pitch"; tempos "beat@bpm". */
    void open (const juce::StringArray& sigs, const juce::StringArray& keys = {}, const juce::StringArray& tempos = { "0@120" })
    {
        // An editor or a selection of the last Edit must not outlive it.
        if (selection != nullptr)
            selection->deselectAll();

        // The editor was constructed with a reference to the selection manager, so it has to go
        // first here too.
        editor = nullptr;
        selection = nullptr;
        juce::String xml ("<EDIT><TEMPOSEQUENCE>");

        // "8@90" becomes startBeat 8 and bpm 90; the fixed curve value is the same for every
        // point.
        for (auto& t : tempos)
            xml << "<TEMPO startBeat=\"" << t.upToFirstOccurrenceOf ("@", false, false) << "\" bpm=\""
                << t.fromFirstOccurrenceOf ("@", false, false) << "\" curve=\"0\"/>";

        // "8:3/4" is cut at the colon and the slash: startBeat 8, numerator 3, denominator 4. A
        // beat may have a fraction, since it is passed on as text.
        for (auto& s : sigs)
            xml << "<TIMESIG startBeat=\"" << s.upToFirstOccurrenceOf (":", false, false) << "\" numerator=\""
                << s.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("/", false, false) << "\" denominator=\""
                << s.fromFirstOccurrenceOf ("/", false, false) << "\"/>";

        xml << "</TEMPOSEQUENCE><PITCHSEQUENCE>";

        // A key change stores its beat under "start", unlike tempos and time signatures, which use
        // "startBeat".
        for (auto& k : keys)
            xml << "<PITCH start=\"" << k.upToFirstOccurrenceOf (":", false, false) << "\" pitch=\""
                << k.fromFirstOccurrenceOf (":", false, false) << "\"/>";

        xml << "</PITCHSEQUENCE></EDIT>";
        openEditFromXml (xml);
        // Made after loading because it is bound to the view state of the new Edit.
        selection = std::make_unique<SelectionManager>();
        selection->setEditViewState (&edit->getViewState(), edit.get());
        // Brings the sequence's sections up to date before a test converts beats to times or back.
        tempo().rebuildSections();
        // Loading must not count as an undoable change, or an undo in a test could reach behind
        // the state it starts from.
        edit->getUndoManager().clearUndoHistory();
    }

    TempoSequence& tempo() const            { return edit->getTempoSequence(); }
    PitchSequence& keys() const             { return edit->getPitchSequence(); }
    EditViewState& view() const             { return edit->getViewState(); }

    // Gives all time signatures in sequence order in the notation open() takes, such as "0:4/4
    // 8:3/4", so that one comparison also catches a signature that was lost, added or reordered.
    juce::String sigs() const
    {
        juce::StringArray s;

        for (auto* t : tempo().getTimeSigs())
            s.add (juce::String (t->getStartBeat()) + ":" + juce::String (t->getNumerator()) + "/" + juce::String (t->getDenominator()));

        return s.joinIntoString (" ");
    }

    // The same idea for key changes: "0:60 4.5:62". Fractions of a beat stay visible, which the
    // tests for unrounded moves need.
    juce::String keyList() const
    {
        juce::StringArray s;

        for (int i = 0; i < keys().getNumPitches(); ++i)
            s.add (juce::String (keys().getPitch (i)->getStartBeat()) + ":" + juce::String (keys().getPitch (i)->getPitch()));

        return s.joinIntoString (" ");
    }

    // Tempos are written with one decimal, so 60 bpm reads "60.0", and an expected value such as
    // 189.7 is a rounded one.
    juce::String tempos() const
    {
        juce::StringArray s;

        for (auto* t : tempo().getTempos())
            s.add (juce::String (t->getStartBeat()) + "@" + juce::String (t->getBpm(), 1));

        return s.joinIntoString (" ");
    }

    // Replaces the selection, adding the objects in the order given. That order carries meaning:
    // the first object supplies the value a row shows and the position from which a move is
    // measured.
    const SelectableList& selectObjects (const SelectableList& objects)
    {
        selection->deselectAll();

        for (auto* o : objects)
            selection->addToSelection (o);

        return selection->getSelectedObjects();
    }

    // Looks the class up anew on each call, because it depends on what is selected at that moment.
    // It throws instead of asserting since it returns a reference, and GoogleTest's fatal
    // assertions work only in functions returning void; the exception fails the test.
    SelectableClassWithPropertyPanel& panelClass()
    {
        auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (selection->getClassForSelection());

        if (c == nullptr)
            throw std::runtime_error ("no panel class");

        return *c;
    }

    // Writes a row as the panel would, for the whole selection, then rebuilds the sections so that
    // the next conversion or comparison sees the moved or changed items.
    void set (const PropertyId& id, const juce::var& value)
    {
        panelClass().setProperty ({ selection->getSelectedObjects(), id, value, { edit.get(), &view() } });
        tempo().rebuildSections();
    }

    juce::var get (const PropertyId& id)
    {
        return panelClass().getProperty ({ selection->getSelectedObjects(), id, { edit.get(), &view() } });
    }

    // Returns the first clipboard entry the panel class makes for the selection, or null when it
    // makes none. The entry is taken out of the list, so it belongs to the caller and outlives the
    // parameters. The clipboard itself is not touched.
    std::unique_ptr<juce::XmlElement> copy()
    {
        SelectableClass::AddClipboardEntryParams params;
        params.items = selection->getSelectedObjects();
        params.edit = edit.get();
        params.editViewState = &view();
        panelClass().addClipboardEntriesFor (params);
        return params.list.isEmpty() ? nullptr : std::unique_ptr<juce::XmlElement> (params.list.removeAndReturn (0));
    }

    // Joins one attribute of all children in document order, so "0.0,8.0" checks both the values
    // and their order. A child without the attribute shows as an empty item.
    static juce::String childAttributes (const juce::XmlElement& xml, const char* attribute)
    {
        juce::StringArray values;

        for (auto* c : xml.getChildIterator())
            values.add (c->getStringAttribute (attribute));

        return values.joinIntoString (",");
    }

    /** A tempo editor of the Edit on the desktop, where the curve panel looks for it. */
    TempoCurveEditor& showEditor()
    {
        editor = std::make_unique<TempoCurveEditor> (view(), *edit->getTempoTrack(), *selection);
        editor->setBounds (0, 0, 400, 101);
        editor->addToDesktop (0);
        // The tests that show the editor run at 60 bpm, where their last point, on beat 16, is at
        // 16 s, so the 20 s in view take in the whole curve.
        editor->viewStartTime = 0.0;
        editor->viewEndTime = 20.0;
        return *editor;
    }

    // Filled in SetUp() and kept as a member so that the registrations last for the whole test.
    SelectableClass::Registrations registrations;
    // Declared before the editor: members are destroyed in reverse order, so the editor would go
    // first even without TearDown().
    std::unique_ptr<SelectionManager> selection;
    std::unique_ptr<TempoCurveEditor> editor;
};

//==============================================================================
TEST_F (TempoTrackPanelsTest, TimeSignaturesMoveByTheRoundedDeltaWithinTheirNeighbours)
{
    // "selected" holds indices of time signatures and "beatsLater" the distance from the first
    // selected one. In the first case 8 + 3 = 11 would pass the neighbour on beat 10, so the move
    // ends on 9. In the second, -2.6 rounds to -3 and 8 becomes 5. In the last, both move by 5, to
    // 13 and 15; moving the earlier one first would have stopped it at 9.
    struct Case { const char* name; std::vector<int> selected; double beatsLater; const char* expected; };
    const Case cases[] = {
        { "+3 with the next 2 beats away stops a beat before it", { 1 },    3.0,  "0:4/4 9:3/4 10:7/8" },
        { "a delta is rounded to whole beats",                    { 1 },    -2.6, "0:4/4 5:3/4 10:7/8" },
        { "the first never moves",                                { 0 },    4.0,  "0:4/4 8:3/4 10:7/8" },
        { "together, later ones first",                           { 1, 2 }, 5.0,  "0:4/4 13:3/4 15:7/8" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a fresh Edit, so no move builds on the one before.
        open ({ "0:4/4", "8:3/4", "10:7/8" });
        SelectableList objects;

        for (auto i : c.selected)
            objects.add (tempo().getTimeSig (i));

        selectObjects (objects);
        // The row takes an absolute time, not a distance, so the target beat is converted first:
        // for the first signature, beat 0 + 4 is 2 s at 120 bpm.
        set ("Time", tempo().beatsToTime (objects.size() > 0 ? tempo().getTimeSig (c.selected[0])->getStartBeat() + c.beatsLater : 0.0));
        EXPECT_EQ (sigs(), c.expected);
    }
}

TEST_F (TempoTrackPanelsTest, TripletsAndSignaturesReachEverySelectedTimeSignature)
{
    open ({ "0:4/4", "8:3/4", "16:7/8" });
    // The later signature is selected first on purpose: reading 7/8 shows that selection order
    // decides, not position in time.
    selectObjects ({ tempo().getTimeSig (2), tempo().getTimeSig (1) });
    EXPECT_EQ (get ("Time Signature").toString(), "7/8");      // the first selected one's

    set ("Triplets", true);
    EXPECT_TRUE ((bool) get ("Triplets"));
    // The unselected signature is the control: writing to a selection must leave the others alone.
    EXPECT_FALSE (tempo().getTimeSig (0)->isTriplets());
    EXPECT_TRUE (tempo().getTimeSig (1)->isTriplets());
    EXPECT_TRUE (tempo().getTimeSig (2)->isTriplets());

    set ("Time Signature", "5/4");
    EXPECT_EQ (sigs(), "0:4/4 8:5/4 16:5/4");

    // A text with no digits on one side changes nothing.
    set ("Time Signature", "abc");
    EXPECT_EQ (sigs(), "0:4/4 8:5/4 16:5/4");
}

// Clicks the real row component instead of setting the property. Every click, whether or not it
// opens a menu or the menu is answered, is expected to write the complete signature the row
// displays.
TEST_F (TempoTrackPanelsTest, TheSignatureRowSendsWhatItShowsAfterEveryClick)
{
    open ({ "0:4/4", "8:3/4" });
    const auto& selected = selectObjects ({ tempo().getTimeSig (0) });
    // This local hides the fixture's set() for the rest of the test. The row is looked up in it,
    // so it has to stay in scope while the row is used.
    auto set = panelClass().createPropertySet (selected);
    auto* row = dynamic_cast<TimeSigSettingSelectableClass::TimeSigComp*> (set.findComponent ("Time Signature"));
    ASSERT_NE (row, nullptr);
    row->setBounds (0, 0, 240, 24);     // label 120 px, value area 124 .. 224 in thirds
    row->refresh();
    EXPECT_EQ (row->getNumerator(), 4);

    // The row shows "shown"; the model is changed to 2/2 behind its back, so a resend shows.
    struct Case { const char* name; const char* shown; int third; int answer; const char* expected; };
    // "third" is the part clicked: 0 the numerator, 1 the slash, 2 the denominator. "answer" is
    // the menu item chosen, 0 for a dismissed menu and -1 where no menu is expected. In the
    // dismissed case the row shows 7/8 while the model holds 2/2; ending at 7/8 proves that the
    // click wrote the shown value.
    const Case cases[] = {
        { "7 from the numerator menu",      "4/4", 0, 7,  "0:7/4 8:3/4" },
        { "8 from the denominator menu",    "7/4", 2, 8,  "0:7/8 8:3/4" },
        { "a dismissed menu resends",       "7/8", 2, 0,  "0:7/8 8:3/4" },
        { "the slash resends without a menu", "5/8", 1, -1, "0:5/8 8:3/4" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tempo().getTimeSig (0)->setStringTimeSig (c.shown);
        // The refresh must come between the two writes: it makes the row pick up the shown text
        // before the model is switched to 2/2.
        row->refresh();
        tempo().getTimeSig (0)->setStringTimeSig ("2/2");

        // Answers wait in a queue, so one added for the slash, which opens no menu, would be left
        // over for a later question.
        if (c.answer >= 0)
            services.addAnswer (c.answer);

        // Drops what earlier cases showed, so the count below is for this click alone.
        services.clearShownItems();
        MouseDriver (*row, &services).click (row->getThird (c.third).getCentre().toFloat());
        EXPECT_EQ (services.getShownItems().size(), c.answer >= 0 ? 1u : 0u);
        EXPECT_EQ (sigs(), c.expected);
    }
}

TEST_F (TempoTrackPanelsTest, CopiedSectionsCountBeatsFromTheFirstCopied)
{
    open ({ "0:4/4", "8:3/4", "16:7/8" }, { "0:60", "4.5:62", "6:64" });

    // Selected in reverse, yet expected in time order. Beats 8 and 16 are counted from the earlier
    // one, giving 0 and 8.
    selectObjects ({ tempo().getTimeSig (2), tempo().getTimeSig (1) });
    auto sigSection = copy();
    ASSERT_NE (sigSection, nullptr);
    EXPECT_EQ (sigSection->getTagName(), "TIMESIGSETTINGSECTION");
    EXPECT_EQ (sigSection->getStringAttribute ("name"), "time signature");
    EXPECT_EQ (childAttributes (*sigSection, "beat"), "0.0,8.0");
    EXPECT_EQ (childAttributes (*sigSection, "numerator"), "3,7");

    // Beats 4.5 and 6 become 0 and 1.5: the offsets of key changes keep their fraction.
    selectObjects ({ keys().getPitch (2), keys().getPitch (1) });
    auto keySection = copy();
    ASSERT_NE (keySection, nullptr);
    EXPECT_EQ (keySection->getTagName(), "PITCHSECTION");
    EXPECT_EQ (childAttributes (*keySection, "beat"), "0.0,1.5");
    EXPECT_EQ (childAttributes (*keySection, "pitch"), "62,64");
}

// Item 1 of the menu removes the selected signature and item 2 all but the first. The far
// signature lies at 400000 x 0.5 s = 200000 s, about 55 hours at 120 bpm.
TEST_F (TempoTrackPanelsTest, DeletingTimeSignaturesKeepsTheFirst)
{
    // Beat 400000 lies past 48 hours: delete-all reaches it.
    open ({ "0:4/4", "8:3/4", "400000:7/8" });
    selectObjects ({ tempo().getTimeSig (1) });
    services.addAnswer (1);
    set ("Delete<p>", "Delete");
    EXPECT_EQ (sigs(), "0:4/4 400000:7/8");
    // A deleted object must also leave the selection, or the panel would go on working with it.
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);

    selectObjects ({ tempo().getTimeSig (1) });
    services.addAnswer (2);
    set ("Delete<p>", "Delete");
    EXPECT_EQ (sigs(), "0:4/4");

    // Calls the deletion directly, past the menu, to show that the first signature is kept on this
    // path as well.
    selectObjects ({ tempo().getTimeSig (0) });
    panelClass().deleteSelected (selection->getSelectedObjects(), false);
    EXPECT_EQ (sigs(), "0:4/4");
}

TEST_F (TempoTrackPanelsTest, KeyChangesMoveUnroundedAndTakeTheirKeyByName)
{
    open ({ "0:4/4" }, { "0:60", "4:62", "8:64" });
    selectObjects ({ keys().getPitch (1) });
    EXPECT_EQ (get ("Key").toString(), "D");

    // Beat 4.5 is 2.25 s here. A time signature would have gone to a whole beat; a key change
    // stays where it is put.
    set ("Time", tempo().beatsToTime (4.5));
    EXPECT_EQ (keyList(), "0:60 4.5:62 8:64");

    struct Case { const char* text; int pitch; };
    // Names map to 60 for C up to 71, so Bb is 70; a pair such as "C# / Db" counts as one key. The
    // unknown "H" falls back to 60 and does not keep the 70 set just before.
    const Case cases[] = { { "C# / Db", 61 }, { "Bb", 70 }, { "H", 60 }, { "", 60 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        set ("Key", c.text);
        EXPECT_EQ (keys().getPitch (1)->getPitch(), c.pitch);
    }

    // The first never moves (it leads the selection: the others move by its delta).
    selectObjects ({ keys().getPitch (0), keys().getPitch (2) });
    // The first key change sits on beat 0 and 3 s is beat 6, so the distance is 6 beats: the third
    // goes from 8 to 14, while the first stays and the unselected one keeps 4.5.
    set ("Time", 3.0);
    EXPECT_EQ (keyList(), "0:60 4.5:60 14:64");

    // None is moved before the start, where it would take the first one's place.
    selectObjects ({ keys().getPitch (2) });
    set ("Time", -100.0);
    EXPECT_EQ (keys().getPitch (0)->getStartBeat(), 0.0);
    EXPECT_EQ (keys().getPitch (0)->getPitch(), 60);
    // The far-off target must not swallow a neighbour either: all three key changes are still
    // there.
    EXPECT_EQ (keys().getNumPitches(), 3);

    for (int i = 0; i < keys().getNumPitches(); ++i)
        EXPECT_GE (keys().getPitch (i)->getStartBeat(), 0.0);
}

// Covers the three ways to delete: the selected ones by menu, a direct call naming every key
// change, and delete-all. A sequence must come out of each with one key change left.
TEST_F (TempoTrackPanelsTest, DeletingKeyChangesDeselectsThemAndKeepsTheLastOne)
{
    open ({ "0:4/4" }, { "0:64", "4:62", "8:65" });
    selectObjects ({ keys().getPitch (1), keys().getPitch (2) });
    services.addAnswer (1);
    set ("Delete<p>", "Delete");
    EXPECT_EQ (keyList(), "0:64");
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);

    // The deletion closes its undo step by itself, so that the next change is a step of its own.
    EXPECT_TRUE (pumpUntil ([this] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }, 3000));

    // One undo step takes both back.
    edit->getUndoManager().undo();
    // Both deleted key changes come back from a single undo, which shows that the deletion did not
    // spread over several steps.
    EXPECT_EQ (keyList(), "0:64 4:62 8:65");

    selectObjects ({ keys().getPitch (0) });
    // The list passed holds every key change, more than is selected. Just the count is checked,
    // not which one survives.
    panelClass().deleteSelected ({ keys().getPitch (0), keys().getPitch (1), keys().getPitch (2) }, false);
    EXPECT_EQ (keys().getNumPitches(), 1);

    // Delete-all leaves the first key at beat 0.
    open ({ "0:4/4" }, { "0:64", "4:62", "8:65" });
    selectObjects ({ keys().getPitch (2) });
    services.addAnswer (2);
    set ("Delete<p>", "Delete");
    EXPECT_EQ (keyList(), "0:64");
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);
}

//==============================================================================
TEST_F (TempoTrackPanelsTest, TheCurvePanelScalesTheWholeCurveOrTheMarkedRegion)
{
    struct Case { const char* name; bool regionOnly; PropertyId row; const char* value; const char* expected; };
    // Displacing adds to the tempo, 60 + 10 = 70. Scaling multiplies by a power of ten: 0.5 gives
    // 60 x 3.162 = 189.7, and -1 gives 60 x 0.1 = 6, for which the curve is expected to end at 20.
    const Case cases[] = {
        // The marks lie over beats 4 .. 8 (2 .. 4 s); the region switch is off: all points move.
        { "displace, region set but off", false, "Displace Curve", "10", "0@70.0 4@70.0 8@70.0 16@70.0" },
        { "displace the region only",     true,  "Displace Curve", "10", "0@60.0 4@70.0 8@60.0 16@60.0" },
        { "scale -1 gives x 0.1 here",    false, "Scale Curve",    "-1", "0@20.0 4@20.0 8@20.0 16@20.0" },
        { "scale 0.5",                    false, "Scale Curve",    "0.5", "0@189.7 4@189.7 8@189.7 16@189.7" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open ({ "0:4/4" }, {}, { "0@60", "4@60", "8@60", "16@60" });
        auto& e = showEditor();
        // At 60 bpm the marks are at 4.0 s and 7.9 s. Ending 0.1 s early keeps the point on beat 8
        // out of the region, so the region case moves the point on beat 4 alone.
        view().setMarkInAndOut (tempo().beatsToTime (4.0), tempo().beatsToTime (8.0) - 0.1);
        selectObjects ({ &tempo() });
        // Written in every case, also when false, because the switch is static and would otherwise
        // carry over from the case before.
        set ("Only Displace/Scale the Marked Region", c.regionOnly);

        // A bare value is a step of a drag: the editor goes into preview and the sequence itself
        // stays at 60.
        set (c.row, c.value);
        EXPECT_TRUE (e.isInPreviewMode());
        EXPECT_EQ (tempos(), "0@60.0 4@60.0 8@60.0 16@60.0");
        // The suffix marks the end of the drag, so the value sent is 10"release". This one ends
        // the preview and writes the tempos.
        set (c.row, juce::String (c.value) + "\"release\"");
        EXPECT_FALSE (e.isInPreviewMode());
        EXPECT_EQ (tempos(), c.expected);
    }
}

TEST_F (TempoTrackPanelsTest, DraggingOverARegionWithoutPointsSaysSo)
{
    // Marks over 5 .. 7 s hold no point; the bubble shows only while a button is held (a drag).
    for (bool buttonDown : { false, true })
    {
        SCOPED_TRACE (buttonDown ? "button held" : "no button");
        open ({ "0:4/4" }, {}, { "0@60", "4@60", "8@60" });
        showEditor();
        view().setMarkInAndOut (5.0, 7.0);
        selectObjects ({ &tempo() });
        // With the switch off the whole curve would move and there would be nothing to report.
        set ("Only Displace/Scale the Marked Region", true);
        services.setMouseButtonDown (buttonDown);
        services.clearShownItems();
        set ("Displace Curve", "10");
        // The button is let go before the closing value, so a bubble can come from the drag step
        // alone.
        services.setMouseButtonDown (false);
        set ("Displace Curve", "10\"release\"");

        const auto shown = services.getShownItems();
        // A fatal check, because the text of the first item is read right after it.
        ASSERT_EQ (shown.size(), buttonDown ? 1u : 0u);

        if (buttonDown)
        {
            EXPECT_EQ (shown[0].text, "This region of the curve doesn't contain any points to move");
        }

        EXPECT_EQ (tempos(), "0@60.0 4@60.0 8@60.0");
    }
}

TEST_F (TempoTrackPanelsTest, TheCurvePanelDeletesPointsAndClosesTheGap)
{
    struct Case { const char* name; int choice; const char* expected; bool bubble; };
    // Deleting all still leaves the point on beat 0. The region 4 .. 12 s takes out beats 4 and 8;
    // closing the gap also pulls later points back by its 8 beats, so 16 and 24 become 8 and 16.
    const Case cases[] = {
        { "all points",                      1, "0@60.0", false },
        { "the marked region",               2, "0@60.0 16@60.0 24@60.0", false },
        { "the region closing the gap of 8", 3, "0@60.0 8@60.0 16@60.0", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // 60 bpm: a beat is a second. The region 4 .. 12 s holds the points on beats 4 and 8.
        open ({ "0:4/4" }, {}, { "0@60", "4@60", "8@60", "16@60", "24@60" });
        view().setMarkInAndOut (4.0, 12.0);
        selectObjects ({ &tempo() });
        services.addAnswer (c.choice);
        // The value is a dummy: writing to this row runs the menu, and the queued answer decides
        // what happens.
        set ("Delete Points from Curve<p>", "x");
        EXPECT_EQ (tempos(), c.expected);
    }

    // Control: a region without points says so and deletes nothing.
    open ({ "0:4/4" }, {}, { "0@60", "16@60" });
    view().setMarkInAndOut (4.0, 12.0);
    selectObjects ({ &tempo() });
    services.clearShownItems();
    services.addAnswer (2);
    set ("Delete Points from Curve<p>", "x");
    EXPECT_EQ (tempos(), "0@60.0 16@60.0");
    // The menu itself is recorded first and the bubble second, hence the index 1 below.
    ASSERT_EQ (services.getShownItems().size(), 2u);
    EXPECT_EQ (services.getShownItems()[1].text, "Couldn't find any points inside the marked region");
}

// The Delete menus as shown: their texts, ids and all items enabled. The paste menu's greyed
// items are the control: an answer naming one is refused as a click on it is.
TEST_F (TempoTrackPanelsTest, TheDeleteMenusOfferTheirItemsAndAGreyedItemCannotBeChosen)
{
    // The selection is made through a function because each case opens a new Edit: pointers
    // fetched while the table is built would belong to the old one.
    struct Case { const char* name; std::function<void()> select; const char* row; const char* menu; };
    const Case cases[] = {
        { "a time signature", [this] { selectObjects ({ tempo().getTimeSig (1) }); }, "Delete<p>",
          "Delete this time signature [1]\nDelete all time signature changes from the edit [2]\n" },
        { "a key change", [this] { selectObjects ({ keys().getPitch (1) }); }, "Delete<p>",
          "Delete this key change [1]\nDelete all key changes from the edit [2]\n" },
        { "the tempo curve", [this] { selectObjects ({ &tempo() }); }, "Delete Points from Curve<p>",
          "Delete all points from the curve [1]\nDelete points within the marked region [2]\n"
          "Delete points in the marked region and close the gap [3]\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open ({ "0:4/4", "8:3/4" }, { "0:60", "4:62" });
        c.select();
        // 0 dismisses the menu, so its text can be checked while the sequences stay as they were.
        services.addAnswer (0);
        set (c.row, "x");
        EXPECT_EQ (services.getLastMenu().describe(), c.menu);
        EXPECT_EQ (sigs(), "0:4/4 8:3/4");
        EXPECT_EQ (keyList(), "0:60 4:62");
    }

    // Nothing has been copied since SetUp() emptied the clipboard, and both paste items are
    // expected greyed.
    open ({ "0:4/4" }, {}, { "0@60", "4@90" });
    selectObjects ({ &tempo() });
    services.addAnswer (2);
    set ("Paste from Clipboard<p>", "x");
    EXPECT_EQ (services.getLastMenu().describe(), "Paste curves in at cursor position [1] (disabled)\n"
                                                  "Paste curves in to fit between in/out markers [2] (disabled)\n");
    EXPECT_EQ (tempos(), "0@60.0 4@90.0");
    // Answers are used up in the order they were added: the first menu gets 4, which is greyed and
    // comes back as 0, and the second gets 3, which is enabled and returned.
    services.addAnswer (4);
    services.addAnswer (3);
    const auto twoItems = [] { juce::PopupMenu m; m.addItem (3, "on", true, true); m.addItem (4, "off", false); return m; };
    EXPECT_EQ (services.showMenu (twoItems()), 0);
    EXPECT_EQ (services.showMenu (twoItems()), 3);
    EXPECT_EQ (services.getLastMenu().describe(), "on [3] (ticked)\noff [4] (disabled)\n");
}

TEST_F (TempoTrackPanelsTest, TheCurveIsCopiedFromTheMarkedRegionAndPastedToFit)
{
    open ({ "0:4/4" }, {}, { "0@60", "4@90", "8@120", "16@60" });
    selectObjects ({ &tempo() });

    // Marks 5 ms apart: a bubble and nothing copied.
    view().setMarkInAndOut (4.0, 4.005);
    services.clearShownItems();
    EXPECT_EQ (copy(), nullptr);
    ASSERT_EQ (services.getShownItems().size(), 1u);
    EXPECT_EQ (services.getShownItems()[0].text, "The marked region of this curve was too short to copy to the clipboard");

    // The region now runs from beat 4 to beat 8, where the tempos are 90 and 120, values that can
    // be told apart after pasting.
    view().setMarkInAndOut (tempo().beatsToTime (4.0), tempo().beatsToTime (8.0));
    auto section = copy();
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (section->getTagName(), "TEMPOCURVESECTION");
    Clipboard::getInstance()->addEntry (*section);

    // In = out: refused with its bubble.
    view().setMarkInAndOut (20.0, 20.0);
    services.clearShownItems();
    // Called directly for the paste that fits between the marks, with a good section on the
    // clipboard, so the refusal is down to the empty region.
    EXPECT_FALSE (TempoSequenceSelectableClass::pasteTempoCurveSections (selection->getSelectedObjects(), &view(), true));
    ASSERT_EQ (services.getShownItems().size(), 1u);
    EXPECT_EQ (services.getShownItems()[0].text, "The marked region was too short to paste into");
    EXPECT_EQ (tempos(), "0@60.0 4@90.0 8@120.0 16@60.0");

    // At the cursor (the engine's paste): the points land from beat 20 on.
    view().setCursorPosition (tempo().beatsToTime (20.0), false);
    EXPECT_TRUE (panelClass().pasteClipboard (selection->getSelectedObjects(), &view()));
    // The copied points on beats 4 and 8 land on 20 and 24. Reading one beat after each avoids
    // depending on which tempo applies exactly at a point.
    EXPECT_EQ (tempo().getTempoAtBeat (21)->getBpm(), 90.0) << tempos();
    EXPECT_EQ (tempo().getTempoAtBeat (25)->getBpm(), 120.0) << tempos();
}

TEST_F (TempoTrackPanelsTest, DamagedClipboardSectionsAreRefused)
{
    // Wraps the points in a section with the given tag, so that a case can differ from a sound
    // section in one respect.
    auto section = [] (const juce::String& points, const juce::String& tag = "TEMPOCURVESECTION")
    {
        return juce::parseXML ("<" + tag + " name=\"x\">" + points + "</" + tag + ">");
    };
    juce::MemoryOutputStream many;

    // Running up to and including the limit makes one point more than is allowed.
    for (int i = 0; i <= TempoSequenceSelectableClass::maxPastedPoints; ++i)
        many << "<TEMPOSETTING beat=\"" << i << "\" bpm=\"100\" curve=\"0\"/>";

    struct Case { const char* name; std::unique_ptr<juce::XmlElement> xml; bool pastable; };
    Case cases[] = {
        { "a sound section",   section ("<TEMPOSETTING beat=\"0\" bpm=\"90\"/><TEMPOSETTING beat=\"4\" bpm=\"100\"/>"), true },
        { "a negative beat",   section ("<TEMPOSETTING beat=\"-4\" bpm=\"90\"/><TEMPOSETTING beat=\"4\" bpm=\"100\"/>"), false },
        { "reversed beats",    section ("<TEMPOSETTING beat=\"8\" bpm=\"90\"/><TEMPOSETTING beat=\"4\" bpm=\"100\"/>"), false },
        { "a NaN beat",        section ("<TEMPOSETTING beat=\"nan\" bpm=\"90\"/>"), false },
        { "no points",         section (""), false },
        { "too many points",   section (many.toString()), false },
        { "another tag",       section ("<TEMPOSETTING beat=\"0\" bpm=\"90\"/>", "AUTOMATIONSECTION"), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Null would mean that the XML of the test itself is malformed, which must not pass for a
        // refusal.
        ASSERT_NE (c.xml, nullptr);
        EXPECT_EQ (TempoSequenceSelectableClass::isPastableSection (*c.xml), c.pastable);

        open ({ "0:4/4" }, {}, { "0@60", "16@60" });
        selectObjects ({ &tempo() });
        // Leaves this section as the one entry, so the paste cannot fall back on that of an
        // earlier case.
        Clipboard::getInstance()->clear();
        Clipboard::getInstance()->addEntry (*c.xml);
        view().setCursorPosition (4.0, false);
        // The check on the section and the paste itself have to agree, so both are compared with
        // the same flag.
        EXPECT_EQ (panelClass().pasteClipboard (selection->getSelectedObjects(), &view()), c.pastable);

        if (! c.pastable)
        {
            // A refusal must come before the first change: not even part of a bad section may
            // reach the curve.
            EXPECT_EQ (tempos(), "0@60.0 16@60.0");
        }
    }
}

} // namespace fervaline_test

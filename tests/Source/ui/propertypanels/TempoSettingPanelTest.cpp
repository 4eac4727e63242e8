/*
 * Checks how tempo changes are edited through their property panel, and the tap counter behind one
 * of its rows. The counter test feeds its object made-up times; the other tests share a fixture
 * that loads an Edit from XML, puts a curve editor on its tempo track and ties the two together
 * with a selection manager. A test opens an Edit, selects points by index, reads and writes rows
 * by property id through the class that the selection yields, and compares the resulting tempo
 * list as text. Opening must come first, because it creates the selection and the editor that the
 * helpers dereference.
 */
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/edit/TempoCurveEditor.h"
#include "ui/propertypanels/CurveToolSliderPropertyComp.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/TapTempoComp.h"
#include "ui/propertypanels/TapTempoCounter.h"
#include "ui/propertypanels/TempoSettingSelectableClass.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

#include <cmath>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
TEST (TapTempoCounterTest, TheTempoIsTheMeanIntervalOfTheLastTenTaps)
{
    // Intervals in ms after a first tap at t = 10 s; what the counter holds after the last one.
    struct Case { const char* name; std::vector<int> intervals; double tempo; int taps; };
    // The tempo is 60000 divided by the mean interval, rounded to two decimals: 60000 / 2999 =
    // 20.0067 becomes 20.01. The mean itself is cut to whole milliseconds first, so 1001 / 2
    // counts as 500 and gives exactly 120, not 119.88. After a restart the late tap counts as the
    // first of a new series, hence 1 tap and tempo 0.
    const Case cases[] = {
        { "first tap only",                 {},                             0.0,    1 },
        { "steady 500 ms from the second",  { 500 },                        120.0,  2 },
        { "499, 501, 500 average to 500",   { 499, 501, 500 },              120.0,  4 },
        { "a bounce 100 ms later ignored",  { 500, 100 },                   120.0,  2 },
        { "a 4 s pause restarts",           { 500, 500, 4000 },             0.0,    1 },
        { "a 3 s pause restarts too",       { 500, 3000 },                  0.0,    1 },
        { "2999 ms still counts",           { 2999 },                       20.01,  2 },
        // Taps 4 .. 13 stay before the last: (6900 - 1200) / 10 = 570 ms. Keeping all would give
        // 6900 / 14 = 492 ms (121.95), keeping nine 571 ms.
        { "15 taps keep 10",                { 300, 300, 300, 300, 300, 600, 600, 600, 600, 600, 600, 600, 600, 600 }, 105.26, 10 },
        { "a truncated mean (1001 / 2)",    { 500, 501 },                   120.0,  3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TapTempoCounter counter;
        juce::int64 now = 10000;
        EXPECT_TRUE (counter.tap (now));
        std::vector<bool> counted;

        // The intervals add up, so { 500, 100 } taps at 10000, 10500 and 10600 ms. Each answer of
        // tap() is kept, as it tells whether that tap was counted.
        for (auto interval : c.intervals)
            counted.push_back (counter.tap (now += interval));

        EXPECT_DOUBLE_EQ (counter.getTappedTempo(), c.tempo);
        EXPECT_EQ (counter.getNumTaps(), c.taps);

        // The word in the case's name selects this check, so a renamed case must keep it. Only
        // there does the last tap have to be refused.
        if (juce::String (c.name).contains ("bounce"))
        {
            EXPECT_FALSE (counted.back());
        }
    }
}

//==============================================================================
/** A tempo editor over 0 .. 20 s with tempo changes at beats 0, 4, 8 and 16 (120 bpm: beat 8 is
    4 s), the program's panel classes and a selection manager for the Edit. */
class TempoSettingPanelTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
    }

    // Undoes the set-up in reverse. The curve tool gesture is reached through a static call and
    // would outlast a test that stops in the middle of a drag, so it is ended first, while the
    // editor still exists. The editor goes before the selection manager it was built with, and the
    // base class comes last.
    void TearDown() override
    {
        TempoSettingSelectableClass::getCurveToolGesture().end();

        // The selection is null in a test that never called open().
        if (selection != nullptr)
            selection->deselectAll();

        editor = nullptr;
        selection = nullptr;
        WindowTest::TearDown();
    }

    // Loads a fresh Edit with one tempo change per given beat, all at the same bpm and with no
    // curvature. It may be called again within a test: each call first drops the previous
    // selection and editor, so no state passes from one case to the next.
    void open (std::initializer_list<int> beats = { 0, 4, 8, 16 }, double bpm = 120.0)
    {
        // Deselected points delete themselves; an editor must not outlive its Edit.
        if (selection != nullptr)
            selection->deselectAll();

        // The editor was given a reference to the selection manager, so it has to go first.
        editor = nullptr;
        selection = nullptr;
        juce::String tempos;

        for (auto b : beats)
            tempos << "<TEMPO startBeat=\"" << b << "\" bpm=\"" << bpm << "\" curve=\"0\"/>";

        openEditFromXml ("<EDIT><TEMPOSEQUENCE>" + tempos + "</TEMPOSEQUENCE></EDIT>");
        selection = std::make_unique<SelectionManager>();
        selection->setEditViewState (&edit->getViewState(), edit.get());
        editor = std::make_unique<TempoCurveEditor> (edit->getViewState(), *edit->getTempoTrack(), *selection);
        // 20 s over 1000 pixels makes 50 pixels per second.
        editor->setBounds (0, 0, 1000, 101);
        editor->viewStartTime = 0.0;
        editor->viewEndTime = 20.0;
        // The sections are brought up to date before a test converts between beats and seconds.
        // The undo history is emptied afterwards, so that the first undo() in a test takes back
        // the test's own edit and nothing recorded while loading.
        tempo().rebuildSections();
        edit->getUndoManager().clearUndoHistory();
    }

    TempoSequence& tempo() const            { return edit->getTempoSequence(); }
    juce::String beats() const
    {
        juce::StringArray b;

        for (auto* t : tempo().getTempos())
            b.add (juce::String (t->getStartBeat()) + "@" + juce::String (t->getBpm(), 2));

        return b.joinIntoString (" ");
    }

    // Replaces the selection with the given points. They are indices, not beats: with the default
    // changes, 2 means the one on beat 8. Each point is added to those before it, which is why the
    // old selection has to be cleared first.
    const SelectableList& select (std::initializer_list<int> points)
    {
        selection->deselectAll();

        for (auto i : points)
            editor->selectPoint (i, true);

        return selection->getSelectedObjects();
    }

    // Looks the class up anew on each call, so it follows the current selection. It throws when
    // there is none, since a googletest ASSERT cannot be used in a function that returns a value;
    // the exception fails the test.
    SelectableClassWithPropertyPanel& panelClass()
    {
        auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (selection->getClassForSelection());

        if (c == nullptr)
            throw std::runtime_error ("no panel class");

        return *c;
    }

    PropertyContext context() const         { return { edit.get(), &edit->getViewState() }; }

    // Writes a row's value for the whole selection, then rebuilds the sections so that the next
    // conversion or comparison works with the new tempos.
    void set (const PropertyId& id, const juce::var& value)
    {
        panelClass().setProperty ({ selection->getSelectedObjects(), id, value, context() });
        tempo().rebuildSections();
    }

    juce::var get (const PropertyId& id)
    {
        return panelClass().getProperty ({ selection->getSelectedObjects(), id, context() });
    }

    // Describes each row as "id@x,y,width,height" in grid cells, not pixels. Rows are listed in
    // the order of the set, so a change of order fails a comparison too.
    static juce::String layoutOf (const PropertyCompSet& set)
    {
        juce::StringArray keys;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            keys.add (row->getPropertyId().getText() + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY) + ","
                      + juce::String (row->gridWidth) + "," + juce::String (row->gridHeight));
        }

        return keys.joinIntoString (" ");
    }

    // The value the curve editor holds for a point. During a curve tool drag it differs from
    // getBpm() of the stored change.
    float shownBpm (int index) const        { return editor->getPointValue (index); }

    // Members are destroyed from the last to the first, so here too the editor goes before the
    // selection, and the registrations outlast both.
    SelectableClass::Registrations registrations;
    std::unique_ptr<SelectionManager> selection;
    std::unique_ptr<TempoCurveEditor> editor;
};

//==============================================================================
TEST_F (TempoSettingPanelTest, TheRowsFollowTheSelection)
{
    open();
    struct Case { const char* name; std::initializer_list<int> points; const char* layout; };
    // The order of selecting does not matter: { 2, 1, 3 } is still a run. { 0, 1, 3 } lacks point
    // 2, so the curve tools and the copy button are gone and only Delete remains.
    const Case cases[] = {
        { "one change", { 1 }, "Time@0,0,12,1 BPM@0,1,12,1 Curvature@0,2,12,1 Tap Tempo@14,0,18,1 "
                               "Insert Tempo Change at Cursor@0,7,12,1 Delete@26,7,6,1" },
        { "a run of points", { 2, 1, 3 }, "Displace Curve@0,0,14,1 Scale Curve@0,1,14,1 Copy Points to Clipboard@22,0,10,1 Delete@22,2,10,1" },
        { "points with a gap", { 0, 1, 3 }, "Delete@0,0,10,1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& selected = select (c.points);
        ASSERT_NE (dynamic_cast<TempoSettingSelectableClass*> (selection->getClassForSelection()), nullptr);
        EXPECT_EQ (layoutOf (panelClass().createPropertySet (selected)), c.layout);
    }

    // The changes themselves, selected without the curve, have the same panel.
    selection->deselectAll();
    // Selects the tempo change object itself rather than its point on the curve. Six is the number
    // of rows in the "one change" layout above.
    selection->selectOnly (tempo().getTempo (2));
    EXPECT_EQ (panelClass().createPropertySet (selection->getSelectedObjects()).getNumComponents(), 6);
    EXPECT_EQ (TempoSettingSelectableClass::getSelectedTempoSettingsInOrder (selection->getSelectedObjects()).getFirst(), tempo().getTempo (2));
}

TEST_F (TempoSettingPanelTest, TypedValuesAreClampedAndTimesGoToTheNearestBeatBetweenTheNeighbours)
{
    // Point 2 starts on beat 8 (4 s) between beats 4 and 16.
    struct Case { const char* name; PropertyId row; const char* typed; const char* expected; };
    // Bpm is held within 20 to 300, and text that is not a number leaves the old value. A time is
    // turned into a beat and rounded: 5.4 s at 120 bpm is beat 10.8, so 11. The result is then
    // held between the neighbours' beats, both included, so 100 s (beat 200) stops at 16 and
    // shares that beat with the next change.
    const Case cases[] = {
        { "bpm below the range",        "BPM", "12",    "0@120.00 4@120.00 8@20.00 16@120.00" },
        { "bpm above the range",        "BPM", "400",   "0@120.00 4@120.00 8@300.00 16@120.00" },
        { "bpm 1e9",                    "BPM", "1e9",   "0@120.00 4@120.00 8@300.00 16@120.00" },
        { "bpm without digits",         "BPM", "abc",   "0@120.00 4@120.00 8@120.00 16@120.00" },
        { "bpm NaN",                    "BPM", "NaN",   "0@120.00 4@120.00 8@120.00 16@120.00" },
        { "time between beats 10 and 11, nearer 11", "Time", "5.4", "0@120.00 4@120.00 11@120.00 16@120.00" },
        { "time past the next change",  "Time", "100",  "0@120.00 4@120.00 16@120.00 16@120.00" },
        { "time -0",                    "Time", "-0",   "0@120.00 4@120.00 4@120.00 16@120.00" },
        { "time 1e9",                   "Time", "1e9",  "0@120.00 4@120.00 16@120.00 16@120.00" },
        { "time NaN",                   "Time", "NaN",  "0@120.00 4@120.00 8@120.00 16@120.00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open();
        select ({ 2 });
        set (c.row, c.typed);
        EXPECT_EQ (beats(), c.expected);
    }

    // A time nearer beat 8 than beat 7 lands on 8 (point 1 moves from beat 4).
    open();
    select ({ 1 });
    // Beat 7.6 is 3.8 s at 120 bpm. Rounding down would give 7, so landing on 8 shows that the
    // nearest beat is taken, even though the next change already sits there.
    set ("Time", tempo().beatsToTime (7.6));
    EXPECT_EQ (beats(), "0@120.00 8@120.00 8@120.00 16@120.00");

    // The first change stays on beat 0; its curvature is clamped and undoes in one step.
    open();
    select ({ 0 });
    set ("Time", 3.0);
    set ("Curvature", "-5");
    EXPECT_EQ (tempo().getTempo (0)->getStartBeat(), 0);
    EXPECT_EQ (tempo().getTempo (0)->getCurve(), -1.0f);
    EXPECT_EQ ((double) get ("Curvature"), -1.0);
    // One undo has to bring the curvature from -1 back to the 0 in the XML. The ignored Time value
    // must not have left a step of its own on top.
    edit->getUndoManager().undo();
    EXPECT_EQ (tempo().getTempo (0)->getCurve(), 0.0f);
}

TEST_F (TempoSettingPanelTest, DeleteOffersAMenuForOneChangeAndDeletesSeveralAtOnce)
{
    // Beat 400000 lies past 48 hours at 120 bpm: delete-all reaches it too.
    open ({ 0, 4, 8, 400000 });
    // 400000 beats at 120 bpm last 200000 s, about 55.6 hours.
    select ({ 2 });
    EXPECT_EQ (get ("Delete").toString(), "Delete<p>");

    services.addAnswer (0);     // a dismissed menu deletes nothing
    set ("Delete", "Delete<p>");
    EXPECT_EQ (tempo().getNumTempos(), 4);
    EXPECT_EQ (services.getLastMenu().describe(), "Delete this tempo setting [1]\nDelete all tempo changes from the edit [2]\n");

    // The answer is queued before the row is set, because the menu is shown and answered within
    // that call. Answer 1 removes only the selected change, here the one on beat 8.
    services.addAnswer (1);
    set ("Delete", "Delete<p>");
    EXPECT_EQ (beats(), "0@120.00 4@120.00 400000@120.00");
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);

    // Index 1 is still the change on beat 4, as the removed one came after it. Answer 2 ignores
    // which change is selected and leaves only the first.
    select ({ 1 });
    services.addAnswer (2);
    set ("Delete", "Delete<p>");
    EXPECT_EQ (beats(), "0@120.00");
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);

    // Two selected: a caption of its own and no menu; the first change is never deleted.
    open();
    select ({ 0, 2 });
    EXPECT_EQ (get ("Delete").toString(), "Delete Tempo");
    // Forgets the menus shown earlier in this test, which would otherwise make the check for no
    // menu fail.
    services.clearShownItems();
    set ("Delete", "Delete Tempo");
    EXPECT_TRUE (services.getShownItems().empty());
    EXPECT_EQ (beats(), "0@120.00 4@120.00 16@120.00");
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);
    // Both selected changes were handled by one write, and a single undo restores the list.
    edit->getUndoManager().undo();
    EXPECT_EQ (beats(), "0@120.00 4@120.00 8@120.00 16@120.00");
}

TEST_F (TempoSettingPanelTest, ARowOfADeletedChangeStaysAndWritesNothing)
{
    open();
    const auto& selected = select ({ 2 });
    auto set = panelClass().createPropertySet (selected);
    auto* bpmRow = set.findComponent ("BPM");
    ASSERT_NE (bpmRow, nullptr);

    // The row is kept while its change is removed. The change on beat 16 now has index 2, so a row
    // that wrote by index would set that one to 90.
    tempo().removeTempo (2, true);
    tempo().rebuildSections();
    bpmRow->setValue ("90");
    bpmRow->refresh();
    EXPECT_EQ (beats(), "0@120.00 4@120.00 16@120.00");
}

TEST_F (TempoSettingPanelTest, TheCurveToolsPreviewWhileDraggingAndWriteOnRelease)
{
    // Points 1 .. 2 at 60 bpm; the release writes them, point 3 stays.
    struct Case { const char* name; PropertyId row; const char* value; float previewed; };
    // Scaling by 0.5 multiplies by the square root of 10, so 60 bpm becomes 189.74. Displacing
    // adds the value in bpm: 60 + 25.5 = 85.5. Scaling by -1 ends at the lower limit of 20 bpm.
    const Case cases[] = {
        { "scale fully left gives factor 0 (clamped)", "Scale Curve", "-1", 20.0f },
        { "scale 0.5 multiplies by 3.162", "Scale Curve", "0.5", 60.0f * std::sqrt (10.0f) },
        { "displace adds", "Displace Curve", "25.5", 85.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        open ({ 0, 4, 8, 16 }, 60.0);
        select ({ 1, 2 });

        // Two values come in before the check, as in a real drag. The second must work from the
        // stored 60 bpm and not from the first preview: displacing by 0.2 and then 25.5 gives
        // 85.5, not 85.7.
        set (c.row, "0.2");
        set (c.row, c.value);
        EXPECT_TRUE (editor->isInPreviewMode());
        EXPECT_NEAR (shownBpm (1), c.previewed, 0.01f);
        EXPECT_NEAR (shownBpm (2), c.previewed, 0.01f);
        EXPECT_EQ (shownBpm (3), 60.0f);
        EXPECT_EQ (tempo().getTempo (1)->getBpm(), 60.0);    // not yet written

        // The end of a drag is marked in the value's text: 25.5 arrives as 25.5"release". Only
        // this writes the previewed values to the tempo sequence and leaves preview mode.
        set (c.row, juce::String (c.value) + "\"release\"");
        EXPECT_FALSE (editor->isInPreviewMode());
        EXPECT_NEAR (tempo().getTempo (1)->getBpm(), c.previewed, 0.01);
        EXPECT_NEAR (tempo().getTempo (2)->getBpm(), c.previewed, 0.01);
        EXPECT_EQ (tempo().getTempo (3)->getBpm(), 60.0);
    }
}

TEST_F (TempoSettingPanelTest, ADragWhoseReleaseNeverArrivesEndsOnMouseUp)
{
    open ({ 0, 4, 8, 16 }, 60.0);
    const auto& selected = select ({ 1, 2 });
    auto set = panelClass().createPropertySet (selected);
    auto* row = dynamic_cast<CurveToolSliderPropertyComp*> (set.findComponent ("Scale Curve"));
    ASSERT_NE (row, nullptr);
    row->setBounds (0, 0, 300, 24);

    // The values of a drag reach the panel; the release is lost on the way.
    row->setValue ("0.5");
    ASSERT_TRUE (editor->isInPreviewMode());
    EXPECT_EQ (tempo().getTempo (1)->getBpm(), 60.0);

    // The mouse-up alone has to finish the drag with the last value received, 0.5, so 60 bpm is
    // stored as 189.74.
    MouseDriver (*row, &services).up ({ 10, 10 });
    EXPECT_FALSE (editor->isInPreviewMode());
    EXPECT_NEAR (tempo().getTempo (1)->getBpm(), 60.0 * std::sqrt (10.0), 0.01);

    // The next drag previews again and writes at its release.
    row->setValue ("-0.5");
    EXPECT_TRUE (editor->isInPreviewMode());
    row->setValue ("-0.5\"release\"");
    EXPECT_FALSE (editor->isInPreviewMode());
    EXPECT_NEAR (tempo().getTempo (1)->getBpm(), 60.0, 0.01);
}

TEST_F (TempoSettingPanelTest, ADragWhoseReleaseNeverArrivesEndsWhenTheFocusLeaves)
{
    open ({ 0, 4, 8, 16 }, 60.0);
    const auto& selected = select ({ 1, 2 });
    auto set = panelClass().createPropertySet (selected);
    auto* row = dynamic_cast<CurveToolSliderPropertyComp*> (set.findComponent ("Displace Curve"));
    ASSERT_NE (row, nullptr);

    // A window holding the row and a text box that takes the focus from it.
    juce::Component window;
    juce::TextEditor other;
    window.setBounds (0, 0, 400, 60);
    row->setBounds (0, 0, 300, 24);
    other.setBounds (0, 30, 300, 24);
    window.addAndMakeVisible (*row);
    window.addAndMakeVisible (other);
    // JUCE gives keyboard focus only to components that are showing, so the parent has to be a
    // real window on the desktop.
    window.addToDesktop (0);
    window.setVisible (true);
    row->getSlider().setWantsKeyboardFocus (true);
    row->getSlider().grabKeyboardFocus();
    // The focus sits on the slider inside the row, so the check includes child components. Without
    // focus in the row at this point, the later move to the text box would take nothing away from
    // it.
    ASSERT_TRUE (pumpUntil ([&] { return row->hasKeyboardFocus (true); }, 3000));

    row->setValue ("20");
    ASSERT_TRUE (editor->isInPreviewMode());

    // Losing the focus counts as the end of the drag, and the last displacement is written: 60 +
    // 20 = 80 bpm.
    other.grabKeyboardFocus();
    EXPECT_TRUE (pumpUntil ([&] { return ! editor->isInPreviewMode(); }, 3000));
    EXPECT_NEAR (tempo().getTempo (1)->getBpm(), 80.0, 0.01);
    window.removeChildComponent (row);
}

TEST_F (TempoSettingPanelTest, CopyingTakesTheSectionOfTheSelectedPoints)
{
    open();
    select ({ 1, 2 });
    SelectableClass::AddClipboardEntryParams params;
    params.items = selection->getSelectedObjects();
    params.edit = edit.get();
    panelClass().addClipboardEntriesFor (params);

    ASSERT_EQ (params.list.size(), 1);
    auto* section = params.list.getFirst();
    EXPECT_EQ (section->getTagName(), "TEMPOCURVESECTION");
    ASSERT_EQ (section->getNumChildElements(), 2);
    // Beats are stored relative to the first copied point: points 1 and 2, on beats 4 and 8,
    // become 0 and 4. The default of -1 makes a missing attribute fail instead of passing as 0.
    EXPECT_EQ (section->getChildElement (0)->getDoubleAttribute ("beat", -1), 0.0);
    EXPECT_EQ (section->getChildElement (1)->getDoubleAttribute ("beat", -1), 4.0);
}

TEST_F (TempoSettingPanelTest, KeyboardNavigationSelectsTheNeighbouringPoints)
{
    struct Case { const char* name; std::initializer_list<int> from; int relationship; bool add; std::vector<int> selected; };
    const Case cases[] = {
        { "left",                   { 2 },      2, false, { 1 } },
        { "left, adding",           { 2 },      2, true,  { 1, 2 } },
        { "right of the last",      { 1, 2 },   3, false, { 3 } },
        { "right of the end",       { 3 },      3, false, { 3 } },
        { "all before",             { 2 },      4, false, { 0, 1 } },
        { "all after",              { 1 },      5, false, { 2, 3 } },
        { "every point",            { 2 },      6, false, { 0, 1, 2, 3 } },
        { "other codes do nothing", { 2 },      0, false, { 2 } },
    };

    // One Edit serves all cases, because they change only the selection and select() starts each
    // one afresh.
    open();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without adding, the starting points are dropped, so { 1, 2 } moves on to { 3 }. With no
        // neighbour on that side, as from the last point, the selection stays as it was.
        select (c.from);
        SelectableClass::SelectOtherObjectsParams params;
        params.selectionManager = selection.get();
        params.items = selection->getSelectedObjects();
        params.relationship = c.relationship;
        params.addToSelection = c.add;
        panelClass().selectOtherObjects (params);

        std::vector<int> selected;

        // Goes through the points by index, so the result is in ascending order whatever order
        // they were selected in.
        for (int i = 0; i < tempo().getNumTempos(); ++i)
            if (editor->isPointSelected (i))
                selected.push_back (i);

        EXPECT_EQ (selected, c.selected);
    }
}

//==============================================================================
TEST_F (TempoSettingPanelTest, TappingTheRowShowsTheTempoAndApplyWritesIt)
{
    open();
    const auto& selected = select ({ 2 });
    auto set = panelClass().createPropertySet (selected);
    auto* tap = dynamic_cast<TempoSettingSelectableClass::TapTempoComp*> (set.findComponent ("Tap Tempo"));
    ASSERT_NE (tap, nullptr);
    tap->setBounds (0, 0, 400, 24);

    juce::int64 now = 50000;
    // The row reads its time from the test's variable, so pauses between taps are exact and take
    // no real time.
    tap->clock = [&now] { return now; };
    MouseDriver mouse (*tap, &services);

    EXPECT_EQ (tap->getText(), "Click here to tap out a tempo!");
    EXPECT_FALSE (tap->getApplyButton().isVisible());
    mouse.click ({ 20, 10 });
    EXPECT_EQ (tap->getText(), "Keep tapping!");
    EXPECT_FALSE (tap->getApplyButton().isVisible());

    now += 400;
    // The taps are 400 ms apart, and 60000 / 400 = 150 bpm. Apply appears only now, since one tap
    // gives no tempo.
    mouse.click ({ 20, 10 });
    EXPECT_EQ (tap->getText(), "Tapped tempo = 150.00 bpm");
    EXPECT_TRUE (tap->getApplyButton().isVisible());
    EXPECT_EQ (tap->getApplyButton().getBounds(), juce::Rectangle<int> (320, 1, 76, 22));

    tap->getApplyButton().triggerClick();
    // triggerClick() delivers the click later through the message loop, so the stored tempo has to
    // be waited for.
    EXPECT_TRUE (pumpUntil ([this] { return tempo().getTempo (2)->getBpm() == 150.0; }));
    tempo().rebuildSections();
    EXPECT_EQ (beats(), "0@120.00 4@120.00 8@150.00 16@120.00");

    // A long pause starts again and hides Apply.
    now += 5000;
    // 5000 ms is past the 3 s at which the counter restarts, so this tap is again a first one
    // without a tempo.
    mouse.click ({ 20, 10 });
    EXPECT_EQ (tap->getText(), "Keep tapping!");
    EXPECT_FALSE (tap->getApplyButton().isVisible());
}

} // namespace fervaline_test

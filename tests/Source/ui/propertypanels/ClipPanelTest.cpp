#include "ClipXml.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/ClipPanelMenus.h"
#include "ui/propertypanels/ClipSelectableClass.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSetting.h>
#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** Every item of a popup menu, sub-menus included: "id text" with a "-" for a disabled one. */
    juce::StringArray describeItems (const juce::PopupMenu& menu)
    {
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
        {
            auto& item = i.getItem();

            if (item.itemID != 0)
                items.add (juce::String (item.itemID) + (item.isEnabled ? " " : " -") + item.text);
        }

        return items;
    }
}

//==============================================================================
/** The panel classes as the program registers them, an Edit, and a selection manager over it. */
class ClipPanelTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
    }

    void TearDown() override
    {
        if (manager != nullptr)
            manager->deselectAll();

        services.setActiveSelectionManager (nullptr);
        manager = nullptr;
        Clipboard::getInstance()->clear();
        WindowTest::TearDown();
    }

    Edit& open (const juce::String& tracksXml)
    {
        auto& e = openEditFromXml ("<EDIT>" + tracksXml + "</EDIT>");
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&e.getViewState(), &e);
        services.setActiveEdit (&e);
        services.setActiveSelectionManager (manager.get());
        return e;
    }

    TrackItem& itemNamed (const juce::String& name) const
    {
        for (auto* t : collectAllTracks (*edit))
            for (int i = 0; i < t->getNumTrackItems(); ++i)
                if (auto* item = t->getTrackItem (i); item != nullptr && item->getName() == name)
                    return *item;

        throw std::runtime_error (("no item " + name).toStdString());
    }

    Clip& clipNamed (const juce::String& name) const    { return dynamic_cast<Clip&> (itemNamed (name)); }

    SelectableList selectionOf (std::initializer_list<const char*> names) const
    {
        SelectableList list;

        for (auto* n : names)
            list.add (&itemNamed (n));

        return list;
    }

    /** The common clip panel itself: the clip kinds (markers too) have panels of their own. */
    ClipSelectableClass& clipClass() const
    {
        static ClipSelectableClass common;
        return common;
    }

    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        clipClass().setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return clipClass().getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    /** "start+length" of each named clip. */
    juce::String positions (std::initializer_list<const char*> names) const
    {
        juce::StringArray p;

        for (auto* n : names)
            p.add (juce::String (clipNamed (n).getStart()) + "+" + juce::String (clipNamed (n).getLength()));

        return p.joinIntoString (" ");
    }

    juce::StringArray clipsOf (const juce::String& trackName) const
    {
        juce::StringArray names;

        for (auto* t : edit->getClipTracks())
            if (t->getName() == trackName)
                for (auto* c : t->getClips())
                    names.add (c->getName() + "@" + juce::String (c->getStart()) + "+" + juce::String (c->getLength()));

        return names;
    }

    void closeUndoStep()
    {
        EXPECT_TRUE (pumpUntil ([this] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    }

    SelectableClass::Registrations registrations;
    std::unique_ptr<SelectionManager> manager;
};

//==============================================================================
TEST_F (ClipPanelTest, TheRowsAndButtonsFollowWhatIsSelected)
{
    open (track ("A", clip ("c1", 0, 2) + clip ("c2", 4, 2) + clip ("g1", 8, 1, "wave", "groupId=\"1234/77\"")
                        + clip ("g2", 10, 1, "wave", "groupId=\"1234/77\""))
          + track ("B", clip ("c3", 0, 2) + clip ("s1", 4, 2, "sequencer"))
          + "<MARKERTRACK name=\"Markers\" mediaId=\"1234/M\">" + clip ("m1", 1, 1, "marker") + "</MARKERTRACK>");

    auto* collection = dynamic_cast<ClipTrack&> (*clipNamed ("g1").getTrack()).getCollectionClip (&clipNamed ("g1"));
    ASSERT_NE (collection, nullptr);

    struct Case
    {
        const char* what;
        SelectableList selection;
        juce::StringArray present, absent;
    };

    const Case cases[] =
    {
        { "one clip", selectionOf ({ "c1" }),
          { "Name", "Start", "Length", "End", "Offset", "Colour", "Mute", "Create Comp", "Render Clip", "Select Clips",
            "Set Edit Tempo", "Split Clips", "copyWithinMarks", "Move Clip", "Delete" },
          { "Rename", "Create Group Clip" } },
        { "two clips on one track", selectionOf ({ "c1", "c2" }), { "Rename", "Create Group Clip" }, { "Name", "Set Edit Tempo" } },
        { "two clips on two tracks", selectionOf ({ "c1", "c3" }), { "Rename" }, { "Create Group Clip" } },
        { "a step clip", selectionOf ({ "c1", "s1" }), { "Split Clips" }, { "copyWithinMarks" } },
        { "a marker clip", selectionOf ({ "m1" }), { "Select Clips" }, { "Mute", "Create Comp", "Render Clip" } },
        { "a collection clip", SelectableList { collection, &clipNamed ("c1") }, { "Move Clip" },
          { "Split Clips", "Create Group Clip", "Create Comp", "Render Clip" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto rows = clipClass().createPropertySet (c.selection);

        for (auto& name : c.present)
            EXPECT_NE (rows.findComponent (name), nullptr) << name;

        for (auto& name : c.absent)
            EXPECT_EQ (rows.findComponent (name), nullptr) << name;
    }

    // The buttons stand in one column, one after the other, Delete at the bottom.
    auto rows = clipClass().createPropertySet (selectionOf ({ "c1" }));
    juce::StringArray column;

    for (auto* key : { "Select Clips", "Set Edit Tempo", "Split Clips", "copyWithinMarks", "Move Clip", "Delete" })
        if (auto* row = rows.findComponent (key))
            column.add (juce::String (row->gridX) + "," + juce::String (row->gridY));

    EXPECT_EQ (column.joinIntoString (" "), "24,0 24,1 24,2 24,3 24,4 24,7");

    // "Rename" reads empty and renames every clip, those inside a selected collection too.
    const SelectableList several { collection, &clipNamed ("c1") };
    EXPECT_EQ (get (several, "Rename").toString(), "");
    EXPECT_EQ (get (selectionOf ({ "c1" }), "Name").toString(), "c1");
    set (several, "Rename", "Drums");
    EXPECT_EQ (clipsOf ("A").joinIntoString (" "), "Drums@0+2 c2@4+2 Drums@8+1 Drums@10+1");
}

TEST_F (ClipPanelTest, DraggingTheStartReplacesTheOpenChangeSoADragIsOneUndoStep)
{
    auto& e = open (track ("A", clip ("c1", 10, 2)));
    const auto one = selectionOf ({ "c1" });

    services.setMouseButtonDown (true);     // the undo timer keeps a held drag open

    for (double start : { 12.0, 13.0 })
    {
        e.startUndoTransactionTimer();
        set (one, "Start", start);
    }

    EXPECT_EQ (positions ({ "c1" }), "13+2");
    services.setMouseButtonDown (false);
    closeUndoStep();

    e.getUndoManager().undo();
    EXPECT_EQ (positions ({ "c1" }), "10+2");
    EXPECT_FALSE (e.getUndoManager().canUndo());   // one step, not two

    // Control: two separate changes are two steps.
    e.startUndoTransactionTimer();
    set (one, "Start", 12.0);
    closeUndoStep();
    e.startUndoTransactionTimer();
    set (one, "End", 20.0);
    closeUndoStep();
    EXPECT_EQ (positions ({ "c1" }), "12+8");
    e.getUndoManager().undo();
    EXPECT_EQ (positions ({ "c1" }), "12+2");
}

TEST_F (ClipPanelTest, ADragOverLockedAutomationAndBackLeavesTheAutomationAsItWas)
{
    auto& e = open (track ("A", "<FILTER type=\"volume\"/>" + clip ("c1", 0, 2)));
    ASSERT_TRUE (deliverPendingMessages());
    e.automationLocked = true;
    auto& volume = *collectAudioTracks (e)[0]->getPluginList().getVolumeAndPanFilter()->getVolumeParameter();

    // Under the clip 0:0.2 1:0.8; beyond it 3:0.5, which a move of the clip to 2.5 s covers.
    for (auto p : { std::pair { 0.0, 0.2f }, { 1.0, 0.8f }, { 3.0, 0.5f }, { 6.0, 0.5f } })
        volume.getCurve().addPoint (p.first, p.second, 0.0f);

    e.getUndoManager().beginNewTransaction();

    auto curve = [&]
    {
        juce::StringArray points;

        for (int i = 0; i < volume.getCurve().getNumPoints(); ++i)
            points.add (juce::String (volume.getCurve().getPointTime (i), 3) + ":" + juce::String (volume.getCurve().getPointValue (i), 2));

        return points.joinIntoString (" ");
    };

    const auto before = curve();
    services.setMouseButtonDown (true);

    for (double start : { 2.5, 0.0 })
    {
        e.startUndoTransactionTimer();
        set (selectionOf ({ "c1" }), "Start", start);
    }

    // Each value of the drag starts from the Edit as it was: the point the clip passed over
    // is still there.
    EXPECT_EQ (positions ({ "c1" }), "0+2");
    EXPECT_EQ (curve(), before);
    services.setMouseButtonDown (false);
    closeUndoStep();
}

TEST_F (ClipPanelTest, MovingSeveralClipsOverLockedAutomationTakesTheirAutomationAlong)
{
    auto& e = open (track ("A", "<FILTER type=\"volume\"/>" + clip ("c1", 0.5, 1) + clip ("c2", 3, 1)));
    ASSERT_TRUE (deliverPendingMessages());
    auto& curve = collectAudioTracks (e)[0]->getPluginList().getVolumeAndPanFilter()->getVolumeParameter()->getCurve();

    // A peak under each clip: 0.9 at 1.0 s (in c1) and 0.7 at 3.5 s (in c2).
    for (auto p : { std::pair { 0.0, 0.2f }, { 1.0, 0.9f }, { 2.0, 0.2f }, { 3.5, 0.7f }, { 5.0, 0.2f } })
        curve.addPoint (p.first, p.second, 0.0f);

    auto valuesAt = [&] (std::initializer_list<double> times)
    {
        juce::StringArray v;

        for (auto t : times)
            v.add (juce::String (curve.getValueAt (t), 2));

        return v.joinIntoString (" ");
    };

    for (bool locked : { false, true })
    {
        SCOPED_TRACE (locked ? "locked" : "free");
        e.automationLocked = locked;
        e.getUndoManager().beginNewTransaction();
        set (selectionOf ({ "c1", "c2" }), "Start", 1.5);
        EXPECT_EQ (positions ({ "c1", "c2" }), "1.5+1 4+1");

        // Locked, the peaks moved by the clips' 1 s; free, they stayed (the control).
        EXPECT_EQ (valuesAt ({ 2.0, 4.5 }), locked ? "0.90 0.70" : "0.20 0.37");
        EXPECT_EQ (valuesAt ({ 1.0, 3.5 }) == "0.90 0.70", ! locked);

        e.getUndoManager().beginNewTransaction();
        e.getUndoManager().undo();
        ASSERT_EQ (positions ({ "c1", "c2" }), "0.5+1 3+1");
    }
}

TEST_F (ClipPanelTest, SettersActOnEverySelectedClipAndRefuseWhatIsNoNumber)
{
    struct Case
    {
        const char* what;
        juce::String clips;         // on track A: a1, a2 (, a3)
        PropertyId id;
        juce::var value;
        const char* expected;       // positions of a1 a2
    };

    const Case cases[] =
    {
        { "start keeps the distances",      clip ("a1", 2, 1) + clip ("a2", 5, 1), "Start", 1.0, "1+1 4+1" },
        { "start never below 0",            clip ("a1", 2, 1) + clip ("a2", 5, 1), "Start", -5.0, "0+1 0+1" },
        { "end moves every end",            clip ("a1", 2, 1) + clip ("a2", 5, 1), "End", 8.0, "2+3 5+3" },
        { "length scales about the start",  clip ("a1", 4, 2) + clip ("a2", 6, 2), "Length", 8.0, "4+4 8+4" },
        { "a number as text",               clip ("a1", 2, 1) + clip ("a2", 5, 1), "Start", "3", "3+1 6+1" },
        { "start past the 48-hour limit",   clip ("a1", 2, 1) + clip ("a2", 5, 1), "Start", 200000.0, "172799+1 172799+1" },
        { "words are refused",              clip ("a1", 2, 1) + clip ("a2", 5, 1), "Start", "abc", "2+1 5+1" },
        { "nan is refused",                 clip ("a1", 2, 1) + clip ("a2", 5, 1), "Length", "nan", "2+1 5+1" },
        { "speed goes to every clip",       clip ("a1", 0, 4) + clip ("a2", 8, 4), "Speed", 2.0, "0+2 8+2" },
        { "speed above 20 is 20",           clip ("a1", 0, 4) + clip ("a2", 8, 4), "Speed", 50.0, "0+0.2 8+0.2" },
        { "speed below 0.01 is 0.01",       clip ("a1", 0, 0.02) + clip ("a2", 8, 0.02), "Speed", 0.001, "0+2 8+2" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open (track ("A", c.clips));
        set (selectionOf ({ "a1", "a2" }), c.id, c.value);
        EXPECT_EQ (positions ({ "a1", "a2" }), c.expected);
        manager = nullptr;
    }

    // Clips that span no time at all (lengths can be cut to 0) each take the length.
    open (track ("A", clip ("a1", 3, 1) + clip ("a2", 3, 1)));
    clipNamed ("a1").setLength (0.0, false);
    clipNamed ("a2").setLength (0.0, false);
    ASSERT_EQ (positions ({ "a1", "a2" }), "3+0 3+0");
    set (selectionOf ({ "a1", "a2" }), "Length", 2.0);
    EXPECT_EQ (positions ({ "a1", "a2" }), "3+2 3+2");
    manager = nullptr;

    // The speed is stored as the clamped ratio; a colour that is no colour changes nothing.
    open (track ("A", clip ("a1", 0, 4) + clip ("a2", 8, 4)));
    const auto both = selectionOf ({ "a1", "a2" });
    set (both, "Speed", 50.0);
    EXPECT_EQ (clipNamed ("a2").getSpeedRatio(), 20.0);
    EXPECT_EQ ((double) get (both, "Speed"), 20.0);

    const auto colourBefore = clipNamed ("a1").getColour();
    set (both, "Colour", "zz");
    EXPECT_EQ (clipNamed ("a1").getColour(), colourBefore);
    set (both, "Colour", "ff00ff00");
    EXPECT_EQ (clipNamed ("a2").getColour(), juce::Colour (0xff00ff00));

    // The getters answer from the earliest start and the latest end.
    EXPECT_EQ ((double) get (both, "Start"), 0.0);
    EXPECT_EQ ((double) get (both, "Length"), 8.0 + 4.0 / 20.0);
    EXPECT_EQ (get (both, "Delete").toString(), "Delete<p>");
    EXPECT_EQ (get (both, "Render Clip").toString(), "Render Clips<p>");

    // The button shows the render menu for the selection (dismissed here: nothing renders).
    services.addAnswer (0);
    set (both, "Render Clip", {});
    EXPECT_TRUE (services.getLastMenu().describe().startsWith ("Merge the selected clips [1]\n"))
        << services.getLastMenu().describe();
    EXPECT_EQ (collectAudioTracks (*edit)[0]->getClips().size(), 2);
}

TEST_F (ClipPanelTest, AutoTempoOffersOneTempoRangeAndSetsTheTempoFromTheClipLength)
{
    auto& e = open (track ("A", clip ("c1", 0, 2) + clip ("short", 4, 0.25) + clip ("long", 8, 4.5)));
    auto& view = e.getViewState();
    auto& tempo = *e.getTempoSequence().getTempoAt (0.0);

    // A 2 s clip in 4/4: one bar is 120 bpm, one beat 30; four bars would be 480, offered
    // but disabled without a tempo; the marked-region items wait for marks.
    const auto items = describeItems (ClipPanelMenus::createAutoTempoMenu (clipNamed ("c1"), view));
    EXPECT_TRUE (items.contains ("1 Assume clip length = 1 bar (120.0 bpm)")) << items.joinIntoString ("\n");
    EXPECT_TRUE (items.contains ("5 Assume clip length = 1 beat (30.0 bpm)"));
    EXPECT_TRUE (items.contains ("4 -Assume clip length = 4 Bars"));
    EXPECT_TRUE (items.contains ("105 -Assume region length = 1 beat"));

    // 4.5 s as one beat reads 13.3 bpm: below the range, so disabled, and refused if chosen.
    EXPECT_TRUE (describeItems (ClipPanelMenus::createAutoTempoMenu (clipNamed ("long"), view)).contains ("5 -Assume clip length = 1 beat"));
    ClipPanelMenus::handleAutoTempoMenu (5, clipNamed ("long"), view);
    EXPECT_EQ (tempo.getBpm(), 120.0);
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text, "This tempo would be beyond the allowable limits!");

    // 0.25 s as one beat is 240 bpm, applied.
    ClipPanelMenus::handleAutoTempoMenu (5, clipNamed ("short"), view);
    EXPECT_EQ (tempo.getBpm(), 240.0);

    // A tempo change inside the clip: no menu, a message.
    services.clearShownItems();
    e.getTempoSequence().insertTempo (1.0);
    ASSERT_TRUE (deliverPendingMessages());
    services.addAnswer (1);
    set (selectionOf ({ "c1" }), "Set Edit Tempo", "Set Edit Tempo");
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text,
               "Auto-tempo can only work if there are no tempo-changes occurring within the length of the clip");
    EXPECT_EQ (tempo.getBpm(), 240.0);
}

TEST_F (ClipPanelTest, OverlapDeletesCutTheOtherClipOrTheSelectedOneAndEndWhenNothingCanBeCut)
{
    struct Case
    {
        const char* what;
        const char* longClipAttributes;
        bool frozen;
        int itemID;
        const char* expected;
    };

    // A selected clip S (4-6) lies inside an unselected long clip L (0-10). A grouped L cannot be
    // split: the scan must still end. A frozen track is unfrozen by the first cut.
    const Case cases[] =
    {
        { "cut the others",          "",                          false, 12, "L@0+4 S@4+2 L@6+4" },
        { "cut the selected",        "",                          false, 13, "L@0+10" },
        { "the other cannot be cut", "groupId=\"1234/88\"",       false, 12, "L@0+10 S@4+2" },
        { "on a frozen track",       "",                          true,  12, "L@0+4 S@4+2 L@6+4" },
        { "frozen, the selected",    "",                          true,  13, "L@0+10" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& e = open (track ("A", clip ("L", 0, 10, "wave", c.longClipAttributes) + clip ("S", 4, 2)));

        if (c.frozen)
        {
            // The Edit-wide freeze, which clip changes melt (these clips' sources are not there, so
            // the track's own freeze would find nothing to render).
            auto* t = clipNamed ("S").getTrack();
            t->setFrozen (true, Track::groupFreeze);
            ASSERT_TRUE (t->isFrozen (Track::groupFreeze));
        }

        const auto selected = selectionOf ({ "S" });
        ClipPanelMenus::handleDeleteClipsMenu (c.itemID, e.getViewState(), *manager, selected);
        auto clips = clipsOf ("A");
        clips.sort (false);
        juce::StringArray expected = juce::StringArray::fromTokens (c.expected, " ", {});
        expected.sort (false);
        EXPECT_EQ (clips, expected);
        manager = nullptr;
    }
}

TEST_F (ClipPanelTest, TheDeleteMenuRemovesTheClipsAndUndoBringsThemBackButNotDeadOnes)
{
    auto& e = open (track ("A", clip ("c1", 0, 2) + clip ("c2", 4, 2)));
    auto selection = selectionOf ({ "c1", "c2" });

    const auto items = describeItems (ClipPanelMenus::createDeleteClipsMenu (selection));
    EXPECT_EQ (items[0], "1 Remove the clip from the edit");
    EXPECT_EQ (items[1], "2 Remove the clip, and delete its source audio file");

    // c2 goes while the menu is open: only c1 is removed by the choice, nothing touches c2.
    clipNamed ("c2").removeFromParentTrack();
    e.getUndoManager().beginNewTransaction();
    ASSERT_TRUE (deliverPendingMessages());
    e.startUndoTransactionTimer();      // as the button's click does
    ClipPanelMenus::handleDeleteClipsMenu (1, e.getViewState(), *manager, selection);
    EXPECT_TRUE (clipsOf ("A").isEmpty());
    closeUndoStep();

    e.getUndoManager().undo();
    EXPECT_EQ (clipsOf ("A").joinIntoString (" "), "c1@0+2");

    // Control: a dismissed menu deletes nothing.
    ClipPanelMenus::handleDeleteClipsMenu (0, e.getViewState(), *manager, selectionOf ({ "c1" }));
    EXPECT_EQ (clipsOf ("A").joinIntoString (" "), "c1@0+2");
}

TEST_F (ClipPanelTest, TheDeleteKeyRemovesTheSelectedClipsAndTheirGroupsAsOneStep)
{
    auto& e = open (track ("A", clip ("c1", 0, 2) + clip ("c2", 4, 2) + clip ("g1", 8, 1, "midi", "groupId=\"1234/77\"")
                                + clip ("g2", 10, 1, "midi", "groupId=\"1234/77\"") + clip ("kept", 12, 1)));
    auto* group = dynamic_cast<ClipTrack&> (*clipNamed ("g1").getTrack()).getCollectionClip (&clipNamed ("g1"));
    ASSERT_NE (group, nullptr);

    manager->selectOnly (&clipNamed ("c1"));
    manager->addToSelection (&clipNamed ("c2"));
    manager->addToSelection (group);
    EXPECT_EQ (clipClass().getSelectionDescription (manager->getSelectedObjects()), "3 Clips Selected");

    e.getUndoManager().beginNewTransaction();
    manager->deleteSelected();
    EXPECT_EQ (clipsOf ("A").joinIntoString (" "), "kept@12+1");

    e.getUndoManager().undo();
    EXPECT_EQ (clipsOf ("A").size(), 5);
}

TEST_F (ClipPanelTest, CopyingTheMarkedSectionFillsTheClipboardOrSaysThereIsNothing)
{
    auto& e = open (track ("A", clip ("c1", 10, 2)));
    auto& view = e.getViewState();
    auto& clipboard = *Clipboard::getInstance();
    clipboard.clear();
    clipboard.addEntry (juce::XmlElement ("OLD"));

    view.setMarkInAndOut (30.0, 20.0);
    ClipPanelMenus::copyMarkedSectionToClipboard (view, selectionOf ({ "c1" }));
    EXPECT_EQ (clipboard.getNumEntries(), 0);
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text,
               "None of the selected clips overlapped the marked region. Nothing was copied to the clipboard.");

    // Reversed marks are ordered: 11 .. 30 holds the second half of the clip.
    view.setMarkInAndOut (30.0, 11.0);
    ClipPanelMenus::copyMarkedSectionToClipboard (view, selectionOf ({ "c1" }));
    ASSERT_EQ (clipboard.getNumEntries(), 1);
    EXPECT_EQ (clipboard.getEntry (0)->getTagName(), "CLIPSET");
    auto* copied = clipboard.getEntry (0)->getChildByName ("CLIP");
    ASSERT_NE (copied, nullptr);
    EXPECT_NEAR (copied->getDoubleAttribute ("length"), 1.0, 1.0e-9);

    // A plain copy of the selection is the whole clip.
    SelectableClass::AddClipboardEntryParams params;
    params.items = selectionOf ({ "c1" });
    params.edit = &e;
    params.editViewState = &view;
    clipClass().addClipboardEntriesFor (params);
    ASSERT_EQ (params.list.size(), 1);
    EXPECT_NEAR (params.list[0]->getChildByName ("CLIP")->getDoubleAttribute ("length"), 2.0, 1.0e-9);
}

TEST_F (ClipPanelTest, TheSelectClipsMenuFindsTheRelatedClipsAndShiftReplacesTheSelection)
{
    // Track A: a1 0-2, a2 3-5 (the reference), a3 6-8, a4 4-7 overlapping it; track B: b1 1-2,
    // b2 9-10 and the MIDI clip m1 20-21. The cursor stands at 5.5 s, the marks at 8.5 and 9.5.
    auto& e = open (track ("A", clip ("a1", 0, 2) + clip ("a2", 3, 2) + clip ("a3", 6, 2) + clip ("a4", 4, 3))
                    + track ("B", clip ("b1", 1, 1) + clip ("b2", 9, 1) + clip ("m1", 20, 1, "midi")));
    auto& view = e.getViewState();
    view.setCursorPosition (5.5, false);
    view.setMarkInAndOut (9.5, 8.5);

    auto selected = [this]
    {
        juce::StringArray n;

        for (int i = 0; i < manager->getNumObjectsSelected(); ++i)
            n.add (dynamic_cast<TrackItem&> (*manager->getSelectedObject (i)).getName());

        n.sort (false);
        return n.joinIntoString (" ");
    };

    struct Case
    {
        int itemID;
        bool replace;
        const char* expected;
    };

    const Case cases[] =
    {
        { 10, false, "a1 a2 a3 a4 b1 b2 m1" },
        { 1,  true,  "a1 a2 a3 a4" },
        { 2,  true,  "a3 a4" },         // later starts
        { 3,  true,  "a1" },            // earlier starts
        { 4,  true,  "a2 a4" },         // overlapping (the reference itself too)
        { 5,  true,  "b2" },            // within the marks
        { 11, true,  "a3" },            // from the cursor on, its track
        { 12, true,  "a3 b2 m1" },      // from the cursor on, every track
        { 13, true,  "a1 a2" },         // ending before the cursor, its track
        { 14, true,  "a1 a2 b1" },      // ending before the cursor, every track
        { 2,  false, "a2 a3 a4" },      // without shift: added to the selection
        { 0,  true,  "a2" },            // dismissed: nothing
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.itemID) + (c.replace ? " replacing" : " adding"));
        manager->selectOnly (&itemNamed ("a2"));
        ClipPanelMenus::handleSelectClipsMenu (c.itemID, c.replace, view, selectionOf ({ "a2" }));
        EXPECT_EQ (selected(), c.expected);
    }

    // The items that need one wave clip, or a link, are offered only then.
    const auto forOne = describeItems (ClipPanelMenus::createSelectClipsMenu (view, selectionOf ({ "a2" })));
    EXPECT_TRUE (forOne.contains ("6 Select all clips with the same source file"));
    EXPECT_FALSE (forOne.joinIntoString ("|").contains ("15 "));
    const auto forMidi = describeItems (ClipPanelMenus::createSelectClipsMenu (view, selectionOf ({ "m1" })));
    EXPECT_TRUE (forMidi.contains ("6 -Select all clips with the same source file"));
    const auto forTwo = describeItems (ClipPanelMenus::createSelectClipsMenu (view, selectionOf ({ "a1", "a2" })));
    EXPECT_TRUE (forTwo.contains ("6 -Select all clips with the same source file"));
}

TEST_F (ClipPanelTest, TheSplitMoveAndGroupButtonsReachTheModel)
{
    auto& e = open (track ("A", clip ("a1", 0, 4) + clip ("a2", 6, 2)));
    auto& view = e.getViewState();
    view.setCursorPosition (1.0, false);
    view.setMarkInAndOut (3.0, 2.0);

    // Split at the later mark: a1 is cut at 3 s, its right-hand piece joins the selection.
    manager->selectOnly (&clipNamed ("a1"));
    ClipPanelMenus::handleSplitClipsMenu (3, selectionOf ({ "a1" }), view);
    EXPECT_EQ (clipsOf ("A").joinIntoString (" "), "a1@0+3 a1@3+1 a2@6+2");

    // Move the start of a2 to the cursor.
    ClipPanelMenus::handleMoveClipsMenu (3, view, selectionOf ({ "a2" }));
    EXPECT_EQ (clipNamed ("a2").getStart(), 1.0);

    // Grouping two clips selects the group clip that holds them.
    ClipPanelMenus::groupSelectedClips (SelectableList { &clipNamed ("a1"), &clipNamed ("a2") });
    ASSERT_EQ (manager->getNumObjectsSelected(), 1);
    auto* group = dynamic_cast<CollectionClip*> (manager->getSelectedObject (0));
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->getNumClips(), 2);
    EXPECT_TRUE (clipNamed ("a2").isGrouped());
}

TEST_F (ClipPanelTest, TheKeyboardMovesTheSelectionAlongTheTracks)
{
    open (track ("A", clip ("a1", 0, 2) + clip ("a2", 3, 2) + clip ("a3", 6, 2)) + track ("B", clip ("b1", 3.5, 1)));

    auto names = [this]
    {
        juce::StringArray n;

        for (int i = 0; i < manager->getNumObjectsSelected(); ++i)
            n.add (dynamic_cast<TrackItem&> (*manager->getSelectedObject (i)).getName());

        n.sort (false);
        return n.joinIntoString (" ");
    };

    struct Case
    {
        const char* from;
        int direction;
        bool add;
        const char* expected;
    };

    const Case cases[] =
    {
        { "a2", 3, false, "a3" },       // right
        { "a1", 2, false, "a1" },       // left of the first: nothing
        { "a2", 1, false, "b1" },       // down: the overlapping clip below
        { "a2", 0, false, "a2" },       // up from the first track: nothing
        { "a3", 4, true,  "a1 a2 a3" }, // to the start, adding
        { "a1", 5, false, "a3" },       // to the end
        { "a2", 6, false, "a1 a2 a3" }, // all of the track
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " " + juce::String (c.direction));
        manager->selectOnly (&itemNamed (c.from));
        manager->selectOtherObjects (c.direction, c.add);
        EXPECT_EQ (names(), c.expected);
    }
}

} // namespace fervaline_test

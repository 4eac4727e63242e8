/*
 * Drives the property panel of clip groups through its own calls against Edits parsed from XML
 * text. A typical test opens an Edit, finds a group through the name of a clip inside it, sends a
 * row's value with set() and then reads the member clips themselves, so the panel's own answer is
 * not taken as proof. The fixture holds the Edit, its selection manager and the panel
 * registrations together, and a test has to call open() before it looks up a clip or a group.
 * Checks of undo depend on where one transaction ends and the next begins, which closeUndoStep()
 * and beginNewTransaction() settle.
 */
#include "ClipXml.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/CollectionClipSelectableClass.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_CollectionClip.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_FolderTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
/** The panel classes as the program registers them; Edits whose grouped clips share the
    group ids "1234/77" and "1234/88". */
class CollectionClipPanelTest  : public WindowTest
{
protected:
    // The registrations are what lets findClassFor() answer for a group, which panelClass() below
    // depends on.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
    }

    // Runs from the inside out: the selection is emptied first, then the manager goes, and the
    // base fixture comes last. A test that never called open() has no manager, hence the null
    // check.
    void TearDown() override
    {
        if (manager != nullptr)
            manager->deselectAll();

        // The services were given a bare pointer to the manager, so it is taken from them before
        // the manager is destroyed.
        services.setActiveSelectionManager (nullptr);
        manager = nullptr;
        WindowTest::TearDown();
    }

    // Makes the parsed Edit the active one, with a new selection manager tied to its view state.
    // tracksXml is the inside of the EDIT element, as track() builds it.
    Edit& open (const juce::String& tracksXml)
    {
        auto& e = openEditFromXml ("<EDIT>" + tracksXml + "</EDIT>");
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&e.getViewState(), &e);
        services.setActiveEdit (&e);
        services.setActiveSelectionManager (manager.get());
        return e;
    }

    // Extra attribute text for clip(): grouped ("77") gives groupId="1234/77". Clips on one track
    // that carry the same value come out as one group.
    static juce::String grouped (const char* group) { return juce::String ("groupId=\"1234/") + group + "\""; }

    // Goes through the clip tracks in order and returns the first match, so names should be unique
    // within a test's Edit. Tracks inside folders are searched too. An unknown name throws, which
    // fails the test with that name in the message.
    Clip& clipNamed (const juce::String& name) const
    {
        for (auto* t : edit->getClipTracks())
            for (auto* c : t->getClips())
                if (c->getName() == name)
                    return *c;

        throw std::runtime_error (("no clip " + name).toStdString());
    }

    // The cast is to a reference, so a clip of another type throws std::bad_cast instead of giving
    // a null pointer.
    template <typename ClipType>
    ClipType& clipAs (const juce::String& name) const     { return dynamic_cast<ClipType&> (clipNamed (name)); }

    /** The group that holds the named clip on its clip track. */
    CollectionClip& groupOf (const juce::String& name) const
    {
        // The XML has no element for a group, so it is reached through one of its members. The
        // track has to be a ClipTrack, or the cast throws.
        auto* group = dynamic_cast<ClipTrack&> (*clipNamed (name).getTrack()).getCollectionClip (&clipNamed (name));

        if (group == nullptr)
            throw std::runtime_error (("no group holds " + name).toStdString());

        return *group;
    }

    // Finds the panel class by asking for the first group on a clip track, so the Edit needs at
    // least one such group, whatever the selection under test holds.
    CollectionClipSelectableClass& panelClass() const
    {
        CollectionClip* anyGroup = nullptr;

        for (auto* t : edit->getClipTracks())
            if (anyGroup == nullptr)
                anyGroup = t->getCollectionClipAt (0);

        auto* c = dynamic_cast<CollectionClipSelectableClass*> (SelectableClass::findClassFor (anyGroup));

        if (c == nullptr)
            throw std::runtime_error ("group clips have another panel class");

        return *c;
    }

    // Sends the request straight to the panel class. The selection travels inside the request, so
    // nothing has to be selected in the manager.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        panelClass().setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return panelClass().getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    /** "start+length" of each named clip. */
    juce::String positions (std::initializer_list<const char*> names) const
    {
        // Two clips at 10 and 18 s, each 4 s long, read "10+4 18+4".
        juce::StringArray p;

        for (auto* n : names)
            p.add (juce::String (clipNamed (n).getStart()) + "+" + juce::String (clipNamed (n).getLength()));

        return p.joinIntoString (" ");
    }

    // Decibels with two places, in the order of the names. A name that belongs to a MIDI clip
    // throws in clipAs().
    juce::String gains (std::initializer_list<const char*> names) const
    {
        juce::StringArray g;

        for (auto* n : names)
            g.add (juce::String (clipAs<AudioClipBase> (n).getGainDB(), 2));

        return g.joinIntoString (" ");
    }

    // Lets go of the mouse button and runs the message loop until the current transaction is
    // empty, which shows that a new one has begun. Without this the next change would join the
    // same step, and one undo would take both back.
    void closeUndoStep()
    {
        services.setMouseButtonDown (false);
        EXPECT_TRUE (pumpUntil ([this] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    }

    SelectableClass::Registrations registrations;
    std::unique_ptr<SelectionManager> manager;
};

//==============================================================================
TEST_F (CollectionClipPanelTest, TheRowsFollowWhatTheGroupsHoldAndWhereTheyLie)
{
    // Track A has a pure audio group and a pure MIDI group, and track B a group of both kinds. The
    // clips in the folder have no group id.
    open (track ("A", clip ("w1", 0, 1, "wave", grouped ("77")) + clip ("w2", 2, 1, "wave", grouped ("77"))
                        + clip ("m1", 4, 1, "midi", grouped ("88")) + clip ("m2", 6, 1, "midi", grouped ("88")))
          + track ("B", clip ("x1", 0, 1, "wave", grouped ("99")) + clip ("x2", 2, 1, "midi", grouped ("99")))
          + "<FOLDERTRACK name=\"F\" mediaId=\"1234/F\">" + track ("C", clip ("f1", 0, 2) + clip ("f2", 1, 2)) + "</FOLDERTRACK>");

    auto* folder = dynamic_cast<FolderTrack*> (clipNamed ("f1").getTrack()->getParentFolderTrack());
    ASSERT_NE (folder, nullptr);
    // f1 covers 0 to 2 s and f2 covers 1 to 3 s. They overlap, so the folder joins them into a
    // single run.
    folder->generateCollectionClips (*manager);
    ASSERT_EQ (folder->getCollectionClips().size(), 1);
    CollectionClip* folderGroup = folder->getCollectionClips()[0].get();

    // The place of the Mute row is kept as "gridX,gridY". It moves with the rows that the
    // selection brings in front of it, so it shows whether their space is given back when they are
    // left out.
    struct Case
    {
        const char* what;
        SelectableList selection;
        juce::StringArray present, absent;
        const char* mutePlace;
    };

    // Rows for one kind of clip need the whole selection to be of that kind, so the mixed group
    // loses both sets and Mute moves left to 8,0.
    const Case cases[] =
    {
        { "audio clips", { &groupOf ("w1") }, { "Gain", "Pan", "Speed", "Ungroup" }, { "Channel", "Velocity", "Merge MIDI Clips", "Split Clips" }, "19,0" },
        { "MIDI clips", { &groupOf ("m1") }, { "Channel", "Velocity", "Merge MIDI Clips" }, { "Gain", "Pan", "Speed" }, "15,1" },
        { "both kinds", { &groupOf ("x1") }, {}, { "Gain", "Channel", "Velocity", "Merge MIDI Clips" }, "8,0" },
        { "a folder's run", { folderGroup }, { "Split Clips", "Gain" }, { "Ungroup" }, "19,0" },
        { "a group and a clip", { &groupOf ("w1"), &clipNamed ("x1") }, { "Rename", "Move Clip" }, { "Ungroup", "Neighbours" }, "8,0" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto rows = panelClass().createPropertySet (c.selection);

        for (auto& name : c.present)
            EXPECT_NE (rows.findComponent (name), nullptr) << name;

        for (auto& name : c.absent)
            EXPECT_EQ (rows.findComponent (name), nullptr) << name;

        auto* mute = rows.findComponent ("Mute");
        ASSERT_NE (mute, nullptr);
        EXPECT_EQ (juce::String (mute->gridX) + "," + juce::String (mute->gridY), c.mutePlace);
    }

    // The button column counts only the buttons it shows: "Split Clips" pushes the rest down.
    for (auto [group, expected] : { std::pair<CollectionClip*, const char*> { &groupOf ("w1"), "26,0 26,1 26,2 26,6 26,7" },
                                    std::pair<CollectionClip*, const char*> { folderGroup, "26,0 26,1 26,2 26,3 26,7" } })
    {
        auto rows = panelClass().createPropertySet (SelectableList { group });
        juce::StringArray column;

        // Missing buttons are skipped, so the text has five places for each group. For w1 they are
        // Select Clips, copyWithinMarks, Neighbours, Ungroup and Delete. For the folder's run
        // Split Clips takes 26,1, the next two move down by one and Ungroup is absent. Ungroup at
        // 26,6 and Delete at 26,7 have fixed places.
        for (auto* key : { "Select Clips", "Split Clips", "copyWithinMarks", "Neighbours", "Ungroup", "Delete" })
            if (auto* row = rows.findComponent (key))
                column.add (juce::String (row->gridX) + "," + juce::String (row->gridY));

        EXPECT_EQ (column.joinIntoString (" "), expected);
    }

    // The number counts the selected groups, not their members: this group holds w1 and w2 and
    // still reads 1.
    EXPECT_EQ (panelClass().getSelectionDescription ({ &groupOf ("w1") }), "Group (1 clips)");
    EXPECT_EQ (panelClass().getSelectionDescription ({ &groupOf ("w1"), &groupOf ("m1") }), "Group (2 clips)");
    EXPECT_NE (panelClass().getSelectionDescription (SelectableList { folderGroup }), "Group (1 clips)");
}

TEST_F (CollectionClipPanelTest, AGroupMovesEndsAndScalesAsOne)
{
    auto& e = open (track ("A", clip ("a", 10, 2, "wave", grouped ("77")) + clip ("b", 14, 2, "wave", grouped ("77"))
                                + clip ("z1", 30, 1, "wave", grouped ("88")) + clip ("z2", 30, 1, "wave", grouped ("88"))));
    const SelectableList group { &groupOf ("a") };

    // With no length left, both clips start and end at 30 s, which gives the second group a span
    // of zero.
    for (auto* name : { "z1", "z2" })
        clipNamed (name).setLength (0.0, false);

    ASSERT_EQ (positions ({ "z1", "z2" }), "30+0 30+0");

    // Spanning 10 .. 16 s, set to 12 s long: gaps and clips double.
    set (group, "Length", 12.0);
    // The factor is 12 / 6 = 2. a stays at 10 and grows to 4 s, while b lay 4 s after the group's
    // start and now lies 8 s after it, at 18.
    EXPECT_EQ (positions ({ "a", "b" }), "10+4 18+4");
    closeUndoStep();

    set (group, "Start", 20.0);
    EXPECT_EQ (positions ({ "a", "b" }), "20+4 28+4");
    // Moves the ends and keeps the starts. The group ends at 32 s, so 30 takes 2 s off each clip,
    // not only off the last one.
    set (group, "End", 30.0);
    EXPECT_EQ (positions ({ "a", "b" }), "20+2 28+2");
    EXPECT_EQ ((double) get (group, "Start"), 20.0);
    closeUndoStep();

    // Start and End were set without closing the step between them, so one undo reverts both.
    // Length had its own step and stays.
    e.getUndoManager().undo();
    EXPECT_EQ (positions ({ "a", "b" }), "10+4 18+4");

    // A group that spans no time is not divided by its span: each clip takes the length.
    set ({ &groupOf ("z1") }, "Length", 3.0);
    EXPECT_EQ (positions ({ "z1", "z2" }), "30+3 30+3");

    // Control: text that is no number moves nothing.
    set (group, "Start", "soon");
    EXPECT_EQ (positions ({ "a", "b" }), "10+4 18+4");
}

TEST_F (CollectionClipPanelTest, ADragOfTheGainKeepsTheClipsApartAndIsOneUndoStep)
{
    auto& e = open (track ("A", clip ("a", 0, 1, "wave", grouped ("77") + " gain=\"-6\"") + clip ("b", 2, 1, "wave", grouped ("77"))));
    const SelectableList group { &groupOf ("a") };
    e.getUndoManager().beginNewTransaction();

    services.setMouseButtonDown (true);     // a held drag keeps its undo step open

    for (double v : { -4.0, 10.0, -20.0, 3.0 })
        set (group, "Gain", v);

    // The row shows the level of a, the first clip. It went from -6 to 3, a change of 9 dB, so b
    // goes from 0 to 9 and the 6 dB between them survive the detour over 10 and -20.
    EXPECT_EQ (gains ({ "a", "b" }), "3.00 9.00");
    closeUndoStep();

    // Levels changed elsewhere while the selection stays: the next drag starts from them.
    clipAs<AudioClipBase> ("b").setGainDB (0.0f);
    // Begun after the setGainDB call, so that the undo further down stops at b's 0 dB and does not
    // take that change back as well.
    e.getUndoManager().beginNewTransaction();
    services.setMouseButtonDown (true);
    set (group, "Gain", 4.0);
    // From 3 to 4 is 1 dB, so b goes from 0 to 1. Measured from the levels of the first drag, b
    // would have landed on 10.
    EXPECT_EQ (gains ({ "a", "b" }), "4.00 1.00");
    closeUndoStep();

    e.getUndoManager().undo();
    EXPECT_EQ (gains ({ "a", "b" }), "3.00 0.00");
}

TEST_F (CollectionClipPanelTest, ARequestThatMixesKindsMeasuresEachClipFromItsOwnLevel)
{
    // A macro may send the Gain row a list whose first clip is a MIDI clip.
    open (track ("A", clip ("m", 0, 1, "midi") + clip ("a", 2, 1, "wave", grouped ("77") + " gain=\"-6\"")
                        + clip ("b", 4, 1, "wave", grouped ("77"))));
    const SelectableList mixed { &clipNamed ("m"), &groupOf ("a") };

    // The first clip has no gain to measure from, so the value acts as a change for each audio
    // clip: -6 + 3 = -3 for a and 0 + 3 = 3 for b.
    set (mixed, "Gain", 3.0);
    EXPECT_EQ (gains ({ "a", "b" }), "-3.00 3.00");
}

TEST_F (CollectionClipPanelTest, TheSpeedMenuStepsInCentsAndResetsExactly)
{
    open (track ("A", clip ("a", 0, 4, "wave", grouped ("77")) + clip ("b", 8, 2, "wave", grouped ("77"))));
    auto& a = clipAs<AudioClipBase> ("a");
    auto& b = clipAs<AudioClipBase> ("b");

    juce::StringArray items;

    // Kept in a variable because the iterator walks the menu in place and must not outlive it.
    const auto menu = CollectionClipSelectableClass::createSpeedMenu();

    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
        if (i.getItem().itemID != 0)
            items.add (juce::String (i.getItem().itemID) + " " + i.getItem().text);

    // An id is the change in cents, so 100 is a semitone and 1200 an octave. The reset has an id
    // far outside that range.
    EXPECT_EQ (items.joinIntoString ("|"), "1200 + 1 Octave|200 + 2 Semitones|100 + 1 Semitone|10 + 10 Cents|1 + 1 Cent|"
                                           "10000 Reset to original speed|-1 - 1 Cent|-10 - 10 Cents|-100 - 1 Semitone|"
                                           "-200 - 2 Semitones|-1200 - 1 Octave");

    // Flattening replaces the group by its two members, which is the form applySpeedMenuChoice()
    // takes.
    const auto clips = CollectionClipSelectableClass::getFlattenedClips ({ &groupOf ("a") });
    ASSERT_EQ (clips.size(), 2);

    // An octave up doubles the speed and halves each clip about its own start.
    CollectionClipSelectableClass::applySpeedMenuChoice (1200, clips);
    EXPECT_DOUBLE_EQ (a.getSpeedRatio(), 2.0);
    EXPECT_EQ (positions ({ "a", "b" }), "0+2 8+1");

    CollectionClipSelectableClass::applySpeedMenuChoice (-100, clips);
    // Steps build on the present ratio: 100 cents down from 2 gives about 1.8877.
    EXPECT_NEAR (a.getSpeedRatio(), 2.0 / std::pow (2.0, 1.0 / 12.0), 1.0e-9);

    // Ids the menu does not have change nothing (the control); the reset gives exactly 1.
    const auto before = a.getSpeedRatio();
    CollectionClipSelectableClass::applySpeedMenuChoice (5000, clips);
    EXPECT_EQ (a.getSpeedRatio(), before);

    CollectionClipSelectableClass::applySpeedMenuChoice (10000, clips);
    // Compared exactly, since a reset that multiplied its way back could leave a rounding error.
    // The lengths return to 4 and 2 s too.
    EXPECT_EQ (a.getSpeedRatio(), 1.0);
    EXPECT_EQ (b.getSpeedRatio(), 1.0);
    EXPECT_EQ (positions ({ "a", "b" }), "0+4 8+2");
}

TEST_F (CollectionClipPanelTest, MidiGroupsTakeAChannelAndAVelocityInPercent)
{
    open (track ("A", clip ("m1", 0, 1, "midi", grouped ("77")) + clip ("m2", 2, 1, "midi", grouped ("77"))));
    const SelectableList group { &groupOf ("m1") };
    auto& m1 = clipAs<MidiClip> ("m1");
    auto& m2 = clipAs<MidiClip> ("m2");

    EXPECT_EQ ((int) get (group, "Channel"), 1) << "a clip with no channel reads 1";
    set (group, "Channel", 20);
    // Channels end at 16, so 20 is brought down to it, for both clips of the group.
    EXPECT_EQ (m1.getCurrentTakeList().getMidiChannel(), 16);
    EXPECT_EQ (m2.getCurrentTakeList().getMidiChannel(), 16);

    struct Case { double percent; float decibels; };

    // The decibels are 20 times the natural logarithm of the fraction: ln 0.5 is -0.693, which
    // gives -13.86. Nought per cent has no logarithm and becomes -100 dB, and values above 100 are
    // held at 0 dB.
    for (auto c : { Case { 100.0, 0.0f }, Case { 0.0, -100.0f }, Case { 50.0, -13.86f }, Case { 140.0, 0.0f } })
    {
        SCOPED_TRACE (c.percent);
        set (group, "Velocity", c.percent);
        EXPECT_NEAR (m1.getVolumeDb(), c.decibels, 0.01f);
        EXPECT_NEAR (m2.getVolumeDb(), c.decibels, 0.01f);
    }

    m1.setVolumeDb (-6.0f);
    // The same curve backwards: e to the power of -6 / 20 is 0.741.
    EXPECT_TRUE (get (group, "Velocity").toString().contains ("74.1%")) << get (group, "Velocity").toString();

    // Rows that are buttons read nothing; Delete reads its name while there are clips to delete.
    for (auto* key : { "Split Clips", "Merge MIDI Clips", "Ungroup" })
        EXPECT_TRUE (get (group, key).isVoid()) << key;

    EXPECT_EQ (get (group, "Delete").toString(), "Delete");
}

TEST_F (CollectionClipPanelTest, UngroupingSeveralGroupsKeepsAllTheirClipsSelected)
{
    auto& e = open (track ("A", clip ("a1", 0, 1, "wave", grouped ("77")) + clip ("a2", 2, 1, "wave", grouped ("77"))
                                + clip ("b1", 4, 1, "wave", grouped ("88")) + clip ("b2", 6, 1, "wave", grouped ("88"))));
    manager->selectOnly (&groupOf ("a1"));
    manager->addToSelection (&groupOf ("b1"));
    // A copy, because ungrouping changes the manager's own selection while the request still has
    // to name both groups.
    const auto selection = manager->getSelectedObjects();
    e.getUndoManager().beginNewTransaction();

    set (selection, "Ungroup", {});

    juce::StringArray selected;

    for (int i = 0; i < manager->getNumObjectsSelected(); ++i)
        if (auto* c = dynamic_cast<Clip*> (manager->getSelectedObject (i)))
            selected.add (c->getName());

    // If ungrouping the second group replaced the selection instead of adding to it, only b1 and
    // b2 would be left here.
    EXPECT_EQ (selected.joinIntoString (" "), "a1 a2 b1 b2");

    for (auto* name : { "a1", "a2", "b1", "b2" })
        EXPECT_FALSE (clipNamed (name).isGrouped()) << name;

    e.getUndoManager().beginNewTransaction();
    e.getUndoManager().undo();
    EXPECT_TRUE (clipNamed ("b2").isGrouped());
}

TEST_F (CollectionClipPanelTest, DeletingAGroupRemovesItsClipsAsOneUndoStep)
{
    auto& e = open (track ("A", clip ("a1", 0, 1, "wave", grouped ("77")) + clip ("a2", 2, 1, "wave", grouped ("77"))
                                + clip ("kept", 4, 1)));
    manager->selectOnly (&groupOf ("a1"));
    e.getUndoManager().beginNewTransaction();

    // Reached through the clip that survives, since a1 and a2 are gone after the deletion. From
    // here on the name hides the track() helper.
    auto& track = *clipNamed ("kept").getClipTrack();
    manager->deleteSelected();
    EXPECT_EQ (track.getClips().size(), 1);
    EXPECT_EQ (manager->getNumObjectsSelected(), 0);

    e.getUndoManager().undo();
    EXPECT_EQ (positions ({ "a1", "a2", "kept" }), "0+1 2+1 4+1");
}

} // namespace fervaline_test

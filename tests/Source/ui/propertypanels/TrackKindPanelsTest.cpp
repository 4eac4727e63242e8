#include "TrackPanelFixture.h"

#include "ui/edit/sidebar/ImageLibrary.h"
#include "ui/propertypanels/TrackImagePropertyComp.h"
#include "ui/propertypanels/TrackKindSelectableClasses.h"
#include "ui/propertypanels/TrackOutputComp.h"
#include "ui/propertypanels/TrackPanelMenus.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/tracks/fervaline_AutomationTrack.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TempoTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackCompManager.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

namespace fervaline_test
{

namespace
{
    /** One line per entry, sub-menus indented: "text [id]" with " (off)" and " (ticked)". */
    juce::String describe (const juce::PopupMenu& menu, const juce::String& indent = {})
    {
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.isSeparator)
                lines.add (indent + "---");
            else if (item.subMenu != nullptr)
                lines.add (indent + item.text + " >\n" + describe (*item.subMenu, indent + "  "));
            else
                lines.add (indent + item.text + " [" + juce::String (item.itemID) + "]"
                           + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
        }

        return lines.joinIntoString ("\n");
    }

    juce::String automation (const juce::String& name)
    {
        return "<AUTOMATIONTRACK name=\"" + name + "\" mediaId=\"1234/" + name + "\"/>";
    }

    juce::String groupOf (const juce::String& name, int group)
    {
        return " compGroup=\"" + juce::String (group) + "\" name=\"" + name + "\"";
    }
}

//==============================================================================
class TrackKindPanelsTest  : public TrackPanelTest
{
protected:
    juce::StringArray rowsFor (std::initializer_list<const char*> names)
    {
        auto selection = selectionOf (names);
        auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (selection.getFirst()));
        juce::StringArray rows;

        if (c != nullptr)
        {
            auto set = c->createPropertySet (selection);

            for (int i = 0; i < set.getNumComponents(); ++i)
                rows.add (set.getComponent (i)->getPropertyId().getDisplayText());
        }

        return rows;
    }

    SelectableList sel (std::initializer_list<const char*> names) const   { return selectionOf (names); }

    AudioTrack& audio (const char* name) const    { return dynamic_cast<AudioTrack&> (trackNamed (name)); }
};

//==============================================================================
TEST_F (TrackKindPanelsTest, EachTrackKindHasItsClassAndOnlyAudioFolderAndAutomationMix)
{
    open (track ("A", automation ("Auto")) + folder ("F", {}));
    auto* audioClass = SelectableClass::findClassFor (&trackNamed ("A"));
    auto* automationClass = SelectableClass::findClassFor (&trackNamed ("Auto"));
    auto* folderClass = SelectableClass::findClassFor (&trackNamed ("F"));
    auto* markerClass = SelectableClass::findClassFor (edit->findMarkerTrack (0));
    auto* tempoClass = SelectableClass::findClassFor (edit->getTempoTrack());

    EXPECT_NE (dynamic_cast<AudioTrackSelectableClass*> (audioClass), nullptr);
    EXPECT_NE (dynamic_cast<AutomationTrackSelectableClass*> (automationClass), nullptr);
    EXPECT_NE (dynamic_cast<FolderTrackSelectableClass*> (folderClass), nullptr);
    EXPECT_NE (dynamic_cast<MarkerTrackSelectableClass*> (markerClass), nullptr);
    EXPECT_NE (dynamic_cast<TempoTrackSelectableClass*> (tempoClass), nullptr);

    // The five registrations stand together, in kind order.
    auto& all = SelectableClass::getClassInstances();
    int audioEntry = -1;

    for (int i = 0; i < all.size() && audioEntry < 0; ++i)
        if (all[i]->getClassForObject (&trackNamed ("A")) != nullptr)
            audioEntry = i;

    ASSERT_GE (audioEntry, 0);
    ASSERT_LT (audioEntry + 4, all.size());
    EXPECT_EQ (all[audioEntry + 1]->getClassForObject (&trackNamed ("Auto")), automationClass);
    EXPECT_EQ (all[audioEntry + 2]->getClassForObject (&trackNamed ("F")), folderClass);
    EXPECT_EQ (all[audioEntry + 3]->getClassForObject (edit->findMarkerTrack (0)), markerClass);
    EXPECT_EQ (all[audioEntry + 4]->getClassForObject (edit->getTempoTrack()), tempoClass);

    for (auto* c : { audioClass, automationClass, folderClass })
    {
        EXPECT_TRUE (c->isCompatibleWith (*audioClass));
        EXPECT_TRUE (c->isCompatibleWith (*folderClass));
        EXPECT_TRUE (c->isCompatibleWith (*automationClass));
        EXPECT_FALSE (c->isCompatibleWith (*markerClass));
    }

    EXPECT_FALSE (markerClass->isCompatibleWith (*audioClass));
    EXPECT_TRUE (markerClass->isCompatibleWith (*markerClass));
    EXPECT_FALSE (tempoClass->isCompatibleWith (*markerClass));
}

TEST_F (TrackKindPanelsTest, RowsFollowTheKindTheMixAndTheFreeze)
{
    open (track ("A", automation ("Auto")) + track ("B") + folder ("F", folder ("G", track ("C"))) + track ("D")
          + "<MARKERTRACK name=\"Bars\" trackType=\"1\" mediaId=\"1234/mb\"/>");

    // A freeze point's freeze, as a loaded Edit holds it (these tracks have nothing to render).
    trackNamed ("D").state.setProperty (IDs::frozenIndividually, true, nullptr);
    ASSERT_TRUE (trackNamed ("D").isFrozen (Track::individualFreeze));

    struct Case
    {
        std::initializer_list<const char*> selection;
        juce::StringArray shown, hidden;
    };

    const Case cases[] =
    {
        { { "A" },         { "Insert a New Clip<p>", "Show Track Comp Editor<p>", "Insert New Tracks<p>", "Comp Group", "Track Destination",
                             "Create Preset<p>", "Ghost Tracks<p>", "Image", "Render Track<p>", "Delete Marked Region<p>" },
                           { "Unfolder", "Open/Close", "submixLabel" } },
        { { "A", "B" },    { "Comp Group", "Ghost Tracks<p>" }, { "Insert a New Clip<p>", "Insert New Tracks<p>", "Create Preset<p>" } },
        { { "A", "F" },    { "Track Destination", "Freeze Track" }, { "Comp Group", "Tags", "Ghost Tracks<p>", "Insert a New Clip<p>", "Unfolder" } },
        { { "C" },         { "Unfolder", "Insert a New Clip<p>" }, { "Show Track Comp Editor<p>" } },
        { { "D" },         { "Insert a New Clip<p>", "Name" }, {} },                        // a freeze point keeps the panel
        { { "F" },         { "Unfolder", "Open/Close" }, { "Comp Group" } },               // top level: shown all the same
        { { "Auto" },      { "Select Automated Parameter", "Tags", "Colour", "Delete" }, { "Name", "Freeze Track" } },
        { { "Auto", "A" }, { "Name", "Freeze Track" }, { "Select Automated Parameter" } },
        { { "Bars" },      { "Use a single track for all types of marker", "New Bars & Beats Marker", "Shrink" },
                           { "New Absolute TC Marker", "Name" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::StringArray (c.selection.begin(), (int) c.selection.size()).joinIntoString (","));
        const auto rows = rowsFor (c.selection);

        for (auto& s : c.shown)
            EXPECT_TRUE (rows.contains (s)) << s;

        for (auto& h : c.hidden)
            EXPECT_FALSE (rows.contains (h)) << h;
    }

    // A group freeze leaves the freeze button alone, for the audio and the folder panel.
    audio ("B").setFrozen (true, Track::groupFreeze);
    EXPECT_EQ (rowsFor ({ "B" }), juce::StringArray ("Freeze Track"));
    EXPECT_EQ (rowsFor ({ "A", "B" }), juce::StringArray ("Freeze Track"));
    audio ("C").setFrozen (true, Track::groupFreeze);
    EXPECT_EQ (rowsFor ({ "F" }), juce::StringArray ("Freeze Track"));

    // The plain marker track offers both markers; the tempo track its three commands.
    SelectableList plain { edit->findMarkerTrack (0) };
    auto markerSet = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (plain.getFirst()))->createPropertySet (plain);
    EXPECT_NE (markerSet.findComponent ("New Bars & Beats Marker"), nullptr);
    EXPECT_NE (markerSet.findComponent ("New Absolute TC Marker"), nullptr);

    SelectableList tempo { edit->getTempoTrack() };
    auto tempoSet = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (tempo.getFirst()))->createPropertySet (tempo);
    EXPECT_NE (tempoSet.findComponent ("New Key Change"), nullptr);
    EXPECT_EQ (tempoSet.findComponent ("Name"), nullptr);
}

TEST_F (TrackKindPanelsTest, TheMarkerSwitchAlternatesAndUnfolderMovesOnlyFolderedTracks)
{
    open (folder ("F", track ("C")) + track ("A"));
    auto& view = edit->getViewState();
    SelectableList marker { edit->findMarkerTrack (0) };
    const PropertyId single ("Use a single track for all types of marker");

    struct Step { int before; int after; };

    for (auto& step : { Step { 0, 1 }, Step { 1, 0 }, Step { 2, 0 } })
    {
        view.setMarkerMode (step.before);
        EXPECT_EQ ((bool) get (marker, single), step.before == 0);
        set (marker, single, true);
        EXPECT_EQ (view.markerMode.get(), step.after) << "from " << step.before;
    }

    // A top-level folder stays where it is; a track in it lands just above it.
    set (sel ({ "F" }), "Unfolder", {});
    EXPECT_EQ (userTracks (*edit), "F,>C,A");
    set (sel ({ "C" }), "Unfolder", {});
    EXPECT_EQ (userTracks (*edit), "C,F,A");
}

TEST_F (TrackKindPanelsTest, TheParameterOwnerIsTheParentOrAnAudioTrackTwoPlacesUp)
{
    open (track ("A", "<FILTER type=\"volume\"/>") + track ("B", "<FILTER type=\"volume\"/>" + automation ("Inside")) + track ("C") + automation ("Loose"));

    auto& inside = dynamic_cast<AutomationTrack&> (trackNamed ("Inside"));
    auto& loose = dynamic_cast<AutomationTrack&> (trackNamed ("Loose"));

    EXPECT_EQ (AutomationTrackSelectableClass::findOwnerTrack (inside), &trackNamed ("B"));

    // C, right above the loose lane, is a neighbour and not its owner: the search starts one
    // place further up, passes the automation lane there and finds B.
    const auto all = collectAllTracks (*edit);
    ASSERT_EQ (all.indexOf (&loose) - 1, all.indexOf (&trackNamed ("C")));
    EXPECT_EQ (AutomationTrackSelectableClass::findOwnerTrack (loose), &trackNamed ("B"));

    // The button runs the automation menu with the owner's parameters; choosing one shows it on the lane.
    juce::Array<AutomatableParameter*> params;
    trackNamed ("B").getAllAutomatableParams (params);
    ASSERT_FALSE (params.isEmpty());
    const int id = edit->getAllAutomatableParameters (true).indexOf (params.getFirst()) + 1;
    ASSERT_GT (id, 0);
    services.addAnswer (id);
    set (sel ({ "Inside" }), "Select Automated Parameter", {});
    EXPECT_EQ (inside.getCurrentAutomationParameter(), params.getFirst());

    // The button reads with its menu marker.
    EXPECT_EQ (get (sel ({ "Inside" }), "Select Automated Parameter").toString(), "Select Automated Parameter<p>");
}

TEST_F (TrackKindPanelsTest, AutomationOwnerWithoutAudioAboveIsTheParentOrNone)
{
    open (automation ("First") + track ("A"));
    EXPECT_EQ (AutomationTrackSelectableClass::findOwnerTrack (dynamic_cast<AutomationTrack&> (trackNamed ("First"))), nullptr);

    // Without an owner the menu still runs; a result past the list changes nothing.
    services.addAnswer (100000);
    set (sel ({ "First" }), "Select Automated Parameter", {});
    EXPECT_EQ (trackNamed ("First").getCurrentAutomationParameter(), nullptr);
}

//==============================================================================
TEST_F (TrackKindPanelsTest, InsertTracksMenuInsertsEachNewTrackAfterTheLastOneInOneUndoStep)
{
    open (track ("A") + track ("B"));

    EXPECT_EQ (describe (TrackPanelMenus::createInsertTracksMenu()).upToFirstOccurrenceOf ("Insert 2", false, false).trim(),
               "Insert 1 new track [1]\nInsert 1 new folder track [99]\n---");
    EXPECT_TRUE (describe (TrackPanelMenus::createInsertTracksMenu()).endsWith ("Insert 24 new tracks [24]"));

    select ({ "A" });
    closeUndoStep();
    services.addAnswer (4);
    set (sel ({ "A" }), "Insert New Tracks<p>", {});

    // Four new tracks, each after the one made before it: all between A and B.
    const auto names = juce::StringArray::fromTokens (userTracks (*edit), ",", {});
    ASSERT_EQ (names.size(), 6);
    EXPECT_EQ (names[0], "A");
    EXPECT_EQ (names[5], "B");

    closeUndoStep();
    edit->getUndoManager().undo();
    EXPECT_EQ (userTracks (*edit), "A,B");

    // 99 makes one folder; an id that is no count makes nothing.
    select ({ "A" });
    TrackPanelMenus::handleInsertTracksMenu (99, edit->getViewState());
    TrackPanelMenus::handleInsertTracksMenu (3, edit->getViewState());
    TrackPanelMenus::handleInsertTracksMenu (-5, edit->getViewState());
    EXPECT_EQ (getSelectedFolderTracks (selectionOf ({})).size(), 0);
    int folders = 0;

    for (auto* t : collectAllTracks (*edit))
        folders += dynamic_cast<FolderTrack*> (t) != nullptr ? 1 : 0;

    EXPECT_EQ (folders, 1);
    EXPECT_EQ (collectAudioTracks (*edit).size(), 2);
}

TEST_F (TrackKindPanelsTest, InsertIntoTracksNeedsMarksOrAClipboardAndOpensSpaceInFolders)
{
    open (folder ("F", track ("C", "<CLIP type=\"midi\" start=\"4\" length=\"2\" mediaId=\"1234/c1\"/>")) + track ("A"));
    auto& view = edit->getViewState();
    view.setMarkInAndOut (1.0, 1.0);

    if (auto* clipboard = Clipboard::getInstanceWithoutCreating())
        clipboard->clear();

    EXPECT_EQ (describe (TrackPanelMenus::createInsertIntoTracksMenu (view)),
               "Insert space in the marked region [1] (off)\nInsert clipboard contents at cursor position [2] (off)");

    view.setMarkInAndOut (3.0, 1.0);      // the earlier mark is the start either way
    Clipboard::getInstance()->addEntry (juce::XmlElement ("CLIPSET"));
    EXPECT_EQ (describe (TrackPanelMenus::createInsertIntoTracksMenu (view)),
               "Insert space in the marked region [1]\nInsert clipboard contents at cursor position [2]");
    Clipboard::getInstance()->clear();

    // The folder's clip track opens two seconds at 1 s: its clip moves from 4 s to 6 s.
    auto* clip = dynamic_cast<ClipTrack&> (trackNamed ("C")).getClips().getFirst();
    ASSERT_NE (clip, nullptr);
    closeUndoStep();
    TrackPanelMenus::handleInsertIntoTracksMenu (1, sel ({ "F" }), view);
    EXPECT_DOUBLE_EQ (clip->getStart(), 6.0);
    closeUndoStep();
    edit->getUndoManager().undo();
    EXPECT_DOUBLE_EQ (clip->getStart(), 4.0);
}

TEST_F (TrackKindPanelsTest, DeleteMarkedRegionItemsPickTheTracksAndWhetherTheGapCloses)
{
    auto clip = [] (const char* id) { return "<CLIP type=\"midi\" start=\"0\" length=\"4\" mediaId=\"1234/" + juce::String (id) + "\"/>"; };
    open (track ("A", clip ("ca")) + track ("B", clip ("cb")));
    auto& view = edit->getViewState();

    auto clipsOf = [&] (const char* name)
    {
        juce::StringArray spans;

        for (auto* c : dynamic_cast<ClipTrack&> (trackNamed (name)).getClips())
            spans.add (juce::String (c->getStart()) + "-" + juce::String (c->getEnd()));

        spans.sort (false);
        return spans.joinIntoString (",");
    };

    struct Case { int itemID; const char* a; const char* b; };

    const Case cases[] =
    {
        { 1, "0-1,2-4", "0-4" },            // the selected track, the gap left open
        { 3, "0-1,2-4", "0-1,2-4" },        // every track
        { 2, "0-1,1-3", "0-4" },            // the selected track, closed up
        { 4, "0-1,1-3", "0-1,1-3" },        // every track, closed up
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.itemID);
        select ({ "A" });
        view.setMarkInAndOut (1.0, 2.0);
        closeUndoStep();

        TrackPanelMenus::handleDeleteMarkedRegionMenu (c.itemID, view);
        EXPECT_EQ (clipsOf ("A"), c.a);
        EXPECT_EQ (clipsOf ("B"), c.b);

        // One undo step takes it back.
        closeUndoStep();
        edit->getUndoManager().undo();
        EXPECT_EQ (clipsOf ("A"), "0-4");
        EXPECT_EQ (clipsOf ("B"), "0-4");
    }

    // No such item: nothing.
    TrackPanelMenus::handleDeleteMarkedRegionMenu (5, view);
    EXPECT_EQ (clipsOf ("A"), "0-4");
}

TEST_F (TrackKindPanelsTest, GhostMenuTicksOnlyForOneTrackAndAddsToEverySelectedTrack)
{
    open (track ("A") + track ("B") + track ("C"));

    EXPECT_EQ (describe (TrackPanelMenus::createGhostTracksMenu (sel ({ "A", "B" }))), "C [3]\n---\nNone [9999]");

    // Several: the choice joins every selected track's ghosts, without ticks.
    TrackPanelMenus::handleGhostTracksMenu (3, sel ({ "A", "B" }));
    EXPECT_TRUE (audio ("A").getGhostTracks().contains (&audio ("C")));
    EXPECT_TRUE (audio ("B").getGhostTracks().contains (&audio ("C")));
    EXPECT_EQ (describe (TrackPanelMenus::createGhostTracksMenu (sel ({ "A", "B" }))), "C [3]\n---\nNone [9999]");

    // One: ticked, and the choice takes it away again.
    EXPECT_EQ (describe (TrackPanelMenus::createGhostTracksMenu (sel ({ "A" }))), "B [2]\nC [3] (ticked)\n---\nNone [9999]");
    TrackPanelMenus::handleGhostTracksMenu (3, sel ({ "A" }));
    EXPECT_FALSE (audio ("A").getGhostTracks().contains (&audio ("C")));

    // A selected track or a number of no track is no choice; "None" clears.
    TrackPanelMenus::handleGhostTracksMenu (1, sel ({ "A" }));
    TrackPanelMenus::handleGhostTracksMenu (42, sel ({ "A" }));
    EXPECT_TRUE (audio ("A").getGhostTracks().isEmpty());
    TrackPanelMenus::handleGhostTracksMenu (9999, sel ({ "B" }));
    EXPECT_TRUE (audio ("B").getGhostTracks().isEmpty());
}

//==============================================================================
TEST_F (TrackKindPanelsTest, CompGroupMenuAddsRenamesAndAssignsGroups)
{
    open ("<TRACKCOMPS><TRACKCOMP name=\"Verse\"/><TRACKCOMP name=\"Chorus\"/></TRACKCOMPS>"
          "<TRACK" + groupOf ("A", 0) + " mediaId=\"1234/a\"/><TRACK" + groupOf ("B", 1) + " mediaId=\"1234/b\"/>"
          "<TRACK name=\"C\" mediaId=\"1234/c\"/>");
    auto& view = edit->getViewState();
    auto& comps = edit->getTrackCompManager();
    auto groupOfTrack = [&] (const char* n) { return TrackCompManager::getCompGroupOf (trackNamed (n)); };

    // Differing groups: no render sub-menu, nothing ticked.
    const auto mixed = describe (TrackPanelMenus::createCompGroupMenu (sel ({ "A", "B" }), view));
    EXPECT_FALSE (mixed.contains ("Render Comp"));
    EXPECT_FALSE (mixed.contains ("(ticked)"));
    EXPECT_TRUE (describe (TrackPanelMenus::createCompGroupMenu (sel ({ "A" }), view)).contains ("Verse [1000] (ticked)"));
    EXPECT_TRUE (describe (TrackPanelMenus::createCompGroupMenu (sel ({ "A" }), view)).contains ("Render Comp >"));

    // Adding with both selected: the question starts with the next number, the trimmed name
    // names the new group, and both tracks join it.
    services.addTextAnswer ("  Takes  ");
    TrackPanelMenus::handleCompGroupMenu (TrackPanelMenus::addCompGroupID, sel ({ "A", "B" }), view);
    ASSERT_EQ (comps.getNumComps(), 3);
    EXPECT_EQ (comps.getCompName (2), "Takes");
    EXPECT_EQ (groupOfTrack ("A"), 2);
    EXPECT_EQ (groupOfTrack ("B"), 2);
    EXPECT_EQ (TrackPanelMenus::getDefaultNewCompGroupName (*edit), "Comp Group 4");

    // A blank name is "Unnamed"; a cancelled question changes nothing.
    services.addTextAnswer ("   ");
    TrackPanelMenus::handleCompGroupMenu (TrackPanelMenus::renameCompGroupID, sel ({ "A" }), view);
    EXPECT_EQ (comps.getCompName (2), "Unnamed");
    TrackPanelMenus::handleCompGroupMenu (TrackPanelMenus::renameCompGroupID, sel ({ "A" }), view);
    EXPECT_EQ (comps.getCompName (2), "Unnamed");

    // Renaming or removing the group of a track without one touches no group.
    services.addTextAnswer ("Lost");
    TrackPanelMenus::handleCompGroupMenu (TrackPanelMenus::renameCompGroupID, sel ({ "C" }), view);
    services.addAnswer (1);
    TrackPanelMenus::handleCompGroupMenu (TrackPanelMenus::removeCompGroupID, sel ({ "C" }), view);
    EXPECT_EQ (comps.getCompNames(), juce::StringArray ({ "Verse", "Chorus", "Unnamed" }));

    // Assigning: an index past the groups does nothing; "None" clears.
    TrackPanelMenus::handleCompGroupMenu (TrackPanelMenus::firstCompGroupID + 1, sel ({ "C" }), view);
    EXPECT_EQ (groupOfTrack ("C"), 1);
    TrackPanelMenus::handleCompGroupMenu (TrackPanelMenus::firstCompGroupID + 3, sel ({ "C" }), view);
    EXPECT_EQ (groupOfTrack ("C"), 1);
    TrackPanelMenus::handleCompGroupMenu (TrackPanelMenus::noCompGroupID, sel ({ "C" }), view);
    EXPECT_EQ (groupOfTrack ("C"), -1);

    // The row's browse button opens the menu; typed values do nothing.
    services.addAnswer (TrackPanelMenus::firstCompGroupID);
    set (sel ({ "C" }), "Comp Group", "Verse");
    EXPECT_EQ (groupOfTrack ("C"), -1);
    set (sel ({ "C" }), "Comp Group", "$browse");
    EXPECT_EQ (groupOfTrack ("C"), 0);
}

/** Services whose naming question deletes a track before it answers. */
struct DeletingTextServices  : public HeadlessApplicationServices
{
    bool showTextEntryBox (const juce::String&, const juce::String&, const juce::String&, juce::String& text) override
    {
        if (victim != nullptr)
            victim->edit.deleteTrack (victim);

        text = "Survivors";
        return true;
    }

    Track* victim = nullptr;
};

TEST_F (TrackKindPanelsTest, ATrackDeletedWhileTheNameIsAskedForIsLeftOut)
{
    open (track ("A") + track ("B"));
    auto& a = audio ("A");
    auto& b = audio ("B");
    const auto both = sel ({ "A", "B" });

    DeletingTextServices deleting;
    deleting.victim = &a;
    auto* previous = ApplicationServices::setInstance (&deleting);
    TrackPanelMenus::handleCompGroupMenu (TrackPanelMenus::addCompGroupID, both, edit->getViewState());
    ApplicationServices::setInstance (previous);

    EXPECT_EQ (TrackCompManager::getCompGroupOf (b), 0);
    EXPECT_EQ (edit->getTrackCompManager().getCompName (0), "Survivors");
}

//==============================================================================
TEST_F (TrackKindPanelsTest, DestinationsSkipLoopsAndSitInTheirFolders)
{
    open (track ("Track 1") + track ("Bass")
          + folder ("Outer", track ("Keys") + folder ("Middle", folder ("Inner", track ("Pad")) + folder ("Empty", {}))));

    auto& keys = audio ("Keys");
    auto& pad = audio ("Pad");
    pad.getOutput().setOutputToTrack (&keys);       // Pad feeds Keys

    const auto menu = describe (TrackOutputComp::createDestinationMenu ({ &keys }));
    const auto tracksPart = menu.fromFirstOccurrenceOf ("---\n", false, false);

    // Numbered among the audio tracks; a name that is no "Track n" follows in brackets. Keys
    // (itself) and Pad (which feeds it) are never offered; folders without a destination give
    // no sub-menu.
    EXPECT_EQ (tracksPart, "Track 1 [2]\nTrack 2 (Bass) [3]");
    EXPECT_TRUE (menu.startsWith ("(Default audio output) [100000]"));

    // For Pad, Keys is offered inside its folder (ticked: Pad feeds it).
    const auto padMenu = describe (TrackOutputComp::createDestinationMenu ({ &pad }));
    EXPECT_TRUE (padMenu.contains ("Outer >\n  Track 3 (Keys) [4] (ticked)")) << padMenu;
    EXPECT_FALSE (padMenu.contains ("Middle"));

    // Choosing: a track by its number plus one; a loop, an unknown track or device, nothing.
    TrackOutputComp::handleDestinationMenuResult (3, { &keys });
    EXPECT_EQ (keys.getOutput().getDestinationTrack(), &audio ("Bass"));
    TrackOutputComp::handleDestinationMenuResult (5, { &keys });           // Pad: a loop
    TrackOutputComp::handleDestinationMenuResult (77, { &keys });
    TrackOutputComp::handleDestinationMenuResult (100000 + 500, { &keys });
    EXPECT_EQ (keys.getOutput().getDestinationTrack(), &audio ("Bass"));
    TrackOutputComp::handleDestinationMenuResult (100000, { &keys });
    EXPECT_EQ (keys.getOutput().getDestinationTrack(), nullptr);

    // The row's summary: one shared destination, two different ones, or none of the list.
    TrackOutputComp one (sel ({ "Pad" }));
    EXPECT_EQ (one.getDestinationText(), "Track 3 (Keys)");
    TrackOutputComp sameDefault (sel ({ "Keys", "Bass" }));
    EXPECT_EQ (sameDefault.getDestinationText(), "(Default audio output)");

    keys.getOutput().setOutputToTrack (&audio ("Track 1"));
    TrackOutputComp both (sel ({ "Keys", "Bass" }));
    EXPECT_EQ (both.getDestinationText(), "<Multiple outputs>");

    audio ("Bass").getOutput().setOutputByName ("A device that has gone");
    TrackOutputComp gone (sel ({ "Bass" }));
    EXPECT_EQ (gone.getDestinationText(), "<No outputs>");
}

TEST_F (TrackKindPanelsTest, ImageRowShowsTheSharedImageAndTakesOnlyReadableImages)
{
    open (track ("A", automation ("Auto")) + track ("B"));
    const auto names = ImageLibrary::getBuiltInImageNames();
    ASSERT_GE (names.size(), 2);

    TrackImagePropertyComp row (sel ({ "A", "B" }));
    auto& image = row.getImageComp();
    EXPECT_EQ (image.getMessage(), "None");

    // One image among tracks without one is the one shown; two different ones are not.
    trackNamed ("A").setImageIdOrData ("id:" + names[0]);
    image.refresh();
    EXPECT_EQ (image.getMessage(), "");
    EXPECT_TRUE (image.isImageShown());

    trackNamed ("B").setImageIdOrData ("id:" + names[1]);
    image.refresh();
    EXPECT_EQ (image.getMessage(), "Multiple Images");
    EXPECT_FALSE (image.isImageShown());

    trackNamed ("B").setImageIdOrData ("  ");       // blank counts as none
    image.refresh();
    EXPECT_EQ (image.getImageId(), "id:" + names[0]);

    // A drop on an automation and an audio track gives the picture to the audio track alone.
    auto folderOfFiles = juce::File::createTempFile ("images");
    folderOfFiles.createDirectory();
    auto png = folderOfFiles.getChildFile ("dot.png");
    {
        juce::Image dot (juce::Image::ARGB, 4, 4, true);
        juce::FileOutputStream out (png);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (dot, out));
    }

    TrackImagePropertyComp mixed (sel ({ "Auto", "B" }));
    mixed.getImageComp().filesDropped ({ png.getFullPathName() }, 1, 1);
    const auto dropped = trackNamed ("B").state[IDs::imageIdOrData].toString();
    EXPECT_TRUE (ImageLibrary::getImageForReference (dropped).isValid());
    EXPECT_TRUE (trackNamed ("Auto").state[IDs::imageIdOrData].toString().isEmpty());

    // Refused: a file no image format reads by its name, an empty one, a cut-off one.
    auto text = folderOfFiles.getChildFile ("notes.txt");
    text.replaceWithText ("hello");
    EXPECT_FALSE (image.isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_TRUE (image.isInterestedInFileDrag ({ png.getFullPathName() }));

    auto empty = folderOfFiles.getChildFile ("empty.png");
    empty.create();
    juce::MemoryBlock whole;
    png.loadFileAsData (whole);
    auto truncated = folderOfFiles.getChildFile ("cut.png");
    truncated.replaceWithData (whole.getData(), whole.getSize() / 2);

    for (auto& bad : { empty, truncated, text })
    {
        SCOPED_TRACE (bad.getFileName());
        EXPECT_TRUE (TrackImagePropertyComp::createReferenceForImageFile (bad).isEmpty());
        mixed.getImageComp().filesDropped ({ bad.getFullPathName() }, 1, 1);
        EXPECT_EQ (trackNamed ("B").state[IDs::imageIdOrData].toString(), dropped);
    }

    // A damaged picture kept in an Edit shows as none (the toolkit's loader would end the program).
    juce::MemoryBlock cut;
    truncated.loadFileAsData (cut);
    EXPECT_FALSE (ImageLibrary::getImageForReference (cut.toBase64Encoding()).isValid());
    EXPECT_TRUE (ImageLibrary::getImageForReference (dropped).isValid());

    folderOfFiles.deleteRecursively();
}

//==============================================================================
TEST_F (TrackKindPanelsTest, RenderingCoversHeardSubTracksOnceAndRefusesAnEmptyList)
{
    open (folder ("F", track ("C") + track ("M", {}) + folder ("G", track ("D"))) + track ("A"));
    trackNamed ("M").setMute (true);
    trackNamed ("G").setMute (true);

    // The folder's heard tracks, each once though C is also selected; muting by a folder counts.
    juce::Array<Track*> chosen { &trackNamed ("F"), &trackNamed ("C") };
    juce::StringArray names;

    for (auto* t : TrackPanelMenus::getTracksToRender (chosen))
        names.add (t->getName());

    EXPECT_EQ (names.joinIntoString (","), "F,C");

    auto result = TrackSelectableClass::renderTracks ({}, false, 0.0, 1.0, edit->getViewState());
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "No valid tracks to render");
}

TEST_F (TrackKindPanelsTest, AFreezeOneTrackRefusesDoesNotStopTheOthers)
{
    open (track ("A") + track ("Feeder", "<OUTPUTDEVICES><DEVICE name=\"track 1\"/></OUTPUTDEVICES>") + track ("B"));

    services.addAnswer (1);     // together
    set (sel ({ "Feeder", "B" }), "Freeze Track", {});

    EXPECT_FALSE (trackNamed ("Feeder").isFrozen (Track::anyFreeze));
    EXPECT_TRUE (trackNamed ("B").isFrozen (Track::groupFreeze));
}

} // namespace fervaline_test

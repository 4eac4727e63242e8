/*
 * Drives the track properties pane and the routines behind it, starting from small Edits that the
 * fixture's open() builds from XML fragments. Some tests select tracks by name, then click or type
 * in the rows the pane shows. Others call set, get, deleteSelected or the preset functions
 * directly on a selection list. The pane follows the model through posted messages, so a test has
 * to deliver those before it reads a row. Menus and questions are answered from a queue in
 * services, which must be filled before the action that asks, and services also records what was
 * shown.
 */
#include "TrackPanelFixture.h"

#include "ui/propertypanels/EditAndCompSelectableClasses.h"
#include "ui/propertypanels/SelectedObjects.h"
#include "projects/TrackPresets.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>

namespace fervaline_test
{

//==============================================================================
TEST_F (TrackPanelTest, SelectingATrackShowsItsRowsAndTypingANameRenamesItWithUndo)
{
    open (track ("Bass") + track ("Keys"));
    select ({ "Bass" });

    // An assertion, not an expectation: the rest of the test looks up rows in this panel and
    // cannot go on without one.
    ASSERT_NE (holder->getPanel(), nullptr);
    EXPECT_EQ (holder->getTabButton (0)->getName(), trackNamed ("Bass").getDescription());

    auto& box = rowNamed<StringPropertyComp> (*holder, "Name").getTextBox();
    EXPECT_EQ (box.getText(), "Bass");

    box.selectAll();
    typeText (box, "Drums");
    ASSERT_EQ (box.getText(), "Drums");
    pressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (deliverPendingMessages());
    // The rename must leave the track where it was. Bass was opened just before Keys, so the index
    // of Drums has to be that of Keys minus one.
    EXPECT_EQ (collectAllTracks (*edit).indexOf (&trackNamed ("Drums")), collectAllTracks (*edit).indexOf (&trackNamed ("Keys")) - 1);
    // Ends the rename's undo step here, so that the single undo further down takes back the name
    // and nothing that follows.
    closeUndoStep();

    // Mute through its toggle row (a switch: the engine keeps it out of undo).
    auto& mute = rowNamed<ButtonPropertyComp> (*holder, "Mute/Unmute").getButton();
    MouseDriver (mute, &services).click (mute.getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (trackNamed ("Drums").isMuted (false));
    EXPECT_FALSE (trackNamed ("Keys").isMuted (false));

    // The rows follow the model: undoing the rename shows the old name again.
    edit->getUndoManager().undo();
    // The model has the old name as soon as undo returns. The pane catches up only once the
    // pending messages are delivered, and its row is then looked up again rather than reached
    // through the earlier box reference.
    EXPECT_EQ (trackNamed ("Bass").getName(), "Bass");
    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_EQ (rowNamed<StringPropertyComp> (*holder, "Name").getTextBox().getText(), "Bass");
    // Still on, because the undo took back only the rename and the mute is not part of the undo
    // history.
    EXPECT_TRUE (rowNamed<ButtonPropertyComp> (*holder, "Mute/Unmute").getButton().getToggleState());

    // A change made behind the pane's back shows too.
    trackNamed ("Bass").setMute (false);
    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_FALSE (rowNamed<ButtonPropertyComp> (*holder, "Mute/Unmute").getButton().getToggleState());
}

TEST_F (TrackPanelTest, RowsAndTooltipsFollowTheSelection)
{
    open (track ("A") + track ("B") + folder ("F", track ("C")));

    struct Case
    {
        std::initializer_list<const char*> selection;
        const char* nameTooltip;
        bool showsTags;
    };

    const Case cases[] =
    {
        { { "A" },        "Name of the track",              true },
        { { "A", "B" },   "Rename all the selected tracks", true },
        { { "A", "F" },   "Rename all the selected tracks", false },    // the types differ
        { { "F" },        "Name of the track",              false },    // no audio track
    };

    for (auto& c : cases)
    {
        select (c.selection);
        // Joins the names into a label such as "A,B", so that a failure inside the loop says which
        // selection it belongs to.
        const auto shown = juce::StringArray (c.selection.begin(), (int) c.selection.size()).joinIntoString (",");
        SCOPED_TRACE (shown);

        auto& set = holder->getPanel()->getPropertySet();
        EXPECT_EQ (set.findComponent ("Name")->getTooltip(), c.nameTooltip);
        // findComponent gives null for a row that is not there, so one comparison covers both the
        // shown and the hidden case.
        EXPECT_EQ (set.findComponent ("Tags") != nullptr, c.showsTags);
        EXPECT_EQ (set.findComponent ("Delete")->getTooltip(),
                   c.selection.size() == 1 ? "Delete this track" : "Delete all the selected tracks");
    }
}

TEST_F (TrackPanelTest, SettersActOnEverySelectedTrackAndRefuseWhatTheyCannotUse)
{
    auto& e = open (track ("A") + track ("B") + track ("C"));
    // The list is made once from the names and then holds the tracks themselves, so it still works
    // after the Name setter below has renamed both of them.
    const auto ab = selectionOf ({ "A", "B" });
    auto& c = trackNamed ("C");
    // Taken before any setter runs, to show later that the track outside the selection kept its
    // colour.
    const auto cColour = c.getColour();

    // The text is eight hex digits in the order alpha, red, green, blue: ff 00 ff 00 is opaque
    // green.
    set (ab, "Colour", "ff00ff00");
    EXPECT_EQ (trackNamed ("A").getColour(), juce::Colour (0xff00ff00));
    EXPECT_EQ (trackNamed ("B").getColour(), juce::Colour (0xff00ff00));
    EXPECT_EQ (c.getColour(), cColour);
    EXPECT_EQ (get (ab, "Colour").toString(), "ff00ff00");

    // Texts that are not a whole ARGB value change nothing.
    for (auto* bad : { "", "ff00ff", "ff00ff0000", "xyz00000", "red", "12abc" })
    {
        SCOPED_TRACE (bad);
        set (ab, "Colour", bad);
        // The green set above is the witness. The rejected texts have the wrong length (none, six,
        // ten, three or five characters) or, like "xyz00000", the right length but characters that
        // are not hex digits.
        EXPECT_EQ (trackNamed ("A").getColour(), juce::Colour (0xff00ff00));
    }

    set (ab, "Tags", "drums, loud things");
    EXPECT_EQ (get (ab, "Tags").toString(), "drums, loud things");

    // Track names are cut at 64 characters.
    set (ab, "Name", juce::String::repeatedString ("x", 100));
    // The look-up by a name of 64 characters already depends on the cut: 100 were given, and the
    // track is found under the first 64.
    EXPECT_EQ (trackNamed (juce::String::repeatedString ("x", 64)).getName().length(), 64);

    // A request that carries no Edit does nothing.
    set ({ &c }, "Name", "Lost", false);
    EXPECT_EQ (c.getName(), "C");

    // Unknown keys read as void, for tracks and for anything else.
    EXPECT_TRUE (get ({ &c }, "Nonsense").isVoid());
    // The Edit stands in for an object that is not a track. Even a key that tracks do know, such
    // as "Name", must read as void for it.
    EXPECT_TRUE (get ({ &e }, "Name").isVoid());
}

TEST_F (TrackPanelTest, TheDeleteButtonDeletesTheSelectedTracksInOneUndoStep)
{
    open (track ("A") + track ("B") + track ("C"));
    // Leaves B unselected between the two, so the deletion must skip over a track and the undo
    // must put one back on each side of it.
    select ({ "A", "C" });

    auto& button = rowNamed<ButtonPropertyComp> (*holder, "Delete").getButton();
    EXPECT_EQ (button.getName(), "Delete Track");
    MouseDriver (button, &services).click (button.getLocalBounds().getCentre().toFloat());

    EXPECT_EQ (userTracks (*edit), "B");
    closeUndoStep();

    // The pane lost its objects with them.
    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_EQ (holder->getPanel(), nullptr);

    edit->getUndoManager().undo();
    // One undo brings back both tracks in their old places. Were each deletion a step of its own,
    // only one of them would return.
    EXPECT_EQ (userTracks (*edit), "A,B,C");
}

TEST_F (TrackPanelTest, CreatePresetOffersThePartsOfTheTrackAndStoresTheChosenOne)
{
    open (track ("Bass", "<FILTER type=\"volume\"/><FILTER type=\"level\"/>"));
    select ({ "Bass" });

    juce::SharedResourcePointer<PresetLibrary> presets;
    // The library has to finish loading before its presets are counted. Entries arriving later
    // would shift the indexes used below.
    ASSERT_TRUE (pumpUntil ([&] { return presets->isLoaded(); }));
    // Also the index of the next preset stored, as new ones go to the end. With 5 presets here,
    // the three saves below land at 5, 6 and 7, which are before, before + 1 and before + 2.
    const auto before = presets->getState().getNumChildren();

    juce::String shownName;
    presets->setDetailsQuestion ([&] (PresetLibrary::Details& d) { shownName = d.name; return true; });

    auto& button = rowNamed<ButtonPropertyComp> (*holder, "Create Preset<p>").getButton();
    auto press = [&] (int menuAnswer)
    {
        // Clearing first means the items read after a press belong to that press alone. The answer
        // is queued before the click, since the click is what opens the menu.
        services.clearShownItems();
        services.addAnswer (menuAnswer);
        MouseDriver (button, &services).click (button.getLocalBounds().getCentre().toFloat());
    };

    // "Track plugins": the plug-ins in order, as one preset tagged "Plugin".
    press (TrackPresets::trackPluginsID);
    ASSERT_EQ (presets->getState().getNumChildren(), before + 1);
    auto saved = presets->getState().getChild (before);
    EXPECT_EQ (shownName, "Plugins: Bass");
    EXPECT_EQ (saved["tags"].toString(), "Plugin");
    // At least two, not exactly two: the checks below concern the first two children and their
    // order, and a track may hold further plug-ins.
    ASSERT_GE (saved.getNumChildren(), 2);
    EXPECT_EQ (saved.getChild (0)["type"].toString(), "volume");
    EXPECT_EQ (saved.getChild (1)["type"].toString(), "level");

    auto menu = services.getShownItems();
    ASSERT_FALSE (menu.empty());
    EXPECT_EQ (menu[0].kind, "menu");

    // "Track inputs" is the track without its children; dismissing the menu saves nothing.
    press (TrackPresets::trackInputsID);
    ASSERT_EQ (presets->getState().getNumChildren(), before + 2);
    EXPECT_EQ (presets->getState().getChild (before + 1).getChild (0).getNumChildren(), 0);
    EXPECT_EQ (presets->getState().getChild (before + 1)["tags"].toString(), "Inputs");

    // Answer 0 stands for a dismissed menu, so the count stays at the two presets stored so far.
    press (0);
    EXPECT_EQ (presets->getState().getNumChildren(), before + 2);

    // "Track outputs": the track's OUTPUTDEVICES; an id outside the menu makes nothing.
    press (TrackPresets::trackOutputsID);
    ASSERT_EQ (presets->getState().getNumChildren(), before + 3);
    EXPECT_TRUE (presets->getState().getChild (before + 2).getChild (0).hasType ("OUTPUTDEVICES"));
    EXPECT_FALSE (TrackPresets::createTrackPreset (trackNamed ("Bass"), 499).preset.isValid());
    // Removes the question, which refers to the local shownName. The library is a shared object
    // and can live on after this test if something else holds it.
    presets->setDetailsQuestion ({});
}

// A save that finds nothing to keep says "Empty Preset", asks for no details and stores
// nothing: "Track plugins" of a track whose plug-ins were all deleted, and plug-ins of a panel
// whose selection went. The inputs of that same track are always something (the track itself),
// and the plug-ins of a track that has them are saved: the controls.
TEST_F (TrackPanelTest, SavingNothingSaysEmptyPresetAndStoresNothing)
{
    juce::SharedResourcePointer<PresetLibrary> presets;
    ASSERT_TRUE (pumpUntil ([&] { return presets->isLoaded(); }));
    int asked = 0;
    presets->setDetailsQuestion ([&] (PresetLibrary::Details&) { ++asked; return true; });

    struct Case
    {
        const char* name;
        int command;                // 0: the plug-ins of no plug-in, as a panel saves them
        bool pluginsDeleted;
        // The expected outcome, from which all the checks follow: an empty save returns false,
        // stores nothing, asks nothing and gives one warning. Any other save returns true, stores
        // one preset, asks once and gives no warning.
        bool empty;
    };

    const Case cases[] = {
        { "plug-ins of a track that has some", TrackPresets::trackPluginsID, false, false },
        { "plug-ins of a track without any",   TrackPresets::trackPluginsID, true,  true },
        { "inputs of a track without any",     TrackPresets::trackInputsID,  true,  false },
        { "a panel's plug-ins, none left",     0,                            false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case opens its own Edit, so plug-ins deleted in one case are present again in the
        // next. The track must be looked up after this, not carried over.
        open (track ("Bass", "<FILTER type=\"volume\"/><FILTER type=\"level\"/>"));
        auto& bass = dynamic_cast<AudioTrack&> (trackNamed ("Bass"));

        if (c.pluginsDeleted)
            bass.getPluginList().removeAllFilters();

        // Measured anew for each case, because the library and the question counter are shared by
        // the whole loop and the cases that do save add to both.
        const auto before = presets->getState().getNumChildren();
        const auto askedBefore = asked;
        services.clearShownItems();

        const bool saved = c.command != 0 ? TrackPresets::saveTrackPreset (*presets, bass, c.command)
                                          : TrackPresets::savePluginsAsPreset (*presets, { nullptr });

        EXPECT_EQ (saved, ! c.empty);
        EXPECT_EQ (presets->getState().getNumChildren(), before + (c.empty ? 0 : 1));
        EXPECT_EQ (asked, askedBefore + (c.empty ? 0 : 1));

        int warnings = 0;

        for (auto& shown : services.getShownItems())
        {
            if (shown.kind == "warning")
            {
                ++warnings;
                EXPECT_EQ (shown.title, "Empty Preset");
                EXPECT_EQ (shown.text, "The chosen items contained nothing that can be saved as a preset.");
            }
        }

        EXPECT_EQ (warnings, c.empty ? 1 : 0);
    }

    presets->setDetailsQuestion ({});
}

TEST_F (TrackPanelTest, DeletingAFolderWithItsChildDeletesEachOnceAndKeepsMarkerTracks)
{
    open ("<MARKERTRACK name=\"Markers\" mediaId=\"1234/9\"/>" + folder ("F", track ("C")) + track ("D"));

    trackClass().deleteSelected (selectionOf ({ "F", "C", "Markers" }), false);

    juce::StringArray left;

    // Goes through all tracks, since the list from userTracks leaves marker tracks out: it reads
    // "D" while Markers is still in the Edit.
    for (auto* t : collectAllTracks (*edit))
        left.add (t->getName());

    EXPECT_EQ (userTracks (*edit), "D");
    EXPECT_TRUE (left.contains ("Markers"));
}

TEST_F (TrackPanelTest, DeletingATrackWhoseLfoDrivesAnotherTracksParameterAsksFirst)
{
    open (track ("A") + track ("B"));
    auto& a = trackNamed ("A");
    auto& b = trackNamed ("B");
    auto* lfo = a.addNewLFO (0, nullptr);
    b.addNewLFO (0, nullptr);
    juce::Array<AutomatableParameter*> params;
    b.getAllAutomatableParams (params);
    ASSERT_NE (lfo, nullptr);
    ASSERT_FALSE (params.isEmpty());
    // Makes the link between the tracks: the parameter belongs to B, its LFO to A. Deleting A
    // alone would take the source away from a parameter that stays.
    params.getFirst()->setLFOSource (lfo);

    services.clearShownItems();
    services.addAnswer (0);   // Cancel
    trackClass().deleteSelected ({ &a }, false);
    EXPECT_EQ (userTracks (*edit), "A,B");

    auto shown = services.getShownItems();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Delete Tracks?");

    // Control: deleting both asks nothing, since no parameter outside them is left without its LFO.
    services.clearShownItems();
    trackClass().deleteSelected ({ &a, &b }, false);
    EXPECT_TRUE (services.getShownItems().empty());
    EXPECT_EQ (userTracks (*edit), "");
}

TEST_F (TrackPanelTest, KeyboardMovesTheSelectionAmongTheShownTracks)
{
    open (track ("T1") + track ("T2") + track ("T3") + track ("T4") + track ("T5") + track ("T6") + folder ("F", track ("Child")));

    struct Case
    {
        std::initializer_list<const char*> from;
        // As the cases below show: 0 goes up from the first selected track, 1 down from the last,
        // 2 to the parent, 3 to the child, 4 to the top, 5 to the end and 6 selects everything.
        // With add set, the tracks passed on the way join the old selection, which stays in front:
        // 4 from T3 gives T3,T2,T1.
        int direction;
        bool add;
        const char* expected;
    };

    const Case cases[] =
    {
        { { "T2", "T5" },   1, false, "T6" },
        { { "T2", "T5" },   0, false, "T1" },
        { { "T1" },         0, false, "above T1" },    // the marker track above it
        { { "Child" },      2, false, "F" },
        { { "T3" },         2, false, "" },            // no parent: cleared
        { { "F" },          3, false, "Child" },
        { { "T4" },         4, false, "T1" },
        { { "T3" },         4, true,  "T3,T2,T1" },
        { { "T5" },         5, true,  "T5,T6,F,Child" },
        { { "T2" },         6, false, "T2,T1,T3,T4,T5,T6,F,Child" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.direction) + " from " + juce::StringArray (c.from.begin(), (int) c.from.size()).joinIntoString (","));
        select (c.from);
        manager->selectOtherObjects (c.direction, c.add);

        juce::StringArray selected;

        // Reads the names in selection order, not track order, so the expected texts also fix
        // which track was selected first.
        for (auto* s : manager->getSelectedObjects())
            if (auto* t = dynamic_cast<Track*> (s))
                selected.add (t->getName());

        juce::String expected (c.expected);

        if (expected == "above T1")
        {
            const auto all = collectAllTracks (*edit);
            // "above T1" is only a marker in the table. The real name is read from the Edit, as
            // the track just before T1 in the full list.
            expected = all[all.indexOf (&trackNamed ("T1")) - 1]->getName();
        }

        EXPECT_EQ (selected.joinIntoString (","), expected);
    }
}

TEST_F (TrackPanelTest, CopyingAFolderWithItsChildGivesOneTrackTree)
{
    open (folder ("F", track ("C")) + track ("D"));

    SelectableClass::AddClipboardEntryParams p;
    p.items = selectionOf ({ "F", "C" });
    p.edit = edit.get();
    trackClass().addClipboardEntriesFor (p);

    ASSERT_EQ (p.list.size(), 1);
    auto& trackSet = *p.list.getFirst();
    EXPECT_EQ (trackSet.getTagName(), "TRACKSET");
    EXPECT_EQ (trackSet.getStringAttribute ("name"), "1 Track");
    // Two tracks were selected, but C already lies inside F. Only the outermost tree becomes an
    // entry, which is also why the name counts one track.
    ASSERT_EQ (trackSet.getNumChildElements(), 1);
    EXPECT_EQ (trackSet.getChildElement (0)->getTagName(), "FOLDERTRACK");

    // An independent reader finds the Edit file's own track trees in it.
    auto file = appDataFolder.getChildFile ("trackset.xml");
    ASSERT_TRUE (file.replaceWithText (trackSet.toString()));
    int exitCode = -1;
    // Prints the root tag, its name and, for each child, the tag, the name and the names of the
    // tracks directly inside it. The program's output goes into the failure message if the exit
    // code is not 0.
    const auto out = runProgram ({ "python3", "-c",
                                   "import sys, xml.etree.ElementTree as E\n"
                                   "r = E.parse(sys.argv[1]).getroot()\n"
                                   "print(r.tag, r.get('name'), [(c.tag, c.get('name'), [g.get('name') for g in c if g.tag == 'TRACK']) for c in r])",
                                   file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << out;
    EXPECT_EQ (out.trim(), "TRACKSET 1 Track [('FOLDERTRACK', 'F', ['C'])]");

    // Nothing selected in the Edit: no entry.
    SelectableClass::AddClipboardEntryParams none;
    // The Edit is set here, so the empty list below results from having no items and not from a
    // missing Edit.
    none.edit = edit.get();
    trackClass().addClipboardEntriesFor (none);
    EXPECT_EQ (none.list.size(), 0);
}

TEST_F (TrackPanelTest, CreateFolderContainingMovesOnlyTheOutermostTracksInOrder)
{
    open (track ("A") + folder ("F", track ("C")) + track ("D"));

    set (selectionOf ({ "F", "C", "D" }), "Create Folder Containing", "Create Folder Containing");

    // userTracks puts one ">" before a name for each folder around it. The expected text has the
    // form "A,new folder,>F,>>C,>D", which is five entries.
    auto tree = juce::StringArray::fromTokens (userTracks (*edit), ",", {});

    // The new folder stands where F stood and holds F (with C inside) and D, in that order.
    ASSERT_EQ (tree.size(), 5);
    EXPECT_EQ (tree[0], "A");
    EXPECT_NE (tree[1], "F");
    EXPECT_EQ (tree[2], ">F");
    EXPECT_EQ (tree[3], ">>C");
    EXPECT_EQ (tree[4], ">D");
}

TEST_F (TrackPanelTest, SelectionRoutinesKeepOrderAndDropRepeats)
{
    open (track ("A") + folder ("F", track ("C")));
    auto& a = trackNamed ("A");
    auto& f = trackNamed ("F");
    auto& c = trackNamed ("C");

    // Mixes in a null, a repeat and an object that is not a track. Going through it in order, F, A
    // and C are kept, while the null, the second F and the Edit drop out.
    const SelectableList selection { &f, nullptr, &a, &f, edit.get(), &c };

    EXPECT_EQ (getSelectedTracks (selection), (juce::Array<Track*> { &f, &a, &c }));
    EXPECT_EQ (getSelectedAudioTracks (selection).size(), 2);
    EXPECT_TRUE (isAnySelectedAudioTrack (selection));
    EXPECT_FALSE (isAnySelectedAudioTrack ({ &f, edit.get() }));
    EXPECT_EQ (getFirstSelectedObjectAs<FolderTrack> (selection), &f);
    EXPECT_EQ (getFirstSelectedObjectAs<AudioTrack> (selection), nullptr);     // only the first counts
    EXPECT_EQ (getFirstSelectedObjectAs<AudioTrack> ({}), nullptr);
}

TEST_F (TrackPanelTest, TheRegistryAnswersInItsOrder)
{
    open (track ("A"));

    EXPECT_EQ (SelectableClass::findClassFor (nullptr), nullptr);
    EXPECT_NE (dynamic_cast<TrackSelectableClass*> (SelectableClass::findClassFor (&trackNamed ("A"))), nullptr);

    // The Edit itself has its own panel.
    EXPECT_NE (dynamic_cast<EditSelectableClass*> (SelectableClass::findClassFor (edit.get())), nullptr);

    // Tracks come after edit-window items and before the settings pages and dialogs: the
    // registrations made here are the last ones of the list, the track's among them.
    auto& all = SelectableClass::getClassInstances();
    // Stays -1 if no entry accepts the track, which the assertion below then catches. The loop
    // keeps the first match, so later entries that would also accept it do not count.
    int trackEntry = -1;

    for (int i = 0; i < all.size(); ++i)
        if (all[i]->getClassForObject (&trackNamed ("A")) != nullptr && trackEntry < 0)
            trackEntry = i;

    ASSERT_GE (trackEntry, 1);
    // At least two entries must follow the track's. In a list of 10 the last index allowed is 7,
    // with 8 and 9 after it.
    EXPECT_LT (trackEntry, all.size() - 2);
}

TEST_F (TrackPanelTest, TheFreezeButtonOffersBothFreezesAndUnfreezesAMostlyFrozenSelection)
{
    open (track ("A") + track ("B") + track ("C", "<OUTPUTDEVICES><DEVICE name=\"track 1\"/></OUTPUTDEVICES>"));
    const auto ab = selectionOf ({ "A", "B" });
    auto frozenKinds = [&]
    {
        juce::String s;

        for (auto* name : { "A", "B", "C" })
        {
            auto& t = trackNamed (name);
            // Two characters for each track: g for the Edit-wide freeze, i for the track's own, a
            // dash where it is off. "g- g- --" means A and B are frozen together and C is not.
            s << (t.isFrozen (Track::groupFreeze) ? "g" : "-") << (t.isFrozen (Track::individualFreeze) ? "i" : "-") << " ";
        }

        return s.trim();
    };

    // Dismissed: nothing changes.
    set (ab, "Freeze Track", {});
    EXPECT_EQ (frozenKinds(), "-- -- --");

    // "Freeze the selected tracks together": the Edit-wide freeze, with playback suspended meanwhile.
    services.addAnswer (1);
    set (ab, "Freeze Track", {});
    EXPECT_EQ (frozenKinds(), "g- g- --");
    EXPECT_FALSE (edit->playbackRebuildInProgress);

    // Mostly frozen: the button unfreezes without asking.
    set (ab, "Freeze Track", {});
    // No answer was queued for this press. Had a menu come up, it would have counted as dismissed
    // and the tracks would still be frozen.
    EXPECT_EQ (frozenKinds(), "-- -- --");

    // A track that feeds another refuses, with the engine's message.
    services.addAnswer (1);
    set (selectionOf ({ "C" }), "Freeze Track", {});
    EXPECT_EQ (frozenKinds(), "-- -- --");
    bool refused = false;

    // Searches the whole list, because the items shown by the earlier presses were not cleared and
    // the refusal need not come first.
    for (auto& item : services.getShownItems())
        refused = refused || (item.kind == "bubble" && item.text.contains ("can't themselves be frozen"));

    EXPECT_TRUE (refused);
}

TEST_F (TrackPanelTest, SummariesCountWhatThePartsSay)
{
    open (track ("A") + track ("B") + track ("C") + folder ("F", track ("D")));
    auto tracks = getSelectedAudioTracks (selectionOf ({ "A", "B", "C" }));
    auto abc = selectionOf ({ "A", "B", "C" });

    // Edit-wide freezes: a track's own freeze of these clipless tracks would find nothing to render.
    tracks[0]->setFrozen (true, Track::groupFreeze);
    EXPECT_EQ (get (abc, "Freeze Track").toString(), "Freeze Tracks<p>");

    tracks[1]->setFrozen (true, Track::groupFreeze);
    // The text follows the majority: with one of three frozen the button still offers to freeze,
    // with two of three it offers to unfreeze. A alone is one of one, hence the singular text
    // below.
    EXPECT_EQ (get (abc, "Freeze Track").toString(), "Unfreeze Tracks");
    EXPECT_EQ (get (selectionOf ({ "A" }), "Freeze Track").toString(), "Unfreeze Track");

    // Audio tracks inside a selected folder count; the folder itself does not.
    EXPECT_EQ (TrackSelectableClass::getSelectedAudioTracksWithSubTracks (selectionOf ({ "F", "A" })).size(), 2);

    EXPECT_EQ (get (abc, "Render Track<p>").toString(), "Render Tracks<p>");
    EXPECT_EQ (get (selectionOf ({ "A" }), "Render Track<p>").toString(), "Render Track<p>");
    EXPECT_EQ (TrackSelectableClass::getSharedCompGroup (abc), -1);
    // Puts only the third track into a group. Until now all three shared "no group", reported as
    // -1; now they differ, reported as -2 and shown as "<Multiple Groups>".
    tracks[2]->state.setProperty (IDs::compGroup, 1, nullptr);
    EXPECT_EQ (TrackSelectableClass::getSharedCompGroup (abc), -2);
    EXPECT_EQ (get (abc, "Comp Group").toString(), "<Multiple Groups>");
}

// One audio track outside a folder offers the comp-view switches; the chosen item flips its
// switch in the view.
TEST_F (TrackPanelTest, OneTopLevelAudioTrackOffersTheTrackCompSwitches)
{
    open (track ("A") + track ("B") + folder ("F", track ("C")));

    struct Case { std::initializer_list<const char*> selection; bool offered; };

    for (auto& c : { Case { { "A" }, true }, Case { { "A", "B" }, false }, Case { { "C" }, false }, Case { { "F" }, false } })
    {
        SCOPED_TRACE (juce::StringArray (c.selection.begin(), (int) c.selection.size()).joinIntoString (","));
        select (c.selection);
        EXPECT_EQ (holder->getPanel()->getPropertySet().findComponent ("Show Track Comp Editor<p>") != nullptr, c.offered);
    }

    auto& view = edit->getViewState();
    // The switch has to start off, otherwise the flip made by menu item 3 could not be told from
    // the initial state.
    ASSERT_FALSE (view.trackCompsVisible.get());
    services.addAnswer (3);
    set (selectionOf ({ "A" }), "Show Track Comp Editor<p>", {});
    EXPECT_TRUE (view.trackCompsVisible.get());

    services.addAnswer (0);     // dismissed: nothing
    set (selectionOf ({ "A" }), "Show Track Comp Editor<p>", {});
    // Still on: a dismissed menu must not flip the switch back.
    EXPECT_TRUE (view.trackCompsVisible.get());
}

} // namespace fervaline_test

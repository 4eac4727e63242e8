/*
 * Copies clips, tracks, automation, tempo items and plugins to the clipboard, or builds the same
 * XML by hand, and checks what pasting makes of it. The fixture opens one Edit from a project
 * item, gives it a selection manager and replaces the application services, so that notices can be
 * read back and dialog answers queued beforehand. Copying goes from the selection through the
 * registered clip class into clipboard entries. Pasting goes either through Edit::paste and the
 * commands, which work from the clipboard, or straight to pasteClipSet, pasteTrackSet and
 * pasteAutomationSet with a given set, target track and, for clips and automation, a time.
 */
#include "../../project/fervaline_ProjectTestFixture.h"
#include "fervaline_engine/model/edit/fervaline_ClipSetEntries.h"
#include "fervaline_engine/model/edit/fervaline_ClipboardCommands.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSetting.h"
#include "fervaline_engine/model/tempo/fervaline_TimeSigSetting.h"
#include "fervaline_engine/model/tempo/fervaline_PitchSetting.h"
#include "fervaline_engine/model/edit/fervaline_LFO.h"
#include "fervaline_engine/model/edit/fervaline_LFOList.h"
#include "fervaline_engine/model/clips/fervaline_AudioClipBase.h"
#include "fervaline_engine/model/clips/fervaline_MarkerClip.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/model/tracks/fervaline_FolderTrack.h"
#include "fervaline_engine/model/tracks/fervaline_MarkerTrack.h"
#include "fervaline_engine/model/tracks/fervaline_TrackOutput.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/model/automation/fervaline_AutomationCurve.h"
#include "fervaline_engine/plugins/fervaline_AudioFilter.h"
#include "fervaline_engine/project/fervaline_Project.h"
#include "fervaline_engine/selection/fervaline_Clipboard.h"
#include "fervaline_engine/selection/fervaline_SelectableClass.h"
#include "fervaline_engine/selection/fervaline_SelectableUpdateTimer.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

#include <cmath>

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
/** Copies selected clips as the clip components will: the whole timeline, or the marks. */
struct CopyingClipClass  : public SelectableClass
{
    void addClipboardEntriesFor (AddClipboardEntryParams& p) override
    {
        // The range decides what is copied: with the defaults clips go over whole, while a
        // narrower range cuts them to the marks.
        addClipSetEntries (p.items, p.list, rangeStart, rangeEnd);
    }

    double rangeStart = 0.0, rangeEnd = wholeTimelineEnd;
};

/** An Edit item "Song" of a listed project, opened, with a selection manager on its view and
    clips copied through a registered clip class. */
class EditPaste  : public ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // The services go in before the project and the Edit are made, so both are created and
        // destroyed with this test's services in place. The previous instance is kept for TearDown
        // to put back.
        previousServices = ApplicationServices::setInstance (&services);
        SelectableUpdateTimer::getInstance();
        project = makeListedProject();
        ASSERT_NE (project, nullptr);
        clipClass = &registrations.add<CopyingClipClass, Clip>();
        // The clipboard is a singleton, so entries left by earlier code would otherwise be counted
        // by these tests.
        Clipboard::getInstance()->clear();
    }

    void TearDown() override
    {
        // The order matters: the selection refers to objects of the Edit and has to go before it,
        // and the previous services come back only when the Edit and project are released.
        selection.reset();
        edit.reset();
        Clipboard::deleteInstance();
        project = nullptr;
        ApplicationServices::setInstance (previousServices);
        ProjectTest::TearDown();
    }

    ProjectItem::Ptr addItem (const juce::String& fileName, const juce::String& type, const juce::String& content)
    {
        // The content is written to a file in the project's directory first, because an item is
        // made from a file that exists.
        return project->createNewItem (makeFile (project->getDirectory().getChildFile (fileName), content),
                                       type, fileName, {}, 1, false);
    }

    void openWith (const juce::String& body)
    {
        auto item = addItem ("Song.fervalineedit", "edit", "<EDIT>" + body + "</EDIT>");
        ASSERT_NE (item, nullptr);
        // The Edit is opened under its item's ID. The test that refuses an edit clip of this same
        // Edit compares against that ID.
        edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, item->getID(), item->getSourceFile());
        EXPECT_TRUE (deliverPendingMessages());
        selection = std::make_unique<SelectionManager>();
        selection->setEditViewState (&view(), edit.get());
        // Snapping would round the cursor and paste times, while the tests compare exact seconds.
        view().setSnapToTimecode (false);
    }

    /** Audio tracks T0 .. Tn-1, each with the given XML inside. */
    static juce::String tracks (int n, std::function<juce::String (int)> content = {})
    {
        juce::String s;

        // IDs count up in hex from 100, so T0 is 1/100 and T3 is 1/103. They are fixed, so a copy
        // that kept its source's ID would be noticed.
        for (int i = 0; i < n; ++i)
            s << "<TRACK name=\"T" << i << "\" mediaId=\"1/" << juce::String::toHexString (0x100 + i) << "\">"
              << (content ? content (i) : juce::String()) << "</TRACK>";

        return s;
    }

    static juce::String midiClip (double start, double length, const juce::String& extra = {})
    {
        return "<CLIP type=\"midi\" start=\"" + juce::String (start) + "\" length=\"" + juce::String (length)
                 + "\" " + extra + "><MIDISEQUENCE/></CLIP>";
    }

    EditViewState& view() const         { return edit->getViewState(); }

    Track* named (const juce::String& name) const
    {
        // Copies of tracks keep their names, so after a track paste a name can fit more than one
        // track. Tests that need a certain copy look it up by position or ID instead.
        return edit->findTrack ([&] (Track& t) { return t.getName() == name; });
    }

    ClipTrack* clipTrack (const juce::String& name) const   { return dynamic_cast<ClipTrack*> (named (name)); }

    const juce::XmlElement* entry (int i) const             { return Clipboard::getInstance()->getEntry (i); }

    /** Every clip of the Edit as "track@start+length". */
    juce::StringArray describeClips() const
    {
        juce::StringArray s;

        for (auto* t : edit->getClipTracks())
            if (dynamic_cast<AudioTrack*> (t) != nullptr)
                for (auto* c : t->getClips())
                    s.add (t->getName() + "@" + juce::String (c->getStart(), 3) + "+" + juce::String (c->getLength(), 3));

        return s;
    }

    void copyClips (juce::Array<Clip*> clips)
    {
        // Anything still selected, such as the clips of an earlier paste, would be copied along
        // with the given ones.
        selection->deselectAll();

        for (auto* c : clips)
            selection->addToSelection (c);

        // A failure here returns from this helper only, and the calling test carries on.
        ASSERT_TRUE (selection->copySelected());
    }

    HeadlessApplicationServices services;
    SelectableClass::Registrations registrations;
    // Points at the class that registrations.add made. Tests change its range through this
    // pointer, and it is not to be deleted here.
    CopyingClipClass* clipClass = nullptr;
    Project::Ptr project;
    std::unique_ptr<Edit> edit;
    std::unique_ptr<SelectionManager> selection;

private:
    ApplicationServices* previousServices = nullptr;
};
}

//==============================================================================
TEST_F (EditPaste, CopiedClipsArePlacedRelativeToTheTargetTrackAndTime)
{
    openWith (tracks (8, [] (int i) { return i == 3 ? midiClip (10, 1) : i == 5 ? midiClip (12, 1.5) : juce::String(); }));
    auto t3 = named ("T3")->getIndexInEditTrackList();

    copyClips ({ clipTrack ("T3")->getClips()[0], clipTrack ("T5")->getClips()[0] });
    ASSERT_EQ (Clipboard::getInstance()->getNumEntries(), 1);
    auto& set = *entry (0);
    ASSERT_EQ (set.getNumChildElements(), 2);

    auto* a = set.getChildElement (0);
    auto* b = set.getChildElement (1);
    // Starts count from the earliest copied clip and track offsets from the topmost one: 10 s and
    // 12 s become 0 and 2, T3 and T5 become 0 and 2.
    EXPECT_EQ (a->getDoubleAttribute ("start"), 0.0);
    EXPECT_EQ (b->getDoubleAttribute ("start"), 2.0);
    EXPECT_EQ (a->getIntAttribute ("trackOffset"), 0);
    EXPECT_EQ (b->getIntAttribute ("trackOffset"), 2);
    EXPECT_EQ (a->getStringAttribute ("type"), "midi");
    EXPECT_EQ (b->getStringAttribute ("length"), juce::String (1.5, 20)) << "20 decimals";
    EXPECT_TRUE (a->hasAttribute ("startBeats"));
    EXPECT_FALSE (a->hasAttribute ("fadeIn"));
    EXPECT_NE (a->getChildByName ("CLIP"), nullptr);
    EXPECT_EQ (a->getStringAttribute ("srcElementID"), clipTrack ("T3")->getClips()[0]->itemID.toString());
    juce::ignoreUnused (t3);

    // With the history emptied, the undo below can only take back the paste.
    edit->getUndoManager().clearUndoHistory();
    // Offsets are added to the target: T1 plus 0 and 2 gives T1 and T3, and 20 s plus 0 and 2
    // gives 20 and 22 s. The returned time is the end of the later clip, 22 + 1.5 = 23.5.
    auto end = edit->pasteClipSet (view(), set, named ("T1"), true, true, 0, false, false, 20.0);

    EXPECT_TRUE (describeClips().contains ("T1@20.000+1.000"));
    EXPECT_TRUE (describeClips().contains ("T3@22.000+1.500"));
    EXPECT_DOUBLE_EQ (end, 23.5);
    EXPECT_EQ (selection->getNumObjectsSelected(), 2);

    // One undo step takes the whole paste back.
    ASSERT_TRUE (pumpUntil ([&] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    // The wait above lets the paste's actions be closed off as a transaction; undo then has to
    // remove both clips in one go.
    ASSERT_TRUE (edit->getUndoManager().undo());
    EXPECT_FALSE (describeClips().contains ("T1@20.000+1.000"));
    EXPECT_FALSE (describeClips().contains ("T3@22.000+1.500"));
    // The source clip, on the same track as one of the copies, must survive the undo.
    EXPECT_TRUE (describeClips().contains ("T3@10.000+1.000"));
}

TEST_F (EditPaste, AMarkedSectionCopyCutsOffsetAndFades)
{
    openWith (tracks (1, [] (int) { return juce::String ("<CLIP type=\"wave\" start=\"10\" length=\"4\" offset=\"0.5\" fadeIn=\"1.5\" fadeOut=\"2\"/>"); }));
    auto* clip = dynamic_cast<AudioClipBase*> (clipTrack ("T0")->getClips()[0]);
    ASSERT_NE (clip, nullptr);
    ASSERT_DOUBLE_EQ (clip->getFadeIn(), 1.5);

    // The clip runs from 10 to 14 s, so the marks cut 1 s from each end. The offset grows from 0.5
    // to 1.5, the fade in shrinks from 1.5 to 0.5 and the fade out from 2 to 1. The length becomes
    // 2 and the start counts from the mark, hence 0.
    clipClass->rangeStart = 11.0;
    clipClass->rangeEnd = 13.0;
    copyClips ({ clip });

    auto* c = entry (0)->getChildElement (0);
    ASSERT_NE (c, nullptr);
    EXPECT_DOUBLE_EQ (c->getDoubleAttribute ("start"), 0.0);
    EXPECT_DOUBLE_EQ (c->getDoubleAttribute ("length"), 2.0);
    EXPECT_DOUBLE_EQ (c->getDoubleAttribute ("offset"), 1.5);
    EXPECT_DOUBLE_EQ (c->getDoubleAttribute ("fadeIn"), 0.5);
    EXPECT_DOUBLE_EQ (c->getDoubleAttribute ("fadeOut"), 1.0);
    EXPECT_FALSE (c->hasAttribute ("startBeats")) << "a wave clip without auto-tempo keeps seconds";

    // The whole timeline writes no fades.
    clipClass->rangeStart = 0.0;
    clipClass->rangeEnd = wholeTimelineEnd;
    copyClips ({ clip });
    EXPECT_FALSE (entry (0)->getChildElement (0)->hasAttribute ("fadeIn"));
}

TEST_F (EditPaste, BeatPositionsWinAfterATempoChange)
{
    openWith (tracks (2, [] (int i) { return i == 0 ? midiClip (2, 1) : juce::String(); }));
    copyClips ({ clipTrack ("T0")->getClips()[0] });

    // 120 to 60 bpm: the clip's two beats now last two seconds.
    edit->getTempoSequence().getTempo (0)->setBpm (60.0);
    // The paste time is given in seconds and stays at 4 s whatever the tempo; only the length is
    // worked out again from beats.
    edit->pasteClipSet (view(), *entry (0), named ("T1"), false, true, 0, false, false, 4.0);

    auto* pasted = clipTrack ("T1")->getClips()[0];
    ASSERT_NE (pasted, nullptr);
    EXPECT_NEAR (pasted->getStart(), 4.0, 1.0e-9);
    EXPECT_NEAR (pasted->getLength(), 2.0, 1.0e-9);
}

TEST_F (EditPaste, EachPasteOfAGroupMakesANewGroup)
{
    openWith (tracks (2, [] (int i)
    {
        // Both clips share one group and start at 1 and 2 s. A paste at 10 s therefore puts them
        // at 10 and 11, one at 20 s at 20 and 21.
        return midiClip (1 + i, 1, "groupId=\"1/99\"");
    }));

    copyClips ({ clipTrack ("T0")->getClips()[0], clipTrack ("T1")->getClips()[0] });

    edit->pasteClipSet (view(), *entry (0), named ("T0"), false, true, 0, false, false, 10.0);
    edit->pasteClipSet (view(), *entry (0), named ("T0"), false, true, 0, false, false, 20.0);

    auto groupAt = [this] (const juce::String& track, double start)
    {
        for (auto* c : clipTrack (track)->getClips())
            if (std::abs (c->getStart() - start) < 1.0e-6)
                return c->getGroupID();

        // An invalid ID means no clip starts there, so the isValid checks below also fail when a
        // paste put nothing at that time.
        return ProjectItemID();
    };

    auto first = groupAt ("T0", 10.0), second = groupAt ("T0", 20.0);
    EXPECT_TRUE (first.isValid());
    EXPECT_TRUE (second.isValid());
    EXPECT_NE (first, second);
    EXPECT_NE (first, ProjectItemID ("1/99"));
    // Clips pasted together must still share a group, so the T1 clips are compared with the T0
    // clip of the same paste.
    EXPECT_EQ (groupAt ("T1", 11.0), first);
    EXPECT_EQ (groupAt ("T1", 21.0), second);
}

TEST_F (EditPaste, EditClipsHoldingThisEditAreRefused)
{
    openWith (tracks (1));

    // B holds an edit clip of this Edit: pasting B here would make this Edit hold itself.
    auto b = addItem ("B.fervalineedit", "edit", "<EDIT><TRACK mediaId=\"1/1\"><CLIP type=\"edit\" source=\""
                                                    + edit->getProjectItemID().toString()
                                                    + "\" start=\"0\" length=\"1\"/></TRACK></EDIT>");
    ASSERT_NE (b, nullptr);
    b->setLength (5.0);

    struct Case { const char* what; ProjectItemID source; const char* message; };
    const Case cases[] =
    {
        { "itself",              edit->getProjectItemID(), "You can't paste an edit clip into itself!" },
        { "an Edit holding it",  b->getID(),               "You can't add an Edit which contains this Edit as a clip to itself" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Notices pile up in the services, so without this the second case could read the first
        // one's message.
        services.clearShownItems();
        juce::XmlElement set ("CLIPSET");
        auto* clip = set.createNewChildElement ("CLIP");
        clip->setAttribute ("type", "edit");
        clip->setAttribute ("source", c.source.toString());
        clip->setAttribute ("start", 0.0);
        clip->setAttribute ("length", 1.0);

        // A refused paste returns the time it was given, 7 s, unchanged. The notice appears
        // although the fifth argument, which suppresses questions, is true.
        EXPECT_DOUBLE_EQ (edit->pasteClipSet (view(), set, named ("T0"), true, true, 0, false, false, 7.0), 7.0);
        EXPECT_TRUE (describeClips().isEmpty());

        // The notice arrives through the message loop, so it cannot be read directly after the
        // call.
        ASSERT_TRUE (pumpUntil ([this] { return ! services.getShownItems().empty(); }));
        EXPECT_EQ (services.getShownItems().back().title, "Can't Import Edit");
        EXPECT_EQ (services.getShownItems().back().text, c.message);
    }
}

TEST_F (EditPaste, BadClipsAreSkippedAndTheRunGoesOn)
{
    openWith (tracks (2));

    // Unknown type, a MIDI item that is not there, NaN and missing numbers, a huge track offset.
    auto set = juce::parseXML ("<CLIPSET>"
                                 "<CLIP type=\"hologram\" start=\"0\" length=\"3\"/>"
                                 "<CLIP type=\"midi\" source=\"1/7777\" start=\"1\" length=\"1\"/>"
                                 "<CLIP type=\"midi\" start=\"nan\" length=\"nan\"><CLIP type=\"midi\"><MIDISEQUENCE/></CLIP></CLIP>"
                                 "<CLIP type=\"midi\" trackOffset=\"1000000000\" start=\"5\" length=\"1\"><CLIP type=\"midi\"><MIDISEQUENCE/></CLIP></CLIP>"
                               "</CLIPSET>");

    // A bad clip must not end the run. The NaN must not reach the returned time, the track offset
    // of a billion must not add tracks past the maximum, and a single clip comes out of the four.
    auto end = edit->pasteClipSet (view(), *set, named ("T0"), false, true, 0, false, false, 10.0);
    EXPECT_TRUE (std::isfinite (end));
    EXPECT_LE (edit->getTotalNumTracks(), Edit::maximumNumTracks);
    EXPECT_EQ (describeClips().size(), 1) << describeClips().joinIntoString (" ");
}

TEST_F (EditPaste, PasteInsertOpensAGapAtTheCursor)
{
    openWith (tracks (1, [] (int) { return midiClip (28, 4) + midiClip (40, 1); }));
    Clipboard::getInstance()->addEntry (*juce::parseXML ("<CLIPSET><CLIP type=\"midi\" start=\"5\" length=\"4\">"
                                                         "<CLIP type=\"midi\"><MIDISEQUENCE/></CLIP></CLIP></CLIPSET>"));

    view().setCursorPosition (30.0, false);
    // Pasting at the view takes its place from the cursor and insert point, so both are set to 30
    // s on T0.
    view().setInsertPoint (named ("T0"), 30.0);
    view().pasteClipSetOntoSelectedTracks();

    // The gap is 4 s, the length of the pasted clip. The clip from 28 to 32 s is split at 30, its
    // second half moves to 34, and the clip at 40 moves to 44. The pasted clip keeps its own start
    // of 5 s after the cursor and lands at 35.
    auto clips = describeClips();
    EXPECT_TRUE (clips.contains ("T0@28.000+2.000")) << clips.joinIntoString (" ");
    EXPECT_TRUE (clips.contains ("T0@34.000+2.000"));
    EXPECT_TRUE (clips.contains ("T0@44.000+1.000"));
    EXPECT_TRUE (clips.contains ("T0@35.000+4.000"));

    // Nothing with a length on the clipboard: a notice, no change.
    Clipboard::getInstance()->clear();
    Clipboard::getInstance()->addEntry (juce::XmlElement ("CLIPSET"));
    view().pasteClipSetOntoSelectedTracks();
    EXPECT_EQ (services.getShownItems().back().text, "Nothing to paste");
    // The count is compared with the one taken after the first paste, so a second gap that split a
    // clip would be noticed too.
    EXPECT_EQ (describeClips().size(), clips.size());
}

//==============================================================================
TEST_F (EditPaste, PastedTracksKeepTheirOrderAndFeedTheirCopies)
{
    // A's output names its destination by B's ID, so a copy of A has to be pointed at the new ID
    // of B's copy.
    openWith ("<FOLDERTRACK name=\"F\" mediaId=\"1/f0\"/>"
              "<TRACK name=\"A\" mediaId=\"1/a0\"><OUTPUTDEVICES><DEVICE name=\"track 3\" destTrackId=\"1/b0\"/></OUTPUTDEVICES></TRACK>"
              "<TRACK name=\"B\" mediaId=\"1/b0\"/>"
              "<TRACK name=\"C\" mediaId=\"1/c0\"/>");

    juce::XmlElement set ("TRACKSET");

    // The set takes ownership of each element, hence the release. The XML carries the original
    // IDs, which the paste has to replace.
    for (auto name : { "A", "B", "C" })
        set.addChildElement (named (name)->state.createXml().release());

    auto order = [this] (const juce::ValueTree& parent)
    {
        // Only direct children are listed, so tracks inside the folder do not appear in the Edit's
        // own order.
        juce::StringArray names;

        for (auto child : parent)
            if (Track::isSubTrackNode (child))
                names.add (child[IDs::name].toString());

        return names.joinIntoString (",");
    };

    // With false the copies go beside the target, directly after C. With true, as in the paste
    // below, they go inside the target folder.
    edit->pasteTrackSet (set, named ("C"), false, selection.get());
    EXPECT_EQ (order (edit->state), "F,A,B,C,A,B,C");

    edit->pasteTrackSet (set, named ("F"), true, selection.get());
    EXPECT_EQ (order (named ("F")->state), "A,B,C");
    EXPECT_EQ (selection->getNumObjectsSelected(), 3);

    // The copy of A feeds the copy of B, not the original B.
    auto folderTracks = named ("F")->getAllSubTracks (false);
    ASSERT_EQ (folderTracks.size(), 3);
    auto* copyA = dynamic_cast<AudioTrack*> (folderTracks[0]);
    auto* copyB = dynamic_cast<AudioTrack*> (folderTracks[1]);
    ASSERT_TRUE (copyA != nullptr && copyB != nullptr);
    // Were the ID kept, a lookup by ID could not tell the copy from the original.
    EXPECT_NE (copyA->itemID, ProjectItemID ("1/a0"));
    EXPECT_EQ (copyA->getOutput().getDestinationTrack(), copyB);
    auto* originalA = dynamic_cast<AudioTrack*> (edit->findTrackForID (ProjectItemID ("1/a0")));
    ASSERT_NE (originalA, nullptr);
    // Redirecting the copies must leave the original pair as it was.
    EXPECT_EQ (originalA->getOutput().getDestinationTrack(), edit->findTrackForID (ProjectItemID ("1/b0")));
}

TEST_F (EditPaste, AFullEditStopsTheTrackPaste)
{
    openWith (tracks (3));

    // Stops one short of the maximum, so there is room for just one of the three tracks pasted
    // below. The ASSERT also ends the loop should an insert fail, which would otherwise repeat
    // forever.
    while (edit->getTotalNumTracks() < Edit::maximumNumTracks - 1)
        ASSERT_NE (edit->insertNewAudioTrack (nullptr, {}), nullptr);

    juce::XmlElement set ("TRACKSET");

    for (auto name : { "T0", "T1", "T2" })
        set.addChildElement (named (name)->state.createXml().release());

    edit->pasteTrackSet (set, named ("T2"), false, selection.get());
    // The count must end at the limit itself: a lower one would mean the whole set was turned
    // down, a higher one that the limit was passed.
    EXPECT_EQ (edit->getTotalNumTracks(), Edit::maximumNumTracks);
}


TEST_F (EditPaste, PastedTracksModulatedByTheirOwnLFOKeepThatLink)
{
    // The volume parameter refers by ID to an LFO in the same track, so both ends of the link get
    // copied.
    openWith ("<TRACK name=\"X\" mediaId=\"1/e1\"><FILTER type=\"volume\" id=\"1/e5\">"
              "<AUTOMATIONSOURCE paramName=\"volume\" lfoSource=\"1/e7\"/></FILTER>"
              "<LFOS><LFO mediaId=\"1/e7\"/></LFOS></TRACK>");

    juce::XmlElement set ("TRACKSET");
    set.addChildElement (named ("X")->state.createXml().release());
    edit->pasteTrackSet (set, named ("X"), false, selection.get());

    auto tracks = collectAudioTracks (*edit);
    ASSERT_EQ (tracks.size(), 2);
    // The copy was pasted after X, so it comes second.
    auto* copy = tracks[1];
    ASSERT_NE (copy->getLFOList(), nullptr);
    auto* copiedLFO = copy->getLFOList()->getLFOs().getFirst();
    ASSERT_NE (copiedLFO, nullptr);
    EXPECT_NE (copiedLFO->itemID, ProjectItemID ("1/e7"));

    auto* volume = copy->getPluginList().getFilters()[0]->getAutomatableParameterByID ("volume");
    ASSERT_NE (volume, nullptr);
    // The paste has to change the source ID along with the LFO's own. If 1/e7 stayed, the copy
    // would follow the original track's LFO.
    EXPECT_EQ (volume->getLFOSource(), copiedLFO->itemID);

    auto* original = tracks[0]->getPluginList().getFilters()[0]->getAutomatableParameterByID ("volume");
    EXPECT_EQ (original->getLFOSource(), ProjectItemID ("1/e7"));
}

TEST_F (EditPaste, TimeSignaturesAndKeysLandFromTheInsertBeat)
{
    openWith (tracks (1));
    auto sigs = juce::parseXML ("<TIMESIGSETTINGSECTION><TIMESIGSETTING beat=\"4\" numerator=\"3\" denominator=\"4\"/>"
                                "<TIMESIGSETTING beat=\"10\" numerator=\"0\" denominator=\"0\" triplets=\"1\"/></TIMESIGSETTINGSECTION>");
    auto keys = juce::parseXML ("<PITCHSECTION><PITCH beat=\"2\" pitch=\"64\"/></PITCHSECTION>");
    Clipboard::getInstance()->addEntry (*sigs);
    Clipboard::getInstance()->addEntry (*keys);

    // At 120 bpm, 4 s is beat 8.
    view().setCursorPosition (4.0, false);
    // Each section is shifted so that its first item falls on the insert beat. Time signatures at
    // beats 4 and 10 land at 8 and 14, still 6 apart, and the key at beat 2 lands at 8.
    edit->paste (view(), false, true, false, 0, false, false);

    auto& tempo = edit->getTempoSequence();
    // The Edit has one time signature at its start, so two pasted ones make three. The pasted ones
    // are therefore at index 1 and 2.
    ASSERT_EQ (tempo.getNumTimeSigs(), 3);
    EXPECT_EQ (tempo.getTimeSig (1)->getStartBeat(), 8);
    EXPECT_EQ (tempo.getTimeSig (1)->getNumerator(), 3);
    EXPECT_EQ (tempo.getTimeSig (2)->getStartBeat(), 14);
    EXPECT_GT (tempo.getTimeSig (2)->getNumerator(), 0) << "0/0 is limited as typed text is";
    EXPECT_GT (tempo.getTimeSig (2)->getDenominator(), 0);
    EXPECT_TRUE (tempo.getTimeSig (2)->isTriplets());

    auto& pitches = edit->getPitchSequence();
    ASSERT_EQ (pitches.getNumPitches(), 2);
    EXPECT_DOUBLE_EQ (pitches.getPitch (1)->getStartBeat(), 8.0);
    EXPECT_EQ (pitches.getPitch (1)->getPitch(), 64);

    // Each entry's paste selects what it made, in place of what was selected.
    EXPECT_EQ (selection->getNumObjectsSelected(), 1);
    EXPECT_TRUE (selection->isSelected (pitches.getPitch (1)));
}

TEST_F (EditPaste, LockedAutomationTravelsWithCopiedClips)
{
    // The clip covers 10 to 14 s. Of the points added below, those at 11 and 12 lie under it and
    // the one at 20 lies outside.
    openWith (tracks (2, [] (int i) { return i == 1 ? midiClip (10, 4) + "<FILTER type=\"volume\"/>" : juce::String(); }));
    auto* plugin = named ("T1")->getPluginList().getFilters()[0];
    auto& curve = plugin->getAutomatableParameterByID ("volume")->getCurve();
    curve.addPoint (11.0, 0.2f, 0.0f);
    curve.addPoint (12.0, 0.8f, 0.0f);
    curve.addPoint (20.0, 0.1f, 0.0f);

    // The lock has to be on before the copy, since it is what makes the clips bring a second
    // clipboard entry with their automation.
    edit->automationLocked = true;
    copyClips ({ clipTrack ("T1")->getClips()[0] });
    ASSERT_EQ (Clipboard::getInstance()->getNumEntries(), 2);
    ASSERT_TRUE (entry (1)->hasTagName ("AUTOMATIONSET"));

    auto* automation = entry (1)->getChildByName ("AUTOMATIONCURVE");
    ASSERT_NE (automation, nullptr);
    EXPECT_EQ (automation->getStringAttribute ("param"), "volume");
    EXPECT_EQ (automation->getIntAttribute ("trackOffset"), 0);

    // Boundary points at the clip's start and end, the inner points between, times from the start.
    juce::StringArray points;

    for (auto* p : automation->getChildByName ("POINTS")->getChildIterator())
        points.add (juce::String (p->getDoubleAttribute ("time"), 3) + ":" + juce::String (p->getDoubleAttribute ("value"), 2));

    ASSERT_EQ (points.size(), 4) << points.joinIntoString (" ");
    // No point exists at 10 or 14 s, so the copy takes the curve's value there. This keeps the
    // shape under the clip although its neighbouring points are not copied.
    EXPECT_EQ (points[0], "0.000:" + juce::String (curve.getValueAt (10.0), 2));
    EXPECT_EQ (points[1], "1.000:0.20");
    EXPECT_EQ (points[2], "2.000:0.80");
    EXPECT_EQ (points[3], "4.000:" + juce::String (curve.getValueAt (14.0), 2));

    // Pasting both entries brings the points along under the pasted clip.
    selection->deselectAll();
    // Copying left the cursor where it was, so the target is set by hand, well clear of the
    // existing points.
    view().setCursorPosition (30.0, false);
    view().setInsertPoint (named ("T1"), 30.0);
    edit->paste (view(), false, true, true, 0, false, false);
    EXPECT_TRUE (describeClips().contains ("T1@30.000+4.000")) << describeClips().joinIntoString (" ");
    // The points should land at 30, 31, 32 and 34 s. The range is a little wider so that rounding
    // cannot drop the two at the edges.
    EXPECT_EQ (curve.countPointsInRange (29.9, 34.1), 4);
}

TEST_F (EditPaste, TheCommandsReportAndFallBackToTheShownProject)
{
    openWith (tracks (1, [] (int) { return midiClip (1, 1); }));
    auto wave = addItem ("a.wav", "wave", "data");
    ASSERT_NE (wave, nullptr);

    // The commands have no arguments and work on whichever selection manager the services call
    // active.
    services.setActiveSelectionManager (selection.get());
    selection->selectOnly (clipTrack ("T0")->getClips()[0]);
    ClipboardCommands::copy();
    EXPECT_EQ (services.getShownItems().back().text, "Copied to clipboard");

    // A manager without an Edit and no project shown: the notice.
    SelectionManager elsewhere;
    services.setActiveSelectionManager (&elsewhere);
    ClipboardCommands::paste();
    EXPECT_EQ (services.getShownItems().back().text, "You need to view a project's contents to be able to paste things into it");

    // With a project shown its clips' media become items of it.
    auto other = makeListedProject ("Other");
    ASSERT_NE (other, nullptr);
    Clipboard::getInstance()->clear();
    Clipboard::getInstance()->addEntry (*juce::parseXML ("<CLIPSET><CLIP name=\"a\" source=\"" + wave->getID().toString()
                                                         + "\"/><CLIP name=\"gone\" source=\"9/9\"/></CLIPSET>"));
    services.setShownProject (other.get());
    auto before = other->getNumItems();
    ClipboardCommands::paste();
    // Of the two clips only "a" has a source that can be found; 9/9 belongs to nothing, so one
    // item is added and not two.
    EXPECT_EQ (other->getNumItems(), before + 1);

    // The services belong to the fixture, while elsewhere and other are locals of this test, so
    // the pointers are cleared before those go.
    services.setShownProject (nullptr);
    services.setActiveSelectionManager (nullptr);
}

//==============================================================================
TEST_F (EditPaste, AutomationPastesOnlyWhileLockedAndReplacesPoints)
{
    openWith (tracks (2, [] (int) { return juce::String ("<FILTER type=\"volume\"/>"); }));

    auto* volume = named ("T1")->getPluginList().getFilters()[0]->getAutomatableParameterByID ("volume");
    ASSERT_NE (volume, nullptr);
    auto& curve = volume->getCurve();
    // The set spans 2 s and is pasted at 10, so it covers 10 to 12. The points at 9 and 15 lie
    // outside and must stay.
    curve.addPoint (9.0, 0.1f, 0.0f);
    curve.addPoint (12.00005, 0.2f, 0.0f);    // within 0.0001 s of the pasted range: replaced
    curve.addPoint (15.0, 0.3f, 0.0f);

    auto set = juce::parseXML ("<AUTOMATIONSET><AUTOMATIONCURVE param=\"volume\" trackOffset=\"1\"><POINTS>"
                               "<POINT time=\"0\" value=\"0.5\" curve=\"0\"/><POINT time=\"2\" value=\"0.6\" curve=\"0\"/>"
                               "</POINTS></AUTOMATIONCURVE></AUTOMATIONSET>");
    ASSERT_NE (set, nullptr);
    // A curve finds its parameter by plugin name as well as by parameter and track offset. The
    // name is read from the live plugin so that it is sure to match.
    set->getChildElement (0)->setAttribute ("plugin", named ("T1")->getPluginList().getFilters()[0]->getName());

    edit->pasteAutomationSet (*set, named ("T0"), 10.0);
    EXPECT_EQ (curve.getNumPoints(), 3) << "not locked: nothing";

    edit->automationLocked = true;
    edit->pasteAutomationSet (*set, named ("T0"), 10.0);
    // Three points less the replaced one plus two pasted ones make four: 9, 10, 12 and 15 s.
    // Offset 1 from T0 is what leads to T1's curve.
    ASSERT_EQ (curve.getNumPoints(), 4);
    EXPECT_DOUBLE_EQ (curve.getPointTime (1), 10.0);
    EXPECT_FLOAT_EQ (curve.getPointValue (1), 0.5f);
    EXPECT_DOUBLE_EQ (curve.getPointTime (2), 12.0);
    EXPECT_DOUBLE_EQ (curve.getPointTime (3), 15.0);
}

//==============================================================================
TEST_F (EditPaste, AMidiFileImportsItsTempoWhenAsked)
{
    auto midiFile = project->getDirectory().getChildFile ("tempo.mid");
    // The first note lasts 1920 ticks at 480 a beat, so 4 beats. At 500000 microseconds a beat, or
    // 120 bpm, that is 2 s; from there on 1000000 microseconds a beat means 60 bpm.
    auto script = "import mido\n"
                  "f = mido.MidiFile(ticks_per_beat=480)\n"
                  "t = mido.MidiTrack(); f.tracks.append(t)\n"
                  "t.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))\n"
                  "t.append(mido.Message('note_on', note=60, velocity=100, time=0))\n"
                  "t.append(mido.Message('note_off', note=60, velocity=0, time=1920))\n"
                  "t.append(mido.MetaMessage('set_tempo', tempo=1000000, time=0))\n"
                  "t.append(mido.Message('note_on', note=62, velocity=100, time=0))\n"
                  "t.append(mido.Message('note_off', note=62, velocity=0, time=1920))\n"
                  "f.save('" + midiFile.getFullPathName() + "')\n";

    juce::ChildProcess python;

    // The comma waits for the script before looking for its file, and the file alone decides.
    // Python without mido therefore leads to the skip just as a missing Python does.
    if (! python.start (juce::StringArray { "/usr/bin/python3", "-c", script }) || (python.waitForProcessToFinish (20000), ! midiFile.existsAsFile()))
        FERVALINE_SKIP_UNLESS_PROMISED ("python3-mido writes the MIDI file");

    openWith (tracks (1));
    auto item = project->createNewItem (midiFile, "midi", "tempo", {}, 1, false);
    ASSERT_NE (item, nullptr);

    auto broken = addItem ("broken.mid", "midi", "not a midi file");

    juce::XmlElement set ("CLIPSET");

    // The broken item comes first, so the good file is imported only if the failure does not stop
    // the run.
    for (auto& source : { broken->getID(), item->getID() })
    {
        auto* c = set.createNewChildElement ("CLIP");
        c->setAttribute ("type", "midi");
        c->setAttribute ("source", source.toString());
        c->setAttribute ("start", 0.0);
    }

    // The questions are asked (not with noDialogs): one track, and import the tempo.
    services.addAnswer (1);
    services.addAnswer (1);
    // The queued answers are used up in the order of the questions: first how to add the files,
    // then whether to import the tempo.
    edit->pasteClipSet (view(), set, named ("T0"), false, false, 0, false, false, 0.0);

    auto& tempo = edit->getTempoSequence();
    EXPECT_EQ (tempo.getNumTempos(), 2);
    // The file's tempo change falls at 2 s, so 5 s is well inside the 60 bpm part.
    EXPECT_NEAR (tempo.getTempoAt (5.0)->bpm.get(), 60.0, 0.001);
    EXPECT_EQ (describeClips().size(), 1) << "the unreadable file makes nothing";

    auto shown = services.getShownItems();
    // Two dialogs in all, so the unreadable file raised none of its own.
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0].title, "Add multiple files");
    EXPECT_EQ (shown[1].title, "MIDI Clip");
}

TEST_F (EditPaste, DroppedBwavFilesMayGoToTheirTimestamps)
{
    openWith (tracks (2));

    // Two WAV files stamped 3 s into the day (BWAV time reference in samples).
    juce::XmlElement set ("CLIPSET");

    for (auto name : { "a.wav", "b.wav" })
    {
        auto f = project->getDirectory().getChildFile (name);
        juce::WavAudioFormat wav;
        auto metadata = juce::WavAudioFormat::createBWAVMetadata ("take", "test", "ref", juce::Time::getCurrentTime(),
                                                                 3 * 44100, {});
        {
            // The inner block destroys the writer before the file becomes a project item, so the
            // WAV header is complete by then. The writer owns the stream it was given.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 1, 16, metadata, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> silence (1, 44100);
            silence.clear();
            writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
        }

        auto item = project->createNewItem (f, "wave", name, {}, 1, false);
        ASSERT_NE (item, nullptr);
        auto* c = set.createNewChildElement ("CLIP");
        c->setAttribute ("type", "wave");
        c->setAttribute ("source", item->getID().toString());
        c->setAttribute ("length", 1.0);
    }

    // "Separate tracks" with "Snap to BWAV" ticked.
    services.addAnswer (3);
    // The timestamps win over the given paste time of 10 s. Both clips start at 3 s, which works
    // because each has a track to itself.
    edit->pasteClipSet (view(), set, named ("T0"), false, false, 0, false, false, 10.0);

    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems()[0].kind, "tickBox");
    EXPECT_EQ (describeClips(), juce::StringArray ({ "T0@3.000+1.000", "T1@3.000+1.000" }));

    // Without dialogs: one track, clips one after another, no snapping.
    services.clearShownItems();
    edit->pasteClipSet (view(), set, named ("T0"), false, true, 0, false, false, 20.0);
    EXPECT_TRUE (services.getShownItems().empty());
    // The second clip starts where the first one ends, 20 + 1 = 21 s, and the 3 s timestamps are
    // not used.
    EXPECT_TRUE (describeClips().contains ("T0@20.000+1.000"));
    EXPECT_TRUE (describeClips().contains ("T0@21.000+1.000"));
}

TEST_F (EditPaste, MarkersGoToTheTrackOfTheModeAndGetFreeNumbers)
{
    openWith (tracks (1) + "<MARKERTRACK trackType=\"0\" mediaId=\"1/d0\"><CLIP type=\"marker\" start=\"1\" length=\"1\" markerId=\"1\" mediaId=\"1/d1\"/></MARKERTRACK>");

    auto set = juce::parseXML ("<CLIPSET><CLIP type=\"marker\" start=\"0\" length=\"1\">"
                               "<CLIP type=\"marker\" markerId=\"1\" sync=\"1\" name=\"Marker 1\"/></CLIP></CLIPSET>");

    // The target is an audio track, yet the marker goes to a marker track. With the marker mode
    // left as it was on opening, that is track 0, although the clip says sync 1.
    edit->pasteClipSet (view(), *set, named ("T0"), false, true, 0, false, false, 5.0);
    ASSERT_EQ (edit->findMarkerTrack (0)->getClips().size(), 2);
    auto* pasted = dynamic_cast<MarkerClip*> (edit->findMarkerTrack (0)->getClips()[1]);
    ASSERT_NE (pasted, nullptr);
    // The existing marker holds number 1 and the pasted one asks for the same, so it gets the next
    // free one.
    EXPECT_EQ (pasted->getMarkerID(), 2) << "the number was taken";

    view().setMarkerMode (1);
    edit->pasteClipSet (view(), *set, named ("T0"), false, true, 0, false, false, 8.0);
    EXPECT_EQ (edit->findMarkerTrack (2)->getClips().size(), 2) << "sync 1 goes to the timecode track";
}

TEST_F (EditPaste, APluginGoesFirstOnTheTargetTrack)
{
    openWith (tracks (2, [] (int) { return juce::String ("<FILTER type=\"volume\"/>"); }));
    // The XML carries the plugin's ID, so pasting it beside its source would give two plugins with
    // one ID unless the paste makes a new one.
    auto filterXml = named ("T1")->getPluginList().getFilters()[0]->state.createXml();
    Clipboard::getInstance()->addEntry (*filterXml);

    // No track is passed to paste, so the selected one is the target. T0 has a plugin of its own
    // to show that it is left alone.
    selection->selectOnly (named ("T1"));
    edit->paste (view(), false, true, false, 0, false, false);

    auto filters = named ("T1")->getPluginList().getFilters();
    ASSERT_EQ (filters.size(), 2);
    EXPECT_NE (filters[0]->getID(), filters[1]->getID()) << "the copy has an id of its own";
    EXPECT_EQ (named ("T0")->getPluginList().getFilters().size(), 1);
}

//==============================================================================
TEST_F (EditPaste, PasteWalksTheClipboardAtTheInsertPoint)
{
    openWith (tracks (3, [] (int i) { return i == 0 ? midiClip (1, 1) : juce::String(); }));
    copyClips ({ clipTrack ("T0")->getClips()[0] });

    // An empty clipboard and no selection manager do nothing.
    view().setCursorPosition (6.0, false);
    // Selecting T2 replaces the copied clip as the selection, which makes T2 the target track and
    // the cursor at 6 s the time.
    selection->selectOnly (named ("T2"));
    edit->paste (view(), false, true, false, 0, true, false);
    EXPECT_TRUE (describeClips().contains ("T2@6.000+1.000")) << describeClips().joinIntoString (" ");

    // The pasted clip is selected, so the next paste follows it.
    edit->paste (view(), false, true, true, 0, true, false);
    // The first copy runs from 6 to 7 s, so the second starts at 7 although the cursor has not
    // moved.
    EXPECT_TRUE (describeClips().contains ("T2@7.000+1.000")) << describeClips().joinIntoString (" ");

    Clipboard::getInstance()->clear();
    services.clearShownItems();
    auto before = describeClips();
    // Neither a clip nor a notice may result, so the shown items were cleared above and the clips
    // are compared with the list taken before.
    ClipboardCommands::paste();
    EXPECT_EQ (describeClips(), before);
    EXPECT_TRUE (services.getShownItems().empty());
}

} // namespace fervaline_test

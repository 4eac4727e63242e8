/*
 * Builds Edits from XML text, from files that do not exist and from damaged files, then compares
 * the state tree with what the Edit's accessors return. Several tests also check that loading left
 * nothing to undo. The EditLoading tests run the constructor on a pool thread and pump the message
 * thread until its share of the load is done. Settings written through GlobalFunctions outlive a
 * single Edit, so the click level test has to put back the value that the default arrangement test
 * expects.
 */
#include "../fervaline_EditTestSupport.h"
#include "support/fervaline_RecordingControlSurface.h"
#include "fervaline_engine/model/edit/fervaline_EditDeleter.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"
#include "fervaline_engine/model/tempo/fervaline_TempoSetting.h"
#include "fervaline_engine/model/tempo/fervaline_TimeSigSetting.h"
#include "fervaline_engine/model/edit/fervaline_LFOList.h"
#include "support/fervaline_LogCapture.h"

using namespace fervaline_engine;

namespace fervaline_test
{

// Covers what an Edit holds once its constructor has returned. The fixture adds no state, so each
// test opens its own Edit, and the tests in the reopened namespaces further down use it too.
class EditConstruction  : public EditTest {};

// The expected counts fit together: one tempo track, three marker tracks and eight audio tracks
// give the twelve top-level tracks. A change to the default number of audio tracks has to be made
// in both figures.
TEST_F (EditConstruction, NewEditInAProjectGetsTheDefaultArrangement)
{
    auto edit = openMissing (projectNumber);
    auto& s = edit->state;

    EXPECT_EQ (collectAudioTracks (*edit).size(), 8);

    auto tracks = edit->getTopLevelTracks();
    ASSERT_EQ (tracks.size(), 12);

    auto* tempo = dynamic_cast<TempoTrack*> (tracks[0]);
    ASSERT_NE (tempo, nullptr);
    EXPECT_EQ (tempo->state[IDs::name].toString(), "Global");

    // Marker tracks stand in falling order of trackType: tracks[1] has 2, tracks[2] has 1 and
    // tracks[3] has 0.
    for (int i = 0; i < 3; ++i)
    {
        auto* mt = dynamic_cast<MarkerTrack*> (tracks[i + 1]);
        ASSERT_NE (mt, nullptr);
        EXPECT_EQ ((int) mt->state[IDs::trackType], 2 - i);
        EXPECT_EQ (mt->state[IDs::name].toString(), "Marker");
    }

    // Tracks come after every node that existed when the children were sorted.
    auto types = childTypes (s);
    EXPECT_GT (types.indexOf ("TEMPOTRACK"), types.indexOf ("MASTERVOLUME"));
    EXPECT_GT (types.indexOf ("TEMPOTRACK"), types.indexOf ("TRACKCOMPS"));

    // The volume is a fader position and not a gain. By the law used in
    // OldMasterLevelsBecomeVolumeAndPan, decibels are 20 * ln (position) + 6, so exp (-0.45) is -9
    // + 6 = -3 dB. The node and the filter object are both checked, because either could be right
    // without the other.
    auto mv = s.getChildWithName (IDs::MASTERVOLUME);
    ASSERT_EQ (mv.getNumChildren(), 1);
    EXPECT_NEAR ((double) mv.getChild (0)[IDs::volume], std::exp (-0.45), 1.0e-6);
    EXPECT_NEAR (edit->getMasterVolumeFilter()->getVolume(), std::exp (-0.45), 1.0e-6);

    auto meta = s.getChildWithName (IDs::ID3VORBISMETADATA);
    EXPECT_EQ ((int) meta[IDs::trackNumber], 1);
    EXPECT_EQ ((int) meta[IDs::date], juce::Time::getCurrentTime().getYear());

    // Depends on the stored click level setting, which is why
    // ANewEditTakesItsClickLevelFromTheSetting writes 0.6 back at its end.
    EXPECT_NEAR ((double) s.getChildWithName (IDs::CLICKTRACK)[IDs::level], 0.6, 1.0e-6);
    EXPECT_FALSE (edit->getUndoManager().canUndo());
    EXPECT_FALSE (edit->isLoading());
    EXPECT_TRUE (edit->hasMessageThreadLoadFinished());

    // The list holds pointers so that the identifiers are not copied, and the name is streamed
    // into the message because a failure inside a loop would not otherwise tell which node is
    // absent.
    for (auto* child : { &IDs::TEMPOSEQUENCE, &IDs::PITCHSEQUENCE, &IDs::VIEWSTATE, &IDs::AUTOMAPXML,
                         &IDs::RACKFILTERS, &IDs::MASTERFILTERS, &IDs::AUXBUSNAMES, &IDs::TRACKCOMPS,
                         &IDs::DEVICESEX, &IDs::ARADOCUMENT, &IDs::CONTROLLERMAPPINGS })
        EXPECT_TRUE (s.getChildWithName (*child).isValid()) << child->toString();
}

// Two ValueTrees compare equal only when they refer to the same underlying node, so the first
// check proves identity and not just equal content. A copy with the same attributes would fail it.
TEST_F (EditConstruction, TheAutomapStateIsTheKeptNodeAndWritesThroughIt)
{
    auto edit = openEdit ("<EDIT><AUTOMAPXML opaque=\"1\"><MAP a=\"b\"/></AUTOMAPXML></EDIT>");
    auto& automap = edit->getAutomapState();

    EXPECT_EQ (automap, edit->state.getChildWithName (IDs::AUTOMAPXML));
    EXPECT_EQ (automap["opaque"].toString(), "1");
    EXPECT_EQ (automap.getNumChildren(), 1);

    // Written through the accessor's tree and read back through a fresh lookup, so the value can
    // only arrive if both share one node.
    automap.setProperty ("written", 2, nullptr);
    EXPECT_EQ ((int) edit->state.getChildWithName (IDs::AUTOMAPXML)["written"], 2);
}

TEST_F (EditConstruction, AudioTrackCountDependsOnProjectAndExistingTracks)
{
    // A null xml stands for a file that does not exist; a project of 0 stands for no project.
    struct Case { const char* name; const char* xml; int project; int expectedAudioTracks; };

    const Case cases[] =
    {
        { "new, no project",            nullptr, 0, 1 },
        { "new, in a project",          nullptr, projectNumber, 8 },
        { "two tracks, in a project",   "<EDIT><TRACK mediaId=\"1234/1\"/><TRACK mediaId=\"1234/2\"/></EDIT>", projectNumber, 2 },
        { "folder with one track",      "<EDIT><FOLDERTRACK mediaId=\"1234/3\"><TRACK mediaId=\"1234/4\"/></FOLDERTRACK></EDIT>", projectNumber, 1 },
        { "only a marker track",        "<EDIT><MARKERTRACK mediaId=\"1234/5\" trackType=\"0\"/></EDIT>", projectNumber, 8 },
    };

    // Default audio tracks are added only when the file brings none. A track inside a folder
    // counts, so the folder case stays at 1, while a marker track does not count, so that case is
    // filled up to 8. The tempo track and the three marker kinds are present in each case,
    // whatever the file held.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto edit = c.xml == nullptr ? openMissing (c.project) : openEdit (c.xml, c.project);
        EXPECT_EQ (collectAudioTracks (*edit).size(), c.expectedAudioTracks);
        EXPECT_NE (edit->getTempoTrack(), nullptr);

        for (int kind = 0; kind < 3; ++kind)
            EXPECT_NE (edit->findMarkerTrack (kind), nullptr);
    }
}

// Content that cannot be used must end in the same arrangement as a new Edit without a project:
// one audio track, an appVersion and a finished load. The wrong root case is well-formed XML, so a
// check that only asks whether parsing worked would let its TRACK through.
TEST_F (EditConstruction, BadFilesGiveADefaultEdit)
{
    struct Case { const char* name; const char* text; };

    const Case cases[] =
    {
        { "empty file",         "" },
        { "not XML",            "this is \x01 not <xml" },
        { "wrong root",         "<PROJECT><TRACK/></PROJECT>" },
        { "truncated XML",      "<EDIT><TRACK mediaId=\"1/2\"" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto edit = openEdit (c.text, 0);
        EXPECT_EQ (collectAudioTracks (*edit).size(), 1);
        EXPECT_TRUE (edit->state.hasProperty (IDs::appVersion));
        EXPECT_FALSE (edit->isLoading());
    }
}

TEST_F (EditConstruction, OldMasterFilterMovesUnderMasterVolume)
{
    auto edit = openEdit ("<EDIT><FILTER type=\"volume\" volume=\"0.25\" pan=\"0.5\"/><TRACK/></EDIT>");
    auto mv = edit->state.getChildWithName (IDs::MASTERVOLUME);

    EXPECT_FALSE (edit->state.getChildWithName (IDs::FILTER).isValid());
    ASSERT_EQ (mv.getNumChildren(), 1);
    EXPECT_NEAR ((double) mv.getChild (0)[IDs::volume], 0.25, 1.0e-9);
    EXPECT_NEAR (edit->getMasterVolumeFilter()->getPan(), 0.5f, 1.0e-6);
    EXPECT_TRUE (edit->getMasterVolumeFilter()->isMasterVolume());
}

// Old files store a left and a right fader position, which are turned into one volume and one pan.
// The old attributes stay on the node, and the conversion must not leave an undo step behind.
TEST_F (EditConstruction, OldMasterLevelsBecomeVolumeAndPan)
{
    struct Case { const char* name; juce::String levels; double volume, pan; };

    // The position for 0 dB, since 20 * -0.3 + 6 = 0. Twelve decimals keep the rounding of the
    // text far below the 1.0e-5 tolerance used in the checks.
    auto zero = juce::String (std::exp (-0.3), 12);
    // Turns a fader position into a linear gain. The position law uses the natural logarithm,
    // while the step from decibels to gain uses powers of ten, so the two must not be mixed up.
    auto gain = [] (double p) { return std::pow (10.0, (20.0 * std::log (p) + 6.0) * 0.05); };
    // The mean of the two channel gains for the left only case: (1 + 0) / 2 = 0.5. That is about
    // -6.02 dB, so the expected position is exp ((-6.02 - 6) / 20), or roughly 0.548, with the pan
    // fully left at -1.
    auto a = (gain (std::exp (-0.3)) + 0.0) / 2.0;

    const Case cases[] =
    {
        { "both at 0 dB",       "left=\"" + zero + "\" right=\"" + zero + "\"", std::exp (-0.3), 0.0 },
        { "both silent",        "left=\"0\" right=\"0\"", 0.0, 0.0 },
        { "right missing",      "left=\"" + zero + "\"", std::exp (-0.3), 0.0 },
        { "left only",          "left=\"" + zero + "\" right=\"0\"", std::exp ((20.0 * std::log10 (a) - 6.0) * 0.05), -1.0 },
    };

    // A missing right level is taken to equal the left one, which is why that case stays centred,
    // unlike right="0". The silent case also guards the arithmetic: EXPECT_NEAR fails on a NaN,
    // which a pan worked out as zero over zero would give.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto edit = openEdit ("<EDIT><MASTERVOLUME " + c.levels + "/></EDIT>");
        auto* master = edit->getMasterVolumeFilter();
        EXPECT_NEAR (master->getVolume(), c.volume, 1.0e-5);
        EXPECT_NEAR (master->getPan(), c.pan, 1.0e-5);
        EXPECT_TRUE (edit->state.getChildWithName (IDs::MASTERVOLUME).hasProperty (IDs::left));
        EXPECT_FALSE (edit->getUndoManager().canUndo());
    }
}

// The input mixes the node kinds on purpose. Sorting has to bring the tempo track and marker
// tracks to the front, but must leave audio and folder tracks in their file order, because that
// order is the user's own.
TEST_F (EditConstruction, ChildrenComeBackInCanonicalOrderAndUnknownNodesStayAsTheyCame)
{
    auto edit = openEdit ("<EDIT>"
                          "<TRACK mediaId=\"1234/a\" name=\"one\"/>"
                          "<MYSTERY answer=\"42\"><INNER x=\"1\"/></MYSTERY>"
                          "<MARKERTRACK mediaId=\"1234/b\" trackType=\"0\"/>"
                          "<FOLDERTRACK mediaId=\"1234/c\"/>"
                          "<TEMPOTRACK mediaId=\"1234/d\"/>"
                          "<TRACK mediaId=\"1234/e\" name=\"two\"/>"
                          "</EDIT>");

    auto types = childTypes (edit->state);
    // MYSTERY stood between two tracks in the file, and sorting puts it ahead of the track nodes.
    EXPECT_LT (types.indexOf ("MYSTERY"), types.indexOf ("TEMPOTRACK"));

    juce::StringArray trackTypes;

    for (auto c : edit->state)
        if (Track::isTrackNode (c))
            trackTypes.add (c.getType().toString());

    // The file has one marker track, so the other two shown here were added during loading. TRACK,
    // FOLDERTRACK, TRACK is the order in which the file gave them.
    EXPECT_EQ (trackTypes.joinIntoString (","), "TEMPOTRACK,MARKERTRACK,MARKERTRACK,MARKERTRACK,TRACK,FOLDERTRACK,TRACK");

    auto names = juce::StringArray();
    for (auto* t : collectAudioTracks (*edit))
        names.add (t->getName());
    EXPECT_EQ (names.joinIntoString (","), "one,two");

    auto mystery = edit->state.getChildWithName ("MYSTERY");
    ASSERT_TRUE (mystery.isValid());
    EXPECT_EQ (mystery.toXmlString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<MYSTERY answer=\"42\"><INNER x=\"1\"/></MYSTERY>");
}

// A TIMECODETYPE node is turned into the first tempo and time signature and then removed. When a
// TEMPOSEQUENCE exists as well, its values are used and the old node stays where it is, which
// timecodeKept records.
TEST_F (EditConstruction, OldTimecodeSettingsBecomeTheFirstTempoAndTimeSignature)
{
    struct Case { const char* name; const char* body; double bpm; int num, den; bool triplets, timecodeKept; };

    // Tempos are limited to the range 20 to 300, so 0 gives 20 and 99999 gives 300. A time
    // signature of "0/0" can be read and is raised to 1/1, whereas "x/y" cannot be read and falls
    // back to 4/4.
    const Case cases[] =
    {
        { "attributes",             "<TIMECODETYPE bpm=\"90\" timeSignature=\"3/4\" triplets=\"1\"/>", 90, 3, 4, true, false },
        { "a SECTION inside",       "<TIMECODETYPE><SECTION bpm=\"140\" timeSignature=\"7/8\"/></TIMECODETYPE>", 140, 7, 8, false, false },
        { "nothing given",          "<TIMECODETYPE/>", 120, 4, 4, false, false },
        { "zero values are limited", "<TIMECODETYPE bpm=\"0\" timeSignature=\"0/0\"/>", 20, 1, 1, false, false },
        { "a huge tempo",           "<TIMECODETYPE bpm=\"99999\" timeSignature=\"x/y\"/>", 300, 4, 4, false, false },
        { "a tempo sequence wins",  "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"100\" curve=\"1\"/>"
                                    "<TIMESIG startBeat=\"0\" numerator=\"5\" denominator=\"4\"/></TEMPOSEQUENCE>"
                                    "<TIMECODETYPE bpm=\"90\" timeSignature=\"3/4\"/>", 100, 5, 4, false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto edit = openEdit (juce::String ("<EDIT>") + c.body + "<TRACK/></EDIT>");
        auto& tempos = edit->getTempoSequence();
        // ASSERT and not EXPECT, because the checks below dereference entry 0 of both lists.
        ASSERT_GE (tempos.getNumTempos(), 1);
        ASSERT_GE (tempos.getNumTimeSigs(), 1);

        EXPECT_DOUBLE_EQ (tempos.getTempo (0)->getBpm(), c.bpm);
        EXPECT_EQ (tempos.getTimeSig (0)->getNumerator(), c.num);
        EXPECT_EQ (tempos.getTimeSig (0)->getDenominator(), c.den);
        EXPECT_EQ (tempos.getTimeSig (0)->isTriplets(), c.triplets);
        EXPECT_EQ (edit->state.getChildWithName ("TIMECODETYPE").isValid(), c.timecodeKept);
        EXPECT_FALSE (edit->getUndoManager().canUndo());
    }
}

// Goes through a real file, so loading, saving and parsing all take part. The nodes are compared
// as text, which also catches reordered attributes and children.
TEST_F (EditConstruction, UnknownChildrenAndAutomationAreWrittenAsTheyCame)
{
    // Two children of the same name, so a store that keeps one child per name would lose one of
    // them.
    const juce::String mystery = "<MYSTERY answer=\"42\"><INNER x=\"1\"/><INNER y=\"2\"/></MYSTERY>";
    const juce::String lfos = "<LFOS><LFO mediaId=\"1234/9\" wave=\"3\"/></LFOS>";
    const juce::String curve = "<AUTOMATIONCURVE name=\"pan\"><POINT t=\"1\" v=\"0.5\" c=\"0\"/></AUTOMATIONCURVE>";

    auto edit = openEdit ("<EDIT>" + mystery + "<TRACK mediaId=\"1234/1\"><FILTER type=\"volume\" id=\"1234/8\">"
                          + curve + "</FILTER>" + lfos + "</TRACK></EDIT>");

    auto out = appDataFolder.getChildFile ("written.fervalineedit");
    ASSERT_TRUE (edit->writeToFile (out));

    auto xml = juce::parseXML (out);
    ASSERT_NE (xml, nullptr);

    // Null gives an empty string, so an absent node shows up as a failed comparison instead of a
    // crash. Leaving out the header and the line breaks makes the text match the literals above.
    auto asText = [] (const juce::XmlElement* e)
    {
        return e == nullptr ? juce::String() : e->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    };

    auto* track = xml->getChildByName ("TRACK");
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (asText (xml->getChildByName ("MYSTERY")), mystery);
    EXPECT_EQ (asText (track->getChildByName ("LFOS")), lfos);
    EXPECT_EQ (asText (track->getChildByName ("FILTER")->getChildByName ("AUTOMATIONCURVE")), curve);
}

// Defaults are for new Edits only; what a file already states must not be overwritten while
// loading.
TEST_F (EditConstruction, StoredStampsAndMetadataAreKept)
{
    auto edit = openEdit ("<EDIT creationTime=\"1000\" lastSignificantChange=\"abc\">"
                          "<ID3VORBISMETADATA title=\"Song\"/><CLICKTRACK level=\"0.25\"/><TRACK/></EDIT>");

    EXPECT_EQ (edit->state[IDs::creationTime].toString(), "1000");
    EXPECT_EQ (edit->lastSignificantChange.get(), "abc");

    auto meta = edit->state.getChildWithName (IDs::ID3VORBISMETADATA);
    // The node still has only its title. The track number and year seen below are filled in when
    // the metadata is read and are not written into the tree by loading.
    EXPECT_EQ (meta.getNumProperties(), 1);
    EXPECT_NEAR (edit->clickLevel.get(), 0.25f, 1.0e-6);

    auto m = edit->getID3VorbisMetadata();
    EXPECT_EQ (m.title, "Song");
    EXPECT_EQ (m.trackNumber, "1");
    EXPECT_EQ (m.date, juce::String (juce::Time::getCurrentTime().getYear()));

    m.artist = "Someone";
    // meta still refers to the node inside the Edit, so the new artist appearing there shows that
    // the existing node was updated and not replaced. The change is not undoable.
    edit->setID3VorbisMetadata (m);
    EXPECT_EQ (meta[IDs::artist].toString(), "Someone");
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (EditConstruction, UndoRightAfterLoadDoesNothing)
{
    auto edit = openMissing (projectNumber);
    auto before = edit->state.toXmlString();

    // undo() returns false when there is nothing to take back. The text comparison then makes sure
    // that the call had no effect on the tree either.
    EXPECT_FALSE (edit->getUndoManager().undo());
    EXPECT_EQ (edit->state.toXmlString(), before);
}

TEST_F (EditConstruction, AuxBusNamesAreCutAndRemoved)
{
    auto edit = openMissing (0);

    // The 25 letters are cut to the first 20, "a" to "t". Bus 2 has no name yet and reads as
    // empty.
    edit->setAuxBusName (3, "abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ (edit->getAuxBusName (3), "abcdefghijklmnopqrst");
    EXPECT_EQ (edit->getAuxBusName (2), "");

    edit->setAuxBusName (2, "Drums");
    EXPECT_EQ (edit->state.getChildWithName (IDs::AUXBUSNAMES).getNumChildren(), 2);

    // An empty name removes the bus's node, so the count falls from 2 to 1, and bus 2 must keep
    // its own name although a neighbour went.
    edit->setAuxBusName (3, "");
    EXPECT_EQ (edit->getAuxBusName (3), "");
    EXPECT_EQ (edit->state.getChildWithName (IDs::AUXBUSNAMES).getNumChildren(), 1);
    EXPECT_EQ (edit->getAuxBusName (2), "Drums");
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (EditConstruction, DescriptionAndInstanceSerials)
{
    auto a = openMissing (0);
    auto b = openMissing (0);

    EXPECT_EQ (a->getDescription(), "Edit - \"\"");
    // Holds only because no other Edit is constructed between a and b.
    EXPECT_EQ (b->getInstanceSerial(), a->getInstanceSerial() + 1);
}

// The number after the slash in a mediaId is hexadecimal, so "1234/10" is looked up as 0x10.
TEST_F (EditConstruction, EveryTrackAndClipIsRegisteredByIdUntilItGoes)
{
    auto edit = openEdit ("<EDIT><TRACK mediaId=\"1234/10\"><CLIP type=\"midi\" mediaId=\"1234/11\" start=\"0\" length=\"2\"/></TRACK></EDIT>");

    auto* track = edit->findElementForID (ProjectItemID (0x10, projectNumber));
    auto* clip = edit->findElementForID (ProjectItemID (0x11, projectNumber));
    ASSERT_NE (dynamic_cast<AudioTrack*> (track), nullptr);
    ASSERT_NE (dynamic_cast<Clip*> (clip), nullptr);

    for (auto* t : collectAllTracks (*edit))
        EXPECT_EQ (edit->findElementForID (t->itemID), t);

    // The node is taken out of the tree directly, without deleteTrack. Unregistering therefore has
    // to follow from the tree change itself, and must reach the clip inside the track. The track
    // and clip pointers above may no longer be valid after this.
    auto trackNode = edit->state.getChildWithProperty (IDs::mediaId, "1234/10");
    edit->state.removeChild (trackNode, nullptr);

    EXPECT_EQ (edit->findElementForID (ProjectItemID (0x10, projectNumber)), nullptr);
    EXPECT_EQ (edit->findElementForID (ProjectItemID (0x11, projectNumber)), nullptr);
}

// Two tracks and their clips share ids, and a third track has text that is no id at all. All of
// them must load, with nothing dropped, and each track must end up with an id of its own.
TEST_F (EditConstruction, DuplicateMediaIdsGetFreshIds)
{
    auto edit = openEdit ("<EDIT>"
                          "<TRACK mediaId=\"1234/20\"><CLIP type=\"wave\" mediaId=\"1234/30\" length=\"1\"/></TRACK>"
                          "<TRACK mediaId=\"1234/20\"><CLIP type=\"wave\" mediaId=\"1234/30\" length=\"1\"/></TRACK>"
                          "<TRACK mediaId=\"junk\"/>"
                          "</EDIT>");

    auto tracks = collectAudioTracks (*edit);
    ASSERT_EQ (tracks.size(), 3);
    EXPECT_NE (tracks[0]->itemID, tracks[1]->itemID);
    EXPECT_TRUE (tracks[2]->itemID.isValid());

    for (auto* t : tracks)
    {
        // A fresh id has to be written back to the node, or the saved file would hold the
        // duplicate again. The lookup below shows that each id leads to its own track.
        EXPECT_EQ (readMediaId (t->state), t->itemID);
        EXPECT_EQ (edit->findElementForID (t->itemID), t);
    }

    ASSERT_EQ (tracks[0]->getClips().size(), 1);
    ASSERT_EQ (tracks[1]->getClips().size(), 1);
    EXPECT_NE (tracks[0]->getClips()[0], tracks[1]->getClips()[0]);
    EXPECT_NE (tracks[0]->getClips()[0]->itemID, tracks[1]->getClips()[0]->itemID);
}

// A negative length counts as empty too, so of the three clips only the one starting at 1 is left.
// The removal belongs to loading and must not be undoable.
TEST_F (EditConstruction, ZeroLengthClipsAreRemovedOnLoad)
{
    auto edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\">"
                          "<CLIP type=\"midi\" length=\"0\"/><CLIP type=\"midi\" start=\"1\" length=\"2\"/>"
                          "<CLIP type=\"midi\" length=\"-3\"/></TRACK></EDIT>");

    auto* track = collectAudioTracks (*edit).getFirst();
    ASSERT_EQ (track->getClips().size(), 1);
    EXPECT_DOUBLE_EQ (track->getClips()[0]->getStart(), 1.0);
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

//==============================================================================
class EditLoading  : public EditTest {};

// The LFO comes later in the file than the parameter that uses it, so the link can only be made
// once both tracks exist.
TEST_F (EditLoading, LoadsOnAPoolThreadAndFinishesOnTheMessageThread)
{
    // The first track's volume is modulated by an LFO of the second track.
    auto file = writeEditFile ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"volume\" id=\"1234/5\">"
                               "<AUTOMATIONSOURCE paramName=\"volume\" lfoSource=\"1234/7\"/></FILTER></TRACK>"
                               "<TRACK mediaId=\"1234/2\"><LFOS><LFO mediaId=\"1234/7\"/></LFOS></TRACK></EDIT>");
    Edit::LoadProgress progress;
    std::unique_ptr<Edit> edit;

    juce::ThreadPool pool (1);
    // Set after edit has been assigned. Being atomic, it also makes that assignment visible to the
    // message thread, which must not touch edit before it reads true.
    std::atomic<bool> done { false };

    pool.addJob ([&]
    {
        edit = std::make_unique<Edit> (0, &progress, 30, ProjectItemID (1, projectNumber), file);
        done = true;
    });

    // Waiting by pumping keeps the message thread dispatching while the constructor runs on the
    // pool thread.
    ASSERT_TRUE (pumpUntil ([&] { return done.load(); }, 10000));
    EXPECT_TRUE (progress.completed.load());
    EXPECT_FLOAT_EQ (progress.progress.load(), 1.0f);
    EXPECT_FALSE (edit->isLoading());
    // isLoading() is already false when the constructor returns, but the message thread's part of
    // the load comes later and needs its own wait.
    ASSERT_TRUE (pumpUntil ([&] { return edit->hasMessageThreadLoadFinished(); }, 5000));
    EXPECT_EQ (collectAudioTracks (*edit).size(), 2);

    auto* volume = collectAudioTracks (*edit).getFirst()->getPluginList().getVolumeAndPanFilter()->getVolumeParameter();
    ASSERT_NE (volume->getLFO(), nullptr);
    EXPECT_EQ (volume->getLFO()->itemID, ProjectItemID ("1234/7"));
}

namespace
{
    /** Holds the loading thread at the constructor's last log line until released, so that the
        message thread can run meanwhile. */
    struct LoadHoldingLog  : public LogCapture
    {
        // Written by the loading thread and polled by the message thread.
        std::atomic<bool> holding { false };
        juce::WaitableEvent release;

        void logMessage (const juce::String& message) override
        {
            // The base class gets the message first, so it is recorded before this thread stops.
            LogCapture::logMessage (message);

            if (message.startsWith ("Loaded edit: "))
            {
                holding = true;
                // The timeout ends the wait after ten seconds, so a test that fails before it
                // signals cannot block the pool thread for good.
                release.wait (10000);
            }
        }
    };
}

TEST_F (EditLoading, TheMessageThreadLeavesTheTreeAloneUntilAPoolThreadLoadHasReturned)
{
    // The master volume is saved at 0.5 but its curve says 0.25.
    auto file = writeEditFile ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\"0.5\">"
                               "<AUTOMATIONCURVE name=\"master volume\"><POINT t=\"0\" v=\"0.25\" c=\"0\"/></AUTOMATIONCURVE>"
                               "</FILTER></MASTERVOLUME><TRACK mediaId=\"1234/1\"/></EDIT>");
    LoadHoldingLog log;
    std::unique_ptr<Edit> edit;
    juce::WaitableEvent constructed;

    juce::ThreadPool pool (1);
    pool.addJob ([&]
    {
        edit = std::make_unique<Edit> (0, nullptr, 30, ProjectItemID (1, projectNumber), file);
        constructed.signal();
    });

    // Whatever the message thread would do while the constructor still runs, it does now.
    ASSERT_TRUE (pumpUntil ([&] { return log.holding.load(); }, 10000));
    pumpFor (100);      // fixed on purpose: gives the message thread time to meddle
    log.release.signal();
    // Blocks instead of pumping. The message thread then delivers nothing between the
    // constructor's return and the two checks below, which still have to see the saved 0.5.
    ASSERT_TRUE (constructed.wait (10000));

    auto masterFilter = edit->getMasterVolumeFilter()->state;
    EXPECT_FLOAT_EQ ((float) masterFilter[IDs::volume], 0.5f);
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    // Once the message thread has taken over, the parameter follows its curve.
    ASSERT_TRUE (pumpUntil ([&] { return edit->hasMessageThreadLoadFinished(); }, 5000));
    EXPECT_FLOAT_EQ (edit->getMasterVolumeFilter()->getVolumeParameter()->getCurrentValue(), 0.25f);
    // The parameter has its new value at once, but the property in the tree follows later, so it
    // needs another wait.
    EXPECT_TRUE (pumpUntil ([&] { return (float) masterFilter[IDs::volume] == 0.25f; }, 2000));
}

TEST_F (EditLoading, SurfacesShowingTheEditHearOfItAfterLoading)
{
    auto edit = openMissing (0);
    auto* ecm = ExternalControllerManager::getInstance();
    ScopedRecordingSurface surface (*ecm);
    ecm->setCurrentEdit (&edit->getViewState(), nullptr);

    // Drops whatever the surface recorded while it was being attached, so only the calls caused by
    // the solo are searched.
    surface->clear();
    collectAudioTracks (*edit).getFirst()->setSolo (true);
    edit->updateTrackStatuses();
    // Soloed (bit 0) on channel 0; the last value is the blink phase, whichever it is now.
    auto lights = surface->callsTo ("updateSoloAndMute").joinIntoString (",");
    // The trailing space closes the value, so 1 cannot match the start of a longer number, and the
    // blink phase after it is left out.
    EXPECT_TRUE (lights.contains ("updateSoloAndMute 0 1 ")) << lights;

    // Destroying the Edit must also clear the manager's current Edit, which would otherwise be
    // left dangling.
    edit.reset();
    EXPECT_EQ (ecm->getCurrentEdit(), nullptr);
}

TEST_F (EditLoading, TheDeleterDeletesHandedOverEditsOnTheMessageThread)
{
    auto* deleter = Edit::EditDeleter::getInstance();
    ASSERT_NE (deleter, nullptr);

    for (int i = 0; i < 3; ++i)
        deleter->deleteEdit (openMissing (0).release());

    // Handed over from another thread too.
    std::thread t ([&] { deleter->deleteEdit (new Edit (Edit::noPlayback, nullptr, 1, {}, {})); });
    t.join();

    // Three from the loop and one from the thread. None has been deleted yet, even those handed
    // over on this thread, because deletion waits until messages are pumped.
    EXPECT_EQ (deleter->getNumEditsWaiting(), 4);
    EXPECT_TRUE (pumpUntil ([&] { return deleter->getNumEditsWaiting() == 0; }));
}

} // namespace fervaline_test

#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"

namespace fervaline_test
{

TEST_F (EditConstruction, ANewEditTakesItsClickLevelFromTheSetting)
{
    struct Case { juce::var setting; double expected; };
    // Values outside the range are limited: 1.5 comes down to 1.0 and -2.0 goes up to 0.2.
    const Case cases[] = { { 0.25, 0.25 }, { 1.5, 1.0 }, { -2.0, 0.2 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.setting.toString());
        fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::lastClickTrackLevel, c.setting);
        auto edit = openMissing (0);
        EXPECT_NEAR (edit->clickLevel.get(), c.expected, 1.0e-6);
    }

    // The setting outlives this test, and NewEditInAProjectGetsTheDefaultArrangement expects 0.6.
    fervaline_engine::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::lastClickTrackLevel, 0.6);
}

TEST_F (EditConstruction, TheTempoAndPitchSequencesAreBound)
{
    auto edit = openMissing (0);
    EXPECT_GE (edit->getTempoSequence().getNumTempos(), 1);
    EXPECT_GE (edit->getTempoSequence().getNumTimeSigs(), 1);
    // Exactly two children: one tempo and one time signature, with no duplicates from binding.
    EXPECT_EQ (edit->state.getChildWithName (IDs::TEMPOSEQUENCE).getNumChildren(), 2);
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

//==============================================================================
TEST_F (EditConstruction, AMovedPluginKnobStampsTheLastPluginChangeOnceItSettles)
{
    auto edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"volume\"/></TRACK></EDIT>");
    ASSERT_TRUE (pumpUntil ([&] { return edit->hasMessageThreadLoadFinished(); }, 5000));
    auto* volume = collectAudioTracks (*edit).getFirst()->getPluginList().getVolumeAndPanFilter()->getVolumeParameter();
    // Loading must not stamp the property itself, or the waits below would prove nothing.
    ASSERT_FALSE (edit->state.hasProperty (IDs::lastPluginChange));

    auto before = juce::Time::currentTimeMillis();
    volume->setNormalisedParameter (0.3f);
    // No messages have been pumped since the change, so this holds only if the stamp is left to a
    // later callback.
    EXPECT_FALSE (edit->state.hasProperty (IDs::lastPluginChange));     // not before the knob settles

    ASSERT_TRUE (pumpUntil ([&] { return edit->state.hasProperty (IDs::lastPluginChange); }, 5000));
    auto stamp = (juce::int64) edit->state[IDs::lastPluginChange];
    EXPECT_GE (stamp, before);      // the timer's own delay is juce's to keep (it may fire a little early)
    // A generous bound of one minute, which shows that the stamp is in milliseconds on the same
    // clock as before.
    EXPECT_LT (stamp - before, 60000);
}

} // namespace fervaline_test

/*
 * Checks how an audio track behaves within its Edit: switches, default names and numbers, input
 * slots, freezing, view range, recorded MIDI and ghost tracks, and how news reaches the Edit's
 * listeners. Many results depend on other tracks, so the XML sets up folders, submixes and tracks
 * that feed one another, where "track 4" as an output means the fourth audio track. Tests either
 * reopen the Edit for each table row or change one Edit step by step, in which case the order of
 * the steps matters. The fixture swaps in its own application services and gives the earlier ones
 * back afterwards.
 */
#include "fervaline_RoutingTestSupport.h"
#include "fervaline_engine/model/clips/fervaline_MidiClip.h"
#include "fervaline_engine/midi/fervaline_MidiList.h"
#include "fervaline_engine/midi/fervaline_MidiProgramManager.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    /** Records the Edit's wasted-MIDI calls: device and track. */
    struct CallbackCounter  : public Edit::WastedMidiMessagesListener
    {
        // Device first, track second: the clip mute test compares whole pairs in this order.
        void warnOfWastedMidiMessages (InputDevice* d, Track* t) override    { calls.push_back ({ d, t }); }
        std::vector<std::pair<InputDevice*, Track*>> calls;
    };
}

class AudioTracks  : public RoutingTest
{
protected:
    HeadlessApplicationServices services;
    // Remembered because the global pointer would otherwise still refer to the services member
    // after the fixture is gone.
    ApplicationServices* previousServices = nullptr;

    void SetUp() override
    {
        RoutingTest::SetUp();
        previousServices = ApplicationServices::setInstance (&services);
    }

    // The base class is torn down while these services are still installed; only then do the
    // earlier ones return.
    void TearDown() override
    {
        RoutingTest::TearDown();
        ApplicationServices::setInstance (previousServices);
    }
};

TEST_F (AudioTracks, SwitchesAreWrittenWithoutUndo)
{
    openWith (audioTrackXml ("a"));
    auto* t = audio ("a");
    auto& um = edit->getUndoManager();
    um.beginNewTransaction();

    t->setMute (true);
    t->setSolo (true);
    t->setSoloIsolate (true);
    t->resetMidiEditorRange();
    t->setTrackToGhost (audio ("a"), true);

    // canUndo looks at the whole history, so this holds only if neither the five calls above nor
    // opening the Edit recorded a step.
    EXPECT_FALSE (um.canUndo());
    // With false the track answers for its own switch alone; the next test passes true to take in
    // folders and destinations.
    EXPECT_TRUE (t->isMuted (false));
    EXPECT_TRUE (t->isSolo (false));
    EXPECT_TRUE (t->isSoloIsolate (false));
}

TEST_F (AudioTracks, MuteSoloAndAudibilityThroughFoldersSubmixesAndDestinations)
{
    // a in a plain folder (1), b in a submix (2), c feeds d at the top, e alone.
    openWith (folderXml ("1", false, audioTrackXml ("a")) + folderXml ("2", true, audioTrackXml ("b"))
              + audioTrackXml ("c", "track 4") + audioTrackXml ("d") + audioTrackXml ("e"));
    // Folders do not count as audio tracks: a is 1, b is 2, c is 3 and d is 4, even though the
    // folder ids are also digits.
    ASSERT_EQ (destinationOf (audio ("c")), "d");

    struct Case
    {
        const char* name;
        std::function<void()> set;
        const char* track;
        bool muted, soloed, audible;
        // The values seen below: 1 for the track's own solo, 2 for a solo taken from a folder or
        // destination, 8 for its own mute and 16 for a folder's mute. Isolation reads 4, or 5
        // while another track is soloed; together with the track's own mute it reads 8 + 4 = 12.
        int flags;
    };

    auto plainFolder = anyTrack ("1");
    auto submix = anyTrack ("2");

    // A plain folder passes its mute and solo on to the tracks inside, but a submix keeps them to
    // itself, so b's own answers do not change. Track d, though muted, stays audible when c is
    // soloed, because c is heard through it. Isolation does not win over a track's own mute.
    const Case cases[] =
    {
        { "nothing set",                 [] {},                                        "a", false, false, true,  0 },
        { "plain folder muted",          [&] { plainFolder->setMute (true); },         "a", true,  false, false, 16 },
        { "plain folder soloed",         [&] { plainFolder->setSolo (true); },         "a", false, true,  true,  2 },
        { "submix muted: own switch",    [&] { submix->setMute (true); },              "b", false, false, true,  0 },
        { "submix soloed: own switch, still heard", [&] { submix->setSolo (true); },   "b", false, false, true,  0 },
        { "destination soloed",          [&] { audio ("d")->setSolo (true); },         "c", false, true,  true,  2 },
        { "own solo",                    [&] { audio ("c")->setSolo (true); },         "c", false, true,  true,  1 },
        { "muted but fed by a solo",     [&] { audio ("c")->setSolo (true); audio ("d")->setMute (true); },
                                                                                       "d", true,  false, true,  8 },
        { "other track soloed",          [&] { audio ("e")->setSolo (true); },         "c", false, false, false, 0 },
        { "isolated while others solo",  [&] { audio ("e")->setSolo (true); audio ("a")->setSoloIsolate (true); },
                                                                                       "a", false, false, true,  5 },
        { "isolated, nobody soloed",     [&] { audio ("a")->setSoloIsolate (true); },  "a", false, false, true,  4 },
        { "isolated but muted",          [&] { audio ("e")->setSolo (true); audio ("a")->setSoloIsolate (true); audio ("a")->setMute (true); },
                                                                                       "a", true,  false, false, 12 },
        { "isolated through destination", [&] { audio ("e")->setSolo (true); audio ("d")->setSoloIsolate (true); },
                                                                                       "c", false, false, true,  5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // One Edit serves all the rows, which keeps the folder pointers above good; a switch left
        // on by one row would falsify the next.
        applySwitchesAlone (c.set);
        auto* t = audio (c.track);

        EXPECT_EQ (t->isMuted (true), c.muted);
        EXPECT_EQ (t->isSolo (true), c.soloed);
        EXPECT_EQ (t->isAudibleCached(), c.audible);
        EXPECT_EQ (t->getMuteSoloStateFlags(), c.flags);
    }
}

TEST_F (AudioTracks, DefaultNamesFollowThePosition)
{
    // A stored name counts as a default when it is the word "track" in upper or lower case, then a
    // number or nothing, with spaces allowed at the end. A letter after the number, or further
    // words, makes it the user's own name.
    struct Case { const char* stored; bool cleared; };

    const Case cases[] =
    {
        { "Track 3",     true },
        { "track 12  ",  true },
        { "TRACK 1",     true },
        { "Track ",      true },
        { "Track 3b",    false },
        { "Tracks 3",    false },
        { "Track 3 Bass", false },
        { "Bass",        false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        openWith (audioTrackXml ("a") + audioTrackXml ("b", {}, "name=\"" + juce::String (c.stored) + "\""));
        auto* t = audio ("b");

        EXPECT_EQ (t->state[IDs::name].toString().isEmpty(), c.cleared);
        // b is the second audio track, so even a stored "Track 3" or "track 12" now reads "Track
        // 2".
        EXPECT_EQ (t->getName(), c.cleared ? juce::String ("Track 2") : juce::String (c.stored));
        // The alias is cut to 20 characters and trimmed. The names in this table are shorter than
        // that, so here it equals the track's name.
        EXPECT_EQ (t->getWaveInputDevice().getAlias(), t->getName().substring (0, 20).trim());
    }

    // A cleared name follows the track when it moves.
    openWith (audioTrackXml ("a") + audioTrackXml ("b", {}, "name=\"Track 7\""));
    // Puts b in front of a. Had the stored "Track 7" been kept, the name would not turn into
    // "Track 1".
    edit->state.moveChild (edit->state.indexOf (audio ("b")->state), edit->state.indexOf (audio ("a")->state), nullptr);
    EXPECT_EQ (audio ("b")->getName(), "Track 1");
}

TEST_F (AudioTracks, NumbersFollowEveryChangeOfTheTrackTree)
{
    // Each change comes after every number was asked for, so numbers kept from before it would
    // show; the expected order differs from the one before each change.
    struct Case
    {
        const char* name;
        std::function<void (Edit&, juce::ValueTree&)> change;
        const char* expected;   // the audio tracks' ids in number order
    };

    // Finds the node by id at the moment of use, since each row opens a new Edit and a node from
    // an earlier one would not belong to it.
    auto node = [] (Edit& e, const char* id) { return e.findTrackForID (ProjectItemID (juce::String ("1234/") + id))->state; };

    const Case cases[] =
    {
        { "a track added first", [] (Edit&, juce::ValueTree& root)
            {
                root.addChild (juce::ValueTree::fromXml (audioTrackXml ("n")), 0, nullptr);
            }, "n a f1 f2 b" },
        { "a track removed", [&] (Edit& e, juce::ValueTree& root) { root.removeChild (node (e, "a"), nullptr); }, "f1 f2 b" },
        { "a folder removed", [&] (Edit& e, juce::ValueTree& root) { root.removeChild (node (e, "f"), nullptr); }, "a b" },
        { "tracks reordered", [&] (Edit& e, juce::ValueTree& root)
            {
                root.moveChild (root.indexOf (node (e, "b")), root.indexOf (node (e, "a")), nullptr);
            }, "b a f1 f2" },
        { "a track moved into a folder", [&] (Edit& e, juce::ValueTree& root)
            {
                // A ValueTree node has one parent at a time, so b must leave the root before it
                // enters the folder. The local handle keeps the node alive in between.
                auto b = node (e, "b");
                root.removeChild (b, nullptr);
                node (e, "f").addChild (b, 0, nullptr);
            }, "a b f1 f2" },
        { "sub-tracks reordered", [&] (Edit& e, juce::ValueTree&)
            {
                auto f = node (e, "f");
                f.moveChild (f.indexOf (node (e, "f2")), f.indexOf (node (e, "f1")), nullptr);
            }, "a f2 f1 b" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWith (audioTrackXml ("a") + folderXml ("f", false, audioTrackXml ("f1") + audioTrackXml ("f2")) + audioTrackXml ("b"));

        for (auto* id : { "a", "f1", "f2", "b" })
            EXPECT_GT (audio (id)->getAudioTrackNumber(), 0);

        c.change (*edit, edit->state);

        // The position in this list is the expected number: in "b a f1 f2", b is 1 and f2 is 4.
        const auto ids = juce::StringArray::fromTokens (c.expected, " ", {});

        for (int i = 0; i < ids.size(); ++i)
        {
            SCOPED_TRACE (ids[i]);
            ASSERT_NE (audio (ids[i]), nullptr);
            EXPECT_EQ (audio (ids[i])->getAudioTrackNumber(), i + 1);
            // The tracks have no stored names, so a stale number would show up in the name as
            // well.
            EXPECT_EQ (audio (ids[i])->getName(), "Track " + juce::String (i + 1));
        }
    }

    // A track taken out of the Edit has no number, and has it again once it is back.
    openWith (audioTrackXml ("a") + audioTrackXml ("b"));
    // The counted pointer keeps the track alive while its node is out of the tree, so it can still
    // be asked for its number.
    AudioTrack::Ptr b (audio ("b"));
    EXPECT_EQ (b->getAudioTrackNumber(), 2);
    // Removed through the Edit's undo manager, unlike the changes above, so that undo can bring
    // the node back.
    edit->state.removeChild (b->state, &edit->getUndoManager());
    EXPECT_EQ (b->getAudioTrackNumber(), 0);
    edit->getUndoManager().undo();
    // Looked up by id again, so the check does not depend on undo bringing back the same track
    // object.
    EXPECT_EQ (audio ("b")->getAudioTrackNumber(), 2);
}

TEST_F (AudioTracks, OwnInputsAndSlotsThatNameOtherTracks)
{
    // Added before the Edit is opened, so that slot 2 can find the device by its name, "Mic".
    devices->addWaveInputDevice (std::make_unique<WaveInputDevice> ("in1", "Mic", InputDevice::waveDevice));

    // a records b's audio and c's MIDI, the microphone, and the input of a track that is not there.
    openWith (audioTrackXml ("a", {}, "inputDevice=\"1234/b A\" inputDevice1=\"1234/c M\" inputDevice2=\"Mic\" "
                                      "inputDevice3=\"1234/99 A\"")
              + audioTrackXml ("b", {}, "name=\"Bass\"") + audioTrackXml ("c")
              + audioTrackXml ("d", {}, "inputDevice=\"Gone\""));
    auto* a = audio ("a");
    auto* b = audio ("b");
    auto* c = audio ("c");

    // A track's own inputs are identified by its id with " A" for audio or " M" for MIDI, the same
    // text the slots above store.
    EXPECT_EQ (b->getWaveInputDevice().getDeviceID(), "1234/b A");
    EXPECT_EQ (b->getMidiInputDevice().getDeviceID(), "1234/b M");
    // The name is the same fixed text whatever the track is called; it is the alias that carries
    // "Bass".
    EXPECT_EQ (b->getWaveInputDevice().getName(), "Track Wave Input");
    EXPECT_EQ (b->getWaveInputDevice().getDeviceType(), InputDevice::trackWaveDevice);
    EXPECT_EQ (b->getMidiInputDevice().getDeviceType(), InputDevice::trackMidiDevice);
    EXPECT_EQ (b->getMidiInputDevice().getAlias(), "Bass");

    EXPECT_EQ (a->getInputDevice (0), &b->getWaveInputDevice());
    EXPECT_EQ (a->getInputDevice (1), &c->getMidiInputDevice());
    EXPECT_EQ (a->getInputDevice (2), devices->getWaveInputDevice (0));
    EXPECT_EQ (a->getInputDevice (3), nullptr);
    EXPECT_EQ (a->getInputSlotText (3), "1234/99 A");
    // Being chosen in a slot is what enables a track's input. Track a records b's audio and c's
    // MIDI, so those two are on, while b's MIDI input, which no slot names, stays off.
    EXPECT_TRUE (b->getWaveInputDevice().isEnabled());
    EXPECT_FALSE (b->getMidiInputDevice().isEnabled());
    EXPECT_TRUE (c->getMidiInputDevice().isEnabled());

    // A device that is not there keeps its name, without a device: saving keeps the choice.
    EXPECT_EQ (audio ("d")->getInputDevice (0), nullptr);
    EXPECT_EQ (audio ("d")->getInputSlotText (0), "Gone");

    // Renaming reaches the aliases.
    b->setName ("Keys");
    EXPECT_EQ (b->getWaveInputDevice().getAlias(), "Keys");

    // A deleted track's inputs leave every slot that held them.
    edit->state.removeChild (b->state, nullptr);
    // Deleting the track empties the slot's text too, unlike "1234/99 A" above, which was missing
    // from the start and kept its text. Slot 1, which names c, is left alone.
    EXPECT_EQ (a->getInputDevice (0), nullptr);
    EXPECT_EQ (a->getInputSlotText (0), "");
    EXPECT_EQ (a->getInputSlotText (1), "1234/c M");
}

TEST_F (AudioTracks, MutingMidiClipsSendsAllNotesOffOncePerTurn)
{
    openWith (audioTrackXml ("a", {}, {}, "<CLIP type=\"midi\" mediaId=\"1234/c1\" start=\"0\" length=\"1\"/>"
                                           "<CLIP type=\"midi\" mediaId=\"1234/c2\" start=\"2\" length=\"1\"/>"
                                           "<CLIP type=\"wave\" mediaId=\"1234/c3\" start=\"4\" length=\"1\"/>"));
    CallbackCounter counter;
    edit->addListener (&counter);
    auto* t = audio ("a");
    auto clips = t->getClips();

    // Counts the notices since the last call and then clears them, so each use below covers just
    // the mutes made in between. Messages must be delivered first, because the all-notes-off is
    // not sent at once by the mute itself.
    auto controllersSent = [&]
    {
        EXPECT_TRUE (deliverPendingMessages());     // the muter's all-notes-off
        auto n = counter.calls.size();
        // The casts give the pair the same types as the stored ones; without them make_pair would
        // deduce a null pointer type and AudioTrack.
        for (auto& c : counter.calls)
            EXPECT_EQ (c, std::make_pair ((InputDevice*) nullptr, (Track*) t));
        counter.calls.clear();
        return n;
    };

    clips[0]->setMuted (true);
    clips[1]->setMuted (true);
    // Two clips muted before delivery make one burst of 16, a message for each MIDI channel, and
    // not 32.
    EXPECT_EQ (controllersSent(), 16u);

    clips[0]->setMuted (false);
    EXPECT_EQ (controllersSent(), 0u);

    // A new turn: the earlier burst has been delivered, so muting again sends another 16.
    clips[0]->setMuted (true);
    EXPECT_EQ (controllersSent(), 16u);

    // A wave clip's mute sends nothing.
    clips[2]->state.setProperty (IDs::mute, true, nullptr);
    EXPECT_EQ (controllersSent(), 0u);

    // The Edit outlives this local listener, so the pointer must leave its list here.
    edit->removeListener (&counter);
}

TEST_F (AudioTracks, FreezingATrackThatFeedsAnotherIsRefused)
{
    openWith (audioTrackXml ("a", "track 2") + audioTrackXml ("b"));
    const juce::String message ("Tracks which output to another track can't themselves be frozen; "
                                "instead, you should freeze the track they input into.");

    for (auto type : { Track::individualFreeze, Track::groupFreeze })
    {
        SCOPED_TRACE (type);
        // Shown items pile up in the services, and the count of 1 below must refer to this freeze
        // type alone.
        services.clearShownItems();
        audio ("a")->setFrozen (true, type);
        EXPECT_FALSE (audio ("a")->isFrozen (type));
        // ASSERT instead of EXPECT, since the next check reads element 0.
        ASSERT_EQ (services.getShownItems().size(), 1u);
        EXPECT_EQ (services.getShownItems()[0].text, message);

    }

    // The destination itself may freeze (its own freeze needs clips to render, so the Edit-wide one).
    audio ("b")->setFrozen (true, Track::groupFreeze);
    EXPECT_TRUE (audio ("b")->isFrozen (Track::groupFreeze));

    // Routing a track elsewhere melts the group freeze of the track it fed.
    audio ("a")->getOutput().setOutputByName ("Speakers");
    EXPECT_FALSE (audio ("b")->isFrozen (Track::groupFreeze));
}

TEST_F (AudioTracks, ProgramNamesComeFromTheFirstThatKnows)
{
    auto* programs = MidiProgramManager::getInstance();
    programs->addNewProgramSet ("My Kit");
    auto kit = programs->getProgramSetIndex ("My Kit");
    // Zero-based affects how programs are counted for display. The names are still stored by
    // index, so program 5 is asked for as 5 on c.
    programs->setZeroBased (kit, true);
    programs->setProgramName (kit, 0, 5, "Big Room");
    synth->setProgramNameSet ("My Kit");

    openWith (audioTrackXml ("a") + audioTrackXml ("b", "track 3") + audioTrackXml ("c", "Synth Port"));

    // Tracks without a program set use the General MIDI names, which cover 0 to 127, so 128 and -1
    // both give empty text. Track b feeds c, and both the name and the counting from zero reach it
    // that way.
    struct Case { const char* track; int program, bank; const char* name; bool zeroBased; };

    const Case cases[] =
    {
        { "a", 0,   0, "Acoustic Grand Piano", false },
        { "a", 127, 0, "Gunshot",              false },
        { "a", 128, 0, "",                     false },
        { "a", -1,  0, "",                     false },
        { "c", 5,   0, "Big Room",             true },
        { "b", 5,   0, "Big Room",             true },      // through its destination
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + " " + juce::String (c.program));
        EXPECT_EQ (audio (c.track)->getNameForMidiProgram (c.program, c.bank), c.name);
        EXPECT_EQ (audio (c.track)->areMidiPatchesZeroBased(), c.zeroBased);
    }

    // This fixture does not itself reset the global program manager, so the test takes its set out
    // again.
    programs->deleteProgramSet (kit);
}

TEST_F (AudioTracks, MidiEditorRangeFollowsTheOctaveSetting)
{
    // The view covers octaves * 12 of the 128 notes and is centred by the offset. Without a
    // setting it shows 36 / 128 = 0.28125, which is three octaves, at (1 - 0.28125) / 2 =
    // 0.359375. Eleven octaves would be 132 notes, so the view stops at the full range, and zero
    // octaves still shows one note.
    struct Case { juce::var octaves; const char* stored; double proportion, offset; };

    const Case cases[] =
    {
        { {},  "",                                          0.28125, 0.359375 },
        { 11,  "",                                          1.0,     0.0 },
        { 10,  "",                                          120.0 / 128.0, (1.0 - 120.0 / 128.0) * 0.5 },
        { 0,   "",                                          1.0 / 128.0, (1.0 - 1.0 / 128.0) * 0.5 },
        { 3,   "midiVProp=\"0.5\" midiVOffset=\"0.2\"",     0.5,     0.2 },
        { 3,   "midiVProp=\"0.5\" midiVOffset=\"1.5\"",     0.28125, 0.359375 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.octaves.toString() + " " + c.stored);
        // Settings outlast the Edit, so they are cleared to keep one row's octaves from reaching
        // the next.
        services.clearUserSettings();

        // A void value means the setting is not written, which is how the first row reaches the
        // built-in default.
        if (! c.octaves.isVoid())
            GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::midiEditorOctaves, c.octaves);

        // A stored pair is used when it is in range. With an offset of 1.5 the pair is refused as
        // a whole, and even the good proportion of 0.5 gives way to the octave setting.
        openWith (audioTrackXml ("a", {}, c.stored));
        EXPECT_DOUBLE_EQ (audio ("a")->getMidiVisibleProportion(), c.proportion);
        EXPECT_DOUBLE_EQ (audio ("a")->getMidiVisibleOffset(), c.offset);
    }

    // A NaN (from a damaged tree) passes every range test, so it must be caught by name.
    juce::ValueTree node (IDs::TRACK);
    node.setProperty (IDs::mediaId, "1234/e", nullptr);
    // Set on the tree directly, so the property holds a real NaN. The offset beside it is a usable
    // one, which leaves the proportion as the reason to refuse the pair.
    node.setProperty (IDs::midiVProp, std::numeric_limits<double>::quiet_NaN(), nullptr);
    node.setProperty (IDs::midiVOffset, 0.2, nullptr);
    edit->state.appendChild (node, nullptr);
    ASSERT_NE (audio ("e"), nullptr);
    // The last row left the setting at three octaves, hence 36 / 128 again.
    EXPECT_DOUBLE_EQ (audio ("e")->getMidiVisibleProportion(), 0.28125);
}

TEST_F (AudioTracks, RecordedMidiIsMergedIntoTheClipItOverlaps)
{
    openWith (audioTrackXml ("a", {}, {}, "<CLIP type=\"midi\" mediaId=\"1234/c1\" start=\"2\" length=\"2\"/>"));
    auto* t = audio ("a");
    auto* clip = dynamic_cast<MidiClip*> (t->getClips()[0]);
    ASSERT_NE (clip, nullptr);
    auto& um = edit->getUndoManager();
    // Starts a separate undo step, so the single undo at the end takes back the merge and nothing
    // from before it.
    um.beginNewTransaction();

    juce::MidiMessageSequence recorded;
    // Event times count from the start passed to mergeInMidiSequence: with 1.5 the note runs from
    // 1.5 to 4.5 s, with 10 it begins long after the clip's end at 4 s.
    recorded.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), 0.0);
    recorded.addEvent (juce::MidiMessage::noteOff (3, 60), 3.0);

    // Before the clip and after it: nothing overlaps.
    EXPECT_FALSE (t->mergeInMidiSequence (10.0, recorded, nullptr, false));

    // 1.5 s to 4.5 s: the clip grows to 1.4 .. 4.6 and keeps the note where it was played.
    ASSERT_TRUE (t->mergeInMidiSequence (1.5, recorded, nullptr, false));
    EXPECT_NEAR (clip->getStart(), 1.4, 1e-9);
    EXPECT_NEAR (clip->getEnd(), 4.6, 1e-9);

    auto& list = clip->getCurrentTakeList();
    ASSERT_EQ (list.getNumNotes(), 1);
    auto* note = list.getNotes()[0];
    // Beats in the first second of the Edit. Notes are stored in beats from the clip's start, so
    // 1.5 - 1.4 = 0.1 s turns into 0.1 * bps.
    auto bps = edit->getTempoSequence().timeToBeats (1.0) - edit->getTempoSequence().timeToBeats (0.0);
    EXPECT_NEAR (note->getStartBeat(), 0.1 * bps, 1e-6);
    EXPECT_NEAR (note->getLengthBeats(), 3.0 * bps, 1e-6);

    um.undo();
    // One undo must restore the clip's length and remove the note together, so both changes belong
    // to the same step.
    EXPECT_NEAR (clip->getStart(), 2.0, 1e-9);
    EXPECT_EQ (clip->getCurrentTakeList().getNumNotes(), 0);
}

TEST_F (AudioTracks, GhostTracksAndLengthsThroughFeeders)
{
    // Reading accepts both ";" and "|" between ids. The id 1234/99 belongs to no track: it is left
    // out of the list of tracks but stays in the stored text.
    openWith (audioTrackXml ("a", {}, "ghostTracks=\"1234/b;1234/99|1234/c\"")
              + audioTrackXml ("b", "track 3", {}, "<CLIP type=\"midi\" start=\"0\" length=\"9\"/>")
              + audioTrackXml ("c", {}, {}, "<CLIP type=\"midi\" start=\"0\" length=\"2\"/>")
              + audioTrackXml ("d", "track 2", {}, "<CLIP type=\"midi\" start=\"5\" length=\"10\"/>"));
    auto* a = audio ("a");

    EXPECT_EQ (a->getGhostTracks(), juce::Array<AudioTrack*> ({ audio ("b"), audio ("c") }));

    a->setTrackToGhost (audio ("b"), false);
    // Taking out one id rewrites the rest with "|" between them, and the unknown id is kept.
    EXPECT_EQ (a->state[IDs::ghostTracks].toString(), "1234/99|1234/c");
    a->setTrackToGhost (audio ("d"), true);
    // Repeated on purpose: adding a track that is already listed must not store its id twice.
    a->setTrackToGhost (audio ("d"), true);
    EXPECT_EQ (a->state[IDs::ghostTracks].toString(), "1234/99|1234/c|1234/d");
    EXPECT_EQ (a->getGhostTracks(), juce::Array<AudioTrack*> ({ audio ("c"), audio ("d") }));

    // d feeds b, b feeds c.
    EXPECT_DOUBLE_EQ (audio ("c")->getLengthIncludingInputTracks(), 15.0);
    EXPECT_DOUBLE_EQ (audio ("b")->getLengthIncludingInputTracks(), 15.0);
    EXPECT_DOUBLE_EQ (audio ("d")->getLengthIncludingInputTracks(), 15.0);
    // b feeds c directly, while d gets there through b; both are listed.
    EXPECT_EQ (audio ("c")->getInputTracks(), juce::Array<AudioTrack*> ({ audio ("b"), audio ("d") }));
}

//==============================================================================
TEST_F (AudioTracks, EditListenersHearCodeAndObjectLastRegisteredFirst)
{
    openWith (audioTrackXml ("a", {}, {}, "<CLIP type=\"midi\" mediaId=\"1234/c1\" start=\"0\" length=\"1\"/>"));
    auto* t = audio ("a");
    auto* clip = t->getClips().getFirst();
    std::vector<juce::String> heard;

    // Writes its name, the change code and the object's description, or "-" for null, into a log
    // shared with the other listeners. A common log is what makes the order between them visible.
    struct Named  : public Edit::Listener
    {
        Named (const char* n, std::vector<juce::String>& h) : name (n), log (h) {}
        void editCallback (int change, Selectable* object) override
        {
            log.push_back (name + juce::String (change) + (object == nullptr ? "-" : object->getDescription()));
        }
        juce::String name;
        std::vector<juce::String>& log;
    };

    // Registered like the others, but it is told only of code 0 with a track as the object; a
    // clip, a null object or another code leaves it silent.
    struct Wasted  : public Edit::WastedMidiMessagesListener
    {
        explicit Wasted (std::vector<juce::String>& h) : log (h) {}
        void warnOfWastedMidiMessages (InputDevice* d, Track* track) override
        {
            log.push_back ("wasted:" + juce::String (d == nullptr ? "none" : "device") + ":" + track->getName());
        }
        std::vector<juce::String>& log;
    };

    // The listeners hold references to the log, so it is declared before them and outlives them.
    Named first ("first", heard), last ("last", heard);
    Wasted wasted (heard);
    edit->addListener (&first);
    edit->addListener (&wasted);
    edit->addListener (&last);

    struct Case { int change; Selectable* object; std::vector<juce::String> expected; };
    // The descriptions are read from the objects themselves, so the table does not depend on their
    // wording.
    auto trackText = t->getDescription(), clipText = clip->getDescription();

    // Expected texts run opposite to the registration order: last, wasted, first. The row with
    // change 3 passes the same track as the first row, so the code alone keeps the wasted-MIDI
    // listener out.
    const Case cases[] =
    {
        { 0, t,       { "last0" + trackText, "wasted:none:" + t->getName(), "first0" + trackText } },
        { 0, clip,    { "last0" + clipText, "first0" + clipText } },
        { 3, t,       { "last3" + trackText, "first3" + trackText } },      // the application's codes are not MIDI notices
        { 0, nullptr, { "last0-", "first0-" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        heard.clear();
        edit->callListeners (c.change, c.object);
        EXPECT_EQ (heard, c.expected);
    }

    // Live MIDI that no node takes is the code-0 notice with the track.
    heard.clear();
    // No playing graph has been set up, so the note has no taker and must produce the same three
    // entries as the first row.
    t->injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    EXPECT_EQ (heard, (std::vector<juce::String> { "last0" + trackText, "wasted:none:" + t->getName(), "first0" + trackText }));

    // All three listeners are local to the test while the Edit lives on, so none may stay
    // registered.
    edit->removeListener (&first);
    edit->removeListener (&wasted);
    edit->removeListener (&last);
}

} // namespace fervaline_test

/*
 * Loads small Edits from XML strings, points track outputs at other tracks or devices, and checks
 * where the signal then goes. Choices are made by the texts of the destination list, where "Track
 * 2" means the second audio track, while destinations are followed by the id stored beside that
 * text. A route that would feed a track into itself is dropped, and destinationOf then reads "-".
 * The tests share the fixture's edit and look tracks up again by id after loading. Several of them
 * write into the tree directly to show that walks along a chain end even when the stored ids form
 * a loop.
 */
#include "fervaline_RoutingTestSupport.h"
#include "fervaline_engine/model/clips/fervaline_MidiClip.h"

using namespace fervaline_engine;

namespace fervaline_test
{

using TrackOutputs = RoutingTest;

// Each case opens its own Edit and makes its choices in order, because the choice that would close
// the loop is the one refused and the earlier ones stand. In "direct loop" a goes to Track 2,
// which is b; then b asks for Track 1, which is a, and ends with no destination.
TEST_F (TrackOutputs, RoutesThatWouldCloseALoopAreRefused)
{
    // The source is named by its id, the target by its list entry, so a reader has to count
    // tracks: with three plain tracks "Track 3" is c.
    struct Route { const char* from; const char* entry; };
    struct Case
    {
        const char* name;
        // Points into one of the strings built below, which must stay alive and unchanged while
        // the cases run.
        const char* body;
        std::vector<Route> routes;      // chosen one after the other, as list entries
        std::vector<std::pair<const char*, const char*>> expected;  // track, destination
    };

    auto three = audioTrackXml ("a") + audioTrackXml ("b") + audioTrackXml ("c");
    // The tracks inside the folder are numbered before e, so a is Track 1, b is Track 2 and e is
    // Track 3. The flag makes the folder a submix, which is the sole difference from the plain
    // folder below.
    auto submix = folderXml ("f", true, audioTrackXml ("a") + audioTrackXml ("b")) + audioTrackXml ("e");
    auto plain = folderXml ("f", false, audioTrackXml ("a") + audioTrackXml ("b")) + audioTrackXml ("e");

    // The two submix cases make the same pair of choices in opposite order, and each time the
    // second is refused. With a -> e in place, e -> b would send e into the mix that leaves
    // through a and comes back to e. In the plain folder both choices stand, since b's signal
    // never passes through a.
    const Case cases[] =
    {
        { "direct loop",   three.toRawUTF8(),  { { "a", "Track 2" }, { "b", "Track 1" } },                     { { "a", "b" }, { "b", "-" } } },
        { "indirect loop", three.toRawUTF8(),  { { "a", "Track 2" }, { "b", "Track 3" }, { "c", "Track 1" } }, { { "a", "b" }, { "b", "c" }, { "c", "-" } } },
        { "itself",        three.toRawUTF8(),  { { "a", "Track 1" } },                                         { { "a", "-" } } },
        { "chain is fine", three.toRawUTF8(),  { { "c", "Track 1" }, { "b", "Track 3" } },                     { { "c", "a" }, { "b", "c" } } },
        // a and b are mixed in the submix; its mix leaves through a's output into e
        { "into the submix after leaving it", submix.toRawUTF8(), { { "a", "Track 3" }, { "e", "Track 2" } }, { { "a", "e" }, { "e", "-" } } },
        { "out of the submix after entering it", submix.toRawUTF8(), { { "e", "Track 2" }, { "a", "Track 3" } }, { { "e", "b" }, { "a", "-" } } },
        { "inside one submix", submix.toRawUTF8(), { { "a", "Track 2" } },                                      { { "a", "b" } } },
        { "a plain folder mixes nothing", plain.toRawUTF8(), { { "a", "Track 3" }, { "e", "Track 2" } },        { { "a", "e" }, { "e", "b" } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWith (c.body);

        // Every choice is judged against the routes already made, so sorting or merging these
        // calls would change which one is refused.
        for (auto& r : c.routes)
            audio (r.from)->getOutput().setOutputByName (r.entry);

        for (auto& [trackId, destination] : c.expected)
            EXPECT_EQ (destinationOf (audio (trackId)), destination) << trackId;

        // A refused choice keeps its text; the track behaves as an output to a missing device.
        for (auto& [trackId, destination] : c.expected)
            if (juce::String (destination) == "-")
                EXPECT_EQ (audio (trackId)->getOutput().getOutputDevice (true), nullptr);
    }
}

// Outputs read from a file pass the same loop check as choices made by hand. A text without an id
// is resolved by track number and the id is written beside it; where an id is already stored, it
// outranks the text. "track 1" with the id of b therefore leads to b.
TEST_F (TrackOutputs, StoredTextsAreCheckedWhenTheEditLoads)
{
    // The body is held as a juce::String because the cases build it from temporaries; a raw
    // pointer to such text would dangle once the table is built.
    struct Case { const char* name; juce::String body; const char* expectedA; const char* expectedB; const char* storedIdA; };

    // Two kinds of missing destination differ in what stays stored. A text that names no track,
    // such as "track 99", leaves the id 0/0, while an id that names no track is kept as 1234/99,
    // and "track 2" beside it is not used as a fallback to b.
    const Case cases[] =
    {
        { "forward reference",         audioTrackXml ("a", "track 2") + audioTrackXml ("b"),               "b", "-", "1234/b" },
        { "loop: the first one wins",  audioTrackXml ("a", "track 2") + audioTrackXml ("b", "track 1"),    "b", "-", "1234/b" },
        { "number out of range",       audioTrackXml ("a", "track 99") + audioTrackXml ("b"),              "-", "-", "0/0" },
        { "no number",                 audioTrackXml ("a", "track x") + audioTrackXml ("b"),               "-", "-", "0/0" },
        { "text before a bracket",     audioTrackXml ("a", "track 2 (Bass)") + audioTrackXml ("b"),        "b", "-", "1234/b" },
        { "the id decides",
          "<TRACK mediaId=\"1234/a\"><OUTPUTDEVICES><DEVICE name=\"track 1\" destTrackId=\"1234/b\"/></OUTPUTDEVICES></TRACK>"
            + audioTrackXml ("b"),                                                                         "b", "-", "1234/b" },
        { "an id of no track stays unrouted",
          "<TRACK mediaId=\"1234/a\"><OUTPUTDEVICES><DEVICE name=\"track 2\" destTrackId=\"1234/99\"/></OUTPUTDEVICES></TRACK>"
            + audioTrackXml ("b"),                                                                         "-", "-", "1234/99" },
        { "a loop written with ids",
          "<TRACK mediaId=\"1234/a\"><OUTPUTDEVICES><DEVICE name=\"track 2\" destTrackId=\"1234/b\"/></OUTPUTDEVICES></TRACK>"
          "<TRACK mediaId=\"1234/b\"><OUTPUTDEVICES><DEVICE name=\"track 1\" destTrackId=\"1234/a\"/></OUTPUTDEVICES></TRACK>",
                                                                                                           "b", "-", "1234/b" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWith (c.body);
        auto* a = audio ("a");
        auto* b = audio ("b");
        ASSERT_NE (a, nullptr);

        EXPECT_EQ (destinationOf (a), c.expectedA);
        EXPECT_EQ (destinationOf (b), c.expectedB);
        // Looking a child up by name gives an invalid tree when it is absent, and its property
        // reads as an empty string, so a missing DEVICE node fails the comparison instead of
        // crashing.
        EXPECT_EQ (a->state.getChildWithName (IDs::OUTPUTDEVICES).getChildWithName (IDs::DEVICE)[IDs::destTrackId].toString(),
                   c.storedIdA);

        // Walks along destinations end, whatever was stored.
        EXPECT_FALSE (b->getOutput().feedsInto (b));
        // Filling in ids during loading must not count as a change by the user. The first case
        // gains 1234/b in its node, yet the Edit still counts as saved.
        EXPECT_FALSE (edit->hasChangedSinceSaved());
    }
}

// Loops can also enter through the tree itself, where no choice is made that could be refused. The
// stored ids then keep the loop, and it is the reading side that has to give no destination.
TEST_F (TrackOutputs, ALoopRestoredByHandIsNeverFollowed)
{
    openWith (audioTrackXml ("a") + audioTrackXml ("b") + audioTrackXml ("c"));
    audio ("a")->getOutput().setOutputByName ("Track 2");
    audio ("b")->getOutput().setOutputByName ("Track 3");

    // Written straight into the tree, past every check: c -> a closes a -> b -> c -> a.
    auto device = audio ("c")->state.getChildWithName (IDs::OUTPUTDEVICES).getChildWithName (IDs::DEVICE);
    // The null undo manager keeps this edit out of the history. Both properties are set so that
    // text and id agree on a, which is the first track.
    device.setProperty (IDs::destTrackId, "1234/a", nullptr);
    device.setProperty (IDs::name, "track 1", nullptr);
    EXPECT_EQ (destinationOf (audio ("c")), "-");

    // Even with the loop in the stored ids, every member answers and the walks end.
    for (auto* id : { "a", "b", "c" })
    {
        SCOPED_TRACE (id);
        audio (id)->getOutput().updateDestination();
        EXPECT_FALSE (audio (id)->getOutput().feedsInto (audio (id)));
        // The results of these queries are dropped on purpose. They follow routes between tracks,
        // and the check is that each call returns instead of going round the loop for ever.
        audio (id)->isSolo (true);
        audio (id)->getLengthIncludingInputTracks();
        audio (id)->getNameForMidiProgram (0, 0);
        audio (id)->getOutput().reachesAudioDevice();
    }
}

TEST_F (TrackOutputs, AHeldDestinationOutOfTheTreeIsNoDestinationAndLoopsBeyondItEndTheChain)
{
    // d -> a -> b -> c; a view keeps b while it is out of the tree.
    openWith (audioTrackXml ("d") + audioTrackXml ("a") + audioTrackXml ("b") + audioTrackXml ("c"));
    // In loading order d is Track 1, a is Track 2, b is Track 3 and c is Track 4, so the entries
    // are one off from what the letters suggest.
    audio ("d")->getOutput().setOutputByName ("Track 2");
    audio ("a")->getOutput().setOutputByName ("Track 3");
    audio ("b")->getOutput().setOutputByName ("Track 4");

    // The reference-counted pointer keeps the track object alive while its node is in no tree. The
    // node handle taken next refers to the same node, so adding it back later restores b's stored
    // output to c as well.
    AudioTrack::Ptr b = audio ("b");
    auto bNode = b->state;
    edit->state.removeChild (bNode, nullptr);

    EXPECT_EQ (edit->findTrackForID (ProjectItemID ("1234/b")), nullptr);
    EXPECT_EQ (destinationOf (audio ("a")), "-");
    // The chain from d now ends at a, although b still holds its route to c.
    EXPECT_FALSE (audio ("d")->getOutput().feedsInto (audio ("c")));

    // c -> d is no loop while b is out; b coming back (kept, past every check) closes
    // d -> a -> b -> c -> x, and a track feeding into that loop feeds its first member only.
    audio ("c")->getOutput().setOutputByName ("Track 1");
    edit->state.addChild (bNode, -1, nullptr);
    // The same object must answer for the id again; a newly made track would not show that a kept
    // one is picked up with its old route.
    ASSERT_EQ (edit->findTrackForID (ProjectItemID ("1234/b")), b.get());
    // The second id names the track to insert after, here b at the end of the Edit. The new track
    // is in no loop, so it can be pointed at one.
    auto* feeder = edit->insertNewAudioTrack (nullptr, { {}, ProjectItemID ("1234/b") });
    ASSERT_NE (feeder, nullptr);
    feeder->getOutput().setOutputToTrack (audio ("d"));
    ASSERT_EQ (destinationOf (feeder), "d");

    // Members of the loop feed nothing, not even the next member. The feeder reaches d because
    // that is its own destination, and the walk stops there since d has none, so a and c are not
    // reached.
    struct Case { const char* from; const char* to; bool feeds; };

    const Case cases[] =
    {
        { "d", "a", false }, { "a", "b", false }, { "b", "c", false }, { "c", "d", false },
        { "new", "d", true }, { "new", "a", false }, { "new", "c", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + c.to);
        // The inserted track received its id at run time, so the table calls it "new" and it is
        // taken by pointer.
        auto* from = juce::String (c.from) == "new" ? feeder : audio (c.from);
        EXPECT_EQ (from->getOutput().feedsInto (audio (c.to)), c.feeds);
    }

    for (auto* id : { "d", "a", "b", "c" })
        EXPECT_EQ (destinationOf (audio (id)), "-") << id;
}

// Routes are held by id, so a track that inherits the number of a deleted one does not inherit its
// feeders. The stored text alone would lead to the wrong track here.
TEST_F (TrackOutputs, ADeletedDestinationStaysGoneAndUndoBringsItBack)
{
    openWith (audioTrackXml ("a") + audioTrackXml ("b") + audioTrackXml ("c"));
    auto& um = edit->getUndoManager();
    audio ("a")->getOutput().setOutputByName ("Track 3");
    EXPECT_EQ (destinationOf (audio ("a")), "c");

    // Separate transactions let the two undo calls at the end take back one step each: first the
    // insertion, then the removal of c.
    um.beginNewTransaction();
    auto cNode = audio ("c")->state;
    edit->state.removeChild (cNode, &um);
    EXPECT_EQ (destinationOf (audio ("a")), "-");

    // The new third track takes the number "track 3" still names.
    um.beginNewTransaction();
    auto* d = edit->insertNewAudioTrack (nullptr, { {}, ProjectItemID ("1234/b") });
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getAudioTrackNumber(), 3);
    EXPECT_EQ (destinationOf (audio ("a")), "-");
    // Writing the plugin state out must leave the route alone. Had it renumbered or resolved the
    // text again, "track 3" would now mean the new track.
    audio ("a")->flushPluginStateToValueTree();
    EXPECT_EQ (audio ("a")->getOutput().getStoredName(), "track 3");

    // Saved and opened again: still no feeder of the new track.
    auto saved = edit->state.createXml()->toString();
    {
        // The inner scope closes the second Edit before the undo steps go on in the first. Index 2
        // of its audio tracks is the inserted one, which must have no inputs.
        auto reopened = openEdit (saved);
        auto* a = dynamic_cast<AudioTrack*> (reopened->findTrackForID (ProjectItemID ("1234/a")));
        ASSERT_NE (a, nullptr);
        EXPECT_EQ (destinationOf (a), "-");
        EXPECT_TRUE (collectAudioTracks (*reopened)[2]->getInputTracks().isEmpty());
    }

    // The first undo takes the new track out and the second puts c's node back. The output of a is
    // not set again; its id simply names a track once more.
    um.undo();
    um.undo();
    EXPECT_EQ (destinationOf (audio ("a")), "c");
}

// Between saves the stored text may lag behind the track order, as the id keeps the route right.
// Saving brings the number up to date in every feeder, here a and b.
TEST_F (TrackOutputs, MovedDestinationsKeepTheirFeedersAndSavingRenumbers)
{
    openWith (audioTrackXml ("a") + audioTrackXml ("b") + audioTrackXml ("c") + audioTrackXml ("d", {}, "name=\"Keys\""));
    // The bracketed name belongs to the list entry and is not stored, so renaming d would not make
    // the stored text stale.
    audio ("a")->getOutput().setOutputByName ("Track 4 (Keys)");
    audio ("b")->getOutput().setOutputByName ("Track 4 (Keys)");
    EXPECT_EQ (audio ("a")->getOutput().getStoredName(), "track 4");

    auto dNode = audio ("d")->state;
    // Moving d to the index of b turns a, b, c, d into a, d, b, c, which makes d Track 2.
    edit->state.moveChild (edit->state.indexOf (dNode), edit->state.indexOf (audio ("b")->state),
                           &edit->getUndoManager());
    ASSERT_EQ (audio ("d")->getAudioTrackNumber(), 2);
    EXPECT_EQ (destinationOf (audio ("a")), "d");
    // The shown name is worked out from the current number, while the stored text still holds the
    // old one until the save below.
    EXPECT_EQ (audio ("a")->getOutput().getOutputName(), "Track 2");

    auto xml = edit->createXmlForSaving();
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (audio ("a")->getOutput().getStoredName(), "track 2");
    EXPECT_EQ (audio ("b")->getOutput().getStoredName(), "track 2");
    EXPECT_TRUE (xml->toString().contains ("<DEVICE name=\"track 2\" destTrackId=\"1234/d\"/>"));
}

TEST_F (TrackOutputs, ANewTrackGoesToTheDefaultAudioOutput)
{
    openWith (audioTrackXml ("a"));
    auto* t = edit->insertNewAudioTrack (nullptr, { {}, ProjectItemID ("1234/a") });
    ASSERT_NE (t, nullptr);
    // The default is stored as such and not as the name of the device behind it, so it follows a
    // later change of the default device.
    EXPECT_EQ (t->getOutput().getStoredName(), "Default audio output");
    EXPECT_EQ (t->getOutput().getOutputDevice (false), speakers);
}

TEST_F (TrackOutputs, TheDestinationListLeavesOutTracksThatWouldLoop)
{
    // The numbers are a 1, b 2, c 3, d 4 and e 5. Since a feeds b and b feeds c, offering either
    // of them to c would close a loop, so Tracks 1 to 3 are absent from the list for c.
    openWith (audioTrackXml ("a") + audioTrackXml ("b", {}, "name=\"Bass\"") + audioTrackXml ("c")
              + audioTrackXml ("d", {}, "name=\"track 4\"") + audioTrackXml ("e", {}, "name=\"Keys\""));
    audio ("a")->getOutput().setOutputByName ("Track 2");
    audio ("b")->getOutput().setOutputByName ("Track 3");

    // The first list holds the texts that setOutputByName takes, the second what the user sees;
    // entries at the same index belong together. The bits index the same entries.
    juce::StringArray names, displayNames;
    juce::BigInteger audioBits, midiBits;
    TrackOutput::getPossibleOutputs ({ audio ("c") }, names, displayNames, audioBits, midiBits);

    // The disabled headphones are left out; a stored name "track 4" needs no brackets.
    EXPECT_EQ (names.joinIntoString ("|"), "Default audio output|Default MIDI output|Speakers|Synth Port|Track 4|Track 5 (Keys)");
    EXPECT_EQ (displayNames.joinIntoString ("|"),
               "(Default audio output)|(Default MIDI output)|Speakers|My Synth|Track 4|Track 5 (Keys)");
    // Written in base two with the highest bit first: 101 marks entries 0 and 2, the default audio
    // output and Speakers, and 1010 marks entries 1 and 3, the MIDI pair.
    EXPECT_EQ (audioBits.toString (2), "101");
    EXPECT_EQ (midiBits.toString (2), "1010");

    names.clear();
    displayNames.clear();
    TrackOutput::getPossibleOutputs ({ audio ("a") }, names, displayNames, audioBits, midiBits);
    // The current destination of a stays in its list, and so does c further down the chain,
    // because feeding either closes no loop. Track 1 is a itself.
    EXPECT_TRUE (names.contains ("Track 2 (Bass)"));
    EXPECT_TRUE (names.contains ("Track 3"));
    EXPECT_FALSE (names.contains ("Track 1"));

    names.clear();
    TrackOutput::getPossibleOutputs ({}, names, displayNames, audioBits, midiBits);
    EXPECT_TRUE (names.isEmpty());

    // The entry chosen is stored by number and followed by id.
    audio ("c")->getOutput().setOutputByName ("Track 5 (Keys)");
    EXPECT_EQ (audio ("c")->getOutput().getStoredName(), "track 5");
    EXPECT_TRUE (audio ("c")->getOutput().outputsToDevice ("Track 5 (Keys)", false));
    EXPECT_FALSE (audio ("c")->getOutput().outputsToDevice ("Track 4", false));
}

TEST_F (TrackOutputs, DefaultOutputsAndTheirDevicesAreTheSameChoice)
{
    openWith (audioTrackXml ("a"));
    auto& out = audio ("a")->getOutput();

    // With matchDefaults set, a default and the device it currently stands for count as equal in
    // both directions. Without it the names alone are compared, ignoring case. Headphones is an
    // audio device but not the default one, so it does not match.
    struct Case { const char* stored; const char* asked; bool matchDefaults; bool expected; };

    const Case cases[] =
    {
        { "Default audio output", "Speakers",             true,  true },
        { "Default audio output", "Speakers",             false, false },
        { "Speakers",             "Default audio output", true,  true },
        { "speakers",             "SPEAKERS",             false, true },
        { "Default MIDI output",  "Synth Port",           true,  true },
        { "Synth Port",           "Default MIDI output",  true,  true },
        { "Default audio output", "Synth Port",           true,  false },
        { "Headphones",           "Default audio output", true,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.stored) + " / " + c.asked);
        out.setOutputByName (c.stored);
        EXPECT_EQ (out.outputsToDevice (c.asked, c.matchDefaults), c.expected);
    }

    // With the default index outside the list there is no default device to match.
    devices->setDefaultWaveOutputIndex (5);
    out.setOutputByName ("Default audio output");
    EXPECT_FALSE (out.outputsToDevice ("Speakers", true));
    EXPECT_EQ (out.getOutputDevice (false), nullptr);
}

TEST_F (TrackOutputs, NamesShownForDestinations)
{
    openWith (audioTrackXml ("a") + audioTrackXml ("b") + audioTrackXml ("c", {}, "name=\"Bass\""));
    auto& out = audio ("a")->getOutput();

    // The output name gives a track's number without its name, and the descriptive one adds the
    // name in brackets if there is one. For a device the descriptive name is its alias, and a text
    // that fits nothing is shown as it stands in both.
    struct Case { const char* entry; const char* outputName; const char* descriptive; };

    const Case cases[] =
    {
        { "Track 3 (Bass)", "Track 3",     "Feeds into track 3 (Bass)" },
        { "Track 2",        "Track 2",     "Feeds into track 2" },
        { "Synth Port",     "Synth Port",  "My Synth" },
        { "Gone Device",    "Gone Device", "Gone Device" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.entry);
        out.setOutputByName (c.entry);
        EXPECT_EQ (out.getOutputName(), c.outputName);
        EXPECT_EQ (out.getDescriptiveOutputName(), c.descriptive);
    }
}

TEST_F (TrackOutputs, ReachAndWarningsFollowTheChain)
{
    auto midiClip = juce::String ("<CLIP type=\"midi\" start=\"0\" length=\"2\"/>");
    auto waveClip = juce::String ("<CLIP type=\"wave\" start=\"0\" length=\"2\"/>");
    // The MIDI clip is in a, the wave clip in b, and c is the empty Track 3 that the other two can
    // be chained through.
    openWith (audioTrackXml ("a", {}, {}, midiClip) + audioTrackXml ("b", {}, {}, waveClip) + audioTrackXml ("c"));

    const juce::String midiWarning ("This track contains MIDI-generating clips which may be inaudible as it doesn't output "
                                    "to a MIDI device or a plugin synthesiser.\n\n"
                                    "To change a track's destination, select the track and use its destination list.");
    const juce::String waveWarning ("This track contains wave clips which may be inaudible as it doesn't output to an "
                                    "audio device.\n\n"
                                    "To change a track's destination, select the track and use its destination list.");

    // The output of c matters in the rows that go through Track 3. There the warning depends on
    // the end of the chain: b into c is fine while c plays to Speakers and draws the wave warning
    // once c goes to Synth Port.
    struct Case { const char* track; const char* entry; const char* destinationOfC; bool audio, midi; juce::String warning; };

    const Case cases[] =
    {
        { "a", "Speakers",   "Speakers",   true,  false, midiWarning },
        { "a", "Synth Port", "Speakers",   false, true,  {} },
        { "a", "Track 3",    "Synth Port", false, true,  {} },
        { "b", "Speakers",   "Speakers",   true,  false, {} },
        { "b", "Synth Port", "Speakers",   false, true,  waveWarning },
        { "b", "Track 3",    "Speakers",   true,  false, {} },
        { "b", "Track 3",    "Synth Port", false, true,  waveWarning },
        { "b", "Nowhere",    "Speakers",   false, false, waveWarning },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + " -> " + c.entry + ", c -> " + c.destinationOfC);
        // The Edit is shared by all rows, so c is set again each time to drop what the row before
        // left.
        audio ("c")->getOutput().setOutputByName (c.destinationOfC);
        auto* t = audio (c.track);
        t->getOutput().setOutputByName (c.entry);

        EXPECT_EQ (t->getOutput().reachesAudioDevice(), c.audio);
        EXPECT_EQ (t->getOutput().reachesMidiDevice(), c.midi);
        EXPECT_EQ (t->getOutputWarning(), c.warning);
    }

    // A track destination has no device of its own: the chain's device is found when asked.
    audio ("c")->getOutput().setOutputByName ("Speakers");
    audio ("b")->getOutput().setOutputByName ("Track 3");
    EXPECT_EQ (audio ("b")->getOutput().getOutputDevice (false), nullptr);
    EXPECT_EQ (audio ("b")->getOutput().getOutputDevice (true), speakers);

    // Disabled devices are missing from the destination list, yet a track that names one still
    // resolves to it.
    audio ("b")->getOutput().setOutputByName ("Headphones");
    EXPECT_EQ (audio ("b")->getOutput().getOutputDevice (true), headphones);
}

} // namespace fervaline_test

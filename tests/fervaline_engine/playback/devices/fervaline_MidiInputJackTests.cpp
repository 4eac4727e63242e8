#include "fervaline_MidiInputTestSupport.h"
#include "support/fervaline_JackTestServer.h"
#include "../fervaline_TransportTestSupport.h"
#include "fervaline_engine/playback/devices/ports/fervaline_JackMidiPortBackend.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/utilities/fervaline_PropsFileHolder.h"
#include "fervaline_engine/model/clips/fervaline_MidiCompManager.h"
#include "fervaline_engine/midi/fervaline_MidiList.h"

namespace fervaline_test
{

using namespace fervaline_engine;

/** A JACK MIDI port of a python3-jack-client peer as the MIDI input "Keys" of an Edit's track,
    recording through the Edit's playback context, on a synchronous server of the test's own (the
    shared one is asynchronous: a cycle missed on a loaded machine would shift the times heard). */
class MidiInputJackTest  : public EditTest
{
protected:
    std::unique_ptr<OwnJackServer> server;
    std::unique_ptr<Edit> edit;
    HeadlessApplicationServices services;
    ApplicationServices* previousServices = nullptr;
    std::unique_ptr<JackMidiPortBackend> ports;
    std::unique_ptr<PhysicalMidiInputDevice> keys;
    std::unique_ptr<JackMidiPeer> peer;

    void SetUp() override
    {
        EditTest::SetUp();
        GlobalFunctions::PropsFileHolder::deleteInstance();
        previousServices = ApplicationServices::setInstance (&services);

        server = startOwnJackServer();

        if (server == nullptr)
            FERVALINE_SKIP_UNLESS_PROMISED ("needs jackd and scripts/start-jack");
    }

    void TearDown() override
    {
        edit.reset();
        keys.reset();
        ports.reset();
        closeDeviceManager();
        server = nullptr;
        GlobalFunctions::PropsFileHolder::deleteInstance();
        ApplicationServices::setInstance (previousServices);
        EditTest::TearDown();
    }

    /** Starts the peer and opens its output as the enabled input of track "a". */
    void connect (double seconds, const juce::StringArray& peerArgs)
    {
        ports = std::make_unique<JackMidiPortBackend> (uniqueClientName ("FervalineMidiInTest"));
        peer = std::make_unique<JackMidiPeer> ("midiin" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)),
                                               seconds, juce::StringArray(), peerArgs);
        ASSERT_TRUE (peer->waitUntilListed (*ports));

        auto names = ports->getInputPortNames();
        auto index = names.indexOf (peer->name + ":out");
        ASSERT_GE (index, 0);
        keys = std::make_unique<PhysicalMidiInputDevice> (names[index], index, ports.get());

        // A peer that has just appeared can refuse the connection for a moment.
        for (int i = 0; i < 50 && ! keys->isEnabled(); ++i)
        {
            keys->setEnabled (true);

            if (! keys->isEnabled())
                juce::Thread::sleep (20);
        }

        ASSERT_TRUE (keys->isPortOpen());

        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/a\" name=\"Piano\"/></EDIT>", projectNumber, 0);
        edit->getTransport().updatePlaybackContext (false);
        ASSERT_NE (context(), nullptr);
        context()->addMidiInputInstance (keys->createInstance (*context()));
        ASSERT_NE (instance(), nullptr);
        instance()->setTargetTrack (dynamic_cast<AudioTrack*> (edit->findTrackForID (ProjectItemID ("1234/a"))), 0);
        instance()->setRecordingEnabled (true, false);
    }

    EditPlaybackContext* context() const    { return edit->getTransport().getCurrentPlaybackContext(); }
    PhysicalMidiInputDeviceInstance* instance() const
    {
        return dynamic_cast<PhysicalMidiInputDeviceInstance*> (context()->getInputFor (keys.get()));
    }

    static double clockSeconds()    { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
};

TEST_F (MidiInputJackTest, NotesPlayedByAJackPeerLandInAClipAtTheirTimes)
{
    // Stamped with the clock as they arrive, or (the alternate timing option, on unless the
    // settings file says otherwise) with the port layer's own times.
    for (bool alternateTiming : { false, true })
    {
        SCOPED_TRACE (alternateTiming ? "alternate timing" : "clock timing");
        edit.reset();
        keys.reset();
        ports.reset();
        GlobalFunctions::setAlternateTiming (alternateTiming);

        // The peer plays once the recording runs: a loaded machine may take longer than the first
        // note's time to open the Edit.
        const auto go = juce::File::createTempFile ("go");
        connect (3.0, { "--start-file", go.getFullPathName(),
                        "--at", "0.30:903c64", "0.55:803c00", "0.80:904070", "1.13:804000", "1.40:914550", "1.60:814500" });

        // Recording from 0 s; stream time is the clock, as the audio callback would keep it.
        ASSERT_TRUE (context()->beginRecording (0.0, 0.0));
        const auto streamStart = clockSeconds();
        keys->masterTimeUpdate (streamStart);
        context()->getPlayHead().setCurrentStreamTime (streamStart);
        context()->getPlayHead().play (0.0, 1000.0, false);
        ASSERT_TRUE (go.create());

        peer->finishAndGetReceived();
        go.deleteFile();
        const auto end = clockSeconds() - streamStart;
        context()->recordingFinished ({ 0.0, end }, false);

        auto sent = peer->getSent();
        ASSERT_EQ (sent.size(), 6u);

        auto* track = dynamic_cast<AudioTrack*> (edit->findTrackForID (ProjectItemID ("1234/a")));
        ASSERT_EQ (track->getClips().size(), 1);
        auto* clip = dynamic_cast<MidiClip*> (track->getClips().getFirst());
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (clip->getName(), "Piano Recording 1");

        auto notes = clip->getCurrentTakeList().getNotes();
        ASSERT_EQ (notes.size(), 3);

        // With the port layer's times each note lands within a block (256 frames at 48 kHz) of
        // when the peer played it (2 ms for the two clients' clock readings). Stamped with the
        // clock as it arrives, the delivery thread's 1 ms poll and its wake-up are added: a busy
        // machine delays that by a few periods.
        const double block = 256.0 / 48000.0;
        const double tolerance = alternateTiming ? block + 0.002 : block + 0.002 + 4 * block;
        const int ons[] = { 0, 2, 4 }, offs[] = { 1, 3, 5 };
        const int numbers[] = { 60, 64, 69 };

        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (notes[i]->getNoteNumber(), numbers[i]);
            // The port layer stamps with the server's time of the frame; the arrival, with the
            // clock when the message came through.
            auto sentAt = [&] (int index)
            {
                const auto& m = sent[(size_t) index];
                return (alternateTiming ? m.seconds : m.writtenSeconds) - streamStart;
            };

            EXPECT_NEAR (notes[i]->getPlaybackTime (*clip), sentAt (ons[i]), tolerance);
            EXPECT_NEAR (notes[i]->getEditEndTime (*clip), sentAt (offs[i]), tolerance);
        }

        // The peer's own frames agree on the spacing (a check on its clock stamps).
        EXPECT_NEAR ((double) (sent[2].frame - sent[0].frame) / 48000.0, 0.5, 0.001);
    }
}

TEST_F (MidiInputJackTest, TheTransportFollowsAnMtcStreamAndMachineControlFromAJackPeer)
{
    ScopedFakeAudioCard card;   // a transport plays only on an open device
    // Quarter frames from 00:00:10:00 for one second; then a locate to one minute, play, stop.
    // Timed from the watch's start (the go file): a loaded machine can take longer than the
    // stream to open the Edit after the peer's first connection.
    juce::TemporaryFile go ("go");
    connect (3.6, { "--start-file", go.getFile().getFullPathName(), "--mtc", "0:0:10:0@0.3+1.0",
                    "--at", "2.0:f07f7f064406010001000000f7", "2.4:f07f7f0602f7", "2.8:f07f7f0601f7" });
    edit->setMidiTimecodeEnabled (true);
    edit->setMidiTimecodeSourceDevice (keys.get());
    edit->setMidiMachineControlSourceDevice (keys.get());
    keys->setReadingMidiTimecode (true);
    keys->setReadingMidiMachineControl (true);

    // Where the transport has moved to at each look, and every play and stop since the last
    // look: it tells its listeners of each at once, and a busy message thread can take a
    // machine-control play and the stop 0.4 s later in one go, between two looks.
    struct TransportChanges  : public juce::ChangeListener
    {
        explicit TransportChanges (TransportControl& t)  : transport (t), lastPosition (t.getPosition())
        {
            transport.addChangeListener (this);
        }

        ~TransportChanges() override    { transport.removeChangeListener (this); }

        void look()
        {
            if (transport.getPosition() != lastPosition)
            {
                lastPosition = transport.getPosition();
                changes.add ("to " + juce::String (lastPosition, 2));
            }

            for (auto playing : startsAndStops)
                changes.add (juce::String (playing ? "play" : "stop") + " at " + juce::String (lastPosition, 2));

            startsAndStops.clear();
        }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            if (transport.isPlaying() != wasPlaying)
                startsAndStops.push_back (wasPlaying = transport.isPlaying());
        }

        TransportControl& transport;
        juce::StringArray changes;
        std::vector<bool> startsAndStops;
        bool wasPlaying = false;
        double lastPosition;
    };

    TransportChanges watch (edit->getTransport());
    auto& changes = watch.changes;
    ASSERT_TRUE (go.getFile().create());
    const auto start = clockSeconds();
    const juce::String lastChange ("stop at 60.00");

    // For 4.5 s, and on until the peer has sent everything and the last change has come (at most
    // 10 s after the peer ended): the peer times its messages by its server's frames, and on a
    // loaded machine that synchronous server falls behind the clock (its cycles run late).
    for (double peerEnded = 0.0;;)
    {
        const auto now = clockSeconds();

        if (peerEnded == 0.0 && ! peer->process.isRunning())
            peerEnded = now;

        if (now - start >= 4.5 && peerEnded > 0.0 && (changes.contains (lastChange) || now - peerEnded > 10.0))
            break;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        watch.look();
    }

    const auto watchEnd = clockSeconds() - start;
    peer->finishAndGetReceived();
    auto described = changes.joinIntoString (", ") + "; watched " + juce::String (watchEnd, 3) + " s; sent ";

    for (auto& m : peer->getSent())
        if (m.hex.startsWith ("f07f"))
            described << m.hex << " at " << juce::String (m.seconds - start, 3) << " (written " << juce::String (m.writtenSeconds - start, 3) << "), ";

    // Playing with the quarter frames, stopped at the last whole code (10 s + 22 frames + the two
    // the cycle spans, at 25 fps), then the locate, play and stop of machine control.
    ASSERT_TRUE (changes.contains ("stop at 10.96")) << described;
    auto stopIndex = changes.indexOf ("stop at 10.96");
    int firstPlay = 0;

    while (firstPlay < changes.size() && ! changes[firstPlay].startsWith ("play"))
        ++firstPlay;

    // The quarter frames start the stopped transport before anything else moves it on (its play
    // from the start begins with the lead-in before zero).
    EXPECT_LT (firstPlay, stopIndex) << described;
    EXPECT_LE (firstPlay, 1) << described;
    EXPECT_EQ (changes.joinIntoString (", ", stopIndex - 1),
               "to 10.96, stop at 10.96, to 60.00, play at 60.00, stop at 60.00") << described;
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (MidiInputJackTest, LoopPassesFromAJackPeerBecomeTakesThatACompPlaysFrom)
{
    // A 1 s loop (2 beats at 120 bpm) recorded for three passes; each pass plays two notes of its
    // own, at 0.2 s and 0.7 s into the pass. The passes go by the clock, and so do the peer's
    // notes, from the stream's start that the go file holds: by the server's frames they came up
    // to 0.37 s late by the third pass on a loaded machine (its synchronous server fell behind).
    const auto go = juce::File::createTempFile ("go");
    connect (3.0, { "--start-file", go.getFullPathName(), "--at-clock",
                    "--at", "0.20:903c64", "0.30:803c00", "0.70:903d64", "0.80:803d00",
                            "1.20:903e64", "1.30:803e00", "1.70:903f64", "1.80:803f00",
                            "2.20:904064", "2.30:804000", "2.70:904164", "2.80:804100" });
    keys->setMergingRecordings (false);
    keys->setReplacingExistingClips (false);
    edit->getViewState().markIn = 0.0;
    edit->getViewState().markOut = 1.0;

    ASSERT_TRUE (context()->beginRecording (0.0, 0.0));
    const auto streamStart = clockSeconds();
    keys->masterTimeUpdate (streamStart);
    context()->getPlayHead().setCurrentStreamTime (streamStart);
    context()->getPlayHead().setLoopTimes (0.0, 1.0, true);
    context()->getPlayHead().play (0.0, 1.0, true);
    ASSERT_TRUE (go.replaceWithText (juce::String (streamStart, 6)));

    peer->finishAndGetReceived();
    go.deleteFile();
    context()->recordingFinished ({ 0.0, clockSeconds() - streamStart }, false);

    auto* track = dynamic_cast<AudioTrack*> (edit->findTrackForID (ProjectItemID ("1234/a")));
    ASSERT_EQ (track->getClips().size(), 1);
    auto* clip = dynamic_cast<MidiClip*> (track->getClips().getFirst());
    ASSERT_NE (clip, nullptr);
    ASSERT_GE (clip->getNumTakes (false), 3);

    // Take 1 up to beat 1, take 3 after: the first pass's first note and the third's second.
    auto* manager = clip->getCompManager();
    ASSERT_NE (manager, nullptr);
    manager->addNewComp();
    manager->addSection (1.0, 0);
    manager->setTakeAtTime (1.5, 2);
    ASSERT_TRUE (pumpUntil ([&] { return clip->getCurrentTakeList().getNumNotes() > 0; }));

    juce::StringArray played;

    for (auto* e : clip->createPlaybackSequence())
        if (e->message.isNoteOn())
            played.add (juce::String (e->message.getNoteNumber()));

    juce::String sentAt;

    for (auto& m : peer->getSent())
        sentAt << m.hex << " at " << juce::String (m.seconds - streamStart, 3) << " (written " << juce::String (m.writtenSeconds - streamStart, 3) << "), ";

    // A looping clip repeats the pair; the first pass shows what the comp chose.
    EXPECT_TRUE (clip->isCurrentTakeComp());
    ASSERT_GE (played.size(), 2) << played.joinIntoString (" ") << "; sent " << sentAt;
    EXPECT_EQ (played[0] + " " + played[1], "60 65") << played.joinIntoString (" ") << "; sent " << sentAt;
}

} // namespace fervaline_test

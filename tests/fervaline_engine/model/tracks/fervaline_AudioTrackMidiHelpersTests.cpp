/*
 * Checks the MIDI side of an audio track: notes sounded while editing, the names given to notes,
 * banks and programs, the stored view range and input slots, and what deleting a marked region
 * does to clips and automation. Each test opens an Edit from XML text and compares what its tracks
 * do with expected values. Services, filter types and program sets are reached through global
 * instances, so the fixture installs its own before a test and resets them after it. Guide notes
 * are heard by rendering blocks through a live node bound to the track.
 */
#include "fervaline_RoutingTestSupport.h"
#include "../../plugins/fervaline_PluginTestSupport.h"
#include "fervaline_engine/midi/fervaline_MidiProgramManager.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/clips/fervaline_Clip.h"
#include "fervaline_engine/model/clips/fervaline_MidiClip.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/playback/audionodes/fervaline_LiveMidiInjectingAudioNode.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/playback/fervaline_PlayHead.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    /** Names note 61 on channel 2 and bank 3, nothing else. */
    struct MidiHelpersNamingFilter  : public CountingFilter
    {
        using CountingFilter::CountingFilter;

        // False means "no name here" and leaves the string alone, so the track goes on to its next
        // source: note 36 on channel 10 of the same track still comes out as "Bass Drum 1".
        bool getNameForMidiNote (int note, int channel, juce::String& name) override
        {
            if (note != 61 || channel != 2)
                return false;

            name = "Plug-in's Snare";
            return true;
        }

        // Bank 3 is the one this filter knows; asked for bank 0, it declines and the track answers
        // with the default "Bank 1".
        bool getBankNameForMidi (int bank, juce::String& name) override
        {
            if (bank != 3)
                return false;

            name = "Plug-in's Bank";
            return true;
        }
    };

    struct MidiHelpersNamingFilterType  : public FilterManager::BuiltInType
    {
        // The string has to match the type attribute in the FILTER element of the track XML, or
        // the plug-in would not be created for track a.
        MidiHelpersNamingFilterType()  : BuiltInType ("naming") {}
        AudioFilter::Ptr create (const FilterCreationInfo& info) override   { return new MidiHelpersNamingFilter (info); }
    };

    /** Plays silence; its live node is what guide notes reach. */
    struct MidiHelpersSilentNode  : public AudioNode
    {
        void getNodeProperties (NodeProperties& p) override     { p.hasAudio = true; p.hasMidi = true; p.numberOfChannels = 2; }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                { return true; }
        void releaseResources() override                        {}
        void visitNodes (Visitor& v) override                   { v.visit (this); }
        bool isReadyToRender() override                         { return true; }
        // Adds no MIDI of its own, so any event found after a render comes from the live node
        // wrapped around this one.
        void renderOver (const NodeRenderContext& rc) override  { rc.clear(); }
        void renderAdding (const NodeRenderContext&) override   {}
    };

    // Counts calls without looking at device or track; the guide note test compares the count
    // before and after a live node exists.
    struct MidiHelpersWastedCounter  : public Edit::WastedMidiMessagesListener
    {
        void warnOfWastedMidiMessages (InputDevice*, Track*) override    { ++calls; }
        int calls = 0;
    };
}

class AudioTrackMidiHelpers  : public RoutingTest
{
protected:
    HeadlessApplicationServices services;
    // Kept for TearDown. The global pointer must not go on pointing at the services member once
    // the fixture is destroyed.
    ApplicationServices* previousServices = nullptr;

    // The naming type is registered after the FilterManager reset, so that it lands in the manager
    // the test will use.
    void SetUp() override
    {
        RoutingTest::SetUp();
        previousServices = ApplicationServices::setInstance (&services);
        FilterManager::resetForTests();
        FilterManager::getInstance()->addBuiltInType (std::make_unique<MidiHelpersNamingFilterType>());
        MidiProgramManager::resetForTests();
    }

    // The previous services go back last, so whatever is torn down before that still finds this
    // fixture's services installed.
    void TearDown() override
    {
        RoutingTest::TearDown();
        FilterManager::resetForTests();
        MidiProgramManager::resetForTests();
        ApplicationServices::setInstance (previousServices);
    }

    /** What the track's live node hands on in one block: "on 60/100 off 60" and so on. */
    static juce::String renderLive (LiveMidiInjectingAudioNode& node, PlayHead& playHead)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::Array<juce::MidiMessage> midi;
        NodeRenderContext rc;
        rc.playHead = &playHead;
        // A block of 64 samples at 48 kHz lasts about 1.33 ms. Size and rate match what the test
        // gives to prepareAudioNodeToPlay, and each call renders this same stretch from zero.
        rc.streamTime = { 0.0, 64 / 48000.0 };
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = 64;
        rc.midiBuffer = &midi;
        node.renderOver (rc);

        juce::StringArray events;

        // Anything that is not a note-on is written as "off" and without a velocity; JUCE also
        // counts a note-on of velocity 0 as an off.
        for (auto& m : midi)
            events.add ((m.isNoteOn() ? "on " : "off ") + juce::String (m.getNoteNumber())
                          + (m.isNoteOn() ? "/" + juce::String (m.getVelocity()) : juce::String()));

        return events.joinIntoString (" ");
    }
};

//==============================================================================
TEST_F (AudioTrackMidiHelpers, GuideNotesStartAndStopThroughTheTracksLiveMidi)
{
    openWith (audioTrackXml ("a"));
    auto& track = *audio ("a");

    // Without a playing graph nothing takes the notes: the Edit's listeners hear of each one.
    MidiHelpersWastedCounter wasted;
    edit->addListener (&wasted);
    track.playGuideNote (60, 1, 100, nullptr, false);
    track.turnOffGuideNotes (1);
    // One call is for the note-on of 60, the other for the note-off that turnOffGuideNotes sends
    // because 60 was still held.
    EXPECT_EQ (wasted.calls, 2);

    PlayHead playHead;
    NodePrepareInfo info;
    info.sampleRate = 48000.0;
    info.blockSizeSamples = 64;
    info.playHead = &playHead;
    // From here on the track has a live node to take its messages, so the counter must stay at 2
    // until the end.
    LiveMidiInjectingAudioNode live (new MidiHelpersSilentNode(), track);
    live.prepareAudioNodeToPlay (info);

    // The steps run in order on one track, and each depends on what the one before left sounding.
    // Note 200 is held to 127 and first stops 60, giving "off 60 on 127/90". In the group 64, 67,
    // 64, 300 the second 64 is dropped, while 300 becomes 127 and keeps its own velocity, 40. A
    // group of eight starts nothing but still stops the three held notes, last started first.
    struct Step { const char* what; std::function<void()> act; const char* heard; };
    const Step steps[] = {
        { "a note",                [&] { track.playGuideNote (60, 1, 100, nullptr, false); },          "on 60/100" },
        { "200 plays 127",         [&] { track.playGuideNote (200, 1, 90, nullptr, false); },          "off 60 on 127/90" },
        { "-1 only stops",         [&] { track.playGuideNote (-1, 1, 90, nullptr, false); },           "off 127" },
        { "three at once",         [&] { track.playGuideNotes ({ 64, 67, 64, 300 }, 1, { 10, 20, 30, 40 }, nullptr); },
                                                                                                       "on 64/10 on 67/20 on 127/40" },
        { "eight stop the held",   [&] { track.playGuideNotes ({ 1, 2, 3, 4, 5, 6, 7, 8 }, 1, {}, nullptr); },
                                                                                                       "off 127 off 67 off 64" },
        { "setting off",           [&] { GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::playMidiGuideNotes, false);
                                         // Nothing is held at this point, so the refusal shows as
                                         // an empty block. The setting stays off for the two steps
                                         // that follow: one plays by force, the other is refused
                                         // but still stops 50.
                                         track.playGuideNote (50, 1, 70, nullptr, false); },           "" },
        { "forced despite it",     [&] { track.playGuideNote (50, 1, 70, nullptr, true); },            "on 50/70" },
        { "group refused too",     [&] { track.playGuideNotes ({ 52 }, 1, { 1 }, nullptr); },          "off 50" },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        s.act();
        // Rendering hands on what the step queued and leaves nothing behind for the next one, so
        // the text holds this step's messages alone.
        EXPECT_EQ (renderLive (live, playHead), s.heard);
    }

    EXPECT_EQ (wasted.calls, 2) << "the live node took every later message";
    // The listener lives on the stack and the Edit outlives it, so it must come off the list
    // before the test returns.
    edit->removeListener (&wasted);
    live.releaseResources();
}

TEST_F (AudioTrackMidiHelpers, NoteAndBankNamesComeFromTheFirstThatKnows)
{
    // a: a naming plug-in; b feeds a; c plays into the MIDI output; d plays to the speakers.
    openWith (audioTrackXml ("a", {}, {}, "<FILTER type=\"naming\"/>") + audioTrackXml ("b", "track 1")
              + audioTrackXml ("c", "Synth Port") + audioTrackXml ("d", "Speakers"));
    // "track 1" is a position, not an id. If it did not lead to a, the cases that reach the
    // plug-in through b would prove nothing.
    ASSERT_EQ (destinationOf (audio ("b")), "a");

    // Built with the middle C setting in force, so the expected text follows that setting instead
    // of fixing an octave number.
    const auto c60 = juce::MidiMessage::getMidiNoteName (60, true, true, GlobalFunctions::getMiddleCOctave());
    const auto c34 = juce::MidiMessage::getMidiNoteName (34, true, true, GlobalFunctions::getMiddleCOctave());

    // Channel 10 uses the General MIDI drum names, which run from 35 to 81, so note 34 has no name
    // on d. Other channels give the note's letter and octave, and 200 lies above the last MIDI
    // note, 127, so its name is empty.
    struct Case { const char* track; int note, channel; juce::String expected; };
    const Case cases[] = {
        { "d", 35, 10, "Acoustic Bass Drum" },
        { "d", 81, 10, "Open Triangle" },
        { "d", 34, 10, "" },
        { "d", 60, 1,  c60 },
        { "d", 200, 1, "" },
        { "a", 61, 2,  "Plug-in's Snare" },
        { "b", 61, 2,  "Plug-in's Snare" },          // through its destination
        { "a", 36, 10, "Bass Drum 1" },
        { "c", 36, 10, "Bass Drum 1" },              // the MIDI output's own naming
        { "c", 34, 10, c34 },                        // which names every note
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + " " + juce::String (c.note) + "/" + juce::String (c.channel));
        EXPECT_EQ (audio (c.track)->getNameForMidiNote (c.note, c.channel), c.expected);
    }

    // The device is asked directly here: the channel alone decides whether note 36 is a drum or a
    // plain note.
    EXPECT_EQ (synth->getNameForMidiNote (36, 10), "Bass Drum 1");
    EXPECT_EQ (synth->getNameForMidiNote (36, 1),
               juce::MidiMessage::getMidiNoteName (36, true, true, GlobalFunctions::getMiddleCOctave()));

    // Banks: the plug-in, the destination, then the program set of the MIDI output.
    auto* programs = MidiProgramManager::getInstance();
    programs->addNewProgramSet ("Module");
    auto module = programs->getProgramSetIndex ("Module");
    programs->setBankName (module, 2, "Strings");
    // 258 differs from the 2 * 256 = 512 that the default rule would give for bank 2, so
    // getMidiBankID can return it only by reading the program set.
    programs->setBankNumber (module, 2, 258);
    synth->setProgramNameSet ("Module");

    EXPECT_EQ (audio ("a")->getNameForMidiBank (3), "Plug-in's Bank");
    EXPECT_EQ (audio ("b")->getNameForMidiBank (3), "Plug-in's Bank");
    // Banks count from zero inside and from one in default names, so bank 0 reads "Bank 1".
    EXPECT_EQ (audio ("a")->getNameForMidiBank (0), "Bank 1");
    EXPECT_EQ (audio ("c")->getNameForMidiBank (2), "Strings");
    EXPECT_EQ (audio ("d")->getNameForMidiBank (0), "Bank 1");

    // On d, which has no MIDI output, the ID is the bank index itself. On c an unset bank gives
    // index times 256, so 3 becomes 768.
    EXPECT_EQ (audio ("d")->getMidiBankID (5), 5);
    EXPECT_EQ (audio ("c")->getMidiBankID (2), 258);
    EXPECT_EQ (audio ("c")->getMidiBankID (3), 3 * 256);
    EXPECT_EQ (audio ("c")->getMidiBankID (16), 0);   // outside the sixteen banks
}

// A MIDI clip names banks and programs as its track does: from the program set of the MIDI
// output it plays into, where the user named them; else the defaults and General MIDI.
TEST_F (AudioTrackMidiHelpers, MidiClipsNameBanksAndProgramsFromTheirOutputsProgramSet)
{
    // Both tracks get the same clip text, so a difference in names can come only from the output
    // each one plays into. The clips share an id as well, which is why they are fetched through
    // their tracks.
    const juce::String midiClip = "<CLIP type=\"midi\" name=\"m\" start=\"0\" length=\"1\" mediaId=\"1234/90\"/>";
    openWith (audioTrackXml ("c", "Synth Port", {}, midiClip) + audioTrackXml ("d", "Speakers", {}, midiClip));

    auto* programs = MidiProgramManager::getInstance();
    programs->addNewProgramSet ("Module");
    const auto module = programs->getProgramSetIndex ("Module");
    // Only bank 2 and its program 5 are named, which leaves bank 1 of the same set to show the
    // default.
    programs->setBankName (module, 2, "Strings");
    programs->setProgramName (module, 2, 5, "Warm strings");
    synth->setProgramNameSet ("Module");

    auto* onSynth = dynamic_cast<MidiClip*> (audio ("c")->getClips()[0]);
    auto* onSpeakers = dynamic_cast<MidiClip*> (audio ("d")->getClips()[0]);
    // The cast gives null for a clip of another kind, and ASSERT stops the test before such a
    // pointer is used.
    ASSERT_NE (onSynth, nullptr);
    ASSERT_NE (onSpeakers, nullptr);

    EXPECT_EQ (onSynth->getBankName (2), "Strings");
    EXPECT_EQ (onSynth->getProgramName (2, 5), "Warm strings");
    // The set has no name for bank 1, so even the synth's track falls back to the default, counted
    // from one.
    EXPECT_EQ (onSynth->getBankName (1), "Bank 2");
    EXPECT_EQ (onSpeakers->getBankName (2), "Bank 3");
    EXPECT_EQ (onSpeakers->getProgramName (2, 5), juce::String (juce::MidiMessage::getGMInstrumentName (5)));
}

TEST_F (AudioTrackMidiHelpers, MidiEditorRangeAndInputSlots)
{
    openWith (audioTrackXml ("a", {}, "maxInputs=\"2\"") + audioTrackXml ("b", {}, "maxInputs=\"2\""));
    auto& a = *audio ("a");
    auto& b = *audio ("b");

    struct Range { double proportion, offset, storedProportion, storedOffset; };
    // The proportion is held between 0.1 and 1: 0.05 is stored as 0.1 and 2.0 as 1.0. A negative
    // offset becomes 0. In the last row 0.7 is too far down for a view of 0.6, so 1 - 0.6 = 0.4 is
    // stored.
    const Range ranges[] = { { 0.05, 0.99, 0.1, 0.95 }, { 0.5, 0.25, 0.5, 0.25 }, { 2.0, -1.0, 1.0, 0.0 }, { 0.6, 0.7, 0.6, 0.4 } };

    for (auto& r : ranges)
    {
        SCOPED_TRACE (juce::String (r.proportion) + " " + juce::String (r.offset));
        a.setMidiVerticalPos (r.proportion, r.offset);
        // 1 - 0.6 is not exactly 0.4 in binary, hence a tolerance in place of equality.
        EXPECT_NEAR (a.getMidiVisibleProportion(), r.storedProportion, 1.0e-12);
        EXPECT_NEAR (a.getMidiVisibleOffset(), r.storedOffset, 1.0e-12);
    }

    // Slot 0 has no digit in its property name; later slots append their index.
    EXPECT_EQ (AudioTrack::getInputPropertyName (0).toString(), "inputDevice");
    EXPECT_EQ (AudioTrack::getInputPropertyName (3).toString(), "inputDevice3");
    EXPECT_EQ (AudioTrack::getInputPropertyName (7).toString(), "inputDevice7");

    // A device moved from b's slot 1 to a's slot 0 leaves b's slot empty.
    auto& device = b.getWaveInputDevice();
    b.setInputDevice (&a.getWaveInputDevice(), 1);
    ASSERT_EQ (b.getInputDevice (1), &a.getWaveInputDevice());
    a.setInputDevice (&a.getWaveInputDevice(), 0);
    EXPECT_EQ (b.getInputDevice (1), nullptr);
    EXPECT_EQ (b.getInputSlotText (1), "");
    EXPECT_EQ (a.getInputDevice (0), &a.getWaveInputDevice());

    // Slot 0 still holds a's own input, so clearInputDevices has two filled slots to empty.
    a.setInputDevice (&device, 1);
    a.clearInputDevices();
    EXPECT_EQ (a.getInputDevice (0), nullptr);
    EXPECT_EQ (a.getInputDevice (1), nullptr);

    a.setMaxNumOfInputs (4);
    EXPECT_EQ (a.getMaxNumOfInputs(), 4);
}

//==============================================================================
TEST_F (AudioTrackMidiHelpers, DeletingARegionCutsClipsAndClosesTheGapByTheMiddleRule)
{
    auto clipXml = [] (const char* id, double start, double length)
    {
        return juce::String ("<CLIP type=\"midi\" mediaId=\"1234/") + id + "\" start=\"" + juce::String (start)
                 + "\" length=\"" + juce::String (length) + "\"/>";
    };

    // Region 4..6 s: "11" ends before it, "12" starts after its middle, "13" lies within it.
    auto body = audioTrackXml ("a", {}, {}, clipXml ("11", 0, 3) + clipXml ("12", 5.5, 2) + clipXml ("13", 4.2, 1)
                                              + "<FILTER type=\"volume\"/>")
              + folderXml ("f", false, audioTrackXml ("sub", {}, {}, clipXml ("14", 8, 1)))
              + audioTrackXml ("other", {}, {}, clipXml ("15", 8, 1));

    // The region's middle is 5 s. With the gap kept, clip 12 (5.5 to 7.5) loses its part inside
    // the region and starts at 6; with the gap closed it then moves back 2 s to 4, and clips 14
    // and 15 go from 8 to 6. The second case swaps the marks, 6 before 4, and still means the
    // region 4 to 6.
    struct Case { const char* name; bool selectedOnly, closeGap; double mark1, mark2; const char* selectTrack;
                  double lateStart, subStart, otherStart; bool insideGone, curveCut; };
    const Case cases[] = {
        { "equal marks change nothing", false, true,  5.0, 5.0, nullptr, 5.5, 8.0, 8.0, false, false },
        { "all tracks, gap kept",       false, false, 6.0, 4.0, nullptr, 6.0, 8.0, 8.0, true,  false },
        { "all tracks, gap closed",     false, true,  4.0, 6.0, nullptr, 4.0, 6.0, 6.0, true,  true },
        { "a selected folder",          true,  true,  4.0, 6.0, "f",     5.5, 6.0, 8.0, false, false },
        { "no selection",               true,  true,  4.0, 6.0, nullptr, 5.5, 8.0, 8.0, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWith (body);
        auto& view = edit->getViewState();
        SelectionManager sm;
        sm.setEditViewState (&view, edit.get());
        view.markIn = c.mark1;
        view.markOut = c.mark2;

        auto* volume = audio ("a")->getPluginList().getFilters().getFirst();
        ASSERT_NE (volume, nullptr);
        auto* param = volume->getAutomatableParameter (0);
        ASSERT_NE (param, nullptr);
        // The only point on the curve lies 1 s after the region, so closing the gap on track a
        // must bring it to 7 - 2 = 5 s.
        param->getCurve().addPoint (7.0, 0.5f, 0.0f);

        auto findClip = [this] (const char* id) -> Clip*
        {
            for (auto* track : edit->getClipTracks())
                for (auto* clip : track->getClips())
                    if (clip->itemID == ProjectItemID (juce::String ("1234/") + id))
                        return clip;

            return nullptr;
        };

        // Clip 11 lies outside the region, so it survives each case and its pointer stays good for
        // comparing the selection afterwards.
        auto* early = findClip ("11");
        // The track goes in first, because selectOnly would drop a clip already selected. In the
        // "no selection" case only the clip is selected, and that does not count as selecting its
        // track.
        if (c.selectTrack != nullptr)
            sm.selectOnly (anyTrack (c.selectTrack));
        sm.addToSelection (early);
        auto before = sm.getSelectedObjects();

        edit->deleteRegionOfSelectedTracks (view, c.selectedOnly, c.closeGap);

        // Looks the clip up anew each time, since the deletion may have removed it. The -1 stands
        // for "gone", as no clip here starts before 0.
        auto startOf = [&] (const char* id)
        {
            auto* clip = findClip (id);
            return clip != nullptr ? clip->getStart() : -1.0;
        };

        EXPECT_DOUBLE_EQ (startOf ("11"), 0.0);
        EXPECT_DOUBLE_EQ (startOf ("12"), c.lateStart);
        EXPECT_DOUBLE_EQ (startOf ("14"), c.subStart);
        EXPECT_DOUBLE_EQ (startOf ("15"), c.otherStart);
        EXPECT_EQ (startOf ("13") < 0.0, c.insideGone);
        EXPECT_DOUBLE_EQ (param->getCurve().getPointTime (0), c.curveCut ? 5.0 : 7.0);
        EXPECT_EQ (sm.getSelectedObjects(), before) << "the selection comes back";

        edit.reset();
    }
}

} // namespace fervaline_test

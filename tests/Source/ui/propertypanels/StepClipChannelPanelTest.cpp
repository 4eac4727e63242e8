/*
 * Drives the property panel of step clip channels without a real audio device: values go in
 * through the panel class's setProperty, or through its components, and are checked on the
 * channels, the patterns and the selection. The fixture opens an Edit with one eight-channel clip
 * and a SelectionManager bound to that Edit. Test notes are observed through LiveMidi, which
 * renders the track's live MIDI node one block at a time. They also leave NoteTester objects on a
 * shared pending list, which the tests count and TearDown empties.
 */
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/NumberPropertyComp.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/StepClipChannelSelectableClass.h"

#include <fervaline_engine/model/clips/fervaline_StepClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/audionodes/fervaline_LiveMidiInjectingAudioNode.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <cmath>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** Plays silence; its live node is where guide notes arrive. */
    struct SilentMidiNode  : public AudioNode
    {
        // Two channels match the stereo buffer that LiveMidi::read renders into.
        void getNodeProperties (NodeProperties& p) override     { p.hasAudio = true; p.hasMidi = true; p.numberOfChannels = 2; }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                { return true; }
        void releaseResources() override                        {}
        void visitNodes (Visitor& v) override                   { v.visit (this); }
        bool isReadyToRender() override                         { return true; }
        // Clearing the destination gives silence here; when adding to a mix, silence means leaving
        // it untouched, hence the empty renderAdding.
        void renderOver (const NodeRenderContext& rc) override  { rc.clear(); }
        void renderAdding (const NodeRenderContext&) override   {}
    };

    /** A track's live MIDI injection, read block by block. */
    struct LiveMidi
    {
        explicit LiveMidi (Track& track) : live (new SilentMidiNode(), track)
        {
            // The rate and block size must agree with the buffer and stream time that read() uses:
            // 64 samples at 48 kHz, about 1.3 ms.
            NodePrepareInfo info;
            info.sampleRate = 48000.0;
            info.blockSizeSamples = 64;
            info.playHead = &playHead;
            live.prepareAudioNodeToPlay (info);
        }

        /** What arrived since the last read, as "on 62/100 ch3", "off 62 ch3". */
        juce::StringArray read()
        {
            // One call renders one block, always at stream time 0, so successive reads differ just
            // by the messages that came in between. An empty result means no note arrived.
            juce::AudioBuffer<float> buffer (2, 64);
            juce::Array<juce::MidiMessage> midi;
            NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.streamTime = { 0.0, 64 / 48000.0 };
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = 64;
            rc.midiBuffer = &midi;
            live.renderOver (rc);

            juce::StringArray texts;

            // Messages other than note-ons and note-offs are left out. JUCE counts a note-on with
            // velocity 0 as a note-off, so it would be listed as "off".
            for (auto& m : midi)
                if (m.isNoteOn())
                    texts.add ("on " + juce::String (m.getNoteNumber()) + "/" + juce::String (m.getVelocity()) + " ch" + juce::String (m.getChannel()));
                else if (m.isNoteOff())
                    texts.add ("off " + juce::String (m.getNoteNumber()) + " ch" + juce::String (m.getChannel()));

            return texts;
        }

        // Declared before the node, which is given its address, so that it is destroyed after the
        // node.
        PlayHead playHead;
        LiveMidiInjectingAudioNode live;
    };

    /** A step clip "S" with eight channels named c1 .. c8 (c2 plays note 62 on MIDI channel 3)
        and two 16-step patterns. */
    juce::String eightChannelClip()
    {
        // Seven of the channels carry nothing but a name, so tests on them see the model's
        // defaults. The second pattern has no channel rows at all, which lets the tests cover
        // writing to a pattern that starts without them.
        juce::String xml ("<CLIP type=\"sequencer\" name=\"S\" start=\"0\" length=\"8\" mediaId=\"1234/b01\" sequence=\"0,1\"><CHANNELS>");

        for (int i = 1; i <= 8; ++i)
            xml << "<CHANNEL name=\"c" << i << "\"" << (i == 2 ? " note=\"62\" channel=\"3\" velocity=\"90\"" : "") << "/>";

        return xml + "</CHANNELS><PATTERNS><PATTERN numNotes=\"16\" noteLength=\"0.25\"><CHANNEL/><CHANNEL pattern=\"110\"/></PATTERN>"
                     "<PATTERN numNotes=\"16\" noteLength=\"0.25\"/></PATTERNS></CLIP>";
    }

    // One character per step, "x" for on and "." for off. The channel counts from 0 here, unlike
    // in the fixture's channel(), so c2 is 1.
    juce::String stepsOf (StepClip::Pattern p, int channel)
    {
        juce::String steps;

        for (int i = 0; i < p.getNumNotes(); ++i)
            steps << (p.getNote (channel, i) ? "x" : ".");

        return steps;
    }
}

//==============================================================================
/** The panel classes as the program registers them and an Edit whose one track holds "S". */
class StepClipChannelPanelTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);

        openEditFromXml ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/>"
                         "<TIMESIG numerator=\"4\" denominator=\"4\" startBeat=\"0\"/></TEMPOSEQUENCE>"
                         "<TRACK name=\"T\" mediaId=\"1234/100\">" + eightChannelClip() + "</TRACK></EDIT>");
        // Made after the Edit is open, because it is bound to that Edit and its view state.
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&edit->getViewState(), edit.get());
    }

    void TearDown() override
    {
        // Testers still waiting would outlive the track's Edit.
        while (! StepClipChannelSelectableClass::NoteTester::getPending().isEmpty())
            StepClipChannelSelectableClass::NoteTester::getPending().getFirst()->finish();

        // The selection points at channels of the Edit, so it is emptied and the manager destroyed
        // before the base class tears down.
        manager->deselectAll();
        manager = nullptr;
        WindowTest::TearDown();
    }

    // Throws when there is no step clip, as a reference return has no null to give back.
    StepClip& clip() const
    {
        for (auto* t : edit->getClipTracks())
            for (auto* c : t->getClips())
                if (auto* s = dynamic_cast<StepClip*> (c))
                    return *s;

        throw std::runtime_error ("no step clip");
    }

    AudioTrack& track() const       { return *dynamic_cast<AudioTrack*> (clip().getTrack()); }

    // Numbers start at 1 like the names c1 to c8, but they are positions: once a channel is
    // inserted or removed, the same number can mean another channel.
    StepClip::Channel& channel (int number) const   { return *clip().getChannels()[number - 1]; }

    SelectableList channels (std::initializer_list<int> numbers) const
    {
        SelectableList list;

        for (auto n : numbers)
            list.add (&channel (n));

        return list;
    }

    // Any channel leads to the same panel class, so the first one serves for the lookup. The clip
    // must therefore still have a channel when this is called.
    SelectableClassWithPropertyPanel& panel() const
    {
        return *dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (&channel (1)));
    }

    // Takes the panel's own write path, with the Edit and its view state as context. The tests
    // press button rows through it too, passing an empty value or true.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        panel().setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return panel().getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    static int numPendingTests()    { return StepClipChannelSelectableClass::NoteTester::getPending().size(); }

    SelectableClass::Registrations registrations;
    std::unique_ptr<SelectionManager> manager;
};

//==============================================================================
TEST_F (StepClipChannelPanelTest, OneChannelGetsTheTestButtonBesideANarrowNoteRowAndSeveralAWideOne)
{
    // Makes sure the lookup yields the class under test, since panel() relies on the same lookup.
    ASSERT_NE (dynamic_cast<StepClipChannelSelectableClass*> (SelectableClass::findClassFor (&channel (1))), nullptr);

    struct Case { SelectableList selection; int noteWidth; bool testButton; const char* deleteTip; };
    const Case cases[] = {
        { channels ({ 2 }),    10, true,  "Delete this selected channel" },
        { channels ({ 2, 4 }), 16, false, "Delete the selected channels" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.selection.size());
        const auto rows = panel().createPropertySet (c.selection);
        auto* note = rows.findComponent ("Note");
        ASSERT_NE (note, nullptr);
        EXPECT_EQ (note->gridWidth, c.noteWidth);
        // findComponent gives null for a row that was not created, so this one line checks both
        // presence and absence.
        EXPECT_EQ (rows.findComponent ("Test Note") != nullptr, c.testButton);
        EXPECT_EQ (rows.findComponent ("Delete Channel")->getTooltip(), c.deleteTip);

        for (auto* key : { "Velocity", "MIDI Channel", "Note On Every", "Name", "Insert New Channel", "Clear Channel",
                           "Randomise Channel", "Shift Notes", "Set Destination", "k" })
            EXPECT_NE (rows.findComponent (key), nullptr) << key;

        auto* keys = rows.findComponent ("k");
        EXPECT_EQ (juce::Rectangle<int> (keys->gridX, keys->gridY, keys->gridWidth, keys->gridHeight), juce::Rectangle<int> (0, 5, 32, 3));
    }

    EXPECT_EQ (get (channels ({ 1 }), "Set Destination").toString(), "Set Destination<p>");

    // The rows with their own editors show their labels left of them.
    const auto rows = panel().createPropertySet (channels ({ 1 }));

    for (auto* key : { "Note On Every", "Groove", "Shift Notes" })
    {
        auto* row = dynamic_cast<LabeledPropertyComp*> (rows.findComponent (key));
        ASSERT_NE (row, nullptr) << key;
        // The row needs a size before its label width and its editor's position can be compared.
        row->setBounds (0, 0, 400, 22);
        EXPECT_GT (row->getLabelWidthInPixels(), 0) << key;
        EXPECT_EQ (row->getEditor()->getX(), row->getLabelWidthInPixels()) << key;
    }
}

TEST_F (StepClipChannelPanelTest, DescriptionsNameTheClipAndUpToFourChannelNumbers)
{
    struct Case { std::initializer_list<int> numbers; const char* expected; };
    // Four numbers are written out and a fifth turns into "...". The last case shows that the
    // order of selection is kept: 8 stays before 1.
    const Case cases[] = {
        { { 2 },             "S  -  Channel 2" },
        { { 1, 3, 5, 6 },    "S  -  Channels 1, 3, 5, 6" },
        { { 1, 3, 5, 6, 8 }, "S  -  Channels 1, 3, 5, 6, ..." },
        { { 8, 1 },          "S  -  Channels 8, 1" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (panel().getSelectionDescription (channels (c.numbers)), c.expected);
    }

    EXPECT_EQ (panel().getSelectionDescription ({}), "");
}

TEST_F (StepClipChannelPanelTest, NoteTextIsANameInAnyCaseOrANumberAndOtherTextKeepsTheNote)
{
    struct Case { const char* text; int expected; };   // -1: not a note
    // Middle C, number 60, is C4 here, so a name gives (octave + 1) x 12 plus its semitone: C#4 is
    // 5 x 12 + 1 = 61 and G8 is 9 x 12 + 7 = 115. Numbers out of range are clamped to 0-127, not
    // refused.
    const Case cases[] = {
        { "C#4", 61 }, { "db4", 61 }, { "DB4", 61 }, { "c#4", 61 }, { "61", 61 }, { " d4 ", 62 },
        { "C-1", 0 }, { "G9", 127 }, { "G8", 115 }, { "200", 127 }, { "-5", 0 }, { "abc", -1 }, { "", -1 }, { "H4", -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto note = StepClipChannelSelectableClass::parseNoteText (c.text);
        EXPECT_EQ (note.value_or (-1), c.expected);
        // The same refusal has two forms: parseNoteText returns an empty optional, noteTextToValue
        // returns NaN.
        EXPECT_EQ (std::isnan (StepClipChannelSelectableClass::noteTextToValue (0, c.text)), c.expected < 0);
    }

    // Through the row: names and numbers are stored, unreadable text leaves the note alone.
    const auto two = channels ({ 2, 3 });
    set (two, "Note", "db4");
    EXPECT_EQ (channel (2).noteNumber.get(), 61);
    EXPECT_EQ (channel (3).noteNumber.get(), 61);
    set (two, "Note", "nonsense");
    EXPECT_EQ (channel (2).noteNumber.get(), 61);
    // Looks at the stored property as well, so that the refused text cannot have slipped into the
    // saved state behind the cached value.
    EXPECT_EQ (channel (2).state[IDs::note].toString(), "61");
    set (two, "Note", 64.0);
    EXPECT_EQ (channel (3).noteNumber.get(), 64);

    // The row's value is the number followed by its display text in quotes.
    EXPECT_EQ (get (two, "Note").toString(), "64\"E4 (64)\"");

    // The Note row's box reads typed text the same way and keeps its value for the rest.
    const auto rows = panel().createPropertySet (two);
    auto* row = dynamic_cast<NumberPropertyComp*> (rows.findComponent ("Note"));
    ASSERT_NE (row, nullptr);
    auto& box = row->getNumberBox();
    // 64 is the value that unreadable text must fall back to. Converting "C#4" does not set the
    // box, so it still holds 64 for the second check.
    box.setValue (64.0, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (box.getValueFromText ("C#4"), 61.0);
    EXPECT_DOUBLE_EQ (box.getValueFromText ("nonsense"), 64.0);
}

TEST_F (StepClipChannelPanelTest, NumbersAreClampedInTheSettersAndNamesTrimmedToThirtyTwo)
{
    const auto one = channels ({ 2 });

    // The value is read through a function because it has to be fetched after the write, not when
    // the table is built.
    struct Write { const char* id; juce::var value; std::function<int()> read; int expected; };
    // The writes run in order on the same channel, and "x" depends on that: it is no number, so
    // the 16 left by the clamped "40" stays.
    const Write writes[] = {
        { "Velocity",     300,    [&] { return channel (2).noteValue.get(); }, 127 },
        { "Velocity",     "-4",   [&] { return channel (2).noteValue.get(); }, 0 },
        { "Velocity",     "100",  [&] { return channel (2).noteValue.get(); }, 100 },
        { "MIDI Channel", 0,      [&] { return channel (2).channel.get(); },   1 },
        { "MIDI Channel", "40",   [&] { return channel (2).channel.get(); },   16 },
        { "MIDI Channel", "x",    [&] { return channel (2).channel.get(); },   16 },
        { "Note",         -20.0,  [&] { return channel (2).noteNumber.get(); }, 0 },
        { "Note",         999.0,  [&] { return channel (2).noteNumber.get(); }, 127 },
    };

    for (auto& w : writes)
    {
        SCOPED_TRACE (juce::String (w.id) + " " + w.value.toString());
        set (one, w.id, w.value);
        EXPECT_EQ (w.read(), w.expected);
    }

    EXPECT_EQ ((int) get (one, "Velocity"), 100);
    EXPECT_EQ ((int) get (one, "MIDI Channel"), 16);

    // 40 letters with spaces around them: the spaces go first, then the text is cut to 32
    // characters, which is "abcd" eight times.
    set (one, "Name", "  " + juce::String::repeatedString ("abcd", 10) + "  ");
    EXPECT_EQ (channel (2).name.get(), juce::String::repeatedString ("abcd", 8));
    // With no name of its own, the channel shows its number in the row.
    set (one, "Name", "");
    EXPECT_EQ (get (one, "Name").toString(), "2");

    // A channel gone meanwhile is skipped, the others are written.
    auto stale = channels ({ 8, 1 });
    // removeChannel counts from 0, so 7 is c8. It stands first in the selection, so the write to
    // c1 proves that a missing channel is passed over and does not end the loop.
    clip().removeChannel (7);
    set (stale, "Velocity", 11);
    EXPECT_EQ (channel (1).noteValue.get(), 11);
}

TEST_F (StepClipChannelPanelTest, TheRowButtonsRewriteTheChannelInEveryPattern)
{
    StepClipChannelSelectableClass::NoteTogglerPropertyComponent toggler (channels ({ 2 }));
    StepClipChannelSelectableClass::ShiftNotesPropertyComponent shifter (channels ({ 2 }));
    // Calls the button's handler directly, so neither a window nor a mouse is needed.
    auto click = [] (juce::Button* b) { ASSERT_NE (b, nullptr); b->onClick(); };

    struct Case { std::function<void()> action; const char* steps; };
    // Each case starts from the steps the one before it left: the shift right moves the every-4
    // steps along by one, and the shift left brings them back. An interval of 32 is longer than
    // the 16 steps, so just the first step is set.
    const Case cases[] = {
        { [&] { click (toggler.getButton (0)); },  "xxxxxxxxxxxxxxxx" },   // every 1
        { [&] { click (toggler.getButton (9)); },  "x..............." },   // every 32 on 16
        { [&] { click (toggler.getButton (3)); },  "x...x...x...x..." },   // every 4
        { [&] { click (&shifter.getButton (true)); },  ".x...x...x...x.." },
        { [&] { click (&shifter.getButton (false)); }, "x...x...x...x..." },
        { [&] { set (channels ({ 2 }), "Clear Channel", {}); }, "................" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.steps);
        c.action();

        for (auto& p : clip().getPatterns())
            EXPECT_EQ (stepsOf (p, 1), c.steps);

        EXPECT_EQ (stepsOf (clip().getPattern (0), 0), "................") << "other channels keep theirs";
    }

    juce::StringArray intervals;

    for (auto i : StepClipChannelSelectableClass::NoteTogglerPropertyComponent::getIntervals())
        intervals.add (juce::String (i));

    // The button index is a position in this list, which is why button 3 above means every 4 steps
    // and button 9 every 32.
    EXPECT_EQ (intervals.joinIntoString (" "), "1 2 3 4 5 6 7 8 16 32");
}

TEST_F (StepClipChannelPanelTest, DeletingRemovesTheHighestFirstAndInsertingStopsAtTwenty)
{
    // Positions move when a channel goes: if the second were removed first, position 5 would hold
    // c6 and the wrong channel could follow.
    set (channels ({ 5, 2 }), "Delete Channel", {});

    juce::StringArray names;

    for (auto* c : clip().getChannels())
        names.add (c->name.get());

    EXPECT_EQ (names.joinIntoString (","), "c1,c3,c4,c6,c7,c8");
    // Index 1 now belongs to c3, which had no steps. Had c2's row stayed behind, its steps would
    // show up here under c3.
    EXPECT_EQ (clip().getPattern (0).getChannelPattern (1), juce::BigInteger()) << "c2's row went with it";

    // The second channel is c3 by now, so the new one takes position 2 and pushes c3 to 3.
    set (channels ({ 2 }), "Insert New Channel", {});
    EXPECT_EQ (clip().getChannels().size(), 7);
    EXPECT_EQ (channel (2).name.get(), "") << "the new one comes before";
    EXPECT_EQ (channel (3).name.get(), "c3");

    while (clip().getChannels().size() < StepClip::maxNumChannels)
        clip().insertNewChannel (-1);

    // At the limit the count must stay as it is and the user is told why.
    set (channels ({ 1 }), "Insert New Channel", {});
    EXPECT_EQ (clip().getChannels().size(), StepClip::maxNumChannels);
    EXPECT_EQ (services.getShownItems().back().text, "This clip already contains the maximum number of channels!");
}

TEST_F (StepClipChannelPanelTest, ArrowKeysWalkTheClipsChannelsAndAllSelectsEvery)
{
    manager->selectOnly (&channel (2));

    struct Case { int direction; bool add; std::initializer_list<int> start, expected; };
    // The direction numbers seen here are 0 for the previous channel, 1 for the next, 2 for left
    // and 6 for all. With add set, the starting channel stays selected beside the new one.
    const Case cases[] = {
        { 1, false, { 2 },    { 3 } },
        { 0, true,  { 2 },    { 2, 1 } },
        { 0, false, { 1 },    { 1 } },        // clamped at the first
        { 1, false, { 8 },    { 8 } },        // and at the last
        { 6, false, { 3 },    { 3, 1, 2, 4, 5, 6, 7, 8 } },
        { 2, false, { 3 },    { 3 } },        // left: nothing
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.direction);
        manager->deselectAll();

        for (auto n : c.start)
            manager->select (&channel (n), true);

        SelectableClass::SelectOtherObjectsParams params;
        params.selectionManager = manager.get();
        params.items = manager->getSelectedObjects();
        params.relationship = c.direction;
        params.addToSelection = c.add;
        panel().selectOtherObjects (params);

        juce::StringArray selected, expected;

        for (auto* s : manager->getSelectedObjects())
            selected.add (juce::String (dynamic_cast<StepClip::Channel*> (s)->getIndex() + 1));

        for (auto n : c.expected)
            expected.add (juce::String (n));

        // Both lists are sorted because the test is about which channels are selected, not in what
        // order.
        selected.sort (false);
        expected.sort (false);
        EXPECT_EQ (selected.joinIntoString (","), expected.joinIntoString (","));
    }
}

TEST_F (StepClipChannelPanelTest, TestNoteSoundsOnTheTracksLiveMidiAndStopsWhenItsSecondIsUp)
{
    // Created before the test note is sent, so that the track's live node is there to receive it.
    LiveMidi midi (track());

    set (channels ({ 2 }), "Test Note", true);
    EXPECT_EQ (midi.read().joinIntoString (";"), "on 62/90 ch3");
    ASSERT_EQ (numPendingTests(), 1);

    auto* tester = StepClipChannelSelectableClass::NoteTester::getPending().getFirst();
    EXPECT_EQ (tester->getIntervalMs(), 1000);
    EXPECT_EQ (midi.read().size(), 0) << "held until the timer";

    // Calls what the timer would call, which spares the test a second of waiting. The tester
    // leaves the pending list here, so the pointer is not used again.
    tester->finish();   // the clock: its second is up
    EXPECT_EQ (midi.read().joinIntoString (";"), "off 62 ch3");
    EXPECT_EQ (numPendingTests(), 0);

    // Guide notes switched off in the settings: the test note sounds all the same.
    GlobalFunctions::setUserSetting (SettingKeys::playMidiGuideNotes, false);
    // c1 sets neither note, velocity nor channel, so the defaults sound: note 60, velocity 96,
    // channel 10. This tester is left pending for TearDown to finish.
    set (channels ({ 1 }), "Test Note", true);
    EXPECT_EQ (midi.read().joinIntoString (";"), "on 60/96 ch10");
}

TEST_F (StepClipChannelPanelTest, TheMarkerStripTestsANewNoteOnceAndTheKeyboardEveryTime)
{
    LiveMidi midi (track());
    const auto selection = channels ({ 2, 3 });
    StepClipChannelSelectableClass::KeySelectorComponent keys (selection);
    // The marker positions and the click below depend on the component's size.
    keys.setBounds (0, 0, 600, 90);
    keys.setVisible (true);

    keys.setNote (64);
    EXPECT_EQ (channel (2).noteNumber.get(), 64);
    EXPECT_EQ (channel (3).noteNumber.get(), 64);
    // One tester per selected channel, so a new note adds two.
    EXPECT_EQ (numPendingTests(), 2);
    keys.setNote (64);
    EXPECT_EQ (numPendingTests(), 2) << "the same note again tests nothing";
    // 128 is past the last MIDI note and must be ignored, not clamped to 127.
    keys.setNote (128);
    EXPECT_EQ (channel (2).noteNumber.get(), 64);

    // The strip picks the key under the mouse along the keyboard's top edge.
    const auto x = keys.getMarkerX (70);
    // A click on the strip acts like setNote with a new note: two more testers, 2 + 2 = 4.
    MouseDriver (keys, &services).click ({ x, 5.0f });
    EXPECT_EQ (channel (2).noteNumber.get(), 70);
    EXPECT_EQ (numPendingTests(), 4);
    // Discards the notes sent so far, so that the last check sees just those from the keyboard.
    midi.read();

    for (int i = 0; i < 2; ++i)
        keys.getKeyboardState().noteOn (1, 65, 0.5f);

    // The second press repeats note 65 and still tests it, unlike a repeated setNote: 4 + 2 x 2 =
    // 8.
    EXPECT_EQ (numPendingTests(), 8) << "two channels, two clicks";
    EXPECT_EQ (channel (2).noteNumber.get(), 65);
    // The key's velocity is stored as well: 0.5 of 127 is 63.5, which rounds to 64.
    EXPECT_EQ (channel (3).noteValue.get(), 64);
    EXPECT_TRUE (midi.read().contains ("on 65/64 ch3"));
}

TEST_F (StepClipChannelPanelTest, SetDestinationOpensTheRoutingMenuForTheChannels)
{
    EXPECT_EQ (services.getLastMenu().describe(), "") << "control: no menu yet";
    // The value is empty because the row is a button. The fixture's track has no plugins, and the
    // menu has to say so.
    set (channels ({ 2, 3 }), "Set Destination", {});
    EXPECT_TRUE (services.getLastMenu().describe().contains ("No plugins on track")) << services.getLastMenu().describe();
}

} // namespace fervaline_test

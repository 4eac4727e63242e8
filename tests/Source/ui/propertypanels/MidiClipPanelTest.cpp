/*
 * Tests the property panel of MIDI clips with its delete and program menus, the quantise and
 * groove chooser, and the row that names the program at the cursor. Tests build clips as XML, open
 * them in an Edit and look them up by name. Properties go through the registered panel class,
 * while menu choices come either from an answer queued in the services or straight through the
 * static apply methods. Clips are placed in seconds but their events in beats, so the tempo
 * decides how the two line up: at the default 120 bpm a second is two beats.
 */
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/MidiClipSelectableClass.h"
#include "ui/propertypanels/MidiCurrentProgramComp.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/PropertyPanelClasses.h"
#include "ui/propertypanels/QuantisationChooserHolder.h"

#include <fervaline_engine/midi/fervaline_MidiControllerEvent.h>
#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_GrooveTemplateManager.h>
#include <fervaline_engine/model/tempo/fervaline_QuantisationType.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/audionodes/fervaline_LiveMidiInjectingAudioNode.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    /** Plays silence; its live node is what the panel's pitch-wheel resets reach. */
    struct SilentMidiNode  : public AudioNode
    {
        void getNodeProperties (NodeProperties& p) override     { p.hasAudio = true; p.hasMidi = true; p.numberOfChannels = 2; }
        void prepareAudioNodeToPlay (const NodePrepareInfo&) override {}
        bool purgeSubNodes (bool, bool) override                { return true; }
        void releaseResources() override                        {}
        void visitNodes (Visitor& v) override                   { v.visit (this); }
        bool isReadyToRender() override                         { return true; }
        // Clearing leaves nothing of its own in the output and renderAdding adds nothing, so the
        // MIDI a test finds was injected by the node around this one.
        void renderOver (const NodeRenderContext& rc) override  { rc.clear(); }
        void renderAdding (const NodeRenderContext&) override   {}
    };

    // Counts the reports of MIDI that nothing took, whatever the device or track. It must be
    // removed from the Edit before it goes out of scope.
    struct WastedMidiCounter  : public Edit::WastedMidiMessagesListener
    {
        void warnOfWastedMidiMessages (InputDevice*, Track*) override    { ++calls; }
        int calls = 0;
    };
}

//==============================================================================
/** The panel classes as the program registers them and an Edit of MIDI clips at 120 bpm. */
class MidiClipPanelTest  : public WindowTest
{
protected:
    // Opens no Edit: each test opens its own with the clips it needs.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
    }

    // Start and length are in seconds, while positions within the events are beats of the clip's
    // list. The attributes go into the CLIP tag as they stand, such as offset="1".
    static juce::String midiClip (const juce::String& name, double start, double length, const juce::String& events = {},
                                  const juce::String& attributes = {})
    {
        // Static, so ids don't repeat between the clips of one Edit or between Edits opened one
        // after the other.
        static int nextId = 0xa00;
        return "<CLIP type=\"midi\" name=\"" + name + "\" start=\"" + juce::String (start) + "\" length=\"" + juce::String (length)
                 + "\" mediaId=\"1234/" + juce::String::toHexString (nextId++) + "\" " + attributes + "><MIDISEQUENCE ver=\"1\">"
                 + events + "</MIDISEQUENCE></CLIP>";
    }

    // Puts the clips on one track under a single tempo. Opening again replaces the Edit, so clips
    // and lists taken from the last one must be looked up anew.
    Edit& open (const juce::String& clipsXml, double bpm = 120.0)
    {
        return openEditFromXml ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"" + juce::String (bpm) + "\"/></TEMPOSEQUENCE>"
                                "<TRACK name=\"A\" mediaId=\"1234/A\">" + clipsXml + "</TRACK></EDIT>");
    }

    // Returns the first clip of that name on the clip tracks. A missing name throws, as does a
    // clip that isn't MIDI through the reference cast, so the result needs no null check and tests
    // can use the throw to ask whether a clip exists.
    MidiClip& clipNamed (const juce::String& name) const
    {
        for (auto* t : edit->getClipTracks())
            for (auto* c : t->getClips())
                if (c->getName() == name)
                    return dynamic_cast<MidiClip&> (*c);

        throw std::runtime_error (("no clip " + name).toStdString());
    }

    SelectableList selectionOf (std::initializer_list<const char*> names) const
    {
        SelectableList list;

        for (auto* n : names)
            list.add (&clipNamed (n));

        return list;
    }

    MidiClipSelectableClass& panelClass (const char* name) const
    {
        auto* c = dynamic_cast<MidiClipSelectableClass*> (SelectableClass::findClassFor (&clipNamed (name)));
        EXPECT_NE (c, nullptr);
        return *c;
    }

    // The first name picks the panel class and all of them form the selection, so the list must
    // not be empty.
    void set (std::initializer_list<const char*> names, const PropertyId& id, const juce::var& value)
    {
        panelClass (*names.begin()).setProperty ({ selectionOf (names), id, value, { edit.get(), &edit->getViewState() } });
    }

    // Returns the var as it comes; tests cast it or compare its text, in which numbers may carry
    // their display text in quotes.
    juce::var get (std::initializer_list<const char*> names, const PropertyId& id)
    {
        return panelClass (*names.begin()).getProperty ({ selectionOf (names), id, { edit.get(), &edit->getViewState() } });
    }

    /** The program changes of the clip's list: "beat:value/bank" in order. */
    static juce::String programChanges (MidiClip& clip)
    {
        // The value is the program counted from 0 times 128, so the fifth program reads 512. The
        // metadata is the bank, also counted from 0.
        juce::StringArray s;

        // Other controller types are skipped, so a volume event in the same list doesn't show up
        // in the text.
        for (auto* e : clip.getCurrentTakeList().getControllerEvents())
            if (e->getType() == MidiControllerEvent::programChangeType)
                s.add (juce::String (e->getBeatPosition()) + ":" + juce::String (e->getControllerValue())
                         + "/" + juce::String (e->getMetadata()));

        return s.joinIntoString (" ");
    }

    // Looks into submenus too and returns the first item with exactly this text, or null. The
    // pointer leads into the menu, which must stay alive while it is used.
    static juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
            if (i.getItem().text == text)
                return &i.getItem();

        return nullptr;
    }

    // The same search by id, for items whose text depends on the track or on a setting.
    static juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int itemID)
    {
        for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
            if (i.getItem().itemID == itemID)
                return &i.getItem();

        return nullptr;
    }

    SelectableClass::Registrations registrations;
};

//==============================================================================
TEST_F (MidiClipPanelTest, VelocityReadsAndWritesPercentOfTheFaderPosition)
{
    open (midiClip ("m", 0, 4));
    auto& m = clipNamed ("m");

    struct Case { float decibels; const char* shown; };
    // The percentage follows the fader, not the gain: -6 dB is about half the gain but reads 74.1
    // %, as exp (-6 / 20) = 0.741. -100 dB is the bottom and reads 0.
    const Case reads[] = { { 0.0f, "100.0%" }, { -6.0f, "74.1%" }, { -100.0f, "0.0%" } };

    for (auto& c : reads)
    {
        SCOPED_TRACE (c.decibels);
        m.setVolumeDb (c.decibels);
        // Just the quoted display text at the end is compared, so the bare number before it may
        // have more digits.
        EXPECT_TRUE (get ({ "m" }, "Velocity").toString().endsWith (juce::String ("\"") + c.shown + "\""))
            << get ({ "m" }, "Velocity").toString();
    }

    struct Write { juce::var percent; float decibels; };
    // Text and plain numbers are both taken. 50 % gives 20 x ln (0.5) = -13.86 dB, and values
    // outside 0 to 100 are clamped, so 150 ends at 0 dB and -20 at -100 dB.
    const Write writes[] = { { "50", -13.86f }, { 100.0, 0.0f }, { "0", -100.0f }, { "150", 0.0f }, { -20.0, -100.0f } };

    for (auto& w : writes)
    {
        SCOPED_TRACE (w.percent.toString());
        set ({ "m" }, "Velocity", w.percent);
        EXPECT_NEAR (m.getVolumeDb(), w.decibels, 0.01f);
    }

    // Control: a word is no number and leaves the level alone.
    set ({ "m" }, "Velocity", "loud");
    // The last write of the table left -100 dB, which is what the word must not change.
    EXPECT_NEAR (m.getVolumeDb(), -100.0f, 0.01f);
}

TEST_F (MidiClipPanelTest, ChannelModeMuteAndNoteAutomationRowsMapOntoTheClip)
{
    open (midiClip ("m", 0, 4) + midiClip ("n", 4, 4));
    auto& m = clipNamed ("m");

    // The channel is read clamped: a list on channel 0 reads as 1.
    m.getCurrentTakeList().setMidiChannel (0);
    EXPECT_EQ ((int) get ({ "m" }, "MIDI Channel"), 1);
    set ({ "m", "n" }, "MIDI Channel", "5");
    EXPECT_EQ (m.getCurrentTakeList().getMidiChannel(), 5);
    EXPECT_EQ (clipNamed ("n").getCurrentTakeList().getMidiChannel(), 5);

    const auto modes = MidiClipSelectableClass::getChannelModes();
    // The index is the number of channels stored in the clip, with 0 for the single channel mode,
    // so 17 entries cover 0 to 16.
    ASSERT_EQ (modes.size(), 17);
    EXPECT_EQ (modes[1], "1 channel");
    EXPECT_EQ (modes[16], "16 channels");

    set ({ "m" }, "Multi Channel", "3 channels");
    EXPECT_EQ (m.getMaxNumChannels(), 3);
    EXPECT_EQ (get ({ "m" }, "Multi Channel").toString(), "3 channels");
    set ({ "m" }, "Multi Channel", "seven");                   // unknown text: single mode
    EXPECT_EQ (m.getMaxNumChannels(), 0);
    EXPECT_EQ (get ({ "m" }, "Multi Channel").toString(), "Single channel mode");

    // The speaker row means "plays".
    set ({ "m" }, "Mute", false);
    EXPECT_TRUE (m.isMuted());
    EXPECT_FALSE ((bool) get ({ "m" }, "Mute"));
    set ({ "m" }, "Mute", true);
    EXPECT_FALSE (m.isMuted());

    set ({ "m" }, "Show Note Automation", true);
    EXPECT_TRUE (m.isShowingNoteAutomation());
    EXPECT_TRUE ((bool) get ({ "m" }, "Show Note Automation"));
}

TEST_F (MidiClipPanelTest, QuantiseAndAmountSetTheClipsQuantisation)
{
    open (midiClip ("m", 0, 4) + midiClip ("n", 4, 4));
    auto& m = clipNamed ("m");
    const auto types = QuantisationType::getAvailableQuantiseTypes (false);

    set ({ "m" }, "Quantise", types.strings.getLast());
    EXPECT_EQ (m.getQuantisationType().getTypeName (false), types.strings.getLast());
    // The flag picks one of two wordings of the same grids: the row is set with a text from the
    // false list but reads back the one from the true list.
    EXPECT_EQ (get ({ "m" }, "Quantise").toString(), QuantisationType::getAvailableQuantiseTypes (true).strings.getLast());
    // Index 0 is no quantisation, which the clip left out of the selection must keep.
    EXPECT_EQ (clipNamed ("n").getQuantisationType().getTypeIndex(), 0);   // control: only the selected clip

    // 40 is stored as 0.4f, which times 100 falls just short of 40: it still reads 40.
    set ({ "m" }, "Amount", "40");
    EXPECT_NEAR (m.getQuantisationType().getProportion(), 0.4f, 1.0e-6f);
    EXPECT_TRUE (get ({ "m" }, "Amount").toString().endsWith ("\"40 %\"")) << get ({ "m" }, "Amount").toString();

    // An amount of 0 is taken, and the next grid chosen says why it will do nothing.
    set ({ "m" }, "Amount", 0);
    EXPECT_EQ (m.getQuantisationType().getProportion(), 0.0f);
    // Drops what was shown earlier, so that the message found below comes from choosing the grid.
    services.clearShownItems();
    set ({ "m" }, "Quantise", types[1]);
    // The message depends on the order of the two writes: the amount must be 0 already when the
    // grid is chosen.
    ASSERT_FALSE (services.getShownItems().empty());
    EXPECT_EQ (services.getShownItems().back().text, "This quantisation won't seem to have any effect because the amount is set to 0%");
}

TEST_F (MidiClipPanelTest, TheDeleteMenuTrimsClearsAndCentresThePitchWheel)
{
    // The clip shows list beats 2 .. 10 (offset 1 s at 120 bpm): one note before, one after.
    const juce::String events = "<NOTE p=\"60\" b=\"0\" l=\"1\" v=\"100\"/><NOTE p=\"62\" b=\"3\" l=\"1\" v=\"100\"/>"
                                "<NOTE p=\"64\" b=\"11\" l=\"1\" v=\"100\"/><CONTROL b=\"3\" type=\"7\" val=\"100\"/>"
                                "<SYSEX time=\"3\" data=\"f07e7f0901f7\"/>";

    // The id is the answer given to the menu, and the counts are what must be left of three notes,
    // one controller and one sysex event. Only the note at beat 3 lies in the part shown, so
    // "beyond both" leaves one note.
    struct Case { int id; const char* what; int notes, controllers, sysex; };
    const Case cases[] =
    {
        { 0, "dismissed",                 3, 1, 1 },
        { 1, "beyond the start",          2, 1, 1 },
        { 2, "beyond the end",            2, 1, 1 },
        { 3, "beyond both",               1, 1, 1 },
        { 4, "all notes",                 0, 1, 1 },
        { 5, "all controllers",           3, 0, 1 },
        { 6, "all sysex",                 3, 1, 0 },
        { 9, "an unknown id",             3, 1, 1 },
    };

    // The Edit is opened anew for each case, since a choice deletes from the list that the next
    // case needs whole.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open (midiClip ("m", 0, 4, events, "offset=\"1\""));
        auto& list = clipNamed ("m").getCurrentTakeList();
        ASSERT_EQ (list.getNumNotes(), 3);

        // Queued before the property is set, because setting it shows the menu, which takes the
        // answer.
        services.addAnswer (c.id);
        set ({ "m" }, "Delete MIDI Content<p>", 0);
        EXPECT_EQ (list.getNumNotes(), c.notes);
        EXPECT_EQ (list.getControllerEvents().size(), c.controllers);
        EXPECT_EQ (list.getNumSysexEvents(), c.sysex);
    }
}

TEST_F (MidiClipPanelTest, DeletingTheControllersResetsThePitchWheelOfAllSixteenChannels)
{
    open (midiClip ("m", 0, 4, "<CONTROL b=\"1\" type=\"4101\" val=\"0\"/>"));
    auto& m = clipNamed ("m");
    auto& track = *m.getAudioTrack();

    // No playing graph: each of the 16 resets is reported as MIDI nothing took.
    WastedMidiCounter wasted;
    edit->addListener (&wasted);
    // Choice 5 is "all controllers", given here without the menu.
    MidiClipSelectableClass::applyDeleteContentChoice (5, { &m });
    EXPECT_EQ (wasted.calls, 16);

    // With the track's live node, it takes all 16 centred bends, one per channel.
    PlayHead playHead;
    // The node is prepared with the rate and block size that the render below uses, and before
    // anything is sent to it.
    NodePrepareInfo info;
    info.sampleRate = 48000.0;
    info.blockSizeSamples = 64;
    info.playHead = &playHead;
    // Wraps the silent node and is tied to the clip's track, which is how the resets reach it and
    // are no longer reported as wasted.
    LiveMidiInjectingAudioNode live (new SilentMidiNode(), track);
    live.prepareAudioNodeToPlay (info);

    MidiClipSelectableClass::applyDeleteContentChoice (5, { &m });
    MidiClipSelectableClass::applyDeleteContentChoice (4, { &m });  // control: notes only, no resets
    // Still the 16 of the first call, so the live node took the resets of the second.
    EXPECT_EQ (wasted.calls, 16);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::Array<juce::MidiMessage> midi;
    NodeRenderContext rc;
    rc.playHead = &playHead;
    // One block of 64 samples at 48 kHz, about 1.3 ms, which matches the buffer and the block size
    // prepared above.
    rc.streamTime = { 0.0, 64 / 48000.0 };
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = 64;
    rc.midiBuffer = &midi;
    // The node holds the messages until it renders, so one block brings them into the MIDI array.
    live.renderOver (rc);

    juce::BigInteger channels;

    // 8192 is the centre of the 14-bit pitch-wheel range 0 to 16383. The bits are set by channel,
    // so 16 messages with 16 different bits mean one centred bend per channel.
    for (auto& msg : midi)
        if (msg.isPitchWheel() && msg.getPitchWheelValue() == 8192)
            channels.setBit (msg.getChannel());

    EXPECT_EQ (midi.size(), 16);
    EXPECT_EQ (channels.countNumberOfSetBits(), 16);
    // JUCE counts MIDI channels from 1, so bit 0 must stay clear.
    EXPECT_FALSE (channels[0]);

    // The listener is a local, so it must leave the Edit before it is destroyed.
    edit->removeListener (&wasted);
}

TEST_F (MidiClipPanelTest, TheProgramMenuOffersBanksTimesProgramsForTheClipAndTheCursor)
{
    open (midiClip ("m", 2, 4));
    auto& m = clipNamed ("m");

    // The clip runs from 2 to 6 s, so a cursor at 3 s is inside it and both the whole-clip and the
    // cursor programs are offered.
    auto menu = MidiClipSelectableClass::createProgramMenu (m, 3.0);
    auto* first = findItem (menu, MidiClipSelectableClass::wholeClipProgramBaseId);
    ASSERT_NE (first, nullptr);
    // Ids count programs from 0 while the texts count from 1, so the base id itself is program
    // "1.".
    EXPECT_EQ (first->text, "1.  " + m.getAudioTrack()->getNameForMidiProgram (0, 0));
    ASSERT_NE (findItem (menu, MidiClipSelectableClass::cursorProgramBaseId), nullptr);
    // The last program of the first bank. A bank holds 128 programs, but its ids start 256 after
    // those of the bank before, so base + 256 would be the first program of a second bank.
    EXPECT_EQ (findItem (menu, MidiClipSelectableClass::cursorProgramBaseId + 127)->text.upToFirstOccurrenceOf (".", false, false), "128");
    EXPECT_EQ (findItem (menu, MidiClipSelectableClass::cursorProgramBaseId + 256), nullptr);     // one bank
    // The ids from 50 choose the number of banks: 50 is one bank and 51, chosen further down, is
    // two.
    EXPECT_TRUE (findItem (menu, 50)->isTicked);
    EXPECT_TRUE (findItem (menu, MidiClipSelectableClass::toggleBankChangesId)->isTicked);

    // The cursor outside the clip (before it, at its end) disables the cursor entry.
    for (double cursor : { 1.0, 6.0 })
    {
        SCOPED_TRACE (cursor);
        auto outside = MidiClipSelectableClass::createProgramMenu (m, cursor);
        EXPECT_EQ (findItem (outside, MidiClipSelectableClass::cursorProgramBaseId), nullptr);
        // Id 1 is the disabled entry that stands in for the cursor programs, whose own ids are
        // then missing from the menu.
        ASSERT_NE (findItem (outside, 1), nullptr);
        EXPECT_FALSE (findItem (outside, 1)->isEnabled);
    }

    // The number of banks is a setting, clamped when stored out of range or not a number.
    struct Case { juce::var stored; int banks; };
    const Case cases[] = { { "3", 3 }, { "0", 1 }, { "40", 16 }, { "-2", 1 }, { "many", 1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        // Written straight to the settings and not through a menu choice, so the clamping to 1 to
        // 16 is tested where the value is read.
        GlobalFunctions::setSettingValue ({ "numberOfMidiBanks", 1 }, c.stored);
        EXPECT_EQ (MidiClipSelectableClass::getNumberOfBanksShown(), c.banks);
    }

    MidiClipSelectableClass::applyProgramMenuChoice (51, m, 3.0);
    // The menu reads the setting when it is built, so a new one is needed to see the two banks
    // just chosen.
    auto twoBanks = MidiClipSelectableClass::createProgramMenu (m, 3.0);
    EXPECT_TRUE (findItem (twoBanks, 51)->isTicked);
    // Fifth program of the second bank: 256 for the bank plus 4 for the program. A third bank
    // would begin at 512 and must be missing.
    EXPECT_NE (findItem (twoBanks, MidiClipSelectableClass::cursorProgramBaseId + 256 + 4), nullptr);
    EXPECT_EQ (findItem (twoBanks, MidiClipSelectableClass::cursorProgramBaseId + 512), nullptr);
}

TEST_F (MidiClipPanelTest, ProgramChoicesInsertReplaceAndRemoveProgramChanges)
{
    // 240 bpm: the clip's 50,000 s are 200,000 beats, and every program change in them goes,
    // the one past beat 172,800 too.
    open (midiClip ("m", 0, 50000, "<CONTROL b=\"10\" type=\"4097\" val=\"256\" metadata=\"0\"/>"
                                   "<CONTROL b=\"390\" type=\"4097\" val=\"384\" metadata=\"0\"/>"
                                   "<CONTROL b=\"180000\" type=\"4097\" val=\"128\" metadata=\"0\"/>"
                                   "<CONTROL b=\"20\" type=\"7\" val=\"90\"/>"), 240.0);
    auto& m = clipNamed ("m");
    // The three program changes are listed by beat; the volume event at beat 20 is left out by the
    // helper.
    ASSERT_EQ (programChanges (m), "10:256/0 390:384/0 180000:128/0");

    // Bank 2, program 5 at the cursor (2 s = 8 beats): value 4 x 128 with bank 1.
    MidiClipSelectableClass::applyProgramMenuChoice (MidiClipSelectableClass::cursorProgramBaseId + 256 + 4, m, 2.0);
    EXPECT_EQ (programChanges (m), "8:512/1 10:256/0 390:384/0 180000:128/0");

    // The whole clip: every program change goes, the new one stands at beat 0.
    MidiClipSelectableClass::applyProgramMenuChoice (MidiClipSelectableClass::wholeClipProgramBaseId + 7, m, 2.0);
    // Program index 7 gives 7 x 128 = 896 in bank 0. The cursor passed in plays no part in a
    // whole-clip choice.
    EXPECT_EQ (programChanges (m), "0:896/0");

    // At 240 bpm a second is four beats, so the cursor at 97.5 s is beat 390, and program index 1
    // gives the value 128.
    MidiClipSelectableClass::applyProgramMenuChoice (MidiClipSelectableClass::cursorProgramBaseId + 1, m, 97.5);
    EXPECT_EQ (programChanges (m), "0:896/0 390:128/0");
    MidiClipSelectableClass::applyProgramMenuChoice (MidiClipSelectableClass::removeProgramChangesId, m, 2.0);
    EXPECT_EQ (programChanges (m), "");
    EXPECT_EQ (m.getCurrentTakeList().getControllerEvents().size(), 1);     // the volume event stays

    // Bank changes are on for a new clip, as the ticked menu item in the test before shows, so one
    // toggle turns them off.
    MidiClipSelectableClass::applyProgramMenuChoice (MidiClipSelectableClass::toggleBankChangesId, m, 2.0);
    EXPECT_FALSE (m.isSendingBankChanges());

    // Ids outside the menu's do nothing.
    for (int id : { 0, 1, 49, 66, 1000, 65535, MidiClipSelectableClass::cursorProgramBaseId + 16 * 256, 999999 })
        MidiClipSelectableClass::applyProgramMenuChoice (id, m, 2.0);

    // 49 and 66 lie just outside the bank counts 50 to 65, and the cursor base plus 16 x 256 is
    // the first id after the sixteenth bank. None of them may be taken for a program.
    EXPECT_EQ (programChanges (m), "");

    // Through the row, the menu is answered and the choice applied at the view's cursor.
    edit->getViewState().getCursorPositionAsValue() = 3.0;
    // Program index 2 gives 2 x 128 = 256, and the cursor at 3 s is beat 12 at 240 bpm. The answer
    // must be waiting before the row opens its menu.
    services.addAnswer (MidiClipSelectableClass::cursorProgramBaseId + 2);
    set ({ "m" }, "Insert Program Change<p>", 0);
    EXPECT_EQ (programChanges (m), "12:256/0");
}

TEST_F (MidiClipPanelTest, RowsFollowTheNumberOfSelectedClips)
{
    open (midiClip ("m", 0, 4) + midiClip ("n", 4, 4));

    struct Case { std::vector<const char*> clips; const char* present; const char* absent; };
    // One clip has Name where several have Rename. Rows that work on a single clip's content, such
    // as the program and delete menus, go when two are selected, while merging and comping need
    // more than one.
    const Case cases[] =
    {
        { { "m" },      "Name|MIDI Channel|Velocity|Quantise|Amount|Groove|Multi Channel|Mute|Insert Program Change<p>"
                        "|Delete MIDI Content<p>|Looping|Show Note Automation|Render Clip",
                        "Rename|Merge MIDI Clips|Create Comp" },
        { { "m", "n" }, "Rename|MIDI Channel|Velocity|Quantise|Mute|Merge MIDI Clips|Create Comp|Render Clip",
                        "Name|Insert Program Change<p>|Delete MIDI Content<p>|Looping|Show Note Automation" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.clips.size());
        SelectableList selection;

        for (auto* n : c.clips)
            selection.add (&clipNamed (n));

        // The class is the same in both cases; the selection passed in decides which rows are
        // made.
        auto rows = panelClass ("m").createPropertySet (selection);

        for (auto& key : juce::StringArray::fromTokens (c.present, "|", {}))
            EXPECT_NE (rows.findComponent (key), nullptr) << key;

        // These names are as much a part of the test as those present: a row left in for the wrong
        // selection fails here, and the key tells which.
        for (auto& key : juce::StringArray::fromTokens (c.absent, "|", {}))
            EXPECT_EQ (rows.findComponent (key), nullptr) << key;
    }
}

// "Create Audio Comp" offers a new comp clip or one that replaces the clip; dismissing it
// leaves the clip as it was.
TEST_F (MidiClipPanelTest, TheAudioCompButtonOffersANewOrAReplacingCompClip)
{
    open (midiClip ("m", 0, 4));
    // 0 dismisses the menu, so the test can look at what was offered without a comp clip being
    // made.
    services.addAnswer (0);
    set ({ "m" }, "Create Audio Comp<p>", {});
    EXPECT_EQ (services.getLastMenu().describe(), "Create a new audio comp clip [1]\nReplace with a new audio comp clip [2]\n");
    // clipNamed throws when no clip has the name, so this shows that the clip wasn't replaced.
    EXPECT_NO_THROW (clipNamed ("m"));
}

TEST_F (MidiClipPanelTest, TheQuantiseChooserShowsStepsAndAppliesTheGrid)
{
    using Chooser = QuantisationChooserHolder;
    open (midiClip ("m", 0, 4) + midiClip ("n", 4, 4));
    const auto grids = QuantisationType::getAvailableQuantiseTypes (true);

    // Made directly and not through a panel, so the test holds the chooser itself and can send it
    // keys and clicks.
    Chooser row (selectionOf ({ "m", "n" }), "Quantise", {}, Chooser::Mode::quantisation);
    auto& box = row.getChooser();
    EXPECT_EQ (box.getShownText(), "(none)");

    // Changes the clip without the chooser knowing, so its text follows only on refresh. The two
    // clips then differ, and the text must say so.
    clipNamed ("m").getQuantisationType().setType (grids[3]);
    row.refresh();
    EXPECT_EQ (box.getShownText(), "(Mixed)");

    // Keys move from the shown text and apply to both clips; other keys are left to others.
    struct Case { juce::KeyPress key; juce::String shown; };
    // The keys run in order on one chooser, each moving from the text the last one left. The first
    // starts from "(Mixed)" and brings both clips to the same grid.
    const Case cases[] =
    {
        { juce::KeyPress (juce::KeyPress::endKey),  "1 beat" },
        { juce::KeyPress (juce::KeyPress::upKey),   grids[grids.size() - 2] },
        { juce::KeyPress (juce::KeyPress::homeKey), "(none)" },
        { juce::KeyPress (juce::KeyPress::upKey),   "(none)" },      // clamped at the top
        { juce::KeyPress (juce::KeyPress::downKey), grids[1] },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        EXPECT_TRUE (box.keyPressed (c.key));
        EXPECT_EQ (box.getShownText(), c.shown);
        // Read from the second clip, which wasn't changed by hand above, so it shows that the key
        // reached the whole selection.
        EXPECT_EQ (clipNamed ("n").getQuantisationType().getTypeName (true), c.shown);
    }

    EXPECT_FALSE (box.keyPressed (juce::KeyPress ('q')));
    EXPECT_EQ (box.getShownText(), grids[1]);

    // The menu: "None" is id 1, grid k is k + 10; the click applies the answer.
    auto menu = Chooser::createMenu (Chooser::Mode::quantisation, grids[1]);
    EXPECT_NE (findItem (menu, "None"), nullptr);
    // Grid 1 has id 1 + 10 = 11 and is ticked because its text was passed in. Grid 0 is "(none)"
    // and has id 1 instead, so the last grid's id is 10 + size - 1.
    ASSERT_NE (findItem (menu, 11), nullptr);
    EXPECT_TRUE (findItem (menu, 11)->isTicked);
    EXPECT_EQ (findItem (menu, 10 + grids.size()), nullptr);
    EXPECT_EQ (Chooser::getTextForMenuChoice (Chooser::Mode::quantisation, 1), std::optional<juce::String> ("(none)"));
    // Nullopt marks an id that stands for no grid, unlike "(none)", which is a choice that gets
    // applied.
    EXPECT_EQ (Chooser::getTextForMenuChoice (Chooser::Mode::quantisation, 10 + grids.size()), std::nullopt);

    // 13 is grid 3 by the same rule. The answer is queued before the click that opens the menu.
    services.addAnswer (13);
    // Without a size the box would have no area for the click to land on.
    row.setBounds (0, 0, 300, 24);
    MouseDriver (box, &services).click ({ 20.0f, 10.0f });
    EXPECT_EQ (clipNamed ("m").getQuantisationType().getTypeName (true), grids[3]);
    EXPECT_EQ (box.getShownText(), grids[3]);
}

TEST_F (MidiClipPanelTest, TheGrooveChooserShowsNoneAndSortsTheTemplatesAmongNone)
{
    using Chooser = QuantisationChooserHolder;
    open (midiClip ("m", 0, 4));
    auto& grooves = *GrooveTemplateManager::getInstance();
    // Template 1 is used below, which takes at least two templates.
    ASSERT_GT (grooves.getNumTemplates(), 1);

    Chooser row (selectionOf ({ "m" }), "Groove", {}, Chooser::Mode::groove);
    EXPECT_EQ (row.getChooser().getShownText(), "(none)");

    const auto name = grooves.getTemplateName (1);
    // Groove ids begin at 100 for template 0, so template 1 is 101.
    ASSERT_EQ (Chooser::getTextForMenuChoice (Chooser::Mode::groove, 101), std::optional<juce::String> (name));
    // The static call changes the clip and not this row, which needs the refresh below to show the
    // new name.
    Chooser::apply (selectionOf ({ "m" }), Chooser::Mode::groove, name, nullptr);
    EXPECT_EQ (clipNamed ("m").getGrooveTemplate(), name);
    row.refresh();
    EXPECT_EQ (row.getChooser().getShownText(), name);

    // The items are in text order with "None" among them, the editor item last.
    auto menu = Chooser::createMenu (Chooser::Mode::groove, name);
    juce::StringArray texts;

    // Without the recursive flag the iterator stays on the top level of the menu. Separators and
    // the editor item are skipped, as they take no part in the sorting.
    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
        if (! i.getItem().isSeparator && i.getItem().itemID != Chooser::editGroovesId)
            texts.add (i.getItem().text);

    // sort (true) ignores case, and both lists are compared in lower case, so names that differ in
    // case alone may stand in either order.
    auto sorted = texts;
    sorted.sort (true);
    EXPECT_TRUE (texts.contains ("None"));
    // One item more than there are templates, for "None".
    EXPECT_EQ (texts.size(), grooves.getNumTemplates() + 1);
    EXPECT_EQ (texts.joinIntoString ("|").toLowerCase(), sorted.joinIntoString ("|").toLowerCase());
    EXPECT_TRUE (findItem (menu, 101)->isTicked);
    EXPECT_NE (findItem (menu, Chooser::editGroovesId), nullptr);

    // None clears the groove; the editor item and unknown ids apply nothing.
    EXPECT_EQ (Chooser::getTextForMenuChoice (Chooser::Mode::groove, 1), std::optional<juce::String> (juce::String()));
    EXPECT_EQ (Chooser::getTextForMenuChoice (Chooser::Mode::groove, Chooser::editGroovesId), std::nullopt);
    // Ids run from 100 to 100 + count - 1, so this is the first one past the last template.
    EXPECT_EQ (Chooser::getTextForMenuChoice (Chooser::Mode::groove, 100 + grooves.getNumTemplates()), std::nullopt);
}

TEST_F (MidiClipPanelTest, TheProgramRowFollowsTheCursorThroughTheClip)
{
    // 120 bpm, the clip from 2 s: program 3 from list beat 2 (3 s), program 10 from beat 6 (5 s).
    open (midiClip ("m", 2, 4, "<CONTROL b=\"2\" type=\"4097\" val=\"384\" metadata=\"0\"/>"
                               "<CONTROL b=\"6\" type=\"4097\" val=\"1280\" metadata=\"0\"/>"
                               "<CONTROL b=\"4\" type=\"7\" val=\"1\"/>"));
    auto& viewState = edit->getViewState();
    auto cursorValue = viewState.getCursorPositionAsValue();

    // A value tells its listeners asynchronously: a message posted after the move arrives after them.
    auto moveCursor = [&] (double t)
    {
        // The local Value shares its source with the view state, so assigning to it moves the
        // cursor there.
        cursorValue = t;
        // Held by a shared pointer that the callback copies, so the flag still exists if the wait
        // gives up and the message runs later.
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        ASSERT_TRUE (pumpUntil ([delivered] { return *delivered; }));
    };

    // Moved before the row is made and its messages delivered, so the row hears of no change and
    // starts out empty.
    moveCursor (3.5);
    MidiCurrentProgramComp row (selectionOf ({ "m" }), viewState);
    EXPECT_EQ (row.getText(), "");          // until the cursor next moves

    const auto prefix = juce::String ("(Program number at cursor: ");
    // 3 s is one second into the clip and so list beat 2, right where the first program change
    // stands: a change counts from its own beat on.
    moveCursor (3.0);
    const auto third = row.getText();
    EXPECT_TRUE (third.startsWith (prefix)) << third;

    // 4.5 s is list beat 5. The nearest event before it is the volume event at beat 4, so the
    // search must pass over it to the program change at beat 2.
    moveCursor (4.5);                           // past the volume event, still program 3
    EXPECT_EQ (row.getText(), third);
    // 5.5 s is list beat 7, after the second program change at beat 6, so the text must differ
    // from the one kept above.
    moveCursor (5.5);
    EXPECT_TRUE (row.getText().startsWith (prefix));
    EXPECT_NE (row.getText(), third);

    // The clip begins at 2 s, so 2.5 s is list beat 1, inside the clip but ahead of its first
    // program change at beat 2. The clip ends at 6 s, and that moment no longer counts as inside.
    for (double outside : { 2.5, 6.0, 1.0 })  // before the first change, at the end, before the clip
    {
        SCOPED_TRACE (outside);
        moveCursor (outside);
        EXPECT_EQ (row.getText(), "");
    }

    // Built through the panel only where a selection manager gives a view state.
    EXPECT_EQ (panelClass ("m").createPropertySet (selectionOf ({ "m" })).findComponent ("currentProg"), nullptr);
    // Selecting the clip in a manager that knows the view state is what makes the difference: the
    // same call without it, just above, leaves the row out.
    SelectionManager manager;
    manager.setEditViewState (&viewState, edit.get());
    manager.selectOnly (&clipNamed ("m"));
    EXPECT_NE (panelClass ("m").createPropertySet (selectionOf ({ "m" })).findComponent ("currentProg"), nullptr);
    // Empties the selection while both the clip and this local manager still exist.
    manager.deselectAll();
}

} // namespace fervaline_test

/*
 * Runs a custom surface inside the manager with an open Edit and follows MIDI messages through it.
 * wantsMessage says whether the surface claims a message, and acceptMidiMessage looks up the
 * matching rows and fires their actions on the Edit, or hands the message to a row that is being
 * learned. Rows also come from the action menu, the user settings and imported files, and the
 * tests compare them as one string. Most tests call the surface directly instead of sending
 * through a port, so claiming and acting are checked separately.
 */
#include "fervaline_ControlSurfaceTestSupport.h"
#include "support/fervaline_LogCapture.h"
#include "fervaline_engine/model/automation/fervaline_MidiLearn.h"
#include "fervaline_engine/model/automation/fervaline_ParameterChangeHandler.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "../playback/fervaline_TransportTestSupport.h"

#include <thread>

using namespace fervaline_engine;

namespace fervaline_test
{

/** A custom surface on the "Keys" port following a four-track Edit. */
class CustomSurfaceTest  : public ControlSurfaceTest
{
protected:
    // A plain pointer to a surface the manager's controller holds. It must not be used once that
    // controller or the manager instance has been deleted.
    CustomControlSurface* surface = nullptr;

    void SetUp() override
    {
        ControlSurfaceTest::SetUp();
        openSurfaceEdit (SurfaceTestEdit().withTracks (4).toXml());
        ASSERT_TRUE (manager->createCustomController ("Pads"));
        // The new controller is the last in the list at this point, and the cast would give null
        // for another kind of surface.
        surface = dynamic_cast<CustomControlSurface*> (manager->getControllers().getLast()->getSurface());
        surface->controller->setMidiInputDevice ("Keys");
    }

    // The fader position from 0 to 1, with tracks counted from zero.
    float volume (int track) const      { return audioTrack (track)->getVolumeAndPanFilter()->getVolume(); }

    static juce::MidiMessage cc (int channel, int number, int value)    { return juce::MidiMessage::controllerEvent (channel, number, value); }

    juce::String describeRows() const
    {
        juce::StringArray rows;

        for (int i = 0; i < surface->getNumMappings(); ++i)
        {
            auto* m = surface->getMapping (i);
            rows.add (juce::String::toHexString (m->id) + "/" + juce::String (m->note) + "/"
                        + juce::String (m->channel) + "/" + juce::String (m->function));
        }

        return rows.joinIntoString (" ");
    }
};

//==============================================================================
TEST_F (CustomSurfaceTest, ControllersAndNoteOnsFireTheirRowsActions)
{
    // A controller row holds 0x10000 plus the controller number and note -1, while a note row
    // holds id 0 and the note. The offset keeps controller 0 apart from the id 0 of note rows. The
    // action is the family's first id plus the channel counted from zero.
    surface->addMapping ({ 0x10007, -1, 1, CustomControlSurface::volTrack + 1 });     // CC 7 on 1: track 2's fader
    surface->addMapping ({ 0, 60, 2, CustomControlSurface::muteTrack });              // note 60 on 2: mute track 1
    surface->addMapping ({ 0x10000, -1, 3, CustomControlSurface::muteTrack + 2 });   // CC 0 on 3: mute track 3

    // The expected values are the state after the message, and the cases build on each other, so
    // their order matters. Track 1 stays muted from the sixth case on because nothing later
    // touches it.
    struct Case { const char* name; juce::MidiMessage message; bool track1Muted, track3Muted; float track2Volume; };

    // A value of 0 is a real position for a fader but counts as a release for a button, which is
    // why CC 7 = 0 moves the volume and CC 0 = 0 mutes nothing.
    const Case cases[] =
    {
        { "CC 7 = 127 sets the fader",          cc (1, 7, 127), false, false, 1.0f },
        { "CC 7 = 0 sets it too",               cc (1, 7, 0), false, false, 0.0f },
        { "CC 7 on another channel: nothing",   cc (4, 7, 100), false, false, 0.0f },
        { "a note-off: nothing",                juce::MidiMessage::noteOff (2, 60), false, false, 0.0f },
        { "a note-on of velocity 0: nothing",   juce::MidiMessage::noteOn (2, 60, (juce::uint8) 0), false, false, 0.0f },
        { "a note-on mutes",                    juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), true, false, 0.0f },
        { "CC 0 = 0 presses no button",         cc (3, 0, 0), true, false, 0.0f },
        { "CC 0 = 1 does",                      cc (3, 0, 1), true, true, 0.0f },
        { "pitch bend: nothing",                juce::MidiMessage::pitchWheel (1, 9000), true, true, 0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        surface->acceptMidiMessage (c.message);
        EXPECT_EQ (audioTrack (0)->isMuted (false), c.track1Muted);
        EXPECT_EQ (audioTrack (2)->isMuted (false), c.track3Muted);
        EXPECT_FLOAT_EQ (volume (1), c.track2Volume);
    }
}

TEST_F (CustomSurfaceTest, JogScrubsBothWaysAndTwoRowsOnOneControllerBothFire)
{
    auto& transport = edit->getTransport();
    surface->addMapping ({ 0x10010, -1, 1, CustomControlSurface::jog });
    surface->addMapping ({ 0x10011, -1, 1, CustomControlSurface::volTrack });
    surface->addMapping ({ 0x10011, -1, 1, CustomControlSurface::volTrack + 3 });

    // A scrub step of k / 2 moves the cursor by that many 50ths of the visible width.
    auto& view = edit->getViewState();
    // With snapping on, the cursor could land on a grid position and the half steps could not be
    // measured.
    view.snapToTimecode = false;
    view.setVisibleTimeRange (0.0, 50.0, false);
    // One 50th of a visible width of 50 s is 1 s.
    const double step = 1.0;

    struct Case { int value; double moved; };
    // Values up to 64 move forward by half the value, and those from 65 move back by half of 128
    // minus the value. So 64 gives 32, 65 gives -63 / 2 = -31.5 and 127 gives -0.5.
    const Case cases[] = { { 1, 0.5 }, { 64, 32.0 }, { 65, -31.5 }, { 127, -0.5 }, { 0, 0.0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        transport.setCurrentPosition (100.0, false, false);
        // The step depends on the visible width, so the range is set again for each case and the 1
        // s step stays true.
        view.setVisibleTimeRange (0.0, 50.0, false);
        surface->acceptMidiMessage (cc (1, 16, c.value));
        EXPECT_NEAR (transport.getPosition() - 100.0, c.moved * step, 1.0e-6);
    }

    // Both rows hold the same key and channel, so one message moves the faders of tracks 0 and 3
    // to 64 / 127.
    surface->acceptMidiMessage (cc (1, 17, 64));
    EXPECT_FLOAT_EQ (volume (0), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ (volume (3), 64.0f / 127.0f);
}

TEST_F (CustomSurfaceTest, TransportButtonsPlayAndStopTheCurrentEdit)
{
    // Playing needs an audio device, so the fake card is declared before the Edit is opened and
    // stays until the test ends.
    ScopedFakeAudioCard card;
    openSurfaceEdit (SurfaceTestEdit().withTracks (1).toXml(), 0);
    // The services get a plain pointer, so it is withdrawn at the end, before the fixture lets the
    // Edit go.
    services.setActiveEdit (edit.get());
    surface->addMapping ({ 0, 36, 10, CustomControlSurface::play });
    surface->addMapping ({ 0, 37, 10, CustomControlSurface::stop });

    surface->acceptMidiMessage (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100));
    EXPECT_TRUE (edit->getTransport().isPlaying());

    surface->acceptMidiMessage (juce::MidiMessage::noteOn (10, 37, (juce::uint8) 100));
    EXPECT_FALSE (edit->getTransport().isPlaying());
    services.setActiveEdit (nullptr);
}

TEST_F (CustomSurfaceTest, UnknownActionsAndImpossibleRowsAreKeptAndFireNothing)
{
    auto xml = juce::parseXML ("<MIDICUSTOMCONTROLSURFACE name=\"Odd\" channels=\"100000\" parameters=\"-3\">"
                               "<MAPPING id=\"65543\" channel=\"1\" function=\"4242\" note=\"-1\"/>"
                               "<MAPPING id=\"0\" channel=\"-5\" function=\"1100\" note=\"300\"/>"
                               "</MIDICUSTOMCONTROLSURFACE>");
    // The capture has to exist before the surface is built, since the error about the counts is
    // logged during construction.
    LogCapture log;
    CustomControlSurface odd (*manager, *xml);

    // Counts no surface can have are brought into range (a table of 100000 channels would be
    // built for every family); rows stay as they are.
    EXPECT_EQ (odd.numFaderChannels, 128);
    EXPECT_EQ (odd.numParameterControls, 0);
    EXPECT_TRUE (log.hasError());
    EXPECT_EQ (odd.getNumMappings(), 2);
    // An id that is not in the action table has no name, so the row shows an empty text while its
    // number is kept.
    EXPECT_EQ (odd.getTextForRow (0).action, juce::String());

    // This surface is not registered with the manager, so the Edit has to be handed to it
    // directly.
    odd.currentEditChanged (&edit->getViewState(), &edit->getTransport());
    odd.acceptMidiMessage (cc (1, 7, 127));
    // 300 reduced to seven or eight bits is 44, so this is the note the row would hold if its
    // value were narrowed to a MIDI byte.
    odd.acceptMidiMessage (juce::MidiMessage::noteOn (1, 44, (juce::uint8) 100));
    EXPECT_FALSE (audioTrack (0)->isMuted (false));
    EXPECT_EQ (odd.getMapping (0)->function, 4242);
}

//==============================================================================
TEST_F (CustomSurfaceTest, TheActionTableNamesEveryActionAndGroupsThem)
{
    // Fifteen groups on the first build, in the menu's order.
    juce::Array<int> groupIds;

    // The menu mixes single actions with entries that add a whole group. The group entries start
    // at firstCommandGroupId, so the comparison picks them out.
    for (auto id : surface->getActionMenu().getAllItemIDs())
        if (id >= CustomControlSurface::firstCommandGroupId)
            groupIds.add (id);

    ASSERT_EQ (groupIds.size(), 15);

    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (groupIds[i], 50000 + i);

    EXPECT_EQ (surface->getCommandGroup (50002), juce::Array<int> ({ 8, 9, 24 }));
    EXPECT_EQ (surface->getCommandGroup (50004).size(), 8);     // Volume, one per channel
    EXPECT_EQ (surface->getCommandGroup (50004).getFirst(), 1800);
    EXPECT_EQ (surface->getCommandGroup (50003).size(), 16);    // always sixteen parameters

    struct Case { int id; const char* name; };
    // A family's ids are its first id plus a zero-based channel, so 1807 is the eighth volume.
    // 1808 would be a ninth on a surface with eight channels and has no name, like the unknown
    // 4242.
    const Case names[] =
    {
        { 1, "Play" }, { 17, "Add Marker" }, { 22, "Jump to the Mark-Out Point" }, { 56, "Toggle E-to-E" },
        { 1800, "Volume Track #1" }, { 1807, "Volume Track #8" }, { 1615, "Automatable parameters Parameter #16" },
        { 2003, "Select filter in track Track #4" }, { 206, "Left 16" }, { 209, "Right" }, { 1808, "" }, { 4242, "" },
    };

    for (auto& c : names)
        EXPECT_EQ (surface->getFunctionName (c.id), c.name) << c.id;

    // The static lookup gives a name from the id alone, without a particular surface.
    EXPECT_EQ (CustomControlSurface::getNameForActionID (1203), "Solo Track #4");

    // More channels: the families grow; the group ids keep counting.
    surface->setNumFaderChannels (12);
    EXPECT_EQ (surface->getFunctionName (1811), "Volume Track #12");
    EXPECT_EQ (surface->getCommandGroup (50019).size(), 12);
    EXPECT_EQ (surface->getNextCommandGroupId(), 50030);
}

TEST_F (CustomSurfaceTest, AddAllCommandsWritesAGroupIntoConsecutiveRows)
{
    surface->addMapping ({ 0x10001, -1, 1, 0 });
    // The eight actions go into rows 0 to 7. Only row 0 exists, so seven rows are appended, while
    // row 0 keeps its controller and changes just its action.
    surface->applyMenuChoiceToRow (0, 50004);   // "Add all commands" of Volume

    ASSERT_EQ (surface->getNumMappings(), 8);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (surface->getMapping (i)->function, 1800 + i);

    EXPECT_EQ (surface->getMapping (0)->id, 0x10001);

    // A plain choice on the empty row after the last makes the row.
    surface->applyMenuChoiceToRow (8, CustomControlSurface::play);
    EXPECT_EQ (surface->getMapping (8)->function, 1);
    // The id 0 is what a menu gives when it is dismissed, so it must not overwrite the row's
    // action.
    surface->applyMenuChoiceToRow (3, 0);      // nothing chosen
    EXPECT_EQ (surface->getMapping (3)->function, 1803);

    // The menu the editor shows is the surface's, answered by the services.
    services.addAnswer (CustomControlSurface::stop);
    surface->showFunctionMenuForRow (3);
    EXPECT_EQ (surface->getMapping (3)->function, 2);
}

TEST_F (CustomSurfaceTest, LearningWritesTheControllerIntoTheRowAndTheEmptyRowGrows)
{
    // Id 0 with note -1 is a row that has an action but no controller yet.
    surface->addMapping ({ 0, -1, 0, CustomControlSurface::play });
    surface->setLearnRow (0);
    EXPECT_EQ (surface->getTextForRow (0).controller, "(Move a MIDI controller)");

    // While learning every message of the port is the surface's.
    EXPECT_TRUE (surface->wantsMessage (juce::MidiMessage::pitchWheel (1, 100)));

    // While learning, the row's text shows the last message with its live value: 64 of 127 is
    // shown as 50%.
    surface->acceptMidiMessage (cc (1, 7, 64));
    const auto volumeName = juce::String (juce::MidiMessage::getControllerName (7));    // the toolkit's standard name
    EXPECT_EQ (surface->getTextForRow (0).controller, "Controller #7 (" + volumeName + ") [1]: 50%");
    // Writes the learned controller into the row, keeps the action and ends learning, so the learn
    // row goes back to -1 and the percentage leaves the text.
    surface->applyLearnedMapping (false);
    EXPECT_EQ (describeRows(), "10007/-1/1/1");
    EXPECT_EQ (surface->getLearnRow(), -1);
    EXPECT_EQ (surface->getTextForRow (0).controller, "Controller #7 (" + volumeName + ") [1]");

    // On the empty row the first message makes the row, and learning goes on there.
    surface->setLearnRow (1);
    surface->acceptMidiMessage (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100));
    // The new row is not awaited as part of the call but through the message loop, so messages are
    // pumped until it appears. It has function 0, since no action has been chosen.
    ASSERT_TRUE (pumpUntil ([&] { return surface->getNumMappings() == 2; }));
    EXPECT_EQ (surface->getLearnRow(), 1);
    EXPECT_EQ (describeRows(), "10007/-1/1/1 0/60/2/0");
    EXPECT_EQ (surface->getTextForRow (1).controller,
               "Note On " + juce::MidiMessage::getMidiNoteName (60, true, true, GlobalFunctions::getMiddleCOctave()) + " [2]");
    surface->applyLearnedMapping (false);
    // Row 1 is now a real row, so the empty row with the prompt has moved on to index 2.
    EXPECT_EQ (surface->getTextForRow (2).controller, "Click here to choose a controller");
}

TEST_F (CustomSurfaceTest, MidiLearnBindsThePendingActionAndMovesAnExistingBinding)
{
    auto* learn = MidiLearn::getInstance();
    learn->setActive (true);
    auto& handler = edit->getParameterChangeHandler();

    surface->addMapping ({ 0x10005, -1, 1, CustomControlSurface::masterVolume });
    // Marks the action as the one waiting for a controller. It already has a row on controller 5,
    // which lets the test tell a moved binding from an added one.
    handler.actionFunctionTriggered (CustomControlSurface::masterVolume);
    ASSERT_TRUE (deliverPendingMessages());

    // The pending action claims the next controller, which moves nothing meanwhile.
    EXPECT_TRUE (surface->wantsMessage (cc (3, 9, 10)));
    // The level is remembered because the next message must only bind; if it also acted, the
    // master would jump to 10 / 127.
    auto before = edit->getMasterVolumeFilter()->getVolume();
    surface->acceptMidiMessage (cc (3, 9, 10));
    // There is still a single row: its key went from 0x10005 on channel 1 to 0x10009 on channel 3,
    // and the action 8 stayed. A pending id of -1 means that nothing is waiting any more.
    EXPECT_EQ (describeRows(), "10009/-1/3/8");
    EXPECT_EQ (handler.getPendingActionID(), -1);
    EXPECT_FLOAT_EQ (edit->getMasterVolumeFilter()->getVolume(), before);

    // Once bound it works; a new action gets a row of its own.
    learn->setActive (false);
    surface->acceptMidiMessage (cc (3, 9, 127));
    EXPECT_FLOAT_EQ (edit->getMasterVolumeFilter()->getVolume(), 1.0f);

    learn->setActive (true);
    handler.actionFunctionTriggered (CustomControlSurface::toggleLoop);
    surface->acceptMidiMessage (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 1));
    // Looping had no row to move, so one is appended and the master volume's row is left alone.
    EXPECT_EQ (describeRows(), "10009/-1/3/8 0/40/1/51");
    // MidiLearn is a shared instance, so it is switched off for the tests that follow.
    learn->setActive (false);
}

//==============================================================================
TEST_F (CustomSurfaceTest, WantsMessageTakesOnlyWhatItsRowsUse)
{
    surface->addMapping ({ 0x10007, -1, 1, CustomControlSurface::masterVolume });
    surface->addMapping ({ 0, 60, 1, CustomControlSurface::play });
    surface->addMapping ({ 0x10008, -1, 1, 0 });     // no action yet

    struct Case { const char* name; juce::MidiMessage message; bool wanted; };
    // A key match is not enough: the channel must fit and the row must have an action. The
    // note-off of a mapped note is claimed too although it fires nothing, so the surface takes
    // both halves of the note.
    const Case cases[] =
    {
        { "its controller",                 cc (1, 7, 3), true },
        { "its controller on channel 2",    cc (2, 7, 3), false },
        { "a row without an action",        cc (1, 8, 3), false },
        { "its note",                       juce::MidiMessage::noteOn (1, 60, (juce::uint8) 3), true },
        { "its note's note-off",            juce::MidiMessage::noteOff (1, 60), true },
        { "another note",                   juce::MidiMessage::noteOn (1, 61, (juce::uint8) 3), false },
        { "a clock",                        juce::MidiMessage::midiClock(), false },
    };

    for (auto& c : cases)
        EXPECT_EQ (surface->wantsMessage (c.message), c.wanted) << c.name;

    // Without an Edit nothing is claimed; eating claims everything.
    manager->setCurrentEdit (nullptr, nullptr);
    EXPECT_FALSE (surface->wantsMessage (cc (1, 7, 3)));
    // Eating all messages does not depend on an Edit or on rows, so even a clock tick is claimed.
    // The port is then no longer enabled for use as an ordinary input.
    surface->setEatsAllMessages (true);
    EXPECT_TRUE (surface->wantsMessage (juce::MidiMessage::midiClock()));
    EXPECT_FALSE (keys->isEnabledForUse());
}

TEST_F (CustomSurfaceTest, WantsMessageOnTheMidiThreadWhileRowsChange)
{
    // Both threads touch these counters and the flag, so they are atomic.
    std::atomic<bool> running { true };
    std::atomic<int> wanted { 0 }, asked { 0 };

    std::thread midi ([&]
    {
        while (running)
        {
            wanted += surface->wantsMessage (cc (1, 7, 1)) ? 1 : 0;
            ++asked;
        }
    });

    // Each round adds a row, switches it between no action and an action, removes it and toggles
    // learning, so the list is empty again at the end. What the other thread is told meanwhile
    // depends on timing and is not checked; the calls only have to get through the changes.
    for (int i = 0; i < 2000; ++i)
    {
        surface->addMapping ({ 0x10007, -1, 1, CustomControlSurface::masterVolume });
        surface->setMapping (0, { 0x10007, -1, 1, i % 2 == 0 ? 0 : 8 });
        surface->removeMapping (0);
        surface->setLearnRow (i % 3 == 0 ? 0 : -1);
    }

    // Learning claims every message, so it is turned off first. A positive answer from here on can
    // only come from the row added next.
    surface->setLearnRow (-1);
    surface->addMapping ({ 0x10007, -1, 1, CustomControlSurface::masterVolume });
    auto atEnd = asked.load();
    // More than ten further questions after the row is in place mean that at least one was asked
    // with the row there, which makes the check for a positive count independent of timing.
    ASSERT_TRUE (pumpUntil ([&] { return asked > atEnd + 10; }));
    auto wantedAtEnd = wanted.load();
    running = false;
    // The thread uses the locals by reference and must have ended before they go.
    midi.join();

    EXPECT_GT (asked.load(), 0);
    EXPECT_GT (wanted.load(), 0);
    EXPECT_TRUE (surface->wantsMessage (cc (1, 7, 1)));
    EXPECT_GE (wanted.load(), wantedAtEnd);
}

//==============================================================================
TEST_F (CustomSurfaceTest, SurfacesAreSavedToTheUserSettingsAndComeBack)
{
    surface->addMapping ({ 0x10007, -1, 1, CustomControlSurface::masterVolume });
    surface->addMapping ({ 0, 36, 10, CustomControlSurface::play });
    surface->setEatsAllMessages (true);
    // Nothing here asks for a save, yet both surfaces are expected in the settings straight
    // afterwards. The second one also shows that the order is kept.
    ASSERT_TRUE (manager->createCustomController ("Knobs"));

    auto stored = GlobalFunctions::getUserSettingNode (SettingKeys::customMidiControllers);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getTagName(), "MIDICUSTOMCONTROLSURFACES");
    ASSERT_EQ (stored->getNumChildElements(), 2);
    // The id is stored in decimal, so 0x10007 is written as 65543, and the switch is written as 1.
    EXPECT_EQ (stored->getChildElement (0)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MIDICUSTOMCONTROLSURFACE name=\"Pads\" eatsMidi=\"1\" channels=\"8\" parameters=\"18\">"
               "<MAPPING id=\"65543\" channel=\"1\" function=\"8\" note=\"-1\"/>"
               "<MAPPING id=\"0\" channel=\"10\" function=\"1\" note=\"36\"/>"
               "</MIDICUSTOMCONTROLSURFACE>");

    // A new run makes them again from the settings, in order, on their ports.
    ExternalControllerManager::deleteInstance();
    manager = ExternalControllerManager::getInstance();
    manager->initialise();
    ASSERT_EQ (manager->getAllControllerNames(), juce::StringArray ({ "Pads", "Knobs" }));

    auto* pads = dynamic_cast<CustomControlSurface*> (manager->getControllers()[0]->getSurface());
    EXPECT_EQ (pads->getNumMappings(), 2);
    EXPECT_TRUE (pads->eatsMidi);
    EXPECT_EQ (pads->controller->getMidiInputPort(), "Keys");

    // Deleting one by hand takes it out of the settings too.
    manager->deleteController (manager->getControllers()[1]);
    EXPECT_EQ (GlobalFunctions::getUserSettingNode (SettingKeys::customMidiControllers)->getNumChildElements(), 1);
}

TEST_F (CustomSurfaceTest, ExportAndImportKeepTheRowsAndABadImportChangesNothing)
{
    surface->addMapping ({ 0x10007, -1, 1, CustomControlSurface::masterVolume });
    surface->addMapping ({ 0, 36, 10, CustomControlSurface::play });
    auto file = appDataFolder.getChildFile ("pads.fvlnctrlr");
    // The file exists beforehand, so the export has to replace its contents and not add to them.
    file.replaceWithText ("old contents");

    ASSERT_TRUE (surface->exportSettings (file));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (juce::parseXML (file)->getNumChildElements(), 2);

    // An export that cannot be written leaves the old file as it was.
    auto blocked = appDataFolder.getChildFile ("no/such/folder/pads.fvlnctrlr");
    EXPECT_FALSE (surface->exportSettings (blocked));
    auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().title, "Export");
    EXPECT_EQ (shown.back().text, "Export failed");
    EXPECT_EQ (file.loadFileAsString().substring (0, 5), "<?xml");

    // One of two rows is removed before importing. Getting back exactly two shows that the import
    // replaces the list; appending would have left three.
    surface->removeMapping (0);
    ASSERT_TRUE (surface->importSettings (file));
    EXPECT_EQ (describeRows(), "10007/-1/1/8 0/36/10/1");
    EXPECT_EQ (surface->getDescription(), "Pads");

    // Read within bounds: nesting the toolkit's parser would follow until its stack ran out is
    // refused, as is a file cut short.
    const auto exported = file.loadFileAsString();
    // Some of these are broken XML, while others can be read and must be refused for another
    // reason: the EDIT element has a MAPPING inside but the wrong outer tag, and the last one is
    // well formed but nested 256 levels deep.
    const juce::String bad[] = { "not xml at all", "<MIDICUSTOMCONTROLSURFACE><MAPPING id=", "",
                                 exported.substring (0, exported.length() / 2),
                                 // Cut inside the outer tag (the toolkit's reading keeps it, without mappings).
                                 exported.upToFirstOccurrenceOf ("channels", false, false),
                                 "<MIDICUSTOMCONTROLSURFACE name=\"Pads\" channels=",
                                 // Another kind of file.
                                 "<EDIT appVersion=\"1\"><MAPPING id=\"2\" channel=\"1\" function=\"7\"/></EDIT>",
                                 "<MIDICUSTOMCONTROLSURFACE>" + juce::String::repeatedString ("<A>", 256)
                                     + juce::String::repeatedString ("</A>", 256) + "</MIDICUSTOMCONTROLSURFACE>" };

    for (auto& text : bad)
    {
        SCOPED_TRACE (text.substring (0, 60));
        auto badFile = appDataFolder.getChildFile ("bad.fvlnctrlr");
        badFile.replaceWithText (text);
        EXPECT_FALSE (surface->importSettings (badFile));
        // Checked after each file, so a reader that clears the rows before it has accepted the new
        // ones would be caught.
        EXPECT_EQ (describeRows(), "10007/-1/1/8 0/36/10/1");
    }

    EXPECT_FALSE (surface->importSettings (appDataFolder.getChildFile ("missing.fvlnctrlr")));

    // Far larger than any surface: not read at all.
    auto huge = appDataFolder.getChildFile ("huge.fvlnctrlr");
    // A row is 46 characters, and 120000 of them make about 5.5 million bytes, above the 4 MB
    // compared with below. The text is otherwise valid, so its size is the reason for the refusal.
    huge.replaceWithText ("<MIDICUSTOMCONTROLSURFACE>" + juce::String::repeatedString ("<MAPPING id=\"65543\" channel=\"1\" function=\"8\"/>", 120000)
                            + "</MIDICUSTOMCONTROLSURFACE>");
    ASSERT_GT (huge.getSize(), 4 * 1024 * 1024);
    EXPECT_FALSE (surface->importSettings (huge));
    EXPECT_EQ (surface->getNumMappings(), 2);
}

TEST_F (CustomSurfaceTest, AFollowedEditThatGoesLeavesTheSurfaceWithNothingToDrive)
{
    surface->addMapping ({ 0x10007, -1, 1, CustomControlSurface::masterVolume });
    EXPECT_TRUE (surface->wantsMessage (cc (1, 7, 3)));

    // The selection can hold objects of the Edit, so it is released before the Edit is.
    selection.reset();
    edit.reset();
    // Nobody told the manager that the Edit was closing, so it has to notice by itself, and the
    // surface has to lose its Edit as well.
    EXPECT_EQ (manager->getCurrentEdit(), nullptr);
    EXPECT_EQ (surface->getEdit(), nullptr);
    EXPECT_FALSE (surface->wantsMessage (cc (1, 7, 3)));
    surface->acceptMidiMessage (cc (1, 7, 3));      // nothing to move, no crash
    // Updating the device must also cope with having no Edit to read from.
    surface->controller->updateDeviceState();
}

TEST_F (CustomSurfaceTest, TheBackChannelSendsThroughTheChosenOutput)
{
    surface->controller->setBackChannelDevice ("Lights");
    // Choosing the output may already send something, so the list is emptied to count only the two
    // messages sent below.
    ports.clearSentMessages();

    const juce::uint8 bytes[] = { 0xf0, 0x00, 0x20, 0x29, 0x01, 0xf7 };
    // All six bytes go out as one message, with the leading 0xf0 and the closing 0xf7 included in
    // the count.
    surface->sendMidiBytes (bytes, (int) sizeof (bytes));
    surface->sendMidiCommandToController (cc (2, 10, 20));

    auto sent = ports.getSentMessages ("Lights");
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_TRUE (sent[0].isSysEx());
    EXPECT_EQ (sent[0].getRawDataSize(), 6);
    EXPECT_EQ (sent[1].getControllerNumber(), 10);

    // Without a back channel nothing goes out.
    surface->controller->setBackChannelDevice ({});
    // An empty device name means there is no back channel. The bytes are dropped and the count
    // stays at two.
    surface->sendMidiBytes (bytes, (int) sizeof (bytes));
    EXPECT_EQ (ports.getSentMessages ("Lights").size(), 2u);
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (CustomSurfaceTest, PerChannelButtonsActOnTheTracksOfTheBank)
{
    // One pad per action on channel 16; the bank first moves right by one, so "Track #1" is the
    // Edit's second track.
    struct Case { const char* name; int action; std::function<bool()> done; };
    // The conditions are functions because they are evaluated twice, once before and once after
    // the pad is pressed.
    const Case cases[] =
    {
        { "mute",            CustomControlSurface::muteTrack,    [&] { return audioTrack (1)->isMuted (false); } },
        { "solo",            CustomControlSurface::soloTrack,    [&] { return audioTrack (1)->isSolo (false); } },
        { "select",          CustomControlSurface::selectTrack,  [&] { return selection->isSelected (audioTrack (1)); } },
        { "select its plug-in", CustomControlSurface::selectFilterInTrack,
                             [&] { return selection->isSelected (audioTrack (1)->getVolumeAndPanFilter()); } },
    };

    surface->setNumFaderChannels (2);      // a bank of two can move over four tracks
    surface->addMapping ({ 0, 10, 16, CustomControlSurface::bankRight1 });
    surface->acceptMidiMessage (juce::MidiMessage::noteOn (16, 10, (juce::uint8) 100));
    // The actions below name the first channel of the bank, which is the Edit's second track only
    // if this move has worked, so the test stops here otherwise.
    ASSERT_EQ (surface->controller->getChannelStart(), 1);

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        auto& c = cases[i];
        SCOPED_TRACE (c.name);
        // Each action gets a note of its own, from 20 upwards, so a press fires one row and does
        // not repeat the earlier ones.
        surface->addMapping ({ 0, 20 + i, 16, c.action });
        // Checked before the press, so that a state left by an earlier case cannot pass as the
        // result of this one.
        EXPECT_FALSE (c.done());
        surface->acceptMidiMessage (juce::MidiMessage::noteOn (16, 20 + i, (juce::uint8) 100));
        EXPECT_TRUE (c.done());
    }

    // The first track was never touched.
    EXPECT_FALSE (audioTrack (0)->isMuted (false) || audioTrack (0)->isSolo (false));

    // The selection-mode button flips the mode that the select steps use.
    surface->addMapping ({ 0, 40, 16, CustomControlSurface::toggleSelectionMode });
    // The mode starts switched on, so a single press has to turn it off.
    EXPECT_TRUE (surface->isSelectionModeOn());
    surface->acceptMidiMessage (juce::MidiMessage::noteOn (16, 40, (juce::uint8) 100));
    EXPECT_FALSE (surface->isSelectionModeOn());
}

} // namespace fervaline_test

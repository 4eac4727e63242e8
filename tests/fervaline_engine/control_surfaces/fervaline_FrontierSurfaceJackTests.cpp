/*
 * Runs two control surfaces against a real MIDI peer over JACK and judges them by what the peer
 * logged. Each test starts the peer with a timed script, opens the port pair, sets up the
 * controller, and only then creates the file that starts the script. The event loop is pumped
 * until the Edit changes, a second file lets the peer end, and its output is parsed into events.
 * Frames from the peer's sent and received lists are compared to prove that a message came before
 * or after another.
 */
#include "fervaline_SurfaceJackTestSupport.h"
#include "support/fervaline_SurfaceTestEdit.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalController.h"
#include "fervaline_engine/control_surfaces/types/fervaline_AlphaTrack.h"
#include "fervaline_engine/control_surfaces/types/fervaline_Tranzport.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/playback/devices/fervaline_MidiOutputDevice.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"

namespace fervaline_test
{

using namespace fervaline_engine;

/** A python3-jack-client peer plays a Tranzport or an AlphaTrack on the port pair of the
    controller the manager made for it, as the program makes its built-in types. */
class FrontierSurfaceJackTest  : public SurfaceJackTest
{
protected:
    struct Event { juce::int64 frame; juce::String hex; };

    /** The peer's "<frame> <hex>" lines, after it ended. */
    static std::vector<Event> receivedEvents (const juce::String& output)
    {
        // The emptiness tests matter because containsOnly accepts an empty string. A line without
        // a space gives an empty hex part and is dropped, as is other text the peer prints; "1234
        // 90567f" becomes frame 1234 with hex "90567f".
        juce::StringArray lines;
        lines.addLines (output);
        std::vector<Event> events;

        for (auto& l : lines)
        {
            auto frame = l.upToFirstOccurrenceOf (" ", false, false);
            auto hex = l.fromFirstOccurrenceOf (" ", false, false);

            if (frame.isNotEmpty() && frame.containsOnly ("0123456789") && hex.isNotEmpty() && hex.containsOnly ("0123456789abcdef"))
                events.push_back ({ frame.getLargeIntValue(), hex });
        }

        return events;
    }

    /** What the display shows after every display message of the events. */
    static juce::String displayAfter (const std::vector<Event>& events, int product, int length)
    {
        std::string shown ((size_t) length, ' ');
        // For product 0x10 this gives "f00001401000". The native mode message has 01 as its sixth
        // byte, so it doesn't match and isn't taken for text.
        const auto header = "f0000140" + juce::String::toHexString (product).paddedLeft ('0', 2) + "00";

        for (auto& e : events)
        {
            if (! e.hex.startsWith (header) || ! e.hex.endsWith ("f7"))
                continue;

            juce::MemoryBlock data;
            data.loadFromHexString (e.hex);
            const auto* d = static_cast<const juce::uint8*> (data.getData());

            // Byte 6 is the cell where the text starts and the text runs from byte 7 up to the
            // closing f7. With d[6] at 20, byte 7 lands in cell 20 and byte 8 in cell 21. Text
            // beyond the display's length is cut, and later messages overwrite earlier ones.
            for (size_t i = 7; i + 1 < data.getSize() && d[6] + i - 7 < (size_t) length; ++i)
                shown[d[6] + i - 7] = (char) d[i];
        }

        return juce::String (shown);
    }

    // The peer's input port is an output device on the engine's side. The lookup goes by name, so
    // the peer must have been started first; null means that no such device is listed.
    MidiOutputDevice* findPeerInput() const
    {
        auto* dm = DeviceManager::getInstance();

        for (int i = 0; i < dm->getNumMidiOutputDevices(); ++i)
            if (dm->getMidiOutputDevice (i)->getName() == peer->name + ":in")
                return dm->getMidiOutputDevice (i);

        return nullptr;
    }

    /** The manager with the two types, as the program makes them, following a one-track Edit
        at +6 dB; the controller of the type at that index on the peer's ports. */
    ExternalController* startController (PhysicalMidiInputDevice& input, MidiOutputDevice& output, int index)
    {
        // The replacement works on the literal XML text: if the filter were written differently,
        // nothing would change and the level would not be the +6.0 that the Tranzport test
        // expects.
        edit = openEdit (SurfaceTestEdit().withNames ({ "Bass" }).toXml()
                           .replace ("<FILTER type=\"volume\"/>", "<FILTER type=\"volume\" volume=\"1\"/>"), projectNumber, 0);
        selection = std::make_unique<SelectionManager>();
        selection->setEditViewState (&edit->getViewState(), edit.get());
        services.setActiveEdit (edit.get());

        auto* manager = ExternalControllerManager::getInstance();
        manager->addBuiltInType ([manager] { return std::make_unique<TranzportControlSurface> (*manager); });
        manager->addBuiltInType ([manager] { return std::make_unique<AlphaTrackControlSurface> (*manager); });
        manager->initialise();
        manager->setCurrentEdit (&edit->getViewState(), selection.get());
        // The order of registration fixes the index used below: 0 is the Tranzport, 1 the
        // AlphaTrack. An ASSERT can't be used here, since it needs a function returning void.
        EXPECT_EQ (manager->getAllControllerNames().joinIntoString (","),
                   "Frontier Design Group Tranzport,Frontier Design Group AlphaTrack");

        auto* controller = manager->getControllers()[index];
        controller->setBackChannelDevice (output.getName());
        controller->setMidiInputDevice (input.getName());
        openPort (input);
        return controller;
    }

    void TearDown() override
    {
        // Done before the base class tears down, so that the services no longer point to the Edit
        // by then.
        services.setActiveEdit (nullptr);
        SurfaceJackTest::TearDown();
    }
};

TEST_F (FrontierSurfaceJackTest, ATranzportAnswersThenShowsItsTrackAndItsLoopButtonLightsTheLoop)
{
    // The identity reply, then the loop button, timed from when the controller is set up.
    juce::TemporaryFile go ("go"), done ("done");
    // Only the two paths are handed over here; the files come into being with the create() calls
    // further down.
    auto* input = startPeerAndDevices ({ "--start-file", go.getFile().getFullPathName(),
                                         "--until", done.getFile().getFullPathName(),
                                         "--at", "0.2:f07e0006020001400000010001000000f7", "1.0:90567f" });
    ASSERT_NE (input, nullptr);
    auto* output = findPeerInput();
    ASSERT_NE (output, nullptr);
    output->setEnabled (true);
    ASSERT_TRUE (output->isPortOpen());

    auto* controller = startController (*input, *output, 0);
    ASSERT_TRUE (input->isPortOpen());
    ASSERT_EQ (input->getExternalController(), controller);
    auto& tranzport = *dynamic_cast<TranzportControlSurface*> (controller->getSurface());
    ASSERT_TRUE (go.getFile().create());

    const bool looping = pumpUntil ([&] { return edit->getViewState().loopPlayback.get(); }, 20000);
    EXPECT_TRUE (tranzport.isOnline());
    // The light leaves in a later cycle of the server: a loaded machine may take a while.
    pumpFor (1000);
    ASSERT_TRUE (done.getFile().create());
    peer->finishAndGetReceived();
    // Checked only after the peer has ended, so that a failure can report how it ended.
    ASSERT_TRUE (looping) << peer->describeEnd();

    const auto sent = peer->getSent();
    // Must be fatal, as sent[0] and sent[1] are indexed below.
    ASSERT_EQ (sent.size(), 2u) << peer->describeEnd();
    const auto events = receivedEvents (peer->output);

    // Native mode at the start; the name only after the reply; the loop light after the press.
    bool nativeMode = false, nameBeforeReply = false, lightAfterPress = false;

    for (auto& e : events)
    {
        nativeMode = nativeMode || e.hex == "f0000140100100f7";
        // 42617373 is "Bass" in ASCII.
        nameBeforeReply = nameBeforeReply || (e.frame < sent[0].frame && e.hex.contains ("42617373"));
        // The light has the same bytes as the press, so the frame is what ties it to the press.
        lightAfterPress = lightAfterPress || (e.frame >= sent[1].frame && e.hex == "90567f");
    }

    EXPECT_TRUE (nativeMode) << peer->describeEnd();
    EXPECT_FALSE (nameBeforeReply) << peer->describeEnd();
    EXPECT_TRUE (lightAfterPress) << peer->describeEnd();
    // The two literals join into 40 characters, two rows of 20.
    EXPECT_EQ (displayAfter (events, 0x10, 40), "Bass      ~+6.0    C" "trk 1               ") << peer->describeEnd();
}

TEST_F (FrontierSurfaceJackTest, AnAlphaTrackFaderMovesItsTrackAndTheMotorFollows)
{
    // The identity reply, then the fader to 327 of 1023.
    juce::TemporaryFile go ("go"), done ("done");
    auto* input = startPeerAndDevices ({ "--start-file", go.getFile().getFullPathName(),
                                         "--until", done.getFile().getFullPathName(),
                                         "--at", "0.2:f07e0006020001402000010001000000f7", "1.0:e07028" });
    ASSERT_NE (input, nullptr);
    auto* output = findPeerInput();
    ASSERT_NE (output, nullptr);
    output->setEnabled (true);
    ASSERT_TRUE (output->isPortOpen());

    auto* controller = startController (*input, *output, 1);
    ASSERT_TRUE (input->isPortOpen());
    ASSERT_EQ (input->getExternalController(), controller);
    ASSERT_TRUE (go.getFile().create());

    auto* volume = collectAudioTracks (*edit)[0]->getVolumeAndPanFilter();
    // e07028 carries 0x28 * 128 + 0x70 = 5232 in 14 bits, and 5232 / 16 = 327. The tolerance is
    // far below one fader step, about 0.001, so a neighbouring position would not pass.
    const bool moved = pumpUntil ([&] { return std::abs (volume->getVolume() - 327.0f / 1023.0f) < 1.0e-5f; }, 20000);
    pumpFor (1000);
    ASSERT_TRUE (done.getFile().create());
    peer->finishAndGetReceived();
    ASSERT_TRUE (moved) << volume->getVolume() << "\n" << peer->describeEnd();

    const auto sent = peer->getSent();
    ASSERT_EQ (sent.size(), 2u) << peer->describeEnd();
    const auto events = receivedEvents (peer->output);
    bool panLightAfterReply = false, motorAfterMove = false;

    for (auto& e : events)
    {
        panLightAfterReply = panLightAfterReply || (e.frame >= sent[0].frame && e.hex == "902a7f");
        // The motor must be sent to the very position the fader reported, so the volume has to
        // convert back to 327 without losing a step.
        motorAfterMove = motorAfterMove || (e.frame >= sent[1].frame && e.hex == "e07028");
    }

    EXPECT_TRUE (panLightAfterReply) << peer->describeEnd();
    EXPECT_TRUE (motorAfterMove) << peer->describeEnd();

    // Touched by the move, the level is the current parameter: its track's name over its value.
    EXPECT_TRUE (displayAfter (events, 0x20, 32).startsWith ("Bass            ")) << peer->describeEnd();
}

} // namespace fervaline_test

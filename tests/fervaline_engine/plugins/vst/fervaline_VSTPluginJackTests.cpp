#include "../fervaline_PluginTestSupport.h"
#include "fervaline_TestPluginBundles.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/plugins/vst/fervaline_VSTPlugin.h"
#include "support/fervaline_JackTestServer.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** A hosted instrument on a track, played on the JACK server that scripts/test starts. */
class VSTPluginJackTest  : public PluginTest
{
protected:
    void TearDown() override
    {
        if (auto* dm = fe::DeviceManager::getInstanceWithoutCreating())
        {
            dm->shutdown();
            dm->clearAllDevices();
        }

        fe::MixerAudioNode::updateNumCPUs (1);
        PluginTest::TearDown();
    }

    /** The note messages the module logged in its state: "on 60", "off 60". */
    static juce::StringArray notesLoggedBy (fe::VSTPlugin& plugin)
    {
        juce::MemoryBlock hostState, state;
        plugin.getAudioPluginInstance()->getStateInformation (hostState);
        juce::StringArray notes;

        // The toolkit's VST3 host wraps the module's own state as base-64 text.
        if (auto wrapped = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = wrapped->getChildByName ("IComponent"))
                state.fromBase64Encoding (component->getAllSubText());

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        {
            for (auto* e : xml->getChildWithTagNameIterator ("MESSAGE"))
            {
                juce::MemoryBlock bytes;
                bytes.loadFromHexString (e->getStringAttribute ("bytes"));
                auto m = juce::MidiMessage (bytes.getData(), (int) bytes.getSize());

                if (m.isNoteOn())
                    notes.add ("on " + juce::String (m.getNoteNumber()));
                else if (m.isNoteOff())
                    notes.add ("off " + juce::String (m.getNoteNumber()));
            }
        }

        return notes;
    }
};

// A clip's notes reach the module while the Edit plays; stopping in the middle of a long note
// sends its note-off.
TEST_F (VSTPluginJackTest, AMidiClipPlaysThroughTheHostedInstrumentAndAStopEndsItsNotes)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    manager().initialise();
    auto midi = TestPluginBundles::describe (TestPluginBundles::midi());
    ASSERT_EQ (midi.name, "FvTest Midi");
    manager().getKnownPluginList().addType (midi);

    ASSERT_TRUE (openDeviceManagerOnTestServer());

    auto filter = fe::VSTPlugin::createState (midi);
    auto filterXml = filter.createXml()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());

    // 120 bpm: 60 at beat 0 for half a beat, 64 at beat 1 held for 16 beats (past the stop).
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\">"
                     "<CLIP type=\"midi\" start=\"0.25\" length=\"10\"><MIDISEQUENCE>"
                     "<NOTE p=\"60\" v=\"100\" b=\"0\" l=\"0.5\"/><NOTE p=\"64\" v=\"90\" b=\"1\" l=\"16\"/>"
                     "</MIDISEQUENCE></CLIP>" + filterXml + "</TRACK></EDIT>", projectNumber, 0);
    ASSERT_NE (edit, nullptr);

    auto* track = fe::collectAudioTracks (*edit).getFirst();
    ASSERT_NE (track, nullptr);
    fe::VSTPlugin::Ptr plugin;

    for (auto* f : track->getPluginList().getFilters())
        if (auto* v = dynamic_cast<fe::VSTPlugin*> (f))
            plugin = v;

    ASSERT_NE (plugin, nullptr);
    ASSERT_FALSE (plugin->isUnavailable());

    {
        fe::EditPlaybackContext context (edit->getViewState());
        ASSERT_TRUE (context.isRegisteredWithDeviceManager());

        context.getPlayHead().play (0.0, 30.0, false);
        context.buildAndStart (0.0);

        // Past the second note's start, by the play head (a loaded server runs slower than the clock).
        ASSERT_TRUE (pumpUntil ([&] { return context.getPlayHead().getPosition() >= 1.2; }, 30000));
        EXPECT_EQ (notesLoggedBy (*plugin).joinIntoString (", "), "on 60, off 60, on 64");

        context.getPlayHead().stop();
        ASSERT_TRUE (pumpUntil ([&] { return notesLoggedBy (*plugin).contains ("off 64"); }, 30000))
            << notesLoggedBy (*plugin).joinIntoString (", ");
        context.clearNodes();
    }

    EXPECT_EQ (notesLoggedBy (*plugin).joinIntoString (", "), "on 60, off 60, on 64, off 64");
}

// A note exactly at beat 0 with the play head at 0 as the graph starts: the module hears it start
// and nothing end it while it is held.
TEST_F (VSTPluginJackTest, AHostedInstrumentsNoteAtBeatZeroStartsWhenPlayStartsThere)
{
    if (getTestServerName().isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs the JACK server that scripts/test starts");

    manager().initialise();
    auto midi = TestPluginBundles::describe (TestPluginBundles::midi());
    ASSERT_EQ (midi.name, "FvTest Midi");
    manager().getKnownPluginList().addType (midi);
    ASSERT_TRUE (openDeviceManagerOnTestServer());

    auto filterXml = fe::VSTPlugin::createState (midi).createXml()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\">"
                     "<CLIP type=\"midi\" start=\"0\" length=\"10\"><MIDISEQUENCE>"
                     "<NOTE p=\"60\" v=\"100\" b=\"0\" l=\"8\"/>"
                     "</MIDISEQUENCE></CLIP>" + filterXml + "</TRACK></EDIT>", projectNumber, 0);
    ASSERT_NE (edit, nullptr);
    fe::VSTPlugin::Ptr plugin;

    for (auto* f : fe::collectAudioTracks (*edit).getFirst()->getPluginList().getFilters())
        if (auto* v = dynamic_cast<fe::VSTPlugin*> (f))
            plugin = v;

    ASSERT_NE (plugin, nullptr);

    {
        fe::EditPlaybackContext context (edit->getViewState());
        context.getPlayHead().play (0.0, 30.0, false);
        context.buildAndStart (0.0);
        ASSERT_TRUE (pumpUntil ([&] { return context.getPlayHead().getPosition() >= 0.5; }, 30000));
        EXPECT_EQ (notesLoggedBy (*plugin).joinIntoString (", "), "on 60");
        context.clearNodes();
    }
}

} // namespace fervaline_test

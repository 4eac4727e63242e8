#include "fervaline_ControllerMappingTestSupport.h"
#include "support/fervaline_JackTestServer.h"
#include "fervaline_engine/playback/devices/ports/fervaline_JackMidiPortBackend.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/utilities/fervaline_PropsFileHolder.h"

using namespace fervaline_engine;

namespace fervaline_test
{

/** A python3-jack-client peer's MIDI output opened as a physical MIDI input of the engine. */
class ControllerMappingJackTest  : public ControllerMappingTest
{
protected:
    void SetUp() override
    {
        ControllerMappingTest::SetUp();
        GlobalFunctions::PropsFileHolder::deleteInstance();

        if (getTestServerName().isEmpty())
            GTEST_SKIP() << "needs the JACK server that scripts/test starts";
    }

    void TearDown() override
    {
        input.reset();
        ports.reset();
        GlobalFunctions::PropsFileHolder::deleteInstance();
        ControllerMappingTest::TearDown();
    }

    void connect (const juce::StringArray& messages)
    {
        ports = std::make_unique<JackMidiPortBackend> (uniqueClientName ("FervalineMappingTest"));
        // The peer sends them again until the test has seen them: JACK drops what our process
        // callback misses, and a loaded machine can hold it back for seconds.
        peer = std::make_unique<JackMidiPeer> ("mapping" + juce::String (juce::Random::getSystemRandom().nextInt (1000000)),
                                               3.0, messages, juce::StringArray { "--resend-until", seen.getFile().getFullPathName() });
        ASSERT_TRUE (peer->waitUntilListed (*ports));

        auto names = ports->getInputPortNames();
        auto index = names.indexOf (peer->name + ":out");
        ASSERT_GE (index, 0);
        input = std::make_unique<PhysicalMidiInputDevice> (names[index], index, ports.get());

        // A peer that has just appeared can refuse the connection for a moment.
        for (int i = 0; i < 50 && ! input->isEnabled(); ++i)
        {
            input->setEnabled (true);

            if (! input->isEnabled())
                juce::Thread::sleep (20);
        }

        ASSERT_TRUE (input->isPortOpen());
    }

    std::unique_ptr<JackMidiPortBackend> ports;
    std::unique_ptr<PhysicalMidiInputDevice> input;
    std::unique_ptr<JackMidiPeer> peer;
    juce::TemporaryFile seen;
};

TEST_F (ControllerMappingJackTest, ControllerSevenFromAJackPeerMovesTheMappedParameter)
{
    open ("<EDIT><TRACK name=\"Bass\" mediaId=\"1234/a\"><FILTER type=\"mappable\" name=\"Synth\"/></TRACK></EDIT>");
    auto* mapped = mappables()[0]->param (1);
    auto* other = mappables()[0]->param (2);
    mappings().addMapping (0x10007, 1, *mapped);
    mappings().addMapping (0x10007, 2, *other);     // the control case: another channel
    services.setActiveEdit (edit.get());

    // Controller 7 on channel 1 at 64, then an NRPN the table does not map.
    connect ({ "b00740", "b06300", "b06205", "b00610" });

    // The deadlines are for a server that never delivers, not for a slow machine.
    ASSERT_TRUE (pumpUntil ([&] { return mapped->getCurrentValue() > 0.0f; }, 30000));
    EXPECT_FLOAT_EQ (mapped->getCurrentValue(), 64.0f / 127.0f);
    ASSERT_TRUE (pumpUntil ([&] { return mappings().getLastControllerID() == 0x20005; }, 30000));
    seen.getFile().create();
    EXPECT_FLOAT_EQ (other->getCurrentValue(), 0.0f);
}

} // namespace fervaline_test

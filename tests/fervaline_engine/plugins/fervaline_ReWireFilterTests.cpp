/*
 * Opens Edits that hold ReWire FILTER nodes and checks that ReWireFilter keeps its stored
 * properties, opens a device by name and tells why it can't. Each test writes an Edit file, opens
 * it through the fixture and casts a track's first filter. The round-trip test saves the Edit and
 * has a separate python process read the file, so the result doesn't depend on the engine's own
 * reader. The device tests make a FakeReWire before the Edit is opened, and count shown bubbles to
 * tell a reported failure from a silent one.
 */
#include "../model/edit/fervaline_EditFileTestFixture.h"
#include "../../support/fervaline_FakeReWire.h"

#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/plugins/fervaline_FilterManager.h"
#include "fervaline_engine/plugins/rewire/fervaline_ReWireDevice.h"
#include "fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h"

namespace fervaline_test
{

using namespace fervaline_engine;

//==============================================================================
TEST_F (EditFileTest, AStoredReWireNodeLoadsAsItsPluginAndIsSavedAsItCame)
{
    FilterManager::getInstance()->initialise();

    // As another system's Edit holds it: its own properties, one we don't know and an opaque child.
    const juce::String stored = "<FILTER type=\"ReWire\" id=\"1234/9\" device=\"Rack\" channelL=\"Mix L\" channelR=\"Mix R\""
                                " bus=\"2\" channel=\"5\" windowX=\"40\"><REWIRESTATE data=\"AbCd\"/></FILTER>";
    const auto file = writeFile ("<EDIT mediaId=\"1234/77\"><TRACK mediaId=\"1234/1\" name=\"Synth\">" + stored
                                 + "</TRACK></EDIT>");

    {
        auto e = open (file);
        auto* track = collectAudioTracks (*e).getFirst();
        ASSERT_NE (track, nullptr);
        auto* rewire = dynamic_cast<ReWireFilter*> (track->getPluginList().getFilters().getFirst());
        ASSERT_NE (rewire, nullptr) << log.getLines().joinIntoString ("; ");

        EXPECT_EQ (rewire->deviceName.get() + "|" + rewire->channelL.get() + "|" + rewire->channelR.get(), "Rack|Mix L|Mix R");
        // Folds both numbers into one value: bus 2 and channel 5 give 37, while swapped they would
        // give 5 * 16 + 2 = 82.
        EXPECT_EQ (rewire->bus.get() * 16 + rewire->channel.get(), 2 * 16 + 5);
        // This open fails before the save below, so the saved node also shows that a failed open
        // leaves the device and channel names alone.
        EXPECT_EQ (rewire->openDevice ("Rack"), TRANS ("ReWire DLL not found"));
        EXPECT_FALSE (rewire->hasDevice());
        EXPECT_FALSE (log.hasError()) << log.getLines().joinIntoString ("; ");

        ASSERT_TRUE (quietSave (*e, true));
    }

    // The saved node, read by python: every attribute and the child as they were.
    const auto script = R"PY(
import sys, xml.etree.ElementTree as ET
f = ET.parse(sys.argv[1]).getroot().find('TRACK').find('FILTER')
print(' '.join(k + '=' + v for k, v in sorted(f.attrib.items())), '/', ' '.join(c.tag + ':' + c.get('data', '') for c in f))
)PY";
    // Starts at a failing value, so a run that never sets it can't pass for success.
    int exitCode = -1;
    const auto saved = runProgram ({ "/usr/bin/python3", "-c", script, file.getFullPathName() }, exitCode).trim();
    EXPECT_EQ (exitCode, 0) << saved;
    // The script sorts the attributes, so their order in the file doesn't matter; windowX and the
    // REWIRESTATE child are the parts the plug-in has to carry through without knowing them.
    EXPECT_EQ (saved, "bus=2 channel=5 channelL=Mix L channelR=Mix R device=Rack id=1234/9 type=ReWire windowX=40 / REWIRESTATE:AbCd");
}

//==============================================================================
namespace
{
    // Matches kind and whole text exactly and returns a count, so a test can tell one bubble from
    // a repeated one.
    int countBubbles (const fervaline_engine::HeadlessApplicationServices& services, const juce::String& text)
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble" && item.text == text)
                ++n;

        return n;
    }

    // Neither filter stores a device or channel names, so whatever the tests read there later was
    // filled in by openDevice().
    const juce::String twoReWireTracks = "<EDIT mediaId=\"1234/77\">"
                                         "<TRACK mediaId=\"1234/1\" name=\"A\"><FILTER type=\"ReWire\" id=\"1234/3\"/></TRACK>"
                                         "<TRACK mediaId=\"1234/2\" name=\"B\"><FILTER type=\"ReWire\" id=\"1234/4\"/></TRACK>"
                                         "</EDIT>";
}

// The plug-in's text on a machine without the library: the reason, shown as a bubble too.
TEST_F (EditFileTest, WithoutTheLibraryAReWirePluginSaysWhyItCannotOpenItsDevice)
{
    FakeReWire fake;
    // Emptying the setting after the fake is made is what takes the library away; the next test
    // leaves the setting alone and its devices open.
    GlobalFunctions::setSettingValue (SettingKeys::reWireLibrary, juce::String());
    FilterManager::getInstance()->initialise();
    auto e = open (writeFile (twoReWireTracks));
    auto* rewire = dynamic_cast<ReWireFilter*> (collectAudioTracks (*e).getFirst()->getPluginList().getFilters().getFirst());
    ASSERT_NE (rewire, nullptr);

    EXPECT_EQ (rewire->openDevice ("Rack"), "ReWire DLL not found");
    EXPECT_EQ (countBubbles (services, TRANS ("ReWire error - Couldn't open device") + ": ReWire DLL not found"), 1);
    EXPECT_FALSE (rewire->hasDevice());

    // No name asked for: the reason still comes back, but nothing is shown.
    EXPECT_EQ (rewire->openDevice ({}), "ReWire DLL not found");
    // The count covers everything shown since the test began, so still 1 means that the second
    // call added no bubble.
    EXPECT_EQ (countBubbles (services, TRANS ("ReWire error - Couldn't open device") + ": ReWire DLL not found"), 1);
}

// Two plug-ins naming one device share it; its channels fill the plug-ins' empty channel names.
TEST_F (EditFileTest, TwoReWirePluginsShareOneDevice)
{
    FakeReWire fake;
    ASSERT_TRUE (fake.isLoaded());
    // Three channels against one: a plug-in has two sides, so Rack has a name to spare and Mono
    // one too few.
    fake.addDevice ("Rack", { "Mix L", "Mix R", "Aux" });
    fake.addDevice ("Mono", { "Out" });
    FilterManager::getInstance()->initialise();
    auto e = open (writeFile (twoReWireTracks));
    auto tracks = collectAudioTracks (*e);
    ASSERT_EQ (tracks.size(), 2);
    auto* a = dynamic_cast<ReWireFilter*> (tracks[0]->getPluginList().getFilters().getFirst());
    auto* b = dynamic_cast<ReWireFilter*> (tracks[1]->getPluginList().getFilters().getFirst());
    ASSERT_TRUE (a != nullptr && b != nullptr);

    EXPECT_EQ (a->openDevice ("Rack"), juce::String());
    EXPECT_EQ (b->openDevice ("Rack"), juce::String());
    ASSERT_TRUE (a->hasDevice());
    EXPECT_EQ (a->getDevice(), b->getDevice());
    EXPECT_EQ (a->getDevice()->getUserCount(), 2);
    // The empty names take the device's first two channels in order; Aux stays unused.
    EXPECT_EQ (a->deviceName.get() + "|" + a->channelL.get() + "|" + a->channelR.get(), "Rack|Mix L|Mix R");
    EXPECT_EQ (a->getName(), "Rack");

    // Moving to another device lets the first go (it stays open); one channel fills both sides.
    EXPECT_EQ (b->openDevice ("Mono"), juce::String());
    // The count falls from 2 to 1 because b gave up its share when it moved, while a still holds
    // Rack.
    EXPECT_EQ (a->getDevice()->getUserCount(), 1);
    EXPECT_EQ (b->channelL.get() + "|" + b->channelR.get(), "Out|Out");

    // A name the library never listed.
    EXPECT_EQ (b->openDevice ("Nope"), TRANS ("Unknown device"));
    // The new name is looked up before the old device is let go, so a failed move changes nothing.
    EXPECT_EQ (b->deviceName.get(), "Mono") << "keeps the device it holds";
    EXPECT_EQ (countBubbles (services, TRANS ("ReWire error - Couldn't open device") + ": " + TRANS ("Unknown device")), 1);
}

} // namespace fervaline_test

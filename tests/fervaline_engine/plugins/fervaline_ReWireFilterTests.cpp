#include "../model/edit/fervaline_EditFileTestFixture.h"

#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/plugins/fervaline_FilterManager.h"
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
        EXPECT_EQ (rewire->bus.get() * 16 + rewire->channel.get(), 2 * 16 + 5);
        EXPECT_EQ (rewire->openDevice ("Rack"), TRANS ("ReWire is disabled"));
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
    int exitCode = -1;
    const auto saved = runProgram ({ "/usr/bin/python3", "-c", script, file.getFullPathName() }, exitCode).trim();
    EXPECT_EQ (exitCode, 0) << saved;
    EXPECT_EQ (saved, "bus=2 channel=5 channelL=Mix L channelR=Mix R device=Rack id=1234/9 type=ReWire windowX=40 / REWIRESTATE:AbCd");
}

} // namespace fervaline_test

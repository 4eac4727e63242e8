/*
 * Builds the playback graphs of two output devices from one edit and checks which of them holds
 * the click and at what place. A table gives the click settings of each case and the graph
 * expected for the speakers and for the synth. Each graph is reduced to a short string, so that a
 * row can state the whole expected shape. The edit is opened, set up, turned into graphs and
 * closed again for each row.
 */
#include "fervaline_engine/model/tracks/fervaline_RoutingTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include "fervaline_engine/playback/audionodes/fervaline_ClickNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** Where the click sits in a graph: "Mixer(Click, Other)", "Click(midi)", "null". */
    juce::String describeClickPlacement (fe::AudioNode* n)
    {
        // Without this a null graph would fail both casts below and read as "Other", like a graph
        // that plays something but has no click.
        if (n == nullptr)
            return "null";

        if (auto* click = dynamic_cast<fe::ClickNode*> (n))
        {
            fe::NodeProperties props;
            click->getNodeProperties (props);
            return props.hasMidi ? "Click(midi)" : "Click";
        }

        if (auto* m = dynamic_cast<fe::MixerAudioNode*> (n))
        {
            juce::StringArray parts;

            for (int i = 0; i < m->getNumInputs(); ++i)
            {
                auto* in = m->getInput (i);
                // Looks one level deep and keeps the input order: a click after a track gives
                // "Mixer(Other, Click)", and a click inside a nested mixer shows only as "Other".
                parts.add (dynamic_cast<fe::ClickNode*> (in) != nullptr ? describeClickPlacement (in) : "Other");
            }

            return "Mixer(" + parts.joinIntoString (", ") + ")";
        }

        return "Other";
    }
}

/** The click stage of the playback graphs: which device gets the click, and where it goes. */
class ClickStageTest  : public RoutingTest {};

TEST_F (ClickStageTest, TheClickJoinsTheGraphOfItsDeviceWhenItIsOn)
{
    struct Case
    {
        const char* name;
        juce::String body;
        bool active, onlyRecording;
        juce::String clickDevice;
        const char* speakers;
        const char* synth;
    };

    // The track on the headphones leaves the speakers' graph empty, so the click can be seen there
    // alone.
    const auto track = audioTrackXml ("a", "Speakers"), elsewhere = audioTrackXml ("a", "Headphones");
    const Case cases[] =
    {
        { "off: nothing",                       elsewhere, false, false, {},       "null",                "null" },
        { "on, nothing routed: the click alone", elsewhere, true, false, {},       "Mixer(Click)",        "null" },
        { "on over a track: the click first",   track, true,  false, {},           "Mixer(Click, Other)", "null" },
        { "only while recording: not now",      track, true,  true,  {},           "Other",               "null" },
        { "on a MIDI output: notes",            track, true,  false, "Synth Port", "Other",               "Mixer(Click(midi))" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openWith (c.body);
        edit->clickActive = c.active;
        edit->clickOnlyRecording = c.onlyRecording;
        edit->setClickTrackOutput (c.clickDevice);

        // Both graphs come from the same edit state, so a click that lands on the wrong device, or
        // on both, fails the row.
        std::unique_ptr<fe::AudioNode> toSpeakers (fe::createPlaybackAudioNode (edit->getViewState(), *speakers, false));
        std::unique_ptr<fe::AudioNode> toSynth (fe::createPlaybackAudioNode (edit->getViewState(), *synth, false));
        EXPECT_EQ (describeClickPlacement (toSpeakers.get()), juce::String (c.speakers));
        EXPECT_EQ (describeClickPlacement (toSynth.get()), juce::String (c.synth));

        // A running click goes on to the end of open play: beats up to the hour.
        if (auto* m = dynamic_cast<fe::MixerAudioNode*> (toSpeakers.get()))
            if (auto* click = dynamic_cast<fe::ClickNode*> (m->getInput (0)))
                EXPECT_EQ (click->getBeatTimes().size(), 32 + 7200 + 1);

        // The graphs go before the edit they were built from.
        toSpeakers.reset();
        toSynth.reset();
        edit.reset();
    }
}

} // namespace fervaline_test

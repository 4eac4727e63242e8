#include "../model/export/fervaline_RenderTestSupport.h"

#include <fervaline_engine/model/export/fervaline_Renderer.h>
#include <fervaline_engine/project/fervaline_Project.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** Whole Edits with aux sends and returns rendered offline, judged by sox. */
class AuxRenderTest  : public RenderTest
{
protected:
    static constexpr double rate = 44100.0;
    static constexpr int clickFrame = 22050;

    /** A 2 s stereo file, silent but for one sample of 0.25 at clickFrame. */
    fe::ProjectItemID makeClick()
    {
        if (project == nullptr)
            project = makeListedProject ("Renders");

        auto f = project->getDirectory().getChildFile ("click.wav");
        juce::AudioBuffer<float> b (2, 2 * (int) rate);
        b.clear();
        b.setSample (0, clickFrame, 0.25f);
        b.setSample (1, clickFrame, 0.25f);

        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), rate, 2, 24, {}, 0));
            EXPECT_TRUE (w != nullptr && w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples()));
        }

        auto item = project->createNewItem (f, "wave", "click", {}, 5, false);
        return item != nullptr ? item->getID() : fe::ProjectItemID();
    }

    /** The overall peak in dB from `sox <file> -n stats`. */
    static double soxPeakDb (const juce::File& f)
    {
        int exitCode = -1;
        auto text = runProgram ({ "sox", f.getFullPathName(), "-n", "stats" }, exitCode, 20000);
        return text.fromFirstOccurrenceOf ("Pk lev dB", false, false).trim().getDoubleValue();
    }

    static juce::String track (int id, const juce::String& body)
    {
        return "<TRACK mediaId=\"1234/" + juce::String (id) + "\">" + body + "</TRACK>";
    }
};

// The click reaches the master three times: through the send's own chain, through the return a
// block later in the graph, and on a dry track. The send's reported latency lines all three up.
TEST_F (AuxRenderTest, AClickThroughASendAndItsReturnMeetsADryClickAtTheMaster)
{
    const auto click = makeClick();
    ASSERT_TRUE (click.isValid());

    struct Case { const char* name; double dryStart; double expectedPeakDb; };
    const Case cases[] = {
        { "all three in the same sample", 0.0, 20.0 * std::log10 (0.75) },
        // Control: a dry click one block (512 frames) late stands apart from the other two.
        { "dry click a block late",       512.0 / rate, 20.0 * std::log10 (0.5) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto send = "<FILTER type=\"auxsend\" busNum=\"0\" auxSendSliderPos=\""
                            + juce::String (fe::decibelsToFaderPosition (0.0f), 7) + "\"/>";
        openEditWith (track (1, waveClip (click, 0.0, 2.0) + send)
                      + track (2, "<FILTER type=\"auxreturn\" busNum=\"0\"/>")
                      + track (3, waveClip (click, c.dryStart, 2.0)));

        auto f = out (juce::String ("aux") + juce::String (&c - cases) + ".wav");
        auto p = audioParams (f, { 0.0, 2.0 });
        fe::CreateAudioNodeParams options;
        options.allowedTracks = &p.tracksToRender;
        fe::Renderer::RenderTask task ("aux", p, fe::createRenderingAudioNode (options, *edit, false));
        ASSERT_TRUE (services.runTaskWithProgressBar (task));
        ASSERT_TRUE (task.errorMessage.isEmpty()) << task.errorMessage;

        EXPECT_NEAR (soxPeakDb (f), c.expectedPeakDb, 0.05);
    }
}

} // namespace fervaline_test

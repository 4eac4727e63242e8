#include "fervaline_RenderTestSupport.h"
#include "../../playback/fervaline_TypedTimeClips.h"

#include <fervaline_engine/model/export/fervaline_Renderer.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** Renders of wave clips at typed times, judged sample by sample by an outside reader. */
class ExactRenderTest  : public RenderTest
{
protected:
    void openTypedTimeEdit()
    {
        project = makeListedProject ("Exact");
        ASSERT_TRUE (TypedTimeClips::makeSources (project->getDirectory()));
        auto items = TypedTimeClips::makeItems (*project);
        ASSERT_EQ (items.size(), (int) TypedTimeClips::getClips().size());
        openEditWith (TypedTimeClips::makeTracks (items));
    }

    juce::File render (const juce::String& name, juce::Range<double> range, int blockSize)
    {
        auto f = out (name);
        auto p = audioParams (f, range);
        p.sampleRate = TypedTimeClips::rate;
        p.blockSize = blockSize;
        fe::CreateAudioNodeParams options;
        options.allowedTracks = &p.tracksToRender;
        fe::Renderer::RenderTask task ("exact", p, fe::createRenderingAudioNode (options, *edit, false));
        EXPECT_TRUE (services.runTaskWithProgressBar (task));
        EXPECT_TRUE (task.errorMessage.isEmpty()) << task.errorMessage;
        return f;
    }

    std::vector<TypedTimeClips::Error> judge (const juce::File& mix, const juce::StringArray& extra = {})
    {
        juce::String talk;
        auto errors = TypedTimeClips::judge (mix, project->getDirectory(), extra, talk);
        EXPECT_EQ (errors.size(), TypedTimeClips::getClips().size()) << talk;
        return errors;
    }
};

//==============================================================================
TEST_F (ExactRenderTest, ClipsAtTypedTimesRenderAsTheirSourcesShiftedToTheNearestSample)
{
    openTypedTimeEdit();

    for (int blockSize : { 64, 256, 512, 1000 })
    {
        SCOPED_TRACE ("block size " + juce::String (blockSize));
        auto mix = render ("blocks" + juce::String (blockSize) + ".wav", { 0.0, 5.25 }, blockSize);

        for (auto& e : judge (mix))
            EXPECT_LT (e.peakDb, -120.0) << "clip " << e.clip << " starting at " << TypedTimeClips::getClips()[(size_t) e.clip].start;
    }

    // The judge catches a clip one sample late: the same render, with the first clip expected a
    // sample later, fails at that clip alone.
    for (auto& e : judge (out ("blocks512.wav"), { "--shift", "0" }))
    {
        if (e.clip == 0)
            EXPECT_GT (e.peakDb, -60.0);
        else
            EXPECT_LT (e.peakDb, -120.0);
    }
}

// A render's first block follows a jump of the play head (to the range start); a clip that
// starts inside it plays from its first sample as it does while playing straight on.
TEST_F (ExactRenderTest, AClipStartingInsideTheFirstBlockAfterTheJumpIsExact)
{
    openTypedTimeEdit();

    struct Case { const char* rangeStart; int blockSize; };
    const Case cases[] = { { "1.69", 1000 }, { "2.0107", 512 }, { "4.1", 64 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.rangeStart);
        auto start = juce::String (c.rangeStart).getDoubleValue();
        auto mix = render ("from" + juce::String (c.rangeStart) + ".wav", { start, start + 0.7 }, c.blockSize);

        for (auto& e : judge (mix, { "--origin", c.rangeStart }))
            EXPECT_LT (e.peakDb, -120.0) << "clip " << e.clip;
    }
}

} // namespace fervaline_test

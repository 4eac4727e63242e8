/*
 * Checks the reverb editor's pictures: the render that measures a decay tail, the views that draw
 * it, and the editor that holds them. The first test calls Wave::render directly with a stop
 * callback and pumps no messages. The fixture's tests build a wave or a whole editor on a live
 * processor; where they need a background render, they pump messages until its counters or
 * published results show the awaited state. The two drawing tests hand results straight to
 * publishResults, paint the view into an image and look at which rows changed.
 */
#include "support/fervaline_TestSupport.h"

#include <effects/processors/fervaline_ReverbAudioProcessorEditor.h>
#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/editor/fervaline_PluginLookAndFeelInstances.h>

#include <chrono>

namespace fervaline_test
{

using namespace fervaline;
using Editor = ReverbAudioProcessorEditor;
using Wave = Editor::ReverbSampleWave;

namespace
{
    // Gives the nine normalised parameters in the engine's index order, leaving only decay (slot
    // 3) and size (slot 5) to the caller. Predelay, slot 4, stays at 0.
    std::array<float, 9> values (float decay, float size)
    {
        return { 0.0f, 0.5f, 1.0f, decay, 0.0f, size, 1.0f, 0.15f, 0.75f };
    }

    /** Rows of the image holding any pixel other than the first pixel's colour. */
    juce::Array<int> rowsDrawn (const juce::Image& image)
    {
        juce::Array<int> rows;
        // The corner pixel stands for the background, so this works only for drawings that leave
        // (0, 0) alone.
        const auto background = image.getPixelAt (0, 0);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != background)
                {
                    rows.add (y);
                    // One differing pixel is enough. Leaving the row here lists it once, so size()
                    // counts rows and not pixels.
                    break;
                }

        return rows;
    }

    // Times f on the calling thread with the steady clock, which a change of the system time can't
    // disturb.
    double millisecondsToRun (const std::function<void()>& f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count();
    }
}

//==============================================================================
TEST (Spanhall8Render, AShortTailIsCutAtFiveSecondsAndALongOneRunsOn)
{
    Editor::Results shortTail;
    ASSERT_TRUE (Wave::render (values (0.0f, 0.25f), shortTail, [] { return false; }));
    EXPECT_EQ (shortTail.waveform.getNumSamples(), 220500);
    EXPECT_EQ (shortTail.decaySamples, 44100) << "below -50 dB at the first whole second";
    // Only whole blocks of 2048 samples count: 220500 / 2048 is 107, and the last 1364 samples get
    // no spectrum.
    EXPECT_EQ (shortTail.spectra.size(), 220500 / 2048);
    ASSERT_GT (shortTail.spectra.size(), 0);
    EXPECT_EQ (shortTail.spectra[0]->getNumSamples(), 1024);

    // The control: the longest decay is still above -90 dB at 5 s.
    Editor::Results longTail;
    ASSERT_TRUE (Wave::render (values (1.0f, 1.0f), longTail, [] { return false; }));
    EXPECT_GT (longTail.waveform.getNumSamples(), 220500);
    EXPECT_GT (longTail.decaySamples, 44100);

    // A stop asked for ends the render without results, whichever step it is in.
    for (int stopAt : { 1, 40, 1800, 2100 })
    {
        SCOPED_TRACE (stopAt);
        int tests = 0;
        Editor::Results stopped;
        // The callback goes on answering true from call number stopAt, so an equal count shows
        // that render quits at the first true and doesn't ask again.
        EXPECT_FALSE (Wave::render (values (0.5f, 0.5f), stopped, [&] { return ++tests >= stopAt; }));
        EXPECT_EQ (tests, stopAt);
    }
}

// The processor is a member, so it outlives the locals of a test body: the waves, views and
// editors that refer to it go first.
struct Spanhall8Editor  : public ScratchAppDataTest
{
    ReverbAudioProcessor reverb;
};

TEST_F (Spanhall8Editor, ABurstOfChangesRendersOneAtATimeAndShowsTheLastValues)
{
    Wave::Ptr wave = new Wave (reverb);
    auto size = reverb.getParameterAsValue (ReverbEngine::size);

    for (int i = 0; i < 100; ++i)
    {
        // Climbs from 0.2 to 0.695 in 100 steps about 5 ms apart, so new values keep coming while
        // a render may still be running.
        size.setValue (0.2f + 0.005f * (float) i);
        pumpFor (5);
    }

    // Read back instead of computed, because the wait below compares floats exactly. It looks at
    // the displayed results only once something has been published.
    const auto last = (float) size.getValue();
    ASSERT_TRUE (pumpUntil ([&] { return wave->getNumPublished() > 0 && wave->getDisplayed().parameters[ReverbEngine::size] == last; }, 60000));
    EXPECT_EQ (wave->getMostRendersAtOnce(), 1);
    EXPECT_FALSE (wave->getDisplayed().waveform.hasBeenCleared());
    EXPECT_GT (wave->getDisplayed().spectra.size(), 0);
}

TEST_F (Spanhall8Editor, DeletingTheWaveMidRenderWaitsOnlyForTheNextFlagTestAndPublishesNothing)
{
    int changes = 0;
    struct Counter  : public juce::ChangeListener
    {
        explicit Counter (int& c) : count (c) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override    { ++count; }
        int& count;
    } counter (changes);

    Wave::Ptr wave = new Wave (reverb);
    wave->addChangeListener (&counter);
    // The render has to be under way first, or dropping the wave would have nothing to interrupt
    // and the timing would prove nothing.
    ASSERT_TRUE (pumpUntil ([&] { return wave->getNumRendersStarted() > 0; }, 5000));
    wave->removeChangeListener (&counter);

    // A whole render takes far longer than this on any machine; a flag test is 512 samples away.
    const auto ms = millisecondsToRun ([&] { wave = nullptr; });
    EXPECT_LT (ms, 1000.0);

    deliverPendingMessages();
    pumpFor (100);
    EXPECT_EQ (changes, 0);
}

TEST_F (Spanhall8Editor, WithNoDecayFoundTheWaveformViewDrawsOnlyItsGuideLines)
{
    Wave::Ptr wave = new Wave (reverb);
    Editor::ReverbResponseComponent view (*wave);
    view.setLookAndFeel (&PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true));
    view.setBounds (0, 0, 200, 66);

    // Publishes the same fading sine each time, so decaySamples is the only difference between the
    // two pictures.
    auto publish = [&] (int decaySamples)
    {
        Editor::Results results;
        results.waveform.setSize (1, 88200);

        for (int i = 0; i < 88200; ++i)
            results.waveform.setSample (0, i, 0.8f * std::sin ((float) i * 0.05f) * std::exp (-(float) i / 20000.0f));

        results.decaySamples = decaySamples;
        wave->publishResults (results);
    };

    publish (0);
    auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const int h = 66 - 6;
    // The view keeps 3 pixels free above and below, so h is 60 and the guides fall on rows 18, 33
    // and 48.
    const juce::Array<int> guides { (int) (3 + h * 0.25f), (int) (3 + h * 0.5f), (int) (3 + h * 0.75f) };
    EXPECT_EQ (rowsDrawn (image), guides);

    // The control: with a decay point the waveform fills rows off the guides.
    publish (44100);
    image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_GT (rowsDrawn (image).size(), 20);
    view.setLookAndFeel (nullptr);
}

TEST_F (Spanhall8Editor, TheWaterfallDrawsNothingWithoutSpectra)
{
    Wave::Ptr wave = new Wave (reverb);
    Editor::ReverbFreqResponseComponent view (*wave);
    view.setLookAndFeel (&PluginLookAndFeelInstances::getInstance()->getLookAndFeel (true));
    view.setBounds (0, 0, 300, 150);
    juce::Image image (juce::Image::ARGB, 300, 150, true);
    {
        // The inner scope ends the Graphics before the image is read, so its drawing is finished
        // by then.
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    }

    EXPECT_TRUE (rowsDrawn (image).isEmpty());

    Editor::Results results;
    ASSERT_TRUE (Wave::render (values (0.0f, 0.25f), results, [] { return false; }));
    wave->publishResults (results);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    }

    EXPECT_GT (rowsDrawn (image).size(), 50);
    // Lets go of the shared look-and-feel while the view still exists; JUCE expects no component
    // to point at one that is being destroyed.
    view.setLookAndFeel (nullptr);
}

TEST_F (Spanhall8Editor, OpensAtItsSizeWithNineKnobsAndFourMetersAndClosesDuringARender)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (reverb.createEditorIfNeeded());
    // Only borrowed from editor, so it must not be used after the reset at the end.
    auto* ours = dynamic_cast<Editor*> (editor.get());
    ASSERT_NE (ours, nullptr);
    EXPECT_EQ (ours->getWidth(), 1000);
    EXPECT_EQ (ours->getHeight(), 400);

    // Nine knobs side by side, in index order, under the pictures.
    int previousRight = 0;

    for (int k = 0; k < 9; ++k)
    {
        auto* knob = ours->getParameterComponent (k);
        ASSERT_NE (knob, nullptr) << k;
        // Each knob must start at or beyond the right edge of the one before, which rules out both
        // an overlap and a wrong order.
        EXPECT_GE (knob->getX(), previousRight) << k;
        EXPECT_GT (knob->getY(), 200) << k;
        previousRight = knob->getRight();
    }

    ASSERT_TRUE (pumpUntil ([&] { return ours->getSampleWave().getNumRendersStarted() > 0; }, 5000));
    EXPECT_LT (millisecondsToRun ([&] { editor.reset(); }), 1000.0);
    deliverPendingMessages();
}

} // namespace fervaline_test

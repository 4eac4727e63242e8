/*
 * Opens the dynamics effects' editors inside the test process and checks their layout, painting
 * and reaction to parameters. Opened ties a processor to its editor and closes them in the order a
 * host would. Clicks and parameter changes reach the editors through the message loop, so the
 * tests act, pump messages until the expected state appears, and only then compare. Some go from a
 * button to the parameter, others from the parameter to the layout, the button or the graph.
 */
#include "../../Source/ui/PixelProbe.h"
#include "../support/fervaline_DynamicsTestSupport.h"

#include <effects/editor/fervaline_PluginLookAndFeel.h>
#include <effects/framework/fervaline_SuiteIdentifiers.h>
#include <effects/processors/fervaline_BusCompressorAudioProcessorEditor.h>
#include <effects/processors/fervaline_CompressorAudioProcessorEditor.h>
#include <effects/processors/fervaline_DuckerAudioProcessorEditor.h>
#include <effects/processors/fervaline_GateExpanderAudioProcessorEditor.h>
#include <effects/processors/fervaline_LimiterAudioProcessorEditor.h>

#include <juce_gui_extra/juce_gui_extra.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    /** An effect with its editor open, closed as a host closes it. */
    template <typename Processor, typename Editor>
    struct Opened
    {
        // The cast gives null if the processor makes an editor of another type, and the tests use
        // the pointer without asking. The unique_ptr takes over ownership from here.
        Opened()
        {
            editor.reset (dynamic_cast<Editor*> (processor.createEditorIfNeeded()));
        }

        // The processor has to hear of the closing while the editor still exists. The body of a
        // destructor runs before the members go, so the editor is deleted only after this call.
        ~Opened()
        {
            processor.editorBeingDeleted (editor.get());
        }

        // Declared before the editor, because members are destroyed in reverse order and the
        // editor must go before the processor it refers to.
        Processor processor;
        std::unique_ptr<Editor> editor;
    };

    // A missing component gives a rectangle at (-1, -1), which no row of the table expects. It
    // then fails as a plain mismatch instead of a crash, and stays distinct from a component that
    // exists with the bounds 0, 0, 0, 0.
    juce::Rectangle<int> boundsOf (juce::Component* c)     { return c != nullptr ? c->getBounds() : juce::Rectangle<int> (-1, -1, 0, 0); }

    template <typename E>
    int countBubbles (E& editor)
    {
        // Counts direct children of the editor only, and counts them whether they are visible or
        // not.
        int n = 0;

        for (auto* c : editor.getChildren())
            n += dynamic_cast<juce::BubbleMessageComponent*> (c) != nullptr ? 1 : 0;

        return n;
    }
}

struct DynamicsEditors  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (DynamicsEditors, KeyBoundsFollowEachLayout)
{
    // All five editors are open at once and stay open until the end of the test, since the table
    // below holds raw pointers into them.
    Opened<BusCompressorAudioProcessor, BusCompressorAudioProcessorEditor> bus;
    Opened<GateExpanderAudioProcessor, GateExpanderAudioProcessorEditor> gate;
    Opened<LimiterAudioProcessor, LimiterAudioProcessorEditor> limiter;
    Opened<DuckerAudioProcessor, DuckerAudioProcessorEditor> ducker;
    Opened<CompressorAudioProcessor, CompressorAudioProcessorEditor> compressor;

    using C = CompressorAudioProcessor;
    // expected is relative to the component's parent, as getBounds gives it. The bounds are those
    // of freshly opened editors, so they hold for the default parameters, such as the Ducker with
    // its sidechain on. A row with 0, 0, 0, 0 stands for a component that exists but is given no
    // place.
    struct Row { const char* what; juce::Component* component; juce::Rectangle<int> expected; };
    const Row rows[] = {
        { "bus editor", bus.editor.get(), { 0, 0, 1000, 206 } },
        { "bus graph", &bus.editor->getGraph(), { 455, 46, 246, 150 } },
        { "bus gain meter", bus.editor->getMeters().gainMeter.get(), { 705, 46, 10, 150 } },
        { "bus threshold", bus.editor->getParameterComponent (0), { 15, 86, 70, 70 } },
        { "bus make-up", bus.editor->getParameterComponent (4), { 865, 86, 70, 70 } },
        { "gate editor", gate.editor.get(), { 0, 0, 1000, 206 } },
        { "gate graph", &gate.editor->getGraph(), { 455, 46, 246, 150 } },
        { "gate threshold", gate.editor->getParameterComponent (0), { 8, 89, 64, 64 } },
        { "gate lookahead", gate.editor->getParameterComponent (6), { 915, 86, 70, 70 } },
        { "limiter editor", limiter.editor.get(), { 0, 0, 900, 206 } },
        { "limiter graph", &limiter.editor->getGraph(), { 355, 46, 146, 150 } },
        { "limiter input gain", limiter.editor->getParameterComponent (0), { 15, 86, 70, 70 } },
        { "limiter softknee", limiter.editor->getParameterComponent (5), { 615, 86, 70, 70 } },
        { "limiter output", limiter.editor->getParameterComponent (3), { 815, 86, 70, 70 } },
        { "ducker editor", ducker.editor.get(), { 0, 0, 666, 206 } },
        { "ducker graph", &ducker.editor->getGraph(), { 407, 46, 160, 150 } },
        { "ducker sidechain meter", ducker.editor->getMeters().sidechainMeter.get(), { 368, 46, 10, 150 } },
        { "ducker sidechain button", ducker.editor->getParameterComponent (0), { 20, 98, 70, 46 } },
        { "ducker threshold", ducker.editor->getParameterComponent (1), { 131, 86, 70, 70 } },
        { "compressor editor", compressor.editor.get(), { 0, 0, 900, 460 } },
        { "compressor mode button", compressor.editor->getParameterComponent (C::modeIndex), { 2, 48, 70, 46 } },
        { "compressor graph", &compressor.editor->getGraph(), { 355, 46, 221, 164 } },
        { "compressor threshold", compressor.editor->getParameterComponent (C::thresholdIndex), { 108, 250, 70, 70 } },
        { "compressor soft clip", compressor.editor->getParameterComponent (C::softClipIndex), { 98, 382, 70, 46 } },
        { "compressor filter", &compressor.editor->getFilterButton(), { 332, 382, 70, 46 } },
        { "compressor sum (no area)", compressor.editor->getParameterComponents (C::sumDetectionIndex)[1], { 0, 0, 0, 0 } },
    };

    // EXPECT and not ASSERT, so one run lists every row that moved, each under its name.
    for (auto& r : rows)
        EXPECT_EQ (boundsOf (r.component), r.expected) << r.what;
}

TEST_F (DynamicsEditors, TheCompressorsCurveIsPaintedInItsGraph)
{
    Opened<CompressorAudioProcessor, CompressorAudioProcessorEditor> c;
    auto probe = PixelProbe::ofComponent (*c.editor);
    // The accent (a light blue, 0.8 alpha in the dark look) over the dark background.

    // The graph's area is (356, 47, 219, 162): 0 dB in gives -15 dB out, 0.75 of the height.
    auto nearAccent = [&] (int x, int y)
    {
        // Accepts the colour up to two pixels above or below the point, so rounding and the line's
        // thickness do not decide the result.
        for (int dy = -2; dy <= 2; ++dy)
        {
            auto p = probe.getPixel (x, y + dy);
            if (p.getBlue() > 150 && p.getRed() < 120)
                return true;
        }

        return false;
    };

    // x = 573 is just inside the right edge at 575, where the input is 0 dB. An output of -15 dB
    // lies a quarter of the height down: 47 + 162 / 4 = 87.5, hence 88.
    EXPECT_TRUE (nearAccent (573, 88));
    EXPECT_FALSE (nearAccent (573, 50));   // the control: not the diagonal's end
}

//==============================================================================
TEST_F (DynamicsEditors, TheFilterButtonNeedsTheSidechain)
{
    Opened<CompressorAudioProcessor, CompressorAudioProcessorEditor> c;
    auto& filter = c.editor->getFilterButton();

    // Sidechain off: a bubble, nothing changed.
    filter.triggerClick();
    // triggerClick only posts a message, so the bubble cannot be there before messages are pumped.
    // The result of the wait is not used: the count after it fails for no bubble and for more than
    // one.
    pumpUntil ([&] { return countBubbles (*c.editor) > 0; }, 2000);
    EXPECT_EQ (countBubbles (*c.editor), 1);
    EXPECT_EQ (plainValueOf (c.processor, "filterState"), 0.0f);

    // Sidechain on: the click flips the filter and the button follows.
    setParameters (c.processor, { { "useSidechain", 1.0f } });
    // The same click as before; only the sidechain has changed, so the different outcome is due to
    // it.
    filter.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return plainValueOf (c.processor, "filterState") == 1.0f; }));
    EXPECT_TRUE (filter.getToggleState());

    // The sidechain off again turns the filter off, and the button with it.
    setParameters (c.processor, { { "useSidechain", 0.0f } });
    // Waits for both together, as the parameter and the button need not change in the same
    // message.
    ASSERT_TRUE (pumpUntil ([&] { return plainValueOf (c.processor, "filterState") == 0.0f && ! filter.getToggleState(); }));
}

TEST_F (DynamicsEditors, TheCompressorOpensWithTheFilterShownAndMetersByChannel)
{
    {
        // The inner scope ends this processor and its editor before the mono part begins.
        CompressorAudioProcessor p;
        // Set before the editor exists, so what is checked is how it opens and not how it follows
        // a later change.
        setParameters (p, { { "useSidechain", 1.0f }, { "filterState", 1.0f } });
        std::unique_ptr<CompressorAudioProcessorEditor> e (dynamic_cast<CompressorAudioProcessorEditor*> (p.createEditorIfNeeded()));
        EXPECT_TRUE (e->getFilterButton().getToggleState());
        // Metering is on while the editor is open and off once it is gone, as the end of this
        // scope checks.
        EXPECT_TRUE (p.dynamics.metering);

        // Laid out with the sidechain on, the graph gives the sidechain meter its 19 px.
        EXPECT_EQ (e->getGraph().getWidth(), 202);
        // Enabled here, with sidechain and filter on; the mono compressor below, left at its
        // defaults, has it disabled.
        EXPECT_TRUE (e->getParameterComponent (CompressorAudioProcessor::filterFrequencyIndex)->isEnabled());

        p.editorBeingDeleted (e.get());
        // Deleted by hand, after the processor has been told, because the next line checks what
        // the editor leaves behind.
        e.reset();
        EXPECT_FALSE (p.dynamics.metering);
    }

    CompressorAudioProcessor mono;
    // Both input buses, the main one and the sidechain, and the output become mono. The layout has
    // to be set before the editor is made, since the number of meters follows the channels: one
    // for input and one for output.
    ASSERT_TRUE (mono.setBusesLayout ([]
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (juce::AudioChannelSet::mono());
        l.inputBuses.add (juce::AudioChannelSet::mono());
        l.outputBuses.add (juce::AudioChannelSet::mono());
        return l;
    }()));
    std::unique_ptr<CompressorAudioProcessorEditor> e (dynamic_cast<CompressorAudioProcessorEditor*> (mono.createEditorIfNeeded()));
    EXPECT_EQ (e->getMeters().inputMeters.size(), 1);
    EXPECT_EQ (e->getMeters().outputMeters.size(), 1);
    EXPECT_EQ (e->getMeters().marks.size(), 3);
    EXPECT_FALSE (e->getParameterComponent (CompressorAudioProcessor::filterFrequencyIndex)->isEnabled());
    mono.editorBeingDeleted (e.get());
}

TEST_F (DynamicsEditors, TheDuckerLaysItselfOutAgainWhenSidechainToggles)
{
    Opened<DuckerAudioProcessor, DuckerAudioProcessorEditor> d;
    const auto withSidechain = d.editor->getGraph().getWidth();
    EXPECT_FALSE (d.editor->getMeters().sidechainMeter->getBounds().isEmpty());

    setParameters (d.processor, { { "sidechain", 0.0f } });
    // Waits for any change of width, and leaves the exact figure to the next check. A wrong width
    // is then reported with its value instead of as a timeout.
    ASSERT_TRUE (pumpUntil ([&] { return d.editor->getGraph().getWidth() != withSidechain; }));
    // The freed 19 px go to the graph: 160 px wide with the sidechain on, 179 with it off.
    EXPECT_EQ (d.editor->getGraph().getWidth(), withSidechain + 19);
    // The meter is not deleted, only left with empty bounds, so the pointer remains valid.
    EXPECT_TRUE (d.editor->getMeters().sidechainMeter->getBounds().isEmpty());
}

TEST_F (DynamicsEditors, TheLimitersSoftkneeSwitchesBetweenNoneAndFive)
{
    Opened<LimiterAudioProcessor, LimiterAudioProcessorEditor> l;
    // The component for the knee must be a button, although its parameter holds a number: the
    // button switches it between 0 and 5.
    auto* button = dynamic_cast<juce::Button*> (l.editor->getParameterComponent (LimiterAudioProcessor::softKneeIndex));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (plainValueOf (l.processor, "softknee"), 5.0f);

    button->triggerClick();
    // The wait between the clicks matters. Without it, the second click could follow before the
    // value 0 had been seen.
    ASSERT_TRUE (pumpUntil ([&] { return plainValueOf (l.processor, "softknee") == 0.0f; }));
    button->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return plainValueOf (l.processor, "softknee") == 5.0f; }));

    // The graph's threshold handle is the Ceiling.
    setParameters (l.processor, { { "ceiling", -12.0f } });
    // The graph's model follows through the message loop as well. -12 is held exactly by a float,
    // so comparing with == is sound here.
    ASSERT_TRUE (pumpUntil ([&] { return l.editor->getGraph().getModel().parameters.threshold == -12.0f; }));
}

TEST_F (DynamicsEditors, AFreshDynamicsEffectIsNotChanged)
{
    // A skewed ratio does not give its program's value back exactly; the program stays clean.
    std::vector<std::unique_ptr<FervalineAudioProcessor>> effects;
    // The Compressor has to stay first, as the control at the end changes effects[0].
    effects.push_back (std::make_unique<CompressorAudioProcessor>());
    effects.push_back (std::make_unique<DuckerAudioProcessor>());
    effects.push_back (std::make_unique<BusCompressorAudioProcessor>());
    effects.push_back (std::make_unique<GateExpanderAudioProcessor>());
    effects.push_back (std::make_unique<LimiterAudioProcessor>());
    // Gives a late change notification time to arrive; without the pause, a program marked as
    // changed a moment later would go unnoticed.
    pumpFor (200);

    for (auto& e : effects)
        EXPECT_FALSE ((bool) e->getParameterState().state[SuiteIDs::programDirty]) << e->getName();

    // Shows that the flag does get set, and so that the false results above mean something.
    setParameters (*effects[0], { { "ratio", 3.0f } });   // the control: a change is one
    pumpFor (100);
    EXPECT_TRUE ((bool) effects[0]->getParameterState().state[SuiteIDs::programDirty]);
}

} // namespace fervaline_test

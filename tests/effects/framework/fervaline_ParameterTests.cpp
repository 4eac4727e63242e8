/*
 * Follows a parameter's value between code, host and controls, with the copy test effect as the
 * subject. A write through a ParameterBinding goes by way of the parameter, so the host, a bound
 * juce::Value and the ParameterChangeBroadcaster all learn of it, and the listeners below count
 * those calls. The code reads and writes plain values, while the host hears normalised ones. The
 * thread that runs the tests acts as the message thread, so changes made on another thread wait
 * until deliverPendingMessages runs.
 */
#include "support/fervaline_TestSupport.h"

#include "../support/fervaline_CopyTestEffect.h"

#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/framework/fervaline_ParameterChangeBroadcaster.h>

#include <cmath>
#include <thread>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    /** Counts what the host hears: the parameter and the normalised value. */
    struct HostListener  : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override   { calls.add ({ index, v }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::Array<std::pair<int, float>> calls;
    };

    // Counts before it runs the hook, so a listener that removes itself there has still been
    // counted.
    struct CountingListener  : public ParameterChangeBroadcaster::Listener
    {
        void parametersChanged() override
        {
            ++calls;

            if (onCall)
                onCall();
        }

        int calls = 0;
        std::function<void()> onCall;
    };

    struct CountingValueListener  : public juce::Value::Listener
    {
        void valueChanged (juce::Value&) override   { ++calls; }
        int calls = 0;
    };

    // Skew 0.5 makes the normalised value the square root of the proportion: 25 of 100 gives 0.5.
    // The parameter gets index 2, after steps and tone.
    std::vector<CopyTestEffect::ExtraParameter> withWideSkewedParameter()
    {
        return { { "wide", 0.0f, 100.0f, 0.0f, 0.5f, 0.0f } };
    }
}

struct Parameters  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (Parameters, BindingSnapsClampsSkewsAndTellsTheHostThroughTheParameter)
{
    CopyTestEffect effect (withWideSkewedParameter());
    HostListener host;
    effect.addListener (&host);

    struct Case { const char* id; float plain; float expectedNormalised; float expectedPlain; };
    // steps runs from 0 to 10 in whole numbers, so -4 and 12 land on the ends. Each case moves its
    // parameter away from where it stood, and exactly one call to the host is expected for it.
    const Case cases[] = {
        { "steps",  2.5f,  0.3f, 3.0f },    // the interval rounds half up
        { "steps", -4.0f,  0.0f, 0.0f },
        { "steps", 12.0f,  1.0f, 10.0f },
        { "wide",  25.0f,  0.5f, 25.0f },
        { "wide", 100.0f,  1.0f, 100.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.plain));
        ParameterBinding binding (effect.getParameterState(), c.id);
        ASSERT_NE (binding.parameter, nullptr);
        host.calls.clearQuick();

        binding.setValue (c.plain);

        EXPECT_NEAR (binding.parameter->getValue(), c.expectedNormalised, 1.0e-6f);
        EXPECT_NEAR (binding.value->load(), c.expectedPlain, 1.0e-3f);
        ASSERT_EQ (host.calls.size(), 1);
        EXPECT_EQ (host.calls[0].first, binding.parameter->getParameterIndex());
        EXPECT_NEAR (host.calls[0].second, c.expectedNormalised, 1.0e-6f);
    }

    // Values that are no numbers never reach the parameter or the host.
    ParameterBinding steps (effect.getParameterState(), "steps");
    steps.setValue (4.0f);
    host.calls.clearQuick();

    // Comparisons with NaN are false, so ordinary clamping can let it through. The infinities must
    // be refused as well, not clamped to an end: the 4 stays.
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity() })
        steps.setValue (bad);

    EXPECT_EQ (steps.value->load(), 4.0f);
    EXPECT_TRUE (host.calls.isEmpty());

    // An id without a parameter gives null pointers and a range of 0 to 1, so callers must check
    // before they dereference.
    ParameterBinding missing (effect.getParameterState(), "missing");
    EXPECT_EQ (missing.parameter, nullptr);
    EXPECT_EQ (missing.value, nullptr);
    EXPECT_EQ (missing.range.start, 0.0f);
    EXPECT_EQ (missing.range.end, 1.0f);
    missing.setValue (0.5f);   // nothing to set, nothing breaks

    // The listener is destroyed before the effect, so it has to leave first.
    effect.removeListener (&host);
}

TEST_F (Parameters, DefaultsComeBackAsPlainValuesThroughTheSkew)
{
    CopyTestEffect effect (withWideSkewedParameter());
    auto defaults = effect.getDefaultParameterValues();

    ASSERT_EQ (defaults.size(), 3);
    EXPECT_EQ (defaults[0], 5.0f);
    // Normalised, 1000 is about 0.405, which is 980 / 19980 to the power of 0.3. The tolerance
    // covers the rounding on the way back.
    EXPECT_NEAR (defaults[1], 1000.0f, 0.05f);   // 20 to 20000 at skew 0.3
    EXPECT_EQ (defaults[2], 0.0f);
}

TEST_F (Parameters, TextFunctionsAreUsedAndRecordedPerIndex)
{
    CopyTestEffect effect;
    auto* tone = effect.getParameters()[1];
    auto* steps = effect.getParameters()[0];

    EXPECT_EQ (tone->getText (tone->getValue(), 0), "1000 Hz");
    EXPECT_NEAR (tone->getValueForText ("440 Hz"), tone->getValueForText ("440"), 1.0e-6f);
    EXPECT_EQ (steps->getText (steps->getValue(), 0), "5");
    EXPECT_EQ (steps->getLabel(), "");
    EXPECT_EQ (tone->getLabel(), "Hz");

    // steps has no text functions of its own and still gave "5" above. An index past the last
    // parameter answers false as well.
    EXPECT_FALSE (effect.hasValueToText (0));
    EXPECT_FALSE (effect.hasTextToValue (0));
    EXPECT_TRUE (effect.hasValueToText (1));
    EXPECT_TRUE (effect.hasTextToValue (1));
    EXPECT_FALSE (effect.hasValueToText (2));
}

//==============================================================================
TEST_F (Parameters, ControlsAndValuesOfAnIndexThatIsNoParameterAreEmpty)
{
    CopyTestEffect effect;

    for (int bad : { -1, 2, 99 })
    {
        SCOPED_TRACE (bad);
        auto slider = effect.createAttachedSlider (bad);
        EXPECT_EQ (slider.first, nullptr);
        EXPECT_EQ (slider.second, nullptr);

        auto box = effect.createAttachedComboBox (bad, { "a", "b" });
        EXPECT_EQ (box.first, nullptr);
        EXPECT_EQ (box.second, nullptr);

        auto value = effect.getParameterAsValue (bad);
        EXPECT_EQ ((double) value.getValue(), 0.0);
        // A plain juce::Value would keep the 3; this one drops what is written to it.
        value = 3.0;
        EXPECT_EQ ((double) value.getValue(), 0.0);
    }

    // The control: real indexes give bound controls.
    auto slider = effect.createAttachedSlider (1);
    ASSERT_NE (slider.first, nullptr);
    EXPECT_NEAR (slider.first->getValue(), 1000.0, 0.05);
    EXPECT_NEAR (slider.first->getSkewFactor(), 0.3, 1.0e-6);
    EXPECT_EQ (slider.first->getTextValueSuffix(), "Hz");

    auto box = effect.createAttachedComboBox (0, { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" });
    ASSERT_NE (box.first, nullptr);
    EXPECT_EQ (box.first->getSelectedId(), 6);   // the sixth item: 5
    EXPECT_FALSE (box.first->getWantsKeyboardFocus());

    auto value = effect.getParameterAsValue (0);
    EXPECT_EQ ((double) value.getValue(), 5.0);
    // Writing through the Value snaps to the interval too, and reaches the effect before the next
    // line.
    value = 7.4;
    EXPECT_EQ (effect.steps->load(), 7.0f);
}

TEST_F (Parameters, ChangesFromAnotherThreadArriveOnTheMessageThreadOncePerBurst)
{
    CopyTestEffect effect;
    // The unknown id is passed over, and the other two still report.
    ParameterChangeBroadcaster broadcaster (effect, { "steps", "tone", "missing" });
    CountingListener listener;
    broadcaster.addListener (&listener);

    auto value = effect.getParameterAsValue (0);
    CountingValueListener valueListener;
    value.addListener (&valueListener);

    // Joined at once: the ten writes are over before the counts are read, and no message has been
    // delivered yet.
    std::thread ([&]
    {
        ParameterBinding binding (effect.getParameterState(), "steps");

        for (int i = 0; i < 10; ++i)
            binding.setValue ((float) (i % 10));
    }).join();

    // Still zero, so no listener ran on the writing thread. The ten changes then arrive as one
    // call, and the value read is the last one written, 9.
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (valueListener.calls, 0);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (valueListener.calls, 1);
    EXPECT_EQ ((double) value.getValue(), 9.0);

    // On the message thread both hear at once.
    ParameterBinding (effect.getParameterState(), "tone").setValue (500.0f);
    EXPECT_EQ (listener.calls, 2);
    ParameterBinding (effect.getParameterState(), "steps").setValue (2.0f);
    EXPECT_EQ (listener.calls, 3);
    // One more and not two: this Value follows steps, and the change of tone passed it by.
    EXPECT_EQ (valueListener.calls, 2);

    value.removeListener (&valueListener);
}

TEST_F (Parameters, ABroadcastListenerThatLeavesDuringItsCallDoesNotStopTheOthers)
{
    CopyTestEffect effect;
    ParameterChangeBroadcaster broadcaster (effect, { "steps" });
    CountingListener first, leaving, last;
    // The order of calls is last, leaving, first. The hook takes out two entries, one of them
    // already called, and the loop must still reach first.
    leaving.onCall = [&] { broadcaster.removeListener (&leaving); broadcaster.removeListener (&last); };

    broadcaster.addListener (&first);
    broadcaster.addListener (&leaving);
    broadcaster.addListener (&last);   // called first: from the last to the first

    ParameterBinding (effect.getParameterState(), "steps").setValue (1.0f);
    EXPECT_EQ (last.calls, 1);
    EXPECT_EQ (leaving.calls, 1);
    EXPECT_EQ (first.calls, 1);

    ParameterBinding (effect.getParameterState(), "steps").setValue (2.0f);
    EXPECT_EQ (last.calls, 1);
    EXPECT_EQ (leaving.calls, 1);
    EXPECT_EQ (first.calls, 2);
}

} // namespace fervaline_test

#pragma once

// A suite effect for tests, helpers and benchmarks, kept out of the suite's registry: two
// parameters, "steps" (0 to 10 in steps of 1, default 5, the toolkit's texts) and "tone" (20 to
// 20000 Hz, skew 0.3, default 1000, its own texts), one program of the defaults, and a block that
// copies its input at a gain of steps / 5 (unity by default). Tests that need other ranges add
// parameters of their own after the two.

#include <effects/framework/fervaline_FervalineAudioProcessor.h>

#include <vector>

namespace fervaline_test
{

class CopyTestEffect  : public fervaline::FervalineAudioProcessor
{
public:
    struct ExtraParameter
    {
        juce::String id;
        float start, end, interval, skew, defaultValue;
    };

    explicit CopyTestEffect (std::vector<ExtraParameter> extraParameters = {})
        : FervalineAudioProcessor (createProcessorInfo()),
          extras (std::move (extraParameters))
    {
        addParameter ("Steps", "", 0.0f, 10.0f, 1.0f, 1.0f, 5.0f);
        addParameter ("Tone", "Hz", 20.0f, 20000.0f, 0.0f, 0.3f, 1000.0f,
                      [] (float v) { return juce::String (juce::roundToInt (v)) + " Hz"; },
                      [] (const juce::String& text) { return (float) text.getDoubleValue(); });

        for (auto& p : extras)
            addParameter (p.id, "", p.start, p.end, p.interval, p.skew, p.defaultValue);

        getParameterState().state = createProgramTree();
        steps = getParameterState().getRawParameterValue ("steps");

        addProgram ("Default", 1, getDefaultParameterValues());
        setCurrentProgram (0);
    }

    static fervaline::ProcessorInfo createProcessorInfo()
    {
        return fervaline::ProcessorInfo::forSuiteEffect ("Copy Test", 2, 2, "CpyT");
    }

    juce::StringRef getParameterIDText (int index) const override
    {
        switch (index)
        {
            case 0:  return "steps";
            case 1:  return "tone";
            default: break;
        }

        if (juce::isPositiveAndBelow (index - 2, (int) extras.size()))
            return extras[(size_t) (index - 2)].id;

        return {};
    }

    void processEffectBlock (fervaline::EffectBlock& block) override
    {
        const auto gain = steps->load() / 5.0f;

        for (int c = 0; c < juce::jmin (block.numOutputChannels, block.numChannels); ++c)
            block.buffer.applyGain (c, 0, block.numSamples, gain);
    }

    bool hasEditor() const override                         { return false; }
    juce::AudioProcessorEditor* createEditor() override     { return nullptr; }

    /** The live value of "steps". */
    std::atomic<float>* steps = nullptr;

private:
    std::vector<ExtraParameter> extras;
};

} // namespace fervaline_test

#pragma once

// A filter collection for tests, helpers and benches: low-pass bands (three unless told) on the
// copy test effect, each of five parameters from index 2 (on, freq, gain, q, type), and the curve
// editor's descriptions of them.

#include "fervaline_CopyTestEffect.h"

#include <effects/dsp/fervaline_BiquadFilter.h>
#include <effects/dsp/fervaline_FilterCollection.h>
#include <effects/editor/fervaline_MultipleFilterEditor.h>

namespace fervaline_test
{

/** Three bands of five parameters each, from index 2: on (0 off, 1 on, 2 bypassed), freq
    (20 to 20000 Hz), gain (-24 to 24 dB), q (0.1 to 10, skewed) and type (0 to 3). Band 0
    starts on at 1 kHz; the others off. */
inline std::vector<CopyTestEffect::ExtraParameter> lowPassBandParameters (int numBands = 3)
{
    std::vector<CopyTestEffect::ExtraParameter> p;

    for (int b = 0; b < numBands; ++b)
    {
        const juce::String n (b);
        p.push_back ({ "on" + n, 0.0f, 2.0f, 1.0f, 1.0f, b == 0 ? 1.0f : 0.0f });
        p.push_back ({ "freq" + n, 20.0f, 20000.0f, 0.0f, 0.3f, 1000.0f });
        p.push_back ({ "gain" + n, -24.0f, 24.0f, 0.0f, 1.0f, 0.0f });
        p.push_back ({ "q" + n, 0.1f, 10.0f, 0.0f, 0.5f, 0.707f });
        p.push_back ({ "type" + n, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f });
    }

    return p;
}

inline juce::Array<juce::String> lowPassBandIDs (int numBands = 3)
{
    juce::Array<juce::String> ids;

    for (int b = 0; b < numBands; ++b)
        for (auto role : { "on", "freq", "gain", "q", "type" })
            ids.add (role + juce::String (b));

    return ids;
}

/** Low-passes at each band's frequency and q. */
template <int numBands>
struct LowPassCollectionOf  : public fervaline::FilterCollection<fervaline::BiquadFilter, numBands, 1>
{
    explicit LowPassCollectionOf (CopyTestEffect& effect)
        : fervaline::FilterCollection<fervaline::BiquadFilter, numBands, 1> (effect, lowPassBandIDs (numBands))
    {
        for (int i = 0; i < effect.getParameters().size(); ++i)
            table.add (effect.getParameterState().getRawParameterValue (effect.getParameterIDText (i)));
    }

    const fervaline::ParameterValueTable& getParameterValuePointers() override     { return table; }

    fervaline::FilterParameterIndices getParameterIndices (int band) override
    {
        fervaline::FilterParameterIndices i;
        i.enabled = 2 + 5 * band;
        i.frequency = 3 + 5 * band;
        i.gain = 4 + 5 * band;
        i.q = 5 + 5 * band;
        i.type = 6 + 5 * band;
        return i;
    }

    void updateFilter (fervaline::BiquadFilter& filter, double rate, double frequency, double q, float, int, int, int) override
    {
        filter.setCoefficients (fervaline::makeLowPassCoefficients (rate, frequency, q));
    }

    fervaline::ParameterValueTable table;
};

using LowPassCollection = LowPassCollectionOf<3>;

inline juce::Array<fervaline::MultipleFilterEditor::BandDescription> lowPassBandDescriptions (int extraBandIndex = -1, int numBands = 3)
{
    juce::Array<fervaline::MultipleFilterEditor::BandDescription> list;

    for (int b = 0; b < numBands; ++b)
    {
        const juce::String n (b);
        fervaline::MultipleFilterEditor::BandDescription d;
        d.bandIndex = b;
        d.frequencyID = "freq" + n;
        d.gainID = "gain" + n;
        d.qID = "q" + n;
        d.enabledID = "on" + n;
        d.typeID = "type" + n;
        d.watchedIDs = { "on" + n, "freq" + n, "gain" + n, "q" + n, "type" + n };
        d.unityGainTypes = { 3 };
        list.add (d);
    }

    if (extraBandIndex >= 0)
    {
        auto d = list.getFirst();
        d.bandIndex = extraBandIndex;
        list.add (d);
    }

    return list;
}

} // namespace fervaline_test

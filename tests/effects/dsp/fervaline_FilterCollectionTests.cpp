/*
 * Drives a three-band, one-channel biquad collection through parameter and sample rate changes and
 * checks which bands get designed again, how many are on and how often listeners are called. A
 * write through set() reaches the collection as a parameter change; the next
 * updateFiltersIfNeeded() or getFilters() brings the filters up to date through updateFilter(),
 * which logs the band number. takeDesigned() hands over that log and empties it, so each check
 * sees just the work done since the one before.
 */
#include "support/fervaline_TestSupport.h"

#include "../support/fervaline_CopyTestEffect.h"

#include <effects/dsp/fervaline_BiquadFilter.h>
#include <effects/dsp/fervaline_FilterCollection.h>
#include <effects/framework/fervaline_ParameterBinding.h>

#include <functional>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    // Parameters 2 to 5: two bands' "on" and frequency; band 2 has no parameters at all.
    std::vector<CopyTestEffect::ExtraParameter> bandParameters()
    {
        return { { "on0", 0, 1, 1, 1, 0 }, { "freq0", 20, 20000, 0, 1, 500 },
                 { "on1", 0, 1, 1, 1, 0 }, { "freq1", 20, 20000, 0, 1, 5000 } };
    }

    struct CountingCollection  : public FilterCollection<BiquadFilter, 3, 1>
    {
        explicit CountingCollection (CopyTestEffect& effect)
            : FilterCollection (effect, { "on0", "freq0", "on1", "freq1" })
        {
            // The order fixes the indices handed out below: "steps" is 0, "tone" 1, "on0" 2,
            // "freq0" 3, "on1" 4 and "freq1" 5. A new id in front of "on0" would shift every band.
            for (auto id : { "steps", "tone", "on0", "freq0", "on1", "freq1" })
                table.add (effect.getParameterState().getRawParameterValue (id));
        }

        const ParameterValueTable& getParameterValuePointers() override     { return table; }

        FilterParameterIndices getParameterIndices (int band) override
        {
            FilterParameterIndices indices;

            // Band 2 gets the indices as they were constructed, so the collection falls back on
            // its default settings for it. Band 1 gets 4 and 5.
            if (band < 2)
            {
                indices.enabled = 2 + 2 * band;
                indices.frequency = 3 + 2 * band;
            }

            return indices;
        }

        void updateFilter (BiquadFilter& filter, double rate, double frequency, double q, float, int, int, int enabled) override
        {
            // The list must include the bands that are off, or positions would no longer be band
            // numbers: with only band 2 on, a list of enabled filters would put it at 0.
            designed.add (getFilters (0, false).indexOf (&filter));
            // A band being switched off comes through here too and is logged, but keeps its old
            // coefficients.
            if (enabled == 1)
                filter.setCoefficients (makeLowPassCoefficients (rate, frequency, q));
        }

        /** The bands designed since the last call. */
        juce::Array<int> takeDesigned()
        {
            // Copied before clearing, as the log is a member and would otherwise go back empty.
            auto d = designed;
            designed.clear();
            return d;
        }

        ParameterValueTable table;
        juce::Array<int> designed;
    };

    struct Listener  : public FilterCollectionBase::Listener
    {
        void filterCollectionChanged() override
        {
            // Counted before the callback, so a listener that removes itself still counts the call
            // it was in.
            ++calls;
            if (onCall)
                onCall();
        }

        int calls = 0;
        std::function<void()> onCall;
    };

    void set (CopyTestEffect& effect, const char* id, float value)
    {
        // The binding lives for this one statement. The listener test counts calls right after it,
        // so the change has to arrive before setValue() returns.
        ParameterBinding (effect.getParameterState(), id).setValue (value);
    }
}

struct FilterCollections  : public ScratchAppDataTest {};

//==============================================================================
TEST_F (FilterCollections, OnlyBandsWhoseAppliedSettingsDifferAreRedesigned)
{
    CopyTestEffect effect (bandParameters());
    CountingCollection collection (effect);
    Listener listener;
    collection.addListener (&listener);
    EXPECT_EQ (collection.getNumFilters(), 3);

    // The first use designs only the band that is on: the one without parameters, on by default.
    EXPECT_EQ (collection.getFilters (0, true).size(), 1);
    EXPECT_EQ (collection.takeDesigned(), juce::Array<int> ({ 2 }));
    auto defaults = collection.getAppliedSettings (2);
    EXPECT_EQ (defaults.frequency, 1000.0);
    EXPECT_EQ (defaults.q, 1.0);
    EXPECT_EQ (defaults.gain, 1.0f);
    EXPECT_EQ (defaults.type, 0);
    EXPECT_EQ (defaults.order, 1);
    EXPECT_EQ (defaults.enabled, 1);
    EXPECT_EQ (defaults.sampleRate, 44100.0);

    struct Step { const char* name; std::function<void()> change; juce::Array<int> designed; int enabledBands; };
    // The rows build on each other, so their order matters. "Rate while off" designs only band 2,
    // and "on again" then gives band 0 both the 100 Hz and the 48 kHz it missed.
    const Step steps[] = {
        { "an off band's frequency",  [&] { set (effect, "freq0", 800.0f); },      {},        1 },
        { "switched on",              [&] { set (effect, "on0", 1.0f); },          { 0 },     2 },
        { "an unwatched parameter",   [&] { set (effect, "steps", 3.0f); },        {},        2 },
        { "its frequency",            [&] { set (effect, "freq0", 900.0f); },      { 0 },     2 },
        { "the sample rate",          [&] { collection.setSampleRate (96000.0); }, { 0, 2 },  2 },
        { "the same rate again",      [&] { collection.setSampleRate (96000.0); }, {},        2 },
        { "switched off",             [&] { set (effect, "on0", 0.0f); },          { 0 },     1 },
        { "off and changed",          [&] { set (effect, "freq0", 100.0f); },      {},        1 },
        { "rate while off",           [&] { collection.setSampleRate (48000.0); }, { 2 },     1 },
        { "on again",                 [&] { set (effect, "on0", 1.0f); },          { 0 },     2 },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        s.change();
        // Updates first, so that the getFilters() below has nothing left to design.
        collection.updateFiltersIfNeeded();
        EXPECT_EQ (collection.takeDesigned(), s.designed);
        EXPECT_EQ (collection.getFilters (0, true).size(), s.enabledBands);
        EXPECT_EQ (collection.takeDesigned(), juce::Array<int>());   // nothing twice
    }

    EXPECT_EQ (collection.getSampleRate(), 48000.0);
    EXPECT_TRUE (collection.isFilterEnabled (0));
    EXPECT_FALSE (collection.isFilterEnabled (1));
    // Compared with the stored parameter, so rounding on the way into it cannot fail the check.
    EXPECT_EQ (collection.getAppliedSettings (0).frequency, (double) effect.getParameterState().getRawParameterValue ("freq0")->load());

    // Listeners heard every watched change, and nothing else.
    EXPECT_EQ (listener.calls, 6);
    // The six calls are three writes each to "freq0" and "on0". The listener is destroyed before
    // the collection, so it leaves the list first.
    collection.removeListener (&listener);

    auto all = collection.getFilters (0, false);
    ASSERT_EQ (all.size(), 3);
    EXPECT_EQ (all.indexOf (nullptr), -1);
}

TEST_F (FilterCollections, BandsAndChannelsOutsideTheCollectionHandOnNoFilter)
{
    CopyTestEffect effect (bandParameters());
    CountingCollection collection (effect);

    // With one channel, 0 is the only valid number; 1 is the first one past the end.
    for (int channel : { -1, 1, 7 })
    {
        SCOPED_TRACE (channel);
        EXPECT_TRUE (collection.getFilters (channel, false).isEmpty());
    }

    for (int band : { -1, 3 })
        EXPECT_FALSE (collection.isFilterEnabled (band));
}

TEST_F (FilterCollections, AListenerThatLeavesDuringItsCallSkipsNoOther)
{
    CopyTestEffect effect (bandParameters());
    CountingCollection collection (effect);
    Listener first, leaving, last;
    // It stands between the other two, so a walk that stepped on by index after the removal would
    // miss the last one.
    leaving.onCall = [&] { collection.removeListener (&leaving); };

    collection.addListener (&first);
    collection.addListener (&leaving);
    collection.addListener (&last);
    collection.addListener (&last);   // never twice

    // Band 1 is off, yet its frequency is a watched parameter and is reported.
    set (effect, "freq1", 300.0f);
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (leaving.calls, 1);
    EXPECT_EQ (last.calls, 1);

    set (effect, "freq1", 400.0f);
    EXPECT_EQ (first.calls, 2);
    EXPECT_EQ (leaving.calls, 1);
    EXPECT_EQ (last.calls, 2);
}

} // namespace fervaline_test

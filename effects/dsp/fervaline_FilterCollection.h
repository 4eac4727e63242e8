#pragma once

#include "fervaline_FilterBase.h"
#include "../framework/fervaline_ParameterChangeBroadcaster.h"

#include <array>
#include <atomic>

namespace fervaline
{

//==============================================================================
/**
    A fixed set of filter bands as a response graph sees it. Message thread only.
*/
class FilterCollectionBase
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** A watched parameter changed: the bands are re-designed on their next use. */
        virtual void filterCollectionChanged() = 0;
    };

    virtual ~FilterCollectionBase() = default;

    virtual double getSampleRate() const = 0;
    virtual void setSampleRate (double) = 0;
    virtual void updateFiltersIfNeeded() = 0;
    virtual int getNumFilters() const = 0;
    /** Filter `channel` of every band (of every enabled band when onlyEnabled), in band order. */
    virtual juce::Array<FilterBase*> getFilters (int channel, bool onlyEnabled) = 0;
    virtual bool isFilterEnabled (int band) const = 0;

    void addListener (Listener* l)      { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l)   { listeners.removeFirstMatchingValue (l); }

protected:
    /** Last to first, re-reading the count, so that a listener may leave during its call. */
    void callListeners()
    {
        for (int i = listeners.size(); --i >= 0;)
        {
            listeners.getUnchecked (i)->filterCollectionChanged();
            i = juce::jmin (i, listeners.size());
        }
    }

private:
    juce::Array<Listener*> listeners;
};

//==============================================================================
/** The settings a band was last designed with. */
struct FilterBandSettings
{
    double sampleRate = 44100.0;
    double frequency = 0.0;
    double q = 1.0;
    float gain = 1.0f;
    int type = 0;
    int order = 1;
    int enabled = 0;

    bool operator== (const FilterBandSettings& o) const noexcept
    {
        return sampleRate == o.sampleRate && frequency == o.frequency && q == o.q && gain == o.gain
                && type == o.type && order == o.order && enabled == o.enabled;
    }

    bool operator!= (const FilterBandSettings& o) const noexcept     { return ! operator== (o); }
};

/** Which parameter plays which role in a band; -1 where the band has none. */
struct FilterParameterIndices
{
    int enabled = -1, type = -1, frequency = -1, q = -1, gain = -1, order = -1;
};

/** A processor's current plain parameter values, by parameter index. */
using ParameterValueTable = juce::Array<std::atomic<float>*>;

//==============================================================================
/**
    N bands of M filters of type F following a processor's parameters: a change of a watched
    parameter marks the collection and tells its listeners; the next use re-designs exactly the
    bands whose settings now differ from those they were designed with. A subclass says where the
    values are, which parameter plays which role, and how one filter is designed.

    Message thread only; the processor outlives it.
*/
template <typename FilterType, int numBands, int numChannels>
class FilterCollection  : public FilterCollectionBase,
                          private ParameterChangeBroadcaster::Listener
{
public:
    static_assert (numBands > 0 && numChannels > 0);

    FilterCollection (ValueTreeAudioProcessor& processorToWatch, juce::Array<juce::String> parameterIDs)
        : processor (processorToWatch), broadcaster (processorToWatch, std::move (parameterIDs))
    {
        broadcaster.addListener (this);
    }

    ~FilterCollection() override
    {
        broadcaster.removeListener (this);
    }

    double getSampleRate() const override       { return sampleRate; }

    void setSampleRate (double newRate) override
    {
        sampleRate = newRate;
        needsUpdate = true;
    }

    void updateFiltersIfNeeded() override
    {
        if (! needsUpdate)
            return;

        needsUpdate = false;
        const auto& table = getParameterValuePointers();

        for (int b = 0; b < numBands; ++b)
        {
            auto& band = bands[(size_t) b];

            if (roundedValue (table, getParameterIndices (b).enabled, 1.0f) == 0 && band.settings.enabled == 0)
                continue;

            auto s = getBandSettings (b, table);

            if (s != band.settings)
            {
                updateFilter (band.filters[0], s.sampleRate, s.frequency, s.q, s.gain, s.type, s.order, s.enabled);
                band.settings = s;
            }
        }
    }

    int getNumFilters() const override      { return numBands; }

    juce::Array<FilterBase*> getFilters (int channel, bool onlyEnabled) override
    {
        updateFiltersIfNeeded();
        juce::Array<FilterBase*> result;

        if (! isChannel (channel))
            return result;

        for (auto& band : bands)
            if (! onlyEnabled || band.settings.enabled == 1)
                result.add (&band.filters[(size_t) channel]);

        return result;
    }

    bool isFilterEnabled (int band) const override
    {
        return isBand (band) && bands[(size_t) band].settings.enabled == 1;
    }

    /** What a band was last designed with; a band outside the collection is a caller's error
        (asserted) and reads as the nearest band.
    */
    const FilterBandSettings& getAppliedSettings (int band) const
    {
        jassert (isBand (band));
        return bands[(size_t) juce::jlimit (0, numBands - 1, band)].settings;
    }

    virtual FilterBandSettings getBandSettings (int band, const ParameterValueTable& table)
    {
        auto indices = getParameterIndices (band);
        FilterBandSettings s;
        s.enabled = roundedValue (table, indices.enabled, 1.0f);
        s.type = roundedValue (table, indices.type, 0.0f);
        s.frequency = (double) valueAt (table, indices.frequency, 1000.0f);
        s.q = (double) valueAt (table, indices.q, 1.0f);
        s.gain = valueAt (table, indices.gain, 1.0f);
        s.order = roundedValue (table, indices.order, 1.0f);
        s.sampleRate = sampleRate;
        return s;
    }

protected:
    virtual const ParameterValueTable& getParameterValuePointers() = 0;
    virtual FilterParameterIndices getParameterIndices (int band) = 0;
    virtual void updateFilter (FilterType& filter, double sampleRate, double frequency, double q,
                               float gain, int type, int order, int enabled) = 0;

    ValueTreeAudioProcessor& processor;

private:
    //==============================================================================
    struct Band
    {
        FilterBandSettings settings;
        std::array<FilterType, (size_t) numChannels> filters;
    };

    std::array<Band, (size_t) numBands> bands;
    ParameterChangeBroadcaster broadcaster;
    bool needsUpdate = true;
    double sampleRate = 44100.0;

    void parametersChanged() override
    {
        needsUpdate = true;
        callListeners();
    }

    static bool isBand (int band)
    {
        auto valid = band >= 0 && band < numBands;
        jassert (valid);
        return valid;
    }

    static bool isChannel (int channel)
    {
        auto valid = channel >= 0 && channel < numChannels;
        jassert (valid);
        return valid;
    }

    static float valueAt (const ParameterValueTable& table, int index, float fallback)
    {
        if (index < 0)
            return fallback;

        auto* v = table[index];   // an index past the table reads as missing
        jassert (v != nullptr);
        return v != nullptr ? v->load() : fallback;
    }

    // Nearest integer, ties to even.
    static int roundedValue (const ParameterValueTable& table, int index, float fallback)
    {
        return (int) std::nearbyint (valueAt (table, index, fallback));
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterCollection)
};

} // namespace fervaline

/*
 * Holds one linear gain per slot and converts it to dB for callers and storage, and to a fader
 * position for the plug-ins. Setting a level updates the gain, writes the whole list to the
 * settings, pushes the levels to the registered filters and then notifies the listeners. New
 * filters get their level through the same push.
 */
#include "PreviewVolume.h"
#include "PreviewVolumeFilter.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    float gainToDecibels (float gain)
    {
        // Zero has no finite logarithm, so it maps to silenceDb; decibelsToGain turns that back
        // into exactly 0, which lets silence survive being stored.
        return gain > 0.0f ? 20.0f * std::log10 (gain) : PreviewVolume::silenceDb;
    }

    float decibelsToGain (float dB)
    {
        return dB > PreviewVolume::silenceDb ? std::pow (10.0f, dB * 0.05f) : 0.0f;
    }
}

PreviewVolume::PreviewVolume()
{
    for (auto dB : parseLevels (GlobalFunctions::getSettingValue (SettingKeys::audioFilepreviewDb).toString()))
        gains.add (decibelsToGain (dB));
}

PreviewVolume::~PreviewVolume()
{
    clearSingletonInstance();
}

juce::String PreviewVolume::getLevelsAsText() const
{
    // An entry's place in the text is its slot number. Trimming zeros before the point turns
    // "-7.50" into "-7.5" and "-20.00" into "-20".
    juce::StringArray levels;

    // Hundredths of a dB are plenty, and keep "0" from reading "0.000000119".
    for (auto g : gains)
        levels.add (juce::String (gainToDecibels (g), 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."));

    return levels.joinIntoString (",");
}

juce::Array<float> PreviewVolume::parseLevels (const juce::String& text)
{
    juce::Array<float> levels;

    if (text.isEmpty())
        return levels;

    for (auto& piece : juce::StringArray::fromTokens (text, ",", {}))
        levels.add (piece.trim().getFloatValue());  // what doesn't parse reads as 0 dB

    return levels;
}

void PreviewVolume::growToSlot (int slot)
{
    // Fills the gap as well: with one gain held, slot 3 adds three at 1.0 (0 dB). Existing gains
    // stay as they are.
    while (gains.size() <= slot)
        gains.add (1.0f);
}

float PreviewVolume::getVolumeDb (int slot)
{
    if (slot < 0)
        return silenceDb;

    // Growth caused by a read isn't stored until the next setVolumeDb.
    growToSlot (slot);
    return gainToDecibels (gains[slot]);
}

void PreviewVolume::setVolumeDb (float dB, int slot)
{
    if (slot < 0)
        return;

    growToSlot (slot);
    // Silence is tested before limiting, as jlimit would lift -100 to -20 dB. A level of -30
    // becomes -20 dB, a gain of 0.1.
    gains.set (slot, dB <= silenceDb ? 0.0f : decibelsToGain (juce::jlimit (minimumDb, maximumDb, dB)));

    // Stored as it changes, not when deleted: at the toolkit's own end the settings holder may
    // be gone already, and writing then would make a new one that nothing saves.
    GlobalFunctions::setSettingValue (SettingKeys::audioFilepreviewDb, getLevelsAsText());
    applyLevelsToFilters();
    sendChangeMessage();
}

juce::ValueTree PreviewVolume::createFilterState (int slot)
{
    juce::ValueTree state ("FILTER");
    state.setProperty ("type", PreviewVolumeFilter::typeName, nullptr);
    state.setProperty (PreviewVolumeFilter::previewIndexProperty, slot, nullptr);
    return state;
}

AudioFilter::Ptr PreviewVolume::createFilterForEdit (Edit& edit, int slot)
{
    // A slot the list doesn't hold yet would play silent.
    growToSlot (slot);
    auto filter = edit.getPluginCache().getOrCreateFilterFor (createFilterState (slot));
    applyLevelsToFilters();
    return filter;
}

float PreviewVolume::decibelsToFaderPosition (float dB)
{
    // Natural exponential, not a power of ten: +6 dB gives 1.0, 0 dB about 0.74 and -20 dB about
    // 0.27. faderPositionToDecibels is the inverse, so change both together.
    return dB > silenceDb ? std::exp ((dB - 6.0f) * 0.05f) : 0.0f;
}

float PreviewVolume::faderPositionToDecibels (float position)
{
    return position > 0.0f ? 20.0f * std::log (position) + 6.0f : silenceDb;
}

void PreviewVolume::applyLevelsToFilters()
{
    // Held for the whole loop, so removeFilter on another thread waits until no filter in the list
    // is in use here.
    const juce::ScopedLock sl (filterLock);

    for (auto* filter : filters)
    {
        auto slot = filter->getPreviewSlot();
        // A slot outside the list plays silent and doesn't grow it.
        auto gain = juce::isPositiveAndBelow (slot, gains.size()) ? gains.getUnchecked (slot) : 0.0f;

        // The parameter takes a fader position, not a gain: 0.5 is about -6.02 dB, which becomes
        // about 0.55.
        if (auto* volume = filter->getVolumeParameter())
            volume->applyNewValue (decibelsToFaderPosition (gainToDecibels (gain)), false);
    }
}

void PreviewVolume::addFilter (PreviewVolumeFilter* filter)
{
    const juce::ScopedLock sl (filterLock);
    filters.addIfNotAlreadyThere (filter);
}

void PreviewVolume::removeFilter (PreviewVolumeFilter* filter)
{
    const juce::ScopedLock sl (filterLock);
    filters.removeAllInstancesOf (filter);
}

//==============================================================================
void insertPreviewVolumeFilter (Edit& edit, int slot)
{
    // Inserts nothing when the store or the filter is null. The level is already applied by the
    // time the filter's state goes in at index 0, ahead of the list's other plug-ins.
    if (auto* volume = PreviewVolume::getInstance())
        if (auto filter = volume->createFilterForEdit (edit, slot))
            edit.getMasterPluginList().insertFilter (filter->state, 0);
}

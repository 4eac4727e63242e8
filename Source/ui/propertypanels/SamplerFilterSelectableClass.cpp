/*
 * Builds the property panel for a selection of samplers and turns pasted clip sections into
 * sampler sounds. A lone sampler gets its own editor, while a larger selection is left to the base
 * class. Pasting gathers the clipboard's entries and hands them to the first selected sampler. The
 * base class gets the paste only when no sampler is selected or no entry held a clip.
 */
#include "SamplerFilterSelectableClass.h"
#include "FilterPresetComponent.h"
#include "SamplerComponent.h"
#include "SelectedObjects.h"

#include <fervaline_engine/selection/fervaline_Clipboard.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <cmath>

using namespace fervaline_engine;

//==============================================================================
PropertyCompSet SamplerFilterSelectableClass::createPropertySet (const SelectableList& selection)
{
    if (selection.size() > 1)
        return AudioFilterBaseSelectableClass::createPropertySet (selection);

    PropertyCompSet set (selection);

    // An empty selection, or a single object that is not a sampler, ends here with an empty set.
    if (getFirstSelectedObjectAs<SamplerFilter> (selection) == nullptr)
        return set;

    set.addComponent (new SamplerComponent (selection), 0, 0, 32, 8);
    set.addButton (PropertyId ("Delete"), TRANS ("Deletes the selected plugins"), 2, 25, 7, 7, 1);
    set.addButtonPropertyWithTarget (PropertyId ("Enabled"),
                                     TRANS ("Bypasses the selected plugins") + " %%enable/disable selected plugins%%",
                                     3, 18, 7, 7, 1, nullptr, 0.4f, nullptr);
    set.addComponent (new FilterPresetComponent (selection, TRANS ("Fervaline Sampler"), false), 10, 7, 8, 1);
    return set;
}

bool SamplerFilterSelectableClass::pasteClipboard (const SelectableList& selection, EditViewState* viewState)
{
    if (auto* sampler = getFirstSelectedObjectAs<SamplerFilter> (selection))
    {
        // Holds plain pointers to the clipboard's entries and does not own them, so it is used
        // only within this call.
        juce::Array<const juce::XmlElement*> entries;
        auto* clipboard = Clipboard::getInstance();

        for (int i = 0; i < clipboard->getNumEntries(); ++i)
            entries.add (clipboard->getEntry (i));

        if (pasteClipSets (*sampler, entries))
            return true;
    }

    return AudioFilterBaseSelectableClass::pasteClipboard (selection, viewState);
}

bool SamplerFilterSelectableClass::pasteClipSets (SamplerFilter& sampler, const juce::Array<const juce::XmlElement*>& entries)
{
    // Offsets and lengths come from outside: anything that is not a finite number of seconds
    // at or above 0 reads as 0 (the sampler then plays the whole file).
    auto seconds = [] (const juce::XmlElement& e, const char* name)
    {
        // Values of 1.0e7 and above read as 0 too: 12.5 stays 12.5, while -2, NaN and 2.0e7 all
        // become 0.
        const auto v = e.getDoubleAttribute (name, 0.0);
        return std::isfinite (v) && v > 0.0 && v < 1.0e7 ? v : 0.0;
    };

    bool found = false;

    for (auto* entry : entries)
    {
        if (entry == nullptr || ! entry->getTagName().equalsIgnoreCase ("CLIPSET"))
            continue;

        for (auto* clip : entry->getChildIterator())
        {
            if (! clip->getTagName().equalsIgnoreCase ("CLIP"))
                continue;

            // Set before the sampler is asked, so a paste whose clips are all refused still counts
            // as handled and does not go on to the base class.
            found = true;
            // The gain is read from a CLIP nested as the first child of this one, not from the
            // clip itself; without it the sound gets 0 dB.
            float gainDb = 0.0f;

            if (auto* state = clip->getFirstChildElement(); state != nullptr && state->getTagName().equalsIgnoreCase ("CLIP"))
                gainDb = (float) state->getDoubleAttribute ("gain", 0.0);

            const auto error = sampler.addSound (ProjectItemID (clip->getStringAttribute ("source")),
                                                 clip->getStringAttribute ("name"),
                                                 seconds (*clip, "offset"), seconds (*clip, "length"),
                                                 std::isfinite (gainDb) ? gainDb : 0.0f);

            if (error.isNotEmpty())
            {
                GlobalFunctions::showBubbleMessage (error);
                // Leaves only the inner loop: the remaining clips of this set are skipped, but the
                // next set is still tried.
                break;
            }
        }
    }

    return found;
}

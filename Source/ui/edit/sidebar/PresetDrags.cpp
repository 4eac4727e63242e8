/*
 * Recognises preset drags by the tree they carry: getPresetFromDrag unpacks and checks it, and
 * isPresetDragOfKind then judges its first child.
 */
#include "PresetDrags.h"

#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_ReferenceCountedValueTree.h>

using namespace fervaline_engine;

namespace
{
    // The first input is stored without a number and later ones from 1: with maxInputs at 3, the
    // names tried are inputDevice, inputDevice1 and inputDevice2.
    bool hasInputAssignment (const juce::ValueTree& trackState)
    {
        // A missing or unreadable count becomes 1, which leaves just the unnumbered property to
        // test.
        const int n = juce::jmax (1, trackState.getProperty (IDs::maxInputs).toString().getIntValue());

        if (trackState.hasProperty (IDs::inputDevice))
            return true;

        for (int i = 1; i < n; ++i)
            if (trackState.hasProperty ("inputDevice" + juce::String (i)))
                return true;

        return false;
    }
}

juce::ValueTree getPresetFromDrag (const juce::var& description)
{
    // A description that holds no object gives a null pointer here, and the cast passes it on as
    // null. Requiring a child lets callers read child 0 unchecked.
    if (auto* held = dynamic_cast<ReferenceCountedValueTree*> (description.getObject()))
        if (held->tree.hasType (IDs::PRESET) && held->tree.getNumChildren() > 0)
            return held->tree;

    return {};
}

bool isPresetDragOfKind (const juce::var& description, PresetKind kind)
{
    auto preset = getPresetFromDrag (description);

    if (! preset.isValid())
        return false;

    auto c = preset.getChild (0);

    switch (kind)
    {
        case PresetKind::track:     return c.hasType (IDs::TRACK) || c.hasType (IDs::OUTPUTDEVICES);
        case PresetKind::inputs:    return c.hasType (IDs::INPUTS) || (c.hasType (IDs::TRACK) && hasInputAssignment (c));
        case PresetKind::plugins:   return c.hasType (IDs::FILTER) || c.hasType (IDs::RACKFILTER)
                                        || (c.hasType (IDs::TRACK) && c.getChildWithName (IDs::FILTER).isValid());
        case PresetKind::pluginState:   return c.hasType (IDs::VSTDATA);
        case PresetKind::outputs:   return c.hasType (IDs::OUTPUTDEVICES) || c.getChildWithName (IDs::DEVICE).isValid();
        case PresetKind::input:     return c.hasType (IDs::INPUT) || (c.hasType (IDs::TRACK) && hasInputAssignment (c));
        case PresetKind::clip:      return c.hasType (IDs::CLIP);
        case PresetKind::device:
        case PresetKind::other:     return false;
    }

    // Reached only by a value outside the enumerators.
    return false;
}

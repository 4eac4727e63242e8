// The bounded reader of binary state trees from outside (preset libraries and files, image
// libraries): every stream is read or refused in bounded time and memory; a stream it reads is
// read exactly as the toolkit's own reader reads it, and what it reads writes out and reads back
// as the same bytes.

#include "fervaline_FuzzTarget.h"

#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

using namespace fervaline_engine;

namespace
{
    juce::MemoryBlock toBytes (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    std::vector<juce::MemoryBlock> makeSeeds()
    {
        juce::ValueTree presets ("PRESETS");
        presets.setProperty ("importedUserSettingsPresets", true, nullptr);

        juce::ValueTree preset ("PRESET");
        preset.setProperty ("name", "Bass", nullptr).setProperty ("tags", "bass|dark", nullptr);
        preset.setProperty ("builtIn", 1, nullptr).setProperty ("level", 0.5, nullptr);
        preset.setProperty ("big", (juce::int64) 1 << 40, nullptr);
        preset.setProperty ("list", juce::Array<juce::var> { 1, "x", juce::Array<juce::var> { false } }, nullptr);
        const char raw[] = { 0, 1, 2, 3 };
        preset.setProperty ("DATA", juce::var (juce::MemoryBlock (raw, sizeof (raw))), nullptr);

        juce::ValueTree filter ("FILTER");
        filter.setProperty ("type", "volume", nullptr).setProperty ("id", "0/1a", nullptr);
        preset.appendChild (filter, nullptr);
        presets.appendChild (preset, nullptr);

        return { toBytes (presets), toBytes (preset), toBytes (juce::ValueTree ("IMAGES")) };
    }

    void runOne (const std::uint8_t* data, size_t size)
    {
        juce::String error;
        const auto tree = OutsideXml::parseBinaryTree (data, size, error);

        if (! tree.isValid())
        {
            fervaline_fuzz::require (error.isNotEmpty(), "a refusal without a reason");
            return;
        }

        const auto written = toBytes (tree);

        // What it accepted is whole and in bounds, so the toolkit's reader can take it too.
        juce::MemoryInputStream in (data, size, false);
        const auto toolkit = juce::ValueTree::readFromStream (in);
        fervaline_fuzz::require (toBytes (toolkit) == written, "another tree than the toolkit's");

        juce::String againError;
        const auto again = OutsideXml::parseBinaryTree (written.getData(), written.getSize(), againError);
        fervaline_fuzz::require (again.isValid(), "a tree it read does not read back: " + againError);
        fervaline_fuzz::require (toBytes (again) == written, "a tree it read reads back as another");
    }
}

FERVALINE_FUZZ_TARGET ("BinaryTree", makeSeeds, runOne)

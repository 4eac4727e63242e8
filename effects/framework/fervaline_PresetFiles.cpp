/*
 * Reads, writes, names and finds preset files. read runs its checks from the cheapest to the
 * deepest, size, XML, type and effect, then values, and gives up at the first that fails.
 * findFreeFile builds on fileNameFor, and its result is only a free name: nothing is created or
 * reserved until write.
 */
#include "fervaline_PresetFiles.h"
#include "fervaline_SuiteIdentifiers.h"
#include "fervaline_ValueTreeAudioProcessor.h"

#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

namespace fervaline
{

namespace
{
    /** Presets hold a few dozen values; anything far larger is not one. */
    constexpr juce::int64 maxPresetBytes = 4 * 1024 * 1024;
}

juce::ValueTree PresetFiles::read (const juce::File& file, const juce::String& pluginID, juce::String& error)
{
    // Tested before loading, so that a huge file never fills memory. A missing file has size 0,
    // passes here and fails at the load.
    if (file.getSize() > maxPresetBytes)
    {
        error = "the file is too large for a preset";
        return {};
    }

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
    {
        error = "the file cannot be read";
        return {};
    }

    auto tree = fervaline_engine::OutsideXml::parseTree (bytes.getData(), bytes.getSize(), error);

    if (! tree.isValid())
        return {};

    if (! tree.hasType (SuiteIDs::PROGRAM) || tree[SuiteIDs::pluginID].toString() != pluginID)
    {
        error = "it is no preset of " + pluginID;
        return {};
    }

    if (! ValueTreeAudioProcessor::hasOnlyFiniteValues (tree))
    {
        error = "it holds values that are no finite numbers";
        return {};
    }

    // Set after the checks and over whatever the file held; no undo manager, as loading is no
    // edit.
    tree.setProperty (SuiteIDs::userProgram, true, nullptr);
    return tree;
}

juce::Result PresetFiles::write (const juce::File& file, const juce::ValueTree& program)
{
    auto xml = program.toXmlString();   // UTF-8 declaration, no byte-order mark
    // The pointer looks into xml, which must live until the write is done. strlen then counts
    // bytes, which is what the writer needs, not characters.
    auto* text = xml.toRawUTF8();

    return fervaline_engine::EditFileWriter::writeAtomically (file, text, std::strlen (text));
}

juce::String PresetFiles::fileNameFor (const juce::String& presetName)
{
    // The extension goes on before the name is made legal, so that it counts towards the length
    // limit and survives the cut.
    return juce::File::createLegalFileName (presetName + ".preset");
}

juce::File PresetFiles::findFreeFile (const juce::File& folder, const juce::String& presetName)
{
    auto file = folder.getChildFile (fileNameFor (presetName));

    // The legal name is cut to a length, so the number goes on a stem short enough to keep it.
    auto stem = file.getFileNameWithoutExtension();

    for (int n = 2; file.exists() && n < 100000; ++n)
    {
        auto suffix = " " + juce::String (n);
        // For " 2" the stem keeps at most 118 characters, 120 with the number. trimEnd avoids a
        // double space where the cut falls after a space.
        file = folder.getChildFile (stem.substring (0, 120 - suffix.length()).trimEnd() + suffix + ".preset");
    }

    return file;
}

juce::Array<juce::File> PresetFiles::findAll (const juce::File& folder)
{
    // Links are followed, but noCycles stops a link to a parent folder from making the search
    // endless.
    return folder.findChildFiles (juce::File::findFiles, true, "*.preset", juce::File::FollowSymlinks::noCycles);
}

} // namespace fervaline

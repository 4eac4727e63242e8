/*
 * Tests file kinds by extension, checks free disk space and picks unused file names. The two
 * naming functions look at what is on disk and return a path without creating the file, so a name
 * is free only until something else takes it.
 */
#include "fervaline_FileHelpers.h"

namespace fervaline_engine
{

bool isProjectFile (const juce::File& f)    { return f.hasFileExtension (".fervaline"); }
bool isEditFile (const juce::File& f)       { return f.hasFileExtension (".fervalineedit;.fvlnedit"); }
bool isArchiveFile (const juce::File& f)    { return f.hasFileExtension (".fvlnarch"); }
bool isPresetFile (const juce::File& f)     { return f.hasFileExtension (".fvlnpreset"); }
bool isMidiFile (const juce::File& f)       { return f.hasFileExtension ("mid;rmi;rmid;midi"); }

bool isDiskSpaceLow (const juce::File& f)
{
    // Whole MiB after integer division: 79.9 becomes 79 and counts as low, 80.0 does not.
    return f.getBytesFreeOnVolume() / 1048576 < 80;
}

juce::File makeUniqueFilename (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return file;

    auto name = juce::File::createLegalFileName (file.getFileNameWithoutExtension());

    // Trailing digits, and a '#' just before them, are the number to continue from.
    auto end = name.length();
    auto start = end;

    while (start > 0 && juce::CharacterFunctions::isDigit (name[start - 1]))
        --start;

    auto hasNumber = start < end;
    auto number = hasNumber ? name.substring (start).getLargeIntValue() : (juce::int64) 0;

    if (hasNumber && start > 0 && name[start - 1] == '#')
        --start;

    auto base = (hasNumber ? name.substring (0, start) : name).trimEnd();
    auto extension = file.getFileExtension();
    auto folder = file.getParentDirectory();

    // "Vocals 2.wav" has base "Vocals" and number 2, so the first name tried is "Vocals 3.wav";
    // "12.wav" has an empty base and starts at "13.wav". A folder of that name counts as taken
    // too.
    for (auto k = number + 1;; ++k)
    {
        auto numbered = base.isEmpty() ? juce::String (k) : base + " " + juce::String (k);
        auto candidate = folder.getChildFile (numbered + extension);

        if (! candidate.exists())
            return candidate;
    }
}

juce::File createRandomlyNamedFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    // The unsigned cast keeps a minus sign out of the name.
    auto number = juce::String ((juce::uint64) juce::Random::getSystemRandom().nextInt64());
    auto suffix = juce::File::createLegalFileName (extension.trimCharactersAtStart ("."));
    auto fileName = juce::File::createLegalFileName (number + name) + (suffix.isEmpty() ? juce::String() : "." + suffix);

    return folder.getChildFile (fileName).getNonexistentSibling (true);
}

} // namespace fervaline_engine

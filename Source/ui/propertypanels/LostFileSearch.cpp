#include "LostFileSearch.h"

LostFileSearch::LostFileSearch (const juce::File& f, const juce::String& name, int maxFiles)
    : ThreadPoolJobWithProgress (TRANS ("Searching for lost material") + "..."),
      folder (f), fileName (name), maxFilesLookedAt (maxFiles)
{
}

LostFileSearch::~LostFileSearch()
{
    removeFromManager();
}

juce::Array<juce::File> LostFileSearch::findFilesNamed (const juce::File& root, const juce::String& name, int maxFiles,
                                                        const std::function<bool()>& shouldStop)
{
    juce::Array<juce::File> found;
    int looked = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles,
                                                             juce::File::FollowSymlinks::noCycles))
    {
        if (++looked > maxFiles || (shouldStop && shouldStop()))
            break;

        if (entry.getFile().getFileName() == name)
            found.add (entry.getFile());
    }

    return found;
}

juce::ThreadPoolJob::JobStatus LostFileSearch::runJob()
{
    matches = findFilesNamed (folder, fileName, maxFilesLookedAt, [this]
    {
        ++filesLookedAt;
        return shouldExit();
    });

    // A cancelled search offers nothing.
    if (shouldExit())
        matches.clear();

    return jobHasFinished;
}

float LostFileSearch::getProgress()
{
    // The tree's size is not known beforehand: the share of the bound looked at so far.
    return juce::jlimit (0.0f, 1.0f, (float) filesLookedAt.load() / (float) juce::jmax (1, maxFilesLookedAt));
}

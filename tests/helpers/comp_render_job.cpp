// Runs one comp render job in this process (no pool): a comp of one section over the take file,
// written as comp.wav into the folder. Prints "ok" or "failed" and then "files:" with the names
// left in the folder. Run under `ulimit -f` it shows what a refused write does: SIGXFSZ is
// ignored, so the write fails as it would on a full disk. Arguments: take file, folder.

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_CompGeneratorJob.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

#include <csignal>
#include <cstdio>

using namespace fervaline_engine;

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;

    std::signal (SIGXFSZ, SIG_IGN);
    juce::ScopedJuceInitialiser_GUI init;

    const juce::File take { juce::String (argv[1]) }, folder { juce::String (argv[2]) };
    auto length = AudioFile (take).getLengthInSeconds();

    auto context = std::make_unique<CompRenderContext>();
    context->takes.add (ProjectItemID (1, 1));
    context->takeFiles.add (take);
    context->comp = juce::ValueTree (IDs::TAKE);
    juce::ValueTree section (IDs::COMPSECTION);
    section.setProperty (IDs::takeIndex, 0, nullptr);
    section.setProperty (IDs::endTime, length, nullptr);
    context->comp.appendChild (section, nullptr);
    context->takeIndex = 1;
    context->maxTakeLength = length;
    context->crossfadeLength = 0.02;

    bool ok = false;

    {
        CompGeneratorJob job ("comp", ProjectItemID (2, 1), AudioFile (folder.getChildFile ("comp.wav")), std::move (context));
        ok = job.render();
    }

    juce::StringArray names;

    for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
        names.add (f.getFileName());

    names.sort (false);
    std::printf ("%s\nfiles:%s\n", ok ? "ok" : "failed", names.joinIntoString (" ").toRawUTF8());
    AudioFileManager::getInstance().clearFiles();
    return 0;
}

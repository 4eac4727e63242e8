// A folder import of 2,000 one-second WAV files (sox) into a project, every file copied into the
// project as "ProjectImportMode" 1 asks: the wall time and the number of times the project file is
// written (inotify), against `cp -r` of the same folder (ratio). Each item made and saved on its own
// would write the whole project file 2,000 times.

#include "fervaline_BenchFileWrites.h"
#include "fervaline_BenchListedProject.h"
#include "fervaline_BenchMain.h"

#include "ui/workspace/FileImport.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    constexpr int numFiles = 2000;

    // Holds the source folder, which is kept between runs, along with the projects and the copy
    // made by cp.
    juce::File scratch()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-import");
    }

    /** The folder of WAVs, made once: one sox file copied under 2,000 names. */
    juce::File sourceFolder()
    {
        auto folder = scratch().getChildFile ("source");

        // Fewer files than expected means an earlier run was cut short, and the folder is then
        // made again.
        if (folder.getNumberOfChildFiles (juce::File::findFiles) == numFiles)
            return folder;

        folder.deleteRecursively();
        folder.createDirectory();
        auto first = folder.getChildFile ("take0000.wav");
        juce::ChildProcess sox;

        // No input file, just a one second 440 Hz tone in 16-bit mono: 88,200 bytes of samples per
        // file. An empty File is returned if sox can't start, takes over 20 seconds or leaves no
        // file, and the benchmark checks for that.
        if (! sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "1", "-b", "16", first.getFullPathName(),
                                             "synth", "1", "sine", "440" })
              || ! sox.waitForProcessToFinish (20000) || ! first.existsAsFile())
            return {};

        // Starts at 1 because take0000.wav is the original; the copies run up to take1999.wav.
        for (int i = 1; i < numFiles; ++i)
            first.copyFileTo (folder.getChildFile ("take" + juce::String (i).paddedLeft ('0', 4) + ".wav"));

        return folder;
    }
}

static void BM_FolderImportOf2000Wavs (benchmark::State& state)
{
    auto source = sourceFolder();

    // Leaves before the services are installed, so there is nothing to put back.
    if (source == juce::File())
    {
        state.SkipWithError ("sox could not make the files");
        return;
    }

    HeadlessApplicationServices services;
    auto* previous = ApplicationServices::setInstance (&services);
    GlobalFunctions::setUserSetting (SettingKeys::projectImportMode, 1);
    // Overwritten in each iteration, so the counters show the last run and not an average.
    double importMs = 0.0, copyMs = 0.0;
    int writes = 0, items = 0, run = 0;

    for (auto _ : state)
    {
        // A new name per iteration (Import0, Import1, Import2), so no import meets the files of an
        // earlier one.
        auto project = fervaline_bench::makeListedProject (scratch().getChildFile ("projects"), "Import" + juce::String (run++));
        // Begins watching once the project exists, so what was written while making it isn't
        // counted.
        fervaline_bench::FileWrites counter (project->getFile());

        auto start = juce::Time::getMillisecondCounterHiRes();
        // The import call takes no folder, so the folder is queued as an answer beforehand, one
        // for each import.
        services.addFileAnswer (source);
        ImportResults results;
        importDirectoryIntoProject (*project, results);

        // Runs the message loop in 1 ms slices until the project has no unsaved changes. Without
        // this the time and the write count would be taken before the last save.
        while (project->hasChanged())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        importMs = juce::Time::getMillisecondCounterHiRes() - start;
        writes = counter.count();
        items = results.size();

        auto copyTarget = scratch().getChildFile ("cp-copy");
        // Onto an existing folder, cp -r would put the source inside it, so the old copy goes
        // first. The clock is restarted after the deletion.
        copyTarget.deleteRecursively();
        start = juce::Time::getMillisecondCounterHiRes();
        juce::ChildProcess cp;
        cp.start (juce::StringArray { "cp", "-r", source.getFullPathName(), copyTarget.getFullPathName() });
        cp.waitForProcessToFinish (120000);
        copyMs = juce::Time::getMillisecondCounterHiRes() - start;

        // Drops the project and its 2,000 copies before the next iteration. The benchmark's own
        // time includes this and the cp run; the counters keep the import and the copy apart.
        project->getDirectory().deleteRecursively();
        ProjectManager::getInstance()->removeProject (project->getFile());
    }

    state.counters["importMs"] = importMs;
    state.counters["cpMs"] = copyMs;
    // Counts a copy as at least 1 ms, so the ratio never divides by zero.
    state.counters["ratio"] = importMs / juce::jmax (1.0, copyMs);
    state.counters["projectWrites"] = writes;
    state.counters["items"] = items;

    // Must happen before the local services object goes out of scope.
    ApplicationServices::setInstance (previous);
}

// A fixed count, since each iteration writes thousands of files.
BENCHMARK (BM_FolderImportOf2000Wavs)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}

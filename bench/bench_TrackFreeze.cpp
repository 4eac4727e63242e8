// Freezes one track (a clip of the input WAV through an equaliser, a compressor, a chorus and a
// delay, all before the freeze point) as the user's "Freeze the track with a freeze point" does,
// and times it beside sox mixing the same WAV with itself into 32-bit float, in the same run.
//
//   bench_TrackFreeze <input.wav> [runs, default 3]
//
// Prints, per run, the freeze's and sox's time as a share of the audio's length, and their ratio.

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <iostream>
#include <memory>

using namespace fervaline_engine;

namespace
{
    // Posts a callback and runs the message loop until it arrives. Messages are handled in the
    // order they were posted, so those queued before the call have been dealt with on return. Must
    // be called on the message thread.
    void deliverPendingMessages()
    {
        // Shared ownership keeps the flag alive for as long as the callback holds it.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });

        while (! delivered->load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Returns the elapsed milliseconds, or -1 when sox cannot be started. The clock starts before
    // the launch, so process start-up counts towards sox's time.
    double timeSoxMix (const juce::File& input, const juce::File& output)
    {
        juce::ChildProcess sox;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (! sox.start (juce::StringArray { "sox", "-m", input.getFullPathName(), input.getFullPathName(),
                                             "-e", "floating-point", "-b", "32", output.getFullPathName() }))
            return -1.0;

        sox.waitForProcessToFinish (600000);
        return juce::Time::getMillisecondCounterHiRes() - start;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: bench_TrackFreeze <input.wav> [runs]\n";
        return 2;
    }

    // Declared before the other JUCE objects so that it is destroyed after them; the message loop
    // depends on it.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // An absolute argument is taken as it is, a relative one from the working directory.
    const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Text that is not a number reads as 0 and is raised to 1, so at least one run takes place.
    const int runs = argc > 2 ? juce::jmax (1, juce::String (argv[2]).getIntValue()) : 3;

    juce::TemporaryFile scratch ("fervaline-freeze-bench");
    const auto work = scratch.getFile();
    // TemporaryFile only picks an unused path, so the directory has to be made here.
    work.createDirectory();
    ::setenv ("FERVALINE_APPDATA", work.getChildFile ("appdata").getFullPathName().toRawUTF8(), 1);
    SelectableUpdateTimer::getInstance();

    auto projectFile = work.getChildFile ("Bench/Bench.fervaline");
    projectFile.getParentDirectory().createDirectory();
    {
        // The inner scope drops this reference once the project is saved, before the manager is
        // given the same file.
        Project::Ptr p = new Project (projectFile);
        p->createNewProjectId();
        p->save();
    }

    auto* pm = ProjectManager::getInstance();
    auto project = pm->addProjectToFolder (projectFile, true, -1, pm->getActiveProjectsFolder());
    auto item = project != nullptr ? project->createNewItem (input, "wave", "input", {}, 5, false) : nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (AudioFileFormatManager::getInstance().getReadFormats().createReaderFor (input));

    // A null project leaves item null too, so this one test covers the project, the item and the
    // reader.
    if (item == nullptr || reader == nullptr)
    {
        std::cerr << "no project or unreadable input\n";
        return 1;
    }

    const auto seconds = (double) reader->lengthInSamples / reader->sampleRate;
    auto editFile = work.getChildFile ("Bench/bench.fervalineedit");
    // The clip spans the whole input and names it by the project item's ID, not by its path.
    editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\" name=\"Heavy\"><CLIP type=\"wave\" name=\"c\" start=\"0\" length=\""
                              + juce::String (seconds) + "\" source=\"" + item->getID().toString() + "\"/>"
                              "<FILTER type=\"4bandEq\" loGain=\"3\" midGain1=\"-4\" midGain2=\"2\" hiGain=\"-3\"/>"
                              "<FILTER type=\"compressor\" attack=\"5\"/><FILTER type=\"chorus\"/><FILTER type=\"delay\"/>"
                              "<FILTER type=\"volume\"/></TRACK></EDIT>");

    int exitCode = 0;

    {
        // The scope ends the Edit before the project reference is released below.
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);
        deliverPendingMessages();
        auto* track = collectAudioTracks (edit).getFirst();

        for (int run = 0; run < runs && exitCode == 0; ++run)
        {
            // Each run has to start unfrozen, or from the second run on the track would already be
            // frozen. The messages this causes are delivered before the clock starts, which keeps
            // them out of the freeze's time.
            track->setFrozen (false, Track::individualFreeze);
            deliverPendingMessages();

            const auto start = juce::Time::getMillisecondCounterHiRes();
            track->setFrozen (true, Track::individualFreeze);
            const auto freezeMs = juce::Time::getMillisecondCounterHiRes() - start;
            const auto soxMs = timeSoxMix (input, work.getChildFile ("sox-mix.wav"));

            if (! track->isFrozen (Track::individualFreeze) || soxMs < 0.0)
            {
                std::cerr << "the freeze or sox failed\n";
                exitCode = 1;
                break;
            }

            // Milliseconds over ten times the seconds is a percentage: 1200 ms for 60 s of audio
            // is 1200 / 600 = 2 %.
            std::cout << "run " << run + 1 << ": freeze " << freezeMs / (seconds * 10.0) << " % of the audio's length, sox -m "
                      << soxMs / (seconds * 10.0) << " %, ratio " << freezeMs / soxMs << "\n";
        }
    }

    project = nullptr;
    return exitCode;
}

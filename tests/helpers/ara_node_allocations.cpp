// Counts heap allocations made while a mode-5 clip's node renders warmed blocks through the
// fake ARA plug-in (which then only applies its gain): a stereo destination, a mono one that
// the plug-in's two inputs widen, blocks that wrap at a loop end, and blocks carrying MIDI.
// Replaces the global allocation functions of this process only; prints "mode count" lines.
// The "control" mode widens a buffer with AudioBuffer::setSize, which must be caught allocating.

#include "fervaline_AllocationCounter.h"
#include "fakes/fervaline_FakeAraPlugin.h"

#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/audionodes/fervaline_NodeRenderContext.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>
#include <fervaline_engine/plugins/ARA/fervaline_MelodyneFileReader.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_ChannelRoom.h>

#include <cstdio>

using namespace fervaline_engine;

namespace
{
    // Ends the process with status 1. As std::exit does not unwind the stack, the cleanup at the
    // end of main is skipped and the temporary folder stays. Callers rely on no return: they use
    // the pointer they have just tested without another check.
    [[noreturn]] void fail (const juce::String& why)
    {
        std::printf ("*** ERROR: %s\n", why.toRawUTF8());
        std::exit (1);
    }

    // Writes two seconds of a stereo 16-bit sine at half of full scale, as long as the clip that
    // main puts in the Edit.
    void writeTone (const juce::File& f)
    {
        juce::AudioBuffer<float> tone (2, 44100 * 2);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.5f * std::sin ((float) i * 0.05f));

        juce::WavAudioFormat wav;
        // The writer owns the stream and completes the file when it is destroyed, so the tone can
        // be read once this function has returned.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 2, 16, {}, 0));

        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()))
            fail ("cannot write " + f.getFullPathName());
    }

    // One run's conditions: the width of the destination buffer, whether the play head loops, and
    // whether each block carries a note.
    struct Mode { int channels; bool loop, midi; };

    // Prepares the node, renders 20 blocks uncounted and 380 counted, releases the node and
    // returns the number of allocations. Everything the loop itself needs is set up before
    // counting starts, so that the result tells about the node.
    long countFor (AudioNode& node, Mode mode)
    {
        constexpr double rate = 44100.0;
        constexpr int blockSize = 512;

        PlayHead playHead;
        // A block lasts about 11.6 ms, so the 400 blocks run to 4.64 s, well past the end at 1 s.
        // That end is sample 44100, inside block 86 (44032 to 44544), so a looping run has to wrap
        // within a block.
        playHead.play (0.0, 1.0, mode.loop);

        NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;
        node.prepareAudioNodeToPlay (info);

        juce::AudioBuffer<float> outside (mode.channels, blockSize);
        ChannelRoom room;
        room.prepare (4, blockSize);
        juce::Array<juce::MidiMessage> midi;
        // Storage is reserved now, and clearQuick keeps it between blocks, so adding a note does
        // not allocate during the count.
        midi.ensureStorageAllocated (64);

        // Warm-up and counted blocks share this code, so both take the same path through the node.
        auto renderBlocks = [&] (int from, int to)
        {
            for (int b = from; b < to; ++b)
            {
                outside.clear();
                midi.clearQuick();

                if (mode.midi)
                    midi.add (juce::MidiMessage::noteOn (1, 60 + b % 12, (juce::uint8) 100).withTimeStamp (0.001));

                NodeRenderContext rc;
                rc.playHead = &playHead;
                rc.destBuffer = &room.referTo (outside, 0, blockSize);
                rc.channelRoom = &room;
                rc.bufferNumSamples = blockSize;
                rc.midiBuffer = &midi;
                rc.streamTime = { b * blockSize / rate, (b + 1) * blockSize / rate };
                // Only block 0 starts without the continuous flag. The counted part goes on at
                // block 20, straight after block 19, so it holds no fresh start.
                rc.continuity = b == 0 ? 0 : NodeRenderContext::blockContinuous;
                node.prepareForNextBlock (rc);
                node.renderOver (rc);
            }
        };

        // What the node sets up once, on its first blocks, is left out of the count.
        renderBlocks (0, 20);    // warm-up
        allocations = 0;
        countingOnThisThread = true;
        renderBlocks (20, 400);
        // Counting stops before the release, so memory work done there does not show up in the
        // result.
        countingOnThisThread = false;
        node.releaseResources();
        return allocations.load();
    }
}

// Builds a throw-away project with one tone and an Edit that plays it, gets the clip's ARA node
// and prints the count for each mode, followed by the control. The nested blocks set the order of
// teardown: node, Edit, fake plug-in, project, manager and lastly the folder.
int main()
{
    juce::ScopedJuceInitialiser_GUI init;
    SelectableUpdateTimer::getInstance();

    // The random number gives each run its own folder, so two at once do not share files.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("fervaline_ara_allocations_" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    auto projectFile = folder.getChildFile ("Ara.fervaline");

    {
        // The file is written and this reference dropped before the manager opens the same path.
        Project::Ptr p = new Project (projectFile);
        p->createNewProjectId();
        p->save();
    }

    {
        auto* manager = ProjectManager::getInstance();
        auto project = manager->addProjectToFolder (projectFile, true, -1, manager->getActiveProjectsFolder());

        if (project == nullptr)
            fail ("cannot open the project");

        auto wav = folder.getChildFile ("tone.wav");
        writeTone (wav);
        auto item = project->createNewItem (wav, "wave", "tone", {}, 5, false);

        if (item == nullptr)
            fail ("cannot list the tone");

        auto editFile = folder.getChildFile ("Song.fervalineedit");
        // The clip finds its audio through the item's ID, so the tone has to be listed in the
        // project before this text is written.
        editFile.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"c\" start=\"0\" length=\"2\" elastiqueMode=\"5\" source=\""
                                  + item->getID().toString() + "\"/></TRACK></EDIT>");

        // Declared outside the Edit's block so that it outlives the Edit and the node.
        fervaline_test::FakeAraPlugin fake;
        fake.keepsTrackOfBlocks = false;

        {
            Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);
            auto* track = collectAudioTracks (edit)[0];
            auto* clip = track != nullptr ? dynamic_cast<AudioClipBase*> (track->getClips()[0]) : nullptr;

            if (clip == nullptr || ! clip->setupARA (edit, false))
                fail ("the clip has no ARA player");

            // One node serves all four runs, as countFor prepares and releases it each time. It is
            // declared after the Edit and so is destroyed before it.
            std::unique_ptr<AudioNode> node (clip->getMelodyneFileReader()->createAudioNode (clip->getLiveClipLevel()));

            // Each call renders 400 blocks, 1600 over the four runs. The check below asks for at
            // least the 1520 counted ones.
            std::printf ("stereo %ld\n", countFor (*node, { 2, false, false }));
            std::printf ("mono %ld\n", countFor (*node, { 1, false, false }));
            std::printf ("loop %ld\n", countFor (*node, { 2, true, false }));
            std::printf ("midi %ld\n", countFor (*node, { 2, false, true }));

            // The counts mean something only when the plug-in did the rendering.
            if (fake.numBlocksProcessed < 4 * 380)
                fail ("the plug-in processed " + juce::String (fake.numBlocksProcessed) + " blocks");

            // Growing from 16 samples to 8 channels of 4096 cannot fit in the old storage, so this
            // count must be above zero. A zero here would mean that the counter sees nothing and
            // the zeros above prove nothing.
            juce::AudioBuffer<float> narrow (1, 16);
            countingOnThisThread = true;
            allocations = 0;
            narrow.setSize (8, 4096, true);
            countingOnThisThread = false;
            std::printf ("control %ld\n", allocations.load());
        }

        // This reference is dropped before the manager is told to remove the project.
        project = nullptr;
        manager->removeProject (projectFile);
    }

    // The manager goes before the folder, so that it no longer exists when the project's files are
    // deleted.
    ProjectManager::deleteInstance();
    folder.deleteRecursively();
    return 0;
}

#pragma once

#include "../../audio_files/fervaline_AudioProxyGenerator.h"
#include "../../project/fervaline_ProjectItemID.h"

#include <juce_data_structures/juce_data_structures.h>

namespace fervaline_engine
{

class AudioFileWriter;

//==============================================================================
/**
    Everything a wave comp's render needs, copied on the message thread when the job is made, so
    that later edits cannot disturb a running render and the pool thread touches no model object.
*/
struct CompRenderContext
{
    juce::Array<ProjectItemID> takes;
    juce::Array<juce::File> takeFiles;  // resolved on the message thread, one per take
    juce::ValueTree comp;               // a deep copy of the comp's TAKE
    int takeIndex = -1;
    double timeRatio = 1.0;
    double offset = 0.0;
    double maxTakeLength = 0.0;
    double crossfadeLength = 0.0;       // seconds
};

//==============================================================================
/**
    Renders a wave comp into "temp_comp_<hex>" beside the comp file and moves it into place.
    A render that fails (no take file, no writer, a writer that refuses a block, a stop request)
    deletes the temporary file and leaves no comp file, so nothing is cached under the comp's hash.

    Made on the message thread by beginCompGeneration and handed to the proxy generator; runs on
    the background pool and reads only its context, the take files and its own files.
*/
class CompGeneratorJob  : public AudioProxyGenerator::GeneratorJob
{
public:
    CompGeneratorJob (const juce::String& clipName, ProjectItemID clipID, const AudioFile& compFile,
                      std::unique_ptr<CompRenderContext>);
    ~CompGeneratorJob() override;

    bool render() override;
    bool writesProxyInPlace() const override    { return false; }

    /** Writes the comp into the file: a WAV in the format of the first take file that exists
        (at least 16 bits). False when no take file exists or the writer fails. */
    bool renderToFile (const juce::File&);

    /** Plays each section's take with crossfades centred on the boundaries into the writer, in
        blocks of blockSize samples; false when the job is asked to stop or the writer refuses a
        block. Pool thread (or any thread, in tests with job null). */
    static bool renderTake (const CompRenderContext&, AudioFileWriter&, juce::ThreadPoolJob* job,
                            std::atomic<float>& progress);

    static constexpr int blockSize = 32768;

private:
    const ProjectItemID clipID;
    std::unique_ptr<CompRenderContext> context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompGeneratorJob)
};

} // namespace fervaline_engine

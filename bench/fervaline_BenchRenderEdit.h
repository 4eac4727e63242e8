#pragma once

// The Edit the render benches mix: one clip per input WAV, each on its own track with the gain
// and pan of bench_RenderMixShared.h, in a project of a scratch folder.

#include "bench_RenderMixShared.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <memory>

namespace render_bench
{
    struct BenchEdit
    {
        fervaline_engine::Project::Ptr project;     // null when the project or an input failed
        juce::File editFile;
        double longestSeconds = 0.0;
    };

    /** Writes the project and the Edit into the work folder. Effects puts the equaliser (four
        bands on) and the compressor on every track. */
    inline BenchEdit writeBenchEdit (const juce::File& work, const juce::Array<juce::File>& inputs, bool withEffects)
    {
        using namespace fervaline_engine;
        BenchEdit result;

        auto projectFile = work.getChildFile ("Bench/Bench.fervaline");
        projectFile.getParentDirectory().createDirectory();
        {
            Project::Ptr p = new Project (projectFile);
            p->createNewProjectId();
            p->save();
        }

        auto* pm = ProjectManager::getInstance();
        auto project = pm->addProjectToFolder (projectFile, true, -1, pm->getActiveProjectsFolder());

        if (project == nullptr || inputs.isEmpty())
            return result;

        juce::String tracks;

        for (int i = 0; i < inputs.size(); ++i)
        {
            auto item = project->createNewItem (inputs[i], "wave", inputs[i].getFileNameWithoutExtension(), {}, 5, false);

            if (item == nullptr)
                return result;

            std::unique_ptr<juce::AudioFormatReader> reader (AudioFileFormatManager::getInstance().getReadFormats().createReaderFor (inputs[i]));
            const auto seconds = reader != nullptr ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
            result.longestSeconds = juce::jmax (result.longestSeconds, seconds);

            tracks << "<TRACK mediaId=\"1/" << (i + 1) << "\"><CLIP type=\"wave\" name=\"c\" start=\"0\" length=\""
                   << seconds << "\" gain=\"" << gainDb (i) << "\" pan=\"" << pan (i)
                   << "\" source=\"" << item->getID().toString() << "\"/>";

            if (withEffects)
                tracks << "<FILTER type=\"4bandEq\" loGain=\"3\" midGain1=\"-4\" midGain2=\"2\" hiGain=\"-3\"/>"
                          "<FILTER type=\"compressor\" attack=\"5\"/>";

            tracks << "</TRACK>";
        }

        result.editFile = work.getChildFile ("Bench/bench.fervalineedit");
        result.editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\""
                                         + juce::String (decibelsToFaderPosition (0.0f), 7) + "\"/></MASTERVOLUME>" + tracks + "</EDIT>");
        result.project = project;
        return result;
    }
}

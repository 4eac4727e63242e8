/*
 * Renders an Edit to a file, or runs it just to measure its level. render and getMagnitude follow
 * one pattern: stop the transports, deinitialise the Edit's filters, build a graph, hand it to a
 * RenderTask on the stack, run that under a progress bar and deinitialise the filters again. After
 * a render to a file, the result is either listed in the Edit's project or explained to the user.
 * checkDestination stands apart: it asks about overwriting and clears the way, which render itself
 * doesn't do.
 */
#include "fervaline_Renderer.h"
#include "fervaline_RenderTask.h"
#include "fervaline_RenderingGraph.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace fervaline_engine
{

void deinitialiseAllFilters (Edit& edit)
{
    for (auto* f : edit.getAllFilters (true))
        f->deinitialiseFilter();
}

juce::String Renderer::describeRender (const Edit& edit)
{
    return TRANS ("Rendered from edit") + " \"" + edit.getName() + "\" " + TRANS ("On") + " "
            + juce::Time::getCurrentTime().toString (true, true, true, false);
}

namespace
{
    /** Adds the rendered file to the Edit's project, or says why not; the item or null. */
    ProjectItem::Ptr addToProject (const Renderer::Parameters& p, Renderer::RenderTask& task)
    {
        auto& services = ApplicationServices::get();
        auto project = p.edit->findOwningProject();

        if (project == nullptr)
        {
            // Nowhere to list it: the file stays where it was written.
            if (task.errorMessage.isNotEmpty())
                services.showBubbleMessage (task.errorMessage);

            return {};
        }

        if (project->isReadOnly())
        {
            services.showBubbleMessage (TRANS ("Couldn't add the new file to the project (because this project is read-only)"));
            return {};
        }

        if (task.errorMessage.isNotEmpty())
        {
            // A file left from before this render is not this render's to delete.
            if (task.hasWrittenDestination())
                p.outputFile.deleteFile();

            services.showBubbleMessage (task.errorMessage);
            return {};
        }

        // Reached only when the task left no errorMessage and the project can be changed. The item
        // is named after the file without its extension, and writeMidiFile picks its type.
        return project->createNewItem (p.outputFile, p.writeMidiFile ? "midi" : "wave",
                                       p.outputFile.getFileNameWithoutExtension().trim(),
                                       Renderer::describeRender (*p.edit), p.itemCategory, true);
    }
}

//==============================================================================
ProjectItem::Ptr Renderer::render (const juce::String& taskDescription, const Parameters& p)
{
    FERVALINE_CRASH_TRACER
    jassert (p.edit != nullptr);

    if (p.edit == nullptr)
        return {};

    // The filters belong to the Edit and serve playback too, so playback has to stop before they
    // are deinitialised.
    TransportControl::stopAllTransports (true);
    deinitialiseAllFilters (*p.edit);

    if (p.tracksToRender.isZero())
        return {};

    // A directory or a file without write access is refused here without a message, before a graph
    // is built. An empty outputFile passes this test.
    if (p.outputFile != juce::File() && (p.outputFile.isDirectory()
                                          || (p.outputFile.existsAsFile() && ! p.outputFile.hasWriteAccess())))
        return {};

    auto* graph = createRenderingAudioNode (p);

    if (graph == nullptr)
    {
        ApplicationServices::get().showBubbleMessage (TRANS ("Couldn't render, as the selected region was empty"));
        return {};
    }

    ProjectItem::Ptr result;

    {
        // The task takes the graph over and deletes it at the end of this scope, so graph must not
        // be used or deleted here.
        RenderTask task (taskDescription, p, graph);
        ApplicationServices::get().runTaskWithProgressBar (task);
        deinitialiseAllFilters (*p.edit);

        // addToProject tells the task's failure itself; otherwise it is told here, once.
        if (p.itemCategory != 0 && p.outputFile.existsAsFile())
            result = addToProject (p, task);
        else if (task.errorMessage.isNotEmpty())
            ApplicationServices::get().showBubbleMessage (task.errorMessage);
    }

    // Null doesn't have to mean failure: with itemCategory 0 or no owning project, a render that
    // worked returns null as well.
    return result;
}

float Renderer::getMagnitude (const juce::String& taskDescription, Edit& edit, juce::Range<double> range,
                              const juce::BigInteger& tracksToCheck, bool useRMS, int blockSize)
{
    FERVALINE_CRASH_TRACER

    TransportControl::stopAllTransports (true);
    deinitialiseAllFilters (edit);

    if (tracksToCheck.isZero())
        return 0.0f;

    CreateAudioNodeParams options;
    // Only a pointer to the caller's set is kept; the set outlives the graph because the task ends
    // inside this function.
    options.allowedTracks = &tracksToCheck;
    options.forRendering = true;
    options.includePlugins = true;
    options.addAntiDenormalNoise = shouldAddAntiDenormalNoise();

    float result = 0.0f;

    if (auto* graph = createRenderingAudioNode (options, edit, true))
    {
        // No outputFile is set, since just the level is wanted.
        Parameters p;
        p.edit = &edit;
        p.outputFormat = AudioFileFormatManager::getInstance().getWavFormat();
        p.blockSize = blockSize;
        p.timeRange = range;
        p.antiDenormalNoise = options.addAntiDenormalNoise;

        RenderTask task (taskDescription, p, graph);
        ApplicationServices::get().runTaskWithProgressBar (task);
        // The levels are read from task.params because the task works on its own copy; p still has
        // its starting values. With no tracks or no graph the result is 0.
        result = useRMS ? task.params.measuredRms : task.params.measuredPeak;
    }

    deinitialiseAllFilters (edit);
    return result;
}

bool Renderer::checkDestination (const juce::File& file)
{
    auto& services = ApplicationServices::get();

    if (file.isDirectory() || (file.existsAsFile() && ! file.hasWriteAccess()))
    {
        services.showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Couldn't render"),
                                 TRANS ("Couldn't write to this file - check that it's not read-only and that you have permission to access it"));
        return false;
    }

    // Creating a directory that already exists counts as success, so this fails only when the
    // folder can't be made.
    if (file.getParentDirectory().createDirectory().failed())
    {
        services.showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Rendering"),
                                 TRANS ("Couldn't render - couldn't create the directory specified"));
        return false;
    }

    if (file.exists())
    {
        // The path is put in after translation, so each language can place XZZX where it fits and
        // the lookup text stays constant.
        const auto question = TRANS ("The file\n\nXZZX\n\nalready exists - are you sure you want to overwrite it?")
                                .replace ("XZZX", file.getFullPathName());

        if (! services.showOkCancelBox (TRANS ("Rendering"), question, TRANS ("Overwrite"), TRANS ("Cancel")))
            return false;
    }

    // deleteFile also returns true when there was no file, and hasWriteAccess then tests the
    // parent directory. Success means the old file is already gone, so call this just before the
    // render, not while the user is still choosing.
    if (file.deleteFile() && file.hasWriteAccess())
        return true;

    services.showMessageBox (ApplicationServices::BoxType::warning, TRANS ("Rendering"),
                             TRANS ("Couldn't render - the file chosen didn't have write permission"));
    return false;
}

} // namespace fervaline_engine

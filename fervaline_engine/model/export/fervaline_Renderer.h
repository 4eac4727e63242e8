#pragma once

#include <fervaline_engine/project/fervaline_ProjectItem.h>

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

class Edit;

//==============================================================================
/**
    Renders part of an Edit to an audio or MIDI file without the audio device: the modal entry
    points that run a RenderTask with the application's progress display, the level measurement
    that renders without writing, and the check of a destination that render jobs run first.

    Message thread only (these block it while the task runs on its own thread). The record the
    renders take is Renderer::Parameters (fervaline_RendererParameters.h), the job is
    Renderer::RenderTask (fervaline_RenderTask.h).
*/
class Renderer
{
public:
    struct Parameters;
    class RenderTask;

    /** Renders with a progress display and makes the file a project item of the Edit's project
        when the parameters ask for one (itemCategory not 0); that item, or null. */
    static ProjectItem::Ptr render (const juce::String& taskDescription, const Parameters&);

    /** The peak (or the average RMS) level, linear, of the tracks over the range, rendered
        through every plug-in and the master section without writing a file; 0 with no track. */
    static float getMagnitude (const juce::String& taskDescription, Edit&, juce::Range<double> range,
                               const juce::BigInteger& tracksToCheck, bool useRMS, int blockSize);

    /** Makes sure a render may write the file: not a folder or read-only, its folder made, the
        user agreeing to overwrite an existing file (which is then deleted). Shows the reason
        when not. */
    static bool checkDestination (const juce::File&);

    /** The description of a project item rendered from the Edit: "Rendered from edit", the
        Edit's name in quotes, "On" and the date and time now. */
    static juce::String describeRender (const Edit&);

private:
    Renderer() = delete;
};

/** Deinitialises every plug-in of the Edit (master, racks and all), so that playback prepares
    them afresh after a render has prepared them for itself. Message thread. */
void deinitialiseAllFilters (Edit&);

} // namespace fervaline_engine

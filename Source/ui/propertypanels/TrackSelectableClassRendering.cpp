/*
 * Renders a list of tracks through the export dialog and puts the outcome into the Edit. The track
 * list is settled and checked first, then the options are filled in, and only then are the view's
 * marks changed. The dialog writes its outcome into the request, which applyTrackRender reads as
 * soon as the dialog call returns. The saved marks go back last.
 */
#include "TrackSelectableClass.h"
#include "TrackPanelMenus.h"
#include "../edit/GeneralExporter.h"
#include "../edit/RenderRequest.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>

using namespace fervaline_engine;

juce::Result TrackSelectableClass::renderTracks (const juce::Array<Track*>& tracksToRender, bool replace,
                                                 double start, double end, EditViewState& view)
{
    // From here on the settled list is used, not the caller's.
    const auto tracks = TrackPanelMenus::getTracksToRender (tracksToRender);

    if (tracks.isEmpty() || tracks.getFirst() == nullptr)
        return juce::Result::fail (TRANS ("No valid tracks to render"));

    const auto savedIn = view.markIn.get(), savedOut = view.markOut.get();

    // The range checked is the one rendered: the marks are only borrowed for it.
    if (! checkTracksRenderable (tracks, start, end))
        return juce::Result::fail ({});

    auto options = RenderOptions::createForTrackRender (tracks, replace ? RenderOptions::replaceTrack : RenderOptions::addTrack);
    options->setFormat (RenderOptions::wavFormat);

    // The device manager may not exist yet, and asking for a rate must not create it.
    auto* devices = DeviceManager::getInstanceWithoutCreating();
    options->setSampleRate (devices != nullptr ? juce::roundToInt (devices->getSampleRate()) : 44100);
    options->renderBitDepth = 16;
    options->renderFilter = false;
    options->renderMarkedRegion = true;
    // Comes after the last setting, since a hash taken earlier would miss later changes.
    options->recomputeHash();

    // The options move into the request here, so later code must reach them through
    // request.options.
    RenderRequest request (std::move (options));

    // These settings are the render's own: the dialog neither replaces them with the user's
    // last ones nor stores them as those.
    request.rememberSettings = false;

    view.setMarkInAndOut (start, end);
    GeneralExporter::showExportDialog (true, view, &request);
    applyTrackRender (request, view, { start, end });
    view.setMarkInAndOut (savedIn, savedOut);

    return juce::Result::ok();
}

void TrackSelectableClass::applyTrackRender (RenderRequest& request, EditViewState& view, juce::Range<double> range)
{
    // An empty result list leaves the Edit untouched; of several items only the first is placed.
    if (request.options != nullptr && ! request.resultItems.isEmpty())
        request.options->applyRenderToEdit (view, request.resultItems.getFirst(), range.getStart(), range.getEnd());
}

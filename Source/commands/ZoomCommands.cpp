/*
 * Serves the zoom commands from one static table of rows, so listing, describing and performing
 * them draw on the same data. perform looks up the row and the current view, then passes the view
 * to the row's function; plain zoom in and out ignore it and go through EditCommands, the others
 * change the view directly. The track fit also needs a height in pixels, which it gets by
 * searching the desktop's component trees for the window showing that view.
 */
#include "ZoomCommands.h"
#include "../ui/edit/StripWindow.h"
#include "../ui/edit/TrackComponentHolder.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_EditCommands.h>

using namespace fervaline_engine;

namespace
{
    // shortName is registered as the command's short name and name as its description.
    struct Row
    {
        juce::CommandID id;
        const char* shortName;
        const char* name;
        std::function<void (EditViewState&)> run;
    };

    // Zooming out uses the reciprocal, so a step in and a step out cancel: a height of 100 scaled
    // by 1.1 gives 110, and 110 / 1.1 gives 100 again.
    constexpr float trackZoomStep = 1.1f;

    /** The track area height of an edit window showing the view (0 when none is shown). */
    int findTrackAreaHeight (EditViewState& view)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            // A breadth-first walk: children join the back of the list while the front is taken
            // next, so components nearer the window's root are tested first.
            juce::Array<juce::Component*> pending { desktop.getComponent (i) };

            while (! pending.isEmpty())
            {
                auto* c = pending.removeAndReturn (0);

                // Views are compared by address; a StripWindow showing another view is passed
                // over, and its children are still searched.
                if (auto* w = dynamic_cast<StripWindow*> (c))
                    if (&w->getEditViewState() == &view)
                        return w->getTrackStack().getHeight();

                for (auto* child : c->getChildren())
                    pending.add (child);
            }
        }

        return 0;
    }

    const std::vector<Row>& getRows()
    {
        static const std::vector<Row> rows =
        {
            { ZoomCommands::zoomIn,          "zoomIn",          "Zoom in",
              [] (EditViewState&) { EditCommands::zoomIn(); } },
            { ZoomCommands::zoomOut,         "zoomOut",         "Zoom out",
              [] (EditViewState&) { EditCommands::zoomOut(); } },
            { ZoomCommands::zoomToFit,       "zoomToFit",       "Zoom out to fit the entire edit on-screen",
              [] (EditViewState& v) { v.zoomToShowWholeEdit(); } },
            { ZoomCommands::zoomTracksIn,    "zoomTracksIn",    "Vertical zoom-in",
              [] (EditViewState& v) { v.scaleAllTrackHeights (trackZoomStep); } },
            { ZoomCommands::zoomTracksOut,   "zoomTracksOut",   "Vertical zoom-out",
              [] (EditViewState& v) { v.scaleAllTrackHeights (1.0f / trackZoomStep); } },
            { ZoomCommands::zoomToFitTracks, "zoomToFitTracks", "Rescale all tracks to fit on-screen",
              [] (EditViewState& v)
              {
                  // A height of 0 means no matching window or one not laid out yet. The fit is
                  // then skipped, though perform still returns true.
                  if (auto height = findTrackAreaHeight (v); height > 0)
                      v.fitTracksToHeight (height);
              } },
        };

        return rows;
    }

    // The pointer leads into the static table, so it stays valid after the call.
    const Row* findRow (juce::CommandID id)
    {
        for (auto& r : getRows())
            if (r.id == id)
                return &r;

        return nullptr;
    }
}

ZoomCommands::ZoomCommands() = default;
ZoomCommands::~ZoomCommands() = default;

void ZoomCommands::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    for (auto& r : getRows())
        ids.add (r.id);
}

void ZoomCommands::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (auto* r = findRow (id))
        info.setInfo (r->shortName, r->name, "Moving/Zooming Controls", 0);
}

bool ZoomCommands::perform (const InvocationInfo& invocation)
{
    auto* r = findRow (invocation.commandID);
    auto* view = EditCommands::getCurrentViewState();

    // Without a current view even a known command counts as not handled, since the rows' functions
    // take the view by reference.
    if (r == nullptr || view == nullptr)
        return false;

    r->run (*view);
    return true;
}

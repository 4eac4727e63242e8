#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine
{
    class Edit;
    class EditViewState;
    class SelectionManager;
    class Track;
}

//==============================================================================
/**
    Something of the edit window that dragged clips, files, presets and plug-ins can be dropped
    on: the track stack's empty area or one track's lane. Each target answers six hooks: how its
    x maps to time, its component and track, where drops are allowed and which kind of clip a
    new-clip drag makes there.

    The least the track stack and the lanes need: the hooks and the drag-over flag. The drop
    handling itself (drag enter, move, exit, drop, the indicator) is the drop target's own work.
    Message thread only.
*/
class TrackDragTarget
{
public:
    TrackDragTarget (fervaline_engine::EditViewState&, fervaline_engine::SelectionManager*);
    virtual ~TrackDragTarget();

    virtual double xToTime (int x) = 0;
    virtual int timeToX (double time) = 0;
    virtual juce::Component& getComponent() = 0;
    virtual fervaline_engine::Track* getTrack() = 0;
    virtual bool isDropAllowedAt (int x, int y) = 0;

    /** The clip kind a new-clip drag makes here (0: the default kind). */
    virtual int getDefaultNewClipType() = 0;

    bool isDragOver() const noexcept                    { return dragIsOver; }

    /** Draws where a drag would land; nothing while no drag is over the target. */
    void drawDropIndicator (juce::Graphics&)            {}

protected:
    fervaline_engine::EditViewState& viewState;
    fervaline_engine::Edit& edit;
    fervaline_engine::SelectionManager* selectionManager;
    bool dragIsOver = false;

private:
    JUCE_DECLARE_NON_COPYABLE (TrackDragTarget)
};

#include "TrackDragTarget.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>

TrackDragTarget::TrackDragTarget (fervaline_engine::EditViewState& v, fervaline_engine::SelectionManager* sm)
    : viewState (v), edit (v.edit), selectionManager (sm)
{
}

TrackDragTarget::~TrackDragTarget() = default;

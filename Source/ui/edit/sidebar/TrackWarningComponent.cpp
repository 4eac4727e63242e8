#include "TrackWarningComponent.h"
#include "ui/edit/TrackComponent.h"

void TrackWarningComponent::mouseDown (const juce::MouseEvent& e)
{
    // The row's own press handling, not its selection rule alone: the row also notes whether the
    // press changed the selection, so that the release (passed on as well) does not click again.
    if (auto* row = dynamic_cast<TrackComponent*> (getParentComponent()))
        row->mouseDown (e.getEventRelativeTo (row));
}

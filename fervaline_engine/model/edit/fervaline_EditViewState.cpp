#include "fervaline_EditViewState.h"
#include "fervaline_Edit.h"

namespace fervaline_engine
{

EditViewState::EditViewState (Edit& e) : edit (e) {}
EditViewState::~EditViewState() = default;

void EditViewState::initialise (const juce::ValueTree& v)
{
    state = v;
    markerMode.referTo (state, IDs::markerMode, nullptr, 0);
    cursorPosition.referTo (state, IDs::cursorpos, nullptr, 0.0);
    viewLeft.referTo (state, IDs::viewleft, nullptr, 0.0);
    viewRight.referTo (state, IDs::viewright, nullptr, 37.0);
    markIn.referTo (state, IDs::markIn, nullptr, 0.0);
    markOut.referTo (state, IDs::markOut, nullptr, 0.0);
}

} // namespace fervaline_engine

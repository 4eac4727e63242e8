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
}

} // namespace fervaline_engine

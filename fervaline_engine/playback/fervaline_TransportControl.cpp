#include "fervaline_TransportControl.h"
#include "../model/edit/fervaline_Edit.h"

namespace fervaline_engine
{

TransportControl::TransportControl (Edit& e, EditViewState& v)
    : edit (e), viewState (v)
{
    juce::ignoreUnused (viewState);
}

TransportControl::~TransportControl() = default;

bool TransportControl::canPlay() const
{
    return (edit.getOpenFlags() & Edit::noPlayback) == 0;
}

} // namespace fervaline_engine

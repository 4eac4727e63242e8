#include "fervaline_RackFilterTypeList.h"

namespace fervaline_engine
{

RackFilterTypeList::RackFilterTypeList (Edit& e) : edit (e) {}
RackFilterTypeList::~RackFilterTypeList() = default;

void RackFilterTypeList::initialise (const juce::ValueTree& v)
{
    juce::ignoreUnused (edit);
    state = v;
}

} // namespace fervaline_engine

#include "fervaline_RackFilterTypeList.h"
#include "../utilities/fervaline_ErrorLog.h"

namespace fervaline_engine
{

RackFilterTypeList::RackFilterTypeList (Edit& e) : edit (e) {}
RackFilterTypeList::~RackFilterTypeList() = default;

void RackFilterTypeList::initialise (const juce::ValueTree& v)
{
    juce::ignoreUnused (edit);
    state = v;
}

bool RackFilterTypeList::importRackFiles (const juce::Array<juce::File>& files)
{
    // A rack file names plug-ins to load; nothing is loaded from one before the rack framework
    // can resolve them through the known-plug-in list.
    for (auto& f : files)
        logError ("Rack file not imported (racks are not supported yet): " + f.getFullPathName());

    return files.isEmpty();
}

} // namespace fervaline_engine

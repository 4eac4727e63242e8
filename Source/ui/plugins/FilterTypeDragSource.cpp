/*
 * Makes a new plug-in for each copying request from stored values, so the FilterType it was built
 * from need not outlive the constructor.
 */
#include "FilterTypeDragSource.h"

#include "ui/edit/filtercomponents/FilterType.h"

using namespace fervaline_engine;

FilterTypeDragSource::FilterTypeDragSource (const FilterType& t)
    : description (t.description), type (t.type), fromPluginList (t.fromPluginList)
{
}

AudioFilter::Ptr FilterTypeDragSource::getFilter (Edit& edit, int, bool allowCopy)
{
    if (! allowCopy)
        return {};

    return FilterType (description, type, fromPluginList).createFilter (edit);
}

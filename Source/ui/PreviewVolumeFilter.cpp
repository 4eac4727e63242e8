/*
 * Builds preview volume plug-ins from saved state and keeps them registered with PreviewVolume
 * between construction and destruction, with the slot already read when they register.
 */
#include "PreviewVolumeFilter.h"
#include "PreviewVolume.h"

using namespace fervaline_engine;

const juce::Identifier PreviewVolumeFilter::previewIndexProperty ("previewIndex");

PreviewVolumeFilter::PreviewVolumeFilter (const FilterCreationInfo& info)
    : VolumeAndPanFilter (info),
      previewSlot ((int) info.state.getProperty (previewIndexProperty, 0))
{
    if (auto* volume = PreviewVolume::getInstance())
        volume->addFilter (this);
}

PreviewVolumeFilter::~PreviewVolumeFilter()
{
    // A plug-in released after PreviewVolume has gone must not bring it back, so nothing is
    // created here.
    if (auto* volume = PreviewVolume::getInstanceWithoutCreating())
        volume->removeFilter (this);
}

AudioFilter::Ptr PreviewVolumeFilter::createFor (const FilterCreationInfo& info)
{
    if (info.state.getProperty ("type").toString() == typeName)
        return new PreviewVolumeFilter (info);

    return {};
}

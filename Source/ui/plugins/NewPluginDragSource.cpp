/*
 * Makes a new plug-in from a library key, either for a drop or directly from a description. Both
 * ways end in getFilter, so they give the same plug-in with the same tempo setting.
 */
#include "NewPluginDragSource.h"
#include "PluginLibrary.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_TempoRemapSettings.h>

using namespace fervaline_engine;

NewPluginDragSource::NewPluginDragSource (const juce::String& key)  : identifier (key) {}

AudioFilter::Ptr NewPluginDragSource::getFilter (Edit& edit, int kind, bool allowCopy)
{
    if (kind == 1 || ! allowCopy)
        return {};

    AudioFilter::Ptr filter;

    // The known list is tried first: a match is created as a VSTPlugin from its full description,
    // and any other key is passed on as the plug-in's type name.
    if (auto known = FilterManager::getInstance()->getKnownPluginList().getTypeForIdentifierString (identifier))
        filter = edit.getPluginCache().createNewFilter (VSTPlugin::getPluginName(), *known);
    else
        filter = edit.getPluginCache().createNewFilter (identifier, {});

    if (filter != nullptr && getTempoRemapSettings().get (TempoRemapSettings::Option::pluginAutomation))
        filter->remapOnTempoChange = true;

    return filter;
}

juce::var createNewPluginDragDescription (const juce::String& libraryKey)
{
    // The var takes a counted reference to the new object, which lives as long as some var refers
    // to it.
    return juce::var (new NewPluginDragSource (libraryKey));
}

AudioFilter::Ptr createPluginFromDescription (Edit& edit, const juce::PluginDescription& description)
{
    // The source is a temporary: only the plug-in it returns outlives this line.
    return NewPluginDragSource (PluginLibrary::getPluginLibraryKey (description)).getFilter (edit, 0, true);
}

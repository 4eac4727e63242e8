#include "NewPluginDragSource.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;

NewPluginDragSource::NewPluginDragSource (const juce::String& key)  : identifier (key) {}

AudioFilter::Ptr NewPluginDragSource::getFilter (Edit& edit, int kind, bool allowCopy)
{
    if (kind == 1 || ! allowCopy)
        return {};

    juce::PluginDescription description;

    if (auto known = FilterManager::getInstance()->getKnownPluginList().getTypeForIdentifierString (identifier))
        description = *known;

    auto type = description.fileOrIdentifier.isNotEmpty() ? juce::String ("vst") : identifier;
    return edit.getPluginCache().createNewFilter (type, description);
}

juce::var createNewPluginDragDescription (const juce::String& libraryKey)
{
    return juce::var (new NewPluginDragSource (libraryKey));
}

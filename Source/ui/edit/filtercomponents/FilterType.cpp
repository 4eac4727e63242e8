/*
 * Ties a plug-in description to what the chooser needs of it: a row, an icon, a unique name and,
 * once chosen, a new plug-in from the Edit's cache. The type string and the description go to the
 * cache together, while fromPluginList steers which icon is picked. The free createIconDrawable()
 * makes menu pictures from outlines.
 */
#include "FilterType.h"
#include "FilterTreeComponent.h"

#include "ui/ColourVariables.h"
#include "ui/PredefinedGraphics.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>

using namespace fervaline_engine;

FilterType::FilterType (const juce::PluginDescription& d, const juce::String& t, bool fromList)
    : description (d), type (t), fromPluginList (fromList)
{
}

AudioFilter::Ptr FilterType::createFilter (Edit& edit) const
{
    return edit.getPluginCache().createNewFilter (type, description);
}

juce::String FilterType::getUniqueName() const
{
    // A rack preset's identifier already serves as its unique name; other types get the string
    // JUCE builds from the description.
    if (description.fileOrIdentifier.startsWith ("rackpreset::"))
        return description.fileOrIdentifier;

    return description.createIdentifierString();
}

const juce::Drawable* FilterType::getIcon() const
{
    auto& graphics = PredefinedGraphics::getInstance();

    if (fromPluginList)
    {
        if (description.pluginFormatName.containsIgnoreCase ("AudioUnit"))
            return graphics.audioUnitIcon.get();

        if (description.pluginFormatName.containsIgnoreCase ("vst3"))
            return graphics.vst3Icon.get();

        // A list entry whose format name holds neither "AudioUnit" nor "vst3" ends here.
        return graphics.vstIcon.get();
    }

    if (type.equalsIgnoreCase ("rack"))
        return graphics.rackIcon.get();

    return graphics.pluginFormatIcon.get();
}

std::unique_ptr<juce::Drawable> FilterType::createIconDrawable() const
{
    // The :: is needed: without it the name finds this member, which takes no argument.
    return ::createIconDrawable (getIcon());
}

std::unique_ptr<juce::Component> FilterType::createItemComponent()
{
    return std::make_unique<FilterTreeComponent> (this, description.name);
}

std::unique_ptr<juce::Drawable> createIconDrawable (const juce::Drawable* outline)
{
    if (outline == nullptr)
        return {};

    auto path = std::make_unique<juce::DrawablePath>();
    path->setPath (outline->getOutlineAsPath());
    path->setFill (textColour);
    return path;
}

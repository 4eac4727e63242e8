#pragma once

#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace fervaline_engine { class Edit; }

//==============================================================================
/**
    One choosable plug-in type, a leaf of the chooser's tree: the description the factory gets,
    the type string it is made by ("vst" for the known list's plug-ins, "rack" for racks and rack
    presets, the built-in type name otherwise) and whether it came from the known list.

    Owned by its FilterSubset; message thread only.
*/
class FilterType  : public juce::TreeViewItem
{
public:
    FilterType (const juce::PluginDescription&, const juce::String& type, bool fromPluginList);

    juce::PluginDescription description;
    const juce::String type;
    const bool fromPluginList;

    /** A new plug-in from the Edit's cache for this type, in no chain yet; null when the
        factory makes nothing. What the (type, identifier) pair means is the factory's. */
    fervaline_engine::AudioFilter::Ptr createFilter (fervaline_engine::Edit&) const;

    /** The shared outline of the type's kind: AudioUnit, VST3 or VST for the known list's
        plug-ins (by format name), the rack icon for racks, the built-in icon otherwise. May be
        null when the graphic is missing. */
    const juce::Drawable* getIcon() const;

    /** The type's icon as a new drawable for a menu item (null when there is none). */
    std::unique_ptr<juce::Drawable> createIconDrawable() const;

    //==============================================================================
    bool mightContainSubItems() override                    { return false; }
    juce::String getUniqueName() const override;
    int getItemWidth() const override                       { return -1; }
    int getItemHeight() const override                      { return 18; }
    bool canBeSelected() const override                     { return true; }
    std::unique_ptr<juce::Component> createItemComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterType)
};

/** The drawable an outline makes for menus, filled with the text colour of the container
    background; null for a null outline. */
std::unique_ptr<juce::Drawable> createIconDrawable (const juce::Drawable* outline);

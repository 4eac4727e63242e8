#include "PluginLibrary.h"

#include "ui/edit/filtercomponents/BuiltInPluginTypes.h"
#include "ui/edit/filtercomponents/PluginChooserSettings.h"

#include <fervaline_engine/plugins/fervaline_FilterManager.h>

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    const juce::Identifier pluginNode ("PLUGIN"), idStringProperty ("idString"), tagsProperty ("tags"),
                           disabledProperty ("disabled"), nameProperty ("name"), formatProperty ("format"),
                           categoryProperty ("category"), manufacturerProperty ("manufacturer");
}

PluginLibrary::PluginLibrary()
{
    if (auto xml = GlobalFunctions::getUserSettingNode (PluginChooserSettings::pluginLibraryState))
        if (auto stored = juce::ValueTree::fromXml (*xml); stored.hasType ("PLUGINS"))
            storedState = stored;

    setLibraryTree (juce::ValueTree ("PLUGINS"));

    knownList = &FilterManager::getInstance()->getKnownPluginList();

    rebuildPluginTree();

    if (knownList != nullptr)
        knownList->addChangeListener (this);

    addChangeListener (this);
}

PluginLibrary::~PluginLibrary()
{
    removeChangeListener (this);

    // The plug-in manager goes at shut-down and may go first.
    if (knownList != nullptr && FilterManager::getInstanceWithoutCreating() != nullptr)
        knownList->removeChangeListener (this);

    if (auto xml = storedState.createXml())
        GlobalFunctions::setUserSettingNode (PluginChooserSettings::pluginLibraryState, *xml);
}

juce::String PluginLibrary::getPluginLibraryKey (const juce::PluginDescription& d)
{
    if (d.pluginFormatName == BuiltInPluginTypes::internalFormatName && d.uniqueId == 0)
        return d.fileOrIdentifier;

    return d.createIdentifierString();
}

void PluginLibrary::rebuildPluginTree()
{
    // Tags set since the last change message would be lost with the old nodes.
    storeUserChanges();
    state.removeAllChildren (nullptr);

    auto descriptions = getBuiltInPluginDescriptions();

    if (knownList != nullptr)
        descriptions.addArray (knownList->getTypes());

    for (auto& d : descriptions)
    {
        const auto key = getPluginLibraryKey (d);
        juce::ValueTree node (pluginNode);
        node.setProperty (nameProperty, d.name, nullptr)
            .setProperty (formatProperty, d.pluginFormatName, nullptr)
            .setProperty (categoryProperty, d.category, nullptr)
            .setProperty (manufacturerProperty, d.manufacturerName, nullptr)
            .setProperty (idStringProperty, key, nullptr);

        auto stored = storedState.getChildWithProperty (idStringProperty, key);

        if (auto tags = stored[tagsProperty].toString(); tags.isNotEmpty())
            node.setProperty (tagsProperty, tags, nullptr);

        if ((bool) stored[disabledProperty])
            node.setProperty (disabledProperty, true, nullptr);

        state.appendChild (node, nullptr);
    }
}

juce::Array<juce::ValueTree> PluginLibrary::getAllEntries() const
{
    juce::Array<juce::ValueTree> entries;

    for (auto child : state)
        entries.add (child);

    return entries;
}

juce::StringArray PluginLibrary::getDisabledPlugins() const
{
    juce::StringArray keys;

    for (auto child : state)
        if ((bool) child[disabledProperty])
            keys.add (child[idStringProperty].toString());

    return keys;
}

juce::ValueTree PluginLibrary::findPluginState (const juce::String& key) const
{
    return state.getChildWithProperty (idStringProperty, key);
}

namespace
{
    void fillCustomFolder (juce::KnownPluginList::PluginTree& folder, const juce::ValueTree& menu,
                           const juce::Array<juce::PluginDescription>& known, const juce::StringArray& ids)
    {
        for (auto child : menu)
        {
            if (child.getNumChildren() > 0)
            {
                auto* sub = folder.subFolders.add (new juce::KnownPluginList::PluginTree());
                sub->folder = child[nameProperty].toString();
                fillCustomFolder (*sub, child, known, ids);
            }
            else if (auto index = ids.indexOf (child[idStringProperty].toString()); index >= 0)
            {
                folder.plugins.add (known.getReference (index));
            }
        }
    }
}

std::unique_ptr<juce::KnownPluginList::PluginTree> PluginLibrary::createCustomPluginTree() const
{
    auto tree = std::make_unique<juce::KnownPluginList::PluginTree>();
    auto known = knownList != nullptr ? knownList->getTypes() : juce::Array<juce::PluginDescription>();
    juce::StringArray ids;

    for (auto& d : known)
        ids.add (d.createIdentifierString());

    if (customPluginMenu.isValid())
        fillCustomFolder (*tree, customPluginMenu, known, ids);

    return tree;
}

bool PluginLibrary::isTagProperty (const juce::ValueTree& node, const juce::Identifier& property)
{
    return node.hasType (pluginNode) && (property == tagsProperty || property == disabledProperty);
}

bool PluginLibrary::isTaggedItem (const juce::ValueTree&, const juce::ValueTree& child)
{
    return child.hasType (pluginNode)
            && (child[tagsProperty].toString().isNotEmpty() || (bool) child[disabledProperty]);
}

void PluginLibrary::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == knownList)
        rebuildPluginTree();
    else if (source == this)
        storeUserChanges();
}

void PluginLibrary::storeUserChanges()
{
    bool changed = false;

    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto node = state.getChild (i);
        const auto key = node[idStringProperty].toString();
        const auto tags = node[tagsProperty].toString();
        const bool disabled = node[disabledProperty];
        auto stored = storedState.getChildWithProperty (idStringProperty, key);

        if (tags.isNotEmpty() || disabled)
        {
            if (! stored.isValid())
            {
                stored = juce::ValueTree (pluginNode);
                stored.setProperty (idStringProperty, key, nullptr);
                storedState.appendChild (stored, nullptr);
            }

            if (stored[tagsProperty].toString() != tags || (bool) stored[disabledProperty] != disabled
                 || ! stored.hasProperty (disabledProperty))
            {
                stored.setProperty (tagsProperty, tags, nullptr);
                stored.setProperty (disabledProperty, disabled, nullptr);
                changed = true;
            }
        }
        else if (stored.isValid())
        {
            storedState.removeChild (stored, nullptr);
            changed = true;
        }
    }

    if (changed)
        if (auto xml = storedState.createXml())
            GlobalFunctions::setUserSettingNode (PluginChooserSettings::pluginLibraryState, *xml);
}

juce::File PluginLibrary::getPluginImagesFolder()
{
    return GlobalFunctions::getAppDataFolder().getChildFile ("Plugin Images");
}

juce::String PluginLibrary::getLibraryKey (const juce::PluginDescription& d)
{
    return juce::File::createLegalFileName (d.createIdentifierString());
}

juce::File PluginLibrary::getThumbnail (const juce::PluginDescription& d)
{
    return getPluginImagesFolder().getChildFile (getLibraryKey (d) + ".png");
}

juce::String PluginLibrary::saveThumbnail (const juce::PluginDescription& d, const juce::Image& image)
{
    if (! image.isValid())
        return {};

    const auto size = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .appliedTo (image.getBounds().toFloat(), { 0.0f, 0.0f, (float) thumbnailSize, (float) thumbnailSize })
                          .toNearestInt();
    const auto picture = image.rescaled (juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()),
                                         juce::Graphics::mediumResamplingQuality);

    auto file = getThumbnail (d);
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream out (file, 16384);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (picture, out))
    {
        logError ("could not write the picture of \"" + d.name + "\" to " + file.getFullPathName());
        return {};
    }

    return file.getFullPathName();
}

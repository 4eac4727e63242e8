/*
 * Keeps the list of plug-ins with the user's tags and disabled flags, and their pictures. The tree
 * in state has a node for each plug-in known now; storedState has only what goes to the user
 * settings, including entries of plug-ins that are absent now. A change of the known list rebuilds
 * state and copies the stored tags onto it, and a change message of the library itself carries
 * edits back through storeUserChanges. Both trees are looked up by library key through a map of
 * their own.
 */
#include "PluginLibrary.h"

#include "ui/edit/filtercomponents/BuiltInPluginTypes.h"
#include "ui/edit/filtercomponents/PluginChooserSettings.h"

#include <fervaline_engine/plugins/fervaline_FilterManager.h>

#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <unordered_set>

using namespace fervaline_engine;

const juce::Identifier PluginLibrary::iconProperty ("icon");
// Lets the static picture functions reach the library. It is set last in the constructor and
// cleared first in the destructor, so they never meet a half-built one.
PluginLibrary* PluginLibrary::liveInstance = nullptr;

namespace
{
    // These are also the tag and attribute names in the stored XML, so renaming one would lose
    // what users have saved.
    const juce::Identifier pluginNode ("PLUGIN"), idStringProperty ("idString"), tagsProperty ("tags"),
                           disabledProperty ("disabled"), nameProperty ("name"), formatProperty ("format"),
                           categoryProperty ("category"), manufacturerProperty ("manufacturer");
}

PluginLibrary::PluginLibrary()
{
    const auto setting = GlobalFunctions::getUserSettingNode (PluginChooserSettings::pluginLibraryState);
    // The stored tags have to be read and indexed before rebuildPluginTree, which looks each
    // plug-in up in them.
    storedState = readStoredState (setting.get());
    indexStoredState();

    setLibraryTree (juce::ValueTree ("PLUGINS"));

    knownList = &FilterManager::getInstance()->getKnownPluginList();

    rebuildPluginTree();

    if (knownList != nullptr)
        knownList->addChangeListener (this);

    // The library listens to itself: this is how edits of its tree reach storeUserChanges.
    addChangeListener (this);
    liveInstance = this;
}

PluginLibrary::~PluginLibrary()
{
    liveInstance = nullptr;
    removeChangeListener (this);

    // The plug-in manager goes at shut-down and may go first.
    if (knownList != nullptr && FilterManager::getInstanceWithoutCreating() != nullptr)
        knownList->removeChangeListener (this);

    writeSetting();
}

// Copies the key, tags and disabled flag of each entry into a new tree, so anything else in the
// setting is gone after the next write. The result is a valid tree in every case, empty when the
// value is null or cannot be used.
juce::ValueTree PluginLibrary::readStoredState (const juce::XmlElement* value)
{
    juce::ValueTree result ("PLUGINS");

    if (value == nullptr)
        return result;

    // Owns the parsed element that value points at from then on, so it has to live until the loop
    // below is done.
    std::unique_ptr<juce::XmlElement> parsed;

    // A value stored as text (a hand edit, an older form) is read like any text from outside.
    if (! value->hasTagName ("PLUGINS") && value->hasAttribute ("value"))
    {
        juce::String error;
        parsed = OutsideXml::parseXml (value->getStringAttribute ("value"), error);
        value = parsed.get();

        if (value == nullptr)
        {
            logError ("the user setting \"PLUGINS\" is not XML (" + error + "); the plug-in tags start empty");
            return result;
        }
    }

    if (! value->hasTagName ("PLUGINS"))
    {
        logError ("the user setting \"PLUGINS\" holds <" + value->getTagName() + ">, not <PLUGINS>; the plug-in tags start empty");
        return result;
    }

    std::unordered_set<juce::String, StringHash> seen;

    for (auto* e : value->getChildWithTagNameIterator ("PLUGIN"))
    {
        // An entry without a key could not be matched to a plug-in; of two with the same key the
        // first one counts.
        const auto key = e->getStringAttribute (idStringProperty);

        // A key listed twice (a hand edit) would be found once and stored twice.
        if (key.isEmpty() || ! seen.insert (key).second)
            continue;

        juce::ValueTree entry (pluginNode);
        entry.setProperty (idStringProperty, key, nullptr)
             .setProperty (tagsProperty, e->getStringAttribute (tagsProperty), nullptr)
             .setProperty (disabledProperty, e->getBoolAttribute (disabledProperty), nullptr);
        result.appendChild (entry, nullptr);
    }

    return result;
}

void PluginLibrary::indexStoredState()
{
    storedByKey.clear();

    // A ValueTree is a handle on shared data, so the map and storedState refer to the same nodes
    // and a change through one shows in the other.
    for (auto child : storedState)
        storedByKey.emplace (child[idStringProperty].toString(), child);
}

void PluginLibrary::writeSetting()
{
    // The whole stored tree is written, so tags of plug-ins missing from the current list are kept
    // until these come back.
    if (auto xml = storedState.createXml())
        GlobalFunctions::setUserSettingNode (PluginChooserSettings::pluginLibraryState, *xml);
}

// The key joins the live nodes, the stored tags and the picture file names. A change to how it is
// made would cut plug-ins off from everything saved under the old key.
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
    // The nodes are made anew and not updated: one that a caller still holds has no parent from
    // here on, and edits to it are no longer stored.
    state.removeAllChildren (nullptr);
    entriesByKey.clear();

    auto descriptions = getBuiltInPluginDescriptions();

    if (knownList != nullptr)
        descriptions.addArray (knownList->getTypes());

    for (auto& d : descriptions)
    {
        const auto key = getPluginLibraryKey (d);
        juce::ValueTree node (pluginNode);
        // The icon path is not carried over; getThumbnail sets it again when the default picture
        // exists.
        node.setProperty (nameProperty, d.name, nullptr)
            .setProperty (formatProperty, d.pluginFormatName, nullptr)
            .setProperty (categoryProperty, d.category, nullptr)
            .setProperty (manufacturerProperty, d.manufacturerName, nullptr)
            .setProperty (idStringProperty, key, nullptr);

        // Tags and flag are set only when they say something, since a missing property reads as
        // empty or false.
        if (auto stored = storedByKey.find (key); stored != storedByKey.end())
        {
            if (auto tags = stored->second[tagsProperty].toString(); tags.isNotEmpty())
                node.setProperty (tagsProperty, tags, nullptr);

            if ((bool) stored->second[disabledProperty])
                node.setProperty (disabledProperty, true, nullptr);
        }

        entriesByKey.emplace (key, node);
        state.appendChild (node, nullptr);
    }

    // findPluginState compares this count with the tree to see whether the index is out of date.
    numIndexedEntries = state.getNumChildren();
}

juce::Array<juce::ValueTree> PluginLibrary::getAllEntries() const
{
    juce::Array<juce::ValueTree> entries;

    // The array holds handles on the live nodes, so setting a property on one edits the library.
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
    // A different number of children, say 201 against 200 indexed, shows that nodes came or went
    // since the index was built.
    if (numIndexedEntries != state.getNumChildren())
        indexEntries();

    auto found = entriesByKey.find (key);

    // A node taken out while another went in leaves the count alone.
    if (found != entriesByKey.end() && found->second.getParent() != state)
    {
        indexEntries();
        found = entriesByKey.find (key);
    }

    // An unknown key gives an invalid tree. Reading a property from that is allowed and gives an
    // empty value, which isPluginEnabled relies on.
    return found != entriesByKey.end() ? found->second : juce::ValueTree();
}

// Const because it refreshes only the lookup cache. When a key occurs twice the first node is
// kept, as in rebuildPluginTree.
void PluginLibrary::indexEntries() const
{
    entriesByKey.clear();

    for (auto child : state)
        entriesByKey.emplace (child[idStringProperty].toString(), child);

    numIndexedEntries = state.getNumChildren();
}

bool PluginLibrary::isPluginEnabled (const juce::String& key) const
{
    // A plug-in the library does not know has no flag set and so counts as enabled.
    return ! (bool) findPluginState (key)[disabledProperty];
}

bool PluginLibrary::isPluginEnabled (const juce::PluginDescription& d) const
{
    return isPluginEnabled (getPluginLibraryKey (d));
}

namespace
{
    // Copies one level of the custom menu into a folder and calls itself for each node that has
    // children. A node without children is taken for a plug-in, and is left out when its id is not
    // in the list. ids and known run in parallel: the id at an index belongs to the description at
    // the same index.
    void fillCustomFolder (juce::KnownPluginList::PluginTree& folder, const juce::ValueTree& menu,
                           const juce::Array<juce::PluginDescription>& known, const juce::StringArray& ids)
    {
        for (auto child : menu)
        {
            if (child.getNumChildren() > 0)
            {
                // The parent folder's array owns the new folder.
                auto* sub = folder.subFolders.add (new juce::KnownPluginList::PluginTree());
                sub->folder = child[nameProperty].toString();
                fillCustomFolder (*sub, child, known, ids);
            }
            else if (auto index = ids.indexOf (child[idStringProperty].toString()); index >= 0)
            {
                // The description is copied, so the finished tree does not depend on the caller's
                // list.
                folder.plugins.add (known.getReference (index));
            }
        }
    }
}

std::unique_ptr<juce::KnownPluginList::PluginTree> PluginLibrary::createCustomPluginTree() const
{
    // The result is never null: without a custom menu it is a root with nothing in it.
    auto tree = std::make_unique<juce::KnownPluginList::PluginTree>();
    auto known = knownList != nullptr ? knownList->getTypes() : juce::Array<juce::PluginDescription>();
    juce::StringArray ids;

    for (auto& d : known)
        ids.add (d.createIdentifierString());

    if (customPluginMenu.isValid())
        fillCustomFolder (*tree, customPluginMenu, known, ids);

    return tree;
}

// True just for the two properties the user sets; a new name or icon path on a plug-in node does
// not count.
bool PluginLibrary::isTagProperty (const juce::ValueTree& node, const juce::Identifier& property)
{
    return node.hasType (pluginNode) && (property == tagsProperty || property == disabledProperty);
}

// The same condition decides in storeUserChanges whether a plug-in keeps a stored entry.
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

// Brings the stored entries in line with the live nodes. A plug-in that is disabled without tags
// gets an entry with empty tags; once it is enabled again the entry is removed. Stored entries
// whose plug-in has no live node are not visited and stay as they are.
void PluginLibrary::storeUserChanges()
{
    bool changed = false;

    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto node = state.getChild (i);
        const auto key = node[idStringProperty].toString();
        const auto tags = node[tagsProperty].toString();
        const bool disabled = node[disabledProperty];
        auto found = storedByKey.find (key);

        if (tags.isNotEmpty() || disabled)
        {
            if (found == storedByKey.end())
            {
                juce::ValueTree stored (pluginNode);
                stored.setProperty (idStringProperty, key, nullptr);
                storedState.appendChild (stored, nullptr);
                // The search ended at end(), so the iterator is replaced by the new entry's before
                // it is used below.
                found = storedByKey.emplace (key, stored).first;
            }

            auto& stored = found->second;

            if (stored[tagsProperty].toString() != tags || (bool) stored[disabledProperty] != disabled
                 || ! stored.hasProperty (disabledProperty))
            {
                stored.setProperty (tagsProperty, tags, nullptr);
                stored.setProperty (disabledProperty, disabled, nullptr);
                changed = true;
            }
        }
        else if (found != storedByKey.end())
        {
            // The tree's child goes first, because the handle passed here lives in the map entry
            // that erase destroys.
            storedState.removeChild (found->second, nullptr);
            storedByKey.erase (found);
            changed = true;
        }
    }

    // A change message that touched neither tags nor flags, such as one for an icon path, causes
    // no write.
    if (changed)
        writeSetting();
}

juce::File PluginLibrary::getPluginImagesFolder()
{
    auto folder = GlobalFunctions::getAppDataFolder().getChildFile ("Plugin Images");
    folder.createDirectory();
    return folder;
}

// A key "abc" gives abc.png in the pictures folder. A key that leaves no usable name gives an
// empty File, which writeThumbnailFile tests for before it writes.
juce::File PluginLibrary::getDefaultThumbnailFile (const juce::String& key)
{
    const auto name = juce::File::createLegalFileName (key).trim();

    if (name.isEmpty() || name == "." || name == "..")
        return {};

    const auto folder = getPluginImagesFolder();
    auto file = folder.getChildFile (name + ".png");

    // No separators are left, but getChildFile still reads a leading "~" as the home folder.
    return file.getParentDirectory() == folder ? file : juce::File();
}

juce::File PluginLibrary::getThumbnail (const juce::PluginDescription& d)
{
    return getThumbnail (getPluginLibraryKey (d));
}

juce::File PluginLibrary::getThumbnail (const juce::String& key)
{
    const auto defaultFile = getDefaultThumbnailFile (key);

    // The tree may be used on the message thread only, so other threads get just the default path.
    // The file returned here and below need not exist.
    if (liveInstance == nullptr || ! juce::MessageManager::existsAndIsCurrentThread())
        return defaultFile;

    auto entry = liveInstance->findPluginState (key);

    if (! entry.isValid())
        return defaultFile;

    // The path is tested before a juce::File is made from it, because that constructor expects an
    // absolute one.
    if (const auto icon = entry[iconProperty].toString(); icon.isNotEmpty() && juce::File::isAbsolutePath (icon))
    {
        const juce::File iconFile (icon);

        // An icon elsewhere (a hand-edited or foreign library) would point the decoder anywhere.
        if (iconFile.getParentDirectory() == getPluginImagesFolder())
            return iconFile;
    }

    // Remembered only when the picture is there, so one that is saved later is still found on the
    // next call.
    if (defaultFile.existsAsFile())
        entry.setProperty (iconProperty, defaultFile.getFullPathName(), nullptr);

    return defaultFile;
}

juce::ValueTree PluginLibrary::findPluginState (const juce::PluginDescription& d) const
{
    return findPluginState (getPluginLibraryKey (d));
}

// Returns the full path of the written picture, or an empty string when nothing was written;
// failures other than an invalid image are logged.
juce::String PluginLibrary::writeThumbnailFile (const juce::String& key, const juce::Image& image)
{
    if (! image.isValid())
        return {};

    const auto file = getDefaultThumbnailFile (key);

    if (file == juce::File())
    {
        logError ("no picture file can be named for the plug-in key \"" + key + "\"");
        return {};
    }

    // Fits the image into a square of thumbnailSize and keeps its proportions: 800 x 200 gets the
    // full width and a quarter of the height. Only the size of the result is used, not its
    // position.
    const auto size = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .appliedTo (image.getBounds().toFloat(), { 0.0f, 0.0f, (float) thumbnailSize, (float) thumbnailSize })
                          .toNearestInt();
    // The short side of a very long, thin image could round to 0, so each side is at least one
    // pixel.
    const auto picture = image.rescaled (juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()),
                                         juce::Graphics::mediumResamplingQuality);

    // Written beside the old one and moved over it: a failed write keeps the old picture.
    juce::TemporaryFile temp (file);
    bool written = false;

    {
        // The stream lives in a block of its own so that the file is closed before it is moved
        // over the target; some systems refuse to replace or move an open file.
        juce::FileOutputStream out (temp.getFile(), 16384);
        juce::PNGImageFormat png;
        written = out.openedOk() && png.writeImageToStream (picture, out);
        // The last buffered bytes go out here, so a full disk may show only now and the status is
        // read after the flush.
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    // When writing failed the move is not tried, and the TemporaryFile deletes its file when it
    // goes out of scope.
    if (! written || ! temp.overwriteTargetFileWithTemporary())
    {
        logError ("could not write the plug-in picture " + file.getFullPathName());
        return {};
    }

    return file.getFullPathName();
}

juce::String PluginLibrary::saveThumbnail (const juce::PluginDescription& d, const juce::Image& image)
{
    const auto key = getPluginLibraryKey (d);
    const auto path = writeThumbnailFile (key, image);

    // Without a live library, or on another thread, the picture is saved all the same and
    // getThumbnail finds it later by its default name.
    if (path.isNotEmpty() && liveInstance != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        if (auto entry = liveInstance->findPluginState (key); entry.isValid())
            entry.setProperty (iconProperty, path, nullptr);

    return path;
}

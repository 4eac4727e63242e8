/*
 * Loads, edits and saves the tree of presets and hands out copies of them that are ready to use.
 * Each constructor starts a LoadTask, which reads the file, lets prepareLoadedTree rebuild the
 * factory racks, import presets from the user settings and remove duplicates, and then installs
 * the tree. addPreset refuses to work while state is invalid. The menu and index lookups share one
 * filter, isCandidate, and walk state from the last preset to the first, so their positions agree.
 * Presets leave the library through createPresetTree, which copies them and gives plug-ins and
 * racks new IDs while keeping the links between them.
 */
#include "PresetLibrary.h"

#include "misc/ApplicationHelpers.h"
#include "misc/UserSettings.h"

#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <BinaryData.h>

#include <map>
#include <set>
#include <unordered_map>

namespace
{
    using namespace fervaline_engine;

    const juce::Identifier nameProperty ("name"), tagsProperty ("tags"), descriptionProperty ("description"),
                           builtInProperty ("builtIn"), importedProperty ("importedUserSettingsPresets"),
                           typeProperty ("type"), idProperty ("id"), srcProperty ("src"), dstProperty ("dst"),
                           textProperty ("__TEXT"), dataProperty ("DATA");

    constexpr const char* rackExtension = "fvlnrack";

    /** The name a factory rack's resource gives ("Bass_Buzz_Delay_fvlnrack" -> "Bass Buzz Delay"). */
    juce::String getFactoryName (const juce::String& resourceName)
    {
        return resourceName.upToFirstOccurrenceOf (rackExtension, false, false).replaceCharacter ('_', ' ').trim();
    }

    /** Element text moves into a "DATA" attribute (what older versions kept as text). */
    void moveTextElementsToAttribute (juce::XmlElement& element)
    {
        // A list of pending elements takes the place of recursion here and in the other tree walks
        // below, so deep nesting uses heap memory and not the call stack.
        juce::Array<juce::XmlElement*> pending { &element };

        while (! pending.isEmpty())
        {
            auto* e = pending.removeAndReturn (pending.size() - 1);

            // Only the first child decides: <A>text<B/></A> is converted, while <A><B/>text</A> is
            // left as it is. getAllSubText also gathers the text inside nested elements.
            if (auto* first = e->getFirstChildElement(); first != nullptr && first->isTextElement())
            {
                // A ValueTree has properties and child trees but no text nodes, so the text has to
                // become an attribute before the element is converted.
                e->setAttribute (dataProperty, e->getAllSubText());
                e->deleteAllTextElements();
            }

            for (auto* child : e->getChildIterator())
                pending.add (child);
        }
    }

    // Looks at direct children only and returns null when none fits. The element still belongs to
    // the parent.
    juce::XmlElement* getChildByTagIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
    {
        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

        return nullptr;
    }

    // The content itself becomes the child, not a copy, so it must not belong to another tree.
    // Empty tags leave the property out altogether.
    juce::ValueTree makePreset (const juce::String& name, const juce::String& tags, const juce::ValueTree& content)
    {
        juce::ValueTree preset (IDs::PRESET);
        preset.setProperty (nameProperty, name, nullptr);

        if (tags.isNotEmpty())
            preset.setProperty (tagsProperty, tags, nullptr);

        preset.appendChild (content, nullptr);
        return preset;
    }

    juce::ValueTree createFactoryRack (const juce::String& resourceName)
    {
        int size = 0;
        auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);

        if (data == nullptr)
            return {};

        juce::String error;
        auto xml = OutsideXml::parseXml (data, (size_t) size, error);

        if (xml == nullptr)
        {
            logError ("the factory rack " + resourceName + " is not XML: " + error);
            return {};
        }

        // This name comes from the XML, whereas withoutFactoryRacks goes by names made from the
        // resource names. The two must agree for a copy in the settings to be recognised.
        const auto name = xml->getStringAttribute (nameProperty);
        moveTextElementsToAttribute (*xml);
        auto rack = OutsideXml::treeFromElement (*xml);

        if (! rack.isValid())
            return {};

        auto preset = makePreset (name, "Rack", rack);
        // The mark by which prepareLoadedTree finds the rack on the next load, takes it out and
        // makes it anew, and by which addPresetsToMenu can leave it out.
        preset.setProperty (builtInProperty, true, nullptr);
        return preset;
    }

    void addUserSettingsPreset (juce::ValueTree& tree, const juce::XmlElement& setting, const juce::String& settingName,
                                const juce::String& containerTag, const juce::String& itemTag)
    {
        auto* container = getChildByTagIgnoringCase (setting, containerTag);

        if (container == nullptr)
            return;

        for (auto* element : container->getChildIterator())
        {
            if (! element->getTagName().equalsIgnoreCase (itemTag))
                continue;

            auto name = element->getStringAttribute (nameProperty);
            juce::StringArray tags;
            std::unique_ptr<juce::XmlElement> content;

            if (settingName.startsWith ("presets_"))
            {
                // The setting's name supplies the tag and a prefix: "Hall" in "presets_reverb"
                // gets the tag "reverb" and the name "reverb: Hall". Under "presets_PLUGIN_ID_"
                // the name stays as it is and no tag is added.
                if (! settingName.startsWith ("presets_PLUGIN_ID_"))
                {
                    auto kind = settingName.fromFirstOccurrenceOf ("presets_", false, false);
                    tags.add (kind);
                    name = kind + ": " + name;
                }

                // The settings are const here, so the element is copied before its text is moved.
                // Without a FILTER the content stays null and the entry is skipped below.
                if (auto* filter = getChildByTagIgnoringCase (*element, IDs::FILTER.toString()))
                    content = std::make_unique<juce::XmlElement> (*filter);
            }
            else if (settingName == "RackPresets")
            {
                tags.add ("Rack");
                content = std::make_unique<juce::XmlElement> (*element);
            }

            if (content == nullptr)
                continue;

            moveTextElementsToAttribute (*content);

            if (auto converted = OutsideXml::treeFromElement (*content); converted.isValid())
                tree.appendChild (makePreset (name, tags.joinIntoString ("|"), converted), nullptr);
        }
    }

    void addUserSettingsPresets (juce::ValueTree& tree, const juce::XmlElement* settings)
    {
        // The import happens once per library tree. Without settings the flag is not set, so a
        // later load that has them can still import.
        if ((bool) tree[importedProperty] || settings == nullptr)
            return;

        for (auto* setting : settings->getChildIterator())
        {
            if (! setting->getTagName().equalsIgnoreCase ("SETTING"))
                continue;

            const auto name = setting->getStringAttribute (nameProperty);

            if (name.startsWith ("presets_"))
                addUserSettingsPreset (tree, *setting, name, "PRESETS", "PRESET");
            else if (name.startsWith ("RackPresets"))
                addUserSettingsPreset (tree, *setting, name, "RACKPRESETS", "RACKFILTER");
        }

        // Set even when nothing was found. Without it, imported presets that the user deleted
        // would come back with the next load.
        tree.setProperty (importedProperty, true, nullptr);
    }

    /** A copy of the settings without the rack presets that are copies of factory racks. */
    std::unique_ptr<juce::XmlElement> withoutFactoryRacks (std::unique_ptr<juce::XmlElement> settings, const juce::StringArray& rackNames)
    {
        if (settings == nullptr)
            return {};

        juce::StringArray factoryNames;

        for (auto& resource : rackNames)
            factoryNames.add (getFactoryName (resource));

        for (auto* setting : settings->getChildIterator())
        {
            if (! setting->getStringAttribute (nameProperty).equalsIgnoreCase ("RackPresets"))
                continue;

            // Backwards because removal shifts the later elements. Case is ignored: the resource
            // "Bass_Buzz_Delay_fvlnrack" takes out a rack named "bass buzz delay". The true also
            // deletes the element, so it can't be used afterwards.
            if (auto* container = setting->getFirstChildElement())
                for (int i = container->getNumChildElements(); --i >= 0;)
                    if (auto* rack = container->getChildElement (i);
                        rack->getTagName().equalsIgnoreCase ("RACKFILTER") && factoryNames.contains (rack->getStringAttribute (nameProperty), false))
                        container->removeChildElement (rack, true);

            break;
        }

        return settings;
    }

    /** A hash that trees equal by isEquivalentTo share: structure and the text of text values
        (other values compare loosely, 5 == "5", so only their names count). */
    juce::uint64 hashForEquivalence (const juce::ValueTree& tree)
    {
        juce::uint64 hash = 14695981039346656037ull;
        // Multiplying after each xor makes the order of the mixed values count, so the same
        // children in another order give a different hash.
        auto mix = [&hash] (juce::uint64 value) { hash = (hash ^ value) * 1099511628211ull; };

        juce::Array<juce::ValueTree> pending { tree };

        while (! pending.isEmpty())
        {
            auto node = pending.removeAndReturn (pending.size() - 1);
            mix ((juce::uint64) node.getType().toString().hashCode64());
            mix ((juce::uint64) node.getNumProperties());

            // Property order does not matter to equivalence: combine them commutatively.
            juce::uint64 properties = 0;

            for (int i = 0; i < node.getNumProperties(); ++i)
            {
                const auto name = node.getPropertyName (i);
                const auto& value = node[name];
                auto propertyHash = (juce::uint64) name.toString().hashCode64();

                if (value.isString())
                    propertyHash ^= (juce::uint64) value.toString().hashCode64() * 31u;

                properties += propertyHash * 0x9e3779b97f4a7c15ull;
            }

            mix (properties);
            // The child count records the nesting, which the flat walk would lose: A holding B
            // holding C mixes 1, 1, 0, while A holding both B and C mixes 2, 0, 0.
            mix ((juce::uint64) node.getNumChildren());

            for (int i = node.getNumChildren(); --i >= 0;)
                pending.add (node.getChild (i));
        }

        return hash;
    }

    /** The rack ID in a RACKFILTER's "id" or a rack plug-in's "rackType": hexadecimal text. */
    int readRackID (const juce::var& value)
    {
        // The type of the value matters: the text "10" is read as 16, but the number 10 stays 10.
        // A missing property is void, becomes empty text and gives 0.
        return value.isString() || value.isVoid() ? value.toString().getHexValue32() : (int) value;
    }

    // The counterpart of readRackID: 31 becomes "1f", which reads back as 31.
    juce::String rackIDText (int id)
    {
        return juce::String::toHexString (id);
    }

    // Gives each old ID one new ID and remembers it, so a plug-in and the connections that refer
    // to it stay linked whichever of them is visited first. One remapper must serve one whole
    // copy; a second one would break the links.
    class ItemIDRemapper
    {
    public:
        ProjectItemID map (const ProjectItemID& old)
        {
            // An invalid ID is returned unchanged and not remembered, otherwise everything without
            // an ID would end up sharing one.
            if (old.isInvalid())
                return old;

            auto& mapped = newIDs[old];

            if (mapped.isInvalid())
                mapped = ProjectItemID::createNewID (0);

            return mapped;
        }

    private:
        std::map<ProjectItemID, ProjectItemID> newIDs;
    };
}

//==============================================================================
/** Reads "Presets.fvlnpresets" on a pool thread, prepares it and installs it. */
class PresetLibrary::LoadTask  : public ThreadPoolJobWithProgress
{
public:
    // Runs on the thread that makes the library and collects what the load needs, so that runJob
    // reaches the owner only through the weak reference.
    LoadTask (PresetLibrary& owner, std::unique_ptr<juce::XmlElement> userSettings)
        : ThreadPoolJobWithProgress (TRANS ("Loading Presets")), library (&owner), file (owner.getLibraryFile()),
          settingsXml (withoutFactoryRacks (std::move (userSettings), getBuiltInRackNames()))
    {
    }

    // Done while progress still exists, since getProgress reads it.
    ~LoadTask() override        { removeFromManager(); }

    float getProgress() override        { return progress.load(); }

    JobStatus runJob() override
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto tree = load (file);
        progress = 0.25f;

        juce::StringArray dropped;
        tree = prepareLoadedTree (tree, settingsXml.get(), dropped);
        progress = 0.75f;

        // Reported before the library counts as loaded: whoever finds it loaded finds in the
        // log which presets it lost.
        reportDropped (dropped);

        // The job waits here until the message thread has dealt with the tree. The weak reference
        // goes along because the library may have been deleted while the file was being read.
        SetLibraryTree<PresetLibrary> (library, tree).triggerAndWaitForCallback();
        progress = 1.0f;

        const auto elapsed = juce::RelativeTime::milliseconds ((juce::int64) (juce::Time::getMillisecondCounterHiRes() - start));
        juce::Logger::writeToLog ("Preset database loaded " + juce::String (tree.getNumChildren()) + " presets in "
                                  + elapsed.getDescription ("0") + " seconds");
        return jobHasFinished;
    }

    static juce::ValueTree load (const juce::File& file)
    {
        // No file is the normal state before the first save, so it gives an empty list without an
        // error.
        if (! file.exists())
            return juce::ValueTree (IDs::PRESETS);

        juce::String error;
        auto tree = readTreeFromFile (file, error);

        if (tree.isValid() && ! tree.hasType (IDs::PRESETS))
            error = "its root is " + tree.getType().toString() + ", not PRESETS";

        // A file that can't be read and one with another root end alike: it goes to
        // keepUnreadableLibraryFile with the reason, and the program carries on with an empty
        // list.
        if (error.isNotEmpty())
        {
            keepUnreadableLibraryFile (file, error);
            return juce::ValueTree (IDs::PRESETS);
        }

        return tree;
    }

    static void reportDropped (const juce::StringArray& dropped)
    {
        if (dropped.isEmpty())
            return;

        for (auto& name : dropped)
            logError ("the preset \"" + name + "\" was dropped while loading the preset library");

        // Posted because this runs on the job's thread and a bubble belongs to the message thread.
        // The count is put in after translation, so a translated text can have "XNX" wherever its
        // grammar needs it.
        juce::MessageManager::callAsync ([count = dropped.size()]
        {
            GlobalFunctions::showBubbleMessage (TRANS ("XNX presets were dropped while loading the preset library (their names are in the log)")
                                                    .replace ("XNX", juce::String (count)));
        });
    }

private:
    juce::WeakReference<TaggedLibrary> library;
    const juce::File file;
    const std::unique_ptr<juce::XmlElement> settingsXml;
    std::atomic<float> progress { 0.0f };
};

//==============================================================================
PresetLibrary::PresetLibrary()
    : libraryFile (GlobalFunctions::getAppDataFolder().getChildFile (libraryFileName))
{
    std::unique_ptr<juce::XmlElement> settings;

    // When there are no settings yet, the pointer stays null and the import is left for a later
    // load.
    if (auto* userSettings = UserSettings::getInstanceWithoutCreating())
    {
        juce::String error;
        // Going through text gives the task a separate copy, so the pool thread never reads the
        // live settings.
        settings = OutsideXml::parseXml (userSettings->createDocumentText(), error);
    }

    startLoading (std::move (settings));
}

PresetLibrary::PresetLibrary (const juce::File& file, std::unique_ptr<juce::XmlElement> userSettings)
    : libraryFile (file)
{
    startLoading (std::move (userSettings));
}

PresetLibrary::~PresetLibrary()
{
    saveLibrary();
}

void PresetLibrary::startLoading (std::unique_ptr<juce::XmlElement> userSettings)
{
    auto* task = new LoadTask (*this, std::move (userSettings));

    // Listed, linked to the manager (so that it leaves the list when it goes) and run.
    if (auto* manager = BackgroundJobManager::getInstance())
    {
        // The task may already be running on another thread once this returns, so it is not
        // touched again here.
        manager->addJob (task, true);
    }
    else
    {
        // Without a manager the load runs on the calling thread before the constructor returns,
        // and the task is deleted here because nothing else owns it.
        task->runJob();
        delete task;
    }
}

bool PresetLibrary::isTagProperty (const juce::ValueTree& tree, const juce::Identifier& property)
{
    return property == tagsProperty && tree.hasType (IDs::PRESET);
}

bool PresetLibrary::isTaggedItem (const juce::ValueTree&, const juce::ValueTree& child)
{
    // A preset without tags is not a tagged item, even though it is in the list.
    return child.hasType (IDs::PRESET) && child[tagsProperty].toString().isNotEmpty();
}

//==============================================================================
bool PresetLibrary::addPreset (juce::ValueTree preset)
{
    if (! preset.hasType (IDs::PRESET) || ! state.isValid())
        return false;

    // The node itself joins the list, not a copy, so later changes through the caller's reference
    // change the library too. A false result from the save below doesn't take it out again.
    state.appendChild (preset, nullptr);
    mergeTags (getTags (preset));
    return saveLibrary();
}

void PresetLibrary::removeItems (const juce::Array<juce::ValueTree>& presets)
{
    for (auto& preset : presets)
        state.removeChild (preset, nullptr);

    // Once after the loop, so removing many presets brings the tags up to date and saves the
    // library a single time.
    updateTagsIfNeeded();
    saveLibrary();
}

bool PresetLibrary::saveNewPreset (const juce::String& name, const juce::String& tagsText, juce::ValueTree preset)
{
    // Name and tags are set first because editPresetDetails fills its dialog from the preset.
    preset.setProperty (nameProperty, name, nullptr);
    juce::StringArray tags;
    tags.addTokens (tagsText, ",", {});
    preset.setProperty (tagsProperty, joinTagList (tags), nullptr);

    // The preset joins the list only after this point, so a cancel adds nothing. The caller's node
    // keeps the name and tags set above all the same, since a ValueTree is a reference.
    if (! editPresetDetails (preset) || preset.getNumChildren() == 0)
        return false;

    // Stripped before it is added, so that the saved library never holds the parts that
    // stripPreset drops.
    stripPreset (preset);
    return addPreset (preset);
}

bool PresetLibrary::editPresetDetails (juce::ValueTree preset)
{
    // The dialog works on this separate record, so a cancel leaves the preset as it was.
    Details details;
    details.name = preset[nameProperty].toString();
    details.description = preset[descriptionProperty].toString();
    // Underscores are shown as spaces: the tag "Lo_Fi" appears as "Lo Fi" in the comma-separated
    // text.
    details.tags = getTags (preset).joinIntoString (", ").replaceCharacter ('_', ' ');

    // When askForDetails is set it answers in place of the window, so the edit can run without a
    // dialog.
    if (! (askForDetails != nullptr ? askForDetails (details) : askWithAlertWindow (details)))
        return false;

    applyDetails (preset, details);
    mergeTags (getTags (preset));
    updateTagsIfNeeded();
    saveLibrary();
    return true;
}

void PresetLibrary::applyDetails (juce::ValueTree& preset, const Details& details)
{
    // isCandidate turns nameless presets away, so one with an empty name would be missing from the
    // menus; it gets this text instead.
    preset.setProperty (nameProperty, details.name.isNotEmpty() ? details.name : TRANS ("unamed"), nullptr);

    if (details.description.isNotEmpty())
        preset.setProperty (descriptionProperty, details.description, nullptr);

    juce::StringArray tags;
    tags.addTokens (details.tags, ",", {});
    setTags (preset, tags);
}

bool PresetLibrary::askWithAlertWindow (Details& details)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow window (TRANS ("Preset Details"), TRANS ("Enter a name for the preset") + ":",
                              juce::MessageBoxIconType::InfoIcon);
    window.addTextEditor ("name", details.name);
    window.addTextBlock (TRANS ("An optional description of the preset") + ":");
    window.addTextEditor ("description", details.description);
    window.addTextBlock (TRANS ("And any number of tags separated by commas") + ":");
    window.addTextEditor ("tags", details.tags);
    window.addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (TRANS ("Cancel"), 2, juce::KeyPress (juce::KeyPress::escapeKey));

    // Anything but the OK button's 1 counts as a cancel, and details keeps its old values.
    if (window.runModalLoop() != 1)
        return false;

    details.name = window.getTextEditorContents ("name");
    details.description = window.getTextEditorContents ("description");
    details.tags = window.getTextEditorContents ("tags");
    return true;
   #else
    // Without modal loops this can't wait for an answer and reports a cancel, so presets can then
    // be edited only through askForDetails.
    juce::ignoreUnused (details);
    return false;
   #endif
}

void PresetLibrary::replacePresetContent (juce::ValueTree preset, juce::ValueTree source)
{
    preset.removeAllChildren (nullptr);

    // Each child leaves the source before it joins the preset, because a tree can have only one
    // parent. Taking index 0 every time keeps the order, and the source ends up empty.
    while (source.getNumChildren() > 0)
    {
        auto child = source.getChild (0);
        source.removeChild (0, nullptr);
        preset.appendChild (child, nullptr);
    }
}

//==============================================================================
juce::ValueTree PresetLibrary::getPresetContent (const juce::ValueTree& preset)
{
    // A FILTER goes before a RACKFILTER when the preset has both. With neither, the result is
    // invalid, which callers test for.
    if (auto filter = preset.getChildWithName (IDs::FILTER); filter.isValid())
        return filter;

    return preset.getChildWithName (IDs::RACKFILTER);
}

juce::ValueTree PresetLibrary::findPluginTree (const juce::ValueTree& content, bool rackAware)
{
    if (rackAware && content.hasType (IDs::RACKFILTER))
        return content;

    // A plug-in that wraps a rack: the rack inside is what a rack-aware caller gets. With
    // rackAware false such a FILTER is not unwrapped here.
    if (rackAware && content.hasType (IDs::FILTER) && content.getChild (0).hasType (IDs::RACKFILTER))
        return content.getChild (0);

    // getPresetNamed passes the whole PRESET, whose first child can be the FILTER itself. getChild
    // gives an invalid tree when there is no such child, so these chained calls need no count
    // first.
    if (content.getChild (0).hasType (IDs::FILTER))
        return content.getChild (0);

    if (content.getChild (0).getChild (0).hasType (IDs::FILTER))
        return content.getChild (0).getChild (0);

    return content;
}

namespace
{
    bool isCandidate (const juce::ValueTree& preset, const juce::String& kind)
    {
        // Presets with several children don't come down to a single plug-in, so neither the menus
        // nor the index lookups offer them.
        if (preset.getNumChildren() > 1)
            return false;

        auto content = PresetLibrary::getPresetContent (preset);

        if (! content.isValid())
            return false;

        // The kind can name a plug-in's type or its uid. "rack" also accepts a bare RACKFILTER,
        // whatever its own type property says.
        const bool matches = content[IDs::type].toString() == kind || content[IDs::uid].toString() == kind
                               || (kind == "rack" && content.hasType (IDs::RACKFILTER));

        return matches && preset[nameProperty].toString().isNotEmpty();
    }
}

int PresetLibrary::addPresetsToMenu (juce::PopupMenu& menu, const juce::String& kind, bool includeBuiltIn)
{
    int added = 0;

    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto preset = state.getChild (i);

        if (isCandidate (preset, kind) && (includeBuiltIn || ! (bool) preset[builtInProperty]))
        {
            // The item ID stands for the position in state, not for the preset. A menu must
            // therefore be answered before presets are added or removed: with preset 3 gone, the
            // item made for 5 would fetch what used to be 6.
            menu.addItem (getMenuItemIDFor (i), preset[nameProperty].toString());
            ++added;
        }
    }

    return added;
}

juce::ValueTree PresetLibrary::getPresetForMenuItem (const juce::String& kind, int itemId)
{
    // An ID outside the list leads to an invalid child and so to an invalid result. The kind isn't
    // compared with the preset here; it only decides whether racks are unwrapped.
    auto content = getPresetContent (state.getChild (getIndexForMenuItem (itemId)));
    return content.isValid() ? createPresetTree (findPluginTree (content, kind == "rack")) : juce::ValueTree();
}

int PresetLibrary::getNumPresets (const juce::String& kind)
{
    int count = 0;

    // Built-in presets count too, so this can be higher than what addPresetsToMenu adds without
    // them. Valid indexes for the two lookups below run from 0 to this count less 1.
    for (int i = state.getNumChildren(); --i >= 0;)
        count += isCandidate (state.getChild (i), kind) ? 1 : 0;

    return count;
}

juce::String PresetLibrary::getPresetNameAt (const juce::String& kind, int index)
{
    // The index goes down only at candidates, because && stops before index-- at the others. For
    // "reverb" and index 1 in a list of reverb A, delay B, reverb C: C lowers it to 0, B is passed
    // over and A is the answer. An index below 0 finds nothing.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (auto preset = state.getChild (i); isCandidate (preset, kind) && index-- == 0)
            return preset[nameProperty].toString();

    return {};
}

juce::ValueTree PresetLibrary::getPresetAt (const juce::String& kind, int index)
{
    // Must walk and filter exactly like getPresetNameAt, or a name and its content would no longer
    // belong to the same index.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (auto preset = state.getChild (i); isCandidate (preset, kind) && index-- == 0)
            return createPresetTree (findPluginTree (getPresetContent (preset), kind == "rack"));

    return {};
}

juce::ValueTree PresetLibrary::getPresetNamed (const juce::String& name)
{
    // Takes the first preset of that name from the front of the list, whatever its kind. Where
    // names repeat, this may differ from what the backward lookups find first.
    auto preset = state.getChildWithProperty (nameProperty, name);
    return preset.isValid() ? createPresetTree (findPluginTree (preset, true)) : juce::ValueTree();
}

//==============================================================================
juce::ValueTree PresetLibrary::createPresetTree (const juce::ValueTree& source, const RackIDInUse& rackIDInUse)
{
    // A deep copy, so the new IDs never reach the preset kept in the library.
    auto copy = source.createCopy();

    if (! copy.isValid())
        return {};

    ItemIDRemapper ids;
    std::set<int> newRackIDs;
    juce::Array<juce::ValueTree> pending { copy };

    auto drawRackID = [&]
    {
        auto& random = juce::Random::getSystemRandom();

        for (;;)
        {
            // nextInt leaves out its limit, so the IDs run from 0 to 67108862.
            auto id = random.nextInt (67108863);

            // Draws again until the ID is new within this copy and, if the caller gave a test,
            // free there as well. Without that test, only IDs within the copy are kept apart.
            if (newRackIDs.count (id) == 0 && (rackIDInUse == nullptr || ! rackIDInUse (id)))
            {
                newRackIDs.insert (id);
                return id;
            }
        }
    };

    // Each node before its children, the children in order.
    while (! pending.isEmpty())
    {
        auto node = pending.removeAndReturn (0);

        if (node.hasType (IDs::FILTER))
        {
            auto mapped = ids.map (ProjectItemID (node[idProperty].toString()));

            // A plug-in that came without a valid ID still gets one, drawn outside the remapper,
            // so two such plug-ins don't share it.
            if (mapped.isInvalid())
                mapped = ProjectItemID::createNewID (0);

            node.setProperty (idProperty, mapped.toString(), nullptr);
        }
        else if (node.hasType (IDs::RACKFILTER))
        {
            // A rack without an ID gives -1 here. readRackID would make it 0, which could wrongly
            // match a parent whose rackType reads as 0.
            const auto old = node.hasProperty (idProperty) ? readRackID (node[idProperty]) : -1;
            const auto fresh = drawRackID();
            auto parent = node.getParent();

            // A parent that refers to this rack has to follow it to the new ID; one that refers to
            // another rack is left alone. Numbers are compared, not text, so "1f" and "1F" match.
            if (parent.isValid() && parent.hasProperty (IDs::rackType) && readRackID (parent[IDs::rackType]) == old)
                parent.setProperty (IDs::rackType, rackIDText (fresh), nullptr);

            node.setProperty (idProperty, rackIDText (fresh), nullptr);
        }
        else if (node.hasType (IDs::FILTERCONNECTION))
        {
            // Uses the same remapper as the plug-ins, so both ends still point at the copied ones.
            // An end with an invalid ID passes through the remapper as it is.
            node.setProperty (srcProperty, ids.map (ProjectItemID (node[srcProperty].toString())).toString(), nullptr);
            node.setProperty (dstProperty, ids.map (ProjectItemID (node[dstProperty].toString())).toString(), nullptr);
        }

        for (int i = 0; i < node.getNumChildren(); ++i)
            pending.add (node.getChild (i));
    }

    moveDataPropertiesToText (copy);
    return copy;
}

void PresetLibrary::moveDataPropertiesToText (juce::ValueTree& tree)
{
    juce::Array<juce::ValueTree> pending { tree };

    while (! pending.isEmpty())
    {
        auto node = pending.removeAndReturn (pending.size() - 1);

        // Undoes what moveTextElementsToAttribute did: presets are stored with the text in one
        // property and handed out with it in the other. The value is copied across before the old
        // property is removed.
        if (node.hasProperty (dataProperty))
        {
            node.setProperty (textProperty, node[dataProperty], nullptr);
            node.removeProperty (dataProperty, nullptr);
        }

        for (int i = node.getNumChildren(); --i >= 0;)
            pending.add (node.getChild (i));
    }
}

void PresetLibrary::stripPreset (juce::ValueTree& preset)
{
    juce::Array<juce::ValueTree> pending { preset };

    while (! pending.isEmpty())
    {
        auto node = pending.removeAndReturn (pending.size() - 1);

        // Backwards because children are removed on the way. Only child trees are dropped; the
        // properties of the nodes that stay are not touched.
        for (int i = node.getNumChildren(); --i >= 0;)
        {
            auto child = node.getChild (i);
            // A list of what may stay, so a child type not named here is lost on saving. A CLIP is
            // kept only directly under the PRESET, not deeper down.
            const bool kept = child.hasType (IDs::TRACK) || child.hasType (IDs::FILTER) || child.hasType (IDs::VSTDATA)
                               || child.hasType (IDs::RACKFILTER) || child.hasType (IDs::OUTPUTDEVICES)
                               || child.hasType (IDs::DEVICE) || child.hasType (IDs::SOUND)
                               || (child.hasType (IDs::CLIP) && node.hasType (IDs::PRESET));

            // A RACKFILTER is kept whole and not walked into. The list above has no
            // FILTERCONNECTION, so stripping inside a rack would cut its wiring.
            if (! kept)
                node.removeChild (i, nullptr);
            else if (! child.hasType (IDs::RACKFILTER) && child.getNumChildren() > 0)
                pending.add (child);
        }
    }
}

bool PresetLibrary::writeTreeToFile (const juce::File& file, const juce::ValueTree& tree)
{
    // The tree is turned into bytes in memory first, so the file is written in one go.
    juce::MemoryOutputStream bytes;
    tree.writeToStream (bytes);

    if (auto result = EditFileWriter::writeAtomically (file, bytes.getData(), bytes.getDataSize()); result.failed())
    {
        logError ("the preset file " + file.getFullPathName() + " could not be written: " + result.getErrorMessage());
        return false;
    }

    return true;
}

juce::ValueTree PresetLibrary::readTreeFromFile (const juce::File& file, juce::String& error)
{
    // Cleared first, so that text left over from an earlier call isn't taken for a failure of this
    // one.
    error = {};

    if (! file.existsAsFile())
    {
        error = "no such file";
        return {};
    }

    // Tested before loading, so that an oversized file never gets into memory.
    if (file.getSize() > maxFileBytes)
    {
        error = "larger than " + juce::String (maxFileBytes) + " bytes";
        return {};
    }

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
    {
        error = "the file can't be read";
        return {};
    }

    OutsideXmlLimits limits;
    // The parser gets the same limit as the size check above, so a file let through there isn't
    // refused here for its length.
    limits.maxBytes = maxFileBytes;
    return OutsideXml::parseBinaryTree (bytes.getData(), bytes.getSize(), error, limits);
}

//==============================================================================
juce::StringArray PresetLibrary::getBuiltInRackNames()
{
    juce::StringArray names;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (juce::String name (BinaryData::namedResourceList[i]); name.endsWithIgnoreCase (rackExtension))
            names.add (name);

    // Ignoring case with the letters as upper case, so that "_" sorts after every letter.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
               { return a.toUpperCase().compare (b.toUpperCase()) < 0; });
    return names;
}

// The order of the steps matters. The old factory racks leave before the new ones come in, and the
// imported presets are added before duplicates are looked for, so when an imported preset equals
// one from the file, the one from the file stays.
juce::ValueTree PresetLibrary::prepareLoadedTree (juce::ValueTree tree, const juce::XmlElement* userSettings,
                                                  juce::StringArray& droppedNames)
{
    if (! tree.hasType (IDs::PRESETS))
        tree = juce::ValueTree (IDs::PRESETS);

    // The factory racks are made anew; one the user changed loses the change, and says so.
    std::map<juce::String, juce::ValueTree> oldFactoryRacks;

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        if (auto preset = tree.getChild (i); (bool) preset[builtInProperty])
        {
            // Taken out of the tree but kept here for the comparison below; the reference keeps
            // the node alive. Since the walk is backwards, the first of several racks with the
            // same name is the one remembered.
            oldFactoryRacks[preset[nameProperty].toString()] = preset;
            tree.removeChild (i, nullptr);
        }
    }

    for (auto& resource : getBuiltInRackNames())
    {
        if (auto rack = createFactoryRack (resource); rack.isValid())
        {
            if (auto old = oldFactoryRacks.find (rack[nameProperty].toString());
                old != oldFactoryRacks.end() && ! old->second.isEquivalentTo (rack))
                droppedNames.add (old->first + " (the changes to a factory rack)");

            tree.appendChild (rack, nullptr);
        }
    }

    addUserSettingsPresets (tree, userSettings);
    removeDuplicatePresets (tree);

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto preset = tree.getChild (i);
        auto nested = preset.getChildWithName (IDs::PRESET);

        if (nested.isValid())
        {
            auto filter = nested.getChildWithName (IDs::FILTER);

            // A preset wrapped in another is dropped when its FILTER has a type other than "vst":
            // PRESET, PRESET, FILTER with type "reverb" goes, while the same with "vst" stays, as
            // does one without a FILTER. The name is noted so that the loss can be reported.
            if (filter.isValid() && filter[typeProperty].toString() != "vst")
            {
                droppedNames.add (preset[nameProperty].toString());
                tree.removeChild (i, nullptr);
            }
        }
    }

    return tree;
}

void PresetLibrary::removeDuplicatePresets (juce::ValueTree& presets)
{
    // Only presets of equal hash can be equivalent: each is compared with the earlier ones of its bucket.
    std::unordered_map<juce::uint64, juce::Array<juce::ValueTree>> seen;
    // Collected first and removed after the loop, since removing while iterating would shift the
    // children under the iterator.
    juce::Array<juce::ValueTree> duplicates;

    for (auto preset : presets)
    {
        // Equal hashes alone never remove a preset: the full comparison below decides, so two
        // different presets that happen to share a hash both stay. The first of equal ones is
        // kept.
        auto& bucket = seen[hashForEquivalence (preset)];
        bool isDuplicate = false;

        for (auto& earlier : bucket)
        {
            if (earlier.isEquivalentTo (preset))
            {
                isDuplicate = true;
                break;
            }
        }

        if (isDuplicate)
            duplicates.add (preset);
        else
            bucket.add (preset);
    }

    for (auto& duplicate : duplicates)
        presets.removeChild (duplicate, nullptr);
}

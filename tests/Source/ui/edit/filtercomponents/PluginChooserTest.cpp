#include "../../support/ComponentTestHelpers.h"
#include "../../support/MouseDriver.h"
#include "../../support/WindowTest.h"
#include "ui/ColourScheme.h"
#include "ui/edit/filtercomponents/BuiltInPluginTypes.h"
#include "ui/edit/filtercomponents/FilterPopup.h"
#include "ui/edit/filtercomponents/FilterTreeComponent.h"
#include "ui/edit/filtercomponents/PluginChooser.h"
#include "ui/edit/filtercomponents/PluginChooserMenus.h"
#include "ui/edit/filtercomponents/PluginChooserSettings.h"
#include "ui/plugins/FilterTypeDragSource.h"
#include "ui/plugins/NewPluginDragSource.h"
#include "ui/plugins/PluginLibrary.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_TempoRemapSettings.h>

#include "support/fervaline_TestSupport.h"

using namespace fervaline_engine;
using PluginTree = juce::KnownPluginList::PluginTree;

namespace
{
    juce::PluginDescription plugin (const juce::String& name, const juce::String& format, bool instrument = false)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = format;
        d.fileOrIdentifier = "/plugins/" + name + "." + format.toLowerCase();
        d.isInstrument = instrument;
        d.uniqueId = name.hashCode();
        return d;
    }

    /** The known list's tree of the tests: two Melodyne plug-ins, an instrument two folders down
        (its parent holds nothing else), a plug-in the user disabled, a plain effect. */
    std::unique_ptr<PluginTree> makeTree()
    {
        auto tree = std::make_unique<PluginTree>();
        auto* synths = tree->subFolders.add (new PluginTree());
        synths->folder = "Synths";
        auto* deep = synths->subFolders.add (new PluginTree());
        deep->folder = "Deep";
        deep->plugins.add (plugin ("Pad Synth", "VST3", true));

        auto* fx = tree->subFolders.add (new PluginTree());
        fx->folder = "FX";
        fx->plugins.add (plugin ("Melodyne", "VST3"));
        fx->plugins.add (plugin ("Melodyne", "VST"));
        fx->plugins.add (plugin ("Old Chorus", "VST3"));

        tree->plugins.add (plugin ("Loose Delay", "VST3"));
        return tree;
    }

    FilterSubset::Sources makeSources()
    {
        FilterSubset::Sources s;

        for (int i = 0; i < 12; ++i)
            s.rackPresetNames.add ("Preset " + juce::String (i));

        s.rackTypeNames.add ("My Rack");
        s.disabledKeys.add (PluginLibrary::getPluginLibraryKey (plugin ("Old Chorus", "VST3")));
        s.melodynePlugins.add (plugin ("Melodyne", "VST3"));
        s.melodynePlugins.add (plugin ("Melodyne", "VST"));
        return s;
    }

    std::unique_ptr<FilterSubset> makeRoot (int kind, FilterSubset::Sources sources = makeSources())
    {
        auto tree = makeTree();

        if (kind == 2)
            removeInstrumentsFromTree (*tree);

        return std::make_unique<FilterSubset> (sources, *tree, kind);
    }

    /** One line per entry, sub-menus indented by two spaces: "name >", "---", "text [id]". */
    void describeMenu (const juce::PopupMenu& menu, juce::String& s, const juce::String& indent)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.isSeparator)
                s << indent << "---\n";
            else if (item.subMenu != nullptr)
            {
                s << indent << item.text << " >\n";
                describeMenu (*item.subMenu, s, indent + "  ");
            }
            else
                s << indent << item.text << " [" << item.itemID << "]" << (item.image != nullptr ? " icon" : "") << "\n";
        }
    }

    juce::String describeMenu (const juce::PopupMenu& menu)
    {
        juce::String s;
        describeMenu (menu, s, {});
        return s;
    }

    juce::StringArray linesOf (const juce::String& s)
    {
        return juce::StringArray::fromLines (s.trimEnd());
    }
}

//==============================================================================
// Both forms of the built-in list: 20 descriptions in menu order, and the tree items, numbered
// from 1, which close up behind the Sampler in the effects-only chooser.
TEST (BuiltInPluginTypes, TheDescriptionsAndTheTreeItemsFollowTheTable)
{
    const auto descriptions = getBuiltInPluginDescriptions();
    ASSERT_EQ (descriptions.size(), 20);
    EXPECT_EQ (descriptions[0].fileOrIdentifier, "volume");
    EXPECT_EQ (descriptions[17].fileOrIdentifier, "ReWire");
    EXPECT_EQ (descriptions[19].fileOrIdentifier, "insert");

    for (auto& d : descriptions)
    {
        SCOPED_TRACE (d.fileOrIdentifier);
        EXPECT_EQ (d.pluginFormatName, "FervalineInternal");
        EXPECT_EQ (d.manufacturerName, "Fervaline");
        EXPECT_FALSE (d.isInstrument);
        EXPECT_EQ (d.category, d.fileOrIdentifier == "ReWire" || d.fileOrIdentifier == "sampler" ? "Synth" : "Effect");
    }

    struct Case { bool effectsOnly; int count; const char* insertID; bool hasSampler; };

    for (auto c : { Case { false, 20, "20_fvlnbuiltin", true }, Case { true, 19, "19_fvlnbuiltin", false } })
    {
        SCOPED_TRACE (c.effectsOnly);
        FilterSubset folder ("f");
        folder.addBuiltInTypes (c.effectsOnly);
        ASSERT_EQ (folder.getNumSubItems(), c.count);

        auto* last = dynamic_cast<FilterType*> (folder.getSubItem (c.count - 1));
        EXPECT_EQ (last->type, "insert");
        EXPECT_EQ (last->description.fileOrIdentifier, c.insertID);
        EXPECT_EQ (folder.findTypeForTypeString ("sampler") != nullptr, c.hasSampler);
        ASSERT_NE (folder.findTypeForTypeString ("ReWire"), nullptr);
        EXPECT_TRUE (folder.findTypeForTypeString ("ReWire")->description.isInstrument);
    }

    // Every built-in type name is one the engine's factory knows.
    for (auto& row : BuiltInPluginTypes::getRows())
        EXPECT_TRUE (FilterManager::getBuiltInTypeOrder().contains (row.type)) << row.type;
}

//==============================================================================
// The root of each kind, whole: built-ins, racks (presets sorted as text), the known tree with
// the disabled plug-in and the VST Melodyne left out; effects-only drops the Sampler, the racks,
// the instrument and the folder that held only the instrument's folder.
TEST (FilterSubsetRoot, EachKindOffersItsFoldersInOrder)
{
    auto root = makeRoot (0);
    auto lines = linesOf (root->describe());

    auto builtInsEnd = lines.indexOf ("Plugin Racks >");
    ASSERT_EQ (builtInsEnd, 21);
    EXPECT_EQ (lines[0], "Fervaline Plugins >");
    EXPECT_EQ (lines[19], "  Sampler [sampler, 19_fvlnbuiltin]");
    lines.removeRange (0, builtInsEnd);

    EXPECT_EQ (lines.joinIntoString ("\n"),
               "Plugin Racks >\n"
               "  New from preset >\n"
               "    Preset 0 [rack, rackpreset::0]\n"
               "    Preset 1 [rack, rackpreset::1]\n"
               "    Preset 10 [rack, rackpreset::10]\n"
               "    Preset 11 [rack, rackpreset::11]\n"
               "    Preset 2 [rack, rackpreset::2]\n"
               "    Preset 3 [rack, rackpreset::3]\n"
               "    Preset 4 [rack, rackpreset::4]\n"
               "    Preset 5 [rack, rackpreset::5]\n"
               "    Preset 6 [rack, rackpreset::6]\n"
               "    Preset 7 [rack, rackpreset::7]\n"
               "    Preset 8 [rack, rackpreset::8]\n"
               "    Preset 9 [rack, rackpreset::9]\n"
               "  Create New Empty Rack [rack, rackpreset::-1]\n"
               "  My Rack [rack, RACK__0]\n"
               "Synths >\n"
               "  Deep >\n"
               "    Pad Synth [vst, /plugins/Pad Synth.vst3]\n"
               "FX >\n"
               "  Melodyne [vst, /plugins/Melodyne.vst3]\n"
               "Loose Delay [vst, /plugins/Loose Delay.vst3]");

    // Pruning the known tree itself: the folder that held only the instrument's folder goes.
    auto pruned = makeTree();
    removeInstrumentsFromTree (*pruned);
    ASSERT_EQ (pruned->subFolders.size(), 1);
    EXPECT_EQ (pruned->subFolders[0]->folder, "FX");
    EXPECT_EQ (pruned->subFolders[0]->plugins.size(), 3);
    EXPECT_EQ (pruned->plugins.size(), 1);

    auto effects = linesOf (makeRoot (2)->describe());
    EXPECT_EQ (effects.size(), 1 + 19 + 3);
    EXPECT_FALSE (effects.contains ("Plugin Racks >"));
    EXPECT_FALSE (effects.contains ("Synths >"));
    EXPECT_TRUE (effects.contains ("  ReWire Device [ReWire, 18_fvlnbuiltin]"));
    EXPECT_EQ (effects[20], "FX >");

    // With "show all plug-ins" the disabled one is back, in its place.
    auto sources = makeSources();
    sources.showAllPlugins = true;
    auto all = linesOf (makeRoot (2, sources)->describe());
    EXPECT_EQ (all[22], "  Old Chorus [vst, /plugins/Old Chorus.vst3]");
}

// Of two or more Melodyne plug-ins only VST3 ones are offered, unless none is VST3.
TEST (FilterSubsetRoot, MelodynePrefersVST3)
{
    struct Case { juce::StringArray formats; int hidden; };
    const Case cases[] = { { { "VST3", "VST" }, 1 }, { { "VST", "VST" }, 0 }, { { "VST" }, 0 }, { { "vst3", "VST", "VST" }, 2 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.formats.joinIntoString (","));
        juce::Array<juce::PluginDescription> melodyne;

        for (int i = 0; i < c.formats.size(); ++i)
            melodyne.add (plugin ("Melodyne " + juce::String (i), c.formats[i]));

        const auto hidden = FilterSubset::getHiddenMelodyneKeys (melodyne);
        EXPECT_EQ (hidden.size(), c.hidden);

        for (auto& d : melodyne)
            EXPECT_EQ (hidden.contains (PluginLibrary::getPluginLibraryKey (d)), ! d.pluginFormatName.equalsIgnoreCase ("VST3") && c.hidden > 0);
    }
}

//==============================================================================
// Menu ids index the menu's own table: two plug-ins whose unique names have the same hash each
// get their own id, and the id of the second chooses the second.
TEST (PluginChooserMenu, IdsIndexTheMenusTableSoCollidingNamesStayApart)
{
    PluginTree tree;
    tree.plugins.add (plugin ("Aa", "VST3"));
    tree.plugins.add (plugin ("BB", "VST3"));
    tree.plugins.getReference (1).uniqueId = tree.plugins[0].uniqueId;
    tree.plugins.getReference (1).fileOrIdentifier = tree.plugins[0].fileOrIdentifier;

    FilterSubset root (FilterSubset::Sources(), tree, 2);
    auto* aa = root.findTypeForTypeString ("vst");
    ASSERT_NE (aa, nullptr);
    auto* bb = dynamic_cast<FilterType*> (root.getSubItem (root.getNumSubItems() - 1));

    // The control: hashes of the names collide, so hash ids would pick "Aa" for both.
    ASSERT_NE (aa->getUniqueName(), bb->getUniqueName());
    ASSERT_EQ (aa->getUniqueName().hashCode(), bb->getUniqueName().hashCode());

    PluginMenuTable table;
    const auto menu = describeMenu (createPluginMenu (root, table));
    const auto lines = linesOf (menu);
    EXPECT_EQ (lines[0], "Fervaline Plugins >");
    EXPECT_EQ (lines[1], "  Volume and Pan [1] icon");
    EXPECT_EQ (lines[lines.size() - 2], "Aa [20] icon");
    EXPECT_EQ (lines[lines.size() - 1], "BB [21] icon");
    EXPECT_EQ (table.getTypeForResult (21), bb);
    EXPECT_EQ (table.getTypeForResult (20), aa);

    for (int dismissed : { 0, -1, 22 })
        EXPECT_EQ (table.getTypeForResult (dismissed), nullptr);
}

//==============================================================================
class PluginChooserTest  : public fervaline_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        services.clearUserSettings();     // the plug-in library of an earlier test stored its tags
        applyColourScheme (ColourScheme());
        FilterManager::getInstance()->getKnownPluginList().clear();
        openEditFromXml ("<EDIT/>");
    }

    void TearDown() override
    {
        FilterManager::getInstance()->getKnownPluginList().clear();
        FilterPopup::openAllFolders = true;
        WindowTest::TearDown();
    }

    void setSetting (const UserSetting& key, int value)    { GlobalFunctions::setUserSetting (key, value); }
};

// The tag menu: racks first, a separator, "Untagged" only while some entry has no tags, one
// sub-menu per tag (underscores as spaces) even when all its entries are disabled. A built-in
// entry chooses the root's built-in of that type; an instrument entry in an effects-only menu
// chooses nothing.
TEST_F (PluginChooserTest, TheTagMenuListsTheLibrarysTags)
{
    juce::SharedResourcePointer<PluginLibrary> library;
    auto reverb = library->findPluginState ("reverb");
    auto sampler = library->findPluginState ("sampler");
    auto delay = library->findPluginState ("delay");
    ASSERT_TRUE (reverb.isValid() && sampler.isValid() && delay.isValid());
    setTags (reverb, { "Warm Rooms" });
    setTags (sampler, { "Warm Rooms" });
    setTags (delay, { "Echoes" });
    delay.setProperty ("disabled", true, nullptr);

    PluginTree tree;
    auto root = std::make_unique<FilterSubset> (*edit, tree, 0);
    PluginMenuTable table;
    auto lines = linesOf (describeMenu (createPluginTagMenu (*root, *library, false, table)));

    EXPECT_EQ (lines[0], "Plugin Racks >");
    const int separator = lines.indexOf ("---");
    ASSERT_GT (separator, 0);
    EXPECT_EQ (lines[separator + 1], "Untagged >");
    EXPECT_TRUE (lines[separator + 2].startsWith ("  Volume and Pan [")) << lines[separator + 2];
    EXPECT_EQ (lines.joinIntoString ("\n").fromFirstOccurrenceOf ("\nEchoes >", true, false),
               "\nEchoes >\nWarm Rooms >\n  Reverb [" + juce::String (table.size() - 1) + "] icon\n  Sampler ["
                   + juce::String (table.size()) + "] icon");
    EXPECT_FALSE (lines.contains ("  Delay [" + juce::String (table.size() - 2) + "] icon"));
    EXPECT_EQ (table.getTypeForResult (table.size() - 1)->type, "reverb");
    EXPECT_EQ (table.getTypeForResult (table.size())->type, "sampler");

    // Effects only: no racks, no separator first, and the Sampler's item chooses nothing.
    auto effects = std::make_unique<FilterSubset> (*edit, tree, 2);
    PluginMenuTable effectsTable;
    auto effectLines = linesOf (describeMenu (createPluginTagMenu (*effects, *library, true, effectsTable)));
    EXPECT_EQ (effectLines[0], "Untagged >");
    EXPECT_TRUE (effectLines.contains ("Echoes >"));
    EXPECT_EQ (effectsTable.getTypeForResult (effectsTable.size()), nullptr);

    // With every entry tagged there is no "Untagged".
    for (auto entry : library->getAllEntries())
        setTags (entry, { "All" });

    PluginMenuTable allTable;
    EXPECT_FALSE (describeMenu (createPluginTagMenu (*root, *library, false, allTable)).contains ("Untagged"));
}

// The library keeps tags and disabled flags in the user setting and puts them back on rebuilds.
TEST_F (PluginChooserTest, TheLibraryStoresTagsAndDisabledFlags)
{
    {
        juce::SharedResourcePointer<PluginLibrary> library;
        setTags (library->findPluginState ("reverb"), { "Rooms" });
        library->findPluginState ("chorus").setProperty ("disabled", true, nullptr);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return GlobalFunctions::getUserSettingNode (PluginChooserSettings::pluginLibraryState) != nullptr; }));
        EXPECT_EQ (library->getDisabledPlugins(), juce::StringArray ({ "chorus" }));
    }

    juce::SharedResourcePointer<PluginLibrary> again;
    EXPECT_EQ (getTags (again->findPluginState ("reverb")), juce::StringArray ({ "Rooms" }));
    EXPECT_TRUE ((bool) again->findPluginState ("chorus")["disabled"]);
    EXPECT_FALSE (again->findPluginState ("delay").hasProperty ("disabled"));

    auto xml = GlobalFunctions::getUserSettingNode (PluginChooserSettings::pluginLibraryState);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 2);

    // Untagged and enabled again: its stored entry goes.
    setTags (again->findPluginState ("reverb"), {});
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        auto now = GlobalFunctions::getUserSettingNode (PluginChooserSettings::pluginLibraryState);
        return now != nullptr && now->getNumChildElements() == 1;
    }));
}

// The custom menu arranges the known plug-ins (exact identifiers only); built-ins and racks stay
// even when it is empty.
TEST_F (PluginChooserTest, TheCustomTreeFollowsTheLibrarysMenu)
{
    auto& known = FilterManager::getInstance()->getKnownPluginList();
    auto a = plugin ("Alpha", "VST3"), b = plugin ("Beta", "VST3");
    known.addType (a);
    known.addType (b);

    setSetting (PluginChooserSettings::filterSelection, 2);
    EXPECT_EQ (linesOf (createPluginChooserRoot (0, *edit)->describe()).size(), 21 + 3);   // built-ins, racks, its two folders

    juce::SharedResourcePointer<PluginLibrary> library;
    juce::ValueTree menu ("MENU"), folder ("FOLDER");
    folder.setProperty ("name", "Mine", nullptr);
    folder.appendChild (juce::ValueTree ("ITEM").setProperty ("idString", b.createIdentifierString(), nullptr), nullptr);
    menu.appendChild (folder, nullptr);
    menu.appendChild (juce::ValueTree ("ITEM").setProperty ("idString", a.createIdentifierString().toUpperCase(), nullptr), nullptr);
    library->setCustomPluginMenu (menu);

    auto custom = createPluginChooserRoot (0, *edit)->describe();
    EXPECT_TRUE (custom.endsWith ("Mine >\n  Beta [vst, /plugins/Beta.vst3]\n")) << custom;
    EXPECT_FALSE (custom.contains ("Alpha"));

    // The control: the plain tree has both.
    setSetting (PluginChooserSettings::filterSelection, 0);
    auto plain = createPluginChooserRoot (0, *edit)->describe();
    EXPECT_TRUE (plain.contains ("Alpha") && plain.contains ("Beta"));
    library->setCustomPluginMenu ({});
}

// The chooser through the services' menus: kind 1 offers only "Text"; a chosen type becomes a
// plug-in; a dismissed menu, or a type the factory cannot make yet, gives null.
TEST_F (PluginChooserTest, ShowPluginChooserMakesTheChosenType)
{
    services.addAnswer (1);
    auto text = showPluginChooser (1, *edit);
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getPluginType(), "text");
    services.addAnswer (0);
    EXPECT_EQ (showPluginChooser (1, *edit), nullptr);

    PluginMenuTable table;
    createPluginMenu (*createPluginChooserRoot (0, *edit), table);
    int reverbID = 0, emptyRackID = 0;

    for (int id = 1; id <= table.size(); ++id)
    {
        if (table.getTypeForResult (id)->type == "reverb")
            reverbID = id;
        if (table.getTypeForResult (id)->description.fileOrIdentifier == "rackpreset::-1")
            emptyRackID = id;
    }

    services.addAnswer (reverbID);
    auto reverb = showPluginChooser (0, *edit);
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (reverb->getPluginType(), "reverb");

    services.addAnswer (0);
    EXPECT_EQ (showPluginChooser (0, *edit), nullptr);
    services.addAnswer (emptyRackID);
    EXPECT_EQ (showPluginChooser (0, *edit), nullptr);   // no rack class yet: the factory makes nothing
}

//==============================================================================
// Drag descriptions: what each kind and allowCopy gives, the known list before built-ins, and the
// tempo-remap option marking new plug-ins.
TEST_F (PluginChooserTest, DragDescriptionsMakeNewPluginsAsTheDropAllows)
{
    struct Case { const char* key; int kind; bool allowCopy; const char* made; };
    const Case cases[] = {
        { "reverb", 0, true, "reverb" }, { "reverb", 1, true, "" }, { "reverb", 0, false, "" },
        { "reverb", 2, true, "reverb" }, { "no such plugin", 0, true, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " " + juce::String (c.kind) + " " + juce::String ((int) c.allowCopy));
        auto description = createNewPluginDragDescription (c.key);
        auto* source = FilterDragSource::fromDescription (description);
        ASSERT_NE (source, nullptr);
        EXPECT_TRUE (source->isCopying());
        auto f = source->getFilter (*edit, c.kind, c.allowCopy);
        EXPECT_EQ (f != nullptr ? f->getPluginType() : juce::String(), c.made);
    }

    auto& remap = getTempoRemapSettings();
    const bool before = remap.get (TempoRemapSettings::Option::pluginAutomation);

    for (bool on : { false, true })
    {
        remap.set (TempoRemapSettings::Option::pluginAutomation, on);
        auto f = createPluginFromDescription (*edit, getBuiltInPluginDescriptions()[3]);
        ASSERT_NE (f, nullptr);
        EXPECT_EQ (f->getPluginType(), "reverb");
        EXPECT_EQ (f->remapOnTempoChange.get(), on);
    }

    remap.set (TempoRemapSettings::Option::pluginAutomation, before);

    // A type from the selector: made whatever the kind, never without allowCopy.
    FilterSubset folder ("f");
    folder.addBuiltInTypes (false);
    FilterTypeDragSource typeSource (*folder.findTypeForTypeString ("delay"));
    EXPECT_EQ (typeSource.getFilter (*edit, 1, false), nullptr);
    auto delay = typeSource.getFilter (*edit, 1, true);
    ASSERT_NE (delay, nullptr);
    EXPECT_EQ (delay->getPluginType(), "delay");
    EXPECT_FALSE (delay->remapOnTempoChange.get());
}

//==============================================================================
// The tree pop-up: its place, its openness (fully open under 50 items whatever the flag), the
// button, a click on a type choosing it, and a key or a lost foreground ending it with nothing.
TEST_F (PluginChooserTest, TheTreePopupChoosesOrEndsWithNothing)
{
    struct Geometry { juce::Rectangle<int> area; juce::Point<int> mouse; juce::Rectangle<int> expected; };
    const Geometry geometry[] = {
        { { 0, 0, 1000, 1000 }, { 500, 500 }, { 275, 192, 300, 800 } },
        { { 0, 0, 1000, 1000 }, { 10, 10 }, { 8, 8, 300, 800 } },
        { { 100, 0, 1000, 500 }, { 1090, 490 }, { 792, 92, 300, 400 } },
    };

    for (auto& g : geometry)
        EXPECT_EQ (FilterPopup::getPopupBounds (g.area, g.mouse), g.expected) << g.mouse.toString();

    auto smallRoot = [] (int loosePlugins)
    {
        PluginTree tree;
        for (int i = 0; i < loosePlugins; ++i)
            tree.plugins.add (plugin ("P" + juce::String (i), "VST3"));
        return std::make_unique<FilterSubset> (FilterSubset::Sources(), tree, 2);   // 1 + 19 items, plus the plug-ins
    };

    FilterPopup::openAllFolders = false;
    {
        FilterPopup below (smallRoot (29));
        EXPECT_TRUE (below.getTreeView().areItemsOpenByDefault());
        FilterPopup at (smallRoot (30));
        EXPECT_FALSE (at.getTreeView().areItemsOpenByDefault());
        at.getOpenCloseButton().triggerClick();
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return at.getTreeView().areItemsOpenByDefault(); }));
        EXPECT_TRUE (FilterPopup::openAllFolders);
    }

    // The openness of the last pop-up comes back in the next one (a folder closed stays closed,
    // though its default is open).
    auto withFolder = []
    {
        PluginTree tree;
        auto* fx = tree.subFolders.add (new PluginTree());
        fx->folder = "FX";
        fx->plugins.add (plugin ("Echo", "VST3"));
        return std::make_unique<FilterSubset> (FilterSubset::Sources(), tree, 2);
    };

    {
        FilterPopup first (withFolder());
        auto* fx = first.getTreeView().getRootItem()->getSubItem (1);
        ASSERT_TRUE (fx->isOpen());
        fx->setOpen (false);
    }
    {
        FilterPopup next (withFolder());
        EXPECT_FALSE (next.getTreeView().getRootItem()->getSubItem (1)->isOpen());
        next.getTreeView().getRootItem()->getSubItem (1)->setOpen (true);
    }

    FilterPopup popup (smallRoot (1));
    popup.setBounds (0, 0, 300, 400);
    auto* tree = &popup.getTreeView();
    auto* builtIns = tree->getRootItem()->getSubItem (0);
    ASSERT_TRUE (builtIns->isOpen());
    auto* reverb = builtIns->getSubItem (3);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return tree->getItemComponent (reverb) != nullptr; }));
    // The tree view wraps the item's own component.
    auto* row = dynamic_cast<FilterTreeComponent*> (tree->getItemComponent (reverb)->getChildComponent (0));
    ASSERT_NE (row, nullptr);

    fervaline_test::MouseDriver mouse (*row, &services);
    mouse.click ({ 40.0f, 9.0f });
    ASSERT_NE (popup.getChosenType(), nullptr);
    EXPECT_EQ (popup.getChosenType()->type, "reverb");

    EXPECT_TRUE (popup.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (popup.getChosenType(), nullptr);

    popup.choose (dynamic_cast<FilterType*> (reverb));
    bool foreground = true;
    FilterPopup::isForegroundProcess = [&] { return foreground; };
    popup.show();
    popup.setVisible (true);
    EXPECT_TRUE (popup.isVisible());
    foreground = false;
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! popup.isVisible(); }));
    EXPECT_EQ (popup.getChosenType(), nullptr);
    FilterPopup::isForegroundProcess = [] { return juce::Process::isForegroundProcess(); };
}

// A hovered plug-in row fills its own span in the menu's highlight colour; beyond it, and on a
// row not hovered, the background shows.
TEST_F (PluginChooserTest, AHoveredRowFillsItsSpan)
{
    FilterSubset folder ("f");
    folder.addBuiltInTypes (false);
    auto* type = folder.findTypeForTypeString ("reverb");
    FilterTreeComponent row (type, type->description.name);
    row.setBounds (0, 0, 300, 18);
    const auto highlight = juce::Colours::orange;
    row.setColour (juce::PopupMenu::highlightedBackgroundColourId, highlight);

    const int span = row.getHighlightWidth (juce::Font (18 * 0.8f));
    ASSERT_LT (span, 290);

    auto before = fervaline_test::paintToImage (row);
    EXPECT_NE (before.getPixelAt (span - 2, 1), highlight);

    fervaline_test::MouseDriver mouse (row, &services);
    mouse.enter ({ 20.0f, 9.0f });
    auto hovered = fervaline_test::paintToImage (row);
    EXPECT_EQ (hovered.getPixelAt (span - 2, 1), highlight);
    EXPECT_EQ (hovered.getPixelAt (1, 16), highlight);
    EXPECT_NE (hovered.getPixelAt (span + 2, 1), highlight);

    mouse.exit ({ 20.0f, 9.0f });
    EXPECT_NE (fervaline_test::paintToImage (row).getPixelAt (span - 2, 1), highlight);
}

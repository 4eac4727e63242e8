#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/edit/filtercomponents/PluginChooserSettings.h"
#include "ui/plugins/PluginLibrary.h"
#include "ui/propertypanels/PropertyComp.h"
#include "ui/settings/ArrangeableTreeView.h"
#include "ui/settings/BridgeLibraryCheck.h"
#include "ui/settings/PluginDragList.h"
#include "ui/settings/PluginDropTarget.h"
#include "ui/settings/PluginSettingsPanel.h"
#include "ui/settings/PluginTableModel.h"
#include "ui/settings/PluginTreeItem.h"

#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_CustomScanner.h>
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_TempFolderHolder.h>

namespace fervaline_test
{

using namespace fervaline_engine;

namespace
{
    juce::PluginDescription makePlugin (const juce::String& name, int uid, const juce::String& category = {},
                                        juce::Time updated = juce::Time (2014, 2, 5, 12, 0))
    {
        juce::PluginDescription d;
        d.name = d.descriptiveName = name;
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = "/plugins/" + name + ".vst3";
        d.uniqueId = d.deprecatedUid = uid;
        d.category = category;
        d.manufacturerName = "Makers";
        d.version = "1.0";
        d.lastInfoUpdateTime = updated;
        return d;
    }

    /** One line per menu entry: "text [id]" with " ticked" / " disabled", "---", "name >". */
    juce::StringArray describeMenu (const juce::PopupMenu& menu, const juce::String& indent = {})
    {
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.isSeparator)
                lines.add (indent + "---");
            else if (item.subMenu != nullptr)
            {
                lines.add (indent + item.text + " >");
                lines.addArray (describeMenu (*item.subMenu, indent + "  "));
            }
            else
                lines.add (indent + item.text + " [" + juce::String (item.itemID) + "]"
                             + (item.isTicked ? " ticked" : "") + (item.isEnabled ? "" : " disabled"));
        }

        return lines;
    }

    juce::StringArray shownOfKind (HeadlessApplicationServices& services, const juce::String& kind)
    {
        juce::StringArray texts;

        for (auto& item : services.getShownItems())
            if (item.kind == kind)
                texts.add (item.title.isNotEmpty() ? item.title : item.text);

        return texts;
    }

    /** How many pixels of the image have that colour (opaque enough to be a glyph's core). */
    int countPixelsOf (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (auto p = image.getPixelAt (x, y); p.getAlpha() > 200 && std::abs (p.getRed() - colour.getRed()) < 8
                     && std::abs (p.getGreen() - colour.getGreen()) < 8 && std::abs (p.getBlue() - colour.getBlue()) < 8)
                    ++n;

        return n;
    }
}

//==============================================================================
class PluginSettingsPageTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        services.clearUserSettings();
        applyColourScheme (ColourScheme());
        auto& known = FilterManager::getInstance()->getKnownPluginList();
        known.clear();
        known.addType (makePlugin ("Alpha", 11, "Fx"));
        known.addType (makePlugin ("Bravo", 12));
        known.addType (makePlugin ("Charlie", 13, "Synth", juce::Time (2000, 11, 30, 12, 0)));
        known.addToBlacklist ("/plugins/Broken.vst3");
        library = std::make_unique<juce::SharedResourcePointer<PluginLibrary>>();

        page = std::make_unique<PluginSettingsPanel>();
        page->scanThumbnails = [this] (const juce::Array<juce::PluginDescription>& plugins)
        {
            for (auto& p : plugins)
                scanned.add (p.name);
        };
        page->installReWire = [] { return false; };
        page->setBounds (0, 0, 1200, 800);
        table().updateContent();
    }

    void TearDown() override
    {
        page.reset();
        library.reset();
        FilterManager::getInstance()->getKnownPluginList().clear();
        FilterManager::getInstance()->getKnownPluginList().clearBlacklistedFiles();
        WindowTest::TearDown();
    }

    juce::TableListBox& table()                 { return page->getPluginList().getTableListBox(); }
    PluginTableModel& model()                   { return page->getTableModel(); }
    PluginLibrary& lib()                        { return library->getObject(); }

    /** The row of the plug-in with that name. */
    int rowOf (const juce::String& name)
    {
        for (int r = 0; r < model().getNumPluginRows(); ++r)
            if (model().getPlugin (r)->name == name)
                return r;

        return -1;
    }

    juce::ValueTree entryOf (const juce::String& name)  { return lib().findPluginState (model().getLibraryKey (rowOf (name))); }
    bool isShown (const juce::String& name)             { return model().isRowEnabled (rowOf (name)); }

    std::unique_ptr<juce::SharedResourcePointer<PluginLibrary>> library;
    std::unique_ptr<PluginSettingsPanel> page;
    juce::StringArray scanned;
};

//==============================================================================
// The rows read the settings as the page shows them; a stored index out of the list reads empty.
TEST_F (PluginSettingsPageTest, TheRowsShowTheStoredSettings)
{
    EXPECT_EQ (PluginSettingsPanel::getScanningOptionsText (true, 1), "Plugin scanning options: Separate process<p>");
    EXPECT_EQ (PluginSettingsPanel::getScanningOptionsText (false, 4),
               "Plugin scanning options: Main process, 4 simultanous scans<p>");

    struct Case { int selection; juce::String selectorText; bool sortingShown; };
    const Case cases[] =
    {
        { 0, "Popup menu",        true },
        { 2, "Custom popup menu", false },
        { 3, "Custom popup tree", false },
        { 4, "Tag menu",          true },
        { 7, "",                  true },
        { -1, "",                 true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.selection);
        GlobalFunctions::setUserSetting (PluginChooserSettings::filterSelection, c.selection);
        EXPECT_EQ (page->getProperty ("Plugin Selector").toString(), c.selectorText);
    }

    // Choosing by text stores the index and applies the visibility rule at once.
    for (auto& c : cases)
    {
        if (c.selectorText.isEmpty())
            continue;

        SCOPED_TRACE (c.selectorText);
        page->setProperty ("Plugin Selector", c.selectorText);
        EXPECT_EQ ((int) GlobalFunctions::getUserSetting (PluginChooserSettings::filterSelection), c.selection);
        auto* sorting = page->getPropertySet().findComponent ("Selector Sorting");
        ASSERT_NE (sorting, nullptr);
        EXPECT_EQ (sorting->isVisible(), c.sortingShown);
    }

    // A text that is no choice changes nothing.
    page->setProperty ("Plugin Selector", "Popup menu");
    page->setProperty ("Plugin Selector", "Nothing of the kind");
    EXPECT_EQ ((int) GlobalFunctions::getUserSetting (PluginChooserSettings::filterSelection), 0);

    page->setProperty ("Pinning Plugin Windows", "Plugin windows are pinned by default");
    EXPECT_TRUE (FilterManager::showFilterGui());
    EXPECT_EQ (page->getProperty ("Pinning Plugin Windows").toString(), "Plugin windows are pinned by default");
    page->setProperty ("Opening Plugin Windows", "Double-click on a plugin to open its GUI window");
    EXPECT_TRUE (FilterManager::openPluginWindowsOnDoubleClick());
    page->setProperty ("Opening Plugin Windows", "Single-click on a plugin to open its GUI window");
    EXPECT_FALSE (FilterManager::openPluginWindowsOnDoubleClick());
}

// The scanning options menu and its results: 0 nothing, 65535 flips the separate process,
// 65536 resets, any other id sets the thread count within 1 .. cores.
TEST_F (PluginSettingsPageTest, TheScanningOptionsMenuSetsTheModeAndTheThreads)
{
    const int cores = juce::SystemStats::getNumCpus();
    EXPECT_EQ (describeMenu (PluginSettingsPanel::createScanOptionsMenu (true, 2, 3)),
               juce::StringArray ({ "Use a separate process for plugin scanning [65535] ticked",
                                    "Number of simultaneous scans >", "  1 [1]", "  2 [2] ticked", "  3 [3]",
                                    "---", "Reset to defaults [65536]" }));

    struct Case { int result; bool separate; int threads; };
    const Case cases[] =
    {
        { 0,          true,  1 },
        { 65535,      false, 1 },
        { 65535,      true,  1 },
        { 3,          true,  juce::jmin (3, cores) },
        { 0,          true,  juce::jmin (3, cores) },
        { cores + 5,  true,  cores },
        { 65535,      false, cores },
        { 65536,      true,  1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        page->applyScanOptionsResult (c.result);
        EXPECT_EQ (FilterManager::useSeparateProcessForScanning(), c.separate);
        EXPECT_EQ (FilterManager::getNumScanThreads(), c.threads);
        EXPECT_EQ (page->getProperty ("Plugin scanning options<p>").toString(),
                   PluginSettingsPanel::getScanningOptionsText (c.separate, c.threads));
    }
}

// The text columns, a blacklisted file after the plug-ins, and the dates.
TEST_F (PluginSettingsPageTest, TheTableShowsThePluginsThenTheFailedFiles)
{
    setTags (entryOf ("Alpha"), { "Warm Rooms", "Dry" });
    const int alpha = rowOf ("Alpha"), charlie = rowOf ("Charlie"), broken = model().getNumPluginRows();
    using M = PluginTableModel;

    EXPECT_EQ (model().getNumRows(), 4);
    EXPECT_TRUE (model().isBlacklistedRow (broken));
    EXPECT_FALSE (model().isBlacklistedRow (charlie));

    struct Case { int row, column; juce::String text; };
    const Case cases[] =
    {
        { alpha,   M::nameColumn,         "Alpha" },
        { alpha,   M::updatedColumn,      "5 Mar 2014" },
        { charlie, M::updatedColumn,      "" },
        { alpha,   M::categoryColumn,     "Fx" },
        { rowOf ("Bravo"), M::categoryColumn, "-" },
        { alpha,   M::descriptionColumn,  "1.0" },
        { alpha,   M::tagsColumn,         "Warm Rooms, Dry" },
        { alpha,   M::showColumn,         "" },
        { broken,  M::nameColumn,         "/plugins/Broken.vst3" },
        { broken,  M::descriptionColumn,  "Deactivated after failing to initialise correctly" },
        { broken,  M::formatColumn,       "" },
        { broken + 1, M::nameColumn,      "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + "/" + juce::String (c.column));
        EXPECT_EQ (model().getCellText (c.row, c.column), c.text);
    }

    auto d = *model().getPlugin (alpha);
    d.descriptiveName = "Alpha Deluxe";
    FilterManager::getInstance()->getKnownPluginList().removeType (*model().getPlugin (alpha));
    FilterManager::getInstance()->getKnownPluginList().addType (d);
    table().updateContent();
    EXPECT_EQ (model().getCellText (rowOf ("Alpha"), M::descriptionColumn), "Alpha Deluxe - 1.0");

    // Only plug-in rows get the icon cells.
    auto isCustomCell = [&] (int column, int row)
    {
        return dynamic_cast<PluginTableModel::CustomCell*> (table().getCellComponent (column, row)) != nullptr;
    };

    EXPECT_TRUE (isCustomCell (M::showColumn, alpha));
    EXPECT_TRUE (isCustomCell (M::imageColumn, alpha));
    EXPECT_FALSE (isCustomCell (M::showColumn, broken));
    EXPECT_FALSE (isCustomCell (M::nameColumn, alpha));

    // The header sorts by name; a sort by category orders the known list.
    EXPECT_EQ (table().getHeader().getSortColumnId(), M::nameColumn);
    table().getHeader().setSortColumnId (M::categoryColumn, false);
    deliverPendingMessages();
    table().updateContent();
    EXPECT_EQ (model().getPlugin (0)->name, "Charlie");
}

// A click on a "Show" cell flips the selected plug-ins to the opposite of the anchor's state;
// an unselected row is selected first, and a click that leaves several selected flips nothing.
TEST_F (PluginSettingsPageTest, TheShowCellFlipsTheSelectionToTheOppositeOfItsAnchor)
{
    struct Case
    {
        const char* name;
        juce::StringArray hiddenBefore;
        juce::Array<int> selectedFirst;     // rows, the last one the anchor
        int clickedRow;
        juce::ModifierKeys mods;
        juce::StringArray hiddenAfter;
    };

    const int a = rowOf ("Alpha"), b = rowOf ("Bravo"), c = rowOf ("Charlie");
    const Case cases[] =
    {
        { "one unselected row",        {},          {},        a, {}, { "Alpha" } },
        { "anchor shown, all hide",    { "Bravo" }, { b, a },  a, {}, { "Alpha", "Bravo" } },
        { "anchor hidden, all show",   { "Bravo" }, { a, b },  b, {}, {} },
        { "mixed, anchor at Charlie",  { "Alpha" }, { a, b, c }, b, {}, { "Alpha", "Bravo", "Charlie" } },
        { "shift-click adds rows",     {},          { a },     c, juce::ModifierKeys::shiftModifier, {} },
    };

    for (auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);

        for (auto& name : { "Alpha", "Bravo", "Charlie" })
            entryOf (name).setProperty ("disabled", tc.hiddenBefore.contains (name), nullptr);

        table().deselectAllRows();

        for (auto row : tc.selectedFirst)
            table().selectRow (row, false, false);

        auto* cell = table().getCellComponent (PluginTableModel::showColumn, tc.clickedRow);
        ASSERT_NE (cell, nullptr);
        MouseDriver (*cell, &services).click ({ 10.0f, 9.0f }, tc.mods);

        juce::StringArray hidden;

        for (auto& name : { "Alpha", "Bravo", "Charlie" })
            if (! isShown (name))
                hidden.add (name);

        EXPECT_EQ (hidden, tc.hiddenAfter);
    }
}

// The drag of table rows carries their library keys, last selected row first.
TEST_F (PluginSettingsPageTest, DraggedRowsCarryTheirKeysFromTheLastRowBack)
{
    juce::SparseSet<int> rows;
    rows.addRange ({ 0, 1 });
    rows.addRange ({ 2, 4 });     // the blacklisted row 3 brings nothing
    const auto description = model().getDragSourceDescription (rows);
    auto* list = PluginDragList::fromVar (description);
    ASSERT_NE (list, nullptr);
    juce::StringArray expected;
    expected.add (model().getLibraryKey (2));
    expected.add (model().getLibraryKey (0));
    EXPECT_EQ (list->keys, expected);
    EXPECT_EQ (PluginDragList::fromVar (juce::var ("text")), nullptr);

    // The drop targets take the list (and nothing else), and read its keys.
    juce::DragAndDropTarget::SourceDetails fromTable (description, &table(), {});
    juce::DragAndDropTarget::SourceDetails fromElsewhere (juce::var ("Clipboard"), page.get(), {});
    EXPECT_TRUE (page->getAddTagTarget().isInterestedInDragSource (fromTable));
    EXPECT_FALSE (page->getAddTagTarget().isInterestedInDragSource (fromElsewhere));
    EXPECT_EQ (PluginDropTarget::getDraggedKeys (fromTable), list->keys);
}

// The tag menus: adding offers every library tag and "New Tag"; removing offers the tags the
// dropped plug-ins have, or the disabled "No Tags to Remove".
TEST_F (PluginSettingsPageTest, TheTagMenusOfferWhatTheDropCanChange)
{
    const juce::StringArray alphaOnly { model().getLibraryKey (rowOf ("Alpha")) };
    const juce::StringArray bravoOnly { model().getLibraryKey (rowOf ("Bravo")) };

    EXPECT_EQ (describeMenu (PluginDropTarget::createTagMenu (lib(), alphaOnly, true)), juce::StringArray ({ "New Tag [5001]" }));
    EXPECT_EQ (describeMenu (PluginDropTarget::createTagMenu (lib(), alphaOnly, false)),
               juce::StringArray ({ "No Tags to Remove [5002] disabled" }));

    setTags (entryOf ("Alpha"), { "Warm" });
    setTags (entryOf ("Charlie"), { "Bright", "Warm" });
    EXPECT_EQ (describeMenu (PluginDropTarget::createTagMenu (lib(), alphaOnly, true)),
               juce::StringArray ({ "Bright [1]", "Warm [2]", "---", "New Tag [5001]" }));
    EXPECT_EQ (describeMenu (PluginDropTarget::createTagMenu (lib(), alphaOnly, false)), juce::StringArray ({ "Warm [1]" }));
    EXPECT_EQ (describeMenu (PluginDropTarget::createTagMenu (lib(), bravoOnly, false)),
               juce::StringArray ({ "No Tags to Remove [5002] disabled" }));
}

// A drop runs the menu; the choice goes to every dropped plug-in. "New Tag" asks for a name: a
// cancel or a name with "|" changes nothing.
TEST_F (PluginSettingsPageTest, ADropAddsOrRemovesTheChosenTagOnEveryDroppedPlugin)
{
    setTags (entryOf ("Charlie"), { "Bright" });
    const juce::StringArray keys { model().getLibraryKey (rowOf ("Alpha")), model().getLibraryKey (rowOf ("Bravo")),
                                   "no such plug-in" };
    auto tagsOf = [&] (const char* name) { return getTags (entryOf (name)).joinIntoString ("|"); };

    struct Case { bool adding; int menuAnswer; juce::String typed; bool typedIsCancel; juce::String alpha, bravo; };
    const Case cases[] =
    {
        { true,  5001, "",         true,  "",            "" },
        { true,  5001, "a|b",      false, "",            "" },
        { true,  0,    "",         true,  "",            "" },
        { true,  1,    "",         true,  "Bright",      "Bright" },
        { true,  5001, "Dark Pad", false, "Bright|Dark_Pad", "Bright|Dark_Pad" },
        { false, 2,    "",         true,  "Bright",      "Bright" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.menuAnswer) + " " + c.typed);
        services.clearShownItems();
        services.addAnswer (c.menuAnswer);

        if (! c.typedIsCancel)
            services.addTextAnswer (c.typed);

        auto& target = c.adding ? page->getAddTagTarget() : page->getRemoveTagTarget();
        target.itemDropped ({ juce::var (new PluginDragList (keys)), &table(), {} });
        EXPECT_FALSE (target.isDragOver());
        deliverPendingMessages();

        EXPECT_EQ (tagsOf ("Alpha"), c.alpha);
        EXPECT_EQ (tagsOf ("Bravo"), c.bravo);
        EXPECT_EQ (tagsOf ("Charlie"), "Bright");
        EXPECT_EQ (shownOfKind (services, "bubble").contains ("Tags can not contain the | character"), c.typed.contains ("|"));
    }
}

// The thumbnail menu collects the plug-ins without pictures, all, or the selection; asking for
// the selection with nothing selected only shows "No rows selected".
TEST_F (PluginSettingsPageTest, TheThumbnailScanTakesTheRowsItsItemNames)
{
    EXPECT_EQ (describeMenu (PluginSettingsPanel::createThumbnailScanMenu()),
               juce::StringArray ({ "Scan for new thumbnails [1]", "Scan for all thumbnails [2]", "Scan for selected thumbnails [3]" }));

    juce::Image picture (juce::Image::RGB, 8, 8, true);
    ASSERT_TRUE (PluginLibrary::saveThumbnail (*model().getPlugin (rowOf ("Bravo")), picture).isNotEmpty());

    struct Case { int result; juce::Array<int> selected; juce::StringArray scanned; bool bubble; };
    const Case cases[] =
    {
        { 0, {},                              {},                                 false },
        { 3, {},                              {},                                 true },
        { 1, {},                              { "Alpha", "Charlie" },             false },
        { 2, {},                              { "Alpha", "Bravo", "Charlie" },    false },
        { 3, { rowOf ("Charlie"), 3 },        { "Charlie" },                      false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        scanned.clear();
        services.clearShownItems();
        table().deselectAllRows();

        for (auto row : c.selected)
            table().selectRow (row, false, false);

        page->applyThumbnailScanResult (c.result);
        scanned.sort (false);
        EXPECT_EQ (scanned, c.scanned);
        EXPECT_EQ (shownOfKind (services, "bubble").contains ("No rows selected"), c.bubble);
    }

    // The picture's cell has its icon; a click would show it fitted into 256 x 256.
    auto view = PluginTableModel::CustomCell::createPictureView (model().getExistingThumbnail (rowOf ("Bravo")));
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (256, 256));
    EXPECT_EQ (model().getExistingThumbnail (rowOf ("Alpha")), juce::File());
}

// Pictures that are no PNG, are damaged, or are 20 000 pixels wide give no call-out.
TEST_F (PluginSettingsPageTest, PicturesThatCannotBeShownGiveNoCallout)
{
    auto folder = appDataFolder.getChildFile ("pictures");
    folder.createDirectory();

    auto writePng = [&] (const char* name, int w, int h)
    {
        auto file = folder.getChildFile (name);
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, w, h, true), out);
        return file;
    };

    auto good = writePng ("good.png", 30, 20);
    auto wide = writePng ("wide.png", 20000, 1);
    auto damaged = folder.getChildFile ("damaged.png");
    juce::MemoryBlock bytes;
    good.loadFileAsData (bytes);
    damaged.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    auto text = folder.getChildFile ("text.png");
    text.replaceWithText ("not a picture");

    EXPECT_NE (PluginTableModel::CustomCell::createPictureView (good), nullptr) << "the control";

    for (auto& file : juce::Array<juce::File> { wide, damaged, text, folder.getChildFile ("missing.png") })
        EXPECT_EQ (PluginTableModel::CustomCell::createPictureView (file), nullptr) << file.getFileName();
}

// A dead-man's pedal left by a crash names a module that is gone: the next scan lists it as
// failed (after the plug-ins) and nothing else changes.
TEST_F (PluginSettingsPageTest, APedalNamingAMissingModuleListsItAsFailed)
{
    auto pedal = TempFolderHolder::getInstance()->getTempFile ("PluginTestState");
    pedal.getParentDirectory().createDirectory();
    ASSERT_TRUE (pedal.replaceWithText ("/nowhere/Missing.vst3\n"));
    auto& known = FilterManager::getInstance()->getKnownPluginList();

    {
        juce::VST3PluginFormat format;
        juce::PluginDirectoryScanner scanner (known, format, {}, true, pedal, false);
    }

    table().updateContent();
    EXPECT_EQ (model().getNumRows(), 5);
    EXPECT_EQ (model().getNumPluginRows(), 3);
    EXPECT_EQ (model().getCellText (4, PluginTableModel::nameColumn), "/nowhere/Missing.vst3");
    EXPECT_EQ (dynamic_cast<PluginTableModel::CustomCell*> (table().getCellComponent (PluginTableModel::showColumn, 4)), nullptr);
}

// A module dropped on the list is scanned as the scan button scans, on the scanning threads
// behind the progress window: the drop returns while the scan still waits on a module that
// hangs its scanner, and the module is listed as failed after the time-out.
TEST_F (PluginSettingsPageTest, ADroppedModuleIsScannedOffTheMessageThread)
{
    struct ScopedHang
    {
        ScopedHang()    { setenv ("FERVALINE_TEST_PLUGIN_MODE", "hangOnCreate", 1); }
        ~ScopedHang()   { unsetenv ("FERVALINE_TEST_PLUGIN_MODE"); }
    } hang;

    FilterManager::getInstance()->initialise();     // the hosted formats
    auto& known = FilterManager::getInstance()->getKnownPluginList();
    known.setCustomScanner (std::make_unique<CustomScanner> (CustomScanner::Options { getHelperProgram ("plugin_scan_child"), 3000 }));
    const auto module = TestPluginBundles::misbehave().getFullPathName();

    static_cast<juce::FileDragAndDropTarget&> (page->getPluginList()).filesDropped ({ module }, 10, 10);     // as a drop delivers it
    EXPECT_TRUE (page->getPluginList().isScanning());
    EXPECT_FALSE (known.getBlacklistedFiles().contains (module));

    EXPECT_TRUE (pumpUntil ([&] { return known.getBlacklistedFiles().contains (module) && ! page->getPluginList().isScanning(); }, 60000));
    known.setCustomScanner (nullptr);

    // The toolkit's box naming the failed file goes before the page.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    deliverPendingMessages();
}

// The page lists the LV2 plug-ins a scan finds beside the VST3 ones, scanned in the child by
// URI in the folder the page last had the LV2 format search: named, with their format, kind and
// URI, shown. A URI that names nothing installed (the control) adds no row.
TEST_F (PluginSettingsPageTest, AScanListsLV2PluginsBesideTheVST3Ones)
{
    auto& manager = *FilterManager::getInstance();
    manager.initialise();     // the hosted formats
    juce::AudioPluginFormat* lv2 = nullptr;

    for (auto* f : manager.getFormatManager().getFormats())
        if (f->getName() == "LV2")
            lv2 = f;

    ASSERT_NE (lv2, nullptr);
    auto& props = GlobalFunctions::PropsFileHolder::getInstance()->getPropertiesFile();
    juce::PluginListComponent::setLastSearchPath (props, *lv2, juce::FileSearchPath (LV2Fixtures::bundle().getParentDirectory().getFullPathName()));
    LV2Fixtures::addTo (*lv2);

    CustomScanner::Options options { getHelperProgram ("plugin_scan_child"), 30000 };
    options.searchPathFor = [&props] (juce::AudioPluginFormat& f) { return juce::PluginListComponent::getLastSearchPath (props, f).toString(); };
    auto& known = manager.getKnownPluginList();
    known.setCustomScanner (std::make_unique<CustomScanner> (std::move (options)));

    const juce::String missing ("urn:fervaline:tests:lv2:not installed");
    page->getPluginList().scanFor (*lv2, { LV2Fixtures::hugeLatency, LV2Fixtures::noOutputs, missing });
    EXPECT_TRUE (pumpUntil ([&] { return ! page->getPluginList().isScanning(); }, 60000));
    known.setCustomScanner (nullptr);

    // The toolkit's box naming the URI that found nothing goes before the rows are read.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    deliverPendingMessages();
    table().updateContent();

    struct Case { const char* name; const char* uri; const char* category; };
    const Case cases[] = {
        { "FvTest Huge Latency", LV2Fixtures::hugeLatency, "Delay Plugin" },
        { "FvTest No Outputs", LV2Fixtures::noOutputs, "Analyser Plugin" },
        { "Alpha", "/plugins/Alpha.vst3", "Fx" },       // a VST3 row beside them
    };

    using M = PluginTableModel;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto row = rowOf (c.name);
        ASSERT_GE (row, 0);
        EXPECT_EQ (model().getPlugin (row)->fileOrIdentifier, juce::String (c.uri));
        EXPECT_EQ (model().getCellText (row, M::formatColumn), juce::String (c.uri).startsWith ("urn:") ? "LV2" : "VST3");
        EXPECT_EQ (model().getCellText (row, M::categoryColumn), juce::String (c.category));
        EXPECT_TRUE (isShown (c.name));
    }

    EXPECT_EQ (model().getNumPluginRows(), 5);

    for (int r = 0; r < model().getNumRows(); ++r)
        EXPECT_FALSE (model().getCellText (r, M::nameColumn).contains ("not installed")) << r;
}

// "Enable Rewire" asks the program's library check: a library that cannot be put in place
// leaves the switch off with the check's warning and no restart notice; one that can is
// installed and the switch stays on.
TEST_F (PluginSettingsPageTest, SwitchingReWireOnInstallsItsLibraryOrGoesBackOffWithTheWarning)
{
    const juce::String restart ("For these changes to take effect, it's necessary to quit and restart Fervaline");
    PluginSettingsPanel ownCheck;     // not the fixture's stand-in
    const auto installed = getInstalledBridgeLibraryFile();
    const auto bridgeFolder = installed.getParentDirectory();
    bridgeFolder.getParentDirectory().deleteRecursively();
    ASSERT_TRUE (bridgeFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE (bridgeFolder.replaceWithText ("a file where the folder goes"));

    ownCheck.setProperty ("Enable Rewire", true);
    deliverPendingMessages();
    EXPECT_FALSE ((bool) ownCheck.getProperty ("Enable Rewire"));
    EXPECT_FALSE ((bool) GlobalFunctions::getSettingValue (SettingKeys::reWireEnabled));
    EXPECT_TRUE (shownOfKind (services, "warning").contains ("Unable to Install the Bridge Library"));
    EXPECT_FALSE (shownOfKind (services, "bubble").contains (restart));

    services.clearShownItems();
    ASSERT_TRUE (bridgeFolder.deleteFile());
    ownCheck.setProperty ("Enable Rewire", true);
    EXPECT_TRUE ((bool) ownCheck.getProperty ("Enable Rewire"));
    EXPECT_TRUE (installed.existsAsFile());
    EXPECT_TRUE (shownOfKind (services, "warning").isEmpty());
    EXPECT_TRUE (shownOfKind (services, "bubble").contains (restart));

    ownCheck.setProperty ("Enable Rewire", false);
    EXPECT_FALSE ((bool) ownCheck.getProperty ("Enable Rewire"));
    bridgeFolder.getParentDirectory().deleteRecursively();
}

// The denormal-noise row reads back what it was last set to while no device manager exists: the
// row reads the engine's cached flag, which a write of the setting beside it once left stale.
TEST_F (PluginSettingsPageTest, TheDenormalNoiseRowReadsBackWhatItWasSetToWithoutADeviceManager)
{
    ASSERT_EQ (DeviceManager::getInstanceWithoutCreating(), nullptr);
    const juce::String row ("Add low-level noise to avoid denormalisation");

    for (bool value : { true, false, true, false })
    {
        SCOPED_TRACE (value ? "on" : "off");
        page->setProperty (row, value);
        EXPECT_EQ ((bool) page->getProperty (row), value);
        EXPECT_EQ (shouldAddAntiDenormalNoise(), value);
    }
}

// A blacklisted row's text is drawn in the scheme's yellow, a plug-in's in the text colour.
TEST_F (PluginSettingsPageTest, AFailedFileIsDrawnInYellow)
{
    auto paintName = [&] (int row)
    {
        juce::Image image (juce::Image::ARGB, 200, 18, true);
        juce::Graphics g (image);
        model().paintCell (g, row, PluginTableModel::nameColumn, 200, 18, false);
        return image;
    };

    const auto failed = paintName (model().getNumPluginRows());
    const auto plugin = paintName (rowOf ("Alpha"));
    ASSERT_NE (yellow.getARGB(), textColour.getARGB());
    EXPECT_GT (countPixelsOf (failed, yellow), 5);
    EXPECT_EQ (countPixelsOf (failed, textColour), 0);
    EXPECT_GT (countPixelsOf (plugin, textColour), 5) << "the control";
    EXPECT_EQ (countPixelsOf (plugin, yellow), 0);
}

// The page's parts sit where the layout puts them; the menu editor's area only while it is shown.
TEST_F (PluginSettingsPageTest, TheTagTargetsSitRightOfTheScanButton)
{
    const auto list = page->getPluginList().getBounds();
    const auto add = page->getAddTagTarget().getBounds(), remove = page->getRemoveTagTarget().getBounds();
    EXPECT_EQ (remove.getWidth(), 120);
    EXPECT_EQ (add.getRight() + 4, remove.getX());
    EXPECT_EQ (remove.getBottom(), list.getBottom() + 6);
    EXPECT_TRUE (page->getTreeArea().isEmpty());

    EXPECT_FALSE (page->getTreeView().getParentComponent()->isVisible()) << "the frame hides with the editor";

    page->setProperty ("Show Custom Menu Editor", true);
    EXPECT_EQ (page->getTreeArea().getWidth(), 296);
    EXPECT_LE (list.getWidth() - page->getPluginList().getWidth(), 300);
    EXPECT_FALSE (page->getTreeArea().intersects (page->getPluginList().getBounds()));

    // The editor shows inside its frame, its title drawn.
    auto& view = page->getTreeView();
    const auto viewArea = page->getLocalArea (&view, view.getLocalBounds());
    EXPECT_TRUE (view.getParentComponent()->isVisible());
    EXPECT_EQ (viewArea, page->getTreeArea().reduced (6));
    const auto image = page->createComponentSnapshot (viewArea.withHeight (22));
    int bright = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++bright;

    EXPECT_GT (bright, 10) << "the editor's title is drawn";
}

//==============================================================================
// The menu editor: table rows dropped on a folder become PLUGIN nodes at the drop place, in the
// drag's order, as one undo step; the library's custom menu is the editor's own tree.
TEST_F (PluginSettingsPageTest, RowsDroppedOnTheMenuEditorBecomePluginNodesInDragOrder)
{
    auto& view = page->getTreeView();
    auto root = view.getStateTree();
    ASSERT_TRUE (lib().getCustomPluginMenu() == root) << "the library holds the editor's tree itself";
    auto* rootItem = dynamic_cast<PluginTreeItem*> (view.getRootItem());
    ASSERT_NE (rootItem, nullptr);
    EXPECT_EQ (rootItem->getDisplayName(), "Custom Plugin Menu");

    auto folder = ArrangeableTreeItem::createFolder ("Favourites");
    juce::ValueTree (root).appendChild (folder, nullptr);
    folder.appendChild (PluginTreeItem::createPluginNode ("first"), nullptr);
    folder.appendChild (PluginTreeItem::createPluginNode ("last"), nullptr);

    juce::SparseSet<int> rows;
    rows.addRange ({ 0, 3 });
    const auto description = model().getDragSourceDescription (rows);
    PluginTreeItem folderItem (folder, view.getUndoManager());
    folderItem.itemDropped ({ description, &table(), {} }, 1);

    juce::StringArray keys;

    for (auto child : folder)
        keys.add (child["idString"].toString());

    juce::StringArray expected { "first" };
    expected.addArray (PluginDragList::fromVar (description)->keys);
    expected.add ("last");
    EXPECT_EQ (keys, expected);
    EXPECT_EQ (expected[1], model().getLibraryKey (2)) << "the drag holds the last row first";

    // The chooser's custom tree follows at once: three known plug-ins in the folder.
    auto tree = lib().createCustomPluginTree();
    ASSERT_NE (tree, nullptr);
    ASSERT_EQ (tree->subFolders.size(), 1);
    EXPECT_EQ (tree->subFolders[0]->plugins.size(), 3);

    view.getUndoManager().undo();
    EXPECT_EQ (folder.getNumChildren(), 2);
}

// Items name the root, folders and plug-ins (the library's name); a key the library lacks
// stays, titled with its key and drawn at a third of the alpha.
TEST_F (PluginSettingsPageTest, APluginTheLibraryLacksStaysFadedUnderItsKey)
{
    juce::UndoManager undo;
    const auto alphaKey = model().getLibraryKey (rowOf ("Alpha"));
    PluginTreeItem known (PluginTreeItem::createPluginNode (alphaKey), undo);
    PluginTreeItem missing (PluginTreeItem::createPluginNode ("VST3-Gone-1-2"), undo);
    PluginTreeItem folder (ArrangeableTreeItem::createFolder ("Drums"), undo);

    EXPECT_EQ (known.getDisplayName(), "Alpha");
    EXPECT_FALSE (known.isMissing());
    EXPECT_EQ (missing.getDisplayName(), "VST3-Gone-1-2");
    EXPECT_TRUE (missing.isMissing());
    EXPECT_FALSE (folder.isMissing());

    auto brightestAlpha = [] (PluginTreeItem& item)
    {
        juce::Image image (juce::Image::ARGB, 200, 20, true);
        juce::Graphics g (image);
        item.paintItem (g, 200, 20);
        int best = 0;

        for (int y = 0; y < 20; ++y)
            for (int x = 24; x < 200; ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());

        return best;
    };

    const int full = brightestAlpha (known), faded = brightestAlpha (missing);
    EXPECT_GT (full, 200) << "the control: a known plug-in's name is drawn opaque";
    EXPECT_NEAR (faded, full * 0.33, 12);

    // Icons are drawn in the row's text colour, not in their drawings' own black.
    juce::Image image (juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g (image);
        folder.paintItem (g, 200, 20);
    }
    float brightestIconPixel = 0.0f;

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x)
            if (auto c = image.getPixelAt (x, y); c.getAlpha() > 200)
                brightestIconPixel = juce::jmax (brightestIconPixel, c.getBrightness());

    EXPECT_NEAR (brightestIconPixel, textColour.getBrightness(), 0.1f);
    EXPECT_GT (textColour.getBrightness(), 0.5f) << "the control: the scheme's text is light";
}

// A tree stored with keys and nodes this program does not know loads: unknown plug-ins are
// kept (missing), a node of another type is a plain leaf, and none of them reaches the menu.
TEST_F (PluginSettingsPageTest, AStoredMenuNamingUnknownThingsLoadsAndKeepsThem)
{
    page.reset();
    auto xml = juce::parseXML (R"(<FOLDER idString="root"><PLUGIN idString="VST3-Gone-1-2"/><WHATEVER idString="x"/>)"
                               R"(<FOLDER idString="f" name="Deep"><PLUGIN/></FOLDER></FOLDER>)");
    ASSERT_NE (xml, nullptr);
    GlobalFunctions::setUserSettingNode (UserSetting { PluginSettingsPanel::customMenuSettingName }, *xml);

    page = std::make_unique<PluginSettingsPanel>();
    auto root = page->getTreeView().getStateTree();
    ASSERT_EQ (root.getNumChildren(), 3);
    EXPECT_TRUE (PluginTreeItem (root.getChild (0), page->getTreeView().getUndoManager()).isMissing());
    EXPECT_EQ (PluginTreeItem (root.getChild (1), page->getTreeView().getUndoManager()).getDisplayName(), "WHATEVER");

    auto tree = lib().createCustomPluginTree();
    ASSERT_NE (tree, nullptr);
    EXPECT_EQ (tree->plugins.size(), 0);
}

// Plug-in nodes dragged out of the editor onto a tag target bring their keys (folders none).
TEST_F (PluginSettingsPageTest, NodesDraggedFromTheEditorBringTheirKeysToTheTagTargets)
{
    page->setProperty ("Show Custom Menu Editor", true);
    auto& view = page->getTreeView();
    auto root = view.getStateTree();
    const auto key = model().getLibraryKey (rowOf ("Bravo"));
    juce::ValueTree (root).appendChild (PluginTreeItem::createPluginNode (key), nullptr);
    juce::ValueTree (root).appendChild (ArrangeableTreeItem::createFolder ("Group"), nullptr);

    auto& tree = view.getTreeView();
    tree.getRootItem()->setOpen (true);
    ASSERT_EQ (tree.getRootItem()->getNumSubItems(), 2);
    tree.getRootItem()->getSubItem (0)->setSelected (true, true);
    tree.getRootItem()->getSubItem (1)->setSelected (true, false);

    juce::DragAndDropTarget::SourceDetails fromTree (juce::var ("tree items"), &tree, {});
    EXPECT_TRUE (page->getRemoveTagTarget().isInterestedInDragSource (fromTree));
    EXPECT_EQ (PluginDropTarget::getDraggedKeys (fromTree), juce::StringArray (key));

    services.addAnswer (5001);
    services.addTextAnswer ("Tree Tag");
    page->getAddTagTarget().itemDropped (fromTree);
    deliverPendingMessages();
    EXPECT_EQ (getTags (entryOf ("Bravo")), juce::StringArray ("Tree_Tag"));
}

// Two pages over the one list, the second sorted by another column: the first takes the
// second's order instead of sorting the list back, so the list settles. Before, each page
// re-sorted the list on the other's change message, for ever, each time rewriting the stored
// list.
TEST_F (PluginSettingsPageTest, TwoPagesSortedByDifferentColumnsLetTheListSettle)
{
    using M = PluginTableModel;
    auto second = std::make_unique<PluginSettingsPanel>();
    second->setBounds (0, 0, 1200, 800);
    deliverPendingMessages();

    struct Counter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++changes; }
        int changes = 0;
    } counter;

    auto& known = FilterManager::getInstance()->getKnownPluginList();
    known.addChangeListener (&counter);
    auto& secondHeader = second->getPluginList().getTableListBox().getHeader();
    secondHeader.setSortColumnId (M::categoryColumn, false);
    pumpFor (1000);
    known.removeChangeListener (&counter);

    EXPECT_LT (counter.changes, 5);
    EXPECT_GE (counter.changes, 1) << "the second page's sort changed the list";
    EXPECT_EQ (known.getTypes().getFirst().name, "Charlie");

    for (auto* header : { &table().getHeader(), &secondHeader })
    {
        EXPECT_EQ (header->getSortColumnId(), M::categoryColumn);
        EXPECT_FALSE (header->isSortedForwards());
    }

    // A later choice on the first page is followed by the second in turn.
    table().getHeader().setSortColumnId (M::nameColumn, true);
    pumpFor (300);
    EXPECT_EQ (secondHeader.getSortColumnId(), M::nameColumn);
    EXPECT_EQ (known.getTypes().getFirst().name, "Alpha");
}

} // namespace fervaline_test

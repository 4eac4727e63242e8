/*
 * Checks the helpers that fill juce popup menus, the drawing of one menu line, and a callback tied
 * to an owner's lifetime. The menu tests build a menu, read it back through itemsOf or describe,
 * and compare the items' fields or one compact string. The helpers are given no command manager,
 * so the keys and names they show come from the one that the fixture creates before each test. The
 * drawing test renders the item with and without a shortcut and compares pixel counts.
 */
#include "../PixelProbe.h"
#include "support/fervaline_ServicesTest.h"

#include "misc/UserSettings.h"
#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/macros/BuiltInCommandTable.h"
#include "ui/macros/FervalineCommandManager.h"
#include "ui/macros/PopupMenuUtilities.h"
#include "ui/plugins/ModalCallback.h"

namespace
{
    namespace ID = BuiltInCommandTable::IDs;

    /** The application's command manager with its default keys, over fresh user settings. */
    class PopupMenuUtilitiesTest  : public fervaline_test::SettingsStoresTest
    {
    protected:
        void SetUp() override
        {
            SettingsStoresTest::SetUp();
            // Dropping the settings object before the command manager is built keeps keys and
            // options from an earlier test out of the defaults checked here.
            UserSettings::deleteInstance();
            commands = std::make_unique<FervalineCommandManager>();
        }

        void TearDown() override
        {
            // The manager goes before the settings it was built over, and the base fixture is torn
            // down last, in reverse of the setup order.
            commands = nullptr;
            UserSettings::deleteInstance();
            SettingsStoresTest::TearDown();
        }

        // Copies the top-level items only, without entering submenus. The copies let a test index
        // them freely, which the forward-only iterator does not.
        static std::vector<juce::PopupMenu::Item> itemsOf (const juce::PopupMenu& menu)
        {
            std::vector<juce::PopupMenu::Item> items;

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                items.push_back (it.getItem());

            return items;
        }

        /** The items as "text" (ID) with "-" for a separator and "x" for a disabled item. */
        static juce::String describe (const juce::PopupMenu& menu)
        {
            juce::StringArray texts;

            // An enabled item "b" with ID 1 becomes "b(1)", and a disabled one "b(1)x". A
            // separator shows no ID, so an expected string says nothing about it.
            for (auto& item : itemsOf (menu))
                texts.add (item.isSeparator ? juce::String ("-")
                                            : item.text + "(" + juce::String (item.itemID) + ")"
                                                + (item.isEnabled ? "" : "x"));

            return texts.joinIntoString (" ");
        }

        std::unique_ptr<FervalineCommandManager> commands;
    };
}

//==============================================================================
TEST_F (PopupMenuUtilitiesTest, ItemsThatNameACommandShowItsCurrentKeys)
{
    juce::PopupMenu menu;
    addSimplePopupMenuItemWithShortcut (menu, "Save", 1, ID::saveEdit);
    // Here the first flag is "enabled" and the last is "ticked", as the checks below show. The
    // WithShortcut variant in the next call takes the colour before its flags, so arguments can't
    // be moved between the two unchanged.
    addPopupMenuItem (menu, "Record", 2, ID::record, false, {}, true);
    addPopupMenuItemWithShortcut (menu, "Play", 3, ID::startStopPlay, juce::Colours::red, true, false);
    // Command ID 0 stands for no command and gives an empty shortcut text. The item after it names
    // a command yet has no key to show, and must come out the same way.
    addPopupMenuItem (menu, "Nothing", 4, 0, true);
    addPopupMenuItem (menu, "Start", 5, ID::startPlaying, true);

    auto items = itemsOf (menu);
    ASSERT_EQ (items.size(), 5u);
    EXPECT_EQ (items[0].shortcutKeyDescription, "[ctrl + S]");
    EXPECT_EQ (items[1].shortcutKeyDescription, "[Shortcut: 'R']");
    EXPECT_FALSE (items[1].isEnabled);
    EXPECT_TRUE (items[1].isTicked);
    // All keys of a command share one bracket, separated by commas. A key described by a single
    // character, such as R above, is written with the word Shortcut and quotes instead.
    EXPECT_EQ (items[2].shortcutKeyDescription, "[spacebar, ctrl + spacebar, play, stop]");
    EXPECT_EQ (items[2].colour, juce::Colours::red);
    EXPECT_EQ (items[3].shortcutKeyDescription, "");
    EXPECT_EQ (items[4].shortcutKeyDescription, "");
    EXPECT_EQ (items[0].commandManager, nullptr);   // only command items invoke

    // Once the user takes every key away, the item shows none.
    commands->getKeyMappings()->clearAllKeyPresses (ID::saveEdit);
    // The shortcut text is a string stored in the item when it is added, so the changed mapping
    // can be seen only in a newly built menu.
    juce::PopupMenu after;
    addSimplePopupMenuItemWithShortcut (after, "Save", 1, ID::saveEdit);
    EXPECT_EQ (itemsOf (after)[0].shortcutKeyDescription, "");
}

TEST_F (PopupMenuUtilitiesTest, ACommandItemIsEnabledOnlyWhenATargetOffersIt)
{
    juce::PopupMenu menu;
    addCommandItemToMenu (menu, ID::saveEdit);
    addCommandItemToMenu (menu, 0x6dbd1d66);     // "Flip between edit/project screens"
    addCommandItemToMenu (menu, 0x1234);         // not registered: nothing

    auto items = itemsOf (menu);
    // Three calls give two items, because the unregistered ID adds neither a blank nor a disabled
    // line. The size is asserted since the lines below index the vector.
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "Save the current edit");
    EXPECT_EQ (items[0].itemID, ID::saveEdit);
    EXPECT_EQ (items[0].commandManager, commands.get());
    EXPECT_TRUE (items[0].isEnabled);
    EXPECT_EQ (items[0].shortcutKeyDescription, "[ctrl + S]");
    EXPECT_EQ (items[1].text, "Flip between edit/project screens");
    EXPECT_TRUE (items[1].isEnabled) << "every built-in command has its script";
    EXPECT_EQ (items[1].shortcutKeyDescription, "[escape, ctrl + tab]");

    // Without a target that offers it, the same command's item is disabled.
    commands->setFirstCommandTarget (nullptr);
    // With no first target set, JUCE searches for a default one, and here that search finds
    // nothing offering the command. The item is still added, with its text, but disabled.
    juce::PopupMenu withoutTarget;
    addCommandItemToMenu (withoutTarget, 0x6dbd1d66);
    ASSERT_EQ (itemsOf (withoutTarget).size(), 1u);
    EXPECT_FALSE (itemsOf (withoutTarget)[0].isEnabled);
    commands->registerBuiltInCommands();
}

TEST_F (PopupMenuUtilitiesTest, SortingIgnoresCaseAndDropsATrailingSeparator)
{
    struct Case { std::vector<const char*> texts; const char* expected; };   // "-" stands for a separator
    // IDs are positions in the input, so the expected strings show where each item came from. In
    // the second case "b" is 1, the separator uses up 2 and "A" is 3. That separator sorts to the
    // front by its empty text and stays, while a separator at the end is dropped before sorting;
    // dropped afterwards, it would already have moved to the front.
    const std::vector<Case> cases =
    {
        { { "b", "A", "c", "-" },       "A(2) b(1) c(3)" },
        { { "b", "-", "A" },            "- A(3) b(1)" },
        { { "Zoom", "apple", "Mango" }, "apple(2) Mango(3) Zoom(1)" },
        { { "-" },                      "" },
        { {},                           "" },
    };

    for (auto& c : cases)
    {
        juce::PopupMenu menu;
        int id = 0;

        for (auto* text : c.texts)
        {
            ++id;

            if (juce::String (text) == "-")
            {
                // Built by hand because PopupMenu::addSeparator does nothing on an empty menu,
                // which would leave the lone "-" case without its separator.
                juce::PopupMenu::Item separator;
                separator.isSeparator = true;
                menu.addItem (separator);
            }
            else
            {
                menu.addItem (id, text);
            }
        }

        // The trace text is made before the call because sorting changes the menu in place.
        SCOPED_TRACE (describe (menu));
        sortPopupMenuItems (menu);
        EXPECT_EQ (describe (menu), c.expected);
    }

    juce::PopupMenu numbered;
    addPopupMenuItems (numbered, { "one", "two", "three" });
    EXPECT_EQ (describe (numbered), "one(1) two(2) three(3)");
}

TEST_F (PopupMenuUtilitiesTest, AShortcutLineHasTextInItsRightColumn)
{
    applyColourScheme (ColourScheme());
    DarkLookAndFeel lookAndFeel;

    // Returns the changed pixels of the right third first, then those of the left third. Passing 0
    // as the command gives the same line without a shortcut, as the control.
    auto drawnPixelsAtRight = [&lookAndFeel] (juce::CommandID shortcut)
    {
        juce::PopupMenu menu;
        addSimplePopupMenuItemWithShortcut (menu, "Save", 1, shortcut);
        auto item = itemsOf (menu)[0];

        fervaline_test::PixelProbe probe (300, 24);
        probe.paint ([&] (juce::Graphics& g)
        {
            // Of the five flags only the second, "active", is set: no separator, highlight, tick
            // or submenu arrow adds pixels to the counts.
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 300, 24 }, false, true, false, false, false,
                                           item.text, item.shortcutKeyDescription, nullptr, nullptr);
        });

        return std::pair { probe.countChangedPixels ({ 200, 0, 100, 24 }), probe.countChangedPixels ({ 0, 0, 100, 24 }) };
    };

    auto [withKeys, textWithKeys] = drawnPixelsAtRight (ID::saveEdit);
    auto [withoutKeys, textWithoutKeys] = drawnPixelsAtRight (0);

    // The margin of 20 pixels asks for real text in the right column, not a few differing edge
    // pixels.
    EXPECT_GT (withKeys, withoutKeys + 20);
    EXPECT_GT (textWithKeys, 20);                  // the item's own text is there either way
    EXPECT_EQ (textWithKeys, textWithoutKeys);
}

TEST_F (PopupMenuUtilitiesTest, AModalCallbackCallsOnlyWhileItsOwnerLives)
{
    int calls = 0, lastResult = -1;
    auto owner = std::make_unique<juce::Component>();

    ModalCallback live (owner.get(), [&] (int r) { ++calls; lastResult = r; });
    live.modalStateFinished (3);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (lastResult, 3);

    // The owner is deleted between construction and the finish call, so the callback must notice
    // that by itself. The count staying at 1 shows the function was not run.
    ModalCallback orphan (owner.get(), [&] (int) { ++calls; });
    owner = nullptr;
    orphan.modalStateFinished (4);
    EXPECT_EQ (calls, 1);
}

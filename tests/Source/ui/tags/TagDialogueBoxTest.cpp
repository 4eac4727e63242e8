/*
 * Drives the tag dialogue without a running program: each test builds an in-memory or temporary
 * library, opens the dialogue on some of its items or looks files up, and then reads the items'
 * own tags. Clicks go through the cloud's buttons, while typed text is set directly on the
 * dialogue's row. Nothing is expected to reach the items until OK is pressed. The items are
 * ValueTree handles sharing data with the library, so the tests see the dialogue's changes without
 * fetching them again.
 */
#include "TagTestLibrary.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"

#include "projects/LoopLibrary.h"
#include "ui/ColourScheme.h"
#include "ui/propertypanels/PropertyId.h"
#include "ui/tags/TagDialogueBox.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

namespace
{
    class TagDialogueBoxTest  : public WindowTest
    {
    public:
        void SetUp() override
        {
            WindowTest::SetUp();
            applyColourScheme (ColourScheme());
        }

        // Public because the case table's lambdas call it through a TagDialogueBoxTest reference,
        // which protected access would refuse. The assertion leaves only this helper, so after a
        // missing tag the test goes on with the failure recorded.
        void click (TagDialogueBox& dialog, const juce::String& tag, juce::ModifierKeys mods = {})
        {
            auto* b = dialog.getTagComponent().getContent().findButton (tag);
            ASSERT_NE (b, nullptr) << tag;
            MouseDriver mouse (*b, &services);
            mouse.click ({ 4.0f, 4.0f }, mods);
        }

        static juce::String shown (TagDialogueBox& dialog)
        {
            juce::StringArray parts;
            auto& content = dialog.getTagComponent().getContent();

            for (int i = 0; i < content.getNumButtons(); ++i)
            {
                auto* b = content.getButton (i);
                auto text = b->getToggleState() ? "[" + b->getTag() + "]" : b->getTag();
                // The mark goes outside the brackets, so a selected partial tag reads "~[b]". The
                // 0.75 limit lies midway between half and full opacity.
                parts.add (b->getAlpha() < 0.75f ? "~" + text : text);
            }

            return parts.joinIntoString (" ");
        }

        static void type (TagDialogueBox& dialog, const juce::String& text)
        {
            // The row is addressed by its display text, so no keyboard focus is needed.
            dialog.setProperty (PropertyId (TagDialogueBox::newTagRow).getDisplayText(), text);
        }
    };
}

//==============================================================================
// Two items, the first tagged "a", the second "a" and "b": "b" starts selected but partial, and
// stays as each item has it until clicked; what the user does, then OK, gives each item's tags.
TEST_F (TagDialogueBoxTest, PartialTagsChangeNothingUntilTouched)
{
    struct Case
    {
        const char* what;
        std::function<void (TagDialogueBoxTest&, TagDialogueBox&)> act;
        juce::StringArray first, second;
    };

    // In "b off then on" the tag ends up selected as at the start, but now counts as touched: the
    // first item gains "b", where OK alone leaves it with just "a". A Ctrl click on "a" deselects
    // "b", so the second item loses it.
    const Case cases[] = {
        { "OK alone",              [] (auto&, auto&) {},                                                { "a" },        { "a", "b" } },
        { "b off then on",         [] (auto& t, auto& d) { t.click (d, "b"); t.click (d, "b"); },       { "a", "b" },   { "a", "b" } },
        { "b off",                 [] (auto& t, auto& d) { t.click (d, "b"); },                         { "a" },        { "a" } },
        { "a off",                 [] (auto& t, auto& d) { t.click (d, "a"); },                         {},             { "b" } },
        { "Ctrl click a",          [] (auto& t, auto& d) { t.click (d, "a", juce::ModifierKeys::ctrlModifier); }, { "a" }, { "a" } },
        { "typed, trimmed",        [] (auto&, auto& d) { type (d, "  new one "); },                     { "a", "new_one" }, { "a", "b", "new_one" } },
        { "typed in other case",   [] (auto&, auto& d) { type (d, "A"); },                              { "a", "A" },   { "a", "b", "A" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Built anew for each case, because OK writes into the items.
        TagTestLibrary presets ("PRESET");
        auto first = presets.add ("a");
        auto second = presets.add ("a|b");
        // Not handed to the dialogue; its tag must still be offered, unselected.
        presets.add ("elsewhere");

        // The invalid tree between the two items must be skipped, and null library slots accepted.
        TagDialogueBox dialog ({ first, juce::ValueTree(), second }, { nullptr, &presets, nullptr });
        EXPECT_EQ (shown (dialog), "[a] ~[b] elsewhere");

        c.act (*this, dialog);
        dialog.okButtonPressed();

        EXPECT_EQ (getTags (first), c.first);
        EXPECT_EQ (getTags (second), c.second);
        // An item left without tags loses the property altogether instead of keeping an empty
        // text, as "a off" does to the first item.
        EXPECT_EQ (first.hasProperty ("tags"), ! c.first.isEmpty());
    }
}

// Cancel leaves every item alone, whatever was clicked; the dialogue offers no removal.
TEST_F (TagDialogueBoxTest, CancelChangesNothing)
{
    TagTestLibrary presets ("PRESET");
    auto item = presets.add ("a|b");

    {
        TagDialogueBox dialog ({ item }, { nullptr, &presets, nullptr });
        EXPECT_FALSE (dialog.getTagComponent().allowRemoval);
        click (dialog, "a");
        click (dialog, "b", juce::ModifierKeys::rightButtonModifier);
        // No answer was queued for the right click, so a menu must not even be asked for.
        EXPECT_EQ (services.getShownItems().size(), 0);
        dialog.closeButtonPressed();
    }

    // Checked after the dialogue is destroyed, so a late write from its destructor would show too.
    EXPECT_EQ (getTags (item), juce::StringArray ({ "a", "b" }));
}

// Tagging files from the file list: a file in the loop folders that the library lacks is added
// first; a file outside them gets an invalid item (the dialogue skips it).
TEST_F (TagDialogueBoxTest, FilesInTheLoopFoldersBecomeLoopItems)
{
    auto loops = appDataFolder.getChildFile ("loops"), elsewhere = appDataFolder.getChildFile ("elsewhere");
    loops.getChildFile ("deep").createDirectory();
    elsewhere.createDirectory();
    auto inside = loops.getChildFile ("deep/kick.wav"), outside = elsewhere.getChildFile ("snare.wav");
    ASSERT_TRUE (runSox ({ "-n", "-r", "8000", "-c", "1", "-b", "16", inside.getFullPathName(), "trim", "0", "0.01" }));
    ASSERT_TRUE (runSox ({ "-n", "-r", "8000", "-c", "1", "-b", "16", outside.getFullPathName(), "trim", "0", "0.01" }));
    LoopLibrary::setLoopPaths (loops.getFullPathName());

    LoopLibrary library (appDataFolder.getChildFile ("Loops.xml"));
    // Loading may finish after the constructor returns, so the lookup waits for it.
    ASSERT_TRUE (pumpUntil ([&] { return library.isLoaded(); }));

    // One result per file, in the order given: the outside file keeps its place as an invalid
    // tree.
    const auto items = getLoopItemsForFiles (library, { inside, outside });
    ASSERT_EQ (items.size(), 2);
    EXPECT_EQ (items[0]["path"].toString(), inside.getFullPathName());
    EXPECT_FALSE (items[1].isValid());
    EXPECT_EQ (library.getState().getNumChildren(), 1);

    // Asking again adds nothing twice.
    EXPECT_EQ (getLoopItemsForFiles (library, { inside })[0], items[0]);
    // ValueTree equality means the same underlying node, so the second lookup has to return the
    // existing item, not an equal copy.
    EXPECT_EQ (library.getState().getNumChildren(), 1);
}

} // namespace fervaline_test

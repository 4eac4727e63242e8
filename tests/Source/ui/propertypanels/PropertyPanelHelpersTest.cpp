/*
 * Exercises four small helpers for property panels: filling a popup menu from texts, reporting a
 * change count once, turning a path into a filled drawable, and reading whether the online service
 * is switched on. The tests share no state and call the helpers directly. Only the last one runs
 * on the settings stores fixture, because it writes a user setting and reads it back.
 */
#include "support/fervaline_ServicesTest.h"

#include "ui/propertypanels/PropertyPanelHelpers.h"

#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

TEST (PropertyPanelHelpersTest, SortedMenuItemsKeepTheTextsOrderWithIDsFromTheFirst)
{
    juce::PopupMenu menu;
    // The texts are out of alphabetical order, so sorting them would give "alpha=10 mu=11 zeta=12"
    // and fail the final check.
    addItemsToMenuSorted ({ "zeta", "alpha", "mu" }, menu, 10);

    juce::StringArray seen;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        seen.add (item.text + "=" + juce::String (item.itemID));
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
    }

    EXPECT_EQ (seen.joinIntoString (" "), "zeta=10 alpha=11 mu=12");
}

TEST (PropertyPanelHelpersTest, AChangeCountIsReportedOnceAfterEachChangeAndANullObjectKeepsIt)
{
    struct Image { int changeCount = 0; };
    ChangeCountWatcher<Image> watcher ([] (const Image& i) { return i.changeCount; });
    Image image;

    struct Step { const char* name; int count; bool null; bool expected; };
    // One watcher runs through all the steps, so their order matters: an expectation depends on
    // the count left by the last call with a real object.
    const Step steps[] =
    {
        { "first look",          0, false, true },
        { "no change",           0, false, false },
        { "changed",             3, false, true },
        { "asked again",         3, false, false },
        { "null object",         7, true,  false },
        { "after the null",      7, false, true },     // the null kept 3
        { "changed back",        3, false, true },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.name);
        image.changeCount = s.count;
        EXPECT_EQ (watcher.hasChanged (s.null ? nullptr : &image), s.expected);
    }
}

TEST (PropertyPanelHelpersTest, APathBecomesAFilledDrawableWithoutAStroke)
{
    juce::Path triangle;
    triangle.addTriangle (0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f);
    auto drawable = createDrawablePath (triangle, juce::Colours::red);

    ASSERT_NE (drawable, nullptr);
    EXPECT_EQ (drawable->getPath().getBounds(), triangle.getBounds());
    EXPECT_EQ (drawable->getFill().colour, juce::Colours::red);
    EXPECT_EQ (drawable->getStrokeType().getStrokeThickness(), 0.0f);
}

class CloudBounceSettingTest  : public SettingsStoresTest {};

TEST_F (CloudBounceSettingTest, TheOnlineServiceIsOfferedUnlessTheUserSwitchedItOff)
{
    EXPECT_TRUE (isCloudBounceEnabled());
    // The check before this line sees the default, as this test has stored nothing yet.
    fe::GlobalFunctions::setUserSetting (fe::SettingKeys::cloudBounceEnabled, false);
    EXPECT_FALSE (isCloudBounceEnabled());
    fe::GlobalFunctions::setUserSetting (fe::SettingKeys::cloudBounceEnabled, true);
    EXPECT_TRUE (isCloudBounceEnabled());
}

} // namespace fervaline_test

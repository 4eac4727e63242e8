/*
 * Checks notifications from the single entry up to the desktop pop-up. Entries are built from
 * value trees and tested for height, picture, painting, buttons and drag data. The page is tested
 * on a NotificationCentre that keeps its list in a file, and the pop-up through the shared
 * GlobalNotifications object. Page updates, triggered clicks and the pop-up's closing happen on
 * the message loop, so the tests run it for a while before they look at the result.
 */
#include "../../PixelProbe.h"
#include "support/fervaline_ServicesTest.h"

#include "projects/NotificationCentre.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/edit/sidebar/GlobalNotifications.h"
#include "ui/edit/sidebar/NotificationPanel.h"
#include "ui/plugins/NewPluginDragSource.h"

#include <fervaline_engine/utilities/fervaline_FileDragList.h>

namespace
{
    using Item = NotificationsTree::NotificationItemTree;
    using Overlay = Item::OverlayComponent;

    // Lets createNotification encode the picture and reads the property back, so the tests needn't
    // know how an image is stored as text.
    juce::String solidPicture (juce::Colour colour)
    {
        // The pixels are left uninitialised because the next line fills them all.
        juce::Image picture (juce::Image::RGB, 300, 200, false);
        picture.clear (picture.getBounds(), colour);
        return createNotification ("n", "", "", picture)["image"].toString();
    }

    // X11 programs find their display through this variable; unset and empty both count as having
    // none.
    bool hasDisplay()   { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

    // Gives queued messages and timers about this many milliseconds to run, then returns to the
    // test.
    void runMessageLoop (int ms)    { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    class NotificationsPageTest  : public fervaline_test::ServicesTest
    {
    protected:
        // The colours are shared state that painting reads, so each test starts by setting them to
        // the default scheme. The expected fill below is worked out from the same textColour.
        void SetUp() override
        {
            ServicesTest::SetUp();
            applyColourScheme (ColourScheme());
        }

        juce::File getFile() const      { return appDataFolder.getChildFile ("Notifications.fvlnntfcs"); }
    };
}

//==============================================================================
// An entry is as tall as what it shows: a line, three with a description, at least 50 pixels
// with a picture, and 12 more; a picture comes from the stored image or else from the file's kind.
TEST_F (NotificationsPageTest, AnEntryIsAsTallAsItsTextAndPicture)
{
    const auto picture = solidPicture (juce::Colours::red);
    const juce::Font font (14.0f);

    struct Case { const char* what; juce::ValueTree notification; int height; bool hasPicture; };
    const Case cases[] = {
        { "bare",                  juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\"/>"),                                      26, false },
        { "description",           juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\" description=\"text\"/>"),                 54, false },
        { "empty description",     juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\" description=\"\"/>"),                     26, false },
        { "picture",               juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\" image=\"" + picture + "\"/>"),            62, true },
        { "audio file",            juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\" file=\"/nowhere/Kick.wav\"/>"),           62, true },
        { "VST3 plug-in",          juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\" file=\"VST3-Chorus-12\"/>"),              62, true },
        { "other file",            juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\" file=\"/nowhere/read.txt\"/>"),           26, false },
        { "image lying about size", juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\" image=\"2000000000.ABCD\"/>"),            26, false },
        { "image not base-64",     juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\" image=\"hello\"/>"),                      26, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Item item (c.notification, font, nullptr);
        EXPECT_EQ (c.height, item.getItemHeight());
        EXPECT_EQ (c.hasPicture, item.picture.isValid());
    }

    // A time that is no number shows no time rather than 1970.
    EXPECT_TRUE (Item (juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\" time=\"abc\"/>"), font, nullptr).timeText.isEmpty());
    EXPECT_TRUE (Item (juce::ValueTree::fromXml ("<NOTIFICATION name=\"a\"/>"), font, nullptr).timeText.isEmpty());
    // A numeric time is read as milliseconds and appears in the text with its year.
    EXPECT_TRUE (Item (juce::ValueTree::fromXml ("<NOTIFICATION time=\"1767225600000\"/>"), font, nullptr).timeText.contains ("2026"));
}

// The rounded fill covers the entry but its last 4 rows, and the picture sits in the square at
// its left, 4 pixels in.
TEST_F (NotificationsPageTest, AnEntryPaintsItsFillAndItsPictureInTheLeftSquare)
{
    // Painted at 62 high, the natural height of an entry with a picture: 50 + 12.
    Item item (juce::ValueTree::fromXml ("<NOTIFICATION name=\"Drums\" image=\"" + solidPicture (juce::Colours::red) + "\"/>"), juce::Font (14.0f), nullptr);
    const auto background = juce::Colours::black;
    fervaline_test::PixelProbe probe (300, 62, background);
    probe.paint ([&] (juce::Graphics& g) { item.paintItem (g, 300, 62); });

    // The fill is translucent, so the expected colour is blended over the same black background
    // the probe starts with.
    const auto fill = background.overlaidWith (textColour.withAlpha (0.08f));
    // Without its last 4 rows the entry is 58 high, so the square is 58 by 58 and its middle is at
    // 29, 29.
    EXPECT_TRUE (probe.hasColourAt (29, 29, juce::Colours::red));    // the picture's middle
    EXPECT_TRUE (probe.hasColourAt (2, 29, fill));                   // the square's margin
    EXPECT_TRUE (probe.hasColourAt (290, 50, fill));
    // The fill ends with row 57, so rows 59 and 60 keep the background, both beside the square and
    // below it.
    EXPECT_TRUE (probe.isUntouchedAt (150, 59));
    EXPECT_TRUE (probe.isUntouchedAt (29, 60));
}

// The action button shows for the kinds it can act on (an installer only when its file is
// there), the delete button only in lists that delete.
TEST_F (NotificationsPageTest, TheButtonsShowForTheKindsTheyActOn)
{
    // A real file for the one installer case that should offer its action; its content doesn't
    // matter.
    auto installer = appDataFolder.getChildFile ("setup.exe");
    ASSERT_TRUE (installer.replaceWithText ("x"));

    struct Case { const char* type; juce::String file; bool action; };
    // A missing file rules out the action for an installer but not for an audio file. The bare
    // name "setup.exe" is refused even though a file of that name exists in the app data folder,
    // since the name alone doesn't say where it is.
    const Case cases[] = {
        { "audioFile",       "/nowhere/Kick.wav",               true },
        { "presetPack",      "",                                true },
        { "plugin",          "VST3-Chorus",                     true },
        { "pluginInstaller", installer.getFullPathName(),       true },
        { "pluginInstaller", appDataFolder.getFullPathName(),   false },   // a folder
        { "pluginInstaller", "/nowhere/setup.exe",              false },
        { "pluginInstaller", "setup.exe",                       false },   // no path
        { "preset",          "",                                false },
        { "zip",             "",                                false },
        { "nonsense",        "",                                false },
    };

    NotificationCentre centre (getFile());

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + c.file);
        juce::ValueTree n ("NOTIFICATION");
        n.setProperty ("type", c.type, nullptr).setProperty ("file", c.file, nullptr);

        // The two overlays differ just in the centre they are given; with a null one there is
        // nothing to delete from, and the delete button stays hidden.
        Overlay withDelete (n, &centre), withoutDelete (n, nullptr);
        withDelete.setBounds (0, 0, 250, 54);
        EXPECT_EQ (c.action, withDelete.actionButton.isVisible());
        EXPECT_TRUE (withDelete.deleteButton.isVisible());
        EXPECT_FALSE (withoutDelete.deleteButton.isVisible());
        // In a width of 250 the delete button ends at 244, 6 pixels from the edge, and the action
        // button ends at 230, 2 pixels before it. The action button has its place even when it is
        // hidden.
        EXPECT_EQ (juce::Rectangle<int> (232, 3, 12, 12), withDelete.deleteButton.getBounds());
        EXPECT_EQ (juce::Rectangle<int> (218, 3, 12, 12), withDelete.actionButton.getBounds());

        // Both start with the opposite of the expected value, so the checks can't pass unless the
        // call sets them. The overlay lets clicks through to the entry under it while its buttons
        // still receive them.
        bool self = true, children = false;
        withDelete.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_TRUE (children);
    }
}

// An entry drags an audio file as the file browser does, a plug-in as a new plug-in, and
// nothing else.
TEST_F (NotificationsPageTest, AnEntryDragsAudioFilesAndPlugIns)
{
    const juce::Font font (14.0f);

    // The entry is a temporary that is gone after this line, so the returned var has to keep the
    // drag data alive on its own.
    auto audio = Item (juce::ValueTree::fromXml ("<NOTIFICATION file=\"/music/Kick.wav\"/>"), font, nullptr).getDragSourceDescription();
    auto list = fervaline_engine::FileDragList::getFromVar (audio);
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (juce::Array<juce::File> { juce::File ("/music/Kick.wav") }, list->files);

    auto plugin = Item (juce::ValueTree::fromXml ("<NOTIFICATION file=\"VST3-Chorus-12\"/>"), font, nullptr).getDragSourceDescription();
    auto* source = dynamic_cast<NewPluginDragSource*> (plugin.getObject());
    // The cast gives null for any other kind of object, so this has to hold before the identifier
    // is read.
    ASSERT_NE (source, nullptr);
    EXPECT_EQ ("VST3-Chorus-12", source->identifier);

    // Covers no file at all, a file of another kind, and an audio name without a full path.
    for (auto* xml : { "<NOTIFICATION/>", "<NOTIFICATION file=\"/music/read.txt\"/>", "<NOTIFICATION file=\"Kick.wav\"/>" })
        EXPECT_TRUE (Item (juce::ValueTree::fromXml (xml), font, nullptr).getDragSourceDescription().isVoid()) << xml;
}

// The page lists the stored notifications, newest first, follows the list as it changes, and
// deletes through an entry's button; "Clear All" asks even when there is nothing to clear.
TEST_F (NotificationsPageTest, ThePageFollowsTheListDeletesAndClears)
{
    // Written before the centre is built, so the centre has stored entries to load.
    ASSERT_TRUE (getFile().replaceWithText ("<NOTIFICATIONS><NOTIFICATION name=\"second\"/><NOTIFICATION name=\"first\"/></NOTIFICATIONS>"));
    // Declared before the page, which holds its address, so it is destroyed after the page.
    NotificationCentre centre (getFile());
    NotificationPanel page (&centre);
    page.setBounds (0, 0, 300, 400);

    // Reads the page's list anew on each call, so it shows what the page holds and not what the
    // centre holds.
    auto names = [&page]
    {
        juce::StringArray list;
        for (auto& n : page.getNotificationList()) list.add (n["name"].toString());
        return list.joinIntoString (",");
    };

    EXPECT_EQ ("second,first", names());
    // In a page 400 high the tree runs from 6 to 370, then come a gap of 4, the button from 374 to
    // 394 and a margin of 6.
    EXPECT_EQ (juce::Rectangle<int> (6, 6, 290, 364), page.getTreeView().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (6, 374, 288, 20), page.getClearAllButton().getBounds());
    EXPECT_EQ (2, page.getTreeView().getRootItem()->getNumSubItems());

    centre.addNotification (createNotification ("third", "", "", {}));
    centre.applyPendingNotifications();
    EXPECT_EQ ("second,first", names()) << "the page follows on the message loop";
    runMessageLoop (50);
    EXPECT_EQ ("third,second,first", names());

    // The list is now third, second, first, so index 1 is "second".
    Overlay overlay (page.getNotificationList()[1], &centre);
    overlay.deleteButton.triggerClick();
    runMessageLoop (50);
    EXPECT_EQ ("third,first", names());
    // The deletion has to reach the file as well as the page, and leave the other entries stored.
    EXPECT_TRUE (getFile().loadFileAsString().contains ("third"));
    EXPECT_FALSE (getFile().loadFileAsString().contains ("second"));

    // Queued before the click, so that the question is answered with yes as soon as it is asked.
    services.addAnswer (1);
    page.getClearAllButton().triggerClick();
    runMessageLoop (50);
    EXPECT_EQ ("", names());

    // Forgets the first question, so the count of one below belongs to this second click on an
    // empty list.
    services.clearShownItems();
    page.getClearAllButton().triggerClick();
    runMessageLoop (50);
    ASSERT_EQ (1u, services.getShownItems().size());
    EXPECT_EQ ("Remove all notifications?", services.getShownItems()[0].title);

    // An empty page says so in the middle of the list's place.
    auto empty = fervaline_test::PixelProbe::ofComponent (page, juce::Colours::black);
    // Row 188 is the middle of the tree's place: 6 + 364 / 2. More than 4 colour changes along it
    // mean that text is drawn there.
    EXPECT_GT (empty.countColourChangesAlongRow (188, { 100, 200 }), 4);
    centre.addNotification (createNotification ("back", "", "", {}));
    centre.applyPendingNotifications();
    runMessageLoop (50);
    auto listed = fervaline_test::PixelProbe::ofComponent (page, juce::Colours::black);
    // The single entry is 26 high and sits at the top, so the middle row is plain again once the
    // message is gone.
    EXPECT_EQ (0, listed.countColourChangesAlongRow (188, { 100, 200 }));
}

//==============================================================================
// The pop-up sits 5 pixels in from the top right of the work area, as tall as its list up to
// 250 pixels, and slides in from above and out to the right.
TEST (NotificationDisplayTest, ThePopUpSitsAtTheTopRightOfTheWorkArea)
{
    using Display = GlobalNotifications::NotificationDisplay;
    const juce::Rectangle<int> workArea (100, 20, 1600, 1000);

    // The last argument picks the place: 1 is shown, 0 above, 2 off to the right. The area's right
    // edge is 1700, so x is 1700 - 5 - 250 = 1445 and y is 20 + 5 = 25. The height is the list's
    // 26 plus 32.
    EXPECT_EQ (juce::Rectangle<int> (1445, 25, 250, 58), Display::getBoundsIn (workArea, 26, 1));
    // Above the area the bottom edge just meets its top: 20 - 58 = -38.
    EXPECT_EQ (juce::Rectangle<int> (1445, -38, 250, 58), Display::getBoundsIn (workArea, 26, 0));
    EXPECT_EQ (juce::Rectangle<int> (1700, 25, 250, 58), Display::getBoundsIn (workArea, 26, 2));
    // Eight entries with pictures need 496 pixels, so the height stops at 250.
    EXPECT_EQ (juce::Rectangle<int> (1445, 25, 250, 250), Display::getBoundsIn (workArea, 8 * 62, 1));
}

// A notification pops up once however often it is queued before the window takes it; the window
// stays while the pointer is over it, hides when it is away after 10 s, and is then deleted.
TEST_F (NotificationsPageTest, ThePopUpShowsEachNotificationOnceAndGoesAfterItsTime)
{
    // The pop-up is a real desktop window, which can't be made without a display.
    if (! hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("no X display for the pop-up");

    auto* notifications = GlobalNotifications::getInstance();
    ASSERT_NE (notifications, nullptr);

    auto first = createNotification ("Downloading", "", "", {});
    // Copies of a juce::ValueTree share one node, so both calls queue the same notification.
    notifications->addNotification (first);
    notifications->addNotification (first);
    notifications->showPendingNotifications();

    // A plain pointer to a window that is deleted later. After the last hide request it is no
    // longer used, and the test asks getDisplay again instead.
    auto* display = notifications->getDisplay();
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (1, display->getNotificationList().size());
    EXPECT_TRUE (display->isOnDesktop());
    EXPECT_TRUE (display->isAlwaysOnTop());

    notifications->addNotification (createNotification ("Done", "two lines", "", {}));
    notifications->showPendingNotifications();
    EXPECT_EQ (display, notifications->getDisplay()) << "a second notification grows the same window";
    EXPECT_EQ ("Done", display->getNotificationList()[1]["name"].toString());
    // 24 above the list, 26 for the bare entry, 54 for the one with a description and 8 below make
    // 112.
    EXPECT_EQ (24 + 26 + 54 + 8, display->getBounds (1).getHeight());

    // The time is handed in, so a minute can pass without the test waiting for it.
    const auto later = juce::Time::getCurrentTime() + juce::RelativeTime::seconds (60);
    display->checkWhetherToHide (display->getScreenBounds().getCentre(), later);
    runMessageLoop (1000);
    EXPECT_EQ (display, notifications->getDisplay()) << "the pointer over it keeps it";

    // The point is outside the window now, but 5 seconds plus the one already spent in the loop is
    // still short of 10.
    display->checkWhetherToHide ({ -100, -100 }, juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    runMessageLoop (1000);
    EXPECT_EQ (display, notifications->getDisplay()) << "too early";

    display->checkWhetherToHide ({ -100, -100 }, later);

    // Allows up to 50 times 100 ms for the window to slide out and be deleted, and stops as soon
    // as it is gone.
    for (int i = 0; i < 50 && notifications->getDisplay() != nullptr; ++i)
        runMessageLoop (100);

    EXPECT_EQ (nullptr, notifications->getDisplay());
}

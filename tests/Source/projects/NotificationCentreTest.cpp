#include "support/fervaline_LogCapture.h"
#include "support/fervaline_ServicesTest.h"
#include "support/fervaline_UnwritableFolder.h"

#include "projects/ContentTypes.h"
#include "projects/NotificationCentre.h"

#include <thread>

namespace
{

    juce::ValueTree makeNotification (const juce::String& name)
    {
        return createNotification (name, "about " + name, "audioFile", {});
    }

    /** The names of the file's notifications in order, read by Python's XML reader. */
    juce::String readNamesWithPython (const juce::File& file)
    {
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys, xml.etree.ElementTree as E\n"
                                                 "r = E.parse(sys.argv[1]).getroot()\n"
                                                 "print(r.tag + ':' + ','.join(n.get('name', '') for n in r))",
                                                 file.getFullPathName() }, exitCode);
        return exitCode == 0 ? out.trim() : "python failed: " + out;
    }

    /** The picture of a notification as `identify` describes it ("128 85 PNG"), decoded from the
        toolkit's base-64 form (its own alphabet, six bits a character, lowest bits first) by Python. */
    juce::String describeStoredPicture (const juce::String& text, const juce::File& folder)
    {
        auto png = folder.getChildFile ("picture.png");
        int exitCode = -1;
        auto out = fervaline_test::runProgram ({ "python3", "-c",
                                                 "import sys\n"
                                                 "t = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'\n"
                                                 "size, data = sys.argv[1].split('.', 1)\n"
                                                 "n = 0\n"
                                                 "for i, c in enumerate(data): n |= t.index(c) << (6 * i)\n"
                                                 "open(sys.argv[2], 'wb').write(n.to_bytes(int(size), 'little'))",
                                                 text, png.getFullPathName() }, exitCode);

        if (exitCode != 0)
            return "python failed: " + out;

        return fervaline_test::runProgram ({ "identify", "-format", "%w %h %m", png.getFullPathName() }, exitCode).trim();
    }
}

class NotificationCentreTest  : public fervaline_test::ServicesTest {};

//==============================================================================
// Notifications handed in from several threads are placed on the message thread, each batch first
// in the list with its last one on top, and the file is written once per batch.
TEST_F (NotificationCentreTest, ABatchGoesFirstNewestOnTopAndIsWrittenOnce)
{
    const auto file = appDataFolder.getChildFile ("Notifications.fvlnntfcs");
    NotificationCentre centre (file);

    centre.addNotification (makeNotification ("old"));
    centre.applyPendingNotifications();
    ASSERT_EQ (1, centre.getNumFileWrites());

    centre.addNotification (makeNotification ("A"));
    std::thread ([&] { centre.addNotification (makeNotification ("B")); }).join();
    centre.addNotification (juce::ValueTree ("SOMETHING"));     // not a notification: ignored
    centre.applyPendingNotifications();

    EXPECT_EQ (2, centre.getNumFileWrites());
    EXPECT_EQ ("NOTIFICATIONS:B,A,old", readNamesWithPython (file));
    ASSERT_EQ (3, centre.getNotifications().getNumChildren());
    EXPECT_EQ ("B", centre.getNotifications().getChild (0)["name"].toString());

    // An update with nothing queued writes nothing.
    centre.applyPendingNotifications();
    EXPECT_EQ (2, centre.getNumFileWrites());

    // A new run reads the list back, the time as the number it was.
    const auto time = (juce::int64) centre.getNotifications().getChild (0)["time"];
    NotificationCentre nextRun (file);
    EXPECT_EQ ("B", nextRun.getNotifications().getChild (0)["name"].toString());
    EXPECT_EQ (time, (juce::int64) nextRun.getNotifications().getChild (0)["time"]);

    nextRun.removeNotification (nextRun.getNotifications().getChild (1));
    EXPECT_EQ ("NOTIFICATIONS:B,old", readNamesWithPython (file));
}

// What a new notification holds: the type only when given, the picture only when it has an
// area, scaled to 128 pixels wide as PNG.
TEST_F (NotificationCentreTest, CreateNotificationStoresTheTypeAndAScaledPicture)
{
    struct Case { const char* type; int width, height; const char* picture; };
    const Case cases[] = {
        { "",           300, 200, "128 85 PNG" },
        { "plugin",     256, 64,  "128 32 PNG" },
        { "audioFile",  0,   0,   nullptr },
        { "zip",        64,  128, "128 256 PNG" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.width) + "x" + juce::String (c.height));
        juce::Image picture;

        if (c.width > 0)
            picture = juce::Image (juce::Image::RGB, c.width, c.height, true);

        const auto before = juce::Time::currentTimeMillis();
        auto n = createNotification ("Name", "Text", c.type, picture);

        EXPECT_TRUE (n.hasType ("NOTIFICATION"));
        EXPECT_EQ ("name", n.getPropertyName (0).toString());
        EXPECT_EQ ("Text", n["description"].toString());
        EXPECT_GE ((juce::int64) n["time"], before);
        EXPECT_EQ (juce::String (c.type).isNotEmpty(), n.hasProperty ("type"));

        if (c.picture == nullptr)
            EXPECT_FALSE (n.hasProperty ("image"));
        else
            EXPECT_EQ (c.picture, describeStoredPicture (n["image"].toString(), appDataFolder));
    }
}

// A file that is not a list of notifications gives an empty list, and says why in the log; the
// file is left for the next save to replace.
TEST_F (NotificationCentreTest, AFileThatIsNoListStartsEmptyWithAnErrorLine)
{
    const auto file = appDataFolder.getChildFile ("Notifications.fvlnntfcs");

    juce::String deep;
    for (int i = 0; i < 20000; ++i) deep << "<NOTIFICATIONS>";

    struct Case { const char* what; juce::String text; int entries; bool logged; };
    const Case cases[] = {
        { "a list",          "<NOTIFICATIONS><NOTIFICATION name=\"a\"/><NOTIFICATION/></NOTIFICATIONS>", 2, false },
        { "no XML",          "\x01\x02 not xml at all", 0, true },
        { "20000 deep",      deep, 0, true },
        { "another root",    "<EDIT><TRACK/></EDIT>", 0, true },
        { "empty",           "", 0, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.replaceWithText (c.text));
        fervaline_test::LogCapture log;
        NotificationCentre centre (file);

        EXPECT_TRUE (centre.getNotifications().hasType ("NOTIFICATIONS"));
        EXPECT_EQ (c.entries, centre.getNotifications().getNumChildren());
        EXPECT_EQ (c.logged, log.hasError());
    }

    file.deleteFile();
    fervaline_test::LogCapture log;
    NotificationCentre none (file);
    EXPECT_EQ (0, none.getNotifications().getNumChildren());
    EXPECT_FALSE (log.hasError());
}

// A data folder that can't be written keeps the old file and logs the failure; the list itself
// still changes.
TEST_F (NotificationCentreTest, AFailedWriteKeepsTheOldFileAndLogsIt)
{
    const auto file = appDataFolder.getChildFile ("Notifications.fvlnntfcs");
    ASSERT_TRUE (file.replaceWithText ("<NOTIFICATIONS><NOTIFICATION name=\"kept\"/></NOTIFICATIONS>"));
    NotificationCentre centre (file);

    fervaline_test::LogCapture log;
    {
        fervaline_test::ScopedUnwritableFolder readOnly (appDataFolder);

        if (! readOnly.isUnwritable())
            GTEST_SKIP() << "the folder could not be made unwritable";

        centre.addNotification (makeNotification ("new"));
        centre.applyPendingNotifications();
    }

    EXPECT_TRUE (log.hasError());
    EXPECT_EQ (2, centre.getNotifications().getNumChildren());
    EXPECT_EQ ("NOTIFICATIONS:kept", readNamesWithPython (file));
}

// "Clear All" asks first: Cancel changes nothing, OK empties the list and the file.
TEST_F (NotificationCentreTest, ClearAllAsksAndOnlyOkEmptiesTheList)
{
    const auto file = appDataFolder.getChildFile ("Notifications.fvlnntfcs");
    NotificationCentre centre (file);
    centre.addNotification (makeNotification ("A"));
    centre.applyPendingNotifications();
    const auto writes = centre.getNumFileWrites();

    services.addAnswer (0);
    centre.clearAllNotifications (nullptr);
    EXPECT_EQ (1, centre.getNotifications().getNumChildren());
    EXPECT_EQ (writes, centre.getNumFileWrites());

    services.addAnswer (1);
    centre.clearAllNotifications (nullptr);
    EXPECT_EQ (0, centre.getNotifications().getNumChildren());
    EXPECT_EQ ("NOTIFICATIONS:", readNamesWithPython (file));

    const auto shown = services.getShownItems();
    ASSERT_EQ (2u, shown.size());
    EXPECT_EQ ("okCancel", shown[0].kind);
    EXPECT_EQ ("Remove all notifications?", shown[0].title);
    EXPECT_TRUE (shown[0].text.contains ("clear the list of notifications?\nDownloaded files will still be available"));
}

// The kinds of content, by stored name and by what a notification's file names.
TEST (ContentTypesTest, NamesPathsAndIdentifiersGiveTheirKinds)
{
    EXPECT_EQ (0, contentTypeFromString ("zip"));
    EXPECT_EQ (5, contentTypeFromString ("pluginInstaller"));
    EXPECT_EQ (7, contentTypeFromString ("Zip"));
    EXPECT_EQ (7, contentTypeFromString (""));

    struct Case { const char* text; int type; };
    const Case cases[] = {
        { "/home/u/Loops/Kick.WAV",     1 },
        { "/home/u/Loops/Kick.flac",    1 },
        { "/home/u/pack.zip",           0 },
        { "/home/u/plug.vst3",          4 },
        { "C:\\Plugins\\plug.dll",      4 },
        { "/home/u/setup.exe",          5 },
        { "/home/u/notes.txt",          7 },
        { "/home/u/no_extension",       7 },
        { "/home/u.d/no_extension",     7 },
        { "Kick.wav",                   7 },   // not a path
        { "VST3-Chorus-1a2b",           4 },
        { "AudioUnit:Synths/aumu",      4 },
        { "",                           7 },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.type, contentTypeForPath (c.text)) << c.text;
}

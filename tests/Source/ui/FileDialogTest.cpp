/*
 * Types paths into a FileDialog and calls it directly, then checks the folder it shows, its
 * results, its message and its finished callback. The tests share a small folder of material that
 * SetUp lays out below appDataFolder. typePath sends key events and then runs the pending
 * messages, so the checks after it see the state the dialog settled in. The last test paints the
 * dialog into a PixelProbe and measures the path box's contrast instead.
 */
#include "PixelProbe.h"
#include "support/ComponentTestHelpers.h"
#include "support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/FileDialog.h"
#include "ui/LightLookAndFeel.h"

#include <fervaline_engine/utilities/fervaline_UserFolders.h>

#include <unistd.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
/** A folder of material: two sounds, a text file, a sub-folder. */
class FileDialogTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());

        // material itself is never created by name: it comes into being as the parent of sub, so
        // sub has to be made before the two files are written into it.
        material = appDataFolder.getChildFile ("material");
        sub = material.getChildFile ("sub");
        sub.createDirectory();
        tone = material.getChildFile ("tone.wav");
        // The content is four letters and no real sound, so a dialog that accepts this file can't
        // be decoding it.
        tone.replaceWithText ("RIFF");
        notes = material.getChildFile ("notes.txt");
        notes.replaceWithText ("text");
    }

    void TearDown() override
    {
        // The readability test switches to other looks, and the colours of a scheme outlive the
        // fixture, so the default scheme is put back here.
        applyColourScheme (ColourScheme());
        WindowTest::TearDown();
    }

    /** Types into the path box and presses Return, as the keyboard does. */
    static void typePath (FileDialog& dialog, const juce::String& text)
    {
        auto& box = dialog.getPathBox();
        // The box already shows the current folder's path. Selecting it all makes the typed text
        // replace it rather than land inside it.
        box.selectAll();
        typeText (box, text);
        pressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
        deliverPendingMessages();     // the box tells of Return through a posted message
    }

    juce::File material, sub, tone, notes;
};

//==============================================================================
TEST_F (FileDialogTest, ATypedPathGoesToItsFolderOrOpensItsFileAndABadOneIsToldInTheDialog)
{
    // Mode bits don't keep root from reading, so the two rows that expect a permission message are
    // left out when the tests run as root.
    const bool root = ::geteuid() == 0;
    auto locked = material.getChildFile ("locked");
    locked.createDirectory();
    auto secret = material.getChildFile ("secret.wav");
    secret.replaceWithText ("RIFF");
    locked.setExecutePermission (false);
    ::chmod (locked.getFullPathName().toRawUTF8(), 0);
    ::chmod (secret.getFullPathName().toRawUTF8(), 0);

    struct Case
    {
        const char* name;
        juce::String typed;
        juce::File expectedFolder;      // where the list is afterwards
        // A default juce::File stands for no choice: the results must then be empty and onFinished
        // must not have been called.
        juce::File chosen;              // none: nothing picked
        const char* messagePart;        // empty: no complaint
        bool needsPermissions = false;  // root reads everything
    };

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Each refused row has one reason only: gone.wav matches the pattern but isn't there,
    // notes.txt is there but doesn't match "*.wav;*.aiff", and the last two differ from accepted
    // ones by their mode alone.
    const Case cases[] =
    {
        { "a folder",                         sub.getFullPathName(),                       sub,      {},   "" },
        { "a folder relative to the shown one", "sub",                                     sub,      {},   "" },
        { "the home folder",                  "~",                                         home,     {},   "" },
        { "a sound",                          tone.getFullPathName(),                      material, tone, "" },
        { "a sound by its name",              "tone.wav",                                  material, tone, "" },
        { "a path that does not exist",       material.getChildFile ("gone.wav").getFullPathName(), material, {}, "does not exist" },
        { "a file of a kind not taken",       notes.getFullPathName(),                     material, {},   "Couldn't handle this file format" },
        { "a folder without permission",      locked.getFullPathName(),                    material, {},   "no permission", true },
        { "a sound without permission",       secret.getFullPathName(),                    material, {},   "no permission", true },
    };

    for (auto& c : cases)
    {
        if (c.needsPermissions && root)
            continue;

        SCOPED_TRACE (c.name);
        // A new dialog for each row, so that the folder, results and message of one row can't leak
        // into the next.
        FileDialog dialog (FileDialog::Mode::openFiles, material, "*.wav;*.aiff");
        int finished = 0;
        // One number tells both how the dialog finished and how often: 1 is a single choice, 2
        // would be two choices, 100 a cancel, and 0 means it is still open.
        dialog.onFinished = [&] (bool chosen) { finished += chosen ? 1 : 100; };

        typePath (dialog, c.typed);

        // These are EXPECTs, not ASSERTs, so that a failing row doesn't leave the test before the
        // modes of locked and secret are given back after the loop.
        EXPECT_EQ (dialog.getCurrentFolder(), c.expectedFolder);
        EXPECT_EQ (dialog.getResults(), c.chosen == juce::File() ? juce::Array<juce::File>() : juce::Array<juce::File> { c.chosen });
        // Only a picked file finishes the dialog. Going to a folder or being refused leaves it
        // open for another try.
        EXPECT_EQ (finished, c.chosen == juce::File() ? 0 : 1);

        if (juce::String (c.messagePart).isEmpty())
        {
            EXPECT_EQ (dialog.getMessage(), juce::String());
        }
        else
        {
            EXPECT_TRUE (dialog.getMessage().contains (c.messagePart)) << dialog.getMessage();
        }
    }

    ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
    ::chmod (secret.getFullPathName().toRawUTF8(), 0644);
}

TEST_F (FileDialogTest, FolderAndSaveDialogsTakeTypedPathsToo)
{
    // A folder dialog goes into a typed folder and chooses the folder shown.
    {
        FileDialog dialog (FileDialog::Mode::chooseFolder, material, "*");
        typePath (dialog, "sub");
        EXPECT_EQ (dialog.getCurrentFolder(), sub);
        EXPECT_TRUE (dialog.getResults().isEmpty()) << "going there picks nothing yet";
        // confirm() takes the folder shown at that moment, which is sub, not the folder the dialog
        // was opened on.
        dialog.confirm();
        EXPECT_EQ (dialog.getResults(), juce::Array<juce::File> { sub });
    }

    // A save dialog takes a new name in an existing folder, not one in a missing folder.
    {
        FileDialog dialog (FileDialog::Mode::saveFile, material, "*.wav");
        // The same dialog serves both steps. The refused path must leave it in material, since the
        // bare "take.wav" typed next is resolved against the folder shown.
        typePath (dialog, material.getChildFile ("missing/take.wav").getFullPathName());
        EXPECT_TRUE (dialog.getResults().isEmpty());
        EXPECT_TRUE (dialog.getMessage().contains ("does not exist")) << dialog.getMessage();

        typePath (dialog, "take.wav");
        // take.wav isn't on disk. A save dialog accepts that, where the openFiles mode above
        // answers a missing file with a message.
        EXPECT_EQ (dialog.getResults(), juce::Array<juce::File> { material.getChildFile ("take.wav") });
    }
}

TEST_F (FileDialogTest, ItStartsInTheGivenFolderElseTheUsersMusicOrHomeNeverInAStandIn)
{
    // The fallback is checked against its rule once here and then serves as the expected value of
    // the rows below.
    const auto fallback = FileDialog::getDefaultFolder();
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    EXPECT_EQ (fallback, music.isDirectory() ? music : juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_FALSE (fallback.isAChildOf (appDataFolder)) << fallback.getFullPathName();

    ASSERT_TRUE (fe::UserFolders::areStandIns());

    struct Case { const char* name; juce::File initial, expected; };
    // A missing path gives way to its parent only if that is a folder: material/gone gives
    // material, while /no/such/place/at/all has no such parent and gives the fallback.
    const Case cases[] =
    {
        { "a folder",                       material,                                           material },
        { "a file: its folder",             tone,                                               material },
        { "nothing",                        {},                                                 fallback },
        { "a folder that went: its parent", material.getChildFile ("gone"),                     material },
        { "nothing of it left",             juce::File ("/no/such/place/at/all"),               fallback },
        { "the stand-in documents folder",  fe::UserFolders::get (fe::UserFolders::Kind::documents), fallback },
        { "the stand-in home",              fe::UserFolders::get (fe::UserFolders::Kind::home),      fallback },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The static rule and a dialog built from the same file are held to one expected folder,
        // so the constructor can't go its own way.
        EXPECT_EQ (FileDialog::getStartFolder (c.initial), c.expected);
        FileDialog dialog (FileDialog::Mode::openFiles, c.initial, "*.wav");
        EXPECT_EQ (dialog.getCurrentFolder(), c.expected);
        EXPECT_EQ (dialog.getPathBox().getText(), c.expected.getFullPathName()) << "the box shows where the list is";
    }
}

// The path box's text on its background passes the 4.5:1 contrast that text needs, in the
// dark and the light look; a grey on grey box (the control) does not.
TEST_F (FileDialogTest, ThePathBoxIsReadable)
{
    // By the usual luminance formula these two greys are only about 1.4:1, so a measurement that
    // reported 4.5 or more here would make the checks below worthless.
    PixelProbe low (200, 30, juce::Colour (0xff808080));
    low.paint ([] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0xff9a9a9a));
        g.setFont (16.0f);
        g.drawText ("/home/someone/Music", 4, 0, 190, 30, juce::Justification::centredLeft);
    });
    EXPECT_LT (low.getTextContrast(), 4.5);
    // Black and white give the largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR (PixelProbe::getContrastRatio (juce::Colours::black, juce::Colours::white), 21.0, 1.0e-6);

    struct Case { const char* name; bool light; };
    const Case cases[] = { { "dark", false }, { "light", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before the dialog and so destroyed after it: setLookAndFeel takes a bare
        // pointer and doesn't keep the object alive.
        auto lookAndFeel = applyBuiltInLook (c.light);

        FileDialog dialog (FileDialog::Mode::openFiles, material, "*.wav");
        dialog.setLookAndFeel (lookAndFeel.get());
        // The size lays out the children. Without it the path box would have no area to measure,
        // which the ASSERT below guards against.
        dialog.setBounds (0, 0, 720, 520);

        auto& box = dialog.getPathBox();
        ASSERT_FALSE (box.getBounds().isEmpty());
        auto probe = PixelProbe::ofComponent (dialog, juce::Colours::black);
        // Two pixels off each side keep the edge of the box, where an outline may run, out of the
        // measurement.
        const auto contrast = probe.getTextContrast (box.getBounds().reduced (2));
        EXPECT_GE (contrast, 4.5) << "text " << box.findColour (juce::TextEditor::textColourId).toDisplayString (true)
                                  << " on " << box.findColour (juce::TextEditor::backgroundColourId).toDisplayString (true);

        // A component has to let go of its look-and-feel before that is destroyed at the end of
        // this round.
        dialog.setLookAndFeel (nullptr);
    }
}

} // namespace fervaline_test

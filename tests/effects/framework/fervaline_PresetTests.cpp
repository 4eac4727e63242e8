/*
 * Drives the preset programs of the copy test effect against real files in a scratch folder.
 * Program 0 is the built-in default; a refresh rebuilds the user programs behind it from the
 * accepted files, and saving or deleting has to keep list, files and current program in step.
 * Saved values are read back with xmllint, so a mistake shared by the effect's own writer and
 * reader can't hide. Where trashing must fail, a fake of the suite's services takes the request.
 */
#include "support/fervaline_TestSupport.h"

#include "../support/fervaline_CopyTestEffect.h"
#include "../support/fervaline_FakeSuiteServices.h"

#include <effects/framework/fervaline_ParameterBinding.h>
#include <effects/framework/fervaline_PresetFiles.h>
#include <effects/framework/fervaline_SuiteIdentifiers.h>
#include <effects/framework/fervaline_SuiteServices.h>

namespace fervaline_test
{

using namespace fervaline;

namespace
{
    void setPlain (CopyTestEffect& e, const char* id, float v)
    {
        ParameterBinding (e.getParameterState(), id).setValue (v);
    }

    // The id must exist, since the returned pointer is dereferenced unchecked.
    float plainValue (CopyTestEffect& e, const char* id)
    {
        return e.getParameterState().getRawParameterValue (id)->load();
    }

    // extra lands inside the root tag and needs its leading space; an empty one leaves the user
    // flag out. Nothing is escaped, so the texts must be legal in an attribute.
    juce::String presetText (const juce::String& pluginID, const juce::String& steps, const juce::String& extra = " userProgram=\"1\"")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROGRAM" + extra + " pluginID=\"" + pluginID
               + "\" programVersion=\"1\" name=\"N\">\n  <PARAM id=\"steps\" value=\"" + steps + "\"/>\n</PROGRAM>\n";
    }

    juce::StringArray programNames (CopyTestEffect& e)
    {
        juce::StringArray names;

        for (int i = 0; i < e.getNumPrograms(); ++i)
            names.add (e.getProgramName (i));

        return names;
    }

    // A bad exit code fails the test, but the output is still returned. string() of an absent
    // attribute gives empty text and no error, so the caller's comparison has to catch that.
    juce::String xpath (const juce::File& file, const juce::String& expression)
    {
        int exitCode = -1;
        auto out = runProgram ({ "xmllint", "--xpath", expression, file.getFullPathName() }, exitCode);
        EXPECT_EQ (exitCode, 0) << out;
        return out.trim();
    }
}

struct Presets  : public ScratchAppDataTest
{
    juce::File folder() const   { return appDataFolder.getChildFile ("Fervaline/Plugin Presets/#FCopy Test"); }
};

//==============================================================================
TEST_F (Presets, TheRefreshKeepsOnlyFinitePresetsOfThisEffectAllAsUserPresetsInSubFoldersToo)
{
    // A short-lived effect supplies the id that a preset must carry to be accepted.
    const juce::String pluginID = CopyTestEffect().getPluginID();

    struct Fixture { const char* path; juce::String text; bool loads; };
    // nan.preset is sound XML with the right id and falls by its value alone. no flag.preset lacks
    // the user mark and must still come back as a user preset.
    const Fixture fixtures[] =
    {
        { "good.preset",          presetText (pluginID, "7"),                  true },
        { "foreign.preset",       presetText ("other", "7"),                   false },
        { "not xml.preset",       "steps = 7, honestly",                       false },
        { "nan.preset",           presetText (pluginID, "nan"),                false },
        { "no flag.preset",       presetText (pluginID, "3", ""),              true },
        { "deep/er/nested.preset", presetText (pluginID, "2"),                 true },
        { "notes.txt",            presetText (pluginID, "1"),                  false },
        { "other root.preset",    "<PARAMS><PARAM id=\"steps\" value=\"1\"/></PARAMS>", false },
    };

    // create also makes the parent folders, which the nested fixture needs.
    for (auto& f : fixtures)
        ASSERT_TRUE (folder().getChildFile (f.path).create().wasOk() && folder().getChildFile (f.path).replaceWithText (f.text));

    CopyTestEffect effect;
    effect.refreshUserPresets();
    effect.refreshUserPresets();   // a second refresh replaces, it does not add

    juce::Array<juce::File> expected, loaded;

    for (auto& f : fixtures)
        if (f.loads)
            expected.add (folder().getChildFile (f.path));

    // Four: the default and the three files marked true. Those three share the program name N, so
    // they are told apart by file and not by name.
    ASSERT_EQ (effect.getNumPrograms(), 1 + expected.size()) << programNames (effect).joinIntoString (", ");
    EXPECT_FALSE (effect.isUserProgram (0));

    for (int i = 1; i < effect.getNumPrograms(); ++i)
    {
        EXPECT_TRUE (effect.isUserProgram (i)) << i;
        loaded.add (effect.getPresetFile (i));
    }

    for (auto& f : expected)
        EXPECT_TRUE (loaded.contains (f)) << f.getFullPathName();
}

TEST_F (Presets, SaveAsWritesLegalUtf8XmlUnderTheNameAndMakesItCurrent)
{
    CopyTestEffect effect;
    setPlain (effect, "steps", 8.0f);

    // The file name loses the illegal characters, while the name attribute keeps the text as
    // given.
    ASSERT_TRUE (effect.saveProgramAs ("a/b:c"));
    auto file = folder().getChildFile ("abc.preset");
    ASSERT_TRUE (file.existsAsFile());

    EXPECT_EQ (effect.getNumPrograms(), 2);
    EXPECT_EQ (effect.getCurrentProgram(), 1);
    EXPECT_TRUE (effect.isUserProgram (1));
    EXPECT_FALSE ((bool) effect.getParameterState().state[SuiteIDs::programDirty]);

    EXPECT_EQ (xpath (file, "string(/PROGRAM/@name)"), "a/b:c");
    EXPECT_EQ (xpath (file, "string(/PROGRAM/@userProgram)"), "1");
    EXPECT_EQ (xpath (file, "string(/PROGRAM/PARAM[@id='steps']/@value)"), "8.0");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) bytes.getData(), 5) == "<?xml");   // no byte-order mark

    // What was saved comes back as the same one program, remembering its file.
    setPlain (effect, "steps", 1.0f);
    effect.refreshUserPresets();
    ASSERT_EQ (effect.getNumPrograms(), 2);
    EXPECT_EQ (effect.getPresetFile (1), file);
    // steps was set to 1 after the save, so the 8 shows that the preset was loaded.
    effect.setCurrentProgram (1);
    EXPECT_EQ (plainValue (effect, "steps"), 8.0f);
}

TEST_F (Presets, SaveAsOntoANameReplacesInPlaceAndATakenFileNameGetsANumber)
{
    CopyTestEffect effect;
    setPlain (effect, "steps", 2.0f);
    ASSERT_TRUE (effect.saveProgramAs ("ab"));

    setPlain (effect, "steps", 9.0f);
    ASSERT_TRUE (effect.saveProgramAs ("ab"));   // the same name: the same entry and file
    EXPECT_EQ (programNames (effect), juce::StringArray ({ "Default", "ab" }));
    EXPECT_EQ (xpath (folder().getChildFile ("ab.preset"), "string(/PROGRAM/PARAM[@id='steps']/@value)"), "9.0");
    EXPECT_EQ (xpath (folder().getChildFile ("ab.preset"), "count(/PROGRAM)"), "1");

    setPlain (effect, "steps", 4.0f);
    ASSERT_TRUE (effect.saveProgramAs ("a/b"));  // another name with the same legal file name
    EXPECT_EQ (programNames (effect), juce::StringArray ({ "Default", "ab", "a/b" }));
    // Without the slash the name gives ab again, but that file belongs to another program, so a
    // number is added instead of overwriting it.
    EXPECT_EQ (effect.getPresetFile (2), folder().getChildFile ("ab 2.preset"));
    EXPECT_EQ (xpath (folder().getChildFile ("ab.preset"), "string(/PROGRAM/PARAM[@id='steps']/@value)"), "9.0");

    // Names that give no file name are refused; the list stays as it was.
    for (auto name : { "", "   ", "///" })
    {
        // Spaces alone, or a name made up of illegal characters, leave nothing to call the file.
        EXPECT_FALSE (effect.saveProgramAs (name)) << name;
        EXPECT_EQ (effect.getNumPrograms(), 3) << name;
    }

    EXPECT_FALSE (folder().getChildFile (".preset").exists());
}

TEST_F (Presets, SaveWritesTheFileTheProgramCameFromEvenInASubFolder)
{
    const juce::String pluginID = CopyTestEffect().getPluginID();
    // The file is called odd name but the program in it N, so a save that went by the program name
    // would miss it.
    auto nested = folder().getChildFile ("mine/odd name.preset");
    ASSERT_TRUE (nested.create().wasOk() && nested.replaceWithText (presetText (pluginID, "3")));

    CopyTestEffect effect;
    effect.refreshUserPresets();
    ASSERT_EQ (effect.getNumPrograms(), 2);

    setPlain (effect, "steps", 6.0f);
    ASSERT_TRUE (effect.saveProgram (1));

    EXPECT_EQ (xpath (nested, "string(/PROGRAM/PARAM[@id='steps']/@value)"), "6.0");
    EXPECT_FALSE (folder().getChildFile ("N.preset").exists());   // no second copy under its name

    effect.refreshUserPresets();
    EXPECT_EQ (effect.getNumPrograms(), 2);
}

TEST_F (Presets, DeleteMovesTheFileToTheDesktopTrash)
{
    auto dataHome = appDataFolder.getChildFile ("xdg-data");
    ASSERT_TRUE (dataHome.createDirectory());
    // Remembered for the end of the test. The new value sends the trash into the scratch folder
    // and not into the user's own.
    const auto oldDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    {
        CopyTestEffect effect;
        ASSERT_TRUE (effect.saveProgramAs ("abc"));
        ASSERT_TRUE (effect.deleteProgram (1));

        EXPECT_EQ (effect.getNumPrograms(), 1);
        EXPECT_FALSE (folder().getChildFile ("abc.preset").exists());
        EXPECT_EQ (effect.getCurrentProgram(), -1);   // the state keeps the deleted name
    }

    // For XDG paths an empty variable means the same as an unset one, so unsetting covers both.
    if (oldDataHome.isEmpty())
        unsetenv ("XDG_DATA_HOME");
    else
        setenv ("XDG_DATA_HOME", oldDataHome.toRawUTF8(), 1);

    // The desktop trash keeps the file itself in files and a note of where it came from in info.
    EXPECT_TRUE (dataHome.getChildFile ("Trash/files/abc.preset").existsAsFile());
    EXPECT_TRUE (dataHome.getChildFile ("Trash/info/abc.preset.trashinfo").existsAsFile());
}

TEST_F (Presets, AFailedTrashKeepsTheProgramAndTheFile)
{
    ScopedFakeSuiteServices services;
    // The fake records each request to trash a file, refused or not, and answers with this flag.
    services.answer = false;

    CopyTestEffect effect;
    ASSERT_TRUE (effect.saveProgramAs ("keep"));
    auto file = folder().getChildFile ("keep.preset");

    // The program may leave the list only once the trash has accepted the file; otherwise it would
    // vanish here and return at the next refresh.
    EXPECT_FALSE (effect.deleteProgram (1));
    ASSERT_EQ (services.trashed.size(), 1);
    EXPECT_EQ (services.trashed[0], file);
    EXPECT_EQ (programNames (effect), juce::StringArray ({ "Default", "keep" }));
    EXPECT_TRUE (file.existsAsFile());

    services.answer = true;
    EXPECT_TRUE (effect.deleteProgram (1));
    EXPECT_EQ (effect.getNumPrograms(), 1);

    // Factory programs have no file to save to or trash: they stay as they are.
    EXPECT_FALSE (effect.saveProgram (0));
    EXPECT_FALSE (effect.deleteProgram (0));
    EXPECT_EQ (programNames (effect), juce::StringArray ({ "Default" }));
    EXPECT_FALSE (folder().getChildFile ("Default.preset").exists());
    // Both entries are for keep, the refused request and the granted one. The default program
    // never got as far as asking.
    EXPECT_EQ (services.trashed.size(), 2);
}

TEST_F (Presets, APresetsFolderThatCannotBeMadeChangesNothing)
{
    // A plain file where the folder should be makes creating anything below it fail.
    ASSERT_TRUE (appDataFolder.getChildFile ("Fervaline").replaceWithText ("in the way"));

    CopyTestEffect effect;
    effect.refreshUserPresets();
    EXPECT_FALSE (effect.saveProgramAs ("lost"));
    EXPECT_EQ (programNames (effect), juce::StringArray ({ "Default" }));
    // A save that fails must not switch the current program either.
    EXPECT_EQ (effect.getCurrentProgram(), 0);
    EXPECT_TRUE (appDataFolder.getChildFile ("Fervaline").existsAsFile());

    EXPECT_FALSE (effect.saveProgram (5));
    EXPECT_FALSE (effect.deleteProgram (5));
}

TEST_F (Presets, ALongNameStillFindsAFreeNumberedFile)
{
    // Linux file systems usually stop at 255 bytes, so the file name has to be cut.
    const auto longName = juce::String::repeatedString ("x", 300);
    CopyTestEffect effect;

    ASSERT_TRUE (effect.saveProgramAs (longName));
    ASSERT_TRUE (effect.saveProgramAs (longName + "y"));   // same legal file name once cut

    EXPECT_EQ (effect.getNumPrograms(), 3);
    EXPECT_NE (effect.getPresetFile (1), effect.getPresetFile (2));
    // The number has to survive the cut; if it were cut off with the rest, both programs would end
    // up with one file.
    EXPECT_TRUE (effect.getPresetFile (2).getFileName().endsWith (" 2.preset")) << effect.getPresetFile (2).getFileName();
}

} // namespace fervaline_test

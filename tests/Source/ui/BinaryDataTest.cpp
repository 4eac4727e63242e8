/*
 * Checks the byte arrays built into the program against outside witnesses: a fixed list of names,
 * Python for the lookup's hash, files on disk, the engine's own arrays, and xmllint, unzip and the
 * toolkit's readers for the formats. The helpers feed the tests: one reads the generated list in
 * its order, one copies an entry out by name, and one puts chosen entries on disk for tools that
 * need real files. The tests only read the resources, so they share no state and can run in any
 * order, but several rely on programs or fonts installed on the machine.
 */
#include "support/fervaline_TestSupport.h"

#include <BinaryData.h>
#include <fervaline_engine/midi/fervaline_PatchNamesArchive.h>
#include <fervaline_engine/playback/audionodes/fervaline_ClickSounds.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** The names and order the program relies on. */
    const char* const expectedNames[] =
    {
        "Blue_Steel_fervalinecolours", "Charcoal_fervalinecolours", "Deep_Sea_fervalinecolours", "Forest_fervalinecolours",
        "Light_Scheme_fervalinecolours", "Low_Contrast_fervalinecolours", "Midnight_fervalinecolours",
        "Plum_fervalinecolours", "Sand_fervalinecolours",
        "fontawesomewebfont_ttf", "OpenSansBold_ttf", "OpenSansRegular_ttf", "RajdhaniSemiBold_ttf",
        "RobotoMonoMedium_ttf", "RobotoMonoRegular_ttf",
        "audiounit_icon_svg", "glimmora_plugin_graphic_svg", "clipicon_svg", "editicon_svg", "eraser_cursor_gif",
        "folder_svg", "midiicon_svg", "pencil_cursor_gif", "projecticon_svg", "rack_icon_svg",
        "fervaline_cog_blue_inverted_svg", "fervaline_cog_blue_svg", "fervaline_cog_greyscale_svg",
        "fervaline_cog_white_svg", "fervaline_corporation_svg", "fervaline_plugin_icon_svg", "vst3_icon_svg",
        "vst_icon_svg", "waveicon_svg",
        "AlternativeMAC_fervalinekeys", "AlternativePC_fervalinekeys", "defaultkeys_mac", "defaultkeys_pc",
        "Layout2MAC_fervalinekeys", "Layout2PC_fervalinekeys", "macro_actions_xml", "Layout3MAC_fervalinekeys",
        "Layout3PC_fervalinekeys",
        "Bass_Buzz_Delay_fvlnrack", "Big_Mess_fvlnrack", "Crossover__2_Band_fvlnrack", "Crossover__4_Band_fvlnrack",
        "Dance_Kick_fvlnrack", "Delay_chorus_fvlnrack", "Delay_Haas_fvlnrack", "Delay_phaser_fvlnrack",
        "Delayed_High_Feedback_Buzz_Delay_fvlnrack", "MIDI_channel_splitter_fvlnrack", "Mono_Pass_Thru_fvlnrack",
        "MS_Matrix_fvlnrack", "Phased_Delay_fvlnrack", "Sampler_Rack_fvlnrack", "Stereo_Pass_Thru_fvlnrack",
        "ReWire_bundle_zip", "ReWire_dll32_zip", "ReWire_dll64_zip", "ReWire_pkg_zip",
        "bigclick_wav", "littleclick_wav",
        "TrackImage_Acoustic_Guitar_1_svg", "TrackImage_Acoustic_Guitar_2_svg", "TrackImage_Bass_Buitar_1_svg",
        "TrackImage_Bass_Buitar_2_svg", "TrackImage_Cymbal_1_svg", "TrackImage_Cymbal_2_svg", "TrackImage_Drums_1_svg",
        "TrackImage_Drums_2_svg", "TrackImage_Electric_Guitar_1_svg", "TrackImage_Electric_Guitar_2_svg",
        "TrackImage_FloorTom_1_svg", "TrackImage_FloorTom_2_svg", "TrackImage_HiHat_1_svg", "TrackImage_HiHat_2_svg",
        "TrackImage_Keyboard_1_svg", "TrackImage_Keyboard_2_svg", "TrackImage_Kick_1_svg", "TrackImage_Kick_2_svg",
        "TrackImage_Mic_1_svg", "TrackImage_Mic_2_svg", "TrackImage_Sax_1_svg", "TrackImage_Sax_2_svg",
        "TrackImage_Snare_1_svg", "TrackImage_Snare_2_svg", "TrackImage_TomTom_1_svg", "TrackImage_TomTom_2_svg",
        "TrackImage_Trumpet_1_svg", "TrackImage_Trumpet_2_svg", "TrackImage_Viola_1_svg", "TrackImage_Viola_2_svg",
        "defaultUserSettings_txt", "EULA_txt", "NumansRegular_otf", "patchnames_zip", "Fervaline_7_Quick_Start_Guide_zip",
        "bridgelibrary_zip"
    };

    // Keeps the order of the generated list, which the scheme walk at the end of these tests
    // depends on.
    juce::StringArray getResourceNames()
    {
        juce::StringArray names;

        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            names.add (BinaryData::namedResourceList[i]);

        return names;
    }

    // Copies the bytes found by the lookup. An unknown name gives an empty block rather than a
    // failure, and the zero byte that follows the data is not part of the copy, because the
    // reported size leaves it out.
    juce::MemoryBlock getResource (const char* name)
    {
        int size = 0;
        auto* data = BinaryData::getNamedResource (name, size);
        return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    /** Writes the resources whose names end so into a scratch folder, one file each. */
    juce::Array<juce::File> writeResources (const juce::File& folder, const juce::String& ending, const juce::String& extension)
    {
        juce::Array<juce::File> files;

        for (auto& name : getResourceNames())
        {
            if (! name.endsWith (ending))
                continue;

            // The resource's whole name stays in the file name, so "folder_svg" with ".xml"
            // becomes "folder_svg.xml". Later steps find files by this pattern, and two resources
            // cannot collide because their names differ.
            auto file = folder.getChildFile (name + extension);
            file.replaceWithData (getResource (name.toRawUTF8()).getData(), getResource (name.toRawUTF8()).getSize());
            files.add (file);
        }

        return files;
    }

    /** The lookup's hash as an independent reader computes it: bytes as signed chars, 32 bits. */
    juce::StringArray getHashesFromPython (const juce::StringArray& names, int& exitCode)
    {
        // For "ab" the script gives 31 x 97 + 98 = 3105. The mask after each step imitates
        // unsigned 32-bit wrap-around, which Python's unbounded integers would not do by
        // themselves.
        juce::String script = "import sys\n"
                              "for name in sys.argv[1:]:\n"
                              "    h = 0\n"
                              "    for b in name.encode('utf-8'):\n"
                              "        h = (31 * h + (b - 256 if b > 127 else b)) & 0xffffffff\n"
                              "    print(h)\n";

        // The names follow the script as separate arguments with no shell between, so they need no
        // quoting; sys.argv[1:] skips the "-c" entry.
        juce::StringArray arguments { "/usr/bin/python3", "-c", script };
        arguments.addArray (names);

        juce::StringArray lines;
        // Trimming drops the newline after the last hash, so the callers can compare the number of
        // lines with the number of names.
        lines.addLines (fervaline_test::runProgram (arguments, exitCode).trim());
        return lines;
    }
}

//==============================================================================
TEST (BinaryData, ListsEveryResourceInItsFixedOrderEachFollowedByAZeroByte)
{
    // Must stop the test on a mismatch: the loop runs to the generated list's length but also
    // indexes expectedNames, and a longer list would read past its end. A new resource therefore
    // needs its name added there, at the same position.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (expectedNames));

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (expectedNames[i]);
        EXPECT_STREQ (BinaryData::namedResourceList[i], expectedNames[i]);

        // Starts at -1 so that a lookup which finds the data but forgets to report the size fails
        // the check below.
        int size = -1;
        auto* data = BinaryData::getNamedResource (expectedNames[i], size);
        ASSERT_NE (data, nullptr);
        EXPECT_GT (size, 0);
        // Index size is one past the counted bytes: the terminator exists in memory but is not
        // included in the size.
        EXPECT_EQ (data[size], 0);
    }
}

TEST (BinaryData, LookupFindsExactNamesOnly)
{
    // "gPlder_svg" shares the hash of "folder_svg": 31 x 'g' + 'P' = 31 x 'f' + 'o'.
    int exitCode = -1;
    // Both first pairs come to 3273: 31 x 103 + 80 and 31 x 102 + 111. The remaining letters are
    // the same, so the full hashes stay equal. Having Python confirm this first proves that the
    // "gPlder_svg" row below really is a collision, which a lookup comparing hashes alone would
    // answer with the folder picture.
    auto hashes = getHashesFromPython ({ "folder_svg", "gPlder_svg" }, exitCode);
    ASSERT_EQ (exitCode, 0);
    ASSERT_EQ (hashes.size(), 2);
    ASSERT_EQ (hashes[0], hashes[1]);

    auto folderFile = fervaline_test::getTestSourceFolder().getParentDirectory()
                          .getChildFile ("Source/ui/resources/images/folder.svg");

    // A miss has to write 0 into the size, not leave it alone: the loop presets it to -1, and the
    // rows that find nothing expect 0.
    struct Case { const char* name; bool found; int size; };
    const Case cases[] =
    {
        { "folder_svg",   true,  (int) folderFile.getSize() },
        { "Folder_svg",   false, 0 },
        { nullptr,        false, 0 },
        { "",             false, 0 },
        { "gPlder_svg",   false, 0 },
        { "f\xc3\xb6lder_svg", false, 0 }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name != nullptr ? c.name : "(null)");
        int size = -1;
        auto* data = BinaryData::getNamedResource (c.name, size);
        EXPECT_EQ (data != nullptr, c.found);
        EXPECT_EQ (size, c.size);
    }

    int folderSize = 0;
    // Compares addresses, not text: the lookup hands out the named array itself.
    EXPECT_EQ (BinaryData::getNamedResource ("folder_svg", folderSize), BinaryData::folder_svg);
}

TEST (BinaryData, NameHashesMatchAnIndependentReader)
{
    auto names = getResourceNames();
    // The listed names are plain ASCII, so this extra one is what exercises the sign rule: its
    // bytes c3 and af count as -61 and -81.
    names.add (juce::String::fromUTF8 ("na\xc3\xafve_svg"));     // bytes above 127 count as negative

    int exitCode = -1;
    auto hashes = getHashesFromPython (names, exitCode);
    ASSERT_EQ (exitCode, 0);
    // Guards the indexing below; a name that printed no line would otherwise shift the later
    // hashes.
    ASSERT_EQ (hashes.size(), names.size());

    // The comparison is made on decimal text. Python prints values from 0 to 4294967295, so a hash
    // with its top bit set matches only if the program's value is unsigned too.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (juce::String (BinaryData::getNameHash (names[i].toRawUTF8())), hashes[i]) << names[i];
}

TEST (BinaryData, TextResourcesReadAsZeroTerminatedStringsOfTheirSize)
{
    int numTexts = 0;

    for (auto& name : getResourceNames())
    {
        if (! (name.endsWith ("_fervalinecolours") || name.endsWith ("_txt") || name.endsWith ("_fvlnrack")
                || name.endsWith ("_fervalinekeys") || name.startsWith ("defaultkeys_") || name.endsWith ("_xml")))
            continue;

        SCOPED_TRACE (name);
        int size = 0;
        auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr);
        // strlen stops at the first zero, so equality shows both that no zero byte lies inside the
        // text and that one follows directly after it.
        EXPECT_EQ ((int) std::strlen (data), size);
        ++numTexts;
    }

    // Nine schemes, two plain texts, fifteen racks, eight key files (six by ending, two by the
    // "defaultkeys_" start) and one XML file, 35 in all. Without the count, a filter that matched
    // nothing would pass.
    EXPECT_EQ (numTexts, 9 + 2 + 15 + 8 + 1);
}

TEST (BinaryData, FileResourcesHoldTheirFilesBytesAndEngineOnesShareTheEnginesArrays)
{
    auto root = fervaline_test::getTestSourceFolder().getParentDirectory();

    struct Case { const char* name; juce::File file; };
    // A resource's name does not always tell its source: NumansRegular_otf is expected to hold the
    // bytes of DejaVuSans.ttf. The three font rows need those fonts installed at these paths.
    const Case cases[] =
    {
        { "Light_Scheme_fervalinecolours", root.getChildFile ("Source/ui/resources/schemes/Light_Scheme.fervalinecolours") },
        { "defaultUserSettings_txt",       root.getChildFile ("Source/misc/resources/defaultUserSettings.txt") },
        { "pencil_cursor_gif",             root.getChildFile ("Source/ui/resources/images/pencil_cursor.gif") },
        { "OpenSansRegular_ttf",           juce::File ("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf") },
        { "fontawesomewebfont_ttf",        juce::File ("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf") },
        { "NumansRegular_otf",             juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") }
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock expected;
        // A file that cannot be read ends the test here. Otherwise an empty expected block could
        // match the empty block getResource gives for an unknown name.
        ASSERT_TRUE (c.file.loadFileAsData (expected));
        EXPECT_EQ (getResource (c.name), expected);
    }

    // Equal addresses prove that one array serves both the program and the engine; equal contents
    // would also pass with a second copy. The sizes are plain numbers and are compared by value.
    EXPECT_EQ ((const void*) BinaryData::bigclick_wav, (const void*) fervaline_engine::ClickSounds::bigClickWav);
    EXPECT_EQ (BinaryData::littleclick_wavSize, fervaline_engine::ClickSounds::littleClickWavSize);
    EXPECT_EQ ((const void*) BinaryData::patchnames_zip, (const void*) fervaline_engine::PatchNamesArchive::getData());
    EXPECT_EQ ((size_t) BinaryData::patchnames_zipSize, fervaline_engine::PatchNamesArchive::getSize());
}

TEST (BinaryData, PicturesAndDocumentsAreAcceptedByTheirReaders)
{
    // createTempFile only picks an unused name; the folder exists once createDirectory has run.
    auto folder = juce::File::createTempFile ("fervaline_resources");
    ASSERT_TRUE (folder.createDirectory());

    // Every SVG and XML text is well-formed for xmllint, and the toolkit draws every SVG.
    juce::StringArray arguments { "xmllint", "--noout" };
    int numDocuments = 0;

    for (auto ending : { "_svg", "_fervalinecolours", "_fvlnrack", "_fervalinekeys", "_xml", "defaultkeys_mac", "defaultkeys_pc" })
        for (auto& f : writeResources (folder, ending, ".xml"))
        {
            // The documents go to a single xmllint run, whose exit code is non-zero if one of them
            // is malformed; its output, printed on failure, tells which.
            arguments.add (f.getFullPathName());
            ++numDocuments;
        }

    // Comes to 80 documents. The two default key files are counted apart because their names lack
    // the "_fervalinekeys" ending that the other six share.
    EXPECT_EQ (numDocuments, 47 + 9 + 15 + 6 + 1 + 2);

    int exitCode = -1;
    auto output = fervaline_test::runProgram (arguments, exitCode);
    EXPECT_EQ (exitCode, 0) << output;

    for (auto& name : getResourceNames())
        if (name.endsWith ("_svg"))
        {
            auto data = getResource (name.toRawUTF8());
            auto drawable = juce::Drawable::createFromImageData (data.getData(), data.getSize());
            EXPECT_NE (drawable, nullptr) << name;

            // The expectation above records a failure but carries on, so the pointer has to be
            // tested again before use.
            if (drawable != nullptr)
                EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << name;
        }

    for (auto name : { "pencil_cursor_gif", "eraser_cursor_gif" })
    {
        auto data = getResource (name);
        auto cursor = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
        EXPECT_EQ (cursor.getWidth(), 16) << name;
        EXPECT_EQ (cursor.getHeight(), 16) << name;
    }

    // The archives pass unzip's test; the guide holds the one file the help command looks for.
    for (auto& zip : writeResources (folder, "_zip", ".zip"))
    {
        auto result = fervaline_test::runProgram ({ "unzip", "-t", zip.getFullPathName() }, exitCode);
        EXPECT_EQ (exitCode, 0) << zip.getFileName() << ": " << result;
    }

    // Reads a file written by the loop above, so it has to come after it. "-Z1" lists bare entry
    // names one to a line, so equality with a single name also shows that the archive holds
    // nothing else.
    auto guideList = fervaline_test::runProgram ({ "unzip", "-Z1", folder.getChildFile ("Fervaline_7_Quick_Start_Guide_zip.zip").getFullPathName() },
                                                 exitCode);
    EXPECT_EQ (guideList.trim(), "Fervaline 7 Quick Start Guide.pdf");

    // The fonts make typefaces.
    for (auto name : { "fontawesomewebfont_ttf", "OpenSansBold_ttf", "OpenSansRegular_ttf", "RajdhaniSemiBold_ttf",
                       "RobotoMonoMedium_ttf", "RobotoMonoRegular_ttf", "NumansRegular_otf" })
    {
        auto data = getResource (name);
        auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        // Stops the test on null because the next line dereferences the typeface.
        ASSERT_NE (typeface, nullptr) << name;
        EXPECT_GT (typeface->getAscent(), 0.0f) << name;
    }

    folder.deleteRecursively();
}

TEST (BinaryData, WalkingTheListForSchemeDocumentsFindsNineWithTheLightSchemeFifth)
{
    // Positions count from zero, so the fifth scheme is at 4. The built-in scheme list puts
    // "Default" in front, which is why the colour scheme tests find the light scheme at 5.
    juce::StringArray schemes;

    for (auto& name : getResourceNames())
        if (name.contains ("_fervalinecolours"))
            schemes.add (name);

    ASSERT_EQ (schemes.size(), 9);
    EXPECT_EQ (schemes[4], "Light_Scheme_fervalinecolours");
    EXPECT_EQ (schemes[5], "Low_Contrast_fervalinecolours");
}

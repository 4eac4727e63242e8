#include "fervaline_engine/model/fervaline_EditTestSupport.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/PredefinedGraphics.h"
#include "ui/edit/sidebar/SearchPanelModel.h"
#include "ui/plugins/NewPluginDragSource.h"

#include <fervaline_engine/utilities/fervaline_FileDragList.h>

#include <gtest/gtest.h>

namespace
{
    /** A model with the page's columns over these libraries, searched for everything. */
    struct Model  : public SearchPanelModel
    {
        explicit Model (const juce::Array<juce::ValueTree>& libraries)
        {
            setColumns (createColumns());

            for (auto& library : libraries)
                addSection (library, -1);
        }
    };

    /** "name" (or the file name of "path") of each result, per section: "a b | c". */
    juce::String describeResults (const SearchPanelModel& model)
    {
        juce::StringArray sections;

        for (int i = 0; i < model.getNumSections(); ++i)
        {
            juce::StringArray names;

            for (auto& item : model.getSection (i)->results)
                names.add (item.hasProperty ("path") ? item["path"].toString().fromLastOccurrenceOf ("/", false, false)
                                                     : item["name"].toString());

            sections.add (names.joinIntoString (" "));
        }

        return sections.joinIntoString (" | ");
    }

    juce::File writeWav (const juce::File& file)
    {
        juce::AudioBuffer<float> tone (1, 4410);
        tone.clear();
        tone.setSample (0, 10, 0.5f);
        file.deleteFile();

        if (auto out = std::unique_ptr<juce::FileOutputStream> (file.createOutputStream()))
        {
            juce::WavAudioFormat wav;
            auto* raw = out.release();

            if (std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (raw, 44100.0, 1, 16, {}, 0)); writer != nullptr)
                writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
            else
                delete raw;
        }

        return file;
    }
}

//==============================================================================
// Rows are a header per section that found something, then its results while it is open; a
// section with nothing found or left out has no rows at all, and rows past the end map nowhere.
TEST (SearchResultsTest, RowsMapOntoHeadersAndResultsOfTheSectionsThatFoundSomething)
{
    const auto loops = juce::ValueTree::fromXml ("<LOOPS><LOOP path=\"/l/a.wav\"/><LOOP path=\"/l/b.wav\"/></LOOPS>");
    const auto presets = juce::ValueTree::fromXml ("<PRESETS><PRESET name=\"p\"/></PRESETS>");
    const auto plugins = juce::ValueTree::fromXml ("<PLUGINS><PLUGIN name=\"c\"/><PLUGIN name=\"d\"/></PLUGINS>");

    struct Case { const char* text; bool loopsOpen, presetsEnabled, pluginsOpen; const char* rows; };
    const Case cases[] = {
        { "",   true,  true,  true,  "0:-1 0:0 0:1 1:-1 1:0 2:-1 2:0 2:1" },
        { "",   false, true,  true,  "0:-1 1:-1 1:0 2:-1 2:0 2:1" },
        { "",   true,  false, false, "0:-1 0:0 0:1 2:-1" },
        { "d",  true,  true,  true,  "2:-1 2:0" },         // the loops and presets found nothing
        { "zz", true,  true,  true,  "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        Model model ({ loops, presets, plugins });
        model.getSection (0)->open = c.loopsOpen;
        model.getSection (1)->enabled = c.presetsEnabled;
        model.getSection (2)->open = c.pluginsOpen;
        model.setSearchText (c.text);
        model.refresh();

        juce::StringArray rows;

        for (int row = 0; row < model.getNumRows(); ++row)
        {
            const auto [section, index] = model.getSectionAndIndexForRow (row);
            rows.add (juce::String (section) + ":" + juce::String (index));
            EXPECT_EQ (model.getTreeForRow (row).isValid(), index >= 0);
        }

        EXPECT_EQ (rows.joinIntoString (" "), juce::String (c.rows));

        for (int past : { model.getNumRows(), model.getNumRows() + 5, -1 })
            EXPECT_EQ (model.getSectionAndIndexForRow (past), std::make_pair (-1, -1)) << past;
    }
}

// Each section sorts by the column's text, digits by value and case ignored, keeping equal items
// in their order either way; the icon column sorts loops and presets by name (loops by their
// whole path) and plug-ins by format; the hidden key column sorts nothing.
TEST (SearchResultsTest, SectionsSortNaturallyAndStablyByTheColumn)
{
    const auto loops = juce::ValueTree::fromXml ("<LOOPS><LOOP path=\"/l/x10.wav\" tags=\"b\"/><LOOP path=\"/l/x2.wav\" tags=\"c\"/>"
                                "<LOOP path=\"/l/X2.wav\" tags=\"a\"/><LOOP path=\"/a/z.wav\" tags=\"a\"/></LOOPS>");
    const auto plugins = juce::ValueTree::fromXml ("<PLUGINS><PLUGIN name=\"Verb 10\" format=\"VST3\"/><PLUGIN name=\"Verb 2\" format=\"LV2\"/>"
                                  "<PLUGIN name=\"verb 2\" format=\"VST3\"/></PLUGINS>");

    struct Case { int column; bool forwards; const char* order; };
    const Case cases[] = {
        { 2, true,  "z.wav x2.wav X2.wav x10.wav | Verb 2 verb 2 Verb 10" },
        { 2, false, "x10.wav x2.wav X2.wav z.wav | Verb 10 Verb 2 verb 2" },
        { 1, true,  "z.wav x2.wav X2.wav x10.wav | Verb 2 Verb 10 verb 2" },   // plug-ins by format
        { 4, true,  "X2.wav z.wav x10.wav x2.wav | Verb 10 Verb 2 verb 2" },   // plug-ins have no tags: all equal
        { 7, true,  "x10.wav x2.wav X2.wav z.wav | Verb 10 Verb 2 verb 2" },   // the key column: as found
        { 0, true,  "x10.wav x2.wav X2.wav z.wav | Verb 10 Verb 2 verb 2" },
        { 42, true, "x10.wav x2.wav X2.wav z.wav | Verb 10 Verb 2 verb 2" },   // no such column
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.column) + (c.forwards ? " up" : " down"));
        Model model ({ loops, plugins });
        model.sortOrderChanged (c.column, c.forwards);
        EXPECT_EQ (describeResults (model), juce::String (c.order));
    }
}

namespace
{
    /** Scratch folders and the engine's headless services, for items whose files are read. */
    class SearchResultFilesTest  : public fervaline_test::EditServicesTest {};
}

// The drag of a selection follows its first item: loops carry the files among them that an
// Edit can take, plug-ins their key in a new-plug-in drag; header rows drag nothing.
TEST_F (SearchResultFilesTest, RowsDragWhatTheirFirstItemIs)
{
    const auto folder = appDataFolder.getChildFile ("loops");
    ASSERT_TRUE (folder.createDirectory());
    const auto tone = writeWav (folder.getChildFile ("tone.wav"));
    folder.getChildFile ("empty.wav").create();
    folder.getChildFile ("song.mid").create();

    const auto loops = juce::ValueTree::fromXml ("<LOOPS><LOOP path=\"" + tone.getFullPathName() + "\"/>"
                                "<LOOP path=\"" + folder.getChildFile ("empty.wav").getFullPathName() + "\"/>"
                                "<LOOP path=\"" + folder.getChildFile ("song.mid").getFullPathName() + "\"/>"
                                "<LOOP path=\"" + folder.getChildFile ("gone.wav").getFullPathName() + "\"/></LOOPS>");
    const auto plugins = juce::ValueTree::fromXml ("<PLUGINS><PLUGIN name=\"Delay\" idString=\"delay\"/></PLUGINS>");
    Model model ({ loops, plugins });
    ASSERT_EQ (model.getNumRows(), 7);

    auto rows = [] (std::initializer_list<int> list) { juce::SparseSet<int> s; for (int r : list) s.addRange ({ r, r + 1 }); return s; };
    auto draggedFiles = [&] (const juce::var& description)
    {
        juce::StringArray names;

        if (auto list = fervaline_engine::FileDragList::getFromVar (description))
        {
            for (auto& f : list->files)
                names.add (f.getFileName());

            names.add ("tag " + juce::String (list->tag));
        }

        return names.joinIntoString (",");
    };

    EXPECT_EQ (draggedFiles (model.getDragSourceDescription (rows ({ 1, 2, 3, 4 }))), "tone.wav,song.mid,tag 0");
    EXPECT_EQ (draggedFiles (model.getDragSourceDescription (rows ({ 4, 6 }))), "tag 0") << "a missing file and a plug-in";

    const auto pluginDrag = model.getDragSourceDescription (rows ({ 6 }));
    auto* source = dynamic_cast<NewPluginDragSource*> (pluginDrag.getObject());
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->identifier, "delay");

    EXPECT_TRUE (model.getDragSourceDescription (rows ({ 0 })).isVoid()) << "a header row";
    EXPECT_TRUE (model.getDragSourceDescription (rows ({ 9 })).isVoid()) << "past the end";
}

// Items show the icon of their kind: loops by their file (none when it is gone), presets by
// what they hold, plug-ins by format.
TEST_F (SearchResultFilesTest, ItemsShowTheIconOfTheirKind)
{
    const auto folder = appDataFolder.getChildFile ("loops");
    ASSERT_TRUE (folder.createDirectory());
    folder.getChildFile ("a.wav").create();
    folder.getChildFile ("b.midi").create();
    const auto& graphics = PredefinedGraphics::getInstance();
    auto loop = [&] (const juce::String& name) { return juce::ValueTree::fromXml ("<LOOP path=\"" + folder.getChildFile (name).getFullPathName() + "\"/>"); };

    struct Case { const char* name; juce::ValueTree item; const juce::Path* icon; };
    const Case cases[] = {
        { "audio loop",     loop ("a.wav"),                                                  &graphics.fileListAudioShape },
        { "MIDI loop",      loop ("b.midi"),                                                 &graphics.fileListMidiShape },
        { "folder",         juce::ValueTree::fromXml ("<LOOP path=\"" + folder.getFullPathName() + "\"/>"),   &graphics.folderShape },
        { "gone",           loop ("c.wav"),                                                  nullptr },
        { "no path",        juce::ValueTree::fromXml ("<LOOP/>"),                                             nullptr },
        { "track preset",   juce::ValueTree::fromXml ("<PRESET><TRACK/></PRESET>"),                           &graphics.trackPresetShape },
        { "clip preset",    juce::ValueTree::fromXml ("<PRESET><CLIP type=\"midi\"/></PRESET>"),              &graphics.clipPresetShape },
        { "plug-in preset", juce::ValueTree::fromXml ("<PRESET><FILTER type=\"delay\"/></PRESET>"),           &graphics.presetShape },
        { "VST3",           juce::ValueTree::fromXml ("<PLUGIN format=\"VST3\"/>"),                           &graphics.vst3FormatShape },
        { "LV2",            juce::ValueTree::fromXml ("<PLUGIN format=\"LV2\"/>"),                            &graphics.vstFormatShape },
        { "built-in",       juce::ValueTree::fromXml ("<PLUGIN format=\"FervalineInternal\"/>"),              &graphics.builtInFormatShape },
        { "VST3 Shell",     juce::ValueTree::fromXml ("<PLUGIN format=\"VST3 Shell\"/>"),                     nullptr },
        { "header row",     juce::ValueTree(),                                               nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto icon = SearchPanelModel::getItemIcon (c.item);

        if (c.icon == nullptr)
            EXPECT_TRUE (icon.isEmpty());
        else
            EXPECT_TRUE (! icon.isEmpty() && icon.toString() == c.icon->toString());
    }
}

//==============================================================================
namespace
{
    /** The pixel of the image that differs most from the background. */
    juce::Colour mostInkedPixel (const juce::Image& image, juce::Colour background)
    {
        juce::Colour best = background;
        int bestDistance = -1;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                const int d = std::abs (p.getRed() - background.getRed()) + std::abs (p.getGreen() - background.getGreen())
                            + std::abs (p.getBlue() - background.getBlue());

                if (d > bestDistance)
                    best = p, bestDistance = d;
            }
        }

        return best;
    }

    int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }
}

// A header row is filled with the scheme's heading colour (fainter when selected) across its
// width; a loop whose file is gone says so in the list's text colour (the selected-text
// colour on a selected row).
TEST (SearchResultsTest, AHeaderRowIsFilledWithTheHeadingAndAMissingFileIsWrittenInTheRowsTextColour)
{
    applyColourScheme (ColourScheme());
    Model model (juce::Array<juce::ValueTree> { juce::ValueTree::fromXml ("<LOOPS><LOOP path=\"/nowhere/kick.wav\"/></LOOPS>") });
    ASSERT_EQ (model.getNumRows(), 2);

    auto paint = [&] (std::function<void (juce::Graphics&)> work)
    {
        juce::Image image (juce::Image::RGB, 200, 18, true);
        juce::Graphics g (image);
        g.fillAll (containerBackground);
        work (g);
        return image;
    };

    for (bool selected : { false, true })
    {
        SCOPED_TRACE (selected ? "selected" : "not selected");
        const auto header = paint ([&] (juce::Graphics& g) { model.paintRowBackground (g, 0, 200, 18, selected); });
        const auto fill = containerBackground.overlaidWith (mediaListHeading.withMultipliedAlpha (selected ? 0.7f : 1.0f));

        for (int x : { 60, 120, 190 })
            EXPECT_LE (distance (header.getPixelAt (x, 9), fill), 3) << x;

        EXPECT_GE (distance (fill, containerBackground), 10) << "control: the heading shows";

        const auto cell = paint ([&] (juce::Graphics& g) { model.paintCell (g, 1, 2, 200, 18, selected); });
        const auto ink = mostInkedPixel (cell, containerBackground);
        const auto expected = containerBackground.overlaidWith (selected ? selectedRowText : textColour);
        EXPECT_LE (distance (ink, expected), 40) << ink.toDisplayString (false) << " against " << expected.toDisplayString (false);
        EXPECT_GE (distance (ink, containerBackground), 200) << "control: the text is there";
        EXPECT_EQ (SearchPanelModel::getCellText (model.getTreeForRow (1), "path"), "< File missing >");
    }
}

// A column sizes itself to its widest cell text over every section's results, plus 8; the
// icon column never sizes, and a column with nothing in it takes 8.
TEST (SearchResultsTest, AColumnSizesToItsWidestTextAcrossTheSections)
{
    Model model ({ juce::ValueTree::fromXml ("<LOOPS><LOOP path=\"/l/a.wav\" tags=\"x\"/></LOOPS>"),
                   juce::ValueTree::fromXml ("<PLUGINS><PLUGIN name=\"Short\" manufacturer=\"A much longer maker name\"/><PLUGIN name=\"A rather long name\"/></PLUGINS>") });
    const auto& font = model.getFont();
    auto widthOf = [&] (const char* text) { return (int) std::ceil (font.getStringWidthFloat (text)) + 8; };

    EXPECT_EQ (model.getColumnAutoSizeWidth (2), widthOf ("A rather long name"));
    EXPECT_EQ (model.getColumnAutoSizeWidth (6), widthOf ("A much longer maker name"));
    EXPECT_EQ (model.getColumnAutoSizeWidth (4), widthOf ("x"));
    EXPECT_EQ (model.getColumnAutoSizeWidth (1), 0);
    EXPECT_EQ (model.getColumnAutoSizeWidth (5), 8) << "no item has a category";
}

// The Tracks page over an Edit of 500 tracks (100 of them in 10 folders): building the page and
// its first paint with every row on screen, against a plain TreeView of 500 text rows built and
// painted at the same size. And the pictures of 500 track headers with "id:" references:
// through the image library (rasterised once, then cached) against rasterising the drawing
// for every header, as a reference without a cache would.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/edit/sidebar/ImageLibrary.h"
#include "ui/edit/sidebar/TracksPanel.h"

#include <fervaline_engine/model/view/fervaline_EditViewState.h>

#include <BinaryData.h>

using namespace fervaline_engine;

namespace
{
    constexpr int numTracks = 500, numFolders = 10, tracksPerFolder = 10, rowHeight = 20, pageWidth = 300;

    // Builds the Edit's XML. The counter n runs on through folders and top level, so the tracks
    // get the IDs 1234/1 to 1234/500, while the folders use an "f" prefix and cannot clash with
    // them.
    juce::String makeEditText()
    {
        juce::String text ("<EDIT>");
        int n = 0;
        const auto names = ImageLibrary::getBuiltInImageNames();

        // Pictures are handed out in rotation by the remainder, so the list of names must not be
        // empty.
        auto track = [&]
        {
            ++n;
            return "<TRACK name=\"Track " + juce::String (n) + "\" mediaId=\"1234/" + juce::String (n) + "\" imageIdOrData=\"id:"
                     + names[n % names.size()] + "\"/>";
        };

        for (int f = 0; f < numFolders; ++f)
        {
            text << "<FOLDERTRACK name=\"Folder " << f << "\" mediaId=\"1234/f" << f << "\">";

            for (int i = 0; i < tracksPerFolder; ++i)
                text << track();

            text << "</FOLDERTRACK>";
        }

        // The folders have used up 100 tracks by now; the other 400 go to the top level.
        while (n < numTracks)
            text << track();

        return text + "</EDIT>";
    }

    // The yardstick's row: one line of text at a fixed height, with no child components.
    struct PlainItem  : public juce::TreeViewItem
    {
        explicit PlainItem (juce::String t) : text (std::move (t)) {}
        bool mightContainSubItems() override                { return false; }
        int getItemHeight() const override                  { return rowHeight; }
        void paintItem (juce::Graphics& g, int w, int h) override
        {
            g.setColour (juce::Colours::white);
            g.drawText (text, 4, 0, w - 8, h, juce::Justification::centredLeft, true);
        }

        juce::String text;
    };

    // Comes to (500 + 10 + 10) * 20 + 100 = 10500 pixels. The 510 plain rows need 10200, so they
    // fit without scrolling.
    constexpr int pageHeight = (numTracks + numFolders + 10) * rowHeight + 100;

    std::unique_ptr<fervaline_bench::ScratchEdit> scene;
    std::unique_ptr<DarkLookAndFeel> lookAndFeel;

    // Both benchmarks call this, and the first to run does the work. JUCE does not own the default
    // look-and-feel, so the global pointer must keep it alive while components use it.
    void setUp()
    {
        if (scene != nullptr)
            return;

        applyColourScheme (ColourScheme());
        lookAndFeel = std::make_unique<DarkLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        scene = std::make_unique<fervaline_bench::ScratchEdit> ("fervaline_bench_trackspage", makeEditText());
    }
}

//==============================================================================
static void BM_BuildAndPaintTheTracksPage (benchmark::State& state)
{
    setUp();
    juce::Image image (juce::Image::ARGB, pageWidth, pageHeight, true);
    double page = 0.0, plain = 0.0;
    int rows = 0;

    for (auto _ : state)
    {
        // The timed body covers building the panel, waiting for its rows, painting, counting and
        // destroying the panel.
        page = fervaline_bench::bestSecondsOf (5, [&]
        {
            TracksPanel p (scene->edit->getViewState());
            p.setBounds (0, 0, pageWidth, pageHeight);

            // The tree makes its row components in an asynchronous update.
            fervaline_bench::pumpUntil ([&] { return TracksPanel::findTrackRowComponents (p.getTreeView()).size() >= numTracks + numFolders; },
                                        10000, 1);
            // Painting comes after the wait, since rows not yet made would be absent from the
            // picture and from its cost.
            juce::Graphics g (image);
            p.paintEntireComponent (g, true);
            // Reported as a counter, so a result can be checked against the expected 510 rows.
            rows = TracksPanel::findTrackRowComponents (p.getTreeView()).size();
        });

        plain = fervaline_bench::bestSecondsOf (5, [&]
        {
            juce::TreeView tree;
            // The tree does not own its root, and root, declared later, is destroyed first. That
            // is why the tree lets go of it at the end of this body; otherwise the tree's
            // destructor would reach a deleted item.
            auto root = std::make_unique<PlainItem> ("root");

            // The root item takes ownership of each row. Folders count as ordinary rows here,
            // which makes a flat list of 510.
            for (int i = 0; i < numTracks + numFolders; ++i)
                root->addSubItem (new PlainItem ("Track " + juce::String (i)));

            tree.setRootItem (root.get());
            tree.setRootItemVisible (false);
            tree.setBounds (0, 0, pageWidth, pageHeight);
            // Gives the tree's asynchronous update a turn before the paint.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            juce::Graphics g (image);
            tree.paintEntireComponent (g, true);
            tree.setRootItem (nullptr);
        });
    }

    state.counters["page_ms"] = page * 1000.0;
    state.counters["plain_tree_ms"] = plain * 1000.0;
    // Above 1 the page is slower than the plain tree: 50 ms against 20 ms gives 2.5.
    state.counters["ratio"] = page / plain;
    state.counters["row_components"] = rows;
}

// Both sides draw the same sequence of pictures into the same small image, so they differ in how
// each picture is obtained.
static void BM_PaintTheHeaderPicturesOf500Tracks (benchmark::State& state)
{
    setUp();
    const auto names = ImageLibrary::getBuiltInImageNames();
    juce::Image headers (juce::Image::ARGB, 40, 40, true);
    double cached = 0.0, uncached = 0.0;

    for (auto _ : state)
    {
        // The first pass may include rasterising; taking the best of five leaves a pass served
        // from the cache.
        cached = fervaline_bench::bestSecondsOf (5, [&]
        {
            juce::Graphics g (headers);

            for (int i = 0; i < numTracks; ++i)
                g.drawImageWithin (ImageLibrary::getImageForReference ("id:" + names[i % names.size()]), 2, 2, 36, 36,
                                   juce::RectanglePlacement::centred);
        });

        uncached = fervaline_bench::bestSecondsOf (5, [&]
        {
            juce::Graphics g (headers);

            for (int i = 0; i < numTracks; ++i)
            {
                int size = 0;
                // The built-in image names double as resource names here, and the call fills in
                // size.
                auto* data = BinaryData::getNamedResource (names[i % names.size()].toRawUTF8(), size);
                auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
                juce::Image raster (juce::Image::ARGB, 128, 128, true);
                {
                    // The scope finishes this Graphics before the raster is drawn from.
                    juce::Graphics rg (raster);
                    drawable->drawWithin (rg, raster.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
                }
                g.drawImageWithin (raster, 2, 2, 36, 36, juce::RectanglePlacement::centred);
            }
        });
    }

    state.counters["cached_ms"] = cached * 1000.0;
    state.counters["uncached_ms"] = uncached * 1000.0;
    // The lower bound keeps a cached time of zero from dividing by zero.
    state.counters["speedup"] = uncached / juce::jmax (1.0e-9, cached);
}

// One iteration is enough because the body repeats each side five times. Its own time mixes both
// sides, so the counters carry the comparison.
BENCHMARK (BM_BuildAndPaintTheTracksPage)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_PaintTheHeaderPicturesOf500Tracks)->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, []
    {
        // The Edit goes first, while the look-and-feel and image library still exist. The
        // look-and-feel is then unset as the default before it is deleted, so JUCE is not left
        // using a dead object.
        scene = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel = nullptr;
        ImageLibrary::deleteInstance();
    });
}

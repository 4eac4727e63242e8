// The Files page over a folder of 5,000 files: reading, filtering and sorting it and the list's
// first paint, against `find -maxdepth 1 | sort` over the same folder (ratio); and scrolling the
// list (a paint per scroll step of one row) against a plain ListBox of text rows.

#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"

#include "ui/ColourScheme.h"
#include "ui/edit/FilePreviewSet.h"
#include "ui/edit/sidebar/AudioFileList.h"
#include "ui/edit/sidebar/BrowserPanel.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    constexpr int numFiles = 5000;

    /** 4,500 empty ".wav" names, 400 ".txt" names (left out) and 100 sub-folders, made once. */
    juce::File bigFolder()
    {
        // A fixed name in the temp folder lets later runs find the same files again.
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fervaline-bench-filespage");

        // Counts files and sub-folders directly inside the folder. A run that stopped halfway
        // leaves fewer than 5,000, so the folder is then thrown away and built again from nothing.
        if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == numFiles)
            return folder;

        folder.deleteRecursively();
        folder.createDirectory();

        for (int i = 0; i < numFiles; ++i)
        {
            // 7919 shares no factor with 5,000, so the numbers 0 to 4999 each come up once, in
            // scattered order: i = 1 gives "Take 2919" and i = 2 gives "Take 0838". No two entries
            // collide, which the count check above relies on, and the names are not created
            // already sorted.
            const auto name = "Take " + juce::String ((i * 7919) % numFiles).paddedLeft ('0', 4);

            if (i < 100)
                folder.getChildFile (name).createDirectory();
            else
                folder.getChildFile (name + (i < 500 ? ".txt" : ".wav")).create();
        }

        return folder;
    }

    // The list with all it stands on, built from the bottom up: services, then the edit, then the
    // previews, then the list. The services member is declared first, so it is destroyed last.
    struct Page
    {
        Page()
        {
            // Keeps the instance that was installed before, so that the destructor can put it
            // back.
            previous = ApplicationServices::setInstance (&services);
            applyColourScheme (ColourScheme());
            scratch = std::make_unique<fervaline_bench::ScratchEdit> ("fervaline_bench_filespage", "<EDIT/>");
            previews = std::make_unique<FilePreviewSet> (*scratch->edit);
            list = std::make_unique<AudioFileList> (*previews);
            list->setBounds (0, 0, 300, 600);
        }

        // Takes things down in the reverse of the order they were built, and stops the services
        // being the installed instance before the member itself goes.
        ~Page()
        {
            list = nullptr;
            previews = nullptr;
            scratch = nullptr;
            ApplicationServices::setInstance (previous);
        }

        HeadlessApplicationServices services;
        ApplicationServices* previous = nullptr;
        std::unique_ptr<fervaline_bench::ScratchEdit> scratch;
        std::unique_ptr<FilePreviewSet> previews;
        std::unique_ptr<AudioFileList> list;
    };

    // The baseline for scrolling: as many rows as the folder has entries, each painted as one
    // string with no lookup behind it.
    struct TextRows  : public juce::ListBoxModel
    {
        int getNumRows() override   { return numFiles; }

        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
        {
            g.setColour (juce::Colours::white);
            // Font and indent follow the row height: a row of 18 pixels gets a 14.4 pixel font and
            // text starting at x = 22.
            g.setFont ((float) height * 0.8f);
            g.drawText ("Take " + juce::String (row), height + 4, 0, width - height - 4, height, juce::Justification::centredLeft, true);
        }
    };

    void scrollAndPaint (benchmark::State& state, juce::ListBox& box)
    {
        juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        int row = 0;

        for (auto _ : state)
        {
            // Wraps at row 4,000, well short of the 5,000 text rows, so each step moves the view.
            // At the very end the viewport would clamp the position and the same rows would be
            // painted over and over.
            box.getViewport()->setViewPosition (0, (row++ % 4000) * box.getRowHeight());
            juce::Graphics g (image);
            box.paintEntireComponent (g, false);
        }
    }
}

static void BM_FolderOf5000FilesListedSortedAndPainted (benchmark::State& state)
{
    // Fetched before the loop, so making the files on a first run is not timed.
    const auto folder = bigFolder();
    Page page;
    juce::Image image (juce::Image::ARGB, 300, 600, true);
    int rows = 0;

    for (auto _ : state)
    {
        // The folder is read again in each iteration, so the time covers reading as well as
        // filling and painting the list.
        page.list->setFiles (BrowserPanel::findFolderContents (folder));
        juce::Graphics g (image);
        page.list->paintEntireComponent (g, false);

        // The row count must be taken before the list is emptied. Emptying makes the next
        // iteration start from a bare list, and its cost stays off the clock.
        state.PauseTiming();
        rows = page.list->getNumRows();
        page.list->setFiles ({});
        state.ResumeTiming();
    }

    state.counters["rows"] = rows;
}

static void BM_FindAndSortOfTheSameFolder (benchmark::State& state)
{
    const auto folder = bigFolder();

    for (auto _ : state)
    {
        juce::ChildProcess find;
        find.start (juce::StringArray { "sh", "-c", "find '" + folder.getFullPathName() + "' -maxdepth 1 | sort" });
        // Reading to the end of the output waits for the whole pipeline, so the sort is timed too.
        benchmark::DoNotOptimize (find.readAllProcessOutput().length());
    }
}

static void BM_ScrollTheFileList (benchmark::State& state)
{
    Page page;
    // Filled once outside the loop: only scrolling and painting are measured.
    page.list->setFiles (BrowserPanel::findFolderContents (bigFolder()));
    scrollAndPaint (state, page.list->getListBox());
}

static void BM_ScrollAPlainListBoxOfTextRows (benchmark::State& state)
{
    // Declared before the box, which keeps a pointer to it, so it outlives the box.
    TextRows rows;
    juce::ListBox box ({}, &rows);
    box.setRowHeight (18);
    box.setBounds (0, 0, 300, 562);
    // Has the box take its row count from the model, so there is content to scroll over.
    box.updateContent();
    scrollAndPaint (state, box);
}

BENCHMARK (BM_FolderOf5000FilesListedSortedAndPainted)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FindAndSortOfTheSameFolder)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScrollTheFileList)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ScrollAPlainListBoxOfTextRows)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    fervaline_bench::useScratchAppDataFolder();
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}

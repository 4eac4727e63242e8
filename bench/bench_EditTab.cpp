// The Edit tab on a big arrangement. (1) Time to interactive: 200 tracks of 10 clips opened in a
// tab of a main window, from the tab's creation to its edit window painted, and the longest gap
// between two ticks of a 1 ms message-thread watchdog meanwhile; against loading the same Edit
// headless (its file read and its objects made, nothing shown). Then the median layout of a
// track-scroll step of the shown window (half a wheel notch), which the edit window's own bench,
// with no window on screen, cannot see. (2) The autosave's temporary
// copy of a 20 MB Edit against `xmllint --format` of the same file (reading and writing it out).
// Needs an X display.

#include "fervaline_BenchBigEdit.h"
#include "fervaline_BenchListedProject.h"
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/edit/StripWindow.h"
#include "ui/edit/StripWindowTreeWatcher.h"
#include "ui/edit/TrackComponentHolder.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowContent.h"
#include "ui/mainwindow/WindowManager.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

using namespace fervaline_engine;

namespace
{
    /** The longest time between two callbacks of a 1 ms timer: how long the message thread was
        kept from the user. */
    struct Watchdog  : private juce::Timer
    {
        Watchdog()              { last = juce::Time::getMillisecondCounterHiRes(); startTimer (1); }
        ~Watchdog() override    { stopTimer(); }

        double longestGapMs = 0.0;

    private:
        void timerCallback() override
        {
            auto now = juce::Time::getMillisecondCounterHiRes();
            longestGapMs = juce::jmax (longestGapMs, now - last);
            last = now;
        }

        double last = 0.0;
    };

    /** Runs the message loop until the condition holds (or a minute passes). */
    bool pumpUntil (const std::function<bool()>& condition)
    {
        auto end = juce::Time::getMillisecondCounter() + 60000;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        return true;
    }

    /** A listed project in the big Edit's scratch folder, with the Edit file as its item. */
    struct ListedEdit
    {
        explicit ListedEdit (const fervaline_bench::BigEdit& e)  : bigEdit (e)
        {
            project = fervaline_bench::makeListedProject (bigEdit.folder, "Bench");

            if (project != nullptr)
                item = project->createNewItem (bigEdit.file, "edit", "Big", {}, 1, false);
        }

        ~ListedEdit()
        {
            // Off the list before the scratch folder goes, so that nothing saves into it later.
            if (project != nullptr)
                ProjectManager::getInstance()->removeProject (project->getFile());
        }

        const fervaline_bench::BigEdit& bigEdit;
        Project::Ptr project;
        ProjectItem::Ptr item;
    };
}

static void BM_EditTabTimeToInteractive (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("needs an X display");
        return;
    }

    fervaline_bench::BigEdit bigEdit ("fervaline_bench_edittab", 200, 10);
    HeadlessApplicationServices services;
    auto* previous = ApplicationServices::setInstance (&services);
    applyColourScheme (ColourScheme());

    double tabSeconds = 0.0, headlessSeconds = 0.0, gapMs = 0.0, trackScrollMs = 0.0;
    bool shown = false;

    {
        ListedEdit listed (bigEdit);

        if (listed.item == nullptr)
        {
            state.SkipWithError ("could not list the Edit in a project");
            ApplicationServices::setInstance (previous);
            return;
        }

        WindowManager windows ([] {});
        auto* window = windows.createNewWindow (nullptr, false);
        window->setBounds (0, 0, 1920, 1080);
        auto* content = window->getContent();

        for (auto _ : state)
        {
            Watchdog watchdog;
            auto start = juce::Time::getMillisecondCounterHiRes();
            auto* tab = new EditTab (*window, listed.item);
            content->addTab (tab, "Big", -1, nullptr);
            content->setCurrentTab (tab);

            // Interactive: the Edit is in, its window exists and has been painted once.
            shown = pumpUntil ([&] { return tab->getEdit() != nullptr && tab->getStripWindow() != nullptr; });
            content->createComponentSnapshot (content->getLocalBounds());
            tabSeconds = fervaline_bench::secondsSince (start);
            gapMs = watchdog.longestGapMs;
            // A track scroll of the shown window, laid out (not painted): in a window on screen
            // every changed bound asks the X server whether the window is minimised.
            if (shown)
            {
                auto& v = tab->getEdit()->getViewState();
                auto& view = *tab->getStripWindow();
                std::vector<double> steps;

                for (int i = 0; i < 20; ++i)
                {
                    auto stepStart = juce::Time::getMillisecondCounterHiRes();
                    v.scrollTracksVertically ((i % 2) != 0 ? 40.0 : -40.0, view.getTrackStack().getHeight());
                    view.getTreeWatcher().handleUpdateNowIfNeeded();
                    steps.push_back (juce::Time::getMillisecondCounterHiRes() - stepStart);
                }

                std::sort (steps.begin(), steps.end());
                trackScrollMs = steps[steps.size() / 2];
            }

            content->closeEditTabsFor (listed.item->getID(), true, false);
            pumpUntil ([&] { return content->findTabIndexForEdit (listed.item->getID()) < 0; });
        }

        headlessSeconds = fervaline_bench::bestSecondsOf (3, [&] { bigEdit.open(); });
    }

    BackgroundJobManager::resetForTests();
    ApplicationServices::setInstance (previous);

    state.counters["shown"] = shown ? 1 : 0;
    state.counters["tab_ms"] = tabSeconds * 1000.0;
    state.counters["headless_load_ms"] = headlessSeconds * 1000.0;
    state.counters["tab_per_headless"] = tabSeconds / juce::jmax (1.0e-9, headlessSeconds);
    state.counters["longest_gap_ms"] = gapMs;
    state.counters["track_scroll_layout_ms"] = trackScrollMs;
    state.counters["clips"] = bigEdit.numClips;
}

static void BM_TemporaryCopyOfATwentyMegabyteEdit (benchmark::State& state)
{
    // 250 tracks of 200 clips: about 20 MB as the Edit writes it.
    fervaline_bench::BigEdit bigEdit ("fervaline_bench_tempcopy", 250, 200);
    auto edit = bigEdit.open();
    double saveSeconds = 0.0;

    for (auto _ : state)
    {
        saveSeconds = fervaline_bench::bestSecondsOf (3, [&]
        {
            edit->markAsChanged();
            edit->saveTempVersion (true);
        });
    }

    auto formatted = bigEdit.folder.getChildFile ("formatted.xml");
    const auto xmllintSeconds = fervaline_bench::bestSecondsOf (3, [&]
    {
        juce::ChildProcess p;

        if (p.start (juce::StringArray { "xmllint", "--format", "--output", formatted.getFullPathName(), bigEdit.file.getFullPathName() }))
            p.waitForProcessToFinish (120000);
    });

    state.counters["file_mb"] = (double) bigEdit.fileSize / (1024.0 * 1024.0);
    state.counters["temp_copy_mb"] = (double) Edit::getTempVersionOfFile (bigEdit.file).getSize() / (1024.0 * 1024.0);
    state.counters["save_temp_ms"] = saveSeconds * 1000.0;
    state.counters["xmllint_format_ms"] = xmllintSeconds * 1000.0;
    state.counters["save_per_xmllint"] = saveSeconds / juce::jmax (1.0e-9, xmllintSeconds);
    state.counters["formatted_written"] = formatted.getSize() > 0 ? 1 : 0;
}

BENCHMARK (BM_EditTabTimeToInteractive)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_TemporaryCopyOfATwentyMegabyteEdit)->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    // As in the application: a display without a window manager gives X errors (WM_STATE is
    // missing) that would end the program otherwise.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return fervaline_bench::runBenchmarksOnEdits (argc, argv);
}

/*
 * Shows the CPU table for one Edit in a window of its own, with buttons that freeze tracks and
 * switch plug-ins. Clicks are passed on to the CpuTableModel, which holds the rows and does the
 * work on the Edit. update() ties the two together: it hands the table's selection to the model,
 * lets it refresh, and puts the selection back at the rows' new places. Buttons that act on
 * selected rows call it first, because the model goes by its own marks. The viewer listens to the
 * Edit and closes its window when the Edit is about to be deleted.
 */
#include "CpuUsageViewer.h"
#include "KeyMappingForwarding.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/OwnedDialogWindow.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowContent.h"
#include "ui/mainwindow/WindowManager.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_EditPlaySettings.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

// When set, its answer replaces the search through the windows in isTaskInProgress().
std::function<bool()> CpuUsageViewer::taskTestOverride;

namespace
{
    // Translates line by line, so each line is a key of its own in the translations and the joined
    // text never has to be one.
    juce::String joinTranslated (std::initializer_list<const char*> lines)
    {
        juce::StringArray texts;

        for (auto* line : lines)
            texts.add (TRANS (line));

        return texts.joinIntoString ("\r\n");
    }
}

//==============================================================================
CpuUsageViewer::CpuUsageViewer (Edit& e)
    : edit (e),
      lowLatencyButton (TRANS ("Low Latency Monitoring"), 1,
                        joinTranslated ({ "Disables high latency plugins on tracks with live inputs.",
                                          "This will go through each track disabling the highest latency plugins until The maximum latency time is reached. This can be set from the main settings page.This may affect the audio signal being monitored.",
                                          "If possible use the low latency mode provided by your hardware to monitor directly." })),
      freezeEditButton (TRANS ("Freeze Edit to Lower CPU"), 1,
                        joinTranslated ({ "Freezes all tracks which don't have any live inputs to drastically reduce CPU usage.",
                                          "Performing this operration should enable you to reduce your audio hardware buffer size and therefore round-trip latency." })),
      freezeSelectedButton (TRANS ("Freeze Selected Tracks"), 1, {}),
      showSelectionButton (TRANS ("Show Selection In Edit"), 1, {}),
      disableSelectedButton (TRANS ("Disable Selected Plugins"), 1, {}),
      enableSelectedButton (TRANS ("Enable Selected Plugins"), 1, {}),
      groupByTrackButton (TRANS ("Group by Track"), 1, {})
{
    model = std::make_unique<CpuTableModel> (edit, table);
    table.setModel (model.get());
    addAndMakeVisible (table);

    auto& header = table.getHeader();
    constexpr auto shown = juce::TableHeaderComponent::defaultFlags;
    // The ids are those that compareRows(), getCellText() and paintCell() switch on, so they have
    // to change together. Columns 1 and 4 are added with no flags, which leaves them hidden.
    header.addColumn (TRANS ("id"), 1, 250, 30, -1, 0);
    header.addColumn (TRANS ("Name"), 2, 250, 30, -1, shown);
    header.addColumn (TRANS ("Track"), 3, 150, 30, -1, shown);
    header.addColumn (TRANS ("CPU Time"), 4, 250, 30, -1, 0);
    header.addColumn (TRANS ("CPU Percent"), 5, 120, 30, -1, shown);
    header.addColumn (TRANS ("Latency"), 6, 120, 30, -1, shown);
    header.addColumn (TRANS ("Monitoring"), 7, 80, 30, -1, shown);

    // Freezing and enabling act on several tracks or plug-ins at once.
    table.setMultipleSelectionEnabled (true);
    table.setRowHeight (18);
    table.setHeaderHeight (24);
    table.getViewport()->setSingleStepSizes (20, 18);
    table.getViewport()->setScrollBarThickness (10);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::white.withAlpha (0.0f));
    lookAndFeelChanged();
    // Starts with the highest CPU percentage on top. The header reports the change asynchronously,
    // so sortOrderChanged() runs in a later message.
    header.setSortColumnId (5, false);

    for (auto* b : { &lowLatencyButton, &freezeEditButton, &freezeSelectedButton, &showSelectionButton,
                     &groupByTrackButton, &disableSelectedButton, &enableSelectedButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    lowLatencyButton.setClickingTogglesState (true);
    // Set without notification, since showing the Edit's present state must not count as a click
    // and switch it.
    lowLatencyButton.setToggleState (edit.getPlaySettings().isLowLatencyMonitoring(), juce::dontSendNotification);
    groupByTrackButton.setClickingTogglesState (true);

    startTimer (refreshIntervalMs);
    update();
    edit.addSelectableListener (this);
}

// The Edit can outlive the viewer, so it must not keep a pointer to it.
CpuUsageViewer::~CpuUsageViewer()
{
    edit.removeSelectableListener (this);

    for (auto* b : { &lowLatencyButton, &freezeEditButton, &freezeSelectedButton, &showSelectionButton,
                     &groupByTrackButton, &disableSelectedButton, &enableSelectedButton })
        b->removeListener (this);

    // The table holds a plain pointer to the model and could otherwise call it while the members
    // are being destroyed.
    table.setModel (nullptr);
}

//==============================================================================
void CpuUsageViewer::showForEdit (Edit& e)
{
    if (auto* existing = findForEdit (e))
    {
        if (auto* window = existing->getTopLevelComponent())
        {
            window->setVisible (true);
            window->toFront (true);
        }

        AsyncFocusGrabber::post (*existing);
        return;
    }

    auto* viewer = new CpuUsageViewer (e);
    viewer->setSize (800, 600);
    AsyncFocusGrabber::post (*viewer);

    OwnedDialogWindow::Options options;
    options.title = TRANS ("CPU Usage") + " - " + e.getName();
    options.background = containerBackground;
    options.positionSettingKey = "cpuWindowPos";

    // The pointer isn't stored anywhere; later calls find the window again on the desktop through
    // findForEdit().
    auto* window = new OwnedDialogWindow (viewer, options);
    window->setVisible (true);
    window->setAlwaysOnTop (true);
}

// Goes through the open desktop windows instead of keeping a list, so there is nothing to update
// when a window closes. Edits are compared by address: two with the same name are still different.
CpuUsageViewer* CpuUsageViewer::findForEdit (const Edit& e)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<OwnedDialogWindow*> (desktop.getComponent (i)))
            if (auto* viewer = dynamic_cast<CpuUsageViewer*> (window->getContentComponent()))
                if (&viewer->edit == &e)
                    return viewer;

    return nullptr;
}

// A task in any main window counts, not just in the one that shows this Edit.
bool CpuUsageViewer::isTaskInProgress()
{
    if (taskTestOverride != nullptr)
        return taskTestOverride();

    if (auto* manager = WindowManager::getInstance())
        for (auto* window : manager->getWindows())
            if (auto* content = window->getContent())
                if (content->getCurrentTask() != nullptr)
                    return true;

    return false;
}

// Warns the user itself when it returns false, so a caller has only to stop.
bool CpuUsageViewer::checkNoTaskInProgress()
{
    if (! isTaskInProgress())
        return true;

    ApplicationServices::get().showWarningMessage (TRANS ("Currently Performing Task"),
                                                   TRANS ("Wait for the current task to finish and then try again."));
    return false;
}

//==============================================================================
bool CpuUsageViewer::isAnyTrackFrozen() const
{
    for (auto* track : collectAudioTracks (edit))
        if (track->isFrozen (0))
            return true;

    return false;
}

void CpuUsageViewer::update()
{
    freezeEditButton.setButtonText (isAnyTrackFrozen() ? TRANS ("Unfreeze Edit") : TRANS ("Freeze Edit to lower CPU"));
    freezeEditButton.repaint();

    freezeSelectedButton.setButtonText (model->areSelectedTracksMostlyFrozen() ? TRANS ("Unfreeze Tracks")
                                                                                : TRANS ("Freeze Selected Tracks"));
    freezeSelectedButton.repaint();

    // Read before refresh(), which may reorder the rows and so make these indexes point at others.
    auto selection = table.getSelectedRows();
    // Shown only while grouped, as freezing the selection works on rows that stand for tracks.
    freezeSelectedButton.setVisible (groupByTrackButton.getToggleState());
    auto newSelection = model->refresh (selection);
    // Comes before the selection is set, so that the table checks the new indexes against the new
    // number of rows.
    table.updateContent();
    table.setSelectedRows (newSelection, juce::dontSendNotification);
    table.repaint();
}

void CpuUsageViewer::buttonClicked (juce::Button* b)
{
    if (b == &lowLatencyButton)
    {
        // Goes by the Edit's setting, not by the button, which the click has already toggled. The
        // state set below brings the button into line even if the two had drifted apart.
        auto on = ! edit.getPlaySettings().isLowLatencyMonitoring();
        model->setLowLatencyMonitoring (on);
        lowLatencyButton.setToggleState (on, juce::dontSendNotification);
        lowLatencyButton.repaint();
    }
    else if (b == &freezeEditButton)
    {
        if (checkNoTaskInProgress())
        {
            model->freezeEdit (! isAnyTrackFrozen());
            update();
        }
    }
    else if (b == &freezeSelectedButton)
    {
        if (checkNoTaskInProgress())
        {
            // The rows' marks follow the table's selection at the next refresh; take it now.
            update();
            model->freezeSelectedTracks (! model->areSelectedTracksMostlyFrozen());
            update();
        }
    }
    else if (b == &groupByTrackButton)
    {
        // The plug-in and track lists carry separate marks, so the selection is dropped before the
        // switch. The update() afterwards fills the track rows, which are empty until then.
        model->deselectAll();
        model->setGroupByTrack (groupByTrackButton.getToggleState());
        update();
    }
    else if (b == &showSelectionButton)
    {
        // Moves the table's selection into the marks; the -1 then means the marked rows.
        update();
        model->selectInEdit (-1);
    }
    else if (b == &disableSelectedButton || b == &enableSelectedButton)
    {
        // The first update() collects the selection, the second shows the changed state, such as
        // dimmed text for disabled plug-ins.
        update();
        model->setSelectedPluginsEnabled (b == &enableSelectedButton);
        update();
    }
}

void CpuUsageViewer::selectableObjectAboutToBeDeleted (Selectable*)
{
    // Stopped first, so that no further refresh reaches for an Edit that is going away.
    stopTimer();

    if (auto* window = findParentComponentOfClass<OwnedDialogWindow>())
        delete window;
}

//==============================================================================
void CpuUsageViewer::resized()
{
    auto r = getLocalBounds().reduced (4);
    // A sixth of the width, so that the six buttons of the lower row fit without overlap. At 800
    // pixels, 792 remain inside the border and each gets 132, filling the row exactly; from 960 on
    // the cap of 160 holds and a gap opens in the middle.
    auto w = juce::jmin (160, r.getWidth() / 6);
    auto bottom = r.removeFromBottom (52);

    auto upper = bottom.removeFromTop (26);
    groupByTrackButton.setBounds (upper.removeFromRight (w).reduced (1));

    for (auto* b : { &lowLatencyButton, &freezeEditButton, &freezeSelectedButton })
        b->setBounds (bottom.removeFromLeft (w).reduced (1));

    // Placed from the right edge inwards, so the first in the list ends up rightmost.
    for (auto* b : { &showSelectionButton, &disableSelectedButton, &enableSelectedButton })
        b->setBounds (bottom.removeFromRight (w).reduced (1));

    table.setBounds (r.reduced (4));
}

void CpuUsageViewer::paint (juce::Graphics& g)
{
    // Draws the frame behind the rows, which shows through because the table's background is
    // transparent. It starts below the header: with a header of 24 and an expansion of 4, its top
    // lies 20 pixels under the table's top. resized() leaves 4 pixels round the table for it.
    if (auto* lookAndFeel = dynamic_cast<FervalineLookAndFeel*> (&getLookAndFeel()))
        lookAndFeel->drawInsetBox (g, table.getBounds().withTrimmedTop (table.getHeader().getHeight())
                                                         .expanded (4).withTrimmedBottom (3),
                                   true, false);
}

bool CpuUsageViewer::keyPressed (const juce::KeyPress& key)
{
    // Escape belongs to the window, which closes.
    if (key == juce::KeyPress::escapeKey)
        return false;

    return forwardKeyPressToMappings (key, this);
}

bool CpuUsageViewer::keyStateChanged (bool isKeyDown)
{
    return forwardKeyStateToMappings (isKeyDown, this);
}

// Also called by the constructor, so the table has this look from the start.
// CpuTableModel::paintRowBackground() asks the table for its look, so the choice made here affects
// selected rows as well as the header. Without instances, or with no look for this role, the table
// keeps what it has.
void CpuUsageViewer::lookAndFeelChanged()
{
    if (auto* instances = LookAndFeelInstances::getInstanceWithoutCreating())
        if (auto* laf = instances->getRoles().tableListBoxHeaderLookAndFeel; laf != nullptr && &table.getLookAndFeel() != laf)
            table.setLookAndFeel (laf);
}

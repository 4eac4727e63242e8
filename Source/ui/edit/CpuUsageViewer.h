#pragma once

#include "ui/StandardButton.h"

#include <fervaline_engine/project/fervaline_ProjectItemID.h>
#include <fervaline_engine/selection/fervaline_SelectableListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervaline_engine
{
    class Edit;
    class AudioFilter;
    class AudioTrack;
}

//==============================================================================
/**
    The window content that lists what an Edit's plug-ins cost: one row per plug-in (or,
    grouped, per audio track) plus the background audio-file reading, refreshed every second,
    with the commands that lower the load or the monitoring latency below the table.

    One per Edit, in an OwnedDialogWindow opened from the CPU meter (showForEdit); the window
    goes when the Edit is about to be deleted. Message thread only.
*/
class CpuUsageViewer  : public juce::Component,
                        private juce::Timer,
                        private juce::Button::Listener,
                        private fervaline_engine::SelectableListener
{
public:
    explicit CpuUsageViewer (fervaline_engine::Edit&);
    ~CpuUsageViewer() override;

    /** Brings the Edit's viewer forward, or opens one (800 x 600). */
    static void showForEdit (fervaline_engine::Edit&);

    /** The viewer of that Edit among the desktop's windows (the front-most first), or null. */
    static CpuUsageViewer* findForEdit (const fervaline_engine::Edit&);

    /** True while any main window runs a task (the test that holds off autosaving). */
    static bool isTaskInProgress();

    /** True when no task runs; otherwise warns "Currently Performing Task" and answers false. */
    static bool checkNoTaskInProgress();

    /** Replaces the task test (tests; an empty function restores the windows' one). */
    static std::function<bool()> taskTestOverride;

    //==============================================================================
    /** One table row. The selection lives in the rows, so that it survives sorting, grouping
        and refreshes. */
    struct CpuRow
    {
        fervaline_engine::ProjectItemID itemID;
        juce::String name, trackName;
        int trackNumber = -1;   // -2: the audio-file reading row, -3: a plug-in with no audio track
        bool enabled = true, frozen = false, monitoring = false, instrument = false;
        double latency = 0.0;   // seconds
        double cpu = 0.0, cpuPercent = 0.0;
        bool selected = false;

        bool isReadingRow() const noexcept      { return trackNumber == readingRowNumber; }
    };

    static constexpr int readingRowNumber = -2, insideRackNumber = -3;

    //==============================================================================
    /** The table's rows and what they do to the Edit. */
    class CpuTableModel  : public juce::TableListBoxModel
    {
    public:
        CpuTableModel (fervaline_engine::Edit&, juce::TableListBox&);
        ~CpuTableModel() override;

        /** The rows shown: the plug-in rows, or the track rows while grouping. */
        const juce::OwnedArray<CpuRow>& getCurrentRows() const noexcept    { return groupByTrack ? trackRows : pluginRows; }
        const juce::OwnedArray<CpuRow>& getPluginRows() const noexcept     { return pluginRows; }

        /** Marks the rows of the selection, reads the Edit again and answers the marked rows'
            new indices. */
        juce::SparseSet<int> refresh (const juce::SparseSet<int>& tableSelection);

        void setGroupByTrack (bool);
        bool isGroupingByTrack() const noexcept         { return groupByTrack; }
        int getSortColumnId() const noexcept            { return sortColumnId; }
        bool isSortedForwards() const noexcept          { return sortForwards; }

        /** The text of a cell. */
        juce::String getCellText (int row, int columnId) const;

        /** The reading row's figure: the refresh time over the buffer size (16 without a
            device, given as a negative size; 0 for a size below 1). */
        static double getReadingFigure (double refresherLoadMs, int bufferSize);

        void selectInEdit (int row);
        void deselectAll();
        void setSelectedPluginsEnabled (bool);
        void setLowLatencyMonitoring (bool on);
        void freezeEdit (bool freeze);
        bool areSelectedTracksMostlyFrozen() const;
        void freezeSelectedTracks (bool freeze);

        /** The plug-in row menu's texts (first item, then the unfreeze item when there is one);
            empty when the row opens no menu. */
        juce::StringArray getRowMenuTexts (int row) const;

        /** Runs the row menu through the application's services. */
        void showRowMenu (int row);

        /** The plug-ins whose latency low-latency monitoring switches off: per monitored track,
            the highest latencies first until their sum first exceeds the limit (milliseconds,
            clamped to 0 .. 1000; not a number reads as the default). Instruments never. */
        static juce::Array<fervaline_engine::ProjectItemID> findPluginsToDisable (const juce::OwnedArray<CpuRow>&, double limitMs);

        //==============================================================================
        int getNumRows() override;
        void paintRowBackground (juce::Graphics&, int row, int width, int height, bool isSelected) override;
        void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool isSelected) override;
        void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
        void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
        void backgroundClicked (const juce::MouseEvent&) override;
        void sortOrderChanged (int newSortColumnId, bool isForwards) override;

    private:
        fervaline_engine::Edit& edit;
        juce::TableListBox& table;
        juce::Font font { 13.0f };
        juce::OwnedArray<CpuRow> pluginRows, trackRows;
        int sortColumnId = 5;
        bool sortForwards = false;
        bool groupByTrack = false;

        juce::ReferenceCountedArray<fervaline_engine::AudioFilter> findListedPlugins() const;
        void updateAudioFileReadingRow();
        void updatePluginRows();
        struct Owners;
        void updateRowForPlugin (CpuRow&, fervaline_engine::AudioFilter&, const Owners&);
        void updatePercentages();
        void updateTrackRows();
        void sortRows (juce::OwnedArray<CpuRow>&) const;
        void sortCurrentRows();
        void reselectMarkedRows();
        fervaline_engine::AudioTrack* findAudioTrack (fervaline_engine::ProjectItemID) const;
        juce::ReferenceCountedObjectPtr<fervaline_engine::AudioFilter> findLivePlugin (fervaline_engine::ProjectItemID) const;
        void runRowMenuChoice (fervaline_engine::ProjectItemID plugin, int choice);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CpuTableModel)
    };

    //==============================================================================
    CpuTableModel& getModel() const noexcept            { return *model; }
    juce::TableListBox& getTable() noexcept             { return table; }
    fervaline_engine::Edit& getEdit() const noexcept    { return edit; }

    StandardButton& getLowLatencyButton() noexcept      { return lowLatencyButton; }
    StandardButton& getFreezeEditButton() noexcept      { return freezeEditButton; }
    StandardButton& getFreezeSelectedButton() noexcept  { return freezeSelectedButton; }
    StandardButton& getShowSelectionButton() noexcept   { return showSelectionButton; }
    StandardButton& getDisableSelectedButton() noexcept { return disableSelectedButton; }
    StandardButton& getEnableSelectedButton() noexcept  { return enableSelectedButton; }
    StandardButton& getGroupByTrackButton() noexcept    { return groupByTrackButton; }

    bool isAnyTrackFrozen() const;

    /** Reads the Edit again and refreshes the buttons and the table (the timer does every second). */
    void update();

    static constexpr int refreshIntervalMs = 1000;

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void lookAndFeelChanged() override;

private:
    fervaline_engine::Edit& edit;
    juce::TableListBox table;
    std::unique_ptr<CpuTableModel> model;
    StandardButton lowLatencyButton, freezeEditButton, freezeSelectedButton, showSelectionButton,
                   disableSelectedButton, enableSelectedButton, groupByTrackButton;

    void timerCallback() override                       { update(); }
    void buttonClicked (juce::Button*) override;
    void selectableObjectChanged (fervaline_engine::Selectable*) override {}
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CpuUsageViewer)
};

/*
 * Keeps the rows of a table showing what an Edit's plug-ins cost in CPU and latency, draws them,
 * and carries out actions on the selected ones. A refresh matches plug-ins to existing rows by
 * item id, works out percentages and sorts; with grouping on, it then sums the plug-in rows into
 * one row per audio track. The table knows its selection by index while rows move, so refresh()
 * and sortOrderChanged() first copy the indexes into a mark on each row. Actions on the selection
 * read those marks, so a caller has to refresh before them.
 */
#include "CpuUsageViewer.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeel.h"
#include "ui/mainwindow/EditTab.h"
#include "ui/mainwindow/WindowManager.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_EditPlaySettings.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_AuxReturnFilter.h>
#include <fervaline_engine/plugins/fervaline_FreezePointFilter.h>
#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/fervaline_TextFilter.h>
#include <fervaline_engine/plugins/fervaline_VcaFilter.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilterType.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_MenuModel.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

using namespace fervaline_engine;
using CpuRow = CpuUsageViewer::CpuRow;
using CpuTableModel = CpuUsageViewer::CpuTableModel;

namespace
{
    // The mixer's own stages: always there, and not what a user could freeze or drop.
    bool isPluginListed (const AudioFilter& f)
    {
        // Shared by the row list and by setSelectedPluginsEnabled(), so switching off a whole
        // track leaves these stages as they are. The casts work on an address, so a filter of
        // another type gives null instead of throwing.
        return dynamic_cast<const VolumeAndPanFilter*> (&f) == nullptr
            && dynamic_cast<const LevelMeterFilter*> (&f) == nullptr
            && dynamic_cast<const AuxReturnFilter*> (&f) == nullptr
            && dynamic_cast<const TextFilter*> (&f) == nullptr
            && dynamic_cast<const FreezePointFilter*> (&f) == nullptr
            && dynamic_cast<const VcaFilter*> (&f) == nullptr;
    }

    // The column ids are the ones the viewer gives its header columns. Id 1 and any id not listed
    // fall through to the item number, which sortRows() also uses to break ties.
    int compareRows (const CpuRow& a, const CpuRow& b, int columnId)
    {
        // Uses nothing but <, so it serves ints and doubles alike: 0.2 against 0.5 gives -1. Two
        // values of which neither is less count as equal.
        auto compare = [] (auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };

        switch (columnId)
        {
            // Natural order reads digits as numbers, so "EQ 2" comes before "EQ 10".
            case 2:     return a.name.compareNatural (b.name);
            case 3:     return compare (a.trackNumber, b.trackNumber);
            case 4:     return compare (a.cpu, b.cpu);
            case 5:     return compare (a.cpuPercent, b.cpuPercent);
            case 6:     return compare (a.latency, b.latency);
            // False counts as 0 and true as 1, so a forward sort puts the monitored rows last.
            case 7:     return compare ((int) a.monitoring, (int) b.monitoring);
            default:    return compare (a.itemID.getItemNumber(), b.itemID.getItemNumber());
        }
    }

    int getCurrentBufferSize()
    {
        if (auto* devices = DeviceManager::getInstanceWithoutCreating())
            if (auto* device = devices->getAudioDeviceManager().getCurrentAudioDevice())
                return device->getCurrentBufferSizeSamples();

        // Negative means that no device is open, which getReadingFigure() keeps apart from a size
        // of zero: it replaces -1 with 16, but answers 0 with a figure of 0.0.
        return -1;
    }

    juce::Colour getCellTextColour()
    {
        // paintCell() derives both the dimmed text and the column tint from this one full-strength
        // colour.
        return contrastingTextColour (containerBackground, 1.0f);
    }
}

//==============================================================================
CpuTableModel::CpuTableModel (Edit& e, juce::TableListBox& t)
    : edit (e), table (t)
{
    // The row for file reading is made once, here. It stands for no plug-in, so updatePluginRows()
    // passes over it when it removes rows, and it stays as long as the model does.
    auto* reading = pluginRows.add (new CpuRow());
    reading->name = TRANS ("Audio File Reading");
    reading->trackNumber = readingRowNumber;

    // The order matters: percentages need the finished CPU figures, and sorting may go by the
    // percentages.
    updateAudioFileReadingRow();
    updatePluginRows();
    updatePercentages();
    sortCurrentRows();
}

CpuTableModel::~CpuTableModel() = default;

// Spreads the load over the samples of one buffer. A load of 8 ms gives 8 / 256 = 0.03125 with a
// buffer of 256, and 8 / 16 = 0.5 when the size is negative because no device is open. A size of
// zero or a load that isn't finite gives 0.0, so the division can't put an infinity or a NaN into
// the row.
double CpuTableModel::getReadingFigure (double refresherLoadMs, int bufferSize)
{
    if (bufferSize < 0)
        bufferSize = 16;

    if (bufferSize < 1 || ! std::isfinite (refresherLoadMs))
        return 0.0;

    return refresherLoadMs / bufferSize;
}

void CpuTableModel::updateAudioFileReadingRow()
{
    // Asks for the manager without creating it, so looking at the figures doesn't bring it into
    // being; without one the load is 0.
    auto* files = AudioFileManager::getInstanceWithoutCreating();
    auto loadMs = files != nullptr ? files->getCache().getRefresherLoadMs() : 0.0;

    // The reading row is searched for on each call, since sorting may have put it at any index.
    for (auto* row : pluginRows)
        if (row->isReadingRow())
            row->cpu = getReadingFigure (loadMs, getCurrentBufferSize());
}

// The returned array holds a reference to each plug-in, so raw pointers taken from it stay valid
// for as long as the caller keeps the array.
juce::ReferenceCountedArray<AudioFilter> CpuTableModel::findListedPlugins() const
{
    juce::ReferenceCountedArray<AudioFilter> all, listed;
    edit.findAllFilters (all, true);

    for (auto* f : all)
        if (isPluginListed (*f))
            listed.add (f);

    return listed;
}

/** Who owns each plug-in, found in one walk per refresh (the Edit's own lookups walk every
    track for each plug-in). */
struct CpuTableModel::Owners
{
    explicit Owners (const Edit& edit)
    {
        // Counts audio tracks alone, from 1 in walk order: with another kind of track between two
        // audio tracks, the second audio track still gets 2. updateTrackRows() looks up a track's
        // sums by this number, so the order has to agree with collectAudioTracks().
        int audioTrackNumber = 0;

        edit.forEachTrack ([this, &audioTrackNumber] (Track& t)
        {
            juce::Array<AudioFilter*> plugins;
            t.getAllPlugins (plugins);

            // emplace() leaves an existing entry alone, so a plug-in met twice stays with the
            // track that was found first.
            for (auto* p : plugins)
                tracks.emplace (p, &t);

            if (auto* at = dynamic_cast<AudioTrack*> (&t))
                audioTrackNumbers.emplace (at, ++audioTrackNumber);

            return true;
        });

        auto& rackList = edit.getRackList();

        for (int i = 0; i < rackList.size(); ++i)
            if (auto rack = rackList.getRackType (i))
                for (auto* p : rack->getFilters())
                    racks.emplace (p, rack.get());
    }

    // Gives a null pointer or 0 for a key that isn't in the map, and adds nothing to it, unlike
    // operator[]. The key travels through a void pointer, which makes no adjustment for base
    // classes: pass a pointer of the map's own key type, as a pointer to some other base could
    // miss.
    template <typename Map>
    static auto find (const Map& map, const void* key) -> typename Map::mapped_type
    {
        auto i = map.find (static_cast<typename Map::key_type> (key));
        return i != map.end() ? i->second : typename Map::mapped_type();
    }

    // The maps hold plain pointers and keep nothing alive, so an Owners object is built afresh for
    // a refresh and dropped at its end.
    std::unordered_map<const AudioFilter*, Track*> tracks;
    std::unordered_map<const AudioTrack*, int> audioTrackNumbers;
    std::unordered_map<const AudioFilter*, RackFilterType*> racks;
};

// Brings the rows into line with the Edit without rebuilding them: rows of vanished plug-ins go,
// new plug-ins get a row, and the rest are updated in place. Keeping the row objects is what lets
// the selected marks survive a refresh.
void CpuTableModel::updatePluginRows()
{
    auto listed = findListedPlugins();
    const Owners owners (edit);

    // A lookup by id: a refresh stays linear in the number of plug-ins.
    std::unordered_map<juce::int64, AudioFilter*> pluginsByID;

    for (auto* f : listed)
        pluginsByID[f->getID().getRawID()] = f;

    // Runs backwards because remove() shifts the later rows down; going forwards would skip the
    // row after each one removed.
    for (int i = pluginRows.size(); --i >= 0;)
        if (! pluginRows[i]->isReadingRow() && pluginsByID.count (pluginRows[i]->itemID.getRawID()) == 0)
            pluginRows.remove (i);

    // Built after the removal, as it would otherwise point at deleted rows.
    std::unordered_map<juce::int64, CpuRow*> rowsByID;

    for (auto* row : pluginRows)
        if (! row->isReadingRow())
            rowsByID[row->itemID.getRawID()] = row;

    for (int i = listed.size(); --i >= 0;)
    {
        auto& plugin = *listed.getObjectPointerUnchecked (i);
        // For an unknown id, operator[] inserts a null entry. The reference to it lets the new row
        // be stored in the map below, so a second plug-in with the same id would find that row and
        // not get another.
        auto& row = rowsByID[plugin.getID().getRawID()];

        if (row == nullptr)
        {
            row = pluginRows.add (new CpuRow());
            row->itemID = plugin.getID();
            row->name = plugin.getPluginType() == "rack" ? plugin.getName() + " (" + TRANS ("Rack") + ")"
                                                          : plugin.getName();
        }

        updateRowForPlugin (*row, plugin, owners);
    }
}

// Rewrites what may change between refreshes. The id and the selected mark are left alone.
void CpuTableModel::updateRowForPlugin (CpuRow& row, AudioFilter& plugin, const Owners& owners)
{
    row.enabled = plugin.isEnabled();
    row.frozen = plugin.isFrozen();

    // A plug-in that Owners found on no track counts as using no CPU, unless a clip owns it.
    auto* track = Owners::find (owners.tracks, &plugin);
    auto counted = track != nullptr && track->isAudibleCached();

    // A clip's plug-in runs only while its clip plays.
    if (auto* clip = plugin.getOwnerClip())
        counted = (track == nullptr || track->isAudibleCached()) && ! clip->isMuted();

    auto figure = counted ? plugin.getCpuUsage() : 0.0;
    // The check for finite values comes first because a limit can't be relied on to catch a NaN,
    // which would then spread through the total into the percentages. A figure of 1.3 becomes 1.0
    // and a NaN becomes 0.0.
    row.cpu = std::isfinite (figure) ? juce::jlimit (0.0, 1.0, figure) : 0.0;
    row.latency = plugin.getLatencySeconds();
    row.instrument = plugin.getPluginType() != "rack" && plugin.isSynth();

    if (auto* audioTrack = dynamic_cast<AudioTrack*> (track))
    {
        row.trackNumber = Owners::find (owners.audioTrackNumbers, audioTrack);
        row.trackName = audioTrack->getName();
        row.monitoring = edit.getTransport().getCurrentPlaybackContext() != nullptr
                           && audioTrack->hasRecordingActiveInput();
    }
    else
    {
        // Shared by plug-ins without a track and those on a track that isn't an audio track.
        // Monitoring is off for them, so findPluginsToDisable() doesn't pick them.
        row.trackNumber = insideRackNumber;
        row.trackName = {};
        row.monitoring = false;
    }

    // Set on each refresh, so the row follows a rename of the rack or of the plug-in inside it.
    if (auto* rack = Owners::find (owners.racks, &plugin))
        row.name = plugin.getName() + " (" + rack->name.get() + ")";
}

// The total covers the plug-ins without the reading row, yet the reading row is measured against
// it too. Plug-ins at 0.2 and 0.3 get 40% and 60%; a reading figure of 0.1 beside them shows 20%,
// so the column can add up to more than 100. With a total of zero all rows get 0, which avoids
// dividing by it.
void CpuTableModel::updatePercentages()
{
    double total = 0.0;

    for (auto* row : pluginRows)
        if (! row->isReadingRow())
            total += row->cpu;

    for (auto* row : pluginRows)
        row->cpuPercent = total > 0.0 ? row->cpu / total * 100.0 : 0.0;
}

// Needs finished plug-in rows, percentages included, since it only adds them up. Existing rows are
// reused by track id, so their selected marks last.
void CpuTableModel::updateTrackRows()
{
    std::unordered_map<juce::int64, CpuRow*> rowsByID;

    for (auto* row : trackRows)
        rowsByID[row->itemID.getRawID()] = row;

    struct Sums { double latency = 0.0, cpu = 0.0, cpuPercent = 0.0; };
    std::unordered_map<int, Sums> sums;

    for (auto* pluginRow : pluginRows)
    {
        // Disabled plug-ins are left out of the sums: with two enabled ones at 10% and 5% and a
        // disabled one at 3%, the track shows 15%.
        if (pluginRow->enabled && ! pluginRow->isReadingRow())
        {
            auto& sum = sums[pluginRow->trackNumber];
            sum.latency += pluginRow->latency;
            sum.cpu += pluginRow->cpu;
            sum.cpuPercent += pluginRow->cpuPercent;
        }
    }

    juce::OwnedArray<CpuRow> newRows;
    auto audioTracks = collectAudioTracks (edit);

    for (int i = 0; i < audioTracks.size(); ++i)
    {
        auto* track = audioTracks.getUnchecked (i);
        auto& existing = rowsByID[track->itemID.getRawID()];
        auto* row = existing != nullptr ? existing : new CpuRow();

        // Takes the row out without deleting it, because newRows becomes its owner on the next
        // step. Left in both arrays, it would be deleted twice.
        if (existing != nullptr)
            trackRows.removeObject (existing, false);

        newRows.add (row);
        row->itemID = track->itemID;
        row->name = track->getName();
        row->trackNumber = i + 1;
        row->enabled = ! track->isFrozen (2);
        row->monitoring = track->hasRecordingActiveInput();

        // A track without enabled plug-ins has no entry yet; operator[] makes one with zeros.
        auto sum = sums[row->trackNumber];
        row->latency = sum.latency;
        row->cpu = sum.cpu;
        row->cpuPercent = sum.cpuPercent;
    }

    // After the swap newRows holds the rows whose tracks are gone, and deletes them when it goes
    // out of scope.
    trackRows.swapWith (newRows);
    sortRows (trackRows);
}

// Moves the pointers inside the array; the rows themselves stay where they are in memory. Equal
// rows are ordered by item number, so rows that share a figure, such as many at 0%, don't trade
// places between refreshes.
void CpuTableModel::sortRows (juce::OwnedArray<CpuRow>& rows) const
{
    auto column = sortColumnId;
    auto forwards = sortForwards;

    std::stable_sort (rows.begin(), rows.end(), [column, forwards] (const CpuRow* a, const CpuRow* b)
    {
        auto c = compareRows (*a, *b, column);

        if (c == 0)
            c = compareRows (*a, *b, 1);

        // The direction applies to the tie-break as well: ids 7 and 9 with equal figures come out
        // as 9, 7 in a backward sort. Equal rows must give false both ways, as std::stable_sort
        // needs a strict order.
        return forwards ? c < 0 : c > 0;
    });
}

void CpuTableModel::sortCurrentRows()
{
    sortRows (groupByTrack ? trackRows : pluginRows);
}

// Takes the selection by old index and returns it by new index. If the row at index 2 is selected
// and sorts to the top, {2} goes in and {0} comes out. The argument has to match the rows as they
// stand before the call.
juce::SparseSet<int> CpuTableModel::refresh (const juce::SparseSet<int>& tableSelection)
{
    // A reference to the member array, so it still names the right rows after updateTrackRows()
    // has swapped in new contents.
    auto& current = groupByTrack ? trackRows : pluginRows;

    for (int i = 0; i < current.size(); ++i)
        current[i]->selected = tableSelection.contains (i);

    updateAudioFileReadingRow();
    updatePluginRows();
    updatePercentages();
    sortCurrentRows();

    // Comes last because the track rows are sums over the plug-in rows; it sorts them itself.
    if (groupByTrack)
        updateTrackRows();

    juce::SparseSet<int> selection;

    for (int i = 0; i < current.size(); ++i)
        if (current[i]->selected)
            selection.addRange ({ i, i + 1 });

    return selection;
}

// Switching on leaves the track rows empty until the next refresh() fills them, so a refresh
// should follow directly. The plug-in rows are kept in both modes, as the track sums and low
// latency monitoring need them.
void CpuTableModel::setGroupByTrack (bool shouldGroup)
{
    groupByTrack = shouldGroup;

    if (! shouldGroup)
        trackRows.clear();
}

void CpuTableModel::reselectMarkedRows()
{
    juce::SparseSet<int> selection;
    auto& current = getCurrentRows();

    for (int i = 0; i < current.size(); ++i)
        if (current[i]->selected)
            selection.addRange ({ i, i + 1 });

    // The table has to learn the row count before it is given indexes. No notification is sent,
    // because the same rows are still selected.
    table.updateContent();
    table.setSelectedRows (selection, juce::dontSendNotification);
}

//==============================================================================
juce::String CpuTableModel::getCellText (int rowIndex, int columnId) const
{
    // JUCE's array returns null for an index out of range, so a row number left over from a longer
    // list gives empty text.
    auto* row = getCurrentRows()[rowIndex];

    if (row == nullptr)
        return {};

    switch (columnId)
    {
        case 1:     return row->itemID.toString();
        case 2:     return row->name;
        case 3:
            if (row->isReadingRow())
                return {};

            if (row->trackNumber == insideRackNumber)
                return "(" + TRANS ("Inside Rack") + ")";

            // Track 3 named Drums shows as "   3 (Drums)". Track rows leave trackName empty and
            // show the number alone.
            return juce::String (row->trackNumber).paddedLeft (' ', 4)
                     + (row->trackName.isNotEmpty() ? " (" + row->trackName + ")" : juce::String());

        case 4:     return juce::String (row->cpu, 2) + TRANS ("ms");
        case 5:     return juce::String (row->cpuPercent, 2) + "%";
        // Latency is kept in seconds: 0.0058 shows as 5.80.
        case 6:     return row->isReadingRow() ? juce::String() : juce::String (row->latency * 1000.0, 2) + TRANS ("ms");
        default:    return {};
    }
}

int CpuTableModel::getNumRows()
{
    return getCurrentRows().size();
}

void CpuTableModel::paintRowBackground (juce::Graphics& g, int, int width, int height, bool isSelected)
{
    if (! isSelected)
        return;

    if (auto* lookAndFeel = dynamic_cast<FervalineLookAndFeel*> (&table.getLookAndFeel()))
        lookAndFeel->drawListRowBox (g, { 0, 0, width, height }, glow.withAlpha (0.8f));
    else
        g.fillAll (glow.withAlpha (0.8f));
}

void CpuTableModel::paintCell (juce::Graphics& g, int rowIndex, int columnId, int width, int height, bool)
{
    auto* row = getCurrentRows()[rowIndex];

    if (row == nullptr)
        return;

    auto colour = getCellTextColour();

    if (! row->enabled || row->frozen)
        colour = colour.withMultipliedAlpha (0.5f);

    // The index counts visible columns only, so the stripes keep alternating when columns are
    // hidden. With Name first and Track second, Track has index 1 and is tinted.
    if (table.getHeader().getIndexOfColumnId (columnId, true) % 2 == 1)
    {
        g.setColour (colour.withAlpha (0.06f));
        g.fillRect (0, 0, width, height);
    }

    g.setColour (colour);
    g.setFont (font);

    auto text = getCellText (rowIndex, columnId);

    if (text.isNotEmpty())
        g.drawText (text, juce::Rectangle<int> (width, height).reduced (3, 1), juce::Justification::centredLeft, true);

    // Column 7 has no text; a tick stands for it. In a row 18 pixels high the tick is sized to 14
    // and moved down by 2, which centres it.
    if (columnId == 7 && row->monitoring)
        g.fillPath (juce::LookAndFeel::getDefaultLookAndFeel().getTickShape ((float) (height - 4)),
                    juce::AffineTransform::translation (0.0f, 2.0f));
}

void CpuTableModel::cellClicked (int rowIndex, int, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showRowMenu (rowIndex);
}

void CpuTableModel::cellDoubleClicked (int rowIndex, int, const juce::MouseEvent&)
{
    selectInEdit (rowIndex);
}

void CpuTableModel::backgroundClicked (const juce::MouseEvent&)
{
    deselectAll();
}

// Does the same round trip from index to mark and back as refresh(), but with the figures already
// at hand.
void CpuTableModel::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    // The table's own selection is by index: take it into the rows before they move.
    auto& current = groupByTrack ? trackRows : pluginRows;
    auto selection = table.getSelectedRows();

    for (int i = 0; i < current.size(); ++i)
        current[i]->selected = selection.contains (i);

    sortColumnId = newSortColumnId;
    sortForwards = isForwards;
    sortCurrentRows();
    reselectMarkedRows();
}

//==============================================================================
AudioFilter::Ptr CpuTableModel::findLivePlugin (ProjectItemID id) const
{
    // The cache keeps a removed plug-in for its undo; one out of every chain is gone for us.
    auto plugin = edit.getPluginCache().getFilterForID (id);
    return plugin != nullptr && plugin->state.getParent().isValid() ? plugin : nullptr;
}

// Gives null when the id belongs to no track or to another kind of track. The freezing functions
// rely on this to pass over rows that stand for plug-ins.
AudioTrack* CpuTableModel::findAudioTrack (ProjectItemID id) const
{
    return dynamic_cast<AudioTrack*> (edit.findTrackForID (id));
}

// An index of zero or more picks that one row, marked or not; a negative index picks the marked
// rows. It replaces the Edit's selection, and does nothing if the Edit can't be shown.
void CpuTableModel::selectInEdit (int rowIndex)
{
    auto* manager = WindowManager::getInstance();
    auto* tab = manager != nullptr ? manager->showEdit (edit) : nullptr;
    auto* selection = tab != nullptr ? tab->getSelectionManager() : nullptr;

    if (selection == nullptr)
        return;

    selection->deselectAll();
    auto& current = getCurrentRows();

    for (int i = 0; i < current.size(); ++i)
    {
        auto* row = current[i];

        if (rowIndex >= 0 ? i != rowIndex : ! row->selected)
            continue;

        if (auto plugin = edit.getPluginCache().getFilterForID (row->itemID))
            selection->addToSelection (plugin.get());
        else if (auto* track = edit.findTrackForID (row->itemID))
            selection->addToSelection (track);
    }
}

// Clears the marks in both lists, since refresh() rewrites those of the current list alone and old
// marks would reappear after a change of grouping.
void CpuTableModel::deselectAll()
{
    for (auto* row : pluginRows)
        row->selected = false;

    for (auto* row : trackRows)
        row->selected = false;

    table.deselectAllRows();
}

void CpuTableModel::setSelectedPluginsEnabled (bool shouldBeEnabled)
{
    for (auto* row : getCurrentRows())
    {
        if (! row->selected)
            continue;

        // A track row stands for the listed plug-ins in its track's own list, while a plug-in row
        // stands for itself.
        if (groupByTrack)
        {
            if (auto* track = findAudioTrack (row->itemID))
                for (auto* plugin : track->getPluginList().getFilters())
                    if (isPluginListed (*plugin))
                        plugin->setEnabled (shouldBeEnabled);
        }
        else if (auto plugin = edit.getPluginCache().getFilterForID (row->itemID))
        {
            if (isPluginListed (*plugin))
                plugin->setEnabled (shouldBeEnabled);
        }
    }
}

// For each monitored track, takes plug-ins from the highest latency down until the latency taken
// exceeds the limit. With a limit of 5 ms and plug-ins of 4, 3 and 2 ms, it takes 4 (sum 4), then
// 3 (sum 7, past the limit) and stops, so the third stays on. Instruments and plug-ins without
// latency are passed over.
juce::Array<ProjectItemID> CpuTableModel::findPluginsToDisable (const juce::OwnedArray<CpuRow>& rows, double limitMs)
{
    if (! std::isfinite (limitMs))
        limitMs = (double) SettingKeys::maxLatency.defaultValue;

    // The limit is held between 0 and 1000 ms and turned into seconds to match the rows: 5 becomes
    // 0.005.
    auto limitSeconds = juce::jlimit (0.0, 1000.0, limitMs) / 1000.0;

    // A set, so a track with several monitored rows is handled once.
    std::set<int> monitoredTracks;

    for (auto* row : rows)
        if (row->monitoring && ! row->isReadingRow())
            monitoredTracks.insert (row->trackNumber);

    juce::Array<ProjectItemID> result;

    for (auto trackNumber : monitoredTracks)
    {
        std::vector<const CpuRow*> candidates;

        for (auto* row : rows)
            if (row->trackNumber == trackNumber && ! row->isReadingRow() && ! row->instrument && row->latency > 0.0)
                candidates.push_back (row);

        std::stable_sort (candidates.begin(), candidates.end(),
                          [] (const CpuRow* a, const CpuRow* b) { return a->latency > b->latency; });

        double sum = 0.0;

        for (auto* row : candidates)
        {
            result.add (row->itemID);
            sum += row->latency;

            if (sum > limitSeconds)
                break;
        }
    }

    return result;
}

void CpuTableModel::setLowLatencyMonitoring (bool on)
{
    if (! on)
    {
        edit.setLowLatencyMonitoring (false, {});
        return;
    }

    // "maxLatency" is in milliseconds, as "lowLatencyBuffer" is; the rows hold seconds.
    auto limitMs = (double) GlobalFunctions::getSettingValue (SettingKeys::maxLatency);
    // Uses the plug-in rows even when the table is grouped, because track rows carry sums and the
    // ids of tracks. Their figures date from the last refresh.
    edit.setLowLatencyMonitoring (true, findPluginsToDisable (pluginRows, limitMs));
}

void CpuTableModel::freezeEdit (bool freeze)
{
    for (auto* track : collectAudioTracks (edit))
    {
        // With freeze on, a track that has a live input or is fed by another track gets false
        // here, so it is unfrozen if it was frozen. With freeze off this is false for all tracks.
        auto f = freeze && ! track->hasRecordingActiveInput() && ! track->isFedByOtherTrack();

        if (track->isFrozen (0) != f)
            track->setFrozen (f, 0);
    }
}

// A tie counts as not frozen, and so does an empty selection: with two frozen and two unfrozen
// tracks the button offers to freeze.
bool CpuTableModel::areSelectedTracksMostlyFrozen() const
{
    int frozen = 0, notFrozen = 0;

    for (auto* row : getCurrentRows())
        if (row->selected)
            if (auto* track = findAudioTrack (row->itemID))
                ++(track->isFrozen (1) ? frozen : notFrozen);

    return frozen > notFrozen;
}

void CpuTableModel::freezeSelectedTracks (bool freeze)
{
    for (auto* row : getCurrentRows())
        if (row->selected)
            if (auto* track = findAudioTrack (row->itemID))
                track->setFrozen (freeze, 1);
}

//==============================================================================
juce::StringArray CpuTableModel::getRowMenuTexts (int rowIndex) const
{
    auto* row = getCurrentRows()[rowIndex];

    if (groupByTrack || row == nullptr || row->isReadingRow())
        return {};

    auto plugin = findLivePlugin (row->itemID);

    if (plugin == nullptr)
        return {};

    juce::StringArray texts;

    if (CpuUsageViewer::isTaskInProgress())
        texts.add (TRANS ("Task in progress"));
    else if (row->trackNumber == insideRackNumber)
        texts.add (TRANS ("Can't freeze plugins inside racks"));
    else
        texts.add (TRANS ("Freeze track up to this plugin")
                     + (plugin->isFrozen() ? " (" + TRANS ("Will unfreeze subsequent plugins") + ")" : juce::String()));

    if (auto* track = dynamic_cast<AudioTrack*> (edit.findTrackFor (plugin.get())))
        if (track->isFrozen (2))
            texts.add (TRANS ("Unfreeze track"));

    return texts;
}

void CpuTableModel::showRowMenu (int rowIndex)
{
    auto texts = getRowMenuTexts (rowIndex);

    if (texts.isEmpty())
        return;

    auto* row = getCurrentRows()[rowIndex];
    MenuModel menu;
    menu.addItem (1, texts[0], ! CpuUsageViewer::isTaskInProgress() && row->trackNumber != insideRackNumber);

    if (texts.size() > 1)
        menu.addItem (2, texts[1]);

    // The refresh timer runs while the menu is up and may move the rows: keep the id.
    auto pluginID = row->itemID;
    juce::Component::SafePointer<juce::Component> stillOpen (&table);
    auto choice = ApplicationServices::get().runMenu (menu);

    // The window (with this model) may have closed while the menu was up.
    if (stillOpen != nullptr)
        runRowMenuChoice (pluginID, choice);
}

void CpuTableModel::runRowMenuChoice (ProjectItemID pluginID, int choice)
{
    if (choice == 0)
        return;

    // The menu ran modally: the plug-in may have gone meanwhile.
    auto plugin = findLivePlugin (pluginID);
    auto* track = plugin != nullptr ? dynamic_cast<AudioTrack*> (edit.findTrackFor (plugin.get())) : nullptr;

    if (track == nullptr)
        return;

    if (choice == 1)
    {
        // Asked again because a task may have started while the menu was open.
        if (! CpuUsageViewer::checkNoTaskInProgress())
            return;

        // The track is released before its freeze point moves, and the point is in place before
        // the track is frozen again, since freezing is meant to reach up to it.
        track->setFrozen (false, 1);
        track->setFreezePointAfter (plugin.get());
        track->setFrozen (true, 1);
    }
    else if (choice == 2)
    {
        // Releases the track from both freezeEdit(), which uses 0, and freezing by track or
        // plug-in, which uses 1.
        track->setFrozen (false, 1);
        track->setFrozen (false, 0);
        track->clearFreezePoints();
    }
}

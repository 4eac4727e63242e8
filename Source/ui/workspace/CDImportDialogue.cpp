#include "CDImportDialogue.h"
#include "../ColourVariables.h"
#include "../PreviewVolComp.h"
#include "../StandardButton.h"

#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

using namespace fervaline_engine;

namespace
{
    // Plain texts: a PropertyId made during static initialisation would use the toolkit too early.
    const char* const driveRow = "CD Drive";
    const char* const timeRow = "Time to Record";
    const char* const startRow = "Start Recording";
    const char* const stopRow = "Stop";
    const char* const selectAllRow = "Select All";
    const char* const selectNoneRow = "Select None";

    // Not numColumns and the like: the dialog's members of those names would hide them.
    constexpr int gridColumns = 32, gridRows = 16, gridColumnWidth = 26;
    constexpr int noReaderShown = -2;   // the disc ID of a panel built without a reader
    constexpr double minimumSecondsToRip = 1.0;
}

//==============================================================================
CDPropertyComp::CDPropertyComp (CdReader& reader, const SelectableList& selection)
    : PropertyComp ("Tracks", TRANS ("The tracks of the disc: click a track's box to select it, Shift-drag to mark a range, click or drag to preview"),
                    selection),
      trackList (reader)
{
    viewport.setViewedComponent (&trackList, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

CDPropertyComp::~CDPropertyComp()
{
    viewport.setViewedComponent (nullptr, false);
}

void CDPropertyComp::resized()
{
    viewport.setBounds (getLocalBounds());
    trackList.rebuildRows();
}

void CDPropertyComp::paint (juce::Graphics& g)
{
    // The list is shorter than the row on a disc of few tracks; the rest looks the same.
    g.fillAll (background);
}

void CDPropertyComp::paintOverChildren (juce::Graphics& g)
{
    if (trackList.getRows().isEmpty() || trackList.hasBeenClicked())
        return;

    g.setColour (textColourDim);
    g.setFont (15.0f);
    g.drawText ("(" + TRANS ("Click and drag anywhere here to preview the tracks") + ")",
                juce::Rectangle<int> (getWidth() / 8, 0, getWidth(), getHeight() / 2),
                juce::Justification::centred, true);
}

//==============================================================================
PreviewVolPropComp::PreviewVolPropComp (const SelectableList& selection)
    : PropertyComp ("Vol", TRANS ("The level of the preview"), selection),
      fader (createPreviewVolComp (0))
{
    addAndMakeVisible (*fader);
}

PreviewVolPropComp::~PreviewVolPropComp() = default;

void PreviewVolPropComp::resized()
{
    fader->setBounds (getLocalBounds());
}

//==============================================================================
CDImportDialogue::CDImportDialogue (Project& p, std::shared_ptr<ImportResults> r)
    : SimpleDialogBox (TRANS ("Import Tracks from an Audio CD"), TRANS ("Close"), gridColumns, gridRows, gridColumnWidth),
      project (&p), results (std::move (r))
{
    timerCallback();
    startTimer (1000);
}

CDImportDialogue::~CDImportDialogue()
{
    stopTimer();
    clearPanel();
    reader = nullptr;
}

void CDImportDialogue::launch (Project& project)
{
    if (project.isReadOnly())
    {
        ApplicationServices::get().showBubbleMessage (TRANS ("Can't import into this project, because it's read-only"));
        return;
    }

    (new CDImportDialogue (project, std::make_shared<ImportResults>()))->StandardDialogueBox::launch();
}

void CDImportDialogue::closeButtonPressed()
{
    stopTimer();
    closeAndDeleteSoon();
}

CDTrackComp* CDImportDialogue::getTrackList() const noexcept
{
    return trackList != nullptr ? &trackList->getTrackList() : nullptr;
}

//==============================================================================
void CDImportDialogue::clearPanel()
{
    // The track list's player reads the reader: it goes first.
    getPropertySet().clear();
    trackList = nullptr;
    createContent();
}

void CDImportDialogue::dropReader()
{
    clearPanel();
    shownDiscId = -1;
    reader = nullptr;
    openDrive = -1;
}

void CDImportDialogue::timerCallback()
{
    auto names = CdReader::getAvailableCDNames();

    if (names != driveNames)
    {
        driveNames = names;
        selectedDrive = 0;
        dropReader();
    }

    if (selectedDrive != openDrive)
        dropReader();

    if (reader == nullptr)
    {
        reader = CdReader::createReaderForCD (selectedDrive);

        if (reader != nullptr)
            openDrive = selectedDrive;
    }

    int discId = noReaderShown;

    if (reader != nullptr)
    {
        reader->refreshTrackLengths();
        discId = reader->getDiscId();
    }

    updateStatusText();

    if (discId != shownDiscId)
    {
        shownDiscId = discId;
        rebuildPanel();
    }
    else
    {
        refreshContent();
    }
}

void CDImportDialogue::updateStatusText()
{
    if (reader == nullptr)
    {
        statusText = driveNames.isEmpty() ? TRANS ("No CD drive was found")
                                          : TRANS ("The CD drive couldn't be opened");
    }
    else if (reader->getNumTracks() < 1)
    {
        statusText = TRANS ("No audio tracks on this disc");
    }
    else
    {
        const auto total = trackList != nullptr && reader->isCDStillPresent() ? getTrackList()->getTotalSelectedSeconds() : 0.0;
        statusText = TRANS ("Total time to record") + ": " + juce::RelativeTime (total).getDescription (TRANS ("0 secs"));
    }
}

void CDImportDialogue::rebuildPanel()
{
    auto& set = getPropertySet();
    set.clear();
    trackList = nullptr;

    int row = 0;

    if (driveNames.size() > 1)
        set.addChoiceProperty (driveRow, driveNames, TRANS ("The CD drive to read"), 0, row++, gridColumns, 1, nullptr);

    if (reader != nullptr && reader->isCDStillPresent())
    {
        set.addButton (selectAllRow, TRANS ("Selects every audio track"), StandardButton::plainButton, 0, row, 6, 1);
        set.addButton (selectNoneRow, TRANS ("Clears every selection"), StandardButton::plainButton, 6, row, 6, 1);
        set.addComponent (new PreviewVolPropComp (set.getSelection()), 27, row, 1, 1);
        set.addButton (stopRow, TRANS ("Stops the preview"), StandardButton::plainButton, 28, row, 4, 1);

        trackList = new CDPropertyComp (*reader, set.getSelection());
        set.addComponent (trackList.get(), 0, row + 1, gridColumns, 14 - row);
    }

    set.addTextProperty (timeRow, {}, 0, 15, 12, 1, 4.0f, textColour, -1.0f);

    if (trackList != nullptr)
        set.addButton (startRow, TRANS ("Copies the selected parts of the tracks into the project"), StandardButton::plainButton,
                       24, 15, 8, 1, juce::KeyPress::returnKey);

    createContent();
}

//==============================================================================
juce::Array<RipTask::TrackRange> CDImportDialogue::getRangesToRip (const CDTrackComp& list)
{
    juce::Array<RipTask::TrackRange> ranges;

    for (auto& row : list.getRows())
        if (row.isAudio && row.hasSelection())
            ranges.add ({ row.number,
                          (row.getLowerEnd() - row.start) / CdReader::sampleRateOfDisc,
                          (row.getHigherEnd() - row.start) / CdReader::sampleRateOfDisc });

    return ranges;
}

void CDImportDialogue::startRecording()
{
    auto* list = getTrackList();

    if (list == nullptr)
    {
        closeButtonPressed();
        return;
    }

    if (reader == nullptr || reader->getNumTracks() < 1 || list->getTotalSelectedSeconds() < minimumSecondsToRip)
    {
        GlobalFunctions::showWarningMessage (TRANS ("CD Import"), TRANS ("No audio was selected for recording"));
        return;
    }

    auto ranges = getRangesToRip (*list);
    const auto drive = openDrive;
    const auto discId = reader->getDiscId();

    // The dialog (and its reader and player) goes before the copy starts; the copy opens the drive itself.
    closeButtonPressed();

    juce::MessageManager::callAsync ([p = project, r = results, ranges, drive, discId]
    {
        RipTask::ripIntoProject (*r, *p, ranges, drive, discId);
    });
}

void CDImportDialogue::setProperty (const juce::String& name, const juce::var& value)
{
    if (isRow (name, driveRow))
    {
        selectedDrive = juce::jmax (0, driveNames.indexOf (value.toString()));
    }
    else if (isRow (name, startRow))
    {
        startRecording();
        return;
    }
    else if (isRow (name, stopRow))
    {
        if (auto* list = getTrackList())
            list->getPlayer().stop();
    }
    else if (isRow (name, selectAllRow))
    {
        if (auto* list = getTrackList())
            list->selectAll();
    }
    else if (isRow (name, selectNoneRow))
    {
        if (auto* list = getTrackList())
            list->selectNone();
    }

    updateStatusText();
    refreshContent();
}

juce::var CDImportDialogue::getProperty (const juce::String& name)
{
    if (isRow (name, driveRow))
        return driveNames[selectedDrive];

    if (isRow (name, timeRow))
        return statusText;

    return name;
}

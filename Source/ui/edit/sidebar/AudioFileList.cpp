/*
 * Lists a folder's files and previews the selected one through a single player, which the play
 * button, the auto-play timer, an opened file row and the ring in the previewed row start by way
 * of startPreview. The selection decides what is played, while the player's current file decides
 * which button shows and which row carries the ring. Change messages from the player and callbacks
 * from the preview set bring buttons and rows back in step. One timer delays auto-play and another
 * watches for the end of a preview that does not loop.
 */
#include "AudioFileList.h"
#include "PreviewStripLayout.h"
#include "misc/OpenWithSystemHandler.h"
#include "Thumbnail.h"
#include "../StripWindow.h"
#include "../../ColourVariables.h"
#include "../../FilePreviewPlayer.h"
#include "../../tags/TagDialogueBox.h"
#include "../../LookAndFeelInstances.h"
#include "../../PredefinedGraphics.h"
#include "../../PreviewVolComp.h"
#include "../../StandardButton.h"
#include "../../meters/LevelMeterComponent.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_FileDragList.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    /** The end watch's mark: a preview this far through its loop has ended. */
    constexpr double endOfPreview = 0.999;

    // The edit extensions are kept in one place because filterDraggableFiles must let these files
    // through although they are not playable audio.
    bool isEditFile (const juce::File& f)
    {
        return f.hasFileExtension (".fervalineedit") || f.hasFileExtension (".fvlnedit");
    }

    /** The edit window the list sits in, when it is on screen in one. */
    StripWindow* findEditWindow (juce::Component& c)
    {
        return StripWindow::findFor (&c);
    }
}

//==============================================================================
AudioFileList::AudioFileList (FilePreviewSet& set)
    : previewSet (set)
{
    // The model is set while files is still empty, so any row query the list makes during
    // construction sees zero rows.
    listBox.setModel (this);
    listBox.setRowHeight (18);
    listBox.setMultipleSelectionEnabled (true);
    listBox.getViewport()->setScrollBarThickness (10);
    addAndMakeVisible (listBox);

    auto& graphics = PredefinedGraphics::getInstance();
    playButton = std::make_unique<StandardButton> (graphics.getIconPath (0xf04b), StandardButton::plainButton,
                                                   TRANS ("Plays the selected file") + "$browserplay", 0.5f);
    stopButton = std::make_unique<StandardButton> (graphics.getIconPath (0xf04d), StandardButton::plainButton,
                                                   TRANS ("Stops playback of the selected file"), 0.5f);
    optionsButton = std::make_unique<StandardButton> (graphics.getIconPath (0xf0c9), StandardButton::plainButton,
                                                      TRANS ("Shows preview playback options"), 0.5f);

    firstLine.setJustificationType (juce::Justification::centredLeft);
    secondLine.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (firstLine);
    addAndMakeVisible (secondLine);
    addAndMakeVisible (*playButton);
    addAndMakeVisible (*optionsButton);
    // Added without being made visible: play and stop are shown in turn, and showPlayOrStopButton
    // picks one once the player exists.
    addChildComponent (*stopButton);

    for (auto* b : { playButton.get(), stopButton.get(), optionsButton.get() })
        b->addListener (this);

    // Slot 0 is only the starting value; setSlotIndex changes it, and startPreview reads the slot
    // from this control each time it loads a file.
    volumeControl = std::make_unique<PreviewVolComp> (0);
    addAndMakeVisible (*volumeControl);
    addAndMakeVisible (meterFrame);

    // The player comes first because the ring and the thumbnail are both built with a reference to
    // it, and showPlayOrStopButton below asks it for its current file.
    player = std::make_unique<FilePreviewPlayer>();
    player->addChangeListener (this);
    transportControl = std::make_unique<PreviewTransportComponent> (*this, *player);
    thumbnail = std::make_unique<Thumbnail> (*player);
    addAndMakeVisible (*thumbnail);

    showPlayOrStopButton();
    playButton->setEnabled (false);
    listBox.updateContent();

    // Registered only after the player and buttons exist, since previewsChanged uses both.
    previewSet.addCallback (this);
    applyColours();
}

AudioFileList::~AudioFileList()
{
    // Callbacks and timers are cut off before anything is destroyed, so that none of them can
    // reach a player or button that has gone. The thumbnail and the ring then go before the player
    // they refer to; the ring's destructor still calls removeChangeListener on it.
    previewSet.removeCallback (this);
    stopTimer (autoPlayTimer);
    stopTimer (endWatchTimer);
    listBox.setModel (nullptr);
    player->removeChangeListener (this);
    thumbnail = nullptr;
    transportControl = nullptr;
    levelMeter = nullptr;
    player = nullptr;
}

juce::Button& AudioFileList::getPlayButton() const noexcept       { return *playButton; }
juce::Button& AudioFileList::getStopButton() const noexcept       { return *stopButton; }
juce::Button& AudioFileList::getOptionsButton() const noexcept    { return *optionsButton; }

//==============================================================================
bool AudioFileList::isPlayable (const AudioFile& f)
{
    // Both tests are needed: the hash rules out an empty AudioFile, and the sample rate rules out
    // a path that does not read as audio, such as a folder or a text file.
    return f.getHash() != 0 && f.getSampleRate() > 0.0;
}

// Tells whether a file is loaded, not whether it is sounding; isPreviewing answers the second
// question. The buttons and the row ring depend on this one.
bool AudioFileList::hasPreview() const
{
    // The player keeps a file exactly while it holds a preview Edit.
    return player->getCurrentFile() != juce::File();
}

void AudioFileList::setFiles (const juce::Array<juce::File>& newFiles)
{
    // The comparison covers order as well as content, so a re-sorted list counts as new. Returning
    // here keeps the selection and a running preview when a refresh brings the same rows.
    if (newFiles == files)
        return;

    files = newFiles;
    // Row numbers from the old set mean nothing in the new one, so the selection is dropped before
    // the play button and description are worked out again. Both then see an empty file, and the
    // preview of the old set is stopped.
    listBox.deselectAllRows();
    listBox.updateContent();
    listBox.repaint();

    refreshPlayButton (false);
    refreshDescription();
    thumbnail->setFile ({});
    stopPreview();
}

AudioFile AudioFileList::getSelectedFile() const
{
    // getSelectedRow gives -1 when nothing is selected, and the range check turns that into an
    // empty AudioFile. Callers can therefore test the result with isPlayable or its hash instead
    // of checking the row.
    const auto row = listBox.getSelectedRow (0);
    return juce::isPositiveAndBelow (row, files.size()) ? AudioFile (files.getReference (row)) : AudioFile();
}

juce::Array<juce::File> AudioFileList::filterDraggableFiles (const juce::Array<juce::File>& rowFiles,
                                                             const juce::SparseSet<int>& rows)
{
    juce::Array<juce::File> result;

    // Indexing a SparseSet gives its n-th member, not a membership test: with rows 2, 5 and 6
    // selected, rows[1] is 5. The result therefore follows row order, whatever order the rows were
    // clicked in.
    for (int i = 0; i < rows.size(); ++i)
    {
        const auto row = rows[i];

        if (! juce::isPositiveAndBelow (row, rowFiles.size()))
            continue;

        auto& f = rowFiles.getReference (row);

        if (f.isDirectory())
            continue;

        // The cheap extension tests come first, so an AudioFile is built and its sample rate asked
        // for only when a file is neither MIDI nor an Edit.
        if (f.hasFileExtension ("mid;rmi;rmid;midi") || isEditFile (f) || isPlayable (AudioFile (f)))
            result.add (f);
    }

    return result;
}

juce::Array<juce::File> AudioFileList::getSelectedDraggableFiles() const
{
    return filterDraggableFiles (files, listBox.getSelectedRows());
}

void AudioFileList::setSlotIndex (int slot)
{
    volumeControl->slot = slot;
    volumeControl->repaint();
}

//==============================================================================
void AudioFileList::refreshPlayButton (bool startAutoPlay)
{
    // Called with true only from selectedRowsChanged. The other callers pass false, so that
    // loading or stopping a preview does not arm auto-play again and start the file once more.
    if (isPlayable (getSelectedFile()))
    {
        playButton->setEnabled (true);

        // Starting a timer that is already running resets its countdown. If the selection changes
        // at 0 ms and again at 60 ms, only the second file is previewed, at about 160 ms.
        if (options.autoPlay && startAutoPlay)
            startTimer (autoPlayTimer, autoPlayDelayMs);
    }
    else
    {
        playButton->setEnabled (false);

        // Moving on to a folder or an unplayable file within the delay cancels the start that the
        // previous row had armed.
        if (options.autoPlay)
            stopTimer (autoPlayTimer);
    }
}

void AudioFileList::refreshDescription()
{
    const auto selected = getSelectedFile();
    // The file's info is read only when it is still on disk; otherwise the text is empty and both
    // labels are cleared.
    const auto text = selected.getHash() != 0 && selected.getFile().existsAsFile()
                        ? getAudioFileDescription (selected.getInfo()) : juce::String();
    const auto lines = juce::StringArray::fromLines (text);

    // The number of lines is checked for each label, so a one-line description leaves the
    // right-hand label blank. Lines after the second are not shown.
    firstLine.setText (lines.size() > 0 ? lines[0] : juce::String(), juce::dontSendNotification);
    secondLine.setText (lines.size() > 1 ? lines[1] : juce::String(), juce::dontSendNotification);
}

void AudioFileList::showPlayOrStopButton()
{
    const bool loaded = hasPreview();
    playButton->setVisible (! loaded);
    stopButton->setVisible (loaded);
}

// Plays the first selected row, whichever control asked for it. It does nothing unless the list is
// on screen inside an edit window, because the player needs that window's Edit to load the file.
void AudioFileList::startPreview()
{
    auto* window = findEditWindow (*this);

    if (window == nullptr || ! isShowing())
        return;

    const auto selected = getSelectedFile();

    if (! isPlayable (selected))
        return;

    player->loadFile (selected.getFile(), options.loop, &window->getEdit(), volumeControl->slot);
    refreshPlayButton (false);

    // Comes after loadFile, so this list's new file is already loaded when the set restarts its
    // active previews.
    if (GlobalFunctions::getUserSetting (SettingKeys::retriggerPreview))
        previewSet.restartActivePreviews();

    // The watch repeats every 100 ms until timerCallback sees the end or the stop button is
    // pressed.
    startTimer (endWatchTimer, 100);
    createLevelMeter();

    // With several side panels the properties panel offers "Play All" and "Stop All".
    if (window->getEditViewState().sidePanelsCount.get() > 1)
        window->getSelectionManager().selectOnly (&previewSet);
}

// The meter is tied to the playback context of the loaded preview, so it is rebuilt on each start
// and must be made after loadFile. Without a transport or context the previous meter, if there is
// one, stays as it is.
void AudioFileList::createLevelMeter()
{
    auto* transport = player->getTransport();
    auto* context = transport != nullptr ? transport->getCurrentPlaybackContext() : nullptr;

    if (context == nullptr)
        return;

    // Cleared first because make_unique builds the new object before the assignment destroys the
    // old one; this way two meters never sit in the frame together.
    levelMeter = nullptr;
    levelMeter = std::make_unique<LevelMeterComponent> (context->getLevelMeasurer(), TRANS ("Preview output levels"), true);
    meterFrame.addAndMakeVisible (*levelMeter);
    levelMeter->setBounds (meterFrame.getLocalBounds().reduced (2));
}

void AudioFileList::stopPreview()
{
    player->unloadFile();
    refreshPlayButton (false);
    // refreshPlayButton cancels the timer only when auto-play is on and the selection is
    // unplayable. This call covers the other cases, so a pending auto-play cannot start a preview
    // just after it was stopped.
    stopTimer (autoPlayTimer);
}

void AudioFileList::previewsChanged()
{
    showPlayOrStopButton();
}

bool AudioFileList::isPreviewing()
{
    return player->isPlaying();
}

void AudioFileList::timerCallback (int timerID)
{
    if (timerID == autoPlayTimer)
    {
        // A MultiTimer keeps firing until it is stopped, so stopping it here makes auto-play a
        // single shot for each selection change.
        startPreview();
        stopTimer (autoPlayTimer);
    }
    else if (timerID == endWatchTimer)
    {
        // A looping preview passes the mark on every round and must go on, so only a preview that
        // does not loop is unloaded. For a 10-second file the mark lies at 9.99 seconds.
        if (player->getProportion() >= endOfPreview && ! player->isLooping())
        {
            playButton->setVisible (true);
            stopButton->setVisible (false);
            stopTimer (endWatchTimer);
            player->unloadFile();
        }
    }
}

void AudioFileList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // updateContent makes the list ask refreshComponentForRow again for its visible rows, which
    // moves the ring to the newly previewed row or removes it. The repaint lets the file names
    // take up or give back the ring's width.
    showPlayOrStopButton();
    listBox.updateContent();
    listBox.repaint();
}

//==============================================================================
void AudioFileList::buttonClicked (juce::Button* b)
{
    if (! b->isEnabled())
        return;

    if (b == playButton.get())
    {
        startPreview();
    }
    else if (b == stopButton.get())
    {
        player->unloadFile();
        stopTimer (endWatchTimer);
    }
    else if (b == optionsButton.get())
    {
        // The menu is asynchronous, so the list may be deleted while it is open; the SafePointer
        // then turns null and the choice is dropped.
        juce::Component::SafePointer<AudioFileList> safe (this);
        createOptionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton.get()),
                                           [safe] (int result)
                                           {
                                               if (safe != nullptr)
                                                   safe->handleOptionsMenuResult (result);
                                           });
    }
}

juce::PopupMenu AudioFileList::createOptionsMenu() const
{
    return options.createMenu();
}

void AudioFileList::handleOptionsMenuResult (int result)
{
    options.apply (result, previewSet, *player);
}

//==============================================================================
int AudioFileList::getNumRows()
{
    return files.size();
}

void AudioFileList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, files.size()))
        return;

    if (selected)
    {
        g.setColour (mediaListHighlight);
        g.fillRect (0, 0, width, height);
    }

    const auto& f = files.getReference (row);
    const auto& graphics = PredefinedGraphics::getInstance();
    // For a row 18 high this gives a 14 by 14 square at x 4, y 2, and the text below starts at x
    // 22.
    const auto iconArea = juce::Rectangle<int> (2, 0, height, height).reduced (2).toFloat();
    const auto textColourOfRow = selected ? selectedRowText : textColour;
    bool hasIcon = true;

    g.setColour (textColourOfRow);

    // Folders are tested first, since existsAsFile is false for them and they would otherwise be
    // shown as missing. A row whose file was deleted after the list was filled stays, but with the
    // missing text and no icon.
    if (f.isDirectory())
    {
        if (graphics.folderIcon != nullptr)
            graphics.folderIcon->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);
    }
    else if (f.existsAsFile())
    {
        const auto& shape = f.hasFileExtension ("mid;midi") ? graphics.fileListMidiShape : graphics.fileListAudioShape;
        g.fillPath (shape, shape.getTransformToScaleToFit (iconArea, true));
    }
    else
    {
        hasIcon = false;
    }

    const auto text = hasIcon ? f.getFileName() : "< " + TRANS ("File missing") + " >";
    // One row height is kept free at the right for the ring. In a row 200 wide and 18 high the
    // name may use 178 pixels, or 160 while previewed, ending at x 182 where the ring's square
    // begins.
    const auto reserved = (hasPreview() && player->getCurrentFile() == f) ? height : 0;

    const auto fontHeight = (float) height * 0.8f * LookAndFeelInstances::getBuiltInTypefaceScale();

    g.setFont (fontHeight);
    g.drawText (text, height + 4, 0, width - reserved - height - 4, height, juce::Justification::centredLeft, true);
}

// The list hands over ownership of the existing component, so each path must either return it or
// delete it. Rows are recycled while scrolling, so a holder may arrive for a row that is not
// previewed and has to go.
juce::Component* AudioFileList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    const bool previewed = juce::isPositiveAndBelow (row, files.size()) && hasPreview()
                             && player->getCurrentFile() == files.getReference (row);

    if (! previewed)
    {
        delete existing;
        return nullptr;
    }

    auto* holder = dynamic_cast<PreviewTransportHolder*> (existing);

    if (holder == nullptr)
    {
        delete existing;
        holder = new PreviewTransportHolder();
    }

    // There is one ring for the whole list. The holder becomes its parent but does not own it, so
    // deleting a holder leaves the ring alive for the next row.
    holder->setComponent (transportControl.get());
    return holder;
}

void AudioFileList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || ! juce::isPositiveAndBelow (row, files.size()))
        return;

    // The menu's actions need an item that exists on disk and an edit window to browse in, so
    // otherwise no menu opens.
    if (! files.getReference (row).exists() || findEditWindow (*this) == nullptr)
        return;

    juce::Component::SafePointer<AudioFileList> safe (this);
    createRowMenu (row).showMenuAsync ({}, [safe, row] (int result)
                                           {
                                               if (safe != nullptr)
                                                   safe->handleRowMenuResult (result, row);
                                           });
}

juce::PopupMenu AudioFileList::createRowMenu (int row) const
{
    const auto f = files[row];
    // The const_cast is there only because findFor takes a non-const component; nothing is changed
    // through it.
    auto* window = StripWindow::findFor (const_cast<AudioFileList*> (this));
    const auto slot = volumeControl->slot;

    juce::PopupMenu m;
    m.addItem (1, TRANS ("Set tags") + "...");
    m.addItem (2, TRANS ("Open the folder containing this file") + "...");
    m.addItem (3, TRANS ("Browse to folder containing this file"),
               window != nullptr && ! window->isBrowserShowingFolder (slot, f.getParentDirectory()));
    return m;
}

void AudioFileList::handleRowMenuResult (int result, int row)
{
    // A dismissed menu returns 0, which matches no branch. The ids 1 to 3 must stay in step with
    // createRowMenu.
    const auto f = files[row];

    if (result == 1)
    {
        editTagsForFiles ({ f });
    }
    else if (result == 2)
    {
        revealWithSystemHandler (f);
    }
    else if (result == 3)
    {
        if (auto* window = findEditWindow (*this))
            window->showFolderInBrowser (volumeControl->slot, f.getParentDirectory());
    }
}

void AudioFileList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    openRow (row);
}

void AudioFileList::returnKeyPressed (int row)
{
    openRow (row);
}

// Shared by double-click and the return key. A folder's path goes to the action listeners, which
// do the navigating; for a file, row is used only for the folder test, as startPreview works from
// the selection.
void AudioFileList::openRow (int row)
{
    const auto f = files[row];

    if (f.isDirectory())
        sendActionMessage (f.getFullPathName());
    else
        startPreview();
}

void AudioFileList::selectedRowsChanged (int)
{
    refreshPlayButton (true);
    refreshDescription();

    const auto selected = getSelectedFile();
    // An unplayable selection passes an empty file, so the waveform of the previous row is not
    // left standing.
    thumbnail->setFile (isPlayable (selected) ? selected : AudioFile());
}

juce::var AudioFileList::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (auto* window = findEditWindow (*this))
    {
        auto& selection = window->getSelectionManager();

        // startPreview may have selected the preview set for the properties panel. It is
        // deselected before the drag, but a selection without a preview set in it is left alone.
        if (! selection.getSelectedObjectsOf<FilePreviewSet>().isEmpty())
            selection.deselectAll();

        window->stopPreviewsInPanels();

        // A shift-drag ignores the rows passed in and asks the window for the files of its panels.
        // Without an edit window, only this list's own rows can be dragged.
        if (juce::ModifierKeys::getCurrentModifiers().isShiftDown())
            return FileDragList::toVar (window->getSelectedFilesInPanels(), 1);
    }

    return FileDragList::toVar (filterDraggableFiles (files, rows), 0);
}

//==============================================================================
void AudioFileList::resized()
{
    auto area = getLocalBounds();
    // The strip takes the bottom 34 pixels and a gap of 4 stays above it: a height of 300 leaves
    // the list 262. The meter is placed afterwards because its bounds come from the frame laid out
    // here.
    layOutPreviewStrip (area.removeFromBottom (34),
                        { meterFrame, *volumeControl, *playButton, *stopButton, *optionsButton, *thumbnail, firstLine, secondLine });

    listBox.setBounds (area.withTrimmedBottom (4));

    if (levelMeter != nullptr)
        levelMeter->setBounds (meterFrame.getLocalBounds().reduced (2));

    // A resize while the list is off screen also ends its preview, so it does not play on from a
    // hidden panel.
    if (! isShowing())
        player->unloadFile();
}

void AudioFileList::lookAndFeelChanged()
{
    applyColours();
}

// The labels and the list store the colour they are given, so this has to run again whenever the
// look and feel changes.
void AudioFileList::applyColours()
{
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::textColourId, textColour);
    firstLine.setColour (juce::Label::textColourId, textColour);
    secondLine.setColour (juce::Label::textColourId, textColour);
}

//==============================================================================
AudioFileList::PreviewTransportComponent::PreviewTransportComponent (AudioFileList& o, FilePreviewPlayer& p)
    : owner (o), player (p)
{
    // Both icons are drawn in a 100 by 100 space; paint scales them to the row.
    playIcon.addTriangle (0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 50.0f);
    stopIcon.addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
    player.addChangeListener (this);
}

AudioFileList::PreviewTransportComponent::~PreviewTransportComponent()
{
    player.removeChangeListener (this);
}

bool AudioFileList::PreviewTransportComponent::hitTest (int x, int)
{
    // In a row 200 wide and 18 high, x from 183 upwards hits the ring. Anything to the left falls
    // through to the row, so it can still be selected or dragged there.
    return x > getWidth() - getHeight();
}

void AudioFileList::PreviewTransportComponent::paint (juce::Graphics& g)
{
    const auto side = (float) getHeight();
    const auto square = juce::Rectangle<float> ((float) getWidth() - side, 0.0f, side, side).reduced (1.0f).translated (-2.0f, 0.0f);
    const auto r = juce::jmin (square.getWidth() * 0.5f, square.getHeight() * 0.5f);
    // Angles run clockwise from the top. The arc starts at 216 degrees and sweeps up to 288, so a
    // full ring ends at 144 degrees and leaves a 72-degree gap at the bottom; half-way through it
    // reaches the top.
    const auto start = juce::MathConstants<float>::pi * 1.2f;
    const auto end = start + juce::MathConstants<float>::pi * 1.6f * (float) player.getProportion();

    juce::Path ring;
    ring.addPieSegment (square.withSizeKeepingCentre (r * 2.0f, r * 2.0f), start, end, 0.8f);

    g.setColour (textColour);
    g.fillPath (ring);

    const auto& icon = player.isPlaying() ? stopIcon : playIcon;
    g.fillPath (icon, icon.getTransformToScaleToFit (square.reduced (0.55f * r), true));
}

void AudioFileList::PreviewTransportComponent::mouseDown (const juce::MouseEvent&)
{
    // Starting goes through the owner, which applies its checks, options and timers; stopping
    // needs only the player.
    if (player.isPlaying())
        player.unloadFile();
    else
        owner.startPreview();
}

void AudioFileList::PreviewTransportComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // While playing, the ring is redrawn every 40 ms, about 25 times a second. The repaint below
    // also runs on stopping, so the icon changes after the timer has ended.
    if (player.isPlaying())
        startTimer (40);
    else
        stopTimer();

    repaint();
}

void AudioFileList::PreviewTransportComponent::timerCallback()
{
    repaint();
}

//==============================================================================
AudioFileList::PreviewTransportHolder::PreviewTransportHolder()
{
    // The holder covers the whole row but takes no clicks itself; only its child may. Together
    // with the ring's hitTest this keeps the rest of the row clickable.
    setInterceptsMouseClicks (false, true);
}

void AudioFileList::PreviewTransportHolder::setComponent (PreviewTransportComponent* c)
{
    transport = c;

    if (c != nullptr)
    {
        c->setVisible (true);
        addAndMakeVisible (c);
        // Called by hand because a recycled holder may keep its size, in which case no resize
        // would come to give the ring its bounds.
        resized();
    }
}

void AudioFileList::PreviewTransportHolder::resized()
{
    // The pointer is a SafePointer, so it is null once the list has destroyed its ring, even if
    // the holder is still in a row.
    if (transport != nullptr)
        transport->setBounds (getLocalBounds());
}

/*
 * Previews one file, handed in by setFile, with the same strip of buttons, labels, waveform, level
 * and meter that the file list uses. setFile updates the display and, with auto-play on, goes
 * straight to startPreview, which loads the file into the player, starts the end watch and
 * attaches a meter to the new playback context. Whether play can be pressed follows from the file,
 * while which of play and stop is visible follows from what the player holds. The player's change
 * messages and the preview set's callbacks refresh the second.
 */
#include "AudioPreview.h"
#include "PreviewStripLayout.h"
#include "AudioFileList.h"
#include "Thumbnail.h"

#include "ui/ColourVariables.h"
#include "ui/FilePreviewPlayer.h"
#include "ui/PredefinedGraphics.h"
#include "ui/PreviewVolComp.h"
#include "ui/StandardButton.h"
#include "ui/edit/StripWindow.h"
#include "ui/meters/LevelMeterComponent.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    /** A preview this far through its loop has ended. */
    constexpr double endOfPreview = 0.999;
}

PreviewComponent::AudioPreview::AudioPreview (FilePreviewSet& set, int slotIndex)
    : previewSet (set)
{
    auto& graphics = PredefinedGraphics::getInstance();
    playButton = std::make_unique<StandardButton> (graphics.getIconPath (0xf04b), StandardButton::plainButton,
                                                   TRANS ("Plays the selected file") + "$browserplay", 0.4f);
    stopButton = std::make_unique<StandardButton> (graphics.getIconPath (0xf04d), StandardButton::plainButton,
                                                   TRANS ("Stops playback of the selected file"), 0.4f);
    optionsButton = std::make_unique<StandardButton> (graphics.getIconPath (0xf0c9), StandardButton::plainButton,
                                                      TRANS ("Shows preview playback options"), 0.4f);

    firstLine.setJustificationType (juce::Justification::centredLeft);
    secondLine.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (*playButton);
    addAndMakeVisible (*optionsButton);
    addChildComponent (*stopButton);
    addAndMakeVisible (firstLine);
    addAndMakeVisible (secondLine);
    addAndMakeVisible (meterFrame);

    for (auto* b : { playButton.get(), stopButton.get(), optionsButton.get() })
        b->addListener (this);

    volume = std::make_unique<PreviewVolComp> (slotIndex);
    addAndMakeVisible (*volume);
    // No file has been set yet; updateButtons enables the button once a playable one arrives.
    playButton->setEnabled (false);

    // Must exist before showPlayOrStopButton, which asks it for its current file, and before the
    // thumbnail, which is given a reference to it.
    player = std::make_unique<FilePreviewPlayer>();
    player->addChangeListener (this);
    showPlayOrStopButton();
    thumbnail = std::make_unique<Thumbnail> (*player);
    addAndMakeVisible (*thumbnail);

    // Registration waits until the buttons and player are there, because previewsChanged uses
    // them.
    previewSet.addCallback (this);
    lookAndFeelChanged();
}

PreviewComponent::AudioPreview::~AudioPreview()
{
    // The set, the timer and the player are disconnected first, so no callback arrives during the
    // teardown. The meter and thumbnail go before the player whose preview they show.
    previewSet.removeCallback (this);
    stopTimer (endWatchTimer);
    player->removeChangeListener (this);
    levelMeter = nullptr;
    volume = nullptr;
    thumbnail = nullptr;
    player->unloadFile();
    player = nullptr;
}

juce::Button& PreviewComponent::AudioPreview::getPlayButton() const noexcept       { return *playButton; }
juce::Button& PreviewComponent::AudioPreview::getStopButton() const noexcept       { return *stopButton; }
juce::Button& PreviewComponent::AudioPreview::getOptionsButton() const noexcept    { return *optionsButton; }

//==============================================================================
void PreviewComponent::AudioPreview::setFile (const juce::File& newFile)
{
    file = newFile == juce::File() ? AudioFile() : AudioFile (newFile);

    const auto text = file.getHash() != 0 && file.getFile().existsAsFile() ? getAudioFileDescription (file.getInfo()) : juce::String();
    // StringArray returns an empty string for an index out of range, so a missing file or a
    // one-line description clears the labels without a size check.
    const auto lines = juce::StringArray::fromTokens (text, "\n", {});
    firstLine.setText (lines[0], juce::dontSendNotification);
    secondLine.setText (lines[1], juce::dontSendNotification);

    thumbnail->setFile (file);

    // Auto-play starts at once here, without the delay the file list uses. Both branches end in
    // updateButtons, since startPreview calls it even when it cannot play.
    if (options.autoPlay)
        startPreview();
    else
        updateButtons();
}

bool PreviewComponent::AudioPreview::isPlayable() const
{
    // Uses the file list's rule, so both places agree on what can be played.
    return AudioFileList::isPlayable (file);
}

void PreviewComponent::AudioPreview::startPreview()
{
    auto* window = StripWindow::findFor (this);

    // Nothing is loaded off screen or outside an edit window, but the play button is still brought
    // up to date for the file just set.
    if (! isShowing() || window == nullptr || ! isPlayable())
    {
        updateButtons();
        return;
    }

    player->loadFile (file.getFile(), options.loop, &window->getEdit(), volume->slot);
    updateButtons();

    // Done after loadFile, so the new file is already in the player when the set restarts its
    // active previews.
    if (GlobalFunctions::getUserSetting (SettingKeys::retriggerPreview))
        previewSet.restartActivePreviews();

    startTimer (endWatchTimer, 100);

    auto* transport = player->getTransport();

    // The context belongs to the preview just loaded, so this must follow loadFile. With no
    // transport or context, the earlier meter is left in place.
    if (auto* context = transport != nullptr ? transport->getCurrentPlaybackContext() : nullptr)
    {
        // The frame lets go of the old meter before the assignment below destroys it, and receives
        // the new one afterwards.
        meterFrame.setContentComponent (nullptr);
        levelMeter = std::make_unique<LevelMeterComponent> (context->getLevelMeasurer(), TRANS ("Preview output levels"), true);
        meterFrame.setContentComponent (levelMeter.get(), 2);
        lookAndFeelChanged();
    }

    // With several side panels the properties panel offers "Play All" and "Stop All".
    if (window->getEditViewState().sidePanelsCount.get() > 1)
        window->getSelectionManager().selectOnly (&previewSet);
}

void PreviewComponent::AudioPreview::stopPreview()
{
    player->unloadFile();
    updateButtons();
}

bool PreviewComponent::AudioPreview::isPreviewing()
{
    // A player with nothing loaded may have no transport, and this reports false in that case.
    return player->getTransport() != nullptr && player->isPlaying();
}

void PreviewComponent::AudioPreview::previewsChanged()
{
    showPlayOrStopButton();
}

void PreviewComponent::AudioPreview::updateButtons()
{
    // Sets only whether play can be pressed; showPlayOrStopButton decides whether it is seen.
    playButton->setEnabled (isPlayable());
}

void PreviewComponent::AudioPreview::showPlayOrStopButton()
{
    // The player keeps a file exactly while it holds a preview.
    const bool loaded = player->getCurrentFile() != juce::File();
    playButton->setVisible (! loaded);
    stopButton->setVisible (loaded);
}

void PreviewComponent::AudioPreview::handleOptionsMenuResult (int item)
{
    options.apply (item, previewSet, *player);
}

//==============================================================================
void PreviewComponent::AudioPreview::timerCallback (int timerID)
{
    if (timerID != endWatchTimer)
        return;

    // Only a preview that does not loop is ended here, as a looping one passes the mark on every
    // round. The buttons are switched directly, without waiting for the player's change message.
    if (player->getProportion() >= endOfPreview && ! player->isLooping())
    {
        playButton->setVisible (true);
        stopButton->setVisible (false);
        stopTimer (endWatchTimer);
        player->unloadFile();
    }
}

void PreviewComponent::AudioPreview::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showPlayOrStopButton();
}

void PreviewComponent::AudioPreview::buttonClicked (juce::Button* b)
{
    // A disabled parent blocks the clicks too, even while the button itself is enabled.
    if (! b->isEnabled() || (getParentComponent() != nullptr && ! getParentComponent()->isEnabled()))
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
        // The component may be deleted while the asynchronous menu is open; the pointer is then
        // null and the choice is ignored.
        juce::Component::SafePointer<AudioPreview> safeThis (this);
        createOptionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton.get()), [safeThis] (int item)
        {
            if (safeThis != nullptr)
                safeThis->handleOptionsMenuResult (item);
        });
    }
}

//==============================================================================
void PreviewComponent::AudioPreview::resized()
{
    layOutPreviewStrip (getLocalBounds(), { meterFrame, *volume, *playButton, *stopButton, *optionsButton, *thumbnail, firstLine, secondLine });

    // A layout pass while hidden unloads the preview, so it does not keep sounding off screen.
    if (! isShowing())
        player->unloadFile();
}

// Also called directly by the constructor and after a new meter is attached, so the labels have
// their colours before any look-and-feel change.
void PreviewComponent::AudioPreview::lookAndFeelChanged()
{
    firstLine.setColour (juce::Label::textColourId, textColour);
    secondLine.setColour (juce::Label::textColourId, textColour);
}

/*
 * Shows an audio clip on its lane and lets the user edit it there. objectChanged brings the child
 * components into line with the clip's state, resized places them, and updatePosition follows
 * scrolling and zooming. paint picks one kind of content (a message, bare loop lines, take lanes
 * or one waveform) and puts fades and the name on top. mouseDown decides between dragging a loop
 * line, auditioning and the base class's gestures, and the later mouse calls follow that choice
 * through loopLineIndex and isPreviewing. Drawing and hit testing share one clip time, in seconds
 * from the clip's start.
 */
#include "AudioStripBase.h"
#include "../ClipEffectsEditor.h"
#include "../CompEditor.h"
#include "../../PreviewManager.h"
#include "AudioStripFadeDragger.h"
#include "MelodyneButton.h"
#include "StripComponentButtons.h"
#include "TakesButton.h"
#include "../EditDrawing.h"
#include "../TrackItemHolder.h"
#include "../../ColourVariables.h"
#include "../../FervalineLookAndFeelMethods.h"
#include "../../PredefinedGraphics.h"
#include "../../RenderingHelpers.h"
#include "../../plugins/FilterComponent.h"
#include "../../plugins/FilterDragSource.h"

#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveCompManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

using namespace fervaline_engine;

namespace
{
    // While the clip's state has a child node of this type the effects editor may exist;
    // ClipEffectsDeleter watches for its removal.
    const juce::Identifier effectsType ("EFFECTS");

    bool userFlag (const UserSetting& key)
    {
        return static_cast<bool> (GlobalFunctions::getUserSetting (key));
    }

    bool waveformsShown()   { return userFlag (SettingKeys::waveformsVisible); }
}

//==============================================================================
AudioStripBase::AudioStripBase (AudioClipBase& c, SelectionManager& sm)
    : StripComponent (c, sm), clip (&c), waveClip (dynamic_cast<WaveAudioClip*> (&c)),
      repainter (std::make_unique<StripRepainter> (*this))
{
    // Calls made in a constructor reach this class's own overrides, not those of a class derived
    // from it. A derived strip has to do its own first update.
    updateThumbnail();

    if (isShownSelected())
        selectionStatusChanged();

    objectChanged();
}

AudioStripBase::~AudioStripBase()
{
    // The strip preview keeps this strip; it must not outlive it (the window closing at quit).
    if (auto* previews = PreviewManager::getInstanceWithoutCreating(); previews != nullptr && previews->getPreviewedStrip() == this)
        previews->deleteStripPreview();

    // The children go before StripComponent's destructor deletes whatever children are left.
    clipEffectsDeleter = nullptr;
    clipEffectsEditor = nullptr;
    takeThumbnails.clear();
    takeHashes.clear();
    compEditor = nullptr;
    melodyneButton = nullptr;
    takesButton = nullptr;
    filterComponents.clear();
    markerTimes.clear();
    transportHold = nullptr;
    // Ends the timer, whose callback reads the clip and repaints this strip.
    repainter = nullptr;
    thumbnail = nullptr;
    fadeOutDragger = nullptr;
    fadeInDragger = nullptr;
}

bool AudioStripBase::showsTakes() const
{
    // The flag first: finding the takes searches the clip's state on every layout.
    return clip->isShowingTakes() && clip->hasAnyTakes();
}

//==============================================================================
void AudioStripBase::updateThumbnail()
{
    // Leaves one of three results: no thumbnail and no message for a missing source, a thumbnail
    // for a readable file (none while waveforms are switched off), or a bracketed message for a
    // file that exists but can't be read. paint tells these apart by the message and the null
    // thumbnail.
    auto file = clip->getAudioFile();

    if (! file.getFile().existsAsFile() && clip->usesSourceFile())
    {
        // The source is gone (or the path names a directory): "File missing" is drawn instead.
        thumbnail = nullptr;
        message.clear();
        return;
    }

    if (file.getHash() != 0 && file.getSampleRate() > 0.0)
    {
        if (waveformsShown())
        {
            // With the takes shown, the top lane draws the clip's audio file as it is; otherwise
            // the strip shows what is played, which may be a rendered proxy. drawWaveformSection
            // makes the same distinction when it converts times, so the two have to change
            // together.
            auto shown = showsTakes() ? clip->getAudioFile() : clip->getPlaybackFile();

            // An existing thumbnail is given the new file instead of being replaced, so
            // drawWaveformSection still has something to draw, in a fainter colour, while the
            // summary is stale.
            if (thumbnail != nullptr)
                thumbnail->setNewFile (shown);
            else
                thumbnail = std::make_unique<SmartThumbnail> (shown, *this, &clip->edit);

            // The timer repaints the strip until the clip has no render message left, which keeps
            // the progress in the name moving.
            if (clip->needsRender())
                repainter->start();
        }
        else
        {
            thumbnail = nullptr;
        }

        message.clear();
        return;
    }

    thumbnail = nullptr;

    if (clip->usesSourceFile())
        message = "(" + TRANS ("Can't read this file") + ")";
    else if (auto text = clip->getClipMessage(); text.isNotEmpty())
        message = "(" + text + ")";
    else
        message.clear();

    if (clip->needsRender())
        repainter->start();
}

void AudioStripBase::selectionStatusChanged()
{
    StripComponent::selectionStatusChanged();
    updateClipEffectsDisplayTime();

    if (isShownSelected())
    {
        // The loop runs over the addresses of the two members, so one body can fill either, and
        // comparing the address tells FadeDragger which side it serves. A handle that exists
        // already is kept.
        for (auto* handle : { &fadeInDragger, &fadeOutDragger })
        {
            if (*handle == nullptr)
                *handle = std::make_unique<FadeDragger> (*this, handle == &fadeInDragger);

            addAndMakeVisible (handle->get());
        }
    }
    else
    {
        // Unselected strips have no handles at all, which is why positionFadeDraggers returns
        // early on null.
        fadeInDragger = nullptr;
        fadeOutDragger = nullptr;

        if (! clip->getRescaledMarkPoints().isEmpty())
            repaint();
    }

    resized();
}

void AudioStripBase::objectChanged()
{
    StripComponent::objectChanged();

    // Kept as a copy so that painting needn't ask the clip for them. A change of the setting shows
    // once objectChanged runs again.
    if (userFlag (SettingKeys::waveformMarkersVisible))
        markerTimes = clip->getRescaledMarkPoints();
    else
        markerTimes.clear();

    updateFilterComponents();

    if (! clip->hasAnyTakes())
    {
        takesButton = nullptr;
    }
    else if (takesButton == nullptr)
    {
        takesButton = std::make_unique<TakesButton> (*this);
        addAndMakeVisible (*takesButton);
    }

    // Has to come after the takes button was made: a new editor is added on top, and
    // updateCompEditor then lifts the button over it.
    updateCompEditor();

    // The clip-effects editor lives while the clip shows its effects.
    const bool effectsShown = clip->state.getChildWithName (effectsType).isValid()
                                && clip->getEffectsVisible() && clip->canUseProxy();

    if (! effectsShown)
    {
        clipEffectsDeleter = nullptr;
        clipEffectsEditor = nullptr;
    }
    else
    {
        // May leave the editor null when the clip has no effect list yet; updatePosition tries
        // again on later layouts.
        makeClipEffectsEditorIfNeeded();

        if (clipEffectsEditor != nullptr)
        {
            clipEffectsEditor->setVisible (true);
            clipEffectsEditor->toFront (false);
        }
    }

    // The blocks fade while the effects editor lies over them.
    for (auto* block : filterComponents)
        block->setAlpha (clipEffectsEditor != nullptr ? 0.5f : 1.0f);

    // The layout waits until the children above exist or are gone, because it depends on them: an
    // effects editor, for one, hides the fade handles.
    resized();
    updateThumbnail();
}

// Compares the blocks with the clip's plug-ins by identity and position, so a mere change of order
// counts as a change too. A clip without a plug-in list is treated as having no plug-ins.
bool AudioStripBase::filterComponentsNeedUpdate() const
{
    auto* list = clip->getPluginList();
    const auto filters = list != nullptr ? list->getFilters() : juce::Array<AudioFilter*>();

    if (filters.size() != filterComponents.size())
        return true;

    for (int i = 0; i < filters.size(); ++i)
    {
        auto* block = dynamic_cast<FilterComponent*> (filterComponents.getUnchecked (i));

        if (block == nullptr || block->getFilter() != filters.getUnchecked (i))
            return true;
    }

    return false;
}

void AudioStripBase::updateFilterComponents()
{
    // objectChanged runs for changes of many kinds. Without this test each of them would delete
    // and rebuild the blocks, including one the user is working with.
    if (! filterComponentsNeedUpdate())
        return;

    filterComponents.clear();

    if (auto* list = clip->getPluginList())
    {
        for (auto* f : list->getFilters())
        {
            auto block = createFilterComponent (*f, getSelectionManager());
            block->setTrack (clip->getTrack());
            addAndMakeVisible (*block);
            // release() hands the block over to filterComponents; its place in that array must
            // match the plug-in's place in the list.
            filterComponents.add (block.release());
        }
    }
}

void AudioStripBase::layOutFilterComponents()
{
    const int width = getWidth(), height = getHeight();
    // Blocks sit near the bottom edge but not above pixel 20 on a selected strip, or 3 otherwise.
    // At height 100, y is 62 and a block gets its full 30 pixels; a selected strip of height 40
    // has y 20 and leaves 12. At height 34 just 6 would be left, so the blocks are hidden.
    const int y = juce::jmax (height - 38, isShownSelected() ? 20 : 3);

    // From the right edge leftwards, 40 pixels apart: the 46-pixel blocks overlap by 6.
    for (int k = 1; k <= filterComponents.size(); ++k)
    {
        // Counted from the end, so the last plug-in stands rightmost: its block begins at width -
        // 48 and the one before it at width - 88.
        auto* block = filterComponents.getUnchecked (filterComponents.size() - k);
        const bool shown = width > 16 && height - 8 - y > 6;
        block->setVisible (shown);

        if (shown)
            block->setBounds (width - 8 - 40 * k, y, 46, juce::jmin (height - 8 - y, 30));
    }
}

void AudioStripBase::makeClipEffectsEditorIfNeeded()
{
    auto* list = clip->getClipEffects();
    auto* view = getEditViewState();

    if (list == nullptr || view == nullptr)
        return;

    // A new list (the EFFECTS node was replaced) needs an editor of its own.
    if (auto* existing = dynamic_cast<ClipEffectsEditor*> (clipEffectsEditor.get());
          existing != nullptr && existing->getClipEffects() == list)
        return;

    setClipEffectsEditor (std::make_unique<ClipEffectsEditor> (*view, *list));
    updateClipEffectsDisplayTime();
}

void AudioStripBase::updateClipEffectsDisplayTime()
{
    if (auto* editor = dynamic_cast<ClipEffectsEditor*> (clipEffectsEditor.get()))
        editor->setDisplayTime (getVisibleSourceRange (0, getWidth()));
}

void AudioStripBase::setClipEffectsEditor (std::unique_ptr<juce::Component> editor)
{
    // The old listener goes before the editor it watches over. A new one is made only together
    // with a new editor, so there is never a deleter without something to delete at this point.
    clipEffectsDeleter = nullptr;
    clipEffectsEditor = std::move (editor);

    if (clipEffectsEditor != nullptr)
    {
        addAndMakeVisible (*clipEffectsEditor);
        clipEffectsDeleter = std::make_unique<ClipEffectsDeleter> (*this);
    }

    // Besides placing the editor, this hides the fade handles while there is one and brings them
    // back once it is gone.
    resized();
}

//==============================================================================
void AudioStripBase::resized()
{
    StripComponent::resized();
    layOutFilterComponents();
    positionFadeDraggers();

    if (takesButton != nullptr)
    {
        takesButton->setVisible (getHeight() > 40);
        takesButton->setBounds (getWidth() - 18, getHeight() - 17, 14, 14);
    }

    layOutCompEditor();

    if (clipEffectsEditor != nullptr)
        clipEffectsEditor->setBounds (getLocalBounds().withTrimmedTop (16));

    // The button exists only while the clip uses Melodyne and there is room for it. It is at most
    // 100 pixels wide and keeps 5 free on either side: 80 wide on a strip of 90.
    if (clip->isUsingMelodyne() && getHeight() > 40 && getWidth() > 80)
    {
        if (melodyneButton == nullptr)
        {
            melodyneButton = std::make_unique<MelodyneButton> (*clip);
            addAndMakeVisible (*melodyneButton);
        }

        melodyneButton->setBounds (getLocalBounds().withSizeKeepingCentre (juce::jmin (getWidth() - 10, 100), 16));
    }
    else
    {
        melodyneButton = nullptr;
    }
}

void AudioStripBase::positionFadeDraggers()
{
    if (fadeInDragger == nullptr || fadeOutDragger == nullptr)
        return;

    const bool shown = getWidth() >= minWidthForHandles && clipEffectsEditor == nullptr;
    fadeInDragger->setVisible (shown);
    fadeOutDragger->setVisible (shown);

    const double span = visibleEnd - visibleStart;
    auto clipTimeToX = [this, span] (double t)
    {
        // Clip time to pixels: visibleStart - itemStart is the clip time at the left edge. For a
        // clip at 10 s, shown from 12 to 16 s over 400 pixels, a fade-in of 3 s ends at (3 - 2) *
        // 400 / 4 = 100. An empty span gives 0 instead of a division by zero.
        return span > 0.0 ? juce::roundToInt ((t - (visibleStart - itemStart)) * getWidth() / span) : 0;
    };

    const int xIn = clipTimeToX (clip->getFadeIn());
    // The handle's right edge, not its left, marks where the fade-out starts, so both handles lie
    // inside the unfaded part of the clip.
    const int xOut = clipTimeToX (clip->getLength() - clip->getFadeOut()) - fadeHandleSize;
    auto* bar = getButtons();
    const int top = (bar != nullptr && bar->isVisible() ? buttonBarHeight : 0) + 1;

    // Crossing fades swap the handles rather than stack them.
    fadeInDragger->setBounds (juce::jmin (xIn, xOut), top, fadeHandleSize, fadeHandleSize);
    fadeOutDragger->setBounds (juce::jmax (xIn, xOut), top, fadeHandleSize, fadeHandleSize);
}

void AudioStripBase::updatePosition (TrackItemHolder& lane)
{
    StripComponent::updatePosition (lane);
    positionFadeDraggers();

    // The clip's effect list is made after the EFFECTS node arrives, so a later layout may be
    // the first to find it.
    if (clipEffectsEditor == nullptr && clip->getEffectsVisible() && clip->canUseProxy())
        makeClipEffectsEditorIfNeeded();

    updateClipEffectsDisplayTime();

    // Showing the takes resizes the track rather than changing the clip: the layout brings the
    // editor. Otherwise a layout only tells the editor what it shows (no file checks per scroll).
    const bool editorShown = compEditor != nullptr && compEditor->isVisible();

    // Compares what is on screen with what the clip asks for, and does the full update only when
    // they differ.
    if (editorShown != showsTakes())
    {
        updateCompEditor();
    }
    else if (editorShown)
    {
        const auto shown = getVisibleSourceRange (0, getWidth());
        compEditor->setVisibleRange (shown.getStart(), shown.getEnd());
    }
}

void AudioStripBase::updateCompEditor()
{
    // Three cases follow. Without takes or a comp manager the editor is deleted; with takes that
    // aren't shown it is kept but hidden; with takes shown it is made if need be, placed and given
    // its range. The take thumbnails exist in the last case only.
    auto* comps = waveClip != nullptr ? waveClip->getCompManager() : nullptr;

    if (! clip->hasAnyTakes() || comps == nullptr)
    {
        compEditor = nullptr;
        takeThumbnails.clear();
        takeHashes.clear();
        return;
    }

    if (! showsTakes())
    {
        if (compEditor != nullptr)
            compEditor->setVisible (false);

        takeThumbnails.clear();
        takeHashes.clear();
        return;
    }

    // A new manager (the takes were replaced and came back) needs an editor of its own.
    if (compEditor == nullptr || &compEditor->getCompManager() != comps)
    {
        compEditor = std::make_unique<CompEditor> (*this, *comps, false);
        addChildComponent (*compEditor);

        // The takes button stays clickable over the editor.
        if (takesButton != nullptr)
            takesButton->toFront (false);
    }

    compEditor->updateWarning();
    compEditor->setVisible (true);
    // A hidden editor isn't given new ranges by updatePosition, so its bounds and range are set
    // afresh here.
    layOutCompEditor();
    const auto shown = getVisibleSourceRange (0, getWidth());
    compEditor->setVisibleRange (shown.getStart(), shown.getEnd());
    updateTakeThumbnails();
}

void AudioStripBase::layOutCompEditor()
{
    if (compEditor == nullptr)
        return;

    auto* bar = getButtons();
    const bool barShown = bar != nullptr && bar->isVisible() && isShownSelected();
    // Starts 2 pixels above the lower edge of the button bar, the same overlap that paint allows
    // for when it moves its top down.
    compEditor->setBounds (getLocalBounds().withTrimmedTop (barShown ? buttonBarHeight - 2 : 0));
}

void AudioStripBase::updateTakeThumbnails()
{
    auto* comps = waveClip != nullptr ? waveClip->getCompManager() : nullptr;
    // The takes come before the comps in the manager's numbering, so the index of the first comp
    // is also the number of takes.
    const int numTakes = comps != nullptr ? comps->findIndexOfFirstComp() : 0;

    while (takeThumbnails.size() > numTakes)
    {
        // takeThumbnails and takeHashes run in parallel, one entry per take lane, and must grow
        // and shrink together.
        takeThumbnails.removeLast();
        takeHashes.removeLast();
    }

    for (int i = 0; i < numTakes; ++i)
    {
        const auto file = comps->getTakeFile (i);
        const bool readable = file.getHash() != 0 && file.getFile().existsAsFile() && file.getSampleRate() > 0.0;
        // Hash 0 marks a lane whose file can't be read; its thumbnail is null and paintTakes
        // writes "File missing" there. Once the file can be read the hash differs from 0, and the
        // lane gets its thumbnail on the next update.
        const auto hash = readable ? file.getHash() : 0;

        // A lane whose file stayed keeps its thumbnail.
        if (i < takeThumbnails.size() && takeHashes[i] == hash)
            continue;

        auto* thumb = readable ? new SmartThumbnail (file, *this, &clip->edit) : nullptr;

        if (i < takeThumbnails.size())
        {
            takeThumbnails.set (i, thumb);
            takeHashes.set (i, hash);
        }
        else
        {
            takeThumbnails.add (thumb);
            takeHashes.add (hash);
        }
    }
}

void AudioStripBase::paintTakes (juce::Graphics& g, juce::Rectangle<int> area, int top, int top0, int contentHeight)
{
    auto* comps = waveClip->getCompManager();
    // The lanes share the height below the button bar: one for the clip's own audio and one per
    // take. With height 120, top and top0 both 6 and three takes this is (12 - 6 + 114) / 4 = 30.
    // A visible bar makes top larger, which narrows the lanes to fit under it.
    const float laneHeight = (float) (2 * top0 - top + contentHeight) / (float) (comps->findIndexOfFirstComp() + 1);
    const int progress = (int) (comps->getRenderProgress() * 100.0f);

    // The progress text appears for 0 to 99 per cent; a negative value or a finished render shows
    // none.
    if (progress >= 0 && progress < 100)
        drawMessage (g, TRANS ("Building comp") + ": " + juce::String (progress) + "%",
                     getLocalBounds().withHeight (juce::roundToInt (laneHeight)));

    if (thumbnail != nullptr)
        drawThumbnail (g, *clip, *thumbnail, area, top - top0, juce::roundToInt (laneHeight));

    juce::RectangleList<int> separators;

    for (int i = 0; i < takeThumbnails.size(); ++i)
    {
        // Lane 0 belongs to the clip's own audio, so take i goes into lane i + 1: at 30, 60 and 90
        // in the example above. Rounding each position from the exact height keeps the errors from
        // adding up over many lanes.
        const int y = juce::roundToInt ((float) (i + 1) * laneHeight) - top0 + top;

        if (auto* t = takeThumbnails.getUnchecked (i))
            drawThumbnail (g, *clip, *t, area, y, juce::roundToInt (laneHeight));
        else
            drawMessage (g, "(" + TRANS ("File missing") + ")", getLocalBounds().withY (y).withHeight (juce::roundToInt (laneHeight)));

        separators.addWithoutMerging ({ 0, juce::roundToInt (laneHeight) + y - 1, getWidth(), 1 });
    }

    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.fillRectList (separators);
}

//==============================================================================
int AudioStripBase::getLoopLineIndexAt (int x) const
{
    // Gives the number of the loop boundary near x, counted from 1, or -1. dragLoopLine divides by
    // this number, so the start of the first pass, number 0, must never be returned.
    const double length = clip->getLength();
    const double loopLength = clip->getLoopLength();
    const int width = getWidth();

    if (loopLength > 0.0)
    {
        const double offset = clip->getOffset();

        for (int i = 0;; ++i)
        {
            // Boundary i lies i loop lengths after the source start, which is itself offset
            // seconds before the clip's start. With a loop of 2 s and an offset of 0.5 s, boundary
            // 1 is at 1.5 s and boundary 2 at 3.5 s.
            const double t = -offset + i * loopLength;

            if (t >= length)
                break;

            const double bx = itemTimeToX (t);

            // The boundaries come in rising order, so the search can stop at the first one beyond
            // reach. A hit lies from 4 pixels left of x to just under 4 pixels right of it.
            if (bx >= juce::jmin (x + 4, width))
                break;

            if (i > 0 && bx >= x - 4)
                return i;
        }

        return -1;
    }

    const double loopBeats = clip->getLoopLengthBeats();

    if (loopBeats > 0.0)
    {
        const double offsetBeats = clip->getLoopStartBeats();
        // The extra one makes up for the loop start offset. A clip of 8 beats with a loop of 3 and
        // an offset of 2 has lines at beats 1, 4 and 7; rounding 8 / 3 up to 3 would end the loop
        // below after the second.
        const int count = (int) std::ceil ((clip->getEndBeat() - clip->getStartBeat()) / loopBeats) + 1;

        for (int k = 1; k < count; ++k)
            if (std::abs (x - beatOffsetToX (k * loopBeats - offsetBeats)) <= 2)
                return k;
    }

    return -1;
}

juce::Range<double> AudioStripBase::getVisibleSourceRange (int x0, int x1) const
{
    auto* lane = getLane();

    // Without a lane or a width there is no scale to work with. Callers get an empty range, for
    // which drawChannels draws nothing.
    if (lane == nullptr || lane->getWidth() <= 0 || getWidth() <= 0)
        return {};

    // Seconds per pixel of the lane.
    const double q = lane->getVisibleLength() / lane->getWidth();

    if (! (q > 0.0))
        return {};

    // Both ends are rounded to whole lane pixels, so the waveform is sampled on the same grid
    // however the lane is scrolled. At 0.01 s per pixel, 2.004 s becomes 2.00 s. The result is
    // clip time; offset and speed are applied by the callers that need source time.
    const double start = std::floor ((visibleStart - itemStart) / q + 0.5) * q;
    const double end = std::floor ((visibleEnd - itemStart) / q + 0.5) * q;
    const double step = (end - start) / getWidth();
    const double a = start + x0 * step;

    return { a, juce::jmax (start + x1 * step, a) };
}

double AudioStripBase::mouseXToItemTime (int x) const
{
    return xToItemTime (x);
}

double AudioStripBase::snapLoopTime (double t, const juce::ModifierKeys& mods) const
{
    if (auto* view = getEditViewState())
    {
        const bool invert = mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
        // The view snaps times of the edit, so the clip's start is added for the call and taken
        // off again.
        return view->getSnappedTime (itemStart + t, invert) - itemStart;
    }

    return t;
}

//==============================================================================
void AudioStripBase::mouseMove (const juce::MouseEvent& e)
{
    const bool over = getWidth() > 16 && getLoopLineIndexAt (e.x) >= 0;

    // Acts on changes only, so moving within or outside a line's reach doesn't set the cursor each
    // time.
    if (over != mouseOverLoopLine)
    {
        mouseOverLoopLine = over;
        updateMouseCursor();
    }
}

juce::MouseCursor AudioStripBase::getMouseCursor()
{
    if (mouseOverLoopLine)
        return juce::MouseCursor::LeftRightResizeCursor;

    return StripComponent::getMouseCursor();
}

juce::String AudioStripBase::getTooltip()
{
    if (mouseOverLoopLine)
        return TRANS ("Drag here to change the loop length (hold down ctrl to slip the loop contents)") + "$loopline";

    return StripComponent::getTooltip();
}

void AudioStripBase::mouseDown (const juce::MouseEvent& e)
{
    // Released first on purpose: assigning straight away would create the new hold while the old
    // one still exists.
    transportHold = nullptr;
    transportHold = std::make_unique<TransportControl::ScopedRebuildHold> (clip->edit.getTransport());

    // Very narrow strips offer no loop lines to grab, so a press there goes to the audition or the
    // base class.
    loopLineIndex = getWidth() < minWidthForHandles ? -1 : getLoopLineIndexAt (e.x);

    // A multiple click wins over a loop line. Whichever way this goes, loopLineIndex >= 0 and
    // isPreviewing are never both set, which mouseDrag and mouseUp count on.
    if (e.getNumberOfClicks() > 1 || loopLineIndex < 0)
    {
        loopLineIndex = -1;
        isPreviewing = e.getNumberOfClicks() > 1 && ! e.mouseWasDraggedSinceMouseDown();

        if (isPreviewing)
        {
            previewAt (e);
            return;
        }

        StripComponent::mouseDown (e);
        return;
    }

    isPreviewing = false;

    // A new transaction, so that undoing the steps of this drag never undoes what came before.
    clip->edit.getUndoManager().beginNewTransaction();
    timeAtMouseDown = mouseXToItemTime (e.x);
    // Decided once per drag: a plain drag changes the loop length, one begun with a modifier held
    // slides the source under the loop. Pressing or letting go of a key later affects the snapping
    // but not this choice.
    changeLoopLength = ! (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown());
}

void AudioStripBase::dragLoopLine (const juce::MouseEvent& e)
{
    const double t = snapLoopTime (mouseXToItemTime (e.x), e.mods);
    auto& um = clip->edit.getUndoManager();

    // Each step first takes back the one before, so the loop values read below are those from the
    // mouse press and the drag doesn't build on its own results. The first step has nothing to
    // undo. This depends on mouseDown having opened a new transaction.
    if (um.getNumActionsInCurrentTransaction() > 0)
        um.undoCurrentTransactionOnly();

    if (changeLoopLength)
    {
        // Solves the boundary formula for the length: boundary k is at k * length - offset.
        // Pulling boundary 2 to 3.5 s with an offset of 0.5 s gives (0.5 + 3.5) / 2 = 2 s.
        // minLoopLength stops a drag to the far left from making the loop vanish.
        const double length = juce::jmax (minLoopLength, (clip->getOffset() + t) / loopLineIndex);
        clip->setLoopRange (juce::Range<double>::withStartAndLength (clip->getLoopStart(), length));
    }
    else
    {
        // Moving the mouse right brings earlier material under it. With the loop start at 1.0 s, a
        // drag from 3.0 to 3.5 s moves it to 0.5 s; it can't go below the beginning of the source.
        const double start = juce::jmax (0.0, timeAtMouseDown + clip->getLoopStart() - t);
        clip->setLoopRange (juce::Range<double>::withStartAndLength (start, juce::jmax (clip->getLoopLength(), minLoopLength)));
    }
}

void AudioStripBase::previewAt (const juce::MouseEvent& e)
{
    auto* previews = PreviewManager::getInstance();

    if (previews == nullptr)
        return;

    if (getLocalBounds().contains (e.getPosition()))
    {
        // Called again for every step of the drag, so the audition follows the mouse. Outside the
        // strip it is dropped, but not when another strip has taken over the preview.
        previews->setStripToPreview (this);
        previews->startPreviewAt (xToTime (e.x));
    }
    else if (previews->getPreviewedStrip() == this)
    {
        previews->deleteStripPreview();
    }
}

void AudioStripBase::mouseDrag (const juce::MouseEvent& e)
{
    if (loopLineIndex >= 0)
    {
        dragLoopLine (e);
        return;
    }

    if (isPreviewing)
    {
        previewAt (e);
        return;
    }

    StripComponent::mouseDrag (e);
}

void AudioStripBase::mouseUp (const juce::MouseEvent& e)
{
    // Before the early returns, so that the hold ends whichever gesture was running.
    transportHold = nullptr;

    if (loopLineIndex >= 0)
    {
        loopLineIndex = -1;
        clip->edit.startUndoTransactionTimer();
        return;
    }

    if (isPreviewing)
    {
        isPreviewing = false;

        // The audition plays on from where the drag ended.
        if (auto* previews = PreviewManager::getInstanceWithoutCreating())
            previews->endDrag();

        return;
    }

    StripComponent::mouseUp (e);
}

//==============================================================================
bool AudioStripBase::isInterestedInDragSource (const SourceDetails& details)
{
    return FilterDragSource::fromDescription (details.description) != nullptr;
}

void AudioStripBase::itemDragEnter (const SourceDetails&)
{
    isDragOver = true;
    repaint();
}

void AudioStripBase::itemDragExit (const SourceDetails&)
{
    isDragOver = false;
    repaint();
}

void AudioStripBase::itemDropped (const SourceDetails& details)
{
    clip->edit.startUndoTransactionTimer();

    if (auto* source = FilterDragSource::fromDescription (details.description))
    {
        // The callback captures this reference, so the drag source stays alive for as long as the
        // callback does, even if that is longer than this method runs.
        juce::ReferenceCountedObjectPtr<FilterDragSource> keep (source);

        FilterDragSource::runDrop (*this, *source, [this, keep]
        {
            addDroppedFilter (keep->getFilter (clip->edit, 0, true));
        });
    }

    // The toolkit may not call itemDragExit after a drop, so the highlight is cleared here as
    // well.
    isDragOver = false;
    repaint();
    clip->edit.startUndoTransactionTimer();
}

void AudioStripBase::addDroppedFilter (const AudioFilter::Ptr& filter)
{
    auto* list = clip->getPluginList();

    if (filter == nullptr || list == nullptr || clip->getTrack() == nullptr)
        return;

    // The text is the clip's reason for refusing. It is checked before the freeze is touched, so a
    // refused plug-in doesn't cost the track its frozen render.
    if (auto objection = clip->canAddClipPlugin (filter.get()); objection.isNotEmpty())
    {
        ApplicationServices::get().showBubbleMessageAt (objection, this, getLocalBounds(), 0);
        return;
    }

    // A frozen render would go on playing the clip without its new plug-in.
    if (auto* track = dynamic_cast<AudioTrack*> (clip->getTrack()))
        track->invalidateFreeze();

    list->insertFilterAndSelect (filter, -1, &getSelectionManager());
}

//==============================================================================
void AudioStripBase::StripRepainter::timerCallback()
{
    // The repaint below still happens on the last tick; without it the finished render's final
    // message would stay on screen.
    if (strip.clip->getRenderMessage().isEmpty())
        stopTimer();

    strip.repaint();
}

// Holds a ValueTree of its own because JUCE registers listeners with the ValueTree object they
// were added to; the destructor has to remove itself from this same one.
AudioStripBase::ClipEffectsDeleter::ClipEffectsDeleter (AudioStripBase& s)
    : strip (s), clipState (s.clip->state)
{
    clipState.addListener (this);
}

AudioStripBase::ClipEffectsDeleter::~ClipEffectsDeleter()
{
    clipState.removeListener (this);
}

void AudioStripBase::ClipEffectsDeleter::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The callback also reports removals further down the tree, so the parent is compared to let
    // only the clip's own effects node count.
    if (parent == clipState && child.hasType (effectsType))
    {
        // Only the editor goes. The deleter is the object whose callback is running, so it stays
        // until objectChanged or setClipEffectsEditor drops it.
        strip.clipEffectsEditor = nullptr;
        strip.resized();
    }
}

//==============================================================================
juce::Colour AudioStripBase::getWaveformColour (bool asSelected)
{
    if (auto* lf = EditDrawing::findLookAndFeel (*this))
        return lf->getWaveformColour (clip->getColour(), asSelected, clip->isMuted());

    return laneText.withAlpha (asSelected ? 0.8f : 0.4f);
}

void AudioStripBase::paint (juce::Graphics& g)
{
    TrackItemComponent::paint (g);

    if (isDragOver)
        g.fillAll (red.withMultipliedAlpha (0.5f));

    const int width = getWidth(), height = getHeight();

    if (width < minWidthForDrawing)
        return;

    // A twentieth of the height as margin, and 2 pixels wherever that comes to less than 3: a
    // height of 100 gives 5, a height of 50 gives 2.
    int top = height / 20;

    if (top < 3)
        top = 2;

    // Keeps the margin as it is without the button bar, since top may move down below. paintTakes
    // needs both to work out its lanes.
    const int top0 = top;
    const int contentHeight = height - top0;
    auto* bar = getButtons();
    const bool barShown = bar != nullptr && bar->isVisible() && isShownSelected();

    if (contentHeight >= 15)
    {
        auto area = g.getClipBounds().expanded (1, 0);

        if (barShown)
            top = bar->getHeight() + top - 2;

        // The order of the cases matters: a message means there is no waveform to draw, and the
        // effects editor covers whatever would be drawn beneath it.
        if (message.isNotEmpty())
        {
            if (contentHeight > 35)
            {
                g.setColour (quantiseToPaletteColour (clip->getColour()).contrasting (0.5f));
                g.setFont (13.0f);
                g.drawFittedText (message, 0, 0, width, contentHeight, juce::Justification::centred, 1, 1.0f);
            }
        }
        else if (! waveformsShown() || clipEffectsEditor != nullptr)
        {
            if (clip->getLoopLength() > 0.0)
                drawLoopLines (g, *clip, area.getX(), area.getRight());
            else
                drawBeatLoopLines (g, *clip, area.getX(), area.getRight());

            thumbnail = nullptr;
        }
        else if (compEditor != nullptr && compEditor->isVisible() && showsTakes())
        {
            paintTakes (g, area, top, top0, contentHeight);
            drawMarkers (g, (float) (top + 2));
        }
        else
        {
            // While a render is still due, a null thumbnail doesn't mean that the file is missing,
            // so nothing is written.
            if (thumbnail != nullptr)
                drawThumbnail (g, *clip, *thumbnail, area, top, contentHeight - top);
            else if (! clip->needsRender())
                drawMessage (g, "(" + TRANS ("File missing") + ")", getLocalBounds());

            drawMarkers (g, (float) (top + 2));
        }

        if (clipEffectsEditor == nullptr)
            drawFades (g, *clip, area, isShownSelected() ? (float) top : 0.0f);
    }

    auto name = clip->getName();

    // Takes are numbered from 0 in the clip and from 1 for the user.
    if (clip->hasAnyTakes())
        name << " [take " << (clip->getCurrentTake() + 1) << "]";

    // A thumbnail still being built takes precedence over the clip's render message, and both
    // replace the name. A progress of 0.5 reads "Rendering: 50%", anything under one per cent
    // "Rendering...".
    if (thumbnail != nullptr && thumbnail->getShownProgress() > 0.0f && thumbnail->isSummaryStale())
    {
        const int percent = (int) (thumbnail->getShownProgress() * 100.0f);
        name = TRANS ("Rendering") + (percent < 1 ? juce::String ("...") : ": " + juce::String (percent) + "%");
    }
    else if (auto renderText = clip->getRenderMessage(); renderText.isNotEmpty())
    {
        name = renderText;
    }

    if (! clip->isGrouped() && userFlag (SettingKeys::clipNamesVisible) && height > buttonBarHeight)
    {
        juce::Path icon;

        if (clip->isLinked())
            icon = PredefinedGraphics::getInstance().linkShape;

        drawClipName (g, name, waveformsShown(), icon);
    }
}

void AudioStripBase::drawClipName (juce::Graphics& g, const juce::String& name, bool withBackground, const juce::Path& icon)
{
    auto colour = quantiseToPaletteColour (clip->getColour());
    getLabel().paint (g, *this, name, withBackground, icon.isEmpty() ? nullptr : &icon, colour);
}

void AudioStripBase::drawMessage (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r)
{
    if (getHeight() < 36)
        return;

    g.setColour (quantiseToPaletteColour (clip->getColour()).contrasting (1.0f));
    g.setFont (juce::Font (13.0f, juce::Font::italic));
    g.drawFittedText (text, r, juce::Justification::centred, 1, 1.0f);
}

void AudioStripBase::paintContentsInArea (juce::Graphics& g, int x, int y, int, int height)
{
    if (thumbnail == nullptr)
        return;

    // Draws the full width shifted by x, so the waveform can appear away from the strip's own
    // position. Loop lines are left out because they are placed in the strip's coordinates and
    // ignore the shift.
    drawWaveformSection (g, *clip, *thumbnail, getWaveformColour (false).withMultipliedAlpha (2.0f),
                         0, getWidth(), y, height, x, false);
}

//==============================================================================
void AudioStripBase::drawThumbnail (juce::Graphics& g, AudioClipBase& c, FervalineThumbnail& thumb,
                                    juce::Rectangle<int> area, int y, int height)
{
    juce::RectangleList<int> covered, visible;
    getVisibleAndCoveredAreas (covered, visible);

    auto drawParts = [&] (const juce::RectangleList<int>& parts, juce::Colour colour)
    {
        for (auto& r : parts)
        {
            // Cuts each part down to the area being repainted, so a small repaint doesn't draw the
            // whole waveform.
            const int x0 = juce::jmax (area.getX(), r.getX());
            const int x1 = juce::jmin (area.getRight(), r.getRight());

            if (x1 > x0)
                drawWaveformSection (g, c, thumb, colour, x0, x1, y, height, 0, true);
        }
    };

    drawParts (visible, getWaveformColour (true));
    drawParts (covered, getWaveformColour (false));
}

void AudioStripBase::drawWaveformSection (juce::Graphics& g, AudioClipBase& c, FervalineThumbnail& thumb,
                                          juce::Colour colour, int x0, int x1, int y, int height, int xOffset,
                                          bool withLoopLines)
{
    if (x1 <= x0 || height <= 0 || getWidth() <= 0)
        return;

    const float gain = c.getGain(), pan = c.getPan();
    // Pan shifts the level from one side to the other: gain 1 with pan 0.5 gives 0.5 on the left
    // and 1.5 on the right.
    const float gainLeft = gain - gain * pan, gainRight = gain + gain * pan;
    const bool leftOn = c.isLeftChannelActive(), rightOn = c.isRightChannelActive();
    // With the takes shown, the files are drawn unprocessed even if the clip plays a proxy, so
    // their times need offset and speed applied.
    const bool processed = c.usesTimeStretchedProxy() && ! showsTakes();
    const double offset = c.getOffset();
    double speed = c.getSpeedRatio();

    if (! (speed > 0.0))
        speed = 1.0;

    g.setColour (colour);
    const double loopLength = c.getLoopLength();

    if (! processed && ! (loopLength > 0.0))
    {
        auto r = getVisibleSourceRange (x0, x1);
        // Clip time becomes source time by adding the offset and then multiplying by the speed: 3
        // s with offset 1 and speed 2 is source second 8.
        drawChannels ({ xOffset + x0, y, x1 - x0, height }, g, thumb,
                      (r.getStart() + offset) * speed, (r.getEnd() + offset) * speed,
                      leftOn, rightOn, gainLeft, gainRight);

        // Holds the shading to this lane's rows; it would otherwise run into the neighbouring take
        // lanes. The source ends in clip time at its length over the speed, less the offset: 10 s
        // at speed 2 and offset 1 ends at 4 s.
        juce::Graphics::ScopedSaveState save (g);
        auto clipBounds = g.getClipBounds();
        g.reduceClipRegion (clipBounds.getX(), y, clipBounds.getWidth(), height);
        shadeOutsideSource (-offset, thumb.getTotalLength() / speed - offset, g);
        return;
    }

    if (! processed)
    {
        const double length = c.getLength();
        const double loopStart = c.getLoopStart();

        for (double t = -offset; t < length;)
        {
            double xa = itemTimeToX (t);

            if (xa >= x1)
                break;

            t += loopLength;
            double xb = itemTimeToX (t);

            // All passes are equally wide, so the rest would be too narrow as well.
            if (xb - xa < 3.0)
                break;   // loops narrower than 3 pixels are not drawn

            if (xb < x0)
                continue;

            double s = loopStart * speed, e = (loopStart + loopLength) * speed;

            if (xa < x0)
            {
                // Cuts the source range in the same proportion as the pixels. A pass over pixels
                // 100 to 200 that plays 0 to 2 s, cut at x0 = 150, starts at 1 s.
                s += (x0 - xa) * (e - s) / (xb - xa);
                xa = x0;
            }

            if (xb > x1)
            {
                // Works from the s and xa already moved above, which still belong together.
                // Continuing the example with x1 = 175, e becomes 1 + 1 * 25 / 50 = 1.5 s.
                e = s + (e - s) * (x1 - xa) / (xb - xa);
                xb = x1;
            }

            drawChannels ({ xOffset + juce::roundToInt (xa), y, juce::roundToInt (xb - xa), height }, g, thumb,
                          s, e, leftOn, rightOn, gainLeft, gainRight);
        }

        if (withLoopLines)
            drawLoopLines (g, c, x0, x1);

        return;
    }

    // A processed clip: the thumbnail shows the rendered proxy, already in the clip's timeline.
    auto* smart = dynamic_cast<SmartThumbnail*> (&thumb);
    const bool outOfDate = smart != nullptr && smart->isSummaryStale();

    if (! outOfDate)
    {
        auto r = getVisibleSourceRange (x0, x1);
        drawChannels ({ xOffset + x0, y, x1 - x0, height }, g, thumb, r.getStart(), r.getEnd(),
                      leftOn, rightOn, gainLeft, gainRight);
        shadeOutsideSource (0.0, thumb.getTotalLength(), g);
        // Remembered while the proxy is up to date, so that the old picture can be mapped to the
        // clip's new times once the proxy goes stale.
        lastClipRange = { c.getStart(), c.getEnd() };
        lastSourceRange = { offset * speed, (c.getLength() + offset) * speed };
    }
    else if (! lastSourceRange.isEmpty())
    {
        g.setColour (colour.withMultipliedAlpha (0.35f));
        const double span = visibleEnd - visibleStart;

        auto toOldProxyTime = [&] (int x)
        {
            // Finds the source time under the pixel with the present settings, then where the old
            // proxy had it. If 4 s were rendered at speed 1 and the speed is now 2, clip second 1
            // is source second 2, found at 2 s in the old proxy. The picture thus follows an edit
            // before the new render arrives.
            const double ts = (x * span / getWidth() + (visibleStart - itemStart) + offset) * speed;
            return (ts - lastSourceRange.getStart()) / lastSourceRange.getLength() * lastClipRange.getLength();
        };

        drawChannels ({ xOffset + x0, y, x1 - x0, height }, g, thumb, toOldProxyTime (x0), toOldProxyTime (x1),
                      leftOn, rightOn, gainLeft, gainRight);
    }

    if (withLoopLines && c.isLooping() && loopLength > 0.0)
        drawLoopLines (g, c, x0, x1);
}

void AudioStripBase::drawChannels (juce::Rectangle<int> area, juce::Graphics& g, FervalineThumbnail& thumb,
                                   double sourceStart, double sourceEnd, bool leftOn, bool rightOn,
                                   float gainLeft, float gainRight)
{
    // Written as a negated comparison so that a NaN is turned away along with empty and reversed
    // ranges.
    if (area.isEmpty() || ! (sourceEnd > sourceStart))
        return;

    if (leftOn && rightOn)
    {
        if (thumb.getNumChannels() > 1)
        {
            // The lower half is what removeFromTop leaves, so with an odd height it gets the extra
            // row and no gap opens between the channels.
            auto bottom = area;
            auto topHalf = bottom.removeFromTop (area.getHeight() / 2);
            thumb.drawChannel (g, topHalf, sourceStart, sourceEnd, 0, gainLeft);
            thumb.drawChannel (g, bottom, sourceStart, sourceEnd, 1, gainRight);
        }
        else
        {
            thumb.drawChannel (g, area, sourceStart, sourceEnd, 0, gainLeft);
        }
    }
    else if (leftOn)
    {
        thumb.drawChannel (g, area, sourceStart, sourceEnd, 0, gainLeft);
    }
    else if (rightOn)
    {
        thumb.drawChannel (g, area, sourceStart, sourceEnd, 1, gainRight);
    }
}

//==============================================================================
void AudioStripBase::drawLoopLines (juce::Graphics& g, AudioClipBase& c, int x0, int x1)
{
    const double loopLength = c.getLoopLength();

    if (! (loopLength > 0.0))
        return;

    const double length = c.getLength(), offset = c.getOffset();

    for (int k = 0;; ++k)
    {
        // k = 0 is the end of the first pass, the boundary that getLoopLineIndexAt numbers 1; the
        // clip's start gets no line.
        const double t = loopLength - offset + k * loopLength;

        if (t >= length)
            break;

        const float x = (float) itemTimeToX (t);

        if (x > x1)
            break;

        if (x >= x0)
            fillLoopBar (g, x, (float) itemTimeToX (t + loopLength), getHeight());
    }
}

void AudioStripBase::drawBeatLoopLines (juce::Graphics& g, AudioClipBase& c, int x0, int x1)
{
    paintBeatLoopBoundaries (g, c, x0, x1);
}

void AudioStripBase::drawMarkers (juce::Graphics& g, float top)
{
    if (markerTimes.isEmpty())
        return;

    // A quarter of the strip's height, but never more than 14 pixels.
    const float depth = juce::jmin (getHeight() * 0.25f, 14.0f);
    juce::Path triangles;

    for (auto m : markerTimes)
    {
        const float x = (float) itemTimeToX (m) + 1.0f;
        // Points down at the marker. The triangles go into one path and are filled together, so
        // overlapping ones don't add up to a stronger colour.
        triangles.addTriangle (x - 6.0f, top, x + 6.0f, top, x, top + depth);
    }

    g.setColour (stripYellow);
    g.fillPath (triangles);
}

void AudioStripBase::drawFades (juce::Graphics& g, AudioClipBase& c, const juce::Rectangle<int>& area, float top)
{
    const float height = (float) getHeight() - top;

    if (height <= 0.0f)
        return;

    // A volume fade is drawn white, a speed ramp black.
    auto drawOne = [&] (bool fadeIn, float from, float to)
    {
        const int behaviour = (int) (fadeIn ? c.getFadeInBehaviour() : c.getFadeOutBehaviour());
        g.setColour (behaviour != 0 ? juce::Colours::black : juce::Colours::white);
        // The fade-out is passed with its outer end first, so its two x values come in falling
        // order and have to be sorted for a valid rectangle.
        auto r = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (from, to), top, juce::jmax (from, to), top + height);

        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (area.getX(), 0, area.getWidth(), getHeight());
        drawFadeCurve (g, fadeIn ? c.getFadeInType() : c.getFadeOutType(), r, fadeIn);
    };

    if (const double f = c.getFadeIn(); f > 0.0)
    {
        const float xe = (float) itemTimeToX (f);

        // A fade that ends more than 4 pixels left of the repainted area is skipped; the fade-out
        // has the matching test on the right.
        if (xe > area.getX() - 4)
            drawOne (true, (float) itemTimeToX (0.0), xe);
    }

    if (const double f = c.getFadeOut(); f > 0.0)
    {
        const double length = c.getLength();
        const float xs = (float) itemTimeToX (length - f);

        if (xs < area.getRight() + 4)
            drawOne (false, (float) itemTimeToX (length), xs);
    }
}

/*
 * Shows a wave or MIDI file as a picture with a playable overlay, play button, volume control and
 * draggable markers, for either a project item or an audio clip. rebuild reads the file, sets the
 * length and makes the child components again; a length of 0 means there is nothing to play, so no
 * overlay is made. Marker drags reach the row as x positions, become times or samples, and are
 * written to the item's marks or the clip's loop information, from which updateMarkers lays the
 * markers out again. Rows also register in a shared list, through which takePreviewSelection
 * collects a highlighted range.
 */
#include "MediaPreviewComponent.h"
#include "../ColourVariables.h"
#include "../PreviewVolComp.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileInfo.h>
#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_ApplicationServices.h>

using namespace fervaline_engine;

namespace
{
    // Unowned pointers to the living rows, in the order of their first rebuild; the destructor
    // takes a row out again, so no entry dangles. There is no lock, so all access has to come from
    // one thread.
    std::vector<MediaPreviewComponent*> activePreviews;

    void removeFromActivePreviews (MediaPreviewComponent* row)
    {
        activePreviews.erase (std::remove (activePreviews.begin(), activePreviews.end(), row), activePreviews.end());

        // Give back storage once the list is less than half used, keeping room for 16.
        if (activePreviews.capacity() > 16 && activePreviews.size() * 2 < activePreviews.capacity())
        {
            // With a capacity of 64 and 20 rows left, 20 * 2 < 64 moves the list to storage for
            // 20; with 5 rows left, to storage for 16.
            std::vector<MediaPreviewComponent*> smaller;
            smaller.reserve (std::max ((size_t) 16, activePreviews.size()));
            smaller.assign (activePreviews.begin(), activePreviews.end());
            activePreviews.swap (smaller);
        }
    }

    juce::String inBrackets (const juce::String& s)     { return "(" + s + ")"; }

    // Asks for the clip's source without creating a ProjectManager for it. The result can be null,
    // so a clip row may have no item.
    ProjectItem::Ptr findSourceItem (AudioClipBase& clip)
    {
        auto* manager = ProjectManager::getInstanceWithoutCreating();
        return manager != nullptr ? manager->getProjectItem (clip.getSourceID()) : nullptr;
    }

    // x positions are centres; the marker itself is 14 pixels wide.
    constexpr int markerWidth = 14, markerHeight = 18;
}

//==============================================================================
MarkerComponent::MarkerComponent (MediaPreviewComponent& p, bool maker, bool clip, bool range)
    : isMaker (maker), clipMode (clip), isRangeMarker (range), preview (p)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

juce::String MarkerComponent::getTooltip()
{
    // The suffix is joined on outside TRANS, so the sentence alone is the translation key.
    if (isMaker)
        return TRANS ("Drag this onto the wave file to create a new marker point") + "$previewmarkermaker";

    return TRANS ("Marks an interesting point in the wave file - drag left/right to move") + "$previewmarker";
}

juce::Colour MarkerComponent::getFillColour() const
{
    // isSpecialPoint is set by updateMarkers from the loop point's type and has no effect outside
    // clip mode.
    if (clipMode)
        return isSpecialPoint ? markerOrange : stripYellow;

    return markerGreen;
}

void MarkerComponent::paint (juce::Graphics& g)
{
    // Leaving the marker unpainted shows that a release now deletes it or, for the maker, adds
    // nothing. The component itself stays, so the drag goes on and can bring it back.
    if (draggedOff)
        return;

    if (isRangeMarker)
    {
        // The bar is 2 pixels wide while updateMarkers makes the component 4 wide, which leaves
        // more to grab than is drawn.
        g.setColour (lime.withAlpha (0.5f));
        g.fillRect (0, 0, 2, getHeight());
        return;
    }

    const float w = (float) getWidth(), h = (float) getHeight();
    juce::Path shape;

    // Both shapes point down at w / 2, the x that stands for the marker's time.
    if (clipMode)
    {
        shape.startNewSubPath (1.0f, 1.0f);
        shape.lineTo (w - 1.0f, 1.0f);
        shape.lineTo (w - 1.0f, h / 2.0f);
        shape.lineTo (w / 2.0f, h - 1.0f);
        shape.lineTo (1.0f, h / 2.0f);
    }
    else
    {
        shape.addTriangle (1.0f, 1.0f, w - 1.0f, 1.0f, w / 2.0f, h - 1.0f);
    }

    shape.closeSubPath();
    auto fill = getFillColour();
    g.setColour (isMouseOver() ? fill.brighter (0.5f) : fill);
    g.fillPath (shape);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void MarkerComponent::mouseDown (const juce::MouseEvent& e)
{
    // e.x is relative to the marker, so this is the spot where it was grabbed; mouseDrag subtracts
    // it to keep the marker from jumping to the mouse.
    mouseDownX = e.x;
    dragging = draggedOff = movedRange = refused = false;
}

void MarkerComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (refused)
        return;

    if (! dragging)
    {
        // A drag begins beyond 3 pixels sideways or 10 up or down, so a click with a slight tremor
        // changes nothing.
        if (std::abs (e.getDistanceFromDragStartX()) <= 3 && std::abs (e.getDistanceFromDragStartY()) <= 10)
            return;

        // Asked once per drag: refused stays set until the next mouseDown, so the message doesn't
        // come up again on each mouse move.
        if (! preview.canEditMarkers())
        {
            refused = true;
            ApplicationServices::get().showBubbleMessageAt (TRANS ("Can't change the markers in a read-only project"), this, {}, 0);
            return;
        }

        dragging = true;
    }

    // The new left edge in the row's coordinates. A marker at 100, grabbed at 5, with the mouse
    // now at e.x 12 goes to 107.
    const int newX = e.x + getX() - mouseDownX;

    if (isMaker)
    {
        setTopLeftPosition (newX, getY());
    }
    else
    {
        const float centre = (float) getWidth() / 2.0f + (float) newX;

        if (isRangeMarker)
        {
            preview.moveRangeMarker (*this, centre);
            movedRange = true;
        }
        else
        {
            // Drops the special colour at once; in clip mode moveMarker ends in updateMarkers,
            // which sets the flag again from the stored type.
            isSpecialPoint = false;
            preview.moveMarker (index, centre);
        }
    }

    // Worked out anew on each move, so coming back to the strip cancels the removal. Range markers
    // are exempt and can't be deleted by dragging.
    draggedOff = ! isRangeMarker && (e.y < dragOffAbove || e.y > dragOffBelow);
    repaint();
}

void MarkerComponent::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    // Has to be false before updateMarkers runs, which leaves the maker where it was dropped while
    // isDragging holds.
    dragging = false;

    // Done once at the end of the drag rather than on each move; clips with beat detection off are
    // left alone.
    if (movedRange)
        if (auto* clip = preview.getClip(); clip != nullptr && clip->getAutoDetectBeats())
            clip->setAutoDetectBeats (true);

    if (isMaker)
    {
        const bool add = ! draggedOff;
        draggedOff = false;

        // Adding rebuilds the markers and puts the maker back in its place.
        if (add)
            preview.addMarkerAt ((float) getX() + (float) getWidth() / 2.0f);
        else
            preview.updateMarkers();
    }
    else if (draggedOff)
    {
        draggedOff = false;
        // Must be the last use of this object: updateMarkers removes surplus markers from the end
        // of the list, and this may be the one.
        preview.deleteMarker (index);
    }
}

//==============================================================================
juce::Path MediaPreviewButt::getPlayShape()
{
    juce::Path p;
    p.addTriangle (0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 50.0f);
    p.setUsingNonZeroWinding (true);
    return p;
}

juce::Path MediaPreviewButt::getStopShape()
{
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
    return p;
}

MediaPreviewButt::MediaPreviewButt()
    : StandardButton (TRANS ("Play"), new juce::Path (getPlayShape()), plainButton,
                      TRANS ("Start/stop playing this preview"), 0.6f)
{
    // Polling lets the button follow a preview that starts or stops without a click on it.
    startTimer (timerIntervalMs);
}

MediaPreviewButt::~MediaPreviewButt()
{
    stopTimer();
}

void MediaPreviewButt::setPlayer (FilePreviewPlayer* p)
{
    // Not owned: the player belongs to the row's overlay. The row passes null before deleting the
    // overlay, or the next timer tick would read a dead player.
    player = p;
    timerCallback();
}

void MediaPreviewButt::clicked()
{
    StandardButton::clicked();

    auto* row = findParentComponentOfClass<MediaPreviewComponent>();
    auto* overlay = row != nullptr ? row->getOverlay() : nullptr;

    // Starting and stopping go through the overlay, so without a row or an overlay the click has
    // no further effect.
    if (overlay == nullptr)
        return;

    auto& p = overlay->getPlayer();

    if (p.getPreviewEdit() != nullptr && p.isPlaying())
        overlay->stopPreview();
    else
        overlay->startPreview();

    timerCallback();
}

void MediaPreviewButt::timerCallback()
{
    if (player != nullptr)
    {
        // The proportion is the position over the preview's length (0 while empty).
        if (player->getPreviewEdit() != nullptr && juce::jmin (1.0, player->getProportion()) > 0.999)
        {
            // Stopping and rewinding near the end lets the next Play begin at the start. Rewinding
            // also takes the proportion back under the limit (0.9995 triggers this, 0.99 doesn't),
            // so it isn't repeated on the next tick.
            player->stop();
            player->setPosition (0.0);
        }

        isPlaying = player->getPreviewEdit() != nullptr && player->isPlaying();
    }
    else
    {
        isPlaying = false;
    }

    updateLook();
}

void MediaPreviewButt::updateLook()
{
    // Most ticks change nothing and end here. The icon test forces an update while no icon has
    // been set.
    if (lookShown == isPlaying && getIconPath() != nullptr)
        return;

    lookShown = isPlaying;
    setButtonText (isPlaying ? TRANS ("Stop") : TRANS ("Play"));
    setIconPath (isPlaying ? getStopShape() : getPlayShape());
    setHighlighted (isPlaying);
    repaint();
}

//==============================================================================
const std::vector<MediaPreviewComponent*>& MediaPreviewComponent::getActivePreviews()
{
    return activePreviews;
}

MediaPreviewComponent::MediaPreviewComponent (ProjectItem::Ptr projectItem, const SelectableList& selection)
    : PropertyComp ("preview", TRANS ("preview of the media file"), selection),
      item (std::move (projectItem)), clipMode (false)
{
    rebuild();
}

MediaPreviewComponent::MediaPreviewComponent (AudioClipBase& c, const SelectableList& selection)
    : PropertyComp ("preview", TRANS ("preview of the media file"), selection),
      item (findSourceItem (c)), clipMode (true), clip (&c)
{
    rebuild();
}

MediaPreviewComponent::~MediaPreviewComponent()
{
    // Out of the list first, so that takePreviewSelection can't come upon a row that is partly
    // torn down.
    removeFromActivePreviews (this);

    // The button's timer is still running and must let go of the player before the overlay goes.
    if (playButton != nullptr)
        playButton->setPlayer (nullptr);

    overlay = nullptr;
}

//==============================================================================
void MediaPreviewComponent::rebuild()
{
    // Zeroed first, because an item of another type or a clip that is gone sets no length below,
    // and a length left from an earlier rebuild would bring up an overlay. The file is read before
    // the children are made, since its length decides which of them are shown.
    length = 0.0;

    if (clipMode)
    {
        if (clip != nullptr)
            setFile (clip->getAudioFile());
    }
    else if (item != nullptr && item->getType() == "wave")
    {
        setFile (AudioFile (item->getSourceFile()));
    }
    else if (item != nullptr && item->getType() == "midi")
    {
        readMidiItem();
    }

    // On a later rebuild the old button still points into the old overlay, which is deleted next.
    if (playButton != nullptr)
        playButton->setPlayer (nullptr);

    overlay = nullptr;

    volume = createPreviewVolComp (0);
    // addChildComponent doesn't show the component, so the controls stay hidden until a length
    // above 0 makes them visible below.
    addChildComponent (*volume);

    playButton = std::make_unique<MediaPreviewButt>();
    playButton->setVisible (false);
    addChildComponent (*playButton);

    // updateMarkers makes these again from the model, by way of resized at the end.
    markers.clear();
    markerMaker = std::make_unique<MarkerComponent> (*this, true, clipMode, false);
    addChildComponent (*markerMaker);

    inRangeMarker = nullptr;
    outRangeMarker = nullptr;

    if (clipMode)
    {
        inRangeMarker = std::make_unique<MarkerComponent> (*this, false, true, true);
        outRangeMarker = std::make_unique<MarkerComponent> (*this, false, true, true);
        addAndMakeVisible (*inRangeMarker);
        addAndMakeVisible (*outRangeMarker);
    }

    if (length > 0.0)
    {
        overlay = std::make_unique<MediaPreviewOverlayComponent> (item, clip, 0.0, length);
        overlay->setPlayRange (0.0, length);
        addAndMakeVisible (*overlay);
        // The overlay covers the whole picture; in front of the markers it would take their mouse
        // events.
        overlay->toBack();

        volume->setVisible (true);
        playButton->setVisible (true);
        playButton->setPlayer (&overlay->getPlayer());
        markerMaker->setVisible (canEditMarkers());
    }

    // A later rebuild keeps the row's place in the list instead of adding it twice.
    if (std::find (activePreviews.begin(), activePreviews.end(), this) == activePreviews.end())
        activePreviews.push_back (this);

    resized();
    repaint();
}

void MediaPreviewComponent::readMidiItem()
{
    // Emptied before the file is opened, so a failed read leaves no old events behind. The length
    // is 0 on entry, and the early returns keep it so.
    midiSequence.clear();
    auto f = item->getSourceFile();
    juce::FileInputStream in (f);

    if (! in.openedOk())
    {
        details = inBrackets (f.existsAsFile() ? TRANS ("Can't read this file") : TRANS ("File missing"));
        return;
    }

    juce::MidiFile midi;

    if (! midi.readFrom (in))
    {
        details = inBrackets (TRANS ("Can't read this file"));
        return;
    }

    // Ticks become seconds before the tracks are merged, since the length and the picture count in
    // seconds.
    midi.convertTimestampTicksToSeconds();

    for (int i = 0; i < midi.getNumTracks(); ++i)
        midiSequence.addSequence (*midi.getTrack (i), 0.0, 0.0, 1000000.0);

    // Links each note-on to its note-off in the merged sequence; drawMidiSequence takes the note
    // lengths from these links.
    midiSequence.updateMatchedPairs();
    length = midiSequence.getNumEvents() > 0 ? midiSequence.getEndTime() : 0.0;

    if (length > 0.001)
    {
        // Leaves two seconds after the last event: an end at 10.0 gives a length of 12.0. An end
        // at or below 0.001 counts as empty instead.
        length += 2.0;
        item->setLength (length);
    }
    else
    {
        length = 0.0;
    }

    // An empty text keeps paint from drawing the caption box over a readable MIDI file.
    details = {};
}

void MediaPreviewComponent::setFile (const AudioFile& newFile)
{
    file = newFile;
    const auto info = file.getInfo();
    // Without an item the length stays 0, and rebuild then makes no overlay.
    length = item != nullptr ? info.getLengthInSeconds() : 0.0;

    // For the file already shown, the thumbnail, sample rate and caption are kept. The length had
    // to be read before this test, because rebuild has zeroed it.
    if (thumbnail != nullptr && thumbnail->getAudioFile().getHash() == file.getHash())
        return;

    thumbnail = nullptr;

    if (file.getHash() != 0 && info.sampleRate > 0.0)
    {
        if (item != nullptr)
            item->setLength (length);

        thumbnail = std::make_unique<SmartThumbnail> (file, *this, nullptr);
        sampleRate = info.sampleRate;
        lengthInSamples = info.lengthInSamples;
        details = describeAudio (info.getLengthInSeconds(), info.sampleRate, info.bitsPerSample,
                                 info.numChannels, file.getFile().getSize());
        return;
    }

    // No usable audio: the length goes back to 0, and the caption gives the reason.
    length = 0.0;

    if (clipMode && clip != nullptr && clip->needsRender())
    {
        // The clip's own message comes first, then its render message, then the general text.
        auto message = clip->getClipMessage();

        if (message.isEmpty())
            message = clip->getRenderMessage();

        details = inBrackets (message.isNotEmpty() ? message : TRANS ("Rendering preview"));
        return;
    }

    details = inBrackets (TRANS ("File missing"));
}

juce::String MediaPreviewComponent::formatFileSize (juce::int64 bytes)
{
    // Units of 1024: 1536 bytes give "1.5 KB" and 3145728 bytes "3.0 MB". Larger files stay in MB.
    const double kb = (double) bytes / 1024.0;

    if (kb < 1024.0)
        return juce::String (kb, 1) + " KB";

    return juce::String (kb / 1024.0, 1) + " MB";
}

juce::String MediaPreviewComponent::describeAudio (double seconds, double rate, int bits, int channels, juce::int64 bytes)
{
    // The "0" is the text for a zero duration. Two or more channels read as stereo, so six
    // channels at 44100 Hz and 16 bits end in "44100 Hz, 16 bit stereo" and the size.
    return juce::RelativeTime (seconds).getDescription ("0")
            + ", " + juce::String (juce::roundToInt (rate)) + " Hz, "
            + juce::String (bits) + " bit" + (channels < 2 ? " mono" : " stereo")
            + ", " + formatFileSize (bytes);
}

//==============================================================================
void MediaPreviewComponent::refreshFromClip()
{
    if (! clipMode || clip == nullptr)
        return;

    // A different hash means another file, so everything is made again. With the same file just
    // the markers follow the clip, and that is skipped while the row isn't showing.
    if (clip->getAudioFile().getHash() != file.getHash())
    {
        rebuild();
        resized();
        repaint();
    }
    else if (isShowing())
    {
        updateMarkers();
    }
}

void MediaPreviewComponent::startPlaying()
{
    if (overlay != nullptr)
    {
        // Calling the button's timer callback afterwards shows the new state without waiting for a
        // tick.
        overlay->startPreview();

        if (playButton != nullptr)
            playButton->timerCallback();
    }
}

bool MediaPreviewComponent::canEditMarkers() const
{
    // The modes differ when no project is found: a clip keeps its markers in its own loop
    // information and stays editable, while an item's marks need a project that can be written.
    auto project = item != nullptr ? item->findOwningProject() : nullptr;

    if (clipMode)
        return project == nullptr || ! project->isReadOnly();

    return project != nullptr && ! project->isReadOnly();
}

//==============================================================================
juce::Rectangle<int> MediaPreviewComponent::getPictureArea() const
{
    // Has to match resized, which gives the overlay the same area: a border of 2, the control
    // strip of 24 and a gap of 2. A row 300 wide has a picture 270 wide, starting at x 2.
    auto r = getLocalBounds().reduced (2);
    r.removeFromRight (24);
    r.removeFromRight (2);
    return r;
}

double MediaPreviewComponent::xToTime (float x) const
{
    const double start = 0.0, end = length;
    // At least 1, so a row without a size doesn't divide by zero.
    const float width = (float) juce::jmax (1, getPictureArea().getWidth());
    // Clamped to the picture, so a marker dragged past an edge gets that edge's time. With a
    // length of 10 and a picture 270 wide from x 2, x 137 gives 5.0.
    return start + (end - start) * juce::jlimit (0.0f, width, x - (float) getPictureArea().getX()) / width;
}

float MediaPreviewComponent::timeToX (double time) const
{
    if (length <= 0.0)
        return (float) getPictureArea().getX();

    // Not clamped, unlike xToTime: a time beyond the length lands to the right of the picture.
    return (float) getPictureArea().getX() + (float) (time / length * getPictureArea().getWidth());
}

juce::Array<double> MediaPreviewComponent::getMarkerTimes() const
{
    juce::Array<double> times;

    if (clipMode)
    {
        // Loop points are stored in samples and need the file's rate: 22050 at 44100 Hz is 0.5
        // seconds. An item's marks are in seconds already.
        if (sampleRate > 0.0)
        {
            auto loopInfo = getClipLoopInfo();

            for (int i = 0; i < loopInfo.getNumLoopPoints(); ++i)
                times.add ((double) loopInfo.getLoopPoint (i).position / sampleRate);
        }
    }
    else if (item != nullptr)
    {
        times = item->getMarks();
    }

    return times;
}

void MediaPreviewComponent::updateMarkers()
{
    if (markerMaker == nullptr)
        return;

    // A length of 0 gives an empty list, which removes the markers still there.
    const auto times = length > 0.0 ? getMarkerTimes() : juce::Array<double>();
    const auto loopInfo = clipMode ? getClipLoopInfo() : LoopInfo();

    // The count is matched by dropping or adding at the end, and the other components are reused.
    // A marker being dragged therefore survives the updates its own moves cause.
    while (markers.size() > times.size())
        markers.removeLast();

    while (markers.size() < times.size())
    {
        auto* m = markers.add (new MarkerComponent (*this, false, clipMode, false));
        addAndMakeVisible (m);
    }

    for (int i = 0; i < times.size(); ++i)
    {
        auto* m = markers.getUnchecked (i);
        // The index is the place in the marks or loop points, and later changes are written
        // through it, so it is set again after each one.
        m->index = i;

        if (clipMode)
            m->isSpecialPoint = loopInfo.getLoopPoint (i).type == 1;

        // A marker being dragged stays under the mouse; the rest follow the model.
        m->setBounds (juce::roundToInt (timeToX (times[i])) - markerWidth / 2, 1, markerWidth, markerHeight);
    }

    // The maker rests in the control strip, right of the picture: in a row 400 wide its centre is
    // at x 390. While dragged it stays with the mouse.
    if (! markerMaker->isDragging())
        markerMaker->setBounds (juce::roundToInt (getWidth() * 0.975) - markerWidth / 2, 6, markerWidth, markerHeight);

    markerMaker->toFront (false);

    if (clipMode && inRangeMarker != nullptr && sampleRate > 0.0)
    {
        auto in = loopInfo.getInMarker();
        auto out = loopInfo.getOutMarker();

        // -1 means that no out point is set, so the range runs to the end of the file.
        if (out == -1)
            out = lengthInSamples;

        auto area = getPictureArea();

        auto place = [&] (MarkerComponent& m, juce::int64 position)
        {
            // The marker starts 2 pixels left of its position, which centres its 4 pixels there.
            // Sample 44100 at 44100 Hz, in a length of 4 seconds and a picture 400 wide, gives 100
            // - 2 = 98.
            const double x = length > 0.0 ? juce::jmax (0.0, (double) position / sampleRate / length * area.getWidth() - 2.0) : 0.0;
            m.setBounds (area.getX() + (int) x, 1, 4, juce::jmax (1, getHeight() - 2));
            m.toFront (false);
        };

        place (*inRangeMarker, in);
        place (*outRangeMarker, out);

        if (overlay != nullptr)
            overlay->setPlayRange ((double) in / sampleRate, (double) out / sampleRate);
    }

    repaint();
}

void MediaPreviewComponent::setMarks (const juce::Array<double>& marks)
{
    if (item != nullptr && canEditMarkers())
        item->setMarks (marks);
}

void MediaPreviewComponent::addMarkerAt (float x)
{
    // updateMarkers runs even when nothing may be added, because the maker has been dragged away
    // and must go back.
    if (! canEditMarkers() || length <= 0.0)
        return updateMarkers();

    const double t = xToTime (x);

    if (clipMode)
    {
        auto loopInfo = getClipLoopInfo();
        // Adding 0.5 before the cast rounds to the nearest sample: 0.00002 seconds at 44100 Hz is
        // 0.882 and becomes 1.
        loopInfo.addLoopPoint ((juce::int64) (sampleRate * t + 0.5), 0);
        setClipLoopInfo (loopInfo);
    }
    else if (item != nullptr)
    {
        auto marks = item->getMarks();

        // A full list stays as it is. The limit holds for an item's marks, not for a clip's loop
        // points.
        if (marks.size() < maximumMarks)
        {
            marks.add (t);
            setMarks (marks);
        }
    }

    updateMarkers();
}

void MediaPreviewComponent::moveMarker (int index, float x)
{
    if (! canEditMarkers())
        return;

    const double t = xToTime (x);

    if (clipMode)
    {
        auto loopInfo = getClipLoopInfo();

        // The index comes from a marker component and the model may have changed since, so it is
        // checked against the present count.
        if (juce::isPositiveAndBelow (index, loopInfo.getNumLoopPoints()))
        {
            loopInfo.setLoopPoint (index, (juce::int64) (sampleRate * t + 0.5), 0);
            setClipLoopInfo (loopInfo);
        }
    }
    else if (item != nullptr)
    {
        auto marks = item->getMarks();

        if (juce::isPositiveAndBelow (index, marks.size()))
        {
            marks.set (index, t);
            setMarks (marks);
        }
    }

    updateMarkers();
}

void MediaPreviewComponent::deleteMarker (int index)
{
    // Laying the markers out again returns the dragged one to its stored place.
    if (! canEditMarkers())
        return updateMarkers();

    if (clipMode)
    {
        auto loopInfo = getClipLoopInfo();

        if (juce::isPositiveAndBelow (index, loopInfo.getNumLoopPoints()))
        {
            loopInfo.removeLoopPoint (index);
            setClipLoopInfo (loopInfo);
        }
    }
    else if (item != nullptr)
    {
        auto marks = item->getMarks();

        if (juce::isPositiveAndBelow (index, marks.size()))
        {
            marks.remove (index);
            setMarks (marks);
        }
    }

    updateMarkers();
}

void MediaPreviewComponent::moveRangeMarker (MarkerComponent& marker, float x)
{
    if (! clipMode || clip == nullptr || ! canEditMarkers())
        return;

    auto loopInfo = getClipLoopInfo();
    const auto position = (juce::int64) (sampleRate * xToTime (x));
    // The defaults stand for an unset range: in at the start, and -1 for no out point.
    auto in = loopInfo.getInt64Property ("inMarker", 0);
    auto out = loopInfo.getInt64Property ("outMarker", -1);

    if (&marker == inRangeMarker.get())
        in = position;
    else
        out = position;

    // Keeps the stored in point from lying after the out point: with in at 5000, an out dragged to
    // 3000 is stored as in 3000, out 5000. An out of -1 isn't a position and takes no part.
    if (out != -1 && out < in)
        std::swap (in, out);

    in = juce::jlimit ((juce::int64) 0, lengthInSamples, in);
    // The lower limit is -1 here, not 0, so that an unset out point passes through unchanged.
    out = juce::jlimit ((juce::int64) -1, lengthInSamples, out);

    loopInfo.setInMarker (in);
    loopInfo.setOutMarker (out);
    setClipLoopInfo (loopInfo);
    updateMarkers();
}

LoopInfo MediaPreviewComponent::getClipLoopInfo() const
{
    if (clip == nullptr)
        return {};

    // Built on a copy of the state, so changes made to the result reach the clip through
    // setClipLoopInfo and not before.
    return LoopInfo (clip->getLoopInfo().getStateCopy(), nullptr, false);
}

void MediaPreviewComponent::setClipLoopInfo (const LoopInfo& loopInfo)
{
    // The clip's loop information holds its own lock while it takes the new contents, and
    // its undo manager records the change.
    if (clip != nullptr)
        clip->setLoopInfo (loopInfo);
}

//==============================================================================
void MediaPreviewComponent::discardOverlay()
{
    // The player is released before its overlay, as in the destructor. With the length at 0, paint
    // leaves out the picture and addMarkerAt adds nothing until a rebuild reads the file again.
    if (playButton != nullptr)
        playButton->setPlayer (nullptr);

    overlay = nullptr;
    length = 0.0;
    repaint();
}

bool takePreviewSelection (double& start, double& end, ProjectItemID id)
{
    if (activePreviews.empty())
        return false;

    // Looks at the front row alone; when that one shows another item the answer is false, even if
    // a later row would match.
    auto* row = activePreviews.front();

    if (row->item == nullptr || row->item->getID() != id || row->overlay == nullptr)
        return false;

    // Both ends are read before discardOverlay deletes their source. The range can thus be taken
    // once, and a second call returns false until the row is rebuilt.
    start = row->overlay->getHighlightStart();
    end = row->overlay->getHighlightEnd();
    row->discardOverlay();
    // False for an empty range, though start and end have been written and the overlay is gone by
    // then.
    return end > start;
}

//==============================================================================
void MediaPreviewComponent::resized()
{
    auto r = getLocalBounds().reduced (2);
    auto strip = r.removeFromRight (24);

    // The strip is filled from the bottom up: a row 120 high gives 40 to the volume, 4 to the gap
    // and 30 to the button.
    if (volume != nullptr)
        volume->setBounds (strip.removeFromBottom (getHeight() / 3).reduced (2, 0));

    strip.removeFromBottom (4);

    if (playButton != nullptr)
        playButton->setBounds (strip.removeFromBottom (getHeight() / 4).reduced (2, 0));

    r.removeFromRight (2);

    if (overlay != nullptr)
        overlay->setBounds (r);

    // Marker positions depend on the picture's width, so they are worked out again with each new
    // size.
    updateMarkers();
}

void MediaPreviewComponent::drawThumbnailSection (juce::Graphics& g, juce::Rectangle<int> area, double a, double b)
{
    // An empty or reversed section draws nothing, so paint can pass an in and out point that
    // coincide.
    if (thumbnail == nullptr || length <= 0.0 || b <= a)
        return;

    // With a length of 10 and an area 270 wide from x 2, the section from 2 to 5 seconds runs from
    // x 56 to 137. A very short section still gets one pixel.
    const int x1 = area.getX() + juce::roundToInt (a * area.getWidth() / length);
    const int x2 = area.getX() + juce::roundToInt (b * area.getWidth() / length);
    thumbnail->drawChannels (g, { x1, area.getY(), juce::jmax (1, x2 - x1), area.getHeight() }, a, b, 1.0f);
}

void MediaPreviewComponent::paint (juce::Graphics& g)
{
    g.fillAll (containerBackground);

    if (length > 0.0)
    {
        auto area = getPictureArea();

        // A length above 0 without a thumbnail means MIDI, because setFile leaves a length only
        // together with a thumbnail.
        if (thumbnail == nullptr)
        {
            drawMidiSequence (g, midiSequence, area.toFloat(), 0.0, length, glowFaint, glowStrong);
        }
        else if (! clipMode)
        {
            g.setColour (glowMedium);
            drawThumbnailSection (g, area, 0.0, length);
        }
        else if (sampleRate > 0.0)
        {
            const auto loopInfo = getClipLoopInfo();
            const double in = (double) loopInfo.getInMarker() / sampleRate;
            const auto outSamples = loopInfo.getOutMarker();
            // Without an out point the range ends at the file's end, and the section after it is
            // skipped below.
            const double out = outSamples == -1 ? length : (double) outSamples / sampleRate;

            g.setColour (glowMedium);

            if (in > 0.0)
                drawThumbnailSection (g, area, 0.0, in);

            if (outSamples != -1)
                drawThumbnailSection (g, area, out, length);

            drawThumbnailSection (g, area, in, out);

            // The cast drops a fraction of a beat.
            const int beats = (int) loopInfo.getNumBeats();

            // rebuild makes both range markers together, so testing one covers the other.
            if (beats > 0 && inRangeMarker != nullptr)
            {
                const float left = (float) inRangeMarker->getX(), right = (float) outRangeMarker->getX();
                g.setColour (textColour.withAlpha (0.5f));

                // Divides the span between the range markers evenly: 4 beats between x 10 and 90
                // give lines at 10.5, 30.5, 50.5 and 70.5, with none at the out marker.
                for (int n = 0; n < beats; ++n)
                    g.fillRect (juce::Rectangle<float> (left + (float) n * (right - left) / (float) beats + 0.5f, 2.0f,
                                                        1.0f, (float) getHeight() - 4.0f));
            }
        }
    }

    // Outside the length test, so that messages such as a missing file show in a row without a
    // picture.
    if (details.isNotEmpty())
    {
        juce::Font font (14.0f);
        g.setFont (font);
        const int textWidth = font.getStringWidth (details);
        g.setColour (background.withAlpha (0.65f));
        g.fillRect (8, getHeight() - 18, textWidth + 6, 16);
        g.setColour (textColour.withAlpha (0.6f));
        g.drawText (details, 10, getHeight() - 20, getWidth() - 14, 20, juce::Justification::centredLeft, true);
    }
}

void MediaPreviewComponent::drawMidiSequence (juce::Graphics& g, const juce::MidiMessageSequence& sequence,
                                              juce::Rectangle<float> area, double start, double end,
                                              juce::Colour eventColour, juce::Colour noteColour)
{
    // An empty time span would divide by zero in the scale.
    if (end <= start || area.isEmpty())
        return;

    const double scale = area.getWidth() / (end - start);
    const float rowHeight = area.getHeight() / 128.0f;
    auto timeToX = [&] (double t) { return area.getX() + (float) ((t - start) * scale); };
    // One row for each of the 128 MIDI values, with 127 at the top.
    auto valueToY = [&] (int v) { return area.getY() + (float) (127 - juce::jlimit (0, 127, v)) * rowHeight; };

    g.setColour (eventColour);

    // Everything but notes is drawn first, as thin lines from the value down to the bottom edge,
    // so the notes of the second pass lie on top.
    for (auto* e : sequence)
    {
        const auto& m = e->message;

        // A note-on with velocity 0 counts as a note-off: false excludes it from the first test
        // and true includes it in the second, so all note messages are skipped.
        if (m.isNoteOn (false) || m.isNoteOff (true))
            continue;

        // Messages that match no case below, such as meta events, keep 127 and get a line of full
        // height.
        int value = 127;

        // For a pitch wheel, byte 2 holds the upper 7 bits, so the centre position 8192 is drawn
        // at 64.
        if (m.isProgramChange())                        value = m.getProgramChangeNumber();
        else if (m.isPitchWheel())                      value = m.getRawData()[2];
        else if (m.isAftertouch() || m.isController())  value = m.getRawData()[2];

        const float y = valueToY (value);
        g.fillRect (juce::Rectangle<float> (timeToX (m.getTimeStamp()), y, 1.0f, area.getBottom() - y));
    }

    g.setColour (noteColour);

    for (auto* e : sequence)
    {
        const auto& m = e->message;

        if (! m.isNoteOn (false))
            continue;

        const double on = m.getTimeStamp();
        // A note without a matched note-off ends where it begins; the minimum width below is what
        // lets it be drawn at all.
        const double off = e->noteOffObject != nullptr ? e->noteOffObject->message.getTimeStamp() : on;

        // Notes wholly outside the span are skipped, while one that overlaps it in part is drawn
        // at its full length.
        if (on >= end || off <= start)
            continue;

        const float x1 = timeToX (on);
        const float w = juce::jmax (0.1f, timeToX (off) - x1);
        // At least one pixel high: an area 64 high has rows of half a pixel, in which notes would
        // look faint.
        g.fillRect (juce::Rectangle<float> (x1, valueToY (m.getNoteNumber()), w, juce::jmax (1.0f, rowHeight)));
    }
}

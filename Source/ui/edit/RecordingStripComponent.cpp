/*
 * Draws the red strip that stands on a track's lane during recording, with its waveform and label.
 * The constructor takes the punch-in time, and for audio a thumbnail, from the input devices that
 * target the track; refresh updates the times, the position and the picture. When painting a
 * waveform, makeWaveformInput gathers transport, marks and view into a plain struct, and
 * computeWaveformPlace turns that into a pixel area and a span of the recorded file, using nothing
 * but its argument.
 */
#include "RecordingStripComponent.h"
#include "EditDrawing.h"
#include "StripWindow.h"
#include "ui/ColourVariables.h"
#include "ui/FervalineLookAndFeelMethods.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/playback/devices/fervaline_MidiInputDeviceInstanceBase.h>
#include <fervaline_engine/playback/devices/fervaline_WaveInputDeviceInstance.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>
#include <fervaline_engine/playback/fervaline_TransportControl.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <cmath>

using namespace fervaline_engine;

namespace
{
    constexpr int refreshIntervalMs = 50;
}

TrackItemHolder::RecordingStripComponent::RecordingStripComponent (TrackItemHolder& l, SelectionManager& sm,
                                                                   DummyRecordingTrackItem& item)
    : TrackItemComponent (item, sm, false),
      lane (l)
{
    setAlwaysOnTop (true);

    if (auto* track = lane.getTrack())
    {
        // The loop runs on after a match, so with several inputs recording to the track the last
        // one sets the punch-in time.
        for (auto* instance : track->edit.getAllInputDevices())
        {
            if ((Track*) instance->findTargetTrack() != track)
                continue;

            if (auto* wave = dynamic_cast<WaveInputDeviceInstance*> (instance))
            {
                const auto file = wave->getRecordingFile();

                // Until the file exists there is no thumbnail, and paint shows only the body and
                // the label.
                if (file.existsAsFile())
                {
                    thumbnail = RecordingThumbnailManager::getInstance()->getThumbnailFor (file);
                    item.punchIn = thumbnail->startTime.load();
                }
            }
            else if (auto* midi = dynamic_cast<MidiInputDeviceInstanceBase*> (instance))
            {
                // MIDI supplies a start time but no thumbnail, so its strip has no waveform.
                if (midi->isRecording())
                    item.punchIn = midi->getPunchInTime();
            }
        }
    }

    setInView (true);
    startTimer (refreshIntervalMs);
}

TrackItemHolder::RecordingStripComponent::~RecordingStripComponent()
{
    // Ends the callbacks before the members are destroyed.
    stopTimer();
}

DummyRecordingTrackItem& TrackItemHolder::RecordingStripComponent::getRecordingItem() const
{
    // The static cast holds because the constructor accepts no other type of item.
    return static_cast<DummyRecordingTrackItem&> (getItem());
}

void TrackItemHolder::RecordingStripComponent::parentHierarchyChanged()
{
    stripWindow = findParentComponentOfClass<StripWindow>();
}

void TrackItemHolder::RecordingStripComponent::refresh()
{
    getRecordingItem().updateTimes (lane.getEditViewState());
    setInView (true);
    updatePosition (lane);
    setVisible (true);
    repaint();
}

//==============================================================================
TrackItemHolder::RecordingStripComponent::WaveformPlace
TrackItemHolder::RecordingStripComponent::computeWaveformPlace (const WaveformInput& in)
{
    WaveformPlace place;
    // S and R are the Edit times at which the recording began and has arrived, counted as if it
    // had never looped; LS and LE bound the loop. start and end will bound the stretch of Edit
    // time to fill.
    const auto S = in.thumbnailStart;
    const auto R = S + in.recordedLength;
    const auto LS = in.loop.getStart(), LE = in.loop.getEnd();
    double start = S, end = R;

    // Once R reaches the loop end, playback has gone round, so the waveform ends at the play
    // position instead of at R. With a loop of 4 to 8, S = 2 and 9 seconds recorded, R is 11 and
    // the play position is 7: the stretch is 2 to 7, if the view shows it all.
    if (in.looping && R >= LE)
    {
        place.wrapped = true;
        start = juce::jmax (in.view.getStart(), juce::jmin (LS, S));
        end = juce::jmin (in.view.getEnd(), in.playPosition);
    }
    else if (in.punchInOut)
    {
        // Nothing past the later mark is drawn: with the mark at 10, a take from 6 to 12 fills 6
        // to 10. A take starting after the mark gives an empty stretch.
        start = juce::jmin (in.laterMark, S);
        end = juce::jmin (in.laterMark, R);
    }

    const auto stripLength = in.stripTimes.getLength();

    // Both values are divisors in the conversions below; the early return leaves the area empty.
    if (in.width <= 0 || stripLength <= 0.0)
        return place;

    auto timeToX = [&] (double t) { return (t - in.stripTimes.getStart()) * in.width / stripLength; };
    auto xToTime = [&] (int x) { return in.stripTimes.getStart() + x * stripLength / in.width; };

    // Clamping to the strip can put right at or before left when the stretch lies outside it. The
    // width is then zero or negative, which paint checks for. The height stays 0 for paint to fill
    // in.
    const int left = juce::jmax (0, juce::roundToInt (timeToX (start)));
    const int right = juce::jmin (in.width, juce::roundToInt (timeToX (end)));
    place.area = { left, 0, right - left, 0 };

    // Only a looping take has passes; without a loop the last play range says nothing of it.
    const auto L = juce::jmax (LE, LS) - LS;
    // Whole passes already recorded are added to move from Edit time to file time. In the example
    // above L is 4 and (11 - 4) / 4 = 1.75 truncates to 1, so the shift is 4 and the play position
    // 7 maps to 7 + 4 - 2 = 9, the end of the recording.
    const auto shift = (in.looping && L > 0.0) ? std::trunc ((R - LS) / L) * L : 0.0;

    // Times are read back from the rounded, clamped pixels so that the span matches the area
    // drawn. On a strip of 0 to 10 seconds and 200 pixels, 3.33 falls on pixel 67, which reads
    // back as 3.35.
    const auto tl = xToTime (left), tr = xToTime (right);
    const auto spanStart = tl + shift - S;
    // If right lies before left, the span shrinks to zero length instead of running backwards.
    place.span = { spanStart, juce::jmax (spanStart, juce::jmax (tl, tr) + shift - S) };
    return place;
}

TrackItemHolder::RecordingStripComponent::WaveformInput
TrackItemHolder::RecordingStripComponent::makeWaveformInput() const
{
    WaveformInput in;
    auto& view = lane.getEditViewState();
    auto& edit = getItem().edit;

    if (thumbnail != nullptr)
    {
        in.thumbnailStart = thumbnail->startTime.load();
        in.recordedLength = thumbnail->thumbnail.getTotalLength();
    }

    if (auto* playHead = edit.getTransport().getPlayHead())
    {
        in.looping = playHead->isLooping();
        in.loop = playHead->getLoopTimes();
        in.playPosition = playHead->getPosition();
    }

    in.punchInOut = edit.recordPunchInOut.get();
    // The two marks may stand in either order, so the greater one is taken; the view edges below
    // are sorted for the same reason.
    in.laterMark = juce::jmax (view.markIn.get(), view.markOut.get());
    in.view = juce::Range<double>::between (view.viewLeft.get(), view.viewRight.get());
    in.stripTimes = { getVisibleStartTime(), getVisibleEndTime() };
    in.width = getWidth();
    return in;
}

//==============================================================================
void TrackItemHolder::RecordingStripComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (auto* lf = EditDrawing::findLookAndFeel (*this))
        lf->drawClipBody (g, getLocalBounds().toFloat(), red);
    else
        g.fillAll (red);

    if (thumbnail != nullptr && static_cast<bool> (GlobalFunctions::getUserSetting (SettingKeys::waveformsVisible)))
    {
        const auto place = computeWaveformPlace (makeWaveformInput());
        const auto area = place.area.withHeight (h);

        // Outside these widths only the waveform is skipped; the shading and the label are still
        // drawn.
        if (area.getWidth() >= 1 && area.getWidth() <= 9999)
        {
            g.setColour (laneText.overlaidWith (red.withAlpha (0.6f)));
            thumbnail->thumbnail.drawChannels (g, area, place.span.getStart(), place.span.getEnd(), 1.0f);
        }

        // After a wrap the strip can reach beyond the play position, and that rest is darkened to
        // set it apart from the current pass.
        if (place.wrapped)
        {
            g.setColour (juce::Colours::black.withAlpha (0.1f));
            g.fillRect (area.getRight(), 0, w - area.getRight(), h);
        }
    }

    // The text shrinks with low strips: a height of 10 gives 7, and from 20 upwards it stays at
    // 14.
    const juce::Font font (juce::jmin (0.7f * (float) h, 14.0f), juce::Font::italic);
    const auto text = TRANS ("Recording") + "...";
    const auto onRed = contrastingTextColour (red, 1.0f);
    const auto boxWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 4;
    const auto boxHeight = font.getHeight() + 4.0f;

    g.setColour (contrastingTextColour (onRed, 1.0f).withAlpha (0.75f));
    // The centre puts the box's left edge at 2, and the text starts at 4, leaving 2 pixels of
    // margin. A quarter of the height is the middle of the upper half, where the text is centred.
    g.fillRect (juce::Rectangle<float> ((float) boxWidth, boxHeight).withCentre ({ (float) boxWidth / 2.0f + 2.0f, (float) h / 4.0f }));

    g.setFont (font);
    g.setColour (onRed);
    g.drawText (text, 4, 0, w, h / 2, juce::Justification::centredLeft, true);
}

#include "CDTrackComp.h"
#include "../ColourVariables.h"

using namespace fervaline_engine;

namespace
{
    constexpr double discRate = CdReader::sampleRateOfDisc;
    constexpr int labelHitSlack = 16;        // the bar's hit area starts this far left of it
    constexpr int boxX = 8, boxWidth = 15, textX = 40;
}

CDTrackComp::CDTrackComp (CdReader& r)
    : reader (r)
{
    rebuildRows();
    player = std::make_unique<CDPlayer> (reader);
    startTimer (1000);
}

CDTrackComp::~CDTrackComp()
{
    stopTimer();
    player = nullptr;
}

juce::String CDTrackComp::formatTrackTime (double seconds)
{
    const auto total = juce::jmax (0, (int) seconds);
    const auto hours = total / 3600, minutes = (total / 60) % 60, secs = total % 60;

    if (hours > 0)
        return juce::String (hours) + ":" + juce::String (minutes).paddedLeft ('0', 2) + ":" + juce::String (secs).paddedLeft ('0', 2);

    return juce::String (total / 60) + ":" + juce::String (secs).paddedLeft ('0', 2);
}

void CDTrackComp::rebuildRows()
{
    const auto offsets = reader.getTrackOffsets();
    juce::Array<TrackRow> newRows;

    for (int i = 0; i < offsets.size() - 1; ++i)
    {
        TrackRow row;
        row.start = offsets[i];
        row.length = offsets[i + 1] - offsets[i];
        row.number = i + 1;
        row.isAudio = reader.isTrackAudio (i);
        row.text = TRANS ("Track") + " " + juce::String (row.number) + " (" + formatTrackTime (row.length / discRate) + ")";

        // The same track as before keeps what the user marked on it.
        if (i < rows.size() && rows[i].start == row.start && rows[i].length == row.length)
        {
            row.selectionStart = rows[i].selectionStart;
            row.selectionEnd = rows[i].selectionEnd;
        }

        newRows.add (row);
    }

    rows.swapWith (newRows);

    const auto width = getParentComponent() != nullptr ? getParentComponent()->getWidth() : getWidth();
    setSize (width, juce::jmax (200, rowHeight * rows.size() + topMargin));
    resized();
    repaint();
}

void CDTrackComp::resized()
{
    labelWidth = juce::roundToInt (getWidth() * 0.22);
    barWidth = getWidth() - labelWidth - 30;
}

//==============================================================================
void CDTrackComp::setSelection (int row, int start, int end)
{
    if (juce::isPositiveAndBelow (row, rows.size()))
    {
        rows.getReference (row).selectionStart = start;
        rows.getReference (row).selectionEnd = end;
        repaint();
    }
}

void CDTrackComp::selectAll()
{
    for (auto& row : rows)
    {
        if (row.isAudio)
        {
            row.selectionStart = row.start;
            row.selectionEnd = row.start + row.length;
        }
    }

    repaint();
}

void CDTrackComp::selectNone()
{
    for (auto& row : rows)
        row.selectionStart = row.selectionEnd = 0;

    repaint();
}

double CDTrackComp::getTotalSelectedSeconds() const
{
    double total = 0.0;

    for (auto& row : rows)
        if (row.isAudio)
            total += std::abs (row.selectionEnd - row.selectionStart) / discRate;

    return total;
}

void CDTrackComp::setPreviewPosition (int sample)
{
    if (previewPosition != sample)
    {
        previewPosition = sample;
        repaint();
    }
}

//==============================================================================
int CDTrackComp::getRowAt (juce::Point<int> p) const
{
    if (p.x < labelWidth - labelHitSlack || p.x > labelWidth + barWidth
         || p.y < topMargin || p.y >= topMargin + rowHeight * rows.size())
        return -1;

    return (p.y - topMargin) / rowHeight;
}

float CDTrackComp::getProportionAlongBar (int x) const
{
    return barWidth > 0 ? juce::jlimit (0.0f, 1.0f, (float) (x - labelWidth) / (float) barWidth) : 0.0f;
}

int CDTrackComp::getSampleAt (int rowIndex, int x) const
{
    if (! juce::isPositiveAndBelow (rowIndex, rows.size()))
        return -1;

    auto& row = rows.getReference (rowIndex);
    return row.start + (int) ((double) row.length * getProportionAlongBar (x));
}

void CDTrackComp::mouseDown (const juce::MouseEvent& e)
{
    dragRow = -1;
    const auto p = e.getPosition();
    const auto rowIndex = (p.y - topMargin) / rowHeight;

    if (p.y < topMargin || ! juce::isPositiveAndBelow (rowIndex, rows.size()))
        return;

    auto& row = rows.getReference (rowIndex);

    if (p.x < labelWidth - labelHitSlack)
    {
        if (row.isAudio)
        {
            const auto selectWhole = ! row.hasSelection();
            row.selectionStart = selectWhole ? row.start : 0;
            row.selectionEnd = selectWhole ? row.start + row.length : 0;
        }

        repaint();
        return;
    }

    if (e.mods.isShiftDown())
    {
        if (row.isAudio && ! row.hasSelection())
        {
            row.selectionStart = row.start;
            row.selectionEnd = row.start + row.length;
        }

        dragRow = rowIndex;

        const auto click = getProportionAlongBar (p.x);
        auto proportionOf = [&row] (int sample) { return row.length > 0 ? (float) (sample - row.start) / (float) row.length : 0.0f; };
        dragEdge = std::abs (proportionOf (row.selectionEnd) - click) <= std::abs (proportionOf (row.selectionStart) - click) ? 1 : 0;
        repaint();
    }
    else
    {
        previewPosition = getSampleAt (getRowAt (p), p.x);
        repaint();
        stopTimer();
    }

    clicked = true;
}

void CDTrackComp::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (juce::isPositiveAndBelow (dragRow, rows.size()))
    {
        auto& row = rows.getReference (dragRow);

        if (row.isAudio)
        {
            const auto sample = row.start + juce::jmin (row.length, (int) ((double) row.length * getProportionAlongBar (p.x)));
            (dragEdge == 0 ? row.selectionStart : row.selectionEnd) = sample;
        }
    }
    else
    {
        previewPosition = getSampleAt (getRowAt (p), p.x);
    }

    repaint();
}

void CDTrackComp::mouseUp (const juce::MouseEvent& e)
{
    if (dragRow < 0)
    {
        const auto p = e.getPosition();
        const auto rowIndex = getRowAt (p);
        previewPosition = getSampleAt (rowIndex, p.x);

        if (rowIndex < 0)
        {
            player->stop();
        }
        else
        {
            auto& row = rows.getReference (rowIndex);
            player->playTrack (row.number - 1, (previewPosition - row.start) / discRate);
        }
    }

    dragRow = -1;
    startTimer (100);
}

void CDTrackComp::timerCallback()
{
    const auto track = player->getCurrentTrack();

    if (juce::isPositiveAndBelow (track, rows.size()))
    {
        previewPosition = rows.getReference (track).start + juce::roundToInt (player->getPositionInTrack() * discRate);
    }
    else
    {
        previewPosition = -1;
        startTimer (2000);
        reader.refreshTrackLengths();

        if (reader.getNumTracks() != rows.size())
            rebuildRows();
    }

    repaint();
}

//==============================================================================
void CDTrackComp::paint (juce::Graphics& g)
{
    g.fillAll (background);

    if (rows.isEmpty())
    {
        g.setColour (textColour);
        g.setFont (15.0f);
        g.drawText (TRANS ("Please insert an audio CD"), getLocalBounds(), juce::Justification::centred);
        return;
    }

    for (int i = 0; i < rows.size(); ++i)
        paintRow (g, rows.getReference (i), topMargin + rowHeight * i);

    for (int i = 0; i < rows.size(); ++i)
        paintPreviewMarker (g, rows.getReference (i), topMargin + rowHeight * i);
}

void CDTrackComp::paintRow (juce::Graphics& g, const TrackRow& row, int y)
{
    const auto fontHeight = rowBoxHeight * 0.7f;
    g.setColour (textColour);
    g.setFont (fontHeight);
    g.drawText (row.text, textX, y, juce::jmax (0, labelWidth - textX), rowBoxHeight, juce::Justification::centredLeft, true);

    if (! row.isAudio)
    {
        g.setColour (textColourDim);
        g.setFont (juce::Font (fontHeight, juce::Font::italic));
        g.drawText (TRANS ("(not an audio track)"), labelWidth + 12, y, barWidth - 12, rowBoxHeight, juce::Justification::centred, true);
        return;
    }

    g.setColour (dark);
    g.fillRect (labelWidth, y, barWidth, rowBoxHeight);

    auto& laf = getLookAndFeel();

    if (row.hasSelection())
    {
        auto tick = laf.getTickShape (1.0f);
        const juce::Rectangle<float> box ((float) boxX, y + rowBoxHeight * 0.05f, (float) boxWidth, rowBoxHeight * 0.9f);
        g.setColour (textColour);
        g.fillPath (tick, tick.getTransformToScaleToFit (box, true));

        if (row.length > 0)
        {
            const auto x1 = labelWidth + barWidth * (float) (row.getLowerEnd() - row.start) / (float) row.length;
            const auto x2 = labelWidth + barWidth * (float) (row.getHigherEnd() - row.start) / (float) row.length;
            g.setColour (light.withAlpha (0.25f));
            g.fillRect (juce::Rectangle<float> (x1, (float) y, x2 - x1, (float) rowBoxHeight));
        }
    }
    else
    {
        auto cross = laf.getCrossShape (1.0f);
        const juce::Rectangle<float> box ((float) boxX, y + rowBoxHeight * 0.25f, (float) boxWidth, rowBoxHeight * 0.5f);
        g.setColour (textColour.withMultipliedAlpha (0.4f));
        g.fillPath (cross, cross.getTransformToScaleToFit (box, true));
    }
}

void CDTrackComp::paintPreviewMarker (juce::Graphics& g, const TrackRow& row, int y)
{
    if (! row.isAudio || row.length <= 0 || previewPosition < 0)
        return;

    const auto proportion = (double) (previewPosition - row.start) / (double) row.length;

    if (proportion < 0.0 || proportion >= 1.0)
        return;

    const auto x = labelWidth + barWidth * (float) proportion;
    const auto top = (float) y - 3.0f, bottom = (float) (y + rowBoxHeight) + 3.0f;

    juce::Path diamond;
    diamond.startNewSubPath (x, top);
    diamond.lineTo (x + 3.0f, (top + bottom) * 0.5f);
    diamond.lineTo (x, bottom);
    diamond.lineTo (x - 3.0f, (top + bottom) * 0.5f);
    diamond.closeSubPath();

    g.setColour (yellow);
    g.fillPath (diamond);

    const auto text = formatTrackTime ((previewPosition - row.start) / discRate);
    const juce::Font font (rowBoxHeight * 0.63f);
    const auto textWidth = font.getStringWidth (text) + 2;
    g.setFont (font);
    g.setColour (textColour);

    if (proportion <= 0.5)
        g.drawText (text, (int) x + 10, y, textWidth, rowBoxHeight, juce::Justification::centredLeft, false);
    else
        g.drawText (text, (int) x - 10 - textWidth, y, textWidth, rowBoxHeight, juce::Justification::centredRight, false);
}

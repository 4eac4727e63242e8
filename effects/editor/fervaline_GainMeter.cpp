/*
 * Draws level meters and the scale marks beside them, with one shared timer driving all meters.
 * Each tick makes every registered meter read its level source, normalise the value to 0 to 1 and
 * repaint just the strip its bar's edge has crossed. Painting then works from the stored level and
 * does not read the source again. GainMarks uses its meter's range and levelToPixel(), so the
 * marks line up with the bar.
 */
#include "fervaline_GainMeter.h"
#include "fervaline_PluginLookAndFeel.h"

namespace fervaline
{

//==============================================================================
class GainMeter::MeterUpdater  : private juce::Timer
{
public:
    static MeterUpdater* acquire()
    {
        const juce::ScopedLock sl (lock);

        if (instance == nullptr)
            instance = new MeterUpdater();

        ++instance->users;
        return instance;
    }

    static void release()
    {
        const juce::ScopedLock sl (lock);

        if (instance != nullptr && --instance->users == 0)
        {
            delete instance;
            instance = nullptr;
        }
    }

    static MeterUpdater* get()
    {
        const juce::ScopedLock sl (lock);
        return instance;
    }

    void add (GainMeter* m)         { meters.add (m); }
    void remove (GainMeter* m)      { meters.removeFirstMatchingValue (m); }
    int getNumMeters() const        { return meters.size(); }

    void updateAll()
    {
        for (int i = meters.size(); --i >= 0;)
            meters.getUnchecked (i)->updateLevel();
    }

private:
    MeterUpdater()                  { startTimer (30); }
    ~MeterUpdater() override        { stopTimer(); }

    void timerCallback() override   { updateAll(); }

    static inline juce::CriticalSection lock;
    static inline MeterUpdater* instance = nullptr;

    int users = 0;
    juce::Array<GainMeter*> meters;
};

int GainMeter::getNumUpdaters()
{
    return MeterUpdater::get() != nullptr ? 1 : 0;
}

int GainMeter::getNumMetersServed()
{
    auto* u = MeterUpdater::get();
    return u != nullptr ? u->getNumMeters() : 0;
}

// Does what a timer tick does, at once; without meters there is no updater and nothing happens.
void GainMeter::updateAllMeters()
{
    if (auto* u = MeterUpdater::get())
        u->updateAll();
}

//==============================================================================
GainMeter::GainMeter (std::function<float()> source, float start, float end, float interval, float skew, int meterStyle)
    : levelSource (std::move (source)),
      updater (MeterUpdater::acquire()),
      range (start, end, interval, skew),
      style (meterStyle)
{
    setColour (meterHighColourId, juce::Colour (0xFFFF4D4D));
    setColour (meterMidColourId, juce::Colour (0xFFFFC44D));
    setColour (meterLowColourId, juce::Colour (0xFF41D980));
    // Opaque means the parent is not painted behind the meter, so paintMeter() has to draw the
    // parent's background itself.
    setOpaque (true);

    updater->add (this);
    // Reads the level right away, so the first paint does not wait for a tick. Without a source
    // the meter rests at the start of its range.
    normalisedLevel = normalise (levelSource != nullptr ? levelSource() : range.start);
    repaint();
}

GainMeter::~GainMeter()
{
    // Must come before release(), which may delete the updater.
    updater->remove (this);
    MeterUpdater::release();
}

// In a range of -60 to 0, a level of -30 gives 0.5, and a skew of 2 turns that into 0.25. Values
// outside the range are clamped; a range without width, or a result that is infinite or not a
// number, gives 0.
float GainMeter::normalise (float level) const
{
    const auto width = range.end - range.start;
    auto n = width != 0.0f ? (level - range.start) / width : 0.0f;

    // A negative base with a fractional exponent would give not-a-number, so the skew applies
    // above zero only.
    if (range.skew != 1.0f && n > 0.0f)
        n = std::pow (n, range.skew);

    return std::isfinite (n) ? juce::jlimit (0.0f, 1.0f, n) : 0.0f;
}

int GainMeter::levelToPixel (float n) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (isWide())
        return (int) (n * w);

    return style == centredStyle ? (int) (h * (1.0f - n))
                                 : (int) (h - n * h);
}

juce::Rectangle<int> GainMeter::getStripBetween (float oldN, float newN) const
{
    // The pixels are truncated, so a margin of one on each side covers the bar's fractional edge.
    // Going from 0.25 to 0.5 at a height of 200 gives 150 and 100, and a strip from 99 to 151.
    const auto p = levelToPixel (newN), q = levelToPixel (oldN);

    // Along the width for a wide meter, as the bar's edge runs there.
    if (isWide())
        return { juce::jmin (p, q) - 1, 0, std::abs (p - q) + 2, getHeight() };

    return { 0, juce::jmin (p, q) - 1, getWidth(), std::abs (p - q) + 2 };
}

void GainMeter::updateLevel()
{
    const auto n = normalise (levelSource != nullptr ? levelSource() : range.start);

    if (n != normalisedLevel)
    {
        // The strip needs both levels, so the old one is kept before it is overwritten.
        const auto old = normalisedLevel;
        normalisedLevel = n;
        repaint (getStripBetween (old, n));
    }
}

// Level style fills from the left or bottom. Gain reduction fills from the opposite end and is
// empty at 1: at 0.75 and a height of 200 it covers the top 50 pixels. The centred style spans
// from the middle to the level, so 0.75 covers y 50 to 100 and 0.25 covers 100 to 150.
juce::Rectangle<float> GainMeter::getLevelArea() const
{
    auto area = getLocalBounds().toFloat();
    const auto n = normalisedLevel;
    const auto w = area.getWidth(), h = area.getHeight();

    if (style == levelStyle)
        return isWide() ? area.removeFromLeft (n * w) : area.removeFromBottom (n * h);

    if (style == gainReductionStyle)
        return isWide() ? area.removeFromRight (w - n * w) : area.removeFromTop (h - n * h);

    if (isWide())
        return n < 0.5f ? juce::Rectangle<float> (n * w, 0.0f, (0.5f - n) * w, h)
                        : juce::Rectangle<float> (w * 0.5f, 0.0f, (n - 0.5f) * w, h);

    return n < 0.5f ? juce::Rectangle<float> (0.0f, h * 0.5f, w, (0.5f - n) * h)
                    : juce::Rectangle<float> (0.0f, (1.0f - n) * h, w, (n - 0.5f) * h);
}

void GainMeter::paint (juce::Graphics& g)
{
    paintMeter (g, getLevelArea());
}

void GainMeter::paintMeter (juce::Graphics& g, juce::Rectangle<float> levelArea)
{
    const auto clip = g.getClipBounds().toFloat();

    if (auto* parent = getParentComponent())
    {
        // The parent's top and bottom in this meter's coordinates anchor the gradient, so it
        // continues the parent's without a seam. For a meter at y = 40 in a parent 300 high, it
        // runs from -40 to 260.
        const auto top = getLocalPoint (parent, juce::Point<float> (0.0f, 0.0f)).y;
        const auto bottom = getLocalPoint (parent, juce::Point<float> (0.0f, (float) parent->getHeight())).y;

        g.setGradientFill ({ parent->findColour (PluginLookAndFeel::backgroundTopColourId, true), 0.0f, top,
                             parent->findColour (PluginLookAndFeel::backgroundBottomColourId, true), 0.0f, bottom, false });
        g.fillRect (clip);
    }

    const auto high = findColour (meterHighColourId), mid = findColour (meterMidColourId), low = findColour (meterLowColourId);
    const auto h = (float) getHeight();

    // The gradient spans the meter's full height, not the bar's, so a colour keeps its place while
    // the bar moves.
    auto makeGradient = [&] (float alpha)
    {
        juce::ColourGradient gradient;
        gradient.point1 = { 0.0f, 0.0f };
        gradient.point2 = { 0.0f, h };
        gradient.isRadial = false;

        if (style == levelStyle)
        {
            gradient.addColour (0.0, high.withAlpha (alpha));
            gradient.addColour (0.16, mid.withAlpha (alpha));
            gradient.addColour (1.0, low.withAlpha (alpha));
        }
        else if (style == gainReductionStyle)
        {
            gradient.addColour (0.0, mid.withAlpha (alpha));
            gradient.addColour (1.0, high.withAlpha (alpha));
        }
        else
        {
            gradient.addColour (0.0, high.withAlpha (alpha));
            gradient.addColour (0.5, mid.withAlpha (alpha));
            gradient.addColour (1.0, high.withAlpha (alpha));
        }

        return gradient;
    };

    // A faint layer over the whole clip shows the unlit scale; the bar then goes on top in the
    // same colours, but stronger.
    g.setGradientFill (makeGradient (0.05f));
    g.fillRect (clip);

    g.setGradientFill (makeGradient (0.8f));
    g.fillRect (levelArea);
}

//==============================================================================
const juce::Array<float> GainMarks::levelMarks { 0.0f, -20.0f, -40.0f, -60.0f };
const juce::Array<float> GainMarks::centredMarks { 24.0f, 12.0f, 6.0f, 0.0f, -6.0f, -12.0f, -24.0f };
const juce::Array<float> GainMarks::gainReductionMarks { 0.0f, -10.0f, -20.0f, -30.0f };

GainMarks::GainMarks (GainMeter& m, juce::Array<float> values)
    : meter (m), marks (std::move (values))
{
}

// Picks the marks from the meter's style once, at construction.
GainMarks::GainMarks (GainMeter& m)
    : GainMarks (m, m.getStyle() == GainMeter::gainReductionStyle ? gainReductionMarks
                  : m.getStyle() == GainMeter::centredStyle      ? centredMarks
                                                                 : levelMarks)
{
}

juce::String GainMarks::markText (float mark)
{
    // Whole marks print without decimals, so -20 reads "-20". The size limit keeps the conversion
    // to int within its range.
    return mark == std::floor (mark) && std::abs (mark) < 1.0e9f ? juce::String ((int) mark)
                                                                 : juce::String (mark);
}

int GainMarks::getMarkY (float mark) const
{
    // Not clamped: a mark past the range is drawn past the meter's end.
    const auto& range = meter.getRange();
    // Repeats the formula of normalise() without its clamp. In a range of -60 to 0 without skew,
    // -20 gives 0.667, which is y = 66 on a meter 200 high, before conversion to this component's
    // coordinates.
    auto n = (mark - range.start) / (range.end - range.start);

    if (range.skew != 1.0f && n > 0.0f)
        n = std::pow (n, range.skew);

    return getLocalPoint (&meter, juce::Point<int> (0, meter.levelToPixel (n))).y;
}

void GainMarks::paint (juce::Graphics& g)
{
    g.setFont (g.getCurrentFont().withHeight (10.0f));
    g.setColour (findColour (PluginLookAndFeel::gainMarksTextColourId, false));

    for (auto mark : marks)
        g.drawText (markText (mark), 0, getMarkY (mark) - 10, getWidth(), 20, juce::Justification::centred, false);
}

} // namespace fervaline

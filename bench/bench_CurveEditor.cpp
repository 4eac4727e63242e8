/*
 * Measures what one hover and one paint cost in the curve editor, each as a multiple of a bare
 * loop over the same points. A single fixture, built on first use, owns a scratch Edit, a
 * selection manager and an editor whose points come from a plain vector. Each benchmark picks a
 * view by its argument, runs the library's timed loop on the editor alone, then times editor and
 * bare loop again with a stopwatch of its own to fill the counters. main passes a callback that
 * drops the fixture.
 */
#include "fervaline_BenchMain.h"
#include "fervaline_BenchScratchEdit.h"

#include <benchmark/benchmark.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_CurveEditor.h>

#include <algorithm>
#include <vector>

using namespace fervaline_engine;

// A curve of 50,000 points (one every 0.1 s, bent segments between) under the editor: one mouse
// move (hover) and one paint, at the whole curve and at a 1-s view. Each figure comes with a plain
// loop over the points in view measured in the same run (for the hover: find the view and test
// every point's distance; for the paint: stroke a polyline through them), and their ratio.
namespace
{
    // The points span 0 to 4999.9 s, while the whole-curve view ends at 50000 * 0.1 = 5000 s, so
    // the last point lies inside its exclusive end.
    constexpr int numPoints = 50000;
    constexpr double spacing = 0.1;
    constexpr int width = 1600, height = 100;

    struct WholeCurve  : public Selectable
    {
        juce::String getDescription() override      { return "curve"; }
    };

    struct Point { double time; float value, curve; };

    // Answers the editor's queries from the vector and turns the editing calls into no-ops, so the
    // curve stays the same however often it is hovered or painted.
    struct VectorCurveEditor  : public CurveEditor
    {
        VectorCurveEditor (EditViewState& v, SelectionManager& sm)  : CurveEditor (v, sm)
        {
            // Values cycle through 0 to 6/7 and curves through -0.4, 0 and 0.4: point 5 gets time
            // 0.5, value 5/7 and curve 0.4. Neighbouring segments therefore differ in shape.
            for (int i = 0; i < numPoints; ++i)
                points.push_back ({ i * spacing, (i % 7) / 7.0f, (i % 3) * 0.4f - 0.4f });
        }

        float getValueAt (double t) override                { return getValueAtByCurvature (t); }
        double getPointTime (int i) override                { return points[(size_t) i].time; }
        float getPointValue (int i) override                { return points[(size_t) i].value; }
        float getPointCurve (int i) override                { return points[(size_t) i].curve; }
        void removePoint (int) override                     {}
        int addPoint (double, float, float) override        { return -1; }
        int getNumPoints() override                         { return (int) points.size(); }

        CurvePoint getBezierHandle (int i) override
        {
            // The last point, 49999, starts no segment, so its index is clamped to 49998 here and
            // in the two methods below. All three must clamp alike, or handle and segment would
            // not match.
            auto s = getSegment (juce::jmin (i, numPoints - 2));
            return bezierHandleFor (s, juce::jlimit (-1.0f, 1.0f, 2.0f * s.curve));
        }

        CurvePoint getBezierPoint (int i) override          { return bezierPointFor (getSegment (juce::jmin (i, numPoints - 2)), getBezierHandle (i)); }

        void getBezierEnds (int i, double& st, float& sv, double& et, float& ev) override
        {
            bezierEndsFor (getSegment (juce::jmin (i, numPoints - 2)), st, sv, et, ev);
        }

        int nextIndexAfter (double t) override
        {
            // Gives the first point at or after t: 0.25 yields index 3, and a time past the last
            // point yields numPoints, which is not a valid index. The binary search needs the
            // points sorted by time.
            return (int) (std::lower_bound (points.begin(), points.end(), t,
                                            [] (const Point& p, double time) { return p.time < time; }) - points.begin());
        }

        int movePoint (int i, double, float, bool) override     { return i; }
        void setValueWithoutPoints (float) override             {}
        CurveEditorPoint* createPoint (int) override            { return nullptr; }
        void setPointCurve (int, float) override                {}
        juce::String getCurveName() override                    { return "Curve"; }
        int getLabelRightEdge() override                        { return getWidth(); }
        Selectable* getCurveSelectable() override               { return &wholeCurve; }
        bool hasCurve() override                                { return true; }
        void updateFromModel() override                         {}
        juce::Colour getCurrentLineColour() override            { return juce::Colours::lime; }
        juce::Colour getLineColour() override                   { return juce::Colours::lime; }
        juce::Colour getSelectedLineColour() override           { return juce::Colours::red; }
        juce::Colour getPointFillColour() override              { return juce::Colours::black; }
        juce::Colour getLabelBackgroundColour() override        { return juce::Colours::grey; }
        juce::Colour getPointOutlineColour() override           { return juce::Colours::white; }
        void showBubbleForPointUnderMouse() override            {}
        void hideBubble() override                              {}
        juce::String getTooltip() override                      { return {}; }

        // Sorted by time from construction on; nextIndexAfter and both plain loops search it by
        // bisection.
        std::vector<Point> points;
        WholeCurve wholeCurve;
    };

    struct Fixture
    {
        Fixture()
        {
            selection.setEditViewState (&scratch.edit->getViewState(), scratch.edit.get());
            editor = std::make_unique<VectorCurveEditor> (scratch.edit->getViewState(), selection);
            editor->setBounds (0, 0, width, height);
            // Selected: the points and handles are drawn too.
            selection.selectOnly (&editor->wholeCurve);
            // Called directly so that the editor takes up the selection now, without relying on a
            // message loop to deliver the change.
            editor->changeListenerCallback (&selection);
        }

        ~Fixture()
        {
            // The selected object is a member of the editor, so it must leave the selection before
            // the editor is destroyed.
            selection.deselectAll();
            editor = nullptr;
        }

        // The end must lie after the start, because the plain loops divide by the difference.
        void setView (double start, double end)
        {
            editor->viewStartTime = start;
            editor->viewEndTime = end;
        }

        fervaline_bench::ScratchEdit scratch { "fervaline_bench_curveeditor", "<EDIT/>" };
        SelectionManager selection;
        std::unique_ptr<VectorCurveEditor> editor;
    };

    // Stays null until a benchmark asks for it, so nothing is built during static initialisation,
    // before main runs.
    std::unique_ptr<Fixture> fixture;

    Fixture& getFixture()
    {
        if (fixture == nullptr)
            fixture = std::make_unique<Fixture>();

        return *fixture;
    }

    struct View { double start, end; };
    // Indexed by the benchmark argument: 0 is the whole curve, 1 a single second in its middle
    // with about ten points.
    const View views[] = { { 0.0, numPoints * spacing }, { 2500.0, 2501.0 } };

    // What a hover must do at least: find the view, then test each point in it.
    int plainHoverLoop (VectorCurveEditor& e, int mx, int my)
    {
        auto& pts = e.points;
        auto it = std::lower_bound (pts.begin(), pts.end(), e.viewStartTime,
                                    [] (const Point& p, double time) { return p.time < time; });
        // Pixels per second: 1600 / 5000 = 0.32 for the whole curve, 1600 for the 1-s view.
        const auto scale = width / (e.viewEndTime - e.viewStartTime);
        int hit = -1;

        for (; it != pts.end() && it->time < e.viewEndTime; ++it)
        {
            const auto x = (it->time - e.viewStartTime) * scale;
            // Value 1 lands at y = 1 and value 0 at y = 99, leaving a pixel free at either edge.
            const auto y = (1.0f - it->value) * (height - 2) + 1.0f;

            // There is no early exit: a later match replaces an earlier one, so the loop's cost
            // depends on the points in view and not on where the mouse is.
            if (std::abs (x - mx) < 3 && std::abs (y - my) < 5)
                hit = (int) (it - pts.begin());
        }

        return hit;
    }

    // Joins the points by straight lines and ignores their curve values, so it draws neither bends
    // nor points nor handles.
    void plainPaintLoop (VectorCurveEditor& e, juce::Graphics& g)
    {
        auto& pts = e.points;
        auto it = std::lower_bound (pts.begin(), pts.end(), e.viewStartTime,
                                    [] (const Point& p, double time) { return p.time < time; });
        const auto scale = width / (e.viewEndTime - e.viewStartTime);
        juce::Path path;
        path.startNewSubPath (0.0f, 50.0f);

        for (; it != pts.end() && it->time < e.viewEndTime; ++it)
            path.lineTo ((float) ((it->time - e.viewStartTime) * scale), (1.0f - it->value) * (height - 2) + 1.0f);

        g.setColour (juce::Colours::lime);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    // Mean wall-clock time of one call; 2000 calls taking 50 ms in total give 0.000025 s. The call
    // number is passed on so that the caller can vary its input, and calls must be above zero.
    template <typename Fn>
    double secondsPerCall (Fn&& fn, int calls)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int i = 0; i < calls; ++i)
            fn (i);

        return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0 / calls;
    }
}

static void hoverOneMouseMove (benchmark::State& state)
{
    auto& f = getFixture();
    const auto& v = views[state.range (0)];
    f.setView (v.start, v.end);
    int x = 0;

    for (auto _ : state)
    {
        f.editor->updateHover (x, 50);
        // 37 and 1600 share no factor, so the mouse visits every column before one repeats: 0, 37,
        // ... 1591, 28 and so on.
        x = (x + 37) % width;
    }

    // Runs after the timed loop and so stays out of the benchmark's own time. Both sides get the
    // same 2000 mouse positions.
    const auto editorCall = secondsPerCall ([&] (int i) { f.editor->updateHover ((i * 37) % width, 50); }, 2000);
    int sink = 0;
    const auto plainCall = secondsPerCall ([&] (int i) { sink += plainHoverLoop (*f.editor, (i * 37) % width, 50); }, 2000);
    // Keeps the summed hits alive, so that the compiler cannot drop the plain loop as unused work.
    benchmark::DoNotOptimize (sink);
    state.counters["editor_us"] = editorCall * 1.0e6;
    state.counters["plain_loop_us"] = plainCall * 1.0e6;
    state.counters["ratio_to_plain_loop"] = plainCall > 0 ? editorCall / plainCall : 0.0;
}

BENCHMARK (hoverOneMouseMove)->Arg (0)->Arg (1)->ArgName ("view_1s")->Unit (benchmark::kMicrosecond);

static void paintOnce (benchmark::State& state)
{
    auto& f = getFixture();
    const auto& v = views[state.range (0)];
    f.setView (v.start, v.end);
    juce::Image image (juce::Image::ARGB, width, height, true);

    for (auto _ : state)
    {
        // The graphics context is made inside the timed part; the plain paint below makes one per
        // call too, so this cost falls on both sides of the ratio.
        juce::Graphics g (image);
        f.editor->paint (g);
    }

    const auto editorCall = secondsPerCall ([&] (int) { juce::Graphics g (image); f.editor->paint (g); }, 20);
    const auto plainCall = secondsPerCall ([&] (int) { juce::Graphics g (image); plainPaintLoop (*f.editor, g); }, 20);
    state.counters["editor_ms"] = editorCall * 1.0e3;
    state.counters["plain_loop_ms"] = plainCall * 1.0e3;
    state.counters["ratio_to_plain_loop"] = plainCall > 0 ? editorCall / plainCall : 0.0;
}

BENCHMARK (paintOnce)->Arg (0)->Arg (1)->ArgName ("view_1s")->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The fixture holds an Edit and a component, which would otherwise live until static
    // destruction, after main has returned.
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { fixture.reset(); });
}

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace dazeduv::host
{
    /** One chart of a picture: a title row with a legend, a plot area with a grid, tick
        labels and axis titles, and curves drawn in the axes' own units. Everything is
        drawn at once onto the graphics context it is given. */
    class PlotPanel
    {
    public:
        enum class Scale
        {
            linear,
            logarithmic
        };

        struct Tick
        {
            double value;
            juce::String label;
        };

        struct Axis
        {
            double low = 0.0, high = 1.0;
            Scale scale = Scale::linear;
            std::vector<Tick> ticks;
            juce::String title;
        };

        struct LegendEntry
        {
            juce::String name;
            juce::Colour colour;
        };

        /** compact drops the axis titles into the panel title and tightens the margins,
            for thumbnails. */
        PlotPanel (juce::Graphics& g, juce::Rectangle<int> bounds, float fontHeight, bool compact);

        /** Lays out and draws the frame: title, legend, grid, ticks and axis titles. */
        void drawFrame (const juce::String& title, const Axis& x, const Axis& y, const std::vector<LegendEntry>& legend);

        /** A curve through points in axis units; values beyond the y axis are drawn at its edge. */
        void drawCurve (const std::vector<juce::Point<double>>& points, juce::Colour colour, float thickness);

        /** A line of text in the middle of the plot area, in place of curves. */
        void drawNote (const juce::String& text);

        static const juce::Colour textColour;

    private:
        float xToPixel (double value) const;
        float yToPixel (double value) const;
        void drawLegend (juce::Rectangle<float> row, const std::vector<LegendEntry>& legend);
        void drawXTicks (juce::Rectangle<float> row);
        void drawYTicks (juce::Rectangle<float> column);

        juce::Graphics& g;
        juce::Rectangle<float> bounds, plotArea;
        juce::Font font;
        bool compact;
        Axis xAxis, yAxis;
    };
}

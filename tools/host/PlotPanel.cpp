/*
 * Draws one chart straight onto a graphics context owned by the caller. drawFrame() has to come
 * first: it stores the axes and works out plotArea, and the curve, note and tick drawing all place
 * themselves by these. Values in axis units become fractions of the axis in position(), which
 * xToPixel() and yToPixel() scale to the plot area. Curves drawn later lie over the grid, in the
 * order of the calls.
 */
#include "PlotPanel.h"

#include <cmath>

namespace dazeduv::host
{
    namespace
    {
        const juce::Colour plotBackground { 0xffffffff };
        const juce::Colour gridColour { 0xffe2e2e2 };
        const juce::Colour frameColour { 0xffa8a8a8 };
        const juce::Colour quietTextColour { 0xff5c5c5c };

        // Gives 0 at axis.low and 1 at axis.high, and goes beyond that range for values outside
        // the axis. On a logarithmic axis equal ratios take equal space: from 20 to 20000, the
        // value 200 lands at log(10) / log(1000), a third of the way. low and high must differ,
        // and a logarithmic axis needs both limits and the value above zero.
        double position (double value, const PlotPanel::Axis& axis)
        {
            if (axis.scale == PlotPanel::Scale::logarithmic)
                return std::log (value / axis.low) / std::log (axis.high / axis.low);

            return (value - axis.low) / (axis.high - axis.low);
        }
    }

    const juce::Colour PlotPanel::textColour { 0xff1e1e1e };

    // Keeps a reference to the context, which must outlive the panel. plotArea stays empty until
    // drawFrame().
    PlotPanel::PlotPanel (juce::Graphics& context, juce::Rectangle<int> area, float fontHeight, bool isCompact)
        : g (context), bounds (area.toFloat()), font (fontHeight), compact (isCompact)
    {
    }

    // Not clamped, unlike yToPixel(): an x beyond the axis lands outside the plot area, where
    // drawCurve() clips it.
    float PlotPanel::xToPixel (double value) const
    {
        return plotArea.getX() + static_cast<float> (position (value, xAxis)) * plotArea.getWidth();
    }

    // Pixel rows count downwards, so the fraction is taken off the bottom edge. Clamping first
    // puts a far-off value, such as -1000 dB on an axis that ends at -60, on the edge of the plot.
    float PlotPanel::yToPixel (double value) const
    {
        const auto clamped = juce::jlimit (juce::jmin (yAxis.low, yAxis.high), juce::jmax (yAxis.low, yAxis.high), value);
        return plotArea.getBottom() - static_cast<float> (position (clamped, yAxis)) * plotArea.getHeight();
    }

    void PlotPanel::drawFrame (const juce::String& title, const Axis& x, const Axis& y, const std::vector<LegendEntry>& legend)
    {
        // Stored before the layout, because the label widths, the grid and the tick drawing read
        // the members.
        xAxis = x;
        yAxis = y;

        const auto fontHeight = font.getHeight();
        auto area = bounds;
        // Each strip is cut from what the earlier ones left, so the order matters: the rows come
        // off at full width, and the y columns then span only the height between them. A compact
        // panel cuts strips of zero size for the axis titles.
        auto titleRow = area.removeFromTop (std::ceil (fontHeight * 1.5f));
        auto xTitleRow = area.removeFromBottom (compact ? 0.0f : std::ceil (fontHeight * 1.2f));
        auto tickRow = area.removeFromBottom (std::ceil (fontHeight * 1.4f));

        auto widestYLabel = 0.0f;

        for (const auto& tick : yAxis.ticks)
            widestYLabel = juce::jmax (widestYLabel, font.getStringWidthFloat (tick.label));

        auto yTitleColumn = area.removeFromLeft (compact ? 0.0f : std::ceil (fontHeight * 1.4f));
        auto yTickColumn = area.removeFromLeft (std::ceil (widestYLabel + fontHeight * 0.5f));
        area.removeFromRight (std::ceil (fontHeight * 1.2f)); // room for the last x label's right half
        plotArea = area;
        // The row was cut before the y columns, so its left edge is reset here. It reaches past
        // the plot on both sides to give labels centred on the end ticks room for their outer
        // halves.
        tickRow.setLeft (plotArea.getX() - fontHeight * 1.2f);
        tickRow.setRight (bounds.getRight());

        g.setFont (font);
        g.setColour (textColour);
        // A compact panel has no y title column, so the unit joins the heading, as in "Level,
        // dBFS".
        const auto heading = compact && yAxis.title.isNotEmpty() ? title + ", " + yAxis.title : title;
        // The extra font height separates the heading from the legend that starts where it ends.
        const auto headingWidth = font.getStringWidthFloat (heading) + fontHeight;
        g.drawText (heading, titleRow.withX (plotArea.getX()).withWidth (headingWidth), juce::Justification::centredLeft, false);
        drawLegend (titleRow.withLeft (plotArea.getX() + headingWidth).withRight (plotArea.getRight()), legend);

        g.setColour (plotBackground);
        g.fillRect (plotArea);

        g.setColour (gridColour);

        for (const auto& tick : xAxis.ticks)
            g.drawVerticalLine (juce::roundToInt (xToPixel (tick.value)), plotArea.getY(), plotArea.getBottom());

        for (const auto& tick : yAxis.ticks)
            g.drawHorizontalLine (juce::roundToInt (yToPixel (tick.value)), plotArea.getX(), plotArea.getRight());

        g.setColour (frameColour);
        // Expanded by a pixel so that the border surrounds the plot area instead of covering its
        // outermost pixels.
        g.drawRect (plotArea.expanded (1.0f), 1.0f);

        drawXTicks (tickRow);
        drawYTicks (yTickColumn);

        if (! compact && xAxis.title.isNotEmpty())
        {
            g.setColour (quietTextColour);
            g.drawText (xAxis.title, xTitleRow.withX (plotArea.getX()).withWidth (plotArea.getWidth()), juce::Justification::centredTop, false);
        }

        if (! compact && yAxis.title.isNotEmpty())
        {
            // Undoes the rotation at the end of this block; without it, whatever is drawn next
            // would be turned as well.
            const juce::Graphics::ScopedSaveState saved (g);
            const auto centre = juce::Point<float> (yTitleColumn.getCentreX(), plotArea.getCentreY());
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
            g.setColour (quietTextColour);
            // The text is laid out before the quarter turn, so the box takes the plot's height as
            // its width and the column's width as its height.
            g.drawText (yAxis.title, juce::Rectangle<float> (plotArea.getHeight(), yTitleColumn.getWidth()).withCentre (centre),
                        juce::Justification::centred, false);
        }
    }

    void PlotPanel::drawLegend (juce::Rectangle<float> row, const std::vector<LegendEntry>& legend)
    {
        const auto fontHeight = font.getHeight();
        const auto swatchWidth = fontHeight * 1.2f;

        // right-aligned, in the order given
        auto total = 0.0f;

        // Every entry is counted with a gap after it, and the last gap is given back below. With a
        // font height of 10 and two names 20 wide, each entry takes 12 + 4 + 20 + 10 = 46; in a
        // row ending at 200, x starts at 200 - 92 + 10 = 118 and the second name ends exactly at
        // 200.
        for (const auto& entry : legend)
            total += swatchWidth + fontHeight * 0.4f + font.getStringWidthFloat (entry.name) + fontHeight;

        auto x = juce::jmax (row.getX(), row.getRight() - total + fontHeight);

        for (const auto& entry : legend)
        {
            const auto nameWidth = font.getStringWidthFloat (entry.name);

            // The first entry that fails this test ends the legend, so the ones after it are
            // dropped too, even shorter ones.
            if (x + swatchWidth + nameWidth > row.getRight() + 1.0f)
                break;

            g.setColour (entry.colour);
            g.fillRect (juce::Rectangle<float> (x, row.getCentreY() - 1.0f, swatchWidth, juce::jmax (2.0f, fontHeight * 0.18f)));
            x += swatchWidth + fontHeight * 0.4f;
            g.setColour (textColour);
            g.drawText (entry.name, juce::Rectangle<float> (x, row.getY(), nameWidth + 2.0f, row.getHeight()),
                        juce::Justification::centredLeft, false);
            x += nameWidth + fontHeight;
        }
    }

    void PlotPanel::drawXTicks (juce::Rectangle<float> row)
    {
        const auto fontHeight = font.getHeight();
        g.setColour (textColour);
        auto lastRight = row.getX() - 1.0f;

        for (const auto& tick : xAxis.ticks)
        {
            const auto width = font.getStringWidthFloat (tick.label) + 2.0f;
            auto box = juce::Rectangle<float> (width, row.getHeight()).withCentre ({ xToPixel (tick.value), row.getCentreY() });
            // Labels near the ends are shifted inwards to stay in the row, so they may sit
            // off-centre from their tick.
            box.setX (juce::jlimit (row.getX(), row.getRight() - width, box.getX()));

            // crowded labels are left out rather than overlapped
            if (box.getX() < lastRight + fontHeight * 0.5f)
                continue;

            g.drawText (tick.label, box, juce::Justification::centred, false);
            // Only a drawn label moves this on, so one that was left out does not push out the
            // next.
            lastRight = box.getRight();
        }
    }

    void PlotPanel::drawYTicks (juce::Rectangle<float> column)
    {
        const auto fontHeight = font.getHeight();
        g.setColour (textColour);

        for (const auto& tick : yAxis.ticks)
        {
            // Starts 0.6 of a font height above the tick and is 1.2 high, which centres the label
            // on its grid line; the narrower width leaves a gap before the plot.
            const auto box = juce::Rectangle<float> (column.getX(), yToPixel (tick.value) - fontHeight * 0.6f,
                                                     column.getWidth() - fontHeight * 0.3f, fontHeight * 1.2f);
            g.drawText (tick.label, box, juce::Justification::centredRight, false);
        }
    }

    void PlotPanel::drawCurve (const std::vector<juce::Point<double>>& points, juce::Colour colour, float thickness)
    {
        juce::Path path;
        bool started = false;

        for (const auto& point : points)
        {
            // A point that is not finite is left out, and the line then joins its neighbours
            // directly instead of breaking.
            if (! std::isfinite (point.x) || ! std::isfinite (point.y))
                continue;

            const juce::Point<float> pixel { xToPixel (point.x), yToPixel (point.y) };

            if (started)
                path.lineTo (pixel);
            else
                path.startNewSubPath (pixel);

            started = true;
        }

        const juce::Graphics::ScopedSaveState saved (g);
        // Cuts off points beyond the x axis and the part of a thick stroke that spills over the
        // edge. The saved state lifts the clip again for later drawing.
        g.reduceClipRegion (plotArea.toNearestInt());
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void PlotPanel::drawNote (const juce::String& text)
    {
        g.setFont (font);
        g.setColour (quietTextColour);
        g.drawFittedText (text, plotArea.reduced (font.getHeight() * 0.5f).toNearestInt(), juce::Justification::centred, 2);
    }
}

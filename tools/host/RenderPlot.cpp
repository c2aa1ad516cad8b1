/*
 * Draws a render as one picture of three charts stacked from top to bottom: level over time,
 * average spectrum and gain reduction. drawRenderPlot() fixes the font size and divides the
 * height, and each chart function then measures its data, chooses axis limits from the extremes it
 * finds, and draws through a PlotPanel of its own. Small pictures take a compact path with shorter
 * labels, fewer ticks and no overall title.
 */
#include "RenderPlot.h"

#include "AverageSpectrum.h"
#include "ParameterValueReader.h"
#include "PlotPanel.h"
#include "WindowedLevels.h"

#include <cmath>

namespace dazeduv::host
{
    namespace
    {
        using Points = std::vector<juce::Point<double>>;
        using Ticks = std::vector<PlotPanel::Tick>;

        const juce::Colour background { 0xfff3f3f3 };
        const juce::Colour inputColour { 0xff2f6fbf };
        const juce::Colour outputColour { 0xffd9652b };
        const juce::Colour controlColour { 0xff8a3ec2 };
        const juce::Colour duckColour { 0xff1f9d55 };

        constexpr double lowestFrequency = 20.0;
        constexpr double highestFrequency = 20000.0;

        // A gain of 1 gives 0 dB and 0.5 about -6. Zero gives a finite -1000 instead of minus
        // infinity, because PlotPanel::drawCurve() skips points that are not finite, whereas this
        // one is drawn along the bottom edge.
        double decibels (double gain)
        {
            return gain > 0.0 ? 20.0 * std::log10 (gain) : -1000.0;
        }

        /** Where a picture is only this big, it is a thumbnail. */
        bool isThumbnail (int width, int height)
        {
            // One short side is enough: 1000 by 300 counts as a thumbnail.
            return width < 480 || height < 360;
        }

        Ticks evenTicks (double low, double high, double step, const juce::String& suffix = {})
        {
            Ticks ticks;

            // Starts at the first multiple of step at or above low. Repeated addition gathers
            // rounding error, so the small allowance keeps a last tick that should fall exactly on
            // high. step must be above zero, or the loop would not end.
            for (auto value = std::ceil (low / step) * step; value <= high + step * 1.0e-6; value += step)
                ticks.push_back ({ value, formatPlainNumber (value) + suffix });

            return ticks;
        }

        /** Every step down from the top, which is always labelled. */
        Ticks ticksDownFrom (double top, double bottom, double step)
        {
            Ticks ticks;

            // From 6 down to -60 in steps of 12 this gives 6, -6 and so on to -54; the bottom is
            // labelled only when a step lands on it.
            for (auto value = top; value >= bottom - step * 1.0e-6; value -= step)
                ticks.push_back ({ value, formatPlainNumber (value) });

            return ticks;
        }

        // Picks the smallest step that divides the time into no more intervals than there is room
        // for labels. At a width of 600 and a font height of 12, a full-size chart has room for
        // 600 / 72, about 8.3: for 10 seconds a step of 1 gives 10 intervals, too many, so 2 is
        // taken.
        Ticks timeTicks (double seconds, int plotWidth, float fontHeight, bool compact)
        {
            const auto most = juce::jmax (2.0, plotWidth / (fontHeight * (compact ? 5.0 : 6.0)));
            // Stays in force when even the 600 second step would give too many labels.
            auto step = 1200.0;

            for (const auto candidate : { 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0,
                                          15.0, 30.0, 60.0, 120.0, 300.0, 600.0 })
            {
                if (seconds / candidate <= most)
                {
                    step = candidate;
                    break;
                }
            }

            return evenTicks (0.0, seconds, step, compact ? " s" : "");
        }

        // The values are written out because evenly spaced ticks would crowd together towards the
        // top of a logarithmic axis.
        Ticks frequencyTicks (bool compact)
        {
            if (compact)
                return { { 100.0, "100" }, { 1000.0, "1k" }, { 10000.0, "10k" } };

            return { { 20.0, "20" }, { 50.0, "50" }, { 100.0, "100" }, { 200.0, "200" }, { 500.0, "500" }, { 1000.0, "1k" },
                     { 2000.0, "2k" }, { 5000.0, "5k" }, { 10000.0, "10k" }, { 20000.0, "20k" } };
        }

        /** Window levels thinned to at most about most points, keeping each group's
            highest peak and its RMS over the group. */
        Points levelCurve (const std::vector<WindowLevel>& windows, bool peak, double windowSeconds, size_t most)
        {
            Points points;
            // Rounds the division up so that the limit holds: 1000 windows with most at 300 make
            // groups of 4 and so 250 points. A group is at least one window, without which the
            // loop below would not advance.
            const auto group = juce::jmax<size_t> (1, (windows.size() + most - 1) / juce::jmax<size_t> (1, most));

            for (size_t first = 0; first < windows.size(); first += group)
            {
                const auto last = juce::jmin (windows.size(), first + group);
                double highest = 0.0, sumOfSquares = 0.0;

                for (auto i = first; i < last; ++i)
                {
                    highest = juce::jmax (highest, static_cast<double> (windows[i].peak));
                    // RMS values combine through their squares: 0.3 and 0.1 give sqrt((0.09 +
                    // 0.01) / 2), about 0.22, not their mean of 0.2.
                    sumOfSquares += static_cast<double> (windows[i].rms) * windows[i].rms;
                }

                // Midway between the start of the group's first window and the end of its last.
                // Four 10 ms windows starting at 0 to 0.03 s are plotted at 0.02 s.
                const auto centre = 0.5 * (windows[first].startSeconds + windows[last - 1].startSeconds + windowSeconds);
                points.push_back ({ centre, decibels (peak ? highest : std::sqrt (sumOfSquares / static_cast<double> (last - first))) });
            }

            // a render shorter than a window is one level, drawn across it
            if (points.size() == 1)
                points = { { 0.0, points.front().y }, { windowSeconds, points.front().y } };

            return points;
        }

        // Sizing that drawRenderPlot() settles once for all the charts. width is that of the whole
        // picture, not of one chart's plot area.
        struct Layout
        {
            bool compact;
            float fontHeight;
            int width;
        };

        void drawLevels (juce::Graphics& g, juce::Rectangle<int> area, const Layout& layout, const RenderPlotData& data)
        {
            constexpr double windowSeconds = 0.01;
            const auto in = measureWindowLevels (*data.input, data.sampleRate, windowSeconds);
            const auto out = measureWindowLevels (*data.output, data.sampleRate, windowSeconds);
            const auto seconds = data.input->getNumSamples() / data.sampleRate;

            // Starts at the value decibels() gives for silence. The top is then rounded up to a
            // multiple of 6, so a peak of 1.5 dB gives 6, while silence is raised to 0 by the
            // limit.
            double loudest = -1000.0;

            for (const auto* windows : { &in, &out })
                for (const auto& window : *windows)
                    loudest = juce::jmax (loudest, decibels (window.peak));

            // 0 dBFS stays the top unless the audio goes over it
            const auto top = juce::jlimit (0.0, 24.0, std::ceil (loudest / 6.0) * 6.0);
            // Fixed, so quiet renders can be compared by eye; anything lower is drawn along this
            // edge.
            const auto bottom = -60.0;

            PlotPanel panel (g, area, layout.fontHeight, layout.compact);
            // The axis spans at least a millisecond, since an empty render would otherwise give it
            // equal limits and a division by zero in the mapping to pixels.
            PlotPanel::Axis x { 0.0, juce::jmax (seconds, 1.0e-3), PlotPanel::Scale::linear,
                                timeTicks (seconds, area.getWidth(), layout.fontHeight, layout.compact), "time (s)" };
            PlotPanel::Axis y { bottom, top, PlotPanel::Scale::linear, ticksDownFrom (top, bottom, layout.compact ? 30.0 : 12.0), "dBFS" };

            std::vector<PlotPanel::LegendEntry> legend { { "in", inputColour }, { "out", outputColour } };

            if (! layout.compact)
                legend = { { "input RMS", inputColour }, { "input peak", inputColour.withAlpha (0.4f) },
                           { "output RMS", outputColour }, { "output peak", outputColour.withAlpha (0.4f) } };

            panel.drawFrame (layout.compact ? "Level" : "Level over time, 10 ms windows", x, y, legend);

            // About one point for each pixel of width, as more could not be told apart.
            const auto most = static_cast<size_t> (juce::jmax (16, layout.width));
            // The faint peak curves go first so that the RMS curves stay visible on top of them.
            panel.drawCurve (levelCurve (in, true, windowSeconds, most), inputColour.withAlpha (0.4f), 1.0f);
            panel.drawCurve (levelCurve (out, true, windowSeconds, most), outputColour.withAlpha (0.4f), 1.0f);
            panel.drawCurve (levelCurve (in, false, windowSeconds, most), inputColour, layout.compact ? 1.2f : 1.6f);
            panel.drawCurve (levelCurve (out, false, windowSeconds, most), outputColour, layout.compact ? 1.2f : 1.6f);
        }

        // Spaces the columns evenly on the logarithmic axis and reads a band reaching half a step
        // to either side, so neighbouring bands meet without gaps. With 4 columns the centres are
        // 20, 200, 2000 and 20000 Hz, and the band around 200 runs from about 63 to 632.
        Points spectrumCurve (const AverageSpectrum& spectrum, int columns)
        {
            Points points;
            const auto ratio = highestFrequency / lowestFrequency;
            // The lower limit of 1 avoids dividing by zero for a single column.
            const auto halfStep = 0.5 / juce::jmax (1, columns - 1);

            for (int i = 0; i < columns; ++i)
            {
                const auto position = static_cast<double> (i) / juce::jmax (1, columns - 1);
                const auto centre = lowestFrequency * std::pow (ratio, position);

                // Centres only rise, so nothing after this one could lie within the spectrum; the
                // curve simply ends early at low sample rates.
                if (centre > spectrum.getNyquist())
                    break;

                points.push_back ({ centre, spectrum.decibelsBetween (lowestFrequency * std::pow (ratio, position - halfStep),
                                                                      lowestFrequency * std::pow (ratio, position + halfStep)) });
            }

            return points;
        }

        void drawSpectra (juce::Graphics& g, juce::Rectangle<int> area, const Layout& layout, const RenderPlotData& data)
        {
            const auto columns = juce::jmax (16, area.getWidth());
            const auto in = spectrumCurve (AverageSpectrum (*data.input, data.sampleRate), columns);
            const auto out = spectrumCurve (AverageSpectrum (*data.output, data.sampleRate), columns);

            double loudest = -1000.0;

            for (const auto* curve : { &in, &out })
                for (const auto& point : *curve)
                    loudest = juce::jmax (loudest, point.y);

            // Rounded up to a multiple of 10, so a loudest band of -13.2 dB gives a top of -10 and
            // a bottom of -110, or -90 in a thumbnail. Silence stops at a top of -40.
            const auto top = juce::jlimit (-40.0, 20.0, std::ceil (loudest / 10.0) * 10.0);
            const auto bottom = top - (layout.compact ? 80.0 : 100.0);

            PlotPanel panel (g, area, layout.fontHeight, layout.compact);
            PlotPanel::Axis x { lowestFrequency, highestFrequency, PlotPanel::Scale::logarithmic,
                                frequencyTicks (layout.compact), "frequency (Hz)" };
            PlotPanel::Axis y { bottom, top, PlotPanel::Scale::linear, ticksDownFrom (top, bottom, layout.compact ? 40.0 : 20.0), "dB" };

            panel.drawFrame (layout.compact ? "Spectrum" : "Spectrum, long-term average", x, y,
                             { { layout.compact ? "in" : "input", inputColour }, { layout.compact ? "out" : "output", outputColour } });
            panel.drawCurve (in, inputColour, layout.compact ? 1.2f : 1.5f);
            panel.drawCurve (out, outputColour, layout.compact ? 1.2f : 1.5f);
        }

        /** Each reading holds from the end of the block before to the end of its own. */
        Points heldCurve (const std::vector<ReductionSample>& samples, float ReductionSample::*member)
        {
            Points points;
            double previous = 0.0;

            for (const auto& sample : samples)
            {
                // Two points per reading make a staircase. Readings of -3 at 0.01 s and -6 at 0.02
                // s become (0, -3), (0.01, -3), (0.01, -6), (0.02, -6), with the vertical step
                // where one block ends and the next begins.
                points.push_back ({ previous, sample.*member });
                points.push_back ({ sample.seconds, sample.*member });
                previous = sample.seconds;
            }

            return points;
        }

        void drawReduction (juce::Graphics& g, juce::Rectangle<int> area, const Layout& layout, const RenderPlotData& data)
        {
            const auto seconds = data.input->getNumSamples() / data.sampleRate;
            // Reductions are zero or below, so the deepest is the minimum; with no samples it
            // stays 0.
            double deepest = 0.0;

            for (const auto& sample : data.reduction)
                deepest = juce::jmin (deepest, static_cast<double> (juce::jmin (sample.controlDb, sample.duckDb)));

            // Rounds away from zero to a multiple of 6, so -7.5 gives -12. The axis covers at
            // least 6 dB, which also keeps its limits apart when nothing was reduced.
            const auto bottom = juce::jlimit (-60.0, -6.0, std::floor (deepest / 6.0) * 6.0);
            // Widens with the range to keep the labels few: -12 is split into four steps of 3, -24
            // into four of 6 and -60 into five of 12.
            const auto step = bottom >= -12.0 ? 3.0 : bottom >= -24.0 ? 6.0 : 12.0;

            PlotPanel panel (g, area, layout.fontHeight, layout.compact);
            PlotPanel::Axis x { 0.0, juce::jmax (seconds, 1.0e-3), PlotPanel::Scale::linear,
                                timeTicks (seconds, area.getWidth(), layout.fontHeight, layout.compact), "time (s)" };
            // In a thumbnail the step is the whole range, which labels just 0 and the bottom.
            PlotPanel::Axis y { bottom, 0.0, PlotPanel::Scale::linear, ticksDownFrom (0.0, bottom, layout.compact ? -bottom : step), "dB" };

            panel.drawFrame (layout.compact ? "Reduction" : "Gain reduction", x, y,
                             { { layout.compact ? "chop" : "Control (chop)", controlColour }, { layout.compact ? "duck" : "Duck", duckColour } });

            // Tested after drawFrame(), because the note is centred in the plot area that the
            // frame lays out.
            if (data.reduction.empty())
            {
                panel.drawNote (data.noReductionReason);
                return;
            }

            // The duck goes first, so the control curve stays on top where the two coincide.
            panel.drawCurve (heldCurve (data.reduction, &ReductionSample::duckDb), duckColour, layout.compact ? 1.2f : 1.5f);
            panel.drawCurve (heldCurve (data.reduction, &ReductionSample::controlDb), controlColour, layout.compact ? 1.2f : 1.5f);
        }
    }

    juce::Image drawRenderPlot (const RenderPlotData& data, int width, int height)
    {
        // input and output are dereferenced and the sample rate is divided by in the charts, so
        // the caller must have set all three.
        jassert (data.input != nullptr && data.output != nullptr && data.sampleRate > 0.0);

        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (background);

        const auto compact = isThumbnail (width, height);
        // The font follows the picture's height within limits: 600 high gives 600 / 42, about
        // 14.3, while 720 would give 17.1 and is held at 16.
        const Layout layout { compact,
                              compact ? juce::jlimit (8.0f, 10.0f, static_cast<float> (height) / 22.0f)
                                      : juce::jlimit (11.0f, 16.0f, static_cast<float> (height) / 42.0f),
                              width };

        auto area = image.getBounds().reduced (compact ? 3 : juce::roundToInt (layout.fontHeight * 0.8f));

        if (! compact)
        {
            g.setColour (PlotPanel::textColour);
            g.setFont (juce::Font (layout.fontHeight * 1.15f, juce::Font::bold));
            g.drawText (data.title, area.removeFromTop (juce::roundToInt (layout.fontHeight * 1.8f)), juce::Justification::centredLeft, true);
        }

        const auto gap = compact ? 2 : juce::roundToInt (layout.fontHeight * 0.6f);
        // What the charts share once the two gaps between them are taken off. Of 500 pixels the
        // levels get 200 and the spectra 170.
        const auto shared = area.getHeight() - 2 * gap;
        auto levels = area.removeFromTop (juce::roundToInt (shared * 0.4));
        area.removeFromTop (gap);
        auto spectra = area.removeFromTop (juce::roundToInt (shared * 0.34));
        area.removeFromTop (gap);

        drawLevels (g, levels, layout, data);
        drawSpectra (g, spectra, layout, data);
        // area is now what the other charts left, roughly 26 percent, and it absorbs their
        // rounding.
        drawReduction (g, area, layout, data);

        return image;
    }
}

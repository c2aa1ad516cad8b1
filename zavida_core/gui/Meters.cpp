/*
 * Turns processor readings into two indicators that ask for a redraw when something has changed.
 * On each clock frame, frameAdvanced takes a reading and compares it with what is shown; it moves
 * the hold times but never the bar. The bar moves in updateLevel, which paint calls, so a fall
 * advances one step per paint, not per frame. The gain reduction dot instead compares opacities,
 * so its painting code has to go through updateAmount.
 */
namespace zavida
{
    MonoMeterBase::MonoMeterBase (ZavidaPluginProcessor& p, int i)
        : processor (p), index (i)
    {
        // The int overload of reset takes a number of steps, so a fall lasts 30 calls of
        // getNextValue whatever its height: from 0.9 the bar drops 0.03 a step, from 0.3 only
        // 0.01.
        level.reset (static_cast<int> (refreshRate));
        level.setTargetValue (0.0f);
        clock->addListener (this);
    }

    MonoMeterBase::~MonoMeterBase()
    {
        // The clock keeps plain pointers, so a meter that stayed listed would be called after its
        // destruction.
        clock->removeListener (this);
    }

    void MonoMeterBase::resized()
    {
        layOut (2.0f, 2.0f);
    }

    // A height of 100 with 2 and 2 puts the clip light at 0 to 2 and the bar at 4 to 100. When
    // space is short the bar gives way first: at height 3 it has no height left.
    void MonoMeterBase::layOut (float clipHeight, float gap)
    {
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());
        const auto c = juce::jmin (h, clipHeight);
        clipArea = { 0.0f, 0.0f, w, c };
        meterArea = { 0.0f, c + gap, w, juce::jmax (0.0f, h - c - gap) };
    }

    bool MonoMeterBase::isTimerRunning (int timerId) const noexcept
    {
        switch (timerId)
        {
            case refreshTimerId:  return clock->isRunning();
            case peakHoldTimerId: return peakHoldLeftMs > 0.0;
            case clipHoldTimerId: return clipHoldLeftMs > 0.0;
            default:              return false;
        }
    }

    // A running hold answers its full length, 2000, not the time it has left.
    int MonoMeterBase::getTimerInterval (int timerId) const noexcept
    {
        if (! isTimerRunning (timerId))
            return 0;

        return timerId == refreshTimerId ? FrameClock::frameIntervalMs : static_cast<int> (holdMs);
    }

    // Ends a hold whatever time it has left, and repaints without the check that frameAdvanced
    // makes first.
    void MonoMeterBase::timerCallback (int timerId)
    {
        switch (timerId)
        {
            case refreshTimerId:  repaint(); break;
            case peakHoldTimerId: endPeakHold(); break;
            case clipHoldTimerId: endClipHold(); break;
            default:              break;
        }
    }

    void MonoMeterBase::endPeakHold()
    {
        peakActive = false;
        peakLevel = 0.0f;
        peakHoldLeftMs = 0.0;
        repaint();
    }

    void MonoMeterBase::endClipHold()
    {
        clipActive = false;
        clipHoldLeftMs = 0.0;
        repaint();
    }

    void MonoMeterBase::frameAdvanced (double elapsedMs)
    {
        // Counts elapsed time and not frames, so late frames do not stretch a hold. It is true
        // only in the frame that crosses zero: 20 ms left and 33 elapsed gives -13 and ends the
        // hold, while a hold already at 0 is left alone.
        const auto runsOut = [elapsedMs] (double& left) { return left > 0.0 && (left -= elapsedMs) <= 0.0; };

        if (runsOut (peakHoldLeftMs))
            endPeakHold();

        if (runsOut (clipHoldLeftMs))
            endClipHold();

        // The level only ever falls towards the floor, so a still bar rests on it, and
        // only a higher reading moves it (and the marker and clip light with it).
        if (level.isSmoothing() || readNormalisedLevel() > level.getCurrentValue())
            repaint();
    }

    float MonoMeterBase::readNormalisedLevel()
    {
        if (! isEnabled())
            return 0.0f;

        const auto peak = processor.getPeakLevelLinear (index);

        // log10 (0) is minus infinity, which the clamp turns into the floor
        const auto db = juce::jlimit (range.start, range.end, 20.0f * std::log10 (std::abs (peak)));
        // A peak of 0.5 is about -6 dB, which gives (-6 + 60) / 60 = 0.9.
        return juce::jlimit (0.0f, 1.0f, (db - range.start) / (range.end - range.start));
    }

    float MonoMeterBase::updateLevel()
    {
        const auto u = readNormalisedLevel();

        // Reached from a peak of 1.0, which is 0 dB, upwards; each such reading starts the two
        // seconds afresh.
        if (u >= 1.0f)
        {
            clipActive = true;
            clipHoldLeftMs = holdMs;
        }

        if (u > level.getCurrentValue())
        {
            peakLevel = u;
            // Drops the fall in progress, so that the next one starts from u with its full count
            // of steps.
            level.setCurrentAndTargetValue (u);

            if (u != 0.0f)
                level.setTargetValue (0.0f);
        }

        if (u > maxLevel)
        {
            peakActive = true;
            maxLevel = u;
            peakHoldLeftMs = holdMs;
        }

        return level.getNextValue();
    }

    void MonoMeterBase::drawMeter (juce::Graphics& g, float v)
    {
        g.setColour (findColour (backgroundColourId, true));
        g.fillRect (meterArea);

        const auto barTop = meterArea.getY() + (1.0f - v) * meterArea.getHeight();
        g.setColour (findColour (meterColourId, true));
        g.fillRect (juce::Rectangle<float> (meterArea.getX(), barTop, meterArea.getWidth(),
                                            juce::jmax (0.0f, meterArea.getBottom() - barTop)));

        // At peakLevel 0 the marker starts on the bottom edge of the area, normally also the
        // component's, and is clipped away.
        g.setColour (findColour (peakColourId, true));
        g.fillRect (juce::Rectangle<float> (meterArea.getX(), meterArea.getY() + (1.0f - peakLevel) * meterArea.getHeight(),
                                            meterArea.getWidth(), 1.0f));

        if (clipActive)
        {
            g.setColour (findColour (clipColourId, true));
            g.fillRect (clipArea);
        }
    }

    void MonoMeterBase::paint (juce::Graphics& g)
    {
        drawMeter (g, updateLevel());
    }

    //==============================================================================
    GainReductionMeterBase::GainReductionMeterBase (ZavidaPluginProcessor& p, int i)
        : processor (p), index (i)
    {
        clock->addListener (this);
    }

    GainReductionMeterBase::~GainReductionMeterBase()
    {
        clock->removeListener (this);
    }

    float GainReductionMeterBase::readAmount() const
    {
        if (! isEnabled())
            return 0.0f;

        // The sign is dropped, so -6 dB and 6 dB both give 6 / 30 = 0.2.
        return juce::jlimit (0.0f, 1.0f, std::abs (processor.getGainReductionDb (index)) / maxReductionDb);
    }

    float GainReductionMeterBase::updateAmount()
    {
        const auto amount = readAmount();
        shownAlpha = alphaFor (amount);
        return amount;
    }

    // An amount of 0.2 gives 51; the ends are handled apart, so the cast only sees values from 0
    // to 255.
    juce::uint8 GainReductionMeterBase::alphaFor (float amount) noexcept
    {
        return amount >= 1.0f ? juce::uint8 (255)
             : amount <= 0.0f ? juce::uint8 (0)
                              : static_cast<juce::uint8> (juce::roundToInt (amount * 255.0f));
    }

    void GainReductionMeterBase::frameAdvanced (double)
    {
        // Compares what would be drawn, so a change too small to move the opacity by one of its
        // 255 steps costs no repaint. The initial -1 matches no opacity, which makes the first
        // frame draw.
        if (alphaFor (readAmount()) != shownAlpha)
            repaint();
    }
}

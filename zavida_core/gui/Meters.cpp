namespace zavida
{
    MonoMeterBase::MonoMeterBase (ZavidaPluginProcessor& p, int i)
        : processor (p), index (i)
    {
        startTimer (refreshTimerId, static_cast<int> (1000.0f / refreshRate));
        level.reset (static_cast<int> (refreshRate));
        level.setTargetValue (0.0f);
    }

    MonoMeterBase::~MonoMeterBase()
    {
        stopTimer (refreshTimerId);
        stopTimer (peakHoldTimerId);
        stopTimer (clipHoldTimerId);
    }

    void MonoMeterBase::resized()
    {
        layOut (2.0f, 2.0f);
    }

    void MonoMeterBase::layOut (float clipHeight, float gap)
    {
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());
        const auto c = juce::jmin (h, clipHeight);
        clipArea = { 0.0f, 0.0f, w, c };
        meterArea = { 0.0f, c + gap, w, juce::jmax (0.0f, h - c - gap) };
    }

    void MonoMeterBase::timerCallback (int timerId)
    {
        switch (timerId)
        {
            case refreshTimerId:
                repaint();
                break;

            case peakHoldTimerId:
                peakActive = false;
                peakLevel = 0.0f;
                stopTimer (peakHoldTimerId);
                break;

            case clipHoldTimerId:
                clipActive = false;
                stopTimer (clipHoldTimerId);
                break;

            default:
                break;
        }
    }

    float MonoMeterBase::updateLevel()
    {
        auto peak = processor.getPeakLevelLinear (index);

        if (! isEnabled())
            peak = 0.0f;

        // log10 (0) is minus infinity, which the clamp turns into the floor
        const auto db = juce::jlimit (range.start, range.end, 20.0f * std::log10 (std::abs (peak)));
        const auto u = juce::jlimit (0.0f, 1.0f, (db - range.start) / (range.end - range.start));

        if (u >= 1.0f)
        {
            clipActive = true;
            startTimer (clipHoldTimerId, static_cast<int> (holdMs));
        }

        if (u > level.getCurrentValue())
        {
            peakLevel = u;
            level.setCurrentAndTargetValue (u);

            if (u != 0.0f)
                level.setTargetValue (0.0f);
        }

        if (u > maxLevel)
        {
            peakActive = true;
            maxLevel = u;
            startTimer (peakHoldTimerId, static_cast<int> (holdMs));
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
        startTimer (33);
    }

    GainReductionMeterBase::~GainReductionMeterBase()
    {
        stopTimer();
    }

    float GainReductionMeterBase::readAmount() const
    {
        if (! isEnabled())
            return 0.0f;

        return juce::jlimit (0.0f, 1.0f, std::abs (processor.getGainReductionDb (index)) / maxReductionDb);
    }
}

#include "PluginProcessor.h"
#include "ParamDeclarations.h"
#include "ParamTextFormats.h"

namespace zavida
{
    ZavidaAudioProcessor::ZavidaAudioProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        juce::Array<ParamData> list;
        initCoreParams (list);
        initPluginParams (list);
        parameterManager.initialise (*this, list, Config::Constants::MAIN_STATE_ID);
    }

    ZavidaAudioProcessor::~ZavidaAudioProcessor() = default;

    void ZavidaAudioProcessor::initCoreParams (juce::Array<ParamData>& list)
    {
        using namespace ParamDeclarations;

        declareSwitchChoice (corePowerParam, "Power", "power");
        corePowerParam.callback = [this] (float v) { isPowered = v > 0.5f; };

        declareBool (coreHostBypassParam, "Host Bypass", "host_bypass", false);
        coreHostBypassParam.callback = [this] (float v) { isHostBypassed = v > 0.5f; };

        declareGain (coreInputGainParam, "Input Gain", "input_gain", "db", "dB");
        declareGain (coreOutputGainParam, "Output Gain", "output_gain", "db", "dB");

        declarePercent (coreMixParam, "Mix", "mix", 0.0f, 100.0f, 100.0f);

        for (auto* declaration : { &corePowerParam, &coreHostBypassParam, &coreInputGainParam,
                                   &coreOutputGainParam, &coreMixParam })
            list.add (*declaration);
    }

    void ZavidaAudioProcessor::initPluginParams (juce::Array<ParamData>& list)
    {
        ParamDeclarations::declareBool (coreSafetyLimiterParam, "Safety Limiter", "safety_limiter", true);
        list.add (coreSafetyLimiterParam);

        controlParams = std::make_unique<ControlParamSet>();
        thickenParams = std::make_unique<ThickenParamSet>();
        flavourParams = std::make_unique<FlavourParamSet>();

        for (const auto& declaration : controlParams->params)
            list.add (declaration);

        for (const auto& declaration : thickenParams->params)
            list.add (declaration);

        for (const auto& declaration : flavourParams->params)
            list.add (declaration);
    }

    const juce::String ZavidaAudioProcessor::getName() const { return Config::PRODUCT_NAME; }

    void ZavidaAudioProcessor::prepareToPlay (double, int) {}

    void ZavidaAudioProcessor::releaseResources() {}

    void ZavidaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    {
        const juce::ScopedNoDenormals noDenormals;

        parameterManager.processPendingChanges();

        const auto numInputs = getTotalNumInputChannels();
        const auto numSamples = buffer.getNumSamples();

        for (auto channel = numInputs; channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, 0, numSamples);

        if (getMainBusNumInputChannels() == 1 && getMainBusNumOutputChannels() == 2 && buffer.getNumChannels() >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    }

    void ZavidaAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

    double ZavidaAudioProcessor::getTailLengthSeconds() const { return 0.0; }
    bool ZavidaAudioProcessor::acceptsMidi() const { return false; }
    bool ZavidaAudioProcessor::producesMidi() const { return false; }
    bool ZavidaAudioProcessor::isMidiEffect() const { return false; }

    juce::AudioProcessorParameter* ZavidaAudioProcessor::getBypassParameter() const
    {
        return parameterManager.getParam (coreHostBypassParam.id);
    }

    juce::AudioProcessorEditor* ZavidaAudioProcessor::createEditor()
    {
        return new juce::GenericAudioProcessorEditor (*this);
    }

    bool ZavidaAudioProcessor::hasEditor() const { return true; }

    int ZavidaAudioProcessor::getNumPrograms() { return 1; }
    int ZavidaAudioProcessor::getCurrentProgram() { return 0; }
    void ZavidaAudioProcessor::setCurrentProgram (int) {}

    // Hosts and validators reject an unnamed program, so the only one is called "Default".
    const juce::String ZavidaAudioProcessor::getProgramName (int) { return "Default"; }

    void ZavidaAudioProcessor::changeProgramName (int, const juce::String&) {}

    void ZavidaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
    {
        parameterManager.flushParamsToTree();
        juce::MemoryOutputStream stream (destData, false);
        parameterManager.getValueTreeState()->copyState().writeToStream (stream);
    }

    void ZavidaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
    {
        if (sizeInBytes <= 0)
            return;

        size_t bytesRead = 0;
        auto tree = CompleteTreeReader::read (data, static_cast<size_t> (sizeInBytes), bytesRead);

        if (tree.hasType (juce::Identifier (Config::Constants::MAIN_STATE_ID)))
            parameterManager.getValueTreeState()->replaceState (tree);
    }

    bool ZavidaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
    {
        const auto output = layouts.getMainOutputChannelSet();
        const auto input = layouts.getMainInputChannelSet();

        if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
            return false;

        if (output == juce::AudioChannelSet::stereo() && input == juce::AudioChannelSet::mono())
            return true;

        return input == output;
    }

    void ZavidaAudioProcessor::savePreset (juce::String) {}

    float ZavidaAudioProcessor::getPeakLevelLinear (int) { return 0.0f; }

    float ZavidaAudioProcessor::getGainReductionDb (int) { return 0.0f; }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zavida::ZavidaAudioProcessor();
}

#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "ParamDeclarations.h"
#include "ParamTextFormats.h"
#include "ParameterOperations.h"
#include "TailLength.h"

#include <BinaryData.h>

namespace zavida
{
    namespace
    {
        /** Offers every preset compiled into the plug-in: the default preset and the
            factory presets beside it, which are all the .zere files among the resources. */
        void addEmbeddedPresets (PresetManager& manager)
        {
            for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            {
                if (! juce::String (BinaryData::originalFilenames[i]).endsWith (zedavez::Constants::PRESET_EXTENSION))
                    continue;

                int size = 0;
                const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
                manager.addBinaryPreset (data, static_cast<size_t> (size));
            }
        }
    }

    ZavidaAudioProcessor::ZavidaAudioProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        juce::Array<ParamData> list;
        initCoreParams (list);
        initPluginParams (list);
        parameterManager.initialise (*this, list, Config::Constants::MAIN_STATE_ID);
        bypassParameter = parameterManager.getParam (coreHostBypassParam.id);

        presetManager = std::make_unique<PresetManager> (parameterManager, getPresetRootDirectory(),
                                                         zedavez::Constants::PRESET_EXTENSION);
        addEmbeddedPresets (*presetManager);
        presetManager->setUserDirectory (getPresetUserDirectory());
        reverbTailFollower = std::make_unique<ReverbTailFollower> (parameterManager, *presetManager, effect.flavourModule);
        latencyFollower = std::make_unique<LatencyFollower> (parameterManager, *this, effect, [this] { return mayBeOnAudioThread(); });

        // if the embedded preset cannot be read, the declared defaults stay
        presetManager->loadPreset (BinaryData::Default_Preset_zere, static_cast<size_t> (BinaryData::Default_Preset_zereSize));

        // the default preset carries an editor scale that must not become this session's
        parameterManager.getState().removeProperty (juce::Identifier (Config::Constants::SCALE_FACTOR_ID), nullptr);
    }

    ZavidaAudioProcessor::~ZavidaAudioProcessor()
    {
        latencyFollower.reset();
        reverbTailFollower.reset();
    }

    void ZavidaAudioProcessor::initCoreParams (juce::Array<ParamData>& list)
    {
        using namespace ParamDeclarations;

        declareSwitchChoice (corePowerParam, "Power", "power");
        corePowerParam.callback = [this] (float v)
        {
            isPowered = v > 0.5f;
            effect.setIsPowered (isPowered && ! isHostBypassed);
        };

        declareBool (coreHostBypassParam, "Host Bypass", "host_bypass", false);
        coreHostBypassParam.callback = [this] (float v)
        {
            isHostBypassed = v > 0.5f;
            effect.setIsPowered (! isHostBypassed && isPowered);
        };

        declareGain (coreInputGainParam, "Input Gain", "input_gain", "db", "dB");
        coreInputGainParam.callback = [this] (float v)
        {
            effect.inputGain.processor.setGainLinear (ParameterOperations::gainFromDecibels (v));
        };

        declareGain (coreOutputGainParam, "Output Gain", "output_gain", "db", "dB");
        coreOutputGainParam.callback = [this] (float v)
        {
            effect.outputGain.processor.setGainLinear (ParameterOperations::gainFromDecibels (v));
        };

        declarePercent (coreMixParam, "Mix", "mix", 0.0f, 100.0f, 100.0f);
        coreMixParam.callback = [this] (float v) { effect.setMix (v); };

        for (auto* declaration : { &corePowerParam, &coreHostBypassParam, &coreInputGainParam,
                                   &coreOutputGainParam, &coreMixParam })
            list.add (*declaration);
    }

    void ZavidaAudioProcessor::initPluginParams (juce::Array<ParamData>& list)
    {
        ParamDeclarations::declareBool (coreSafetyLimiterParam, "Safety Limiter", "safety_limiter", true);
        coreSafetyLimiterParam.callback = [this] (float v) { effect.safetyLimiter.setIsPowered (v > 0.5f); };
        list.add (coreSafetyLimiterParam);

        controlParams = std::make_unique<ControlParamSet>();
        thickenParams = std::make_unique<ThickenParamSet>();
        flavourParams = std::make_unique<FlavourParamSet>();

        for (size_t i = 0; i < controlParams->params.size(); ++i)
            controlParams->params[i].callback = [this, i] (float v)
            {
                ParameterOperations::apply (effect, static_cast<ControlParamSet::Parameter> (i), v);
            };

        for (size_t i = 0; i < thickenParams->params.size(); ++i)
            thickenParams->params[i].callback = [this, i] (float v)
            {
                ParameterOperations::apply (effect, static_cast<ThickenParamSet::Parameter> (i), v);
            };

        for (size_t i = 0; i < flavourParams->params.size(); ++i)
            flavourParams->params[i].callback = [this, i] (float v)
            {
                // during preparation the tail is loaded by the preparation itself
                ParameterOperations::apply (effect, static_cast<FlavourParamSet::Parameter> (i), v,
                                            isNonRealtime() && prepared.load (std::memory_order_relaxed));
            };

        for (const auto& declaration : controlParams->params)
            list.add (declaration);

        for (const auto& declaration : thickenParams->params)
            list.add (declaration);

        for (const auto& declaration : flavourParams->params)
            list.add (declaration);

        // after every other parameter, so that none of them moves
        ParamDeclarations::declareChoice (qualityParam, "Quality", LatencyFollower::parameterId, { "Normal", "High", "Ultra" }, 0);
        qualityParam.callback = [this] (float v) { effect.setQuality (static_cast<int> (v)); };
        list.add (qualityParam);
    }

    const juce::String ZavidaAudioProcessor::getName() const { return Config::PRODUCT_NAME; }

    void ZavidaAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
    {
        prepared = false;
        audioThreadId.store (nullptr, std::memory_order_release); // a host may play on another thread now
        const auto numChannels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
        const auto maximumBlock = juce::jmax (1, samplesPerBlock);

        // Every setting is applied before the chain is prepared, and preparing sets every
        // ramp at its target: the first block already sounds as the settings say, whatever
        // the instance did before (a session restored, a sample rate changed and back).
        parameterManager.applyAllNow();
        effect.prepare ({ sampleRate, static_cast<juce::uint32> (maximumBlock), static_cast<juce::uint32> (juce::jmax (1, numChannels)) });
        bypassDelay.prepare (juce::jmax (1, numChannels), effect.getMaximumLatencySamples());
        chainSleep.prepare (sampleRate);
        transportFollower.prepare (sampleRate);
        latencyFollower->follow();
        prepared = true;
    }

    void ZavidaAudioProcessor::releaseResources() {}

    bool ZavidaAudioProcessor::mayBeOnAudioThread() const noexcept
    {
        // Before preparation no thread plays. Between preparation and the first block the
        // host's audio thread is not known yet, so any thread may be it.
        if (! prepared.load (std::memory_order_acquire))
            return false;

        const auto audioThread = audioThreadId.load (std::memory_order_acquire);
        return audioThread == nullptr || audioThread == juce::Thread::getCurrentThreadId();
    }

    void ZavidaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) ZAVIDA_NONBLOCKING
    {
        const juce::ScopedNoDenormals noDenormals;
        audioThreadId.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);

        const auto parametersChanged = parameterManager.processPendingChanges();

        const auto numInputs = getTotalNumInputChannels();
        const auto numSamples = buffer.getNumSamples();

        for (auto channel = numInputs; channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, 0, numSamples);

        // one bus each way, so the totals the processor keeps are the main buses' counts
        // (asking a bus object would touch memory an asleep block otherwise leaves alone)
        if (numInputs == 1 && getTotalNumOutputChannels() == 2 && buffer.getNumChannels() >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

        // Without a preparation there is no chain to run: the input passes unchanged.
        if (! prepared)
            return;

        // before the song's position is followed: a song started over silence then starts
        // from the settings as a new instance does
        chainSleep.takeChanges (parametersChanged);
        const auto hostMoved = followHost (numSamples);
        processChain (buffer, parametersChanged, hostMoved);
    }

    bool ZavidaAudioProcessor::followHost (int numSamples)
    {
        auto moved = false;
        juce::Optional<juce::AudioPlayHead::PositionInfo> position;

        if (auto* hostPlayHead = getPlayHead())
            position = hostPlayHead->getPosition();

        if (position.hasValue())
        {
            auto& delay = effect.flavourModule.delay;

            // the note values' times move with the tempo alone
            if (const auto bpm = position->getBpm(); bpm && delay.setBpm (static_cast<float> (*bpm)))
            {
                moved = true;
                delay.setSyncTime (delay.getSyncTime (SyncedDelay::left), SyncedDelay::left);
                delay.setSyncTime (delay.getSyncTime (SyncedDelay::right), SyncedDelay::right);
            }
        }

        const auto song = transportFollower.follow (position, numSamples);
        effect.followSong (song);
        return moved || (song.has_value() && song->jumped);
    }

    void ZavidaAudioProcessor::processChain (juce::AudioBuffer<float>& buffer, bool parametersChanged, bool hostMoved)
    {
        // The chain sees the processor's own channels; a block longer than promised goes
        // through it in slices of the prepared length (every block of the chain does that).
        const auto numChannels = juce::jmin (buffer.getNumChannels(), juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()));
        juce::AudioBuffer<float> chain (buffer.getArrayOfWritePointers(), numChannels, buffer.getNumSamples());

        if (chainSleep.skipBlock (chain, parametersChanged, hostMoved))
            return;

        effect.process (chain);
        chainSleep.blockProcessed (chain);
    }

    void ZavidaAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    {
        // settings still change while bypassed; a bypassed block keeps the delay the host
        // was told, so nothing moves in time
        audioThreadId.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);
        parameterManager.processPendingChanges();
        bypassDelay.setDelay (effect.getLatencySamples());
        bypassDelay.process (buffer);
    }

    double ZavidaAudioProcessor::getTailLengthSeconds() const
    {
        const auto value = [this] (const char* id) { return parameterManager.getValue (id); };

        if (value ("power") < 0.5f || value ("host_bypass") > 0.5f || value ("flavour_power") < 0.5f)
            return 0.0;

        return TailLength::seconds (static_cast<int> (value ("flavour_reverb_tail")),
                                    value ("flavour_delay_blend"), value ("flavour_delay_repeats"),
                                    static_cast<int> (value ("flavour_delay_repeats_type")),
                                    effect.flavourModule.delay.getBpm());
    }
    bool ZavidaAudioProcessor::acceptsMidi() const { return false; }
    bool ZavidaAudioProcessor::producesMidi() const { return false; }
    bool ZavidaAudioProcessor::isMidiEffect() const { return false; }

    juce::AudioProcessorParameter* ZavidaAudioProcessor::getBypassParameter() const
    {
        return bypassParameter;
    }

    juce::AudioProcessorEditor* ZavidaAudioProcessor::createEditor()
    {
        return new ZavidaAudioProcessorEditor (*this);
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
        presetManager->saveLastPresetState (destData);
        parameterManager.flushParamsToTree();
        parameterManager.saveLfoData();

        juce::MemoryOutputStream stream (destData, true);
        parameterManager.getValueTreeState()->copyState().writeToStream (stream);
    }

    void ZavidaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 0)
            return;

        const auto size = static_cast<size_t> (sizeInBytes);
        juce::MemoryInputStream input (data, size, false);
        auto preset = PresetManager::getPresetFromStream (&input);

        // a blob without a metadata tree is a bare state tree from an earlier version
        const auto stateStart = preset.has_value() ? static_cast<size_t> (input.getPosition()) : size_t { 0 };

        auto state = ParameterManager::readStateTree (static_cast<const char*> (data) + stateStart, size - stateStart);

        // A truncated or damaged state is not put in place at all: half a state would
        // leave parameters at defaults the user never chose, so the instance keeps the
        // state it has, current preset included.
        if (! state.isValid())
            return;

        presetManager->restoreCurrentPreset (std::move (preset));
        parameterManager.completeWithDefaults (state);
        parameterManager.getValueTreeState()->replaceState (state);
        parameterManager.restoreLfoData();

        // whichever thread the host restores from, the session's tail is in place on return,
        // and the host is told the session's delay before it prepares the instance
        reverbTailFollower->follow();
        latencyFollower->follow();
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

    juce::File ZavidaAudioProcessor::getPresetRootDirectory() const
    {
        const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile (zedavez::Constants::COMPANY_NAME)
                              .getChildFile (Config::PRODUCT_NAME)
                              .getChildFile ("Presets");
        root.createDirectory();
        return root;
    }

    juce::File ZavidaAudioProcessor::getPresetUserDirectory() const
    {
        const auto user = getPresetRootDirectory().getChildFile ("User");
        user.createDirectory();
        return user;
    }

    namespace
    {
        /** The file name a typed preset name is saved under, always a plain name inside
            the user folder: path separators and characters file systems refuse become
            "_", leading dots go (no hidden files, no ".."), the part from the last dot on
            is replaced by the extension, and the length stays within file-name limits. */
        juce::String presetFileNameFor (const juce::String& typedName, const juce::String& extension)
        {
            juce::String name;

            for (auto c : typedName)
                name << (c < 0x20 || c == 0x7f || juce::String ("/\\:*?\"<>|").containsChar (c) ? juce::juce_wchar ('_') : c);

            name = name.trim();

            while (name.startsWithChar ('.') || name.startsWithChar (' '))
                name = name.substring (1);

            const auto lastDot = name.lastIndexOfChar ('.');

            if (lastDot >= 0)
                name = name.substring (0, lastDot);

            while (name.endsWithChar ('.') || name.endsWithChar (' '))
                name = name.dropLastCharacters (1);

            // file names are limited to 255 bytes; leave room for the extension and
            // for the temporary name the file is written under
            constexpr size_t maxNameBytes = 200;

            while (name.getNumBytesAsUTF8() > maxNameBytes)
                name = name.dropLastCharacters (1);

            if (name.isEmpty())
                name = "Untitled";

            return name + extension.trim();
        }
    }

    void ZavidaAudioProcessor::savePreset (juce::String name)
    {
        Preset preset;
        preset.name = name;
        preset.category = "User";

        const auto file = getPresetUserDirectory().getChildFile (presetFileNameFor (name, zedavez::Constants::PRESET_EXTENSION));
        presetManager->savePreset (preset, file);
    }

    float ZavidaAudioProcessor::getPeakLevelLinear (int index)
    {
        const auto right = index % 2 == 1;
        const MeterSource* source = nullptr;

        switch (index / 2)
        {
            case 0:  source = &effect.controlModule; break;
            case 1:  source = &effect.thickenModule; break;
            case 2:  source = &effect.flavourModule; break;
            default: break;
        }

        if (source == nullptr)
            return (right ? effect.outputPeakRight : effect.outputPeakLeft).load (std::memory_order_relaxed);

        return (right ? source->levelRight : source->levelLeft).load (std::memory_order_relaxed);
    }

    int32_t ZavidaAudioProcessor::queryIAudioProcessor (const Steinberg::TUID iid, void** object)
    {
        return meterReadout.queryInterface (iid, object);
    }

    float ZavidaAudioProcessor::getGainReductionDb (int index)
    {
        switch (index)
        {
            case 0:  return effect.controlModule.getGainReductionDb();
            case 1:  return effect.flavourModule.duckCompressor.getGainReductionDb();
            default: return 0.0f;
        }
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zavida::ZavidaAudioProcessor();
}

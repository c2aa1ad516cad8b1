#include "HostState.h"

#include "HostError.h"

#include <zavida_core/zavida_core.h>

namespace dazeduv::host
{
    namespace
    {
        std::unique_ptr<juce::XmlElement> hostXml (const juce::MemoryBlock& hostState)
        {
            return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        }

        juce::MemoryBlock readFile (const juce::File& file, const char* what)
        {
            if (! file.existsAsFile())
                throw HostError (std::string (what) + " not found: " + file.getFullPathName().toStdString());

            juce::MemoryBlock bytes;

            if (! file.loadFileAsData (bytes))
                throw HostError (std::string ("cannot read ") + what + ": " + file.getFullPathName().toStdString());

            return bytes;
        }
    }

    juce::MemoryBlock componentChunkOf (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock chunk;

        if (auto xml = hostXml (hostState))
            if (auto* component = xml->getChildByName ("IComponent"))
                chunk.fromBase64Encoding (component->getAllSubText());

        return chunk;
    }

    juce::MemoryBlock withComponentChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
    {
        auto xml = hostXml (hostState);
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;

        if (component == nullptr)
            throw HostError ("the plug-in's state has no component part");

        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    juce::String restorePresetFile (juce::AudioPluginInstance& instance, const juce::File& preset)
    {
        const auto bytes = readFile (preset, "preset file");

        juce::MemoryInputStream input (bytes, false);
        const auto record = zavida::PresetManager::getPresetFromStream (&input);

        if (! record.has_value())
            throw HostError ("not a preset file: " + preset.getFullPathName().toStdString());

        // a preset file and a state blob share their layout; the wrapper passes a state
        // without its own trailer on unchanged
        juce::MemoryBlock current;
        instance.getStateInformation (current);
        const auto restored = withComponentChunk (current, bytes);
        instance.setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));

        return record->name + " (" + record->category + ")";
    }

    void loadHostState (juce::AudioPluginInstance& instance, const juce::File& file)
    {
        const auto bytes = readFile (file, "state file");

        if (componentChunkOf (bytes).isEmpty())
            throw HostError ("not a saved plug-in state: " + file.getFullPathName().toStdString());

        instance.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
    }
}

/*
 * Translates between the text ids users type and the ids JUCE's hosting reports. findParameter
 * goes forward: it turns the text id into the VST3 number or LV2 symbol and compares that with
 * each hosted id. parameterTextIds goes back: it strips the prefix for LV2, and for VST3 looks for
 * words in the saved state whose hash gives the number. Both directions rest on the same id forms,
 * so a change to one has to be made in the other.
 */
#include "ParameterIds.h"

#include "HostError.h"

#include <map>

namespace dazeduv::host
{
    namespace
    {
        // The id the hosting format gives a parameter, or its index as decimal text if the
        // parameter's type carries no id.
        juce::String hostedIdOf (const juce::AudioProcessorParameter& parameter)
        {
            if (auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
                return withId->getParameterID();

            return juce::String (parameter.getParameterIndex());
        }

        bool isHostedIn (juce::AudioProcessor& processor, const juce::String& formatName)
        {
            // A processor that is not a plug-in instance has no description to compare, so it
            // matches no format and its ids are used as they stand.
            if (auto* instance = dynamic_cast<juce::AudioPluginInstance*> (&processor))
                return instance->getPluginDescription().pluginFormatName == formatName;

            return false;
        }

        bool isHostedVst3 (juce::AudioProcessor& processor)
        {
            return isHostedIn (processor, juce::VST3PluginFormat::getFormatName());
        }

        bool isHostedLv2 (juce::AudioProcessor& processor)
        {
            return isHostedIn (processor, "LV2");
        }

        /*  JUCE's LV2 hosting names a control port's parameter "sym:" and the port's
            symbol, which for our plug-in is the text id. The host's bypass is the
            port designated lv2:enabled, which JUCE shows as a bypass parameter. */
        const juce::String lv2SymbolPrefix { "sym:" };
        const juce::String lv2BypassId { "sym:enabled" };
        const juce::String bypassTextId { "host_bypass" };

        juce::String lv2IdFor (const juce::String& textId)
        {
            return textId == bypassTextId ? lv2BypassId : lv2SymbolPrefix + textId;
        }

        juce::String textIdForLv2 (const juce::String& hostedId)
        {
            // Tested before the prefix is stripped, as "sym:enabled" would otherwise come out as
            // "enabled" instead of "host_bypass".
            if (hostedId == lv2BypassId)
                return bypassTextId;

            return hostedId.startsWith (lv2SymbolPrefix) ? hostedId.substring (lv2SymbolPrefix.length()) : hostedId;
        }

        /** The raw state, plus the decoded blocks when the state is an XML wrapper of
            base64 chunks, as JUCE's VST3 host writes (component and controller). */
        std::vector<juce::MemoryBlock> stateBlocks (juce::AudioProcessor& processor)
        {
            std::vector<juce::MemoryBlock> blocks (1);
            processor.getStateInformation (blocks.front());

            // This refers into the vector, so it must not be used once the push_back below has
            // made the vector grow.
            const auto& raw = blocks.front();

            if (auto xml = juce::AudioProcessor::getXmlFromBinary (raw.getData(), static_cast<int> (raw.getSize())))
            {
                for (auto* child : xml->getChildIterator())
                {
                    juce::MemoryBlock decoded;

                    if (decoded.fromBase64Encoding (child->getAllSubText().trim()))
                        blocks.push_back (std::move (decoded));
                }
            }

            return blocks;
        }

        bool isIdCharacter (char c)
        {
            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == '.';
        }

        // Splits a block into runs of id characters, each word kept once: the bytes
        // id="input_gain" give "id" and "input_gain". Words that are no parameter's id do no harm,
        // as their hashes are merely looked up and not found.
        juce::StringArray idLikeWords (const juce::MemoryBlock& block)
        {
            juce::StringArray words;
            const auto* bytes = static_cast<const char*> (block.getData());
            const auto size = block.getSize();

            for (size_t start = 0; start < size;)
            {
                auto end = start;

                while (end < size && isIdCharacter (bytes[end]))
                    ++end;

                if (end > start)
                    words.addIfNotAlreadyThere (juce::String (bytes + start, end - start));

                // end is at the block's end or on a byte no id can hold, so the search resumes one
                // past it. This step also moves the scan on when no word was found.
                start = end + 1;
            }

            return words;
        }
    }

    // A hash of -1 becomes 0x7fffffff, or 2147483647 in the decimal form the hosted ids are
    // compared in.
    juce::uint32 vst3NumberForParameterId (const juce::String& textId)
    {
        // as the wrapper does it, top bit cleared because some hosts treat ids as signed
        return static_cast<juce::uint32> (textId.hashCode()) & 0x7fffffffu;
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
    {
        if (id.isEmpty())
            return nullptr;

        // Stays empty for a processor that is neither VST3 nor LV2; the isNotEmpty test below then
        // leaves only the direct comparison.
        const auto hashed = isHostedVst3 (processor) ? juce::String (vst3NumberForParameterId (id))
                          : isHostedLv2 (processor)  ? lv2IdFor (id)
                                                     : juce::String();

        for (auto* parameter : processor.getParameters())
        {
            const auto hostedId = hostedIdOf (*parameter);

            // The id is also compared as given, so a VST3 number or a full "sym:" name finds its
            // parameter too.
            if (hostedId == id || (hashed.isNotEmpty() && hostedId == hashed))
                return parameter;
        }

        return nullptr;
    }

    juce::StringArray parameterTextIds (juce::AudioProcessor& processor)
    {
        juce::StringArray ids;

        for (auto* parameter : processor.getParameters())
            ids.add (hostedIdOf (*parameter));

        if (isHostedLv2 (processor))
            for (auto& id : ids)
                id = textIdForLv2 (id);

        // LV2 ids are finished by now and other formats' ids stand as reported; only VST3 numbers
        // need the search through the state.
        if (! isHostedVst3 (processor))
            return ids;

        // Keyed by the number in decimal, the same text hostedIdOf returns. emplace keeps the
        // first entry, so if two words share a hash the one met earlier wins.
        std::map<juce::String, juce::String> textForNumber;

        for (const auto& block : stateBlocks (processor))
            for (const auto& word : idLikeWords (block))
                textForNumber.emplace (juce::String (vst3NumberForParameterId (word)), word);

        for (auto& id : ids)
            if (const auto found = textForNumber.find (id); found != textForNumber.end())
                id = found->second;

        return ids;
    }

    juce::AudioProcessorParameter& setParameterFromText (juce::AudioProcessor& processor,
                                                         const juce::String& id, const juce::String& text)
    {
        auto* parameter = findParameter (processor, id);

        if (parameter == nullptr)
            throw HostError ("unknown parameter id '" + id.toStdString() + "'");

        // JUCE's LV2 hosting shows a toggled port as "On" or "Off" but reads only numbers
        // for it; both are accepted here, as they are through the other formats.
        if (isHostedLv2 (processor) && parameter->isBoolean()
            && (text.trim().equalsIgnoreCase ("On") || text.trim().equalsIgnoreCase ("Off")))
        {
            parameter->setValue (text.trim().equalsIgnoreCase ("On") ? 1.0f : 0.0f);
            return *parameter;
        }

        // Whatever the plug-in's reader makes of the text is set; assignParameter is the strict
        // counterpart that refuses a text it cannot place.
        parameter->setValue (parameter->getValueForText (text));
        return *parameter;
    }
}

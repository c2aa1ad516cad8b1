#include "PluginLoader.h"

#include "HostError.h"

#include <lilv/lilv.h>

namespace dazeduv::host
{
    namespace
    {
        std::unique_ptr<juce::AudioPluginInstance> createOnlyPlugin (juce::AudioPluginFormat& format,
                                                                     const juce::String& identifier,
                                                                     const juce::String& path,
                                                                     juce::String& error)
        {
            juce::OwnedArray<juce::PluginDescription> descriptions;
            format.findAllTypesForFile (descriptions, identifier);

            if (descriptions.isEmpty())
            {
                error = "no " + format.getName() + " plug-in could be loaded from " + path;
                return nullptr;
            }

            if (descriptions.size() > 1)
            {
                error = path + " holds " + juce::String (descriptions.size()) + " plug-ins; expected exactly one";
                return nullptr;
            }

            // The rate and block size only seed the instance; every render prepares it again.
            juce::String formatError;
            auto instance = format.createInstanceFromDescription (*descriptions.getFirst(), 48000.0, 512, formatError);

            if (instance == nullptr)
            {
                error = "could not create the plug-in in " + path + (formatError.isEmpty() ? juce::String() : ": " + formatError);
                return nullptr;
            }

            error.clear();
            return instance;
        }

        std::unique_ptr<juce::AudioPluginInstance> loadVst3 (const juce::File& bundle, juce::String& error)
        {
            juce::VST3PluginFormat format;
            return createOnlyPlugin (format, bundle.getFullPathName(), bundle.getFullPathName(), error);
        }

        /** The URIs of the plug-ins an LV2 bundle declares, read from its Turtle files alone. */
        juce::StringArray lv2PluginUris (const juce::File& bundle)
        {
            juce::StringArray uris;
            auto* world = lilv_world_new();
            const auto path = juce::File::addTrailingSeparator (bundle.getFullPathName());
            auto* bundleUri = lilv_new_file_uri (world, nullptr, path.toRawUTF8());
            lilv_world_load_bundle (world, bundleUri);

            const auto* plugins = lilv_world_get_all_plugins (world);

            LILV_FOREACH (plugins, i, plugins)
                uris.add (juce::String::fromUTF8 (lilv_node_as_uri (lilv_plugin_get_uri (lilv_plugins_get (plugins, i)))));

            lilv_node_free (bundleUri);
            lilv_world_free (world);
            return uris;
        }

        /** Where JUCE's LV2 host looks before any folder it is given, in its order. */
        juce::Array<juce::File> defaultLv2Folders()
        {
            juce::Array<juce::File> folders;
            const auto standard = juce::LV2PluginFormat().getDefaultLocationsToSearch();

            for (int i = 0; i < standard.getNumPaths(); ++i)
                folders.add (standard[i]);

            return folders;
        }

        /** An LV2 host loads the first bundle it finds that declares a plug-in's URI and
            ignores any later one. The bundle that a host would take instead of the one
            asked for, if any. */
        juce::File bundleThatWouldBeLoadedInstead (const juce::File& bundle, const juce::String& uri)
        {
            const auto wanted = bundle.getLinkedTarget();

            for (const auto& folder : defaultLv2Folders())
            {
                for (const auto& candidate : folder.findChildFiles (juce::File::findDirectories, false, "*.lv2"))
                {
                    if (candidate.getLinkedTarget() == wanted)
                        return {};

                    const auto manifest = candidate.getChildFile ("manifest.ttl").loadFileAsString();

                    if (manifest.contains ("<" + uri + ">"))
                        return candidate;
                }
            }

            return {};
        }

        std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::File& bundle, juce::String& error)
        {
            const auto path = bundle.getFullPathName();

            if (! bundle.isDirectory() || ! bundle.getChildFile ("manifest.ttl").existsAsFile())
            {
                error = "no LV2 plug-in could be loaded from " + path + " (not a folder with a manifest.ttl)";
                return nullptr;
            }

            const auto uris = lv2PluginUris (bundle);

            if (uris.isEmpty())
            {
                error = "no LV2 plug-in could be loaded from " + path;
                return nullptr;
            }

            if (uris.size() > 1)
            {
                error = path + " holds " + juce::String (uris.size()) + " plug-ins; expected exactly one";
                return nullptr;
            }

            if (const auto other = bundleThatWouldBeLoadedInstead (bundle, uris[0]); other != juce::File())
            {
                error = other.getFullPathName() + " declares the same plug-in (" + uris[0] + ") and LV2 hosts load it first; "
                        "remove it to host " + path;
                return nullptr;
            }

            juce::LV2PluginFormat format;
            format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
            return createOnlyPlugin (format, uris[0], path, error);
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, juce::String& error)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        const auto path = bundle.getFullPathName();

        if (! bundle.exists())
        {
            error = "plug-in bundle not found: " + path;
            return nullptr;
        }

        if (bundle.hasFileExtension (".vst3"))
            return loadVst3 (bundle, error);

        if (bundle.hasFileExtension (".lv2"))
            return loadLv2 (bundle, error);

        error = "not a plug-in bundle (neither .vst3 nor .lv2): " + path;
        return nullptr;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPluginOrThrow (const juce::File& bundle)
    {
        juce::String error;
        auto instance = loadPlugin (bundle, error);

        if (instance == nullptr)
            throw HostError (error.toStdString());

        return instance;
    }
}

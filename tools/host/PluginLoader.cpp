/*
 * Turns a bundle on disk into a plug-in instance. loadPlugin() picks the format by extension, and
 * each format's loader works out the identifier that JUCE should look up before handing over to
 * createOnlyPlugin(), which insists on a single plug-in and creates it. A failure travels back as
 * a null pointer with its reason in error, and loadPluginOrThrow() turns that pair into an
 * exception.
 */
#include "PluginLoader.h"

#include "HostError.h"
#include "SystemAccess.h"

#if JUCE_PLUGINHOST_LV2
 #include <lilv/lilv.h>
#endif

namespace dazeduv::host
{
    namespace
    {
        // identifier is what the format looks up, a file path for VST3 and a plug-in URI for LV2,
        // while path serves only the messages. error is cleared on success, so text left from an
        // earlier attempt does not linger.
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
            // The format opens whatever path vst3ForHosting() returns, but messages name the
            // bundle the caller asked for.
            return createOnlyPlugin (format, systemaccess::vst3ForHosting (bundle).getFullPathName(), bundle.getFullPathName(), error);
        }

       #if JUCE_PLUGINHOST_LV2
        /** The URIs of the plug-ins an LV2 bundle declares, read from its Turtle files alone. */
        juce::StringArray lv2PluginUris (const juce::File& bundle)
        {
            juce::StringArray uris;
            auto* world = lilv_world_new();
            // lilv expects the URI of a bundle to end with a slash.
            const auto path = juce::File::addTrailingSeparator (bundle.getFullPathName());
            auto* bundleUri = lilv_new_file_uri (world, nullptr, path.toRawUTF8());
            lilv_world_load_bundle (world, bundleUri);

            const auto* plugins = lilv_world_get_all_plugins (world);

            // The URI strings belong to the world, so they are copied into juce::String before it
            // is freed below.
            LILV_FOREACH (plugins, i, plugins)
                uris.add (juce::String::fromUTF8 (lilv_node_as_uri (lilv_plugin_get_uri (lilv_plugins_get (plugins, i)))));

            // Nodes have to be freed before the world they were made in.
            lilv_node_free (bundleUri);
            lilv_world_free (world);
            return uris;
        }

        std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::File& bundle, juce::String& error)
        {
            const auto path = bundle.getFullPathName();

            // Checked before lilv is involved, so that a wrong folder gets a message naming what
            // it lacks.
            if (! bundle.isDirectory() || ! bundle.getChildFile ("manifest.ttl").existsAsFile())
            {
                error = "no LV2 plug-in could be loaded from " + path + " (not a folder with a manifest.ttl)";
                return nullptr;
            }

            // The plug-ins are counted here because createOnlyPlugin() is given a single URI, and
            // a lookup by URI would not reveal a second plug-in in the bundle.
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

            // the host looks only where it is told (a mend of the framework's LV2 host), so
            // copies installed elsewhere do not stand in for the bundle asked for
            juce::LV2PluginFormat format;
            // A search path names the folder that holds bundles, not a bundle itself, hence the
            // parent. This has to come before createOnlyPlugin(), which can only find a URI that
            // the search has made known. Neighbouring bundles may be found as well, and the URI
            // picks out the one wanted.
            format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
            return createOnlyPlugin (format, uris[0], path, error);
        }
       #else
        // Has the same signature as the hosting version, so loadPlugin() needs no condition of its
        // own.
        std::unique_ptr<juce::AudioPluginInstance> loadLv2 (const juce::File& bundle, juce::String& error)
        {
            error = "LV2 plug-ins are not hosted on this system: " + bundle.getFullPathName();
            return nullptr;
        }
       #endif
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, juce::String& error)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        const auto path = bundle.getFullPathName();

        // Accepts a file as well as a folder; loadLv2() makes its own check for a folder.
        if (! bundle.exists())
        {
            error = "plug-in bundle not found: " + path;
            return nullptr;
        }

        // The comparison ignores letter case, so ".VST3" is accepted too.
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

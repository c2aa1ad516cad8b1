/*
 * Loads the built VST3 bundle's library, enters its module and fetches the plug-in factory, in
 * that order. A failed step leaves its member null or false, so the destructor undoes just what
 * was done: it releases the factory before leaving the module whose code implements it.
 */
#pragma once

#include "TestPaths.h"

#include <SystemAccess.h>

#include <pluginterfaces/base/ipluginbase.h>

namespace vst3test
{
    using namespace Steinberg;

    /** The bundle's library, entered as a host enters it. It stays loaded until the
        process ends, as hosts keep scanned modules. */
    class BundleFactory
    {
    public:
        BundleFactory()
        {
            handle = systemaccess::loadLibrary (systemaccess::vst3Library (TestPaths::builtBundle()));

            if (handle == nullptr)
                return;

            entered = systemaccess::enterVst3Module (handle);
            using GetFactory = IPluginFactory* (*)();

            if (auto getFactory = reinterpret_cast<GetFactory> (systemaccess::exportedFunction (handle, "GetPluginFactory")))
                factory = getFactory();
        }

        ~BundleFactory()
        {
            if (factory != nullptr)
                factory->release();

            if (handle != nullptr && entered)
                systemaccess::leaveVst3Module (handle);
        }

        /* Needs a non-null factory. The result stays null if the factory lacks the interface;
           otherwise it carries a reference that the caller must release. */
        template <typename Interface>
        Interface* query()
        {
            Interface* result = nullptr;
            factory->queryInterface (Interface::iid, reinterpret_cast<void**> (&result));
            return result;
        }

        void* handle = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
    };
}

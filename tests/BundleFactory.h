#pragma once

#include "TestPaths.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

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
            const auto library = TestPaths::builtBundle().getChildFile ("Contents/x86_64-linux/Dazeduv.so");
            handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

            if (handle == nullptr)
                return;

            using Entry = bool (*) (void*);
            using GetFactory = IPluginFactory* (*)();

            if (auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry")))
                entered = entry (handle);

            if (auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory")))
                factory = getFactory();
        }

        ~BundleFactory()
        {
            if (factory != nullptr)
                factory->release();

            using Exit = bool (*)();

            if (handle != nullptr && entered)
                if (auto exit = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit")))
                    exit();
        }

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

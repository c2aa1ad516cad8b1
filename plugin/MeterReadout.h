#pragma once

#include <pluginterfaces/base/funknown.h>
#include <zavida_core/zavida_core.h>

/** The plug-in's meters for a hosting process: its VST3 component answers a query for
    this interface, which is how our own host tool reports them after a render. */
class IMeterReadout : public Steinberg::FUnknown
{
public:
    virtual float PLUGIN_API getPeakLevelLinear (Steinberg::int32 index) = 0;
    virtual float PLUGIN_API getGainReductionDb (Steinberg::int32 index) = 0;

    static constexpr Steinberg::TUID iid = INLINE_UID (0x5A657265, 0x4D657465, 0x72526561, 0x646F7574);
};

/** Answers for the processor that owns it, for as long as that processor lives. */
class MeterReadout final : public IMeterReadout
{
public:
    explicit MeterReadout (zavida::ZavidaPluginProcessor& owner) : processor (owner) {}
    virtual ~MeterReadout() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override
    {
        const auto matches = Steinberg::FUnknownPrivate::iidEqual (queried, iid);
        *object = matches ? this : nullptr;
        return matches ? Steinberg::kResultOk : Steinberg::kNoInterface;
    }

    // owned by the processor, never by a reference count
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    float PLUGIN_API getPeakLevelLinear (Steinberg::int32 index) override { return processor.getPeakLevelLinear (index); }
    float PLUGIN_API getGainReductionDb (Steinberg::int32 index) override { return processor.getGainReductionDb (index); }

private:
    zavida::ZavidaPluginProcessor& processor;
};

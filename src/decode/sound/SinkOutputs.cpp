/*
 * Supplies plays as SoundOutput objects that share the factory's one SoundThread, so destroying
 * the factory destroys the sinks still alive and ends the thread.
 */
#include "decode/sound/SinkOutputs.h"

#include "decode/sound/SoundOutput.h"
#include "decode/sound/SoundThread.h"

namespace {

class SinkOutputs : public SoundOutputs {
public:
    std::unique_ptr<SoundPlay> make(std::shared_ptr<SoundBuffer> buffer) override
    {
        return std::make_unique<SoundOutput>(std::move(buffer), thread_);
    }

private:
    SoundThread thread_;
};

} // namespace

std::unique_ptr<SoundOutputs> MakeSinkOutputs()
{
    return std::make_unique<SinkOutputs>();
}

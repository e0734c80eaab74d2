#pragma once
// The music player on the object "BgMusic", which also carries the music's audio source. The first player
// created in a run becomes the one kept player and survives every scene load, so the music never restarts
// when the player moves between screens; a later scene's own player removes itself at creation.
//
// Scene data: add SoundPlayer before the AudioSource on the object, so that a duplicate can switch its
// source off before the source would start playing on enable.
#include "engine/component.h"
#include "engine/world.h"

class SoundPlayer : public engine::Component {
    ENGINE_COMPONENT(SoundPlayer)
public:
    static void bindMethods(engine::MethodTable&) {}

    /// What the music keeps for the whole run.
    struct PerRun {
        engine::Handle<SoundPlayer> Instace;
    };
    /// The run's one player kept across scene loads; empty until the first one is created.
    static engine::Handle<SoundPlayer>& Instace(engine::World& w) { return w.run().get<PerRun>().Instace; }
    /// Scene setting: a player that belongs to its own scene only (neither kept nor removed).
    bool IsGamOver = false;

    void awake() override;
};

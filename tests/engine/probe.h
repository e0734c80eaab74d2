/*
 * Each engine callback and each bound method ends in note(), which appends "tag.event" to the
 * list, so several probes can share one list and a test can pick out one by its prefix. The list
 * belongs to the caller and must outlive the probe, as disabling and destruction are logged too.
 */
#pragma once
// A component that writes every engine call it receives into a shared list, so tests can compare the
// order of events with what the frame contract says.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/world.h"

namespace enginetest {

class Probe : public engine::Component {
    ENGINE_COMPONENT(Probe)
public:
    // Makes these methods callable by their string names, as when a button is bound to "TakeInt".
    static void bindMethods(engine::MethodTable& t) {
        t.add("Ping", &Probe::Ping);
        t.add("TakeInt", &Probe::TakeInt);
        t.add("TakeFloat", &Probe::TakeFloat);
        t.add("TakeObject", &Probe::TakeObject);
    }
    Probe(std::vector<std::string>* events, std::string tag) : events_(events), tag_(std::move(tag)) {}

    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        // Runs after the note, so "update" precedes anything the hook logs; calling an empty
        // std::function would throw.
        if (onUpdate) onUpdate();
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onOverlapStay(const engine::Overlap& o) override {
        note("stay:" + (o.otherObject ? o.otherObject->name() : std::string("?")));
    }
    void onOverlapExit(const engine::Overlap& o) override {
        note("exit:" + (o.otherObject ? o.otherObject->name() : std::string("?")));
    }
    void onTouchDown() override { note("down"); }
    void onTouchUp() override { note("up"); }
    void onAppPause(bool p) override { note(p ? "pause" : "resume"); }
    void onAppQuit() override { note("quit"); }

    void Ping() { note("Ping"); }
    void TakeInt(int v) { note("TakeInt:" + std::to_string(v)); }
    // std::to_string prints six decimals: 1.5 is logged as "TakeFloat:1.500000".
    void TakeFloat(float v) { note("TakeFloat:" + std::to_string(v)); }
    void TakeObject(engine::Handle<engine::Object> o) { note("TakeObject:" + (o ? o->name() : std::string("none"))); }

    void note(const std::string& what) {
        // A null list turns logging off.
        if (events_) events_->push_back(tag_ + "." + what);
    }
    std::function<void()> onUpdate;

private:
    std::vector<std::string>* events_;
    std::string tag_;
};

}  // namespace enginetest

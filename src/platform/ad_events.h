#pragma once
// What the ad network stand-ins share: the settings that decide how their ads behave, the ways a viewer ends
// a shown ad, and the queue that holds their events until they are due.
//
// Delivery policy: a network never calls back inside the call that caused the event. Every event is queued
// with the time it was posted and the time it is due, and handed out by pump(), which the game calls once per
// frame on the frame-loop thread. An event is delivered at the first pump whose time has reached its due time
// and lies after the time it was posted; frame time grows every frame, so even an event due at once arrives on
// a later frame than the call that posted it. Events posted while a pump is delivering wait for the next one.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// How the viewer ends a full-screen ad: watched to the end, skipped, closed early, or it broke off.
enum class AdEnding { Finish, Skip, Close, Fail };

const char* adEndingName(AdEnding e);
/// "finish", "skip", "close" or "fail"; nothing for any other text.
std::optional<AdEnding> parseAdEnding(const std::string& text);

/// How one stand-in network behaves.
struct AdNetworkSettings {
    /// Seconds from a load request (or, on the placement network, from the moment a placement may load) until
    /// the load has filled or failed.
    double loadDelay = 0.5;
    /// Whether loads fill. Off, every load fails with `failureMessage`. Headless and test runs start with it off.
    bool fill = false;
    std::string failureMessage = "No fill";
    /// How a shown ad ends when nobody ends it: empty means it stays on screen until endShown() is called
    /// (a viewer or a script decides); set, it ends that way on its own on the next frame.
    std::optional<AdEnding> ending;
};

/// What a full-screen ad does to the game under it, as on a phone: covered (true) when it opens, uncovered
/// when it closes. Reported from pump(), with the ad's own events, never inside the show call.
using ScreenCover = std::function<void(bool covered)>;

/// Where a network's time comes from: seconds, never decreasing (the world's time, or a test's counter).
using AdClock = std::function<double()>;

class AdEventQueue {
public:
    explicit AdEventQueue(AdClock clock) : clock_(std::move(clock)) {}

    double now() const { return clock_(); }
    /// Queues `event` to be delivered `delay` seconds from now, at the earliest by the next frame's pump.
    void post(double delay, std::function<void()> event);
    /// Delivers every event that is due, in due order (posting order among equal times).
    void pump();

private:
    struct Pending {
        double posted;
        double due;
        unsigned long order;
        std::function<void()> event;
    };
    AdClock clock_;
    std::vector<Pending> pending_;
    unsigned long nextOrder_ = 0;
};

}  // namespace platform

#pragma once
// The rate button: remembers under "Rated" that the player rated (0 once the component has been shown,
// 1 after a press) and opens the game's page in the platform's app store.
#include <string>

#include "engine/component.h"
#include "platform/url_opener.h"

class RateUs : public engine::Component {
    ENGINE_COMPONENT(RateUs)
public:
    static void bindMethods(engine::MethodTable& t);

    /// gameId: the application's identifier in the app store (a build setting).
    explicit RateUs(std::string gameId = "") : GameId(std::move(gameId)) {}

    /// The rate-us dialog, hidden after the player rates; may be empty.
    engine::Handle<engine::Object> dialog;

    static constexpr const char* kStorePagePrefix = "market://details?id=";
    /// What the player reads when the store page cannot be handed to the opener, or nothing opened it.
    static constexpr const char* kStorePageFailed = "The store page could not be opened";

    void start() override;
    void update() override;
    void Clicked();

    const std::string& gameId() const { return GameId; }

private:
    std::string GameId;
    /// The last press's address, while its opener may still say that nothing opened it.
    platform::OpenResult opening_;
};

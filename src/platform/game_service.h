#pragma once
// The phone platform's game service, as the game sees it: is the local user signed in, and a request to
// sign the local user in that completes with a success flag. There is no such service on the desktop or in
// headless runs, so the game talks to an interface and our own stand-in answers from settings.
#include <functional>

namespace engine {
class Log;
}

namespace platform {

class GameService {
public:
    virtual ~GameService() = default;
    /// Whether the platform has a signed-in local user. Logs the question and the answer.
    virtual bool isLocalUserSignedIn(engine::Log& log) = 0;
    /// Asks the platform to sign the local user in. `done` is called exactly once with the success flag;
    /// a stand-in may call it before this returns, a real platform later, on the main thread.
    virtual void signInLocalUser(engine::Log& log, std::function<void(bool success)> done) = 0;
};

/// Our stand-in: answers from two settings. A successful sign-in leaves the user signed in for the rest of
/// the run, as a real platform would; a declined one changes nothing.
class LocalGameService : public GameService {
public:
    struct Answers {
        bool signedIn = false;        ///< the local user is signed in from the start
        bool signInSucceeds = true;   ///< how a sign-in request ends
    };
    LocalGameService() = default;
    explicit LocalGameService(Answers answers) : answers_(answers) {}

    bool isLocalUserSignedIn(engine::Log& log) override;
    void signInLocalUser(engine::Log& log, std::function<void(bool success)> done) override;

    const Answers& answers() const { return answers_; }
    int signInRequests() const { return requests_; }

private:
    Answers answers_;
    int requests_ = 0;
};

}  // namespace platform

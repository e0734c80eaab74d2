#include "social/leaderboard_menu.h"

#include <algorithm>

#include "engine/object.h"
#include "platform/daily_day.h"
#include "platform/social_services.h"
#include "screens/back_key.h"
#include "seams/toast_seam.h"
#include "social/constants.h"
#include "social/leaderboard_entry.h"

void LeaderboardMenu::bindMethods(engine::MethodTable& t) {
    t.add("ClearLeaderboard", &LeaderboardMenu::ClearLeaderboard);
    t.add("OnScrollbarValueChanged", &LeaderboardMenu::OnScrollbarValueChanged);
    t.add("OnFilterChanged", &LeaderboardMenu::OnFilterChanged);
    t.add("Back", &LeaderboardMenu::Back);
    t.add("Share", &LeaderboardMenu::Share);
    t.add("ToggleDailyBoard", &LeaderboardMenu::ToggleDailyBoard);
}

void LeaderboardMenu::start() {
    // The scroll view is the one whose content is the row container (or an ancestor of it).
    _scrollRect = {};
    for (engine::Object* o = _leaderboardEntryParent.get(); o && !_scrollRect; o = o->parent())
        if (auto* view = o->getComponent<engine::ScrollView>()) _scrollRect = view;
    if (!_scrollRect)
        for (engine::Object* o : world().objects())
            if (auto* view = o->getComponent<engine::ScrollView>(); view && view->content == _leaderboardEntryParent)
                _scrollRect = view;
    if (auto* bar = _leaderboardScrollbar.get()) seenScrollbar_ = bar->value;
    if (auto* s = _filterSlider.get()) seenSlider_ = s->value;
    auto& client = platform::leaderboardClient(world());
    waitingForLogin_ = !client.isLoggedOnService();
    say(!waitingForLogin_ ? "" : client.isLoggingOn() ? "Logging in…" : "Log in to see the scores");
    GetLeaderboard(statistic, friendsSelected(), 0);
}

void LeaderboardMenu::update() {
    // The phone's back leaves as the on-screen arrow does, once nothing on top of the list took it.
    if (backReachesScreen(world())) {
        Back();
        return;
    }
    if (waitingForLogin_) {
        auto& client = platform::leaderboardClient(world());
        if (client.isLoggedOnService()) {
            // The login finished after the screen opened: the list it could not have then.
            waitingForLogin_ = false;
            say("");
            restartList();
            GetLeaderboard(statistic, friendsSelected(), 0);
        } else {
            say(client.isLoggingOn() ? "Logging in…" : "Log in to see the scores");
        }
    }
    if (auto* bar = _leaderboardScrollbar.get(); bar && bar->value != seenScrollbar_) {
        seenScrollbar_ = bar->value;
        OnScrollbarValueChanged();
    }
    if (auto* s = _filterSlider.get(); s && s->value != seenSlider_) {
        seenSlider_ = s->value;
        OnFilterChanged();
    }
}

void LeaderboardMenu::GetLeaderboard(const std::string& statisticName, bool friendsOnly, int startPosition) {
    if (auto* view = _scrollRect.get()) view->verticalLocked = true;
    const engine::Handle<LeaderboardMenu> self(this);
    const unsigned list = list_;
    platform::leaderboardClient(world()).getLeaderboard(
        statisticName, friendsOnly, _maxResultsCount,
        [self, list](const std::vector<platform::LeaderboardRow>& rows) {
            auto* menu = self.get();
            // A page of a list the player has left: the request that matters now is still out.
            if (!menu || list != menu->list_) return;
            menu->GetLeaderboardCallback(rows);
        },
        startPosition);
}

void LeaderboardMenu::GetLeaderboardCallback(const std::vector<platform::LeaderboardRow>& result) {
    if (auto* view = _scrollRect.get()) view->verticalLocked = false;
    if (auto* s = _filterSlider.get()) s->interactable = true;
    if (int(result.size()) < _maxResultsCount) _canLoadMoreEntries = false;
    auto& client = platform::leaderboardClient(world());
    engine::Object* parent = _leaderboardEntryParent.get();
    for (const auto& row : result) {
        if (!parent || !_entryPrefab) break;
        engine::Object& o = world().instantiate(_entryPrefab, parent);
        o.setLocalPosition({0, -rowSpacing * float(_entries), 0});
        if (auto* entry = o.getComponent<LeaderboardEntry>()) {
            entry->SetUserPosition(row.position + 1);
            entry->SetUserScore(row.value);
            entry->SetUserVerified(row.verified);
            const bool own = !client.socialUserId().empty() && row.displayName == client.socialUserId();
            if (auto* marker = entry->ownRowMarker.get()) marker->setActive(own);
            if (own) {
                entry->SetUserName(client.playerName());
                if (client.playerPicture()) entry->SetUserPictureSprite({client.playerPicture()->sprite, {}, {}});
            } else {
                // Each answer holds its own row, so rows filled late are never mixed up.
                const engine::Handle<LeaderboardEntry> target(entry);
                client.getUserName(row.displayName, [target](const nlohmann::json& r) {
                    if (auto* e = target.get()) e->SetUserName(r.value("name", ""));
                });
                client.getUserPicture(row.displayName, 100, 100, [target](const platform::Picture& picture) {
                    LeaderboardEntry* e = target.get();
                    if (!e) return;
                    const Sprite sprite = ImageUtils::CreateSprite(picture, {0, 0, 100, 100}, {0, 0});
                    if (sprite.empty())
                        e->world().log().error("leaderboard: a picture of " + std::to_string(picture.width) + " x " +
                                               std::to_string(picture.height) + " cannot be shown as 100 x 100");
                    e->SetUserPictureSprite(sprite);
                });
            }
        }
        ++_entries;
    }
    say(_entries == 0 ? "No scores yet" : "");
    fitContent();
}

void LeaderboardMenu::fitContent() {
    auto* view = _scrollRect.get();
    if (!view) return;
    view->contentHeight = rowSpacing * float(_entries);
    const float maxOffset = std::max(0.0f, view->contentHeight - view->size.y);
    if (auto* bar = view->scrollbar.get()) bar->value = maxOffset > 0 ? 1.0f - view->offset / maxOffset : 1.0f;
}

void LeaderboardMenu::ClearLeaderboard() {
    if (engine::Object* parent = _leaderboardEntryParent.get())
        for (engine::Object* child : parent->children()) world().destroy(child);
}

void LeaderboardMenu::OnScrollbarValueChanged() {
    const auto* bar = _leaderboardScrollbar.get();
    if (!bar || bar->value != 0 || !_canLoadMoreEntries) return;
    GetLeaderboard(statistic, friendsSelected(), _entries);
}

bool LeaderboardMenu::friendsSelected() const {
    const auto* s = _filterSlider.get();
    return !s || s->value < 0.5f;
}

void LeaderboardMenu::restartList() {
    ++list_;
    ClearLeaderboard();
    _entries = 0;
    _canLoadMoreEntries = true;
    // A new list starts at its top.
    if (auto* view = _scrollRect.get()) {
        if (engine::Object* content = view->content.get()) {
            engine::Vec3 p = content->localPosition();
            p.y -= view->offset;
            content->setLocalPosition(p);
        }
        view->offset = 0;
    }
    fitContent();
}

void LeaderboardMenu::OnFilterChanged() {
    if (!platform::leaderboardClient(world()).isLoggedOnService()) return;
    restartList();
    if (auto* s = _filterSlider.get()) s->interactable = false;
    GetLeaderboard(statistic, friendsSelected(), 0);
}

void LeaderboardMenu::ToggleDailyBoard() {
    auto& client = platform::leaderboardClient(world());
    const bool toDaily = !platform::isDailyBoard(statistic);
    auto show = [this](const std::string& board, const std::string& title) {
        statistic = board;
        if (auto* t = titleText.get()) t->text = title;
        if (auto* t = dailyChoiceLabel.get()) t->text = platform::isDailyBoard(board) ? "All time" : "Today";
        if (!platform::leaderboardClient(world()).isLoggedOnService()) return;
        restartList();
        GetLeaderboard(statistic, friendsSelected(), 0);
    };
    if (!toDaily) return show(Constants::LeaderboardName, "Leaderboard");
    // The service names the day's board; without it, the day the game keeps is the day of the same name.
    const std::string day = platform::today(world());
    // The title names the day by its month and day, as short as "Leaderboard".
    if (!client.isLoggedOnService()) return show(platform::dailyBoardOf(day), "Daily " + day.substr(5));
    const engine::Handle<LeaderboardMenu> self(this);
    client.getDaily([self, show](const std::optional<platform::DailyInfo>& info) {
        if (!self) return;
        const std::string day = info ? info->day : platform::today(self->world());
        show(info ? info->board : platform::dailyBoardOf(day), "Daily " + (day.size() > 5 ? day.substr(5) : day));
    });
}

void LeaderboardMenu::Back() { world().loadScene(kBackTarget); }

void LeaderboardMenu::Share() {
    // The player hears how it went: a guest's tap would otherwise do nothing they can see.
    engine::World* w = &world();
    platform::leaderboardClient(world()).share([w](platform::LeaderboardClient::ShareOutcome outcome) {
        using Outcome = platform::LeaderboardClient::ShareOutcome;
        switch (outcome) {
            case Outcome::NotLoggedIn: ToastSeam::show(*w, "Log in to share the game"); break;
            case Outcome::Shared: ToastSeam::show(*w, "Shared"); break;
            case Outcome::Failed: ToastSeam::show(*w, "Could not share, try again later"); break;
            case Outcome::Cancelled: break;  // the player's own choice needs no word
        }
    });
}

void LeaderboardMenu::say(const std::string& why) {
    if (auto* t = emptyListText.get()) {
        t->text = why;
        t->gameObject().setActive(!why.empty());
    }
}

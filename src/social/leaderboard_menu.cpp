#include "social/leaderboard_menu.h"

#include <algorithm>
#include <cmath>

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
    t.add("JumpToPlayer", &LeaderboardMenu::JumpToPlayer);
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
    if (!waitingForLogin_) askPlayerRow();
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
            askPlayerRow();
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
    if (holdUntilLifted_) {
        auto* view = _scrollRect.get();
        if (!view || !view->held()) {
            holdUntilLifted_ = false;
            if (view) view->verticalLocked = false;
        }
    }
    if (currentOffset() != placedOffset_ || listed_.size() != placedCount_) placeRows();
}

void LeaderboardMenu::GetLeaderboard(const std::string& statisticName, bool friendsOnly, int startPosition) {
    if (auto* view = _scrollRect.get()) view->verticalLocked = true;
    const engine::Handle<LeaderboardMenu> self(this);
    const unsigned list = list_;
    pageOut_ = platform::leaderboardClient(world()).isLoggedOnService();
    platform::leaderboardClient(world()).getLeaderboard(
        statisticName, friendsOnly, _maxResultsCount,
        [self, list, startPosition](const std::vector<platform::LeaderboardRow>& rows) {
            auto* menu = self.get();
            // A page of a list the player has left: the request that matters now is still out.
            if (!menu || list != menu->list_) return;
            if (startPosition < menu->firstPosition_) return menu->prependPage(rows);
            menu->GetLeaderboardCallback(rows);
        },
        startPosition);
}

void LeaderboardMenu::unlockAfterPage() {
    pageOut_ = false;
    if (auto* view = _scrollRect.get()) {
        // The finger that brought the list to its end is still on it: its drag would run on into the rows
        // just come and ask again, so the list waits for it to lift.
        holdUntilLifted_ = view->held();
        view->verticalLocked = holdUntilLifted_;
    }
}

void LeaderboardMenu::GetLeaderboardCallback(const std::vector<platform::LeaderboardRow>& result) {
    unlockAfterPage();
    if (auto* s = _filterSlider.get()) s->interactable = true;
    if (int(result.size()) < _maxResultsCount) _canLoadMoreEntries = false;
    for (const auto& row : result) {
        listed_.push_back(listedRow(row));
        ++_entries;
    }
    say(_entries == 0 ? "No scores yet" : "");
    afterRowsChanged();
}

void LeaderboardMenu::prependPage(const std::vector<platform::LeaderboardRow>& result) {
    unlockAfterPage();
    std::vector<ListedRow> before;
    for (const auto& row : result)
        if (row.position < firstPosition_) before.push_back(listedRow(row));
    const int k = int(before.size());
    if (k == 0) {
        // Nothing above after all (the board changed meanwhile): the list asks no more above.
        nothingAbove_ = true;
        return;
    }
    firstPosition_ = before.front().row.position;
    listed_.insert(listed_.begin(), std::make_move_iterator(before.begin()), std::make_move_iterator(before.end()));
    _entries += k;
    for (Pooled& p : pool_)
        if (p.index >= 0) {
            p.index += k;
            if (auto* e = p.entry.get()) e->gameObject().setLocalPosition({0, -rowSpacing * float(p.index), 0});
        }
    // The rows in sight stay where they are: the list grows above them.
    fitContent();
    scrollTo(currentOffset() + rowSpacing * float(k));
    afterRowsChanged();
}

LeaderboardMenu::ListedRow LeaderboardMenu::listedRow(const platform::LeaderboardRow& row) {
    auto& client = platform::leaderboardClient(world());
    ListedRow r;
    r.row = row;
    r.own = !client.socialUserId().empty() && row.displayName == client.socialUserId();
    if (r.own) {
        r.name = client.playerName();
        if (client.playerPicture()) r.picture = Sprite{client.playerPicture()->sprite, {}, {}};
        return r;
    }
    // Each answer holds its own row (by its place in the ranking of this list), so rows filled late are never
    // mixed up, whichever object shows the row by then.
    const engine::Handle<LeaderboardMenu> self(this);
    const unsigned list = list_;
    const int position = row.position;
    client.getUserName(row.displayName, [self, list, position](const nlohmann::json& answer) {
        auto* menu = self.get();
        ListedRow* r = menu && menu->list_ == list ? menu->rowAt(position) : nullptr;
        if (!r) return;
        r->name = answer.value("name", "");
        if (auto* e = menu->entryShowing(position)) e->SetUserName(r->name);
    });
    client.getUserPicture(row.displayName, 100, 100, [self, list, position](const platform::Picture& picture) {
        auto* menu = self.get();
        if (!menu) return;
        const Sprite sprite = ImageUtils::CreateSprite(picture, {0, 0, 100, 100}, {0, 0});
        if (sprite.empty())
            menu->world().log().error("leaderboard: a picture of " + std::to_string(picture.width) + " x " +
                                      std::to_string(picture.height) + " cannot be shown as 100 x 100");
        ListedRow* r = menu->list_ == list ? menu->rowAt(position) : nullptr;
        if (!r) return;
        r->picture = sprite;
        if (auto* e = menu->entryShowing(position)) e->SetUserPictureSprite(sprite);
    });
    return r;
}

LeaderboardMenu::ListedRow* LeaderboardMenu::rowAt(int position) {
    const int i = position - firstPosition_;
    if (i < 0 || i >= int(listed_.size()) || listed_[size_t(i)].row.position != position) return nullptr;
    return &listed_[size_t(i)];
}

LeaderboardEntry* LeaderboardMenu::entryShowing(int position) {
    const int i = position - firstPosition_;
    for (Pooled& p : pool_)
        if (p.index == i) return p.entry.get();
    return nullptr;
}

void LeaderboardMenu::afterRowsChanged() {
    updatePinned();
    fitContent();
    if (scrollToPlayer_ && playerRow_) {
        if (const int i = playerRow_->position - firstPosition_; i >= 0 && i < int(listed_.size())) {
            scrollToPlayer_ = false;
            // The player's row in the middle of the view, as near as the ends of the list let it be.
            scrollTo(rowSpacing * (float(i) + 0.5f) - viewHeight() * 0.5f);
        }
    }
    placeRows();
    // A list that jumped to the player near the end of the board may not fill the view, and then cannot be
    // scrolled to its top to ask for the rows above: it asks for them itself.
    if (const auto* view = _scrollRect.get();
        view && firstPosition_ > 0 && !nothingAbove_ && !pageOut_ && view->maxOffset() <= 0 && !listed_.empty())
        GetLeaderboard(statistic, friendsSelected(), std::max(0, firstPosition_ - _maxResultsCount));
}

float LeaderboardMenu::currentOffset() const {
    const auto* view = _scrollRect.get();
    return view ? view->offset : 0.0f;
}

float LeaderboardMenu::viewHeight() const {
    const auto* view = _scrollRect.get();
    return view ? view->size.y : rowSpacing * 6;
}

void LeaderboardMenu::scrollTo(float offset) {
    auto* view = _scrollRect.get();
    if (!view) return;
    const float next = std::clamp(offset, 0.0f, view->maxOffset());
    if (engine::Object* content = view->content.get()) {
        engine::Vec3 p = content->localPosition();
        p.y += next - view->offset;
        content->setLocalPosition(p);
    }
    view->offset = next;
    if (auto* bar = view->scrollbar.get()) bar->value = view->maxOffset() > 0 ? 1.0f - next / view->maxOffset() : 1.0f;
}

bool LeaderboardMenu::pinnedShown() const {
    const auto* pinned = pinnedRow.get();
    return pinned && pinned->gameObject().activeSelf();
}

void LeaderboardMenu::fitContent() {
    auto* view = _scrollRect.get();
    if (!view) return;
    // The pinned row covers the view's last place: one more place below the rows lets the last of them
    // be scrolled above it.
    view->contentHeight = rowSpacing * float(_entries + (pinnedShown() ? 1 : 0));
    if (view->offset > view->maxOffset()) scrollTo(view->maxOffset());
    const float maxOffset = view->maxOffset();
    if (auto* bar = view->scrollbar.get()) bar->value = maxOffset > 0 ? 1.0f - view->offset / maxOffset : 1.0f;
}

void LeaderboardMenu::placeRows() {
    engine::Object* parent = _leaderboardEntryParent.get();
    const int n = int(listed_.size());
    const float top = currentOffset();
    placedOffset_ = top;
    placedCount_ = listed_.size();
    const int first = std::max(0, int(std::floor(top / rowSpacing)) - spareRows);
    const int last = std::min(n - 1, int(std::ceil((top + viewHeight()) / rowSpacing)) - 1 + spareRows);
    std::vector<bool> shown(size_t(std::max(0, last - first + 1)), false);
    for (Pooled& p : pool_) {
        if (p.index >= first && p.index <= last && p.entry) {
            shown[size_t(p.index - first)] = true;
        } else if (p.index >= 0) {
            p.index = -1;
            if (auto* e = p.entry.get()) e->gameObject().setActive(false);
        }
    }
    if (!parent || !_entryPrefab) return;
    size_t free = 0;
    for (int i = first; i <= last; ++i) {
        if (shown[size_t(i - first)]) continue;
        while (free < pool_.size() && (pool_[free].index >= 0 || !pool_[free].entry)) ++free;
        if (free == pool_.size()) {
            engine::Object& o = world().instantiate(_entryPrefab, parent);
            auto* entry = o.getComponent<LeaderboardEntry>();
            if (!entry) return;
            Pooled p;
            p.entry = entry;
            if (auto* picture = entry->userPictureImage.get()) p.templatePicture = picture->sprite;
            if (auto* box = entry->userPositionBox.get()) p.templateBox = box->color;
            pool_.push_back(std::move(p));
        }
        Pooled& p = pool_[free];
        p.index = i;
        engine::Object& o = p.entry->gameObject();
        o.setLocalPosition({0, -rowSpacing * float(i), 0});
        showRow(p, i);
        o.setActive(true);
    }
}

void LeaderboardMenu::showRow(Pooled& p, int index) {
    LeaderboardEntry& entry = *p.entry;
    const ListedRow& r = listed_[size_t(index)];
    // An object shows another row than before: everything of the last one goes, the template's look first.
    entry.SetUserPositionBoxColor(p.templateBox);
    entry.SetUserPosition(r.row.position + 1);
    entry.SetUserScore(r.row.value);
    entry.SetUserVerified(r.row.verified);
    if (auto* marker = entry.ownRowMarker.get()) marker->setActive(r.own);
    entry.SetUserName(r.name);
    if (r.picture) entry.SetUserPictureSprite(*r.picture);
    else if (auto* picture = entry.userPictureImage.get()) picture->sprite = p.templatePicture;
}

std::vector<LeaderboardMenu::LiveRow> LeaderboardMenu::liveRows() const {
    std::vector<LiveRow> out;
    for (const Pooled& p : pool_)
        if (p.index >= 0 && p.entry) out.push_back({p.entry.get(), p.index});
    std::sort(out.begin(), out.end(), [](const LiveRow& a, const LiveRow& b) { return a.index < b.index; });
    return out;
}

void LeaderboardMenu::ClearLeaderboard() {
    if (engine::Object* parent = _leaderboardEntryParent.get())
        for (engine::Object* child : parent->children()) world().destroy(child);
    pool_.clear();
    listed_.clear();
}

void LeaderboardMenu::OnScrollbarValueChanged() {
    const auto* bar = _leaderboardScrollbar.get();
    if (!bar || pageOut_ || holdUntilLifted_) return;
    if (bar->value == 0 && _canLoadMoreEntries) {
        GetLeaderboard(statistic, friendsSelected(), firstPosition_ + _entries);
    } else if (bar->value == 1 && firstPosition_ > 0 && !nothingAbove_) {
        // A list that jumped to the player grows upward too, a page at a time, as it is scrolled to its top.
        GetLeaderboard(statistic, friendsSelected(), std::max(0, firstPosition_ - _maxResultsCount));
    }
}

bool LeaderboardMenu::friendsSelected() const {
    const auto* s = _filterSlider.get();
    return !s || s->value < 0.5f;
}

void LeaderboardMenu::restartList(int from) {
    ++list_;
    ClearLeaderboard();
    _entries = 0;
    _canLoadMoreEntries = true;
    firstPosition_ = from;
    pageOut_ = false;
    holdUntilLifted_ = false;
    scrollToPlayer_ = false;
    nothingAbove_ = false;
    // A new list starts at its top.
    if (auto* view = _scrollRect.get()) {
        if (engine::Object* content = view->content.get()) {
            engine::Vec3 p = content->localPosition();
            p.y -= view->offset;
            content->setLocalPosition(p);
        }
        view->offset = 0;
    }
    updatePinned();
    fitContent();
}

void LeaderboardMenu::OnFilterChanged() {
    if (!platform::leaderboardClient(world()).isLoggedOnService()) return;
    restartList();
    if (auto* s = _filterSlider.get()) s->interactable = false;
    GetLeaderboard(statistic, friendsSelected(), 0);
    askPlayerRow();
}

void LeaderboardMenu::askPlayerRow() {
    auto& client = platform::leaderboardClient(world());
    if (friendsSelected() || !client.isLoggedOnService()) return;
    const engine::Handle<LeaderboardMenu> self(this);
    const unsigned list = list_;
    client.getPlayerRow(statistic, [self, list](const std::optional<platform::LeaderboardRow>& row) {
        auto* menu = self.get();
        if (!menu || menu->list_ != list) return;
        menu->playerRow_ = row;
        menu->updatePinned();
        menu->fitContent();
        menu->placeRows();
    });
}

void LeaderboardMenu::updatePinned() {
    LeaderboardEntry* pinned = pinnedRow.get();
    if (!pinned) return;
    const bool loaded = playerRow_ && playerRow_->position >= firstPosition_ &&
                        playerRow_->position < firstPosition_ + int(listed_.size());
    const bool show = playerRow_ && !friendsSelected() && !loaded && !waitingForLogin_ &&
                      platform::leaderboardClient(world()).isLoggedOnService();
    pinned->gameObject().setActive(show);
    if (!show) return;
    auto& client = platform::leaderboardClient(world());
    const int n = playerRow_->rank + 1;
    pinned->SetUserPosition(n);
    pinned->SetUserScore(playerRow_->value);
    pinned->SetUserVerified(playerRow_->verified);
    if (auto* marker = pinned->ownRowMarker.get()) marker->setActive(true);
    // Not through SetUserName: the line is ours, not a name to cut short.
    if (auto* t = pinned->userNameText.get()) t->text = "You are #" + std::to_string(n);
    if (client.playerPicture()) pinned->SetUserPictureSprite({client.playerPicture()->sprite, {}, {}});
}

void LeaderboardMenu::JumpToPlayer() {
    if (!playerRow_ || friendsSelected() || !platform::leaderboardClient(world()).isLoggedOnService()) return;
    const int position = playerRow_->position;
    if (rowAt(position)) {
        scrollToPlayer_ = true;
        afterRowsChanged();
        return;
    }
    // The page around the player: their row in its middle, with the rows just above and below.
    restartList(std::max(0, position - _maxResultsCount / 2));
    scrollToPlayer_ = true;
    GetLeaderboard(statistic, false, firstPosition_);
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
        askPlayerRow();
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
        // An empty reason hides the text's object instead of showing a blank line.
        t->gameObject().setActive(!why.empty());
    }
}

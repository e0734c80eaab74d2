// A kill while a rewarded video plays loses no saved game. The script driver plays to a board with one
// drop and a merge, asks for a rewarded video for the undo button, and once the video is on screen it is
// killed with SIGKILL (no quit, no destructor, no last flush). A new run on the same store opens the board
// and must find the drop's die and the score: the game was saved and flushed by the application pause the
// video brought, since the board is saved only on pause, quit and going home.
//
// The control kills the same game before it asks for the video: then nothing saved the board, and the new
// run finds it empty, so the check can tell a saved game from a lost one.
//
// Nothing here waits on the clock: the killer waits for the line the driver echoes once the video is up.
//
// usage: kill_during_video_check DICEFUSE
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

int failures = 0;
void check(bool ok, const std::string& what) {
    std::cout << (ok ? "ok    " : "FAIL  ") << what << "\n";
    if (!ok) failures++;
}

/// The script of the first run: to the 7 x 7 board with no undo charge, two 2s set out, a 2 dropped beside
/// them (they merge into a 3 on cell 10, score 6); `askForVideo` then presses undo, which asks for a video.
std::string firstRun(bool askForVideo) {
    std::string s =
        "ad-config second fill true\n"
        "set-int UndoCounter 0\n"
        "start\n"
        "advance 0.1\n"
        "press MainMenu.PlayAsGuest\n"
        "press UI_Controller.ActiveDB DifficultyDialog\n"
        "press UI_Controller.GamePlay 1\n"
        "advance 1.6\n"
        "place 8 2\n"
        "place 9 2\n"
        "piece 2\n"
        "drop 10\n"
        "advance 2\n";
    if (askForVideo) s += "press GameManager.UnodButtonFun\nframes 1\n";
    return s + "dump\necho ready-to-kill\n";
}

struct Child {
    pid_t pid = -1;
    int in = -1;   // the driver's standard input
    FILE* out = nullptr;
};

Child spawn(const std::string& bin, const std::string& store) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[0]), close(toChild[1]), close(fromChild[0]), close(fromChild[1]);
        execl(bin.c_str(), bin.c_str(), "script", "--store", store.c_str(), static_cast<char*>(nullptr));
        std::perror("exec");
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    return {pid, toChild[1], fdopen(fromChild[0], "r")};
}

void send(const Child& c, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(c.in, text.data() + done, text.size() - done);
        if (n <= 0) {
            std::perror("write");
            std::exit(2);
        }
        done += size_t(n);
    }
}

/// Reads the driver's lines until the line `marker` (or the end of its output); returns the last dump
/// before it (null when there is none).
nlohmann::json readUntil(const Child& c, const std::string& marker) {
    nlohmann::json last;
    char buf[1 << 16];
    std::string line;
    while (std::fgets(buf, sizeof buf, c.out)) {
        line += buf;
        if (line.empty() || line.back() != '\n') continue;
        line.pop_back();
        if (line == marker) return last;
        if (!line.empty() && line.front() == '{') last = nlohmann::json::parse(line, nullptr, false);
        line.clear();
    }
    return last;
}

/// The first run, killed once it has echoed its marker; returns its last dump.
nlohmann::json playAndKill(const std::string& bin, const std::string& store, bool askForVideo) {
    Child c = spawn(bin, store);
    send(c, firstRun(askForVideo));  // standard input stays open: the driver waits for more, never quits
    const nlohmann::json dump = readUntil(c, "ready-to-kill");
    kill(c.pid, SIGKILL);
    int status = 0;
    waitpid(c.pid, &status, 0);
    check(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the first run ended by SIGKILL");
    close(c.in);
    std::fclose(c.out);
    return dump;
}

/// A new run on the store opens the board and dumps it.
nlohmann::json reopen(const std::string& bin, const std::string& store) {
    Child c = spawn(bin, store);
    send(c, "load GamePlay\nadvance 0.1\ndump\n");
    close(c.in);  // the end of the script: the run ends by itself
    nlohmann::json dump = readUntil(c, "no such line: read to the end");
    int status = 0;
    waitpid(c.pid, &status, 0);
    std::fclose(c.out);
    return dump;
}

int dieOnCell(const nlohmann::json& dump, int cell) {
    const nlohmann::json* d = &dump;
    for (const char* key : {"board", "cells"}) {
        if (!d->is_object() || !d->contains(key)) return -1;
        d = &(*d)[key];
    }
    if (!d->is_array() || int(d->size()) <= cell) return -1;
    const nlohmann::json& c = (*d)[size_t(cell)];
    return c.is_object() && c.contains("die") && c["die"].is_number() ? c["die"].get<int>() : 0;
}

int scoreOf(const nlohmann::json& dump) {
    return dump.is_object() && dump.contains("score") && dump["score"].is_number() ? dump["score"].get<int>() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kill_during_video_check DICEFUSE\n";
        return 2;
    }
    const std::string bin = argv[1];
    signal(SIGPIPE, SIG_IGN);  // a driver that died early shows as a failed check, not as a dead checker
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "dicefuse-kill-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path dir = tmpl;

    // Killed while the video plays: the game is there.
    const std::string store = (dir / "video.sqlite").string();
    const nlohmann::json before = playAndKill(bin, store, true);
    const bool videoUp = before.is_object() && before.contains("ads") && before["ads"].is_object() &&
                         before["ads"].value("showing", nlohmann::json()) == "second.rewarded";
    check(videoUp, "the rewarded video was on screen when the first run was killed");
    check(dieOnCell(before, 10) == 3 && scoreOf(before) == 6, "the first run had its 3 on cell 10 and a score of 6");
    const nlohmann::json after = reopen(bin, store);
    check(dieOnCell(after, 10) == 3, "the next run finds the 3 on cell 10 (" + std::to_string(dieOnCell(after, 10)) + ")");
    check(scoreOf(after) == 6, "and the score of 6 (" + std::to_string(scoreOf(after)) + ")");

    // The control: killed before asking for a video, nothing saved the game.
    const std::string control = (dir / "control.sqlite").string();
    playAndKill(bin, control, false);
    const nlohmann::json lost = reopen(bin, control);
    check(dieOnCell(lost, 10) == 0 && scoreOf(lost) == 0,
          "control: killed before the video, the next run finds an empty board (cell 10: " +
              std::to_string(dieOnCell(lost, 10)) + ", score " + std::to_string(scoreOf(lost)) + ")");

    std::error_code ec;
    fs::remove_all(dir, ec);
    std::cout << (failures ? "kill during a video: failed\n" : "kill during a video: passed\n");
    return failures ? 1 : 0;
}

// Runs one scenario through the real `dicefuse script` executable and checks the facts it states.
//
//   scenario_check DICEFUSE SCENARIO
//
// A scenario is a script with its expectations written as comments, which the driver skips:
//
//   #run                       starts the next run of `dicefuse script`; every run of one scenario shares
//                              one --store file, so a later run sees what an earlier one saved
//   #run held                  the same, but the run is kept going while the next run plays (two copies of
//                              the game on one store at once): its commands up to "#release" are fed on its
//                              standard input; once it has printed its first line the next run is played,
//                              and when that one has ended the rest is fed, the input closed, and the held
//                              run finishes
//   #args ARG...               extra command-line arguments for the current run
//   #expect POINTER OP VALUE   a fact about the latest dump of the current run. POINTER is a JSON pointer
//                              into the dump; a "*" step means every element of an array (the fact must
//                              hold for each, and there must be at least one). OP is one of == != < <= > >=
//                              contains (an array holds VALUE, or a string holds the text VALUE) and
//                              length (an array or object has VALUE entries). VALUE is JSON.
//   #expect POINTER absent     the dump has nothing at POINTER (a store key that was deleted)
//   #echo TEXT                 the run printed this line (echo output); a run prints exactly the echo lines
//                              listed, in their order
//   #status N                  the run's exit status (0 when not given)
//   #stderr TEXT               the run's standard error contains TEXT (nothing at all when not given)
//
// Every run is written to a file of its own padded with blank lines, so the driver's "error: line N"
// numbers are line numbers of the scenario file. Exit status: 0 when every fact holds, 1 otherwise.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Expect {
    int line;
    size_t dump;  // index of the dump it refers to (dumps before it, minus one)
    std::string pointer, op, value;
};

struct Run {
    int firstLine = 1;
    std::vector<std::string> script;  // padded: index = scenario line - 1
    std::vector<std::string> args;
    std::vector<Expect> expects;
    std::vector<std::pair<int, std::string>> echoes;
    int status = 0;
    std::vector<std::string> stderrParts;
    size_t dumps = 0;
    bool hasCommands = false;
    bool held = false;
    size_t release = std::string::npos;  // held: script lines before this index are fed first
};

/// What one run printed and how it ended.
struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// Every value the pointer reaches; "*" fans out over an array.
void resolve(const json& at, const std::vector<std::string>& steps, size_t i, std::vector<const json*>& out,
             bool& missing) {
    if (i == steps.size()) {
        out.push_back(&at);
        return;
    }
    const std::string& s = steps[i];
    if (s == "*") {
        if (!at.is_array()) {
            missing = true;
            return;
        }
        for (const auto& e : at) resolve(e, steps, i + 1, out, missing);
        return;
    }
    if (at.is_object()) {
        auto it = at.find(s);
        if (it == at.end()) {
            missing = true;
            return;
        }
        resolve(*it, steps, i + 1, out, missing);
    } else if (at.is_array()) {
        char* end = nullptr;
        const long n = std::strtol(s.c_str(), &end, 10);
        if (s.empty() || *end || n < 0 || size_t(n) >= at.size()) {
            missing = true;
            return;
        }
        resolve(at[size_t(n)], steps, i + 1, out, missing);
    } else {
        missing = true;
    }
}

bool holds(const json& got, const std::string& op, const json& want, std::string& why) {
    auto number = [&](const json& j) { return j.is_number(); };
    if (op == "==") return got == want;
    if (op == "!=") return got != want;
    if (op == "<" || op == "<=" || op == ">" || op == ">=") {
        if (!number(got) || !number(want)) {
            why = "not a number";
            return false;
        }
        const double a = got.get<double>(), b = want.get<double>();
        return op == "<" ? a < b : op == "<=" ? a <= b : op == ">" ? a > b : a >= b;
    }
    if (op == "contains") {
        if (got.is_array()) {
            for (const auto& e : got)
                if (e == want) return true;
            return false;
        }
        if (got.is_string() && want.is_string())
            return got.get<std::string>().find(want.get<std::string>()) != std::string::npos;
        why = "neither an array nor a string";
        return false;
    }
    if (op == "length") {
        if (!got.is_array() && !got.is_object()) {
            why = "neither an array nor an object";
            return false;
        }
        return want.is_number_integer() && got.size() == want.get<size_t>();
    }
    why = "unknown operator " + op;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: scenario_check DICEFUSE SCENARIO\n";
        return 2;
    }
    const std::string bin = argv[1];
    const fs::path scenario = argv[2];
    std::ifstream in(scenario);
    if (!in) {
        std::cerr << "cannot read " << scenario << "\n";
        return 2;
    }

    std::vector<Run> runs(1);
    int n = 0;
    bool bad = false;
    for (std::string line; std::getline(in, line);) {
        ++n;
        const std::string t = trim(line);
        Run* r = &runs.back();
        r->script.push_back(line);
        if (t == "#run" || t == "#run held") {
            // A "#run" before any command only names the first run.
            if (r->hasCommands) {
                runs.emplace_back();
                runs.back().firstLine = n;
                runs.back().script.assign(size_t(n), "");
            }
            runs.back().held = t == "#run held";
            continue;
        }
        if (t == "#release") r->release = r->script.size();
        if (!t.empty() && t[0] != '#') r->hasCommands = true;
        if (t == "dump") ++r->dumps;
        if (startsWith(t, "#args ")) {
            std::istringstream words(t.substr(6));
            for (std::string w; words >> w;) r->args.push_back(w);
        } else if (startsWith(t, "#status ")) {
            r->status = std::atoi(t.substr(8).c_str());
        } else if (startsWith(t, "#stderr ")) {
            r->stderrParts.push_back(t.substr(8));
        } else if (startsWith(t, "#echo ")) {
            r->echoes.push_back({n, t.substr(6)});
        } else if (startsWith(t, "#expect ")) {
            std::istringstream words(t.substr(8));
            Expect e;
            e.line = n;
            words >> e.pointer >> e.op;
            std::getline(words, e.value);
            e.value = trim(e.value);
            const bool absent = e.op == "absent";
            if (r->dumps == 0 || e.pointer.empty() || e.op.empty() || (absent != e.value.empty()) ||
                (!absent && !json::accept(e.value))) {
                std::cerr << scenario.string() << ":" << n << ": bad expectation (needs a dump before it, "
                          << "a pointer, an operator and a JSON value)\n";
                bad = true;
                continue;
            }
            e.dump = r->dumps - 1;
            r->expects.push_back(e);
        }
    }
    if (bad) return 1;

    const fs::path dir = fs::temp_directory_path() / ("dicefuse-scenario-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string store = (dir / "store.sqlite").string();
    int failures = 0, facts = 0;
    auto scriptText = [&](const Run& r, size_t from = 0, size_t to = std::string::npos) {
        std::string text;
        for (size_t i = from; i < std::min(to, r.script.size()); ++i) text += r.script[i] + '\n';
        return text;
    };
    auto errPathOf = [&](size_t ri) { return dir / ("err" + std::to_string(ri + 1) + ".txt"); };
    // A run played to its end, from a script file.
    auto play = [&](size_t ri) {
        const Run& r = runs[ri];
        const fs::path script = dir / ("run" + std::to_string(ri + 1) + ".txt");
        {
            std::ofstream s(script);
            s << scriptText(r);
        }
        const fs::path outPath = dir / "out.txt", errPath = errPathOf(ri);
        // Built by appends: GCC 12 at -O2 warns (-Wrestrict) on a chain of string + string here.
        std::string cmd = quote(bin);
        cmd += " script --store ";
        cmd += quote(store);
        for (const auto& a : r.args) {
            cmd += ' ';
            cmd += quote(a);
        }
        cmd += ' ';
        cmd += quote(script.string());
        cmd += " >";
        cmd += quote(outPath.string());
        cmd += " 2>";
        cmd += quote(errPath.string());
        const int raw = std::system(cmd.c_str());
        return Outcome{raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(outPath), readFile(errPath)};
    };
    // A held run: started with its commands on a standard input left open, and played up to its first line of
    // output (a read that blocks until the run is under way, not a wait for time), while `meanwhile` runs.
    auto playHeld = [&](size_t ri, const std::function<void()>& meanwhile) {
        const Run& r = runs[ri];
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return Outcome{};
        std::vector<std::string> argv{bin, "script", "--store", store};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        const std::string errPath = errPathOf(ri).string();
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            if (FILE* e = std::freopen(errPath.c_str(), "w", stderr); !e) ::_exit(127);
            for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
            std::vector<char*> cargv;
            for (auto& a : argv) cargv.push_back(a.data());
            cargv.push_back(nullptr);
            ::execv(bin.c_str(), cargv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        auto feed = [&](const std::string& text) {
            for (size_t done = 0; done < text.size();) {
                const ssize_t n = ::write(in[1], text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += size_t(n);
            }
        };
        feed(scriptText(r, 0, r.release));
        Outcome o;
        char buf[4096];
        auto readSome = [&] {
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n > 0) o.out.append(buf, size_t(n));
            return n > 0;
        };
        while (o.out.find('\n') == std::string::npos && readSome()) {
        }
        meanwhile();
        if (r.release != std::string::npos) feed(scriptText(r, r.release));
        ::close(in[1]);
        while (readSome()) {
        }
        ::close(out[0]);
        int raw = 0;
        if (child > 0 && ::waitpid(child, &raw, 0) == child && WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
        o.err = readFile(errPath);
        return o;
    };
    std::vector<Outcome> outcomes(runs.size());
    for (size_t ri = 0; ri < runs.size(); ++ri) {
        if (runs[ri].held && ri + 1 < runs.size()) {
            const size_t next = ri + 1;
            outcomes[ri] = playHeld(ri, [&] { outcomes[next] = play(next); });
            ri = next;
        } else {
            outcomes[ri] = play(ri);
        }
    }
    for (size_t ri = 0; ri < runs.size(); ++ri) {
        const Run& r = runs[ri];
        const int status = outcomes[ri].status;
        const std::string& out = outcomes[ri].out;
        const std::string& err = outcomes[ri].err;
        const std::string where = scenario.string() + " (run " + std::to_string(ri + 1) + ", from line " +
                                  std::to_string(r.firstLine) + ")";

        std::vector<json> dumps;
        std::vector<std::string> echoed;
        std::istringstream lines(out);
        for (std::string l; std::getline(lines, l);) {
            if (!l.empty() && l[0] == '{') {
                try {
                    dumps.push_back(json::parse(l));
                } catch (const std::exception& e) {
                    std::cerr << where << ": a dump is not JSON: " << e.what() << "\n" << l << "\n";
                    ++failures;
                }
            } else {
                echoed.push_back(l);
            }
        }

        ++facts;
        if (status != r.status) {
            std::cerr << where << ": exit status " << status << ", expected " << r.status << "\n" << err;
            ++failures;
        }
        if (r.stderrParts.empty() && !err.empty()) {
            std::cerr << where << ": unexpected standard error:\n" << err;
            ++failures;
        }
        for (const auto& part : r.stderrParts) {
            ++facts;
            if (err.find(part) == std::string::npos) {
                std::cerr << where << ": standard error lacks \"" << part << "\":\n" << err;
                ++failures;
            }
        }
        if (echoed.size() > r.echoes.size()) {
            std::cerr << where << ": " << echoed.size() - r.echoes.size() << " echo line(s) more than expected, from \""
                      << echoed[r.echoes.size()] << "\"\n";
            ++failures;
        }
        for (size_t i = 0; i < r.echoes.size(); ++i) {
            ++facts;
            if (i >= echoed.size() || echoed[i] != r.echoes[i].second) {
                std::cerr << scenario.string() << ":" << r.echoes[i].first << ": expected echo \""
                          << r.echoes[i].second << "\", got \"" << (i < echoed.size() ? echoed[i] : "(nothing)")
                          << "\"\n";
                ++failures;
            }
        }
        for (const auto& e : r.expects) {
            ++facts;
            const std::string at = scenario.string() + ":" + std::to_string(e.line) + ": ";
            if (e.dump >= dumps.size()) {
                std::cerr << at << "dump " << e.dump + 1 << " of the run was never printed\n";
                ++failures;
                continue;
            }
            std::vector<std::string> steps;
            if (e.pointer != "/" && !e.pointer.empty()) {
                if (e.pointer[0] != '/') {
                    std::cerr << at << "a pointer starts with /\n";
                    ++failures;
                    continue;
                }
                std::string step;
                for (size_t i = 1; i <= e.pointer.size(); ++i) {
                    if (i == e.pointer.size() || e.pointer[i] == '/') {
                        steps.push_back(step);
                        step.clear();
                    } else {
                        step += e.pointer[i];
                    }
                }
            }
            std::vector<const json*> got;
            bool missing = false;
            resolve(dumps[e.dump], steps, 0, got, missing);
            if (e.op == "absent") {
                if (!missing && !got.empty()) {
                    std::cerr << at << "expected nothing at " << e.pointer << ", got " << got[0]->dump() << "\n";
                    ++failures;
                }
                continue;
            }
            if (missing || got.empty()) {
                std::cerr << at << e.pointer << " is not in the dump\n";
                ++failures;
                continue;
            }
            const json want = json::parse(e.value);
            for (const json* g : got) {
                std::string why;
                if (!holds(*g, e.op, want, why)) {
                    std::cerr << at << "expected " << e.pointer << " " << e.op << " " << e.value << ", got "
                              << g->dump() << (why.empty() ? "" : " (" + why + ")") << "\n";
                    ++failures;
                    break;
                }
            }
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (failures) {
        std::cerr << failures << " of " << facts << " facts failed\n";
        return 1;
    }
    std::cout << scenario.filename().string() << ": " << runs.size() << " run(s), " << facts << " facts hold\n";
    return 0;
}

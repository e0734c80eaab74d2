// dicefuse: the window game, and the headless subcommands that play it from text or by a bot.
#include <iostream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "scenes/scenes.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "script")
        return app::scriptCommand({args.begin() + 1, args.end()}, registerScenes, std::cin, std::cout, std::cerr);
    if (!args.empty() && args[0] == "autoplay")
        return app::autoplayCommand({args.begin() + 1, args.end()}, registerScenes, std::cout, std::cerr);
    std::cerr << "window build not available\n"
              << "usage: dicefuse script [--store PATH] [--seed N] [FILE]\n"
              << "       dicefuse autoplay [--mode M] [--games N] [--seed S] [--store PATH]\n";
    return 2;
}

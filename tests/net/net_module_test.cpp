// The network module as the game opens it: the real one beside the executable makes macs and talks HTTP,
// and a module that is missing, not a library or of another version is refused with a reason, never used.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "net/net_api.h"
#include "net/net_module.h"

namespace {

// Each byte gives two lowercase digits, high half first, so 0x0a becomes "0a": leading zeros stay,
// and 32 bytes make the 64 characters of the expected text.
std::string hexOf(const std::array<unsigned char, 32>& mac) {
    std::string out;
    for (unsigned char b : mac) out += "0123456789abcdef"[b >> 4], out += "0123456789abcdef"[b & 15];
    return out;
}

TEST(NetModule, TheGamesModuleIsFoundBesideTheExecutableAndMakesMacs) {
    namespace fs = std::filesystem;
    const net::Module& m = net::Module::game();
    ASSERT_TRUE(m.ok()) << m.error();
    // The expected path comes from the link to the running executable, so the directory the test
    // is started from does not matter.
    EXPECT_EQ(fs::path(m.path()), fs::read_symlink("/proc/self/exe").parent_path() / "dicefuse-net.so");
    EXPECT_EQ(&net::Module::at(m.path()), &m);  // opened once per process
    // HMAC-SHA256 test case 2 of RFC 4231.
    const auto mac = m.hmacSha256("Jefe", "what do ya want for nothing?");
    ASSERT_TRUE(mac);
    EXPECT_EQ(hexOf(*mac), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(NetModule, AClientSendsTheWholeRequestAndReturnsTheAnswerOrWhyThereIsNone) {
    httplib::Server server;
    // Filled on the server's thread; its fields are read only after send() has returned, which is
    // after the handler has answered.
    httplib::Request seen;
    server.Put("/v1/thing", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req;
        res.status = 409;
        res.set_content("{\"taken\":true}", "application/json");
    });
    // The port is chosen before the thread starts, so the url is already right when the client is
    // made.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    auto client = net::Module::game().client(url, 2, 5);
    ASSERT_TRUE(client);
    const net::Response r = client->send({"PUT", "/v1/thing?x=1", {{"Authorization", "Bearer t"}}, "{\"a\":1}", "application/json"});
    // A 409 is still an answer: error stays empty for it and is filled when no reply came, as at
    // the end of this test.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.body, "{\"taken\":true}");
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(seen.path, "/v1/thing");
    EXPECT_EQ(seen.get_param_value("x"), "1");
    EXPECT_EQ(seen.get_header_value("Authorization"), "Bearer t");
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(seen.body, "{\"a\":1}");

    server.stop();
    thread.join();
    // Same client, but nobody listens on the port now: the failure comes back in error, with
    // status 0 in place of an HTTP code.
    const net::Response gone = client->send({"GET", "/v1/thing", {}, "", ""});
    EXPECT_NE(gone.error, "");
    EXPECT_EQ(gone.status, 0);
}

TEST(NetModule, AWrongModuleIsRefusedWithItsPathAndWhy) {
    const std::string notElf = testing::TempDir() + "dicefuse-net-not-a-library.so";
    // The temporary stream closes at the end of the statement, so the text is written before the
    // load. 256 bytes exceed the 64-byte ELF header, so the loader rejects the content and not the
    // length.
    std::ofstream(notElf) << std::string(256, 'x');
    struct Case {
        std::string path, why;
    } cases[] = {
        {"/nonexistent/dicefuse-net.so", "cannot open shared object file: No such file or directory"},
        {notElf, "invalid ELF header"},
        {"dicefuse-net.so", "not an absolute path"},  // dlopen would search the library path for it
        {DF_NET_NO_ENTRY_MODULE, "it has no dicefuse_net_api"},
        {DF_NET_WRONG_VERSION_MODULE, "its version is " + std::to_string(DF_NET_API_VERSION + 1) +
                                          ", the game needs " + std::to_string(DF_NET_API_VERSION)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Even a refused module is an object that can be called: its functions answer null or
        // nullopt.
        const net::Module& m = net::Module::at(c.path);
        EXPECT_FALSE(m.ok());
        EXPECT_EQ(m.error(), "cannot load " + c.path + ": " + c.why);
        EXPECT_EQ(m.client("http://127.0.0.1:1", 1, 1), nullptr);
        EXPECT_EQ(m.hmacSha256("k", "t"), std::nullopt);
    }
    std::remove(notElf.c_str());
}

}  // namespace

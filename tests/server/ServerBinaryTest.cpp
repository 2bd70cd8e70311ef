// The kovira-server program itself: the demo's join links and the password
// hashing helper, used the way a person or a script would.
#include "ChildProcess.h"
#include "RawClient.h"

#include "protocol/CommandIds.h"
#include "server/PasswordHash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

using namespace kovira;
using namespace kovira::test;

namespace {

// The program's path comes from the KOVIRA_SERVER_BINARY macro, which is defined outside this
// code.
const std::string kServer = KOVIRA_SERVER_BINARY;

struct JoinLink {
    std::string host;
    uint16_t port = 0;
    std::string user, password;
    int32_t room = 0;
};

JoinLink ParseLink(const std::string& line, const std::string& role) {
    static const std::regex pattern(R"(^(\w+): kov8join://([0-9.]+),(\d+),(\w+),([A-Za-z0-9]+),(\d+)$)");
    std::smatch match;
    if (!std::regex_match(line, match, pattern) || match[1] != role) throw std::runtime_error("not a " + role + " link: " + line);
    // The submatches convert to std::string. Port and room go through stoi.
    return {match[2], static_cast<uint16_t>(std::stoi(match[3])), match[4], match[5], std::stoi(match[6])};
}

// The port from the "listening on ADDRESS:PORT" log line.
uint16_t ListeningPort(ChildProcess& server) {
    while (auto line = server.ReadStderrLine()) {
        const auto at = line->find("listening on 127.0.0.1:");
        if (at != std::string::npos) return static_cast<uint16_t>(std::stoi(line->substr(at + 23)));
    }
    throw std::runtime_error("the server did not say where it listens");
}

TEST(ServerBinaryTest, DemoPrintsJoinLinksThatLogIn) {
    // Port 0 lets the system pick a port, so the links must name the port actually bound.
    ChildProcess server({kServer, "--demo", "--port", "0"});
    std::vector<JoinLink> links;
    // Exactly three stdout lines must come first, in this order.
    for (const char* role : {"moderator", "participant", "participant"}) {
        const auto line = server.ReadStdoutLine();
        ASSERT_TRUE(line) << "no join link for the " << role;
        links.push_back(ParseLink(*line, role));
    }
    EXPECT_NE(links[1].password, links[2].password);
    for (const JoinLink& link : links) {
        SCOPED_TRACE(link.user);
        EXPECT_EQ(link.host, "127.0.0.1");
        EXPECT_NE(link.port, 0) << "the link names the port actually picked";
        EXPECT_EQ(link.room, 1001);
        RawClient client(link.port);
        ASSERT_EQ(client.Login(link.user, link.password), 0);
        // The moderator is user type 1000 and participants are 0.
        EXPECT_EQ(+client.record.UserTypeID, link.user == "moderator" ? 1000 : 0);
        EXPECT_EQ(+client.EnterRoom(link.room).header.Result, 0);
    }
}

TEST(ServerBinaryTest, LogLinesNeverCarryPasswords) {
    ChildProcess server({kServer, "--demo", "--port", "0"});
    const JoinLink moderator = ParseLink(server.ReadStdoutLine().value(), "moderator");
    {
        RawClient good(moderator.port);
        ASSERT_EQ(good.Login(moderator.user, moderator.password), 0);
        RawClient bad(moderator.port);
        ASSERT_EQ(bad.Login(moderator.user, "not-" + moderator.password), 31);
    }
    // Lines are collected until 500 ms pass without one.
    std::string log;
    while (auto line = server.ReadStderrLine(std::chrono::milliseconds(500))) log += *line + "\n";
    EXPECT_NE(log.find("login refused (code 31)"), std::string::npos) << log;
    EXPECT_NE(log.find("login: moderator"), std::string::npos) << log;
    EXPECT_EQ(log.find(moderator.password), std::string::npos) << log;
    // With no "$y$" in the log, no stored hash was written to it either.
    EXPECT_EQ(log.find("$y$"), std::string::npos) << log;
}

TEST(ServerBinaryTest, HashPasswordOutputWorksInAConfigFile) {
    // The hasher reads the password from standard input. Closing stdin ends the input, and the
    // hash comes back as one line on stdout.
    ChildProcess hasher({kServer, "--hash-password"});
    hasher.WriteToStdin("s3cret, with spaces\n");
    hasher.CloseStdin();
    const auto hash = hasher.ReadStdoutLine();
    ASSERT_TRUE(hash);
    EXPECT_EQ(hasher.Wait(), 0);
    EXPECT_TRUE(server::VerifyPassword("s3cret, with spaces", *hash));
    EXPECT_EQ(hash->find("s3cret"), std::string::npos);

    // The process id in the name keeps concurrent runs from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("kovira-server-test-" + std::to_string(::getpid()) + ".ini");
    // The temporary ofstream is flushed and closed at the end of this statement, before the server
    // reads the file.
    std::ofstream(path) << "[room 2001]\nName = Physics\n[user marie]\nPasswordHash = " << *hash << "\nUserType = 1000\n";
    {
        // This block ends the server and its clients before the file is removed.
        ChildProcess server({kServer, "--config", path.string(), "--port", "0"});
        const uint16_t port = ListeningPort(server);
        RawClient client(port);
        ASSERT_EQ(client.Login("marie", "s3cret, with spaces"), 0);
        EXPECT_EQ(+client.EnterRoom(2001).header.Result, 0);
        RawClient wrong(port);
        EXPECT_EQ(wrong.Login("marie", "s3cret"), 31);
    }
    std::filesystem::remove(path);
}

TEST(ServerBinaryTest, ABadConfigFileStopsTheServerWithItsLine) {
    const auto path = std::filesystem::temp_directory_path() / ("kovira-server-bad-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(path) << "[room 1001]\n[user x]\nPasswordHash = plain-password\n";
    ChildProcess server({kServer, "--config", path.string(), "--port", "0"});
    const auto message = server.ReadStderrLine();
    EXPECT_EQ(server.Wait(), 1);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("line 3"), std::string::npos) << *message;
    std::filesystem::remove(path);
}

} // namespace

// The configuration file and the command line.
#include "server/IniFile.h"
#include "server/ServerConfig.h"
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <string>

using namespace kovira::server;

namespace {

// Wherever a user section needs a stored hash, this is the string passed.
const std::string kHash = "$y$j9T$abcdefghijklmnopqrstu.$ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmno12";

std::string ValidFile() {
    // The file mixes a ';' comment, a blank line, "[User bart]" and "passwordhash" in other letter
    // cases, and room 1500 with no keys at all, so it gets every default.
    return "; classroom\n"
           "[server]\n"
           "AccountName = Springfield School\n"
           "\n"
           "[room 1001]\n"
           "Name = Grammar, Year 5\n"
           "MikesCount = 3\n"
           "AudioCodec = 6\n"
           "Capacity = 25\n"
           "AllowVideo = no\n"
           "WelcomeURL = https://example.org/welcome\n"
           "[room 1500]\n"
           "[user edna]\n"
           "PasswordHash = " + kHash + "\n"
           "FullName = Edna Krabappel\n"
           "UserType = 1000\n"
           "[User bart]\n"
           "passwordhash = " + kHash + "\n"
           "Expires = 2031-06-30\n";
}

// Rooms keep file order. allowAppShare is true here although the file never sets it.
TEST(ServerConfigTest, ReadsRoomsUsersAndDefaults) {
    const ServerConfig config = ReadServerConfig(ParseIni(ValidFile()));
    EXPECT_EQ(config.accountName, "Springfield School");
    ASSERT_EQ(config.rooms.size(), 2u);
    const RoomConfig& room = config.rooms[0];
    EXPECT_EQ(room.id, 1001);
    EXPECT_EQ(room.name, "Grammar, Year 5");
    EXPECT_EQ(room.mikesCount, 3);
    EXPECT_EQ(room.audioCodecID, 6);
    EXPECT_EQ(room.capacity, 25);
    EXPECT_FALSE(room.allowVideo);
    EXPECT_TRUE(room.allowAppShare);
    EXPECT_EQ(room.welcomeURL, "https://example.org/welcome");
    EXPECT_EQ(config.rooms[1].name, "Room 1500");
    EXPECT_EQ(config.rooms[1].audioCodecID, kDefaultAudioCodecID);

    ASSERT_EQ(config.users.size(), 2u);
    const UserAccount* edna = config.FindUser("edna");
    ASSERT_NE(edna, nullptr);
    // UIDs are handed out in file order: 1 for edna, 2 for bart. bart's full name falls back to
    // his user name.
    EXPECT_EQ(edna->uid, 1u);
    EXPECT_EQ(edna->userTypeID, 1000);
    EXPECT_EQ(edna->fullName, "Edna Krabappel");
    const UserAccount* bart = config.FindUser("bart");
    ASSERT_NE(bart, nullptr);
    EXPECT_EQ(bart->uid, 2u);
    EXPECT_EQ(bart->fullName, "bart");
    // Expires is inclusive: the named day itself is not expired, and the next day is.
    const auto lastDay = std::chrono::sys_days{std::chrono::year{2031} / 6 / 30};
    EXPECT_FALSE(bart->IsExpired(lastDay));
    EXPECT_TRUE(bart->IsExpired(lastDay + std::chrono::days{1}));
    // Section keywords ignore case, but lookups of user names do not.
    EXPECT_EQ(config.FindUser("Bart"), nullptr) << "user names match exactly";
}

TEST(ServerConfigTest, RefusesMistakesWithTheirLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // This valid user section lets cases reach checks on the keys that follow it.
    const std::string user = "[user u]\nPasswordHash = " + kHash + "\n";
    // Each case pairs a broken file with a fragment its error message must contain. "Name" and
    // "name" collide because key names ignore case. A 51-character name exceeds the 50 limit, and
    // "duplicate user" repeats the whole section.
    const Case cases[] = {
        {"a password instead of a hash", "[room 1001]\n[user u]\nPasswordHash = hunter2\n", "line 3"},
        {"no hash at all", "[room 1001]\n[user u]\nFullName = U\n", "no PasswordHash"},
        {"room below 1000", "[room 999]\n", "between 1000 and 65535"},
        {"room above 16 bits", "[room 70000]\n", "between 1000 and 65535"},
        {"room not a number", "[room main]\n", "whole number"},
        {"unknown key", "[room 1001]\nColour = red\n", "unknown key 'Colour'"},
        {"key twice", "[room 1001]\nName = a\nname = b\n", "given twice"},
        {"codec that loses frames", "[room 1001]\nAudioCodec = 4\n", "AudioCodec"},
        {"too many microphones", "[room 1001]\nMikesCount = 6\n", "MikesCount"},
        {"bad user type", "[room 1001]\n" + user + "UserType = 500\n", "UserType"},
        {"bad date", "[room 1001]\n" + user + "Expires = 31.12.2030\n", "YYYY-MM-DD"},
        {"impossible date", "[room 1001]\n" + user + "Expires = 2030-02-30\n", "YYYY-MM-DD"},
        {"name too long", "[room 1001]\n[user " + std::string(51, 'x') + "]\nPasswordHash = " + kHash + "\n", "at most 50"},
        {"duplicate room", "[room 1001]\n[room 1001]\n", "defined twice"},
        {"duplicate user", "[room 1001]\n" + user + user, "defined twice"},
        {"no rooms", user, "no room"},
        {"unknown section", "[rooms]\n", "unknown section"},
        {"key outside a section", "Name = x\n", "line 1"},
        {"broken section line", "[room 1001\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A runtime_error, or a type derived from it, counts when its message has the fragment.
        // Any other exception propagates and fails the test.
        try {
            (void)ReadServerConfig(ParseIni(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(ServerOptionsTest, ParsesTheCommandLine) {
    // --port may repeat, and Ports() keeps the values in the order given.
    const ServerOptions options =
        ParseServerOptions({"--config", "/etc/k.ini", "--listen", "0.0.0.0", "--port", "9910", "--port", "3301", "--quiet"});
    EXPECT_EQ(options.configPath, "/etc/k.ini");
    EXPECT_EQ(options.listenAddress, "0.0.0.0");
    EXPECT_EQ(options.Ports(), (std::vector<uint16_t>{9910, 3301}));
    EXPECT_TRUE(options.quiet);

    // Demo mode defaults to the loopback address, port 9910 and a 30-second opening time-out.
    const ServerOptions demo = ParseServerOptions({"--demo"});
    EXPECT_EQ(demo.listenAddress, "127.0.0.1") << "loopback unless told otherwise";
    EXPECT_EQ(demo.Ports(), std::vector<uint16_t>{9910});
    EXPECT_EQ(demo.openingTimeout, std::chrono::seconds(30));
}

TEST(ServerOptionsTest, RefusesBadCommandLines) {
    // Refused cases: no arguments; a port without a mode; demo together with a config; --port
    // without a value; 65536, which does not fit in 16 bits; -1; "99x"; the unknown --password;
    // and --hash-password combined with --demo.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--port", "9910"},
        {"--demo", "--config", "x.ini"},
        {"--demo", "--port"},
        {"--demo", "--port", "65536"},
        {"--demo", "--port", "-1"},
        {"--demo", "--port", "99x"},
        {"--demo", "--password", "x"},
        {"--hash-password", "--demo"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_THROW((void)ParseServerOptions(arguments), UsageError);
    }
}

} // namespace

// The room's session recorder and one-use session tokens.
#include "RawClient.h"
#include "TestServer.h"

#include "protocol/CommandIds.h"
#include "protocol/PayloadStream.h"

#include <gtest/gtest.h>

using namespace kovira;
using namespace kovira::test;

namespace {

// This gives the counted UTF-8 string form that the Token command carries as its payload.
std::vector<uint8_t> CountedString(const std::string& text) {
    MemoryStream stream;
    WriteUTF8String(stream, text);
    return stream.Bytes();
}

TEST(ServerRecorder, StateChangesReachTheRoomAndRefusalsTheAsker) {
    TestServer server;
    RawClient teacher(server.Port()), alice(server.Port());
    teacher.LoginAndEnter("teacher", PasswordOf("teacher"), kRoom);
    alice.LoginAndEnter("alice", PasswordOf("alice"), kRoom);
    // Draining both clients here means a later Sync only sees what the steps themselves cause.
    teacher.Sync();
    alice.Sync();

    struct Step {
        RawClient* sender;
        uint16_t command;
        uint16_t result;
        bool roomHears;
    };
    // Each step relies on the state the one before left. Stop while idle gives 45, start gives 0,
    // a second start gives 42, alice's start gives 31, pause gives 0, stop gives 0, and pause
    // after stop gives 45.
    const Step steps[] = {
        {&teacher, cmd::StopRecorder, 45, false},  {&teacher, cmd::StartRecorder, 0, true},
        {&teacher, cmd::StartRecorder, 42, false}, {&alice, cmd::StartRecorder, 31, false},
        {&teacher, cmd::PauseRecorder, 0, true},   {&teacher, cmd::StopRecorder, 0, true},
        {&teacher, cmd::PauseRecorder, 45, false},
    };
    for (const auto& step : steps) {
        step.sender->Send(step.command);
        // ReadUntil skips anything else queued for the sender first.
        const Received answer = step.sender->ReadUntil(step.command);
        EXPECT_EQ(+answer.header.Result, step.result) << step.command;
        RawClient* other = step.sender == &teacher ? &alice : &teacher;
        bool heard = false;
        // The other client's Sync returns everything sent before its barrier, and the step counts
        // as heard if any of it has the step's command.
        for (const Received& r : other->Sync()) heard = heard || r.header.CommandID == step.command;
        EXPECT_EQ(heard, step.roomHears) << step.command << "/" << step.result;
    }
}

TEST(ServerTokens, ATokenIsGoodOnceAndOnlyForItsAccount) {
    // Only alice gets tokens. Bob's account keeps none.
    auto config = TestConfig();
    for (auto& user : config.users)
        if (user.userName == "alice") user.tokens = {"t-1", "t-2"};
    TestServer server(TestOptions(), config);
    RawClient alice(server.Port()), bob(server.Port());
    alice.LoginAndEnter("alice", PasswordOf("alice"), kRoom);
    bob.LoginAndEnter("bob", PasswordOf("bob"), kRoom);

    // In order: t-1 works once and then gives 46, an unknown token gives 46, t-2 is still good,
    // and bob, who has no tokens, gets 0 even for alice's used t-1.
    struct Case {
        RawClient* client;
        std::string token;
        uint16_t result;
    };
    const Case cases[] = {{&alice, "t-1", 0}, {&alice, "t-1", 46}, {&alice, "nope", 46},
                          {&alice, "t-2", 0}, {&bob, "t-1", 0}}; // bob has no tokens: nothing to check
    for (const auto& c : cases) {
        c.client->Send(cmd::Token, CountedString(c.token));
        EXPECT_EQ(+c.client->ReadUntil(cmd::Token).header.Result, c.result) << c.token;
    }
}

} // namespace

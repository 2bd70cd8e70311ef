#pragma once

#include <cstdint>

// The result codes this server answers with. The client shows the text of
// the code, so each is chosen for what its text says.
namespace kovira::server::result {

constexpr uint16_t Success = 0;
constexpr uint16_t InvalidRoom = 18;      // "Invalid Virtual Room Number."
constexpr uint16_t AccountExpired = 28;   // "Your account has expired."
// A wrong password and an unknown user name get the same answer, so the
// answer does not tell which user names exist.
constexpr uint16_t LoginRefused = 31;     // "You do not have permission to do this."
constexpr uint16_t RoomFull = 51;         // "This virtual room is full."
constexpr uint16_t NoFreeMicrophone = 54; // the client shows its own "No more free microphones" line
constexpr uint16_t ServerFull = 53;       // "The server can't accept more connections at the moment."

} // namespace kovira::server::result

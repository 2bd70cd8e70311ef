/*
 * Keeps the user-facing text for each result code in a 61-entry table and turns a code into that
 * text. The table is built once, on first use, and is then shared read-only by every caller.
 * BuildMessages fills only codes 13 and 16 through 60. Every other slot stays an empty string,
 * which ResultText treats the same as a code outside the table. Some texts append the support
 * contact constants from the header, and texts that span several lines separate them with "\r\n".
 */
#include "ResultMessages.h"

namespace kovira {

namespace {

// The array index is the result code itself, so the rc constants in the header index it directly;
// for example, rc::AudioEngineFailed is 35 and reads m[35].
std::array<std::string, 61> BuildMessages() {
    std::array<std::string, 61> m;
    m[13] = "Unable to establish a connection to the remote server.\r\nPlease, make sure you are connected to the Internet and \r\nthere is no Proxy or Firewall blocking the communication.\r\nIf the problem persists ask your system administrator for further assistance.";
    m[16] = "This file already exists on server.";
    m[17] = "The file you are trying to access does not exist on server.";
    m[18] = "Invalid Virtual Room Number.";
    // Both operands are turned into std::string so that operator+ applies to the literal and the
    // string_view constant alike.
    m[19] = std::string("SYS: Empty queue. Contact Kovira Support for assistance on ") + std::string(kSupportWebAddress);
    m[20] = std::string("SYS: Wrong verification code. Contact Kovira Support assistance on ") + std::string(kSupportWebAddress);
    m[21] = "Your Kovira App version is too old. You need to update it.\r\nPlease, visit our web site to get latest Kovira App version";
    m[22] = "Error occured while trying to upload resource.";
    m[23] = "Error occured while trying to delete remote resource. It may be in use by another user.";
    m[24] = "SYS: Resource does not exist on server.";
    m[25] = "SYS: Unable to delete resource.";
    m[26] = "You do not have permission to access the microphone.";
    m[27] = "You do not have permission to access white board.";
    m[28] = "Your account has expired.";
    m[29] = "There are no items on server.";
    m[30] = "Unable to open file. Please try again.";
    m[31] = "You do not have permission to do this.";
    // Codes 29 and 32 carry the same text, so the text alone does not tell a user which of the two
    // was raised.
    m[32] = "There are no items on server.";
    m[33] = "Error performing this operation.";
    m[34] = "There are no entries on server.";
    m[35] = std::string("Unable to initialize the Audio engine !\r\nThis may be due to a problem in your audio device or a system audio library is missing.\r\nPlease make sure your audio devices are properly installed and you have the necessary drivers.\r\nIf the problem persists contact a system administrator or write to ") + std::string(kSupportEmail) + ".";
    m[36] = "Unable to join this virtual classrom.";
    m[37] = "Reached End Of File.";
    m[38] = "Playback is temporary disabled on the server.";
    m[39] = "Kovira Recording library is not installed. \r\nPlease try to reinstall your Kovira app.";
    m[40] = "Unable to start application sharing.";
    m[41] = "Failed to update snapshot.";
    m[42] = "A Session Recorder is already running.";
    m[43] = "Application sharing is already in progress.";
    m[44] = "Application Sharing is stopped.";
    m[45] = "The Session Recorder is already stopped.";
    m[46] = "Invalid Parameter.";
    m[47] = "Video broadcast is not available at the moment.";
    m[48] = "Video frame is not available.";
    m[49] = "Video is not allowed.";
    m[50] = "System message: Video frame was skipped.";
    m[51] = "This virtual room is full.";
    m[52] = "No more seats available. (Subscriber's capacity exceeded)";
    m[53] = "The server can't accept more connections at the moment.";
    m[54] = "There are no more free microphones in the virtual room.";
    m[55] = "The the primary account of the host has expired.";
    m[56] = "The subscription of the host has been put on hold.";
    m[57] = "The proxy response was not readable.";
    m[58] = "The audio input device (microphone) has failed. Please make sure it is properly plugged in.\r\nClick the Audio Setup button on the main toolbar to test your audio.";
    m[59] = "The audio playback has failed. Please make sure your headphones are properly plugged in.\r\nClick the Audio Setup button on the main toolbar to test your audio.";
    m[60] = "A system audio library is missing. You may have to reinstall the virtual room plug-in or contact support for help.";
    return m;
}

} // namespace

const std::array<std::string, 61>& ResultMessages() {
    // A function-local static is initialised once, on the first call, and that initialisation is
    // thread-safe. Callers get a reference to it, not a copy of the 61 strings.
    static const std::array<std::string, 61> messages = BuildMessages();
    return messages;
}

std::string ResultText(int code) {
    // The range test runs before the index, so a negative code or one of 61 and above never
    // reaches operator[]. For example, code 54 returns the free-microphone text, while code 14
    // lands on an empty slot and falls through to the fallback.
    if (code >= 0 && code < static_cast<int>(ResultMessages().size()) && !ResultMessages()[code].empty())
        return ResultMessages()[code];
    // This fallback yields, for example, "Unknown error (code -1)" for -1 and "Unknown error (code
    // 14)" for 14.
    return "Unknown error (code " + std::to_string(code) + ")";
}

} // namespace kovira

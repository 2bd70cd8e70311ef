#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kovira {

// Result codes the client itself produces.
namespace rc {
constexpr int Success = 0;
constexpr int ConnectFailed = 13;
constexpr int VersionTooOld = 21;
constexpr int OperationFailed = 33;
constexpr int AudioEngineFailed = 35;
constexpr int RecorderAlreadyRunning = 42;
constexpr int NoFreeMicrophone = 54;
constexpr int ProxyResponseUnreadable = 57;
constexpr int MicrophoneFailed = 58;
constexpr int PlaybackFailed = 59;
constexpr int AudioLibraryMissing = 60;
} // namespace rc

constexpr std::string_view kSupportWebAddress = "https://support.kovira.live";
constexpr std::string_view kSupportEmail = "support@kovira.live";

// The message texts indexed by result code 0..60; codes without a text of
// their own hold an empty string.
const std::array<std::string, 61>& ResultMessages();

// The text to show for a result code: the table's text, or
// "Unknown error (code N)" for a code outside the table or without a text.
std::string ResultText(int code);

} // namespace kovira
